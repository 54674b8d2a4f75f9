// The past stock query and the in/out report by period on the receipt benchmarks'
// store (30,000 drugs, 200,000 batches, 1,000,000 ledger rows), the ledger spread over
// the year 2024 in posting order and the drugs over three classes, each figure beside
// the bare SQL of the same rows in the same run:
//   * the past stock of every drug at 1 July 2024, six months before the ledger's end,
//     refreshed on its screen, beside the bare pick of each drug's last row;
//   * the report by period over June 2024 on the confirmation and on the audit date,
//     both grids refreshed on the screen, beside the bare aggregates of receipts and
//     of issues by type and class.
// Prints the machine's load, every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "queries/yk_gwkccx.h"
#include "queries/yk_jccyb.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <cstdio>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

const int Rounds = 3;

void printLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    const QByteArray load = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
    std::printf("load %s: %s\n", when, load.constData());
}

// The ledger over 2024 in serial order, audited on its posting day; the generated drugs
// in classes "0", "1" and "2".
void spreadOverTheYear(TestDb &db)
{
    db.admin(QStringLiteral(
        "WITH b AS (SELECT min(MXZLSH) AS lo, max(MXZLSH) - min(MXZLSH) + 1 AS n FROM YK_YPMXZ0)"
        " UPDATE YK_YPMXZ0 l SET JZRQ00 = to_char(DATE '2024-01-01' + ((l.MXZLSH - b.lo) * 366 / b.n)::int,"
        " 'YYYYMMDD'), JZSJ00 = to_char(TIME '08:00:00' + (l.MXZLSH % 36000) * INTERVAL '1 second', 'HH24:MI:SS'),"
        " SHRQ00 = to_char(DATE '2024-01-01' + ((l.MXZLSH - b.lo) * 366 / b.n)::int, 'YYYYMMDD'),"
        " SHSJ00 = '18:00:00' FROM b"));
    // every generated drug in a pharmacology class and a dosage form, as the catalogue keeps them
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET LBBH00 = (YPNM00 % 3)::text, YLBH00 = '01', JXBH00 = '01'"
                            " WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
}

// With YK_BENCH_EXPLAIN set, the plan of the screen's statement as it ran.
void explain(const YkQuery *query)
{
    if (!qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN"))
        return;
    QSqlQuery q =
        His().exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + query->SQL.join(QLatin1Char('\n')), query->Params);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(0).toString()));
}

int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

void pastStock()
{
    const QString bare = QStringLiteral(
        "SELECT l.YPNM00, l.JCSL00, l.JCJE00, l.JCGJJE FROM YK_YPMXZ0 l WHERE l.MXZLSH IN (SELECT max(MXZLSH)"
        " FROM YK_YPMXZ0 WHERE YKBMBH = ? AND JZRQ00 <= ? AND JZRQ00 || JZSJ00 <= ? AND SFSH00 <> 'J'"
        " GROUP BY YPNM00)");
    QList<double> screen, reference;
    std::printf("\npast stock at 2024-07-01 00:00:00\n%-6s %6s %12s %12s\n", "round", "rows", "screen ms", "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_GWKCCX;
        form->show();
        QApplication::processEvents();
        form->ECmb_YPLB->setCurrentIndex(form->ECmb_YPLB->count() - 1);
        form->Date->setDate(QDate(2024, 7, 1));
        form->Time->setTime(QTime(0, 0, 0));
        QElapsedTimer t;
        t.start();
        form->BtnRefreshClick();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        if (round == 0)
            explain(form->Query);
        delete form;
        t.restart();
        readAll(bare, {24, QStringLiteral("20240701"), QStringLiteral("2024070100:00:00")});
        reference << ms(t);
        std::printf("%-6d %6d %12.1f %12.1f\n", round + 1, rows, screen.last(), reference.last());
    }
    std::printf("past stock, median of %d: screen %.1f ms, bare %.1f ms, ratio %.2f (target < 2000 ms)\n", Rounds,
                median(screen), median(reference), median(screen) / median(reference));
}

void reportByPeriod(bool byAudit)
{
    const QString day = byAudit ? QStringLiteral("SHRQ00") : QStringLiteral("JZRQ00");
    // the two grids' rows: the receipts and the issues of the period by type and class
    const QString bare =
        QStringLiteral("SELECT l.RCLXBH, d.LBBH00, sum(l.%3), sum(l.%4) FROM YK_YPMXZ0 l"
                       " JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00 WHERE l.YKBMBH = ? AND l.JZXZ00 = '%5'"
                       " AND l.%1 BETWEEN ? AND ?%2 GROUP BY l.RCLXBH, d.LBBH00")
            .arg(day, byAudit ? QStringLiteral(" AND l.SFSH00 = 'Y'") : QStringLiteral(" AND l.SFSH00 IN ('N','Y')"));
    QList<double> screen, reference;
    std::printf("\nreport by period over June 2024 on the %s date\n%-6s %6s %12s %12s\n",
                byAudit ? "audit" : "confirmation", "round", "rows", "screen ms", "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_JCCYB;
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(QDate(2024, 6, 1));
        form->EndDate->setDate(QDate(2024, 6, 30));
        (byAudit ? form->RadBSHRQ : form->RadBQRRQ)->setChecked(true);
        QElapsedTimer t;
        t.start();
        form->BtnRefreshClick();
        screen << ms(t);
        const int rows = form->Query->RecordCount() + form->Query2->RecordCount();
        if (round == 0)
            explain(form->Query);
        delete form;
        t.restart();
        for (const QString &statement :
             {bare.arg(QStringLiteral("SLJE00"), QStringLiteral("GJSLJE"), QStringLiteral("R")),
              bare.arg(QStringLiteral("FCJE00"), QStringLiteral("GJFCJE"), QStringLiteral("C"))})
            readAll(statement, {24, QStringLiteral("20240601"), QStringLiteral("20240630")});
        reference << ms(t);
        std::printf("%-6d %6d %12.1f %12.1f\n", round + 1, rows, screen.last(), reference.last());
    }
    std::printf("report by period (%s), median of %d: screen %.1f ms, bare %.1f ms, ratio %.2f (target < 3000 ms)\n",
                byAudit ? "audit" : "confirmation", Rounds, median(screen), median(reference),
                median(screen) / median(reference));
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
    spreadOverTheYear(db);
    SessionDeptId = 24;
    SessionDeptName = QStringLiteral("西药库");
    printLoad("before");
    pastStock();
    reportByPeriod(false);
    reportByPeriod(true);
    printLoad("after");
    return 0;
}
