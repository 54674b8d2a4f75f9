#pragma once
// The project's scripts and the server's tools, run from a test against the test
// cluster that scripts/testcluster started.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace yktest {

struct Ran {
    int code = -1;
    QByteArray out;
    QString err;
};

// The program run to its end, or killed after the given time (code -1 then).
inline Ran runProgram(const QString &program, const QStringList &args, int waitMs = 600000,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(waitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not end: ") + p.errorString() + QLatin1Char('\n') +
                QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QString host()
{
    return qEnvironmentVariable("YK_TEST_PGHOST");
}
inline QString port()
{
    return qEnvironmentVariable("YK_TEST_PGPORT", QStringLiteral("5432"));
}
// The superuser's connection to a database of the test cluster; the run stops when it
// cannot be opened.
inline QSqlDatabase superuserConnection(const QString &connection, const QString &database)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    c.setHostName(host());
    c.setPort(port().toInt());
    c.setUserName(QStringLiteral("postgres"));
    c.setDatabaseName(database);
    if (!c.open())
        qFatal("cannot connect to %s: %s", qPrintable(database), qPrintable(c.lastError().text()));
    return c;
}

// The cluster's folder, as scripts/db names it: the socket folder is its "run".
inline QString clusterDir()
{
    return QFileInfo(host()).path();
}

} // namespace yktest
