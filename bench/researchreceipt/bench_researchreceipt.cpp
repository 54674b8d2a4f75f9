// Research receipts of 1,000, 5,000 and 10,000 medication numbers: the range made into
// lines, the note saved (numbers checked and locked, each number held once in the note)
// and confirmed into stock, beside the bare SQL of the same rows in the same run: the
// head inserted, the lines copied in (COPY), the head posted by its state, in one
// transaction, the same triggers firing, on a session with the server's own settings,
// opened with the program's and warmed by the same round of work. Two earlier references
// are timed beside it and printed: the same COPY on a session opened with the program's
// options (plans never kept generic, which makes every trigger plan its statements
// again for each line), and the same lines as one multi-row INSERT of literal values
// (slow to parse at thousands of lines) on that session; the ratio is taken against the
// COPY on the server's settings. The same COPY with the lines' purchase unit price given
// (which the line trigger otherwise derives from the parameters at every line, as it does
// for the program's lines) is timed and printed beside. The server processes of all sides are on one CPU. The
// sides take turns to run first; the figures of each size should grow with the numbers,
// not faster. With YK_BENCH_LOAD (see benchsql.h) the sizes are timed again, or only,
// with the CPU of the server processes shared with as many busy processes. Both modes in
// one run time the loaded pass on lines tables the quiet pass has filled, whose
// statistics the program's look-ups then follow: for figures to set side by side, run
// each mode on its own.
//
// Runs on a database copied from the demo template (same environment as the tests:
// YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints the load, every round (the program's steps and its whole beside the bare SQL)
// and the medians in milliseconds with their ratio; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/researchreceipt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using namespace bench;

// The sizes timed and the rounds of each (fewer for the largest).
const struct {
    int numbers;
    int rounds;
} Sizes[] = {{1000, 7}, {5000, 5}, {10000, 3}};
// Numbers are registered from here on, seven digits wide, one block per note.
const int FirstNumber = 1000001;
// The numbers of the round each side takes, untimed, before the first size.
const int WarmNumbers = 200;

// The sides of a round, in the order of the round's turn.
enum Side { Program, Copy, CopyAsProgram, Values, CopyPriced, SideCount };
const char *const SideNames[] = {"program", "copy", "copy-opt", "values", "copy-priced"};

int numbersNeeded()
{
    int n = 0;
    for (const auto &size : Sizes)
        n += SideCount * size.rounds * size.numbers;
    return int(LoadModes().size()) * n + SideCount * WarmNumbers;
}

// Every number the run uses, of project 1, hypertension (disease kind 11).
void registerNumbers(TestDb &db)
{
    db.admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000)"
                            " SELECT n, 1, 11, lpad(n::text, 7, '0') FROM generate_series(?::int, ?::int) n"),
             {FirstNumber, FirstNumber + numbersNeeded() - 1});
    db.admin(QStringLiteral("ANALYZE KY_YYBH00"));
}

QString text(int number)
{
    return QString::number(number).rightJustified(7, QLatin1Char('0'));
}

RangeEntry entry(int first, int numbers)
{
    RangeEntry e;
    e.project = 1;
    e.disease = 11;
    e.trialDrug = 101;
    e.first = text(first);
    e.last = text(first + numbers - 1);
    e.quantity = QStringLiteral("2");
    e.batch = QStringLiteral("XH250301");
    e.receiptDate = QStringLiteral("20261214");
    return e;
}

ReceiptHead head()
{
    ReceiptHead h;
    h.store = 61;
    h.operatorId = 1001;
    h.supplier = 10101;
    h.type = QStringLiteral("01");
    h.drugClass = QStringLiteral("0");
    h.project = 1;
    h.disease = 11;
    return h;
}

struct Steps {
    QList<double> lines, save, confirm, whole;
};

// What the store keeper does: the range into lines, save, confirm.
void throughTheProgram(int first, int numbers, Steps &steps)
{
    QElapsedTimer whole, step;
    whole.start();
    step.start();
    const RangeEntry e = entry(first, numbers);
    QString refusal;
    const MedicationRange range = ParseMedicationRange(e.first, e.last, refusal);
    YkQuery lines;
    lines.SQL = ResearchReceiptLinesSql();
    lines.Params = {QString()};
    lines.Open();
    AppendRangeLines(lines, e, range, ReceiptAmountRules{}, His());
    steps.lines << ms(step);
    step.restart();
    ReceiptHead h = head();
    {
        DbTransaction tx;
        SaveResearchReceipt(h, lines, true);
        tx.commit();
    }
    steps.save << ms(step);
    step.restart();
    ReceiptConfirmation c;
    c.RKDH00 = h.number;
    c.employee = 1001;
    c.store = 61;
    {
        DbTransaction tx;
        ConfirmResearchReceipt(c);
        tx.commit();
    }
    steps.confirm << ms(step);
    steps.whole << ms(whole);
}

