// Supplier-return confirmation of returns entered batch first: the screen's list and
// question, the posting by the database (stock out of the named batches, ledger rows,
// the head issued), what it refuses, two workstations at once, the price change sheet
// of a return at other prices, and the printed return note.
#include "../printing/pdfcapture.h"
#include "entryfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/supplierreturn.h"
#include "requisition/supplierreturnnote.h"
#include "requisition/yk_ypthqr.h"
#include "supplierreturnfixture.h"

#include <QApplication>

using namespace supplierreturnfixture;

// Each test enters its returns with enter(), as pairs of batch and boxes, and confirms them either
// by a click on the screen or by a direct call that hands back the error text. What came of it is
// then read from the database through f.db: the head's state, the issued rows, the ledger rows and
// the batch stock. Answers for the screen's questions have to be queued in f.prompter before the
// click that asks them. Boxes and stock units differ by the pack size, 24 for the first demo drug.
class TestYpthqr : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Null until a test calls show(); tests that confirm directly may never create it. The test
    // owns it and cleanup() deletes it.
    TfrmYK_YPTHQR *screen = nullptr;

    // Tests enter their returns before calling this, so that the new screen lists them.
    void show()
    {
        screen = new TfrmYK_YPTHQR;
        screen->show();
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // Makes the return with this number the list's current row. The column value is trimmed
    // because it may come back padded with spaces; if no row matches, the current row stays as it
    // was.
    void current(const QString &number)
    {
        for (int row = 0; row < screen->QueryDBDH->RecordCount(); ++row)
            if (screen->QueryDBDH->Value(row, QStringLiteral("YPQLDH")).toString().trimmed() == number)
                screen->QueryDBDH->SetRecNo(row);
    }

    // The confirmation as the procedure runs it on the main connection, committed.
    QString confirmDirectly(const QString &number)
    {
        // A DbError leaves the block before commit() is reached and its message becomes the
        // result, so an empty string means the return was posted and committed.
        try {
            DbTransaction t;
            // The second argument is the confirming user, who ends up in QRRBH0 of the head.
            ConfirmSupplierReturn(number, 1002);
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

    // The procedure called straight, without the head locked first.
    QString procedureDirectly(const QString &number)
    {
        try {
            DbTransaction t;
            // Going round ConfirmSupplierReturn shows which refusals the database function makes
            // by itself; for a return already confirmed the two give different texts.
            His().exec(QStringLiteral("SELECT SP_YK_YPTHQR(?,?)"), {number, 1002});
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row as well, not just once for a
    // data-driven test.
    void init() { f.start(); }
    void cleanup()
    {
        delete screen;
        // One test object serves all the tests, so without the reset a later test that never calls
        // show() would delete the same screen again.
        screen = nullptr;
        f.finish();
    }

    void confirmsTheReturnFromItsBatches()
    {
        const qint64 a = demoBatch(*f.db, 1);
        const qint64 b = demoBatch(*f.db, 6);
        const double stockA = batchStock(*f.db, a);
        const QString number = enter(*f.db, {{a, 5}, {b, 2}});
        show();
        QCOMPARE(screen->CmbDCBM->currentText(), QStringLiteral("澄岭康泰医药有限公司"));
        current(number);
        QCOMPARE(screen->QueryDBMX->RecordCount(), 2);
        // The answers are taken in the order of the questions: yes to the posting, no to the
        // printing offered after it.
        f.prompter->answer({true, false});
        screen->TBtnConfirmClick();
        QCOMPARE(f.prompter->texts().value(0),
                 QStringLiteral("以下单据号将被审核:") + number + QStringLiteral(",是否继续?"));
        QVERIFY(f.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(f.prompter->last(), QStringLiteral("是否打印?"));
        QCOMPARE(state(*f.db, number), QStringLiteral("1"));
        QCOMPARE(issuedRows(*f.db, number), 2);
        QCOMPARE(ledgerRows(*f.db, number), 2);
        // 5 boxes of 24 left the batch.
        QCOMPARE(batchStock(*f.db, a), stockA - 120);
        // SFSL00 is kept in boxes, unlike the batch stock: 5 boxes read 5.000 here and 120 units
        // there. Ordering by batch makes the joined text predictable.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(SFSL00::text, ',' ORDER BY YPQLPC) FROM YK_YPQLMX"
                                                 " WHERE YPQLDH = ?"),
                                  {number})
                     .toString(),
                 QStringLiteral("5.000,2.000"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT QRRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {number}).toInt(),
                 1002);
        // The only document of the supplier is gone, and so is the supplier.
        QCOMPARE(screen->QueryDBDH->RecordCount(), 0);
        QCOMPARE(screen->CmbDCBM->count(), 0);
    }

    void tickedDocumentsAreConfirmedTogether()
    {
        // With this value the click works on the rows whose FLAG00 is 1. The other tests leave the
        // parameter alone and tick nothing, and there the click confirms the current row.
        ParamYK_CRKDSHDJXZFS = QStringLiteral("1");
        const qint64 a = demoBatch(*f.db, 1);
        const QString first = enter(*f.db, {{a, 1}});
        const QString second = enter(*f.db, {{a, 2}});
        const QString third = enter(*f.db, {{a, 3}});
        show();
        QCOMPARE(screen->QueryDBDH->RecordCount(), 3);
        // Nothing ticked: nothing to confirm.
        screen->TBtnConfirmClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("请选择单据后再确认."));
        // Ticks the first and third returns and leaves the middle one, so that a confirmation
        // running over the whole list, or over a range of it, would show up in the state of the
        // second.
        for (int row = 0; row < 3; ++row)
            if (screen->QueryDBDH->Value(row, QStringLiteral("YPQLDH")).toString().trimmed() != second)
                screen->QueryDBDH->SetValue(row, QStringLiteral("FLAG00"), QStringLiteral("1"));
        f.prompter->answer({true, false});
        screen->TBtnConfirmClick();
        QVERIFY(f.prompter->shown(QStringLiteral("以下单据号将被审核:") + first + QLatin1Char(',') + third +
                                  QStringLiteral(",是否继续?")));
        QCOMPARE(state(*f.db, first), QStringLiteral("1"));
        QCOMPARE(state(*f.db, second), QStringLiteral("0"));
        QCOMPARE(state(*f.db, third), QStringLiteral("1"));
        // The list is read again after posting: the two confirmed returns drop out and the
        // unticked one remains.
        QCOMPARE(screen->QueryDBDH->RecordCount(), 1);
    }

    // A running stock-take or price change refuses the return; the stock-take's book
    // quantities must not move under it.
    void theStoreLock_data()
    {
        // An empty refusal marks the row in which the return is expected to go through; the test
        // derives its expected state and row count from that.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << QStringLiteral("0") << QString();
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    void theStoreLock()
    {
        QFETCH(QString, flag);
        QFETCH(QString, refusal);
        const bool posted = refusal.isEmpty();
        const QString number = enter(*f.db, {{demoBatch(*f.db, 1), 1}});
        show();
        // The flag is set only once the screen is up, so the refusal must come from a check made
        // at the click and not from one made on opening. Department 24 is the store that the demo
        // batches belong to.
        f.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        f.prompter->answer({true, false});
        screen->TBtnConfirmClick();
        QCOMPARE(state(*f.db, number), posted ? QStringLiteral("1") : QStringLiteral("0"));
        if (!posted) {
            // The screen's prompt need only contain the refusal, while the direct call below must
            // return exactly that text.
            QVERIFY2(f.prompter->last().contains(refusal), qPrintable(f.prompter->last()));
            // The database refuses it too, whoever calls it.
            QCOMPARE(confirmDirectly(number), refusal);
        }
        QCOMPARE(issuedRows(*f.db, number), posted ? 1 : 0);
        f.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
    }

    void aDeclinedQuestionPostsNothing()
    {
        const QString number = enter(*f.db, {{demoBatch(*f.db, 1), 1}});
        show();
        // A single no is enough, since nothing after the posting question may run.
        f.prompter->answer({false});
        screen->TBtnConfirmClick();
        QCOMPARE(state(*f.db, number), QStringLiteral("0"));
        QCOMPARE(issuedRows(*f.db, number), 0);
    }

    void whatTheDatabaseRefuses_data()
    {
        // Each fault is one SQL statement run with the return's number as its only parameter, so
        // it must hold exactly one placeholder.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = 0 WHERE YPQLDH = ?")
                              << QStringLiteral("阿莫西林胶囊数量为无效数据!");
        QTest::newRow("negative") << QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = -2 WHERE YPQLDH = ?")
                                  << QStringLiteral("阿莫西林胶囊数量为无效数据!");
        // One box more than the 100 the batch holds, the smallest whole-box excess.
        QTest::newRow("above the batch") << QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = 101 WHERE YPQLDH = ?")
                                         << QStringLiteral("阿莫西林胶囊库存不足无法出库");
        QTest::newRow("no batch") << QStringLiteral("UPDATE YK_YPQLMX SET RKPC00 = NULL WHERE YPQLDH = ?")
                                  << QStringLiteral("阿莫西林胶囊未选择出库批次");
        // The line stays on its own drug but points at a batch of drug 6 in the same store, so the
        // store alone cannot decide whether a batch fits.
        QTest::newRow("another drug's batch")
            << QStringLiteral("UPDATE YK_YPQLMX SET RKPC00 = (SELECT min(YPRKPC) FROM VW_YK_YPPCKC"
                              " WHERE YKBMBH = 24 AND YPNM00 = 6) WHERE YPQLDH = ?")
            << QStringLiteral("不是本药库已确认的入库批次");
        // Copies the line with 50 boxes on the same batch. Lines of 60 and 50 each fit into 100,
        // but together they make 110, so the stock check has to take the lines of one batch
        // together.
        QTest::newRow("two lines above the batch together")
            << QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                              " QLDJ00, GJDJ00, PFDJ00, KL0000, RKPC00, SCPH00)"
                              " SELECT YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, 50, QLDJ00, GJDJ00, PFDJ00,"
                              " KL0000, RKPC00, SCPH00 FROM YK_YPQLMX WHERE YPQLDH = ?")
            << QStringLiteral("阿莫西林胶囊库存不足无法出库");
    }
    void whatTheDatabaseRefuses()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const qint64 a = demoBatch(*f.db, 1);
        const double stock = batchStock(*f.db, a);
        const int sheets = f.count(QStringLiteral("YK_YPTJ00"));
        // 60 of the batch's 100 boxes; the two-line fault adds 50 more.
        const QString number = enter(*f.db, {{a, 60}});
        // Written straight into the table after enter(), so the bad line reaches the confirmation
        // without passing through the entry.
        f.db->admin(fault, {number});
        show();
        f.prompter->answer({true});
        screen->TBtnConfirmClick();
        QVERIFY2(f.prompter->last().contains(message), qPrintable(f.prompter->last()));
        QCOMPARE(state(*f.db, number), QStringLiteral("0"));
        QCOMPARE(issuedRows(*f.db, number), 0);
        QCOMPARE(ledgerRows(*f.db, number), 0);
        QCOMPARE(batchStock(*f.db, a), stock);
        // With the state, rows and stock checked above, this shows that a refusal leaves nothing
        // half posted, not even a price change sheet.
        QCOMPARE(f.count(QStringLiteral("YK_YPTJ00")), sheets);
    }

    void aBatchOfAnotherStoreIsRefused()
    {
        const qint64 other = otherStoreBatch(*f.db, 1);
        const QString number = enter(*f.db, {{other, 5}});
        QCOMPARE(confirmDirectly(number),
                 QStringLiteral("药品\"阿莫西林胶囊\"的出库批次%1不是本药库已确认的入库批次.").arg(other));
        QCOMPARE(state(*f.db, number), QStringLiteral("0"));
        // The other store's batch starts with 50 boxes of 24, that is 1200 units, and must still
        // hold them.
        QCOMPARE(batchStock(*f.db, other), 50.0 * 24);
    }

    void aDocumentOfAnotherKindIsNoReturn()
    {
        // A requisition has a head with a number and a state just as a return has, so only its
        // kind can tell the confirmation to refuse it.
        const QString requisition = f.demoRequisition(31);
        QCOMPARE(confirmDirectly(requisition), SupplierReturnMissingText);
        // The database's own guard, should a caller not lock the head first.
        QCOMPARE(procedureDirectly(requisition), SupplierReturnMissingText);
        QCOMPARE(state(*f.db, requisition), QStringLiteral("0"));
        QCOMPARE(issuedRows(*f.db, requisition), 0);
    }

    void confirmedTwicePostsOnce()
    {
        const qint64 a = demoBatch(*f.db, 1);
        const QString number = enter(*f.db, {{a, 4}});
        QCOMPARE(confirmDirectly(number), QString());
        // ConfirmSupplierReturn reports a return that is already confirmed as missing, the same
        // answer it gives for a document of another kind.
        QCOMPARE(confirmDirectly(number), SupplierReturnMissingText);
        // The database's own guard, should a caller not lock the head first.
        QCOMPARE(procedureDirectly(number), QStringLiteral("退货单%1已经确认出库,不能重复出库.").arg(number));
        QCOMPARE(issuedRows(*f.db, number), 1);
        QCOMPARE(ledgerRows(*f.db, number), 1);
    }

    void twoWorkstationsConfirmTheSameReturn()
    {
        const qint64 a = demoBatch(*f.db, 1);
        const double stock = batchStock(*f.db, a);
        const QString number = enter(*f.db, {{a, 4}});
        show();
        std::atomic<int> stage{0};
        QString otherError;
        // The other workstation works in its own session and confirms as user 1003, while the
        // screen's user is 1002, so QRRBH0 tells afterwards which of the two posted.
        std::thread other = otherWorkstation(
            *f.db, [&number](SqlSession &s) { ConfirmSupplierReturn(number, 1003, s); }, stage, otherError);
        f.prompter->answer({true});
        screen->TBtnConfirmClick(); // waits for the other workstation, then finds the return confirmed
        // The thread refers to locals of this test, so it must end before they are read or go out
        // of scope. Keep checks out of the stretch between its start and this join: a failing one
        // returns from the test, and destroying a std::thread that is still joinable terminates
        // the program.
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY(!f.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(f.prompter->last(), SupplierReturnMissingText);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT QRRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {number}).toInt(),
                 1003);
        QCOMPARE(issuedRows(*f.db, number), 1);
        // 4 boxes of 24 are 96 units; a double posting would have taken 192.
        QCOMPARE(batchStock(*f.db, a), stock - 96);
    }

    void twoWorkstationsReturnFromOneBatch()
    {
        // Each return alone fits the batch's 100 boxes, both together do not.
        const qint64 a = demoBatch(*f.db, 1);
        const double stock = batchStock(*f.db, a);
        const QString mine = enter(*f.db, {{a, 60}});
        const QString theirs = enter(*f.db, {{a, 60}});
        show();
        // Two returns are listed here, and the click must go to this one and not to the one the
        // other workstation is confirming.
        current(mine);
        std::atomic<int> stage{0};
        QString otherError;
        // The two sides confirm different documents, so a lock on the head would not keep them
        // apart; they meet only at the batch. Once the other has taken 60 boxes, 40 are left for a
        // return of 60.
        std::thread other = otherWorkstation(
            *f.db, [&theirs](SqlSession &s) { ConfirmSupplierReturn(theirs, 1003, s); }, stage, otherError);
        f.prompter->answer({true});
        screen->TBtnConfirmClick(); // waits for the batch, then finds too little left
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(f.prompter->last(), QStringLiteral("阿莫西林胶囊库存不足无法出库"));
        QCOMPARE(state(*f.db, theirs), QStringLiteral("1"));
        QCOMPARE(state(*f.db, mine), QStringLiteral("0"));
        QCOMPARE(batchStock(*f.db, a), stock - 60 * 24);
    }

    void aReturnAtOtherPricesWritesAPriceChangeSheet_data()
    {
        // The change is the SET part of an UPDATE on the return's lines; empty means the prices
        // stay those of the batch and no sheet is expected.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("the batch's prices") << QString() << false;
        QTest::newRow("another retail price") << QStringLiteral("QLDJ00 = QLDJ00 + 1") << true;
        QTest::newRow("another purchase price") << QStringLiteral("GJDJ00 = GJDJ00 - 0.5") << true;
    }
    void aReturnAtOtherPricesWritesAPriceChangeSheet()
    {
        QFETCH(QString, change);
        QFETCH(bool, sheet);
        const QString number = enter(*f.db, {{demoBatch(*f.db, 1), 2}, {demoBatch(*f.db, 6), 1}});
        // Only the line of drug 1 is altered. The line of drug 6 keeps its batch's prices and so
        // must be absent from the sheet's details.
        if (!change.isEmpty())
            f.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET ") + change +
                            QStringLiteral(" WHERE YPQLDH = ? AND YPNM00 = 1"),
                        {number});
        QCOMPARE(confirmDirectly(number), QString());
        // The result is the sheet's number, or empty when the confirmation wrote none.
        const QString found = ReturnPriceChangeSheet(number);
        QCOMPARE(!found.isEmpty(), sheet);
        if (sheet) {
            QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(YPNM00::text, ',') FROM YK_YPTJMX"
                                                     " WHERE YPTJPC = ?"),
                                      {found})
                         .toString(),
                     QStringLiteral("1"));
            // The confirmation hands the sheet to the price change note.
            QStringList printed;
            // Stands in for the real print and records its arguments. The screen is given only the
            // return's number, so it has to find the sheet itself before it calls this route.
            SupplierReturnScreenRoutes().PrintPriceChange = [&](const QString &s, const QString &dept, const QString &,
                                                                int flag) {
                printed << s + QLatin1Char('/') + dept + QLatin1Char('/') + QString::number(flag);
            };
            show();
            screen->PrintReturnPriceChange(number);
            // The routes are shared by the whole program and the lambda holds a reference to the
            // local list, so it must be taken out before that list goes out of scope.
            SupplierReturnScreenRoutes() = SupplierReturnRoutes();
            QCOMPARE(printed, QStringList{found + QStringLiteral("/24/0")});
        }
    }

    void theReturnNotePrintsTheIssuedBatches()
    {
        const QString number = enter(*f.db, {{demoBatch(*f.db, 1), 5}, {demoBatch(*f.db, 6), 2}});
        // The discount is set on the head before the confirmation; the note must show it in a row
        // of its own and take it off the purchase total.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET ZKJE00 = 3 WHERE YPQLDH = ?"), {number});
        QCOMPARE(confirmDirectly(number), QString());
        PdfCapture pdf;
        // The second argument is 0 for a first print and 1 for a reprint, which adds 补打 to the
        // title.
        PrintSupplierReturn(number, 0, 6);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库退货单")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("补打")));
        QVERIFY(text.contains(QStringLiteral("供货单位:澄岭康泰医药有限公司")));
        QVERIFY(text.contains(QStringLiteral("№") + number));
        const QStringList rows = SqueezedLines(pdf.lastText());
        // 5 boxes at 8.50 purchase (discount rate 1) and 9.78 retail, the invoice first.
        const QString amoxicillin = rows.filter(QStringLiteral("阿莫西林胶囊")).value(0);
        // Squeezing runs the columns together: 5, 8.5, 1 and 42.5 become 58.5142.5, and 9.78,
        // 48.90 and 6.40 become 9.7848.906.40. The last is the difference, 48.90 - 42.50.
        QVERIFY2(amoxicillin.startsWith(QStringLiteral("FP9001")) &&
                     amoxicillin.contains(QStringLiteral("58.5142.5")) &&
                     amoxicillin.contains(QStringLiteral("9.7848.906.40")),
                 qPrintable(amoxicillin));
        // The note has a fixed number of rows, and those without a batch are filled with dashes;
        // two batches therefore leave two fewer dashed rows than the parameter gives.
        QCOMPARE(int(text.count(QStringLiteral("---"))), ParamYK_RCKTJDDYHS - 2);
        // The discount row, and the totals: purchase 42.50 + 30.60 - 3, retail 48.90 + 35.20,
        // difference 6.40 + 4.60 + 3 with the discount in the price.
        QVERIFY2(rows.filter(QStringLiteral("折扣金额")).value(0).contains(QStringLiteral("3.00")), qPrintable(text));
        const QString total = rows.filter(QStringLiteral("合计")).value(0);
        QVERIFY2(total.contains(QStringLiteral("70.10")) && total.contains(QStringLiteral("84.10")) &&
                     total.contains(QStringLiteral("14.00")),
                 qPrintable(total));
        QVERIFY(text.contains(QStringLiteral("仓管员:王库管")));

        PrintSupplierReturn(number, 1, 6);
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("中心药库退货单(补打)")));
    }

    void aNoteWithoutIssuedBatchesPrintsItsFrame()
    {
        // The return is entered but never confirmed, so it has lines but no issued batches. The
        // note takes its rows from the issue, hence all of them are dashed, while the supplier
        // still comes from the head.
        const QString number = enter(*f.db, {{demoBatch(*f.db, 1), 5}});
        PdfCapture pdf;
        PrintSupplierReturn(number, 0, 6);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY(text.contains(QStringLiteral("供货单位:澄岭康泰医药有限公司")));
        QCOMPARE(int(text.count(QStringLiteral("---"))), ParamYK_RCKTJDDYHS);
        QVERIFY(text.contains(QStringLiteral("合计")));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestYpthqr)
#include "tst_ypthqr.moc"
