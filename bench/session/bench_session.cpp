// What the program sends to the database while a user logs in and opens the four
// receipt screens: statements and round trips, beside the bare SQL of the same run
// (each statement the program asked for in one round trip of its own).
//
// Runs on a database copied from the demo template (same environment as the tests:
// YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD,
// YK_BOOT_PASSWORD). Never fails. With --list it prints every statement sent.
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/session.h"
#include "scriptedprompter.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/passwordcheck.h"
#include "shell/sessionlog.h"
#include "shell/startup.h"
#include "testdb.h"
#include "wiretrace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

WireTrace *g_trace = nullptr;

const char *const Screens[] = {"frmYK_YPRK", "frmYK_RKQR", "frmYK_RKSH", "frmYK_RKCX"};

// What the statement runner and the Qt driver send for themselves, around the statements the program asked for.
bool runnerOwn(const QString &t)
{
    static const QRegularExpression own(
        QStringLiteral(
            "^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT yk_stmt|RELEASE SAVEPOINT yk_stmt|ROLLBACK TO SAVEPOINT yk_stmt|"
            "SELECT txid_current_if_assigned\\(\\) IS NULL|SELECT pg_current_xact_id_if_assigned\\(\\)|DEALLOCATE "
            ".*|PREPARE qpsqlpstmt_.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return own.match(t).hasMatch();
}

bool driverOwn(const QString &t)
{
    static const QRegularExpression own(
        QStringLiteral("^(SELECT version\\(\\)|SET .*|SELECT '.*' x|SELECT relname FROM pg_class WHERE .*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return own.match(t).hasMatch();
}

void waitFor(const bool &flag)
{
    QElapsedTimer t;
    t.start();
    while (!flag && t.elapsed() < 10000)
        QCoreApplication::processEvents();
}

} // namespace

// Every connection the Qt driver opens is traced while the session is measured.
extern "C" PGconn *PQconnectdb(const char *conninfo)
{
    using Connect = PGconn *(*)(const char *);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "PQconnectdb"));
    PGconn *c = real(conninfo);
    if (g_trace)
        g_trace->attach(c);
    return c;
}

extern "C" void PQfinish(PGconn *c)
{
    using Finish = void (*)(PGconn *);
    static const auto real = reinterpret_cast<Finish>(dlsym(RTLD_NEXT, "PQfinish"));
    if (g_trace)
        g_trace->detach(c);
    real(c);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDb db(true);
    db.prepareProgramFolder();
    db.admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=1001"),
             {HashPasswordText(1001, QStringLiteral("1234"))});
    ScriptedPrompter prompter;
    SetLocalIpSource([] { return QStringLiteral("10.0.0.5"); });
    SystemCode = QStringLiteral("3");
    ReadLoginIni();
    frmDB = new TfrmDB;

    WireTrace trace;
    g_trace = &trace;
    QElapsedTimer clock;
    clock.start();
    {
        TfrmLogin login;
        login.FormShow();
        login.edtUser->setText(QStringLiteral("admin"));
        login.edtPasswd->setText(QStringLiteral("1234"));
        login.edtPasswdExit();
        waitFor(LoginSucceeded);
    }
    if (!LoginSucceeded) {
        std::printf("login failed: %s\n", qPrintable(prompter.texts().join(QLatin1Char('|'))));
        return 0;
    }
    CheckPasswordValidity();
    CopySessionForMain();
    auto *main = new TfrmMain;
    frmMain = main;
    main->show();
    for (const char *screen : Screens)
        main->ShowChildForm(QString::fromLatin1(screen));
    QCoreApplication::processEvents();
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    // Whatever was sent without waiting is collected before counting.
    His().InTransaction();
    const WireCount n = trace.count();
    g_trace = nullptr;
    // --list prints every statement sent, marked by who asked for it.
    if (QCoreApplication::arguments().contains(QStringLiteral("--list"))) {
        for (const QString &t : n.texts)
            std::printf("%s %s\n",
                        runnerOwn(t)   ? "runner"
                        : driverOwn(t) ? "driver"
                                       : "asked ",
                        qPrintable(t.simplified().left(150)));
        std::printf("%s\n", qPrintable(prompter.texts().join(QLatin1Char('|'))));
    }

    int logical = 0, runner = 0, driver = 0;
    for (const QString &t : n.texts) {
        if (runnerOwn(t))
            ++runner;
        else if (driverOwn(t))
            ++driver;
        else
            ++logical;
    }
    const int waited = n.roundTrips - n.unwaited;
    std::printf("login and the screens %s, %s, %s, %s in %.0f ms; messages shown: %lld\n", Screens[0], Screens[1],
                Screens[2], Screens[3], elapsed, qlonglong(prompter.records.size()));
    std::printf("statements sent: %d = %d the program asked for + %d of the statement runner + %d of the Qt "
                "driver's connection set-up\n",
                n.statements, logical, runner, driver);
    std::printf("round trips: %d waited for + %d sent without waiting\n", waited, n.unwaited);
    std::printf("bare SQL: %d statements in %d round trips; ratio: statements %.2f, round trips waited for %.2f\n",
                logical, logical, logical ? double(n.statements) / logical : 0.0,
                logical ? double(waited) / logical : 0.0);
    delete main;
    frmMain = nullptr;
    return 0;
}
