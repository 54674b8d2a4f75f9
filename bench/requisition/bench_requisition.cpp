// Issuing requisitions on the receipt benchmarks' store (30,000 drugs, 200,000
// batches, 1,000,000 ledger rows), each figure beside the bare set-based SQL that
// writes the same rows in the same run:
//   * requisitions of 50, 400, 1,000 and 5,000 lines confirmed (the batch choice made
//     before, timed apart), target within 1.5x of the bare SQL at every size. The bare
//     SQL sends its statements, the transaction's BEGIN and COMMIT with them, as one
//     pipeline: one round trip, each statement planned once as it comes. Its session is
//     opened with the program's and warmed as the program's is: each has just made both
//     batch choices of the round before its turn. The earlier reference, the same
//     statements sent one by one (each prepared, run and dropped: three round trips a
//     statement), on a session opened and warmed alike, is timed beside it and printed.
//     The server processes of all three are on one CPU. Beside the ratio of the medians
//     each round's confirmation is set against the bare SQL of its round. At 50 lines the
//     program's session and the bare SQL's then each issue a second requisition, printed
//     apart: what a session's first issue spends on its first use of what it touches;
//   * eight workstations confirming 50-line requisitions of the same drugs at once: the
//     median confirmation beside the bare SQL's (the goal's ratio, within 1.5x), the
//     throughput (whose wall time holds each side's batch choices too) and the slowest
//     confirmation. Their bare SQL checks, once the stock is locked (the locks and the
//     check in a round trip before the writes), that no chosen batch holds less than is
//     taken from it, and when one does undoes the issue to choose again, as the program
//     refuses and the workstation chooses again; the earlier reference, those statements
//     one by one, is run and printed beside it.
// With YK_BENCH_LOAD (see benchsql.h) the sizes are timed again, or only, loaded: the
// single requisitions' CPU shared with three busy processes (the program's session and
// the two bare ones), the eight workstations' CPUs with eight (as many as the server
// processes of a side). Both modes in one run take the loaded pass from a store the quiet
// pass has drawn from, and the later sizes can find batches used up (the issued rows
// per requisition show it): for figures to set side by side, run each mode on its own.
// YK_BENCH_SIZES (say "50" or "50,stations") times only the sizes it names, "stations"
// naming the eight workstations. Prints every run, the medians in milliseconds and the
// machine's load average beside each size; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "receiptvolume.h"
#include "requisition/requisitionissue.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace bench;

using namespace receiptvolume;

// The rounds of each size: the 50-line requisition, a few tens of milliseconds a side,
// moves most with the machine (five rounds gave 1.41 to 3.59 from one run to the next on
// the same code with the machine busy), so it gets the most.
const int SmallRounds = 15;
const int Rounds = 5;
const int SmallLines = 50;
const int Stations = 8;
const int PerStation = 5;

// An entered requisition of the outpatient pharmacy: `lines` drugs from `first` on,
// `boxes` each, written with the admin connection as the entry screen saves it.
QString enterRequisition(TestDb &db, int first, int lines, double boxes)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00)"
                            " VALUES (?, 24, 31, 1002, '05', '20250101', '09:00:00')"),
             {no});
    db.admin(
        QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, QLDJ00,"
                       " GJDJ00, PFDJ00)"
                       " SELECT ?, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, ?, d.LSJ000, d.GJJ000, d.PFJ000"
                       " FROM generate_series(0, ? - 1) i JOIN BM_YD0000 d ON d.YPNM00 = 1001 + (? + i * 7) % ?"
                       " ORDER BY i"),
        {no, boxes, lines, first, DrugCount});
    return no;
}

