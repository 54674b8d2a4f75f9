// The confirmation screens of transfers, losses and supplier returns as the store
// keeper uses them: the entered documents, the batches each line is taken from,
// confirming one (stock and ledger posted by the database, the note printed), the
// refusals before posting, a document confirmed elsewhere meanwhile, and a failing
// posting that keeps nothing and goes no further.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "outboundfixture.h"
#include "requisition/outboundconfirm.h"
#include "requisition/yk_dbckqr.h"
#include "requisition/yk_ypbsqr.h"
#include "requisition/yk_ypthckqr.h"
#include "requisitionfixture.h"

#include <QPointer>
#include <QToolButton>

using outboundfixture::Line;

// Drives the three confirmation screens against a real test database and compares what the
// prompter, the print routes and the tables hold afterwards. A test enters a document, opens the
// screen of its family, queues the answers to the coming questions, clicks, and then reads the
// request head, the ledger and the stock with SQL. Documents have to be entered before the screen
// opens and answers queued before the click. The print routes are process-wide, so init points
// them at a list of this object and cleanup puts them back. Data rows run the same test for
// several families.
class TestOutboundConfirm : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // A guarded pointer, because the loss screen deletes itself once nothing is left to confirm.
    // It then reads as null instead of dangling, which the tests check and cleanup relies on.
    QPointer<TOutboundConfirm> form;
    // What the print routes were called with, one entry per call in call order. An empty list
    // means that nothing was printed.
    QStringList printed;

    // Creates the family's screen and runs its show handler. The earlier pointer is overwritten
    // without a delete, so a test calls this once, after entering its documents.
    void openScreen(OutboundFamily family)
    {
        switch (family) {
        case OutboundFamily::Transfer:
            form = new TfrmYK_DBCKQR;
            break;
        case OutboundFamily::Loss:
            form = new TfrmYK_YPBSQR;
            break;
        case OutboundFamily::SupplierReturn:
            form = new TfrmYK_YPTHCKQR;
            break;
        }
        // The handler is called directly, so the lists are filled as soon as openScreen returns,
        // without waiting for a window to appear.
        form->FormShow();
    }
    // Each line is a drug and a quantity, so {{1, 5}, {9, 4}} asks for 5 of drug 1 and 4 of drug
    // 9. The result is the document number that the other helpers take.
    QString enter(OutboundFamily family, const QList<Line> &lines)
    {
        return outboundfixture::enter(*fx.db, family, lines);
    }
    // '0' while the document is open, '1' once it is confirmed.
    QString state(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no});
    }
    // The JZXZ00 = 'C' filter keeps to the issue side of the ledger, as a number alone does not
    // tell an issue from a receipt.
    int issueRows(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no});
    }
    // A transfer has no question of its own, hence the empty string; callers leave it out of the
    // expected texts.
    static QString question(OutboundFamily family)
    {
        return family == OutboundFamily::Loss             ? QStringLiteral("该报损单将确认出库,是否继续?")
               : family == OutboundFamily::SupplierReturn ? QStringLiteral("该退货单将确认出库,是否继续?")
                                                          : QString();
    }
    // Yes to the family's question before the confirmation, then the given answers.
    void answer(OutboundFamily family, QList<bool> answers)
    {
        // Answers are queued in the order the questions come. An extra yes for a transfer would be
        // taken by its print question, so it is added for the other two families only.
        if (family != OutboundFamily::Transfer)
            answers.prepend(true);
        fx.prompter->answers.append(answers);
    }
    // Shared by the _data functions whose tests differ by family alone. The column name must stay
    // "family", because QFETCH looks it up by that name.
    static void families()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::newRow("transfer") << OutboundFamily::Transfer;
        QTest::newRow("loss") << OutboundFamily::Loss;
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // the store starts without the demo's open documents
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH IN (SELECT YPQLDH FROM YK_YPQLD0"
                                    " WHERE QLZT00 = '0')"));
        // The heads go after their lines, because the statement above finds the lines through the
        // heads that are still open.
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE QLZT00 = '0'"));
        printed.clear();
        // A reference to the shared routes, so the assignments below take effect for every screen
        // opened afterwards. The lambdas capture this test object and must not outlive it.
        OutboundRoutes &r = OutboundScreenRoutes();
        r.PrintTransfer = [this](const QString &no, bool reprint) {
            // The bool is formatted as a number, so a first print ends in 0 and a reprint in 1.
            printed << QStringLiteral("transfer %1 %2").arg(no).arg(reprint);
        };
        r.PrintLossNote = [this](const QString &no, bool reprint) {
            printed << QStringLiteral("loss %1 %2").arg(no).arg(reprint);
        };
        r.PrintSupplierReturn = [this](const QString &no, int flag, int slot) {
            printed << QStringLiteral("return %1 %2 %3").arg(no).arg(flag).arg(slot);
        };
        r.PrintReturnSummary = [this](const QString &quoted) { printed << QStringLiteral("summary ") + quoted; };
    }
    void cleanup()
    {
        // Deleting a null QPointer does nothing, which covers the loss screen that has already
        // gone. The screen is deleted while its routes and the database still exist.
        delete form;
        // Drops the lambdas that refer to this object and its list.
        ResetOutboundScreenRoutes();
        // The option is a global and outlives the test. Left at 'Y', it would make the next
        // transfer print without the question that other tests expect.
        UserYK_SFDYCKD = QStringLiteral("N");
        fx.tearDown();
    }

    // The print column is a pattern whose %1 takes the document number, which is known only after
    // the document has been entered. What follows it are the remaining arguments of the print
    // route.
    void confirmingIssuesTheDocumentAndPrintsIt_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<QString>("print");
        QTest::newRow("transfer") << OutboundFamily::Transfer << QStringLiteral("transfer %1 0");
        QTest::newRow("loss") << OutboundFamily::Loss << QStringLiteral("loss %1 0");
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn << QStringLiteral("return %1 0 6");
    }
    // Follows one confirmation from the proposed batches to the emptied screen.
    void confirmingIssuesTheDocumentAndPrintsIt()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(QString, print);
        const QString no = enter(family, {{1, 5}, {9, 4}});
        openScreen(family);
        QCOMPARE(form->CurrentNumber(), no);
        QCOMPARE(form->QueryDBMX->RecordCount(), 2);
        // The document has two lines but the batch grid shows one row, since it holds the batches
        // of the current line and not of the whole document.
        QCOMPARE(form->QueryPCKC->RecordCount(), 1);
        QCOMPARE(form->QueryPCKC->Value(0, QStringLiteral("PCLYSL")).toDouble(), 5.0);
        // The remaining stock shown beside the batch: 100 held less the 5 proposed gives 95,
        // before anything is posted.
        QCOMPARE(form->QueryPCKC->Value(0, QStringLiteral("C_SYKC00")).toDouble(), 95.0);

        answer(family, {true});
        form->TBtnConfirmClick();
        QStringList texts{ConfirmedText, QStringLiteral("是否打印?")};
        if (family != OutboundFamily::Transfer)
            texts.prepend(question(family));
        // Compares the whole sequence, so a missing, additional or reordered prompt fails as well:
        // the family's question if it has one, the success message, then the print question.
        QCOMPARE(fx.prompter->texts(), texts);
        QCOMPARE(printed, QStringList{print.arg(no)});
        QCOMPARE(state(no), QStringLiteral("1"));
        // One ledger row for each of the two lines, as each is taken from a single batch.
        QCOMPARE(issueRows(no), 2);
        QCOMPARE(fx.storeStock(1), 95.0);
        // 4711 is the session number the screen works under here. Its batch choices must be gone
        // once they have been posted.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
        if (family == OutboundFamily::Loss) {
            // nothing is left to confirm: the loss screen goes
            QTRY_VERIFY(form.isNull());
        } else {
            // its destination had no other document: it leaves the list
            QCOMPARE(form->CmbDCBM->count(), 0);
            QVERIFY(form->QueryDBDH->IsEmpty());
        }
    }

    // Printing at once or after the question, by the user's option of the family.
    void theUsersPrintOption_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<QString>("issueOption");
        QTest::addColumn<QString>("receiptOption");
        QTest::addColumn<bool>("asked");
        // A transfer follows the issue option and a supplier return the receipt option, while a
        // loss asks whatever the two say. The third row shows that the issue option has no effect
        // on a return.
        QTest::newRow("transfer, issue option") << OutboundFamily::Transfer << "Y"
                                                << "N" << false;
        QTest::newRow("return, receipt option") << OutboundFamily::SupplierReturn << "N"
                                                << "Y" << false;
        QTest::newRow("return, issue option only") << OutboundFamily::SupplierReturn << "Y"
                                                   << "N" << true;
        QTest::newRow("loss has no option") << OutboundFamily::Loss << "Y"
                                            << "Y" << true;
    }
    void theUsersPrintOption()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(QString, issueOption);
        QFETCH(QString, receiptOption);
        QFETCH(bool, asked);
        enter(family, {{1, 5}});
        openScreen(family);
        // The options are set after the screen has opened, so the test also shows that they are
        // read at the confirmation and not kept from the opening.
        UserYK_SFDYCKD = issueOption;
        UserYK_SFDYRKD = receiptOption;
        answer(family, {true});
        form->TBtnConfirmClick();
        // The two prompts exclude each other: either the user is asked whether to print, or is
        // told to get the printer ready. In both cases exactly one print follows.
        QCOMPARE(fx.prompter->shown(QStringLiteral("是否打印?")), asked);
        QCOMPARE(fx.prompter->shown(QStringLiteral("请准备好打印机与打印纸.")), !asked);
        QCOMPARE(printed.size(), 1);
    }

    // The batch holds 100, so 101 is the first whole quantity above it and -1 the first below
    // zero. A loss words its refusals differently from a transfer or a return.
    void aBatchQuantityOutsideTheStockIsRefused_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<double>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("transfer, negative") << OutboundFamily::Transfer << -1.0 << QStringLiteral("领用数量不能为负!");
        QTest::newRow("transfer, above the stock")
            << OutboundFamily::Transfer << 101.0 << QStringLiteral("领用数量不能超过现有库存!");
        QTest::newRow("loss, negative") << OutboundFamily::Loss << -1.0 << QStringLiteral("报损数量不能为负!");
        QTest::newRow("loss, above the stock")
            << OutboundFamily::Loss << 101.0 << QStringLiteral("报损数量不能超过现有库存!");
        QTest::newRow("return, negative")
            << OutboundFamily::SupplierReturn << -1.0 << QStringLiteral("领用数量不能为负!");
    }
    // The same bad quantity has to be refused twice: by the apply button and by the confirmation.
    void aBatchQuantityOutsideTheStockIsRefused()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(double, taken);
        QFETCH(QString, message);
        const QString no = enter(family, {{1, 5}});
        openScreen(family);
        // This changes the value in the grid's query only. It reaches the choice table when the
        // screen applies it, and the last check shows that it never did.
        form->QueryPCKC->SetValue(0, QStringLiteral("PCLYSL"), taken);
        form->SpeedButton1Click();
        QCOMPARE(fx.prompter->last(), message);
        // No print answer is queued because the refusal comes first. A loss or return still needs
        // the yes to its own question.
        answer(family, {});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(state(no), QStringLiteral("0"));
        // The stored choice is still the 5 proposed when the screen opened, so the refused
        // quantity was not written.
        QCOMPARE(fx.number(QStringLiteral("SELECT PCLYSL FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {no}), 5.0);
    }

    // A loss line reported as 10: its batches may give 6 and 4, not 6 and 5.
    void theLossBatchesGiveNoMoreThanWasReported()
    {
        // Gives drug 1 a second batch of 50, so that the loss line can be split over two rows.
        requisitionfixture::receiveLaterBatches(*fx.db, {{1, 50}});
        const QString no = enter(OutboundFamily::Loss, {{1, 10}});
        openScreen(OutboundFamily::Loss);
        QCOMPARE(form->QueryPCKC->RecordCount(), 2);
        form->QueryPCKC->SetValue(0, QStringLiteral("PCLYSL"), 6);
        form->QueryPCKC->SetValue(1, QStringLiteral("PCLYSL"), 5);
        // 6 and 5 make 11, above the 10 reported, although each row alone is well within its
        // batch.
        form->SpeedButton1Click();
        QCOMPARE(fx.prompter->last(), QStringLiteral("审批数量不能超过报损数量!"));
        // The total is still the 10 of the proposal, so neither of the two typed rows was stored.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {no}), 10.0);
        form->QueryPCKC->SetValue(1, QStringLiteral("PCLYSL"), 4);
        form->SpeedButton1Click();
        // Applying 6 and 4 writes their sum to the document line as its issued quantity, and the
        // next check finds the same 10 in the line grid.
        QCOMPARE(fx.number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), 10.0);
        QCOMPARE(form->QueryDBMX->Value(0, QStringLiteral("SFSL00")).toDouble(), 10.0);
    }

    // A line whose drug has no stock batch: a transfer or return stops, a loss goes on.
    void aLineWithoutABatch_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("transfer") << OutboundFamily::Transfer << true;
        QTest::newRow("loss") << OutboundFamily::Loss << false;
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn << true;
    }
    void aLineWithoutABatch()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(bool, stopped);
        // The count helper serves here to read a single integer: the lowest drug number without a
        // receipt batch that still has stock. It is a drug number, not a count.
        const int drug = fx.count(QStringLiteral("SELECT min(d.YPNM00) FROM BM_YD0000 d WHERE NOT EXISTS"
                                                 " (SELECT 1 FROM YK_YPRKMX m WHERE m.YPNM00 = d.YPNM00"
                                                 " AND m.PCKCSL > 0)"));
        // Stops the test if the demo data has no such drug, as the document would then be entered
        // for a drug that does not exist.
        QVERIFY(drug > 0);
        const QString no = enter(family, {{drug, 2}});
        openScreen(family);
        // The no is for the print question, which only the loss reaches; the other two families
        // stop before it.
        answer(family, {false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->shown(QStringLiteral("该药品没有入库批号,不能进行出库操作.")), stopped);
        // The loss becomes confirmed although it posts no ledger row, as there is no batch to take
        // the drug from.
        QCOMPARE(state(no), stopped ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(issueRows(no), 0);
    }

    // The line grid cannot be typed into: a line's issued quantity is what its batch
    // rows take, and a quantity the screen once showed does not outlive a later edit of
    // the document (5 raised to 7 after the screen showed and applied it).
    void anIssuedQuantityFollowsTheAskedOne_data() { families(); }
    void anIssuedQuantityFollowsTheAskedOne()
    {
        QFETCH(OutboundFamily, family);
        const QString no = enter(family, {{1, 5}});
        openScreen(family);
        QCOMPARE(form->QueryDBMX->Value(0, QStringLiteral("SFSL00")).toDouble(), 5.0);
        // Applies the 5 first, so that an issued quantity is really stored on the line before the
        // document is edited. Without this the test would not show that the stored value gives
        // way.
        form->SpeedButton1Click();
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = 7 WHERE YPQLDH = ?"), {no});
        form->TBtnRefreshClick();
        // The refresh has to propose the batches again for the new quantity, as the 5 from the
        // first display would otherwise be issued.
        QCOMPARE(form->QueryDBMX->Value(0, QStringLiteral("SFSL00")).toDouble(), 7.0);
        answer(family, {false});
        form->TBtnConfirmClick();
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(fx.number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), 7.0);
        // 100 less the 7 now asked for; 95 would mean that the old quantity was posted.
        QCOMPARE(fx.storeStock(1), 93.0);
    }

    void theStoreLockStopsTheConfirmation_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    void theStoreLockStopsTheConfirmation()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = enter(OutboundFamily::Transfer, {{1, 5}});
        openScreen(OutboundFamily::Transfer);
        // The flag is set after the screen has opened, so it must be read again at the
        // confirmation. 24 is the store that the documents are issued from.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        // No answers are queued, since a transfer has no question before the confirmation and the
        // refusal comes before the print question.
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issueRows(no), 0);
    }

    // Another workstation confirmed the document meanwhile: the system's message, nothing
    // posted twice, no success and no print.
    void aDocumentConfirmedElsewhereIsNotIssuedAgain_data() { families(); }
    void aDocumentConfirmedElsewhereIsNotIssuedAgain()
    {
        QFETCH(OutboundFamily, family);
        const QString no = enter(family, {{1, 5}});
        openScreen(family);
        {
            // Stands in for the other workstation: session 77 makes its own choice and confirms as
            // user 1003. The choice must come first, because the confirmation issues what that
            // session has chosen. The transaction is committed and closed before the screen goes
            // on.
            DbTransaction t;
            ChooseOutboundBatches(outboundfixture::issueOf(family), 77, 24, no, His());
            ConfirmOutbound(outboundfixture::issueOf(family), no, 77, 1003, His());
            t.commit();
        }
        // The yes to printing is queued on purpose: if the screen carried on after the refusal, a
        // print would show up in the list.
        answer(family, {true});
        form->TBtnConfirmClick();
        QVERIFY(!fx.prompter->shown(ConfirmedText));
        QVERIFY(fx.prompter->shown(QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(no)));
        QCOMPARE(issueRows(no), 1);
        // 95 and not 90, so the 5 left the stock once.
        QCOMPARE(fx.storeStock(1), 95.0);
        QVERIFY(printed.isEmpty());
    }

    // A posting that fails half-way shows the database's error, never the success, prints
    // nothing and keeps the document listed with the books as they were.
    void aFailingPostingGoesNoFurther_data() { families(); }
    void aFailingPostingGoesNoFurther()
    {
        QFETCH(OutboundFamily, family);
        const QString no = enter(family, {{1, 5}, {9, 4}});
        // The trigger function refuses drug 9 only and lets other rows through by returning NEW.
        // The line of drug 1 can therefore be posted, and its effect has to be undone with the
        // rest.
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                    " $$ BEGIN IF NEW.YPNM00 = 9 THEN RAISE EXCEPTION '账页写入失败'; END IF;"
                                    " RETURN NEW; END $$"));
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse BEFORE INSERT ON YK_YPMXZ0"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse()"));
        // Opened with the trigger already in place: opening and choosing write no ledger rows, so
        // the fault first shows at the confirmation.
        openScreen(family);
        answer(family, {true});
        form->TBtnConfirmClick();
        QVERIFY(!fx.prompter->shown(ConfirmedText));
        QVERIFY(!fx.prompter->shown(QStringLiteral("是否打印?")));
        QCOMPARE(fx.prompter->records.last().caption, QStringLiteral("错误"));
        // Looks for the text within the message, so that anything the database or the screen puts
        // around it does not matter.
        QVERIFY2(fx.prompter->last().contains(QStringLiteral("账页写入失败")), qPrintable(fx.prompter->last()));
        QVERIFY(printed.isEmpty());
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issueRows(no), 0);
        // Drug 1 is back at its full 100, although its own line had nothing wrong with it.
        QCOMPARE(fx.storeStock(1), 100.0);
        QVERIFY(!form.isNull());
        QCOMPARE(form->CurrentNumber(), no);
    }

    // With the price open to change, a returned batch goes back at the price chosen.
    void aReturnAtTheChosenPurchasePrice()
    {
        // Set before the screen opens, because the price column is checked for being editable
        // right after the opening.
        fx.setParam(QStringLiteral("YK_THDQRSFYXXGGJJ"), QStringLiteral("Y"));
        const QString no = enter(OutboundFamily::SupplierReturn, {{1, 4}});
        openScreen(OutboundFamily::SupplierReturn);
        const int price = FindColumnIndex(form->DBGridEhPCKC, QStringLiteral("GJDJ00"));
        QVERIFY(!form->DBGridEhPCKC->column(price).ReadOnly);
        // Given as text, the way a typed cell arrives.
        form->QueryPCKC->SetValue(0, QStringLiteral("GJDJ00"), QStringLiteral("1.25"));
        answer(OutboundFamily::SupplierReturn, {false});
        form->TBtnConfirmClick();
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(fx.number(QStringLiteral("SELECT GJDJ00 FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 1.25);
        // The ledger amount follows the chosen price: 4 returned at 1.25 make 5.00.
        QCOMPARE(fx.number(QStringLiteral("SELECT GJFCJE FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no}),
                 5.0);
    }

    // The summary route receives one string with the selected numbers, each in single quotes and
    // separated by commas, in the order they were entered.
    void theReturnSummaryOfTheSelectedReturns()
    {
        const QString a = enter(OutboundFamily::SupplierReturn, {{1, 4}});
        const QString b = enter(OutboundFamily::SupplierReturn, {{9, 4}});
        openScreen(OutboundFamily::SupplierReturn);
        // Checked before use so that a missing button ends the test with a plain failure.
        QVERIFY(form->TBtnHZDY);
        form->DBGridEhDBDH->selectAll();
        form->TBtnHZDYClick();
        QCOMPARE(printed, QStringList{QStringLiteral("summary '%1','%2'").arg(a, b)});
    }

    void closingDropsTheSessionsChoice_data() { families(); }
    // Opening the screen already stores a batch choice for its session, one row for the single
    // line here. Closing without confirming has to remove it, or the rows would stay behind in the
    // shared table.
    void closingDropsTheSessionsChoice()
    {
        QFETCH(OutboundFamily, family);
        enter(family, {{1, 5}});
        openScreen(family);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 1);
        form->close();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
    }
};

// QTEST_MAIN runs the private slots, with init and cleanup around each data row. The class is
// declared in a .cpp file, so the moc output has to be included below for Q_OBJECT to link.
QTEST_MAIN(TestOutboundConfirm)
#include "tst_outboundconfirm.moc"
