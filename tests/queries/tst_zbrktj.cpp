// The tender drug receipt statistics over a month of ledger rows: one row per drug,
// price and supplier, the tender boxes, ranking by amount or quantity, the period with
// its times, the price-difference and surplus receipts of one site, the export list
// with its total row and the class report with subtotals, read back from the sheets.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_zbrktj.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// "name|supplier|purchase price|quantity|amount|retail amount" in the list's order.
QStringList ZbrktjLines(YkQuery *q)
{
    // Amounts and prices go through MoneyText and quantities are rounded to three decimals, so the
    // lines compare as exact text: 100 pieces in boxes of 24 are 4.1666..., which reads 4.167.
    QStringList lines;
    for (int r = 0; r < q->RecordCount(); ++r)
        lines << QStringList{q->Value(r, QStringLiteral("YPMC00")).toString(),
                             q->Value(r, QStringLiteral("GHDWMC")).toString(),
                             MoneyText(q->Value(r, QStringLiteral("GJDJ00")).toDouble()),
                             QString::number(RoundQuantity(q->Value(r, QStringLiteral("SLSL00")).toDouble()), 'f', 3),
                             MoneyText(q->Value(r, QStringLiteral("GJJE00")).toDouble()),
                             MoneyText(q->Value(r, QStringLiteral("SLJE00")).toDouble())}
                     .join(QLatin1Char('|'));
    return lines;
}

// Stands in for the print preview: the document is rendered into a PDF file at once and its text
// is read back. Each call adds to the titles while the text is replaced, so an empty title list
// proves that no preview was asked for.
class PdfPreview : public IPrintPreview
{
public:
    explicit PdfPreview(QString path) : m_path(std::move(path)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        QPdfWriter writer(m_path);
        render(writer);
        titles << title;
        text = PdfCapture::Text(m_path);
    }
    QStringList titles;
    QString text;

private:
    QString m_path;
};

const QString Drug1 = QStringLiteral("阿莫西林胶囊");
const QString Kangtai = QStringLiteral("澄岭康泰医药有限公司");
const QString Hengan = QStringLiteral("澄岭恒安医药有限公司");

} // namespace

