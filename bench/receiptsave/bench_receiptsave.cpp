// Saving receipt notes of 200 and 1,000 lines on a store of 30,000 drugs whose ledger
// holds 1,000,000 rows, side by side with the fastest plain SQL for the same work in the
// same run: the goal's reference does by hand, in plain libpq, all that the program's
// save does (the purchase plans' question, the number, the prices, the head, the lines
// by COPY, the commit's mark, the head and the lines read back) in two exchanges with
// the server, on a session of the program's account on the server's own settings. The
// bare COPY (the head under a number drawn from the same counter, the prices, the lines
// by COPY, without the plans' question, the mark and the read-back), the reference
// before, and the bare multi-row INSERT of literal values before that are timed beside
// it for information. The sides take turns to go first.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// The program is timed as the user waits on the receipt entry screen: from the press of
// 保存 (its handler) to the saved note shown, in three parts printed apart and as a
// whole: the checks before the save (the purchase plans' look-ups of the lines among
// them), the save (number, head, lines, commit) up to its "saved" message, and the
// reload of the saved note. A store whose notes hold hundreds of lines has the line
// limit switched off, and an audited purchase plan covers its drugs. The note is begun
// and its lines are typed in before 保存: that is timed apart and printed beside it.
// The bare sides run on sessions of their own, opened once the store is built, like the
// program's: a server process maps each page of the shared buffers the first time it
// touches it, and the administrator's session that wrote the million ledger rows has
// touched them all, so a bare INSERT on it skipped the page faults (some 300 in the
// first save of a run's drugs, 25 µs each on this machine) that the program's younger
// session took. Every server process of the bench's database, any second connection of
// the program's among them, is kept on one CPU.
// YK_BENCH_LOAD picks quiet, loaded (that CPU shared with as many busy processes as the
// sides have server processes) or both; the mode and the load are printed beside each ratio.
// YK_BENCH_LINES picks the sizes timed (all when unset).
// The verdict is the median of each round's program over the same round's reference,
// with their range: a median of all rounds of each side swings with a busy machine.
// The exchanges with the server of one save on each side are counted from the wire
// (and the waits for an answer among them, the COPY's go-ahead counted), and the
// verdict is modelled for a line that costs 5 ms a wait.
// Prints every run, each side's spread (min/median/max, ms), the ratios beside the goal
// and the machine's load; never fails.
#include "foundation/db.h"
#include "foundation/inputeditbde.h"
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
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <libpq-fe.h>

namespace {

using namespace receiptvolume;
using bench::openBare;
using bench::run;

// The note sizes timed and the runs of each. The sides store the same drugs' lines in a
// run, so whichever goes first reads the drugs' index pages that the others then find
// at hand (some 4 ms at 200 lines): each side goes first, second, third and last equally
// often, after each of the others, so that no median is taken from its warm runs alone.
const struct {
    int lines;
    int runs;
} Sizes[] = {{LinesPerNote, 16}, {1000, 16}};
enum Side { Program, Copies, MultiRow, EqualWork };
const std::array<std::array<Side, 4>, 8> Orders = {{{Program, Copies, MultiRow, EqualWork},
                                                    {EqualWork, MultiRow, Copies, Program},
                                                    {Copies, EqualWork, Program, MultiRow},
                                                    {MultiRow, Program, EqualWork, Copies},
                                                    {Program, EqualWork, Copies, MultiRow},
                                                    {MultiRow, Copies, EqualWork, Program},
                                                    {EqualWork, Program, MultiRow, Copies},
                                                    {Copies, MultiRow, Program, EqualWork}}};
const double Goal = 1.5;
// What a wait for the server costs on a slow line (a branch store's), for the modelled verdict.
const double SlowLineMs = 5.0;

struct EnteredLines {
    QList<QVariantList> rows; // values in Columns order
    // What the user types and the drug look-up fills in, and the defaults the screen
    // gives the lines left blank (ZBQNM0, SFYHGZ, WGQK00), so that every side stores the same.
    static inline const QStringList Columns = {"YPNM00", "YPMC00", "YPGG00", "RKDW00", "ZHL000", "RKSL00", "FPGJDJ",
                                               "KL0000", "GJJE00", "LSDJ00", "PFDJ00", "SCPH00", "YPSXRQ", "SCCJZW",
                                               "SFZBYP", "BZ0000", "FPH000", "JHRQ00", "ZBQNM0", "SFYHGZ", "WGQK00"};
};

EnteredLines pickLines(int seed, int count)
{
    EnteredLines l;
    for (int i = 0; i < count; ++i)
        l.rows << (EnteredLine(seed, i) << QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) << 0
                                        << QStringLiteral("0") << QStringLiteral("0"));
    return l;
}

