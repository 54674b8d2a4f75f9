// The receipt and issue statistics by counterpart over a month of ledger rows: the
// rows per counterpart with the totals row last, the summary text cut at its comma on
// receipts, both date bases, the type and attribute filters, the discount counted once
// per document and shared among its classes, the charts, and the drill-down into the
// detail ledger.
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "queries/ledgerstatistics.h"
#include "queries/yk_cktj.h"
#include "queries/yk_rktj.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPieSeries>
#include <QPointer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "counterpart|item|retail|purchase|difference" per row, the totals row last, the
// counterparts' rows sorted (their order among equal numbers is the database's).
QStringList Lines(YkQuery *q, bool withDiscount)
{
    // A row becomes one string, so a failed compare prints the whole row. The amounts go through
    // MoneyText first, which keeps binary rounding in the doubles out of the comparison.
    QStringList lines;
    for (int r = 0; r < q->RecordCount(); ++r) {
        QString line = q->Value(r, QStringLiteral("CRBMBH")).toString() + QLatin1Char('|') +
                       q->Value(r, QStringLiteral("TJXMMC")).toString() + QLatin1Char('|') +
                       MoneyText(q->Value(r, QStringLiteral("C_LSHJ")).toDouble()) + QLatin1Char('|') +
                       MoneyText(q->Value(r, QStringLiteral("C_GJHJ")).toDouble()) + QLatin1Char('|') +
                       MoneyText(q->Value(r, QStringLiteral("C_CJHJ")).toDouble());
        // With the flag, the row ends in a fifth amount, C_ZKHJ, and the expected lines need it
        // too: "...|9.50|10.00" rather than "...|9.50".
        if (withDiscount)
            line += QLatin1Char('|') + MoneyText(q->Value(r, QStringLiteral("C_ZKHJ")).toDouble());
        lines << line;
    }
    // The guard keeps end() - 1 valid on an empty list. The last line stays out of the sort, so a
    // totals row that is not last still shows as a mismatch. The order is that of text, not of
    // numbers: "10102|" comes before "31|".
    if (lines.size() > 1)
        std::sort(lines.begin(), lines.end() - 1);
    return lines;
}

} // namespace

