// The login form: the password check with its counting, the stores offered, OK
// that opens the session, the version checks, and the start-up around the form.
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/cardreader.h"
#include "platform/inifile.h"
#include "scriptedprompter.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/passwordcheck.h"
#include "shell/sessionlog.h"
#include "shell/startup.h"
#include "testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Drives TfrmLogin by calling its handlers directly, each case on its own test database. init()
// builds the database, the connection object and the scripted prompter and resets the global login
// state. A case then usually enters a name and password through check() and reads the outcome from
// the form, the session globals and the tables. The globals are shared by all cases, so what a
// case replaces has to be put back before the next one starts. A login to a single store finishes
// in the event loop, so those cases wait with QTRY, while a call to BtnOKClick() has finished the
// login when it returns.
class TestLoginForm : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // Counts over the admin connection, so the result does not depend on whether the form is
    // connected. The table name is pasted into the SQL and cannot be a bound value.
    int count(const QString &table) { return db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    // setText() moves no focus, so the exit handler of the password box is called by hand to run
    // the check. edtUserExit() is deliberately not part of this: it drops the connection, and
    // cases that need that call it themselves.
    static void check(TfrmLogin &f, const QString &user, const QString &password)
    {
        f.edtUser->setText(user);
        f.edtPasswd->setText(password);
        f.edtPasswdExit();
    }

    // A second drug store that kg01 may work in, listed before the central store.
    void secondStoreForKeeper()
    {
        // Both rows are needed: the first creates store 25 in hospital 770001, the second lets
        // employee 1002 work there in system '3'. With them the store list for kg01 is 25, 24
        // instead of just 24.
        db->admin(
            QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, YYID00)"
                           " VALUES (25, '0025', '第二药库', '6', '1', '1', '0', '770001')"));
        db->admin(QStringLiteral("INSERT INTO XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) VALUES ('3', 1002, 25, 0)"));
    }

    void writeLoginIni(const QString &extra)
    {
        // Takes entries of the form section/key=value separated by semicolons.
        // "LOGIN/AUTOLOGIN=Y;LOGIN/AUTOUSER=kg01" writes AUTOLOGIN and then AUTOUSER in section
        // LOGIN. A value cannot hold ';' or '=', and an entry without '/' or '=' would index past
        // the end of its list.
        TIniFile ini(LoginIniPath());
        for (const QString &line : extra.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList p = line.split(QLatin1Char('='));
            const QStringList sk = p[0].split(QLatin1Char('/'));
            ini.WriteString(sk[0], sk[1], p[1]);
        }
        // The entries must be written out before ReadLoginIni() loads the settings into the
        // globals the form works with.
        ini.UpdateFile();
        ReadLoginIni();
    }

