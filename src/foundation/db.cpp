#include "foundation/db.h"

#include "foundation/session.h"

#include "foundation/pgresultset.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>
#include <libpq-fe.h>
#include <optional>
#include <utility>

ServerAddress ServerAddress::parse(const QString &serverName)
{
    ServerAddress a;
    QString rest = serverName.trimmed();
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        a.database = rest.left(at);
        rest = rest.mid(at + 1);
    } else {
        a.database = QStringLiteral("yk");
    }
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        if (ok) {
            a.port = port;
            rest = rest.left(colon);
        }
    }
    a.host = rest.isEmpty() ? QStringLiteral("localhost") : rest;
    return a;
}

QSqlDatabase OpenConnection(const QString &connectionName, const QString &serverName, const QString &user,
                            const QString &password)
{
    {
        QSqlDatabase old = QSqlDatabase::database(connectionName, false);
        if (old.isValid())
            old.close();
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    const ServerAddress a = ServerAddress::parse(serverName);
    db.setDatabaseName(a.database);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setUserName(user);
    db.setPassword(password);
    // Every statement is planned for the values it is run with: a kept statement's
    // generic plan once took a class filter "LIKE ?" for matching almost nothing and ran
    // for minutes. No just-in-time compiling: the store's queries read thousands of rows,
    // not millions, and compiling cost them more than it saved.
    db.setConnectOptions(QStringLiteral("application_name=yk_client;connect_timeout=10;"
                                        "options='-c plan_cache_mode=force_custom_plan -c jit=off'"));
    if (!db.open()) {
        const QString msg = db.lastError().databaseText().trimmed();
        throw DbError(msg.isEmpty() ? db.lastError().text() : msg);
    }
    return db;
}

// A value too large for its column (SQLSTATE 22003 numeric, 22001 text) in the system's
// words, naming the column where the server names it; empty for any other state.
static QString ValueTooLargeText(const QByteArray &sqlState, const QString &column)
{
    const QString field = column.toUpper();
    if (sqlState == "22003")
        return (field.isEmpty() ? QStringLiteral("数值") : field) + QStringLiteral("超过有效范围!");
    if (sqlState == "22001")
        return (field.isEmpty() ? QStringLiteral("输入内容") : field) + QStringLiteral("超过有效长度!");
    return QString();
}

// The server's primary message, as the screens show it: without the severity
// prefix and the CONTEXT/DETAIL lines PostgreSQL appends.
static QString errorText(const QSqlError &e)
{
    if (e.nativeErrorCode() == QLatin1String("40P01") || e.nativeErrorCode() == QLatin1String("40001"))
        return QStringLiteral("数据正被其他用户修改，请稍后重试！");
    const QString tooLarge = ValueTooLargeText(e.nativeErrorCode().toLatin1(), QString());
    if (!tooLarge.isEmpty())
        return tooLarge;
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        return e.text().trimmed();
    const qsizetype nl = t.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        t = t.left(nl);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    t.remove(severity);
    return t.trimmed();
}

void BindAll(QSqlQuery &q, const QVariantList &params)
{
    for (const QVariant &v : params) {
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            q.addBindValue(QVariant(QMetaType(QMetaType::QString)));
        else
            q.addBindValue(v);
    }
}

PGconn *PgConnectionOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver hands out its PGconn* under libpq's struct name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

namespace {

const char *const OpenStatement = "SAVEPOINT yk_stmt";
const char *const ReleaseStatement = "RELEASE SAVEPOINT yk_stmt";
const char *const UndoStatement = "ROLLBACK TO SAVEPOINT yk_stmt; RELEASE SAVEPOINT yk_stmt";
// True when the transaction opened for a statement holds no write of it.
const char *const NothingWrittenQuery = "SELECT txid_current_if_assigned() IS NULL";

// Two workstations that wanted the same rows: the user is told in the system's words
// and may simply try again; the server's English would only alarm.
const QString ContentionText = QStringLiteral("数据正被其他用户修改，请稍后重试！");

bool isContention(const QByteArray &state)
{
    return state == "40P01" || state == "40001";
}

// The primary message of a failed result, or of the connection when there is none.
QString primaryMessage(PGconn *c, const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (state && isContention(QByteArray(state)))
        return ContentionText;
    if (state) {
        const char *column = PQresultErrorField(r, PG_DIAG_COLUMN_NAME);
        const QString tooLarge = ValueTooLargeText(QByteArray(state), QString::fromUtf8(column ? column : ""));
        if (!tooLarge.isEmpty())
            return tooLarge;
    }
    const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString t = QString::fromUtf8(primary ? primary : PQerrorMessage(c)).trimmed();
    const qsizetype nl = t.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        t = t.left(nl);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    return t.remove(severity).trimmed();
}

bool succeeded(const PGresult *r)
{
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

QByteArray sqlState(const PGresult *r)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QByteArray(state) : QByteArray();
}

// The streamed read each connection is busy with, if any.
QHash<PGconn *, RowStream *> &openStreams()
{
    static QHash<PGconn *, RowStream *> streams;
    return streams;
}

// Collects what an earlier exchange left unread (a commit or rollback sent without
// waiting, the rest of a streamed read), so that the connection is idle for whoever
// uses it next.
void settle(PGconn *c)
{
    if (RowStream *stream = openStreams().value(c))
        stream->drain();
    while (PGresult *r = PQgetResult(c))
        PQclear(r);
}

// Sends a command whose outcome nobody waits for; the next use of the connection collects it.
void sendWithoutWaiting(PGconn *c, const char *sql)
{
    PQsendQueryParams(c, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

void command(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const bool ok = succeeded(r);
    const QString msg = ok ? QString() : primaryMessage(c, r);
    PQclear(r);
    if (!ok)
        throw DbError(msg);
}

// "?" placeholders become $1, $2, ... outside quoted texts, as the Qt driver numbers them.
QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            quote = ch;
        }
        out += ch;
    }
    return out.toUtf8();
}

// The bound values as the statement's text parameters, written as the Qt driver writes
// them; an empty text, an invalid date and a null value are NULL.
class BoundValues
{
public:
    explicit BoundValues(const QVariantList &params)
    {
        for (const QVariant &v : params) {
            bool binary = false;
            const std::optional<QByteArray> text = textOf(v, binary);
            m_data << text.value_or(QByteArray());
            m_null << !text.has_value();
            m_lengths << int(m_data.last().size());
            m_formats << (binary ? 1 : 0);
        }
        for (qsizetype i = 0; i < m_data.size(); ++i)
            m_values << (m_null.at(i) ? nullptr : m_data.at(i).constData());
    }
    int count() const { return int(m_values.size()); }
    const char *const *values() const { return m_values.constData(); }
    const int *lengths() const { return m_lengths.constData(); }
    const int *formats() const { return m_formats.constData(); }

private:
    static std::optional<QByteArray> textOf(const QVariant &v, bool &binary)
    {
        if (v.isNull())
            return std::nullopt;
        switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString().isEmpty() ? std::nullopt : std::optional(v.toString().toUtf8());
        case QMetaType::Bool:
            return QByteArray(v.toBool() ? "true" : "false");
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isnan(d))
                return QByteArray("NaN");
            if (std::isinf(d))
                return QByteArray(d < 0 ? "-Infinity" : "Infinity");
            return v.toString().toUtf8();
        }
        case QMetaType::QDate:
            return v.toDate().isValid() ? std::optional(v.toDate().toString(Qt::ISODate).toUtf8()) : std::nullopt;
        case QMetaType::QTime:
            return v.toTime().isValid() ? std::optional(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8())
                                        : std::nullopt;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return std::nullopt;
            return dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toUtf8();
        }
        case QMetaType::QByteArray:
            binary = true;
            return v.toByteArray().isNull() ? std::nullopt : std::optional(v.toByteArray());
        default:
            return v.toString().toUtf8();
        }
    }

    QList<QByteArray> m_data;
    QList<bool> m_null;
    QList<const char *> m_values;
    QList<int> m_lengths;
    QList<int> m_formats;
};