const QString SavedText = QStringLiteral("保存成功!");

// The prompter of the run: the save's "saved" marks the moment the save is over and the
// reload begins; anything else the screen says ends the run with what it said.
class SavePrompter : public IPrompter
{
public:
    const QElapsedTimer *clock = nullptr;
    double savedAt = -1;
    QStringList said;

    void message(const QString &, const QString &text, int) override
    {
        if (text == SavedText && clock)
            savedAt = ms(*clock);
        else
            said << text;
    }
    bool askYesNo(const QString &, const QString &text, bool) override
    {
        said << text;
        return false;
    }
    void errorDetail(const QString &, const QString &summary, const QString &details, bool) override
    {
        said << summary + QLatin1Char(' ') + details;
    }
    void timedMessage(const QString &text, const QString &, int) override { said << text; }
    bool waitWhile(const QString &, const QString &text, const QString &, const std::function<bool()> &) override
    {
        said << text;
        return false;
    }
};

// The receipt entry screen, marking the moment its checks are over and the save begins.
class TimedEntry : public TfrmYK_YPRK
{
public:
    const QElapsedTimer *clock = nullptr;
    double savingAt = -1;

    // The statements the save reads the saved note back with.
    QList<SqlStatement> readsOf(const QString &number) const { return savedNoteReads(number); }

protected:
    bool SaveDocument() override
    {
        savingAt = ms(*clock);
        return TfrmYK_YPRK::SaveDocument();
    }
};

struct SaveParts {
    double checks = 0;
    double save = 0;
    double reload = 0;
    double whole = 0;
};

// Begins a new note on the screen and types its lines in, as the user has it before 保存:
// the supplier as its look-up hands it over, each line's values as typed and looked up.
void enterNote(TimedEntry &screen, const QStringList &supplier, const EnteredLines &lines)
{
    screen.TBtnAddClick();
    screen.IEdtGHDW->setText(supplier.first());
    screen.IEdtGHDW->SelectedValues = supplier;
    screen.IEdtGHDWExit();
    YkQuery *q = screen.QueryYPRKMX;
    for (qsizetype i = 0; i < lines.rows.size(); ++i) {
        const int row = i == 0 ? 0 : q->AppendRow();
        const QVariantList &values = lines.rows.at(i);
        for (qsizetype c = 0; c < values.size(); ++c)
            q->SetValue(row, EnteredLines::Columns.at(c), values.at(c));
        q->SetValue(row, QStringLiteral("LBBH00"), QStringLiteral("0"));
    }
}

