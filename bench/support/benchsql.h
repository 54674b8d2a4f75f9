#pragma once
// What the benchmarks share: wall-clock milliseconds, the median of the rounds, the
// machine's load beside the figures, and a connection of their own as the
// administrator for the bare-SQL references (the triggers can be switched off on it).
#include "foundation/db.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The fastest, median and slowest of the rounds, "min/median/max" (milliseconds, or
// ratios with two decimals): a side that varies between runs shows it beside its median.
inline QString spread(QList<double> v, int decimals = 1)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1/%2/%3")
        .arg(v.first(), 0, 'f', decimals)
        .arg(median(v), 0, 'f', decimals)
        .arg(v.last(), 0, 'f', decimals);
}

// The load averages of the machine, read when the figures are taken: a busy machine
// slows the screen and the bare statement alike, but not always by the same share.
inline void printLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load %s: %s", when, f.readAll().constData());
}

// This machine's CPUs do not all run equally fast: on a shared host some run a third
// slower than others, and a process stays on the CPU it was first put on. Two sides
// whose server processes sit on different CPUs then compare the CPUs as much as the
// work. So the server processes a bench compares are all kept on one CPU, the fastest
// found when the bench starts. The bench itself stays free: the program's side of the
// work may use more than one thread.
struct CpuPlacement {
    int server = -1; // the CPU of the server processes compared, -1 when not placed
};

// How long one CPU takes for a fixed walk through 4 MB of memory, best of three, in ms.
inline double walkOn(int cpu, const std::vector<quint32> &next)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return -1;
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        quint32 at = 0;
        volatile quint64 sum = 0;
        for (quint32 i = 0; i < 300000; ++i) {
            at = next[(at ^ i) & (next.size() - 1)];
            sum = sum + at;
        }
        const double took = ms(t);
        best = round == 0 ? took : std::min(best, took);
    }
    return best;
}

inline CpuPlacement choosePlacement()
{
    CpuPlacement p;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) {
        std::printf("CPUs: not placed (fewer than two at hand)\n");
        return p;
    }
    std::vector<quint32> next(1u << 20);
    quint64 x = 88172645463325252ULL;
    for (quint32 &n : next) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        n = quint32(x & (next.size() - 1));
    }
    QList<std::pair<double, int>> speeds;
    QString shown;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        const double took = walkOn(cpu, next);
        if (took < 0)
            continue;
        speeds << std::pair{took, cpu};
        shown += QStringLiteral(" %1:%2").arg(cpu).arg(took, 0, 'f', 1);
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    if (speeds.size() < 2) {
        std::printf("CPUs: not placed\n");
        return p;
    }
    std::sort(speeds.begin(), speeds.end());
    p.server = speeds.at(0).second;
    std::printf("CPUs (ms for the same walk through memory):%s; the server processes compared on CPU %d\n",
                qPrintable(shown), p.server);
    return p;
}

inline const CpuPlacement &Placement()
{
    static const CpuPlacement p = choosePlacement();
    return p;
}

// Keeps the server process `pid` (a session's pg_backend_pid()) on the CPU of the
// processes compared; says so once where the system does not allow it.
inline void PlaceServer(qint64 pid)
{
    const CpuPlacement &p = Placement();
    if (p.server < 0 || pid <= 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(p.server, &one);
    static bool told = false;
    if (sched_setaffinity(pid_t(pid), sizeof one, &one) != 0 && !told) {
        told = true;
        std::printf("CPUs: server process %lld left where it was (%s)\n", pid, std::strerror(errno));
    }
}

// Whether a run times `size`: the environment variable names the sizes to time ("200",
// or "200,1000"); unset or empty, every size is timed.
inline bool SizeAsked(const char *variable, int size)
{
    const QByteArray asked = qgetenv(variable).trimmed();
    if (asked.isEmpty())
        return true;
    for (const QByteArray &item : asked.split(','))
        if (item.trimmed().toInt() == size)
            return true;
    return false;
}

// The load a bench's figures are taken under. Quiet: nothing of the bench's own beside
// the work compared. Loaded: the CPU of the server processes compared (or the bench's
// CPUs when they are not placed) shared with as many busy processes as the bench has
// server processes, so that a goal is met on a busy server too, and anyone can make
// the same load again. YK_BENCH_LOAD picks the modes a run takes: unset or 0, quiet;
// 1, loaded; both, quiet and then loaded.
enum class Load { Quiet, Loaded };

inline QList<Load> LoadModes()
{
    const QByteArray asked = qgetenv("YK_BENCH_LOAD").trimmed().toLower();
    if (asked == "both")
        return {Load::Quiet, Load::Loaded};
    if (!asked.isEmpty() && asked != "0")
        return {Load::Loaded};
    return {Load::Quiet};
}

// Busy processes started when made and ended when destroyed: each spins on the CPU of
// the server processes compared (or, with `onServerCpu` false, for a bench whose server
// processes are not placed, on any of the bench's CPUs), at the server's own priority.
// In the quiet mode nothing is started. They end with the bench when it dies first.
class BusyLoad
{
public:
    BusyLoad(Load mode, int processes, bool onServerCpu = true)
    {
        if (mode != Load::Loaded || processes <= 0)
            return;
        cpu_set_t where;
        CPU_ZERO(&where);
        const CpuPlacement &p = onServerCpu ? Placement() : CpuPlacement{};
        if (p.server >= 0) {
            CPU_SET(p.server, &where);
            cpus_ = QStringLiteral("CPU %1").arg(p.server);
        } else {
            sched_getaffinity(0, sizeof where, &where);
            cpus_ = QStringLiteral("the bench's %1 CPUs").arg(CPU_COUNT(&where));
        }
        const pid_t parent = getpid();
        for (int i = 0; i < processes; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent)
                    _exit(0);
                sched_setaffinity(0, sizeof where, &where);
                volatile quint64 x = 1;
                for (;;)
                    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            }
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~BusyLoad()
    {
        for (pid_t child : children_)
            kill(child, SIGKILL);
        for (pid_t child : children_)
            waitpid(child, nullptr, 0);
    }
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;

    // "quiet" or "loaded (2 busy processes on CPU 3)", for the lines that carry a goal.
    QString describe() const
    {
        if (children_.empty())
            return QStringLiteral("quiet");
        return QStringLiteral("loaded (%1 busy processes on %2)").arg(children_.size()).arg(cpus_);
    }

private:
    std::vector<pid_t> children_;
    QString cpus_;
};

// The machine's load averages over 1, 5 and 15 minutes, for a line that carries a goal.
inline QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

// The server process of an open connection.
inline qint64 ServerPid(const QSqlDatabase &c)
{
    QSqlQuery q(c);
    return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong() : 0;
}

// The page faults a server process has taken so far (its minor faults, as the system
// counts them), or -1 where they cannot be read.
inline qint64 PageFaults(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses: state, ppid, pgrp,
    // session, tty, tpgid, flags, minflt.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 faults = fields.value(7).toLongLong(&ok);
    return ok ? faults : -1;
}

// Keeps an open connection's server process on the CPU of the processes compared.
inline void PlaceSession(const QSqlDatabase &c)
{
    PlaceServer(ServerPid(c));
}

// The bare SQL's session; `options` are the server settings it opens with.
inline QSqlDatabase openBare(const TestDb &db, const QString &name = QStringLiteral("bare"),
                             const QString &options = QString())
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    c.setHostName(QString::fromLocal8Bit(qgetenv("YK_TEST_PGHOST")));
    c.setPort(qEnvironmentVariableIntValue("YK_TEST_PGPORT"));
    c.setUserName(QStringLiteral("postgres"));
    c.setDatabaseName(db.name());
    if (!options.isEmpty())
        c.setConnectOptions(options);
    if (!c.open())
        qFatal("cannot connect for the bare SQL: %s", qPrintable(c.lastError().text()));
    return c;
}