// The statements the runner has prepared on one server connection. A text is prepared
// the second time it runs (a text run once costs no more than before) and kept for the
// life of the connection; the least recently used ones go when there are too many.
class PreparedStatements : public QObject
{
public:
    struct Use {
        QByteArray name; // empty: run unnamed
        bool parse = false;
    };

    static PreparedStatements &of(QSqlDriver *driver, PGconn *c)
    {
        for (QObject *child : driver->children())
            if (auto *p = dynamic_cast<PreparedStatements *>(child)) {
                // A reopened connection is a new server session without them.
                if (p->m_conn != c || p->m_backend != PQbackendPID(c))
                    p->reset(c);
                return *p;
            }
        auto *p = new PreparedStatements(driver);
        p->reset(c);
        return *p;
    }

    Use use(const QString &sql)
    {
        const auto found = m_prepared.find(sql);
        if (found != m_prepared.end()) {
            found->used = ++m_clock;
            return {found->name, false};
        }
        if (!m_seen.contains(sql)) {
            if (m_seen.size() >= SeenLimit)
                m_seen.clear();
            m_seen.insert(sql);
            return {};
        }
        if (m_prepared.size() >= Limit)
            evictOldest();
        const QByteArray name = "yk_" + QByteArray::number(++m_next);
        m_prepared.insert(sql, {name, ++m_clock});
        return {name, true};
    }

