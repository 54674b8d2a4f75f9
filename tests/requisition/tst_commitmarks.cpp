// The commits other than the entry screens' saves (a receipt confirmed, a receipt audited,
// a requisition issued, a stock-take confirmed) whose COMMIT answer is lost with the
// connection: the program settles each by a mark its transaction wrote, never by the
// transaction's number. Kept, it is done; not kept (the COMMIT never reached the server),
// it is not; and on a server put back to an older copy of the data (a restore, a standby
// that lagged and was promoted) whose transaction counter has passed the lost number,
// where that number now stands for other committed work, it is not done either.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/transaction.h"
#include "receipt/receiptconfirm.h"
#include "requisition/requisitionissue.h"
#include "requisitionfixture.h"
#include "stocktake/stocktake.h"
#include "wireproxy.h"

#include <memory>
#include <optional>

namespace {

enum class Server {
    Kept,     // the server committed; its answer was lost
    NotKept,  // the COMMIT never reached it
    OlderCopy // it committed, then the program was moved onto an older copy of the data
};

} // namespace

Q_DECLARE_METATYPE(Server)

class TestCommitMarks : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    std::unique_ptr<TestDb> older;

    // What each kind of commit does, prepared outside the lost transaction; run() is the
    // work of the transaction whose answer is lost, done() whether the database the
    // program now works on holds it.
    struct Work {
        std::function<void()> run;
        std::function<bool(TestDb &)> done;
    };

    static void committed(const std::function<void()> &work)
    {
        DbTransaction t;
        work();
        t.commit();
    }

    // A receipt confirmed by the keeper, left for the separate audit (state 3).
    static void confirmForAudit(const QString &note)
    {
        ReceiptConfirmation c;
        c.RKDH00 = note;
        c.separateAudit = true;
        c.employee = 1003;
        c.store = 24;
        c.sessionSerial = 99;
        ConfirmReceipt(c);
    }

    Work prepare(const QString &kind)
    {
        if (kind == QLatin1String("receipt confirmation")) {
            const QString note = fx.demoEnteredNote();
            return {[note] { confirmForAudit(note); },
                    [note](TestDb &db) {
                        return db.adminValue(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note})
                                   .toString() == QLatin1String("3");
                    }};
        }
        if (kind == QLatin1String("receipt audit")) {
            const QString note = fx.enterReceipt(10101, {{1, 2.5}, {11, 7}});
            committed([note] { confirmForAudit(note); });
            return {[note] {
                        AuditReceipts({note}, 1002, {QStringLiteral("20261201"), QStringLiteral("09:30:00")});
                    },
                    [note](TestDb &db) {
                        return db.adminValue(QStringLiteral("SELECT SFSH00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note})
                                   .toString() == QLatin1String("Y");
                    }};
        }
        if (kind == QLatin1String("requisition issue")) {
            const QString no = requisitionfixture::enter(*fx.db, {{3, 1.5}, {14, 2}});
            committed([no] { ChooseRequisitionBatches(77, 24, no, His()); });
            return {[no] { ConfirmRequisition(no, 77, 1002, His()); },
                    [no](TestDb &db) {
                        return db.adminValue(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no})
                                   .toString() == QLatin1String("1");
                    }};
        }
        // a total stock-take, every line counted at its book quantity but one half a box short
        qint64 take = 0;
        committed([&take] { take = StartStockTake(TakeKind::Total, {}, {}, 24, 1002, His()); });
        fx.db->admin(QStringLiteral("UPDATE YK_YPPDMX SET SJSL00 = ZMSL00 WHERE YPPDPC = ?"), {take});
        fx.db->admin(QStringLiteral("UPDATE YK_YPPDMX SET SJSL00 = ZMSL00 - 0.5 WHERE YPPDPC = ? AND YPNM00 ="
                                    " (SELECT min(YPNM00) FROM YK_YPPDMX WHERE YPPDPC = ? AND ZMSL00 >= 1)"),
                     {take, take});
        return {[take] { ConfirmTotalTake(take, 1002, false, His()); },
                [take](TestDb &db) {
                    return db.adminValue(QStringLiteral("SELECT SFQR00 FROM YK_YPPD00 WHERE YPPDPC = ?"), {take})
                               .toString() == QLatin1String("Y");
                }};
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        if (older) {
            // the books of the database the work was done on, not the older copy's
            RollbackQuietly();
            TestDb::closeConnections();
        }
        fx.tearDown();
        older.reset();
    }

    void lostCommitIsSettledByItsMark_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Server>("server");
        for (const char *kind : {"receipt confirmation", "receipt audit", "requisition issue", "stock-take"}) {
            QTest::addRow("%s, kept", kind) << QString::fromLatin1(kind) << Server::Kept;
            QTest::addRow("%s, not kept", kind) << QString::fromLatin1(kind) << Server::NotKept;
            QTest::addRow("%s, older copy", kind) << QString::fromLatin1(kind) << Server::OlderCopy;
        }
    }
    void lostCommitIsSettledByItsMark()
    {
        QFETCH(QString, kind);
        QFETCH(Server, server);
        const Work work = prepare(kind);
        WireProxy proxy;
        ConnectMainThrough(proxy, *fx.db);
        // the server cannot be asked at once: the program asks later, where it is then
        proxy.loseNextCommit(server == Server::NotKept ? WireProxy::Loss::Request : WireProxy::Loss::Answer);
        proxy.setRefusing(true);
        std::optional<CommitUnknownError> unknown;
        QString transaction;
        try {
            DbTransaction t;
            work.run();
            transaction = QueryValue(QStringLiteral("SELECT pg_current_xact_id_if_assigned()"));
            t.commit();
            QFAIL("the commit's answer was not lost");
        } catch (const CommitUnknownError &e) {
            unknown = e;
        }
        QVERIFY(proxy.commitLost());
        QVERIFY(!transaction.isEmpty());
        QVERIFY2(!unknown->mark().isEmpty(), "the commit wrote no mark");
        QVERIFY2(unknown->detail().contains(unknown->mark().value), qPrintable(unknown->detail()));
        QCOMPARE(work.done(*fx.db), server != Server::NotKept);

        TestDb *now = fx.db;
        if (server == Server::OlderCopy) {
            // The older copy holds nothing of the lost transaction; the transactions committed
            // since have taken the counter past its number, which now stands for them.
            older = std::make_unique<TestDb>(true);
            for (int i = 0; i < 3; ++i)
                older->admin(QStringLiteral("SELECT txid_current()"));
            QCOMPARE(older->adminValue(QStringLiteral("SELECT pg_xact_status(?::xid8)"), {transaction}).toString(),
                     QStringLiteral("committed"));
            QSqlDatabase::database(TfrmDB::HisName, false).setDatabaseName(older->name());
            now = older.get();
        }
        proxy.setRefusing(false);
        const bool held = work.done(*now);
        QCOMPARE(His().SettleCommit(*unknown), held);
        QCOMPARE(held, server == Server::Kept);
        QCOMPARE(now->adminValue(QStringLiteral("SELECT count(*) FROM XT_BCBJ00 WHERE BJ0000 = ? AND BJLB00 = ?"),
                                 {unknown->mark().value, CommitMark::OwnKind})
                     .toInt(),
                 held ? 1 : 0);
        // nothing of it is left open on the server
        QCOMPARE(
            fx.db
                ->adminValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND backend_xid IS NOT NULL AND pid <> pg_backend_pid()"))
                .toInt(),
            0);
    }
};

QTEST_MAIN(TestCommitMarks)
#include "tst_commitmarks.moc"
