// The drug catalogue on 30,000 drugs of the central store: the list of one
// category opened with its filters as the screen opens it (time until its first
// page is there to show, and until every row and the count are), beside the bare
// SELECT of the same rows; and the
// synchronisation of the catalogue into 10 pharmacies, beside the bare
// INSERT ... SELECT of the same rows in the same run. Prints every run and the
// medians in milliseconds; never fails.
#include "benchsql.h"
#include "catalogue/druglist.h"
#include "catalogue/yk_ydwh.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

const int Drugs = 30000;
const int Pharmacies = 10;
const int Rounds = 5;

// The drugs 1001.. (one in ten stopped, one in three with an insurance class) and
// eight more pharmacies beside the demo's two; generated set-based with the triggers off.
void generate(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    AddPharmacies(db, Pharmacies);
    db.admin(QStringLiteral(
                 "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, YPGG00, LBBH00,"
                 " YLBH00, JXBH00, JLDW00, KCDW00, K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000,"
                 " YPJCL0, PDXH00, QYRQ00, TZRQ00)"
                 " SELECT 1000 + g, 24, 'B' || lpad(g::text, 6, '0'), '目录药品' || g, '目录药品' || g, 'MLYP' || g,"
                 " 'HVAK' || g, '10片', '0', lpad((1 + g % 10)::text, 2, '0'), lpad((1 + g % 6)::text, 2, '0'),"
                 " '片', '盒', 10, '片', 1, '片', 1, 5 + g % 50, 6 + g % 50, 5.5 + g % 50, 0.15, '1', '20250101',"
                 " CASE WHEN g % 10 = 0 THEN '20250301' END FROM generate_series(1, %1) g")
                 .arg(Drugs));
    db.admin(QStringLiteral("INSERT INTO BM_YBYLZD (YLID00, FLID00, CC0000, PXH000, YLMC00)"
                            " SELECT g, NULL, 1, g, '医保药理' || g FROM generate_series(1, 20) g"));
    db.admin(QStringLiteral("INSERT INTO BM_YDYBYL (YPNM00, YLID00) SELECT 1000 + g, 1 + g % 20"
                            " FROM generate_series(1, %1) g WHERE g % 3 = 0")
                 .arg(Drugs));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// The list of the western drugs in normal state, as the screen opens it: its first
// page, then every row and the count. Gives the time to the first page.
double openList(int &rows, double &whole)
{
    QElapsedTimer t;
    t.start();
    DrugListFilter filter;
    filter.store = 24;
    filter.category = QStringLiteral("0");
    YkQuery q;
    QStringList sql;
    DrugListStatement(filter, sql, q.Params);
    q.SQL = sql;
    q.SQL.last() += QStringLiteral(" LIMIT ") + QString::number(TfrmYK_YDWH::FirstPageRows);
    q.Open();
    const double first = ms(t);
    q.SQL = sql;
    q.Open();
    CountDrugs(filter);
    rows = q.RecordCount();
    whole = ms(t);
    return first;
}

double bareList(QSqlDatabase &c, int &rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(c);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM BM_YD0000 WHERE LBBH00 LIKE '0%' AND YLBH00 LIKE '%' AND JXBH00"
                               " LIKE '%' AND YKBMBH = 24 AND TZRQ00 IS NULL ORDER BY YPBM00")))
        qFatal("bare SQL failed: %s", qPrintable(q.lastError().text()));
    rows = 0;
    while (q.next())
        ++rows;
    return ms(t);
}

double synchronise()
{
    QElapsedTimer t;
    t.start();
    DbTransaction tx;
    SynchroniseCatalogue();
    tx.commit();
    return ms(t);
}

double bareSynchronise(QSqlDatabase &c)
{
    QElapsedTimer t;
    t.start();
    run(c, QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)"
                          " SELECT b.BMBH00, d.YPNM00, d.KCDW00, 0, 0, d.LSJ000, d.PDXH00, '0'"
                          " FROM BM_BMBM00 b CROSS JOIN BM_YD0000 d"
                          " WHERE b.BMXZ00 IN ('2', '3') AND d.TZRQ00 IS NULL"));
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    TestDb db(true);
    QElapsedTimer load;
    load.start();
    generate(db);
    db.connectMain();
    std::printf("catalogue: %lld drugs (%lld active), %d pharmacies; generated in %.1f s\n",
                db.adminValue(QStringLiteral("SELECT count(*) FROM BM_YD0000")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM BM_YD0000 WHERE TZRQ00 IS NULL")).toLongLong(),
                Pharmacies, double(load.elapsed()) / 1000.0);
    QSqlDatabase c = openBare(db);

    QList<double> list, wholeList, bareSelect;
    int listRows = 0, bareRows = 0;
    std::printf("\n%-6s %12s %12s %12s\n", "round", "first page", "all rows", "bare SELECT");
    for (int round = 0; round < Rounds; ++round) {
        double whole = 0;
        list << openList(listRows, whole);
        wholeList << whole;
        bareSelect << bareList(c, bareRows);
        std::printf("%-6d %12.1f %12.1f %12.1f\n", round + 1, list.last(), wholeList.last(), bareSelect.last());
    }
    std::printf("rows: list %d, bare %d\n", listRows, bareRows);

    QList<double> sync, bareSync;
    std::printf("\n%-6s %12s %12s\n", "round", "synchronise", "bare INSERT");
    for (int round = 0; round < Rounds; ++round) {
        db.admin(QStringLiteral("DELETE FROM YF_YPKCXX"));
        db.admin(QStringLiteral("VACUUM ANALYZE YF_YPKCXX"));
        sync << synchronise();
        const qint64 rows = db.adminValue(QStringLiteral("SELECT count(*) FROM YF_YPKCXX")).toLongLong();
        db.admin(QStringLiteral("DELETE FROM YF_YPKCXX"));
        db.admin(QStringLiteral("VACUUM ANALYZE YF_YPKCXX"));
        bareSync << bareSynchronise(c);
        std::printf("%-6d %12.1f %12.1f   (%lld rows)\n", round + 1, sync.last(), bareSync.last(), rows);
    }
    c.close();
    std::printf("30,000 drugs, list of one category with filters, median of %d: first page %.1f ms (target < 500 ms),"
                " all rows %.1f ms, bare SELECT of all rows %.1f ms\n",
                Rounds, median(list), median(wholeList), median(bareSelect));
    std::printf("synchronise to %d pharmacies, median of %d: %.1f ms, bare INSERT ... SELECT %.1f ms, ratio %.2f"
                " (target: within 3x)\n",
                Pharmacies, Rounds, median(sync), median(bareSync), median(sync) / median(bareSync));
    return 0;
}