    void forget(const QString &sql)
    {
        const auto found = m_prepared.find(sql);
        if (found != m_prepared.end()) {
            m_evicted << found->name;
            m_prepared.erase(found);
        }
    }

    // Deallocates what was dropped from the cache; only outside a transaction, where a
    // statement the server no longer knows cannot abort anybody's work.
    void deallocateEvicted(PGconn *c)
    {
        for (const QByteArray &name : std::exchange(m_evicted, {}))
            PQclear(PQexec(c, ("DEALLOCATE " + name).constData()));
    }

private:
    static constexpr int Limit = 256;
    static constexpr int SeenLimit = 4096;
    struct Entry {
        QByteArray name;
        quint64 used = 0;
    };

    explicit PreparedStatements(QObject *driver) : QObject(driver) {}

    void reset(PGconn *c)
    {
        m_conn = c;
        m_backend = PQbackendPID(c);
        m_prepared.clear();
        m_seen.clear();
        m_evicted.clear();
    }

    void evictOldest()
    {
        auto oldest = m_prepared.begin();
        for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_evicted << oldest->name;
        m_prepared.erase(oldest);
    }

    PGconn *m_conn = nullptr;
    int m_backend = 0;
    QHash<QString, Entry> m_prepared;
    QSet<QString> m_seen;
    QList<QByteArray> m_evicted;
    quint64 m_clock = 0;
    int m_next = 0;
};

// The results of one statement sent between its opening and closing commands.
struct Exchange {
    PGresult *open = nullptr;
    PGresult *parse = nullptr;
    PGresult *statement = nullptr;
    PGresult *close = nullptr;
    bool failed = false;
    QString failure;
    QByteArray state;
    bool opened = false;
    ~Exchange()
    {
        for (PGresult *r : {open, parse, statement, close})
            PQclear(r);
    }
};

// The result of the next command of a pipeline (the commands each end with a null).
PGresult *nextResult(PGconn *c)
{
    PGresult *r = PQgetResult(c);
    if (r)
        while (PGresult *extra = PQgetResult(c))
            PQclear(extra);
    return r;
}

void finishPipeline(PGconn *c)
{
    for (int guard = 0; guard < 16; ++guard) {
        PGresult *r = PQgetResult(c);
        const bool sync = r && PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync || PQstatus(c) != CONNECTION_OK)
            break;
    }
    PQexitPipelineMode(c);
}

