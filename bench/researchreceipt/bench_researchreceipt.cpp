// Research receipts of 1,000, 5,000 and 10,000 medication numbers: the range made into
// lines, the note saved (numbers checked and locked, each number held once in the note)
// and confirmed into stock, beside the bare SQL of the same rows in the same run: the
// purchase unit price looked up once for the lines' distinct invoice prices and rates
// (through the function the line trigger derives it with), the head inserted, the lines
// copied in (COPY) with that price and every value the program's lines carry, the head
// posted by its state, in one transaction, the same triggers firing, on a session with
// the server's own settings, opened with the program's and warmed by the same round of
// work; the ratio is taken against it. Before the timed rounds the run checks, untimed,
// that its lines equal the program's. Three earlier references are timed beside it and
// printed: the COPY leaving the price to the trigger (which derives it from the
// parameters at every line), the same COPY on a session opened with the program's options
// (plans never kept generic, which makes every trigger plan its statements again for each
// line), and the same lines as one multi-row INSERT of literal values (slow to parse at
// thousands of lines) on that session. The server processes of all sides are on one CPU. The
// sides take turns to run first; the figures of each size should grow with the numbers,
// not faster. YK_BENCH_NUMBERS (a list, "10000" or "1000,5000") times those sizes only.
// With YK_BENCH_LOAD (see benchsql.h) the sizes are timed again, or only,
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
#include <QHash>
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
const char *const SideNames[] = {"program", "copy", "copy-opt", "values", "reference"};

// Whether the run times `numbers` (YK_BENCH_NUMBERS names the sizes to time; unset, all).
bool timed(int numbers)
{
    return SizeAsked("YK_BENCH_NUMBERS", numbers);
}

