// The database's stock postings on the demo hospital: a receipt posted by its
// state change, the issue from a session's batch choice, the reversal of
// confirmed batches, the store lock, and two workstations at once.  After
// every test the stock per batch and per drug must equal the ledger.
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "testdb.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// One line of a receipt note. The factor is the number of base units in the unit, and quantity and
// prices are per unit: {2, "盒", 12, 10, 18.6, 21.39} is 10 boxes of 12 tablets, 120 in base units,
// at 18.6 a box. The tests fill it by position, so the order of the members matters; a rate left
// out is 1, no discount.
struct Line {
    int drug;
    QString unit;
    double factor;
    double quantity;
    double price;
    double retail;
    double rate = 1; // discount rate
};

} // namespace

// The tests enter documents with the statements the screens use, let the database post them, and
// compare stock, ledger and document state afterwards. The helpers commit what they enter, and
// each test commits before it reads the outcome through the admin call. Cleanup adds a check of
// the whole stock against the ledger, so a test that tampers with stock must undo it first.
class TestPosting : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // The three readers share one rule: a missing row or a NULL converts to 0 in count and number.
    // A comparison with 0 therefore does not show that a row exists; where that matters a test
    // compares the plain value.
    QVariant value(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }
    double number(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toDouble(); }

    // An entered receipt note of the store, saved and committed as the entry screen does.
    QString enterReceipt(const QList<Line> &lines, const QString &type = QStringLiteral("01"))
    {
        // Draws the note's number from the same counter the program uses. The state is not given
        // in the insert, so the note starts in '0', which the confirming updates ask for in their
        // WHERE.
        const QString no = frmDB->SF_YK_GETLSH(QStringLiteral("YKRKDH"));
        ExecSql(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                               " VALUES (?, 24, 1002, 10101, ?, '01', 0, '0')"),
                {no, type});
        // The drug's name comes from the catalogue, so a drug number it does not hold adds no line
        // and raises no error. Price and rate are bound twice, once for their own columns and once
        // for the amount: 8.5 at rate 0.9 for 10 boxes gives 76.5. The cast to numeric is needed
        // because PostgreSQL has no round with a number of places for double precision.
        for (const Line &l : lines)
            ExecSql(
                QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000,"
                               " GJJE00, LSDJ00, SCPH00, YPSXRQ)"
                               " SELECT ?, YPNM00, YPMC00, ?, ?, ?, ?, ?, round(?::numeric * ? * ?, 2), ?, 'T1',"
                               " '20291231' FROM BM_YD0000 WHERE YPNM00 = ?"),
                {no, l.unit, l.factor, l.quantity, l.price, l.rate, l.price, l.rate, l.quantity, l.retail, l.drug});
        ExecSql(QStringLiteral("Commit"));
        return no;
    }

    // Relies on the demo hospital holding one note in state '1'. A test that confirms a note of
    // its own must ask for this number, or for a demoBatch, before doing so, or it may get the
    // other note.
    QString confirmedNote()
    {
        return value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '1'")).toString();
    }
    // The key of the batch that the demo's confirmed note brought in for the drug. Called with a
    // drug that is not on that note it gives 0.
    qint64 demoBatch(int drug)
    {
        return value(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ? AND YPNM00 = ?"),
                     {confirmedNote(), drug})
            .toLongLong();
    }
    // Stock of store 24 in the drug's stock unit, whatever unit the documents used: 120 tablets in
    // boxes and 6 loose ones at 12 a box read as 10.5.
    double storeStock(int drug)
    {
        return number(QStringLiteral("SELECT KCSL00 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?"), {drug});
    }
    // Stock of one batch in base units, unlike storeStock: the demo's 100 boxes of drug 1 at 24
    // capsules read as 2400.
    double batchStock(qint64 batch)
    {
        return number(QStringLiteral("SELECT PCKCSL FROM YK_YPRKMX WHERE YPRKPC = ?"), {batch});
    }

    // An entered requisition for one drug, of the pharmacy 31 unless another department is given.
    QString enterRequisition(int drug, const QString &unit, double factor, double quantity, int destination = 31)
    {
        const QString no = frmDB->SF_YK_GETLSH(QStringLiteral("YKYPQLDH"));
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00)"
                               " VALUES (?, 24, ?, 1002, '05', '20240101', '08:00:00')"),
                {no, destination});
        // The catalogue prices are per stock unit and are scaled to the unit requested, hence the
        // factor bound three more times. For drug 1 at 8.50 per 24 capsules, a line in capsules
        // has factor 1 and a purchase price of 0.3542 after rounding to four places.
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, "
                               "QLSL00, QLDJ00, GJDJ00, PFDJ00)"
                               " SELECT ?, YPNM00, YPMC00, YPGG00, ?, ?, ?, round(LSJ000 * ? / K2J000, 4),"
                               " round(GJJ000 * ? / K2J000, 4), round(PFJ000 * ? / K2J000, 4) FROM BM_YD0000 "
                               "WHERE YPNM00 = ?"),
                {no, unit, factor, quantity, factor, factor, factor, drug});
        ExecSql(QStringLiteral("Commit"));
        return no;
    }

    // Chooses the batches for an entered issue document in a session of its own and issues it.
    void issue(const QString &document, int session)
    {
        // Two steps that belong together: the first writes the proposed batches to YK_YPQLMX_TEMP
        // under the session number, the second posts exactly those rows. The number is just a key
        // here, so each call uses one of its own. Note that the two functions take document and
        // session in opposite order.
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?, 24, ?, '05')"), {session, document});
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, ?, 1002)"), {document, session});
        ExecSql(QStringLiteral("Commit"));
    }
    double storeValue(const QString &column, int drug)
    {
        // The column name is pasted in, since a placeholder cannot stand for one.
        return number(QStringLiteral("SELECT %1 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?").arg(column), {drug});
    }

    // The message of a failing statement, empty when it succeeds (the driver adds its own prefix and context).
    static QString errorOf(const QString &sql, const QVariantList &params = {})
    {
        try {
            ExecSql(sql, params);
        } catch (const DbError &e) {
            // The words the user reads and the server's text beneath them.
            return e.report();
        }
        return QString();
    }
    // An accepted statement gives an empty error, which does not contain the expected words, so it
    // counts as not refused. The warning prints both texts because the caller's QVERIFY would show
    // no more than "false".
    static bool refuses(const QString &sql, const QVariantList &params, const QString &message)
    {
        const QString error = errorOf(sql, params);
        if (error.contains(message))
            return true;
        qWarning("expected \"%s\", got \"%s\"", qPrintable(message), qPrintable(error));
        return false;
    }

