/*
 * Runs the modal dialog that locks the program or hands it to another user. ShowLogoutDialog sets
 * Tag before showing it, and FormShow lays the form out by that mode. Leaving the password box
 * checks the name and password and fills the store box; OK then checks the chosen store and the
 * user's rights, renews the session values and log, and accepts. The handlers share m_connected,
 * m_deptReady and m_deptNumbers, so OK does nothing until a password exit has succeeded for the
 * current name. The global LoginSucceeded decides whether the dialog may close and tells the
 * caller how it ended.
 */
#include "shell/logout.h"

#include "foundation/cardread.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "shell/loginsession.h"
#include "shell/sessionlog.h"
#include "shell/startup.h"
#include "shell/sysmessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

TfrmLogout::TfrmLogout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(352, 157);
    Label1 = new QLabel(QStringLiteral("请输入有效的用户名与口令"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("用户名"), this);
    Label3 = new QLabel(QStringLiteral("口  令"), this);
    Label4 = new QLabel(QStringLiteral("部  门"), this);
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    LimitLoginBoxes(edtUser, edtPasswd);
    cmbDept = new QComboBox(this);
    cmbDept->setObjectName(QStringLiteral("cmbDept"));
    cmbDept->setEditable(true);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnZX = new QPushButton(QStringLiteral("注销(&X)"), this);
    btnZX->setObjectName(QStringLiteral("btnZX"));
    // QDialog would otherwise let Enter press an auto-default button, while here eventFilter
    // decides what Enter does in each box.
    for (QPushButton *b : {btnOK, btnExit, btnZX})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(edtUser, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(edtPasswd, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(cmbDept, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnZX);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(grid);
    root->addLayout(buttons);
    setTabOrder(edtUser, edtPasswd);
    setTabOrder(edtPasswd, cmbDept);
    setTabOrder(cmbDept, btnOK);

    // These four report focus changes and keys to eventFilter, which runs the exit handlers and
    // moves on at Enter.
    for (QWidget *w : {static_cast<QWidget *>(edtUser), static_cast<QWidget *>(edtPasswd),
                       static_cast<QWidget *>(cmbDept), static_cast<QWidget *>(btnOK)})
        w->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogout::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogout::btnExitClick);
    connect(btnZX, &QPushButton::clicked, this, &TfrmLogout::btnZXClick);

    // Only created here; FormShow starts it, and only for the card login types.
    TimerCheckIC = new QTimer(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    TimerCheckIC->setInterval(2000);
    connect(TimerCheckIC, &QTimer::timeout, this, &TfrmLogout::CardStep);
    // textEdited fires for typing but not for setText, so a name written by CardStep keeps its
    // flag, while one changed by hand needs the typed-password check again.
    connect(edtUser, &QLineEdit::textEdited, this, [this] { m_nameFromCard = false; });
}

void TfrmLogout::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Shared by FormShow for mode 1 and by the 注销 button on a locked screen. It leaves Tag and the
// name box's text alone, so after the button the old name stands there until it is edited.
void TfrmLogout::switchUserLayout()
{
    setWindowTitle(QStringLiteral("注销"));
    btnExit->setEnabled(false);
    btnOK->setText(QStringLiteral("确定(&Y)"));
    SetUserBoxEditable(edtUser, true);
    edtUser->setFocus();
    cmbDept->setEnabled(true);
}

// Runs on every show and reads Tag, so the mode must be set before the dialog is shown. It drops
// any store list and earlier success, so each showing needs a fresh login.
void TfrmLogout::FormShow()
{
    LoginSucceeded = false;
    m_deptReady = false;
    m_deptNumbers.clear();
    edtUser->setText(SessionBadgeNo);
    edtUser->setFocus();
    btnZX->setVisible(true);
    if (Tag == 1) {
        switchUserLayout();
    } else {
        // Locked: the name stays that of the session's user and the store box is disabled, so only
        // the password is left to type.
        setWindowTitle(QStringLiteral("该系统被") + SessionEmployeeName + QStringLiteral("锁定"));
        btnOK->setText(QStringLiteral("解锁(&Y)"));
        btnExit->setEnabled(false);
        SetUserBoxEditable(edtUser, false);
        edtPasswd->setFocus();
        cmbDept->setEnabled(false);
    }
    // In the card login types the name should come from a card. Switching users empties the box so
    // that CardStep starts polling; a lock keeps the badge number, and CardStep idles for as long
    // as the box holds text.
    if (LoginIniLoginType == QLatin1String("1") || LoginIniLoginType == QLatin1String("2")) {
        if (Tag == 1)
            edtUser->clear();
        SetUserBoxEditable(edtUser, false);
        btnOK->setEnabled(true);
        edtPasswd->setFocus();
        CardNo.clear();
        m_nameFromCard = false;
        // Only the card modes read cards; a password login never reconnects in the background.
        TimerCheckIC->start();
    }
}

// Called every two seconds by the timer. It connects first if need be, then turns a card into a
// login name; the password box still has to be left to complete the check.
void TfrmLogout::CardStep()
{
    // A name already in the box, from a card or typed, stops the polling, so a card cannot replace
    // it halfway through a login.
    if (m_succeeded || !edtUser->text().trimmed().isEmpty())
        return;
    try {
        if (!m_connected) {
            const int mode = LoginAndConnect(SystemCode, AppCaption, QStringLiteral("0"), QStringLiteral("0"));
            // With -2 the flag stays false, and the next tick tries to connect again.
            m_connected = mode != -2;
            // These two codes give up card reading for the whole program, not just this dialog:
            // the login type becomes "0", the name can be typed and the timer stops.
            if (mode == -1 || mode == -4) {
                LoginIniLoginType = QStringLiteral("0");
                SetUserBoxEditable(edtUser, true);
                edtUser->setFocus();
                TimerCheckIC->stop();
                return;
            }
            if (mode == -2)
                return;
        }
        QString number, kmh, patient;
        int employee = 0;
        if (!ReadCardLogin(QStringLiteral("0"), number, employee, kmh, patient))
            return;
        // The reader gives an employee number, but the login checks work on the login name, so it
        // is looked up here. An employee without a row leaves an empty, editable box, and polling
        // goes on.
        QSqlQuery q = His().exec(QStringLiteral(" Select XKH000 from BM_YGBM00 where YGBH00=?"), {employee});
        if (q.next()) {
            edtUser->setText(q.value(0).toString().trimmed());
            SetUserBoxEditable(edtUser, false);
            m_nameFromCard = true;
            edtPasswd->setFocus();
        } else {
            edtUser->clear();
            SetUserBoxEditable(edtUser, true);
        }
    } catch (const std::exception &e) {
        ShowHandlerError(e);
    }
}

// The one condition for leaving, asked by both reject (Escape) and closeEvent. Only btnOKClick
// sets LoginSucceeded to true.
bool TfrmLogout::FormCloseQuery()
{
    return LoginSucceeded;
}

void TfrmLogout::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TfrmLogout::closeEvent(QCloseEvent *e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmLogout::btnExitClick()
{
    close();
}

void TfrmLogout::btnZXClick()
{
    switchUserLayout();
}

// The store list belongs to the name it was loaded for. After a visit to the name box, OK is inert
// until the password exit loads the list again.
void TfrmLogout::edtUserExit()
{
    m_deptReady = false;
}

bool TfrmLogout::eventFilter(QObject *watched, QEvent *e)
{
    // Must come before the key handling, since it sees the focus events and keeps m_passwdHasFocus
    // up to date.
    RunLoginBoxExit(*this, watched, e, m_passwdHasFocus);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == btnOK) {
                btnOKClick();
            } else if (watched == edtPasswd) {
                // Cleared before the focus moves, so the focus-out event does not run
                // edtPasswdExit as well; the password would then be checked and counted twice.
                m_passwdHasFocus = false;
                cmbDept->setFocus(Qt::TabFocusReason);
                edtPasswdExit();
            } else {
                focusNextChild();
            }
            // Enter is consumed here, so neither the box nor the dialog acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Checks the login and, when it holds, loads the stores. Each refusal returns before m_deptReady
// is set, so OK cannot go on from a failed check.
void TfrmLogout::edtPasswdExit()
{
    const QString login = edtUser->text().trimmed();
    if (login.isEmpty()) {
        edtUser->setFocus();
        edtUser->selectAll();
        return;
    }
    const QString password = edtPasswd->text().trimmed();
    // Counted before the login is checked, so right and wrong passwords count alike.
    if (LoginAttemptsExhausted(password, m_attempts)) {
        close();
        RequestTerminate();
        return;
    }
    SessionUserCodeUpper = login.toUpper();
    if (SessionUserCodeUpper == QLatin1String("SUPER")) {
        ShowError(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        return;
    }
    try {
        // A name from the card takes the card check, where the password may not be needed; a typed
        // or edited one takes the normal check.
        const int result = m_nameFromCard ? CheckCardLogin(m_connected, login, password)
                                          : CheckTypedLogin(m_connected, login, password);
        m_connected = true;
        SessionEmployeeId = result;
        switch (result) {
        // No connection was made, so the next attempt must log in and connect again instead of
        // using an open one.
        case -2:
            m_connected = false;
            return;
        case -1:
            ShowError(QStringLiteral("用户名错误！"));
            return;
        case -3:
        case -6:
            ShowError(QStringLiteral("不是合法的员工卡！"));
            return;
        case -4:
        case -5:
            ShowError(QStringLiteral("密码错误！"));
            return;
        default:
            break;
        }
        // The remaining codes that are no usable employee number end here without a message and
        // without stores.
        if (result <= 0 || result == 99999999)
            return;
        m_deptKinds = LoadDepartmentKinds();
        // Entry i of m_deptNumbers belongs to row i of the box; btnOKClick relies on that order.
        m_deptNumbers = FillDepartmentBox(cmbDept, SessionUserCodeUpper, m_deptKinds);
        m_deptReady = true;
        if (m_deptNumbers.size() == 1) {
            // As two Enter presses would: on to OK, then OK.
            btnOK->setFocus();
            // Queued so that the focus or key event being handled finishes before OK runs and
            // perhaps closes the dialog.
            QTimer::singleShot(0, this, &TfrmLogout::btnOKClick);
        }
    } catch (const std::exception &e) {
        ShowHandlerError(e);
    }
}

void TfrmLogout::btnOKClick()
{
    // A queued click and a pressed Enter can both arrive; after a success the later one must not
    // log in again.
    if (m_succeeded)
        return;
    LoginSucceeded = false;
    const QString login = edtUser->text().trimmed();
    if (login.isEmpty())
        return;
    // The box is filled by leaving the password box, so the user is sent back there.
    if (cmbDept->currentText().trimmed().isEmpty()) {
        edtPasswd->setFocus();
        edtPasswd->selectAll();
        return;
    }
    if (!m_deptReady)
        return;
    try {
        // The box is editable, so its text may match no row. With numbers 12 and 40, choosing the
        // second row gives index 1 and store 40.
        const int index = cmbDept->findText(cmbDept->currentText(), Qt::MatchExactly);
        if (index < 0) {
            ShowError(QStringLiteral(" 请选择正确的部门！"));
            return;
        }
        const int deptNo = m_deptNumbers.value(index);
        const QString hospital =
            QueryFirstValue(QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = ?"), {deptNo});
        if (HospitalMissing(hospital)) {
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("您所登录科室的医院ID：(") + hospital +
                               QStringLiteral(")不在系统中\r\n请联系管理员，检查科室是否维护错误！"),
                           1);
            return;
        }
        if (!CheckSystemRightsFor(QStringLiteral(" Select '00' as XTDM00 "), login)) {
            ShowError(QStringLiteral("该员工无权操作该系统！"));
            return;
        }
        // Session values change only after the store, hospital and rights checks have passed; a
        // refusal above leaves the previous store in place.
        LoadEmployeeNames();
        SessionDeptName = cmbDept->currentText().trimmed();
        SessionDeptId = deptNo;
        CopySessionForMain();
        // The old session is closed in the log before the new one is opened.
        WriteLogoutTime();
        WriteLoginLog();
        if (TerminateRequested)
            return;
        // If no workstation window is chosen, LoginSucceeded stays false and the dialog stays
        // open.
        if (ChooseWorkstationWindow()) {
            m_succeeded = true;
            LoginSucceeded = true;
            SessionUserCodeUpper = login.toUpper();
            accept();
        }
    } catch (const std::exception &e) {
        ShowHandlerError(e);
    }
}

int ShowLogoutDialog(int mode)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dlg = std::make_unique<TfrmLogout>(HostWindow());
    // FormShow reads Tag during the show, so it is set between construction and ShowModal.
    dlg->Tag = mode;
    QApplication::restoreOverrideCursor();
    ShowModal(dlg.get());
    // The returned mode says nothing of the outcome; LoginSucceeded does.
    if (LoginSucceeded) {
        ShowUnreadMessages(SystemCode);
        StartMessagePromptTimer();
    }
    return mode;
}
