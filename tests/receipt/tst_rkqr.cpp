// The receipt confirmation screen as the store keeper uses it: the entered notes of
// a supplier, confirming one (stock and ledger posted by the database), the store
// lock, the requisition and the issue to a pharmacy the parameters ask for, the
// print that follows, and two workstations or a failing step that must leave the
// books as they were.
#include "foundation/documententry.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridfrozen.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/storelock.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "receipt/receiptconfirm.h"
#include "receipt/yk_rkqr.h"
#include "receipt/yk_yprk.h"
#include "screenfixture.h"
#include "shell/frmmain.h"
#include "shell/screenregistry.h"
#include "tst_rkqr_fixture.h"
#include "wireproxy.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

// Most tests run the same path: parameters and notes are prepared, openScreen loads them,
// chooseSupplier picks the list, the answers are queued and the confirm button is triggered. The
// checks then compare the prompts, the note's state, its ledger rows and the stock. To play a
// second workstation, or to get past the screen's own checks, a test fills a ReceiptConfirmation
// with confirmationOf and calls ConfirmReceipt itself, inside a transaction it must have opened.
class TestReceiptConfirmation : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // The form can close and destroy itself when a note is opened for editing. The QPointer then
    // turns null, which that test waits for and which keeps cleanup from deleting the form twice.
    QPointer<TfrmYK_RKQR> form;

    // FormShow loads the suppliers and their notes, so notes and parameters a test needs are set
    // up before this call. What is changed after it, such as the store lock, tests what the screen
    // reads again at the confirmation.
    TfrmYK_RKQR *openScreen()
    {
        form = new TfrmYK_RKQR;
        form->FormShow();
        return form;
    }
    // Chooses the supplier in the combo by its code.
    void chooseSupplier(int supplier)
    {
        // The position is looked up because the combo offers only suppliers with notes to confirm,
        // so it changes with the data.
        const int i = int(form->CmbGHDW->Values().indexOf(QString::number(supplier)));
        // On failure this leaves only the helper: the test is marked as failed, but its remaining
        // lines still run.
        QVERIFY2(i >= 0, "the supplier is not offered");
        form->CmbGHDW->SetItemIndex(i);
    }
    // Returns the numbers in the order of the query, so comparing with a one-element list also
    // proves that no other note is listed.
    QStringList listedNotes() const
    {
        QStringList out;
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            out << form->QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString();
        return out;
    }
    // The pharmacy chosen in "发往部门" as the look-up edit leaves a chosen row.
    void chooseDestination(int department)
    {
        form->IEdtLYBM->setText(QStringLiteral("门诊药房"));
        // The last value is the department's number, and it alone follows the parameter. The name
        // and the codes before it are fixed to the outpatient pharmacy, so a call with another
        // number would leave a row that does not agree with itself.
        form->IEdtLYBM->SelectedValues =
            QStringList{QStringLiteral("门诊药房"), QStringLiteral("0031"), QStringLiteral("MZYF"),
                        QStringLiteral("MZYF"), QString::number(department)};
    }
    // Employee 1003 differs on purpose from 1002, whom the screen records as the confirming user;
    // the note's QRRBH0 then shows which of the two confirmed it.
    ReceiptConfirmation confirmationOf(const QString &note)
    {
        ReceiptConfirmation c;
        c.RKDH00 = note;
        c.employee = 1003;
        c.store = 24;
        c.sessionSerial = 99;
        return c;
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    // The two route functions hand out shared objects that tests fill, through
    // RegisterMainScreenClasses or by replacing AskPrintCopies. They are emptied here so that the
    // next test does not call into windows or lambdas of this one.
    void cleanup()
    {
        delete form;
        ReceiptScreenRoutes() = ReceiptRoutes();
        DocumentScreenRoutes() = DocumentRoutes();
        fx.tearDown();
    }

    void listsTheEnteredNotesOfTheChosenSupplier()
    {
        const QString first = fx.enterReceipt(10101, {{1, 10}, {6, 2}});
        fx.enterReceipt(10103, {{5, 1}}, QStringLiteral("02")); // provisional: its own screen
        fx.enterReceipt(10103, {{5, 1}}, QStringLiteral("06")); // return from a department
        openScreen();
        // Supplier 10103 is missing because its two notes are of types 02 and 06, which this
        // screen leaves out.
        QCOMPARE(form->CmbGHDW->Values(), (QStringList{QStringLiteral("10101"), QStringLiteral("10102")}));
        QCOMPARE(form->CmbGHDW->currentText(), QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(listedNotes(), QStringList{first});
        QCOMPARE(form->QueryYPRKD->FieldValue(QStringLiteral("L_CGYXM")).toString(), QStringLiteral("李采购"));
        // 10 boxes at 8.50 and 2 at 15.30, nothing discounted
        QCOMPARE(form->QueryYPRKD->FieldValue(QStringLiteral("SFJE00")).toDouble(), 115.6);
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 2);
        // The retail amount less the purchase amount is the margin: 10 boxes bought at 8.50 cost
        // 85.00, so 97.80 - 85.00 = 12.80 in the line below.
        QCOMPARE(form->QueryYPRKMX->Value(0, QStringLiteral("LSJE00")).toDouble(), 97.8);
        QCOMPARE(form->QueryYPRKMX->Value(0, QStringLiteral("JXCJ00")).toDouble(), 12.8);
        QCOMPARE(form->DBGridEhYRKMX->footerText(0, FindColumnIndex(form->DBGridEhYRKMX, QStringLiteral("GJJE00"))),
                 QStringLiteral("115.60"));

        chooseSupplier(10102);
        QCOMPARE(listedNotes(), QStringList{fx.demoEnteredNote()});
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 3);
    }

    void outputPrintsTheNotesGrid()
    {
        const QString first = fx.enterReceipt(10101, {{1, 10}, {6, 2}});
        openScreen();
        // Stands in for the dialog's own event loop, which would wait for a user. It presses the
        // print button and then returns Rejected, as if the dialog had been closed afterwards.
        SetModalRunner([](QDialog *d) {
            ClickControl(d, QStringLiteral("BtnPrint"));
            return int(QDialog::Rejected);
        });
        ClickControl(form, QStringLiteral("TBtnOutput"));
        // The runner outlives the lambda's use here, so it is cleared before another dialog could
        // be answered by it.
        SetModalRunner({});
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        QVERIFY2(text.contains(first), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("药库:")));
        QVERIFY(text.contains(QStringLiteral("制表人:")));
        QVERIFY(text.contains(QStringLiteral("第1页")));
    }

    // With the separate audit switched on, a confirmation ends in state 3 and its ledger rows stay
    // unaudited; otherwise it goes straight to state 1 with audited rows.
    void confirmingPostsStockAndLedger_data()
    {
        QTest::addColumn<QString>("separateAudit");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("audited");
        QTest::newRow("audited at once") << "N"
                                         << "1"
                                         << "Y";
        QTest::newRow("waiting for the audit") << "Y"
                                               << "3"
                                               << "N";
    }
    void confirmingPostsStockAndLedger()
    {
        QFETCH(QString, separateAudit);
        QFETCH(QString, state);
        QFETCH(QString, audited);
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), separateAudit);
        const QString note = fx.demoEnteredNote();
        openScreen();
        chooseSupplier(10102);
        // Yes to the confirmation, no to printing. The success message between the two takes no
        // answer.
        fx.prompter->answer({true, false});
        form->TBtnConfirm->click();

        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该入库单将确认入库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        // concat_ws leaves out nulls, which is why the expected texts differ in length. An audited
        // note gives 1/Y/1002/1002/t, with the same person confirming and auditing; a waiting one
        // gives 3/N/1002/t because it has no auditor yet. The final t says that the confirmation
        // date is the database's today.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKZT00, SFSH00, QRRBH0, SHRBH0,"
                                        " QRRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'))"
                                        " FROM YK_YPRKD0 WHERE RKDH00 = ?"),
                         {note}),
                 state + QStringLiteral("/") + audited + (audited == QLatin1String("Y") ? "/1002/1002/t" : "/1002/t"));
        // Confirming fills the batch of each line: its current retail price starts as the note's
        // price and its stock is kept in small units. For drug 16, 20 bottles of 100 make 2000.
        // All three lines have to satisfy this.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ? AND XXLSDJ = LSDJ00"
                                         " AND PCKCSL = RKSL00 * ZHL000"),
                          {note}),
                 3);
        // 40 boxes of drug 3, 30 of 14, 20 bottles of 16
        QCOMPARE(fx.storeStock(3), 40.0);
        QCOMPARE(fx.storeStock(14), 30.0);
        QCOMPARE(fx.storeStock(16), 20.0);
        // The receipt rows of the ledger carry the same audit flag as the note, one row for each
        // of its three lines.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'R'"
                                         " AND SFSH00 = ?"),
                          {note, audited}),
                 3);
        // the supplier had this note only: it leaves the combo, the first remaining one is shown
        QCOMPARE(form->CmbGHDW->Values(), QStringList{});
        QVERIFY(form->QueryYPRKD->IsEmpty());
        QVERIFY(fx.printed->files.isEmpty());
    }

    // The network loses the answer to the confirmation's COMMIT (the server posted the
    // stock) or the COMMIT itself (it posted nothing): the screen says what the server did,
    // and the stock is posted once.
    void confirmationWhoseCommitAnswerWasLost_data()
    {
        QTest::addColumn<WireProxy::Loss>("loss");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept, its answer lost") << WireProxy::Loss::Answer << true;
        QTest::newRow("the commit lost") << WireProxy::Loss::Request << false;
    }
    void confirmationWhoseCommitAnswerWasLost()
    {
        QFETCH(WireProxy::Loss, loss);
        QFETCH(bool, kept);
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("N"));
        WireProxy proxy;
        // The main connection is reopened under its usual name through the proxy, before the
        // screen exists, so that the screen's statements pass through it too.
        OpenConnection(TfrmDB::HisName, proxy.serverName(fx.db->name()), TestDb::mainRole(), TestDb::mainPassword());
        const QString note = fx.demoEnteredNote();
        openScreen();
        chooseSupplier(10102);
        // Armed after the screen has loaded, so that the commit it catches is the one of the
        // confirmation.
        proxy.loseNextCommit(loss);
        fx.prompter->answer({true, false});
        form->TBtnConfirm->click();
        // Without this check the first row would also pass if no commit had been lost at all.
        QVERIFY(proxy.commitLost());
        const QString asked = QStringLiteral("该入库单将确认入库,是否继续?");
        if (kept) {
            QCOMPARE(fx.prompter->texts(),
                     (QStringList{asked, QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        } else {
            QCOMPARE(fx.prompter->texts(), (QStringList{asked, LostConnectionText}));
            QCOMPARE(fx.storeStock(3), 0.0);
            // Confirmed again as told, it is posted once.
            fx.prompter->clear();
            // The no meant for the print question was never used in the failed attempt. Left in
            // the queue it would be the first answer now and decline the confirmation.
            fx.prompter->answers.clear();
            fx.prompter->answer({true, false});
            form->TBtnConfirm->click();
            QCOMPARE(fx.prompter->texts(),
                     (QStringList{asked, QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        }
        // From here both rows must agree: one confirmed note, 40 boxes of drug 3 and three ledger
        // rows, not six, however many attempts were made.
        QCOMPARE(fx.text(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}), QStringLiteral("1"));
        QCOMPARE(fx.storeStock(3), 40.0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {note}), 3);
        QVERIFY(form->QueryYPRKD->IsEmpty());
    }

    // The lock column is the store's flag at the time of confirming, with 0 for an open store. An
    // empty last column means that nothing follows the question, because the user said no to it.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("issueOn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("question declined") << false << "0" << false << QString();
        QTest::newRow("stock-take") << true << "3" << false << "药库正在盘点状态,不能进行任何出入库操作.";
        QTest::newRow("price change") << true << "5" << false << "药库正在调价状态,不能进行任何出入库操作.";
        // the department is checked before the lock is read
        QTest::newRow("no department to issue to")
            << true << "3" << true << "请选择发往部门，系统将自动增加该部门药品库存！";
    }
    void refusalsChangeNothing()
    {
        QFETCH(bool, answer);
        QFETCH(QString, lock);
        QFETCH(bool, issueOn);
        QFETCH(QString, shown);
        if (issueOn)
            fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        const QString note = fx.demoEnteredNote();
        openScreen();
        chooseSupplier(10102);
        // Set after the screen has opened, so the refusal proves that the flag is read at the
        // confirmation and not just when the screen loads.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {lock});
        fx.prompter->answer({answer});
        form->TBtnConfirmClick();

        // The question comes before any of the checks, so it is expected in every row, also where
        // the confirmation is then refused.
        QStringList expected{QStringLiteral("该入库单将确认入库,是否继续?")};
        if (!shown.isEmpty())
            expected << shown;
        QCOMPARE(fx.prompter->texts(), expected);
        QCOMPARE(fx.state(note), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(note), 0);
        QCOMPARE(listedNotes(), QStringList{note});
        // Opens the store again, since the flag was set directly in the database and not by the
        // screen.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
    }

    // The month's first note and first price sheet share a number: a sheet of the note's
    // number confirmed first (on a drug of the note, the demo's 50 boxes revalued) leaves
    // the note to be confirmed as any other, 5.00 off 1 box at 15.30 and 4.5 boxes at 8.50.
    void confirmsANoteNumberedLikeAConfirmedPriceSheet()
    {
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("N"));
        // The amounts are 1 x 15.30 and 4.5 x 8.50 = 38.25, together 53.55 before the 5.00 is
        // taken off the note. The lines are later expected in the ledger at these undiscounted
        // amounts.
        const QString note = fx.enterReceipt(10101, {{6, 1}, {1, 4.5}});
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET ZKJE00 = 5.00 WHERE RKDH00 = ?"), {note});
        // the sheets' counter where the notes' stands, as on every 1st of the month
        fx.db->admin(QStringLiteral("INSERT INTO XT_DJBHJS (DJBHJM, JSQJ00, DQXH00) VALUES ('YKYPTJDH', ?, ?)"
                                    " ON CONFLICT (DJBHJM, JSQJ00) DO UPDATE SET DQXH00 = EXCLUDED.DQXH00"),
                     {note.left(6), note.right(6).toInt() - 1});
        // The counter holds the last number given out. With a note whose serial is 000005 it was
        // set to 4 for the same six-digit period, so this draw yields 5 and therefore the note's
        // own number.
        const QString sheet = fx.text(QStringLiteral("SELECT SF_YK_GETLSH('YKYPTJDH')"));
        // Everything after this rests on the two numbers being equal, so the test stops here if
        // the counter behaves otherwise.
        QCOMPARE(sheet, note);
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00)"
                                    " VALUES (?, 24, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), 1002, 'N')"),
                     {sheet});
        // The sheet moves drug 6 from its present prices to 18.15 retail and 15.96 purchase. The
        // old prices are copied from the drug's row so that they match the stock being revalued.
        fx.db->admin(
            QStringLiteral("INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000,"
                           " YLSDJ0, XLSDJ0, YPFDJ0, XPFDJ0, SFQR00) SELECT ?, YPNM00, 24, YPMC00, YPGG00,"
                           " KCDW00, K2J000, LSJ000, 18.15, GJJ000, 15.96, 'N' FROM BM_YD0000 WHERE YPNM00 = 6"),
            {sheet});
        fx.db->admin(QStringLiteral("SELECT YK_APPLY_PRICE_CHANGE(?, 1002, 24, false)"), {sheet});
        // One row of kind TJ now stands in the ledger under the shared number. Its purchase amount
        // is 50 boxes x (15.96 - 15.30) = 33.00, which is looked for again after the note has been
        // confirmed.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND RCLXBH = 'TJ'"), {sheet}),
                 1);

        openScreen();
        chooseSupplier(10101);
        QCOMPARE(listedNotes(), QStringList{note});
        fx.prompter->answer({true, false});
        form->TBtnConfirm->click();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该入库单将确认入库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        // The confirmation must tell the note's own ledger rows from the sheet's, although DJH000
        // is the same in both.
        QCOMPARE(fx.state(note), QStringLiteral("1"));
        // the note's two lines posted and audited, the sheet's row as it was
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', RCLXBH, SFSH00, GJSLJE), ';' ORDER BY MXZLSH)"
                                        " FROM YK_YPMXZ0 WHERE DJH000 = ?"),
                         {note}),
                 QStringLiteral("TJ/Y/33.00;01/Y/15.30;01/Y/38.25"));
        // 50 + 1 boxes of drug 6, 4.5 boxes of drug 1 beside the demo's 100
        QCOMPARE(fx.storeStock(6), 51.0);
        QCOMPARE(fx.storeStock(1), 104.5);
    }

    // The two parameters ask for two separate documents from one confirmation: a requisition that
    // still lacks a destination, and an issue to the chosen department that is carried out at
    // once.
    void requisitionAndIssueToAPharmacy()
    {
        fx.setParam(QStringLiteral("YK_RKQRSFSCQLD"), QStringLiteral("Y"));
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        // the store starts without the demo's open requisitions
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        // The lines were deleted first and the headers follow, so that no line is left without its
        // header. The comparison below can then name every requisition of the store.
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        const QString note = fx.demoEnteredNote();
        // the requisition is opened through the main window, in its entry screen
        TfrmMain main;
        // Makes the entry screens known by their form names, so that the confirmation can open one
        // through the main window. The main window has to exist for this and stay alive until the
        // end of the test.
        RegisterMainScreenClasses();
        openScreen();
        QVERIFY(!form->IEdtLYBM->isHidden());
        chooseSupplier(10102);
        chooseDestination(31);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();

        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该入库单将确认入库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        // a requisition without destination, entered; the issue to the pharmacy, issued
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', CKQXBH, QLZT00, CKLXBH, CZYBH0,"
                                        " (SELECT count(*) FROM YK_YPQLMX M WHERE M.YPQLDH = Q.YPQLDH)), ';'"
                                        " ORDER BY YPQLDH) FROM YK_YPQLD0 Q WHERE YKBMBH = 24")),
                 QStringLiteral("0/0/05/1002/3;31/1/05/1002/3"));
        // Besides its own state the note keeps a mark that its stock has been issued on; it turns
        // to 1 together with the issue.
        QCOMPARE(fx.text(QStringLiteral("SELECT CKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}), QStringLiteral("1"));
        // the requisition without destination waits in its entry screen, being edited
        auto *entry = qobject_cast<TfrmDocumentEntry *>(FindOpenScreen(QStringLiteral("frmYK_YPSRDSR")));
        QVERIFY(entry);
        // The entry screen opens in the same mode as a note opened for editing from this screen,
        // and with the requisition that has no department.
        QCOMPARE(entry->EditMode, 2);
        QCOMPARE(FindControl<QLineEdit>(entry, QStringLiteral("UMEdtSLDH"))->text(),
                 fx.text(QStringLiteral("SELECT YPQLDH FROM YK_YPQLD0 WHERE CKQXBH IS NULL OR CKQXBH = 0")));
        // Ends the editing before the windows are destroyed at the end of the test.
        entry->EditMode = 0;
        // the received stock went straight on: nothing left in the store, all of it in the pharmacy
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE RKDH00 = ?"), {note}), 0.0);
        QCOMPARE(fx.storeStock(3), 0.0);
        // The pharmacy counts in small units while storeStock counts packs: 20 bottles of drug 16
        // with 100 each are 2000.
        QCOMPARE(fx.number(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 31 AND YPNM00 = 16")), 2000.0);
        // One outgoing row for each of the note's three lines, booked to department 31.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE JZXZ00 = 'C' AND CRBMBH = 31")), 3);
        // the batch choice of this session was consumed
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP")), 0);
    }

    // A note issued straight on to a department: lines in part boxes (100 tablets in
    // boxes of 24), halves and one drug in two batches at two prices reach the pharmacy
    // whole, at their batches' prices, and leave the store as it was. A line of less than
    // nothing, on any kind of note, refuses the note by its first such line before
    // anything of it is posted.
    void sentStraightOnToADepartment_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("lines"); // drug:quantity:price
        QTest::addColumn<QString>("refusal");
        // Drug 1 comes in packs of 24 and drug 14 in packs of 20. So 4.167 boxes are 100.008
        // tablets and 2.5 boxes are 60, together 160.008, and half a box of drug 14 is 10.
        QTest::newRow("part boxes, halves, two prices")
            << "01" << QStringList{"1:4.167:8.50", "1:2.5:8.35", "14:0.5:8.80"} << QString();
        // The good first line does not save the note: one negative line refuses it as a whole, and
        // nothing of the first line may be posted.
        QTest::newRow("a negative half on an ordinary note")
            << "01" << QStringList{"1:2.5:8.50", "14:-0.5:8.80"}
            << QStringLiteral("药品\"布洛芬缓释胶囊\"的入库数量为-0.5,不能发往部门.");
        // Two lines are negative here. The message has to name drug 14 with -1.5, which comes
        // first on the note, and not the larger -2 of drug 1 behind it.
        QTest::newRow("negative lines on an offsetting note")
            << "10" << QStringList{"1:4.167:8.50", "14:-1.5:8.80", "1:-2:8.35"}
            << QStringLiteral("药品\"布洛芬缓释胶囊\"的入库数量为-1.5,不能发往部门.");
    }
    void sentStraightOnToADepartment()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, lines);
        QFETCH(QString, refusal);
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        QList<ReceiptLine> entered;
        for (const QString &line : lines)
            entered.append({line.section(':', 0, 0).toInt(), line.section(':', 1, 1).toDouble()});
        // Lines such as 1:4.167:8.50 are split into drug, quantity and price. The entry helper is
        // given just drug and quantity, so the prices are written into the rows afterwards.
        const QString note = fx.enterReceipt(10101, entered, type);
        // The line is found by its position in batch number order, which has to be the order in
        // which the lines were entered. Each price goes to the invoice price, the copy price and,
        // multiplied by the quantity and rounded to cents, the amount.
        for (int i = 0; i < lines.size(); ++i)
            fx.db->admin(
                QStringLiteral("UPDATE YK_YPRKMX SET FPGJDJ = ?, YGJDJ0 = ?, GJJE00 = round(RKSL00 * ?, 2)"
                               " WHERE YPRKPC = (SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ?"
                               " ORDER BY YPRKPC OFFSET ? LIMIT 1)"),
                {lines.at(i).section(':', 2), lines.at(i).section(':', 2), lines.at(i).section(':', 2), note, i});
        // Taken before the confirmation, because the demo data already holds stock of these drugs;
        // the note itself must not change it in the end.
        const double store1 = fx.storeStock(1), store14 = fx.storeStock(14);
        // A picture of all document counters, taken after the note has drawn its number. An equal
        // picture after a refusal proves that no number was drawn and lost.
        const QString counters = fx.text(QStringLiteral("SELECT string_agg(DJBHJM || DQXH00, ',' ORDER BY DJBHJM)"
                                                        " FROM XT_DJBHJS"));
        openScreen();
        chooseSupplier(10101);
        QCOMPARE(listedNotes(), QStringList{note});
        chooseDestination(31);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();

        if (!refusal.isEmpty()) {
            // The confirming question was shown before, so just the last record is looked at here.
            QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
            QCOMPARE(fx.prompter->last(), refusal);
            QCOMPARE(fx.state(note), QStringLiteral("0"));
            QCOMPARE(fx.ledgerRows(note), 0);
            QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0")), 0);
            QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(DJBHJM || DQXH00, ',' ORDER BY DJBHJM)"
                                            " FROM XT_DJBHJS")),
                     counters);
            QCOMPARE(listedNotes(), QStringList{note});
            return;
        }
        QVERIFY(fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.state(note), QStringLiteral("1"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', CKQXBH, QLZT00) FROM YK_YPQLD0")),
                 QStringLiteral("31/1"));
        // the store keeps what it had; the pharmacy holds every tablet of the note
        QCOMPARE(fx.storeStock(1), store1);
        QCOMPARE(fx.storeStock(14), store14);
        // The store's total could also come out right if older batches had been issued instead.
        // This shows that the note's own batches are the ones that were emptied.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE RKDH00 = ?"), {note}), 0.0);
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(YPNM00 || ':' || trim_scale(SJKCSL), ',' ORDER BY YPNM00)"
                                        " FROM YF_YPKCXX WHERE YFBMBH = 31 AND YPNM00 IN (1, 14)")),
                 QStringLiteral("1:160.008,14:10"));
        // the issue takes out at the batches' own prices what the receipt brought in
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(YPRKPC || ':' || trim_scale(GJFCJE), ',' ORDER BY YPRKPC)"
                                        " FROM YK_YPMXZ0 WHERE JZXZ00 = 'C' AND CRBMBH = 31")),
                 fx.text(QStringLiteral("SELECT string_agg(YPRKPC || ':' || trim_scale(GJSLJE), ',' ORDER BY YPRKPC)"
                                        " FROM YK_YPMXZ0 WHERE JZXZ00 = 'R' AND DJH000 = ?"),
                         {note}));
        // Each line is rounded by itself: 4.167 x 8.50 = 35.42, 2.5 x 8.35 = 20.88 and 0.5 x 8.80
        // = 4.40, together 60.70.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(GJFCJE) FROM YK_YPMXZ0 WHERE JZXZ00 = 'C' AND CRBMBH = 31")),
                 60.70);
    }

    // The failure is placed late, when the batches of the issue are written. By then the note, its
    // stock and its ledger rows have been worked on in the same transaction, so all of that has to
    // be undone with it.
    void aFailingIssueLeavesEverythingAsItWas()
    {
        fx.setParam(QStringLiteral("YK_RKQRSFSCQLD"), QStringLiteral("Y"));
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        // The trigger function must exist before the trigger that names it. It raises an error for
        // any row, so the first batch written for an issue ends the confirmation.
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse_issue() RETURNS trigger LANGUAGE plpgsql AS $$"
                                    " BEGIN RAISE EXCEPTION '出库批次写入失败'; END $$"));
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse_issue BEFORE INSERT ON YK_YPCKMX"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse_issue()"));
        const QString note = fx.demoEnteredNote();
        // The note drew its number before this, so the picture holds the counters as the
        // confirmation finds them.
        const QString counters = fx.text(QStringLiteral("SELECT string_agg(DJBHJM || DQXH00, ',' ORDER BY DJBHJM)"
                                                        " FROM XT_DJBHJS"));
        openScreen();
        chooseSupplier(10102);
        chooseDestination(31);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();

        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->records.last().caption, QStringLiteral("错误"));
        QVERIFY2(fx.prompter->last().contains(QStringLiteral("出库批次写入失败")), qPrintable(fx.prompter->last()));
        QCOMPARE(fx.state(note), QStringLiteral("0"));
        QCOMPARE(fx.text(QStringLiteral("SELECT CKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}), QStringLiteral("0"));
        // count over a column skips nulls, so 0 means that none of the note's lines kept the
        // current retail price a confirmation fills in.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(XXLSDJ) FROM YK_YPRKMX WHERE RKDH00 = ?"), {note}), 0);
        QCOMPARE(fx.ledgerRows(note), 0);
        QCOMPARE(fx.storeStock(3), 0.0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0")), 0);
        // the document numbers drawn went back: no gap
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(DJBHJM || DQXH00, ',' ORDER BY DJBHJM) FROM XT_DJBHJS")),
                 counters);
        QCOMPARE(listedNotes(), QStringList{note});
    }

    void theDatabaseRefusesALockSetAfterTheScreenLooked()
    {
        const QString note = fx.demoEnteredNote();
        // This is the look the screen takes before it writes; it finds the store open. The lock
        // set next is therefore left for the database to notice.
        QVERIFY(StoreLockRefusal(24).isEmpty());
        // a stock-take starts at another workstation between the screen's look and its writes
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '3' WHERE BMBH00 = 24"));
        ReceiptConfirmation c = confirmationOf(note);
        QString error;
        // ConfirmReceipt works inside the caller's transaction and reports a refusal by throwing,
        // so the test opens the transaction itself and keeps the message.
        try {
            His().StartTransaction();
            ConfirmReceipt(c);
        } catch (const DbError &e) {
            error = e.message();
        }
        // Stands outside the try block, so the transaction ends whether or not the confirmation
        // threw. PostgreSQL accepts no further queries in a failed transaction until it is rolled
        // back.
        RunSQL(QStringLiteral("Rollback"));
        QCOMPARE(error, QStringLiteral("药库正在盘点状态,不能进行任何出入库操作."));
        QCOMPARE(fx.state(note), QStringLiteral("0"));
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ? AND XXLSDJ IS NOT NULL"), {note}),
            0);
        // Opens the store again after the checks.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
    }

    void twoWorkstationsConfirmTheSameNote()
    {
        const QString note = fx.demoEnteredNote();
        openScreen();
        chooseSupplier(10102);
        // the other workstation confirms first and keeps its transaction open a moment
        std::atomic<int> stage{0};
        QString otherError;
        ReceiptConfirmation c = confirmationOf(note);
        // The thread works on c, stage and otherError while the screen is confirming, so all three
        // are declared before it and have to live until it is joined.
        std::thread other = fx.otherWorkstation([&c](SqlSession &s) { ConfirmReceipt(c, s); }, stage, otherError);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick(); // waits for the other workstation, then finds the note confirmed
        // Joined before otherError is read, since the other thread may write it until then. A
        // std::thread destroyed without a join would also end the program.
        other.join();

        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("入库单%1已确认,不能重复确认.").arg(note));
        // 1003 is the employee of the other workstation: the late confirmation by 1002 must not
        // have overwritten the first.
        QCOMPARE(fx.text(QStringLiteral("SELECT QRRBH0 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}),
                 QStringLiteral("1003"));
        // Three rows for three lines; a second posting would have made six and doubled the stock
        // checked below.
        QCOMPARE(fx.ledgerRows(note), 3);
        QCOMPARE(fx.storeStock(14), 30.0);
    }

    // An empty remark is an ordinary note. The remark of the second row makes it a temporary one,
    // which has to be protected against a second confirmation in the same way.
    void aConfirmedNoteIsNotConfirmedAgain_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::newRow("ordinary note") << QString();
        QTest::newRow("temporary note") << QStringLiteral("临时入库单");
    }
    void aConfirmedNoteIsNotConfirmedAgain()
    {
        QFETCH(QString, remark);
        const QString note = fx.enterReceipt(10101, {{2, 5}}, QStringLiteral("01"), remark);
        openScreen();
        // No supplier is chosen first: the screen opens on 10101, the first in the combo, whose
        // note this is.
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QVERIFY(fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.state(note), QStringLiteral("1"));

        // a workstation whose list still showed the note
        fx.db->openWorkstation(QStringLiteral("ws_stale"));
        SqlSession stale(QStringLiteral("ws_stale"));
        ReceiptConfirmation c = confirmationOf(note);
        // The flag has to agree with the note's remark, as the second attempt should take the same
        // way through the confirmation as the first.
        c.temporary = !remark.isEmpty();
        QString error;
        try {
            stale.StartTransaction();
            ConfirmReceipt(c, stale);
        } catch (const DbError &e) {
            error = e.message();
        }
        // Run after success and failure alike, so this session holds no open transaction while the
        // main connection checks the result.
        stale.Rollback();
        QVERIFY2(error.contains(QStringLiteral("已确认,不能重复确认")), qPrintable(error));
        // The note has a single line of 5 boxes, so one ledger row and a stock of 5 mean that it
        // was posted once.
        QCOMPARE(fx.ledgerRows(note), 1);
        QCOMPARE(fx.storeStock(2), 5.0);
    }

    // A copies value of 0 or more switches the dialog on and is what it returns, with 0 standing
    // for cancel. The last column tells whether the list was loaded again, which shows by the
    // confirmed note having left it.
    void printingAfterTheConfirmation_data()
    {
        QTest::addColumn<QString>("printEvery");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("copies"); // -1: no copies dialog
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("printed");
        QTest::addColumn<bool>("reloaded");
        const QStringList asked{QStringLiteral("确认成功!"), QStringLiteral("是否打印?")};
        // The answer is not used in this row, because a notice to prepare the printer takes the
        // place of the question.
        QTest::newRow("every note, without asking")
            << "Y" << false << -1 << QStringList{QStringLiteral("确认成功!"), QStringLiteral("请准备好打印机与打印纸.")}
            << 1 << true;
        QTest::newRow("asked, yes") << "N" << true << -1 << asked << 1 << true;
        QTest::newRow("asked, no") << "N" << false << -1 << asked << 0 << true;
        QTest::newRow("two copies") << "N" << true << 2 << asked << 2 << true;
        // Cancelling stops before the list is loaded again, so the note is still shown although it
        // has been confirmed in the database.
        QTest::newRow("copies dialog cancelled") << "N" << true << 0 << asked << 0 << false;
    }
    void printingAfterTheConfirmation()
    {
        QFETCH(QString, printEvery);
        QFETCH(bool, answer);
        QFETCH(int, copies);
        QFETCH(QStringList, shown);
        QFETCH(int, printed);
        QFETCH(bool, reloaded);
        if (copies >= 0) {
            fx.setParam(QStringLiteral("YK_RCKDQRSFDYDF"), QStringLiteral("Y"));
            // Takes the place of the dialog. The number is captured by value because the route is
            // kept in a shared object until cleanup empties it.
            DocumentScreenRoutes().AskPrintCopies = [copies] { return copies; };
        }
        const QString note = fx.demoEnteredNote();
        openScreen();
        chooseSupplier(10102);
        // Set while the screen is already open, so the choice has to be looked at when the
        // confirmation prints.
        UserYK_SFDYRKD = printEvery;
        fx.prompter->answer({true, answer});
        form->TBtnConfirmClick();

        // The confirming question is the same in all rows and is skipped here.
        QCOMPARE(fx.prompter->texts().mid(1), shown);
        QCOMPARE(fx.printed->files.size(), printed);
        if (printed > 0)
            QVERIFY(fx.printed->lastText().contains(note));
        // The supplier had this one note, so an empty list means that the screen has loaded again.
        QCOMPARE(form->QueryYPRKD->IsEmpty(), reloaded);
        QCOMPARE(fx.state(note), QStringLiteral("1"));
    }

    void editingOpensTheNoteInTheEntryScreen()
    {
        // The edit button is shown for site 22, as the column test below checks too, and the
        // parameter is read when the screen opens.
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("22"));
        const QString note = fx.demoEnteredNote();
        // the entry screen opens through the main window, by its form name
        TfrmMain main;
        RegisterMainScreenClasses();
        openScreen();
        chooseSupplier(10102);
        form->TbtnEDIT->click();
        // The form goes away later than the click, once the event loop runs. QTRY_VERIFY keeps the
        // loop turning until the QPointer is null or its time is up.
        QTRY_VERIFY(form.isNull()); // the confirmation screen closed itself
        QPointer<TfrmYK_YPRK> entry = frmYK_YPRK;
        QVERIFY(entry);
        QCOMPARE(entry->UMEdtRKDH->text(), note);
        QCOMPARE(entry->EditMode, 2);
        // The editing is ended before the screen is deleted here; cleanup knows nothing of this
        // window and would not remove it.
        entry->EditMode = 0;
        delete entry;
    }

    // The hidden columns are listed in grid order and joined by commas, so a column in another
    // place fails the comparison as well. Wholesale prices trade the retail columns and KL0000 for
    // PFDJ00 and C_PFJE; site 13 differs from the first row in showing FPRQ00 and keeping five
    // columns in place.
    void columnsFollowTheParameters_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("editShown");
        QTest::addColumn<int>("frozen"); // lines columns that stay in place
        QTest::newRow("retail prices") << "0"
                                       << "N"
                                       << "FPRQ00,PFDJ00,C_PFJE,ZBXH00" << false << 0;
        QTest::newRow("wholesale prices") << "0"
                                          << "Y"
                                          << "FPRQ00,KL0000,LSDJ00,LSJE00,ZBXH00" << false << 0;
        QTest::newRow("site 22 edits") << "22"
                                       << "N"
                                       << "FPRQ00,PFDJ00,C_PFJE,ZBXH00" << true << 0;
        QTest::newRow("site 13 shows the invoice date") << "13"
                                                        << "N"
                                                        << "PFDJ00,C_PFJE,ZBXH00" << false << 5;
    }
    void columnsFollowTheParameters()
    {
        QFETCH(QString, site);
        QFETCH(QString, wholesale);
        QFETCH(QString, hidden);
        QFETCH(bool, editShown);
        QFETCH(int, frozen);
        // Both parameters are written before the screen opens, because the columns are arranged
        // while it is being shown.
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        fx.setParam(QStringLiteral("YK_SFXSPFJ"), wholesale);
        openScreen();
        QStringList actual;
        // FPFLH0 is left out of the comparison, so its being hidden or shown does not decide this
        // test.
        for (int i = 0; i < form->DBGridEhYRKMX->columnCount(); ++i)
            if (!form->DBGridEhYRKMX->isColumnVisible(i) && form->DBGridEhYRKMX->column(i).FieldName != "FPFLH0")
                actual << form->DBGridEhYRKMX->column(i).FieldName;
        QCOMPARE(actual.join(QLatin1Char(',')), hidden);
        QCOMPARE(!form->TbtnEDIT->isHidden(), editShown);
        // No row switches on the issue to a department, so the edit for choosing one has to stay
        // hidden in all of them.
        QVERIFY(form->IEdtLYBM->isHidden());
        QCOMPARE(GridFrozenColumns(form->DBGridEhYRKMX).size(), frozen);
    }
};

// Supplies main with an application object, which the widgets need. The class has Q_OBJECT in a
// source file, so the generated code included below is part of this same unit.
QTEST_MAIN(TestReceiptConfirmation)
#include "tst_rkqr.moc"