// The statements of the issue: the rows it writes (issued batches, batch and store
// stock, ledger rows with the store balance, the pharmacy's stock, the lines and head),
// as plain set-based statements with the triggers off; the stock rows locked first in
// key order. Each takes the session and the document (ByChoice) or the document alone.
enum Values { ByChoice, ByDocument };
struct BareStatement {
    const char *sql;
    Values values;
};
const BareStatement Opening[] = {
    {"BEGIN", ByDocument},
    {"SET LOCAL session_replication_role = replica", ByDocument},
    {"SELECT 1 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 IN (SELECT YPNM00 FROM YK_YPQLMX_TEMP"
     " WHERE SYSPID = ? AND YPQLDH = ?) ORDER BY YPNM00 FOR UPDATE",
     ByChoice},
    {"SELECT 1 FROM YK_YPRKMX WHERE YPRKPC IN (SELECT RKPC00 FROM YK_YPQLMX_TEMP"
     " WHERE SYSPID = ? AND YPQLDH = ? AND PCLYSL > 0) ORDER BY YPRKPC FOR UPDATE",
     ByChoice}};
// A chosen batch that holds less than is taken from it, once locked.
const BareStatement ShortBatch = {"SELECT 1 FROM YK_YPQLMX_TEMP t JOIN YK_YPQLMX l ON l.YPQLPC = t.YPQLPC"
                                  " JOIN YK_YPRKMX m ON m.YPRKPC = t.RKPC00 WHERE t.SYSPID = ? AND t.YPQLDH = ?"
                                  " AND t.PCLYSL > 0 AND round(t.PCLYSL * l.ZHL000, 3) > m.PCKCSL LIMIT 1",
                                  ByChoice};
const BareStatement Writes[] = {
    {"INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,"
     " GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
     " SELECT l.YPQLDH, l.YPQLPC, c.RKPC00, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000,"
     " c.PCLYSL, c.GJDJ00, l.PFDJ00, c.QLDJ00, 'Z' FROM YK_YPQLMX_TEMP c"
     " JOIN YK_YPQLMX l ON l.YPQLPC = c.YPQLPC WHERE c.SYSPID = ? AND c.YPQLDH = ?"
     " AND c.PCLYSL > 0 ORDER BY c.YPQLPC, c.RKPC00",
     ByChoice},
    {"UPDATE YK_YPRKMX m SET PCKCSL = m.PCKCSL - round(x.CKSL00 * x.ZHL000, 3),"
     " PCKCJE = m.PCKCJE - round(x.CKSL00 * x.LSDJ00, 2),"
     " PCGJJE = m.PCGJJE - round(x.CKSL00 * x.GJDJ00, 2)"
     " FROM YK_YPCKMX x WHERE x.YPQLDH = ? AND m.YPRKPC = x.YPRKPC",
     ByDocument},
    {"UPDATE YK_YPKCXX k SET JLKCSL = k.JLKCSL - s.base, KCSL00 = round((k.JLKCSL - s.base) / 10, 3),"
     " KCJE00 = k.KCJE00 - s.fcje, KCGJJE = k.KCGJJE - s.gjje"
     " FROM (SELECT YPNM00, sum(round(CKSL00 * ZHL000, 3)) AS base,"
     " sum(round(CKSL00 * LSDJ00, 2)) AS fcje, sum(round(CKSL00 * GJDJ00, 2)) AS gjje"
     " FROM YK_YPCKMX WHERE YPQLDH = ? GROUP BY YPNM00) s"
     " WHERE k.YKBMBH = 24 AND k.YPNM00 = s.YPNM00",
     ByDocument},
    {"INSERT INTO YK_YPMXZ0 (MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
     " RCLXMC, CRBMBH, YPRKPC, YPCKPC, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00,"
     " GJFCJE, GJDJ00, JCSL00, JCJE00, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE, ZY0000, SFSH00, SFJZ00)"
     " SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), 24, x.YPNM00, x.YPMC00, x.YPGG00, '20250101', '10:00:00', 'C',"
     " x.YPQLDH, '05', '申领出库', 31, x.YPRKPC, x.YPCKPC, x.CKDW00, x.ZHL000, 0, 0, 0, 0, x.CKSL00, x.LSDJ00,"
     " round(x.CKSL00 * x.LSDJ00, 2), round(x.CKSL00 * x.GJDJ00, 2), x.GJDJ00, k.KCSL00, k.KCJE00, k.KCGJJE,"
     " k.KCSL00, k.KCJE00, k.KCGJJE, '申领出库 门诊药房', 'N', 'N'"
     " FROM YK_YPCKMX x JOIN YK_YPKCXX k ON k.YKBMBH = 24 AND k.YPNM00 = x.YPNM00 WHERE x.YPQLDH = ?"
     " ORDER BY x.YPCKPC",
     ByDocument},
    {"INSERT INTO YF_YPKCXX AS y (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, ZTBZ00)"
     " SELECT 31, YPNM00, max(CKDW00), sum(round(CKSL00 * ZHL000, 3)), 0, max(LSDJ00), '0'"
     " FROM YK_YPCKMX WHERE YPQLDH = ? GROUP BY YPNM00"
     " ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = y.SJKCSL + EXCLUDED.SJKCSL",
     ByDocument},
    {"UPDATE YK_YPQLMX l SET SFSL00 = s.taken FROM (SELECT YPQLPC, sum(CKSL00) AS taken"
     " FROM YK_YPCKMX WHERE YPQLDH = ? GROUP BY YPQLPC) s WHERE l.YPQLPC = s.YPQLPC",
     ByDocument},
    {"UPDATE YK_YPQLD0 SET QLZT00 = '1', QRRBH0 = 1002, QRRQ00 = '20250101', QRSJ00 = '10:00:00'"
     " WHERE YPQLDH = ? AND QLZT00 = '0'",
     ByDocument},
    {"DELETE FROM YK_YPQLMX_TEMP WHERE SYSPID = ? AND YPQLDH = ?", ByChoice},
    {"COMMIT", ByDocument}};

