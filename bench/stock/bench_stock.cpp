// Stock control on the receipt benchmarks' store (30,000 drugs, 200,000 batches,
// 1,000,000 ledger rows), the ledger spread over ten years, each figure beside the
// bare SQL that reads the same rows in the same run:
//   * the stock query of the whole store: refreshed until its first rows are on screen;
//   * one drug's ledger page over ten years;
//   * every drug's ledger rows for one month on the ledger screen, beside a bare statement
//     of the same rows and columns.
// Prints every run and the medians in milliseconds; never fails.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "receiptvolume.h"
#include "stock/drugfilterbar.h"
#include "stock/stockledger.h"
#include "stock/yk_ypkccx.h"
#include "stock/yk_ypzycx.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimeEdit>
#include <cstdio>

namespace {

using namespace receiptvolume;

const int Rounds = 5;
// The month's figures are small beside the noise of a shared machine: more rounds.
const int MonthRounds = 9;

// Ten years of postings: the ledger rows keep their order, their dates run from 2015 on.
void spreadOverTenYears(TestDb &db)
{
    db.admin(QStringLiteral("UPDATE YK_YPMXZ0 SET JZRQ00 = to_char(DATE '2015-01-01' + (MXZLSH * 3650 / 1000001)::int,"
                            " 'YYYYMMDD'), JZSJ00 = to_char(TIME '08:00:00' + (MXZLSH % 36000) * INTERVAL '1 second',"
                            " 'HH24:MI:SS')"));
    // every generated drug in a pharmacology class and a dosage form, as the catalogue keeps them
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01' WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
}

int bareRows(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

void stockQuery()
{
    QList<double> first, whole, bare;
    std::printf("\nstock query of the whole store\n%-6s %8s %14s %12s %10s\n", "round", "rows", "first rows ms",
                "all rows ms", "bare SQL");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_YPKCCX;
        form->show();
        QApplication::processEvents();
        // every class, every pharmacology class, then "刷新(&R)"
        form->FilterBar->ECmb_YPLB->SetItemIndex(form->FilterBar->ECmb_YPLB->count() - 1);
        TPharmacologyTree *tree = form->FilterBar->TCMB_YPYL;
        for (int i = 0; i < tree->TopCount(); ++i) {
            tree->Choose(i);
            if (tree->ChosenText() == QStringLiteral("全部"))
                break;
        }
        QApplication::processEvents();
        QElapsedTimer t;
        double shown = 0;
        QObject::connect(form, &TfrmYK_YPKCCX::firstRowsShown, form, [&] { shown = ms(t); });
        t.start();
        form->TBtnRefreshClick();
        QApplication::processEvents();
        first << shown;
        whole << ms(t);
        const int rows = form->QueryYPKCXX->RecordCount();
        delete form;
        // the same statement read whole, without the screen
        t.restart();
        bareRows(QStringLiteral("SELECT CPID00, YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00, LSJ000, KCSL00,"
                                " KCJE00, KCDW00, JLDW00, ZYFYDW, GJJ000, GJJ000*KCSL00 GJJE00, PFJ000,"
                                " PFJ000*KCSL00 PFJE00, PDXH00, MZFYDW, Z2J000, M2J000, K2J000, KCSX00, KCXX00,"
                                " KCJE00-(GJJ000*KCSL00) CE0000, GJJ000 ZXGJDJ, YPMLBZ, GHDWMC, SCCJZW, ZBQMC0"
                                " FROM VW_YK_YPKCXX WHERE YKBMBH = 24 ORDER BY YPBM00"),
                 {});
        bare << ms(t);
        std::printf("%-6d %8d %14.1f %12.1f %10.1f\n", round + 1, rows, first.last(), whole.last(), bare.last());
    }
    std::printf(
        "stock query, median of %d: first rows on screen %.1f ms, all rows %.1f ms, bare SQL (all rows) %.1f ms,"
        " ratio all rows / bare %.2f\n",
        Rounds, median(first), median(whole), median(bare), median(whole) / median(bare));
}

void explain(const QString &title, const LedgerStatement &s)
{
    QSqlQuery q = His().exec(QStringLiteral("EXPLAIN ANALYZE ") + s.text(), s.params);
    std::printf("%s\n", qPrintable(title));
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(0).toString()));
}