int numbersNeeded()
{
    int n = 0;
    for (const auto &size : Sizes)
        if (timed(size.numbers))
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

// The number of the note the program saved last.
QString ProgramNote;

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
    ProgramNote = h.number;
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

// The lines' invoice prices and rates, as the note's lines carry them (the same for every
// number of a range).
const QByteArray LineInvoicePrice = QByteArrayLiteral("37.45"), LineRate = QByteArrayLiteral("1");

// The purchase unit price of each distinct invoice price and rate among the lines, looked
// up in one statement through the function the line trigger derives it with.
QHash<QPair<QByteArray, QByteArray>, QByteArray> lookUpPrices(QSqlDatabase &c,
                                                              const QList<QPair<QByteArray, QByteArray>> &pairs)
{
    QStringList prices, rates;
    for (const auto &p : pairs) {
        prices << QString::fromLatin1(p.first);
        rates << QString::fromLatin1(p.second);
    }
    QSqlQuery q(c);
    q.prepare(
        QStringLiteral("SELECT f, k, YK_LINE_PURCHASE_PRICE(f, k) FROM unnest(?::numeric[], ?::numeric[]) AS t(f, k)"));
    q.addBindValue(QStringLiteral("{%1}").arg(prices.join(QLatin1Char(','))));
    q.addBindValue(QStringLiteral("{%1}").arg(rates.join(QLatin1Char(','))));
    if (!q.exec())
        qFatal("bare SQL failed: %s", qPrintable(q.lastError().text()));
    QHash<QPair<QByteArray, QByteArray>, QByteArray> found;
    for (int i = 0; q.next(); ++i)
        found.insert(pairs.at(i), q.value(2).toString().toLatin1());
    return found;
}

// The fastest plain SQL for the same rows: the head inserted, the lines copied in,
// the head posted by its state, in one transaction. With `priced` the lines carry their
// purchase unit price (GJDJ00), looked up first in one statement for the lines' distinct
// invoice prices and rates through the function the line trigger would derive it with at
// every line, so that the trigger derives none, and they carry the approval number, the
// markup and the discount the program's lines carry (the earlier reference left them
// empty); without, they leave the price to the trigger.
void bareCopy(QSqlDatabase &c, const QString &no, int first, int numbers, bool priced = false)
{
    run(c, QStringLiteral("BEGIN"));
    QByteArray price;
    if (priced) {
        QList<QPair<QByteArray, QByteArray>> pairs;
        for (int n = first; n < first + numbers; ++n)
            if (pairs.isEmpty() || pairs.last() != qMakePair(LineInvoicePrice, LineRate))
                pairs << qMakePair(LineInvoicePrice, LineRate);
        price = lookUpPrices(c, pairs).value(pairs.first()) + '\t';
    }
    QByteArray data;
    data.reserve(numbers * 110);
    const QByteArray head = no.toUtf8() + QByteArrayLiteral("\t31\t降压片XH101\t10mg*24片\t盒\t24\t2\t") +
                            LineInvoicePrice + '\t' + LineRate + QByteArrayLiteral("\t74.90\t") + price +
                            QByteArrayLiteral("43.07\t39.3225\tXH250301\t20261214\t") +
                            (priced ? QByteArrayLiteral("国药准字H20990031\tN\t0.1501\t0.00\t") : QByteArray());
    for (int n = first; n < first + numbers; ++n)
        data += head + QByteArray::number(n) + '\t' + text(n).toLatin1() + QByteArrayLiteral("\t原发性高血压\n");
    bareHead(c, no);
    CopyRows(c, QStringLiteral("YK_YPRKMX"),
             priced ? QString(LineColumns)
                          .replace(QStringLiteral("GJJE00,"), QStringLiteral("GJJE00,GJDJ00,"))
                          .replace(QStringLiteral("JHRQ00,"), QStringLiteral("JHRQ00,PZWH00,SFZBYP,YPJCL0,ZKJE00,"))
                    : LineColumns,
             data);
    barePosting(c, no);
    run(c, QStringLiteral("COMMIT"));
}

// The lines of note `a` that no line of note `b` matches, and the other way round, by the
// value `compared` (of the line X).
int unmatchedLines(QSqlDatabase &c, const QString &a, const QString &b, const QString &compared)
{
    QSqlQuery q(c);
    q.prepare(QStringLiteral("WITH l AS (SELECT RKDH00, %1 AS v FROM YK_YPRKMX X WHERE RKDH00 IN (?, ?))"
                             " SELECT (SELECT count(*) FROM (SELECT v FROM l WHERE RKDH00 = ?"
                             " EXCEPT ALL SELECT v FROM l WHERE RKDH00 = ?) d)"
                             " + (SELECT count(*) FROM (SELECT v FROM l WHERE RKDH00 = ?"
                             " EXCEPT ALL SELECT v FROM l WHERE RKDH00 = ?) e)")
                  .arg(compared));
    for (const QString &n : {a, b, a, b, b, a})
        q.addBindValue(n);
    if (!q.exec() || !q.next())
        qFatal("comparison failed: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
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
    std::printf("\n%d numbers, %s\n%-6s %-11s %10s %10s %10s %10s %12s %10s %12s %12s\n", numbers,
                qPrintable(load.describe()), "round", "first", "lines", "save", "confirm", "program", "COPY unpriced",
                "COPY opt", "bare VALUES", "reference");
    Steps steps;
    QList<double> times[SideCount];
    for (int r = 0; r < rounds; ++r) {
        const Side first = Side(r % SideCount);
        round(bare, numbers, first, next, bareNotes, steps, times);
        std::printf("%-6d %-11s %10.1f %10.1f %10.1f %10.1f %12.1f %10.1f %12.1f %12.1f\n", r + 1, SideNames[first],
                    steps.lines.last(), steps.save.last(), steps.confirm.last(), steps.whole.last(), times[Copy].last(),
                    times[CopyAsProgram].last(), times[Values].last(), times[CopyPriced].last());
    }
    // The reference finds the price as plain SQL would: once for the note's distinct
    // invoice prices and rates, then the COPY with it given.
    const double p = median(steps.whole), b = median(times[CopyPriced]), old = median(times[Copy]),
                 o = median(times[CopyAsProgram]), v = median(times[Values]);
    std::printf("%d numbers, median of %d, ms: lines %.1f, save %.1f, confirm %.1f; range, save and confirm %.1f;"
                " price looked up, bare COPY with it and posting %.1f; bare COPY leaving the price to the trigger"
                " %.1f; the same on the program's options %.1f; bare multi-row INSERT and posting %.1f\n",
                numbers, rounds, median(steps.lines), median(steps.save), median(steps.confirm), p, b, old, o, v);
    std::printf("%d numbers: ratio %.2f against the price looked up and the COPY on the server's settings (target:"
                " within 1.5x), %s, load %s; earlier references: %.2f against the COPY leaving the price to the"
                " trigger, %.2f against that COPY on the program's options, %.2f against the multi-row INSERT;"
                " program %s, reference %s, COPY leaving the price %s, on the program's options %s, INSERT %s"
                " (min/median/max)\n",
                numbers, b > 0 ? p / b : 0.0, qPrintable(load.describe()), qPrintable(LoadAverage()),
                old > 0 ? p / old : 0.0, o > 0 ? p / o : 0.0, v > 0 ? p / v : 0.0, qPrintable(spread(steps.whole)),
                qPrintable(spread(times[CopyPriced])), qPrintable(spread(times[Copy])),
                qPrintable(spread(times[CopyAsProgram])), qPrintable(spread(times[Values])));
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
        // untimed: the reference writes the rows the earlier one and the program write
        const QString copied = QStringLiteral("KYB%1").arg(1, 9, 10, QLatin1Char('0')),
                      priced = QStringLiteral("KYB%1").arg(4, 9, 10, QLatin1Char('0'));
        std::printf("lines unlike, all columns but the keys, the note and the number, between the reference and the"
                    " program: %d; purchase unit prices unlike between the reference and the COPY leaving them to the"
                    " trigger: %d\n",
                    unmatchedLines(bare.plain, priced, ProgramNote,
                                   QStringLiteral("to_jsonb(X) - ARRAY['yprkpc','rkdh00','bhid00','bh0000']")),
                    unmatchedLines(bare.plain, priced, copied, QStringLiteral("X.GJDJ00")));
    }
    printLoad("before");
    QStringList ratios;
    for (const Load mode : LoadModes()) {
        // the program's session and the two bare ones
        const BusyLoad load(mode, 3);
        QStringList these;
        for (const auto &size : Sizes)
            if (timed(size.numbers))
                these << QStringLiteral("%1 numbers %2")
                             .arg(size.numbers)
                             .arg(timeSize(bare, size.numbers, size.rounds, next, bareNotes, load), 0, 'f', 2);
        ratios << load.describe() + QStringLiteral(": ") + these.join(QStringLiteral(", ")) +
                      QStringLiteral(" (load %1)").arg(LoadAverage());
    }
    const QString diff = db.stockLedgerDifferences();
    std::printf("\nstock = ledger: %s\n", diff.isEmpty() ? "yes" : qPrintable(diff));
    printLoad("after");
    std::printf("ratios (program / price looked up and COPY on the server's settings, target within 1.5x): %s\n",
                qPrintable(ratios.join(QStringLiteral("; "))));
    return 0;
}
