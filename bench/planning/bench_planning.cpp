// Generating a purchase plan from the figures of a store of 30,000 drugs whose ledger
// holds 1,000,000 rows (a month's issues against the stock, and the stock limits),
// side by side with the bare INSERT..SELECT that writes the same plan lines in the same run.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints every run and the medians in milliseconds; never fails.
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "purchase/purchaseplan.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using namespace receiptvolume;

const int Runs = 7;

// The plan lines the generation writes, as one bare set-based statement: the same
// figures (stock, limits or the month's issues, pharmacies' stock, GMP flag) inserted
// as lines of one scratch plan, which the run rolls back.
QString bareSql(bool fromIssues)
{
    const QString want =
        fromIssues ? QStringLiteral("COALESCE(round(u.base / COALESCE(NULLIF(d.K2J000, 0), 1), 3), 0) - k.KCSL00")
                   : QStringLiteral("CASE WHEN k.KCXX00 IS NOT NULL AND k.KCSL00 <= k.KCXX00 AND"
                                    " COALESCE(k.KCSX00, 0) > k.KCSL00 THEN k.KCSX00 - k.KCSL00"
                                    " WHEN k.KCXX00 IS NOT NULL AND k.KCSL00 <= k.KCXX00 THEN COALESCE(k.MRCGSL, 0)"
                                    " ELSE 0 END");
    return QStringLiteral(
               "INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, LSDJ00,"
               " SCCJBH, SCCJZW, GMP000, CGCKSL, GHDWNM, KCSL00, YFZSL0)"
               " SELECT 'BENCH', d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, ceil(greatest(%1, 0)), d.GJJ000,"
               " d.LSJ000, d.SCCJBH, d.SCCJZW,"
               " CASE WHEN g.YPNM00 IS NULL THEN 'N' ELSE 'Y' END,"
               " round(u.base / COALESCE(NULLIF(d.K2J000, 0), 1), 3), d.GHDWNM, k.KCSL00,"
               " round(COALESCE(y.stock, 0) / COALESCE(NULLIF(d.K2J000, 0), 1), 3)"
               " FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00"
               " LEFT JOIN (SELECT YPNM00, sum(FCSL00 * COALESCE(ZHL000, 1)) AS base FROM YK_YPMXZ0"
               " WHERE %2 AND YKBMBH = 24 AND JZXZ00 = 'C' AND JZRQ00 >= '20240201' AND JZRQ00 < '20240301'"
               " GROUP BY YPNM00) u ON u.YPNM00 = k.YPNM00"
               " LEFT JOIN (SELECT YPNM00, sum(SJKCSL) AS stock FROM YF_YPKCXX GROUP BY YPNM00) y"
               " ON y.YPNM00 = d.YPNM00"
               " LEFT JOIN (SELECT DISTINCT t.YPNM00 FROM BM_YDTSSX t JOIN BM_YPSX00 s ON s.SXBH00 = t.SXBH00"
               " WHERE s.SXMC00 = 'GMP') g ON g.YPNM00 = d.YPNM00"
               " WHERE k.YKBMBH = 24 AND COALESCE(k.ZTBZ00, '0') <> '1' AND COALESCE(k.CGBZ00, '0') <> '1'"
               " AND ceil(greatest(%1, 0)) > 0")
        .arg(want, fromIssues ? QStringLiteral("true") : QStringLiteral("false"));
}

double generate(bool fromIssues, qint64 &lines)
{
    PlanGeneration g;
    g.store = 24;
    g.employee = 1002;
    g.referenceMonth = fromIssues ? QStringLiteral("202402") : QStringLiteral("999999");
    g.splitBySupplier = true;
    QElapsedTimer t;
    t.start();
    DbTransaction tx;
    const GeneratedPlans out = GeneratePlans(g);
    QSqlQuery n = His().exec(QStringLiteral("SELECT count(*) FROM YK_CGJHMX m JOIN YK_YPCGJH h ON h.CGJHDH = m.CGJHDH"
                                            " WHERE h.SFQR00 = 'N' AND h.CZYBH0 = 1002"));
    const double elapsed = ms(t);
    lines = n.next() ? n.value(0).toLongLong() : 0;
    Q_UNUSED(out);
    tx.rollback(); // every run starts from the same store
    return elapsed;
}

double bare(bool fromIssues, qint64 &rows)
{
    QElapsedTimer t;
    t.start();
    DbTransaction tx;
    His().exec(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)"
                              " VALUES ('BENCH', 24, 1002, 0, '20240301', '00:00:00')"));
    QSqlQuery q = His().exec(bareSql(fromIssues));
    rows = q.numRowsAffected();
    const double elapsed = ms(t);
    tx.rollback(); // as the generation's runs, the store stays as it was
    return elapsed;
}

void measure(bool fromIssues)
{
    QList<double> generated, selected;
    qint64 lines = 0, rows = 0;
    std::printf("\n%s\n%-4s %14s %14s\n", fromIssues ? "from a month's issues" : "from the stock limits", "run",
                "generate", "INSERT..SELECT");
    for (int run = 0; run < Runs; ++run) {
        if (run % 2 == 0) {
            generated << generate(fromIssues, lines);
            selected << bare(fromIssues, rows);
        } else {
            selected << bare(fromIssues, rows);
            generated << generate(fromIssues, lines);
        }
        std::printf("%-4d %14.1f %14.1f\n", run + 1, generated.last(), selected.last());
    }
    const double gv = median(generated), sv = median(selected);
    std::printf("median, ms: generate %.1f (%lld plan lines), bare INSERT..SELECT %.1f (%lld plan lines)\n", gv, lines,
                sv, rows);
    std::printf("ratio: generate %.2f of its bare INSERT..SELECT\n", sv > 0 ? gv / sv : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    // Limits that put every third drug below its lower limit.
    db.admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = CASE WHEN YPNM00 % 3 = 0 THEN KCSL00 + 1 ELSE 0 END,"
                            " KCSX00 = KCSL00 + 50 WHERE YKBMBH = 24 AND YPNM00 > 1000"));
    db.admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = NULL WHERE YKBMBH = 24 AND YPNM00 <= 1000"));
    db.admin(QStringLiteral("ANALYZE YK_YPKCXX"));
    measure(true);
    measure(false);
    return 0;
}
