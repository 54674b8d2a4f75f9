// The department issue and supplier payment summaries over a month of ledger rows of
// two branch hospitals: each kind of receiving department above its subtotal and the
// grand total last, the company cut from the summary text at its comma, the choice of
// branch and store, the amounts to the cent against the ledger's own sums, and the
// payment summary printed through its report file (or refused without it).
#include "../printing/pdfcapture.h"
#include "foundation/basescreens.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "queries/branchsummaries.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "shell/mainactions.h"
#include "shell/screenregistry.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A null amount reads as 0 and comes out as "0.00", the same as a stored zero, so these texts
// can't tell the two apart.
QString Amount(YkQuery *q, int row, const char *field)
{
    return QString::number(q->Value(row, QLatin1String(field)).toDouble(), 'f', 2);
}

// "item|western purchase|western retail|patent purchase|patent retail|total purchase|total retail"
QStringList Lines(YkQuery *q, const char *item)
{
    // The lines keep the query's order and include its subtotal and total rows, so comparing the
    // list also checks where those rows stand.
    QStringList lines;
    for (int r = 0; r < q->RecordCount(); ++r)
        lines << q->Value(r, QLatin1String(item)).toString() + '|' + Amount(q, r, "XYGJJE") + '|' +
                     Amount(q, r, "XYLSJE") + '|' + Amount(q, r, "CYGJJE") + '|' + Amount(q, r, "CYLSJE") + '|' +
                     Amount(q, r, "HJGJJE") + '|' + Amount(q, r, "HJLSJE");
    return lines;
}

} // namespace