const QString LineColumns = QStringLiteral("RKDH00,YPNM00,YPMC00,YPGG00,RKDW00,ZHL000,RKSL00,FPGJDJ,KL0000,"
                                           "GJJE00,LSDJ00,PFDJ00,SCPH00,JHRQ00,BHID00,BH0000,GCBZMC");

void bareHead(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,ZKJE00,LBBH00,JHRQ00,JHSJ00,"
                          "XMID00,GCBZID) VALUES ('%1',61,1001,10101,'01',0,'0','20261214','10:00:00',1,11)")
               .arg(no));
}

void barePosting(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',QRRBH0=1001,SHRBH0=1001,"
                          "QRRQ00='20261214',QRSJ00='10:00:00',SHRQ00='20261214',SHSJ00='10:00:00'"
                          " WHERE RKDH00='%1' AND RKZT00='0'")
               .arg(no));
}

// The earlier reference: the same lines written in one multi-row INSERT of literal
// values, then the head posted by its state.
void bareValues(QSqlDatabase &c, const QString &no, int first, int numbers)
{
    QStringList rows;
    for (int n = first; n < first + numbers; ++n)
        rows << QStringLiteral("('%1',31,'降压片XH101','10mg*24片','盒',24,2,37.45,1,74.90,43.07,39.3225,'XH250301',"
                               "'20261214','%2','%3','原发性高血压')")
                    .arg(no)
                    .arg(n)
                    .arg(text(n));
    run(c, QStringLiteral("BEGIN"));
    bareHead(c, no);
    run(c, QStringLiteral("INSERT INTO YK_YPRKMX (") + LineColumns + QStringLiteral(") VALUES ") +
               rows.join(QLatin1Char(',')));
    barePosting(c, no);
    run(c, QStringLiteral("COMMIT"));
}

// The fastest plain SQL for the same rows: the head inserted, the lines copied in,
// the head posted by its state, in one transaction. With `priced` the lines carry their
// purchase unit price (GJDJ00, as the line trigger would derive it from the invoice price
// and the rate), so that the trigger derives none; without, they leave it to the
// trigger, as the program's lines do.
void bareCopy(QSqlDatabase &c, const QString &no, int first, int numbers, bool priced = false)
{
    QByteArray data;
    data.reserve(numbers * 110);
    const QByteArray head = no.toUtf8() +
                            QByteArrayLiteral("\t31\t降压片XH101\t10mg*24片\t盒\t24\t2\t37.45\t1\t74.90\t") +
                            (priced ? QByteArrayLiteral("37.45\t") : QByteArray()) +
                            QByteArrayLiteral("43.07\t39.3225\tXH250301\t20261214\t");
    for (int n = first; n < first + numbers; ++n)
        data += head + QByteArray::number(n) + '\t' + text(n).toLatin1() + QByteArrayLiteral("\t原发性高血压\n");
    run(c, QStringLiteral("BEGIN"));
    bareHead(c, no);
    CopyRows(c, QStringLiteral("YK_YPRKMX"),
             priced ? QString(LineColumns).replace(QStringLiteral("GJJE00,"), QStringLiteral("GJJE00,GJDJ00,"))
                    : LineColumns,
             data);
    barePosting(c, no);
    run(c, QStringLiteral("COMMIT"));
}

// The bare sessions: on the server's own settings (the reference), and opened with the
// program's options (the earlier reference's).
struct BareSessions {
    QSqlDatabase plain, asProgram;
};

// One round of `numbers` from number `next` on, each side first in turn from `first`:
// the time of each side into `times` (the program's steps into `steps`).
void round(BareSessions &bare, int numbers, Side first, int &next, int &bareNotes, Steps &steps, QList<double> *times)
{
    const int mine = next, copiedFrom = next + numbers, optFrom = next + 2 * numbers, valuedFrom = next + 3 * numbers,
              pricedFrom = next + 4 * numbers;
    next += SideCount * numbers;
    const QString copyNo = QStringLiteral("KYB%1").arg(++bareNotes, 9, 10, QLatin1Char('0'));
    const QString optNo = QStringLiteral("KYB%1").arg(++bareNotes, 9, 10, QLatin1Char('0'));
    const QString valuesNo = QStringLiteral("KYB%1").arg(++bareNotes, 9, 10, QLatin1Char('0'));
    const QString pricedNo = QStringLiteral("KYB%1").arg(++bareNotes, 9, 10, QLatin1Char('0'));
    // Each side runs first in turn, so that none always meets the pages another has
    // just written.
    for (int k = 0; k < SideCount; ++k) {
        QElapsedTimer t;
        t.start();
        const Side side = Side((first + k) % SideCount);
        switch (side) {
        case Program:
            throughTheProgram(mine, numbers, steps);
            break;
        case Copy:
            bareCopy(bare.plain, copyNo, copiedFrom, numbers);
            break;
        case CopyAsProgram:
            bareCopy(bare.asProgram, optNo, optFrom, numbers);
            break;
        case Values:
            bareValues(bare.asProgram, valuesNo, valuedFrom, numbers);
            break;
        case CopyPriced:
            bareCopy(bare.plain, pricedNo, pricedFrom, numbers, true);
            break;
        default:
            break;
        }
        times[side] << ms(t);
    }
}