private Q_SLOTS:
    void init()
    {
        // The demo hospital is built anew for each test, so stock figures such as 100 boxes of
        // drug 1 hold at the start whatever an earlier test posted.
        db = new TestDb(true);
        db->connectMain();
    }

    // The order matters. Open work is rolled back first, then the difference is read while the
    // database still exists, and the check comes last because a failing QVERIFY2 returns at once
    // and would skip the deletion.
    void cleanup()
    {
        if (db) {
            RunSQL(QStringLiteral("RollBack"));
            const QString diff = db->stockLedgerDifferences();
            delete db;
            db = nullptr;
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
        }
    }

    void theNineStoreTriggersExist()
    {
        // The backslashes make the underscores literal, since LIKE otherwise takes each for any
        // character. A trigger that exists but is disabled is not counted, and neither are the
        // internal ones PostgreSQL makes for foreign keys.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal"
                                      " AND upper(tgname) LIKE 'TR\\_YK\\_%' AND tgenabled <> 'D'")),
                 9);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE upper(tgname) = 'TR_BM_YD0000_BFUPDDET'"
                                      " AND tgenabled <> 'D'")),
                 1);
    }

    // The three ways a note leaves the entered state, plus a return. All of them post the stock;
    // they differ in whether the ledger rows count as audited and in whether the confirmed retail
    // price is stamped on the lines, which the return does not do.
    void confirmationPostsTheNote_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("ledgerAudit");
        QTest::addColumn<int>("retailStamped"); // lines whose current retail price became the confirmed one
        QTest::newRow("confirmed and audited")
            << QStringLiteral("01")
            << QStringLiteral("SFSH00='Y',RKZT00='1',SHRBH0=1002,SHRQ00='20240105',SHSJ00='10:11:12'")
            << QStringLiteral("Y") << 2;
        QTest::newRow("awaiting the audit")
            << QStringLiteral("01") << QStringLiteral("RKZT00='3'") << QStringLiteral("N") << 2;
        QTest::newRow("provisional") << QStringLiteral("02") << QStringLiteral("RKZT00='3',JHRQ00='20240105'")
                                     << QStringLiteral("N") << 2;
        QTest::newRow("return to store") << QStringLiteral("06") << QStringLiteral("RKZT00='3'") << QStringLiteral("N")
                                         << 0;
    }
    void confirmationPostsTheNote()
    {
        QFETCH(QString, type);
        QFETCH(QString, update);
        QFETCH(QString, ledgerAudit);
        QFETCH(int, retailStamped);
        // drug 2: 12 tablets a box; one line in boxes, one in tablets
        const QString no = enterReceipt(
            {{2, QStringLiteral("盒"), 12, 10, 18.6, 21.39}, {2, QStringLiteral("片"), 1, 6, 1.55, 1.7825}}, type);
        // Entering and committing a note must not touch the ledger; the postings come with the
        // change of state.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 0);

        // The update asks for state '0', so one affected row shows that this statement confirmed
        // the note. Everything checked below follows from it in the database; the test calls no
        // posting routine.
        QSqlQuery q = His().exec(
            QStringLiteral("UPDATE YK_YPRKD0 SET ") + update +
                QStringLiteral(",QRRQ00='20240105',QRSJ00='10:00:00',QRRBH0=1002 WHERE RKDH00=? AND RKZT00='0'"),
            {no});
        QCOMPARE(q.numRowsAffected(), 1);
        ExecSql(QStringLiteral("Commit"));

        // 10 boxes of 12 and 6 tablets make 126 base units, and 126 / 12 gives the 10.5 boxes
        // checked for the store.
        QCOMPARE(number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}), 126.0);
        QCOMPARE(number(QStringLiteral("SELECT GJDJ00 FROM YK_YPRKMX WHERE RKDH00 = ? AND ZHL000 = 12"), {no}), 18.6);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ? AND XXLSDJ = LSDJ00"), {no}),
                 retailStamped);
        QCOMPARE(storeStock(2), 10.5);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'R' AND YKBMBH = 24"
                                      " AND CRBMBH = 10101 AND RCLXBH = ? AND SFSH00 = ? AND JZRQ00 = '20240105'"),
                       {no, type, ledgerAudit}),
                 2);
        // The ledger keeps each line in its own unit, so quantities can be added only after
        // multiplying by the factor: 10 * 12 + 6 * 1. The purchase amounts are 10 * 18.6 + 6 *
        // 1.55 = 195.3.
        QCOMPARE(number(QStringLiteral("SELECT sum(SLSL00 * ZHL000) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 126.0);
        QCOMPARE(number(QStringLiteral("SELECT sum(GJSLJE) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 195.3);
        // the running balance after the last row, in the row's unit (tablets)
        QCOMPARE(
            number(QStringLiteral("SELECT ZYJCSL FROM YK_YPMXZ0 WHERE DJH000 = ? ORDER BY MXZLSH DESC LIMIT 1"), {no}),
            126.0);
    }

    void auditMarksTheReceiptLedgerRows()
    {
        const QString no = enterReceipt({{3, QStringLiteral("盒"), 4, 5, 12.4, 14.26}});
        // First confirmed without audit, which posts the stock; the audit follows as a second
        // change of state.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='3' WHERE RKDH00=? AND RKZT00='0'"), {no});
        ExecSql(QStringLiteral("Commit"));
        ExecSql(
            QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',SHRQ00='20240107',SHSJ00='07:08:09',SHRBH0=1001"
                           " WHERE RKDH00 IN (?)"),
            {no});
        ExecSql(QStringLiteral("Commit"));
        // The audit's mark, date and time from the note are carried to the ledger row, read here
        // as one joined text. The stock stays at 5 boxes: moving from '3' to '1' must not post the
        // quantity a second time.
        QCOMPARE(
            value(QStringLiteral("SELECT SFSH00 || SHRQ00 || SHSJ00 FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}).toString(),
            QStringLiteral("Y2024010707:08:09"));
        QCOMPARE(storeStock(3), 5.0);
    }

    // Each statement takes the note's number as its one parameter, so the test can run them all
    // alike. The expected words are the part of the message that tells which rule refused.
    void postedNoteKeepsWhatWasPosted_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("back to entered") << QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='0' WHERE RKDH00=?")
                                         << QStringLiteral("不能改回录入状态");
        QTest::newRow("delete the note") << QStringLiteral("DELETE FROM YK_YPRKD0 WHERE RKDH00=?")
                                         << QStringLiteral("不能删除");
        QTest::newRow("delete a line") << QStringLiteral("DELETE FROM YK_YPRKMX WHERE RKDH00=?")
                                       << QStringLiteral("不能删除明细");
        QTest::newRow("change a quantity") << QStringLiteral("UPDATE YK_YPRKMX SET RKSL00=RKSL00+1 WHERE RKDH00=?")
                                           << QStringLiteral("不能修改药品、数量或换算率");
        QTest::newRow("add a line")
            << QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, RKSL00, ZHL000) VALUES (?, 1, 1, 24)")
            << QStringLiteral("不能增加明细");
    }
    void postedNoteKeepsWhatWasPosted()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const QString no = confirmedNote();
        // Written before the refused statement and still there on all five lines afterwards: a
        // refusal undoes its own statement and not the work before it.
        ExecSql(QStringLiteral("UPDATE YK_YPRKMX SET FPH000='FP-NEW' WHERE RKDH00=?"), {no}); // invoice data may change
        QVERIFY(refuses(statement, {no}, message));
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=? AND FPH000='FP-NEW'"), {no}), 5);
        QCOMPARE(storeStock(1), 100.0);
    }

    void twoWorkstationsConfirmingPostOnce()
    {
        const QString no = enterReceipt({{4, QStringLiteral("盒"), 6, 20, 9.8, 11.27}});
        // The number is written into the text because both sessions send the same finished
        // statement. The condition on state '0' is what lets the second one find nothing to do.
        const QString confirm =
            QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y' WHERE RKDH00='%1' AND RKZT00='0'").arg(no);
        db->openWorkstation(QStringLiteral("ws_a"));
        SqlSession a(QStringLiteral("ws_a"));
        QCOMPARE(a.exec(confirm).numRowsAffected(), 1); // posted, not yet committed

        std::atomic<bool> done{false};
        int rowsB = -1;
        const QString server = db->serverName();
        // A Qt database connection may be used only in the thread that made it, so the second
        // workstation opens, uses and closes its own here. The server name was read beforehand, so
        // that the thread does not touch db.
        std::thread other([&] {
            {
                QSqlDatabase c =
                    OpenConnection(QStringLiteral("ws_b"), server, TestDb::mainRole(), TestDb::mainPassword());
                SqlSession b(QStringLiteral("ws_b"));
                rowsB = b.exec(confirm).numRowsAffected();
                b.exec(QStringLiteral("Commit"));
                c.close();
            }
            // The inner block has ended, so no QSqlDatabase or session object refers to the
            // connection any more; Qt requires that before a connection is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("ws_b"));
            done = true;
        });
        // Gives the other thread time to reach the row lock. While the first confirmation is
        // uncommitted its update has to wait, so done must still be false.
        QTest::qWait(300);
        QVERIFY2(!done, "the second workstation must wait for the first one's confirmation");
        a.exec(QStringLiteral("Commit"));
        // Joining comes before rowsB is read, so the thread's write is complete. After the first
        // commit the waiting update checks its condition again on the new row, finds state '1'
        // instead of '0' and changes nothing. One ledger row and 20 boxes show a single posting.
        other.join();
        QCOMPARE(rowsB, 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 1);
        QCOMPARE(storeStock(4), 20.0);
    }

    // The two flag values that close the store, each with its own message. The same message is
    // expected from all three routes tested below.
    void storeLockRefusesPosting_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    void storeLockRefusesPosting()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString note = enterReceipt({{5, QStringLiteral("瓶"), 100, 3, 4.2, 4.83}});
        const QString req = enterRequisition(1, QStringLiteral("盒"), 24, 2);
        SessionLogSerialCopy = 501;
        // The batches are chosen and committed while the store is still open, so the refusal that
        // follows comes from the issue itself and not from a missing choice.
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?, 24, ?, '05')"), {SessionLogSerialCopy, req});
        ExecSql(QStringLiteral("Commit"));
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '%1' WHERE BMBH00 = 24").arg(flag));

        QVERIFY(
            refuses(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1' WHERE RKDH00=? AND RKZT00='0'"), {note}, message));
        QVERIFY(refuses(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, ?, 1002)"), {req, SessionLogSerialCopy}, message));
        // The third route, a reversal. Batch keys are passed as one text with a star after each
        // key, so a single batch is its number followed by "*".
        QVERIFY(refuses(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, 0, 1001)"),
                        {confirmedNote(), QString::number(demoBatch(1)) + QLatin1Char('*')}, message));
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(value(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {req}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(storeStock(5), 0.0);
        QCOMPARE(storeStock(1), 100.0);

        // Once the flag is back to '0', the very update that was refused goes through and posts
        // the 3 bottles, which shows that the refusal left the note unchanged and still open to
        // confirmation.
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1' WHERE RKDH00=? AND RKZT00='0'"), {note});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(storeStock(5), 3.0);
    }

    void issueFromTheSessionsBatchChoice()
    {
        const qint64 batch = demoBatch(1);
        // 15 boxes and 30 capsules: one batch serves both lines without being taken twice
        const QString req = enterRequisition(1, QStringLiteral("盒"), 24, 15);
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, QLDW00, ZHL000, QLSL00, QLDJ00, GJDJ00)"
                               " VALUES (?, 1, '阿莫西林胶囊', '粒', 1, 30, 0.4075, 0.3542)"),
                {req});
        ExecSql(QStringLiteral("Commit"));
        SessionLogSerialCopy = 601;
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?, ?, ?, ?)"),
                {SessionLogSerialCopy, 24, req, QStringLiteral("05")});
        ExecSql(QStringLiteral("Commit"));
        // The first line is offered the whole batch, 2400 / 24 = 100 boxes. The second sees what
        // the first leaves, 2400 - 15 * 24 = 2040 capsules. If both were offered the full stock,
        // the batch could be promised twice.
        QCOMPARE(number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE SYSPID = 601 AND RKPC00 "
                                       "= ? AND PCKCSL = 100"),
                        {batch}),
                 15.0);
        QCOMPARE(number(QStringLiteral("SELECT PCKCSL FROM YK_YPQLMX_TEMP WHERE SYSPID = 601 AND PCLYSL = 30")),
                 2040.0);

        SessionEmployeeId = 1002;
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, ?, ?)"), {req, SessionLogSerialCopy, SessionEmployeeId});
        ExecSql(QStringLiteral("Commit"));

        // State and confirming employee joined into one text: "1" followed by "1002".
        QCOMPARE(value(QStringLiteral("SELECT QLZT00 || QRRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ? AND QRRQ00 IS NOT NULL"),
                       {req})
                     .toString(),
                 QStringLiteral("11002"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ? AND YPRKPC = ?"), {req, batch}),
                 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C' AND CRBMBH = 31"
                                      " AND SFSH00 = 'N'"),
                       {req}),
                 2);
        // 2400 - 360 - 30 leaves 2010 capsules, which is 83.75 boxes in the store. The pharmacy's
        // stock is read in capsules, 390, because SJKCSL counts base units.
        QCOMPARE(batchStock(batch), 2400.0 - 360 - 30);
        QCOMPARE(storeStock(1), 83.75);
        QCOMPARE(number(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 31 AND YPNM00 = 1")), 390.0);
        // The issued quantities are stored per line in the line's own unit, so the sum of 15 boxes
        // and 30 capsules is 45 and has no meaning as an amount; it shows only that both lines
        // were filled in full.
        QCOMPARE(number(QStringLiteral("SELECT sum(SFSL00) FROM YK_YPQLMX WHERE YPQLDH = ?"), {req}), 45.0);
        // Issuing uses up the session's choice, so no row of it can be posted again.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 601")), 0);

        // issued once only
        QVERIFY(refuses(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, ?, 1002)"), {req, SessionLogSerialCopy},
                        QStringLiteral("不能重复出库")));
    }

    void issueNeverTakesMoreThanABatchHolds()
    {
        const qint64 batch = demoBatch(6); // 50 boxes
        const QString first = enterRequisition(6, QStringLiteral("盒"), 30, 30, 32);
        const QString second = enterRequisition(6, QStringLiteral("盒"), 30, 30, 31);
        // Both choices are made before either is issued, so each session believes it can take 30
        // of the 50 boxes.
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(701, 24, ?, '05')"), {first});
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(702, 24, ?, '05')"), {second});
        ExecSql(QStringLiteral("Commit"));

        // the batch choice itself refuses more than the batch holds
        QVERIFY(refuses(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCLYSL = 51 WHERE SYSPID = 701"), {},
                        QStringLiteral("领用数量不能超过现有库存!")));

        // 50 boxes of 30 are 1500 capsules; 900 go out and 600, or 20 boxes, stay.
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 701, 1002)"), {first});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(batchStock(batch), 600.0);

        // the other session chose the same 30 boxes before: only 20 are left
        QVERIFY(
            refuses(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 702, 1002)"), {second}, QStringLiteral("批次库存不足")));
        ExecSql(QStringLiteral("Commit"));
        // After the refusal the requisition is still open, nothing is written to the issue lines
        // and the batch is untouched. The session's outdated choice is kept as well, until the
        // next choice replaces it.
        QCOMPARE(value(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {second}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {second}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 702")), 1);
        QCOMPARE(batchStock(batch), 600.0);
        QCOMPARE(storeStock(6), 20.0);
        // Compared with a null value and not with 0: pharmacy 31 must have no stock row for the
        // drug at all, and a number would hide the difference.
        QCOMPARE(value(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 31 AND YPNM00 = 6")), QVariant());

        // a new choice offers what is left
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(702, 24, ?, '05')"), {second});
        // The renewed choice is smaller than the request. The document is issued with 20 of the 30
        // boxes and the line records the quantity actually supplied.
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 702, 1002)"), {second});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {second}), 20.0);
        QCOMPARE(storeStock(6), 0.0);
    }

    void reversalOfAPartlyIssuedBatch()
    {
        const QString note = confirmedNote();
        const qint64 issued = demoBatch(1);     // 100 boxes, 15 issued below
        const qint64 untouched = demoBatch(22); // 200 bottles
        const QString req = enterRequisition(1, QStringLiteral("盒"), 24, 15);
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(801, 24, ?, '05')"), {req});
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 801, 1002)"), {req});
        ExecSql(QStringLiteral("Commit"));

        // a wrong batch key: the call leaves nothing, not even a number drawn
        const QString keys = QStringLiteral("%1*%2*").arg(issued).arg(untouched);
        const QString drawn = QStringLiteral("SELECT sum(DQXH00) FROM XT_DJBHJS WHERE DJBHJM = 'YKRKDH'");
        const int numbersBefore = count(drawn);
        const int notesBefore = count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0"));
        QVERIFY(refuses(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, 0, 1001)"),
                        {note, keys + QStringLiteral("999999*")}, QStringLiteral("不是入库单")));
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(count(drawn), numbersBefore);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0")), notesBefore);

        // The function answers with one row: the original note and the number of the reversing
        // note it created. It has to be read before the commit and the checks, since every later
        // query needs that number.
        QSqlQuery q = His().exec(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, ?, ?)"), {note, keys, 0, 1001});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), note);
        const QString reversal = q.value(1).toString();
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(count(drawn), numbersBefore + 1);

        // Only what is still in the batch can be taken back: 100 boxes less the 15 issued gives
        // -85, while the batch that was not issued from is reversed in full. CXRKPC ties each
        // negative line to the batch it reverses.
        QCOMPARE(
            number(QStringLiteral("SELECT RKSL00 FROM YK_YPRKMX WHERE RKDH00 = ? AND CXRKPC = ?"), {reversal, issued}),
            -85.0);
        QCOMPARE(number(QStringLiteral("SELECT RKSL00 FROM YK_YPRKMX WHERE RKDH00 = ? AND CXRKPC = ?"),
                        {reversal, untouched}),
                 -200.0);
        // The reversing note is confirmed and audited from the start, "1" and "Y", so its posting
        // needs no further step by the user.
        QCOMPARE(
            value(QStringLiteral("SELECT RKZT00 || SFSH00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {reversal}).toString(),
            QStringLiteral("1Y"));
        QCOMPARE(batchStock(issued), 0.0);
        QCOMPARE(batchStock(untouched), 0.0);
        QCOMPARE(storeStock(1), 0.0);
        QCOMPARE(storeStock(22), 0.0);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'R' AND SLSL00 < 0"),
                  {reversal}),
            2);

        // reversing the same batches again finds nothing left
        QVERIFY(refuses(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, 0, 1001)"), {note, keys},
                        QStringLiteral("所选批次已没有库存,无法冲销.")));
        QVERIFY(refuses(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, 0, 1001)"), {note, QString()},
                        QStringLiteral("请先选择需要冲销的入库批次,再做冲销操作.")));
        ExecSql(QStringLiteral("Commit"));
    }

    void offsettingNotePostsAmountsOnly()
    {
        // Type 10 corrects amounts. Its line has a quantity of 10 at -0.5, which lowers the
        // purchase value by 5, while the stock must stay at 100 boxes.
        const QString no = enterReceipt({{1, QStringLiteral("盒"), 24, 10, -0.5, 0}}, QStringLiteral("10"));
        const double before = number(QStringLiteral("SELECT KCGJJE FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1"));
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y' WHERE RKDH00=? AND RKZT00='0'"), {no});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(storeStock(1), 100.0);
        QCOMPARE(number(QStringLiteral("SELECT KCGJJE FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1")), before - 5);
        // Although the note is confirmed and its line has a key, the line holds no stock of its
        // own that could be taken back, so the reversal refuses this type by name.
        const qint64 line = value(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}).toLongLong();
        QVERIFY(refuses(QStringLiteral("SELECT * FROM SP_YK_RKPCCX(?, ?, 0, 1001)"),
                        {no, QString::number(line) + QLatin1Char('*')}, QStringLiteral("冲账入库单无法冲销！")));
    }

    void temporaryNoteConfirmation()
    {
        const QString no = enterReceipt({{7, QStringLiteral("盒"), 7, 4, 6.9, 7.94}});
        // The remark is set before the call to make the entered note a temporary one.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET BZ0000='临时入库单' WHERE RKDH00=?"), {no});
        // Confirms and audits in one call with the employee given, read below as "1", "Y" and
        // "1002". It also stamps the retail price and posts the 4 boxes, and a second call is
        // refused, so the stock cannot be added twice.
        ExecSql(QStringLiteral("SELECT SP_YK_LSRKDCF(?, ?)"), {no, 1002});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(
            value(QStringLiteral("SELECT RKZT00 || SFSH00 || QRRBH0 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}).toString(),
            QStringLiteral("1Y1002"));
        QCOMPARE(number(QStringLiteral("SELECT XXLSDJ FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}), 7.94);
        QCOMPARE(storeStock(7), 4.0);
        QVERIFY(refuses(QStringLiteral("SELECT SP_YK_LSRKDCF(?, 1002)"), {no}, QStringLiteral("不能重复确认")));
    }

    // The discount counts into the batch's purchase price as the screens count it into the
    // amount (YK_ZRJRCJ, "Y" unless the hospital sets it): what is issued is worth what was paid.
    void discountedReceiptIssuesAtItsDiscountedPrice()
    {
        // 8.5 at a rate of 0.9 gives a batch price of 7.65 a box and a stock value of 76.5 for the
        // 10 boxes.
        const QString no = enterReceipt({{3, QStringLiteral("盒"), 4, 10, 8.5, 9.78, 0.9}});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y' WHERE RKDH00=? AND RKZT00='0'"), {no});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(number(QStringLiteral("SELECT GJDJ00 FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}), 7.65);
        QCOMPARE(storeValue(QStringLiteral("KCGJJE"), 3), 76.5);

        const QString first = enterRequisition(3, QStringLiteral("盒"), 4, 4);
        // 4 boxes at 7.65 cost 30.6, and the 6 that follow cost 45.9; together they make the 76.5
        // paid. At the undiscounted price the issues would take 85 and leave the store with a
        // negative value.
        issue(first, 901);
        QCOMPARE(number(QStringLiteral("SELECT GJFCJE FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {first}),
                 30.6);
        const QString rest = enterRequisition(3, QStringLiteral("盒"), 4, 6);
        issue(rest, 902);
        QCOMPARE(number(QStringLiteral("SELECT GJFCJE FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {rest}),
                 45.9);
        QCOMPARE(storeStock(3), 0.0);
        QCOMPARE(storeValue(QStringLiteral("KCGJJE"), 3), 0.0);
        QCOMPARE(storeValue(QStringLiteral("KCJE00"), 3), 0.0);
    }

    // 100 boxes received at 8.50 and issued as 2,400 capsules at 0.3542 (the box price over
    // 24, rounded) would cost 850.08: the issue that empties the batch takes what it is worth.
    void issueThatEmptiesABatchTakesWhatIsLeftOfItsValue()
    {
        const qint64 batch = demoBatch(1);
        const QString req = enterRequisition(1, QStringLiteral("粒"), 1, 2400);
        issue(req, 903);
        QCOMPARE(batchStock(batch), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT GJFCJE FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {req}),
                 850.0);
        // The retail side needs no adjustment: 9.78 over 24 is exactly 0.4075, and 2400 times that
        // is 978. Both store values must reach exactly 0 together with the stock.
        QCOMPARE(number(QStringLiteral("SELECT FCJE00 FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {req}),
                 978.0);
        QCOMPARE(storeValue(QStringLiteral("KCGJJE"), 1), 0.0);
        QCOMPARE(storeValue(QStringLiteral("KCJE00"), 1), 0.0);
    }

    // One fault for each rule the posting applies to a line. The dates show three stages: not
    // digits, digits with a month that does not exist, and a proper month with a day that 2025
    // does not have. The messages quote the date as written.
    void postingRefusesALineItCannotPost_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("no factor") << QStringLiteral("ZHL000") << QVariant() << QStringLiteral("的换算率必须大于0.");
        QTest::newRow("negative purchase price")
            << QStringLiteral("FPGJDJ") << QVariant(-4.2) << QStringLiteral("的购进价不能为负.");
        QTest::newRow("negative retail price")
            << QStringLiteral("LSDJ00") << QVariant(-4.83) << QStringLiteral("的零售价不能为负.");
        QTest::newRow("negative wholesale price")
            << QStringLiteral("PFDJ00") << QVariant(-4.41) << QStringLiteral("的批发价不能为负.");
        QTest::newRow("expiry of letters") << QStringLiteral("YPSXRQ") << QVariant(QStringLiteral("abcdefgh"))
                                           << QStringLiteral("的失效日期\"abcdefgh\"错误.");
        QTest::newRow("expiry in month 13") << QStringLiteral("YPSXRQ") << QVariant(QStringLiteral("20261345"))
                                            << QStringLiteral("的失效日期\"20261345\"错误.");
        QTest::newRow("expiry on 29 February of 2025")
            << QStringLiteral("YPSXRQ") << QVariant(QStringLiteral("20250229"))
            << QStringLiteral("的失效日期\"20250229\"错误.");
    }
    void postingRefusesALineItCannotPost()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, written);
        QFETCH(QString, message);
        const QString no =
            enterReceipt({{4, QStringLiteral("盒"), 6, 20, 9.8, 11.27}, {5, QStringLiteral("瓶"), 100, 3, 4.2, 4.83}});
        // The fault goes into the second line while the first, drug 4, stays correct. The value is
        // bound, so a null variant writes NULL; the column name is pasted in.
        db->admin(QStringLiteral("UPDATE YK_YPRKMX SET %1 = ? WHERE RKDH00 = ? AND YPNM00 = 5").arg(column),
                  {written, no});
        // The message starts with the drug's name, so the user can find the line among many.
        QVERIFY(refuses(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y' WHERE RKDH00=? AND RKZT00='0'"),
                        {no}, QStringLiteral("药品\"甲硝唑片\"") + message));
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(value(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 0);
        // Drug 4 could have been posted by itself, so its stock of 0 shows that the note is posted
        // as a whole or not at all.
        QCOMPARE(storeStock(4), 0.0);
        QCOMPARE(storeStock(5), 0.0);
    }

    void issueRefusesALineWithoutFactor()
    {
        const QString req = enterRequisition(1, QStringLiteral("盒"), 24, 2);
        // The choice of batches accepts the line without a factor; the check that protects the
        // stock is made when the issue is posted, and it writes no issue line.
        ExecSql(QStringLiteral("UPDATE YK_YPQLMX SET ZHL000 = NULL WHERE YPQLDH = ?"), {req});
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(904, 24, ?, '05')"), {req});
        ExecSql(QStringLiteral("Commit"));
        QVERIFY(refuses(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 904, 1002)"), {req},
                        QStringLiteral("药品\"阿莫西林胶囊\"的换算率必须大于0.")));
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(storeStock(1), 100.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {req}), 0);
    }

    // A drug posted into a store it is not attached to gets its stock row.
    void postingAttachesTheDrugToTheStore()
    {
        db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 8"));
        // The detached drug stands on two lines, in boxes and in tablets, with another drug
        // between them. One line has to create the stock row and the other must add to it, not
        // create a second.
        const QString no = enterReceipt({{8, QStringLiteral("盒"), 20, 5, 5.6, 6.44},
                                         {7, QStringLiteral("盒"), 7, 2, 6.9, 7.94},
                                         {8, QStringLiteral("片"), 1, 10, 0.28, 0.322}});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y' WHERE RKDH00=? AND RKZT00='0'"), {no});
        ExecSql(QStringLiteral("Commit"));
        // 5 boxes of 20 and 10 tablets are 110 base units, or 5.5 boxes. The purchase value is 5 *
        // 5.6 + 10 * 0.28 = 30.8.
        QCOMPARE(storeStock(8), 5.5);
        QCOMPARE(storeValue(QStringLiteral("JLKCSL"), 8), 110.0);
        QCOMPARE(storeValue(QStringLiteral("KCGJJE"), 8), 30.8);
        QCOMPARE(storeStock(7), 2.0);
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("statement");
        // A subquery pasted into the statements, so that each hits the demo's entered note, whose
        // lines may still be changed. On a confirmed note another rule could refuse first.
        const QString entered = QStringLiteral("(SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06')");
        QTest::newRow("quantity of a receipt line")
            << QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, ZHL000, RKSL00) VALUES (%1, 1, 24, 'nan')")
                   .arg(entered);
        QTest::newRow("price of a receipt line")
            << QStringLiteral("UPDATE YK_YPRKMX SET FPGJDJ = 'NaN' WHERE RKDH00 = %1").arg(entered);
        QTest::newRow("amount of a receipt line")
            << QStringLiteral("UPDATE YK_YPRKMX SET GJJE00 = 'NaN' WHERE RKDH00 = %1").arg(entered);
        QTest::newRow("stock limit") << QStringLiteral("UPDATE YK_YPKCXX SET KCSX00 = 'NaN' WHERE YKBMBH = 24");
        QTest::newRow("stock value") << QStringLiteral("UPDATE YK_YPKCXX SET KCJE00 = 'NaN' WHERE YKBMBH = 24");
        QTest::newRow("ledger amount") << QStringLiteral("UPDATE YK_YPMXZ0 SET GJSLJE = 'NaN'");
        QTest::newRow("markup rate, infinite")
            << QStringLiteral("UPDATE BM_YD0000 SET YPJCL0 = 'Infinity' WHERE YPNM00 = 1");
        QTest::newRow("markup rate, minus infinite")
            << QStringLiteral("UPDATE BM_YD0000 SET YPJCL0 = '-Infinity' WHERE YPNM00 = 1");
    }
    void nonFiniteNumbersAreRefused()
    {
        QFETCH(QString, statement);
        // The error text names the constraint that was broken, and these names end in _finite. The
        // test therefore shows that this check refused the value and not some other rule. An
        // ordinary range check does not stop NaN, because PostgreSQL sorts it above every number.
        QVERIFY(refuses(statement, {}, QStringLiteral("_finite")));
        ExecSql(QStringLiteral("Commit"));
    }

    // Tables added later are covered too: the check is made for every numeric column there is.
    void everyNumberColumnRefusesNonFiniteValues()
    {
        // Lists the numeric columns of real tables that no CHECK constraint covers. A constraint
        // counts when its text names '-Infinity' and has an upper bound below 'Infinity'; as NaN
        // sorts above Infinity, that bound excludes it too. Without a match string_agg gives NULL,
        // which reads as an empty text and passes.
        const QString unguarded =
            value(QStringLiteral(
                      "SELECT string_agg(c.table_name || '.' || c.column_name, ' ') FROM information_schema.columns c"
                      " JOIN information_schema.tables t ON t.table_schema = c.table_schema"
                      " AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE'"
                      " WHERE c.table_schema = 'public' AND c.data_type = 'numeric' AND NOT EXISTS ("
                      " SELECT 1 FROM pg_constraint k JOIN pg_attribute a ON a.attrelid = k.conrelid"
                      " AND a.attnum = ANY (k.conkey) WHERE k.contype = 'c'"
                      " AND k.conrelid = quote_ident(c.table_name)::regclass AND a.attname = c.column_name"
                      " AND pg_get_constraintdef(k.oid) LIKE '%''-Infinity''%' AND pg_get_constraintdef(k.oid)"
                      " LIKE '%< ''Infinity''%')"))
                .toString();
        QVERIFY2(unguarded.isEmpty(), qPrintable(unguarded));
    }

    // Books poisoned with 'NaN' before the database refused it: 'NaN' = 'NaN' holds in
    // PostgreSQL, and the check must not take that for agreement.
    void stockCheckSeesNotANumber()
    {
        const qint64 batch = demoBatch(1);
        // PostgreSQL can undo ALTER TABLE, so the ROLLBACK brings back the constraints as well as
        // the figures. Without it the ledger check in cleanup would report the poisoned rows.
        db->admin(QStringLiteral("BEGIN"));
        for (const QString &c : {QStringLiteral("YK_YPMXZ0 DROP CONSTRAINT IF EXISTS yk_ypmxz0_slsl00_finite"),
                                 QStringLiteral("YK_YPRKMX DROP CONSTRAINT IF EXISTS yk_yprkmx_pckcsl_finite"),
                                 QStringLiteral("YK_YPKCXX DROP CONSTRAINT IF EXISTS yk_ypkcxx_kcsl00_finite")})
            db->admin(QStringLiteral("ALTER TABLE ") + c);
        // Batch, ledger and store are all poisoned, so that every comparison has NaN on both
        // sides, the case where plain equality would find no difference.
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SLSL00 = 'NaN' WHERE YPRKPC = ?"), {batch});
        db->admin(QStringLiteral("UPDATE YK_YPRKMX SET PCKCSL = 'NaN' WHERE YPRKPC = ?"), {batch});
        db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00 = 'NaN' WHERE YKBMBH = 24 AND YPNM00 = 1"));
        const int batchRows =
            count(QStringLiteral("SELECT count(*) FROM YK_CHECK_STOCK_LEDGER() WHERE YPRKPC = ?"), {batch});
        // Rows without a batch key are the check's results per store and drug; those with one are
        // its results per batch. Each level has to report by itself.
        const int storeRows =
            count(QStringLiteral("SELECT count(*) FROM YK_CHECK_STOCK_LEDGER() WHERE YPNM00 = 1 AND YPRKPC IS NULL"));
        db->admin(QStringLiteral("ROLLBACK"));
        // Checked only after the rollback, because a failing QVERIFY returns and would leave the
        // transaction open.
        QVERIFY(batchRows > 0);
        QVERIFY(storeRows > 0);
    }

    // The expected texts have the form store/drug, with the batch as a third part where one is
    // concerned, then the stored figure and the one from the ledger. Drug 1 starts at 100 boxes
    // with a retail value of 978.00 and a purchase value of 850.00, so a change of 0.01 must show.
    void stockCheckComparesValues_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("difference");
        QTest::newRow("store retail value")
            << QStringLiteral("UPDATE YK_YPKCXX SET KCJE00 = KCJE00 + 0.01 WHERE YKBMBH = 24 AND YPNM00 = 1")
            << QStringLiteral("24/1 retail: 978.01 <> 978.00");
        QTest::newRow("store purchase value")
            << QStringLiteral("UPDATE YK_YPKCXX SET KCGJJE = KCGJJE - 0.01 WHERE YKBMBH = 24 AND YPNM00 = 1")
            << QStringLiteral("24/1 purchase: 849.99 <> 850.00");
        QTest::newRow("store stock in base units")
            << QStringLiteral("UPDATE YK_YPKCXX SET JLKCSL = JLKCSL + 1 WHERE YKBMBH = 24 AND YPNM00 = 1")
            << QStringLiteral("24/1 base: 2401.000 <> 2400.000");
        QTest::newRow("batch retail value") << QStringLiteral("UPDATE YK_YPRKMX SET PCKCJE = PCKCJE + 0.01 WHERE "
                                                              "YPRKPC = %1")
                                            << QStringLiteral("24/1/%1 retail: 978.01 <> 978.00");
        QTest::newRow("batch purchase value")
            << QStringLiteral("UPDATE YK_YPRKMX SET PCGJJE = PCGJJE - 0.01 WHERE YPRKPC = %1")
            << QStringLiteral("24/1/%1 purchase: 849.99 <> 850.00");
        // Sets the quantity to 0 in batch, ledger and store alike, so that the quantities agree
        // with each other. What remains wrong is a batch with nothing in it that is still worth
        // 850.00, and that needs a rule of its own.
        QTest::newRow("value left in an empty batch")
            << QStringLiteral("UPDATE YK_YPRKMX SET PCKCSL = 0 WHERE YPRKPC = %1;"
                              " UPDATE YK_YPMXZ0 SET SLSL00 = 0 WHERE YPRKPC = %1;"
                              " UPDATE YK_YPKCXX SET JLKCSL = 0, KCSL00 = 0 WHERE YKBMBH = 24 AND YPNM00 = 1")
            << QStringLiteral("24/1/%1 purchase of an empty batch: 850.00 <> 0");
    }
    void stockCheckComparesValues()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, difference);
        const QString batch = QString::number(demoBatch(1));
        db->admin(QStringLiteral("BEGIN"));
        // Uses replace and not arg, because some rows have no %1 and arg would warn about them. It
        // works on a copy and fills every occurrence, of which the last row has two.
        db->admin(QString(tamper).replace(QStringLiteral("%1"), batch));
        const QString found = db->stockLedgerDifferences();
        // The tampering is undone before the result is judged, so that cleanup finds the books in
        // order whether this test passes or not.
        db->admin(QStringLiteral("ROLLBACK"));
        QVERIFY2(found.contains(QString(difference).replace(QStringLiteral("%1"), batch)), qPrintable(found));
    }

    void newStockFactorKeepsTheBaseQuantity()
    {
        // Doubling the capsules per box from 24 to 48 must leave the 2400 capsules alone, so the
        // stock in boxes halves from 100 to 50.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 48 WHERE YPNM00 = 1"));
        QCOMPARE(storeStock(1), 50.0);
    }

    void purchasePlanQuota()
    {
        // The demo's audited plan covers every drug; drug 3's lines are set aside here.
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 = 3"));
        // Without an open plan the drug is refused, also while no quota days are set.
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ' ')")).toDouble(), 0.0);
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', '30', '0', '999')"));
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ' ')")).toDouble(), 0.0);
        // Audited today, so the plan lies within the 30 days set above whenever the test runs.
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00)"
                                 " VALUES ('P1', 24, 'Y', to_char(LOCALTIMESTAMP, 'YYYYMMDD'))"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL) VALUES ('P1', 3, '盒', 4, 100)"));
        // the demo's entered note already receives 40 boxes of the drug
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        // 40 received less 100 planned is -60. When the entered note asks for itself, its own 40
        // boxes are left out and the whole 100 are free.
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ' ')")).toDouble(), -60.0);
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ?)"), {entered}).toDouble(), -100.0);
    }

    // Two receipts of the same drug saved at the same moment take their turns at the plan's
    // room: the later one's question waits for the earlier save and then counts what it
    // received (here the room it leaves is used up), where both would have found room. A
    // receipt of another drug asks meanwhile without waiting.
    void receiptsOfOneDrugTakeTurnsAtThePlan_data()
    {
        // Both functions must take the same turns, so the test runs once for each. After the
        // earlier save 40 + 60 = 100 boxes fill the plan exactly: one function then answers false,
        // the other 0.
        QTest::addColumn<QString>("question");
        QTest::addColumn<QVariant>("roomLeft"); // the later note's answer once the earlier is saved
        QTest::newRow("whether any room is left")
            << QStringLiteral("SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES(?::integer[], ' ')")
            << QVariant(false);
        QTest::newRow("the room of each line")
            << QStringLiteral("SELECT RESULT FROM YK_PLAN_ROOM_OF_LINES(?::integer[], ' ')") << QVariant(0.0);
    }

    void receiptsOfOneDrugTakeTurnsAtThePlan()
    {
        QFETCH(QString, question);
        QFETCH(QVariant, roomLeft);
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 IN (3, 6)"));
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', '30', '0', '999')"));
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00)"
                                 " VALUES ('P1', 24, 'Y', to_char(LOCALTIMESTAMP, 'YYYYMMDD'))"));
        // Drug 6 gets a plan large enough to have room in any case, so that its answer differs
        // from the one expected for the exhausted drug 3.
        db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL)"
                                 " VALUES ('P1', 3, '盒', 4, 100), ('P1', 6, '盒', 4, 1000.5)"));
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        const QString server = db->serverName();
        // The earlier save: asked, then its lines written (the demo's note, 40 boxes of drug 3,
        // takes the 60 left), not yet committed.
        db->openWorkstation(QStringLiteral("ws_a"));
        SqlSession a(QStringLiteral("ws_a"));
        // Keeps the question and the writing in one transaction. The turn taken by asking is held
        // until the commit further down.
        DbTransaction earlier(a);
        QSqlQuery first = a.exec(question, {QStringLiteral("{3}")});
        QVERIFY(first.next());
        QVERIFY(first.value(0) != roomLeft);
        a.exec(QStringLiteral("UPDATE YK_YPRKMX SET RKSL00 = RKSL00 + 60 WHERE RKDH00 = ? AND YPNM00 = 3"), {entered});
        // another drug's receipt asks at once
        ExecSql(QStringLiteral("SET lock_timeout = '2s'"));
        QSqlQuery other = His().exec(question, {QStringLiteral("{6}")});
        QVERIFY(other.next());
        QVERIFY(other.value(0) != roomLeft);
        ExecSql(QStringLiteral("RESET lock_timeout"));
        // the later save of the same drug, on a third workstation
        QVariant later;
        QString refused;
        std::thread saving([&] {
            {
                QSqlDatabase c =
                    OpenConnection(QStringLiteral("ws_b"), server, TestDb::mainRole(), TestDb::mainPassword());
                SqlSession b(QStringLiteral("ws_b"));
                try {
                    // Asks inside a transaction, as the earlier save does. It ends with the block,
                    // before the connection is closed.
                    DbTransaction asking(b);
                    QSqlQuery q = b.exec(question, {QStringLiteral("{3}")});
                    if (q.next())
                        later = q.value(0);
                } catch (const DbError &e) {
                    // An exception that left the thread's function would end the whole program, so
                    // the failure is kept as text and reported by the main thread.
                    refused = e.message() + e.detail();
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("ws_b"));
        });
        // it waits for the earlier save's lock, not for a moment chosen here
        QDeadlineTimer patience(std::chrono::seconds(30));
        // Looks until some session of this database is waiting for a lock, or until the thread has
        // finished, and gives up after 30 seconds. This replaces a fixed pause, which could be too
        // short on a slow machine.
        while (count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                    " AND wait_event_type = 'Lock'")) == 0 &&
               !patience.hasExpired() && !later.isValid() && refused.isEmpty())
            QTest::qWait(10);
        // Has to be taken before the commit: from then on an answer is expected, and having one no
        // longer shows that the later receipt did not wait.
        const bool waited = !later.isValid() && refused.isEmpty();
        earlier.commit();
        saving.join();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QVERIFY2(waited, "the later receipt of the same drug did not wait for the earlier");
        QCOMPARE(later, roomLeft);
    }

    // A note's lines are asked at once, each answered with its own drug's quota: a drug on
    // two lines has the same on both, a line without a drug the largest, a drug the
    // catalogue does not hold or that no open plan covers none; the note being edited
    // leaves its own receipts out.
    void purchasePlanQuotaOfLines()
    {
        // Removes the demo's plans for both drugs. Drug 3 gets a new one below and drug 6 stays
        // without, which gives the case of a drug that no plan covers.
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 IN (3, 6)"));
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', '30', '0', '999')"));
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00)"
                                 " VALUES ('P1', 24, 'Y', to_char(LOCALTIMESTAMP, 'YYYYMMDD'))"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL) VALUES ('P1', 3, '盒', 4, 100)"));
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        // Passes the drugs as the text of a PostgreSQL array and sorts by LINE, so that the
        // answers come back in the order asked and can be compared by position.
        const auto quotas = [](const QString &drugs, const QString &note) {
            QList<double> out;
            QSqlQuery q =
                His().exec(QStringLiteral("SELECT RESULT FROM YK_PLAN_ROOM_OF_LINES(?::integer[], ?) ORDER BY LINE"),
                           {drugs, note});
            while (q.next())
                out << q.value(0).toDouble();
            return out;
        };
        // the demo's entered note already receives 40 boxes of drug 3
        QCOMPARE(quotas(QStringLiteral("{3,NULL,3,999999,6}"), QStringLiteral(" ")),
                 (QList<double>{-60, -999999999, -60, 0, 0}));
        // Asked for the entered note itself, its 40 boxes are not counted: drug 3 has the full
        // 100, and drug 6, without a plan, still has none.
        QCOMPARE(quotas(QStringLiteral("{6,3}"), entered), (QList<double>{0, -100}));
        // Asked at every save, the function keeps its plans in the program's sessions (which
        // plan their own statements for their values): the answers stay once the kept plan
        // takes over, after the fifth call.
        QVERIFY(value(QStringLiteral("SELECT 'plan_cache_mode=auto' = ANY (proconfig) FROM pg_proc"
                                     " WHERE proname = 'yk_plan_room_of_lines'"))
                    .toBool());
        for (int call = 0; call < 6; ++call) {
            QCOMPARE(quotas(QStringLiteral("{3,NULL,3,999999,6}"), QStringLiteral(" ")),
                     (QList<double>{-60, -999999999, -60, 0, 0}));
            QCOMPARE(quotas(QStringLiteral("{6,3}"), entered), (QList<double>{0, -100}));
        }
    }

    // Which other receipts use up a store's plan: another entered note of 10 boxes (40
    // tablets at 4 a box) of drug 3, made as each row says, against the store's note being edited.
    void purchasePlanQuotaCountsTheStoresReceipts_data()
    {
        // The plan is for 100 boxes. A receipt that counts brings the answer from -100 to 10 - 100
        // = -90; one that does not leaves it at -100. The dates are tight on purpose: 20 days
        // before 10 February 2099 is 21 January, the day of the audit, which still counts, and 21
        // days is the day before, which does not.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("daysEarlier"); // the receipt's date: days before 10 February 2099
        QTest::addColumn<bool>("reversal");
        QTest::addColumn<double>("room");
        QTest::newRow("an ordinary receipt of the store") << "24"
                                                          << "01" << 0 << false << -90.0;
        QTest::newRow("received on the plan's first day") << "24"
                                                          << "01" << 20 << false << -90.0;
        QTest::newRow("received before the plan") << "24"
                                                  << "01" << 21 << false << -100.0;
        QTest::newRow("a return from a department") << "24"
                                                    << "06" << 0 << false << -100.0;
        QTest::newRow("a price difference") << "24"
                                            << "10" << 0 << false << -100.0;
        QTest::newRow("a note without a type") << "24"
                                               << "" << 0 << false << -90.0;
        QTest::newRow("a reversing line") << "24"
                                          << "01" << 0 << true << -100.0;
        QTest::newRow("another store's receipt") << "61"
                                                 << "01" << 0 << false << -100.0;
    }
    void purchasePlanQuotaCountsTheStoresReceipts()
    {
        QFETCH(QString, store);
        QFETCH(QString, type);
        QFETCH(int, daysEarlier);
        QFETCH(bool, reversal);
        QFETCH(double, room);
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 = 3"));
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', '0', '0', '999')"));
        // 100 boxes planned, audited on a day of its own after every demo receipt: with no
        // quota days set, receipts count from then on, whatever today is
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00)"
                                 " VALUES ('P1', 24, 'Y', '20990121')"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL) VALUES ('P1', 3, '盒', 4, 100)"));
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        // The state before the extra receipt: the entered note leaves itself out and no other
        // receipt counts, so the whole plan is free. Any change after this comes from T1 alone.
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ?)"), {entered}).toDouble(), -100.0);
        // An empty type is stored as NULL, for the row about a note without one; a plain
        // "different from 06" would be neither true nor false there and could lose the receipt.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, JHRQ00)"
                                 " VALUES ('T1', ?::integer, NULLIF(?, ''),"
                                 " to_char(date '20990210' - ?::integer, 'YYYYMMDD'))"),
                  {store, type, daysEarlier});
        // Takes the drug's name from an existing line. For a reversal it also takes that line's
        // batch key into CXRKPC, and this key alone marks the new line as reversing.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                                 " GJJE00, LSDJ00, CXRKPC)"
                                 " SELECT 'T1', 3, YPMC00, '盒', 4, 10, 7.5, 75, 9, CASE WHEN ? THEN YPRKPC END"
                                 " FROM YK_YPRKMX WHERE YPNM00 = 3 LIMIT 1"),
                  {reversal});
        QCOMPARE(QueryValue(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ?)"), {entered}).toDouble(), room);
    }

    // Whether the plans leave room is answered as the room is, whether the plans exceed
    // every receipt of the drug or only those that count: plans of each size for drug 3,
    // beside another note's receipts made as each row says (one before the plan, one of a
    // returned quantity, one of another store), for a new note and the entered one.
    void planRoomLeftIsTheRoomsSign_data()
    {
        // No expected answer is given, because the test compares two functions with each other.
        // The sizes are chosen around the receipts: 12 boxes, for example, lie between the 10 of
        // T2 and the 30 that the three notes bring together, where a quick total over all receipts
        // would give the wrong answer.
        QTest::addColumn<double>("planned"); // boxes of 4 tablets
        QTest::addColumn<QString>("quantities");
        QTest::newRow("far above every receipt") << 1000000.0 << "10";
        QTest::newRow("no room left") << 0.5 << "10";
        QTest::newRow("room only past the receipts that do not count") << 12.0 << "10";
        QTest::newRow("a quantity taken back") << 12.0 << "-30";
        QTest::newRow("used up to the tablet") << 50.0 << "10";
        QTest::newRow("a thousandth of a box above every receipt") << 30.001 << "10";
    }
    void planRoomLeftIsTheRoomsSign()
    {
        QFETCH(double, planned);
        QFETCH(QString, quantities);
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 IN (3, 6)"));
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00)"
                                 " VALUES ('P1', 24, 'Y', '20990121')"));
        db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL)"
                                 " VALUES ('P1', 3, '盒', 4, ?::numeric)"),
                  {planned});
        // T1 is dated before the plan's audit, T2 after it, and T3 belongs to store 61. Only T2
        // takes the quantity of the data row; the others stay at 10 boxes.
        for (const auto &[note, store, day] :
             {std::tuple{"T1", 24, "20990101"}, std::tuple{"T2", 24, "20990201"}, std::tuple{"T3", 61, "20990201"}}) {
            db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, JHRQ00) VALUES (?, ?, '01', ?)"),
                      {QString::fromLatin1(note), store, QString::fromLatin1(day)});
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                                     " GJJE00, LSDJ00) SELECT ?, 3, YPMC00, '盒', 4, ?::numeric, 7.5, 75, 9"
                                     " FROM YK_YPRKMX WHERE YPNM00 = 3 LIMIT 1"),
                      {QString::fromLatin1(note), note == QLatin1String("T2") ? quantities : QStringLiteral("10")});
        }
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        for (const QString &note : {QStringLiteral(" "), entered}) {
            // Five lines that mix the cases: a planned drug twice, no drug, a number the catalogue
            // lacks and a drug whose plan was removed. Both functions get the same arguments.
            const QVariantList drugs{QStringLiteral("{3,NULL,3,999999,6}"), note};
            QStringList room, left;
            QSqlQuery q = His().exec(QStringLiteral("SELECT RESULT < 0 FROM YK_PLAN_ROOM_OF_LINES(?::integer[], ?)"
                                                    " ORDER BY LINE"),
                                     drugs);
            while (q.next())
                room << q.value(0).toString();
            q = His().exec(QStringLiteral("SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES(?::integer[], ?)"
                                          " ORDER BY LINE"),
                           drugs);
            while (q.next())
                left << q.value(0).toString();
            // Compared line by line as the texts of the two booleans. The size is checked as well,
            // since two empty lists would also be equal.
            QCOMPARE(left, room);
            QCOMPARE(left.size(), 5);
            // a line without a drug leaves room; a drug without plan none
            QCOMPARE(left.at(1), QStringLiteral("true"));
            QCOMPARE(left.at(4), QStringLiteral("false"));
        }
    }

    // Whether the plans leave the entered note (store 24) room for drug 3 (boxes of 4
    // tablets), against plans and other notes' receipts made as each row says: each plan
    // audited on its day, each receipt on a note of its own; a size left empty counts at
    // the drug's factor. The same as the room's sign, for the entered note and a new one.
    void planRoomLeftWeighsEachLineAtItsSize_data()
    {
        // Plans and receipts are written as short texts, with semicolons between entries and
        // commas between fields. An empty size stands for NULL and is weighed at 4 tablets a box,
        // the drug's own factor.
        QTest::addColumn<QString>("days");     // YK_YKZJJTCGD
        QTest::addColumn<QString>("plans");    // "store,audited,quantity,size;..."
        QTest::addColumn<QString>("receipts"); // "store,day,quantity,size,reversed;..."
        QTest::addColumn<bool>("leaves");
        QTest::newRow("a plan line without its size, at the drug's factor") << "0"
                                                                            << "24,20990121,10.5,"
                                                                            << "24,20990201,10,4,0" << true;
        QTest::newRow("all a sizeless plan line allows received") << "0"
                                                                  << "24,20990121,10,"
                                                                  << "24,20990201,10,4,0" << false;
        QTest::newRow("a receipt without its size beyond the plan") << "0"
                                                                    << "24,20990121,100,4"
                                                                    << "24,20990201,100.5,,0" << false;
        QTest::newRow("a receipt without its size within the plan") << "0"
                                                                    << "24,20990121,100,4"
                                                                    << "24,20990201,99.75,,0" << true;
        // The comparison has to be made in tablets: 401 planned against 100 * 4 = 400 received
        // leaves one tablet.
        QTest::newRow("a plan in tablets a tablet above the boxes received") << "30"
                                                                             << "24,20990121,401,1"
                                                                             << "24,20990201,100,4,0" << true;
        // 12 - 2.5 = 9.5 boxes received, just under the 10 planned.
        QTest::newRow("a quantity taken back gives room again") << "0"
                                                                << "24,20990121,10,4"
                                                                << "24,20990201,12,4,0;24,20990201,-2.5,4,0" << true;
        QTest::newRow("a reversing line counts nothing") << "0"
                                                         << "24,20990121,10,4"
                                                         << "24,20990201,12,4,1" << true;
        QTest::newRow("another store's receipt counts nothing") << "0"
                                                                << "24,20990121,10,4"
                                                                << "61,20990201,12,4,0" << true;
        // 6 boxes and a sizeless 5.5 make 11.5, all of it received. Store 61's plan for 100 must
        // not help. In the next row 11.25 received leaves a quarter of a box, one tablet.
        QTest::newRow("the store's plans add up, another store's not")
            << "0"
            << "24,20990121,6,4;24,20990121,5.5,;61,20990121,100,4"
            << "24,20990201,11.5,4,0" << false;
        QTest::newRow("the store's plans a tablet above the receipts")
            << "0"
            << "24,20990121,6,4;24,20990121,5.5,;61,20990121,100,4"
            << "24,20990201,11.25,4,0" << true;
        // The same old plan twice: with a window of 30 days it is too old to count, with 0 there
        // is no limit on its age.
        QTest::newRow("a plan audited before the days") << "30"
                                                        << "24,20000101,10,4"
                                                        << "" << false;
        QTest::newRow("a plan of any day without days") << "0"
                                                        << "24,20000101,10,4"
                                                        << "" << true;
    }
    void planRoomLeftWeighsEachLineAtItsSize()
    {
        QFETCH(QString, days);
        QFETCH(QString, plans);
        QFETCH(QString, receipts);
        QFETCH(bool, leaves);
        db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPNM00 = 3"));
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', ?, '0', '999')"),
                  {days});
        // Counts on from the plans into the receipts, so two plans and a receipt become P1, P2 and
        // T3, and no number is used twice.
        int serial = 0;
        for (const QString &plan : plans.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Unlike the split into entries, this one keeps empty parts. "24,20990121,10.5,"
            // therefore has four fields, and the empty last one becomes NULL through NULLIF.
            const QStringList f = plan.split(QLatin1Char(','));
            const QString number = QStringLiteral("P%1").arg(++serial);
            db->admin(
                QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, QRRQ00) VALUES (?, ?::integer, 'Y', ?)"),
                {number, f.at(0), f.at(1)});
            db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, CGDW00, ZHL000, JHCGSL)"
                                     " VALUES (?, 3, '盒', NULLIF(?, '')::numeric, ?::numeric)"),
                      {number, f.at(3), f.at(2)});
        }
        for (const QString &receipt : receipts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList f = receipt.split(QLatin1Char(','));
            const QString note = QStringLiteral("T%1").arg(++serial);
            db->admin(QStringLiteral(
                          "INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, JHRQ00) VALUES (?, ?::integer, '01', ?)"),
                      {note, f.at(0), f.at(1)});
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                                     " GJJE00, LSDJ00, CXRKPC) SELECT ?, 3, YPMC00, '盒', NULLIF(?, '')::numeric,"
                                     " ?::numeric, 7.5, 75, 9, CASE WHEN ? = '1' THEN YPRKPC END"
                                     " FROM YK_YPRKMX WHERE YPNM00 = 3 LIMIT 1"),
                      {note, f.at(3), f.at(2), f.at(4)});
        }
        const QString entered =
            value(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'")).toString();
        for (const QString &note : {entered, QStringLiteral(" ")}) {
            QSqlQuery q = His().exec(QStringLiteral("SELECT l.LEAVES_ROOM, r.RESULT < 0"
                                                    " FROM YK_PLAN_ROOM_LEFT_OF_LINES('{6,3}'::integer[], ?) l"
                                                    " JOIN YK_PLAN_ROOM_OF_LINES('{6,3}'::integer[], ?) r USING (LINE)"
                                                    " WHERE LINE = 2"),
                                     {note, note});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toBool(), q.value(1).toBool());
            // The expected value applies to the entered note, which leaves its own receipts out.
            // For a new note those can count as well, so there only the agreement of the two
            // functions is checked.
            if (note == entered)
                QCOMPARE(q.value(0).toBool(), leaves);
        }
    }

    // A note's drugs are weighed against their plans from the indexes alone: no plan
    // line's page and no catalogue page is read for each drug (only the visibility map's
    // page of each scan, which the table's counts include), the session made to prefer
    // indexes as the planner does on a full store.
    void planRoomReadsNoPlanLineOrCataloguePage()
    {
        // VACUUM marks the pages as visible to all, without which even an index-only scan has to
        // look into the table. ANALYZE gives the planner current figures.
        db->admin(QStringLiteral("VACUUM ANALYZE YK_CGJHMX"));
        db->admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
        const QString drugs =
            value(QStringLiteral("SELECT array_agg(DISTINCT YPNM00)::text FROM YK_CGJHMX")).toString();
        const int drugCount = count(QStringLiteral("SELECT count(DISTINCT YPNM00) FROM YK_CGJHMX"));
        QVERIFY(drugCount >= 10);
        // Adds the table pages found in the cache to those read from disk, so the result does not
        // depend on what happened to be cached.
        const auto pagesRead = [this] {
            return value(QStringLiteral("SELECT sum(COALESCE(heap_blks_hit, 0) + COALESCE(heap_blks_read, 0))"
                                        " FROM pg_statio_user_tables WHERE relname IN ('yk_cgjhmx', 'bm_yd0000')"))
                .toLongLong();
        };
        His().exec(QStringLiteral("SET enable_seqscan = off"));
        His().exec(QStringLiteral("SET enable_bitmapscan = off"));
        // PostgreSQL hands over its counters with a delay. Forcing them out here keeps earlier
        // reads from being counted later as part of the measurement; the same call after the loop
        // brings in the reads that are to be measured.
        His().exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        const qint64 before = pagesRead();
        for (const char *function : {"YK_PLAN_ROOM_LEFT_OF_LINES", "YK_PLAN_ROOM_OF_LINES"}) {
            QSqlQuery q = His().exec(
                QStringLiteral("SELECT count(*) FROM %1(?::integer[], ' ')").arg(QLatin1String(function)), {drugs});
            QVERIFY(q.next());
            // The plan must have answered one line for each drug, or a low page count would mean
            // only that little work was done.
            QCOMPARE(q.value(0).toInt(), drugCount);
        }
        His().exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        const qint64 read = pagesRead() - before;
        His().exec(QStringLiteral("RESET enable_seqscan"));
        His().exec(QStringLiteral("RESET enable_bitmapscan"));
        // Reading a page for each drug would take at least drugCount pages in either table, so
        // staying below that number shows the drugs were answered from the indexes. The settings
        // are put back first, because a failure returns here.
        QVERIFY2(read < drugCount, qPrintable(QStringLiteral("%1 pages for %2 drugs").arg(read).arg(drugCount)));
    }

    // The accepted range is 0 to 999999999, which the largest accepted and the smallest refused
    // number mark. Negative numbers are taken like 0. Where an answer is expected it is 40
    // received less 2000 planned, -1960.
    void purchasePlanQuotaParameter_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("result"); // empty: refused with the message
        QTest::newRow("not a number") << "abc"
                                      << "";
        QTest::newRow("decimal") << "1.5"
                                 << "";
        QTest::newRow("beyond any integer") << "99999999999"
                                            << "";
        QTest::newRow("beyond the range") << "1000000000"
                                          << "";
        // the demo's audited plan: 2000 boxes of drug 3, of which its entered note takes 40
        QTest::newRow("older than the calendar") << "999999999"
                                                 << "-1960";
        QTest::newRow("zero keeps every audited plan open") << "0"
                                                            << "-1960";
        QTest::newRow("negative keeps every audited plan open") << "-5"
                                                                << "-1960";
    }
    void purchasePlanQuotaParameter()
    {
        QFETCH(QString, days);
        QFETCH(QString, result);
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('YK_YKZJJTCGD', ?, '0', '999')"),
                  {days});
        const QString sql = QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ' ')");
        // The whole report is compared, not just a part of it, so the user sees this one sentence
        // for text, decimals and numbers that are too large alike.
        if (result.isEmpty())
            QCOMPARE(errorOf(sql, {}), QStringLiteral("系统参数YK_YKZJJTCGD超过有效范围[0..999999999]!"));
        else
            QCOMPARE(QueryValue(sql), result);
    }

    // The statements over a month of the whole ledger ask each row's document kind; the
    // kind is parallel safe, so that they still read the ledger with parallel workers.
    // The planner is made to price workers at nothing, so that the demo's few rows get them.
    void aMonthOfTheLedgerIsReadWithParallelWorkers_data()
    {
        // Two statements that use the document kind in different ways: one calls the function for
        // each ledger row, the other reads a view. A function not marked parallel safe would keep
        // the planner from using workers for the whole statement that calls it.
        QTest::addColumn<QString>("sql");
        QTest::newRow("the rows' own figures by drug")
            << QStringLiteral("SELECT l.YPNM00, sum(CASE WHEN YK_LEDGER_DOCUMENT(l.JZXZ00, l.RCLXBH) = 'YK_YPRKD0'"
                              " THEN l.SLJE00 END), sum(l.FCJE00) FROM YK_YPMXZ0 l"
                              " WHERE l.JZXZ00 IN ('R','C') AND l.JZRQ00 BETWEEN '20250301' AND '20250331'"
                              " GROUP BY l.YPNM00");
        QTest::newRow("the receipt view")
            << QStringLiteral("SELECT YPNM00, sum(YGJJE0), sum(ZKJE00) FROM VW_YK_RKJZ00"
                              " WHERE JZRQ00 BETWEEN '20250301' AND '20250331' GROUP BY YPNM00");
    }
    void aMonthOfTheLedgerIsReadWithParallelWorkers()
    {
        QFETCH(QString, sql);
        const QList<QPair<QString, QString>> settings{
            {QStringLiteral("parallel_setup_cost"), QStringLiteral("0")},
            {QStringLiteral("parallel_tuple_cost"), QStringLiteral("0")},
            {QStringLiteral("min_parallel_table_scan_size"), QStringLiteral("0")},
            {QStringLiteral("min_parallel_index_scan_size"), QStringLiteral("0")},
            {QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral("2")}};
        // Names and values are pasted in because SET takes no placeholders. They come from the
        // list above and hold for this session until they are reset.
        for (const auto &[name, value] : settings)
            His().exec(QStringLiteral("SET %1 = %2").arg(name, value));
        // EXPLAIN only plans the statement and does not run it, so the test needs no ledger rows
        // in that month. Leaving the costs out keeps the text to the plan's steps.
        QSqlQuery q = His().exec(QStringLiteral("EXPLAIN (COSTS OFF) ") + sql);
        QStringList plan;
        while (q.next())
            plan << q.value(0).toString();
        // Reset before the checks, since a failing check returns and would skip it.
        for (const auto &setting : settings)
            His().exec(QStringLiteral("RESET ") + setting.first);
        const QString text = plan.join(QLatin1Char('\n'));
        // "Gather" is the step that collects from the workers and "Parallel" marks a scan shared
        // among them; both have to appear. In the catalogue, 's' stands for a function that is
        // parallel safe.
        QVERIFY2(text.contains(QLatin1String("Gather")) && text.contains(QLatin1String("Parallel")), qPrintable(text));
        // and so marked in the catalogue, where a plan of another size may not show it
        QCOMPARE(QueryValue(QStringLiteral("SELECT string_agg(proparallel::text, ',') FROM pg_proc"
                                           " WHERE proname = 'yk_ledger_document'")),
                 QStringLiteral("s"));
    }
};

// No widget is used here, so the application object without a graphical part is enough and the
// test also runs without a display.
QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting.moc"
