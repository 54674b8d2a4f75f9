// Issuing and auditing transfers, losses and supplier returns in the database: a
// document confirmed at two workstations is issued once, two workstations' choices
// never take more than a batch holds, a refused or failing document leaves nothing,
// and the audit stamps the document's own ledger rows only. After every test the
// stock per batch and per drug must equal the ledger.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/transaction.h"
#include "outboundfixture.h"
#include "requisition/outboundissue.h"

#include <QTest>

using outboundfixture::Line;

// Calls the choosing, confirming and auditing routines without a screen, each in its own
// transaction, and checks the tables afterwards. A test enters a document, lets a numbered session
// choose batches, and confirms under the same session number, since the choice rows link the two
// steps. The confirm and audit helpers turn a database error into a returned message, so that a
// refusal can be compared like a value. Sessions 51 and 52 stand for work on this connection,
// while 77 belongs to a second connection on its own thread.
class TestOutboundIssue : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    // The optional number lets a test fix the document's number itself, which it needs in order to
    // make it equal to that of a receipt.
    QString enter(OutboundFamily family, const QList<Line> &lines, const QString &no = QString())
    {
        return outboundfixture::enter(*fx.db, family, lines, no);
    }
    // The choice is committed on its own, so it survives a confirmation that is rolled back later.
    // An error is not caught here: choosing is expected to succeed in these tests.
    void choose(OutboundFamily family, const QString &no, qint64 session)
    {
        DbTransaction t;
        ChooseOutboundBatches(outboundfixture::issueOf(family), session, 24, no, His());
        t.commit();
    }
    // Returns an empty string on success and the database's message on refusal. When
    // ConfirmOutbound throws, the commit is skipped and the transaction object is destroyed before
    // the handler runs, so the checks that follow see what the rollback left. User 1002 is the one
    // recorded as confirming.
    QString confirm(OutboundFamily family, const QString &no, qint64 session)
    {
        try {
            DbTransaction t;
            ConfirmOutbound(outboundfixture::issueOf(family), no, session, 1002, His());
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    // Works like confirm, with a fixed user, date and time so that the stamps can be compared
    // exactly. The list of skipped documents that AuditOutbound returns is dropped here.
    QString audit(OutboundFamily family, const QStringList &numbers)
    {
        try {
            DbTransaction t;
            AuditOutbound(outboundfixture::issueOf(family), numbers, 1002,
                          {QStringLiteral("20240301"), QStringLiteral("10:00:00")}, His());
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    QString state(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no});
    }
    // Counts the issue detail, one row per batch taken, whereas issueRows counts what reached the
    // ledger. A refused document must have neither.
    int issuedBatches(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no});
    }
    // Limited to JZXZ00 = 'C', since a receipt with the same number has ledger rows of its own.
    int issueRows(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no});
    }
    // The rows for tests that treat the three families alike; QFETCH finds the column by the name
    // "family".
    static void families()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::newRow("transfer") << OutboundFamily::Transfer;
        QTest::newRow("loss") << OutboundFamily::Loss;
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn;
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        // Ends a transaction that a failed test may have left open, so that tearDown does not work
        // inside it.
        RollbackQuietly();
        fx.tearDown();
    }

    // The second workstation waits for the first one's head lock, then finds the
    // document issued and gets the system's message; stock and ledger move once.
    void aDocumentConfirmedAtTwoWorkstationsIsIssuedOnce_data() { families(); }
    // Both sessions hold a valid choice for the same document, so only the check made under the
    // head lock can keep it from being issued twice.
    void aDocumentConfirmedAtTwoWorkstationsIsIssuedOnce()
    {
        QFETCH(OutboundFamily, family);
        const QString no = enter(family, {{1, 5}, {9, 4}});
        const double stock = fx.storeStock(1);
        // Chosen and committed before the other thread starts, so this session's confirmation has
        // everything it needs except a document that is still open.
        choose(family, no, 51);
        std::atomic<int> stage{0};
        QString otherError;
        // The lambda captures locals by reference and runs on another thread with the session it
        // is handed, not the one of this thread. The thread therefore has to be joined before the
        // function returns.
        std::thread other = fx.otherWorkstation(
            [&](SqlSession &s) {
                ChooseOutboundBatches(outboundfixture::issueOf(family), 77, 24, no, s);
                ConfirmOutbound(outboundfixture::issueOf(family), no, 77, 1003, s);
            },
            stage, otherError);
        const QString mine = confirm(family, no, 51);
        // The join comes before otherError is read, because the other thread writes it.
        other.join();
        QCOMPARE(otherError, QString());
        QCOMPARE(mine, QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(no));
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(issuedBatches(no), 2);
        QCOMPARE(issueRows(no), 2);
        QCOMPARE(fx.storeStock(1), stock - 5);
        // User 1003 is the other workstation; 1002 here would mean that this thread's confirmation
        // had won.
        QCOMPARE(fx.number(QStringLiteral("SELECT QRRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}), 1003.0);
    }

    // Two workstations each choose 80 of the batch of 100 for their own document: the
    // first is issued, the second is refused with the batch's shortage and keeps nothing.
    void twoChoicesNeverTakeMoreThanTheBatchHolds_data() { families(); }
    void twoChoicesNeverTakeMoreThanTheBatchHolds()
    {
        QFETCH(OutboundFamily, family);
        const QString first = enter(family, {{1, 80}});
        const QString second = enter(family, {{1, 80}});
        choose(family, first, 51);
        choose(family, second, 52);
        // The second choice also gets its full 80, which shows that choosing reserves nothing: 160
        // are now chosen from a batch of 100.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {second}), 80.0);
        QCOMPARE(confirm(family, first, 51), QString());
        // Only 20 are left after the first issue, so the 80 that were valid when chosen no longer
        // fit. The stock has to be checked again at the posting.
        const QString refused = confirm(family, second, 52);
        QVERIFY2(refused.contains(QStringLiteral("批次库存不足")), qPrintable(refused));
        QCOMPARE(state(second), QStringLiteral("0"));
        QCOMPARE(issuedBatches(second), 0);
        QCOMPARE(fx.storeStock(1), 20.0);
        // nor can a choice row be made to take more than its batch
        try {
            DbTransaction t;
            // One more than the row's own record of the batch stock. The database itself refuses
            // this, with the message that the screen shows for the same mistake.
            ExecSql(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCLYSL = PCKCSL + 1 WHERE YPQLDH = ?"), {second});
            // Reached only if the update was accepted. QFAIL returns from the test, so the commit
            // is never made.
            QFAIL("a choice above the batch's stock was written");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("领用数量不能超过现有库存!"));
        }
    }

    // Two lines of a return on one batch: together they may not take more than it holds.
    void twoReturnLinesOnOneBatch()
    {
        const QString no = enter(OutboundFamily::SupplierReturn, {{1, 60}, {1, 60}});
        choose(OutboundFamily::SupplierReturn, no, 51);
        // The choosing already counts both lines against the batch: the first takes 60 and 40
        // remain for the second, 100 in all.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {no}), 100.0);
        // each line's row made to take 60 again, each within the batch as the row shows it
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCKCSL = 100, PCLYSL = 60 WHERE YPQLDH = ?"), {no});
        // The issued quantity of each line is set to match its changed choice row, so the lines
        // agree with their rows and the conflict left is 120 taken from a batch of 100.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = 60 WHERE YPQLDH = ?"), {no});
        const QString refused = confirm(OutboundFamily::SupplierReturn, no, 51);
        QVERIFY2(refused.contains(QStringLiteral("批次库存不足")), qPrintable(refused));
        QCOMPARE(issuedBatches(no), 0);
        // Nothing was taken, not even the 60 of one line that would have fitted alone.
        QCOMPARE(fx.storeStock(1), 100.0);
    }

    // Each row names the column to spoil and the value to put there. The loss goes to 11 against
    // 10 reported, which the batch of 100 could supply, so the refusal comes from the reported
    // quantity and not from the stock.
    void aRefusedChoiceLeavesNothing_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("loss above the reported quantity")
            << OutboundFamily::Loss << QStringLiteral("PCLYSL") << 11.0 << QStringLiteral("审批数量不能超过报损数量!");
        QTest::newRow("return at a negative price") << OutboundFamily::SupplierReturn << QStringLiteral("GJDJ00")
                                                    << -1.0 << QStringLiteral("药品\"%1\"的购进价不能为负.");
    }
    // The choice is made properly and then spoiled in the table, so the refusal has to come from
    // the confirmation and not from the choosing.
    void aRefusedChoiceLeavesNothing()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(QString, column);
        QFETCH(double, value);
        QFETCH(QString, message);
        const QString no = enter(family, {{1, 10}});
        choose(family, no, 51);
        // A column name cannot be bound as a parameter, so it is put into the text with arg, while
        // the value and the number are bound.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET %1 = ? WHERE YPQLDH = ?").arg(column), {value, no});
        const QString name = fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = 1"));
        // Only the price message has a place for the drug's name. Calling arg on a text without %1
        // would make Qt print a warning.
        QCOMPARE(confirm(family, no, 51), message.contains(QLatin1String("%1")) ? message.arg(name) : message);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedBatches(no), 0);
        QCOMPARE(fx.storeStock(1), 100.0);
    }

    // The number and session are those of a complete choice, so the family is the only thing that
    // does not fit. The refusal must leave the loss open for its own screen.
    void aDocumentOfAnotherFamilyIsNotIssuedHere()
    {
        const QString no = enter(OutboundFamily::Loss, {{1, 10}});
        choose(OutboundFamily::Loss, no, 51);
        QVERIFY(confirm(OutboundFamily::Transfer, no, 51).contains(QStringLiteral("不能在此确认")));
        QCOMPARE(state(no), QStringLiteral("0"));
    }

    // The same two flags and messages as on the screen, here without a screen that could have
    // checked them first.
    void theStoreLockIsReadInThePosting_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    // The lock is set after the choice has been committed, so a check made at choosing time would
    // miss it. The confirmation has to read the flag within its own transaction.
    void theStoreLockIsReadInThePosting()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = enter(OutboundFamily::Transfer, {{1, 5}});
        choose(OutboundFamily::Transfer, no, 51);
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        QCOMPARE(confirm(OutboundFamily::Transfer, no, 51), message);
        QCOMPARE(issuedBatches(no), 0);
    }

    // The ledger refuses the second drug after the first was posted: nothing of the
    // document remains, and the choice is still there to confirm once the fault is gone.
    void aFailureHalfWayLeavesNothing_data() { families(); }
    void aFailureHalfWayLeavesNothing()
    {
        QFETCH(OutboundFamily, family);
        const QString no = enter(family, {{1, 5}, {9, 4}});
        choose(family, no, 51);
        // Read before the failing attempt, to show afterwards that the stock is exactly as it was.
        const double stock1 = fx.storeStock(1);
        // Raises an error for drug 9 and returns NEW for other drugs, so one of the document's two
        // lines can be posted and has to be undone.
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                    " $$ BEGIN IF NEW.YPNM00 = 9 THEN RAISE EXCEPTION '账页写入失败'; END IF;"
                                    " RETURN NEW; END $$"));
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse BEFORE INSERT ON YK_YPMXZ0"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse()"));
        QVERIFY(confirm(family, no, 51).contains(QStringLiteral("账页写入失败")));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedBatches(no), 0);
        QCOMPARE(issueRows(no), 0);
        QCOMPARE(fx.storeStock(1), stock1);
        // Removing the trigger is enough to clear the fault, as the function is not called without
        // it.
        fx.db->admin(QStringLiteral("DROP TRIGGER tst_refuse ON YK_YPMXZ0"));
        // No second call of choose: the rows committed for session 51 must have outlived the
        // rollback for this to succeed.
        QCOMPARE(confirm(family, no, 51), QString());
        QCOMPARE(issueRows(no), 2);
    }

    // A receipt's ledger rows carry its number, and an issue document may have the same
    // number: the audit stamps the issue document's own rows only.
    void theAuditStampsTheDocumentsOwnRowsOnly_data() { families(); }
    void theAuditStampsTheDocumentsOwnRowsOnly()
    {
        QFETCH(OutboundFamily, family);
        const QString shared = QStringLiteral("203001000001");
        // Fixes the issue document's number so that the receipt below can be booked under the same
        // one.
        const QString no = enter(family, {{1, 5}}, shared);
        outboundfixture::receiveUnder(*fx.db, shared, 9, 10);
        // Counted before the confirmation, while the receipt alone has ledger rows under this
        // number. The guard for exactly one row keeps the later comparison from passing with
        // nothing to compare.
        const int receiptRows = fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {shared});
        QCOMPARE(receiptRows, 1);
        choose(family, no, 51);
        QCOMPARE(confirm(family, no, 51), QString());
        QCOMPARE(audit(family, {no}), QString());
        // The issue row must carry the audit mark and the exact date and time passed by the audit
        // helper.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"
                                         " AND SFSH00 = 'Y' AND SHRQ00 = '20240301' AND SHSJ00 = '10:00:00'"),
                          {no}),
                 1);
        // The receipt's row must stay unaudited and without a date, although it matches the
        // document by number.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 <> 'C'"
                                         " AND SFSH00 = 'N' AND SHRQ00 IS NULL"),
                          {shared}),
                 receiptRows);
        // In SQL, || gives null as soon as one part is null, so a missing stamp spoils the whole
        // text. The expected value is 'Y', the date, the time and user 1002 joined together.
        QCOMPARE(fx.text(QStringLiteral("SELECT SFSH00 || SHRQ00 || SHSJ00 || SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"),
                         {no}),
                 QStringLiteral("Y2024030110:00:001002"));
    }

    // Rows with the counterpart "77777" and rows audited before: a transfer or return
    // audit leaves them, a loss audit stamps every issue row of the loss.
    void whichIssueRowsTheAuditStamps_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<int>("stamped");
        // The document has three issue rows, of which one gets the counterpart 77777 and one an
        // earlier audit. A transfer or return is left with 1 row to stamp, a loss stamps all 3.
        QTest::newRow("transfer") << OutboundFamily::Transfer << 1;
        QTest::newRow("loss") << OutboundFamily::Loss << 3;
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn << 1;
    }
    void whichIssueRowsTheAuditStamps()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(int, stamped);
        // Three different drugs give three ledger rows: drug 1 and drug 9 are altered below, and
        // drug 11 stays an ordinary row for comparison.
        const QString no = enter(family, {{1, 5}, {9, 4}, {11, 3}});
        choose(family, no, 51);
        QCOMPARE(confirm(family, no, 51), QString());
        fx.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET CRBMBH = 77777 WHERE DJH000 = ? AND YPNM00 = 1"), {no});
        // The older date makes the result visible: a row that is left alone keeps 20230101, while
        // one stamped again shows 20240301 and is counted.
        fx.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = '20230101' WHERE DJH000 = ?"
                                    " AND YPNM00 = 9"),
                     {no});
        QCOMPARE(audit(family, {no}), QString());
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SHRQ00 = '20240301'"), {no}),
            stamped);
    }

    // Covers both outcomes of repeating an audit: an error if none of the given documents awaits
    // it, and a list of the skipped ones if at least one does.
    void aDocumentIsAuditedOnce()
    {
        const QString no = enter(OutboundFamily::Transfer, {{1, 5}});
        choose(OutboundFamily::Transfer, no, 51);
        QCOMPARE(confirm(OutboundFamily::Transfer, no, 51), QString());
        QCOMPARE(audit(OutboundFamily::Transfer, {no}), QString());
        QCOMPARE(audit(OutboundFamily::Transfer, {no}), QStringLiteral("出库单%1已审核,不能重复审核.").arg(no));
        // with another awaiting the audit, the audited one is skipped and named
        const QString other = enter(OutboundFamily::Transfer, {{9, 2}});
        choose(OutboundFamily::Transfer, other, 52);
        QCOMPARE(confirm(OutboundFamily::Transfer, other, 52), QString());
        {
            DbTransaction t;
            // Called directly, because the audit helper drops the returned list. The different
            // user, date and time tell this second audit from the first.
            QCOMPARE(AuditOutbound(outboundfixture::issueOf(OutboundFamily::Transfer), {no, other}, 1003,
                                   {QStringLiteral("20240302"), QStringLiteral("09:00:00")}, His()),
                     QStringList{no});
            t.commit();
        }
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(SFSH00, SHRQ00) FROM YK_YPQLD0 WHERE YPQLDH = ?"), {other}),
                 QStringLiteral("Y20240302"));
        // The skipped document keeps the date of its first audit.
        QCOMPARE(fx.text(QStringLiteral("SELECT SHRQ00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}),
                 QStringLiteral("20240301"));
    }
};

// The test class is declared in this .cpp file, so its moc output must be included after it;
// without that the Q_OBJECT parts would not link.
QTEST_MAIN(TestOutboundIssue)
#include "tst_outboundissue.moc"
