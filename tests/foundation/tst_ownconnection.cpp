// Work on a connection of its own (the carry-forward's): what it reports when it fails,
// in the system's words with the server's text beneath, like every other failure.
#include "foundation/db.h"
#include "foundation/ownconnection.h"
#include "foundation/progress.h"
#include "foundation/transaction.h"
#include "testdb.h"
#include "wireproxy.h"

#include <QSqlQuery>
#include <QTest>

// One test body is driven by three kinds of fault. RunOnOwnConnection opens a second connection
// beside the main one, and the proxy lets the test disturb that connection at a chosen moment
// while a further workstation holds a row lock.
class TestOwnConnection : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // Shows nothing and never cancels.
    class QuietProgress : public IProgressReporter
    {
    public:
        void Begin(const QString &, int) override {}
        bool Step(int, const QString &) override { return false; }
        void Writing() override {}
        void End() override {}
    } progress;

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        db->admin(QStringLiteral("CREATE TABLE t_probe (id int primary key, txt varchar(10))"));
        // The table is created through the admin call, so the role the program works under needs a
        // grant before it may update the row.
        db->admin(QStringLiteral("GRANT ALL ON t_probe TO ") + TestDb::mainRole());
        db->admin(QStringLiteral("INSERT INTO t_probe VALUES (1, 'a')"));
        SetProgressReporter(&progress);
    }
    void cleanup()
    {
        // The reporter is a member of this object and is registered by pointer, so it is taken
        // back after each test. The rollback comes before the database is deleted, so that the
        // main connection leaves no transaction open.
        SetProgressReporter(nullptr);
        RollbackQuietly();
        delete db;
        db = nullptr;
    }

    void failuresInTheSystemsWords_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("a row held too long by another workstation")
            << "lock" << QStringLiteral("数据正被其他用户修改，请稍后重试！") << "lock timeout";
        // A connection that never opened was never lost: the database cannot be reached.
        QTest::newRow("the connection cannot be opened")
            << "open" << UnreachableDatabaseText << "server closed the connection unexpectedly";
        QTest::newRow("the connection is lost during the work") << "cut" << LostConnectionText << "connection";
    }
    void failuresInTheSystemsWords()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        // The main connection through a network that, when asked, takes no new connection.
        WireProxy proxy;
        // Reopens the main connection under its usual name, now through the proxy, so that the
        // connection made for the work takes the same route.
        OpenConnection(TfrmDB::HisName, proxy.serverName(db->name()), TestDb::mainRole(), TestDb::mainPassword());
        QSqlDatabase other = db->openWorkstation(QStringLiteral("ws2"));
        QSqlQuery holder(other);
        QVERIFY(holder.exec(QStringLiteral("BEGIN")));
        QVERIFY(holder.exec(QStringLiteral("SELECT * FROM t_probe WHERE id = 1 FOR UPDATE")));
        // Set only after the main connection stands, so that the refusal meets the work's own
        // connection and not the main one.
        proxy.setRefusing(fault == QLatin1String("open"));
        bool worked = false;
        try {
            RunOnOwnConnection(QStringLiteral("正在结转库存..."), [&](SqlSession &session, WorkNotice &) {
                worked = true;
                if (fault == QLatin1String("cut"))
                    proxy.cut();
                // SET LOCAL lasts until the end of the transaction. With 100 ms the update gives
                // up quickly on the row that ws2 holds with FOR UPDATE. In the "cut" case the line
                // is already dead and this is the first statement to notice it.
                session.exec(QStringLiteral("SET LOCAL lock_timeout = '100ms'"));
                session.exec(QStringLiteral("UPDATE t_probe SET txt = 'b' WHERE id = 1"));
            });
            QFAIL("the work reported no failure");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
            QVERIFY2(e.detail().contains(detail), qPrintable(e.detail()));
        }
        // The work must have started for "lock" and "cut", and must not have been called at all
        // when its connection could not be opened. In all three cases the row still reads 'a'
        // afterwards.
        QCOMPARE(worked, fault != QLatin1String("open"));
        holder.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(db->adminValue(QStringLiteral("SELECT txt FROM t_probe WHERE id = 1")).toString(),
                 QStringLiteral("a"));
    }
};

QTEST_MAIN(TestOwnConnection)
#include "tst_ownconnection.moc"