private Q_SLOTS:
    // The program folder is prepared before ReadLoginIni() reads from it, and the flags are
    // cleared because an earlier case may have left them set. Without that, a
    // QTRY_VERIFY(LoginSucceeded) could pass on the result of the case before.
    void init()
    {
        db = new TestDb(true);
        prompter = new ScriptedPrompter;
        db->prepareProgramFolder();
        frmDB = new TfrmDB;
        TerminateRequested = false;
        LoginSucceeded = false;
        SystemCode = QStringLiteral("3");
        WindowNo.clear();
        ReadLoginIni();
        SetLocalIpSource([] { return QStringLiteral("10.0.0.5"); });
        // HashPasswordText() takes the employee number as well as the password, so the hash is
        // computed for each row. Afterwards admin (1001), kg01 (1002) and cg01 (1003) all log in
        // with 1234.
        for (int no : {1001, 1002, 1003})
            db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=?"),
                      {HashPasswordText(no, QStringLiteral("1234")), no});
    }
    // Qt Test runs this after a failed case too. The modal runners of the start-up cases capture
    // local variables by reference, so they must be gone before another case opens a dialog.
    // ParamCache is set to null because the next case would otherwise find a dangling pointer.
    void cleanup()
    {
        SetModalRunner({});
        SetLocalIpSource({});
        delete ParamCache;
        ParamCache = nullptr;
        delete prompter;
        delete db;
        db = nullptr;
    }

    // Walks the counter up to its limit: five wrong passwords give five labels and no message box,
    // an empty one counts for nothing, and the sixth wrong one ends the program, although the
    // message speaks of five.
    void sixthCountedFailureEndsTheProgram()
    {
        TfrmLogin f;
        f.FormShow();
        for (int i = 0; i < 5; ++i) {
            check(f, QStringLiteral("admin"), QStringLiteral("wrong"));
            QCOMPARE(f.Label8->text(), QStringLiteral("密码错误！"));
        }
        // An empty password leaves the counter at 5. If it were counted, this call would already
        // be the sixth failure and the program would end here.
        check(f, QStringLiteral("admin"), QString());
        QCOMPARE(f.attempts(), 5);
        QVERIFY(!TerminateRequested);
        QVERIFY(prompter->records.isEmpty());
        check(f, QStringLiteral("admin"), QStringLiteral("wrong"));
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("五次登录不成功,退出系统!")});
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!LoginSucceeded);
    }

    // In the card-only mode a card read stands for the password, a typed name never does.
    void cardOnlyLoginNeedsTheCard()
    {
        // The login mode is stored with the system's row. CardLoginStep() brings it into
        // LoginIniLoginType, which is why that global is compared with "2" further down.
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00='2' WHERE XTDM00='3'"));
        db->admin(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ZT0000) VALUES"
                                 " ('1770001000001', '1770001900001', 1002, '1')"));
        QTemporaryDir dir;
        // The device file does not exist yet, which stands for a reader with no card on it.
        // HospitalId is set by hand because no login has filled it in this case.
        const QString device = dir.filePath(QStringLiteral("card.txt"));
        InstallCardReader(std::make_unique<FileCardReader>(device));
        HospitalId = QStringLiteral("770001");
        TfrmLogin f;
        // The name is right and kg01 holds a card, but it was typed, so no stores are offered.
        check(f, QStringLiteral("kg01"), QString());
        QVERIFY(!f.deptListReady());
        // No card on the reader: the name stays empty and OK waits.
        f.edtUser->clear();
        f.edtUserExit();
        f.CardLoginStep();
        QCOMPARE(LoginIniLoginType, QStringLiteral("2"));
        QVERIFY(f.edtUser->text().isEmpty());
        QVERIFY(!f.btnOK->isEnabled());
        // Laying the card on the reader means writing this file. Its number and inner values match
        // ICKH00 and ICKNBH of the row inserted above, which leads to employee 1002. The file is
        // closed before the next step so that its content is on disk when it is read.
        QFile card(device);
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write("type=SLE4442\nnumber=1770001000001\ninner=1770001900001\n");
        card.close();
        prompter->clear();
        f.CardLoginStep();
        QCOMPARE(f.edtUser->text(), QStringLiteral("kg01"));
        QVERIFY(f.edtUser->isReadOnly());
        QVERIFY(f.btnOK->isEnabled());
        // The password is empty, yet store 24 is offered, because the name now comes from the
        // card.
        f.edtPasswd->clear();
        f.edtPasswdExit();
        QVERIFY(f.deptListReady());
        QCOMPARE(f.deptNumbers(), QList<int>{24});
        // Changing the name by hand makes it a typed one again.
        f.edtUser->setReadOnly(false);
        // A real key press is needed here, since setText() does not count as editing by the user,
        // and a read-only box would ignore the key. Setting the text back to kg01 leaves the same
        // name as the card gave, so the way it was entered is the one difference that can cause
        // the refusal.
        QTest::keyClick(f.edtUser, Qt::Key_2);
        f.edtUser->setText(QStringLiteral("kg01"));
        f.edtUserExit();
        f.edtPasswdExit();
        QVERIFY(!f.deptListReady());
        // The reader is installed globally and its file disappears with the temporary folder, so
        // it is removed before the case ends.
        InstallCardReader(nullptr);
    }

    void superIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower") << "super";
        QTest::newRow("upper") << "SUPER";
        QTest::newRow("mixed") << "Super";
    }
    // The password given is one that works for other users, so the refusal can come from the name
    // alone. The three spellings show that case is ignored.
    void superIsRefusedBeforeConnecting()
    {
        QFETCH(QString, name);
        TfrmLogin f;
        check(f, name, QStringLiteral("1234"));
        QCOMPARE(f.Label8->text(), QStringLiteral("该系统不能以\"超级用户\"的身份登录！"));
        // Connecting adds rows to XT_XTLJ00, as changingTheLoginNameConnectsAgain() shows, so a
        // count of zero proves that the form refused the name before it connected.
        QCOMPARE(count(QStringLiteral("XT_XTLJ00")), 0);
        QVERIFY(!f.deptListReady());
    }

    void checkResults_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("label");
        QTest::newRow("unknown login name") << "nobody"
                                            << "1234"
                                            << "用户名或密码错误！";
        QTest::newRow("wrong password") << "kg01"
                                        << "4321"
                                        << "密码错误！";
        // With no login name the check gives up silently: the label stays empty and nothing is
        // offered.
        QTest::newRow("no login name") << ""
                                       << "1234"
                                       << "";
    }
    // Each row is a single attempt, far below the limit, so besides the label the case checks that
    // no store was listed and that the program goes on.
    void checkResults()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, label);
        TfrmLogin f;
        check(f, user, password);
        QCOMPARE(f.Label8->text(), label);
        QVERIFY(!f.deptListReady());
        QCOMPARE(f.cmbDept->count(), 0);
        QVERIFY(!TerminateRequested);
    }

    // No OK is pressed here. With exactly one store the form logs in by itself once the event loop
    // runs, hence the QTRY before the session globals are compared.
    void singleStoreGoesStraightThrough()
    {
        TfrmLogin f;
        f.FormShow();
        check(f, QStringLiteral("admin"), QStringLiteral("1234"));
        QCOMPARE(f.deptNumbers(), QList<int>{24});
        QTRY_VERIFY(LoginSucceeded);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(SessionEmployeeId, 1001);
        QCOMPARE(SessionEmployeeName, QStringLiteral("系统管理员"));
        QCOMPARE(SessionBadgeNo, QStringLiteral("admin"));
        QCOMPARE(SessionUserCodeUpper, QStringLiteral("ADMIN"));
        QCOMPARE(SessionDeptId, 24);
        QCOMPARE(SessionDeptName, QStringLiteral("中心药库"));
        QCOMPARE(HospitalId, QStringLiteral("770001"));
        QCOMPARE(HospitalFullName, QStringLiteral("澄岭省人民医院"));
        QCOMPARE(HospitalShortName, QStringLiteral("澄岭医院"));
        // The filter is built from the hospital of the chosen store and also lets rows with
        // hospital '0' through.
        QCOMPARE(DeptHospitalFilter, QStringLiteral(" (YYID00='770001' or trim(YYID00)='0') "));
        QCOMPARE(WorkstationNo, QStringLiteral("0"));
        QCOMPARE(DbInstanceName, db->name());
        QVERIFY(ParamCache);
        // One string compares the whole log row: employee 1001, system 3, store 24, the serial
        // kept in SessionLogSerial, and "true" for a session without an end time. concat_ws()
        // leaves out NULL values, so a missing column would shorten the string and fail the
        // comparison.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT concat_ws('|', YGBH00, XTDM00, DLKS00, LSH000, "
                                               "(TCRQ00 IS NULL)::text) FROM XT_XTRZ00"))
                     .toString(),
                 QStringLiteral("1001|3|24|%1|true").arg(SessionLogSerial));
        // The start of the note is not compared, just that it holds a '#' and ends with the client
        // name and the system name.
        const QString note = db->adminValue(QStringLiteral("SELECT BZ0000 FROM XT_XTRZ00")).toString();
        QVERIFY2(note.contains(QLatin1Char('#')) && note.endsWith(QStringLiteral("@yk_client+药库管理系统")),
                 qPrintable(note));
        QVERIFY(prompter->records.isEmpty());
    }

    // Two stores mean that the user has to choose. The first is preselected, but the login waits
    // for OK.
    void userWithTwoStoresChoosesOne()
    {
        secondStoreForKeeper();
        TfrmLogin f;
        check(f, QStringLiteral("kg01"), QStringLiteral("1234"));
        QCOMPARE(f.deptNumbers(), (QList<int>{25, 24}));
        QCOMPARE(f.cmbDept->currentText(), QStringLiteral("第二药库"));
        // Gives the event loop time to run a login that would have been queued. QTRY cannot prove
        // that something does not happen, so a short fixed wait is used.
        QTest::qWait(20);
        QVERIFY(!LoginSucceeded);
        // Index 1 is store 24 in the list 25, 24. Choosing the entry that is not preselected shows
        // that the session takes the user's choice and not the first store.
        f.cmbDept->setCurrentIndex(1);
        f.BtnOKClick();
        QVERIFY(LoginSucceeded);
        QCOMPARE(SessionDeptId, 24);
        QCOMPARE(SessionDeptName, QStringLiteral("中心药库"));
        QCOMPARE(db->adminValue(QStringLiteral("SELECT DLKS00 FROM XT_XTRZ00 WHERE YGBH00=1002")).toInt(), 24);
    }

    // The password box is never left, so BtnOKClick() has to run the check itself before it can
    // open the session.
    void okChecksThePasswordFirst()
    {
        TfrmLogin f;
        f.edtUser->setText(QStringLiteral("kg01"));
        f.edtPasswd->setText(QStringLiteral("1234"));
        f.BtnOKClick();
        QVERIFY(LoginSucceeded);
        QCOMPARE(SessionEmployeeId, 1002);
    }

    // The store list from the good login of kg01 must not serve the failed login of admin. If OK
    // relied on a list left over from before, a wrong password would open a session.
    void failedCheckAtOkKeepsTheEarlierStoresFromLoggingIn()
    {
        secondStoreForKeeper();
        TfrmLogin f;
        check(f, QStringLiteral("kg01"), QStringLiteral("1234"));
        QVERIFY(f.deptListReady());
        // Drops the connection made for kg01, as happens when the user leaves the name box. Name
        // and password are then replaced without running the check, so the first to test them is
        // BtnOKClick().
        f.edtUserExit();
        f.edtUser->setText(QStringLiteral("admin"));
        f.edtPasswd->setText(QStringLiteral("wrong"));
        f.BtnOKClick();
        QCOMPARE(f.Label8->text(), QStringLiteral("密码错误！"));
        QVERIFY(!LoginSucceeded);
        QCOMPARE(count(QStringLiteral("XT_XTRZ00")), 0);
    }

    void demoStaffMayLogIntoTheStore_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("employee");
        // The numbers are those whose passwords init() sets. Another employee would need a hash of
        // their own first.
        QTest::newRow("administrator") << "admin" << 1001;
        QTest::newRow("store keeper") << "kg01" << 1002;
        QTest::newRow("buyer") << "cg01" << 1003;
    }
    void demoStaffMayLogIntoTheStore()
    {
        QFETCH(QString, user);
        QFETCH(int, employee);
        TfrmLogin f;
        check(f, user, QStringLiteral("1234"));
        QCOMPARE(f.deptNumbers(), QList<int>{24});
        QTRY_VERIFY(LoginSucceeded);
        QCOMPARE(SessionEmployeeId, employee);
    }

    // Looks at the demo data alone and opens no form: the rights view must give the administrator
    // as many modules as the module table holds.
    void demoRights()
    {
        // The administrator holds every module; the store keeper those of the store's daily work.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM VW_XT_YHMKQX WHERE YGBH00=1001")),
                 db->adminValue(QStringLiteral("SELECT count(*) FROM XT_XTMK00")));
        // Asks for three modules and expects two back, so K_CGJHGL must be missing for the store
        // keeper. The IN list keeps other modules out of the result, and ORDER BY fixes the order
        // of the joined names.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT string_agg(MKDM00, ',' ORDER BY MKDM00) FROM VW_XT_YHMKQX"
                                               " WHERE YGBH00=1002 AND MKDM00 IN ('R_YPRK', 'K_CGJHGL', 'S_XGKL')"))
                     .toString(),
                 QStringLiteral("R_YPRK,S_XGKL"));
        // The system code matches with or without the trailing blank some callers add.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM VW_XT_YHMKQX WHERE XTDM00='3 ' AND YGBH00=1002")),
                 db->adminValue(QStringLiteral("SELECT count(*) FROM VW_XT_YHMKQX WHERE XTDM00='3' AND YGBH00=1002")));
    }

    // The new employee may work in store 24 but has no module rights. The password check therefore
    // passes and lists the store, and the refusal comes in the later step that opens the session.
    void userWithoutRightsToTheSystem()
    {
        db->admin(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, CZBZ00, YHKL00)"
                                 " VALUES (1099, 'ls01', '临时工', 24, '1', ?)"),
                  {HashPasswordText(1099, QStringLiteral("1234"))});
        db->admin(QStringLiteral("INSERT INTO XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) VALUES ('3', 1099, 24, 1)"));
        TfrmLogin f;
        check(f, QStringLiteral("ls01"), QStringLiteral("1234"));
        QCOMPARE(f.deptNumbers(), QList<int>{24});
        QTRY_COMPARE(f.Label8->text(), QStringLiteral("该员工无权操作该系统！"));
        QVERIFY(!LoginSucceeded);
        // No session row may be left behind by a login that was refused for lack of rights.
        QCOMPARE(count(QStringLiteral("XT_XTRZ00")), 0);
    }

    // Counts connections by their rows in XT_XTLJ00, two for each connect: 2 after the first
    // check, still 2 after a second check on the same connection, and 4 once edtUserExit() has
    // dropped it and the third check connects again.
    void changingTheLoginNameConnectsAgain()
    {
        secondStoreForKeeper();
        TfrmLogin f;
        check(f, QStringLiteral("kg01"), QStringLiteral("1234"));
        QVERIFY(f.connected());
        QCOMPARE(count(QStringLiteral("XT_XTLJ00")), 2);
        check(f, QStringLiteral("kg01"), QStringLiteral("1234"));
        QCOMPARE(count(QStringLiteral("XT_XTLJ00")), 2);
        f.edtUserExit();
        QVERIFY(!f.connected());
        check(f, QStringLiteral("kg01"), QStringLiteral("1234"));
        QCOMPARE(count(QStringLiteral("XT_XTLJ00")), 4);
    }

    // The store points to a hospital that does not exist. The login ends the program, but the
    // session row has been written by then, so the count is 1 and not 0. TfrmLogout treats the
    // same data differently.
    void hospitalMissingEndsTheProgramAfterTheSessionLog()
    {
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET YYID00='999999' WHERE BMBH00=24"));
        TfrmLogin f;
        check(f, QStringLiteral("admin"), QStringLiteral("1234"));
        QTRY_VERIFY(TerminateRequested);
        QVERIFY(!LoginSucceeded);
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("警告"));
        QCOMPARE(prompter->records[0].icon, 1);
        QCOMPARE(prompter->records[0].text,
                 QStringLiteral("您所登录科室的医院ID：(999999)不在系统中\r\n请联系管理员检查科室是否维护错误！"));
        QCOMPARE(count(QStringLiteral("XT_XTRZ00")), 1);
    }

    // The columns are the version stored in the database, the program version stored for system 3,
    // the CSBB marker before the check, the start of the expected message, and the marker
    // afterwards. An empty message means that the check passes.
    void versionChecks_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("csbb");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("csbbAfter");
        QTest::newRow("both current") << "05.00.151216"
                                      << "05.00.151216.000"
                                      << "N"
                                      << ""
                                      << "N";
        QTest::newRow("newer database build") << "05.00.160101"
                                              << "05.00.151216.000"
                                              << "N"
                                              << ""
                                              << "N";
        QTest::newRow("older major 03.00") << "03.00.151216"
                                           << "05.00.151216"
                                           << "N"
                                           << ""
                                           << "N";
        // With major 05.00 the limit lies between this row and the first one: build 151215 is
        // refused, 151216 passes, and so does the later 160101.
        QTest::newRow("database build too low") << "05.00.151215"
                                                << "05.00.151216.000"
                                                << "N"
                                                << "数据库版本低，软件无法运行，请联系管理员！"
                                                << "N";
        QTest::newRow("unknown database major") << "04.00.151216"
                                                << "05.00.151216.000"
                                                << "N"
                                                << "数据库版本错误，软件无法运行，请联系管理员！"
                                                << "N";
        // A release name in place of a numbered version is accepted, but turns the marker from N
        // to Z.
        QTest::newRow("old release name") << "05.00.151216"
                                          << "5.0版"
                                          << "N"
                                          << ""
                                          << "Z";
        // The same program version is refused in the last row, where the marker is N. Here Y lets
        // it through and stays as it is.
        QTest::newRow("test build accepts any") << "05.00.151216"
                                                << "06.01.170101"
                                                << "Y"
                                                << ""
                                                << "Y";
        QTest::newRow("test build marker cleared") << "05.00.151216"
                                                   << "05.00.151216-rc1"
                                                   << "Y"
                                                   << ""
                                                   << "N";
        QTest::newRow("other program version") << "05.00.151216"
                                               << "06.01.170101"
                                               << "N"
                                               << "软件版本错误，软件无法运行，请联系管理员！"
                                               << "N";
    }
    // Calls CheckSoftwareVersion() without a form, so the case opens the main connection itself,
    // after the versions have been changed.
    void versionChecks()
    {
        QFETCH(QString, database);
        QFETCH(QString, program);
        QFETCH(QString, csbb);
        QFETCH(QString, message);
        QFETCH(QString, csbbAfter);
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00=?"), {database});
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET XTBB00=? WHERE XTDM00='3'"), {program});
        db->connectMain();
        LoginIniCSBB = csbb;
        // A refused program version writes its error log into the current folder, so the check
        // runs in an empty one where the files can be counted. The old folder is set again before
        // the first comparison, because a failing QCOMPARE returns at once and would leave later
        // cases in a deleted folder.
        QTemporaryDir cwd;
        const QString saved = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        QString kinds;
        CheckSoftwareVersion(kinds);
        const QStringList logs = QDir(cwd.path()).entryList({QStringLiteral("error*.log")});
        QDir::setCurrent(saved);
        QCOMPARE(TerminateRequested, !message.isEmpty());
        QCOMPARE(LoginIniCSBB, csbbAfter);
        if (message.isEmpty()) {
            QVERIFY(prompter->records.isEmpty());
            QCOMPARE(kinds, QStringLiteral("6"));
            return;
        }
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("警告"));
        QVERIFY2(prompter->records[0].text.startsWith(message), qPrintable(prompter->records[0].text));
        // Messages about the program version start with 软件 and leave one log file. Those about the
        // database version leave none.
        QCOMPARE(logs.size(), message.startsWith(QStringLiteral("软件")) ? 1 : 0);
    }

    // Name and password are right, so the empty store list shows that the refused version stops
    // the check before stores are offered.
    void versionFailureStopsTheCheck()
    {
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00='04.00.151216'"));
        TfrmLogin f;
        check(f, QStringLiteral("admin"), QStringLiteral("1234"));
        QVERIFY(TerminateRequested);
        QVERIFY(!f.deptListReady());
        QCOMPARE(f.cmbDept->count(), 0);
    }

    void queryDatabaseWarning()
    {
        // An empty program folder makes the form take the connection for the query database. The
        // real folder is set again before the comparison, so a failure here cannot disturb other
        // cases, and the second form shows that the warning does not appear there.
        QTemporaryDir empty;
        const QString folder = ProgramFolder();
        SetProgramFolder(empty.path());
        TfrmLogin f;
        f.FormShow();
        SetProgramFolder(folder);
        QCOMPARE(f.Label7->text(), QStringLiteral("请注意：您当前登录的是查询库!"));
        TfrmLogin g;
        g.FormShow();
        QCOMPARE(g.Label7->text(), QString());
    }

    void exitAsksFirst()
    {
        TfrmLogin f;
        // No answer is scripted for the first click, which the prompter treats as a refusal, so
        // the program goes on. The second click is answered with yes.
        f.btnExitClick();
        QVERIFY(!TerminateRequested);
        prompter->answer({true});
        f.btnExitClick();
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("确认"));
        QCOMPARE(prompter->records[0].text, QStringLiteral("    要退出该系统吗?   "));
    }

    void autoLoginRunsByItself()
    {
        writeLoginIni(QStringLiteral("LOGIN/AUTOLOGIN=Y;LOGIN/AUTOUSER=kg01;LOGIN/AUTOPASS=1234"));
        // With two stores a person would have to choose. The automatic login takes the first one,
        // 25, without waiting.
        secondStoreForKeeper();
        TfrmLogin f;
        f.FormShow();
        QTRY_VERIFY(LoginSucceeded);
        QCOMPARE(SessionEmployeeId, 1002);
        QCOMPARE(SessionDeptId, 25);
    }

    // Start-up: the login form, then the password validity, then the main window.
    void expiredPasswordNotChangedEndsStartUp()
    {
        // Passwords now hold for 30 days and the administrator has never confirmed one, so the
        // password counts as expired right after the login.
        db->admin(QStringLiteral(
            "INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES ('DLXTMMXQ', '30', '0', '999')"));
        QStringList shown;
        // Stands in for running each dialog and notes their order. The login dialog is filled in
        // and accepted. What follows must be the password dialog, since the second cast is used
        // without a null check, and it is left without a new password.
        SetModalRunner([&](QDialog *d) {
            shown << d->objectName();
            if (auto *f = qobject_cast<TfrmLogin *>(d)) {
                check(*f, QStringLiteral("admin"), QStringLiteral("1234"));
                f->BtnOKClick();
                return f->result();
            }
            auto *c = qobject_cast<TFrmConfirmpasswd *>(d);
            c->Button2Click();
            return int(QDialog::Rejected);
        });
        // Returns 0 without entering the event loop, and neither the main window nor the
        // connection object is left over.
        QCOMPARE(StartApplication(), 0);
        QCOMPARE(shown, (QStringList{QStringLiteral("frmLogin"), QStringLiteral("FrmConfirmpasswd")}));
        QVERIFY(prompter->shown(QStringLiteral("请先修改密码！")));
        QVERIFY(!frmMain);
        QVERIFY(!frmDB);
    }

    void startUpOpensTheMainWindow()
    {
        // The exit has to be queued from inside the login dialog, because QCoreApplication::exit()
        // does nothing while no event loop runs. The timer fires once the start-up has entered its
        // loop. Other dialogs are rejected.
        SetModalRunner([&](QDialog *d) {
            if (auto *f = qobject_cast<TfrmLogin *>(d)) {
                check(*f, QStringLiteral("admin"), QStringLiteral("1234"));
                f->BtnOKClick();
                // Leave the event loop the start-up enters next.
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
                return f->result();
            }
            return int(QDialog::Rejected);
        });
        StartApplication();
        QVERIFY(frmMain);
        QVERIFY(qobject_cast<TfrmMain *>(frmMain));
        // The session record must hold the same employee, store and hospital as the login put into
        // the separate globals.
        QCOMPARE(SessionRecord.EmployeeId, 1001);
        QCOMPARE(SessionRecord.DeptId, 24);
        QCOMPARE(SessionRecord.HospitalFullName, QStringLiteral("澄岭省人民医院"));
        // The window outlives StartApplication(), so it is deleted here, before cleanup() takes
        // the database away.
        delete frmMain;
        frmMain = nullptr;
    }
};

// Provides a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoginForm)
#include "tst_login_form.moc"
