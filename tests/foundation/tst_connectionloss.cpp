// The main connection when the server drops it (a terminated server session, a
// connection closed by a timed refresh) and the server's refusals as a user sees
// them: a commit commits or throws, nothing is written on a connection opened
// again behind an open transaction, and every failure is told in the system's words.
#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "upgradehold.h"
#include "wireproxy.h"

#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

class TestConnectionLoss : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    int rows() { return db->adminValue(QStringLiteral("select count(*) from t_probe")).toInt(); }

    // Ends the main connection's server session from another session, as a server
    // restart or an administrator would.
    void terminateMainSession()
    {
        const int pid = QueryValue(QStringLiteral("select pg_backend_pid()")).toInt();
        QVERIFY(pid > 0);
        QVERIFY(db->adminValue(QStringLiteral("select pg_terminate_backend(?)"), {pid}).toBool());
        // The server session is gone once the server no longer lists it.
        for (int i = 0;
             i < 100 &&
             db->adminValue(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), {pid}).toInt() > 0;
             ++i)
            QTest::qWait(20);
    }

    // The main connection through the proxy's network instead of straight to the server.
    void connectThrough(const WireProxy &proxy)
    {
        OpenConnection(TfrmDB::HisName, proxy.serverName(db->name()), TestDb::mainRole(), TestDb::mainPassword());
    }

    // Sessions of the program that hold a transaction open.
    int openTransactions()
    {
        return db
            ->adminValue(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"
                                        " and application_name = 'yk_client' and xact_start is not null"
                                        " and pid <> pg_backend_pid()"))
            .toInt();
    }

    QString commitShows()
    {
        try {
            ExecSql(QStringLiteral("Commit"));
        } catch (const DbError &e) {
            return e.message();
        }
        return QStringLiteral("committed");
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        db->admin(QStringLiteral("CREATE TABLE t_probe (id int primary key, txt varchar(10) not null,"
                                 " n numeric(14,2) check (n >= 0), parent int references t_probe(id))"));
        db->admin(QStringLiteral("GRANT ALL ON t_probe TO ") + TestDb::mainRole());
        db->admin(QStringLiteral("CREATE TABLE t_secret (id int)"));
    }
    void cleanup()
    {
        RollbackQuietly();
        delete db;
        db = nullptr;
    }

    // A routine that swallows errors meets the dead connection first; the commit after it
    // must still say that nothing was kept.
    void commitAfterTheServerDroppedTheSession()
    {
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("阿莫西林")});
        terminateMainSession();
        QCOMPARE(QueryValue(QStringLiteral("SELECT 1")), QStringLiteral("-1"));
        QCOMPARE(commitShows(), LostConnectionText);
        QCOMPARE(rows(), 0);
    }

    // Between the loss and the end of the transaction nothing is written anywhere: a
    // write on a connection opened again would commit on its own.
    void writesAfterTheLossAreRefusedUntilTheTransactionEnds_data()
    {
        QTest::addColumn<bool>("closedByTheProgram");
        QTest::newRow("server session terminated") << false;
        QTest::newRow("connection closed after a failed refresh") << true;
    }
    void writesAfterTheLossAreRefusedUntilTheTransactionEnds()
    {
        QFETCH(bool, closedByTheProgram);
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        if (closedByTheProgram)
            His().database().close();
        else
            terminateMainSession();
        QCOMPARE(QueryValue(QStringLiteral("SELECT 1")), QStringLiteral("-1"));
        QVERIFY(His().InTransaction());
        try {
            ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {2, QStringLiteral("b")});
            QFAIL("a write after the loss was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), LostConnectionText);
        }
        QCOMPARE(rows(), 0);
        QCOMPARE(commitShows(), LostConnectionText);
        QCOMPARE(rows(), 0);
    }

    // Rows copied on a session the server has ended: the loss is told, and the transaction
    // they were part of is never reported as committed.
    void copyOnALostSessionIsTold()
    {
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        terminateMainSession();
        CopyText lines;
        lines.add(2);
        lines.add(QStringLiteral("b"));
        lines.endRow();
        try {
            His().copyIn(QStringLiteral("t_probe"), {QStringLiteral("id"), QStringLiteral("txt")}, lines.data());
            QFAIL("rows copied on a lost session");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), LostConnectionText);
        }
        QVERIFY(His().InTransaction());
        QCOMPARE(commitShows(), LostConnectionText);
        QCOMPARE(rows(), 0);
    }

    // After the loss has been told and the transaction ended, the next action works on a
    // new connection: the user only repeats what he did.
    void theNextActionReconnects_data()
    {
        QTest::addColumn<bool>("rolledBack");
        QTest::newRow("after the failed commit") << false;
        QTest::newRow("after a rollback") << true;
    }
    void theNextActionReconnects()
    {
        QFETCH(bool, rolledBack);
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        terminateMainSession();
        if (rolledBack)
            RollbackQuietly();
        else
            QCOMPARE(commitShows(), LostConnectionText);
        QVERIFY(!His().InTransaction());
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        QCOMPARE(commitShows(), QStringLiteral("committed"));
        QCOMPARE(rows(), 1);
    }

    // A read that meets a dropped connection with nothing open says so in the system's
    // words; the next read works again.
    void aReadAfterTheLossReconnects()
    {
        terminateMainSession();
        ScriptedPrompter p;
        QVERIFY(!RunHandler([] { His().exec(QStringLiteral("select count(*) from t_probe")); }));
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].text, LostConnectionText);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from t_probe")), QStringLiteral("0"));
    }

    // A COMMIT whose answer is lost with the connection: the server is asked on a new
    // connection what became of the transaction. A kept one is a commit like any other,
    // one that was not is told as a lost connection, and only when the server cannot be
    // asked is the outcome called unknown, with the transaction's number beneath.
    void commitWhoseAnswerWasLost_data()
    {
        QTest::addColumn<WireProxy::Loss>("loss");
        QTest::addColumn<bool>("wrote");
        QTest::addColumn<bool>("serverGone");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("earlier"); // a transaction committed on the session before
        QTest::newRow("committed, answer lost")
            << WireProxy::Loss::Answer << true << false << QStringLiteral("committed") << 1 << false;
        QTest::newRow("commit never arrived: the open session is ended")
            << WireProxy::Loss::Request << true << false << LostConnectionText << 0 << false;
        QTest::newRow("committed, answer lost, server gone since")
            << WireProxy::Loss::Answer << true << true << CommitUnknownText << 1 << false;
        QTest::newRow("commit never arrived, server gone since")
            << WireProxy::Loss::Request << true << true << CommitUnknownText << 0 << false;
        // the number beneath is this transaction's, not the one committed before it
        QTest::newRow("committed after another, answer lost, server gone since")
            << WireProxy::Loss::Answer << true << true << CommitUnknownText << 1 << true;
        QTest::newRow("commit after another never arrived")
            << WireProxy::Loss::Request << true << false << LostConnectionText << 0 << true;
        // nothing written: nothing to keep or to lose, whatever became of it
        QTest::newRow("read only, answer lost")
            << WireProxy::Loss::Answer << false << true << QStringLiteral("committed") << 0 << false;
        QTest::newRow("read only after a write, answer lost")
            << WireProxy::Loss::Answer << false << true << QStringLiteral("committed") << 0 << true;
    }
    void commitWhoseAnswerWasLost()
    {
        QFETCH(WireProxy::Loss, loss);
        QFETCH(bool, wrote);
        QFETCH(bool, serverGone);
        QFETCH(QString, shown);
        QFETCH(int, kept);
        QFETCH(bool, earlier);
        WireProxy proxy;
        connectThrough(proxy);
        if (earlier) {
            ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {9, QStringLiteral("先")});
            His().Commit();
            ExecSql(QStringLiteral("delete from t_probe where id = ?"), {9});
            His().Commit();
        }
        His().StartTransaction();
        if (wrote)
            ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("阿莫西林")});
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from t_probe")), wrote ? QStringLiteral("1") : "0");
        const QString transaction = QueryValue(QStringLiteral("select pg_current_xact_id_if_assigned()"));
        proxy.loseNextCommit(loss);
        proxy.setRefusing(serverGone);
        QString detail;
        try {
            His().Commit();
            QCOMPARE(QStringLiteral("committed"), shown);
        } catch (const DbError &e) {
            QCOMPARE(e.message(), shown);
            detail = e.detail();
        }
        QVERIFY(proxy.commitLost());
        QCOMPARE(rows(), kept);
        QVERIFY(!His().InTransaction());
        if (shown == CommitUnknownText)
            QVERIFY2(detail.contains(transaction), qPrintable(detail));
        if (serverGone)
            return;
        // Nothing of the transaction is left holding its rows, and the next action works.
        QCOMPARE(openTransactions(), 0);
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {2, QStringLiteral("b")});
        QCOMPARE(commitShows(), QStringLiteral("committed"));
        QCOMPARE(rows(), kept + 1);
    }

    // The guard of a handler hears of the loss at its commit too.
    void guardedCommitThrows()
    {
        DbTransaction tx;
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        terminateMainSession();
        QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        QCOMPARE(rows(), 0);
    }

    // A transaction the server had failed (a statement run past the runner) answers COMMIT
    // with ROLLBACK: that is no commit.
    void commitOfAFailedTransactionThrows()
    {
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        QSqlQuery raw(His().database());
        QVERIFY(!raw.exec(QStringLiteral("select 1/0")));
        QVERIFY(commitShows() != QStringLiteral("committed"));
        QCOMPARE(rows(), 0);
    }

    // The server's refusals in the system's words, the server's own text beneath.
    void refusalsInTheSystemsWords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("duplicate key") << "insert into t_probe (id, txt) values (1, 'b')"
                                       << "数据出错,可能是数据重复."
                                       << "duplicate key value violates unique constraint";
        QTest::newRow("missing value") << "insert into t_probe (id) values (2)"
                                       << "数据出错,必须填写的内容为空."
                                       << "null value in column";
        QTest::newRow("missing parent") << "insert into t_probe (id, txt, parent) values (2, 'b', 9)"
                                        << "数据出错,相关的数据不存在或仍在使用."
                                        << "violates foreign key constraint";
        QTest::newRow("row still used") << "delete from t_probe where id = 1"
                                        << "数据出错,相关的数据不存在或仍在使用."
                                        << "violates foreign key constraint";
        QTest::newRow("negative amount") << "update t_probe set n = -0.5 where id = 1"
                                         << "数据出错,不符合数据的规则."
                                         << "violates check constraint";
        QTest::newRow("no right") << "select * from t_secret"
                                  << "没有操作权限,请与系统管理员联系."
                                  << "permission denied";
        QTest::newRow("anything else") << "select * from t_nosuch"
                                       << "系统出错,请稍候再试."
                                       << "does not exist";
    }
    void refusalsInTheSystemsWords()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        db->admin(QStringLiteral("insert into t_probe (id, txt) values (1, 'a'), (3, 'c')"));
        db->admin(QStringLiteral("update t_probe set parent = 1 where id = 3"));
        ScriptedPrompter p;
        QVERIFY(!RunHandler([&sql] { ExecSql(sql); }));
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].text, message);
        QVERIFY2(p.records[0].details.contains(detail), qPrintable(p.records[0].details));
        // Several statements in one text go through the driver and are told alike.
        p.clear();
        QVERIFY(!RunHandler([&sql] { ExecSql(QStringLiteral("select 1; ") + sql); }));
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].text, message);
    }

    // Workstations simulated on threads of one process, each with its own connections:
    // they ask about and commit their transactions at the same time as the others, and
    // every commit is kept. (Each station first asks about thousands of connections it
    // never opened, so that their bookkeeping is written at once by every thread.)
    // The main connection opened again after a loss while an upgrade holds the database
    // says so and waits: a read another handler sends meanwhile is refused rather than left
    // waiting behind the upgrade; the statement goes on once the upgrade is over or, on
    // 退出, fails as a lost connection does, and the next one opens the connection again.
    void connectionOpenedAgainWaitsForAnUpgrade_data()
    {
        QTest::addColumn<bool>("pressExit");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("upgrade over") << false << QStringLiteral("1");
        QTest::newRow("退出") << true << LostConnectionText + QStringLiteral("|数据库正在升级，已停止等待。");
    }
    void connectionOpenedAgainWaitsForAnUpgrade()
    {
        QFETCH(bool, pressExit);
        QFETCH(QString, outcome);
        ScriptedPrompter prompter;
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("阿莫西林")});
        ExecSql(QStringLiteral("Commit"));
        terminateMainSession();
        QCOMPARE(QueryValue(QStringLiteral("SELECT 1")), QStringLiteral("-1"));
        UpgradeHold upgrade(*db);
        const auto shown = [](const std::function<QString()> &read) {
            try {
                return read();
            } catch (const DbError &e) {
                return e.message() + QLatin1Char('|') + e.detail();
            }
        };
        const auto count = [] {
            QSqlQuery q = His().exec(QStringLiteral("select count(*) from t_probe"));
            return q.next() ? q.value(0).toString() : QString();
        };
        QString meanwhile;
        prompter.waitSteps << [&] {
            meanwhile = shown(count);
            if (pressExit)
                return false;
            upgrade.end();
            return true;
        };
        QCOMPARE(shown(count), outcome);
        QCOMPARE(meanwhile, LostConnectionText + QStringLiteral("|数据库正在升级，请稍候……"));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("数据库正在升级，请稍候……")});
        upgrade.end();
        QCOMPARE(shown(count), QStringLiteral("1"));
        QCOMPARE(prompter.records.size(), 1);
    }

    void connectionsOnThreadsKeepTheirOwnTransactions()
    {
        const int threads = 8, asked = 20000, connections = 5;
        const QString server = db->serverName();
        std::atomic<int> failures{0};
        std::vector<std::thread> stations;
        for (int t = 0; t < threads; ++t)
            stations.emplace_back([&, t] {
                for (int k = 0; k < asked; ++k)
                    if (SqlSession(QStringLiteral("never%1_%2").arg(t).arg(k)).InTransaction())
                        ++failures;
                for (int k = 0; k < connections; ++k) {
                    const QString name = QStringLiteral("ws%1_%2").arg(t).arg(k);
                    {
                        OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                        SqlSession session(name);
                        try {
                            session.StartTransaction();
                            session.exec(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"),
                                         {t * connections + k, name});
                            session.Commit();
                        } catch (const DbError &) {
                            ++failures;
                        }
                        session.database().close();
                    }
                    QSqlDatabase::removeDatabase(name);
                }
            });
        for (std::thread &s : stations)
            s.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(rows(), threads * connections);
    }
};

QTEST_MAIN(TestConnectionLoss)
#include "tst_connectionloss.moc"