QVariantList valuesOf(const BareStatement &s, const QString &no, qint64 session)
{
    if (QByteArray(s.sql).contains('?'))
        return s.values == ByChoice ? QVariantList{session, no} : QVariantList{no};
    return {};
}

// Sends the statements as one pipeline (one round trip) and reads every answer; returns
// the rows each gave. A failure ends the run.
QList<int> pipeline(QSqlDatabase &c, const QList<BareStatement> &statements, const QString &no, qint64 session)
{
    PGconn *pg = PgConnectionOf(c);
    if (!PQenterPipelineMode(pg))
        qFatal("no pipeline: %s", PQerrorMessage(pg));
    for (const BareStatement &s : statements) {
        QList<QByteArray> texts;
        for (const QVariant &v : valuesOf(s, no, session))
            texts << v.toString().toUtf8();
        std::vector<const char *> values;
        for (const QByteArray &t : texts)
            values.push_back(t.constData());
        if (!PQsendQueryParams(pg, NumberedPlaceholders(QString::fromUtf8(s.sql)).constData(), int(values.size()),
                               nullptr, values.data(), nullptr, nullptr, 0))
            qFatal("bare SQL not sent: %s", PQerrorMessage(pg));
    }
    if (!PQpipelineSync(pg))
        qFatal("bare SQL not sent: %s", PQerrorMessage(pg));
    QList<int> rows;
    for (const BareStatement &s : statements) {
        PGresult *r = PQgetResult(pg);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            qFatal("bare SQL failed: %s\n%s", PQerrorMessage(pg), s.sql);
        rows << PQntuples(r);
        PQclear(r);
        if ((r = PQgetResult(pg))) // the end of this statement's results
            qFatal("bare SQL: an answer too many");
    }
    PGresult *sync = PQgetResult(pg);
    if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
        qFatal("bare SQL: the pipeline did not end");
    PQclear(sync);
    if (!PQexitPipelineMode(pg))
        qFatal("pipeline left open: %s", PQerrorMessage(pg));
    return rows;
}

// The reference: the issue's statements, BEGIN and COMMIT with them, sent as one
// pipeline. With `checked`, the locks and the check that no chosen batch holds less than
// is taken from it (another workstation took from it meanwhile) go first, in a round trip
// of their own; a short batch undoes the issue and throws DbError.
void pipelinedIssue(QSqlDatabase &c, const QString &no, qint64 session, bool checked = false)
{
    QList<BareStatement> sent(std::begin(Opening), std::end(Opening));
    if (checked) {
        sent << ShortBatch;
        if (pipeline(c, sent, no, session).last() > 0) {
            run(c, QStringLiteral("ROLLBACK"));
            throw DbError(QStringLiteral("批次库存不足"));
        }
        sent.clear();
    }
    sent.append(QList<BareStatement>(std::begin(Writes), std::end(Writes)));
    pipeline(c, sent, no, session);
}

