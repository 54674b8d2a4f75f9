// The in/out detail statistics and the tender drug receipt statistics on the receipt
// benchmarks' store (30,000 drugs, 200,000 batches, 1,000,000 ledger rows), each
// refreshed on its screen beside the bare SQL of the same figures in the same run:
//   * first the ledger spread over a year, as a store with that ledger writes it: the
//     tender drug receipt statistics and the in/out detail statistics by drug of a month
//     (a twelfth of the ledger);
//   * then the whole ledger in one month (200,000 receipts and 800,000 issues), the
//     hardest case: the in/out detail statistics of one day and of the month, per drug
//     and per batch, beside the bare sums of receipts and issues by drug (and batch);
//     the tender drug receipt statistics of one day and of the month beside the bare
//     sums of the receipts by drug, price and supplier. These run twice, the server
//     started afresh for each: as scripts/db starts it, keeping the memory its
//     statements freed for the next ones (GLIBC_TUNABLES), and with the C library's
//     defaults, as a hospital's own server runs.
// The bare sums run under the settings the screen's refresh read under (the parallel
// workers, sort memory and no compiling of expressions), and again with the session's
// defaults.
// The two sides take turns to run first, in six rounds, on the one session, whose server
// process is kept on the fastest CPU. Prints the load of the machine, every run (the
// first rows painted, then every row read) and the medians in milliseconds, with the
// ratios to the faster of the two bare medians beside their goals, and at the end the
// day's figures of both servers side by side with the load of their runs; never fails.
// With YK_BENCH_EXPLAIN set, also the plans of each first round as the screen ran them
// (that run's timings include the logging).
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_crmxtj.h"
#include "queries/yk_zbrktj.h"
#include "receiptvolume.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <type_traits>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

const int Rounds = 6;
// Every refresh, over a day or a month: every row read within twice the bare sums' time,
// and where the rows come in code order the first ones painted within half a second (the
// tender statistics rank their rows by amount: none comes before the last is summed).
const double RatioGoal = 2;
const double FirstRowsGoalMs = 500;

// The ledger over `days` days from `first`: a row's day and second follow its serial,
// and the table is then laid out in the order of its date index, as a ledger written
// day after day lies; the batches' numbers alternate between a few and none.
void spreadLedger(TestDb &db, const QString &first, int days)
{
    db.admin(QStringLiteral(
                 "UPDATE YK_YPMXZ0 SET JZRQ00 = to_char(DATE '%1' + (MXZLSH % %2)::int, 'YYYYMMDD'),"
                 " JZSJ00 = to_char(TIME '08:00:00' + (MXZLSH % 36000) * INTERVAL '1 second', 'HH24:MI:SS'),"
                 " CRBMBH = CASE WHEN JZXZ00 = 'R' THEN 10101 + (MXZLSH % 3)::int ELSE 31 + (MXZLSH % 2)::int END,"
                 " SCPH00 = CASE WHEN MXZLSH % 2 = 0 THEN 'P' || (YPNM00 % 7) END")
                 .arg(first)
                 .arg(days));
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01', YPXZ00 = 1,"
                            " SFZBYP = CASE WHEN YPNM00 % 2 = 0 THEN 'Y' ELSE 'N' END WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("CLUSTER YK_YPMXZ0 USING YK_YPMXZ0_YKBMBH_JZRQ00"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
    std::printf("\nthe ledger over %d days from %s: %lld rows in March 2024\n", days, qPrintable(first),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0"
                                             " WHERE JZRQ00 BETWEEN '20240301' AND '20240331'"))
                    .toLongLong());
}

using Settings = QList<QPair<QString, QString>>;

int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// A statement read to its end in a transaction of its own with these settings.
void readAllWith(const Settings &settings, const QString &sql, const QVariantList &params)
{
    His().StartTransaction();
    for (const auto &s : settings)
        His().exec(QStringLiteral("SELECT set_config(?, ?, true)"), {s.first, s.second});
    readAll(sql, params);
    His().Rollback();
}

QByteArray loadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

void printLoad(const char *when)
{
    std::printf("load %s: %s\n", when, loadNow().constData());
}

// The server the cases run on, named in every figure, and the day's figures of each,
// printed together at the end.
QString Server = QStringLiteral("the server as scripts/db starts it");
QStringList DaySummary;

// Whether the server process of this session was given the memory setting.
const char *MemorySettingOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return "its environment unreadable";
    for (const QByteArray &entry : f.readAll().split('\0'))
        if (entry.startsWith("GLIBC_TUNABLES="))
            return "GLIBC_TUNABLES set";
    return "no GLIBC_TUNABLES";
}