// Times the rounds of one size from number `next` on; prints each round and the medians
// and returns the ratio of the medians against the COPY on the server's settings.
double timeSize(BareSessions &bare, int numbers, int rounds, int &next, int &bareNotes, const BusyLoad &load)
{
    std::printf("\n%d numbers, %s\n%-6s %-11s %10s %10s %10s %10s %10s %10s %12s %12s\n", numbers,
                qPrintable(load.describe()), "round", "first", "lines", "save", "confirm", "program", "bare COPY",
                "COPY opt", "bare VALUES", "COPY priced");
    Steps steps;
    QList<double> times[SideCount];
    for (int r = 0; r < rounds; ++r) {
        const Side first = Side(r % SideCount);
        round(bare, numbers, first, next, bareNotes, steps, times);
        std::printf("%-6d %-11s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %12.1f %12.1f\n", r + 1, SideNames[first],
                    steps.lines.last(), steps.save.last(), steps.confirm.last(), steps.whole.last(), times[Copy].last(),
                    times[CopyAsProgram].last(), times[Values].last(), times[CopyPriced].last());
    }
    const double p = median(steps.whole), b = median(times[Copy]), o = median(times[CopyAsProgram]),
                 v = median(times[Values]);
    std::printf("%d numbers, median of %d, ms: lines %.1f, save %.1f, confirm %.1f; range, save and confirm %.1f;"
                " bare COPY and posting %.1f; the same on the program's options %.1f; bare multi-row INSERT and"
                " posting %.1f\n",
                numbers, rounds, median(steps.lines), median(steps.save), median(steps.confirm), p, b, o, v);
    std::printf("%d numbers: ratio %.2f against the COPY on the server's settings (target: within 1.5x), %s, load"
                " %s; earlier references: %.2f against the COPY on the program's options, %.2f against the multi-row"
                " INSERT; program %s, COPY %s, COPY on the program's options %s, INSERT %s (min/median/max)\n",
                numbers, b > 0 ? p / b : 0.0, qPrintable(load.describe()), qPrintable(LoadAverage()),
                o > 0 ? p / o : 0.0, v > 0 ? p / v : 0.0, qPrintable(spread(steps.whole)),
                qPrintable(spread(times[Copy])), qPrintable(spread(times[CopyAsProgram])),
                qPrintable(spread(times[Values])));
    // Printed beside the goal, not in it: the program leaves the price to the trigger too.
    const double c = median(times[CopyPriced]);
    std::printf("%d numbers: %.2f against the same COPY with the purchase unit price given, which the line trigger"
                " then derives for no line (%.1f ms; %s min/median/max)\n",
                numbers, c > 0 ? p / c : 0.0, c, qPrintable(spread(times[CopyPriced])));
    printLoad("now");
    return b > 0 ? p / b : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    StoreDeptId = 61;
    SessionEmployeeId = 1001;
    // The bare SQL's sessions, opened with the program's and kept for the run.
    BareSessions bare{openBare(db), openBareAsProgram(db, QStringLiteral("bare_opt"))};
    registerNumbers(db);
    // The server processes compared are kept on one CPU.
    PlaceSession(His().database());
    PlaceSession(bare.plain);
    PlaceSession(bare.asProgram);
    int next = FirstNumber, bareNotes = 0;
    // every side warmed by the same round of work, untimed
    {
        Steps steps;
        QList<double> times[SideCount];
        round(bare, WarmNumbers, Program, next, bareNotes, steps, times);
    }
    printLoad("before");
    QStringList ratios;
    for (const Load mode : LoadModes()) {
        // the program's session and the two bare ones
        const BusyLoad load(mode, 3);
        QStringList these;
        for (const auto &size : Sizes)
            these << QStringLiteral("%1 numbers %2")
                         .arg(size.numbers)
                         .arg(timeSize(bare, size.numbers, size.rounds, next, bareNotes, load), 0, 'f', 2);
        ratios << load.describe() + QStringLiteral(": ") + these.join(QStringLiteral(", ")) +
                      QStringLiteral(" (load %1)").arg(LoadAverage());
    }
    const QString diff = db.stockLedgerDifferences();
    std::printf("\nstock = ledger: %s\n", diff.isEmpty() ? "yes" : qPrintable(diff));
    printLoad("after");
    std::printf("ratios (program / bare COPY on the server's settings, target within 1.5x): %s\n",
                qPrintable(ratios.join(QStringLiteral("; "))));
    return 0;
}
