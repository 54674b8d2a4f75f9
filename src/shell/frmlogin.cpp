/*
 * Runs the login window until a user is checked and a department can be chosen. Leaving the
 * password box starts the check in edtPasswdExit: showCheckResult turns the numeric result into a
 * message and a focus, and an accepted result fills the department box. The card path,
 * CardLoginStep, is driven by a timer and puts the card's login name into the same user box, with
 * m_nameFromCard steering the later check. LoginIniLoginType, m_connected and m_deptReady carry
 * the state between the handlers, and finish stops the timers and ends the dialog.
 */
#include "shell/frmlogin.h"

#include "foundation/cardread.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/inifile.h"
#include "shell/loginsession.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>

namespace {

// The parent owns the label, so callers keep a bare pointer and do not delete it. Positions are
// fixed pixels because the form has no layout.
QLabel *makeLabel(const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    // Without a frame there is no title bar to close the window by, so Escape and btnExit have to
    // offer the way out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(400, 300);
    setFont(QFont(QStringLiteral("宋体"), 9));

    // Created first so that it lies at the bottom: Qt stacks later siblings on top, and a picture
    // made after the boxes would cover them.
    Image2 = makeLabel(QStringLiteral("Image2"), QString(), QRect(0, 0, 400, 300), this);
    Image2->setScaledContents(true);
    // Label5 and Label6 carry the same title two pixels apart, at (20, 16) and (22, 18). The later
    // one lies on top, which gives a shadow effect, and Timer1Timer recolours just that one.
    Label5 = makeLabel(QStringLiteral("Label5"), QString(), QRect(20, 16, 360, 28), this);
    Label6 = makeLabel(QStringLiteral("Label6"), QString(), QRect(22, 18, 360, 28), this);
    QFont title = font();
    title.setPointSize(18);
    title.setBold(true);
    Label5->setFont(title);
    Label6->setFont(title);
    Label1 =
        makeLabel(QStringLiteral("Label1"), QStringLiteral("请输入有效的用户名与口令"), QRect(60, 64, 280, 18), this);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("用户名"), QRect(60, 96, 60, 20), this);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("口  令"), QRect(60, 126, 60, 20), this);
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("部  门"), QRect(60, 156, 60, 20), this);
    Label7 = makeLabel(QStringLiteral("Label7"), QString(), QRect(20, 250, 360, 18), this);
    Label7->setStyleSheet(QStringLiteral("color: maroon"));
    Label8 = makeLabel(QStringLiteral("Label8"), QString(), QRect(20, 222, 360, 24), this);
    QFont message = font();
    message.setPixelSize(20);
    message.setBold(true);
    Label8->setFont(message);

    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setGeometry(124, 94, 200, 22);
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setGeometry(124, 124, 200, 22);
    edtPasswd->setEchoMode(QLineEdit::Password);
    LimitLoginBoxes(edtUser, edtPasswd);
    cmbDept = new QComboBox(this);
    cmbDept->setObjectName(QStringLiteral("cmbDept"));
    cmbDept->setGeometry(124, 154, 200, 22);
    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(124, 190, 90, 26);
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setGeometry(234, 190, 90, 26);
    // Enter belongs to eventFilter here; an auto-default button could be pressed by it as well.
    for (QPushButton *b : {btnOK, btnExit})
        b->setAutoDefault(false);
    setTabOrder(edtUser, edtPasswd);
    setTabOrder(edtPasswd, cmbDept);
    setTabOrder(cmbDept, btnOK);
    setTabOrder(btnOK, btnExit);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    for (QWidget *w :
         {static_cast<QWidget *>(edtUser), static_cast<QWidget *>(edtPasswd), static_cast<QWidget *>(cmbDept)})
        w->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::BtnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmLogin::Timer1Timer);

    TimerCheckIC = new QTimer(this);
    TimerCheckIC->setObjectName(QStringLiteral("TimerCheckIC"));
    // Each start call in this code passes its own delay, 300 or 2000 ms, which replaces this
    // interval.
    TimerCheckIC->setInterval(100);
    connect(TimerCheckIC, &QTimer::timeout, this, &TfrmLogin::TimerCheckICTimer);
    // A name typed or changed by hand is no longer the card's.
    connect(edtUser, &QLineEdit::textEdited, this, [this] { m_nameFromCard = false; });
}

void TfrmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Runs again whenever the dialog is shown again, so the attempt count and the connection and
// department flags are reset here and not just in the constructor.
void TfrmLogin::FormShow()
{
    const QString picture = ProgramFolder() + QStringLiteral("dlzmbj.jpg");
    // The background picture is optional; without the file the form keeps its plain palette.
    if (QFile::exists(picture)) {
        const QPixmap pixmap(picture);
        Image2->setPixmap(pixmap);
        QPalette p = palette();
        p.setBrush(QPalette::Window, QBrush(pixmap));
        setPalette(p);
    }
    const TIniFile ini(LoginIniPath());
    const QString server = ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), QStringLiteral("N"));
    const QString queryServer =
        ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("CXKSERVERNAME"), QStringLiteral("N"));
    // The notice appears when the ini file gives the same name for both servers, that is, when the
    // login would go to the query database.
    Label7->setText(server == queryServer ? QStringLiteral("请注意：您当前登录的是查询库!") : QString());

    // Centres the form: on a 1920 x 1080 screen at the origin the centre is (959, 539), the form's
    // own centre (199, 149), so it moves to (760, 390). With no primary screen it stays where it
    // is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Timer1->start();
    m_attempts = 0;
    m_connected = false;
    m_deptReady = false;
    Label5->setText(AppCaption);
    Label6->setText(AppCaption);
    if (LoginIniLoginType == QLatin1String("1")) {
        TimerCheckIC->start(300);
        edtPasswd->setFocus();
    }
    ComputerName = QHostInfo::localHostName();
    if (LoginIniAUTOLOGIN == QLatin1String("Y")) {
        edtUser->setText(LoginIniAUTOUSER.trimmed());
        edtPasswd->setText(LoginIniAUTOPASS.trimmed());
        edtPasswd->setFocus();
        // Acts as if Enter had been pressed in the password box, but through a zero timer, because
        // FormShow runs inside showEvent and the check may open message boxes or end the dialog.
        QTimer::singleShot(0, this, [this] { enterPressed(edtPasswd); });
    }
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *e)
{
    // Sees each filtered event before the Enter handling below. It is handed m_passwdHasFocus,
    // which enterPressed clears before it moves the focus itself.
    RunLoginBoxExit(*this, watched, e, m_passwdHasFocus);
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (IsEnter(key)) {
            if (watched == cmbDept)
                cmbDeptKeyDown(key);
            else
                enterPressed(static_cast<QWidget *>(watched));
            // Swallowed, so neither the box nor QDialog acts on the same Enter a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Enter moves on to the next box, which leaves the one it was pressed in.
void TfrmLogin::enterPressed(QWidget *control)
{
    // The call queued by FormShow can arrive after the dialog has ended.
    if (m_finished)
        return;
    if (control == edtUser) {
        edtPasswd->setFocus(Qt::TabFocusReason);
        edtUserExit();
    } else if (control == edtPasswd) {
        // Cleared before setFocus, because moving the focus can send focus events through
        // eventFilter at once, while the exit handler is called directly two lines further on.
        m_passwdHasFocus = false;
        cmbDept->setFocus(Qt::TabFocusReason);
        edtPasswdExit();
    }
}

void TfrmLogin::keyPressEvent(QKeyEvent *e)
{
    // QDialog would answer Escape with reject; taking it here leads to FormKeyDown, which also
    // requests the end of the program.
    if (e->key() == Qt::Key_Escape) {
        FormKeyDown(e->key());
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmLogin::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return;
    if (AskYesNo(QStringLiteral("真得要退出该系统吗?"), QStringLiteral("退出系统"))) {
        RequestTerminate();
        finish(QDialog::Rejected);
    }
}

// Asks only while the login is still undecided. Once it has succeeded, or finish has run, the
// dialog may close without a question.
bool TfrmLogin::FormCloseQuery()
{
    if (LoginSucceeded || m_finished)
        return true;
    return AskYesNo(QStringLiteral("真得要退出该系统吗?"), QStringLiteral("退出系统"));
}

void TfrmLogin::reject()
{
    if (FormCloseQuery())
        finish(QDialog::Rejected);
}

// QDialog's handler calls reject for a visible dialog and ignores the event if the dialog is still
// visible afterwards. Answering no in FormCloseQuery therefore keeps the window open.
void TfrmLogin::closeEvent(QCloseEvent *e)
{
    QDialog::closeEvent(e);
}

void TfrmLogin::finish(int result)
{
    // Set before done, so that handlers set off by the closing, or queued earlier, find the login
    // over and return. The timers stop for the same reason.
    m_finished = true;
    Timer1->stop();
    TimerCheckIC->stop();
    done(result);
}

// The connection and the department list belonged to the name entered before, so leaving the user
// box makes both invalid.
void TfrmLogin::edtUserExit()
{
    m_connected = false;
    m_deptReady = false;
}

// Codes -1 to -6 become a message, and all of them but -2 also set LoginIniLoginType, which later
// steps read. Any other value stops the card timer and returns without text. For example, -5 sets
// type "1", shows the wrong-password text, locks the user box and starts the card timer with 2000
// ms.
void TfrmLogin::showCheckResult(int result)
{
    switch (result) {
    case -1:
        LoginIniLoginType = QStringLiteral("0");
        Label8->setText(QStringLiteral("用户名错误！"));
        break;
    case -2:
        Label8->setText(QStringLiteral("用户名或密码错误！"));
        break;
    case -3:
    case -6:
        LoginIniLoginType = result == -3 ? QStringLiteral("1") : QStringLiteral("2");
        Label8->setText(QStringLiteral("不是合法的员工卡！"));
        break;
    case -4:
        LoginIniLoginType = QStringLiteral("0");
        Label8->setText(QStringLiteral("密码错误！"));
        break;
    case -5:
        LoginIniLoginType = QStringLiteral("1");
        Label8->setText(QStringLiteral("密码错误！"));
        break;
    default:
        TimerCheckIC->stop();
        return;
    }
    // These three lead back to a typed name: the box is unlocked and its text selected, so the
    // next key replaces it.
    if (result == -1 || result == -2 || result == -4) {
        TimerCheckIC->stop();
        SetUserBoxEditable(edtUser, true);
        edtUser->setFocus();
        edtUser->selectAll();
    } else {
        // A card login: the name comes from the card, the password is typed again.
        TimerCheckIC->start(result == -5 ? 2000 : 300);
        SetUserBoxEditable(edtUser, false);
        edtPasswd->setFocus();
        edtPasswd->selectAll();
    }
}

// The main check, reached when the password box is left. The department list counts as ready only
// after every step here has passed, so m_deptReady is dropped first and set near the end.
void TfrmLogin::edtPasswdExit()
{
    if (m_finished)
        return;
    m_deptReady = false;
    Label8->clear();
    const QString login = edtUser->text().trimmed();
    // An empty name goes back to the user box before LoginAttemptsExhausted is asked.
    if (login.isEmpty()) {
        edtUser->setFocus();
        edtUser->selectAll();
        return;
    }
    const QString password = edtPasswd->text().trimmed();
    if (LoginAttemptsExhausted(password, m_attempts)) {
        finish(QDialog::Rejected);
        RequestTerminate();
        return;
    }
    // Upper case makes the test below independent of typing, so "super" is refused like "SUPER".
    // The same form of the name is used to fill the department box.
    SessionUserCodeUpper = login.toUpper();
    if (SessionUserCodeUpper == QLatin1String("SUPER")) {
        Label8->setText(QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        return;
    }
    try {
        const int result = m_nameFromCard ? CheckCardLogin(m_connected, login, password)
                                          : CheckTypedLogin(m_connected, login, password);
        // Stored whatever it is, so until a check succeeds the session's employee number can be
        // zero or negative.
        SessionEmployeeId = result;
        if (result > 0) {
            m_connected = true;
            PrepareLoginSession();
            // PrepareLoginSession may have asked for the program to end; no message or department
            // list should follow then.
            if (TerminateRequested)
                return;
        }
        showCheckResult(result);
        // 99999999 is turned away like zero and the negative codes although it is positive. For it
        // and for 0 showCheckResult sets no text, so the general message is filled in.
        if (result <= 0 || result == 99999999) {
            if (Label8->text().isEmpty())
                Label8->setText(QStringLiteral("用户名或密码错误！"));
            return;
        }
        m_deptNumbers = FillDepartmentBox(cmbDept, SessionUserCodeUpper, m_deptKinds);
        m_deptReady = true;
        // With a single department there is nothing to choose, and an automatic login has nobody
        // to choose, so OK follows by itself.
        if (m_deptNumbers.size() == 1 || LoginIniAUTOLOGIN == QLatin1String("Y"))
            queueOK();
    } catch (const std::exception &e) {
        ShowHandlerError(e);
    }
}

void TfrmLogin::TimerCheckICTimer()
{
    // Makes the timer one-shot: a step can take long or open a message box, and a second one must
    // not start meanwhile. CardLoginStep starts the timer again when it wants another try.
    TimerCheckIC->stop();
    CardLoginStep();
}

void TfrmLogin::CardLoginStep()
{
    if (m_finished)
        return;
    try {
        if (!m_connected) {
            SessionEmployeeId = LoginAndConnect(SystemCode, AppCaption, QStringLiteral("0"), QStringLiteral("0"));
            // Set ahead of the switch; only -2 takes it back, so that a later step connects again.
            m_connected = true;
            switch (SessionEmployeeId) {
            case -1:
                LoginIniLoginType = QStringLiteral("0");
                SetUserBoxEditable(edtUser, true);
                edtUser->setFocus();
                edtUser->selectAll();
                return;
            case -2:
                m_connected = false;
                return;
            // The card codes lock the user box and go on to the reader below, while -1, -2 and -4
            // end the step.
            case -3:
            case -5:
            case -6:
                LoginIniLoginType = SessionEmployeeId == -6 ? QStringLiteral("2") : QStringLiteral("1");
                SetUserBoxEditable(edtUser, false);
                edtPasswd->setFocus();
                edtPasswd->selectAll();
                break;
            case -4:
                LoginIniLoginType = QStringLiteral("0");
                SetUserBoxEditable(edtUser, true);
                edtPasswd->setFocus();
                return;
            default:
                break;
            }
        }
        PrepareLoginSession();
        if (TerminateRequested || (LoginIniLoginType != QLatin1String("1") && LoginIniLoginType != QLatin1String("2")))
            return;
        // OK stays disabled until a card has been read. processEvents lets the disabled button and
        // the new focus show before the reader is asked.
        btnOK->setEnabled(false);
        edtPasswd->setFocus();
        QCoreApplication::processEvents();
        QString number, kmh, patient;
        int employee = 0;
        if (!ReadCardLogin(QStringLiteral("0"), number, employee, kmh, patient)) {
            // No card yet: the step comes back in two seconds, and m_connected lets it skip the
            // connection part.
            TimerCheckIC->start(2000);
            return;
        }
        SessionEmployeeId = employee;
        QSqlQuery q = His().exec(QStringLiteral(" Select XKH000 from BM_YGBM00 where YGBH00=?"), {employee});
        if (q.next()) {
            edtUser->setText(q.value(0).toString().trimmed());
            SetUserBoxEditable(edtUser, false);
            // setText does not emit textEdited, so filling the box from code leaves this flag
            // standing; only typing by hand clears it.
            m_nameFromCard = true;
        } else {
            // No row for the card's employee: the box is emptied and unlocked, and the next check
            // treats the name as typed.
            edtUser->clear();
            SetUserBoxEditable(edtUser, true);
            m_nameFromCard = false;
        }
        btnOK->setEnabled(true);
    } catch (const std::exception &e) {
        ShowHandlerError(e);
    }
}

void TfrmLogin::queueOK()
{
    // Posted through the event loop, so OK runs after edtPasswdExit and the focus change around it
    // have returned.
    QTimer::singleShot(0, this, [this] { cmbDeptKeyDown(Qt::Key_Return); });
}

void TfrmLogin::cmbDeptKeyDown(int key)
{
    if (IsEnter(key))
        BtnOKClick();
}

void TfrmLogin::btnExitClick()
{
    if (AskYesNo(QStringLiteral("    要退出该系统吗?   "), QStringLiteral("确认"))) {
        LoginSucceeded = false;
        RequestTerminate();
        finish(QDialog::Rejected);
        return;
    }
    // After a no, the focus goes where input is still wanted: the password for a card login, the
    // user name for type "0".
    QLineEdit *box = LoginIniLoginType != QLatin1String("0") ? edtPasswd : edtUser;
    box->setFocus();
    box->selectAll();
}

// Runs every 500 ms and steps through the three colours, so a full round takes 1.5 seconds. The
// modulus must equal the size of the colour array.
void TfrmLogin::Timer1Timer()
{
    static const Qt::GlobalColor colours[] = {Qt::blue, Qt::darkCyan, Qt::red};
    QPalette p = Label6->palette();
    p.setColor(QPalette::WindowText, colours[m_colourStep]);
    Label6->setPalette(p);
    m_colourStep = (m_colourStep + 1) % 3;
}