// The bare SQL's session opened as the program's is: no plans kept generic, no
// just-in-time compiling.
inline QSqlDatabase openBareAsProgram(const TestDb &db, const QString &name = QStringLiteral("bare"))
{
    return openBare(db, name, QStringLiteral("options='-c plan_cache_mode=force_custom_plan -c jit=off'"));
}

// Pharmacies 51.. beside the demo's two, so that the hospital has count of them.
inline void AddPharmacies(TestDb &db, int count)
{
    db.admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00,"
                            " YYID00) SELECT 50 + g, '00' || (50 + g), '药房' || g, '2', '1', '1', '0', 10 + g,"
                            " '770001' FROM generate_series(1, %1) g")
                 .arg(count - 2));
}

// With YK_BENCH_EXPLAIN set, the sessions opened after this call (the program's
// main connection among them) log each statement that runs longer than minMs, and
// each statement inside the functions it calls, with its plan as it ran: in the
// screen's own cursor, transaction and settings, which an EXPLAIN run beside the
// screen would not show. Returns whether the plans are logged.
inline bool LogPlansAsRun(TestDb &db, int minMs)
{
    if (!qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN") || qEnvironmentVariableIsEmpty("YK_TEST_PGLOG"))
        return false;
    const QString database = QLatin1Char('"') + db.name() + QLatin1Char('"');
    for (const QString &setting :
         {QStringLiteral("session_preload_libraries = 'auto_explain'"),
          QStringLiteral("auto_explain.log_min_duration = %1").arg(minMs),
          QStringLiteral("auto_explain.log_analyze = on"), QStringLiteral("auto_explain.log_nested_statements = on")})
        db.admin(QStringLiteral("ALTER DATABASE ") + database + QStringLiteral(" SET ") + setting);
    return true;
}

// Where the server's log ends now, so that the plans logged after it can be shown.
inline qint64 LogEnd()
{
    QFile f(QString::fromLocal8Bit(qgetenv("YK_TEST_PGLOG")));
    return f.exists() ? f.size() : 0;
}

// The plans logged since `from`, each line indented under the title.
inline void PrintLoggedPlans(const char *title, qint64 from)
{
    QFile f(QString::fromLocal8Bit(qgetenv("YK_TEST_PGLOG")));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return;
    std::printf("  %s\n", title);
    bool inPlan = false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.contains("LOG:  duration:"))
            inPlan = true;
        else if (line.contains(" LOG:  ") || line.contains(" ERROR:  ") || line.contains(" STATEMENT:  "))
            inPlan = false;
        if (inPlan)
            std::printf("    %s", line.constData());
    }
}

// COPY of tab-separated lines into the table's columns on the bare connection.
inline void CopyRows(QSqlDatabase &c, const QString &table, const QString &columns, const QByteArray &data)
{
    PGconn *pg = PgConnectionOf(c);
    PGresult *r = PQexec(pg, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns).toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        qFatal("COPY refused: %s", PQerrorMessage(pg));
    PQclear(r);
    if (PQputCopyData(pg, data.constData(), int(data.size())) != 1 || PQputCopyEnd(pg, nullptr) != 1)
        qFatal("COPY failed: %s", PQerrorMessage(pg));
    while ((r = PQgetResult(pg))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            qFatal("COPY failed: %s", PQerrorMessage(pg));
        PQclear(r);
    }
}

// One statement of a reference, its rows read to the end; a failure ends the run.
inline void run(QSqlDatabase &c, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(c);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : params)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        qFatal("bare SQL failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    while (q.next()) {
    }
}

} // namespace bench
