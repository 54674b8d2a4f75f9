// The in/out detail statistics over a month of ledger rows: one row per drug or per
// drug and batch, the sums over every type of the views whatever types choose the
// drugs, the type and attribute filters, the stores of a branch, the totals equal to
// the ledger's own sums, and the export read back from the workbook.
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_crmxtj.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

namespace {

// "code|batch|in qty|in retail|in purchase|out qty|out retail|out purchase" per row,
// sorted unless the order is what is looked at.
QStringList CrmxtjLines(YkQuery *q, bool sorted = true)
{
    QStringList lines;
    for (int r = 0; r < q->RecordCount(); ++r) {
        QStringList cells = {q->Value(r, QStringLiteral("YPBM00")).toString(),
                             q->Value(r, QStringLiteral("SCPH00")).toString()};
        for (const char *f : {"SLSL00", "SLJE00", "GJSLJE", "FCSL00", "FCJE00", "GJFCJE"}) {
            const double v = q->Value(r, QLatin1String(f)).toDouble();
            cells << (QByteArray(f).endsWith("SL00") ? QString::number(RoundQuantity(v), 'f', 3) : MoneyText(v));
        }
        lines << cells.join(QLatin1Char('|'));
    }
    if (sorted)
        std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

class TestCrmxtj : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    QString patent; // the code of the patent medicine of the fixture

    std::unique_ptr<TfrmYK_CRMXTJ> open()
    {
        std::unique_ptr<TfrmYK_CRMXTJ> screen;
        ShowActiveScreen(screen);
        // every class; the period entered the wrong way round
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        return screen;
    }

    // The screens' threshold for summing in workers, until the guard returned ends.
    static auto useParallelRowsPerDrug(double threshold)
    {
        const double before = std::exchange(TfrmYK_CRMXTJ::ParallelRowsPerDrug, threshold);
        return qScopeGuard([before] { TfrmYK_CRMXTJ::ParallelRowsPerDrug = before; });
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        StoreDeptId = 24;
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = 1002;
        SessionDeptName = QStringLiteral("中心药库");
        ParamYK_TKTHSFHBCRK = QStringLiteral("N");
        ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("N");
        ParamYK_YYGXH = QStringLiteral("0");
        ParamYK_YLJXSFMRQB = QStringLiteral("N");
        WriteLedgerMonth(*db);
        patent = db->adminValue(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 ="
                                               " (SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1')"))
                     .toString();
    }
    void cleanup()
    {
        SetModalRunner({});
        SetFileDialogs(nullptr);
        delete prompter;
        delete db;
    }

    // Sums cover every type, whatever types choose the drugs: drug 1 received 4.167 +
    // 100 + 2 (a return from the pharmacy) and a price-difference receipt of -0.50, and
    // issued 24, -1.5 and 10 (a return to the supplier).
    void sumsPerDrug_data()
    {
        QTest::addColumn<QStringList>("receiptTypes"); // ticked; empty: none
        QTest::addColumn<QStringList>("issueTypes");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("lines");
        const QStringList all = {"*"};
        const QString drug1 = "XY0001| |106.167|1038.31|901.92|32.500|317.85|276.25";
        QTest::newRow("all types") << all << all << false
                                   << QStringList{drug1, "%1| |0.500|16.67|12.50|0.000|0.00|0.00"};
        QTest::newRow("only issue types") << QStringList{} << QStringList{"09"} << false
                                          << QStringList{drug1, "%1| |0.500|16.67|12.50|0.000|0.00|0.00"};
        QTest::newRow("return types") << QStringList{"06"} << QStringList{"09"} << false << QStringList{drug1};
        QTest::newRow("a type nobody used") << QStringList{"02"} << QStringList{"06"} << false << QStringList{};
        // Merged: the return to the supplier is a negative receipt, the return from the
        // pharmacy a negative issue.
        QTest::newRow("returns merged") << all << all << true
                                        << QStringList{"XY0001| |94.167|920.95|799.92|20.500|200.49|174.25",
                                                       "%1| |0.500|16.67|12.50|0.000|0.00|0.00"};
    }
    void sumsPerDrug()
    {
        QFETCH(QStringList, receiptTypes);
        QFETCH(QStringList, issueTypes);
        QFETCH(bool, merged);
        QFETCH(QStringList, lines);
        ParamYK_TKTHSFHBCRK = merged ? QStringLiteral("Y") : QStringLiteral("N");
        auto screen = open();
        for (auto [list, ticked] :
             {std::pair{screen->ChLERKLX, receiptTypes}, std::pair{screen->ChLECKLX, issueTypes}}) {
            list->SetAllChecked(ticked == QStringList{"*"});
            for (const QString &t : ticked)
                list->SetChecked(t, true);
        }
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(prompter->texts(), QStringList());
        for (QString &l : lines)
            l.replace(QLatin1String("%1"), patent);
        std::sort(lines.begin(), lines.end());
        QCOMPARE(CrmxtjLines(screen->Query), lines);
    }

