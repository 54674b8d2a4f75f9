// Stock control on the receipt benchmarks' store (30,000 drugs, 200,000 batches,
// 1,000,000 ledger rows), the ledger spread over ten years, each figure beside the
// bare SQL that reads the same rows in the same run:
//   * the stock query of the whole store: refreshed until its first rows are on screen;
//   * one drug's ledger page over ten years;
//   * every drug's ledger rows for one month, beside the bare aggregate per drug.
// Prints every run and the medians in milliseconds; never fails.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "receiptvolume.h"
#include "stock/drugfilterbar.h"
#include "stock/stockledger.h"
#include "stock/yk_ypkccx.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace receiptvolume;

const int Rounds = 5;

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

void allDrugsOneMonth()
{
    QList<double> ledger, bare, bareRowsMs;
    std::printf("\nevery drug's ledger rows for one month\n%-6s %8s %10s %10s %12s\n", "round", "rows", "ledger ms",
                "bare aggr.", "bare rows");
    for (int round = 0; round < Rounds; ++round) {
        const QDate month(2016 + round, 3, 1);
        const LedgerWindow w{month.toString(QStringLiteral("yyyyMMdd")), QStringLiteral("00:00:00"),
                             month.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd")),
                             QStringLiteral("23:59:59")};
        const LedgerStatement s = AllDrugLedger(24, -1, w, DrugFilter(), QStringLiteral("-1"));
        if (round == 0)
            explain(QStringLiteral("plan of the month"), s);
        QElapsedTimer t;
        t.start();
        const int rows = bareRows(s.text(), s.params);
        ledger << ms(t);
        t.restart();
        bareRows(QStringLiteral("SELECT YPNM00, count(*), max(MXZLSH), sum(SLSL00), sum(FCSL00), sum(SLJE00),"
                                " sum(FCJE00) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND JZRQ00 BETWEEN ? AND ?"
                                " AND JZRQ00 || JZSJ00 BETWEEN ? AND ? GROUP BY YPNM00"),
                 {w.startDate, w.endDate, w.st1(), w.st2()});
        bare << ms(t);
        t.restart();
        bareRows(QStringLiteral("SELECT * FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND JZRQ00 BETWEEN ? AND ?"
                                " AND JZRQ00 || JZSJ00 BETWEEN ? AND ? ORDER BY YPNM00, MXZLSH"),
                 {w.startDate, w.endDate, w.st1(), w.st2()});
        bareRowsMs << ms(t);
        std::printf("%-6d %8d %10.1f %10.1f %12.1f\n", round + 1, rows, ledger.last(), bare.last(), bareRowsMs.last());
    }
    std::printf("every drug for one month, median of %d: ledger %.1f ms, bare aggregate %.1f ms, ratio %.2f;"
                " bare rows of the window %.1f ms, ratio %.2f\n",
                Rounds, median(ledger), median(bare), median(ledger) / median(bare), median(bareRowsMs),
                median(ledger) / median(bareRowsMs));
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
