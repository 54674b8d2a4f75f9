#pragma once
// What the benchmarks share: wall-clock milliseconds, the median of the rounds, the
// machine's load beside the figures, and a connection of their own as the
// administrator for the bare-SQL references (the triggers can be switched off on it).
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
#include <cstdio>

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

// The fastest, median and slowest of the rounds, "min/median/max" in milliseconds: a
// side that varies between runs shows it beside its median.
inline QString spread(QList<double> v)
{
    if (v.isEmpty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1/%2/%3").arg(v.first(), 0, 'f', 1).arg(median(v), 0, 'f', 1).arg(v.last(), 0, 'f', 1);
}

// The load averages of the machine, read when the figures are taken: a busy machine
// slows the screen and the bare statement alike, but not always by the same share.
inline void printLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load %s: %s", when, f.readAll().constData());
}

inline QSqlDatabase openBare(const TestDb &db, const QString &name = QStringLiteral("bare"))
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    c.setHostName(QString::fromLocal8Bit(qgetenv("YK_TEST_PGHOST")));
    c.setPort(qEnvironmentVariableIntValue("YK_TEST_PGPORT"));
    c.setUserName(QStringLiteral("postgres"));
    c.setDatabaseName(db.name());
    if (!c.open())
        qFatal("cannot connect for the bare SQL: %s", qPrintable(c.lastError().text()));
    return c;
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
