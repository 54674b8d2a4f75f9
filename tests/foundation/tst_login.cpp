// Connecting through the bootstrap account and checking users' passwords.
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/inifile.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "upgradehold.h"

#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// Each test gets its own database, scripted prompter and three users: one with a hash, one with an
// old-form password, one with the old form of an empty password. Most tests change a setting
// through the admin connection, call LoginAndConnect() and compare its result: the user's number
// on success, a negative code otherwise. They then look at what was shown to the prompter, written
// to the connection log and left in TerminateRequested, since some codes are shared by different
// failures.
class TestLogin : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // The login doubles as card number column and name, so one text identifies the user in the
    // row. An empty hash or old form is stored as NULL, not as an empty text, which lets a test
    // give a user just one of the two forms.
    void addUser(int ygbh, const QString &login, const QString &hash, const QString &old)
    {
        db->admin(
            QStringLiteral(
                "INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, DLMM00) VALUES (?, ?, ?, '1', ?, ?)"),
            {ygbh, login, login, hash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hash),
             old.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(old)});
    }

    // Sessions of the program, the upgrade's apart, whose last statement was not the
    // question whether an upgrade holds the database.
    int programReads(const UpgradeHold &upgrade)
    {
        // pg_stat_activity shows the last statement of an idle session too, so a session that had
        // read something between two asks would be counted. The upgrade's own session is left out
        // by its pid.
        return db
            ->adminValue(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                                        " and application_name = 'yk_client' and pid <> ?"
                                        " and query not like 'SELECT pg_catalog.pg_try_advisory_xact_lock_shared(%'"),
                         {upgrade.pid()})
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        prompter = new ScriptedPrompter;
        db->prepareProgramFolder();
        frmDB = new TfrmDB;
        // These are globals that outlive a test: a login that asked for the end of the program
        // would otherwise leave its mark on the next one.
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        // The user's number goes into the hash along with the password, so the number here must
        // match the one in the row.
        addUser(101, QStringLiteral("zhang"), HashPasswordText(101, QStringLiteral("secret")), QString());
        addUser(102, QStringLiteral("li"), QString(), QString::fromLatin1(EncodeOldPassword("oldpw")));
        // An empty password has an old form of its own, which is not the same as having no
        // password stored.
        addUser(103, QStringLiteral("wang"), QString(), QString::fromLatin1(OldFormOfEmptyPassword()));
    }
    void cleanup()
    {
        delete prompter;
        delete db;
        db = nullptr;
    }

    // A positive result is the number given to addUser(). The refusals here are -4 for a wrong
    // password, in either form, -2 for an unknown user and -1 for the name "0".
    void loginResults_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::newRow("hash ok") << "zhang"
                                 << "secret" << 101;
        QTest::newRow("case of login name") << "ZHANG"
                                            << "secret" << 101;
        // Blanks at both ends do not count: " secret " has to match the hash made from "secret".
        QTest::newRow("blanks around password") << "zhang"
                                                << " secret " << 101;
        QTest::newRow("wrong password") << "zhang"
                                        << "nope" << -4;
        QTest::newRow("unknown user") << "nobody"
                                      << "x" << -2;
        QTest::newRow("login 0") << "0"
                                 << "0" << -1;
        QTest::newRow("old form") << "li"
                                  << "oldpw" << 102;
        QTest::newRow("old form wrong") << "li"
                                        << "x" << -4;
    }
    void loginResults()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, result);
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, login, password), result);
        QVERIFY(!TerminateRequested);
        // A login with the old form brings a notice about the new password form, so one message is
        // allowed; a second one is not.
        QVERIFY(prompter->records.size() <= 1);
        // Both connections were logged when the user exists or the name is "0".
        if (login != QLatin1String("nobody"))
            QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt(), 2);
    }

    void connectionLogHoldsNoSecret()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        // Sorting by the note gives the two rows a fixed order, so the joined text can be compared
        // whole: the bootstrap role's row first, then the main role's.
        const QString notes =
            db->adminValue(
                  QStringLiteral("select string_agg(BZ0000 || '|' || PROGRAM, ';' order by BZ0000) from XT_XTLJ00"))
                .toString();
        QCOMPARE(notes, QStringLiteral("%1@zhang:|yk_client+药库管理系统;%2@zhang:|yk_client+药库管理系统")
                            .arg(TestDb::bootRole(), TestDb::mainRole()));
        QVERIFY(!notes.contains(HashPasswordText(101, QStringLiteral("secret"))));
        // Two connections were logged, but after the login dbHis is the one left open.
        QVERIFY(frmDB->dbHis().isOpen());
        QVERIFY(!frmDB->Database1().isOpen());
    }

    // The workstation is known by the address it reaches the server from; a connection on
    // the server's own machine gives the machine's network address, never a loopback one.
    void workstationAddress_data()
    {
        QTest::addColumn<QString>("connectionLocal");
        QTest::addColumn<QStringList>("machine");
        QTest::addColumn<QString>("address");
        // A connection address that is not loopback wins, even when the machine's own list does
        // not contain it.
        QTest::newRow("over the network") << "10.12.0.31" << QStringList{"127.0.0.1", "192.168.1.20"} << "10.12.0.31";
        QTest::newRow("IPv4 inside IPv6") << "::ffff:10.12.0.31" << QStringList{"192.168.1.20"} << "10.12.0.31";
        // Loopback and the link-local fe80::1 are both passed over, which leaves the third address
        // of the list.
        QTest::newRow("loopback") << "127.0.0.1" << QStringList{"127.0.0.1", "fe80::1", "192.168.1.20"}
                                  << "192.168.1.20";
        QTest::newRow("socket file") << "" << QStringList{"127.0.1.1", "169.254.3.3", "10.0.0.5"} << "10.0.0.5";
        QTest::newRow("no network") << "" << QStringList{"127.0.0.1", "::1"} << "127.0.0.1";
    }
    void workstationAddress()
    {
        QFETCH(QString, connectionLocal);
        QFETCH(QStringList, machine);
        QFETCH(QString, address);
        QList<QHostAddress> addresses;
        for (const QString &a : machine)
            addresses << QHostAddress(a);
        QCOMPARE(ChooseWorkstationAddress(QHostAddress(connectionLocal), addresses), address);
    }

    // The connection log carries that address, whatever the host name resolves to.
    void connectionLogNamesTheWorkstationsAddress()
    {
        // Serves just to decide whether the test can run. It is not the expected value, because a
        // machine with several addresses may reach the server from another one.
        QString network;
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
                network = a.toString();
        if (network.isEmpty())
            QSKIP("this machine has no network address");
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        const QString ip = GetLocalIPAddress();
        QVERIFY2(!QHostAddress(ip).isLoopback(), qPrintable(ip));
        QVERIFY(QNetworkInterface::allAddresses().contains(QHostAddress(ip)));
        // With distinct, the two log rows collapse into one address if they agree; a differing one
        // would appear after a comma and fail the comparison.
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(distinct IP0000, ',') from XT_XTLJ00")).toString(),
                 ip);
    }

    void oldFormIsUpgradedToHash()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        // The row started with a NULL hash; the login itself has stored one made from the same
        // password and the user's number 102.
        QCOMPARE(db->adminValue(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=102")).toString(),
                 HashPasswordText(102, QStringLiteral("oldpw")));
        QCOMPARE(prompter->records.last().caption, QStringLiteral("算法升级"));
        QCOMPARE(prompter->last(), QStringLiteral("用户li 已经启用新密码算法，密码不变。"));
        // Emptied so that the second login, now checked against the hash, can be seen to bring no
        // notice.
        prompter->clear();
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        QVERIFY(prompter->records.isEmpty());
    }

    // An empty password is not carried over into the new form: the login name takes its place, the
    // notice says so, and "wang" is accepted as the password from then on.
    void emptyOldPasswordBecomesLoginName()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("wang"), QString()), 103);
        QCOMPARE(prompter->last(), QStringLiteral("用户wang 已经启用新密码算法，原密码为空，新密码为wang。"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("wang"), QStringLiteral("wang")), 103);
    }

    void systemWithoutHashFlagSwitchesItOn()
    {
        // The flag is off although zhang has a hash and no old form. The login must succeed all
        // the same and leave the flag at 1.
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0='0' WHERE XTDM00='3'"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        QCOMPARE(db->adminValue(QStringLiteral("select MMXSF0 from XT_YYXT00 where XTDM00='3'")).toString(),
                 QStringLiteral("1"));
    }

    void withoutHashColumnOnlyOldFormAndNoUpgrade()
    {
        db->admin(QStringLiteral("ALTER TABLE XT_YYXT00 DROP COLUMN MMXSF0"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        // The old form was accepted, but without the column no hash may be written: the field
        // stays NULL.
        QVERIFY(db->adminValue(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=102")).isNull());
        // The hash is not consulted at all in this database.
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -4);
    }

    // Runs through the values of DLFS00 with one card, which belongs to zhang. With 2 the typed
    // password is not checked for a card holder, and li, who has no card, gets -6. With 1 zhang's
    // own password is accepted but the card's gives -5, and the name "0" gives -3. The value 7
    // gives -1 even with the right password.
    void cardModes()
    {
        // The card has a password of its own, kept in the old form and different from zhang's, so
        // the test can tell which of the two is compared.
        db->admin(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) VALUES ('C101', 101, ?, '1')"),
                  {QString::fromLatin1(EncodeOldPassword("card"))});
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00='2'"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("anything")), 101);
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("x")), -6);
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00='1'"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("card")), -5);
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("0"), QStringLiteral("0")), -3);
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00='7'"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -1);
    }

    void wrongBootstrapAccountEndsTheProgram()
    {
        TIniFile first(FirstLoginIniPath());
        // Replaces just the password in the bootstrap file, so the first connection already fails
        // and the main one is not reached.
        first.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"),
                          EncodeCredentialText(QString(), QStringLiteral("wrong")));
        first.UpdateFile();
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        // An unknown user gives -2 too; this flag is what separates a failed connection, which
        // ends the program, from a refused login, which lets the user try again.
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->last(), QStringLiteral("第一次连接数据库失败！"));
        QCOMPARE(prompter->records.last().caption, QStringLiteral("药库管理系统"));
    }

    void bootstrapFileOthersCanReadIsRefused()
    {
        // Adds reading for group and others to the owner's rights. The contents stay correct, so
        // the refusal comes from the permissions alone.
        QVERIFY(QFile::setPermissions(FirstLoginIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QVERIFY(TerminateRequested);
        QVERIFY(prompter->last().startsWith(QStringLiteral("第一次连接数据库失败！")));
        // The message has to name the file, so that the user knows which one to correct.
        QVERIFY(prompter->last().contains(FirstLoginIniPath()));
    }

    void wrongMainPasswordEndsTheProgram()
    {
        // The bootstrap connection still works here; it is the password stored for the main
        // connection that is wrong, hence a different message from the one for the first
        // connection.
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET SJKKL0=?"),
                  {EncodeCredentialText(QString(), QStringLiteral("bad"))});
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QVERIFY(TerminateRequested);
        QVERIFY(prompter->last().startsWith(QStringLiteral("数据库连接失败！")));
        // The text may go on after its fixed beginning, but must not repeat the password that was
        // tried.
        QVERIFY(!prompter->last().contains(QStringLiteral("bad")));
    }

    void emptyNewFormFallsBackToOldForm()
    {
        // SJKKL0 holds the main password in the new form and SJKMM0 in the old one. With the first
        // NULL, the login has to decode the second to connect.
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET SJKKL0=NULL, SJKMM0=?"),
                  {QString::fromLatin1(EncodeOldPassword(TestDb::mainPassword().toLatin1()))});
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
    }

    // While an upgrade holds the database (as scripts/db upgrade does from its BEGIN) the
    // login says so and reads nothing, asking again until the upgrade is over, and then goes
    // on by itself; 退出 gives up, and the program leaves as when it cannot connect.
    void loginWaitsForAnUpgrade_data()
    {
        QTest::addColumn<int>("asksWhileHeld");
        QTest::addColumn<bool>("pressExit");
        QTest::addColumn<int>("result");
        // asksWhileHeld counts the asks before the last one: 0 means the first ask ends the
        // upgrade, 2 means the third does. In the exit row the second ask gives up.
        QTest::newRow("over at the first ask") << 0 << false << 101;
        QTest::newRow("over at the third ask") << 2 << false << 101;
        QTest::newRow("退出") << 1 << true << -2;
    }
    void loginWaitsForAnUpgrade()
    {
        QFETCH(int, asksWhileHeld);
        QFETCH(bool, pressExit);
        QFETCH(int, result);
        // Holds the database from here until end() is called, so the login below meets the upgrade
        // from the start.
        UpgradeHold upgrade(*db);
        int readsMeanwhile = 0, loggedMeanwhile = 0;
        // Runs at each ask and adds up what the program has read and logged so far. The sums must
        // stay 0, so a single read at one ask is enough to fail the test. Returning true means go
        // on waiting.
        const auto stillHeld = [&] {
            readsMeanwhile += programReads(upgrade);
            loggedMeanwhile += db->adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt();
            return true;
        };
        for (int i = 0; i < asksWhileHeld; ++i)
            prompter->waitSteps << stillHeld;
        // The last step counts as well before it acts. It either returns false, as pressing 退出
        // would, or ends the upgrade and lets the login ask once more and go on.
        prompter->waitSteps << [&] {
            stillHeld();
            if (pressExit)
                return false;
            upgrade.end();
            return true;
        };
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), result);
        // No step is left over, so the login asked as many times as planned and did not give up or
        // go on early.
        QVERIFY(prompter->waitSteps.isEmpty());
        QCOMPARE(readsMeanwhile, 0);
        QCOMPARE(loggedMeanwhile, 0);
        // The notice alone, nothing said after 退出.
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].kind, QStringLiteral("wait"));
        QCOMPARE(prompter->records[0].caption, QStringLiteral("药库管理系统"));
        QCOMPARE(prompter->records[0].text, QStringLiteral("数据库正在升级，请稍候……"));
        QCOMPARE(prompter->records[0].details, QStringLiteral("退出"));
        QCOMPARE(TerminateRequested, pressExit);
        QCOMPARE(frmDB->dbHis().isOpen(), !pressExit);
        QVERIFY(!frmDB->Database1().isOpen());
        // After 退出 nothing was logged at all; otherwise the two rows of a normal login are there,
        // the waiting having added none.
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt(), pressExit ? 0 : 2);
    }

    // The notice the user sees: the words and 退出 in a box of the program's own that asks
    // again each time its timer fires and closes by itself once the upgrade is over, or
    // gives up on 退出.
    void noticeClosesByItselfOrOnExit_data()
    {
        QTest::addColumn<bool>("pressExit");
        QTest::newRow("upgrade over") << false;
        QTest::newRow("退出") << true;
    }
    void noticeClosesByItselfOrOnExit()
    {
        QFETCH(bool, pressExit);
        // Takes the scripted prompter away so that the real notice box is built; it is put back
        // before the checks, as a failed check leaves the function at once.
        SetPrompter(nullptr);
        bool upgrading = true;
        int asked = 0;
        QString title, text, button;
        bool stayedWhileUpgrading = false;
        // Stands in for running the dialog modally: the lambda gets the box, drives it by hand and
        // returns its result. Another kind of dialog is rejected, which leaves the texts empty and
        // fails the comparisons.
        SetModalRunner([&](QDialog *dialog) {
            auto *notice = qobject_cast<TfrmWaitNotice *>(dialog);
            if (!notice)
                return int(QDialog::Rejected);
            title = notice->windowTitle();
            text = notice->lblText->text();
            button = notice->btnExit->text();
            // Calls the timer's slot directly instead of waiting a second. The upgrade is still
            // on, so this ask must not close the box.
            notice->tmrPollTimer();
            // A result of 0 alone proves little, as Rejected is 0 too; the timer still running at
            // its 1000 ms interval shows the box is waiting.
            stayedWhileUpgrading =
                notice->result() == 0 && notice->tmrPoll->isActive() && notice->tmrPoll->interval() == 1000;
            if (pressExit) {
                notice->btnExit->click();
            } else {
                upgrading = false;
                notice->tmrPollTimer();
            }
            return notice->result();
        });
        // UpgradeWait() returns a function that takes the question whether the upgrade is still
        // on. It answers true when the wait ended by itself and false after 退出.
        const bool over = UpgradeWait()([&] {
            ++asked;
            return upgrading;
        });
        SetModalRunner(nullptr);
        SetPrompter(prompter);
        QCOMPARE(over, !pressExit);
        QCOMPARE(title, QStringLiteral("药库管理系统"));
        QCOMPARE(text, QStringLiteral("数据库正在升级，请稍候……"));
        QCOMPARE(button, QStringLiteral("退出"));
        QVERIFY(stayedWhileUpgrading);
        // One ask from the first timer call, plus a second one when the upgrade ends; 退出 closes
        // the box without asking again.
        QCOMPARE(asked, pressExit ? 1 : 2);
    }

    void bootstrapWithoutInsertRightIsNamed()
    {
        // The role name is joined into the statement because an identifier cannot be bound as a
        // parameter.
        db->admin(QStringLiteral("REVOKE INSERT ON XT_XTLJ00 FROM ") + TestDb::bootRole());
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        // The message names the role that lacks the right and the main role as the owner of the
        // table, so both must be filled in, in this order.
        QCOMPARE(prompter->last(), QStringLiteral("用户%1 对%2.XT_XTLJ00 没有Insert权限，请系统管理员赋权！")
                                       .arg(TestDb::bootRole(), TestDb::mainRole()));
        db->admin(QStringLiteral("GRANT INSERT ON XT_XTLJ00 TO ") + TestDb::bootRole());
    }
};

// Supplies main() with an application object, which the notice box needs, and runs the private
// slots as tests.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
