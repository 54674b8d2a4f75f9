// The hospital-wide drug sales report over a month of 1,000,000 pharmacy ledger rows
// (three branches with four pharmacies each, 5,000 drugs, lines in base and stock
// units at two prices a drug), refreshed on its screen beside the bare aggregate of
// the same sums in the same run:
//   * every branch, the three sale types and every class, as the store asks at the
//     month's end; the time to the first rows on the screen and to the last row;
//   * the same with the catalogue's unsold drugs added ("是否显示全部编码");
//   * one branch and one day.
// The bare aggregate groups the ledger rows of the period by pharmacy, drug and the
// two prices and sums them, without names, with the settings the database's sums run
// under (their function's own, such as its parallel workers), and again with the
// server's defaults. Prints the load of the machine, every run and the medians in
// milliseconds; never fails. With YK_BENCH_EXPLAIN set, also the plans of the first
// round: the screen's statements as they ran (the sums inside the function among
// them; the timings of that run include the logging) and the bare aggregate's.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/ykquery.h"
#include "queries/yk_ypxsbb.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSqlQuery>
#include <cstdio>

namespace {

using bench::median;
using bench::ms;

const int Rounds = 5;
const int Drugs = 5000;
const int Rows = 1000000;

// Drugs copied from the demo catalogue (its classes, forms, makers and units), then a
// month of sales in twelve pharmacies laid out in the order of the date index.
void generate(TestDb &db)
{
    QElapsedTimer t;
    t.start();
    db.admin(
        QStringLiteral(
            "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, YPGG00, LBBH00, YLBH00, JXBH00, SCCJBH,"
            " GHDWNM, KCDW00, K2J000, GJJ000, LSJ000, YPMLBZ)"
            " SELECT 1000 + n, 24, 'B' || lpad(n::text, 6, '0'), d.YPMC00 || n, d.YPTYM0, d.YPGG00, d.LBBH00, d.YLBH00,"
            " d.JXBH00, d.SCCJBH, d.GHDWNM, d.KCDW00, d.K2J000, d.GJJ000, d.LSJ000, '甲类'"
            " FROM generate_series(1, %1) n JOIN BM_YD0000 d ON d.YPNM00 = 1 + n % 30")
            .arg(Drugs));
    db.admin(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00) VALUES"
                            " ('880002', '二院', '第二分院', '0'), ('880003', '三院', '第三分院', '0')"
                            " ON CONFLICT DO NOTHING"));
    db.admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, YYID00)"
                            " SELECT 800 + n, '0' || (800 + n), '分院药房' || n, '2', '1',"
                            " CASE WHEN n < 6 THEN '880002' ELSE '880003' END FROM generate_series(2, 9) n"
                            " ON CONFLICT DO NOTHING"));
    db.admin(QStringLiteral("INSERT INTO BM_YFCKLX (CKLXBH, CKLXMC) VALUES ('01', '门诊发药'), ('02', '住院发药'),"
                            " ('03', '科室领药'), ('06', '退库') ON CONFLICT DO NOTHING"));
    db.admin(QStringLiteral("DELETE FROM YF_YPMXZ0"));
    db.admin(
        QStringLiteral(
            "INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, RCLXBH, ZHL000, FCSL00, FCDJ00, FCJE00, GJDJ00,"
            " GJFCJE)"
            " SELECT s.yf, s.nm, s.rq, s.xz, s.lx, s.zhl, s.sl, s.dj, round(s.sl * s.dj, 2), s.gj, round(s.sl * s.gj, "
            "2)"
            " FROM (SELECT (ARRAY[31, 32, 63, 802, 803, 804, 805, 806, 807, 808, 809, 63])[1 + i % 12] yf,"
            "  d.YPNM00 nm, to_char(DATE '2024-03-01' + (i / 32259), 'YYYYMMDD') rq,"
            "  CASE WHEN i % 50 = 0 THEN 'R' ELSE 'C' END xz,"
            "  (ARRAY['01', '01', '02', '03', '06'])[1 + i % 5] lx,"
            "  CASE WHEN i % 3 = 0 THEN d.K2J000 ELSE 1 END zhl, 1 + i % 7 sl,"
            "  round(d.LSJ000 / d.K2J000 * CASE WHEN i % 3 = 0 THEN d.K2J000 ELSE 1 END"
            "        * CASE WHEN i % 31 < 15 THEN 1 ELSE 1.05 END, 4) dj,"
            "  round(d.GJJ000 / d.K2J000 * CASE WHEN i % 3 = 0 THEN d.K2J000 ELSE 1 END, 4) gj"
            "  FROM generate_series(0, %1) i JOIN BM_YD0000 d ON d.YPNM00 = 1000 + 1 + (i::bigint * 7919) % %2) s")
            .arg(Rows - 1)
            .arg(Drugs));
    db.admin(QStringLiteral("CLUSTER YF_YPMXZ0 USING YF_YPMXZ0_YFBMBH_JZRQ00"));
    db.admin(QStringLiteral("VACUUM ANALYZE YF_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
    std::printf("generated %d drugs and %d ledger rows in %.1f s\n", Drugs, Rows, ms(t) / 1000);
}

QString BareAggregate(bool oneBranch)
{
    return QStringLiteral(
               "SELECT a.YFBMBH, a.YPNM00, a.FCDJ00 / a.ZHL000, a.GJDJ00 / a.ZHL000, sum(a.FCSL00 * a.ZHL000),"
               " sum(a.FCJE00), sum(a.GJFCJE) FROM YF_YPMXZ0 a"
               " WHERE a.JZXZ00 = 'C' AND a.RCLXBH IN ('01','02','03') AND a.JZRQ00 BETWEEN ? AND ?") +
           (oneBranch ? QStringLiteral(" AND a.YFBMBH IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00 = '770001')")
                      : QString()) +
           QStringLiteral(" GROUP BY 1, 2, 3, 4");
}

int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The settings the function of the sales sums runs under, but its search path.
QList<QPair<QString, QString>> salesSettings()
{
    QList<QPair<QString, QString>> settings;
    QSqlQuery q = His().exec(QStringLiteral("SELECT split_part(c, '=', 1), substr(c, strpos(c, '=') + 1)"
                                            " FROM pg_proc p, unnest(p.proconfig) c"
                                            " WHERE p.proname = 'yk_ypxsbb_sales' AND c NOT LIKE 'search_path=%'"));
    while (q.next())
        settings.append({q.value(0).toString(), q.value(1).toString()});
    return settings;
}

// A statement read to its end in a transaction of its own with these settings.
void readAllWith(const QList<QPair<QString, QString>> &settings, const QString &sql, const QVariantList &params)
{
    His().StartTransaction();
    for (const auto &s : settings)
        His().exec(QStringLiteral("SELECT set_config(?, ?, true)"), {s.first, s.second});
    readAll(sql, params);
    His().Rollback();
}

void printPlan(const char *what, const QString &sql, const QVariantList &params,
               const QList<QPair<QString, QString>> &settings = {})
{
    std::printf("  %s\n", what);
    His().StartTransaction();
    for (const auto &s : settings)
        His().exec(QStringLiteral("SELECT set_config(?, ?, true)"), {s.first, s.second});
    QSqlQuery q = His().exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql, params);
    while (q.next())
        std::printf("    %s\n", qPrintable(q.value(0).toString()));
    His().Rollback();
}