void oneDrug()
{
    QList<double> page, bare;
    const LedgerWindow w{QStringLiteral("20150101"), QStringLiteral("00:00:00"), QStringLiteral("20241231"),
                         QStringLiteral("23:59:59")};
    std::printf("\none drug's ledger page over ten years\n%-6s %8s %10s %10s\n", "round", "rows", "page ms",
                "bare SQL");
    for (int round = 0; round < Rounds; ++round) {
        const int drug = 1001 + round * 5987 % DrugCount;
        YkQuery q;
        const LedgerStatement s = SingleDrugLedger(24, drug, w, false);
        if (round == 0)
            explain(QStringLiteral("plan of the page"), s);
        q.SQL = QStringList{s.sql, s.order};
        q.Params = s.params;
        QElapsedTimer t;
        t.start();
        q.Open();
        page << ms(t);
        t.restart();
        bareRows(QStringLiteral("SELECT * FROM YK_YPMXZ0 WHERE YPNM00 = ? AND YKBMBH = 24 AND JZRQ00 BETWEEN ? AND ?"
                                " ORDER BY MXZLSH"),
                 {drug, w.startDate, w.endDate});
        bare << ms(t);
        std::printf("%-6d %8d %10.1f %10.1f\n", round + 1, q.RecordCount(), page.last(), bare.last());
    }
    std::printf("one drug over ten years, median of %d: page %.1f ms, bare SQL %.1f ms, ratio %.2f\n", Rounds,
                median(page), median(bare), median(page) / median(bare));
}

// The bare reference of the month: the same rows (each ledger row of the window, then one
// row per drug with its row count and the balance of its last row) and the same columns
// (the ledger values as stored, the drug's code and supplier, the batch's manufacturer,
// tender number and invoice, the tender name), in the screen's order; no text formatting,
// no filter of classes, forms or states.
const QString MonthReference = QStringLiteral(
    "SELECT * FROM ("
    "SELECT b.YPBM00, '1' AS JB0000, a.JZRQ00, a.JZSJ00, a.MXZLSH, a.RCLXMC, a.YPMC00, a.YPGG00, a.SLSL00,"
    " a.GJDJ00 AS SLGJDJ, a.SLDJ00, a.GJSLJE, a.SLJE00, a.FCSL00, a.GJDJ00 AS FCGJDJ, a.FCDJ00, a.GJFCJE, a.FCJE00,"
    " a.JCSL00, a.JCGJDJ, a.JCDJ00, a.JCGJJE, a.JCJE00, a.JZDW00, a.DJH000, a.ZY0000, a.SFSH00, g.GHDWMC,"
    " m.SCCJZW, z.ZBQMC0, m.ZBXH00, a.YPSXRQ, a.PZWH00, a.SCPH00, m.FPH000, m.FPRQ00, a.YPNM00"
    " FROM YK_YPMXZ0 a JOIN BM_YD0000 b ON b.YPNM00 = a.YPNM00 LEFT JOIN BM_YPGHDW g ON g.GHDWNM = b.GHDWNM"
    " LEFT JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = a.ZBQNM0"
    " WHERE a.YKBMBH = ? AND a.JZRQ00 BETWEEN ? AND ? AND a.JZRQ00 || a.JZSJ00 BETWEEN ? AND ?"
    " UNION ALL "
    "SELECT b.YPBM00, '2', s.ROWCNT::text, NULL, a.MXZLSH, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
    " NULL, NULL, NULL, NULL, a.JCSL00, NULL, NULL, NULL, a.JCJE00, NULL, NULL, NULL, NULL, g.GHDWMC, m.SCCJZW,"
    " z.ZBQMC0, b.ZBXH00, a.YPSXRQ, a.PZWH00, a.SCPH00, m.FPH000, m.FPRQ00, a.YPNM00"
    " FROM (SELECT YPNM00, count(*) AS ROWCNT, max(MXZLSH) AS LASTROW FROM YK_YPMXZ0"
    " WHERE YKBMBH = ? AND JZRQ00 BETWEEN ? AND ? AND JZRQ00 || JZSJ00 BETWEEN ? AND ? GROUP BY YPNM00) s"
    " JOIN YK_YPMXZ0 a ON a.MXZLSH = s.LASTROW JOIN BM_YD0000 b ON b.YPNM00 = s.YPNM00"
    " LEFT JOIN BM_YPGHDW g ON g.GHDWNM = b.GHDWNM LEFT JOIN YK_YPRKMX m ON m.YPRKPC = a.YPRKPC"
    " LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = b.ZBQNM0"
    ") x ORDER BY YPBM00, JB0000, JZRQ00 || JZSJ00, MXZLSH");

