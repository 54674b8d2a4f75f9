/*
 * Lets the employee of the running session replace a password after giving the old one. The
 * confirm button works out which kind of password is meant, has PasswordMatches compare the hash
 * of the old text, checks that both new entries agree and passes on to SaveChangedPassword. That
 * function writes inside a transaction and reports the outcome; the dialog is accepted when it
 * returns true and stays open after a refusal. SessionEmployeeId and LoginIniLoginType are read
 * from the session, so a login must have set them first.
 */
#include "shell/changepasswd.h"

#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "shell/loginsession.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

TfrmChangePasswd::TfrmChangePasswd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePasswd"));
    setWindowTitle(QStringLiteral("修改密码"));
    resize(296, 164);
    Label1 = new QLabel(QStringLiteral("旧密码："), this);
    Label2 = new QLabel(QStringLiteral("新密码："), this);
    Label3 = new QLabel(QStringLiteral("再确认："), this);
    edtOldPasswd = new QLineEdit(this);
    edtOldPasswd->setObjectName(QStringLiteral("edtOldPasswd"));
    edtNewPasswd = new QLineEdit(this);
    edtNewPasswd->setObjectName(QStringLiteral("edtNewPasswd"));
    edtAgainPasswd = new QLineEdit(this);
    edtAgainPasswd->setObjectName(QStringLiteral("edtAgainPasswd"));
    for (QLineEdit *e : {edtOldPasswd, edtNewPasswd, edtAgainPasswd}) {
        e->setEchoMode(QLineEdit::Password);
        // The dialog sees the keys of these boxes before they do, which is how eventFilter turns
        // Enter into a step to the next field.
        e->installEventFilter(this);
    }
    RBtnDLMM = new QRadioButton(QStringLiteral("登录密码"), this);
    RBtnDLMM->setObjectName(QStringLiteral("RBtnDLMM"));
    RBtnDLMM->setChecked(true);
    RBtnPWD2 = new QRadioButton(QStringLiteral("第二个密码"), this);
    RBtnPWD2->setObjectName(QStringLiteral("RBtnPWD2"));
    btnYes = new QPushButton(QStringLiteral("确定(&Q)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one by itself.
    for (QPushButton *b : {btnYes, BtnCancel})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtOldPasswd, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtNewPasswd, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(edtAgainPasswd, 2, 1);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(RBtnDLMM);
    kinds->addWidget(RBtnPWD2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(BtnCancel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(kinds);
    root->addLayout(buttons);
    // focusNextChild follows this order, so Enter walks old, new, repeated password and then the
    // confirm button.
    setTabOrder(edtOldPasswd, edtNewPasswd);
    setTabOrder(edtNewPasswd, edtAgainPasswd);
    setTabOrder(edtAgainPasswd, btnYes);

    connect(btnYes, &QPushButton::clicked, this, &TfrmChangePasswd::btnYesClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmChangePasswd::BtnCancelClick);
}

void TfrmChangePasswd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TfrmChangePasswd::FormShow()
{
    // btnYesClick makes the same "IC" test to choose PasswordKind::Card, so caption and stored
    // kind must change together.
    RBtnDLMM->setText(LoginIniLoginType == QLatin1String("IC") ? QStringLiteral("IC卡密码")
                                                               : QStringLiteral("登录密码"));
    // Without a parameter cache the answer is "N" as well, and the choice stays hidden.
    const QString secondPassword =
        ParamCache ? ParamCache->GetCS(QStringLiteral("XT_SFQYDEGMM"), QStringLiteral("N")) : QStringLiteral("N");
    if (secondPassword == QLatin1String("N")) {
        RBtnDLMM->setVisible(false);
        RBtnPWD2->setVisible(false);
        // btnYesClick reads RBtnPWD2 even while it is invisible, so hiding the pair must also put
        // the choice back on the first button.
        RBtnDLMM->setChecked(true);
    }
}

bool TfrmChangePasswd::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad; returning true keeps
        // either from reaching the box or the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmChangePasswd::btnYesClick()
{
    // Every card of the employee takes the new password.
    const PasswordKind kind = RBtnPWD2->isChecked()                      ? PasswordKind::Second
                              : LoginIniLoginType == QLatin1String("IC") ? PasswordKind::Card
                                                                         : PasswordKind::Login;
    const int id = SessionEmployeeId;
    // Surrounding blanks are dropped from all three entries alike: " abc " is checked or stored as
    // "abc".
    const QString oldPassword = edtOldPasswd->text().trimmed();
    const QString newPassword = edtNewPasswd->text().trimmed();
    const QString again = edtAgainPasswd->text().trimmed();
    // An error while the old password is looked up is shown as such and ends the attempt, so it is
    // not reported as a wrong password.
    try {
        if (!PasswordMatches(kind, id, HashPasswordText(id, oldPassword))) {
            ShowError(QStringLiteral("旧密码输入有误，修改失败！"));
            return;
        }
    } catch (const std::exception &e) {
        ShowHandlerError(e);
        return;
    }
    if (newPassword != again) {
        ShowError(QStringLiteral("新密码两次输入不一致，修改失败！"));
        return;
    }
    if (SaveChangedPassword(kind, id, again))
        accept();
}

void TfrmChangePasswd::BtnCancelClick()
{
    reject();
}

bool SaveChangedPassword(PasswordKind kind, int employeeId, const QString &password)
{
    try {
        DbTransaction tx;
        // HashPasswordText takes the employee number along with the text, here and when the old
        // password is checked; both calls must use the same number.
        WritePassword(kind, employeeId, HashPasswordText(employeeId, password));
        tx.commit();
        // Success is announced after the commit, so the user is not told of a change that could
        // still be rolled back.
        ShowInfo(QStringLiteral("密码修改成功！"));
        return true;
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("提示"), QStringLiteral("修改密码失败！"), QString::fromUtf8(e.what()));
        return false;
    }
}

void ShowChangePassword()
{
    // The wait cursor covers the building of the dialog alone; left on, it would also show over
    // the open dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dlg = std::make_unique<TfrmChangePasswd>(HostWindow());
    QApplication::restoreOverrideCursor();
    // ShowModal gets a bare pointer while dlg keeps ownership, so the dialog is destroyed when
    // this function ends and not with the host window.
    ShowModal(dlg.get());
}