// With YK_BENCH_EXPLAIN set, the plans of the screen's statements as they ran (logged
// since logFrom), of its statement as its held cursor runs it (a cursor never runs a
// parallel plan; what a function called in it plans for itself is in the former) and
// of the bare aggregate with the sums' settings.
void explain(qint64 logFrom, const YkQuery *query, const QString &bare, const QVariantList &bareParams,
             const QList<QPair<QString, QString>> &settings)
{
    if (!qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN"))
        return;
    bench::PrintLoggedPlans("the screen's statements as they ran:", logFrom);
    printPlan("the screen's cursor:",
              QStringLiteral("DECLARE yk_explain NO SCROLL CURSOR WITH HOLD FOR ") + query->SQL.join(QLatin1Char('\n')),
              query->Params);
    printPlan("the bare aggregate:", bare, bareParams, settings);
}

void printLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load %s: %s", when, f.readAll().constData());
}

void checkAll(QListWidget *list, int only = -1)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(only < 0 || i == only ? Qt::Checked : Qt::Unchecked);
}

void run(const char *name, QDate start, QDate end, bool oneBranch, bool allCodes)
{
    const QList<QPair<QString, QString>> settings = salesSettings();
    QStringList shown;
    for (const auto &s : settings)
        shown << s.first + QLatin1Char('=') + s.second;
    QList<double> first, last, bare, bareDefault;
    std::printf("\n%s (the sums' settings: %s)\n%-6s %7s %12s %12s %12s %17s\n", name,
                qPrintable(shown.join(QStringLiteral(", "))), "round", "rows", "first ms", "all ms", "bare ms",
                "bare default ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_YPXSBB;
        form->show();
        QApplication::processEvents();
        checkAll(form->chklist_YY, oneBranch ? 0 : -1);
        for (int i = 0; i < form->CheckListCKLX->count(); ++i) {
            const QString code = form->CheckListCKLX->item(i)->data(Qt::UserRole).toString();
            form->CheckListCKLX->item(i)->setCheckState(code <= QLatin1String("03") ? Qt::Checked : Qt::Unchecked);
        }
        checkAll(form->CheckListLB);
        form->chkQB->setChecked(allCodes);
        form->StartDate->setDate(start);
        form->EndDate->setDate(end);
        const qint64 logFrom = bench::LogEnd();
        QElapsedTimer t;
        t.start();
        form->BtnRefreshClick();
        QApplication::processEvents();
        first << ms(t);
        while (form->Query->FetchPending())
            form->Query->FetchMore();
        last << ms(t);
        const int rows = form->Query->RecordCount();
        const QVariantList period = {start.toString(QStringLiteral("yyyyMMdd")),
                                     end.toString(QStringLiteral("yyyyMMdd"))};
        if (round == 0)
            explain(logFrom, form->Query, BareAggregate(oneBranch), period, settings);
        delete form;
        t.restart();
        readAllWith(settings, BareAggregate(oneBranch), period);
        bare << ms(t);
        t.restart();
        readAll(BareAggregate(oneBranch), period);
        bareDefault << ms(t);
        std::printf("%-6d %7d %12.1f %12.1f %12.1f %17.1f\n", round + 1, rows, first.last(), last.last(), bare.last(),
                    bareDefault.last());
    }
    std::printf("%s, median of %d: first rows %.1f ms, all rows %.1f ms, bare %.1f ms (at the server's defaults"
                " %.1f ms), ratio %.2f\n",
                name, Rounds, median(first), median(last), median(bare), median(bareDefault),
                median(first) / median(bare));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    bench::LogPlansAsRun(db, 100);
    db.connectMain();
    generate(db);
    printLoad("before");
    const QDate start(2024, 3, 1), end(2024, 3, 31);
    run("the month, every branch, type and class", start, end, false, false);
    run("the month with the unsold drugs", start, end, false, true);
    run("one branch, one day", QDate(2024, 3, 10), QDate(2024, 3, 10), true, false);
    printLoad("after");
    return 0;
}
