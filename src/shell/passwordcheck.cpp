/*
 * Decides at login whether the session may go on, by the database version, the program version and
 * the age of the user's password. A refused version shows a message and requests termination
 * instead of throwing, so the software check looks at TerminateRequested after the database check
 * before it goes further. The password check returns its answer directly, and opens a modal dialog
 * when the password is due. That dialog hands its outcome back through the shared
 * PasswordConfirmed flag, not through its result code.
 */
#include "shell/passwordcheck.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/syslogin.h"
#include "platform/gbk.h"
#include "shell/changepasswd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

// Picks the n-th item, counting from 1. A smaller n counts as 1 and one past the end gives the
// last item: with "." as separator, item 2 of "5.1.20" is "1" and item 9 is "20". Blank text gives
// an empty string.
QString ListItem(const QString &text, const QString &separator, int n)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // With a closing separator always present, "a.b" and "a.b." both split into a, b and an empty
    // rest. Dropping that rest still leaves at least one item, so last() below has something to
    // return.
    if (!t.endsWith(separator))
        t += separator;
    QStringList items = t.split(separator);
    items.removeLast(); // after the closing separator
    if (n < 1)
        n = 1;
    return n > items.size() ? items.last() : items.at(n - 1);
}

namespace {

// Callers with more steps to run must return after this themselves.
void VersionRefused(const QString &text)
{
    ShowMessageBox(QStringLiteral("警告"), text, 1);
    RequestTerminate();
}

// The first three point-separated items of a version, without a "-" suffix.
QString VersionCore(const QString &version)
{
    QString v = version;
    const int dash = v.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        v = v.left(dash);
    return QStringList(v.split(QLatin1Char('.')).mid(0, 3)).join(QLatin1Char('.')).trimmed();
}

void WriteVersionErrorLog(const QString &text)
{
    const QString name =
        QStringLiteral("error") + WorkstationNow().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".log");
    // The file goes to the current directory, not necessarily the program's. The name is exact to
    // the second, so a second log within that second replaces the first. A file that cannot be
    // opened is skipped without a message.
    QFile f(QDir::current().filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(gbk::encode(text));
}

} // namespace

