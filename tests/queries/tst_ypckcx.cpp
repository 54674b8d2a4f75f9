// The issue query over a month of issue documents of every kind: part boxes from two
// batches at different prices, a negative requisition, a transfer of three batches
// whose amounts each round a half up, an audited return to a supplier of a drug
// without pharmacology class or tender mark. Both views, the tender, nature and
// class conditions, both date bases, the exchanged period, the totals, the status
// line, the reprint by kind and the printed and exported grid.
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/issueprints.h"
#include "queries/yk_ypckcx.h"
#include "querycolumn.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drugs 90001 (western, tender, basic drug), 90002 (patent medicine without
// pharmacology class or tender mark), 90003 (western, not tender, non-basic drug),
// and four documents of March 2026 issued from the demo store (24). The rows are
// written as the posting leaves them, without posting them again: the query only
// reads them, so no stock or ledger rows go with them.
void WriteIssueMonth(TestDb &db)
{
    // User triggers stay off while the three tables are filled, so the rows keep exactly the
    // values given here. Constraint triggers are not covered by USER, so the order headers, lines,
    // batches has to hold wherever a foreign key links them.
    for (const char *table : {"YK_YPQLD0", "YK_YPQLMX", "YK_YPCKMX"})
        db.admin(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(table)));
    // The two natures that the drugs below name in YPXZ00: 1 for 90001 and 90002, 4 for 90003.
    db.admin(QStringLiteral("INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000) VALUES"
                            " ('药品性质', '1', '基本药物'), ('药品性质', '4', '非基本药物')"));
    // The dosage form is borrowed from drug 1, so it is a code the dictionary already uses.
    // Without a drug 1 the cross join would be empty and none of the three drugs would be
    // inserted.
    db.admin(QStringLiteral(
        "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, PYSM00, LBBH00, YLBH00, JXBH00, SFZBYP,"
        " YPXZ00, KCDW00, JLDW00, K2J000)"
        " SELECT v.nm, 24, v.bm, v.mc, v.gg, v.py, v.lb, v.yl, d.JXBH00, v.zb, v.xz, '盒', '片', 24"
        "   FROM (VALUES (90001, 'T01', '阿莫西林胶囊', '0.25g*24', 'AMXL', '0', '01', 'Y', 1),"
        "                (90002, 'T02', '板蓝根颗粒', '10g*20', 'BLG', '1', NULL, NULL, 1),"
        "                (90003, 'T03', '维生素C片', '0.1g*100', 'WSSC', '0', '05', 'N', 4))"
        "        AS v(nm, bm, mc, gg, py, lb, yl, zb, xz)"
        "   CROSS JOIN (SELECT JXBH00 FROM BM_YD0000 WHERE YPNM00 = 1) d"));
    // This takes back the dosage form the cross join gave the patent medicine. Its document
    // T2603004 must still be listed in the document view with that column null.
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET JXBH00 = NULL WHERE YPNM00 = 90002"));
    // Each document is confirmed the day after it was requested, so a query by the wrong one of
    // the two dates finds a different document. T2603004 is the one document with an audit date.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, CZYBH0, QLRQ00, QLSJ00, QLZT00, QRRQ00, QRSJ00,"
        " SFSH00, SHRQ00)"
        " VALUES ('T2603001', 24, '05', 31, 1, '20260303', '09:00:00', '1', '20260304', '10:00:00', 'N', NULL),"
        "        ('T2603002', 24, '05', 32, 1, '20260304', '09:00:00', '1', '20260305', '10:00:00', 'N', NULL),"
        "        ('T2603003', 24, '21', 32, 1, '20260305', '09:00:00', '1', '20260306', '10:00:00', 'N', NULL),"
        "        ('T2603004', 24, '09', 10102, 1, '20260306', '09:00:00', '1', '20260307', '10:00:00', 'Y',"
        "         '20260320')"));
    // One requisition line per document, which the batches below refer to by YPQLPC. The first
    // asks for 5 boxes and gets 4.167, which is 100 / 24 rounded to three places.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, SFSL00, QLDJ00,"
        " GJDJ00, PFDJ00)"
        " VALUES (990001, 'T2603001', 90001, '阿莫西林胶囊', '0.25g*24', '盒', 24, 5, 4.167, 9.78, 8.5, 9),"
        "        (990002, 'T2603002', 90001, '阿莫西林胶囊', '0.25g*24', '盒', 24, -1.5, -1.5, 9.78, 8.5, 9),"
        "        (990003, 'T2603003', 90003, '维生素C片', '0.1g*100', '盒', 100, 3, 3, 0.135, 0.125, 0.13),"
        "        (990004, 'T2603004', 90002, '板蓝根颗粒', '10g*20', '盒', 20, 0.5, 0.5, 12.35, 10.5, 11)"));
    // 100 tablets in boxes of 24 from two batches at different prices; a negative half
    // box; three batches of a transfer, each amount a half cent rounded up.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00, GJDJ00,"
        " PFDJ00, LSDJ00)"
        " VALUES ('T2603001', 990001, NULL, 90001, '阿莫西林胶囊', '0.25g*24', '盒', 24, 2, 8.5, 9, 9.78),"
        "        ('T2603001', 990001, NULL, 90001, '阿莫西林胶囊', '0.25g*24', '盒', 24, 2.167, 8.75, 9.2, 10.05),"
        "        ('T2603002', 990002, NULL, 90001, '阿莫西林胶囊', '0.25g*24', '盒', 24, -1.5, 8.5, 9, 9.78),"
        "        ('T2603003', 990003, NULL, 90003, '维生素C片', '0.1g*100', '盒', 100, 1, 0.125, 0.13, 0.135),"
        "        ('T2603003', 990003, NULL, 90003, '维生素C片', '0.1g*100', '盒', 100, 1, 0.125, 0.13, 0.135),"
        "        ('T2603003', 990003, NULL, 90003, '维生素C片', '0.1g*100', '盒', 100, 1, 0.125, 0.13, 0.135),"
        "        ('T2603004', 990004, NULL, 90002, '板蓝根颗粒', '10g*20', '盒', 20, 0.5, 10.5, 11, 12.35)"));
    // The triggers go back on before the test itself runs, so what the screen does later meets the
    // tables in their normal state.
    for (const char *table : {"YK_YPQLD0", "YK_YPQLMX", "YK_YPCKMX"})
        db.admin(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(table)));
}

