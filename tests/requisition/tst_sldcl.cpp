// The requisition confirmation screen as the store keeper uses it: the entered
// requisitions of a department, the batches each line is issued from, confirming one
// (stock and ledger posted by the database, the issue note printed), the refusals
// before posting, a failing posting, and sending a requisition back.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/credentials.h"
#include "foundation/expandcombobox.h"
#include "foundation/identitycheck.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "printing/printcopies.h"
#include "receipt/receiptconfirm.h"
#include "requisition/requisitionissue.h"
#include "requisition/yk_sldcl.h"
#include "requisitionfixture.h"

#include "foundation/modal.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// Each case drives a real confirmation form by calling its handlers, then judges the result by the
// texts the prompter recorded, the print calls collected in printed, and rows read back with SQL.
// init() builds the fixture and swaps the print routes for recorders, and cleanup() undoes both.
// The order inside a case matters: requisitions and parameters go in before openScreen(), which
// loads them, and the prompter's answers are queued before the click that asks. Changes made after
// opening stand for work done elsewhere while the screen is up.
class TestRequisitionConfirmation : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Becomes null by itself when the form is destroyed, so the delete in cleanup() also works
    // when a case closed the form or never opened one.
    QPointer<TfrmYK_SLDCL> form;
    QStringList printed;

    // Calls FormShow() directly, so the lists load without a window on the desktop. A case that
    // needs focus or key events must also call show().
    void openScreen()
    {
        form = new TfrmYK_SLDCL;
        form->FormShow();
    }
    // Each Ask begins with the drug and the quantity: {1, 5} asks 5 of drug 1, which later takes
    // its store stock from 100 to 95. Returns the new requisition's number, the key that state()
    // and issuedRows() look up.
    QString enter(const QList<requisitionfixture::Ask> &asks, int department = 31)
    {
        return requisitionfixture::enter(*fx.db, asks, department);
    }
    // Finds the department by its number as text and selects that index. A department without an
    // open requisition is not in the list, so indexOf() gives -1 and the check stops before
    // SetItemIndex().
    void chooseDepartment(int department)
    {
        const int i = int(form->CmbSLDW->Values().indexOf(QString::number(department)));
        QVERIFY2(i >= 0, "the department is not offered");
        form->CmbSLDW->SetItemIndex(i);
    }
    // Reads the stored status, not the screen's copy. The cases here meet '0' while the
    // requisition is open, '1' once it is issued and '3' after it is sent back.
    QString state(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no});
    }
    // Counts the ledger rows of kind 'C' carrying this document number. Two lines taken from one
    // batch each give 2, and 0 after a refusal shows that no posting was kept.
    int issuedRows(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no});
    }
    // The batch rows of the current line, as "taken/stock" in the grid's order.
    QStringList batchRows() const
    {
        QStringList out;
        for (int r = 0; r < form->QueryPCKC->RecordCount(); ++r)
            out << QStringLiteral("%1/%2")
                       .arg(form->QueryPCKC->Value(r, QStringLiteral("PCLYSL")).toDouble())
                       .arg(form->QueryPCKC->Value(r, QStringLiteral("PCKCSL")).toDouble());
        return out;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        printed.clear();
        // Stands in for the printer: a call adds one entry with the number, flag and slot it was
        // given, so the size of the list is also the number of copies. The lambda holds this,
        // which is why cleanup() has to take it out again.
        RequisitionScreenRoutes().PrintIssueNote = [this](const QString &no, int flag, int slot) {
            printed << QStringLiteral("issue %1 %2 %3").arg(no).arg(flag).arg(slot);
        };
        RequisitionScreenRoutes().PrintRequisitionIssue = [this](const QString &no, int flag) {
            printed << QStringLiteral("requisition %1 %2").arg(no).arg(flag);
        };
    }
    // The form goes first, while the database and the routes it may still use are in place. The
    // default-constructed routes then drop the recorders and any copies dialog a case installed,
    // so nothing leaks into the next one.
    void cleanup()
    {
        delete form;
        RequisitionScreenRoutes() = RequisitionRoutes();
        DocumentScreenRoutes() = DocumentRoutes();
        fx.tearDown();
    }

    // The full successful path: screen contents, prompts, printing, then the books.
    void confirmingIssuesTheRequisitionAndPrintsIt()
    {
        // the store starts without the demo's open requisitions
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        const QString no = enter({{1, 5}, {9, 4}}, 32);
        openScreen();
        // Department 32 has just this requisition, so its number must come up as the current one,
        // and the department must vanish from the box once it is issued.
        chooseDepartment(32);
        QCOMPARE(form->CurrentNumber(), no);
        QCOMPARE(form->QuerySLMX->RecordCount(), 2);
        // Nobody has typed an issued quantity yet; the screen proposes the asked 5 by itself.
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("SFSL00")).toDouble(), 5.0);
        QCOMPARE(batchRows(), QStringList{QStringLiteral("5/100")});

        // Two answers serve three texts: the questions before issuing and before printing take one
        // each, while the success message between them is only shown.
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该申领单将确认出库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        QCOMPARE(printed, QStringList{QStringLiteral("issue %1 0 10").arg(no)});
        QCOMPARE(state(no), QStringLiteral("1"));
        // One ledger row for each of the two lines, as one batch covers each. Stock of drug 1
        // falls by its 5, from 100 to 95.
        QCOMPARE(issuedRows(no), 2);
        QCOMPARE(fx.storeStock(1), 95.0);
        // The temporary table holds the batches chosen under a session number, 4711 for this one.
        // A successful confirmation must leave none behind, or they would linger as a choice for a
        // finished requisition.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
        // its department had no other requisition: it leaves the list
        QCOMPARE(form->CmbSLDW->Values().indexOf(QStringLiteral("32")), -1);
    }

    // With both settings at Y the requisition note is printed in place of the issue note, and
    // without asking, so one answer is enough.
    void theRequisitionNoteWhenTheParameterAsksForIt()
    {
        fx.setParam(QStringLiteral("YK_QLDSFDYYZ"), QStringLiteral("Y"));
        UserYK_SFDYCKD = QStringLiteral("Y");
        const QString no = enter({{1, 5}});
        openScreen();
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        // The whole list is compared, so this also proves that neither the success message nor the
        // print question appears on this path.
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该申领单将确认出库,是否继续?"),
                                                    QStringLiteral("请准备好打印机与打印纸.")}));
        QCOMPARE(printed, QStringList{QStringLiteral("requisition %1 0").arg(no)});
    }

    // With the copies dialog: the typed count, once when left empty, nothing when closed.
    void copiesOfTheIssueNote_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("copies");
        QTest::newRow("three") << QStringLiteral("3") << true << 3;
        QTest::newRow("empty prints once") << QString() << true << 1;
        // Expects the same single copy as the empty field: the "0" must not get through as a count
        // of zero, which would print nothing.
        QTest::newRow("a zero cannot be typed") << QStringLiteral("0") << true << 1;
        QTest::newRow("closed prints nothing") << QStringLiteral("2") << false << 0;
    }
    void copiesOfTheIssueNote()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        QFETCH(int, copies);
        // the store starts without the demo's open requisitions
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        fx.setParam(QStringLiteral("YK_RCKDQRSFDYDF"), QStringLiteral("Y"));
        // cleanup() leaves this route at its default, so the real function is installed here to
        // bring up the real dialog. The parameter above makes the screen ask for copies.
        DocumentScreenRoutes().AskPrintCopies = AskPrintCopies;
        // Runs in place of the dialog's own event loop, which would otherwise wait for a user. It
        // works the dialog, then hands back its result as a normal run would.
        SetModalRunner([&](QDialog *d) {
            auto *dialog = qobject_cast<TfrmYK_DYFS00 *>(d);
            dialog->edt_DYFS->clear();
            // The text goes in as key presses, not through a setter, so that what the field
            // refuses from the keyboard is refused here too.
            QTest::keyClicks(dialog->edt_DYFS, typed);
            if (confirmed)
                dialog->btn_QRClick();
            else
                dialog->reject();
            return dialog->result();
        });
        const QString no = enter({{1, 5}});
        openScreen();
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        // The runner refers to locals of this function, so it has to be removed before they go out
        // of scope.
        SetModalRunner(nullptr);
        // One recorded call per copy. The closed dialog expects 0 copies but still state '1'
        // below: giving up the printing does not undo the issue.
        QCOMPARE(printed.size(), copies);
        QCOMPARE(state(no), QStringLiteral("1"));
        QVERIFY(form->QuerySLDH->IsEmpty());
    }

    void aBatchQuantityOutsideTheStockIsRefused_data()
    {
        QTest::addColumn<double>("taken");
        QTest::addColumn<QString>("message");
        // The two values lie just outside what the batch allows: with 100 in stock, -1 is below
        // zero and 101 is one too many.
        QTest::newRow("negative") << -1.0 << QStringLiteral("领用数量不能为负!");
        QTest::newRow("above the stock") << 101.0 << QStringLiteral("领用数量不能超过现有库存!");
    }
    void aBatchQuantityOutsideTheStockIsRefused()
    {
        QFETCH(double, taken);
        QFETCH(QString, message);
        const QString no = enter({{1, 5}});
        openScreen();
        // Writes the batch row directly, then tries both ways to use it. SpeedButton1Click() must
        // refuse it, and the confirmation must refuse it again on its own, since the keeper can
        // confirm without applying first.
        form->QueryPCKC->SetValue(0, QStringLiteral("PCLYSL"), taken);
        form->SpeedButton1Click();
        QCOMPARE(fx.prompter->last(), message);
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(state(no), QStringLiteral("0"));
        // The stored choice still holds the proposed 5, so the refused quantity never reached the
        // database.
        QCOMPARE(fx.number(QStringLiteral("SELECT PCLYSL FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {no}), 5.0);
    }

    // Typing an issued quantity on the line redistributes it over the batches: 120 takes all 100
    // of the first and the remaining 20 of the later batch of 50.
    void aTypedIssuedQuantityIsSpreadAndIssued()
    {
        requisitionfixture::receiveLaterBatches(*fx.db, {{1, 50}});
        const QString no = enter({{1, 5}});
        openScreen();
        form->QuerySLMX->SetValue(0, QStringLiteral("SFSL00"), QStringLiteral("120"));
        QCOMPARE(batchRows(), (QStringList{QStringLiteral("100/100"), QStringLiteral("20/50")}));
        // Yes to the issue, no to the printing.
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(fx.number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), 120.0);
        // The store held 100 + 50 = 150, and 150 - 120 leaves 30.
        QCOMPARE(fx.storeStock(1), 30.0);
    }

    // 10 asked, shown and applied in the confirmation, then raised to 50 in the entry:
    // the 50 are issued, unless the store keeper typed an issued quantity (8).
    void anIssuedQuantityFollowsTheAskedOneUntilTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("issued");
        // An empty typed text means that the line is left alone, so the raised 50 is expected.
        // With 8 typed, the later change of the asked quantity must not overwrite it.
        QTest::newRow("only shown") << QString() << 50.0;
        QTest::newRow("typed") << QStringLiteral("8") << 8.0;
    }
    void anIssuedQuantityFollowsTheAskedOneUntilTyped()
    {
        QFETCH(QString, typed);
        QFETCH(double, issued);
        const QString no = enter({{1, 10}});
        openScreen();
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("SFSL00")).toDouble(), 10.0);
        if (!typed.isEmpty())
            form->QuerySLMX->SetValue(0, QStringLiteral("SFSL00"), typed);
        // Applies the choice while 10 is still asked. Without this step the case would not show
        // that an applied but untyped quantity still follows the asked one.
        form->SpeedButton1Click();
        // Changes the asked quantity behind the open screen, as the entry at another desk would;
        // RefreshDepartments() then has to bring it in.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = 50 WHERE YPQLDH = ?"), {no});
        form->RefreshDepartments();
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("SFSL00")).toDouble(), issued);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(fx.number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), issued);
        // Stock follows the issued figure, not the asked one: 100 - 50 = 50 in the first row, 100
        // - 8 = 92 in the second.
        QCOMPARE(fx.storeStock(1), 100.0 - issued);
    }

    void anEmptyIssuedQuantityStopsTheConfirmation()
    {
        const QString no = enter({{1, 5}, {9, 4}});
        openScreen();
        // An invalid QVariant stands for an emptied cell. It is put on the second line so that a
        // check of the first line alone would not pass this case.
        form->QuerySLMX->SetValue(1, QStringLiteral("SFSL00"), QVariant());
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("实发数不能为空,请输入领用数量,再确认."));
        QCOMPARE(state(no), QStringLiteral("0"));
    }

    void theStoreLockStopsTheConfirmation_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        // Two values of the store's flag, each with its own message; either must block the issue.
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    void theStoreLockStopsTheConfirmation()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = enter({{1, 5}});
        openScreen();
        // The flag changes only after the screen is open, so the confirmation has to read it
        // afresh and cannot rely on what was loaded.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedRows(no), 0);
    }

    // A posting that fails half-way shows the database's error, never the success
    // message, and leaves the requisition listed and the books as they were.
    void aFailingPostingShowsItsErrorAndKeepsNothing()
    {
        const QString no = enter({{1, 5}, {9, 4}});
        // The trigger function raises an error only for drug 9, so the line of drug 1 can be
        // written before the failure. RETURN NEW lets the other rows through; a BEFORE trigger
        // returning NULL would silently skip them.
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                    " $$ BEGIN IF NEW.YPNM00 = 9 THEN RAISE EXCEPTION '账页写入失败'; END IF;"
                                    " RETURN NEW; END $$"));
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse BEFORE INSERT ON YK_YPMXZ0"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse()"));
        openScreen();
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        // The second answer is queued in case the print question comes up; it must not, as the
        // checks for the success message and the empty print list show.
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->records.last().caption, QStringLiteral("错误"));
        QVERIFY2(fx.prompter->last().contains(QStringLiteral("账页写入失败")), qPrintable(fx.prompter->last()));
        QVERIFY(printed.isEmpty());
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedRows(no), 0);
        // Drug 1 is back at 100 although its own line was acceptable: the requisition is issued as
        // a whole or not at all.
        QCOMPARE(fx.storeStock(1), 100.0);
        QCOMPARE(form->CurrentNumber(), no);
    }

    // The screen still shows a requisition that another session has finished in the meantime, so
    // the refusal has to come from the stored state.
    void aRequisitionIssuedElsewhereIsNotIssuedAgain()
    {
        const QString no = enter({{1, 5}});
        openScreen();
        {
            DbTransaction t;
            // The other session, number 77, first writes its batch choice and then confirms with
            // the same number. The commit makes the result visible to the screen's own attempt,
            // and the block ends the transaction before that attempt starts.
            ChooseRequisitionBatches(77, 24, no, His());
            ConfirmRequisition(no, 77, 1003, His());
            t.commit();
        }
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->last(), QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(no));
        // Exactly the one row from the other session; a second would mean that the goods were
        // booked out twice.
        QCOMPARE(issuedRows(no), 1);
        QVERIFY(printed.isEmpty());
    }

    // With the receiver's confirmation on: at site 24 a receiver with a badge gives only
    // the password, checked by the login rules; anyone else goes through the identity dialog.
    void theReceiverConfirmsTheIssue_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("issuedState");
        QTest::newRow("right password") << QStringLiteral("24") << true << QStringLiteral("1234") << true
                                        << QStringLiteral("经领人确认") << false << QStringLiteral("1");
        QTest::newRow("wrong password") << QStringLiteral("24") << true << QStringLiteral("4321") << true
                                        << QStringLiteral("经领人确认") << true << QStringLiteral("0");
        // The quotes must be taken as plain text, which makes this just another wrong password.
        QTest::newRow("quote in the password") << QStringLiteral("24") << true << QStringLiteral("' or '1'='1") << true
                                               << QStringLiteral("经领人确认") << true << QStringLiteral("0");
        QTest::newRow("empty password") << QStringLiteral("24") << true << QStringLiteral("") << true
                                        << QStringLiteral("经领人确认") << true << QStringLiteral("0");
        // Cancelling differs from a wrong password: no message is expected, yet the requisition
        // stays open. The password typed is the right one, so only the cancel can stop the issue.
        QTest::newRow("cancelled") << QStringLiteral("24") << true << QStringLiteral("1234") << false
                                   << QStringLiteral("经领人确认") << false << QStringLiteral("0");
        QTest::newRow("no badge") << QStringLiteral("24") << false << QStringLiteral("1234") << false
                                  << QStringLiteral("身份验证") << false << QStringLiteral("0");
        QTest::newRow("another site") << QStringLiteral("0") << true << QStringLiteral("1234") << false
                                      << QStringLiteral("身份验证") << false << QStringLiteral("0");
    }
    void theReceiverConfirmsTheIssue()
    {
        QFETCH(QString, site);
        QFETCH(bool, badge);
        QFETCH(QString, password);
        QFETCH(bool, confirmed);
        QFETCH(QString, dialog);
        QFETCH(bool, refused);
        QFETCH(QString, issuedState);
        // The site decides which dialog is used, and the second parameter turns the receiver's
        // confirmation on at all.
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        fx.setParam(QStringLiteral("YK_LYSFXYLYQR"), QStringLiteral("Y"));
        // the receiver of the fixture's requisitions is 1003, badge cg01
        fx.db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00 = ? WHERE YGBH00 = 1003"),
                     {HashPasswordText(1003, QStringLiteral("1234"))});
        // Removing the badge number is enough to send the same receiver to the identity dialog,
        // even at site 24.
        if (!badge)
            fx.db->admin(QStringLiteral("UPDATE BM_YGBM00 SET XKH000 = NULL WHERE YGBH00 = 1003"));
        QStringList shown;
        SetModalRunner([&](QDialog *d) {
            shown << d->windowTitle();
            // Sorts the dialogs by type. The password dialog is typed into and confirmed with
            // Enter or cancelled; any other is rejected, so those rows expect an open requisition.
            if (auto *check = qobject_cast<TfrmYF_JLRCheck *>(d)) {
                QTest::keyClicks(check->EdtPasswd, password);
                if (confirmed)
                    QTest::keyClick(check->EdtPasswd, Qt::Key_Return);
                else
                    check->BtnCancelClick();
            } else {
                d->reject();
            }
            return d->result();
        });
        const QString no = enter({{1, 5}});
        openScreen();
        // The second answer, to the print question, is used only in the row where the issue
        // succeeds.
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        SetModalRunner(nullptr);
        // One title in the list means that one dialog came up; a second dialog after the password
        // would fail here too.
        QCOMPARE(shown, QStringList{dialog});
        QCOMPARE(fx.prompter->shown(QStringLiteral("密码不对!")), refused);
        QCOMPARE(state(no), issuedState);
        QCOMPARE(issuedRows(no), issuedState == QLatin1String("1") ? 1 : 0);
        // the password proves the receiver named on the document: it stays the receiver
        QCOMPARE(fx.text(QStringLiteral("SELECT LYRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}),
                 QStringLiteral("1003"));
    }

    // The batch grid moves on with Enter and never gains or loses a row by a key.
    void keysOfTheBatchGrid_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        // Rows count from 0, and the grid under test has two, so 1 is the last row in this table.
        QTest::newRow("Enter moves down") << 0 << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("keypad Enter moves down") << 0 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Enter on the last row stays") << 1 << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("Down on the last row appends nothing") << 1 << int(Qt::Key_Down) << int(Qt::NoModifier) << 1;
        QTest::newRow("Ctrl+Delete deletes nothing") << 0 << int(Qt::Key_Delete) << int(Qt::ControlModifier) << 0;
    }
    void keysOfTheBatchGrid()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        requisitionfixture::receiveLaterBatches(*fx.db, {{1, 50}});
        // 120 asked needs two batches, 100 and 20 of 50, which gives the grid the second row the
        // key moves depend on.
        enter({{1, 120}});
        openScreen();
        // Focus and key events need the visible window, which openScreen() does not provide.
        form->show();
        QCOMPARE(batchRows(), (QStringList{QStringLiteral("100/100"), QStringLiteral("20/50")}));
        form->DBGridEhPCKC->setFocus();
        form->QueryPCKC->SetRecNo(from);
        QTest::keyClick(form->DBGridEhPCKC, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->QueryPCKC->RecNo(), to);
        QCOMPARE(batchRows(), (QStringList{QStringLiteral("100/100"), QStringLiteral("20/50")}));
        // The contents alone would not reveal a row marked as edited, so the last row's state is
        // checked as well: the key must not have started a change.
        QCOMPARE(form->QueryPCKC->State(1), YkQuery::Unchanged);
    }

    // Site 13 lists the documents by date and time first and the number third.
    void theDocumentsColumnsOfSite13_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("site 13") << QStringLiteral("13")
                                 << QStringList{QStringLiteral("请领日期"), QStringLiteral("请领单号")}
                                 << QStringList{QStringLiteral("20240101 08:00:00"), QStringLiteral("%1")};
        QTest::newRow("elsewhere") << QStringLiteral("0")
                                   << QStringList{QStringLiteral("请领单号"), QStringLiteral("请领日期")}
                                   << QStringList{QStringLiteral("%1"), QStringLiteral("2024-01-01")};
    }
    void theDocumentsColumnsOfSite13()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
        const QString no = enter({{1, 5}});
        openScreen();
        // Only columns 0 and 2 are compared, the two that trade places between the sites.
        YkGrid *g = form->DBGridEhSLDH;
        QCOMPARE((QStringList{g->column(0).Title, g->column(2).Title}), titles);
        // "%1" stands for the number, "-" for the date separator
        const auto expected = [&no](QString t) {
            // Returns the number for the placeholder. In other texts only the date's dashes are
            // replaced, so "20240101 08:00:00" passes unchanged while "2024-01-01" takes on the
            // program's separator.
            return t == QLatin1String("%1") ? no : t.replace(QLatin1Char('-'), DateSeparator);
        };
        QCOMPARE((QStringList{g->cellText(0, 0), g->cellText(0, 2)}),
                 (QStringList{expected(texts.at(0)), expected(texts.at(1))}));
    }

    // Sending back needs one yes and no batch check. The status becomes '3', and department 41,
    // left without an open requisition, drops out of the box.
    void sendingBack()
    {
        const QString no = enter({{1, 5}}, 41);
        openScreen();
        chooseDepartment(41);
        fx.prompter->answer({true});
        form->TBtnBackClick();
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("该申领单将退回,是否继续?"), QStringLiteral("退回成功!")}));
        QCOMPARE(state(no), QStringLiteral("3"));
        QCOMPARE(form->CmbSLDW->Values().indexOf(QStringLiteral("41")), -1);
    }

    void closingDropsTheSessionsChoice()
    {
        enter({{1, 5}});
        openScreen();
        // Opening the screen already stores the proposed batch, one row for the single line,
        // before anything is clicked. Closing must therefore remove it even when nothing was
        // confirmed.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 1);
        form->close();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
    }
};

QTEST_MAIN(TestRequisitionConfirmation)
#include "tst_sldcl.moc"
