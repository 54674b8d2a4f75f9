// Connecting through the bootstrap account and checking users' passwords.
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/inifile.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSqlQuery>
#include <QTest>

class TestLogin : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    void addUser(int ygbh, const QString &login, const QString &hash, const QString &old)
    {
        db->admin(
            QStringLiteral(
                "INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, DLMM00) VALUES (?, ?, ?, '1', ?, ?)"),
            {ygbh, login, login, hash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hash),
             old.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(old)});
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        prompter = new ScriptedPrompter;
        db->prepareProgramFolder();
        frmDB = new TfrmDB;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        addUser(101, QStringLiteral("zhang"), HashPasswordText(101, QStringLiteral("secret")), QString());
        addUser(102, QStringLiteral("li"), QString(), QString::fromLatin1(EncodeOldPassword("oldpw")));
        addUser(103, QStringLiteral("wang"), QString(), QString::fromLatin1(OldFormOfEmptyPassword()));
    }
    void cleanup()
    {
        delete prompter;
        delete db;
        db = nullptr;
    }

    void loginResults_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::newRow("hash ok") << "zhang"
                                 << "secret" << 101;
        QTest::newRow("case of login name") << "ZHANG"
                                            << "secret" << 101;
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
        QVERIFY(prompter->records.size() <= 1);
        // Both connections were logged when the user exists or the name is "0".
        if (login != QLatin1String("nobody"))
            QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt(), 2);
    }

    void connectionLogHoldsNoSecret()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        const QString notes =
            db->adminValue(
                  QStringLiteral("select string_agg(BZ0000 || '|' || PROGRAM, ';' order by BZ0000) from XT_XTLJ00"))
                .toString();
        QCOMPARE(notes, QStringLiteral("%1@zhang:|yk_client+药库管理系统;%2@zhang:|yk_client+药库管理系统")
                            .arg(TestDb::bootRole(), TestDb::mainRole()));
        QVERIFY(!notes.contains(HashPasswordText(101, QStringLiteral("secret"))));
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
        QTest::newRow("over the network") << "10.12.0.31" << QStringList{"127.0.0.1", "192.168.1.20"} << "10.12.0.31";
        QTest::newRow("IPv4 inside IPv6") << "::ffff:10.12.0.31" << QStringList{"192.168.1.20"} << "10.12.0.31";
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
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(distinct IP0000, ',') from XT_XTLJ00")).toString(),
                 ip);
    }

    void oldFormIsUpgradedToHash()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        QCOMPARE(db->adminValue(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=102")).toString(),
                 HashPasswordText(102, QStringLiteral("oldpw")));
        QCOMPARE(prompter->records.last().caption, QStringLiteral("算法升级"));
        QCOMPARE(prompter->last(), QStringLiteral("用户li 已经启用新密码算法，密码不变。"));
        prompter->clear();
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        QVERIFY(prompter->records.isEmpty());
    }

    void emptyOldPasswordBecomesLoginName()
    {
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("wang"), QString()), 103);
        QCOMPARE(prompter->last(), QStringLiteral("用户wang 已经启用新密码算法，原密码为空，新密码为wang。"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("wang"), QStringLiteral("wang")), 103);
    }

    void systemWithoutHashFlagSwitchesItOn()
    {
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0='0' WHERE XTDM00='3'"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
        QCOMPARE(db->adminValue(QStringLiteral("select MMXSF0 from XT_YYXT00 where XTDM00='3'")).toString(),
                 QStringLiteral("1"));
    }

    void withoutHashColumnOnlyOldFormAndNoUpgrade()
    {
        db->admin(QStringLiteral("ALTER TABLE XT_YYXT00 DROP COLUMN MMXSF0"));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("li"), QStringLiteral("oldpw")), 102);
        QVERIFY(db->adminValue(QStringLiteral("select YHKL00 from BM_YGBM00 where YGBH00=102")).isNull());
        // The hash is not consulted at all in this database.
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -4);
    }

    void cardModes()
    {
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
        first.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"),
                          EncodeCredentialText(QString(), QStringLiteral("wrong")));
        first.UpdateFile();
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->last(), QStringLiteral("第一次连接数据库失败！"));
        QCOMPARE(prompter->records.last().caption, QStringLiteral("药库管理系统"));
    }

    void bootstrapFileOthersCanReadIsRefused()
    {
        QVERIFY(QFile::setPermissions(FirstLoginIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QVERIFY(TerminateRequested);
        QVERIFY(prompter->last().startsWith(QStringLiteral("第一次连接数据库失败！")));
        QVERIFY(prompter->last().contains(FirstLoginIniPath()));
    }

    void wrongMainPasswordEndsTheProgram()
    {
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET SJKKL0=?"),
                  {EncodeCredentialText(QString(), QStringLiteral("bad"))});
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QVERIFY(TerminateRequested);
        QVERIFY(prompter->last().startsWith(QStringLiteral("数据库连接失败！")));
        QVERIFY(!prompter->last().contains(QStringLiteral("bad")));
    }

    void emptyNewFormFallsBackToOldForm()
    {
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET SJKKL0=NULL, SJKMM0=?"),
                  {QString::fromLatin1(EncodeOldPassword(TestDb::mainPassword().toLatin1()))});
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), 101);
    }

    void bootstrapWithoutInsertRightIsNamed()
    {
        db->admin(QStringLiteral("REVOKE INSERT ON XT_XTLJ00 FROM ") + TestDb::bootRole());
        QCOMPARE(LoginAndConnect(SystemCode, AppCaption, QStringLiteral("zhang"), QStringLiteral("secret")), -2);
        QCOMPARE(prompter->last(), QStringLiteral("用户%1 对%2.XT_XTLJ00 没有Insert权限，请系统管理员赋权！")
                                       .arg(TestDb::bootRole(), TestDb::mainRole()));
        db->admin(QStringLiteral("GRANT INSERT ON XT_XTLJ00 TO ") + TestDb::bootRole());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
