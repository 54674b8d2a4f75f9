// Saving receipt notes of 200 and 1,000 lines on a store of 30,000 drugs whose ledger
// holds 1,000,000 rows, side by side with one bare multi-row INSERT of the same lines
// in the same run, the two taking turns to go first.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// The save is timed from 保存 on: the entry grid's query runs when a note is begun and the
// lines are typed in before, so those are timed apart and printed beside it.
// The bare INSERT runs on a session of its own, opened once the store is built, like the
// program's: a server process maps each page of the shared buffers the first time it
// touches it, and the administrator's session that wrote the million ledger rows has
// touched them all, so a bare INSERT on it skipped the page faults (some 300 in the
// first save of a run's drugs, 25 µs each on this machine) that the program's younger
// session took. The two sessions' server processes are kept on one CPU.
// Prints every run, each side's spread (min/median/max, ms), the ratio of the medians
// beside its goal and the machine's load; never fails.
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
#include <cstdio>

namespace {

using namespace receiptvolume;
using bench::openBare;
using bench::PlaceSession;
using bench::run;

// The note sizes timed and the runs of each. The two sides store the same drugs' lines
// in a run, so whichever goes first reads the drugs' index pages that the other then
// finds at hand (some 4 ms at 200 lines): each side goes first in half the runs, so
// that neither median is taken from its warm runs alone.
const struct {
    int lines;
    int runs;
} Sizes[] = {{LinesPerNote, 16}, {1000, 10}};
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

// Times `runs` saves of `count` lines beside the bare INSERT of the same lines; the ratio of the medians.
double timeSize(QSqlDatabase &bare, int count, int runs, int &serial)
{
    QList<double> saved, inserted, entered;
    const qint64 mainPid = bench::ServerPid(His().database()), barePid = bench::ServerPid(bare);
    const qint64 mainFaults = bench::PageFaults(mainPid), bareFaults = bench::PageFaults(barePid);
    std::printf("\n%d lines\n%-4s %14s %18s %22s\n", count, "run", "save", "bare multi-row", "(lines entered, apart)");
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
        if (run % 2 == 0) {
            save();
            plain();
        } else {
            plain();
            save();
        }
        std::printf("%-4d %14.1f %18.1f %22.1f\n", run + 1, saved.last(), inserted.last(), entered.last());
    }
    const double sv = median(saved), in = median(inserted);
    const double ratio = in > 0 ? sv / in : 0.0;
    std::printf("%d lines, min/median/max of %d, ms: save %s, bare multi-row INSERT %s"
                " (the grid's query and the lines typed in, before 保存: %s)\n",
                count, runs, qPrintable(spread(saved)), qPrintable(spread(inserted)), qPrintable(spread(entered)));
    if (mainFaults >= 0 && bareFaults >= 0)
        std::printf("%d lines, page faults of the server processes over the runs: save %lld, bare %lld\n", count,
                    bench::PageFaults(mainPid) - mainFaults, bench::PageFaults(barePid) - bareFaults);
    std::printf("%d lines: ratio %.2f (goal <= %.1f)\n", count, ratio, Goal);
    return ratio;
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
    PlaceSession(His().database());
    PlaceSession(bare);
    bench::printLoad("before");
    int serial = 0;
    QStringList ratios;
    for (const auto &size : Sizes)
        ratios << QStringLiteral("%1 lines %2")
                      .arg(size.lines)
                      .arg(timeSize(bare, size.lines, size.runs, serial), 0, 'f', 2);
    bench::printLoad("after");
    std::printf("ratios (save / bare multi-row INSERT, goal <= %.1f): %s\n", Goal,
                qPrintable(ratios.join(QStringLiteral(", "))));
    return 0;
}
