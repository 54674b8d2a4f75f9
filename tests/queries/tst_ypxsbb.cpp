// The hospital-wide sales report over a small pharmacy ledger: lines in tablets and in
// boxes of 10 summed per stock unit, a refund of half a box, a drug sold at two prices,
// two branches, types and directions that never count, a stopped drug, the catalogue's
// unsold drugs with zeros, the checks of the conditions in their order, and codes that
// a spliced statement would break.
#include "exportfixture.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_ypxsbb.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

// "code|pharmacy|quantity|price|retail amount|purchase price|purchase amount", sorted.
QStringList SalesRows(YkQuery *q)
{
    // The query may hold only its first page, so the rest is fetched before RecordCount is read;
    // without this loop rows of later pages would be missing from the comparison.
    while (q->FetchPending())
        q->FetchMore();
    // Numbers are printed with a fixed count of decimals, so a quantity of 2 compares as "2.000"
    // and tiny floating-point differences vanish. A null pharmacy name becomes an empty field, as
    // in "ZC0002||0.000|...".
    QStringList rows;
    auto fixed = [q](int r, const char *f, int places) {
        return QString::number(q->Value(r, QLatin1String(f)).toDouble(), 'f', places);
    };
    for (int r = 0; r < q->RecordCount(); ++r)
        rows << q->Value(r, QStringLiteral("YPBM00")).toString() + '|' +
                    q->Value(r, QStringLiteral("YFMC00")).toString().trimmed() + '|' + fixed(r, "FCSL00", 3) + '|' +
                    fixed(r, "FCDJ00", 4) + '|' + fixed(r, "LSJE00", 2) + '|' + fixed(r, "GJJ000", 4) + '|' +
                    fixed(r, "GJJE00", 2);
    // Sorting makes the result independent of the order of rows that share a drug code. Expected
    // lists must therefore be written in the order of QString comparison, which goes by character
    // code: 住院药房, 西院药房, 门诊药房.
    rows.sort();
    return rows;
}

// Sets the state of each item in the list, so whatever the screen checked at the start is
// unchecked unless named here. An empty list of codes clears all checks, and a code the list
// doesn't contain is passed over silently.
void CheckOnly(QListWidget *list, const QStringList &codes)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(codes.contains(list->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                                  : Qt::Unchecked);
}

// Returns the codes kept under Qt::UserRole in the order of the list, unsorted, so a comparison
// with the result also checks that order.
QStringList Codes(QListWidget *list, bool checkedOnly)
{
    QStringList codes;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            codes << list->item(i)->data(Qt::UserRole).toString();
    return codes;
}

} // namespace

