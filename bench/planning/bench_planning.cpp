// Generating a purchase plan from the figures of a store of 30,000 drugs whose ledger
// holds 1,000,000 rows (a month's issues against the stock, and the stock limits),
// side by side with the bare aggregate SELECT of the same figures in the same run.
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

// The figures the generation reads, as one bare statement: the month's issues per drug
// against the store's stock and limits.
QString bareSql(bool fromIssues)
{
    if (fromIssues)
        return QStringLiteral(
            "SELECT count(*), sum(ceil(u.used - k.KCSL00)) FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00"
            " JOIN (SELECT YPNM00, sum(FCSL00 * ZHL000) AS used FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND JZXZ00 = 'C'"
            " AND JZRQ00 >= '20240201' AND JZRQ00 < '20240301' GROUP BY YPNM00) u ON u.YPNM00 = k.YPNM00"
            " WHERE k.YKBMBH = 24 AND u.used / d.K2J000 > k.KCSL00");
    return QStringLiteral("SELECT count(*), sum(k.KCSX00 - k.KCSL00) FROM YK_YPKCXX k JOIN BM_YD0000 d"
                          " ON d.YPNM00 = k.YPNM00 WHERE k.YKBMBH = 24 AND k.KCSL00 <= k.KCXX00");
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

double bare(TestDb &db, bool fromIssues, qint64 &rows)
{
    QElapsedTimer t;
    t.start();
    rows = db.adminValue(bareSql(fromIssues)).toLongLong();
    return ms(t);
}

void measure(TestDb &db, bool fromIssues)
{
    QList<double> generated, selected;
    qint64 lines = 0, rows = 0;
    std::printf("\n%s\n%-4s %14s %14s\n", fromIssues ? "from a month's issues" : "from the stock limits", "run",
                "generate", "bare SELECT");
    for (int run = 0; run < Runs; ++run) {
        if (run % 2 == 0) {
            generated << generate(fromIssues, lines);
            selected << bare(db, fromIssues, rows);
        } else {
            selected << bare(db, fromIssues, rows);
            generated << generate(fromIssues, lines);
        }
        std::printf("%-4d %14.1f %14.1f\n", run + 1, generated.last(), selected.last());
    }
    const double gv = median(generated), sv = median(selected);
    std::printf("median, ms: generate %.1f (%lld plan lines), bare aggregate SELECT %.1f (%lld drugs)\n", gv, lines, sv,
                rows);
    std::printf("ratio: generate %.2f of its bare SELECT\n", sv > 0 ? gv / sv : 0.0);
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
    measure(db, true);
    measure(db, false);
    return 0;
}