// Presses 保存 and times it to the saved note on the screen, part by part.
SaveParts pressSave(TimedEntry &screen, SavePrompter &prompter, int count)
{
    QElapsedTimer press;
    screen.clock = prompter.clock = &press;
    screen.savingAt = prompter.savedAt = -1;
    prompter.said.clear();
    press.start();
    screen.TBtnSaveClick();
    const double whole = ms(press);
    if (screen.savingAt < 0 || prompter.savedAt < 0 || !prompter.said.isEmpty() || screen.EditMode != 0 ||
        screen.QueryYPRKMX->RecordCount() != count)
        qFatal("the note was not saved: %s", qPrintable(prompter.said.join(QStringLiteral(" / "))));
    return {screen.savingAt, prompter.savedAt - screen.savingAt, whole - prompter.savedAt, whole};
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

// The program's commit mark, written as the program writes it (clearing marks older than a
// week on the way), here with its values in the text.
const char *const MarkSql = "WITH old AS (DELETE FROM XT_BCBJ00 WHERE ctid = ANY (ARRAY(SELECT ctid FROM XT_BCBJ00"
                            " WHERE BJSJ00 < LOCALTIMESTAMP - INTERVAL '7 days' LIMIT 100 FOR UPDATE SKIP LOCKED)))"
                            " INSERT INTO XT_BCBJ00 (BJ0000, BJLB00, DJH000) VALUES (%1, 'TfrmYK_YPRK', %2)";

// The equal work's session: the program's account on the server's own settings, with the
// statements of the saved note's read-back prepared once, as the program keeps them.
struct EqualWorkSession {
    QSqlDatabase db;

    void prepare(const QList<SqlStatement> &reads)
    {
        PGconn *c = PgConnectionOf(db);
        for (qsizetype i = 0; i < reads.size(); ++i) {
            PGresult *r = PQprepare(c, i == 0 ? "yk_equal_head" : "yk_equal_lines",
                                    NumberedPlaceholders(reads.at(i).sql).constData(), 0, nullptr);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                qFatal("equal work: cannot prepare the read-back: %s", PQerrorMessage(c));
            PQclear(r);
        }
    }
};

QByteArray quoted(PGconn *c, const QVariant &v)
{
    if (v.isNull())
        return QByteArrayLiteral("NULL");
    const QByteArray text = v.toString().toUtf8();
    char *q = PQescapeLiteral(c, text.constData(), size_t(text.size()));
    const QByteArray out(q);
    PQfreemem(q);
    return out;
}

// The distinct invoice prices and rates of the lines, in their first order, as arrays for
// the price look-up, and each line's key into them.
struct PriceKeys {
    QList<QByteArray> keys;
    QByteArray invoices = "{", rates = "{";
};

PriceKeys priceKeys(const EnteredLines &lines)
{
    const int invoiceAt = int(EnteredLines::Columns.indexOf(QStringLiteral("FPGJDJ")));
    const int rateAt = int(EnteredLines::Columns.indexOf(QStringLiteral("KL0000")));
    PriceKeys p;
    QSet<QByteArray> seen;
    for (const QVariantList &values : lines.rows) {
        const QByteArray key = copyField(values.at(invoiceAt)) + '\t' + copyField(values.at(rateAt));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        p.invoices += (p.keys.isEmpty() ? "" : ",") + copyField(values.at(invoiceAt)).replace("\\N", "NULL");
        p.rates += (p.keys.isEmpty() ? "" : ",") + copyField(values.at(rateAt)).replace("\\N", "NULL");
        p.keys << key;
    }
    p.invoices += '}';
    p.rates += '}';
    return p;
}

// The looked-up purchase price of each key, as COPY text.
QHash<QByteArray, QByteArray> pricesFound(const PGresult *found, const PriceKeys &prices)
{
    QHash<QByteArray, QByteArray> priceOf;
    for (int i = 0; i < prices.keys.size(); ++i)
        priceOf.insert(prices.keys.at(i),
                       PQgetisnull(found, i, 0) ? QByteArrayLiteral("\\N") : QByteArray(PQgetvalue(found, i, 0)));
    return priceOf;
}

// The lines as COPY text under the number, each with its looked-up purchase price.
QByteArray copyData(const EnteredLines &lines, const QByteArray &no, const QHash<QByteArray, QByteArray> &priceOf)
{
    const int invoiceAt = int(EnteredLines::Columns.indexOf(QStringLiteral("FPGJDJ")));
    const int rateAt = int(EnteredLines::Columns.indexOf(QStringLiteral("KL0000")));
    QByteArray data;
    for (const QVariantList &values : lines.rows) {
        data += no;
        for (const QVariant &x : values) {
            data += '\t';
            data += copyField(x);
        }
        data += '\t';
        data += priceOf.value(copyField(values.at(invoiceAt)) + '\t' + copyField(values.at(rateAt)));
        data += '\n';
    }
    return data;
}

const QByteArray CopyLinesSql =
    "COPY YK_YPRKMX (RKDH00," + EnteredLines::Columns.join(QLatin1Char(',')).toLatin1() + ",GJDJ00) FROM STDIN";

// The same note as the fastest plain SQL: in one transaction the head by INSERT under a
// number drawn as the program draws it, the purchase unit price looked up in one
// statement for the lines' distinct invoice prices and rates (through the function the
// line trigger would derive it with at every line left without it), then the lines by
// COPY carrying that price.
//
// The reference is the COPY on a session of the program's account on the server's own
// settings, opened as early as the program's main connection and warmed by the same
// rounds. The COPY on a session with the program's connection options (every statement
// planned for its values, no compiling), the reference before, is timed beside it.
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
    const PriceKeys prices = priceKeys(lines);
    const char *params[] = {prices.invoices.constData(), prices.rates.constData()};
    PGresult *found = checked(c,
                              PQexecParams(c,
                                           "SELECT YK_LINE_PURCHASE_PRICE(f, k) FROM unnest($1::numeric(14,4)[],"
                                           " $2::numeric(10,4)[]) WITH ORDINALITY AS t(f, k, n) ORDER BY n",
                                           2, nullptr, params, nullptr, nullptr, 0),
                              PGRES_TUPLES_OK);
    const QHash<QByteArray, QByteArray> priceOf = pricesFound(found, prices);
    PQclear(found);
    const QByteArray data = copyData(lines, no, priceOf);
    PQclear(checked(c, PQexec(c, CopyLinesSql.constData()), PGRES_COPY_IN));
    if (PQputCopyData(c, data.constData(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
        qFatal("bare COPY failed: %s", PQerrorMessage(c));
    PQclear(checked(c, PQgetResult(c), PGRES_COMMAND_OK));
    while (PGresult *rest = PQgetResult(c))
        PQclear(rest);
    PQclear(checked(c, PQexec(c, "COMMIT"), PGRES_COMMAND_OK));
    return QString::fromUtf8(no);
}

// The program's whole save by hand, in plain libpq, in two exchanges with the server. The
// first, pipelined: BEGIN, the purchase plans' question the program asks (the same
// statement and values), the head under a number drawn from the counter, the purchase
// prices of the lines' distinct invoice prices and rates. The second, one text once those
// are answered: the lines by COPY with the number and the prices, the commit's mark, the
// head and the lines read back by the program's own statements (prepared once on the
// session, as the program keeps their plans), COMMIT. Returns the number.
QString equalWorkSave(EqualWorkSession &session, const EnteredLines &lines, const QList<SqlStatement> &readsTemplate)
{
    PGconn *c = PgConnectionOf(session.db);
    const int drugAt = int(EnteredLines::Columns.indexOf(QStringLiteral("YPNM00")));
    QByteArray drugs = "{";
    for (const QVariantList &values : lines.rows)
        drugs += (drugs.size() > 1 ? "," : "") + values.at(drugAt).toString().toLatin1();
    drugs += '}';
    const PriceKeys prices = priceKeys(lines);
    if (!PQenterPipelineMode(c))
        qFatal("no pipeline: %s", PQerrorMessage(c));
    const char *planValues[] = {drugs.constData(), " "};
    const char *priceValues[] = {prices.invoices.constData(), prices.rates.constData()};
    const bool sent =
        PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        PQsendQueryParams(c, "SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES($1::integer[], $2) ORDER BY LINE", 2,
                          nullptr, planValues, nullptr, nullptr, 0) &&
        PQsendQueryParams(c,
                          "INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,JHRQ00,"
                          "JHSJ00) VALUES (SF_YK_GETLSH('YKRKDH'),24,1002,10101,'01','01',0,'0',"
                          "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS')) RETURNING RKDH00",
                          0, nullptr, nullptr, nullptr, nullptr, 0) &&
        PQsendQueryParams(c,
                          "SELECT YK_LINE_PURCHASE_PRICE(f, k) FROM unnest($1::numeric(14,4)[],"
                          " $2::numeric(10,4)[]) WITH ORDINALITY AS t(f, k, n) ORDER BY n",
                          2, nullptr, priceValues, nullptr, nullptr, 0) &&
        PQpipelineSync(c);
    if (!sent)
        qFatal("equal work not sent: %s", PQerrorMessage(c));
    const auto next = [c](ExecStatusType expected) {
        PGresult *r = checked(c, PQgetResult(c), expected);
        if (PQgetResult(c) != nullptr)
            qFatal("equal work: more than one answer");
        return r;
    };
    PQclear(next(PGRES_COMMAND_OK));
    PGresult *room = next(PGRES_TUPLES_OK);
    for (int i = 0; i < PQntuples(room); ++i)
        if (qstrcmp(PQgetvalue(room, i, 0), "t") != 0)
            qFatal("equal work: the plans leave line %d no room", i + 1);
    PQclear(room);
    PGresult *head = next(PGRES_TUPLES_OK);
    const QByteArray no = PQgetvalue(head, 0, 0);
    PQclear(head);
    PGresult *found = next(PGRES_TUPLES_OK);
    const QHash<QByteArray, QByteArray> priceOf = pricesFound(found, prices);
    PQclear(found);
    PGresult *sync = PQgetResult(c);
    if (PQresultStatus(sync) != PGRES_PIPELINE_SYNC)
        qFatal("equal work: no end of the first exchange");
    PQclear(sync);
    PQexitPipelineMode(c);

    const QByteArray data = copyData(lines, no, priceOf);
    const QList<SqlStatement> reads = [&] {
        QList<SqlStatement> r = readsTemplate;
        for (SqlStatement &s : r)
            s.params[0] = QString::fromUtf8(no);
        return r;
    }();
    QByteArray rest = CopyLinesSql + ";" +
                      QString::fromLatin1(MarkSql)
                          .arg(QString::fromUtf8(quoted(c, CommitMark::Draw())), QString::fromUtf8(quoted(c, no)))
                          .toUtf8();
    for (qsizetype i = 0; i < reads.size(); ++i) {
        QByteArrayList values;
        for (const QVariant &v : reads.at(i).params)
            values << quoted(c, v);
        rest += (i == 0 ? ";EXECUTE yk_equal_head(" : ";EXECUTE yk_equal_lines(") + values.join(',') + ')';
    }
    rest += ";COMMIT";
    if (!PQsendQuery(c, rest.constData()))
        qFatal("equal work not sent: %s", PQerrorMessage(c));
    int rows = 0;
    qint64 read = 0;
    bool committed = false;
    while (PGresult *r = PQgetResult(c)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_COPY_IN) {
            if (PQputCopyData(c, data.constData(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
                qFatal("equal work's COPY failed: %s", PQerrorMessage(c));
        } else if (status == PGRES_TUPLES_OK) {
            // read back: every value of every row
            rows += PQntuples(r);
            for (int row = 0; row < PQntuples(r); ++row)
                for (int col = 0; col < PQnfields(r); ++col)
                    read += PQgetisnull(r, row, col) ? 0 : qstrlen(PQgetvalue(r, row, col));
        } else if (status != PGRES_COMMAND_OK) {
            qFatal("equal work failed: %s", PQerrorMessage(c));
        } else if (qstrcmp(PQcmdStatus(r), "COMMIT") == 0) {
            committed = true;
        }
        PQclear(r);
    }
    if (!committed || rows != 1 + lines.rows.size() || read == 0)
        qFatal("equal work: not committed or not read back");
    return QString::fromUtf8(no);
}

// The verdicts of a size: the goal's (against the equal work) and those for information.
struct Ratios {
    double equal = 0;    // median of the rounds' program / equal work: the goal's
    double equalLow = 0; // the lowest and highest of those pairs
    double equalHigh = 0;
    double slowLine = 0;    // the same pairs with 5 ms for every wait of each side
    double copy = 0;        // against the COPY on the server's own settings, the reference before
    double copyOptions = 0; // against the COPY on the program's connection options, the one before that
    double multiRow = 0;    // against the bare multi-row INSERT, the first
};

// Every server process of the bench's database (the program's second connection among
// them, whenever it was opened) kept on the CPU of the processes compared.
void placeEveryServerProcess(QSqlDatabase &bare)
{
    QSqlQuery q(bare);
    if (!q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
                               " AND backend_type = 'client backend'")))
        return;
    while (q.next())
        bench::PlaceServer(q.value(0).toLongLong());
}

// What one save of a side sent the server and waited for, counted from the wire.
template <typename Save> WireCount traced(const QSqlDatabase &session, Save save)
{
    WireTrace trace;
    trace.attach(PgConnectionOf(session));
    save();
    return trace.count();
}

struct Sessions {
    QSqlDatabase &bare;
    QSqlDatabase &copy;
    QSqlDatabase &copyOptions;
    EqualWorkSession &equal;
};

Ratios timeSize(TimedEntry &screen, SavePrompter &prompter, const QStringList &supplier, Sessions &sessions, int count,
                int runs, int &serial, const char *mode)
{
    QList<double> checks, saved, reloaded, whole, inserted, copied, copiedOptions, entered, equal;
    const qint64 mainPid = bench::ServerPid(His().database()), barePid = bench::ServerPid(sessions.bare),
                 copyPid = bench::ServerPid(sessions.copy), equalPid = bench::ServerPid(sessions.equal.db);
    const qint64 mainFaults = bench::PageFaults(mainPid), bareFaults = bench::PageFaults(barePid),
                 copyFaults = bench::PageFaults(copyPid), equalFaults = bench::PageFaults(equalPid);
    const QList<SqlStatement> reads = screen.readsOf(QStringLiteral(" "));
    WireCount programWire, equalWire, copyWire;
    std::printf("\n%d lines, %s, ms\n%-4s %8s %8s %8s %8s %10s %10s %12s %10s %10s\n", count, mode, "run", "checks",
                "save", "reload", "whole", "equal work", "bare COPY", "COPY options", "multi-row", "(entered)");
    // An untimed first round for every side: the sessions warmed by the same work, and each
    // side's exchanges with the server counted from the wire.
    for (int run = -1; run < runs; ++run, ++serial) {
        const EnteredLines lines = pickLines(100 + serial, count);
        const QString bareNo = QStringLiteral("B%1").arg(serial, 11, 10, QLatin1Char('0'));
        auto save = [&] {
            QElapsedTimer t;
            t.start();
            enterNote(screen, supplier, lines);
            entered << ms(t);
            SaveParts parts;
            if (run < 0)
                programWire = traced(His().database(), [&] { parts = pressSave(screen, prompter, count); });
            else
                parts = pressSave(screen, prompter, count);
            checks << parts.checks;
            saved << parts.save;
            reloaded << parts.reload;
            whole << parts.whole;
        };
        auto plain = [&] {
            QElapsedTimer t;
            t.start();
            bareSave(sessions.bare, lines, bareNo);
            inserted << ms(t);
        };
        auto byHand = [&] {
            if (run < 0) {
                equalWire = traced(sessions.equal.db, [&] { equalWorkSave(sessions.equal, lines, reads); });
                equal << 0;
                return;
            }
            QElapsedTimer t;
            t.start();
            equalWorkSave(sessions.equal, lines, reads);
            equal << ms(t);
        };
        // the two COPYs take turns to go first
        auto copy = [&] {
            for (const bool own : {run % 2 == 0, run % 2 != 0}) {
                QSqlDatabase &session = own ? sessions.copy : sessions.copyOptions;
                QElapsedTimer t;
                t.start();
                QString no;
                if (run < 0 && own)
                    copyWire = traced(session, [&] { no = copySave(session, lines); });
                else
                    no = copySave(session, lines);
                (own ? copied : copiedOptions) << ms(t);
                // untimed: the price copied in is the one the line trigger derives
                QSqlQuery unlike(session);
                unlike.prepare(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ? AND GJDJ00 IS DISTINCT"
                                              " FROM YK_LINE_PURCHASE_PRICE(FPGJDJ, KL0000)::numeric(14,4)"));
                unlike.addBindValue(no);
                if (!unlike.exec() || !unlike.next() || unlike.value(0).toInt() != 0)
                    qFatal("the COPY's prices are not the line trigger's");
            }
        };
        for (const Side side : Orders.at(qMax(run, 0) % Orders.size()))
            side == Program ? save() : side == Copies ? copy() : side == MultiRow ? plain() : byHand();
        if (run < 0) {
            for (QList<double> *l :
                 {&checks, &saved, &reloaded, &whole, &inserted, &copied, &copiedOptions, &entered, &equal})
                l->removeLast();
            placeEveryServerProcess(sessions.bare);
            continue;
        }
        std::printf("%-4d %8.1f %8.1f %8.1f %8.1f %10.1f %10.1f %12.1f %10.1f %10.1f\n", run + 1, checks.last(),
                    saved.last(), reloaded.last(), whole.last(), equal.last(), copied.last(), copiedOptions.last(),
                    inserted.last(), entered.last());
    }
    std::printf("%d lines, %s, min/median/max of %d, ms: from 保存 to the saved note %s (checks %s, save %s,"
                " reload %s); equal work %s; bare COPY %s, on the program's options %s, bare multi-row INSERT %s"
                " (the note begun and its lines typed in, before 保存: %s)\n",
                count, mode, runs, qPrintable(spread(whole)), qPrintable(spread(checks)), qPrintable(spread(saved)),
                qPrintable(spread(reloaded)), qPrintable(spread(equal)), qPrintable(spread(copied)),
                qPrintable(spread(copiedOptions)), qPrintable(spread(inserted)), qPrintable(spread(entered)));
    if (mainFaults >= 0 && bareFaults >= 0 && copyFaults >= 0 && equalFaults >= 0)
        std::printf("%d lines, page faults of the server processes over the runs: program %lld, equal work %lld,"
                    " COPY %lld, multi-row %lld\n",
                    count, bench::PageFaults(mainPid) - mainFaults, bench::PageFaults(equalPid) - equalFaults,
                    bench::PageFaults(copyPid) - copyFaults, bench::PageFaults(barePid) - bareFaults);
    std::printf("%d lines, exchanges with the server of one save (the waits for an answer, a COPY's go-ahead"
                " among them; statements): program %d (%d; %d), equal work %d (%d; %d), bare COPY %d (%d; %d)\n",
                count, programWire.roundTrips, programWire.waits(), programWire.statements, equalWire.roundTrips,
                equalWire.waits(), equalWire.statements, copyWire.roundTrips, copyWire.waits(), copyWire.statements);
    QList<double> pairs, slowPairs;
    for (qsizetype i = 0; i < whole.size() && i < equal.size(); ++i) {
        pairs << whole.at(i) / equal.at(i);
        slowPairs << (whole.at(i) + SlowLineMs * programWire.waits()) / (equal.at(i) + SlowLineMs * equalWire.waits());
    }
    std::sort(pairs.begin(), pairs.end());
    const double wh = median(whole), in = median(inserted), co = median(copied), cop = median(copiedOptions);
    Ratios r;
    r.equal = median(pairs);
    r.equalLow = pairs.isEmpty() ? 0 : pairs.first();
    r.equalHigh = pairs.isEmpty() ? 0 : pairs.last();
    r.slowLine = median(slowPairs);
    r.copy = co > 0 ? wh / co : 0.0;
    r.copyOptions = cop > 0 ? wh / cop : 0.0;
    r.multiRow = in > 0 ? wh / in : 0.0;
    std::printf("%d lines, %s: ratio %.2f against equal work (goal <= %.1f; median of the rounds' pairs, %.2f-%.2f);"
                " at %.0f ms a wait %.2f (%d waits against %d), load %s\n",
                count, mode, r.equal, Goal, r.equalLow, r.equalHigh, SlowLineMs, r.slowLine, programWire.waits(),
                equalWire.waits(), qPrintable(bench::LoadAverage()));
    std::printf("%d lines, %s: for information, %.2f against the bare COPY on the server's settings (the save alone"
                " %.2f, the checks %.2f, the reload %.2f), %.2f against it on the program's options, %.2f against the"
                " bare multi-row INSERT\n",
                count, mode, r.copy, co > 0 ? median(saved) / co : 0.0, co > 0 ? median(checks) / co : 0.0,
                co > 0 ? median(reloaded) / co : 0.0, r.copyOptions, r.multiRow);
    return r;
}

// What a store whose notes hold hundreds of lines has: no limit to a note's lines, and an
// audited purchase plan of its drugs, so that the plans let the notes in.
void prepareReceipts(TestDb &db)
{
    db.admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00='YK_RCKTJDSFKZSRHS'"));
    db.admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00)"
                            " VALUES ('YK_RCKTJDSFKZSRHS','N','0','999')"));
    db.admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH,YKBMBH,CZYBH0,GHDWNM,JHBZRQ,JHBZSJ,SFQR00,QRRBH0,QRRQ00,"
                            "QRSJ00) VALUES ('JBENCH',24,1002,0,'20240101','08:00:00','Y',1002,'20240101',"
                            "'08:00:00')"));
    db.admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH,YPNM00,YPMC00,YPGG00,CGDW00,ZHL000,JHCGSL)"
                            " SELECT 'JBENCH',YPNM00,YPMC00,YPGG00,KCDW00,K2J000,1000000 FROM BM_YD0000"
                            " WHERE YPNM00>1000"));
    // audited long before the receipts come in: vacuumed, as the rest of the store is. A
    // vacuum takes no page for visible to all while a commit it follows is not yet on disk
    // (the test cluster does not wait for it) or a transaction older than the plan is open,
    // and every look-up of such a page's lines then visits it: vacuumed again until it takes them.
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPCGJH"));
    for (int attempt = 0; attempt < 50; ++attempt) {
        db.admin(QStringLiteral("VACUUM ANALYZE YK_CGJHMX"));
        if (db.adminValue(QStringLiteral("SELECT relallvisible >= relpages FROM pg_class"
                                         " WHERE oid = 'yk_cgjhmx'::regclass"))
                .toBool())
            break;
        QThread::msleep(100);
    }
}