// Stops the test cluster and starts it again through scripts/db, with its memory
// setting or (libcMalloc) with the C library's defaults, then opens the program's
// session again on the fastest CPU. The cluster's folder holds the socket folder, as
// scripts/db lays it out. False when the cluster is not one scripts/db runs here.
bool restartServer(TestDb &db, bool libcMalloc)
{
    const QString dir = QFileInfo(qEnvironmentVariable("YK_TEST_PGHOST")).path();
    if (!QFileInfo::exists(dir + QStringLiteral("/data/postmaster.pid")))
        return false;
    QSqlDatabase::database(TfrmDB::HisName, false).close();
    const QString script = sourcePath(QStringLiteral("/scripts/db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (libcMalloc)
        env.insert(QStringLiteral("YK_DB_LIBC_MALLOC"), QStringLiteral("1"));
    else
        env.remove(QStringLiteral("YK_DB_LIBC_MALLOC"));
    for (const QStringList &args :
         {QStringList{QStringLiteral("stop"), dir},
          QStringList{QStringLiteral("start"), dir, qEnvironmentVariable("YK_TEST_PGPORT"), QStringLiteral("fast")}}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(script, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            qFatal("scripts/db %s failed", qPrintable(args.first()));
    }
    db.connectMain();
    bench::PlaceSession(His().database());
    Server = libcMalloc ? QStringLiteral("the server with the C library's memory defaults")
                        : QStringLiteral("the server as scripts/db starts it");
    std::printf("\n=== %s (the session's server process: %s)\n", qPrintable(Server),
                MemorySettingOf(bench::ServerPid(His().database())));
    return true;
}

struct Case {
    const char *name;
    QDate start;
    QDate end;
};

template <class Screen>
void run(const char *name, const Case &period, const std::function<void(Screen &)> &prepare, const QString &bare)
{
    const bool firstRowsEarly = std::is_same_v<Screen, TfrmYK_CRMXTJ>;
    QList<double> first, screen, reference, plain;
    Settings settings;
    std::printf("\n%s, %s, %s\n%-6s %-6s %6s %6s %14s %12s %12s %17s\n", name, period.name, qPrintable(Server), "round",
                "first", "shown", "rows", "first rows ms", "all rows ms", "bare ms", "bare default ms");
    for (int round = 0; round < Rounds; ++round) {
        const QVariantList params = {StoreDeptId, DateToYMD(period.start), DateToYMD(period.end)};
        QElapsedTimer t;
        // the bare sums under what the last refresh read under, and with the defaults
        auto runBare = [&] {
            t.restart();
            readAllWith(settings, bare, params);
            reference << ms(t);
            t.restart();
            readAll(bare, params);
            plain << ms(t);
        };
        // Every other round the bare sums run first, so that neither side always meets
        // the pages the other has just read (the first round learns the settings).
        const bool bareFirst = round % 2 == 1;
        if (bareFirst)
            runBare();
        auto *form = new Screen;
        prepare(*form);
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(period.start);
        form->EndDate->setDate(period.end);
        const qint64 logFrom = bench::LogEnd();
        t.restart();
        // the first rows, painted
        form->BtnRefreshClick();
        QApplication::processEvents();
        form->DBGridEh1->viewport()->repaint();
        first << ms(t);
        const int shown = form->Query->LoadedCount();
        // every row, as the footers, print and export take them
        form->Query->FetchAll();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        if (round == 0 && qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN"))
            bench::PrintLoggedPlans("the screen's statements as they ran:", logFrom);
        settings = form->Query->StreamSettings;
        delete form;
        if (!bareFirst)
            runBare();
        std::printf("%-6d %-6s %6d %6d %14.1f %12.1f %12.1f %17.1f\n", round + 1, bareFirst ? "bare" : "screen", shown,
                    rows, first.last(), screen.last(), reference.last(), plain.last());
    }
    QStringList named;
    for (const auto &s : settings)
        named << s.first + QLatin1Char('=') + s.second;
    // The ratios are to the faster of the two bare medians, so that a setting of the
    // screen's read that slows the bare sums down cannot make the screen look better.
    const double fastest = qMin(median(reference), median(plain));
    const QByteArray firstGoal =
        firstRowsEarly ? QByteArrayLiteral(" (goal < ") + QByteArray::number(FirstRowsGoalMs) + QByteArrayLiteral(")")
                       : QByteArray();
    const QString figures =
        QString::asprintf("screen first rows %.1f ms%s, all rows %.1f ms, bare %.1f ms (with the defaults %.1f ms),"
                          " ratio to the faster bare: first rows %.2f, all rows %.2f (goal ≤ %.0f)",
                          median(first), firstGoal.constData(), median(screen), median(reference), median(plain),
                          median(first) / fastest, median(screen) / fastest, RatioGoal);
    std::printf("(read under: %s)\n%s, %s, %s, median of %d: %s\n",
                settings.isEmpty() ? "the defaults" : qPrintable(named.join(QStringLiteral(", "))), name, period.name,
                qPrintable(Server), Rounds, qPrintable(figures));
    if (period.start == period.end)
        DaySummary << QStringLiteral("%1, %2: %3 (load %4)")
                          .arg(QLatin1String(name), Server, figures, QString::fromLatin1(loadNow()));
}

// The bare sums: receipts and issues of the store and period by drug (and batch).
const QString BareByDrug = QStringLiteral(
    "SELECT d.YPBM00, d.YPMC00, sum(l.SLSL00), sum(l.SLJE00), sum(l.GJSLJE), sum(l.FCSL00), sum(l.FCJE00),"
    " sum(l.GJFCJE) FROM YK_YPMXZ0 l JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00"
    " WHERE l.YKBMBH = ? AND l.JZRQ00 BETWEEN ? AND ? AND l.JZXZ00 IN ('R','C')"
    " GROUP BY d.YPBM00, d.YPMC00 ORDER BY 1");
const QString BareByBatch =
    QStringLiteral("SELECT d.YPBM00, d.YPMC00, COALESCE(NULLIF(trim(l.SCPH00),''),'a'), sum(l.SLSL00), sum(l.SLJE00),"
                   " sum(l.GJSLJE), sum(l.FCSL00), sum(l.FCJE00), sum(l.GJFCJE) FROM YK_YPMXZ0 l"
                   " JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00"
                   " WHERE l.YKBMBH = ? AND l.JZRQ00 BETWEEN ? AND ? AND l.JZXZ00 IN ('R','C')"
                   " GROUP BY d.YPBM00, d.YPMC00, 3 ORDER BY 1");
// The receipts by drug, prices, unit, tender period, maker, tender number, approval
// number and supplier, the columns the screen groups by, straight from the ledger, the
// drug, the batch's receipt line, the tender period and the supplier.
const QString BareTender = QStringLiteral(
    "SELECT d.YPBM00, d.PYSM00, COALESCE(l.YPMC00, d.YPMC00), COALESCE(l.YPGG00, d.YPGG00), l.GJDJ00, l.SLDJ00,"
    " sum(l.SLSL00), l.JZDW00, sum(l.GJSLJE) AS GJJE00, sum(l.SLJE00), z.ZBQMC0, COALESCE(m.SCCJZW, d.SCCJZW),"
    " m.ZBXH00, l.PZWH00, g.GHDWMC FROM YK_YPMXZ0 l JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00"
    " LEFT JOIN YK_YPRKMX m ON m.YPRKPC = l.YPRKPC LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = l.ZBQNM0"
    " LEFT JOIN BM_YPGHDW g ON g.GHDWNM = l.CRBMBH"
    " WHERE l.YKBMBH = ? AND l.JZRQ00 BETWEEN ? AND ? AND l.JZXZ00 = 'R' AND l.RCLXBH IN ('01','02')"
    " GROUP BY 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15 ORDER BY GJJE00 DESC");

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    bench::LogPlansAsRun(db, 100);
    db.connectMain();
    PrepareStore(db);
    // The screen and the bare sums share the session; its server process is kept on
    // one CPU, the fastest, so that neither side meets another CPU's speed.
    bench::PlaceSession(His().database());
    SessionDeptName = QStringLiteral("西药库");
    const Case day = {"one day", QDate(2024, 3, 10), QDate(2024, 3, 10)};
    const Case month = {"the month", QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // every class, as a store that keeps all of them would ask
    auto allClasses = [](TfrmYK_CRMXTJ &f) { f.ECmb_YPLB->SetItemIndex(f.ECmb_YPLB->count() - 1); };
    auto bothKinds = [](TfrmYK_ZBRKTJ &f) { f.chk_FZBYP->setChecked(true); };

    spreadLedger(db, QStringLiteral("2024-01-01"), 366);
    printLoad("before");
    ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("N");
    run<TfrmYK_CRMXTJ>("in/out detail statistics by drug, a month of a year's ledger", month, allClasses, BareByDrug);
    run<TfrmYK_ZBRKTJ>("tender drug receipt statistics, a month of a year's ledger", month, bothKinds, BareTender);

    spreadLedger(db, QStringLiteral("2024-03-01"), 31);
    // Both servers start afresh before their cases, so that neither meets the other's
    // warm memory.
    for (const bool libcMalloc : {false, true}) {
        if (!restartServer(db, libcMalloc)) {
            std::printf("\nthe server could not be started again: only as it runs\n");
            if (libcMalloc)
                break;
        }
        printLoad("before");
        for (const Case &c : {day, month}) {
            ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("N");
            run<TfrmYK_CRMXTJ>("in/out detail statistics by drug", c, allClasses, BareByDrug);
            ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("Y");
            run<TfrmYK_CRMXTJ>("in/out detail statistics by batch", c, allClasses, BareByBatch);
            run<TfrmYK_ZBRKTJ>("tender drug receipt statistics", c, bothKinds, BareTender);
        }
        printLoad("after");
    }
    std::printf("\na day's statistics on both servers:\n");
    for (const QString &line : DaySummary)
        std::printf("  %s\n", qPrintable(line));
    return 0;
}