// Runs the two summary screens against a ledger that init() writes anew for each test and each
// data row. open() sets the dates, branch and store and clicks refresh; Lines() then turns the
// query into texts to compare, while the prompter tells which messages came up. Data added by a
// single test, such as the third branch, is therefore not seen by the others. The database and the
// prompter are owned here from init() to cleanup(), and the screens live only inside the test
// functions, so they are destroyed before either.
class TestBranchSummaries : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // Works for both screens because they name their date edits, combo boxes and refresh button
    // alike. The branch and store are given as ids, with "0" for all of them. The caller owns the
    // screen.
    template <class Screen> std::unique_ptr<Screen> open(const QString &branch, const QString &store)
    {
        auto screen = std::make_unique<Screen>();
        screen->show();
        // the end date first: the same rows
        screen->StartDate->setDate(QDate(2026, 3, 31));
        // With the dates reversed the query must still cover 1 to 31 March, while paymentPrint()
        // expects them on paper in the order entered here.
        screen->EndDate->setDate(QDate(2026, 3, 1));
        // The id is looked up among the values behind the entries, not their shown names. An id
        // that isn't there gives index -1 without failing here, so a test has to notice it by its
        // results.
        screen->ECmb_TSSX->SetItemIndex(int(screen->ECmb_TSSX->Values().indexOf(branch)));
        screen->ECmb_CR->SetItemIndex(int(screen->ECmb_CR->Values().indexOf(store)));
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        WriteLedgerMonth(*db);
        // A second branch with a store of its own: an issue to a ward, a receipt from a supplier.
        db->admin(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYJC00, FLAG00) VALUES ('770002', '东院', '0')"));
        // The store is tied to its branch through YYID00, which is what the choice of a branch has
        // to follow to reach the ledger rows of store 25.
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00)"
                                 " VALUES (25, '0025', '东院药库', '6', '1', '770002')"));
        // Has to come after WriteLedgerMonth(), which empties the ledger first. The issue's
        // amounts are the rounded products: 2.5 × 33.33 = 83.325 is stored as 83.33 and 2.5 × 0.25
        // = 0.625 as 0.63. The receipt is 2 × 9.78 = 19.56 at retail and 2 × 8.50 = 17.00 at
        // purchase price.
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH, ZHL000,"
            " SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, ZY0000, SFSH00)"
            " VALUES (25, (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1'), '20260310', '10:00:00', 'C',"
            "         'CK25', '05', '申领', 41, 24, 0, 0, 0, 0, 2.5, 33.33, 83.33, 0.63, 0.25, '申领 内科病区', 'N'),"
            "        (25, 1, '20260311', '10:00:00', 'R', 'RK25', '01', '正式入库', 10101, 24, 2, 9.78, 19.56, 17.00,"
            "         0, 0, 0, 0, 8.5, '正式入库 澄岭康泰医药有限公司,东院', 'N')"));
    }
    // Runs after a failed test as well, so the next init() starts without leftovers; the two go in
    // the reverse order of their making.
    void cleanup()
    {
        delete prompter;
        delete db;
    }

    // Only the issues of type 05 count: the return to the supplier, 97.80 in the same month, is in
    // no line. The grand total adds the department rows and not the subtotals again: 234.72 -
    // 14.67 + 83.33 = 303.38 at retail and 204.00 - 12.75 + 0.63 = 191.88 at purchase price.
    void departmentIssues_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("lines");
        // 24 × 8.5 and -1.5 × 8.5 (a return in halves); 2.5 × 0.25 = 0.625 rounds up
        QTest::newRow("all") << "0"
                             << "0" << QStringList{"申领 门诊药房|204.00|234.72|0.00|0.00|204.00|234.72",
                                                   " 小计：|204.00|234.72|0.00|0.00|204.00|234.72",
                                                   "申领 住院药房|-12.75|-14.67|0.00|0.00|-12.75|-14.67",
                                                   " 小计：|-12.75|-14.67|0.00|0.00|-12.75|-14.67",
                                                   "申领 内科病区|0.00|0.00|0.63|83.33|0.63|83.33",
                                                   " 小计：|0.00|0.00|0.63|83.33|0.63|83.33",
                                                   " 合计：|191.25|220.05|0.63|83.33|191.88|303.38"};
        QTest::newRow("first branch") << "770001"
                                      << "0"
                                      << QStringList{"申领 门诊药房|204.00|234.72|0.00|0.00|204.00|234.72",
                                                     " 小计：|204.00|234.72|0.00|0.00|204.00|234.72",
                                                     "申领 住院药房|-12.75|-14.67|0.00|0.00|-12.75|-14.67",
                                                     " 小计：|-12.75|-14.67|0.00|0.00|-12.75|-14.67",
                                                     " 合计：|191.25|220.05|0.00|0.00|191.25|220.05"};
        QTest::newRow("second store") << "0"
                                      << "25"
                                      << QStringList{"申领 内科病区|0.00|0.00|0.63|83.33|0.63|83.33",
                                                     " 小计：|0.00|0.00|0.63|83.33|0.63|83.33",
                                                     " 合计：|0.00|0.00|0.63|83.33|0.63|83.33"};
        // The two choices contradict each other, so no department is left, yet the grand total row
        // must still appear, with zeros.
        QTest::newRow("store of another branch") << "770001"
                                                 << "25" << QStringList{" 合计：|0.00|0.00|0.00|0.00|0.00|0.00"};
    }
    void departmentIssues()
    {
        QFETCH(QString, branch);
        QFETCH(QString, store);
        QFETCH(QStringList, lines);
        auto screen = open<TfrmYK_KSLYFLCX>(branch, store);
        // Checked before the rows, so that a message shown by the screen is reported by its text
        // and not as a puzzling difference in the lines.
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Lines(screen->Query, "TJXMMC"), lines);
        // isVisibleTo() asks whether the button itself is hidden within the screen, whatever the
        // state of the window around it.
        QVERIFY(!screen->BtnPrint->isVisibleTo(screen.get()));
        QVERIFY(!screen->TbtnOutput->isVisibleTo(screen.get()));
    }

    // A branch id stored with trailing blanks is chosen by its trimmed id: its
    // departments' rows, their subtotal and the grand total all count the same issue.
    void branchIdWithBlanks()
    {
        db->admin(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYJC00, FLAG00) VALUES ('770003  ', '北院', '0')"));
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00)"
                                 " VALUES (26, '0026', '北院药库', '6', '1', '770003  ')"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH, ZHL000,"
            " SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, ZY0000, SFSH00)"
            " VALUES (26, 1, '20260312', '10:00:00', 'C', 'CK26', '05', '申领', 41, 24, 0, 0, 0, 0, 1, 9.78, 9.78,"
            " 8.50, 8.5, '申领 内科病区', 'N')"));
        // The id is given without the two blanks it is stored with, in the branch as well as in
        // its store's department.
        auto screen = open<TfrmYK_KSLYFLCX>(QStringLiteral("770003"), QStringLiteral("0"));
        // Shows that the trimmed id was found in the list; otherwise the index would have been -1
        // and the rows below would prove nothing about this branch.
        QCOMPARE(screen->ECmb_TSSX->currentText(), QStringLiteral("北院"));
        QCOMPARE(Lines(screen->Query, "TJXMMC"),
                 (QStringList{"申领 内科病区|8.50|9.78|0.00|0.00|8.50|9.78", " 小计：|8.50|9.78|0.00|0.00|8.50|9.78",
                              " 合计：|8.50|9.78|0.00|0.00|8.50|9.78"}));
    }

    // The grand total equals the ledger's own sums over the same rows.
    void grandTotalIsTheLedgers()
    {
        auto screen = open<TfrmYK_KSLYFLCX>(QStringLiteral("0"), QStringLiteral("0"));
        const int last = screen->Query->RecordCount() - 1;
        // The sum needs no dates or store, because the screen is opened for all branches and
        // stores and the ledger holds only rows of March 2026.
        QCOMPARE(Amount(screen->Query, last, "HJLSJE"),
                 QString::number(db->adminValue(QStringLiteral("SELECT sum(FCJE00) FROM YK_YPMXZ0"
                                                               " WHERE JZXZ00 = 'C' AND RCLXBH = '05'"))
                                     .toDouble(),
                                 'f', 2));
    }

    // The first company's retail total of 60.31 joins 40.75 from store 24 and 19.56 from store 25;
    // its patent medicine adds 16.67, which makes 76.98. The 冲账 row holds a purchase amount of
    // -0.5 with quantity 0, and its line is still expected at 0.00.
    void supplierPayments_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("lines");
        // the rows "..." and "...,加急" and "...,东院" are one company; the price-difference
        // receipt (10) counts with its zero quantity; the return from the pharmacy (06) and
        // the return to the supplier (09) do not count
        QTest::newRow("all") << "0"
                             << QStringList{"冲账 澄岭康泰医药有限公司|0.00|0.00|0.00|0.00|0.00|0.00",
                                            "正式入库 澄岭康泰医药有限公司|52.42|60.31|12.50|16.67|64.92|76.98",
                                            "正式入库 澄岭恒安医药有限公司|850.00|978.00|0.00|0.00|850.00|978.00"};
        QTest::newRow("first branch") << "770001"
                                      << QStringList{
                                             "冲账 澄岭康泰医药有限公司|0.00|0.00|0.00|0.00|0.00|0.00",
                                             "正式入库 澄岭康泰医药有限公司|35.42|40.75|12.50|16.67|47.92|57.42",
                                             "正式入库 澄岭恒安医药有限公司|850.00|978.00|0.00|0.00|850.00|978.00"};
        QTest::newRow("second branch") << "770002"
                                       << QStringList{
                                              "正式入库 澄岭康泰医药有限公司|17.00|19.56|0.00|0.00|17.00|19.56"};
    }
    void supplierPayments()
    {
        QFETCH(QString, branch);
        QFETCH(QStringList, lines);
        auto screen = open<TfrmYK_ZFYPKHZCX>(branch, QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList());
        // Both lists are sorted, so this test says nothing about the order of the suppliers.
        // Unlike the department summary, the query is expected to hold no subtotal or total row.
        QStringList seen = Lines(screen->Query, "ZY0000");
        seen.sort();
        lines.sort();
        QCOMPARE(seen, lines);
    }

    void paymentPrint_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("the program's own file") << true;
        QTest::newRow("no file") << false;
    }
    // The program folder is a temporary one, so the report file is found only when this test has
    // copied it there.
    void paymentPrint()
    {
        QFETCH(bool, withFile);
        PdfCapture printed;
        printed.pageSize = QPageSize(QPageSize::A4);
        QTemporaryDir folder;
        SetProgramFolder(folder.path());
        if (withFile)
            QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/支付药品款汇总表.fr3")),
                                folder.filePath(QStringLiteral("支付药品款汇总表.fr3"))));
        auto screen = open<TfrmYK_ZFYPKHZCX>(QStringLiteral("0"), QStringLiteral("0"));
        QCOMPARE(screen->BtnPrint->text(), QStringLiteral("打印(&D)"));
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
        // setting on a folder that is deleted with this function.
        SetProgramFolder(QString());
        if (!withFile) {
            QCOMPARE(prompter->texts(),
                     QStringList{QStringLiteral("支付药品款汇总表.fr3 打印模板不存在，请和管理员联系！")});
            QVERIFY(printed.files.isEmpty());
            return;
        }
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(printed.files.size(), 1);
        // The expected parts are written without the blank that the ledger text has after 正式入库, to
        // match the squeezed text. 914.92 stands in no row of the query: it is the purchase total
        // over the suppliers, 64.92 + 850.00 + 0.00.
        const QString text = Squeezed(printed.lastText());
        for (const QString &part : {QStringLiteral("日期:2026-03-31至2026-03-01"), QStringLiteral("分院:全部"),
                                    QStringLiteral("部门:全部"), QStringLiteral("正式入库澄岭恒安医药"),
                                    QStringLiteral("978.00"), QStringLiteral("60.31"), QStringLiteral("914.92")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in ") + text));
    }

    // The main window's actions open these screens and the two of the same family.
    void actionsOpenTheScreens_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("form");
        QTest::newRow("T_KSLYFLCX") << "T_KSLYFLCX"
                                    << "frmYK_KSLYFLCX";
        QTest::newRow("T_ZFYPKHZCX") << "T_ZFYPKHZCX"
                                     << "frmYK_ZFYPKHZCX";
        QTest::newRow("T_TSSXTJ") << "T_TSSXTJ"
                                  << "frmYK_TSSXTJ";
        QTest::newRow("T_RKDHZ") << "T_RKDHZ"
                                 << "frmYK_RKDHZ";
    }
    void actionsOpenTheScreens()
    {
        QFETCH(QString, action);
        QFETCH(QString, form);
        // Runs once for each data row, so registering the same classes again has to be harmless.
        RegisterMainScreenClasses();
        const MainActionDef *def = FindMainActionDef(action);
        QVERIFY(def);
        QString target = QString::fromUtf8(def->target);
        // a form name is found by "T" + name; a class made anew each time by its class name
        const ScreenFactory create =
            def->kind == ActionKind::NewEach ? FindScreenFactory(target) : FindScreenClass(QLatin1Char('T') + target);
        // An unknown target gives an empty factory; stopping here names the target instead of
        // calling nothing below.
        QVERIFY2(create, qPrintable(target));
        // The screen is made but not shown, and belongs to this pointer.
        std::unique_ptr<TfrmRootModel> screen(create());
        QCOMPARE(screen->objectName(), form);
    }

    // Nothing to print prints nothing, without a message.
    void emptyPrintsNothing()
    {
        PdfCapture printed;
        auto screen = std::make_unique<TfrmYK_ZFYPKHZCX>();
        screen->show();
        // Refresh was never clicked, so the query has no rows. The click must end before the
        // report file matters: no program folder is set here, and still no message may come up.
        screen->BtnPrintClick();
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY(printed.files.isEmpty());
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestBranchSummaries)
#include "tst_branchsummaries.moc"
