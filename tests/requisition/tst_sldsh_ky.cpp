// The research store's requisition audit on the demo research store (61): only the
// requisitions issued to the research pharmacies of YF_KYYFBMBH, several audited in one
// step with their issue ledger rows (a counterpart "77777" row excepted), the current
// one printed, the price-change lock refusing and a stock-take not, and a pharmacy
// leaving the list with its last requisition.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/researchpharmacy.h"
#include "requisition/yk_sldsh_ky.h"
#include "researchrequisitionfixture.h"
#include "shell/screenregistry.h"

#include <QPointer>

namespace rr = researchrequisition;

// Runs the research store's audit form from issued requisition to audited ledger. Before each test
// init clears the demo requisitions, points the session at store 61 and receives fresh stock, so a
// list holds just what the test issued. A test sets parameters and data before opening the form,
// then selects or ticks documents, queues answers and confirms. Results are read from the
// database, the form's queries, the prompter's texts and the recorded print calls.
class TestResearchRequisitionAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Null until openScreen and again after cleanup's delete, so a test that never opens the form
    // needs no special case.
    QPointer<TfrmYK_SLDSH_KY> form;
    QStringList printed;

    // Parameters and requisitions that the lists should reflect must be in place before this call.
    void openScreen()
    {
        form = new TfrmYK_SLDSH_KY;
        form->FormShow();
    }
    // Drug 31 (boxes of 24) numbered 001 to 006, one box each at 37.45; drug 33 without
    // numbers in two batches at different prices, the earlier-expiring one first taken.
    void stock()
    {
        QList<rr::Received> numbered;
        // One entry of quantity 1 per number, so a test can ask for a particular box, as {31, 1,
        // 2} asks for number 2.
        for (int n = 1; n <= 6; ++n)
            numbered << rr::Received{n, 1, 37.45, 43.07, "20271231"};
        rr::receive(*fx.db, QStringLiteral("KR01"), 11, 31, numbered);
        // The first batch holds only 2, so the 4.17 some tests request must run on into the
        // second: 2 at 23.66, then 2.17 at 25.05. That split is what gives such a requisition two
        // ledger rows.
        rr::receive(*fx.db, QStringLiteral("KR02"), 12, 33,
                    {{rr::NoNumber, 2, 23.66, 27.21, "20270630"}, {rr::NoNumber, 4.5, 25.05, 28.00, "20271231"}});
    }
    // Head and issue ledger rows: "Y" audited, "N" not, head first.
    QString audited(const QString &no)
    {
        // The ledger letters are ordered by MXZLSH, so a position names a row: "YYN" is an audited
        // head, an audited first row and an open last one. With no ledger row the result is NULL,
        // not the head's letter alone.
        return fx.text(QStringLiteral("SELECT SFSH00 || (SELECT string_agg(SFSH00, '' ORDER BY MXZLSH) FROM YK_YPMXZ0"
                                      " WHERE DJH000 = Q.YPQLDH AND JZXZ00 = 'C') FROM YK_YPQLD0 Q WHERE YPQLDH = ?"),
                       {no});
    }
    int rowOf(const QString &no) const
    {
        for (int r = 0; r < form->QuerySLDH->RecordCount(); ++r)
            if (form->QuerySLDH->Value(r, QStringLiteral("YPQLDH")).toString() == no)
                return r;
        return -1;
    }
    // One field of all rows, top to bottom, so a comparison checks the rows present and their
    // order together.
    QStringList column(YkQuery *q, const QString &field) const
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, field).toString();
        return out;
    }
    // The values are not rounded here, so the two-decimal amounts that tests expect must already
    // come rounded from the query.
    QList<double> numbers(YkQuery *q, const QString &field) const
    {
        QList<double> out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, field).toDouble();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Requisitions left from the demo data would otherwise appear in the lists and upset the
        // exact comparisons of rows and pharmacies.
        researchissuefixture::dropDemoRequisitions(*fx.db);
        // Store, department and employee are globals that the form works with, so they are set
        // before a test opens it. The audits are later expected under employee 1004.
        StoreDeptId = 61;
        SessionDeptId = 61;
        SessionEmployeeId = rr::Keeper;
        printed.clear();
        RequisitionScreenRoutes().PrintIssueNote = [this](const QString &no, int flag, int slot) {
            printed << QStringLiteral("%1 %2 %3").arg(no).arg(flag).arg(slot);
        };
        stock();
    }
    void cleanup()
    {
        // Deleted while the fixture still stands; the print route then goes back to its default,
        // dropping the recorder that points into this object.
        delete form;
        RequisitionScreenRoutes() = RequisitionRoutes();
        fx.tearDown();
    }

    void registeredForTheResearchStore()
    {
        // The lookup is by name as text, so a missing registration would not show at compile time,
        // only here.
        RegisterMainScreenClasses();
        QVERIFY(FindScreenClass(QStringLiteral("TfrmYK_SLDSH_KY")));
    }

    void thePharmacyListIsReadAsNumbers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("bound");
        QTest::newRow("one") << "62"
                             << "{62}";
        // Blanks around a number are dropped and the given order is kept.
        QTest::newRow("several, spaced") << " 62, 63 ,7"
                                         << "{62,63,7}";
        // An entry that is not wholly a number is left out, not cut short: "6x" does not become 6,
        // nor "1 OR 1=1" 1. The empty entry and the negative one go as well, leaving 62.
        QTest::newRow("no numbers among them") << "62,6x,1 OR 1=1,,-3"
                                               << "{62}";
        // An empty list gives an empty array, which matches no pharmacy.
        QTest::newRow("empty") << ""
                               << "{}";
    }
    void thePharmacyListIsReadAsNumbers()
    {
        QFETCH(QString, list);
        QFETCH(QString, bound);
        // The text compared is the array literal handed to the database, so both the parsing and
        // the formatting are covered.
        QCOMPARE(IntArrayValue(ResearchPharmacyList(list)), bound);
    }

    // Three selected: one question names them all, the three heads and their issue ledger
    // rows are audited, only the current one is printed, and the pharmacy leaves the list.
    // A requisition to an ordinary pharmacy is not the research audit's.
    void auditsThreeInOneStepAndPrintsTheCurrentOne()
    {
        // Two numbered boxes make two ledger rows, hence "YYY" below: the head and two rows.
        // Document c has a single box and reads "YY".
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}, {31, 1, 2}});
        const QString b = rr::enterIssued(*fx.db, {{33, 4.17}}, rr::Pharmacy, 12); // 100 tablets: two batches
        const QString c = rr::enterIssued(*fx.db, {{31, 1, 3}});
        const QString ordinary = rr::enterIssued(*fx.db, {{31, 1, 4}}, 31);
        openScreen();
        QCOMPARE(form->CmbSLDW->Values(), QStringList{QStringLiteral("62")});
        QCOMPARE(form->CmbSLDW->currentText(), QStringLiteral("科研药房"));
        // The list runs oldest number first here, and the ordinary pharmacy's requisition is
        // absent from it.
        QCOMPARE(column(form->QuerySLDH, QStringLiteral("YPQLDH")), (QStringList{a, b, c}));
        // Makes b current before the selection, as the print follows the current row and not the
        // selected ones.
        form->QuerySLDH->SetRecNo(rowOf(b));
        for (const QString &no : {a, b, c})
            form->DBGridEhSLDH->selectRowNumber(rowOf(no));
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("以下单据号将被审核:('%1','%2','%3'),是否继续?").arg(a, b, c),
                              QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        QCOMPARE(audited(a), QStringLiteral("YYY"));
        QCOMPARE(audited(b), QStringLiteral("YYY"));
        QCOMPARE(audited(c), QStringLiteral("YY"));
        QCOMPARE(audited(ordinary), QStringLiteral("NN"));
        // The count is 3 only if each head carries the auditor, the date and the time, and still
        // has QLZT00 at '1'.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0 WHERE YPQLDH IN (?, ?, ?) AND SHRBH0 = 1004"
                                         " AND SHRQ00 IS NOT NULL AND SHSJ00 IS NOT NULL AND QLZT00 = '1'"),
                          {a, b, c}),
                 3);
        QCOMPARE(printed, QStringList{QStringLiteral("%1 0 10").arg(b)});
        QCOMPARE(form->QuerySLDH->RecordCount(), 0);
        // The pharmacy's last requisitions went in this step, so the combo is empty as well as the
        // list.
        QCOMPARE(form->CmbSLDW->count(), 0);
    }

    // The per-user print option prints the current one without asking.
    void printsWithoutAskingWhenTheUserSaysSo()
    {
        UserYK_SFDYCKD = QStringLiteral("Y");
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}});
        openScreen();
        form->DBGridEhSLDH->selectRowNumber(0);
        // One answer is enough, for the audit question; no print question is expected to follow.
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        // Put back before the comparisons: a failing QCOMPARE returns at once and would leave the
        // option on for later tests.
        UserYK_SFDYCKD = QStringLiteral("N");
        QCOMPARE(fx.prompter->texts().mid(1),
                 (QStringList{QStringLiteral("确认成功!"), QStringLiteral("请准备好打印机与打印纸.")}));
        QCOMPARE(printed, QStringList{QStringLiteral("%1 0 10").arg(a)});
    }

    // The lines of the current requisition: its issued batches at their own prices, or at
    // site 13 its requisition lines with the issued quantity.
    void linesOfTheCurrentRequisition_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<double>>("purchase");
        // The margin is retail less purchase, each rounded first. At site 13, 4.17 x 27.21 =
        // 113.4657 gives 113.47, less 98.66 is 14.81; unrounded amounts would give 14.8035, so
        // 14.80. For the batches, 54.42 - 47.32 = 7.10 and 60.76 - 54.36 = 6.40.
        QTest::addColumn<QList<double>>("margin");
        // 2 x 23.66 = 47.32 and 2.17 x 25.05 = 54.3585; retail 2 x 27.21, 2.17 x 28.00
        QTest::newRow("issued batches") << QString() << QList<double>{2, 2.17} << QList<double>{47.32, 54.36}
                                        << QList<double>{7.10, 6.40};
        // the line at the catalogue's prices (23.66, 27.21): 4.17 x 23.66 = 98.6622
        QTest::newRow("site 13") << QStringLiteral("13") << QList<double>{4.17} << QList<double>{98.66}
                                 << QList<double>{14.81};
    }
    void linesOfTheCurrentRequisition()
    {
        QFETCH(QString, site);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<double>, purchase);
        QFETCH(QList<double>, margin);
        // The empty site leaves the parameter as the fixture has it.
        if (!site.isEmpty())
            fx.setParam(QStringLiteral("YK_YYGXH"), site);
        rr::enterIssued(*fx.db, {{33, 4.17}}, rr::Pharmacy, 12);
        openScreen();
        // One row per batch in the order taken, 2 and 2.17, or a single row of 4.17 at site 13.
        QCOMPARE(numbers(form->QuerySLMX, QStringLiteral("CKSL00")), quantities);
        QCOMPARE(numbers(form->QuerySLMX, QStringLiteral("C_GJJE")), purchase);
        QCOMPARE(numbers(form->QuerySLMX, QStringLiteral("C_JXCJ")), margin);
        QVERIFY(form->DBGridEhSLMX->isColumnVisible(5));  // 购进价|金额
        QVERIFY(!form->DBGridEhSLMX->isColumnVisible(7)); // 批发价|金额
        // Visibility was asked by position, so this ties position 5 to the purchase amount; moving
        // columns means changing these numbers.
        QCOMPARE(form->DBGridEhSLMX->column(5).FieldName, QStringLiteral("C_GJJE"));
    }

    // The confirmation date shows as a date, as the request date does.
    void theConfirmationDateReadsAsADate()
    {
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}});
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QRRQ00 = '20261215' WHERE YPQLDH = ?"), {a});
        openScreen();
        const int row = rowOf(a);
        QCOMPARE(form->QuerySLDH->DisplayText(row, form->QuerySLDH->FieldIndex(QStringLiteral("QRRQ00"))),
                 YMDToDisplay(QStringLiteral("20261215")));
        // Guards the comparison above: if YMDToDisplay returned its input unchanged, raw digits on
        // both sides would agree.
        QVERIFY(form->QuerySLDH->DisplayText(row, form->QuerySLDH->FieldIndex(QStringLiteral("QRRQ00"))) !=
                QStringLiteral("20261215"));
    }

    // In tick mode the selection does not count: nothing ticked is nothing chosen.
    void tickModeWithNothingTicked()
    {
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}});
        const QString b = rr::enterIssued(*fx.db, {{31, 1, 2}});
        openScreen();
        QVERIFY(form->DBGridEhSLDH->isColumnVisible(0));
        form->DBGridEhSLDH->selectRowNumber(rowOf(a));
        // An answer is ready, but the refusal comes before any audit question, so nothing can be
        // accepted by it.
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请选择单据后再审核.")});
        QCOMPARE(audited(a), QStringLiteral("NN"));
        form->QuerySLDH->SetValue(rowOf(b), QStringLiteral("FLAG00"), QStringLiteral("1"));
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        // The texts run on from the first click: index 0 is its refusal, index 1 the question of
        // the second. Only b is named, although a was the one selected.
        QCOMPARE(fx.prompter->texts().at(1), QStringLiteral("以下单据号将被审核:('%1'),是否继续?").arg(b));
        QCOMPARE(audited(b), QStringLiteral("YY"));
        QCOMPARE(audited(a), QStringLiteral("NN"));
        QCOMPARE(column(form->QuerySLDH, QStringLiteral("YPQLDH")), QStringList{a});
    }

    void theTickColumnHiddenWithoutTickMode()
    {
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("0"));
        rr::enterIssued(*fx.db, {{31, 1, 1}});
        openScreen();
        // The tick column is hidden, not removed, so the positions of the other columns are the
        // same in both modes.
        QCOMPARE(form->DBGridEhSLDH->column(0).FieldName, QStringLiteral("FLAG00"));
        QVERIFY(!form->DBGridEhSLDH->isColumnVisible(0));
    }

    void theStoreLock_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("audits");
        QTest::newRow("price change refuses") << QStringLiteral("5") << false;
        QTest::newRow("stock-take does not") << QStringLiteral("3") << true;
    }
    void theStoreLock()
    {
        QFETCH(QString, flag);
        QFETCH(bool, audits);
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}});
        openScreen();
        // Set once the form is open, so the test covers the check made at the click.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 61"), {flag});
        form->DBGridEhSLDH->selectRowNumber(0);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(audited(a), audits ? QStringLiteral("YY") : QStringLiteral("NN"));
        // Both messages are tested in both cases: a refusal must not also report success, and a
        // stock-take must not bring up the price-change text.
        QCOMPARE(fx.prompter->shown(QStringLiteral("药库正在调价状态,不能进行任何出入库操作.")), !audits);
        QCOMPARE(fx.prompter->shown(QStringLiteral("确认成功!")), audits);
    }

    // A ledger row whose counterpart is "77777" keeps its audit open.
    void aCounterpart77777RowStaysUnaudited()
    {
        const QString a = rr::enterIssued(*fx.db, {{31, 1, 1}, {31, 1, 2}});
        // The highest MXZLSH is the last letter in audited(), so the expected "YYN" also shows
        // that the head and the other row are audited despite the exception.
        fx.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET CRBMBH = 77777 WHERE MXZLSH = (SELECT max(MXZLSH)"
                                    " FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C')"),
                     {a});
        openScreen();
        form->DBGridEhSLDH->selectRowNumber(0);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(audited(a), QStringLiteral("YYN"));
    }

    // The pharmacy whose last requisition is audited leaves the list, which then shows
    // the first pharmacy left.
    void thePharmacyLeavesWithItsLastRequisition()
    {
        // A second research pharmacy is needed to see what the combo falls back to. It must exist
        // and be listed in the parameter before the form opens.
        fx.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00,"
                                    " YYID00) VALUES (69, '0069', '科研药房二', '2', '1', '1', '0', '770001')"));
        fx.setParam(QStringLiteral("YF_KYYFBMBH"), QStringLiteral("62,69"));
        rr::enterIssued(*fx.db, {{31, 1, 1}});
        const QString second = rr::enterIssued(*fx.db, {{31, 1, 2}}, 69);
        openScreen();
        QCOMPARE(form->CmbSLDW->Values(), (QStringList{QStringLiteral("62"), QStringLiteral("69")}));
        // Chooses 69, the second entry, whose one requisition then becomes current.
        form->CmbSLDW->SetItemIndex(1);
        QCOMPARE(form->CurrentNumber(), second);
        form->DBGridEhSLDH->selectRowNumber(0);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(form->CmbSLDW->Values(), QStringList{QStringLiteral("62")});
        // With 69 gone the form shows pharmacy 62 again, with its own requisition untouched.
        QCOMPARE(form->QuerySLDH->RecordCount(), 1);
    }
};

QTEST_MAIN(TestResearchRequisitionAudit)
#include "tst_sldsh_ky.moc"
