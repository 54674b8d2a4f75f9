// The in/out statistics by counterpart and the detail ledgers on the receipt benchmarks'
// store (30,000 drugs, 200,000 batches, 1,000,000 ledger rows), the rows spread over
// one month, each figure beside the bare SQL of the same rows in the same run:
//   * the receipt and the issue statistics of the month, refreshed on their screens,
//     beside the bare aggregate of the same figures by counterpart and class;
//   * one day's receipt and issue detail ledgers, refreshed on their screens (the first
//     rows painted, then every row read), beside the bare statement of their first page
//     and of all their rows.
// Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_ckmxcx.h"
#include "queries/yk_cktj.h"
#include "queries/yk_rkmxcx.h"
#include "queries/yk_rktj.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

const int Rounds = 5;

// The whole ledger in March 2024: a row's day and second follow its serial; the receipts
// come from three suppliers, the issues go to the two pharmacies.
void spreadOverOneMonth(TestDb &db)
{
    db.admin(QStringLiteral(
        "UPDATE YK_YPMXZ0 SET JZRQ00 = to_char(DATE '2024-03-01' + (MXZLSH % 31)::int, 'YYYYMMDD'),"
        " JZSJ00 = to_char(TIME '08:00:00' + (MXZLSH % 36000) * INTERVAL '1 second', 'HH24:MI:SS'),"
        " CRBMBH = CASE WHEN JZXZ00 = 'R' THEN 10101 + (MXZLSH % 3)::int ELSE 31 + (MXZLSH % 2)::int END,"
        " ZY0000 = CASE WHEN JZXZ00 = 'R' THEN '正式入库 供应商' || (MXZLSH % 3) ELSE '申领 药房' || (MXZLSH % 2) "
        "END"));
    // every generated drug in a pharmacology class and a dosage form, as the catalogue keeps them
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01' WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
}

// With YK_BENCH_EXPLAIN set, the plan of the screen's statement as it ran (the
// statistics set their own memory and JIT for the read).
void explain(const YkQuery *query, const QStringList &settings = {})
{
    if (!qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN"))
        return;
    His().StartTransaction();
    for (const QString &s : settings)
        His().exec(s);
    QSqlQuery q =
        His().exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + query->SQL.join(QLatin1Char('\n')), query->Params);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(0).toString()));
    His().Rollback();
}

int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

template <class Screen> void statistics(const char *name, const QString &bare)
{
    QList<double> screen, reference;
    std::printf("\n%s of the month\n%-6s %6s %12s %12s\n", name, "round", "rows", "screen ms", "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new Screen;
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(QDate(2024, 3, 1));
        form->EndDate->setDate(QDate(2024, 3, 31));
        QElapsedTimer t;
        t.start();
        form->BtnRefreshClick();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        if (round == 0)
            explain(form->Query,
                    {QStringLiteral("SET LOCAL work_mem = '64MB'"), QStringLiteral("SET LOCAL jit = off")});
        delete form;
        t.restart();
        readAll(bare, {StoreDeptId, QStringLiteral("20240301"), QStringLiteral("20240331")});
        reference << ms(t);
        std::printf("%-6d %6d %12.1f %12.1f\n", round + 1, rows, screen.last(), reference.last());
    }
    std::printf("%s, median of %d: screen %.1f ms, bare aggregate %.1f ms, ratio %.2f\n", name, Rounds, median(screen),
                median(reference), median(screen) / median(reference));
}

