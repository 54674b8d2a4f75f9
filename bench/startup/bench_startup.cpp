// Start to the login form and password to the main window, each run in a fresh process,
// beside a reference of the same run: a bare Qt Widgets program showing a form for the
// first, `psql -c 'select 1'` (a process that connects and asks once) for the second.
// Wall time counts from the moment the process is started; CPU time is the process's own,
// the dynamic loader's work included. One more run of each program under LD_DEBUG=statistics
// counts the relocations. The machine's load (the one-minute average) is printed beside
// every figure.
//
// The programs draw on a display, as the user meets them: a virtual X display (Xvfb)
// started for the run, or the X display named by YK_BENCH_DISPLAY. The offscreen
// platform opens no display and flatters the start; YK_BENCH_DISPLAY=offscreen
// measures there all the same, and so does a machine without Xvfb (said in the output).
//
// Runs on a database copied from the demo template (same environment as the tests:
// YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, ...). Never fails.
//   bench_startup [ROUNDS]
#include "foundation/credentials.h"
#include "startstamp.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double LoginGoalMs = 300;
constexpr double MainGoalMs = 500;

struct Stamp {
    double wall = 0;
    double cpu = 0;
    int objects = 0;
};

struct Run {
    bool ok = false;
    QMap<QString, Stamp> stamps; // what the program printed, wall time relative to its start
    QString errors;
};

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QStringList parts = QString::fromLatin1(f.readAll()).split(QLatin1Char(' '));
    return parts.mid(0, 3).join(QLatin1Char(' '));
}

// The one-minute load average, printed beside each figure.
QString loadNow()
{
    return loadAverage().section(QLatin1Char(' '), 0, 0);
}

// A virtual X display for the run: Xvfb picks a free display number and writes it on
// its standard output once it accepts clients. Stopped when the run ends.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }

    // ":N", or empty when no server could be started (the reason in error()).
    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_error = QStringLiteral("Xvfb not found");
            return {};
        }
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        QByteArray out;
        while (!out.contains('\n') && m_server.waitForReadyRead(10000))
            out += m_server.readAllStandardOutput();
        const QString number = QString::fromLatin1(out).trimmed();
        if (number.isEmpty()) {
            m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return {};
        }
        return QLatin1Char(':') + number;
    }

    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_error;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

QString sibling(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

Run runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    const double started = startstamp::wallMs();
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.errors = QStringLiteral("did not finish within a minute");
        return r;
    }
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() >= 3)
            r.stamps.insert(f[0], {f[1].toDouble() - started, f[2].toDouble(), f.value(3).toInt()});
    }
    r.errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.ok = p.exitStatus() == QProcess::NormalExit;
    return r;
}

