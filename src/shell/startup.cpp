#include "shell/startup.h"

#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/filesweep.h"
#include "platform/singleinstance.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/passwordcheck.h"
#include "shell/skins.h"
#include "shell/sysmessages.h"
#include "shell/updatecheck.h"
#include "shell/windowtabs.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTranslator>
#include <QVariant>
#include <memory>
#include <optional>

namespace {

// Registers the database connections, which loads the PostgreSQL driver and the client
// library with the twenty libraries it uses, once the login form has been painted: while
// the user types, not before the form shows. A password confirmed sooner registers them
// itself when it connects.
class ConnectionsAfterFirstPaint : public QObject
{
public:
    explicit ConnectionsAfterFirstPaint(QWidget *form) : QObject(form), m_form(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_form && e->type() == QEvent::Paint) {
            m_form->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                for (const QString &name : {TfrmDB::HisName, TfrmDB::LoginName}) {
                    if (!QSqlDatabase::contains(name))
                        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                }
            });
        }
        return false;
    }

private:
    QWidget *m_form;
};

// Qt's own words that its Chinese translation lacks: the type the file dialogs show for a
// folder or a drive.
class QtGapsTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> words = {
            {"Folder", QStringLiteral("文件夹")},     {"Drive", QStringLiteral("驱动器")},
            {"Shortcut", QStringLiteral("快捷方式")}, {"File", QStringLiteral("文件")},
            {"Unknown", QStringLiteral("未知")},
        };
        return words.value(QByteArray(sourceText));
    }
};

} // namespace

void CopySessionForMain()
{
    SessionRecord.EmployeeName = SessionEmployeeName;
    SessionRecord.BadgeNo = SessionBadgeNo;
    SessionRecord.EmployeeId = SessionEmployeeId;
    SessionRecord.HospitalFullName = HospitalFullName;
    SessionRecord.DeptName = SessionDeptName;
    SessionRecord.DeptId = SessionDeptId;
}

void ReadDatabaseInstance()
{
    QSqlQuery q =
        His().exec(QStringLiteral(" Select current_database() INSTANCE_NAME, COALESCE(host(inet_server_addr()), "
                                  "current_setting('listen_addresses')) HOST_NAME"));
    if (q.next()) {
        DbInstanceName = q.value(0).toString();
        DbHostName = q.value(1).toString();
    } else {
        DbHostName = QStringLiteral("HIS");
    }
}

void UseChineseLocale()
{
    // Qt's own widgets (calendars, day and month names, number and date texts) follow the
    // default locale, which is the machine's unless set: the program speaks Chinese on
    // every machine. Set before any widget is made, so that every widget takes it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void UseChineseSystemLocale()
{
    // Qt takes its view of the machine's locale from these variables, once; the machine's own
    // values are put back at once, so that the C library and the programs started from here
    // keep them.
    const char *const names[] = {"LC_ALL", "LANGUAGE"};
    std::optional<QByteArray> machine[2];
    for (int i = 0; i < 2; ++i)
        if (qEnvironmentVariableIsSet(names[i]))
            machine[i] = qgetenv(names[i]);
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANGUAGE", "zh_CN");
    const QLocale system = QLocale::system();
    (void)system.uiLanguages();
    for (int i = 0; i < 2; ++i) {
        if (machine[i])
            qputenv(names[i], *machine[i]);
        else
            qunsetenv(names[i]);
    }
}

bool LoadQtTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    static QtGapsTranslator *gaps = nullptr;
    if (!gaps) {
        gaps = new QtGapsTranslator(qApp);
        QCoreApplication::installTranslator(gaps);
    }
    auto *t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

int StartApplication()
{
    UseChineseLocale();
    LoadQtTranslations();
    DeleteFilesByType(ProgramFolder(), QStringLiteral("*.DB;*.MB"));
    if (CheckForUpdates(SystemCode, 1))
        return 0;
    std::unique_ptr<SingleInstance> mutex;
    int rc = 0;
    try {
        ShortDateFormat = QStringLiteral("yyyy.MM.dd");
        DateSeparator = QLatin1Char('.');
        TimeSeparator = QLatin1Char(':');
        ShortTimeFormat = QStringLiteral("HH:mm:ss");
        ReadLoginIni();
        frmDB = new TfrmDB(qApp);
        mutex = std::make_unique<SingleInstance>(QStringLiteral("药库管理系统"));
        if (!mutex->tryAcquire() && LoginIniSFDXTYX != QLatin1String("Y")) {
            ShowMessageBox(QStringLiteral("注意"), QStringLiteral("应用程序正在运行!"), 2);
            return 0;
        }
        LoginSucceeded = false;
        {
            TfrmLogin login;
            new ConnectionsAfterFirstPaint(&login);
            ShowModal(&login);
        }
        if (LoginSucceeded && !TerminateRequested) {
            LoadUserSkin();
            if (LoginIniAUTOLOGIN != QLatin1String("Y")) {
                if (!CheckPasswordValidity()) {
                    mutex->release();
                    delete frmDB;
                    frmDB = nullptr;
                    return rc;
                }
                ShowUnreadMessages(SystemCode);
                StartMessagePromptTimer();
            }
            CopySessionForMain();
            auto *main = new TfrmMain;
            frmMain = main;
            frmMain->show();
            BuildWindowTabBar(main, main->MdiArea);
        }
        if (frmMain && !TerminateRequested)
            rc = QApplication::exec();
        mutex->release();
        // The database switch starts the program again once the lock is free.
        RestartIfRequested();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("初始化失败！") + QString::fromUtf8(e.what()));
        RequestTerminate();
        rc = 1;
    }
    return rc;
}
