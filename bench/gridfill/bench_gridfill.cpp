// Filling the receipt entry grid with many lines at once, 200 and 1,000 of them, on the
// store of 30,000 drugs the receipt benchmarks build: the time grows with the lines when
// 1,000 take at most six times what 200 take.
//
// Two paths put the lines in. "typed": each line's values written into the lines dataset
// as the user's typing and the drug look-up leave them (the receipt save bench's lines,
// row by row). "taken over": each line appended and made current, then filled value by
// value through the screen's own line writing, as lines taken over from elsewhere (a range
// of research numbers, a converted note) are. The shown grid follows every line.
//
// Runs on a database copied from the demo template (same environment as the tests:
// YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE). Prints
// every run, each side's spread (min/median/max, ms), the statements each line sent, the
// ratios of the medians beside the goal and the machine's load; never fails.
#include "foundation/params.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "receipt/yk_yprk.h"
#include "receiptvolume.h"
#include "testdb.h"
#include "wiretrace.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

using namespace receiptvolume;

const int Sizes[] = {200, 1000};
const int Runs = 5;
const double Goal = 6.0;

const QStringList Columns = {"YPNM00", "YPMC00", "YPGG00", "RKDW00", "ZHL000", "RKSL00", "FPGJDJ",
                             "KL0000", "GJJE00", "LSDJ00", "PFDJ00", "SCPH00", "YPSXRQ", "SCCJZW",
                             "SFZBYP", "BZ0000", "FPH000", "JHRQ00", "LBBH00"};

QList<QVariantList> pickLines(int seed, int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows << (EnteredLine(seed, i) << QDate(2026, 3, 9).toString(QStringLiteral("yyyyMMdd")) << QStringLiteral("0"));
    return rows;
}

// Giving up a filled note is said yes to; anything else the screen says is printed.
class FillPrompter : public IPrompter
{
public:
    void message(const QString &, const QString &text, int) override { said(text); }
    bool askYesNo(const QString &, const QString &, bool) override { return true; }
    void errorDetail(const QString &, const QString &summary, const QString &details, bool) override
    {
        said(summary + QLatin1Char(' ') + details);
    }
    void timedMessage(const QString &text, const QString &, int) override { said(text); }
    bool waitWhile(const QString &, const QString &text, const QString &, const std::function<bool()> &) override
    {
        said(text);
        return false;
    }

private:
    static void said(const QString &text) { std::printf("the screen said: %s\n", qPrintable(text)); }
};

class FillScreen : public TfrmYK_YPRK
{
public:
    // The lines as typed: each value written into its row.
    void typeLines(const QList<QVariantList> &lines)
    {
        YkQuery *q = QueryYPRKMX;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int row = i == 0 ? 0 : q->AppendRow();
            const QVariantList &values = lines.at(i);
            for (qsizetype c = 0; c < values.size(); ++c)
                q->SetValue(row, Columns.at(c), values.at(c));
        }
    }
    // The lines as taken over: each appended, made current and filled by the screen.
    void takeOverLines(const QList<QVariantList> &lines)
    {
        YkQuery *q = QueryYPRKMX;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                q->SetRecNo(q->AppendRow());
            const QVariantList &values = lines.at(i);
            for (qsizetype c = 0; c < values.size(); ++c)
                setLine(Columns.at(c), values.at(c));
        }
    }
};

struct Fill {
    double ms = 0;
    int statements = 0;
    QStringList texts; // each statement sent, its start
};

Fill fill(FillScreen &screen, bool typed, const QList<QVariantList> &lines)
{
    screen.TBtnAddClick();
    QApplication::processEvents();
    WireTrace trace;
    trace.attach(PgConnectionOf(His().database()));
    QElapsedTimer t;
    t.start();
    if (typed)
        screen.typeLines(lines);
    else
        screen.takeOverLines(lines);
    // The grid painted with the lines, as the user sees them.
    QApplication::processEvents();
    const WireCount sent = trace.count();
    Fill f{ms(t), sent.statements, {}};
    for (const QString &text : sent.texts)
        f.texts << text.left(90).simplified();
    if (screen.QueryYPRKMX->RecordCount() != lines.size())
        qFatal("the grid holds %d lines, not %lld", screen.QueryYPRKMX->RecordCount(), lines.size());
    screen.TBtnCancelClick();
    QApplication::processEvents();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    // A store whose notes hold hundreds of lines has the line limit switched off.
    db.admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00='YK_RCKTJDSFKZSRHS'"));
    db.admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00)"
                            " VALUES ('YK_RCKTJDSFKZSRHS','N','0','999')"));
    SessionBadgeNo = QStringLiteral("kg01");
    HospitalId = QStringLiteral("770001");
    ParamCache = new Tparameter(SystemCode);
    LoadSystemParams();
    FillPrompter prompter;
    SetPrompter(&prompter);
    FillScreen screen;
    screen.resize(1200, 700);
    screen.show();
    QApplication::processEvents();
    bench::printLoad("before");
    QStringList ratios;
    for (const bool typed : {true, false}) {
        const char *path = typed ? "typed" : "taken over";
        QList<double> medians;
        for (const int count : Sizes) {
            QList<double> times;
            int statements = 0;
            QStringList texts;
            std::printf("\n%s, %d lines, ms:", path, count);
            for (int run = 0; run < Runs; ++run) {
                const Fill f = fill(screen, typed, pickLines(run, count));
                times << f.ms;
                statements = f.statements;
                texts = f.texts;
                std::printf(" %.0f", f.ms);
            }
            std::printf("\n%s, %d lines: min/median/max of %d %s ms, %.2f statements a line, load %s\n", path, count,
                        Runs, qPrintable(spread(times)), double(statements) / count, qPrintable(bench::LoadAverage()));
            medians << median(times);
            texts.removeDuplicates();
            for (const QString &text : std::as_const(texts))
                std::printf("  sent: %s\n", qPrintable(text));
        }
        const double ratio = medians.first() > 0 ? medians.last() / medians.first() : 0;
        std::printf("%s: 1,000 lines / 200 lines %.2f (goal <= %.1f), load %s\n", path, ratio, Goal,
                    qPrintable(bench::LoadAverage()));
        ratios << QStringLiteral("%1 %2").arg(QLatin1String(path)).arg(ratio, 0, 'f', 2);
    }
    bench::printLoad("after");
    std::printf("ratios 1,000 lines / 200 lines (goal <= %.1f): %s\n", Goal, qPrintable(ratios.join(", ")));
    screen.EditMode = 0;
    SetPrompter(nullptr);
    return 0;
}