// "number of relocations" and "number of relative relocations" the loader counted at start.
QString relocations(const QString &program, const QStringList &args, QProcessEnvironment env)
{
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("statistics"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    static const QRegularExpression symbolic(QStringLiteral("number of relocations: (\\d+)"));
    static const QRegularExpression relative(QStringLiteral("number of relative relocations: (\\d+)"));
    const auto s = symbolic.match(err);
    const auto r = relative.match(err);
    if (!s.hasMatch())
        return QStringLiteral("?");
    return QStringLiteral("%1 (+ %2 relative)").arg(s.captured(1), r.hasMatch() ? r.captured(1) : QStringLiteral("?"));
}

double psqlSelectOne(const TestDb &db, const QProcessEnvironment &env)
{
    const QString psql =
        QStandardPaths::findExecutable(QStringLiteral("psql"), {QStringLiteral("/usr/lib/postgresql/15/bin")});
    QProcess p;
    p.setProcessEnvironment(env);
    const double started = startstamp::wallMs();
    p.start(psql.isEmpty() ? QStringLiteral("psql") : psql,
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-h"),
             env.value(QStringLiteral("YK_TEST_PGHOST")), QStringLiteral("-p"),
             env.value(QStringLiteral("YK_TEST_PGPORT")), QStringLiteral("-U"), QStringLiteral("postgres"),
             QStringLiteral("-d"), db.name(), QStringLiteral("-c"), QStringLiteral("select 1")});
    p.waitForFinished(60000);
    return startstamp::wallMs() - started;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    TestDb db(true);
    const QString folder = db.prepareProgramFolder();
    db.admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=1001"),
             {HashPasswordText(1001, QStringLiteral("1234"))});

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    VirtualDisplay xvfb;
    QString display = qEnvironmentVariable("YK_BENCH_DISPLAY");
    if (display.isEmpty()) {
        display = xvfb.start();
        if (display.isEmpty())
            std::printf("no virtual display (%s): measured offscreen, where no display is opened\n",
                        qPrintable(xvfb.error()));
    }
    if (display.isEmpty() || display == QLatin1String("offscreen")) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    const QString probe = sibling("bench_startup_probe");
    const QString bare = sibling("bench_startup_bareform");
    const QStringList probeArgs{folder, QStringLiteral("admin"), QStringLiteral("1234")};

    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    std::printf("load average %s; platform %s%s; %d rounds, each program in a fresh process\n",
                qPrintable(loadAverage()), qPrintable(platform),
                platform == QLatin1String("xcb")
                    ? qPrintable(QStringLiteral(" on display ") + env.value(QStringLiteral("DISPLAY")))
                    : "",
                rounds);
    std::printf("%-6s %28s %28s %30s %12s %6s\n", "round", "login form wall/CPU ms", "bare Qt form wall/CPU ms",
                "password to main wall/CPU ms", "psql ms", "load");
    QList<double> loginWall, loginCpu, bareWall, bareCpu, mainWall, mainCpu, psqlWall, loadWall, loadCpu;
    int loginObjects = 0, bareObjects = 0, mainObjects = 0, settleObjects = 0;
    QList<double> settleCpu;
    for (int round = 0; round < rounds; ++round) {
        const Run b = runProgram(bare, {}, env);
        const Run r = runProgram(probe, probeArgs, env);
        const double psql = psqlSelectOne(db, env);
        if (!r.stamps.contains(QStringLiteral("main")) || !b.stamps.contains(QStringLiteral("form"))) {
            std::printf("round %d did not reach the main window: %s %s\n", round + 1, qPrintable(r.errors),
                        qPrintable(b.errors));
            continue;
        }
        const Stamp start = r.stamps.value(QStringLiteral("start"));
        const Stamp login = r.stamps.value(QStringLiteral("login"));
        const Stamp password = r.stamps.value(QStringLiteral("password"));
        const Stamp settled = r.stamps.value(QStringLiteral("settled"));
        settleCpu << settled.cpu - login.cpu;
        settleObjects = settled.objects;
        const Stamp main = r.stamps.value(QStringLiteral("main"));
        const Stamp form = b.stamps.value(QStringLiteral("form"));
        loadWall << start.wall;
        loadCpu << start.cpu;
        loginWall << login.wall;
        loginCpu << login.cpu;
        bareWall << form.wall;
        bareCpu << form.cpu;
        mainWall << main.wall - password.wall;
        mainCpu << main.cpu - password.cpu;
        psqlWall << psql;
        loginObjects = login.objects;
        mainObjects = main.objects;
        bareObjects = form.objects;
        std::printf("%-6d %18.1f / %7.1f %18.1f / %7.1f %20.1f / %7.1f %12.1f %6s\n", round + 1, loginWall.last(),
                    loginCpu.last(), bareWall.last(), bareCpu.last(), mainWall.last(), mainCpu.last(), psql,
                    qPrintable(loadNow()));
    }
    if (loginWall.isEmpty())
        return 0;
    const double lw = median(loginWall), bw = median(bareWall), mw = median(mainWall), pw = median(psqlWall);
    std::printf("shared objects loaded: %d at the login form (bare Qt form %d), %d at the main window\n", loginObjects,
                bareObjects, mainObjects);
    std::printf("relocations at start: program %s; bare Qt form %s\n", qPrintable(relocations(probe, probeArgs, env)),
                qPrintable(relocations(bare, {}, env)));
    std::printf("start to login form (%s), median of %d: wall %.1f ms (goal %.0f ms), CPU %.1f ms; bare Qt form wall "
                "%.1f ms, CPU %.1f ms; ratio %.2f; load %s\n",
                qPrintable(platform), int(loginWall.size()), lw, LoginGoalMs, median(loginCpu), bw, median(bareCpu),
                bw > 0 ? lw / bw : 0.0, qPrintable(loadNow()));
    std::printf("  of which loading the libraries before main(): wall %.1f ms, CPU %.1f ms\n", median(loadWall),
                median(loadCpu));
    std::printf("  after the form is painted, before the password (the database driver and client library): CPU "
                "%.1f ms, %d shared objects loaded by then\n",
                median(settleCpu), settleObjects);
    std::printf("password to main window (%s), median of %d: wall %.1f ms (goal %.0f ms), CPU %.1f ms; psql -c "
                "'select 1' wall %.1f ms; ratio %.2f; load %s\n",
                qPrintable(platform), int(mainWall.size()), mw, MainGoalMs, median(mainCpu), pw, pw > 0 ? mw / pw : 0.0,
                qPrintable(loadNow()));
    std::printf("load average %s\n", qPrintable(loadAverage()));
    return 0;
}
