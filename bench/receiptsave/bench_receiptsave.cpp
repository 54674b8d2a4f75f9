// Saving receipt notes of 200 and 1,000 lines on a store of 30,000 drugs whose ledger
// holds 1,000,000 rows, side by side with the fastest plain SQL for the same effects in
// the same run: the head by INSERT under a number drawn from the same counter, the lines
// by COPY (their row triggers fire as for an INSERT), one transaction, on a session
// opened as the program's is (the same account and connection settings) and kept for
// the run. The bare multi-row INSERT of literal values that the bench compared with
// before is still timed beside it. The sides take turns to go first.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// The save is timed from 保存 on: the entry grid's query runs when a note is begun and the
// lines are typed in before, so those are timed apart and printed beside it.
// The bare sides run on sessions of their own, opened once the store is built, like the
// program's: a server process maps each page of the shared buffers the first time it
// touches it, and the administrator's session that wrote the million ledger rows has
// touched them all, so a bare INSERT on it skipped the page faults (some 300 in the
// first save of a run's drugs, 25 µs each on this machine) that the program's younger
// session took. The sessions' server processes are kept on one CPU.
// Prints every run, each side's spread (min/median/max, ms), the ratios of the medians
// beside the goal and the machine's load; never fails.
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using namespace receiptvolume;
using bench::openBare;
using bench::PlaceSession;
using bench::run;

