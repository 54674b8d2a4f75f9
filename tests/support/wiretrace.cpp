/*
 * Turns libpq's text trace of the attached connections into counts of statements and round trips.
 * The connections write to one in-memory stream that is not reset, so each count is worked out
 * afresh from its start. Counting first joins the trace's lines into messages, then walks them in
 * order, remembering the text behind each prepared name and the latest Bind.
 */
#include "wiretrace.h"

#include "foundation/db.h"
#include <QHash>
#include <QRegularExpression>

#include <QSqlDriver>
#include <QVariant>
#include <cstdlib>
#include <libpq-fe.h>

PGconn *ConnectionOf(const QSqlDatabase &db)
{
    return PgConnectionOf(db);
}

namespace {

// The quoted strings of a traced message, in order; a quoted string ends at a quote
// followed by a blank or the end (the trace does not escape quotes inside).
QStringList quotedParts(const QString &rest)
{
    // Callers pick parts by position, so empty strings are kept: "" "SELECT 1" gives an empty
    // part, then SELECT 1. In "SELECT "a".b" no inner quote is followed by a blank, so both stay
    // in the text.
    QStringList parts;
    qsizetype i = rest.indexOf(QLatin1Char('"'));
    while (i >= 0) {
        qsizetype end = i + 1;
        for (;;) {
            end = rest.indexOf(QLatin1Char('"'), end);
            if (end < 0 || end + 1 >= rest.size() || rest.at(end + 1) == QLatin1Char(' '))
                break;
            ++end;
        }
        if (end < 0)
            break;
        parts << rest.mid(i + 1, end - i - 1);
        i = rest.indexOf(QLatin1Char('"'), end + 1);
    }
    return parts;
}

// The statements of a simple-protocol text: it may hold several, separated by ";".
QStringList simpleStatements(const QString &text)
{
    QStringList out;
    QString current;
    QChar quote;
    // A semicolon inside quotes does not split: BEGIN; SELECT 'a;b' gives two statements. A
    // doubled quote closes and reopens at once.
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool isTransactionWord(const QString &text)
{
    return text == QLatin1String("BEGIN") || text == QLatin1String("COMMIT") || text == QLatin1String("ROLLBACK");
}

} // namespace

WireTrace::WireTrace()
{
    m_file = open_memstream(&m_buffer, &m_size);
}

WireTrace::~WireTrace()
{
    // libpq still holds the stream, so tracing stops before it is closed; a connection must be
    // detached before PQfinish frees it. The buffer from open_memstream is ours to free, after
    // fclose.
    for (PGconn *c : std::as_const(m_conns))
        PQuntrace(c);
    std::fclose(m_file);
    std::free(m_buffer);
}

void WireTrace::attach(PGconn *c)
{
    if (!c || m_conns.contains(c))
        return;
    PQtrace(c, m_file);
    // Must follow PQtrace, which resets the flags. Without timestamps a message starts with F or
    // B, as the pattern in count() expects.
    PQsetTraceFlags(c, PQTRACE_SUPPRESS_TIMESTAMPS);
    m_conns << c;
}

void WireTrace::detach(PGconn *c)
{
    if (m_conns.removeAll(c) > 0)
        PQuntrace(c);
}

WireCount WireTrace::count()
{
    // open_memstream brings the buffer pointer and size up to date only on a flush or close.
    std::fflush(m_file);
    // A message's text may hold line breaks: a line that starts no message continues the one before.
    static const QRegularExpression start(QStringLiteral("^[FB]\t\\d+\t"));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(m_buffer, qsizetype(m_size)).split(QLatin1Char('\n'))) {
        if (start.match(line).hasMatch() || lines.isEmpty())
            lines << line;
        else
            lines.last() += QLatin1Char('\n') + line;
    }
    WireCount n;
    QHash<QString, QString> statements; // prepared name -> text; "" is the unnamed one
    QString bound;
    QStringList exchange; // statements of the exchange being sent
    bool sent = false;    // anything sent under the trace yet
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 3)
            continue;
        const QString &type = f.at(2);
        const QString rest = f.mid(3).join(QLatin1Char('\t'));
        if (f.at(0) == QLatin1String("B")) {
            if (sent && type == QLatin1String("ReadyForQuery"))
                ++n.roundTrips;
            if (sent && type == QLatin1String("CopyInResponse"))
                ++n.copyStarts;
            continue;
        }
        sent = true;
        if (type == QLatin1String("Parse")) {
            const QStringList p = quotedParts(rest);
            statements.insert(p.value(0), p.value(1));
            n.parses << p.value(1);
        } else if (type == QLatin1String("Bind")) {
            // Bind names the portal first and the statement second. A statement prepared before
            // tracing began is not in the map and counts with an empty text.
            bound = statements.value(quotedParts(rest).value(1));
        } else if (type == QLatin1String("Execute")) {
            ++n.statements;
            n.texts << bound;
            exchange << bound;
        } else if (type == QLatin1String("Query")) {
            const QStringList texts = simpleStatements(quotedParts(rest).value(0));
            n.statements += int(texts.size());
            n.texts << texts;
        }
        // Must run before the list is cleared below. A COMMIT executed alone before Sync counts;
        // one sharing its exchange with another statement does not, nor does one sent as a simple
        // Query.
        if (type == QLatin1String("Sync") && exchange.size() == 1 && isTransactionWord(exchange.first()))
            ++n.unwaited;
        if (type == QLatin1String("Sync") || type == QLatin1String("Query"))
            exchange.clear();
    }
    return n;
}
