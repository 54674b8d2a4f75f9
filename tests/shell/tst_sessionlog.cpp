// The session log, the workstation and the dispensing window a session takes.
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/session.h"
#include "foundation/stockchecks.h"
#include "foundation/syslogin.h"
#include "scriptedprompter.h"
#include "shell/sessionlog.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

// Runs the login log and the workstation and window functions against a test database, then
// compares the globals they set with the rows they leave. The functions take their input from
// globals such as SessionDeptId, ComputerName and the LoginIni values, so init sets these before a
// test function or data row runs, and a test changes one just before the call it concerns. The
// local address comes from a replaceable source that reads ip. Questions and errors go to the
// scripted prompter, whose records show whether the user was asked at all. Database state is read
// back through the administrator's connection.
class TestSessionLog : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    // The source installed by init reads this at call time, so changing it moves the running test
    // to another workstation.
    QString ip = QStringLiteral("10.0.0.5");

    QString value(const QString &sql) { return db->adminValue(sql).toString(); }

    // What a fresh program on a workstation starts with.
    void newProcess(const QString &address)
    {
        ip = address;
        // Only what one program holds in memory is reset. The database rows and the session's
        // employee and department stay, so a second call plays the same user on another machine
        // while the first is still at work.
        WindowNo.clear();
        WindowName.clear();
        WindowStatus = QStringLiteral("3");
        WorkstationNo.clear();
    }

    void windowsOfTheStore()
    {
        // Both machines start registered with status 0, which a successful ChooseWorkstationWindow
        // turns to 1 for the machine it runs on.
        db->admin(QStringLiteral("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES (7, '10.0.0.5', "
                                 "'0'), (8, '10.0.0.6', '0')"));
        // Window 1 belongs to machine 7 and window 2 to machine 8, both in department 24. Their
        // different starting statuses, 2 and 3, let the tests tell a changed window from an
        // untouched one.
        db->admin(QStringLiteral("INSERT INTO BM_CKBM00 (CKBH00, BMBH00, CKMC00, FLAG00, JQBH00, ZT0000) VALUES"
                                 " (1, 24, '一号窗', '1', 7, '2'), (2, 24, '二号窗', '1', 8, '3')"));
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        prompter = new ScriptedPrompter;
        db->connectMain();
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = 1002;
        SessionEmployeeName = QStringLiteral("王库管");
        SessionDeptId = 24;
        ComputerName = QStringLiteral("WS-A");
        LoginIniMRCKBH = QStringLiteral("0");
        LoginIniCKTCXG = QStringLiteral("0");
        ParamYF_CKJRZTXG = QStringLiteral("Y");
        newProcess(QStringLiteral("10.0.0.5"));
        // The lambda holds this, so cleanup has to take it out again before the test object is
        // gone.
        SetLocalIpSource([this] { return ip; });
    }
    void cleanup()
    {
        SetLocalIpSource({});
        delete prompter;
        delete db;
        db = nullptr;
    }

    void loginRowAndLogoutTime()
    {
        WriteLoginLog();
        QVERIFY(SessionLogSerial > 0);
        QVERIFY(!SessionOracleSid.isEmpty());
        // The query has no condition and relies on the login having written the table's one row.
        // The first placeholder takes the serial and the second the session id, both as the call
        // left them in the globals.
        QCOMPARE(value(QStringLiteral(
                     "SELECT concat_ws('|', LSH000, YGBH00, DLJSJ0, XTDM00, JCID00, DLKS00) FROM XT_XTRZ00")),
                 QStringLiteral("%1|1002|WS-A|3|%2|24").arg(SessionLogSerial).arg(SessionOracleSid));
        QCOMPARE(DeptHospitalId, QStringLiteral("770001"));
        QCOMPARE(DeptHospitalFilterA, QStringLiteral(" (a.YYID00='770001' or trim(a.YYID00)='0') "));
        // A null logout date marks a session still open; WriteLogoutTime has to fill in this same
        // row and not add another.
        QVERIFY(db->adminValue(QStringLiteral("SELECT TCRQ00 FROM XT_XTRZ00")).isNull());
        WriteLogoutTime();
        QCOMPARE(value(QStringLiteral("SELECT TCRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD') AND TCSJ00 ~ "
                                      "'^\\d\\d:\\d\\d:\\d\\d$' FROM XT_XTRZ00")),
                 QStringLiteral("true"));
    }

    void noteIsTheConnectionLogRowCutTo100()
    {
        // The connection is identified by its backend process number and the last five digits of
        // its start time in seconds. They are read over His() because pg_backend_pid() answers for
        // the connection that asks.
        QSqlQuery q = His().exec(QStringLiteral("SELECT pid, CAST(extract(epoch FROM backend_start) AS bigint) % "
                                                "100000 FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
        QVERIFY(q.next());
        const QString program = QString(150, QLatin1Char('p'));
        db->admin(
            QStringLiteral("INSERT INTO XT_XTLJ00 (IP0000, SID000, serial, PROGRAM) VALUES ('10.1.1.1', ?, ?, ?)"),
            {q.value(0).toString(), q.value(1).toString(), program});
        WriteLoginLog();
        const QString expected =
            (QStringLiteral("10.1.1.1#%1:%2@").arg(q.value(0).toString(), q.value(1).toString()) + program).left(100);
        QCOMPARE(value(QStringLiteral("SELECT BZ0000 FROM XT_XTRZ00")), expected);
    }

    void failedLogInsertEndsTheProgram()
    {
        // A computer name of 101 characters makes the insert fail, which must leave no row, show
        // one error and ask the program to end.
        ComputerName = QString(101, QLatin1Char('x'));
        WriteLoginLog();
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].kind, QStringLiteral("error"));
        QVERIFY(prompter->records[0].details.startsWith(QStringLiteral("系统登陆失败！")));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM XT_XTRZ00")), QStringLiteral("0"));
        QCOMPARE(DeptHospitalId, QStringLiteral("770001"));
    }

    void workstation_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("onlyRegistered");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("number");
        QTest::newRow("unregistered, anyone may") << false << "N" << true << "0";
        QTest::newRow("unregistered, parameter missing") << false << "" << true << "0";
        QTest::newRow("unregistered, only registered") << false << "Y" << false << "0";
        QTest::newRow("registered, only registered") << true << "Y" << true << "7";
    }
    void workstation()
    {
        QFETCH(bool, registered);
        QFETCH(QString, onlyRegistered);
        QFETCH(bool, allowed);
        QFETCH(QString, number);
        if (registered)
            db->admin(QStringLiteral("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES (7, '10.0.0.5', '0')"));
        // An empty value writes no row, so the parameter is absent from the table and not merely
        // blank.
        if (!onlyRegistered.isEmpty())
            db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('XT_SQIPDZ', ?)"),
                      {onlyRegistered});
        // A refused machine still gets WorkstationIp, and its WorkstationNo is 0; a registered one
        // takes its JQBH00, here 7.
        QCOMPARE(ChooseWorkstationWindow(), allowed);
        QCOMPARE(WorkstationNo, number);
        QCOMPARE(WorkstationIp, QStringLiteral("10.0.0.5"));
        if (!allowed)
            QCOMPARE(prompter->texts(), QStringList{QStringLiteral("本机10.0.0.5无权在该部门操作该系统！")});
        if (registered) {
            // The machine counts as in use from the choice until the release, which puts its
            // status back to 0.
            QCOMPARE(value(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ")), QStringLiteral("1"));
            ReleaseWorkstation();
            QCOMPARE(value(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ")), QStringLiteral("0"));
        }
    }

    void sameUserOnASecondWorkstationTakesAnotherWindow()
    {
        windowsOfTheStore();
        WriteLoginLog();
        QVERIFY(ChooseWorkstationWindow());
        QCOMPARE(WindowNo, QStringLiteral("1"));
        QCOMPARE(WindowStatus, QStringLiteral("0"));
        const qint64 first = SessionLogSerial;

        // No release comes before this, so machine 7 and window 1 must still be occupied when the
        // second program chooses.
        newProcess(QStringLiteral("10.0.0.6"));
        WriteLoginLog();
        QVERIFY(ChooseWorkstationWindow());
        QCOMPARE(WorkstationNo, QStringLiteral("8"));
        QCOMPARE(WindowNo, QStringLiteral("2"));
        QVERIFY(SessionLogSerial != first);
        // Window 1 keeps the 0 it got from the first program, and window 2 goes from 3 to 0;
        // neither choice disturbs the other.
        QCOMPARE(
            value(QStringLiteral("SELECT string_agg(concat(CKBH00, ':', ZT0000), ',' ORDER BY CKBH00) FROM BM_CKBM00")),
            QStringLiteral("1:0,2:0"));
        QCOMPARE(
            value(QStringLiteral("SELECT string_agg(JQBH00 || ':' || ZT0000, ',' ORDER BY JQBH00) FROM XT_SQIPDZ")),
            QStringLiteral("7:1,8:1"));
        // Both log rows stay open, because a login elsewhere does not end the earlier session.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM XT_XTRZ00 WHERE YGBH00=1002 AND TCRQ00 IS NULL")),
                 QStringLiteral("2"));
        // The text before 窗口 is cut off, so the comparison covers only the window number and its
        // change of status, in the order the entries were written.
        QCOMPARE(value(QStringLiteral("SELECT string_agg(substr(CZNR00, strpos(CZNR00, '窗口')), ',' ORDER "
                                      "BY CZID00) FROM XT_XTCZRZ")),
                 QStringLiteral("窗口1状态2->0,窗口2状态3->0"));
        QVERIFY(prompter->records.isEmpty());
    }

    void movingFromAWorkingWindowAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("stay") << false;
        QTest::newRow("move") << true;
    }
    void movingFromAWorkingWindowAsks()
    {
        QFETCH(bool, yes);
        windowsOfTheStore();
        QVERIFY(ChooseWorkstationWindow());
        QCOMPARE(WindowNo, QStringLiteral("1"));
        // WindowNo still names window 1 from the first call, since newProcess is not run again.
        // Naming window 2 as the default makes the second call a move away from a window whose
        // status is 0.
        LoginIniMRCKBH = QStringLiteral("2");
        LoginIniCKTCXG = QStringLiteral("Y");
        prompter->answer({yes});
        QCOMPARE(ChooseWorkstationWindow(), yes);
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("一号窗可能还在工作中！"));
        QCOMPARE(prompter->records[0].text, QStringLiteral("请确认该窗口已退出工作！"));
        QCOMPARE(WindowNo, yes ? QStringLiteral("2") : QStringLiteral("1"));
        // After a yes, window 1 goes from 0 to 2 and window 2 from 3 to 0. After a no, the call
        // returns false and both keep what they had, 0 and 3.
        QCOMPARE(
            value(QStringLiteral("SELECT string_agg(concat(CKBH00, ':', ZT0000), ',' ORDER BY CKBH00) FROM BM_CKBM00")),
            yes ? QStringLiteral("1:2,2:0") : QStringLiteral("1:0,2:3"));
    }

    void storeWithoutWindows()
    {
        // The windows added next belong to department 24, so department 31 has none, although the
        // machine itself is registered.
        SessionDeptId = 31;
        windowsOfTheStore();
        QVERIFY(ChooseWorkstationWindow());
        QCOMPARE(WindowNo, QString());
        // This is the value newProcess set; with no window to take, the call succeeds and leaves
        // it alone.
        QCOMPARE(WindowStatus, QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM XT_XTCZRZ")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(ZT0000, ',' ORDER BY CKBH00) FROM BM_CKBM00")),
                 QStringLiteral("2,3"));
    }

    void releaseLeavesTheWindowWhenConfigured()
    {
        windowsOfTheStore();
        QVERIFY(ChooseWorkstationWindow());
        // Set after the window was taken, so the setting bears on the release alone.
        LoginIniCKTCXG = QStringLiteral("Y");
        WriteLoginLog();
        ReleaseWorkstation();
        QCOMPARE(WindowStatus, QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00=1")), QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00=7")), QStringLiteral("0"));
        QVERIFY(!db->adminValue(QStringLiteral("SELECT TCRQ00 FROM XT_XTRZ00")).isNull());
        // Taking the window wrote an entry too, so the newest is picked by CZID00. Unlike that
        // entry, the one for leaving names no earlier status before the arrow.
        QVERIFY(value(QStringLiteral("SELECT CZNR00 FROM XT_XTCZRZ ORDER BY CZID00 DESC LIMIT 1"))
                    .endsWith(QStringLiteral("窗口1状态->2")));
    }

    void processIsFoundByName()
    {
        // The test looks for its own process, the one program sure to be running. Letter case
        // makes no difference, and a full path is accepted as well as a bare file name.
        const QString self = QCoreApplication::applicationFilePath();
        QVERIFY(IsProcessRunning(QFileInfo(self).fileName()));
        QVERIFY(IsProcessRunning(QFileInfo(self).fileName().toUpper()));
        QVERIFY(IsProcessRunning(self));
        QVERIFY(!IsProcessRunning(QStringLiteral("no-such-program.exe")));
    }
};

// The macro's main creates the application object that applicationFilePath() needs. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