    // The purchase figures as the ledger views give them: a receipt row of the document
    // that received its batch counts the receipt line's own purchase amount (35.40, not
    // the row's 35.42); a return from the pharmacy on that batch keeps its own 17.00; a
    // row without a purchase amount counts its quantity at the purchase price, rounded
    // half away from zero (-1.5 x 8.3333 = -12.49995 gives -12.50), and with the returns
    // merged the return to the supplier subtracts its figure (10 x 8.4444 = 84.44). Over
    // the month the sums are formed in one process (few rows per drug) or in workers (a
    // busy ledger), the lines looked up one by one or joined: the same figures.
    void purchaseFigures_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<int>("lastDay"); // of March; the rows lie between the 1st and the 6th
        QTest::addColumn<double>("parallelRowsPerDrug");
        QTest::addColumn<QString>("drug1");
        const QString posted = "XY0001| |106.167|1038.31|897.57|32.500|317.85|275.94";
        const QString merged = "XY0001| |94.167|920.95|796.13|20.500|200.49|174.50";
        const double oneProcess = 1e9, workers = 0;
        QTest::newRow("as posted, the month, one process") << false << 31 << oneProcess << posted;
        QTest::newRow("as posted, the month, workers") << false << 31 << workers << posted;
        QTest::newRow("returns merged, the month, one process") << true << 31 << oneProcess << merged;
        QTest::newRow("returns merged, the month, workers") << true << 31 << workers << merged;
        QTest::newRow("as posted, six days") << false << 6 << workers << posted;
        QTest::newRow("returns merged, six days") << true << 6 << workers << merged;
    }
    void purchaseFigures()
    {
        QFETCH(bool, merged);
        QFETCH(int, lastDay);
        QFETCH(double, parallelRowsPerDrug);
        QFETCH(QString, drug1);
        ParamYK_TKTHSFHBCRK = merged ? QStringLiteral("Y") : QStringLiteral("N");
        const auto restore = useParallelRowsPerDrug(parallelRowsPerDrug);
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (YPRKPC, RKDH00, YPNM00, GJJE00)"
                                 " VALUES (900001, 'RK01', 1, 35.40), (900002, 'RK02', 1, NULL)"));
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET YPRKPC = 900001"
                                 " WHERE YPNM00 = 1 AND DJH000 IN ('RK01', 'RK03', 'RK04', 'CK01')"));
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET YPRKPC = 900002, GJSLJE = NULL, GJDJ00 = 8.4567"
                                 " WHERE DJH000 = 'RK02'"));
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET GJFCJE = NULL, GJDJ00 = CASE DJH000 WHEN 'CK02' THEN 8.3333"
                                 " ELSE 8.4444 END WHERE DJH000 IN ('CK02', 'CK03')"));
        auto screen = open();
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, lastDay));
        // every drug in one sum (the first drugs apart: firstDrugsApartGiveTheWholeSum)
        screen->Query->FirstPageRows = 0;
        screen->BtnRefreshClick();
        const QString workersSetting =
            lastDay < 7 || parallelRowsPerDrug > 0 ? QStringLiteral("0") : QStringLiteral("4");
        QVERIFY(screen->Query->StreamSettings.contains(
            {QStringLiteral("max_parallel_workers_per_gather"), workersSetting}));
        QStringList lines = {drug1, patent + "| |0.500|16.67|12.50|0.000|0.00|0.00"};
        std::sort(lines.begin(), lines.end());
        QCOMPARE(CrmxtjLines(screen->Query), lines);
    }

    // A missing, a blank and an empty batch number are one batch; a drug whose only
    // row is a price-difference receipt (no retail amount) is dropped.
    void sumsPerBatch()
    {
        ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("Y");
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SCPH00 = CASE DJH000 WHEN 'RK01' THEN 'A1' WHEN 'RK04' THEN"
                                 " 'A1' WHEN 'CK01' THEN 'A1' WHEN 'RK03' THEN ' ' WHEN 'CK02' THEN '' END"
                                 " WHERE YPNM00 = 1"));
        db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                                 " CRBMBH, SLSL00, SLDJ00, SLJE00, GJSLJE, GJDJ00, SFSH00)"
                                 " VALUES (24, 2, '20260310', '10:00:00', 'R', 'RK05', '10', 10101, 0, 0, 0, 1.25,"
                                 " 0, 'N')"));
        auto screen = open();
        screen->BtnRefreshClick();
        QCOMPARE(CrmxtjLines(screen->Query), QStringList({"XY0001|A1|4.167|40.75|34.92|24.000|234.72|204.00",
                                                          "XY0001||102.000|997.56|867.00|8.500|83.13|72.25",
                                                          patent + "||0.500|16.67|12.50|0.000|0.00|0.00"}));
        // The footers are the ledger's own sums of the period, to the cent.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT sum(SLJE00), sum(GJSLJE), sum(FCJE00), sum(GJFCJE) FROM YK_YPMXZ0"
                           " WHERE YKBMBH = 24 AND JZRQ00 BETWEEN '20260301' AND '20260331' AND YPNM00 <> 2"));
        QVERIFY(q.next());
        const QStringList fields = {"SLJE00", "GJSLJE", "FCJE00", "GJFCJE"};
        for (int i = 0; i < fields.size(); ++i) {
            const int column = FindColumnIndex(screen->DBGridEh1, fields.at(i));
            QCOMPARE(screen->DBGridEh1->footerText(0, column), MoneyText(q.value(i).toDouble()));
        }
    }

    void noTypeTickedWarnsAndKeepsTheRows()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 2);
        screen->ChLERKLX->SetAllChecked(false);
        screen->ChLECKLX->SetAllChecked(false);
        screen->BtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList{"请选择入库类型或者出库类型!"});
        QCOMPARE(screen->Query->RecordCount(), 2);
    }

    // The read's own settings end with it: after a refresh the session's memory for
    // sorting is its default again and no transaction stays open; inside someone's open
    // work the refresh reads the same rows and leaves that work open.
    void settingsEndWithTheRead_data()
    {
        QTest::addColumn<bool>("openWork");
        QTest::newRow("on its own") << false;
        QTest::newRow("inside open work") << true;
    }
    void settingsEndWithTheRead()
    {
        QFETCH(bool, openWork);
        auto workMem = [] {
            QSqlQuery q = His().exec(QStringLiteral("SELECT current_setting('work_mem')"));
            return q.next() ? q.value(0).toString() : QString();
        };
        const QString before = workMem();
        QVERIFY(!before.isEmpty());
        auto screen = open();
        if (openWork)
            His().StartTransaction();
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 2);
        QCOMPARE(His().InTransaction(), openWork);
        QCOMPARE(workMem(), before);
        if (openWork)
            His().Rollback();
    }

    // Over a month or a day with more drugs than the first page, the first drugs are
    // summed apart from the rest: together they give the rows of one sum, in code order,
    // each drug once, shared and missing codes included.
    void firstDrugsApartGiveTheWholeSum_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<double>("parallelRowsPerDrug");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate first(2026, 3, 1), last(2026, 3, 31), day(2026, 3, 3);
        QTest::newRow("by drug, one process") << false << 1e9 << first << last;
        QTest::newRow("by drug, workers") << false << 0.0 << first << last;
        QTest::newRow("by batch, one process") << true << 1e9 << first << last;
        QTest::newRow("by batch, workers") << true << 0.0 << first << last;
        QTest::newRow("by drug, one day") << false << 0.0 << day << day;
        QTest::newRow("by batch, one day") << true << 0.0 << day << day;
    }
    void firstDrugsApartGiveTheWholeSum()
    {
        QFETCH(bool, batch);
        QFETCH(double, parallelRowsPerDrug);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        ParamYK_CRMXTJSFASCPHTJ = batch ? QStringLiteral("Y") : QStringLiteral("N");
        const auto restore = useParallelRowsPerDrug(parallelRowsPerDrug);
        // every other drug moves like drug 1, in sevenths of its quantities and amounts,
        // half of its rows under a second batch number
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPMXZ0 SELECT (jsonb_populate_record(l, jsonb_build_object("
            " 'ypnm00', d.YPNM00, 'mxzlsh', nextval('SQ_YK_YPMXZ0_MXZLSH'),"
            " 'scph00', CASE WHEN l.MXZLSH % 2 = 0 THEN 'B' || d.YPNM00 END,"
            " 'slsl00', round(l.SLSL00 * d.YPNM00 / 7.0, 3), 'slje00', round(l.SLJE00 * d.YPNM00 / 7.0, 2),"
            " 'fcsl00', round(l.FCSL00 * d.YPNM00 / 7.0, 3), 'fcje00', round(l.FCJE00 * d.YPNM00 / 7.0, 2)))).*"
            " FROM YK_YPMXZ0 l, BM_YD0000 d WHERE l.YPNM00 = 1 AND d.YPNM00 > 1"));
        // two drugs share a code, one has none
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPBM00 = (SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = 1)"
                                 " WHERE YPNM00 = (SELECT min(YPNM00) FROM BM_YD0000 WHERE YPNM00 > 1)"));
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPBM00 = NULL"
                                 " WHERE YPNM00 = (SELECT max(YPNM00) FROM BM_YD0000)"));
        auto screen = open();
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        // one sum over every drug
        screen->Query->FirstPageRows = 0;
        screen->BtnRefreshClick();
        const QStringList whole = CrmxtjLines(screen->Query, false);
        // the first page of four rows, the first six drugs apart
        screen->Query->FirstPageRows = 4;
        screen->BtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(screen->Query->LoadedCount(), 4);
        screen->Query->FetchAll();
        const QStringList apart = CrmxtjLines(screen->Query, false);
        QVERIFY2(whole.size() > 12, qPrintable(QString::number(whole.size())));
        // the same rows (a drug's batches, and drugs sharing a code, in either order)
        QStringList sortedApart = apart, sortedWhole = whole;
        std::sort(sortedApart.begin(), sortedApart.end());
        std::sort(sortedWhole.begin(), sortedWhole.end());
        QCOMPARE(sortedApart, sortedWhole);
        QStringList codes;
        for (const QString &line : apart)
            codes << line.section(QLatin1Char('|'), 0, 0);
        // the drug without a code last
        QVERIFY(codes.last().isEmpty());
        while (codes.last().isEmpty())
            codes.removeLast();
        QVERIFY2(std::is_sorted(codes.begin(), codes.end()), qPrintable(codes.join(QLatin1Char(' '))));
        QVERIFY(!His().InTransaction());
    }
    void drugFilters_data()
    {
        QTest::addColumn<QString>("update"); // of the catalogue before the refresh
        QTest::addColumn<QString>("tick");   // a box ticked, then a radio button chosen
        QTest::addColumn<QString>("choose");
        QTest::addColumn<int>("nature"); // line of the drug-nature list
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("tender yes") << "UPDATE BM_YD0000 SET SFZBYP='Y' WHERE YPNM00=1"
                                    << "ChkZBYP"
                                    << "RBtnZBYPY" << 0 << QStringList{"XY0001"};
        QTest::newRow("tender no") << "UPDATE BM_YD0000 SET SFZBYP='Y' WHERE YPNM00=1"
                                   << "ChkZBYP"
                                   << "RBtnZBYPN" << 0 << QStringList{"%1"};
        QTest::newRow("narcotic") << "UPDATE BM_YD0000 SET MZDJ00='0', SJDJ00=CASE YPNM00 WHEN 1 THEN '2' ELSE '0' END"
                                  << "ChkDMJS"
                                  << "RBtnDMJSY" << 0 << QStringList{"XY0001"};
        QTest::newRow("not narcotic")
            << "UPDATE BM_YD0000 SET MZDJ00='0', SJDJ00=CASE YPNM00 WHEN 1 THEN '2' ELSE '0' END"
            << "ChkDMJS"
            << "RBtnDMJSN" << 0 << QStringList{"%1"};
        QTest::newRow("nature 2") << "UPDATE BM_YD0000 SET YPXZ00=2 WHERE YPNM00=1"
                                  << ""
                                  << "" << 2 << QStringList{"XY0001"};
    }
    void drugFilters()
    {
        QFETCH(QString, update);
        QFETCH(QString, tick);
        QFETCH(QString, choose);
        QFETCH(int, nature);
        QFETCH(QStringList, codes);
        db->admin(update);
        auto screen = open();
        if (!tick.isEmpty()) {
            FindControl<QCheckBox>(screen.get(), tick)->setChecked(true);
            FindControl<QRadioButton>(screen.get(), choose)->setChecked(true);
        }
        screen->cmbYPXZ->SetItemIndex(nature);
        screen->BtnRefreshClick();
        for (QString &c : codes)
            c.replace(QLatin1String("%1"), patent);
        QStringList found;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            found << screen->Query->Value(r, QStringLiteral("YPBM00")).toString();
        QCOMPARE(found, codes);
        if (nature)
            QCOMPARE(screen->Query->DisplayText(0, screen->Query->FieldIndex(QStringLiteral("YPXZ00"))),
                     QStringLiteral("临床用处方药"));
    }

    // The branch and store lists show for holders of the module "3a3"; "<全部>" sums
    // every store of the chosen branch's list, a closed store never.
    void storesOfTheBranch_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("receivedRetail"); // of drug 1
        QTest::newRow("every branch") << "-1"
                                      << "-1"
                                      << "2076.62";
        QTest::newRow("the first branch") << "770001"
                                          << "-1"
                                          << "1038.31";
        QTest::newRow("the second store") << "-1"
                                          << "25"
                                          << "1038.31";
    }
    void storesOfTheBranch()
    {
        QFETCH(QString, branch);
        QFETCH(QString, store);
        QFETCH(QString, receivedRetail);
        db->admin(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00)"
                                 " VALUES ('770002', '澄岭分院', '澄岭分院', '1')"));
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00)"
                                 " VALUES (25, '0025', '分院药库', '6', '1', '1', '770002'),"
                                 " (26, '0026', '旧药库', '6', '1', '2', '770001')"));
        for (int other : {25, 26})
            db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                                     " CRBMBH, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00,"
                                     " SFSH00, SCPH00)"
                                     " SELECT ?, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, CRBMBH, SLSL00,"
                                     " SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, SFSH00, SCPH00"
                                     " FROM YK_YPMXZ0 WHERE YKBMBH = 24"),
                      {other});
        db->admin(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000)"
                                 " VALUES ('3', '3a3', '3a3', '分院库房', '1')"));
        db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('3', 'YKKG', '3a3')"));
        auto screen = open();
        QVERIFY(!screen->EcombKF->isHidden());
        screen->EcombFY->SetItemIndex(screen->EcombFY->Values().indexOf(branch));
        screen->EcombKF->SetItemIndex(screen->EcombKF->Values().indexOf(store));
        screen->BtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList());
        QStringList retail;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            if (screen->Query->Value(r, QStringLiteral("YPBM00")).toString() == QLatin1String("XY0001"))
                retail << MoneyText(screen->Query->Value(r, QStringLiteral("SLJE00")).toDouble());
        QCOMPARE(retail, QStringList{receivedRetail});
    }

    // "<全部>" first or last in the pharmacology and dosage-form lists; the first entry is chosen.
    void allEntryOfTheClassLists_data()
    {
        QTest::addColumn<QString>("allFirst");
        QTest::addColumn<int>("allAt");
        QTest::newRow("first") << "Y" << 0;
        QTest::newRow("last") << "N" << -1;
    }
    void allEntryOfTheClassLists()
    {
        QFETCH(QString, allFirst);
        QFETCH(int, allAt);
        ParamYK_YLJXSFMRQB = allFirst;
        std::unique_ptr<TfrmYK_CRMXTJ> screen;
        ShowActiveScreen(screen);
        screen->ECmb_YPLB->SetItemIndex(0); // western drugs, with classes of their own
        for (TExpandComboBox *list : {screen->ECmb_YPYL, screen->ECmb_YPJX}) {
            QVERIFY(list->count() > 1);
            QCOMPARE(list->itemText(allAt < 0 ? list->count() - 1 : allAt), QStringLiteral("<全部>"));
            QCOMPARE(list->ItemIndex(), 0);
        }
    }

    void listsHiddenWithoutTheModule()
    {
        auto screen = open();
        QVERIFY(screen->EcombFY->isHidden());
        QVERIFY(screen->EcombKF->isHidden());
    }

    void exportReadsBack()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("crmx.xlsx"));
        SetFileDialogs(&files);
        SetModalRunner([](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                form->BtnSaveClick();
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("TbtnOutput"));
        QCOMPARE(prompter->texts(), QStringList());
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        bool title = false;
        QString all;
        int found = 0;
        for (const WorkbookRow &row : sheet.rows) {
            for (const WorkbookCell &c : row) {
                title = title || c.text.contains(QStringLiteral("药品出入明细统计"));
                all += c.text + QLatin1Char('|');
            }
            for (int i = 0; i + 1 < row.size(); ++i)
                if (row.at(i).text == QStringLiteral("阿莫西林胶囊")) {
                    // name, size, unit, then the received quantity and retail amount as numbers
                    QCOMPARE(row.at(i + 3).kind, WorkbookCell::Number);
                    QCOMPARE(row.at(i + 3).number, 106.167);
                    QCOMPARE(row.at(i + 4).number, 1038.31);
                    ++found;
                }
        }
        QVERIFY(title);
        QCOMPARE(found, 1);
        // the export says which period it covers, who made it and when
        QVERIFY2(all.contains(QStringLiteral("日期:2026.03.01 00:00:00 至 2026.03.31 23:59:59")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制表人:")) && all.contains(QStringLiteral("打印日期:")), qPrintable(all));
    }
};

QTEST_MAIN(TestCrmxtj)
#include "tst_crmxtj.moc"