// The earlier reference: the same statements sent one by one, each prepared, run and
// dropped by the driver.
void statementsIssue(QSqlDatabase &c, const QString &no, qint64 session, bool checked = false)
{
    for (const BareStatement &s : Opening)
        run(c, QString::fromUtf8(s.sql), valuesOf(s, no, session));
    if (checked) {
        QSqlQuery q(c);
        q.prepare(QString::fromUtf8(ShortBatch.sql));
        for (const QVariant &v : valuesOf(ShortBatch, no, session))
            q.addBindValue(v);
        if (!q.exec())
            qFatal("bare SQL failed: %s", qPrintable(q.lastError().text()));
        if (q.next()) {
            q.finish();
            run(c, QStringLiteral("ROLLBACK"));
            throw DbError(QStringLiteral("批次库存不足"));
        }
    }
    for (const BareStatement &s : Writes)
        run(c, QString::fromUtf8(s.sql), valuesOf(s, no, session));
}

void choose(const QString &no, qint64 session, SqlSession &s)
{
    DbTransaction t(s);
    ChooseRequisitionBatches(session, 24, no, s);
    t.commit();
}

// The machine's load average over 1, 5 and 15 minutes, as the kernel gives it.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

// One requisition of `lines` lines confirmed per round, beside the bare SQL issuing
// another of the same size and the earlier reference a third, each on a session opened
// with the program's and warmed as the program's is; the three take turns to run first.
void requisitionOf(TestDb &db, int lines, int rounds, int &offset, const BusyLoad &load)
{
    QList<double> chosen, confirmed, bare, earlier;
    // each round's program against the bare SQL of the same round, seconds apart: a spell
    // of the machine's that slows a few rounds slows both sides of them
    QList<double> paired;
    // At the small size, the program's session and the bare SQL's each issue a second
    // requisition once the round is over: what the first issue of a session spends on
    // the first use of what it touches shows against it (not the goal's figure).
    const bool again = lines == SmallLines;
    QList<double> confirmedAgain, bareAgain;
    std::printf("\n%d-line requisition, %s (load %s)\n%-6s %12s %14s %10s %14s %12s %12s\n", lines,
                qPrintable(load.describe()), qPrintable(loadAverage()), "round", "choice", "confirmation", "bare SQL",
                "earlier bare", "again", "bare again");
    const int rowsBefore = db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX")).toInt();
    for (int round = 0; round < rounds; ++round) {
        const QString a = enterRequisition(db, offset, lines, 30);
        const QString b = enterRequisition(db, offset + lines * 7, lines, 30);
        const QString f = enterRequisition(db, offset + lines * 14, lines, 30);
        const QString g = again ? enterRequisition(db, offset + lines * 21, lines, 30) : QString();
        const QString h = again ? enterRequisition(db, offset + lines * 28, lines, 30) : QString();
        offset += (again ? 5 : 3) * lines * 7;
        const QString bareName = QStringLiteral("bare%1_%2").arg(lines).arg(round);
        const QString earlierName = QStringLiteral("earlier%1_%2").arg(lines).arg(round);
        {
            // the program's session and the two bare ones, opened together
            db.connectMain();
            QSqlDatabase c = openBare(db, bareName);
            QSqlDatabase e = openBare(db, earlierName);
            SqlSession warm(bareName), warmEarlier(earlierName);
            for (const QSqlDatabase &session : {His().database(), c, e})
                PlaceSession(session);
            QElapsedTimer t;
            t.start();
            choose(a, 1, His());
            chosen << ms(t);
            choose(b, 2, His());
            // the bare SQL's session makes the same two choices (the program's own made
            // again, the same rows); the earlier reference's, its own twice
            choose(b, 2, warm);
            choose(a, 1, warm);
            choose(f, 3, warmEarlier);
            choose(f, 3, warmEarlier);
            const auto timed = [](QList<double> &into, const std::function<void()> &work) {
                QElapsedTimer t;
                t.start();
                work();
                into << ms(t);
            };
            const auto confirmation = [](const QString &no) {
                DbTransaction tx;
                ConfirmRequisition(no, 1, 1002, His());
                tx.commit();
            };
            for (int k = 0; k < 3; ++k)
                switch ((round + k) % 3) {
                case 0:
                    timed(confirmed, [&] { confirmation(a); });
                    break;
                case 1:
                    timed(bare, [&] { pipelinedIssue(c, b, 2); });
                    break;
                default:
                    timed(earlier, [&] { statementsIssue(e, f, 3); });
                    break;
                }
            if (again) {
                choose(g, 1, His());
                choose(h, 2, warm);
                for (int k = 0; k < 2; ++k)
                    if ((round + k) % 2 == 0)
                        timed(confirmedAgain, [&] { confirmation(g); });
                    else
                        timed(bareAgain, [&] { pipelinedIssue(c, h, 2); });
            }
            c.close();
            e.close();
        }
        QSqlDatabase::removeDatabase(bareName);
        QSqlDatabase::removeDatabase(earlierName);
        std::printf("%-6d %12.1f %14.1f %10.1f %14.1f %12.1f %12.1f\n", round + 1, chosen.last(), confirmed.last(),
                    bare.last(), earlier.last(), again ? confirmedAgain.last() : 0.0, again ? bareAgain.last() : 0.0);
        paired << confirmed.last() / bare.last();
    }
    const int rows = db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX")).toInt() - rowsBefore;
    std::printf("issued batch rows per requisition: %.0f\n", double(rows) / ((again ? 5 : 3) * rounds));
    std::printf("%d lines, median of %d: choice %.1f ms, confirmation %.1f ms, bare SQL %.1f ms, the earlier bare SQL"
                " %.1f ms\n",
                lines, rounds, median(chosen), median(confirmed), median(bare), median(earlier));
    std::printf("%d lines: ratio %.2f against the bare SQL (target: within 1.5x), %s, load %s; %.2f against the"
                " earlier bare SQL (its statements one by one)\n",
                lines, median(confirmed) / median(bare), qPrintable(load.describe()), qPrintable(loadAverage()),
                median(confirmed) / median(earlier));
    std::printf("%d lines: round by round, the confirmation against the bare SQL of its round: %s (min/median/max)\n",
                lines, qPrintable(spread(paired, 2)));
    if (again)
        std::printf(
            "%d lines, a second issue on the same sessions, median of %d: confirmation %.1f ms, bare SQL %.1f ms,"
            " ratio %.2f (not the goal's figure)\n",
            lines, rounds, median(confirmedAgain), median(bareAgain), median(confirmedAgain) / median(bareAgain));
}

