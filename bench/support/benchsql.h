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