// QTest calls init() and cleanup() around each test and around each row of a _data slot, so a row
// that changes the database or a parameter leaves nothing to the next one.
class TestLedgerStatistics : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Several tests compare its texts with an empty list, so a message put up by the refresh fails
    // them even when the rows are right.
    ScriptedPrompter *prompter = nullptr;

    // The receipt statistics of the ordinary receipts ("01") of March, refreshed.
    std::unique_ptr<TfrmYK_RKTJ> marchReceipts()
    {
        // ShowActiveScreen fills the pointer, and the caller ends up owning the screen. It has to
        // go out of scope before cleanup() deletes the database.
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        // The type is looked up by its value, not its position. indexOf gives -1 when "01" is not
        // among the values, and unlike receiptsByCounterpart() this helper does not fall back to
        // entry 0.
        screen->ECmbType->SetItemIndex(screen->ECmbType->Values().indexOf(QStringLiteral("01")));
        screen->BtnRefreshClick();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        // The database has to exist and be connected before WriteLedgerMonth puts the month's rows
        // into it at the end.
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        // The store number matches the YKBMBH of 24 in the documents the tests insert. The
        // parameters below are globals that some tests change, so they are set again for each run.
        StoreDeptId = 24;
        ParamYK_TKTHSFHBCRK = QStringLiteral("N");
        ParamYK_SFXSPFJ = QStringLiteral("N");
        ParamYK_YYGXH = QStringLiteral("0");
        WriteLedgerMonth(*db);
    }
    void cleanup()
    {
        SetModalRunner({});
        // The ledgers opened by the drill-down; deleting one may take others with it.
        QList<QPointer<QWidget>> opened;
        // The windows are collected first and deleted afterwards. A QPointer turns null when its
        // window goes down with another one, and deleting null does nothing, whereas a plain
        // pointer would be deleted twice.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("frmYK_")))
                opened << w;
        for (const QPointer<QWidget> &w : opened)
            delete w.data();
        // The opened windows are gone by now, as are the screens local to the test, so no screen
        // outlives the prompter or the database.
        delete prompter;
        delete db;
    }

    void receiptsByCounterpart_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("choice"); // a radio button checked before the refresh
        QTest::addColumn<bool>("discount");
        QTest::addColumn<QStringList>("lines");
        // The totals are the sums of the rows above: 57.42 + 978.00 + 19.56 = 1054.98 retail and
        // -0.50 + 47.92 + 850.00 + 17.00 = 914.42 purchase. The difference in each row is retail
        // less purchase.
        QTest::newRow("all") << ""
                             << "RBtnQRRQ" << false
                             << QStringList{"10101|冲账 澄岭康泰医药有限公司|0.00|-0.50|0.50",
                                            "10101|正式入库 澄岭康泰医药有限公司|57.42|47.92|9.50",
                                            "10102|正式入库 澄岭恒安医药有限公司|978.00|850.00|128.00",
                                            "31|退货 门诊药房|19.56|17.00|2.56",
                                            "9999999|进合计|1054.98|914.42|140.56"};
        // By the other date basis only the receipt from 10101 falls into March, so the totals row
        // repeats that one row.
        QTest::newRow("audited") << ""
                                 << "RBtnSHRQ" << false
                                 << QStringList{"10101|正式入库 澄岭康泰医药有限公司|57.42|47.92|9.50",
                                                "9999999|进合计|57.42|47.92|9.50"};
        // A row with no retail amount still counts: 0.00 less -0.50 gives a difference of +0.50.
        QTest::newRow("type 10") << "10"
                                 << "RBtnQRRQ" << false
                                 << QStringList{"10101|冲账 澄岭康泰医药有限公司|0.00|-0.50|0.50",
                                                "9999999|进合计|0.00|-0.50|0.50"};
        // A filter that matches no row still leaves the totals row, with zeros in it.
        QTest::newRow("tender, none") << ""
                                      << "RBtnZB" << false << QStringList{"9999999|进合计|0.00|0.00|0.00"};
        // Type and attribute apply together: the write-off and the pharmacy's return drop out,
        // leaving 57.42 + 978.00 = 1035.42.
        QTest::newRow("not tender") << "01"
                                    << "RBtnFZB" << false
                                    << QStringList{"10101|正式入库 澄岭康泰医药有限公司|57.42|47.92|9.50",
                                                   "10102|正式入库 澄岭恒安医药有限公司|978.00|850.00|128.00",
                                                   "9999999|进合计|1035.42|897.92|137.50"};
        // 10.00 off RK01, whose rows are in two classes: once in all.
        QTest::newRow("discount") << "01"
                                  << "RBtnQRRQ" << true
                                  << QStringList{"10101|正式入库 澄岭康泰医药有限公司|57.42|47.92|9.50|10.00",
                                                 "10102|正式入库 澄岭恒安医药有限公司|978.00|850.00|128.00|0.00",
                                                 "9999999|进合计|1035.42|897.92|137.50|10.00"};
    }
    void receiptsByCounterpart()
    {
        QFETCH(QString, type);
        QFETCH(QString, choice);
        QFETCH(bool, discount);
        QFETCH(QStringList, lines);
        // The discount sits on the document and not in the ledger rows. RK01 is the number that
        // ties the two together.
        if (discount)
            db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, ZKJE00)"
                                     " VALUES ('RK01', 24, '01', 10101, 10.00)"));
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        // The start lies after the end here, yet the March rows are expected, so the refresh has
        // to cope with a period entered the wrong way round.
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        // An empty type that is not among the values gives -1, which qMax turns into the first
        // entry.
        screen->ECmbType->SetItemIndex(qMax(0, screen->ECmbType->Values().indexOf(type)));
        // The choice must be made before the refresh that reads it. setChecked does not emit
        // clicked(), unlike the click() in basisChangeClosesTheResult().
        FindControl<QRadioButton>(screen.get(), choice)->setChecked(true);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        // The messages are compared before the rows: QCOMPARE leaves the test on a mismatch, so a
        // message is reported itself and not as missing rows.
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Lines(screen->Query, discount), lines);
        // Both charts draw every row, the totals row too.
        auto *bars = static_cast<QBarSeries *>(qobject_cast<QChartView *>(screen->BarChart)->chart()->series().first());
        // static_cast checks nothing at run time, so the first series of BarChart has to stay a
        // QBarSeries, and likewise that of PieChart a QPieSeries.
        QCOMPARE(bars->barSets().first()->count(), lines.size());
        auto *pie = static_cast<QPieSeries *>(qobject_cast<QChartView *>(screen->PieChart)->chart()->series().first());
        QCOMPARE(pie->count(), lines.size());
        QCOMPARE(pie->slices().last()->label(), QStringLiteral("进合计"));
    }

    // The fourth class's share of the discount counts in the discount total and, at site 4,
    // in its difference: RK01 holds a western drug (35.42 bought) and a fourth-class drug
    // (12.50 bought), 10.00 off, of which the fourth class bears 2.61.
    void fourthClassDiscount_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("fourthDifference");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("site 0") << "0"
                                << "4.17"
                                << QStringList{"10101|正式入库 澄岭康泰医药有限公司|57.42|47.92|9.50|10.00",
                                               "10102|正式入库 澄岭恒安医药有限公司|978.00|850.00|128.00|0.00",
                                               "9999999|进合计|1035.42|897.92|137.50|10.00"};
        // Site 4 takes the discount off the purchase figure once and off the difference.
        QTest::newRow("site 4") << "4"
                                << "4.17"
                                << QStringList{"10101|正式入库 澄岭康泰医药有限公司|57.42|37.92|9.50|10.00",
                                               "10102|正式入库 澄岭恒安医药有限公司|978.00|850.00|128.00|0.00",
                                               "9999999|进合计|1035.42|887.92|137.50|10.00"};
    }
    void fourthClassDiscount()
    {
        QFETCH(QString, site);
        QFETCH(QString, fourthDifference);
        QFETCH(QStringList, lines);
        // The site is set before the screen is built and refreshed; init() puts it back to "0" for
        // the next row.
        ParamYK_YYGXH = site;
        db->admin(QStringLiteral("INSERT INTO BM_YPLB00 (LBBH00, LBMC00, MRJCL0) VALUES ('3', '器械', 0.10)"));
        // The new class gets copies of class 1's YLBH00 and JXBH00 entries, so the codes of the
        // drug moved below can still be found under its new class.
        db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00, YLBH00, YLMC00)"
                                 " SELECT '3', YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00 = '1'"));
        db->admin(QStringLiteral("INSERT INTO BM_YPJX00 (LBBH00, JXBH00, JXMC00)"
                                 " SELECT '3', JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00 = '1'"));
        // min() picks exactly one drug of class 1, and the rest of that class stays where it is.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET LBBH00 = '3'"
                                 " WHERE YPNM00 = (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1')"));
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, ZKJE00)"
                                 " VALUES ('RK01', 24, '01', 10101, 10.00)"));
        const std::unique_ptr<TfrmYK_RKTJ> screen = marchReceipts();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Lines(screen->Query, true), lines);
        // The class figures are read from the totals row, which is the last record.
        const int last = screen->Query->RecordCount() - 1;
        QCOMPARE(MoneyText(screen->Query->Value(last, QStringLiteral("C_YXCJ")).toDouble()), fourthDifference);
        // The share goes by purchase amount: 10.00 * 12.50 / 47.92 = 2.6085, rounded to 2.61.
        QCOMPARE(MoneyText(screen->Query->Value(last, QStringLiteral("YXZKJE")).toDouble()), QStringLiteral("2.61"));
    }

    // RK01's discount among its two classes: the lines' own discounts where they make up
    // the document's, otherwise shared by purchase amount with the cents left over on the
    // class bought most. The supplier's row and the totals row agree, and the classes add
    // up to the document's discount.
    void discountSharedByClass_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("westernLine"); // the lines' own discounts, empty: none
        QTest::addColumn<QString>("patentLine");
        QTest::addColumn<QString>("patentBought"); // the patent medicine's purchase amount
        QTest::addColumn<QString>("western");
        QTest::addColumn<QString>("patent");
        // RK01 was bought for 35.42 + 12.50 = 47.92, so the shares are 10.00 * 35.42 / 47.92 =
        // 7.39 and 10.00 * 12.50 / 47.92 = 2.61, with no cent left over.
        QTest::newRow("by purchase") << "10.00"
                                     << ""
                                     << ""
                                     << "12.5"
                                     << "7.39"
                                     << "2.61";
        // 6.00 + 4.00 makes up the document's 10.00, so the lines' own amounts stand and the
        // purchase amounts play no part.
        QTest::newRow("lines carry it") << "10.00"
                                        << "6.00"
                                        << "4.00"
                                        << "12.5"
                                        << "6.00"
                                        << "4.00";
        // 3.00 + 4.00 is only 7.00 of the 10.00. The lines are then ignored altogether, not topped
        // up, and the result is the same as by purchase.
        QTest::newRow("lines fall short") << "10.00"
                                          << "3.00"
                                          << "4.00"
                                          << "12.5"
                                          << "7.39"
                                          << "2.61";
        // Both classes were bought for 35.42, so each would bear 0.005. The cent may be neither
        // lost nor counted twice, and on this tie it belongs to the patent medicine.
        QTest::newRow("half a cent each") << "0.01"
                                          << ""
                                          << ""
                                          << "35.42"
                                          << "0.00"
                                          << "0.01";
        // A negative discount is shared in the same way: -3.33 * 35.42 / 47.92 = -2.46 and -3.33 *
        // 12.50 / 47.92 = -0.87, together -3.33 again.
        QTest::newRow("negative") << "-3.33"
                                  << ""
                                  << ""
                                  << "12.5"
                                  << "-2.46"
                                  << "-0.87";
        // 35.42 and -35.42 add up to zero, so there is no total to divide by. The whole discount
        // goes to the western class, which has the larger amount.
        QTest::newRow("nothing bought") << "4.00"
                                        << ""
                                        << ""
                                        << "-35.42"
                                        << "4.00"
                                        << "0.00";
    }
    void discountSharedByClass()
    {
        QFETCH(QString, discount);
        QFETCH(QString, westernLine);
        QFETCH(QString, patentLine);
        QFETCH(QString, patentBought);
        QFETCH(QString, western);
        QFETCH(QString, patent);
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, ZKJE00)"
                                 " VALUES ('RK01', 24, '01', 10101, %1)")
                      .arg(discount));
        // The amount is changed in the ledger row itself, before the refresh. YPNM00 1 is RK01's
        // western drug, which keeps its 35.42.
        db->admin(
            QStringLiteral("UPDATE YK_YPMXZ0 SET GJSLJE = %1 WHERE DJH000 = 'RK01' AND YPNM00 <> 1").arg(patentBought));
        // An empty westernLine means that neither line has a discount of its own; patentLine is
        // not looked at then.
        if (!westernLine.isEmpty()) {
            // Each ledger row points at its own receipt line, which carries its discount.
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (YPRKPC, RKDH00, YPNM00, ZKJE00)"
                                     " SELECT 900000 + YPNM00, 'RK01', YPNM00,"
                                     "        CASE WHEN YPNM00 = 1 THEN %1 ELSE %2 END"
                                     "   FROM YK_YPMXZ0 WHERE DJH000 = 'RK01'")
                          .arg(westernLine, patentLine));
            // The key is built by the same formula as in the insert above, and the two must change
            // together. It is unique only as long as RK01 has one row per YPNM00.
            db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET YPRKPC = 900000 + YPNM00 WHERE DJH000 = 'RK01'"));
        }
        const std::unique_ptr<TfrmYK_RKTJ> screen = marchReceipts();
        QCOMPARE(prompter->texts(), QStringList());
        // Two suppliers and the totals row. The loop below reads by position, so RK01's supplier
        // 10101 has to come first; unlike Lines(), nothing is sorted here.
        QCOMPARE(screen->Query->RecordCount(), 3);
        for (int r : {0, 2}) { // RK01's supplier, then the totals row
            QCOMPARE(MoneyText(screen->Query->Value(r, QStringLiteral("XYZKJE")).toDouble()), western);
            QCOMPARE(MoneyText(screen->Query->Value(r, QStringLiteral("CYZKJE")).toDouble()), patent);
            QCOMPARE(MoneyText(screen->Query->Value(r, QStringLiteral("C_ZKHJ")).toDouble()),
                     MoneyText(discount.toDouble()));
        }
    }

    // A chart leaves as a picture: a name typed without the extension gets ".png", and
    // the status bar says where it went.
    void chartPictureNamedWithoutExtension()
    {
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        // The output acts on the page in view, so a chart page has to be turned up first.
        screen->PageControl1->setCurrentIndex(1);
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("入库统计图"));
        // The dialogs and the host are locals registered by address, so both must stay alive
        // through the output click.
        SetFileDialogs(&files);
        QWidget main;
        MdiScreenHost host(&main, nullptr);
        InstallScreenHost(&host);
        screen->TbtnOutputClick();
        // Both registrations are taken back before the first check. A failing QVERIFY returns at
        // once and would otherwise leave pointers to destroyed objects behind for the next test.
        InstallScreenHost(nullptr);
        SetFileDialogs(nullptr);
        const QString saved = files.path + QStringLiteral(".png");
        QVERIFY(QFile::exists(saved));
        // The bare name must not exist either, which rules out a file written first without the
        // extension.
        QVERIFY(!QFile::exists(files.path));
        // Loading the file shows that it holds a readable picture and not just the right name.
        QVERIFY(!QImage(saved).isNull());
        // The host is no longer installed but still alive, so its status text can be read. The
        // path is expected with the platform's own separators.
        QCOMPARE(host.StatusText(2), QStringLiteral("已保存到%1").arg(QDir::toNativeSeparators(saved)));
    }

    // A period without rows shows its totals row as zeros, the amounts as the differences.
    void emptyPeriodTotalsReadZero_data()
    {
        QTest::addColumn<bool>("receiptSide");
        QTest::newRow("receipts") << true;
        QTest::newRow("issues") << false;
    }
    void emptyPeriodTotalsReadZero()
    {
        QFETCH(bool, receiptSide);
        std::unique_ptr<TfrmYK_RKTJ> receiptsScreen;
        std::unique_ptr<TfrmYK_CKTJ> issuesScreen;
        // Both screens are driven through their common base, so one test body covers receipts and
        // issues. The unique_ptr of the chosen screen keeps it alive.
        TfrmLedgerStatistics *screen = nullptr;
        if (receiptSide) {
            ShowActiveScreen(receiptsScreen);
            screen = receiptsScreen.get();
        } else {
            ShowActiveScreen(issuesScreen);
            screen = issuesScreen.get();
        }
        // The fixture's rows are in March, so May has none for either side.
        screen->StartDate->setDate(QDate(2026, 5, 1));
        screen->EndDate->setDate(QDate(2026, 5, 31));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 1);
        YkGrid *grid = screen->DBGridEh1;
        // The text is taken from the grid and not from the query, because an empty sum could be
        // null in the data and show as a blank cell.
        for (const char *field : {"XYLSJE", "XYGJJE", "C_XYCJ", "C_LSHJ", "C_GJHJ", "C_CJHJ"}) {
            const int column = FindColumnIndex(grid, QLatin1String(field));
            // A field without a grid column fails here, before a negative index reaches cellText.
            QVERIFY(column >= 0);
            QCOMPARE(grid->cellText(0, column), QStringLiteral("0.00"));
        }
    }

    void issuesByCounterpart()
    {
        std::unique_ptr<TfrmYK_CKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        // The negative issue lowers the totals: 97.80 + 234.72 - 14.67 = 317.85 retail and 85.00 +
        // 204.00 - 12.75 = 276.25 purchase.
        QCOMPARE(Lines(screen->Query, false),
                 (QStringList{"10102|退供货单位 澄岭恒安医药有限公司|97.80|85.00|12.80",
                              "31|申领 门诊药房|234.72|204.00|30.72", "32|申领 住院药房|-14.67|-12.75|-1.92",
                              "9999999|出合计|317.85|276.25|41.60"}));
        // The returns merged: the return to the store leaves the issues as a negative issue,
        // the return to the supplier goes to the receipts.
        ParamYK_TKTHSFHBCRK = QStringLiteral("Y");
        // The same screen is refreshed again, so the parameter has to be read at each refresh and
        // not once when the screen is built. The total becomes 234.72 - 19.56 - 14.67 = 200.49.
        screen->BtnRefreshClick();
        QCOMPARE(Lines(screen->Query, false),
                 (QStringList{"31|申领 门诊药房|234.72|204.00|30.72", "31|退货 门诊药房|-19.56|-17.00|-2.56",
                              "32|申领 住院药房|-14.67|-12.75|-1.92", "9999999|出合计|200.49|174.25|26.24"}));
    }

    // The refresh's own settings end with its read; someone's open work stays open.
    void refreshEndsItsOwnTransaction()
    {
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        // Reads work_mem and jit over the same connection the refresh uses, since PostgreSQL keeps
        // such settings per session.
        auto setting = [] {
            QSqlQuery q =
                His().exec(QStringLiteral("SELECT current_setting('work_mem') || ' ' || current_setting('jit')"));
            return q.next() ? q.value(0).toString() : QString();
        };
        const QString before = setting();
        screen->BtnRefreshClick();
        // The four March rows and the totals row.
        QCOMPARE(screen->Query->RecordCount(), 5);
        QVERIFY(!His().InTransaction());
        // The settings must be back to their old values once the refresh is over, or they would
        // carry over to later statements on this connection.
        QCOMPARE(setting(), before);

        His().StartTransaction();
        // Gives the open transaction a statement of its own. It sets the column to itself, so it
        // changes no amount.
        His().exec(QStringLiteral("UPDATE YK_YPRKD0 SET ZKJE00 = ZKJE00 WHERE RKDH00 = 'none'"));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 5);
        // The refresh may neither commit nor roll back a transaction it did not start.
        QVERIFY(His().InTransaction());
        // In PostgreSQL a SET LOCAL lasts until the transaction ends, and this one is still open.
        // The old values therefore have to be restored explicitly.
        QCOMPARE(setting(), before);
        His().Rollback();
        QCOMPARE(prompter->texts(), QStringList());
    }

    void doubleClickOpensTheLedger()
    {
        std::unique_ptr<TfrmYK_CKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        int row = -1;
        // The pharmacy's row is searched for by its number, as its position depends on the query's
        // order.
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            if (screen->Query->Value(r, QStringLiteral("CRBMBH")).toInt() == 31)
                row = r;
        screen->Query->SetRecNo(row);
        // The double click works on the current record, so SetRecNo has to come first. The ledger
        // window it opens is not owned by this test; cleanup() finds it by its "frmYK_" name and
        // deletes it.
        screen->DBGridEh1DblClick();
        YkQuery *detail = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmYK_CKMXCX"))
                detail = w->findChild<YkQuery *>(QStringLiteral("QueryCKMX"));
        QVERIFY(detail);
        // One record, CK01, shows that the ledger was narrowed to the clicked counterpart, as the
        // month holds issues to others too.
        QCOMPARE(detail->RecordCount(), 1);
        QCOMPARE(detail->Value(0, QStringLiteral("CKDH00")).toString(), QStringLiteral("CK01"));
    }

    // The date boxes are wide enough for their dates and take typed digits: the year, then
    // the month and the day, each part moving on to the next.
    void dateBoxesTakeTypedDigits()
    {
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        QDateEdit *start = screen->StartDate;
        start->setDate(QDate(2026, 12, 15));
        // A date with two-digit month and day stands for the longest text. The width must exceed
        // it strictly, as the frame and the buttons need room as well.
        const QString widest = QDate(2888, 12, 28).toString(start->displayFormat());
        QVERIFY(start->minimumWidth() > start->fontMetrics().horizontalAdvance(widest));
        start->setFocus();
        start->setCurrentSection(QDateTimeEdit::YearSection);
        // Selecting the section makes the typed digits replace the old ones instead of being
        // inserted among them.
        start->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(start, QStringLiteral("2025"));
        QCOMPARE(start->date().year(), 2025);
        start->setCurrentSection(QDateTimeEdit::MonthSection);
        start->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(start, QStringLiteral("11"));
        start->setCurrentSection(QDateTimeEdit::DaySection);
        start->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(start, QStringLiteral("30"));
        // The date was valid after each part: 2025-12-15, then 2025-11-15, then 2025-11-30.
        QCOMPARE(start->date(), QDate(2025, 11, 30));
    }

    void typedDatesReachTheStatement_data()
    {
        QTest::addColumn<QString>("reach"); // how the box is entered
        QTest::addColumn<QString>("typed"); // "\t" Tab, ">" the right arrow
        QTest::addColumn<QDate>("date");
        // the box holds 15 December 2026 before
        QTest::newRow("tabbed in, digits only") << "tab"
                                                << "20250105" << QDate(2025, 1, 5);
        QTest::newRow("tabbed in, dots") << "tab"
                                         << "2025.1.5" << QDate(2025, 1, 5);
        QTest::newRow("tabbed in, slashes") << "tab"
                                            << "2025/10/5" << QDate(2025, 10, 5);
        // The 29th exists only because year and month are in place before it: 2024-12-15, then
        // 2024-02-15, then 2024-02-29.
        QTest::newRow("tabbed in, dashes") << "tab"
                                           << "2024-2-29" << QDate(2024, 2, 29);
        QTest::newRow("tabbed in, Tab between the parts") << "tab"
                                                          << "2025\t1\t5" << QDate(2025, 1, 5);
        QTest::newRow("right arrow between the parts") << "tab"
                                                       << "2025>1>5" << QDate(2025, 1, 5);
        QTest::newRow("clicked at the year") << "year"
                                             << "2025.1.31" << QDate(2025, 1, 31);
        // Only the part that was clicked changes; year and day keep their values from 15 December
        // 2026.
        QTest::newRow("clicked at the month") << "month"
                                              << "3" << QDate(2026, 3, 15);
        QTest::newRow("clicked at the day") << "day"
                                            << "1" << QDate(2026, 12, 1);
        QTest::newRow("the whole text selected") << "all"
                                                 << "2025.1.5" << QDate(2025, 1, 5);
    }
    // A date typed into the real box as a person types it, however the box was entered
    // and whatever separates the parts, is the date the refresh asks for after Tab leaves the box.
    void typedDatesReachTheStatement()
    {
        QFETCH(QString, reach);
        QFETCH(QString, typed);
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        QDateEdit *start = screen->StartDate;
        start->setDate(QDate(2026, 12, 15));
        // The end lies after every date in the table, so the period is in order and its start is
        // the typed date.
        screen->EndDate->setDate(QDate(2030, 12, 31));
        // The date box shows its text in a child line edit, and the mouse clicks have to go to
        // that child.
        auto *line = start->findChild<QLineEdit *>();
        QVERIFY(line);
        // Clicks four pixels to the right of the first "chars" characters, at half the height, so
        // the hit follows the font in use.
        const auto clickAt = [&](int chars) {
            const QFontMetrics metrics(line->font());
            QTest::mouseClick(line, Qt::LeftButton, {},
                              QPoint(metrics.horizontalAdvance(start->text().left(chars)) + 4, line->height() / 2));
        };
        const QString shown = start->text(); // 2026年12月15日
        if (reach == QLatin1String("tab")) {
            // The focus reason matters: with Tab as the reason the box picks its section as it
            // does for someone arriving by keyboard.
            start->setFocus(Qt::TabFocusReason);
        } else if (reach == QLatin1String("year")) {
            clickAt(2);
        } else if (reach == QLatin1String("month")) {
            // In 2026年12月15日 the 年 is at index 4, so six characters are passed and the click lands
            // inside the month. The day works the same way from 月 at index 7.
            clickAt(shown.indexOf(QStringLiteral("年")) + 2);
        } else if (reach == QLatin1String("day")) {
            clickAt(shown.indexOf(QStringLiteral("月")) + 2);
        } else {
            clickAt(2);
            QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
            // Makes sure that the whole text really is selected before typing, or the row would
            // only repeat the click at the year.
            QCOMPARE(line->selectedText(), shown);
        }
        QVERIFY(start->hasFocus());
        for (const QChar c : typed) {
            if (c == QLatin1Char('\t'))
                QTest::keyClick(start, Qt::Key_Tab);
            else if (c == QLatin1Char('>'))
                QTest::keyClick(start, Qt::Key_Right);
            else
                QTest::keyClick(start, c.toLatin1());
        }
        // Tab leaves the box from its last part.
        for (int i = 0; i < 3 && start->hasFocus(); ++i)
            QTest::keyClick(start, Qt::Key_Tab);
        // The loop above stops after three Tabs, one for each part, so a box that holds on to the
        // focus fails here instead of looping forever.
        QVERIFY(!start->hasFocus());
        QFETCH(QDate, date);
        QCOMPARE(start->date(), date);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QVERIFY(screen->Query->Active());
        // The period carries its dates as yyyyMMdd text, so 5 January 2025 has to read "20250105".
        QCOMPARE(screen->ReadPeriod().StartDate, date.toString(QStringLiteral("yyyyMMdd")));
    }

    void basisChangeClosesTheResult()
    {
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        // The dates are left as the screen sets them, since only the open or closed state of the
        // query counts here.
        screen->BtnRefreshClick();
        QVERIFY(screen->Query->Active());
        // click() acts like the user and emits clicked(). The rows shown belong to the old date
        // basis, so they must not stay up under the new one.
        screen->RBtnSHRQ->click();
        QVERIFY(!screen->Query->Active());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestLedgerStatistics)
#include "tst_ledgerstatistics.moc"