// Reads every value of every row, as a grid that shows them must.
int readWhole(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

void allDrugsOneMonth()
{
    QList<double> screen, statement, bare;
    std::printf("\nevery drug's ledger rows for one month (all-drug page, every class, state \"全部\")\n"
                "bare reference, read whole (every value of every row):\n  %s\n%-6s %8s %10s %12s %12s\n",
                qPrintable(MonthReference), "round", "rows", "screen ms", "statement ms", "reference ms");
    auto *form = new TfrmYK_YPZYCX;
    form->show();
    QApplication::processEvents();
    form->PageControl1->setCurrentIndex(2);
    form->FilterBar->ECmb_YPLB->SetItemIndex(form->FilterBar->ECmb_YPLB->count() - 1);
    TPharmacologyTree *tree = form->FilterBar->TCMB_YPYL;
    for (int i = 0; i < tree->TopCount(); ++i) {
        tree->Choose(i);
        if (tree->ChosenText() == QStringLiteral("全部"))
            break;
    }
    form->ECmb_YPZT->SetItemIndex(2);
    QApplication::processEvents();
    for (int round = 0; round < MonthRounds; ++round) {
        const QDate month(2016 + round, 3, 1);
        const LedgerWindow w{month.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("00:00:00"),
                             month.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")),
                             QStringLiteral("23:59:59")};
        form->DateTimePicker1->setDate(month);
        form->DateTimePicker2->setDate(month.addMonths(1).addDays(-1));
        form->DateTimePicker3->setTime(QTime(0, 0, 0));
        form->DateTimePicker4->setTime(QTime(23, 59, 59));
        const LedgerStatement s = AllDrugLedger(24, -1, w, form->FilterBar->Filter(), QStringLiteral("-1"));
        const QVariantList referenceParams{24, w.startDate, w.endDate, w.st1(), w.st2(),
                                           24, w.startDate, w.endDate, w.st1(), w.st2()};
        // The month read once beforehand, so that no figure pays for reading it from disk.
        readWhole(MonthReference, referenceParams);
        if (round == 0)
            explain(QStringLiteral("plan of the month"), s);
        // "刷新(&R)" until the rows are painted
        QElapsedTimer t;
        t.start();
        form->TBtnRefreshClick();
        QApplication::processEvents();
        screen << ms(t);
        const int rows = form->qry_allzy->RecordCount();
        t.restart();
        readWhole(s.text(), s.params);
        statement << ms(t);
        t.restart();
        const int reference = readWhole(MonthReference, referenceParams);
        bare << ms(t);
        std::printf("%-6d %8d %10.1f %12.1f %12.1f%s\n", round + 1, rows, screen.last(), statement.last(), bare.last(),
                    rows == reference ? "" : " (the reference has another row count)");
    }
    delete form;
    std::printf("every drug for one month, median of %d: screen %.1f ms, its statement %.1f ms, bare reference"
                " %.1f ms, ratio screen / reference %.2f\n",
                MonthRounds, median(screen), median(statement), median(bare), median(screen) / median(bare));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    spreadOverTenYears(db);
    SessionDeptName = QStringLiteral("西药库");
    stockQuery();
    oneDrug();
    allDrugsOneMonth();
    return 0;
}