// Sends the opening command (a savepoint inside a transaction, else BEGIN), the
// statement and its closing command (the savepoint's release, else the check whether
// it wrote) as one pipeline: one round trip to the server.
void runPipelined(PGconn *c, const QByteArray &sql, const PreparedStatements::Use &use, const BoundValues &values,
                  bool inTransaction, Exchange &x)
{
    if (!PQenterPipelineMode(c))
        throw DbError(primaryMessage(c, nullptr));
    const bool sent =
        PQsendQueryParams(c, inTransaction ? OpenStatement : "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        (!use.parse || PQsendPrepare(c, use.name.constData(), sql.constData(), 0, nullptr)) &&
        (use.name.isEmpty() ? PQsendQueryParams(c, sql.constData(), values.count(), nullptr, values.values(),
                                                values.lengths(), values.formats(), 0)
                            : PQsendQueryPrepared(c, use.name.constData(), values.count(), values.values(),
                                                  values.lengths(), values.formats(), 0)) &&
        PQsendQueryParams(c, inTransaction ? ReleaseStatement : NothingWrittenQuery, 0, nullptr, nullptr, nullptr,
                          nullptr, 0) &&
        PQpipelineSync(c);
    if (!sent) {
        const QString msg = primaryMessage(c, nullptr);
        PQexitPipelineMode(c);
        throw DbError(msg);
    }
    x.open = nextResult(c);
    x.opened = succeeded(x.open);
    if (use.parse)
        x.parse = nextResult(c);
    x.statement = nextResult(c);
    x.close = nextResult(c);
    finishPipeline(c);
    for (PGresult *r : {x.open, use.parse ? x.parse : x.open, x.statement, x.close}) {
        if (succeeded(r))
            continue;
        x.failed = true;
        x.failure = primaryMessage(c, r);
        if (x.failure.isEmpty())
            x.failure = QString::fromUtf8(PQresStatus(r ? PQresultStatus(r) : PGRES_FATAL_ERROR));
        x.state = sqlState(r);
        break;
    }
}

// A column of a written table and the bound value the statement assigns to it.
struct AssignedValue {
    QString table;
    QString column;
    int parameter = 0; // index into the bound values
};

// Calls visit(position, character, depth) for every character of sql from `from` on that
// stands outside quoted texts, depth counting the parentheses open before it; stops
// where visit returns false.
template <typename Visit> void scanStatement(const QString &sql, qsizetype from, Visit visit)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        if (ch == QLatin1Char(')'))
            --depth;
        if (!visit(i, ch, depth))
            return;
        if (ch == QLatin1Char('('))
            ++depth;
    }
}

// The spans of a list between its commas, outside quotes and parentheses.
QList<std::pair<qsizetype, qsizetype>> topLevelItems(const QString &sql, qsizetype from, qsizetype to)
{
    QList<std::pair<qsizetype, qsizetype>> items;
    qsizetype start = from;
    scanStatement(sql, from, [&](qsizetype i, QChar ch, int depth) {
        if (i >= to)
            return false;
        if (ch == QLatin1Char(',') && depth == 0) {
            items.append({start, i});
            start = i + 1;
        }
        return true;
    });
    items.append({start, to});
    return items;
}

// The position of the parenthesis closing the one at open, or -1.
qsizetype closingParenthesis(const QString &sql, qsizetype open)
{
    qsizetype found = -1;
    scanStatement(sql, open, [&](qsizetype i, QChar ch, int depth) {
        if (ch == QLatin1Char(')') && depth == 0)
            found = i;
        return found < 0;
    });
    return found;
}