// The supplier as its look-up hands it over (its row of VW_YK_GHDWXZ in look-up order).
QStringList supplierChosen(int supplier)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWMC,GHDWNM,GHDWBH,PYSM00,WBSM00,SFKLYX,SWDJH0"
                                            " FROM VW_YK_GHDWXZ WHERE GHDWNM=?"),
                             {supplier});
    QStringList values;
    if (q.next())
        for (int i = 0; i < 7; ++i)
            values << q.value(i).toString().trimmed();
    if (values.isEmpty())
        qFatal("no supplier %d", supplier);
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    prepareReceipts(db);
    // The equal work's and the COPY's sessions are opened as early as the program's main
    // connection, with its account: on the server's own settings, and (the reference
    // before the last) with the program's options.
    const auto ownSettings = [](const QString &name) {
        QSqlDatabase session = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const QSqlDatabase main = His().database();
        session.setHostName(main.hostName());
        session.setPort(main.port());
        session.setDatabaseName(main.databaseName());
        session.setUserName(main.userName());
        session.setPassword(main.password());
        if (!session.open())
            qFatal("cannot connect for %s: %s", qPrintable(name), qPrintable(session.lastError().text()));
        return session;
    };
    EqualWorkSession equal{ownSettings(QStringLiteral("equal work"))};
    QSqlDatabase copySession = ownSettings(QStringLiteral("copy"));
    QSqlDatabase copyOptions = db.openWorkstation(QStringLiteral("copy options"));
    SessionBadgeNo = QStringLiteral("kg01");
    HospitalId = QStringLiteral("770001");
    ParamCache = new Tparameter(SystemCode);
    LoadSystemParams();
    SavePrompter prompter;
    SetPrompter(&prompter);
    TimedEntry screen;
    screen.show();
    QApplication::processEvents();
    const QStringList supplier = supplierChosen(10101);
    equal.prepare(screen.readsOf(QStringLiteral(" ")));
    QSqlDatabase bare = openBare(db);
    // Every server process of either side is placed alike (again after each untimed round,
    // for a connection the program opens as it works).
    placeEveryServerProcess(bare);
    Sessions sessions{bare, copySession, copyOptions, equal};
    int serial = 0;
    QStringList ratios, oldRatios;
    for (const bench::Load mode : bench::LoadModes()) {
        // as many busy processes as the sides' server processes: the program's, the equal
        // work's, the COPY's, the COPY's on the program's options, the multi-row INSERT's,
        // and one for the administrator's
        const bench::BusyLoad load(mode, 6);
        const QString described = load.describe();
        bench::printLoad("before");
        for (const auto &size : Sizes) {
            // YK_BENCH_LINES ("200", or "200,1000") times those sizes alone.
            if (!bench::SizeAsked("YK_BENCH_LINES", size.lines))
                continue;
            const Ratios r =
                timeSize(screen, prompter, supplier, sessions, size.lines, size.runs, serial, qPrintable(described));
            ratios << QStringLiteral("%1 lines %2 %3 (%4-%5; at %6 ms a wait %7) (load %8)")
                          .arg(size.lines)
                          .arg(described)
                          .arg(r.equal, 0, 'f', 2)
                          .arg(r.equalLow, 0, 'f', 2)
                          .arg(r.equalHigh, 0, 'f', 2)
                          .arg(SlowLineMs, 0, 'f', 0)
                          .arg(r.slowLine, 0, 'f', 2)
                          .arg(bench::LoadAverage());
            oldRatios << QStringLiteral("%1 lines %2 %3 / %4 / %5")
                             .arg(size.lines)
                             .arg(described)
                             .arg(r.copy, 0, 'f', 2)
                             .arg(r.copyOptions, 0, 'f', 2)
                             .arg(r.multiRow, 0, 'f', 2);
        }
        bench::printLoad("after");
    }
    std::printf("ratios for information (from 保存 to the saved note / bare COPY on the server's settings / on the"
                " program's options / bare multi-row INSERT, the references before): %s\n",
                qPrintable(oldRatios.join(QStringLiteral(", "))));
    std::printf("ratios (from 保存 to the saved note / the same work by hand, median of the rounds' pairs and their"
                " range, goal <= %.1f): %s\n",
                Goal, qPrintable(ratios.join(QStringLiteral(", "))));
    screen.EditMode = 0;
    SetPrompter(nullptr);
    return 0;
}