// Each test gets a fresh database from init, opens the screen with open, refreshes it and reads
// either the screen's queries or the workbook an export wrote. Parameters and extra ledger rows
// are set before the refresh that has to see them. The save dialog, modal runner and print preview
// are process-wide hooks that point at objects of this test, so they are taken back when done.
class TestZbrktj : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages the screen shows; comparing its texts with an empty list makes an
    // unexpected message fail the test.
    ScriptedPrompter *prompter = nullptr;
    QString patent; // the name of the patent medicine of the fixture
    QTemporaryDir dir;
    SaveAsDialogs files;

    // Opens the screen for March 2026 with the non-tender box ticked. The tender box is left as
    // the screen sets it, which is ticked: several tests expect drug 1 without touching that box.
    // Parameters that shape the screen must be set before this call.
    std::unique_ptr<TfrmYK_ZBRKTJ> open()
    {
        std::unique_ptr<TfrmYK_ZBRKTJ> screen;
        ShowActiveScreen(screen);
        // entered the wrong way round: the dates are exchanged, the times stay
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        screen->chk_FZBYP->setChecked(true);
        return screen;
    }

    // The sheet the spreadsheet form saves, as text lines of its cells.
    QStringList SavedSheet()
    {
        // Reads whatever was last saved at the fixed path, so an export must have run earlier in
        // the same test.
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        QStringList lines;
        for (const WorkbookRow &row : sheet.rows) {
            QStringList cells;
            // Numeric cells get a leading # and three decimals, which keeps a number apart from a
            // text of the same digits: the number 4 reads #4.000, the text 4 stays 4.
            for (const WorkbookCell &c : row)
                cells << (c.kind == WorkbookCell::Number ? QStringLiteral("#") + MoneyText(c.number, 3) : c.text);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        // The same store number as in the ledger rows inserted below; the session names are the
        // ones expected in the headings and the line of the maker.
        StoreDeptId = 24;
        SessionDeptName = QStringLiteral("中心药库");
        SessionEmployeeName = QStringLiteral("王库管");
        // A global that some tests change to 10 or 12, so it is put back to the ordinary case
        // before each test.
        ParamYK_YYGXH = QStringLiteral("0");
        WriteLedgerMonth(*db);
        // drug 1 is a tender drug; 300 more from the first supplier at 0.50 as a provisional receipt
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET SFZBYP='Y' WHERE YPNM00=1"));
        // The amounts follow from 300 pieces: 300 x 0.50 = 150.00 at purchase and 300 x 0.58 =
        // 174.00 at retail. It has the supplier of the 8.50 boxes but another price, so it must
        // form a row of its own.
        db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                                 " CRBMBH, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, GJDJ00, SFSH00)"
                                 " VALUES (24, 1, '20260310', '10:00:00', 'R', 'RK05', '02', 10101, 24, 300, 0.58,"
                                 " 174.00, 150.00, 0.50, 'N')"));
        // The lowest id of its class, chosen by the same subquery that rowsPerDrugPriceAndSupplier
        // uses to clear the tender mark, so both always mean the same drug.
        patent = db->adminValue(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 ="
                                               " (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1')"))
                     .toString();
        files.path = dir.filePath(QStringLiteral("zbrk.xlsx"));
        // The directory is shared by all tests of the class; without the removal, a sheet left by
        // an earlier test could pass for the export of this one.
        QFile::remove(files.path);
        SetFileDialogs(&files);
        // No dialog is really shown, as it would block the run. A print grid form has its save
        // button pressed, which writes the workbook to the path of the stub, and every dialog then
        // ends as rejected.
        SetModalRunner([](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                form->BtnSaveClick();
            return int(QDialog::Rejected);
        });
    }
    void cleanup()
    {
        // The hooks are cleared first, so that nothing reaches the test's objects through them
        // once the test is over.
        SetModalRunner({});
        SetFileDialogs(nullptr);
        delete prompter;
        delete db;
    }

    // The four rows differ in amount order (850.00, 150.00, 35.42, 12.50) and quantity order (300,
    // 100, 4.167, 0.5), so swapping the first two lines shows which ranking was applied.
    void rowsPerDrugPriceAndSupplier_data()
    {
        QTest::addColumn<bool>("tender");
        QTest::addColumn<bool>("other");
        QTest::addColumn<int>("order"); // line of the ranking list
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("unmarked");
        const QString big = Drug1 + "|" + Hengan + "|8.50|100.000|850.00|978.00";
        const QString cheap = Drug1 + "|" + Kangtai + "|0.50|300.000|150.00|174.00";
        const QString boxes = Drug1 + "|" + Kangtai + "|8.50|4.167|35.42|40.75";
        // The drug's name stays a placeholder because Qt Test calls the data function before init,
        // where the name is read from the database; the test puts it in later.
        const QString half = "%1|" + Kangtai + "|25.00|0.500|12.50|16.67";
        QTest::newRow("both by amount") << true << true << 0 << QStringList{big, cheap, boxes, half} << false;
        QTest::newRow("both by quantity") << true << true << 1 << QStringList{cheap, big, boxes, half} << false;
        QTest::newRow("tender") << true << false << 0 << QStringList{big, cheap, boxes} << false;
        QTest::newRow("not tender") << false << true << 0 << QStringList{half} << false;
        QTest::newRow("neither") << false << false << 0 << QStringList{} << false;
        // the patent medicine without a tender mark: neither tender nor non-tender
        QTest::newRow("unmarked, both") << true << true << 0 << QStringList{big, cheap, boxes} << true;
        QTest::newRow("unmarked, not tender") << false << true << 0 << QStringList{} << true;
        // With both boxes clear, the list holds just the drugs whose mark is null. That is why
        // this case finds the patent medicine while "neither" above, where every received drug is
        // marked, finds nothing.
        QTest::newRow("unmarked, neither") << false << false << 0 << QStringList{half} << true;
    }
    void rowsPerDrugPriceAndSupplier()
    {
        QFETCH(bool, tender);
        QFETCH(bool, other);
        QFETCH(int, order);
        QFETCH(QStringList, lines);
        QFETCH(bool, unmarked);
        if (unmarked)
            db->admin(QStringLiteral("UPDATE BM_YD0000 SET SFZBYP = NULL"
                                     " WHERE YPNM00 = (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1')"));
        auto screen = open();
        // The class report button belongs to the site with parameter 10; classReportWithSubtotals
        // checks that it shows there.
        QVERIFY(screen->BtnFLTJ->isHidden());
        screen->chk_ZBYP->setChecked(tender);
        screen->chk_FZBYP->setChecked(other);
        screen->ECmb_PX->SetItemIndex(order);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(prompter->texts(), QStringList());
        // The name is known by now, so the placeholder is filled in; lines without one pass
        // unchanged.
        for (QString &l : lines)
            l.replace(QLatin1String("%1"), patent);
        QCOMPARE(ZbrktjLines(screen->Query), lines);
    }

    // A price of six figures shows whole, with its two decimals, not as a row of marks.
    void largePricesShowWhole()
    {
        // Half a box at 123456.785 gives 61728.39, more than any other amount, so this receipt
        // ranks first and is read from row 0 below.
        db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                                 " CRBMBH, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, GJDJ00, SFSH00)"
                                 " VALUES (24, 1, '20260311', '10:00:00', 'R', 'RK06', '01', 10102, 24, 0.5,"
                                 " 150000.125, 75000.06, 61728.39, 123456.785, 'N')"));
        auto screen = open();
        screen->BtnRefreshClick();
        // The text of the value is compared directly, without MoneyText, because its form is what
        // is tested: 123456.785 must show as 123456.79, rounded up at the half.
        QCOMPARE(screen->Query->Value(0, QStringLiteral("GJDJ00")).toString(), QStringLiteral("123456.79"));
        QCOMPARE(screen->Query->Value(0, QStringLiteral("SLDJ00")).toString(), QStringLiteral("150000.13"));
    }

    // The moments: from 1 March 09:30 the first receipt (09:00) is out; audited only RK01.
    void periodAndBasis()
    {
        auto screen = open();
        // The 09:00 receipt held both the 4.167 boxes and the patent medicine, so these two rows
        // drop out together.
        screen->StartTime->setTime(QTime(9, 30));
        screen->BtnRefreshClick();
        QCOMPARE(ZbrktjLines(screen->Query), (QStringList{Drug1 + "|" + Hengan + "|8.50|100.000|850.00|978.00",
                                                          Drug1 + "|" + Kangtai + "|0.50|300.000|150.00|174.00"}));
        screen->RBtnSHRQ->click();
        // Changing the date basis closes the list, so rows found on the old basis do not stay
        // under the new one.
        QVERIFY(!screen->Query->Active());
        // Back to midnight, so that the basis alone decides what is missing from the next list.
        screen->StartTime->setTime(QTime(0, 0));
        screen->BtnRefreshClick();
        QCOMPARE(ZbrktjLines(screen->Query), (QStringList{Drug1 + "|" + Kangtai + "|8.50|4.167|35.42|40.75",
                                                          patent + "|" + Kangtai + "|25.00|0.500|12.50|16.67"}));
    }

    // One site counts the price-difference receipts in the list, never in the class report.
    void classReportWithSubtotals()
    {
        ParamYK_YYGXH = QStringLiteral("10");
        auto screen = open();
        QVERIFY(!screen->BtnFLTJ->isHidden());
        screen->BtnRefreshClick();
        // The price-difference receipt has no quantity and a negative amount, so it comes last
        // when ranked by amount.
        QCOMPARE(ZbrktjLines(screen->Query).last(), Drug1 + "|" + Kangtai + "|0.00|0.000|-0.50|0.00");
        ClickControl(screen.get(), QStringLiteral("BtnFLTJ"));
        QCOMPARE(prompter->texts(), QStringList());
        // Each entry is the drug's name and the unit column joined by a colon. Subtotal and total
        // rows carry their label in the unit column, and the total row has no name, hence its
        // leading colon.
        QStringList units;
        YkQuery *q = screen->QueryClass;
        for (int r = 0; r < q->RecordCount(); ++r)
            units << q->Value(r, QStringLiteral("YPMC00")).toString().trimmed() + QLatin1Char(':') +
                         q->Value(r, QStringLiteral("JZDW00")).toString();
        // each drug's rows, then its subtotal; the total last
        QCOMPARE(units.size(), 7);
        QCOMPARE(units.last(), QStringLiteral(":合计:"));
        const int drugSubtotal = units.indexOf(Drug1 + QStringLiteral(":小计："));
        const int patentSubtotal = units.indexOf(patent + QStringLiteral(":小计："));
        // indexOf gives -1 for a missing label, so both are checked before one serves as a row
        // number.
        QVERIFY(drugSubtotal >= 0 && patentSubtotal >= 0);
        // 850.00 + 150.00 + 35.42 = 1035.42, and with the patent medicine's 12.50 the total is
        // 1047.92. Had the price difference of -0.50 been counted, both would be lower by that
        // much.
        QCOMPARE(MoneyText(q->Value(drugSubtotal, QStringLiteral("GJJE00")).toDouble()), QStringLiteral("1035.42"));
        QCOMPARE(MoneyText(q->Value(6, QStringLiteral("GJJE00")).toDouble()), QStringLiteral("1047.92"));
        QCOMPARE(MoneyText(q->Value(6, QStringLiteral("SLJE00")).toDouble()), QStringLiteral("1209.42"));
        // The total adds quantities across drugs: 100 + 300 + 4.167 + 0.5 = 404.667.
        QCOMPARE(RoundQuantity(q->Value(6, QStringLiteral("SLSL00")).toDouble()), 404.667);
        // The report's own form was saved by the modal runner during the click. Its heading shows
        // the dates in the right order although open entered them reversed, with times covering
        // the whole days.
        const QStringList sheet = SavedSheet();
        QVERIFY(sheet.first().contains(QStringLiteral("中标药品入库分类统计报表")));
        QVERIFY2(
            sheet.join('\n').contains(QStringLiteral("部门:中心药库  日期:2026.03.01 00:00:00 至 2026.03.31 23:59:59")),
            qPrintable(sheet.join('\n')));
    }

    void exportOfTheMainList()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        ClickControl(screen.get(), QStringLiteral("TbtnOutput"));
        const QStringList sheet = SavedSheet();
        QVERIFY(sheet.first().contains(QStringLiteral("中标药品入库统计报表")));
        // One row of the list as numbers: quantity, purchase price and amount, then retail price
        // and amount, where 4.167 x 9.78 gives 40.75.
        QVERIFY2(sheet.join(QLatin1Char(10)).contains(QStringLiteral("|#4.167|#8.500|#35.420|#9.780|#40.750|")),
                 qPrintable(sheet.join('\n')));
        QVERIFY(sheet.join('\n').contains(QStringLiteral("制表人:王库管")));
    }

    // The print carries the period of the last refresh, whatever the pickers hold now.
    void printCarriesThePeriodOfTheRefresh()
    {
        PdfPreview preview(dir.filePath(QStringLiteral("print.pdf")));
        SetPrintPreview(&preview);
        auto screen = open();
        // Both boxes clear give an empty list, as in the "neither" case, and printing it must not
        // reach the preview.
        screen->chk_ZBYP->setChecked(false);
        screen->chk_FZBYP->setChecked(false);
        screen->BtnRefreshClick();
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(preview.titles, QStringList()); // nothing to print
        screen->chk_ZBYP->setChecked(true);
        screen->BtnRefreshClick();
        // Moved without a refresh: the heading must still begin on 1 March, the period the printed
        // rows were selected by.
        screen->StartDate->setDate(QDate(2026, 2, 1));
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        SetPrintPreview(nullptr);
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(preview.titles.size(), 1);
        // Text taken from a PDF can break and space its words differently; runs of white space
        // become one space so that the parts below can be found.
        const QString text = preview.text.simplified();
        for (const QString &part : {QStringLiteral("中标药品入库统计报表"), QStringLiteral("部门:中心药库"),
                                    QStringLiteral("日期:2026.03.01 00:00:00 至 2026.03.31 23:59:59"),
                                    QStringLiteral("制表人:王库管"), QStringLiteral("850.00")})
            QVERIFY2(text.contains(part), qPrintable(part + QLatin1Char('\n') + text));
    }

    // One site exports a list per tender number with its total row, which ranks first.
    void exportListWithItsTotal()
    {
        ParamYK_YYGXH = QStringLiteral("12");
        // a tender period whose name is all digits
        db->admin(QStringLiteral("INSERT INTO BM_ZBQZD0 (ZBQNM0, ZBQBH0, ZBQMC0) VALUES (7, '07', '2026')"));
        // Just the rows of drug 1 get the tender period; the patent medicine stays without one and
        // must still be listed.
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET ZBQNM0 = 7 WHERE YPNM00 = 1"));
        auto screen = open();
        screen->BtnRefreshClick();
        YkQuery *q = screen->QueryExport;
        // The four receipt rows and the total. The total sits in row 0, so the receipts start at
        // row 1.
        QCOMPARE(q->RecordCount(), 5);
        QCOMPARE(q->Value(0, QStringLiteral("ZBXH00")).toString(), QStringLiteral("合计"));
        // On the total row this column holds the number of receipt rows, not counting the total
        // itself, as a text.
        QCOMPARE(q->Value(0, QStringLiteral("C_ZBQ")).toString(), QStringLiteral("4"));
        QCOMPARE(MoneyText(q->Value(0, QStringLiteral("GJJE00")).toDouble()), QStringLiteral("1047.92"));
        // Row 2 is the receipt of 300 at 0.50, second by amount after the 850.00. This query gives
        // the price without padding, unlike the two decimals of the main list.
        QCOMPARE(q->Value(2, QStringLiteral("GJDJ00")).toString(), QStringLiteral("0.5"));
        ClickControl(screen.get(), QStringLiteral("TbtnOutput"));
        const QString sheet = SavedSheet().join('\n');
        // the count of rows is a number, the tender periods above it stay texts
        QVERIFY2(sheet.contains(QStringLiteral("合计|#4.000|")), qPrintable(sheet));
        // A name converted to a number would read #2026.000 here, so the bare digits prove the
        // cell is a text.
        QVERIFY2(sheet.contains(QStringLiteral("|2026|")), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("|#1047.920|")), qPrintable(sheet));
        // the prices are numbers in the spreadsheet
        QVERIFY2(sheet.contains(QStringLiteral("|#0.500|#150.000|#0.580|")), qPrintable(sheet));
    }
};

QTEST_MAIN(TestZbrktj)
#include "tst_zbrktj.moc"
