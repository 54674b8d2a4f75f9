// The receipt and supplier-return summary table: the store's confirmed receipts (never
// a department's return to store, never an entered note) and confirmed returns to
// suppliers of a period and supplier, their lines with amounts rounded once per line
// (a half cent up), the print of the current document, and the summary sheet of up to
// forty chosen documents with the period as picked.
#include "../printing/pdfcapture.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_rkdhz.h"
#include "requisition/requisitionissue.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Gives one field as text, row by row in the query's own order, so comparing the result with a
// list checks the sort order as well as the content. A query without rows gives an empty list.
QStringList Column(YkQuery *q, const char *field)
{
    QStringList out;
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->Value(r, QLatin1String(field)).toString();
    return out;
}

} // namespace

// Each test runs on a fresh database, prompter and pair of captures built by init(). The form
// comes later, from open(), so a test that needs further documents or suppliers writes them first
// and opens the form afterwards.
class TestRKDHZ : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages the form shows; an empty texts() is how a test proves that nothing was
    // refused or reported.
    ScriptedPrompter *prompter = nullptr;
    PdfCapture *printed = nullptr;
    PreviewCapture *previewed = nullptr;
    // Belongs to the running test. It must be gone before the database it reads from, which is why
    // cleanup() resets it first.
    std::unique_ptr<TfrmYK_RKDHZ> form;

    // Writes a receipt header for store 24, with the same day as JHRQ00 and as QRRQ00. Lines are
    // added separately and are not needed for the receipt to be listed: RQ in
    // awkwardSupplierName() has none.
    void receipt(const QString &no, int supplier, const QString &type, const QString &state, const QString &day)
    {
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, JHRQ00, QRRQ00, CZYBH0)"
                           " VALUES (?, 24, ?, ?, ?, ?, ?, 1002)"),
            {no, supplier, type, state, day, day});
    }
    // Adds a line whose name, specification and unit are copied from the drug's BM_YD0000 row. As
    // this is an INSERT from a SELECT, an unknown drug number adds no line and raises no error.
    // The quantity is in stock units, the prices per stock unit.
    void receiptLine(const QString &no, int drug, double qty, double purchase, double invoice, double wholesale,
                     double retail)
    {
        // Quantity and purchase price are bound twice: once for their own columns and once for the
        // booked amount GJJE00. The cast makes the product numeric, where PostgreSQL rounds a half
        // away from zero: 0.5 × 0.25 = 0.125 is booked as 0.13.
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, GJDJ00,"
                           " FPGJDJ, PFDJ00, LSDJ00, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
                           " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, 24, ?, ?, ?, ?, ?, round(?::numeric * ?, 2),"
                           " 'P1', '20291231', 'Z' FROM BM_YD0000 WHERE YPNM00 = ?"),
            {no, qty, purchase, invoice, wholesale, retail, qty, purchase, drug});
    }
    // Writes a return header for store 24, with one day for both the request and the confirmation.
    // The other party goes into CKQXBH, which holds a supplier for TA and TB but 31 for TC. Lines
    // have to be inserted by the caller.
    void supplierReturn(const QString &no, int supplier, const QString &type, const QString &state, const QString &day)
    {
        db->admin(
            QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00, QRRBH0, QLRQ00, QLSJ00,"
                           " QRRQ00, QRSJ00) VALUES (?, 24, ?, ?, ?, 1002, ?, '08:00:00', ?, '09:00:00')"),
            {no, supplier, type, state, day, day});
    }
    // Builds and shows a new form, then sets both dates before the first refresh, so that the
    // lists are read for this period. The dates are passed on as given, even when the end comes
    // before the start.
    void open(const QDate &from, const QDate &to)
    {
        form = std::make_unique<TfrmYK_RKDHZ>();
        form->show();
        form->StartDate->setDate(from);
        form->EndDate->setDate(to);
        form->TBtnRefreshClick();
    }
    // Picks the supplier by number, not by displayed name, and does not refresh: the caller must
    // do that before looking at the lists. A failed QVERIFY here leaves just this helper; the test
    // is marked as failed but goes on.
    void chooseSupplier(int supplier)
    {
        form->CmbGHDW->SetItemIndex(int(form->CmbGHDW->Values().indexOf(QString::number(supplier))));
        // An unknown number gives -1 from indexOf, and the first entry has index 0, so both fail
        // here instead of quietly testing the wrong supplier.
        QVERIFY(form->CmbGHDW->ItemIndex() > 0);
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        printed = new PdfCapture;
        previewed = new PreviewCapture;
        // These are globals that outlive a test, so they are set anew each time and before any
        // form exists. The store has to be 24, the number the helpers write into their documents.
        StoreDeptId = 24;
        SessionDeptId = 24;
        SessionEmployeeId = 1002;
        CustomPrintFlags.clear();
        ParamYK_SFXSPFJ = QStringLiteral("N");
        // Documents written as they stand after confirmation, past the guards that make
        // the screens save them entered first (the screen only reads them).
        db->admin(QStringLiteral("SET session_replication_role = replica"));
        // the demo's own documents would mix into the period
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = '20200101'"));
        // Like the update before it, this has no WHERE clause and moves whatever the table holds.
        // It must therefore run before the test's own documents are written, or they would leave
        // the period too.
        db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QRRQ00 = '20200101'"));
        receipt(QStringLiteral("RA"), 10101, QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("20260305"));
        // 100 tablets received in boxes of 24; half a box at a quarter: 0.125 and 16.665 round up
        receiptLine(QStringLiteral("RA"), 1, 100, 8.5, 8.4, 9.0, 9.78);
        receiptLine(QStringLiteral("RA"), 3, 0.5, 0.25, 0.25, 0.3, 33.33);
        // State 2 and type 02 are listed as well, so a filter on state 1 or type 01 alone would
        // lose this receipt. The other supplier gives the supplier filter something to separate.
        receipt(QStringLiteral("RB"), 10102, QStringLiteral("02"), QStringLiteral("2"), QStringLiteral("20260310"));
        receiptLine(QStringLiteral("RB"), 1, 4.167, 8.5, 8.5, 9.0, 9.78);
        // RC, RD and RE each differ from RA in one respect that must keep them off the list: RC by
        // its type 06, RD by its state 0, RE by a date one day after the end of March.
        receipt(QStringLiteral("RC"), 10101, QStringLiteral("06"), QStringLiteral("1"), QStringLiteral("20260305"));
        receipt(QStringLiteral("RD"), 10101, QStringLiteral("01"), QStringLiteral("0"), QStringLiteral("20260305"));
        receipt(QStringLiteral("RE"), 10101, QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("20260401"));
        supplierReturn(QStringLiteral("TA"), 10101, QStringLiteral("09"), QStringLiteral("1"),
                       QStringLiteral("20260306"));
        // Requested 3 but returned 2.5: the two quantities differ so that lineAmounts() can tell
        // which of them the amounts are worked out from.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SFSL00,"
                                 " QLDJ00, GJDJ00, PFDJ00) SELECT 'TA', YPNM00, YPMC00, YPGG00, KCDW00, 3, 2.5,"
                                 " 9.78, 8.5, 9.0 FROM BM_YD0000 WHERE YPNM00 = 1"));
        // TB differs from TA just in its state 0. TC below is confirmed and within the period, but
        // its type 05 and party 31 do not make it a return to a supplier.
        supplierReturn(QStringLiteral("TB"), 10101, QStringLiteral("09"), QStringLiteral("0"),
                       QStringLiteral("20260306"));
        supplierReturn(QStringLiteral("TC"), 31, QStringLiteral("05"), QStringLiteral("1"), QStringLiteral("20260306"));
    }
    // Qt Test runs this after a failed check too, so nothing leaks into the next test. The form
    // goes first and the database last, the reverse of the order in which they were made.
    void cleanup()
    {
        form.reset();
        // printsTheCurrentDocument() installs a function here that refers to a local list of its
        // own. Left in place, it would write to a list that no longer exists.
        RequisitionScreenRoutes().PrintIssueNote = nullptr;
        delete previewed;
        delete printed;
        delete prompter;
        delete db;
    }

    // RC, RD, RE, TB and TC appear in no expected list. Supplier 10102 has no return, which also
    // covers an empty second list.
    void listsTheConfirmedDocuments_data()
    {
        QTest::addColumn<int>("supplier"); // 0 all
        QTest::addColumn<QStringList>("receipts");
        QTest::addColumn<QStringList>("returns");
        QTest::newRow("all") << 0 << QStringList{"RA", "RB"} << QStringList{"TA"};
        QTest::newRow("10101") << 10101 << QStringList{"RA"} << QStringList{"TA"};
        QTest::newRow("10102") << 10102 << QStringList{"RB"} << QStringList{};
    }
    void listsTheConfirmedDocuments()
    {
        QFETCH(int, supplier);
        QFETCH(QStringList, receipts);
        QFETCH(QStringList, returns);
        // the end date first: the same documents
        open(QDate(2026, 3, 31), QDate(2026, 3, 1));
        QCOMPARE(form->PageControl1->currentIndex(), 0);
        QCOMPARE(form->CmbGHDW->currentText(), QStringLiteral("<全部>"));
        // For all suppliers the refresh inside open() is what gets checked. A chosen supplier
        // takes effect with a second refresh, here through the button itself.
        if (supplier) {
            chooseSupplier(supplier);
            ClickControl(form.get(), QStringLiteral("TBtnRefresh"));
        }
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Column(form->QueryYPRKD, "RKDH00"), receipts);
        QCOMPARE(Column(form->QueryYPTHD, "YPQLDH"), returns);
        // Without a return there is no row 0 to read the confirming person's name from.
        if (!returns.isEmpty())
            QCOMPARE(form->QueryYPTHD->Value(0, QStringLiteral("QRRXM0")).toString().isEmpty(), false);
    }

    // Each line's amount rounded once; the footers sum the rounded amounts.
    void lineAmounts()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QCOMPARE(form->QueryRKMX->RecordCount(), 2);
        // Formats to two places, so that a whole amount such as 850 compares as 850.00 and binary
        // fractions do not show.
        auto values = [](YkQuery *q, int row, std::initializer_list<const char *> fields) {
            QStringList out;
            for (const char *f : fields)
                out << QString::number(q->Value(row, QLatin1String(f)).toDouble(), 'f', 2);
            return out.join(QLatin1Char('|'));
        };
        // 100 × 8.5, 100 × 9.0 and 100 × 9.78; the last value is retail less purchase, 978.00 −
        // 850.00.
        QCOMPARE(values(form->QueryRKMX, 0, {"C_GJJE", "C_PFJE", "LSJE00", "JXCJ00"}),
                 QStringLiteral("850.00|900.00|978.00|128.00"));
        QCOMPARE(values(form->QueryRKMX, 1, {"C_GJJE", "C_PFJE", "LSJE00", "JXCJ00"}),
                 QStringLiteral("0.13|0.15|16.67|16.54"));
        auto footer = [this](YkGrid *g, const char *f) {
            return g->footerText(0, FindColumnIndex(g, QLatin1String(f)));
        };
        // 850.00 + 0.13, then 978.00 + 16.67, then 128.00 + 16.54. Under the specification the
        // footer shows the number of lines.
        QCOMPARE(footer(form->DBGridEhRKMX, "C_GJJE"), QStringLiteral("850.13"));
        QCOMPARE(footer(form->DBGridEhRKMX, "LSJE00"), QStringLiteral("994.67"));
        QCOMPARE(footer(form->DBGridEhRKMX, "JXCJ00"), QStringLiteral("144.54"));
        QCOMPARE(footer(form->DBGridEhRKMX, "YPGG00"), QStringLiteral("2"));
        // the second receipt: 4.167 × 8.5 = 35.4195, × 9.78 = 40.75326
        form->QueryYPRKD->SetRecNo(1);
        // Moving to RB is enough for the lines to follow; no refresh is called. The difference is
        // 40.75 − 35.42.
        QCOMPARE(values(form->QueryRKMX, 0, {"C_GJJE", "LSJE00", "JXCJ00"}), QStringLiteral("35.42|40.75|5.33"));
        // the return: 2.5 returned of 3
        form->PageControl1->setCurrentIndex(1);
        // 2.5 × 8.5, 2.5 × 9.0 and 2.5 × 9.78, then 24.45 − 21.25. The requested 3 would have
        // given 25.50 for the first.
        QCOMPARE(values(form->QueryTHMX, 0, {"C_GJJE", "C_PFJE", "C_SFJE", "C_JXCJ"}),
                 QStringLiteral("21.25|22.50|24.45|3.20"));
    }

    // A line whose booked purchase amount is not its 4-place price times its quantity:
    // 373.5 x 8.4781 = 3166.57, booked 3166.64 from the invoice price at its rate. The
    // screen shows the booked amount, and beside it the purchase price.
    void lineShowsTheBookedPurchaseAmount()
    {
        // Dated on the last day of the period, so the list also shows that the end date is
        // included. The line is inserted by hand because receiptLine() would book price times
        // quantity, the very agreement this test must avoid.
        receipt(QStringLiteral("RF"), 10102, QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("20260331"));
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                 " GJDJ00, FPGJDJ, KL0000, PFDJ00, LSDJ00, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
                                 " SELECT 'RF', YPNM00, YPMC00, YPGG00, KCDW00, 24, 373.5, 8.4781, 8.9244, 0.95,"
                                 " 9.0, 9.78, 3166.64, 'P9', '20291231', 'Z' FROM BM_YD0000 WHERE YPNM00 = 1"));
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        QCOMPARE(Column(form->QueryYPRKD, "RKDH00"), (QStringList{"RA", "RB", "RF"}));
        form->QueryYPRKD->SetRecNo(2);
        YkQuery *q = form->QueryRKMX;
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(QString::number(q->Value(0, QStringLiteral("C_GJJE")).toDouble(), 'f', 2), QStringLiteral("3166.64"));
        // 373.5 x 9.78 = 3652.83
        QCOMPARE(QString::number(q->Value(0, QStringLiteral("JXCJ00")).toDouble(), 'f', 2), QStringLiteral("486.19"));
        YkGrid *g = form->DBGridEhRKMX;
        QCOMPARE(g->footerText(0, FindColumnIndex(g, QStringLiteral("C_GJJE"))), QStringLiteral("3166.64"));
        QCOMPARE(FindColumnIndex(g, QStringLiteral("GJDJ00")) + 1, FindColumnIndex(g, QStringLiteral("C_GJJE")));
    }

    // 打印 prints the current receipt as a return note, the current return through the issue note.
    void printsTheCurrentDocument()
    {
        QStringList routed;
        // Stands in for the issue note and records the arguments of each call, so the test sees
        // which way a document was sent.
        RequisitionScreenRoutes().PrintIssueNote = [&routed](const QString &no, int flag, int slot) {
            routed << QStringLiteral("%1/%2/%3").arg(no).arg(flag).arg(slot);
        };
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // The second receipt is made current, so printing the first one regardless would be
        // noticed.
        form->QueryYPRKD->SetRecNo(1);
        ClickControl(form.get(), QStringLiteral("TBtnPrint"));
        QCOMPARE(printed->files.size(), 1);
        QVERIFY2(Squeezed(printed->lastText()).contains(QStringLiteral("RB")), qPrintable(printed->lastText()));
        QVERIFY(routed.isEmpty());
        form->PageControl1->setCurrentIndex(1);
        ClickControl(form.get(), QStringLiteral("TBtnPrint"));
        QCOMPARE(routed, QStringList{"TA/1/10"});
        // Still one file: the return went through the route and not through the receipt's print.
        QCOMPARE(printed->files.size(), 1);
    }

    // Tests both sides of the limit, 40 printed and 41 refused, for receipts and returns, and an
    // empty selection for receipts.
    void summaryOfTheChosen_data()
    {
        QTest::addColumn<bool>("returns");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("title"); // empty: nothing printed
        QTest::newRow("40 receipts") << false << 40 << QStringList{} << "入库单汇总表";
        QTest::newRow("41 receipts") << false << 41 << QStringList{"选择的单据不能超过40条，请重新选择."} << "";
        QTest::newRow("no receipt") << false << 0 << QStringList{"请先选择需要打印的入库单号."} << "";
        QTest::newRow("40 returns") << true << 40 << QStringList{} << "退货单汇总表";
        QTest::newRow("41 returns") << true << 41 << QStringList{"选择的单据不能超过40条，请重新选择."} << "";
    }
    void summaryOfTheChosen()
    {
        QFETCH(bool, returns);
        QFETCH(int, selected);
        QFETCH(QStringList, messages);
        QFETCH(QString, title);
        // 41 extra documents of each kind make it possible to select one more than the limit. With
        // RA and RB that makes 43 receipts, with TA 42 returns.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, RKLXBH, RKZT00, JHRQ00, QRRQ00)"
                                 " SELECT 'RX' || lpad(n::text, 2, '0'), 24, 10101, '01', '1', '20260320', '20260320'"
                                 "   FROM generate_series(1, 41) n"));
        db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00, QRRBH0, QRRQ00)"
                                 " SELECT 'TX' || lpad(n::text, 2, '0'), 24, 10101, '09', '1', 1002, '20260320'"
                                 "   FROM generate_series(1, 41) n"));
        // the period as picked, though the end comes first
        open(QDate(2026, 3, 31), QDate(2026, 3, 1));
        // The page must be chosen before the button is clicked, as the same button serves both
        // lists.
        form->PageControl1->setCurrentIndex(returns ? 1 : 0);
        YkGrid *list = returns ? form->DBGridEhTHD : form->DBGridEhRKD;
        QCOMPARE(list->dataSet()->RecordCount(), returns ? 42 : 43);
        for (int r = 0; r < selected; ++r)
            list->selectRowNumber(r);
        ClickControl(form.get(), QStringLiteral("TBtnHZDY"));
        QCOMPARE(prompter->texts(), messages);
        // A refused selection must leave no file behind, and there is then no text to examine.
        if (title.isEmpty()) {
            QVERIFY(printed->files.isEmpty());
            return;
        }
        QCOMPARE(printed->files.size(), 1);
        const QString text = Squeezed(printed->lastText());
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2026.03.31至2026.03.01")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("供货单位：<全部>")), qPrintable(text));
    }

    // A supplier whose name holds a quote and a percent sign is offered and finds its own documents.
    void awkwardSupplierName()
    {
        // The doubled quote is SQL's way of writing one, so the stored name has a single quote.
        // The supplier is added before open(), so that the new form can offer it.
        db->admin(QStringLiteral("INSERT INTO BM_YPGHDW (GHDWNM, GHDWBH, GHDWMC) VALUES (19999, 'Q9', '澄岭''%药业')"));
        receipt(QStringLiteral("RQ"), 19999, QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("20260315"));
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        chooseSupplier(19999);
        QCOMPARE(form->CmbGHDW->currentText(), QStringLiteral("澄岭'%药业"));
        // Choosing the supplier has not reread the lists yet; this refresh runs the search with
        // it.
        form->TBtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Column(form->QueryYPRKD, "RKDH00"), QStringList{"RQ"});
        QCOMPARE(Column(form->QueryYPTHD, "YPQLDH"), QStringList{});
    }
};

// Supplies the main function with the application object that the widgets need, and runs the
// private slots as tests.
QTEST_MAIN(TestRKDHZ)
#include "tst_rkdhz.moc"