// Whether YK_BENCH_SIZES asks for `item` (a size, or "stations"): unset or empty, all are.
bool asked(const QString &item)
{
    const QString sizes = QString::fromLocal8Bit(qgetenv("YK_BENCH_SIZES")).trimmed();
    if (sizes.isEmpty())
        return true;
    for (const QString &s : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (s.trimmed() == item)
            return true;
    return false;
}

void requisitionSizes(TestDb &db, int &offset, const BusyLoad &load)
{
    for (const auto &[lines, rounds] : {std::pair{50, SmallRounds}, {400, Rounds}, {1000, 3}, {5000, 3}})
        if (asked(QString::number(lines)))
            requisitionOf(db, lines, rounds, offset, load);
}

struct StationRun {
    double wall = 0;
    double slowest = 0;
    QList<double> times;
    int retries = 0;
};

// Who confirms at the stations: the program, the bare SQL that chooses again when a
// batch was emptied meanwhile, or the earlier bare SQL (its statements one by one) that
// does the same.
enum class Confirmer { Program, Bare, EarlierBare };

// Eight threads, each a workstation on its own connection, confirming its requisitions
// (all of the same 50 drugs) one after another; a batch emptied by another station
// between the choice and the confirmation is chosen again and counted.
StationRun stations(TestDb &db, Confirmer who, int first)
{
    const bool program = who == Confirmer::Program;
    QList<QStringList> numbers;
    for (int s = 0; s < Stations; ++s) {
        QStringList mine;
        for (int k = 0; k < PerStation; ++k)
            mine << enterRequisition(db, first, SmallLines, 1);
        numbers << mine;
    }
    const QString server = db.serverName();
    std::vector<QList<double>> times(Stations);
    std::atomic<int> retries{0};
    std::atomic<int> ready{0};
    QElapsedTimer wall;
    std::vector<std::thread> threads;
    for (int s = 0; s < Stations; ++s)
        threads.emplace_back([&, s] {
            const QString name =
                QStringLiteral("%1%2").arg(program ? QStringLiteral("ws") : QStringLiteral("bws")).arg(s);
            {
                QSqlDatabase c = program ? OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword())
                                         : openBare(db, name);
                SqlSession session(name);
                ++ready;
                while (ready < Stations)
                    std::this_thread::yield();
                const qint64 serial = 100 + s;
                for (const QString &no : numbers.at(s)) {
                    for (;;) {
                        choose(no, serial, session);
                        QElapsedTimer t;
                        t.start();
                        try {
                            if (program) {
                                DbTransaction tx(session);
                                ConfirmRequisition(no, serial, 1002, session);
                                tx.commit();
                            } else if (who == Confirmer::Bare) {
                                pipelinedIssue(c, no, serial, true);
                            } else {
                                statementsIssue(c, no, serial, true);
                            }
                            times[s] << ms(t);
                            break;
                        } catch (const DbError &) {
                            ++retries;
                        }
                    }
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    wall.start();
    for (std::thread &t : threads)
        t.join();
    StationRun r;
    r.wall = ms(wall);
    for (const QList<double> &l : times)
        for (double v : l) {
            r.times << v;
            r.slowest = std::max(r.slowest, v);
        }
    r.retries = retries;
    return r;
}

void eightStations(TestDb &db, int first, const BusyLoad &load)
{
    db.connectMain();
    const StationRun p = stations(db, Confirmer::Program, first);
    const StationRun b = stations(db, Confirmer::Bare, first + 1);
    const StationRun earlier = stations(db, Confirmer::EarlierBare, first + 2);
    const int n = Stations * PerStation;
    std::printf("\n%d workstations confirming %d requisitions of %d lines each, the same %d drugs, %s\n", Stations,
                PerStation, SmallLines, SmallLines, qPrintable(load.describe()));
    std::printf("%-14s %12s %14s %12s %10s %8s\n", "", "wall ms", "per second", "median ms", "slowest", "retries");
    std::printf("%-14s %12.1f %14.1f %12.1f %10.1f %8d\n", "confirmation", p.wall, n * 1000.0 / p.wall, median(p.times),
                p.slowest, p.retries);
    std::printf("%-14s %12.1f %14.1f %12.1f %10.1f %8d\n", "bare SQL", b.wall, n * 1000.0 / b.wall, median(b.times),
                b.slowest, b.retries);
    std::printf("%-14s %12.1f %14.1f %12.1f %10.1f %8d\n", "earlier bare", earlier.wall, n * 1000.0 / earlier.wall,
                median(earlier.times), earlier.slowest, earlier.retries);
    std::printf("eight workstations: per confirmation ratio %.2f (target: within 1.5x), %s, load %s; wall time ratio"
                " %.2f (the earlier figure, each side's batch choices in it); per confirmation %.2f against the earlier"
                " bare SQL (its statements one by one); slowest confirmation %.1f ms\n",
                median(p.times) / median(b.times), qPrintable(load.describe()), qPrintable(loadAverage()),
                p.wall / b.wall, median(p.times) / median(earlier.times), p.slowest);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    int offset = 0;
    for (const Load mode : LoadModes()) {
        const BusyLoad load(mode, 3);
        requisitionSizes(db, offset, load);
    }
    int first = 20000;
    for (const Load mode : asked(QStringLiteral("stations")) ? LoadModes() : QList<Load>{}) {
        const BusyLoad load(mode, Stations, false);
        eightStations(db, first, load);
        first += 3;
    }
    return 0;
}