// The note sizes timed and the runs of each. The sides store the same drugs' lines in a
// run, so whichever goes first reads the drugs' index pages that the others then find
// at hand (some 4 ms at 200 lines): the three sides take each of their six orders
// equally often, so that no median is taken from its warm runs alone.
const struct {
    int lines;
    int runs;
} Sizes[] = {{LinesPerNote, 18}, {1000, 12}};
const std::array<std::array<int, 3>, 6> Orders = {{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
const double Goal = 1.5;

struct EnteredLines {
    QList<QVariantList> rows; // values in Columns order
    static inline const QStringList Columns = {"YPNM00", "YPMC00", "YPGG00", "RKDW00", "ZHL000", "RKSL00",
                                               "FPGJDJ", "KL0000", "GJJE00", "LSDJ00", "PFDJ00", "SCPH00",
                                               "YPSXRQ", "SCCJZW", "SFZBYP", "BZ0000"};
};

EnteredLines pickLines(int seed, int count)
{
    EnteredLines l;
    for (int i = 0; i < count; ++i) {
        const int drug = 1001 + (seed * 7919 + i * 149) % DrugCount;
        const double price = 5 + drug % 50;
        l.rows << QVariantList{drug,
                               QStringLiteral("测试药品%1").arg(drug - 1000),
                               QStringLiteral("10片"),
                               QStringLiteral("盒"),
                               10.0,
                               12.0,
                               price,
                               1.0,
                               price * 12,
                               price + 1,
                               price + 0.5,
                               QStringLiteral("N%1").arg(seed),
                               QStringLiteral("20281231"),
                               QStringLiteral("测试药厂"),
                               QStringLiteral("N"),
                               QString()};
    }
    return l;
}

// The lines as the entry screen's grid holds them when 保存 is pressed: its query opened
// for a new note (when the note is begun) and the lines typed in.
void enterLines(YkQuery &q, const EnteredLines &lines)
{
    q.SQL = ReceiptLinesSql();
    q.Params = {QStringLiteral("-")};
    q.Open();
    for (const QVariantList &values : lines.rows) {
        const int row = q.AppendRow();
        for (qsizetype c = 0; c < values.size(); ++c)
            q.SetValue(row, EnteredLines::Columns.at(c), values.at(c));
    }
}

// Saves the grid's lines as a new note as the entry screen does on 保存: number, head,
// lines, commit.
QString saveNote(YkQuery &q)
{
    DbTransaction tx;
    ReceiptHead h;
    h.number = frmDB->SF_YK_GETLSH(ReceiptNumberKey);
    h.store = StoreDeptId;
    h.operatorId = SessionEmployeeId;
    h.supplier = 10101;
    h.type = QStringLiteral("01");
    h.settlement = QStringLiteral("01");
    h.drugClass = QStringLiteral("0");
    InsertReceiptHead(h);
    ApplyReceiptLineUpdates(q, h.number);
    tx.commit();
    return h.number;
}

QString literal(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QStringLiteral("NULL")
                                      : QLatin1Char('\'') + v.toString().replace("'", "''") + QLatin1Char('\'');
    return v.toString();
}

// The same note as bare SQL: the head and one multi-row INSERT of its lines with the values written in.
void bareSave(QSqlDatabase &bare, const EnteredLines &lines, const QString &no)
{
    QStringList rows;
    for (const QVariantList &values : lines.rows) {
        QStringList v{literal(no)};
        for (const QVariant &x : values)
            v << literal(x);
        rows << QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    run(bare, QStringLiteral("BEGIN"));
    run(bare, QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,JHRQ00,"
                             "JHSJ00) VALUES (%1,24,1002,10101,'01','01',0,'0','20250101','10:00:00')")
                  .arg(literal(no)));
    run(bare, QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00,") + EnteredLines::Columns.join(QLatin1Char(',')) +
                  QStringLiteral(") VALUES ") + rows.join(QLatin1Char(',')));
    run(bare, QStringLiteral("COMMIT"));
}

// A value as a field of COPY's text format.
QByteArray copyField(const QVariant &v)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return QByteArrayLiteral("\\N");
    QByteArray out;
    for (const char ch : v.toString().toUtf8()) {
        if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
            out += '\\';
        out += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
    }
    return out;
}

PGresult *checked(PGconn *c, PGresult *r, ExecStatusType expected)
{
    if (PQresultStatus(r) != expected)
        qFatal("bare SQL failed: %s", PQerrorMessage(c));
    return r;
}

// The same note as the fastest plain SQL: in one transaction the head by INSERT under a
// number drawn as the program draws it, then the lines by COPY.
QString copySave(QSqlDatabase &session, const EnteredLines &lines)
{
    PGconn *c = PgConnectionOf(session);
    PQclear(checked(c, PQexec(c, "BEGIN"), PGRES_COMMAND_OK));
    PGresult *head = checked(c,
                             PQexec(c, "INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,"
                                       "JHRQ00,JHSJ00) VALUES (SF_YK_GETLSH('YKRKDH'),24,1002,10101,'01','01',0,'0',"
                                       "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'))"
                                       " RETURNING RKDH00"),
                             PGRES_TUPLES_OK);
    const QByteArray no = PQgetvalue(head, 0, 0);
    PQclear(head);
    QByteArray data;
    for (const QVariantList &values : lines.rows) {
        data += no;
        for (const QVariant &x : values) {
            data += '\t';
            data += copyField(x);
        }
        data += '\n';
    }
    const QByteArray copy =
        "COPY YK_YPRKMX (RKDH00," + EnteredLines::Columns.join(QLatin1Char(',')).toLatin1() + ") FROM STDIN";
    PQclear(checked(c, PQexec(c, copy.constData()), PGRES_COPY_IN));
    if (PQputCopyData(c, data.constData(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
        qFatal("bare COPY failed: %s", PQerrorMessage(c));
    PQclear(checked(c, PQgetResult(c), PGRES_COMMAND_OK));
    while (PGresult *rest = PQgetResult(c))
        PQclear(rest);
    PQclear(checked(c, PQexec(c, "COMMIT"), PGRES_COMMAND_OK));
    return QString::fromUtf8(no);
}

// Times `runs` saves of `count` lines beside the same lines by COPY and by the bare
// multi-row INSERT; the ratio of the medians, save / COPY (and save / multi-row INSERT).
std::pair<double, double> timeSize(QSqlDatabase &bare, QSqlDatabase &copySession, int count, int runs, int &serial)
{
    QList<double> saved, inserted, copied, entered;
    const qint64 mainPid = bench::ServerPid(His().database()), barePid = bench::ServerPid(bare),
                 copyPid = bench::ServerPid(copySession);
    const qint64 mainFaults = bench::PageFaults(mainPid), bareFaults = bench::PageFaults(barePid),
                 copyFaults = bench::PageFaults(copyPid);
    std::printf("\n%d lines\n%-4s %10s %10s %16s %22s\n", count, "run", "save", "bare COPY", "bare multi-row",
                "(lines entered, apart)");
    for (int run = 0; run < runs; ++run, ++serial) {
        const EnteredLines lines = pickLines(100 + serial, count);
        const QString bareNo = QStringLiteral("B%1").arg(serial, 11, 10, QLatin1Char('0'));
        auto save = [&] {
            YkQuery grid;
            QElapsedTimer t;
            t.start();
            enterLines(grid, lines);
            entered << ms(t);
            t.restart();
            saveNote(grid);
            saved << ms(t);
        };
        auto plain = [&] {
            QElapsedTimer t;
            t.start();
            bareSave(bare, lines, bareNo);
            inserted << ms(t);
        };
        auto copy = [&] {
            QElapsedTimer t;
            t.start();
            copySave(copySession, lines);
            copied << ms(t);
        };
        for (const int side : Orders.at(run % Orders.size()))
            side == 0 ? save() : side == 1 ? copy() : plain();
        std::printf("%-4d %10.1f %10.1f %16.1f %22.1f\n", run + 1, saved.last(), copied.last(), inserted.last(),
                    entered.last());
    }
    const double sv = median(saved), in = median(inserted), co = median(copied);
    std::printf("%d lines, min/median/max of %d, ms: save %s, bare COPY %s, bare multi-row INSERT %s"
                " (the grid's query and the lines typed in, before 保存: %s)\n",
                count, runs, qPrintable(spread(saved)), qPrintable(spread(copied)), qPrintable(spread(inserted)),
                qPrintable(spread(entered)));
    if (mainFaults >= 0 && bareFaults >= 0 && copyFaults >= 0)
        std::printf("%d lines, page faults of the server processes over the runs: save %lld, COPY %lld,"
                    " multi-row %lld\n",
                    count, bench::PageFaults(mainPid) - mainFaults, bench::PageFaults(copyPid) - copyFaults,
                    bench::PageFaults(barePid) - bareFaults);
    const double ratio = co > 0 ? sv / co : 0.0, oldRatio = in > 0 ? sv / in : 0.0;
    std::printf("%d lines: ratio %.2f against COPY (goal <= %.1f); %.2f against the bare multi-row INSERT,"
                " the reference before\n",
                count, ratio, Goal, oldRatio);
    return {ratio, oldRatio};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    QSqlDatabase bare = openBare(db);
    // The COPY's session is opened as the program's main connection is.
    QSqlDatabase copySession = db.openWorkstation(QStringLiteral("copy"));
    PlaceSession(His().database());
    PlaceSession(bare);
    PlaceSession(copySession);
    bench::printLoad("before");
    int serial = 0;
    QStringList ratios, oldRatios;
    for (const auto &size : Sizes) {
        const auto [ratio, oldRatio] = timeSize(bare, copySession, size.lines, size.runs, serial);
        ratios << QStringLiteral("%1 lines %2").arg(size.lines).arg(ratio, 0, 'f', 2);
        oldRatios << QStringLiteral("%1 lines %2").arg(size.lines).arg(oldRatio, 0, 'f', 2);
    }
    bench::printLoad("after");
    std::printf("ratios (save / bare multi-row INSERT, the reference before): %s\n",
                qPrintable(oldRatios.join(QStringLiteral(", "))));
    std::printf("ratios (save / bare COPY, goal <= %.1f): %s\n", Goal, qPrintable(ratios.join(QStringLiteral(", "))));
    return 0;
}