template <class Screen> void detail(const char *name, const QString &firstPage, const QString &all)
{
    QList<double> first, screen, page, whole;
    std::printf("\n%s of one day\n%-6s %6s %6s %14s %12s %14s %12s\n", name, "round", "shown", "rows", "first rows ms",
                "all rows ms", "bare page ms", "bare all ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new Screen;
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(QDate(2024, 3, 10));
        form->EndDate->setDate(QDate(2024, 3, 10));
        QElapsedTimer t;
        t.start();
        // the first rows, painted
        form->BtnRefreshClick();
        form->DBGridEh1->viewport()->repaint();
        first << ms(t);
        const int shown = form->Query->LoadedCount();
        // every row, as the footers, find, print and export take them
        form->Query->FetchAll();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        if (round == 0)
            explain(form->Query);
        delete form;
        const QVariantList params = {StoreDeptId, QStringLiteral("20240310")};
        t.restart();
        readAll(firstPage, params);
        page << ms(t);
        t.restart();
        readAll(all, params);
        whole << ms(t);
        std::printf("%-6d %6d %6d %14.1f %12.1f %14.1f %12.1f\n", round + 1, shown, rows, first.last(), screen.last(),
                    page.last(), whole.last());
    }
    std::printf("%s, median of %d: screen first rows %.1f ms, all rows %.1f ms; bare first page %.1f ms, bare all "
                "rows %.1f ms\n",
                name, Rounds, median(first), median(screen), median(page), median(whole));
}

// The bare aggregates: the same figures by counterpart, summary and class, straight
// from the ledger and the drug.
const QString BareIssues =
    QStringLiteral("SELECT l.CRBMBH, l.ZY0000, d.LBBH00, sum(l.FCJE00), sum(l.GJFCJE) FROM YK_YPMXZ0 l"
                   " JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00 WHERE l.YKBMBH = ? AND l.JZXZ00 = 'C'"
                   " AND l.JZRQ00 BETWEEN ? AND ? GROUP BY l.CRBMBH, l.ZY0000, d.LBBH00");
// A receipt row of the document that received its batch counts the receipt line's own
// purchase amount (an invoice that arrives after a provisional receipt changes the
// line's amount, not the ledger's), so the receipts' figures need the batch's line.
const QString BareReceipts = QStringLiteral(
    "SELECT l.CRBMBH, l.ZY0000, d.LBBH00, sum(l.SLJE00),"
    " sum(COALESCE(CASE WHEN m.RKDH00 = l.DJH000 THEN m.GJJE00 END, l.GJSLJE)), sum(h.ZKJE00) FROM YK_YPMXZ0 l"
    " JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00 LEFT JOIN YK_YPRKD0 h ON h.RKDH00 = l.DJH000"
    " LEFT JOIN YK_YPRKMX m ON m.YPRKPC = l.YPRKPC"
    " WHERE l.YKBMBH = ? AND l.JZXZ00 = 'R' AND l.JZRQ00 BETWEEN ? AND ? GROUP BY l.CRBMBH, l.ZY0000, d.LBBH00");
const QString DayRows = QStringLiteral(
    "SELECT l.*, d.YPBM00, d.PYSM00 FROM YK_YPMXZ0 l JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00"
    " WHERE l.YKBMBH = ? AND l.JZXZ00 = '%1' AND l.JZRQ00 = ? ORDER BY l.JZRQ00, l.JZSJ00, l.DJH000, l.MXZLSH");

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    spreadOverOneMonth(db);
    bench::printLoad("before");
    SessionDeptName = QStringLiteral("西药库");
    // An argument runs only the figures whose names hold it ("receipt", "detail", ...).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto wanted = [&only](const char *name) { return only.isEmpty() || QLatin1String(name).contains(only); };
    if (wanted("issue statistics"))
        statistics<TfrmYK_CKTJ>("issue statistics", BareIssues);
    if (wanted("receipt statistics"))
        statistics<TfrmYK_RKTJ>("receipt statistics", BareReceipts);
    if (wanted("receipt detail ledger"))
        detail<TfrmYK_RKMXCX>("receipt detail ledger", DayRows.arg(QLatin1Char('R')) + QStringLiteral(" LIMIT 40"),
                              DayRows.arg(QLatin1Char('R')));
    if (wanted("issue detail ledger"))
        detail<TfrmYK_CKMXCX>("issue detail ledger", DayRows.arg(QLatin1Char('C')) + QStringLiteral(" LIMIT 40"),
                              DayRows.arg(QLatin1Char('C')));
    bench::printLoad("after");
    return 0;
}