// Which bound value each column of a plain INSERT ... VALUES or UPDATE ... SET takes,
// where the statement writes it from a lone placeholder. Other statements name none.
QList<AssignedValue> assignedValues(const QString &sql)
{
    QList<qsizetype> marks; // positions of the placeholders, in the order they are bound
    scanStatement(sql, 0, [&marks](qsizetype i, QChar ch, int) {
        if (ch == QLatin1Char('?'))
            marks << i;
        return true;
    });
    const auto parameterAt = [&marks, &sql](std::pair<qsizetype, qsizetype> item) {
        const QString text = sql.mid(item.first, item.second - item.first).trimmed();
        const qsizetype at = sql.indexOf(QLatin1Char('?'), item.first);
        return text == QLatin1String("?") ? int(marks.indexOf(at)) : -1;
    };
    QList<AssignedValue> found;
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+([a-z_][\\w.]*)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+([a-z_][\\w.]*)(?:\\s+(?:as\\s+)?(?!set\\b)\\w+)?\\s+set\\s"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = closingParenthesis(sql, open);
        static const QRegularExpression values(QStringLiteral("^\\s*values\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch v = close < 0 ? QRegularExpressionMatch() : values.match(sql.mid(close + 1));
        if (!v.hasMatch())
            return found;
        const qsizetype valuesOpen = close + v.capturedEnd();
        const qsizetype valuesClose = closingParenthesis(sql, valuesOpen);
        if (valuesClose < 0)
            return found;
        const auto columns = topLevelItems(sql, open + 1, close);
        const auto items = topLevelItems(sql, valuesOpen + 1, valuesClose);
        for (qsizetype i = 0; i < columns.size() && i < items.size(); ++i) {
            const int parameter = parameterAt(items.at(i));
            if (parameter >= 0)
                found.append({m.captured(1),
                              sql.mid(columns.at(i).first, columns.at(i).second - columns.at(i).first).trimmed(),
                              parameter});
        }
    } else if (const QRegularExpressionMatch u = update.match(sql); u.hasMatch()) {
        static const QRegularExpression where(QStringLiteral("\\swhere\\s"), QRegularExpression::CaseInsensitiveOption);
        const qsizetype whereAt = sql.indexOf(where, u.capturedEnd());
        static const QRegularExpression assignment(QStringLiteral("^\\s*(?:\\w+\\.)?(\\w+)\\s*=\\s*\\?\\s*$"));
        for (const auto &item : topLevelItems(sql, u.capturedEnd(), whereAt < 0 ? sql.size() : whereAt)) {
            const QRegularExpressionMatch a = assignment.match(sql.mid(item.first, item.second - item.first));
            if (a.hasMatch())
                found.append(
                    {u.captured(1), a.captured(1), int(marks.indexOf(sql.indexOf(QLatin1Char('?'), item.first)))});
        }
    }
    return found;
}

// The first column whose bound value does not fit it, found by casting each value to
// its column's declared type on the server (inside a savepoint in a transaction, so
// the probe leaves the transaction as it was). Empty when none can be named.
QString columnTooSmall(PGconn *c, const QString &sql, const BoundValues &values, bool inTransaction)
{
    settle(c);
    for (const AssignedValue &a : assignedValues(sql)) {
        if (a.parameter < 0 || a.parameter >= values.count() || !values.values()[a.parameter] ||
            values.formats()[a.parameter] != 0)
            continue;
        const QByteArray table = a.table.toLower().toUtf8();
        const QByteArray column = a.column.toLower().toUtf8();
        const char *lookup[] = {table.constData(), column.constData()};
        PGresult *t = PQexecParams(c,
                                   "SELECT format_type(atttypid, atttypmod), atttypmod - 4 FROM pg_attribute"
                                   " WHERE attrelid = to_regclass($1) AND attname = $2 AND NOT attisdropped",
                                   2, nullptr, lookup, nullptr, nullptr, 0);
        const bool known = succeeded(t) && PQntuples(t) == 1;
        const QByteArray type = known ? QByteArray(PQgetvalue(t, 0, 0)) : QByteArray();
        const int length = known ? QByteArray(PQgetvalue(t, 0, 1)).toInt() : 0;
        PQclear(t);
        // A cast to a shorter text type cuts the text instead of refusing it: count its characters.
        if (type.startsWith("character")) {
            if (length > 0 && QString::fromUtf8(values.values()[a.parameter]).toUcs4().size() > length)
                return a.column;
            continue;
        }
        if (!type.startsWith("numeric("))
            continue;
        if (inTransaction)
            PQclear(PQexec(c, "SAVEPOINT yk_probe"));
        // The type is the catalogue's own spelling of the column's type, never typed text.
        const QByteArray probe = "SELECT $1::" + type;
        const char *value[] = {values.values()[a.parameter]};
        PGresult *r = PQexecParams(c, probe.constData(), 1, nullptr, value, nullptr, nullptr, 0);
        const QByteArray state = sqlState(r);
        PQclear(r);
        if (inTransaction)
            PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT yk_probe; RELEASE SAVEPOINT yk_probe"));
        if (state == "22003")
            return a.column;
    }
    return QString();
}

} // namespace