// Each test opens its own screen over the ledger written by init(), sets the conditions, runs the
// statistic and compares rows, footers, messages or exported texts. Tests that need other data
// change the database before open(), so that the screen is created with those rows in place.
class TestYPXSBB : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the texts of the messages shown to the user; an empty texts() is how the tests show
    // that a run raised no message.
    ScriptedPrompter *prompter = nullptr;

    // Shows a new screen with the period set to March 2026, which covers the ledger lines of
    // init() except the one of 20260401. The caller owns the screen, and as a local variable it is
    // destroyed when the test returns, also after a failed check, and so before cleanup() deletes
    // the database.
    std::unique_ptr<TfrmYK_YPXSBB> open()
    {
        std::unique_ptr<TfrmYK_YPXSBB> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        return screen;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so both
    // pointers are set anew each time and cleanup() has to release them.
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        // The export test finds these two again: the hospital name at the start of the report's
        // title, the employee as the person who made the table.
        HospitalFullName = QStringLiteral("第一医院");
        SessionEmployeeName = QStringLiteral("张三");
        // The ledger is emptied first, so the expected sums come from the lines inserted below and
        // nothing else.
        db->admin(QStringLiteral("DELETE FROM YF_YPMXZ0"));
        // A second branch with one pharmacy of its own, 69, tied to it by YYID00. Its sales must
        // stay out of the report until branch 770009 is checked.
        db->admin(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00) VALUES"
                                 " ('770009', '西院', '第一医院西院', '0') ON CONFLICT DO NOTHING"));
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00) VALUES"
                                 " (69, '0069', '西院药房', '2', '1', '770009') ON CONFLICT DO NOTHING"));
        // drug 29 (a patent medicine) is stopped; drug 10 is kept in boxes of 10
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00 = '20260101' WHERE YPNM00 = 29"));
        // the research store's trial drugs play no part in these cases
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00 = '20260101' WHERE YKBMBH = 61"));
        // ZHL000 tells how many tablets one unit of FCSL00 holds, and the prices are per that same
        // unit. Drug 10 comes out per box of 10: 25 at factor 1 gives 25 * 1 / 10 = 2.5 boxes, and
        // 1.288 a tablet becomes 12.88 a box, the same price as the lines entered in boxes, so
        // they fall into one row. 1.3333 a tablet becomes 13.333 and needs a row of its own.
        db->admin(QStringLiteral(
            "INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, RCLXBH, ZHL000, FCSL00, FCDJ00, FCJE00, GJDJ00,"
            " GJFCJE) VALUES"
            " (31, 10, '20260305', 'C', '01', 1, 25, 1.288, 32.20, 1.12, 28.00),"    // 2.5 boxes in tablets
            " (31, 10, '20260310', 'C', '02', 10, 1.5, 12.88, 19.32, 11.2, 16.80),"  // inpatient, in boxes
            " (31, 10, '20260311', 'C', '01', 10, -0.5, 12.88, -6.44, 11.2, -5.60)," // half a box refunded
            " (31, 10, '20260312', 'C', '01', 1, 7, 1.3333, 9.33, 1.12, 7.84),"      // another price
            " (32, 10, '20260313', 'C', '02', 1, 3, 1.288, 3.86, 1.12, 3.36),"
            " (69, 10, '20260314', 'C', '01', 10, 2, 12.88, 25.76, 11.2, 22.40),"   // the other branch
            " (31, 10, '20260315', 'C', '06', 10, 5, 12.88, 64.40, 11.2, 56.00),"   // returns never count
            " (31, 10, '20260315', 'C', '04', 10, 5, 12.88, 64.40, 11.2, 56.00),"   // nor transfers
            " (31, 10, '20260316', 'R', '01', 10, 9, 12.88, 115.92, 11.2, 100.80)," // a receipt is no sale
            " (31, 10, '20260401', 'C', '01', 10, 1, 12.88, 12.88, 11.2, 11.20),"   // after the period
            " (31, 27, '20260302', 'C', '01', 1, 3, 0.69, 2.07, 0.6, 1.80),"        // 3 of 20 bags
            " (31, 29, '20260302', 'C', '01', 1, 3, 0.5, 1.50, 0.4, 1.20)"));       // stopped drug
    }
    // Runs after each test function and data row, also when a check has failed.
    void cleanup()
    {
        delete prompter;
        delete db;
    }

    // The first entry of each list is checked, and only that one; types 04, 06, 07 are
    // never offered.
    void startingLists()
    {
        // Type 00 has to exist before open(), since the test expects it as the first and checked
        // entry of the type list, ahead of 01.
        db->admin(
            QStringLiteral("INSERT INTO BM_YFCKLX (CKLXBH, CKLXMC) VALUES ('00', '零售') ON CONFLICT DO NOTHING"));
        auto screen = open();
        QCOMPARE(Codes(screen->chklist_YY, true), QStringList{"770001"});
        QCOMPARE(Codes(screen->CheckListCKLX, true), QStringList{"00"});
        QCOMPARE(Codes(screen->CheckListLB, true), QStringList{"0"});
        // The whole list is searched here, checked or not: these types must not even be there to
        // choose.
        for (const char *never : {"04", "06", "07"})
            QVERIFY(!Codes(screen->CheckListCKLX, false).contains(QLatin1String(never)));
        QCOMPARE(screen->BtnTJ->text(), QStringLiteral("统计(&R)"));
        QCOMPARE(screen->TbtnOutput->text(), QStringLiteral("导出(&O)"));
        QVERIFY(!screen->BtnPrint->isVisible());
        // the look-ups offer the forms and classes of the checked classes
        QCOMPARE(screen->edtJX->QueryOption().FilterStr, QStringLiteral("LBBH00 in (?)"));
        // The filter is read again after each change of the checks. It holds one placeholder for
        // each checked class, and the codes travel separately as parameters in the order of the
        // list.
        CheckOnly(screen->CheckListLB, {"0", "2"});
        QCOMPARE(screen->edtYL->QueryOption().FilterStr, QStringLiteral("LBBH00 in (?,?)"));
        QCOMPARE(screen->edtYL->QueryOption().FilterParams, (QVariantList{"0", "2"}));
        // With no class checked the filter has to be empty, because "in ()" is not valid SQL; the
        // look-up is then not limited by class.
        CheckOnly(screen->CheckListLB, {});
        QCOMPARE(screen->edtJX->QueryOption().FilterStr, QString());
    }

    // Each row gives the conditions, the expected rows in the form and order of SalesRows, and the
    // two footer totals. The totals are the sums of the amounts in the rows: 9.33 + 25.76 = 35.09
    // retail and 7.84 + 22.40 = 30.24 purchase.
    void statistic_data()
    {
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("purchase");
        // 25 tablets - 0.5 box = 2 boxes; 7 tablets at 1.3333 are 0.7 box at 13.333
        QTest::newRow("first entries") << QStringList{"770001"} << QStringList{"01"} << QStringList{"0"} << QString()
                                       << false
                                       << QStringList{"XY0010|门诊药房|0.700|13.3330|9.33|11.2000|7.84",
                                                      "XY0010|门诊药房|2.000|12.8800|25.76|11.2000|22.40"}
                                       << "35.09"
                                       << "30.24";
        // Pharmacy 31 now adds the inpatient line: 2.5 + 1.5 - 0.5 = 3.5 boxes, and 32.20 + 19.32
        // - 6.44 = 45.08. The 3 tablets of pharmacy 32 are 0.3 box with the stored amount 3.86, so
        // the amounts are summed from the ledger and not worked out again from quantity and price.
        QTest::newRow("both branches, two types")
            << QStringList{"770001", "770009"} << QStringList{"01", "02"} << QStringList{"0"} << QString() << false
            << QStringList{"XY0010|住院药房|0.300|12.8800|3.86|11.2000|3.36",
                           "XY0010|西院药房|2.000|12.8800|25.76|11.2000|22.40",
                           "XY0010|门诊药房|0.700|13.3330|9.33|11.2000|7.84",
                           "XY0010|门诊药房|3.500|12.8800|45.08|11.2000|39.20"}
            << "84.03"
            << "72.80";
        // the stopped drug 29 is left out
        QTest::newRow("two classes") << QStringList{"770001"} << QStringList{"01"} << QStringList{"0", "1"} << QString()
                                     << false
                                     << QStringList{"XY0010|门诊药房|0.700|13.3330|9.33|11.2000|7.84",
                                                    "XY0010|门诊药房|2.000|12.8800|25.76|11.2000|22.40",
                                                    "ZC0001|门诊药房|0.150|13.8000|2.07|12.0000|1.80"}
                                     << "37.16"
                                     << "32.04";
        // drug 28 has no sale: listed at the catalogue's prices; the stopped 29 is not
        QTest::newRow("all codes") << QStringList{"770001"} << QStringList{"01"} << QStringList{"1"} << QString()
                                   << true
                                   << QStringList{"ZC0001|门诊药房|0.150|13.8000|2.07|12.0000|1.80",
                                                  "ZC0002||0.000|27.0300|0.00|23.5000|0.00"}
                                   << "2.07"
                                   << "1.80";
        // Drug 10 is found under pharmacology 02 and must be gone under 01 in the next case, so
        // together the two show that the condition really filters.
        QTest::newRow("pharmacology of drug 10")
            << QStringList{"770001"} << QStringList{"01"} << QStringList{"0"} << "02" << false
            << QStringList{"XY0010|门诊药房|0.700|13.3330|9.33|11.2000|7.84",
                           "XY0010|门诊药房|2.000|12.8800|25.76|11.2000|22.40"}
            << "35.09"
            << "30.24";
        QTest::newRow("another pharmacology") << QStringList{"770001"} << QStringList{"01"} << QStringList{"0"} << "01"
                                              << false << QStringList{} << "0.00"
                                              << "0.00";
        // The quote would end a string literal and the percent sign would act as a wildcard in a
        // LIKE pattern. The expected result is no rows and no message, so the code has to be taken
        // as plain data.
        QTest::newRow("a quoted code") << QStringList{"770001"} << QStringList{"01"} << QStringList{"0"} << "0'%"
                                       << false << QStringList{} << "0.00"
                                       << "0.00";
    }
    // Runs one row of statistic_data() with the period entered backwards, and twice on the same
    // screen, so that a second statistic also has to replace the first one completely.
    void statistic()
    {
        QFETCH(QStringList, branches);
        QFETCH(QStringList, types);
        QFETCH(QStringList, classes);
        QFETCH(QString, pharmacology);
        QFETCH(bool, all);
        QFETCH(QStringList, rows);
        QFETCH(QString, retail);
        QFETCH(QString, purchase);
        auto screen = open();
        // the dates are exchanged
        screen->StartDate->setDate(QDate(2026, 3, 31));
        // With the start after the end, a plain comparison of dates would find no ledger line. The
        // expected rows are those of the whole of March, so the screen has to put the two dates in
        // order itself.
        screen->EndDate->setDate(QDate(2026, 3, 1));
        CheckOnly(screen->chklist_YY, branches);
        CheckOnly(screen->CheckListCKLX, types);
        CheckOnly(screen->CheckListLB, classes);
        // The text and SelectedValues are set together, the way a choice in the look-up leaves
        // them, with the code first and the name second. An empty pharmacology leaves the look-up
        // untouched, which means no such condition.
        if (!pharmacology.isEmpty()) {
            screen->edtYL->setText(QStringLiteral("某药理"));
            screen->edtYL->SelectedValues = {pharmacology, QStringLiteral("某药理")};
        }
        screen->chkQB->setChecked(all);
        // in one sum, and with the first drug summed apart from the rest
        for (const int page : {0, 1}) {
            // The size of the first page must not change the outcome: 0 takes all in one sum, 1
            // splits off the first drug, and rows, order and footers have to be the same both
            // times.
            screen->Query->FirstPageRows = page;
            ClickControl(screen.get(), QStringLiteral("BtnTJ"));
            QCOMPARE(prompter->texts(), QStringList());
            // This comparison has to come first, because SalesRows also fetches the pending rows
            // that the order check and the footers below rely on.
            QCOMPARE(SalesRows(screen->Query), rows);
            // SalesRows sorts its own copy and so hides the order of the query; the codes are read
            // once more to check that the rows arrive by drug code. Equal neighbours are allowed,
            // since one drug can have several rows.
            QStringList codes;
            for (int r = 0; r < screen->Query->RecordCount(); ++r)
                codes << screen->Query->Value(r, QStringLiteral("YPBM00")).toString();
            QVERIFY(std::is_sorted(codes.begin(), codes.end()));
            auto footer = [&screen](const char *field) {
                return screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QLatin1String(field)));
            };
            QCOMPARE(footer("LBMC00"), QStringLiteral("合计"));
            // The footer of the branch column shows the number of rows, "0" for an empty report,
            // while the two amount columns show sums with two decimals.
            QCOMPARE(footer("YYQC00"), QString::number(rows.size()));
            QCOMPARE(footer("LSJE00"), retail);
            QCOMPARE(footer("GJJE00"), purchase);
        }
    }

    // The names the statement gives the classes, forms and makers.
    void namesOfARow()
    {
        // Class 1 leaves a single row: drug 27 is sold, 28 has no sale and is not asked for here,
        // and 29 is stopped. The other conditions stay as the screen starts with them.
        auto screen = open();
        CheckOnly(screen->CheckListLB, {"1"});
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 1);
        QCOMPARE(screen->Query->Value(0, QStringLiteral("LBMC00")).toString(), QStringLiteral("成药"));
        QCOMPARE(screen->Query->Value(0, QStringLiteral("YYQC00")).toString(),
                 db->adminValue(QStringLiteral("SELECT YYQC00 FROM XT_YYXX00 WHERE YYID00 = '770001'")).toString());
        // Form codes are looked up within a class, so the expected name is selected by both LBBH00
        // and JXBH00.
        QCOMPARE(screen->Query->Value(0, QStringLiteral("JXMC00")).toString(),
                 db->adminValue(QStringLiteral("SELECT JXMC00 FROM BM_YPJX00 WHERE LBBH00 = '1' AND JXBH00 = '01'"))
                     .toString());
        QVERIFY(!screen->Query->Value(0, QStringLiteral("SCCJZW")).toString().isEmpty());
    }

    // Two pharmacies of one name in a branch give one row a price; a drug whose maker and
    // supplier have no rows keeps its sales and shows no names for them.
    void pharmaciesOfOneName()
    {
        // Pharmacy 70 has the same name and branch as pharmacy 31. Its 5 tablets at 1.288 must
        // join the existing row: 2.0 + 0.5 = 2.5 boxes, 25.76 + 6.44 = 32.20 retail and 22.40 +
        // 5.60 = 28.00 purchase.
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00) VALUES"
                                 " (70, '0070', '门诊药房', '2', '1', '770001')"));
        db->admin(QStringLiteral(
            "INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, RCLXBH, ZHL000, FCSL00, FCDJ00, FCJE00, GJDJ00,"
            " GJFCJE) VALUES (70, 10, '20260320', 'C', '01', 1, 5, 1.288, 6.44, 1.12, 5.60)"));
        // Neither code has a row in its table. An inner join to makers or suppliers would drop the
        // sales of drug 10, so these names may only be joined as optional.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET SCCJBH = 'NONE01', GHDWNM = -7 WHERE YPNM00 = 10"));
        auto screen = open();
        screen->BtnRefreshClick();
        // 2 boxes and 5 tablets are 2.5 boxes
        QCOMPARE(SalesRows(screen->Query), (QStringList{"XY0010|门诊药房|0.700|13.3330|9.33|11.2000|7.84",
                                                        "XY0010|门诊药房|2.500|12.8800|32.20|11.2000|28.00"}));
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            for (const char *name : {"SCCJZW", "GHDWMC"})
                QVERIFY2(screen->Query->Value(r, QLatin1String(name)).isNull(), name);
        // The form name has to survive although the maker and supplier names are missing. The row
        // is safe to take by index, since both rows belong to drug 10.
        QCOMPARE(screen->Query->Value(0, QStringLiteral("JXMC00")).toString(),
                 db->adminValue(QStringLiteral("SELECT JXMC00 FROM BM_YPJX00 j JOIN BM_YD0000 d"
                                               " ON d.LBBH00 = j.LBBH00 AND d.JXBH00 = j.JXBH00 WHERE d.YPNM00 = 10"))
                     .toString());
    }

    // In the first two cases later choices are missing as well, yet a single message is expected.
    // This fixes the order of the checks, branch, type, class, and that the first failure ends
    // them.
    void missingChoices_data()
    {
        QTest::addColumn<QStringList>("branches");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no branch, nothing else either")
            << QStringList{} << QStringList{} << QStringList{} << "请选择医院!";
        QTest::newRow("no type") << QStringList{"770001"} << QStringList{} << QStringList{} << "请选择出库类型!";
        QTest::newRow("no class") << QStringList{"770001"} << QStringList{"01"} << QStringList{} << "请选择药品类别!";
    }
    void missingChoices()
    {
        QFETCH(QStringList, branches);
        QFETCH(QStringList, types);
        QFETCH(QStringList, classes);
        QFETCH(QString, shown);
        auto screen = open();
        CheckOnly(screen->chklist_YY, branches);
        CheckOnly(screen->CheckListCKLX, types);
        CheckOnly(screen->CheckListLB, classes);
        ClickControl(screen.get(), QStringLiteral("BtnTJ"));
        QCOMPARE(prompter->texts(), QStringList{shown});
        // The check has to stop the run before the statement is opened, not merely show a message.
        QVERIFY(!screen->Query->Active());
    }

    // Leaving a look-up shows the chosen name, or empties it when nothing was chosen.
    void leavingTheLookups()
    {
        // Exit is emitted directly, so the test doesn't depend on how the window system moves the
        // focus.
        auto screen = open();
        screen->edtJX->setText(QStringLiteral("pj"));
        screen->edtJX->SelectedValues = {QStringLiteral("01"), QStringLiteral("片剂")};
        emit screen->edtJX->Exit();
        QCOMPARE(screen->edtJX->text(), QStringLiteral("片剂"));
        // No value was chosen here, so the typed text is no valid condition and has to go;
        // otherwise the user would see a filter that isn't applied.
        screen->edtYL->setText(QStringLiteral("xx"));
        emit screen->edtYL->Exit();
        QCOMPARE(screen->edtYL->text(), QString());
        // A choice was made in this field before. Once the user clears it, leaving it must not
        // bring the old name back.
        screen->edtJX->clear();
        emit screen->edtJX->Exit();
        QCOMPARE(screen->edtJX->text(), QString());
    }

    // Runs the statistic for two types, exports it and reads the written texts back. The dates are
    // entered backwards again, and the heading must show them in order, 20260301--20260331.
    void exportReadBack()
    {
        auto screen = open();
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        CheckOnly(screen->CheckListCKLX, {"01", "02"});
        // The statistic has to run before the export; nothingToExport() shows that without it no
        // export appears.
        screen->BtnRefreshClick();
        ExportCapture capture;
        const QStringList texts = ExportCapture::Texts(
            capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); }));
        QVERIFY(capture.shown);
        // The joined string serves to find parts of a heading and to print everything on failure,
        // whereas texts.contains() asks for a text that matches as a whole.
        const QString all = texts.join('|');
        QVERIFY2(texts.contains(QStringLiteral("第一医院全院药品销售报表")), qPrintable(all));
        const QString branch =
            db->adminValue(QStringLiteral("SELECT YYQC00 FROM XT_YYXX00 WHERE YYID00 = '770001'")).toString();
        QVERIFY2(
            all.contains(QStringLiteral("医院名称:") + branch + QStringLiteral("      统计日期:20260301--20260331")),
            qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("出库类型:门诊发药,住院发药")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制表人:张三")), qPrintable(all));
        // 2.5 + 1.5 - 0.5 boxes; 3 tablets in the inpatient pharmacy
        for (const char *amount : {"45.08", "39.20", "9.33", "3.86", "3.50"})
            QVERIFY2(texts.contains(QLatin1String(amount)), amount);
        QCOMPARE(prompter->texts(), QStringList());
    }

    // No statistic was run on this screen, so there are no rows, and the export button must not
    // open anything.
    void nothingToExport()
    {
        auto screen = open();
        ExportCapture capture;
        capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); });
        QVERIFY(!capture.shown);
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT defined in a .cpp file has its meta-object code compiled in that
// same file.
QTEST_MAIN(TestYPXSBB)
#include "tst_ypxsbb.moc"