// Adds up a column over the rows of the query and gives it as text with two decimals. Comparing
// text keeps the binary noise of added doubles out of the expected values.
QString Sum(const YkQuery *q, const QString &field)
{
    return QString::number(q->Sum(field), 'f', 2);
}

} // namespace

// Every test function and every data row gets its own database, prompter and print recorders from
// init(). Prints and dialogs are caught by hooks, so the tests read what would have been printed
// or shown.
class TestYPCKCX : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages the screen shows; an empty texts() means that the user was told
    // nothing.
    ScriptedPrompter *prompter = nullptr;
    // One entry for each document print, in the order of the calls: the route and the document
    // number, then "reprint" or "first", or else the flag and the slot.
    QStringList printed;

    // Opens the screen on a period with every drug category. The dates are set first because
    // choosing the category already runs the line query; after open() the six batches of March are
    // loaded without a click on refresh.
    std::unique_ptr<TfrmYK_YPCKCX> open(const QDate &start = QDate(2026, 3, 1), const QDate &end = QDate(2026, 3, 31))
    {
        std::unique_ptr<TfrmYK_YPCKCX> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        // every category: "<全部>" is the last entry
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        // The same store as YKBMBH in all the documents written by WriteIssueMonth.
        StoreDeptId = 24;
        SessionDeptName = QStringLiteral("西药库");
        SessionEmployeeName = QStringLiteral("张三");
        HospitalFullName = QStringLiteral("第一医院");
        // Tests overwrite these parameters and cleanup() does not restore them, so they are set
        // anew before each test. A test that needs another value sets it before it opens the
        // screen.
        ParamYK_SFXSPFJ = QStringLiteral("N");
        ParamYK_YYGXH = QStringLiteral("0");
        ParamYK_YSHDJSFYXCD = QStringLiteral("N");
        WriteIssueMonth(*db);
        // The test object lives through all the tests, so the entries of the one before would
        // still be here.
        printed.clear();
        // Builds a recorder for one route. The inner function copies the route pointer, since the
        // parameter of the outer one is gone by the time a print is recorded.
        auto record = [this](const char *route) {
            return [this, route](const QString &n, bool reprint) {
                printed << QStringLiteral("%1 %2 %3").arg(QLatin1String(route), n, reprint ? "reprint" : "first");
            };
        };
        // The same for the two routes that are called with a flag and a print slot instead of the
        // reprint mark.
        auto recordSlot = [this](const char *route) {
            return [this, route](const QString &n, int flag, int slot) {
                printed << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(route), n).arg(flag).arg(slot);
            };
        };
        // The recorders are assigned by position, so their order must follow that of the members:
        // a swapped pair of the same signature would compile and record the wrong route name.
        IssueQueryPrints() = {record("loss"), record("transfer"), record("issue"), recordSlot("issuenote"),
                              recordSlot("supplierreturn")};
    }
    void cleanup()
    {
        // The recorders hold a pointer to this object. cleanup() also runs after a failed test, so
        // the hooks are emptied in that case too.
        IssueQueryPrints() = {};
        // The runners set by the tests refer to local variables of those tests, which no longer
        // exist here.
        SetModalRunner({});
        delete prompter;
        delete db;
    }

    // Shows the screen without open(), because open() would change the category that is checked
    // here.
    void theStoreStartsOnItsCategory()
    {
        std::unique_ptr<TfrmYK_YPCKCX> screen;
        ShowActiveScreen(screen);
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("西药"));
        // open() relies on this entry being the last one.
        QCOMPARE(screen->ECmb_YPLB->itemText(screen->ECmb_YPLB->count() - 1), QStringLiteral("<全部>"));
        // Presetting the category while the screen opens must not run the query; the user's first
        // choice or refresh does that.
        QVERIFY(!screen->Query->Active());
    }

    // The expected amounts are sums of batch amounts that were each rounded to the cent. GJZJE0
    // holds the purchase total of a document and LSZJE0 its retail total.
    void documentsWithTheirBookedTotals_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("byAudit");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("retail");
        const QDate d1(2026, 3, 1), d31(2026, 3, 31);
        // the database orders the destinations by their code points: 住院药房, 澄岭…, 门诊药房
        const QStringList all = {"T2603002", "T2603003", "T2603004", "T2603001"};
        // 17.00 + 18.96 - 12.75 + 3 x 0.13 + 5.25; 19.56 + 21.78 - 14.67 + 3 x 0.14 + 6.18
        QTest::newRow("month") << d1 << d31 << false << all << "28.85"
                               << "33.27";
        // The same documents and totals as for the month: exchanged dates are put in order, not
        // answered with an empty list.
        QTest::newRow("end before start") << d31 << d1 << false << all << "28.85"
                                          << "33.27";
        // On 6 March T2603003 was confirmed while T2603004 was only requested, so this row shows
        // that the confirmation date counts. Both ends of the period are included. The amounts are
        // 3 x 0.13 and 3 x 0.14.
        QTest::newRow("one day") << QDate(2026, 3, 6) << QDate(2026, 3, 6) << false << QStringList{"T2603003"} << "0.39"
                                 << "0.42";
        // Documents without an audit date drop out. What remains is half a box: 0.5 x 10.5 = 5.25
        // and 0.5 x 12.35 = 6.175, rounded to 6.18.
        QTest::newRow("audit date") << d1 << d31 << true << QStringList{"T2603004"} << "5.25"
                                    << "6.18";
    }
    void documentsWithTheirBookedTotals()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, byAudit);
        QFETCH(QStringList, documents);
        QFETCH(QString, purchase);
        QFETCH(QString, retail);
        auto screen = open(start, end);
        // In the rows with false this changes nothing, as the screen is expected to open on the
        // confirmation date.
        screen->RadBSHRQ->setChecked(byAudit);
        ClickControl(screen.get(), QStringLiteral("BtnRefreshZ"));
        QVERIFY(!screen->LineView());
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YPQLDH")), documents);
        QCOMPARE(Sum(screen->Query, QStringLiteral("GJZJE0")), purchase);
        QCOMPARE(Sum(screen->Query, QStringLiteral("LSZJE0")), retail);
        // A document can hold several drugs, so the drug name has no place in this view; the line
        // view shows it again.
        QVERIFY(!screen->DBGridEh1->isColumnVisible(FindColumnIndex(screen->DBGridEh1, QStringLiteral("YPMC00"))));
        // Exchanged dates are accepted without a message as well.
        QCOMPARE(prompter->texts(), QStringList());
    }

    // One row is expected per issued batch, so a document number repeats for each of its batches.
    // The full sum is 19.56 + 21.78 - 14.67 + 3 x 0.14 = 27.09.
    void issuedBatches_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<int>("nature");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("retail");
        // The supplier return's drug has no pharmacology class: "<全部>" leaves it out.
        QTest::newRow("all") << "<全部>" << 0
                             << QStringList{"T2603002", "T2603003", "T2603003", "T2603003", "T2603001", "T2603001"}
                             << "27.09";
        // Drug 90001 is the one with the tender mark: 19.56 + 21.78 - 14.67 = 26.67.
        QTest::newRow("tender") << "中标" << 0 << QStringList{"T2603002", "T2603001", "T2603001"} << "26.67";
        QTest::newRow("not tender") << "非中标" << 0 << QStringList{"T2603003", "T2603003", "T2603003"} << "0.42";
        // The number is the position in the nature list, where entry 4 must select the drug whose
        // YPXZ00 is 4.
        QTest::newRow("non-basic drug") << "<全部>" << 4 << QStringList{"T2603003", "T2603003", "T2603003"} << "0.42";
        // The conditions apply together: the tender drug is a basic one and the non-basic drug is
        // not a tender one, so nothing is left and the sum of no rows is 0.00.
        QTest::newRow("tender, non-basic") << "中标" << 4 << QStringList{} << "0.00";
    }
    void issuedBatches()
    {
        QFETCH(QString, tender);
        QFETCH(int, nature);
        QFETCH(QStringList, documents);
        QFETCH(QString, retail);
        auto screen = open();
        screen->ECmb_SFZB->setCurrentText(tender);
        screen->ECmb_YPXZ->SetItemIndex(nature);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QVERIFY(screen->LineView());
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YPQLDH")), documents);
        // C_SCJE is the retail amount of a single batch, rounded by itself; from unrounded amounts
        // the three transfer batches would give 0.41 instead of 0.42.
        QCOMPARE(Sum(screen->Query, QStringLiteral("C_SCJE")), retail);
        QVERIFY(screen->DBGridEh1->isColumnVisible(FindColumnIndex(screen->DBGridEh1, QStringLiteral("YPMC00"))));
        // The document's total would repeat on each of its batches, so it is hidden here.
        QVERIFY(!screen->DBGridEh1->isColumnVisible(FindColumnIndex(screen->DBGridEh1, QStringLiteral("GJZJE0"))));
    }

    // The rows come in the order of issuedBatches: row 0 is the negative requisition, rows 1 to 3
    // are the transfer, rows 4 and 5 the two batches of T2603001. The positions below depend on
    // it.
    void lineFiguresOfPartBoxes()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        // 4.167 boxes from two batches: 2 x 8.50 and 2.167 x 8.75 (18.96125)
        QCOMPARE(QueryColumn(q, QStringLiteral("C_GJJE")).mid(4, 2), QStringList({"17", "18.96"}));
        // The margin is retail less purchase: 19.56 - 17.00 = 2.56, and 21.78 - 18.96 = 2.82,
        // where 2.167 x 10.05 = 21.77835 gives the 21.78.
        QCOMPARE(QueryColumn(q, QStringLiteral("C_JXCJ")).mid(4, 2), QStringList({"2.56", "2.82"}));
        // the asked quantity stands on the line's first batch only
        QCOMPARE(QueryColumn(q, QStringLiteral("QLSL00")).mid(4, 2), QStringList({"5", "0"}));
        // The transfer asked for 3 boxes once; repeated on each of its batches, the column would
        // add up to 9.
        QCOMPARE(QueryColumn(q, QStringLiteral("QLSL00")).mid(1, 3), QStringList({"3", "0", "0"}));
        // 4.167 - 1.5 + 3 = 5.667. The issued quantity must not be counted again for each batch of
        // a line either, or the sum would come out far higher.
        QCOMPARE(Sum(q, QStringLiteral("SFSL00")), QStringLiteral("5.67"));
        // the negative half box
        QCOMPARE(q->Value(0, QStringLiteral("C_SCJE")).toDouble(), -14.67);
    }

    void storedLayoutWinsInTheLineView()
    {
        auto screen = open();
        YkGrid *grid = screen->DBGridEh1;
        grid->moveColumn(FindColumnIndex(grid, QStringLiteral("YPMC00")), 0);
        // The layout is stored under the system name, the screen's object name and "0"; the new
        // screen must look under the same three to find it.
        SaveGridLayout(grid, QuerySystemName, screen->objectName(), QStringLiteral("0"));
        // The first screen is gone before the second opens, so the column order can only come from
        // the stored layout.
        screen.reset();
        // a new screen: the lines come with the user's order of columns
        auto again = open();
        QVERIFY(again->LineView());
        QCOMPARE(FindColumnIndex(again->DBGridEh1, QStringLiteral("YPMC00")), 0);
        QVERIFY(again->DBGridEh1->isColumnVisible(0));
        QCOMPARE(QueryColumn(again->Query, QStringLiteral("YPQLDH")).size(), 6);
        // Neither saving nor loading a layout may leave a transaction open on the main connection.
        QVERIFY(!His().InTransaction());
    }

    void openedScreenShowsTheColumnsOfItsRefresh_data()
    {
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<bool>("storedLayout");
        QTest::newRow("retail prices") << "N" << false;
        QTest::newRow("wholesale prices") << "Y" << false;
        QTest::newRow("the user's own layout") << "N" << true;
    }
    // A screen just opened shows the columns of the issued batches its refresh lists: the
    // same titles in the same order and widths, the same hidden.
    void openedScreenShowsTheColumnsOfItsRefresh()
    {
        QFETCH(QString, wholesale);
        QFETCH(bool, storedLayout);
        // Set before any screen exists, since the columns are already compared as they stand on
        // opening.
        ParamYK_SFXSPFJ = wholesale;
        // A first screen plays the user who moves the drug name to the front, hides the
        // manufacturer and saves. It is closed at the end of this block, before the screen under
        // test opens.
        if (storedLayout) {
            std::unique_ptr<TfrmYK_YPCKCX> first;
            ShowActiveScreen(first);
            ClickControl(first.get(), QStringLiteral("BtnRefresh"));
            YkGrid *grid = first->DBGridEh1;
            grid->moveColumn(FindColumnIndex(grid, QStringLiteral("YPMC00")), 0);
            grid->setColumnVisible(FindColumnIndex(grid, QStringLiteral("SCCJZW")), false);
            SaveGridLayout(grid, QuerySystemName, first->objectName(), QStringLiteral("0"));
        }
        // Not open(): its choice of a category would run the query, and the columns before the
        // first refresh could no longer be read.
        std::unique_ptr<TfrmYK_YPCKCX> screen;
        ShowActiveScreen(screen);
        const QStringList opened = ShownColumns(screen->DBGridEh1);
        QVERIFY(!screen->Query->Active());
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QVERIFY(screen->LineView() && screen->Query->Active());
        QCOMPARE(ShownColumns(screen->DBGridEh1), opened);
        const bool byWholesale = wholesale == QLatin1String("Y");
        // The parameter decides between two pairs of columns, wholesale or retail price and amount
        // group; exactly one pair may be shown.
        QCOMPARE(opened.filter(QStringLiteral("批发价|")).size(), byWholesale ? 2 : 0);
        QCOMPARE(opened.filter(QStringLiteral("零售价|")).size(), byWholesale ? 0 : 2);
        QVERIFY(opened.filter(QStringLiteral("购进总金额")).isEmpty());
        // With the stored layout the drug name comes first and the manufacturer is missing;
        // without it the reverse holds, which proves that the layout was really applied and not
        // just equal before and after.
        QCOMPARE(opened.first().startsWith(QStringLiteral("药品名称")), storedLayout);
        QCOMPARE(opened.filter(QStringLiteral("生产厂家")).size(), storedLayout ? 0 : 1);
    }

    void classListsNarrowTheLines()
    {
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(0); // 西药, refreshes the lines
        QCOMPARE(screen->ECmb_YPYL->currentText(), QStringLiteral("<全部>"));
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YPQLDH")).size(), 6);
        // The entry is found by its code in Values(), not by its caption. Changing it refreshes
        // the lines at once, without the button.
        screen->ECmb_YPYL->setCurrentIndex(screen->ECmb_YPYL->Values().indexOf(QStringLiteral("05")));
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YPQLDH")),
                 QStringList({"T2603003", "T2603003", "T2603003"}));
        // With the class back on "<全部>" drugs without a class are still left out, so 90002 does
        // not appear and the list is empty.
        screen->ECmb_YPLB->SetItemIndex(1); // 中成药: its only drug has no class
        QCOMPARE(screen->Query->RecordCount(), 0);
    }

    void statusLineFollowsTheRow()
    {
        auto screen = open();
        screen->BtnRefreshZClick();
        // Record numbers count from 0, and T2603001 is the last of the four documents.
        screen->Query->SetRecNo(3); // T2603001
        // The totals of the document's two batches: 17.00 + 18.96 = 35.96 and 19.56 + 21.78 =
        // 41.34.
        QCOMPARE(screen->Memo1->text(), QStringLiteral("单号 T2603001 药库出库 购进金额 35.96 零售金额 41.34"));
        QVERIFY(!screen->Memo1->isHidden());
        screen->BtnRefreshClick();
        // The second batch of the same document; the status line now gives the amounts of that
        // batch alone, with the drug's name and specification.
        screen->Query->SetRecNo(5);
        QCOMPARE(screen->Memo1->text(),
                 QStringLiteral("单号 T2603001药库出库 阿莫西林胶囊(0.25g*24) 购进额 18.96 零售额 21.78"));
        // These two choices together match no batch. With no current row the status line is
        // hidden, so it cannot go on showing the batch selected before.
        screen->ECmb_SFZB->setCurrentText(QStringLiteral("中标"));
        screen->ECmb_YPXZ->SetItemIndex(4);
        QVERIFY(screen->Memo1->isHidden());
    }

    // The kind in CKLXBH picks the route: 05 the issue note, 21 the transfer, 09 the supplier
    // return. The second format is another slot of the same route, 18 for 10 and 22 for 6.
    void reprintByKind_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("lockAudited");
        QTest::addColumn<QStringList>("prints");
        QTest::newRow("requisition") << "T2603001" << false << "N" << QStringList{"issuenote T2603001 1 10"};
        QTest::newRow("requisition, second format")
            << "T2603001" << true << "N" << QStringList{"issuenote T2603001 1 18"};
        QTest::newRow("transfer kind") << "T2603003" << false << "N" << QStringList{"transfer T2603003 reprint"};
        // A transfer has no second format, so the command prints nothing.
        QTest::newRow("transfer, second format") << "T2603003" << true << "N" << QStringList{};
        QTest::newRow("supplier return") << "T2603004" << false << "N" << QStringList{"supplierreturn T2603004 1 6"};
        QTest::newRow("supplier return, second format")
            << "T2603004" << true << "N" << QStringList{"supplierreturn T2603004 1 22"};
        // With the parameter on "Y" an audited document is not printed again. T2603004 is audited;
        // the next row shows that one not audited still prints.
        QTest::newRow("audited, reprints refused") << "T2603004" << false << "Y" << QStringList{};
        QTest::newRow("not audited, reprints refused")
            << "T2603001" << false << "Y" << QStringList{"issuenote T2603001 1 10"};
    }
    void reprintByKind()
    {
        QFETCH(QString, document);
        QFETCH(bool, second);
        QFETCH(QString, lockAudited);
        QFETCH(QStringList, prints);
        ParamYK_YSHDJSFYXCD = lockAudited;
        auto screen = open();
        screen->BtnRefreshZClick();
        // The row is looked up by its document number, so the test does not depend on the order of
        // the list.
        screen->Query->SetRecNo(QueryColumn(screen->Query, QStringLiteral("YPQLDH")).indexOf(document));
        if (second)
            screen->P_ckd2->trigger();
        else
            ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(printed, prints);
        // The cases that print nothing are refused silently, without a message.
        QCOMPARE(prompter->texts(), QStringList());
    }

    // Kinds for which no document was written are checked on the routing function itself. The slot
    // stays 0 because the loss, transfer and issue prints are called without one.
    void reprintRoutesOfOtherKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("slot");
        using R = IssueReprint::Route;
        QTest::newRow("loss") << "06" << false << int(R::LossNote) << 0;
        QTest::newRow("loss, second format") << "06" << true << int(R::None) << 0;
        QTest::newRow("transfer 01") << "01" << false << int(R::Transfer) << 0;
        // A kind with no route of its own falls back to the plain issue print.
        QTest::newRow("other kind") << "07" << false << int(R::Issue) << 0;
    }
    void reprintRoutesOfOtherKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, second);
        QFETCH(int, route);
        QFETCH(int, slot);
        const IssueReprint r = IssueReprintFor(kind, false, second);
        QCOMPARE(int(r.route), route);
        QCOMPARE(r.slot, slot);
    }

    // No document was written for 2025, so the list is empty. Both document formats and the grid
    // print must then do nothing at all.
    void emptyGridPrintsNothing()
    {
        auto screen = open(QDate(2025, 1, 1), QDate(2025, 1, 1));
        screen->BtnRefreshZClick();
        int dialogs = 0;
        // Counts the dialogs instead of showing them, so a preview opened for an empty grid would
        // be noticed and could not block the test.
        SetModalRunner([&dialogs](QDialog *) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        screen->P_ckd2->trigger();
        ClickControl(screen.get(), QStringLiteral("BtnPrint1"));
        QCOMPARE(printed, QStringList());
        QCOMPARE(dialogs, 0);
    }

    // At site 15 the printed totals are the sums of the lines' own amounts: three
    // transfer batches of 0.125 and 0.135 make 0.39 and 0.42, not 0.38 and 0.41.
    void printCarriesTotalsAndExportKeepsValues()
    {
        ParamYK_YYGXH = QStringLiteral("15");
        auto screen = open();
        // Leaves the three transfer batches in the list and puts the chosen tender mark before the
        // title of the printed sheet.
        screen->ECmb_SFZB->setCurrentText(QStringLiteral("非中标"));
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("issues.xlsx"));
        // The save dialog is now answered with the path set above. The stub is a local object, so
        // it has to be taken out again before this function ends.
        SetFileDialogs(&files);
        QString sheetText;
        // Stands in for the user at the print preview: reads the first column of the sheet, where
        // the title and footer lines are, saves the workbook, and closes the dialog by rejecting
        // it. Other dialogs are just rejected.
        SetModalRunner([&sheetText](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                for (int r = 0; r < sheet.RowCount(); ++r)
                    sheetText += sheet.Text(r, 0) + QLatin1Char('\n');
                form->BtnSaveClick();
            }
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint1"));
        // Done before the first check, because a failed check returns at once and would leave the
        // hook pointing at a destroyed object.
        SetFileDialogs(nullptr);
        QVERIFY2(sheetText.contains(QStringLiteral("非中标药品出库查询表")), qPrintable(sheetText));
        QVERIFY2(sheetText.contains(QStringLiteral("日期:2026.03.01 至 2026.03.31")), qPrintable(sheetText));
        QVERIFY2(sheetText.contains(QStringLiteral("购进金额合计：0.39  零售金额合计：0.42")), qPrintable(sheetText));

        // The saved file is read back, so what is checked is its content and not the grid's.
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        QString names;
        QList<double> numbers;
        for (const WorkbookRow &row : sheet.rows)
            for (const WorkbookCell &cell : row) {
                if (cell.kind == WorkbookCell::Text)
                    names += cell.text;
                // A cell holding the text "0.14" does not count, and neither does the unrounded
                // 0.135: the export must carry the rounded amount as a real number.
                if (cell.kind == WorkbookCell::Number && cell.number == 0.14)
                    numbers << cell.number;
            }
        QVERIFY2(names.contains(QStringLiteral("维生素C片")), qPrintable(names));
        QVERIFY2(names.contains(QStringLiteral("住院药房")), qPrintable(names));
        QCOMPARE(numbers.size(), 3); // the retail amount of each batch, as a number
    }

    // init() leaves the site at "0". There the footer names the maker and the period, and no
    // totals are printed; with every tender mark listed the title has no prefix.
    void printFooterElsewhere()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        QString sheetText;
        SetModalRunner([&sheetText](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                for (int r = 0; r < sheet.RowCount(); ++r)
                    sheetText += sheet.Text(r, 0) + QLatin1Char('\n');
            }
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint1"));
        QVERIFY2(sheetText.contains(QStringLiteral("药品出库查询表")), qPrintable(sheetText));
        // The maker and the period share one footer line, kept apart by exactly 34 blanks.
        QVERIFY2(sheetText.contains(QStringLiteral("制表人:张三") + QString(34, QLatin1Char(' ')) +
                                    QStringLiteral("日期:2026.03.01 至 2026.03.31")),
                 qPrintable(sheetText));
        QVERIFY(!sheetText.contains(QStringLiteral("购进金额合计")));
    }
};

// The test class is declared in this source file, so the moc output with its slots has to be
// included after it.
QTEST_MAIN(TestYPCKCX)
#include "tst_ypckcx.moc"