bool SqlSession::InTransaction() const
{
    PGconn *c = PgConnectionOf(database());
    if (!c)
        return false;
    settle(c);
    const PGTransactionStatusType s = PQtransactionStatus(c);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void SqlSession::raw(const char *sql)
{
    PGconn *c = PgConnectionOf(database());
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    settle(c);
    command(c, sql);
}

void SqlSession::StartTransaction()
{
    // The BEGIN travels ahead of the first statement; the connection collects its answer then.
    PGconn *c = PgConnectionOf(database());
    if (c && !InTransaction())
        sendWithoutWaiting(c, "BEGIN");
}

void SqlSession::Commit()
{
    if (InTransaction())
        raw("COMMIT");
}

void SqlSession::CommitWithoutWaiting()
{
    PGconn *c = PgConnectionOf(database());
    if (c && InTransaction())
        sendWithoutWaiting(c, "COMMIT");
}

void SqlSession::Rollback()
{
    if (InTransaction())
        raw("ROLLBACK");
}

QSqlDatabase SqlSession::openDatabase() const
{
    QSqlDatabase db = database();
    // A connection closed after a failure (a timed refresh that lost the server) is
    // opened again by its next use, with the account it was opened with.
    if (!db.isOpen() && (db.databaseName().isEmpty() || !db.open()))
        throw DbError(QStringLiteral("数据库未连接"));
    return db;
}

QSqlQuery SqlSession::exec(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = openDatabase();
    const QString word = sql.trimmed().toLower();
    if (word == QLatin1String("commit")) {
        Commit();
        return QSqlQuery(db);
    }
    if (word == QLatin1String("rollback")) {
        Rollback();
        return QSqlQuery(db);
    }
    PGconn *c = PgConnectionOf(db);
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    const QByteArray text = params.isEmpty() ? sql.toUtf8() : numberedPlaceholders(sql);
    const BoundValues values(params);
    for (int attempt = 0;; ++attempt) {
        const bool wasIn = InTransaction();
        PreparedStatements &prepared = PreparedStatements::of(db.driver(), c);
        if (!wasIn)
            prepared.deallocateEvicted(c);
        const PreparedStatements::Use use = prepared.use(sql);
        Exchange x;
        runPipelined(c, text, use, values, wasIn, x);
        if (!x.failed) {
            // A statement that wrote nothing needs no transaction kept open.
            if (!wasIn && qstrcmp(PQgetvalue(x.close, 0, 0), "t") == 0)
                sendWithoutWaiting(c, "COMMIT");
            QSqlQuery q(new PgResultSet(db.driver(), std::exchange(x.statement, nullptr), sql));
            return q;
        }
        // Only the failed statement is undone; earlier work of the transaction stays.
        if (wasIn && x.opened)
            command(c, UndoStatement);
        else if (!wasIn)
            sendWithoutWaiting(c, "ROLLBACK");
        if (use.parse && !succeeded(x.parse))
            prepared.forget(sql);
        // The server dropped or replanned a kept statement: prepare it again, once.
        const bool stale = x.state == "26000" ||
                           (x.state == "0A000" && x.failure.contains(QLatin1String("cached plan must not change")));
        if (stale && !use.name.isEmpty() && x.opened && attempt == 0) {
            prepared.forget(sql);
            continue;
        }
        // Several statements in one text cannot be prepared; the simple protocol runs them as before.
        if (x.state == "42601" && params.isEmpty() && x.opened && attempt == 0 &&
            x.failure.contains(QLatin1String("multiple commands")))
            return execText(sql);
        // PostgreSQL does not say which column a value overflowed; the statement does.
        if ((x.state == "22003" || x.state == "22001") && !params.isEmpty()) {
            const QString column = columnTooSmall(c, sql, values, wasIn);
            if (!column.isEmpty())
                throw DbError(ValueTooLargeText(x.state, column));
        }
        throw DbError(x.failure);
    }
}

// Several statements in one text, through the driver's simple protocol.
int SqlSession::execCredential(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = exec(sql, params);
    if (!q.isSelect())
        return q.numRowsAffected();
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

QByteArray NumberedPlaceholders(const QString &sql)
{
    return numberedPlaceholders(sql);
}

QSqlQuery SqlSession::execText(const QString &sql)
{
    QSqlDatabase db = database();
    const bool wasIn = InTransaction();
    raw(wasIn ? OpenStatement : "BEGIN");
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        const QString msg = errorText(q.lastError());
        q.finish();
        raw(wasIn ? UndoStatement : "ROLLBACK");
        throw DbError(msg);
    }
    if (wasIn) {
        raw(ReleaseStatement);
    } else {
        QSqlQuery chk(db);
        if (chk.exec(QString::fromLatin1(NothingWrittenQuery)) && chk.next() && chk.value(0).toBool())
            raw("COMMIT");
    }
    return q;
}

TfrmDB::TfrmDB(QObject *parent) : QObject(parent), m_his(HisName)
{
    // The connections are registered when they are first opened (OpenConnection), so that
    // creating the data module loads no database driver before the login form shows.
    setObjectName(QStringLiteral("frmDB"));
}

TfrmDB::~TfrmDB()
{
    for (const QString &n : {HisName, LoginName}) {
        {
            QSqlDatabase db = QSqlDatabase::database(n, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(n);
    }
}

QString TfrmDB::SF_YK_GETLSH(const QString &key)
{
    QSqlQuery q = m_his.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {key});
    return q.next() ? q.value(0).toString() : QString();
}

QString TfrmDB::SF_YK_GETDJH(const QString &key, const QString &typed)
{
    QSqlQuery q = m_his.exec(QStringLiteral("SELECT SF_YK_GETDJH(?, ?)"), {key, typed.trimmed()});
    return q.next() ? q.value(0).toString() : QString();
}

void TfrmDB::SP_GetPYWB(const QString &hz, QString &py, QString &wb)
{
    // The procedure SP_YK_GETPYWB gives the same pair; a CALL cannot take bound values here.
    QSqlQuery q = m_his.exec(QStringLiteral("SELECT SF_YJ_GETPYSM(?), SF_YJ_GETWBSM(?)"), {hz, hz});
    if (q.next()) {
        py = q.value(0).toString();
        wb = q.value(1).toString();
    }
}

std::unique_ptr<RowStream> SqlSession::stream(const QString &sql, const QVariantList &params,
                                              const StatementSettings &settings, bool rowByRow)
{
    QSqlDatabase db = openDatabase();
    if (InTransaction())
        throw DbError(QStringLiteral("streamed read inside a transaction"));
    PGconn *c = PgConnectionOf(db);
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    // One pipeline, one implicit transaction: the settings, the statement, the end. The
    // settings are local to that transaction, so they end with the read whatever happens.
    if (!PQenterPipelineMode(c))
        throw DbError(primaryMessage(c, nullptr));
    bool sent = true;
    for (const auto &setting : settings) {
        const QByteArray name = setting.first.toUtf8();
        const QByteArray value = setting.second.toUtf8();
        const char *values[] = {name.constData(), value.constData()};
        sent = sent && PQsendQueryParams(c, "SELECT set_config($1, $2, true)", 2, nullptr, values, nullptr, nullptr, 0);
    }
    const QByteArray text = params.isEmpty() ? sql.toUtf8() : numberedPlaceholders(sql);
    const BoundValues values(params);
    sent = sent &&
           PQsendQueryParams(c, text.constData(), values.count(), nullptr, values.values(), values.lengths(),
                             values.formats(), 0) &&
           PQpipelineSync(c);
    if (!sent) {
        const QString msg = primaryMessage(c, nullptr);
        PQpipelineSync(c);
        finishPipeline(c);
        throw DbError(msg);
    }
    std::unique_ptr<RowStream> stream(new RowStream(m_name, c, int(settings.size()), rowByRow));
    openStreams().insert(c, stream.get());
    return stream;
}

RowStream::RowStream(QString connectionName, PGconn *conn, int settings, bool rowByRow)
    : m_name(std::move(connectionName)), m_conn(conn), m_settingsLeft(settings), m_rowByRow(rowByRow)
{
    if (m_settingsLeft == 0) {
        m_rowsPhase = true;
        if (m_rowByRow)
            PQsetSingleRowMode(m_conn);
    }
}

RowStream::~RowStream()
{
    cancel();
}

PGconn *RowStream::connection() const
{
    // A connection closed and opened again is another one: this read went with the old.
    PGconn *c = PgConnectionOf(QSqlDatabase::database(m_name, false));
    return c == m_conn ? c : nullptr;
}

bool RowStream::atEnd() const
{
    return m_ended && m_waiting.isEmpty() && m_failure.isEmpty();
}

void RowStream::handle(PGresult *r)
{
    if (!r) {
        // The end of one statement's answers: after the last setting's, the rows follow.
        if (!m_rowsPhase && --m_settingsLeft <= 0) {
            m_rowsPhase = true;
            if (m_rowByRow)
                PQsetSingleRowMode(m_conn);
        }
        return;
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        finish();
        return;
    }
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
        if (m_failure.isEmpty())
            m_failure = primaryMessage(m_conn, r);
        PQclear(r);
        return;
    }
    if (!m_rowsPhase || status == PGRES_PIPELINE_ABORTED) {
        PQclear(r);
        return;
    }
    if (!m_shape)
        m_shape.reset(PQcopyResult(r, PG_COPYRES_ATTRS), PQclear);
    if (PQntuples(r) > 0) {
        m_waitingRows += PQntuples(r);
        m_waiting.append(std::shared_ptr<PGresult>(r, PQclear));
    } else {
        PQclear(r);
    }
}

void RowStream::finish()
{
    m_ended = true;
    PQexitPipelineMode(m_conn);
    openStreams().remove(m_conn);
}

bool RowStream::readOne(bool wait)
{
    if (m_ended)
        return false;
    if (!connection()) {
        m_failure = QStringLiteral("数据库未连接");
        m_ended = true;
        openStreams().remove(m_conn);
        return false;
    }
    // Without waiting: what the connection has already read, else what the socket holds.
    if (!wait && PQisBusy(m_conn)) {
        if (!PQconsumeInput(m_conn)) {
            m_failure = primaryMessage(m_conn, nullptr);
            finish();
            return false;
        }
        if (PQisBusy(m_conn))
            return false;
    }
    handle(PQgetResult(m_conn));
    if (!m_ended && PQstatus(m_conn) != CONNECTION_OK) {
        if (m_failure.isEmpty())
            m_failure = primaryMessage(m_conn, nullptr);
        finish();
    }
    return true;
}

QSqlQuery RowStream::next(int rows, bool wait)
{
    while (m_waitingRows < rows && readOne(wait)) {
    }
    if (m_waiting.isEmpty() && !m_failure.isEmpty()) {
        // The rows before the failure are taken; the failure is told once.
        while (readOne(true)) {
        }
        throw DbError(std::exchange(m_failure, QString()));
    }
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    int count = qMin(rows, m_waitingRows);
    m_waitingRows -= count;
    if (m_rowByRow && count > 0) {
        // A result per row: the rows are copied into one result as they are taken, so that
        // each row's result (with its own copy of the columns) is freed at once and the
        // next row's reuses its memory.
        PGresult *taken = PQcopyResult(m_shape.get(), PG_COPYRES_ATTRS);
        const int columns = PQnfields(taken);
        for (int i = 0; i < count; ++i) {
            const PGresult *r = m_waiting.first().get();
            for (int col = 0; col < columns; ++col) {
                const bool null = PQgetisnull(r, m_nextRow, col);
                PQsetvalue(taken, i, col, null ? nullptr : PQgetvalue(r, m_nextRow, col),
                           null ? -1 : PQgetlength(r, m_nextRow, col));
            }
            if (++m_nextRow == PQntuples(r)) {
                m_waiting.removeFirst();
                m_nextRow = 0;
            }
        }
        return QSqlQuery(new PgResultSet(db.driver(), taken, QString()));
    }
    // A result read whole is handed over where it lies: taken whole, it leaves the stream;
    // taken in part, it is shared until its last row is taken.
    QList<PgRowSpan> spans;
    while (count > 0) {
        const std::shared_ptr<PGresult> &r = m_waiting.first();
        const int n = qMin(count, PQntuples(r.get()) - m_nextRow);
        spans.append({r, m_nextRow, n});
        count -= n;
        m_nextRow += n;
        if (m_nextRow == PQntuples(r.get())) {
            m_waiting.removeFirst();
            m_nextRow = 0;
        }
    }
    if (spans.isEmpty())
        spans.append(
            {m_shape ? m_shape : std::shared_ptr<PGresult>(PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK), PQclear), 0,
             0});
    return QSqlQuery(new PgResultSet(db.driver(), std::move(spans)));
}

void RowStream::drain()
{
    while (readOne(true)) {
    }
}

void RowStream::cancel()
{
    if (!m_ended && connection()) {
        if (PGcancel *request = PQgetCancel(m_conn)) {
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }
        drain();
    }
    if (!m_ended) {
        m_ended = true;
        openStreams().remove(m_conn);
    }
    m_waiting.clear();
    m_waitingRows = 0;
    m_nextRow = 0;
    m_failure.clear();
}

SqlSession &His()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库未连接"));
    return frmDB->his();
}