void CheckDatabaseVersion()
{
    const QString value = QueryValue(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
    // The value -1 stands for no usable version and has to be caught before the text is split into
    // items.
    if (value == QLatin1String("-1")) {
        VersionRefused(QStringLiteral("本软件已升级为对数据库版本的控制\r\n请联系管理员！\r\n"));
        return;
    }
    const QString majorMinor =
        ListItem(value, QStringLiteral("."), 1) + QLatin1Char('.') + ListItem(value, QStringLiteral("."), 2);
    const QString tail = QStringLiteral("本软件运行要求的数据库版本为：") + AcceptedDatabaseVersions +
                         QStringLiteral("，实际的数据库版本为：") + value + QStringLiteral("。");
    if (!AcceptedDatabaseVersions.contains(majorMinor)) {
        VersionRefused(QStringLiteral("数据库版本错误，软件无法运行，请联系管理员！\r\n") + tail);
        return;
    }
    // The minimum third item is read from the accepted-versions text itself: it starts two
    // characters after the first closing bracket and runs for at most 20 characters. Changing the
    // layout of that constant therefore changes this check.
    const QString required = AcceptedDatabaseVersions.mid(AcceptedDatabaseVersions.indexOf(QLatin1Char(')')) + 2, 20);
    // This compares text, not numbers, so both sides need the same number of digits: "0009" sorts
    // before "0010", but "9" sorts after "10". An equal value passes.
    if (required > ListItem(value, QStringLiteral("."), 3))
        VersionRefused(QStringLiteral("数据库版本低，软件无法运行，请联系管理员！\r\n") + tail);
}

// Fills deptKinds and LoadedVersion from the system's row as well as checking the version. Without
// a row both become empty, and the comparison still runs against the empty version.
void CheckSoftwareVersion(QString &deptKinds)
{
    CheckDatabaseVersion();
    if (TerminateRequested)
        return;
    {
        QSqlQuery q =
            His().exec(QStringLiteral(" Select XTBB00,BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=?"), {SystemCode});
        if (q.next()) {
            deptKinds = q.value(2).toString().trimmed();
            LoadedVersion = q.value(0).toString();
        } else {
            deptKinds.clear();
            LoadedVersion.clear();
        }
    }
    // Only the first three items count, so builds that differ in the fourth item or in a suffix
    // after "-" match.
    if (VersionCore(ProgramVersion) == VersionCore(LoadedVersion)) {
        if (LoginIniCSBB == QLatin1String("Y"))
            LoginIniCSBB = QStringLiteral("N");
        return;
    }
    // With the flag at Y a mismatch passes silently and the flag stays Y; only a match turns it to
    // N.
    if (LoginIniCSBB == QLatin1String("Y"))
        return;
    const QString loaded = LoadedVersion.trimmed();
    static const QStringList oldReleases = {QStringLiteral("3.0版"), QStringLiteral("3.1版"), QStringLiteral("5.0版"),
                                            QStringLiteral("7.0版")};
    // The whole trimmed text must equal a list entry. Such a release passes despite the mismatch,
    // and the flag is left at Z to mark it.
    if (oldReleases.contains(loaded)) {
        LoginIniCSBB = QStringLiteral("Z");
        return;
    }
    const QString text = QStringLiteral("软件版本错误，软件无法运行，请联系管理员！\n要求的版本为:") + loaded +
                         QStringLiteral("\n本软件版本为:") + ProgramVersion + QStringLiteral("\n测试信息：5");
    // Logged before the message box, so the file is written without waiting for the user to
    // answer.
    WriteVersionErrorLog(text);
    VersionRefused(text);
}

// Returns true when no change is due or the user has just made one. A missing parameter row leaves
// the period at 0, which turns the check off, but a row whose value is blank or not a whole number
// throws.
bool CheckPasswordValidity()
{
    PasswordConfirmed = false;
    int period = 0;
    {
        QSqlQuery q = His().exec(QStringLiteral("select VALUE0 from XT_XTCS00 WHERE NAME00='DLXTMMXQ'"));
        if (q.next()) {
            bool ok = false;
            period = q.value(0).toString().trimmed().toInt(&ok);
            if (!ok)
                throw std::runtime_error(NotAnIntegerMessage(q.value(0).toString()).toStdString());
        }
    }
    if (period == 0)
        return true;
    QString confirmed;
    {
        QSqlQuery q = His().exec(QStringLiteral("select COALESCE(MMQRRQ,'') AS MMQRRQ from BM_YGBM00 WHERE YGBH00=?"),
                                 {SessionEmployeeId});
        if (q.next())
            confirmed = q.value(0).toString().trimmed();
    }
    // An employee without a recorded confirmation date skips the age test and goes straight to the
    // dialog.
    if (!confirmed.isEmpty()) {
        const QDate date = QDate::fromString(confirmed, QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            throw std::runtime_error(QStringLiteral("\"%1\"不是有效日期!").arg(confirmed).toStdString());
        // With a period of 90, a password confirmed 89 days ago still passes, and on day 90 the
        // dialog opens. The workstation's clock supplies today's date.
        if (period > date.daysTo(WorkstationNow().date()))
            return true;
    }
    ShowConfirmPassword(1);
    return PasswordConfirmed;
}

void ShowConfirmPassword(int mode)
{
    ConfirmPasswordMode = mode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dlg = std::make_unique<TFrmConfirmpasswd>(HostWindow());
    // The wait cursor covers only the building of the dialog; it must be restored before the modal
    // loop, or it would stay while the user types.
    QApplication::restoreOverrideCursor();
    ShowModal(dlg.get());
}

TFrmConfirmpasswd::TFrmConfirmpasswd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfirmpasswd"));
    setWindowTitle(QStringLiteral("密码确认"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    TabSheet2 = new QWidget(this);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Label1 = new QLabel(QStringLiteral("密码到期，请重新设置密码"), TabSheet2);
    Label2 = new QLabel(QStringLiteral("新密码："), TabSheet2);
    Label3 = new QLabel(QStringLiteral("再确认："), TabSheet2);
    edtNewPasswd = new QLineEdit(TabSheet2);
    edtNewPasswd->setObjectName(QStringLiteral("edtNewPasswd"));
    edtAgainPasswd = new QLineEdit(TabSheet2);
    edtAgainPasswd->setObjectName(QStringLiteral("edtAgainPasswd"));
    for (QLineEdit *e : {edtNewPasswd, edtAgainPasswd}) {
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
    }
    Button1 = new QPushButton(QStringLiteral("确定(&Q)"), TabSheet2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(&E)"), TabSheet2);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Qt makes push buttons in a dialog auto-default, which lets Enter press one from elsewhere in
    // the dialog.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(TabSheet2);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtNewPasswd, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(edtAgainPasswd, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    auto *root = new QVBoxLayout(this);
    root->addWidget(TabSheet2);

    connect(Button1, &QPushButton::clicked, this, &TFrmConfirmpasswd::ChangeExpiredPassword);
    connect(Button2, &QPushButton::clicked, this, &TFrmConfirmpasswd::Button2Click);
}

void TFrmConfirmpasswd::FormActivate()
{
    edtNewPasswd->setFocus();
}

void TFrmConfirmpasswd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Enter walks from the first box to the second and then to the confirm button. The key is
// swallowed here, so QDialog does not handle it as well.
bool TFrmConfirmpasswd::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtNewPasswd)
                edtAgainPasswd->setFocus();
            else if (watched == edtAgainPasswd)
                Button1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFrmConfirmpasswd::ChangeExpiredPassword()
{
    // Cleared at each attempt, so that only a successful save below leaves it true.
    PasswordConfirmed = false;
    // Spaces at both ends are dropped before comparing and saving, so an entry of spaces alone
    // counts as empty.
    const QString newPassword = edtNewPasswd->text().trimmed();
    if (newPassword != edtAgainPasswd->text().trimmed()) {
        ShowError(QStringLiteral("新密码两次输入不一致，修改失败！"));
        return;
    }
    // An empty password needs a deliberate Yes: Enter after 确定 keeps the boxes open.
    if (newPassword.isEmpty() && !AskYesNo(QStringLiteral("真的要把密码改为空吗"), QStringLiteral("ASK"), false)) {
        edtNewPasswd->setFocus();
        return;
    }
    // When the save reports failure the dialog stays open with the flag false, and the user can
    // try again.
    if (SaveChangedPassword(PasswordKind::LoginConfirmed, SessionEmployeeId, newPassword)) {
        PasswordConfirmed = true;
        accept();
    }
}

// Until a change has been saved this button only reminds the user and returns to the first box.
void TFrmConfirmpasswd::Button2Click()
{
    if (PasswordConfirmed) {
        accept();
        return;
    }
    ShowMessageBox(AppCaption, QStringLiteral("请先修改密码！"), 3);
    edtNewPasswd->setFocus();
}
