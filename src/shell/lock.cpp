/*
 * Keeps a modal dialog open until the session user's password is typed. Enter, Escape and the
 * window's close button arrive at edtPasswdEnter, reject and closeEvent, and each of these asks
 * PasswordIsUsers before it lets the dialog go. They share m_unlocked: once it is set, the
 * remaining steps of closing pass without another check.
 */
#include "shell/lock.h"

#include "foundation/db.h"
#include "foundation/identitycheck.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>

TfrmLock::TfrmLock(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("锁定系统"));
    resize(295, 102);
    Label1 = new QLabel(QStringLiteral("当前用户："), this);
    Label2 = new QLabel(QStringLiteral("用户口令："), this);
    edtUser = new QLineEdit(SessionEmployeeName, this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setReadOnly(true);
    edtUser->setBackgroundRole(QPalette::Button);
    edtUser->setAutoFillBackground(true);
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtUser, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtPasswd, 1, 1);
    edtUser->installEventFilter(this);
    edtPasswd->installEventFilter(this);
    edtPasswd->setFocus();
    // textEdited fires for the user's own edits, not for selectAll or setText, so a refusal lasts
    // until the text is really changed.
    connect(edtPasswd, &QLineEdit::textEdited, this, [this] { m_refused = false; });
}

bool TfrmLock::PasswordIsUsers()
{
    // The login goes by the session's badge number, and the result must equal the session's
    // employee number. Spaces around the typed password are dropped.
    return VerifyTypedLogin(His(), SystemCode, SessionBadgeNo, edtPasswd->text().trimmed()) == SessionEmployeeId;
}

void TfrmLock::edtPasswdEnter()
{
    // The Enter that closes "密码错误！" (or a held key) must not send the refused password
    // again and bring the message straight back: only a changed password is checked.
    if (m_refused) {
        edtPasswd->selectAll();
        return;
    }
    if (PasswordIsUsers()) {
        m_unlocked = true;
        accept();
        return;
    }
    // Set before the message opens, so that it already holds when the Enter that closes the
    // message comes back to the box.
    m_refused = true;
    ShowError(QStringLiteral("密码错误！"));
    edtPasswd->selectAll();
}

void TfrmLock::reject()
{
    if (m_unlocked || PasswordIsUsers()) {
        m_unlocked = true;
        QDialog::reject();
        return;
    }
    ShowError(QStringLiteral("密码错误！"));
    edtPasswd->selectAll();
}

void TfrmLock::closeEvent(QCloseEvent *e)
{
    if (!m_unlocked) {
        if (!PasswordIsUsers()) {
            ShowError(QStringLiteral("密码错误！"));
            edtPasswd->selectAll();
            e->ignore();
            return;
        }
        // QDialog::closeEvent calls reject() on a visible dialog; with the flag set, that call
        // does not check the password again.
        m_unlocked = true;
    }
    QDialog::closeEvent(e);
}

bool TfrmLock::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *ke = static_cast<QKeyEvent *>(e);
        const int key = ke->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A held Enter is swallowed, so one press gives at most one check.
            if (ke->isAutoRepeat())
                return true;
            if (watched == edtUser)
                edtPasswd->setFocus();
            else
                edtPasswdEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ShowLockScreen()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dlg = std::make_unique<TfrmLock>(HostWindow());
    // Restored before the modal loop, or the wait cursor would stay over the dialog while the user
    // types.
    QApplication::restoreOverrideCursor();
    ShowModal(dlg.get());
}
