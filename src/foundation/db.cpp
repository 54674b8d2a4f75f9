#include "foundation/db.h"

#include "foundation/asideread.h"
#include "foundation/clock.h"
#include "foundation/session.h"
#include "foundation/transaction.h"

#include "foundation/pgresultset.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <libpq-fe.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <optional>
#include <utility>

namespace {

// What the program knows of a connection's transaction, kept by connection name so that
// it outlives a closed or dropped server connection.
struct TransactionState {
    int backend = 0;   // the server session whose transaction is open; 0 when none
    bool lost = false; // that session was lost before the transaction was ended
    QString lostWith;  // the server's or the library's words of that loss
    CommitMark mark;   // written by the transaction's COMMIT
    // The mark written already, with the last statements before the commit (the
    // transaction's number asked with it).
    bool markWritten = false;
    // The transaction's number once a statement's round trip brought it back: a number
    // once given stays the transaction's to its end, so the COMMIT need not ask for it.
    QByteArray number;
    // The connection, opened again, waits for an upgrade to end (the user sees the notice).
    bool awaitingUpgrade = false;
};

// Each thread keeps the states of its own connections: a connection is used only by the
// thread that opened it, and workstations simulated on threads of one process must not
// change one table at once.
TransactionState &transactionState(const QString &connectionName)
{
    thread_local QHash<QString, TransactionState> states;
    return states[connectionName];
}

} // namespace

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
    // A connection opened on purpose starts with nothing open, whatever the last one left.
    transactionState(connectionName) = {};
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

// A failure of the server in the system's words, with the server's own text as the
// detail. Texts the stored routines raise (P0001) are the system's words already; a
// value too large names its column where the caller knows it; anything lost with the
// connection says so. Everything else is told by its class.
static DbError serverFailure(const QByteArray &state, const QString &primary, bool connectionLost,
                             const QString &column = QString())
{
    if (connectionLost || state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return DbError(LostConnectionText, primary);
    if (state == "P0001")
        return DbError(primary);
    // Two workstations that wanted the same rows (a deadlock, a conflict, a lock waited
    // for too long): the user may simply try again.
    if (state == "40P01" || state == "40001" || state == "55P03")
        return DbError(QStringLiteral("数据正被其他用户修改，请稍后重试！"), primary);
    const QString tooLarge = ValueTooLargeText(state, column);
    if (!tooLarge.isEmpty())
        return DbError(tooLarge, primary);
    if (state == "23505")
        return DbError(QStringLiteral("数据出错,可能是数据重复."), primary);
    if (state == "23503")
        return DbError(QStringLiteral("数据出错,相关的数据不存在或仍在使用."), primary);
    if (state == "23502")
        return DbError(QStringLiteral("数据出错,必须填写的内容为空."), primary);
    if (state.startsWith("23"))
        return DbError(QStringLiteral("数据出错,不符合数据的规则."), primary);
    if (state == "22P02" || state == "22007" || state == "22008")
        return DbError(QStringLiteral("数据出错,输入的内容格式不正确."), primary);
    if (state == "42501")
        return DbError(QStringLiteral("没有操作权限,请与系统管理员联系."), primary);
    if (state == "57014")
        return DbError(QStringLiteral("操作已取消."), primary);
    return DbError(QStringLiteral("系统出错,请稍候再试."), primary);
}

// The server's primary message alone: without the severity prefix and the
// CONTEXT/DETAIL lines PostgreSQL appends.
static QString primaryText(QString t)
{
    t = t.trimmed();
    const qsizetype nl = t.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        t = t.left(nl);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    return t.remove(severity).trimmed();
}

// A failure the driver reported, as the screens show it.
static DbError driverFailure(const QSqlError &e, bool connectionLost)
{
    const QString t = e.databaseText().trimmed();
    return serverFailure(e.nativeErrorCode().toLatin1(), primaryText(t.isEmpty() ? e.text() : t), connectionLost);
}

DbError ConnectionFailure(const QSqlError &error)
{
    const QString t = error.databaseText().trimmed();
    return DbError(UnreachableDatabaseText, primaryText(t.isEmpty() ? error.text() : t));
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
// The open transaction's number; NULL while it has written nothing.
const char *const TransactionNumberQuery = "SELECT pg_current_xact_id_if_assigned()";
// Writes a commit's mark ($1 the mark, $2 the family, $3 the number) and clears a few marks
// older than a week (CommitMark::MarksKeptDays): a ranged read of the time index that
// finds nothing on most saves, and rows another workstation is clearing at the same moment
// are left to it.
const char *const MarkStatement =
    "WITH old AS (DELETE FROM XT_BCBJ00 WHERE ctid = ANY (ARRAY(SELECT ctid FROM XT_BCBJ00"
    " WHERE BJSJ00 < LOCALTIMESTAMP - INTERVAL '7 days' LIMIT 100 FOR UPDATE SKIP LOCKED)))"
    " INSERT INTO XT_BCBJ00 (BJ0000, BJLB00, DJH000) VALUES ($1, $2, $3)";
static_assert(CommitMark::MarksKeptDays == 7, "MarkStatement clears marks older than 7 days");
// Whether the mark $1 is there.
const char *const MarkFoundQuery = "SELECT count(*) FROM XT_BCBJ00 WHERE BJ0000 = $1";
// Ends the program's own lost session ($2) while it still holds the transaction $1, and
// waits up to five seconds for it to be gone.
const char *const EndLostSessionQuery =
    "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity"
    " WHERE pid = $2::int AND backend_xid = ($1::xid8::text::numeric % 4294967296)::text::xid";

// The server's primary message of a failed result, or the connection's when there is none.
QString primaryMessage(PGconn *c, const PGresult *r)
{
    const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primaryText(QString::fromUtf8(primary ? primary : PQerrorMessage(c)));
}

bool connectionLost(PGconn *c)
{
    return !c || PQstatus(c) != CONNECTION_OK;
}

QByteArray sqlState(const PGresult *r);

// A failed result (or a failure to send) in the system's words, the server's text beneath.
DbError failureOf(PGconn *c, const PGresult *r)
{
    const char *column = r ? PQresultErrorField(r, PG_DIAG_COLUMN_NAME) : nullptr;
    return serverFailure(sqlState(r), primaryMessage(c, r), connectionLost(c), QString::fromUtf8(column ? column : ""));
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

// The streamed read each connection is busy with, if any (of the thread's connections,
// as above).
QHash<PGconn *, RowStream *> &openStreams()
{
    thread_local QHash<PGconn *, RowStream *> streams;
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
    if (succeeded(r)) {
        PQclear(r);
        return;
    }
    const DbError failure = failureOf(c, r);
    PQclear(r);
    throw failure;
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
    static std::optional<QByteArray> text(const QVariant &v, bool &binary) { return textOf(v, binary); }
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
    PGresult *number = nullptr; // the transaction's number, when asked
    bool failed = false;
    QString failure; // the server's primary message
    QByteArray state;
    QString column;
    bool opened = false;
    ~Exchange()
    {
        for (PGresult *r : {open, parse, statement, close, number})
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

// Sends a statement into the open pipeline: its preparing first when it is to be kept
// and is not yet, then its run under its kept name or, not kept, with its text.
bool sendStatement(PGconn *c, const QByteArray &sql, const PreparedStatements::Use &use, const BoundValues &values)
{
    return (!use.parse || PQsendPrepare(c, use.name.constData(), sql.constData(), 0, nullptr)) &&
           (use.name.isEmpty() ? PQsendQueryParams(c, sql.constData(), values.count(), nullptr, values.values(),
                                                   values.lengths(), values.formats(), 0)
                               : PQsendQueryPrepared(c, use.name.constData(), values.count(), values.values(),
                                                     values.lengths(), values.formats(), 0));
}

// What the server answered a failed command with: its primary message (the result's
// status when it gave none), its SQLSTATE and the column it named.
void describeFailure(PGconn *c, const PGresult *r, QString &failure, QByteArray &state, QString &column)
{
    failure = primaryMessage(c, r);
    if (failure.isEmpty())
        failure = QString::fromUtf8(PQresStatus(r ? PQresultStatus(r) : PGRES_FATAL_ERROR));
    state = sqlState(r);
    const char *named = r ? PQresultErrorField(r, PG_DIAG_COLUMN_NAME) : nullptr;
    column = QString::fromUtf8(named ? named : "");
}

// Whether the server dropped or replanned a kept statement, which is then prepared again.
bool stalePrepared(const QByteArray &state, const QString &failure)
{
    return state == "26000" || (state == "0A000" && failure.contains(QLatin1String("cached plan must not change")));
}

// Sends the opening command (a savepoint inside a transaction, else BEGIN), the
// statement and its closing command (the savepoint's release, else the transaction's
// number, none when it wrote nothing) as one pipeline: one round trip to the server.
// Inside a transaction whose number is not yet known (askNumber) the number is asked
// after the release, so that the COMMIT goes without asking it first.
void runPipelined(PGconn *c, const QByteArray &sql, const PreparedStatements::Use &use, const BoundValues &values,
                  bool inTransaction, bool askNumber, Exchange &x)
{
    if (!PQenterPipelineMode(c))
        throw failureOf(c, nullptr);
    askNumber = askNumber && inTransaction;
    const bool sent =
        PQsendQueryParams(c, inTransaction ? OpenStatement : "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        sendStatement(c, sql, use, values) &&
        PQsendQueryParams(c, inTransaction ? ReleaseStatement : TransactionNumberQuery, 0, nullptr, nullptr, nullptr,
                          nullptr, 0) &&
        (!askNumber || PQsendQueryParams(c, TransactionNumberQuery, 0, nullptr, nullptr, nullptr, nullptr, 0)) &&
        PQpipelineSync(c);
    if (!sent) {
        const DbError failure = failureOf(c, nullptr);
        PQexitPipelineMode(c);
        throw failure;
    }
    x.open = nextResult(c);
    x.opened = succeeded(x.open);
    if (use.parse)
        x.parse = nextResult(c);
    x.statement = nextResult(c);
    x.close = nextResult(c);
    if (askNumber)
        x.number = nextResult(c);
    finishPipeline(c);
    for (PGresult *r : {x.open, use.parse ? x.parse : x.open, x.statement, x.close}) {
        if (succeeded(r))
            continue;
        x.failed = true;
        describeFailure(c, r, x.failure, x.state, x.column);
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

// Writes the commit's mark and sends the COMMIT as one pipeline: the mark costs the commit
// no round trip of its own. Returns the COMMIT's result; written gets the mark's. A mark
// that fails leaves the COMMIT undone (the pipeline skips it) and the transaction failed.
PGresult *markAndCommit(PGconn *c, const CommitMark &mark, PGresult *&written)
{
    written = nullptr;
    if (!PQenterPipelineMode(c))
        return nullptr;
    const QByteArray value = mark.value.toUtf8(), kind = mark.kind.toUtf8(), number = mark.number.toUtf8();
    const char *values[] = {value.constData(), kind.constData(), number.isEmpty() ? nullptr : number.constData()};
    const bool sent = PQsendQueryParams(c, MarkStatement, 3, nullptr, values, nullptr, nullptr, 0) &&
                      PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) && PQpipelineSync(c);
    if (!sent) {
        PQexitPipelineMode(c);
        return nullptr;
    }
    written = nextResult(c);
    PGresult *committed = nextResult(c);
    finishPipeline(c);
    return committed;
}

// The statement that writes a commit's mark.
SqlStatement markWriting(const CommitMark &mark)
{
    return {QString::fromLatin1(MarkStatement),
            {mark.value, mark.kind, mark.number.isEmpty() ? QVariant() : QVariant(mark.number)}};
}

} // namespace

QString CommitMark::Draw()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

bool SqlSession::InTransaction() const
{
    if (transactionState(m_name).lost)
        return true;
    PGconn *c = PgConnectionOf(database());
    if (c)
        settle(c);
    // A BEGIN sent without waiting may be the first to meet a dropped connection: the
    // transaction it opened is lost, not absent.
    if (connectionLost(c) && transactionState(m_name).backend != 0) {
        noteTransaction(c, true);
        return true;
    }
    if (!c)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(c);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void SqlSession::noteTransaction(PGconn *c, bool open) const
{
    TransactionState &state = transactionState(m_name);
    if (connectionLost(c)) {
        // The server ended its session and dropped what the transaction held: every
        // statement is refused until the caller ends the transaction.
        const bool lost = state.lost || state.backend != 0 || open;
        if (lost && !state.lost && c)
            state.lostWith = primaryMessage(c, nullptr);
        state.lost = lost;
        state.backend = 0;
        return;
    }
    state.backend = open ? PQbackendPID(c) : 0;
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
    PGconn *c = PgConnectionOf(openDatabase());
    if (c && !InTransaction()) {
        sendWithoutWaiting(c, "BEGIN");
        noteTransaction(c, true);
    }
}

void SqlSession::Commit()
{
    TransactionState &state = transactionState(m_name);
    PGconn *c = PgConnectionOf(database());
    if (c)
        settle(c);
    // The server keeps nothing of a transaction whose session it lost, whatever ran since.
    const bool lost = state.lost || connectionLost(c) || (state.backend != 0 && PQbackendPID(c) != state.backend);
    const bool wasOpen = state.lost || state.backend != 0;
    const QString lostEarlier = state.lostWith.isEmpty() && c ? primaryMessage(c, nullptr) : state.lostWith;
    CommitMark mark = state.mark;
    const bool markWritten = state.markWritten;
    QByteArray number = state.number;
    state = {};
    if (lost) {
        if (wasOpen || c)
            throw DbError(LostConnectionText, lostEarlier);
        return;
    }
    const PGTransactionStatusType status = PQtransactionStatus(c);
    if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR)
        return;
    // The transaction's number, for ending its session should the COMMIT's answer be lost
    // before the COMMIT reached it; none when it wrote nothing, and then there is nothing
    // to keep either way. (A failed transaction only rolls back.)
    bool wroteNothing = false;
    if (status == PQTRANS_INTRANS && number.isEmpty()) {
        PGresult *id = PQexec(c, TransactionNumberQuery);
        const bool asked = succeeded(id);
        if (asked && !PQgetisnull(id, 0, 0))
            number = PQgetvalue(id, 0, 0);
        wroteNothing = asked && number.isEmpty() && mark.isEmpty();
        PQclear(id);
        if (!asked && connectionLost(c)) // lost before the COMMIT was sent
            throw DbError(LostConnectionText, primaryMessage(c, nullptr));
    }
    // Whatever it wrote is settled by a mark of its own after a lost answer, never by its
    // number: a server put back to an older copy hands that number to another transaction.
    if (status == PQTRANS_INTRANS && !markWritten && !wroteNothing && mark.isEmpty() && m_marksCommits)
        mark = {CommitMark::Draw(), CommitMark::OwnKind, QString()};
    const bool marking = status == PQTRANS_INTRANS && !markWritten && !mark.isEmpty();
    mark.sentAt = WorkstationNow().toMSecsSinceEpoch();
    const int backend = PQbackendPID(c);
    PGresult *written = nullptr;
    PGresult *r = marking ? markAndCommit(c, mark, written) : PQexec(c, "COMMIT");
    if (marking && !succeeded(written) && !connectionLost(c)) {
        // not committed: the caller's guard rolls the transaction back
        const DbError failure = failureOf(c, written);
        PQclear(written);
        PQclear(r);
        throw failure;
    }
    PQclear(written);
    if (!succeeded(r) && connectionLost(c)) {
        // The COMMIT went out; whether the server did it before the connection broke only
        // the server can tell.
        const QString lostWith = primaryMessage(c, r);
        PQclear(r);
        if (wroteNothing)
            return;                    // committed or not, nothing changes
        if (status == PQTRANS_INERROR) // a failed transaction, which the server only rolls back
            throw DbError(LostConnectionText, lostWith);
        if (!lostCommitKept(number, backend, lostWith, mark))
            throw DbError(LostConnectionText, lostWith);
        return;
    }
    // A transaction the server had already failed answers COMMIT with ROLLBACK.
    const bool committed = succeeded(r) && qstrcmp(PQcmdStatus(r), "ROLLBACK") != 0;
    const DbError failure = committed ? DbError(QString())
                            : succeeded(r) ? DbError(QStringLiteral("系统出错,请稍候再试."), QStringLiteral("ROLLBACK"))
                                           : failureOf(c, r);
    PQclear(r);
    if (!committed)
        throw failure;
}

void SqlSession::MarkCommit(const CommitMark &mark)
{
    TransactionState &state = transactionState(m_name);
    if (state.mark.value != mark.value)
        state.markWritten = false;
    state.mark = mark;
}

QList<QSqlQuery> SqlSession::execPipelinedBeforeCommit(const QList<SqlStatement> &statements)
{
    TransactionState &state = transactionState(m_name);
    if (state.mark.isEmpty() || state.markWritten)
        return execPipelined(statements);
    QList<SqlStatement> all = statements;
    all << markWriting(state.mark) << SqlStatement{QString::fromLatin1(TransactionNumberQuery), {}};
    QList<QSqlQuery> answers = execPipelined(all);
    QSqlQuery id = answers.takeLast();
    answers.removeLast();
    // (the state looked up again: the statements may have opened the connection afresh)
    TransactionState &marked = transactionState(m_name);
    marked.markWritten = true;
    marked.number = id.next() && !id.isNull(0) ? id.value(0).toString().toLatin1() : QByteArray();
    return answers;
}

bool SqlSession::SettleCommit(const CommitUnknownError &unknown)
{
    return lostCommitKept(unknown.transaction(), unknown.backend(), unknown.lostWith(), unknown.mark());
}

bool SqlSession::lostCommitKept(const QByteArray &number, int backend, const QString &lostWith,
                                const CommitMark &mark) const
{
    const auto unknown = [&](const QString &why) {
        const QString id = QString::fromLatin1(number);
        const QString asked =
            mark.number.isEmpty()
                ? QStringLiteral("提交标记%1 (XT_BCBJ00), 事务号%2.").arg(mark.value, id)
                : QStringLiteral("单据号%1, 保存标记%2 (XT_BCBJ00), 事务号%3.").arg(mark.number, mark.value, id);
        return CommitUnknownError(asked + QStringLiteral("\r\n%1\r\n%2").arg(lostWith, why), number, backend, lostWith,
                                  mark);
    };
    if (mark.isEmpty())
        throw unknown(QStringLiteral("提交未写标记"));
    PGconn *c = nullptr;
    try {
        c = PgConnectionOf(openDatabase());
    } catch (const DbError &e) {
        throw unknown(e.detail().isEmpty() ? e.message() : e.detail());
    }
    if (!c)
        throw unknown(QStringLiteral("数据库未连接"));
    settle(c);
    const QByteArray pid = QByteArray::number(backend);
    const QByteArray markValue = mark.value.toLatin1();
    const auto ask = [&](const char *sql, int parameters, QByteArray &answer, bool byMark = false) {
        const char *values[] = {number.constData(), pid.constData()};
        const char *markValues[] = {markValue.constData()};
        PGresult *r = PQexecParams(c, sql, parameters, nullptr, byMark ? markValues : values, nullptr, nullptr, 0);
        const bool ok = succeeded(r);
        answer = ok && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        const QString failure = ok ? QString() : primaryMessage(c, r);
        PQclear(r);
        return failure;
    };
    // The lost session may still hold the transaction (the COMMIT not yet done): ended
    // first, so that a mark not found now is never written later.
    QByteArray ended;
    QString failure = number.isEmpty() ? QString() : ask(EndLostSessionQuery, 2, ended);
    if (failure.isEmpty() && ended == "f")
        failure = QStringLiteral("in progress");
    QByteArray found;
    if (failure.isEmpty())
        failure = ask(MarkFoundQuery, 1, found, true);
    if (!failure.isEmpty())
        throw unknown(failure);
    if (found.toInt() > 0)
        return true;
    // Marks are cleared by age: one not found may have been cleared since.
    const qint64 clearedAfter = qint64(CommitMark::MarksKeptDays - 1) * 24 * 3600 * 1000;
    if (mark.sentAt == 0 || WorkstationNow().toMSecsSinceEpoch() - mark.sentAt >= clearedAfter)
        throw unknown(QStringLiteral("提交已超过%1天, 其标记可能已被清除.").arg(CommitMark::MarksKeptDays - 1));
    return false;
}

void SqlSession::CommitWithoutWaiting()
{
    PGconn *c = PgConnectionOf(database());
    const TransactionState state = transactionState(m_name);
    if (state.lost || (state.backend != 0 && (connectionLost(c) || PQbackendPID(c) != state.backend))) {
        Commit(); // says that nothing was kept
        return;
    }
    if (c && InTransaction()) {
        sendWithoutWaiting(c, "COMMIT");
        transactionState(m_name) = {};
    }
}

void SqlSession::Rollback()
{
    TransactionState &state = transactionState(m_name);
    const bool lost = state.lost;
    state = {};
    PGconn *c = PgConnectionOf(database());
    // What a lost connection held is gone already; the next statement opens a new one.
    if (lost || connectionLost(c))
        return;
    settle(c);
    const PGTransactionStatusType status = PQtransactionStatus(c);
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
        command(c, "ROLLBACK");
}

QSqlDatabase SqlSession::openDatabase() const
{
    TransactionState &state = transactionState(m_name);
    if (state.lost)
        throw DbError(LostConnectionText, state.lostWith);
    // A timer's read while the notice of the upgrade shows: the connection is not back yet.
    if (state.awaitingUpgrade)
        throw DbError(LostConnectionText, UpgradeRunningText);
    QSqlDatabase db = database();
    PGconn *c = PgConnectionOf(db);
    if (c && !connectionLost(c)) {
        if (state.backend == 0 || PQbackendPID(c) == state.backend)
            return db;
        // Opened again by someone else while a transaction was open: that one is gone.
        noteTransaction(nullptr, true);
        throw DbError(LostConnectionText);
    }
    if (state.backend != 0) {
        noteTransaction(nullptr, true);
        throw DbError(LostConnectionText, c ? primaryMessage(c, nullptr) : QString());
    }
    // Nothing was open: a new connection, with the account this one was opened with.
    if (db.databaseName().isEmpty())
        throw DbError(QStringLiteral("数据库未连接"));
    if (c)
        settle(c); // a read still streaming on the dead connection ends with it
    if (db.isOpen())
        db.close();
    if (!db.open())
        throw driverFailure(db.lastError(), true);
    if (!waitOutUpgrade(db)) {
        db.close();
        throw DbError(LostConnectionText, QStringLiteral("数据库正在升级，已停止等待。"));
    }
    return db;
}

bool SqlSession::waitOutUpgrade(const QSqlDatabase &db) const
{
    // The notice runs the event loop: the state is found again by name afterwards, and a
    // statement another handler sends meanwhile is refused rather than left waiting.
    struct Awaiting {
        const QString &name;
        explicit Awaiting(const QString &n) : name(n) { transactionState(name).awaitingUpgrade = true; }
        ~Awaiting() { transactionState(name).awaitingUpgrade = false; }
    } awaiting(m_name);
    return WaitWhileUpgrading(db);
}

bool UpgradeHoldsDatabase(const QSqlDatabase &db)
{
    PGconn *c = PgConnectionOf(db);
    if (connectionLost(c) || PQtransactionStatus(c) != PQTRANS_IDLE)
        return false;
    // Taken shared and let go with the statement's own transaction: it stands in an
    // upgrade's way no longer than the statement, and is refused while one holds it.
    static const QByteArray ask =
        "SELECT pg_catalog.pg_try_advisory_xact_lock_shared(" + QByteArray::number(UpgradeLockKey) + ")";
    PGresult *r = PQexec(c, ask.constData());
    const bool held = succeeded(r) && PQntuples(r) == 1 && std::strcmp(PQgetvalue(r, 0, 0), "f") == 0;
    PQclear(r);
    return held;
}

UpgradeWaiter &UpgradeWait()
{
    static UpgradeWaiter wait;
    return wait;
}

bool WaitWhileUpgrading(const QSqlDatabase &db)
{
    const UpgradeWaiter &wait = UpgradeWait();
    if (!wait || !UpgradeHoldsDatabase(db))
        return true;
    return wait([db] { return UpgradeHoldsDatabase(db); });
}

QSqlQuery SqlSession::exec(const QString &sql, const QVariantList &params)
{
    const QString word = sql.trimmed().toLower();
    if (word == QLatin1String("commit")) {
        Commit();
        return QSqlQuery(database());
    }
    if (word == QLatin1String("rollback")) {
        Rollback();
        return QSqlQuery(database());
    }
    QSqlDatabase db = openDatabase();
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
        try {
            runPipelined(c, text, use, values, wasIn, transactionState(m_name).number.isEmpty(), x);
        } catch (const DbError &) {
            noteTransaction(c, wasIn);
            throw;
        }
        if (!x.failed) {
            // A statement that wrote nothing needs no transaction kept open.
            const bool wrote = wasIn || !PQgetisnull(x.close, 0, 0);
            if (!wrote)
                sendWithoutWaiting(c, "COMMIT");
            noteTransaction(c, wrote);
            PGresult *number = wasIn ? x.number : x.close;
            if (wrote && succeeded(number) && PQntuples(number) == 1 && !PQgetisnull(number, 0, 0))
                transactionState(m_name).number = PQgetvalue(number, 0, 0);
            QSqlQuery q(new PgResultSet(db.driver(), std::exchange(x.statement, nullptr), sql));
            return q;
        }
        if (connectionLost(c)) {
            noteTransaction(c, wasIn);
            throw serverFailure(x.state, x.failure, true);
        }
        // Only the failed statement is undone; earlier work of the transaction stays.
        if (wasIn && x.opened)
            command(c, UndoStatement);
        else if (!wasIn)
            sendWithoutWaiting(c, "ROLLBACK");
        if (use.parse && !succeeded(x.parse))
            prepared.forget(sql);
        // The server dropped or replanned a kept statement: prepare it again, once.
        if (stalePrepared(x.state, x.failure) && !use.name.isEmpty() && x.opened && attempt == 0) {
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
                throw DbError(ValueTooLargeText(x.state, column), x.failure);
        }
        throw serverFailure(x.state, x.failure, false, x.column);
    }
}

QList<QSqlQuery> SqlSession::execPipelined(const QList<SqlStatement> &statements,
                                           const std::function<void()> &meanwhile)
{
    return pipelined(statements, meanwhile, false);
}

QList<QSqlQuery> SqlSession::execPipelinedAndCommit(const QList<SqlStatement> &statements)
{
    TransactionState &state = transactionState(m_name);
    // A COMMIT whose answer is lost with the connection is settled by the mark, after the
    // lost session is ended by the transaction's number: without both known, the commit
    // goes after the statements in a round trip of its own.
    if (state.lost || state.mark.isEmpty() || state.markWritten || state.number.isEmpty() || !InTransaction()) {
        QList<QSqlQuery> answers = execPipelinedBeforeCommit(statements);
        Commit();
        return answers;
    }
    // (sent now: a mark not found long after may have been cleared by age)
    state.mark.sentAt = WorkstationNow().toMSecsSinceEpoch();
    QList<QSqlQuery> answers = pipelined(QList<SqlStatement>(statements) << markWriting(state.mark), nullptr, true);
    if (!answers.isEmpty())
        answers.removeLast();
    return answers;
}

bool SqlSession::settleLostPipelinedCommit(PGconn *c)
{
    TransactionState &state = transactionState(m_name);
    const QByteArray number = state.number;
    const CommitMark mark = state.mark;
    const int backend = state.backend;
    const QString lostWith = state.lostWith.isEmpty() && c ? primaryMessage(c, nullptr) : state.lostWith;
    state = {};
    return lostCommitKept(number, backend, lostWith, mark);
}

QList<QSqlQuery> SqlSession::pipelined(const QList<SqlStatement> &statements, const std::function<void()> &meanwhile,
                                       bool commit)
{
    QSqlDatabase db = openDatabase();
    PGconn *c = PgConnectionOf(db);
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    // Inside a transaction the statements go between a savepoint and its release (or the
    // COMMIT); outside one, a BEGIN opens it and the transaction's number closes them.
    const bool wasIn = InTransaction();
    if (commit)
        RequireTransaction(*this);
    const char *const opening = wasIn ? OpenStatement : "BEGIN";
    const char *const closing = !wasIn ? TransactionNumberQuery : commit ? "COMMIT" : ReleaseStatement;
    QList<QByteArray> texts;
    std::vector<std::unique_ptr<BoundValues>> values;
    for (const SqlStatement &s : statements) {
        texts << (s.params.isEmpty() ? s.sql.toUtf8() : numberedPlaceholders(s.sql));
        values.push_back(std::make_unique<BoundValues>(s.params));
    }
    const auto n = statements.size();
    for (int attempt = 0;; ++attempt) {
        PreparedStatements &prepared = PreparedStatements::of(db.driver(), c);
        QList<PreparedStatements::Use> uses;
        for (const SqlStatement &s : statements)
            uses << prepared.use(s.sql);
        settle(c);
        if (!PQenterPipelineMode(c)) {
            const DbError failure = failureOf(c, nullptr);
            noteTransaction(c, wasIn);
            throw PipelinedStatementError(failure, 0);
        }
        bool sent = PQsendQueryParams(c, opening, 0, nullptr, nullptr, nullptr, nullptr, 0);
        for (qsizetype i = 0; sent && i < n; ++i) {
            sent = sendStatement(c, texts.at(i), uses.at(i), *values.at(i));
        }
        sent = sent && PQsendQueryParams(c, closing, 0, nullptr, nullptr, nullptr, nullptr, 0) && PQpipelineSync(c);
        if (!sent) {
            const DbError failure = failureOf(c, nullptr);
            PQexitPipelineMode(c);
            // What went out may hold the COMMIT: only the mark tells.
            if (commit && connectionLost(c)) {
                if (settleLostPipelinedCommit(c))
                    return {};
                throw DbError(LostConnectionText, failure.detail());
            }
            noteTransaction(c, wasIn);
            throw PipelinedStatementError(failure, 0);
        }
        // The sync sent the statements on their way (only the first attempt does the
        // client's work; a failure of it is thrown once the pipeline is over).
        std::exception_ptr failedMeanwhile;
        if (meanwhile && attempt == 0) {
            try {
                meanwhile();
            } catch (...) {
                failedMeanwhile = std::current_exception();
            }
        }
        // Every answer is read before any is looked at: the pipeline ends at its sync.
        PGresult *open = nextResult(c);
        QList<PGresult *> parsed(n, nullptr), results(n, nullptr);
        for (qsizetype i = 0; i < n; ++i) {
            if (uses.at(i).parse)
                parsed[i] = nextResult(c);
            results[i] = nextResult(c);
        }
        PGresult *close = nextResult(c);
        finishPipeline(c);
        const bool opened = succeeded(open);
        int failedAt = -1;
        const PGresult *failed = opened ? nullptr : open;
        for (qsizetype i = 0; i < n && opened && !failed; ++i)
            for (const PGresult *r : {uses.at(i).parse ? parsed.at(i) : open, results.at(i)})
                if (!failed && !succeeded(r)) {
                    failed = r;
                    failedAt = int(i);
                }
        if (!failed && !succeeded(close))
            failed = close;
        QString failure;
        QByteArray state;
        QString column;
        if (failed)
            describeFailure(c, failed, failure, state, column);
        // The transaction's number, when the BEGIN went with them and they wrote.
        const QByteArray number =
            !failed && !wasIn && PQntuples(close) == 1 && !PQgetisnull(close, 0, 0) ? PQgetvalue(close, 0, 0) : "";
        QList<QSqlQuery> answers;
        // A statement whose preparing failed, or was never reached after a failure, is not
        // kept on the server.
        QList<bool> unprepared(n, false);
        for (qsizetype i = 0; i < n; ++i)
            unprepared[i] = uses.at(i).parse && !succeeded(parsed.at(i));
        for (qsizetype i = 0; i < n; ++i) {
            PQclear(parsed.at(i));
            if (failed)
                PQclear(results.at(i));
            else
                answers << QSqlQuery(new PgResultSet(db.driver(), results.at(i), statements.at(i).sql));
        }
        PQclear(open);
        PQclear(close);
        if (commit && connectionLost(c)) {
            // The COMMIT's answer may be what was lost.
            if (settleLostPipelinedCommit(c))
                return failed ? QList<QSqlQuery>() : answers;
            throw DbError(LostConnectionText, failure.isEmpty() ? primaryMessage(c, nullptr) : failure);
        }
        if (commit && !failed) {
            transactionState(m_name) = {};
            return answers;
        }
        if (commit && failedAt < 0 && opened) {
            // The server refused the COMMIT itself and ended the transaction without keeping it.
            transactionState(m_name) = {};
            throw serverFailure(state, failure, false, column);
        }
        // A transaction opened for statements that wrote nothing is not kept open.
        const bool keptOpen = wasIn || (!failed && !number.isEmpty());
        if (!wasIn && !failed && number.isEmpty())
            sendWithoutWaiting(c, "COMMIT");
        noteTransaction(c, keptOpen);
        if (!number.isEmpty())
            transactionState(m_name).number = number;
        // Only what they did is undone: earlier work of the transaction stays.
        const auto undo = [&] {
            if (wasIn && opened)
                command(c, UndoStatement);
            else if (!wasIn)
                sendWithoutWaiting(c, "ROLLBACK");
        };
        if (failedMeanwhile) {
            if (failed && !connectionLost(c))
                undo();
            std::rethrow_exception(failedMeanwhile);
        }
        if (!failed)
            return answers;
        const int at = qMax(failedAt, 0);
        if (connectionLost(c))
            throw PipelinedStatementError(serverFailure(state, failure, true), at);
        undo();
        for (qsizetype i = 0; i < n; ++i)
            if (unprepared.at(i))
                prepared.forget(statements.at(i).sql);
        // The server dropped or replanned a kept statement: prepare it again, once.
        if (stalePrepared(state, failure) && failedAt >= 0 && !uses.at(failedAt).name.isEmpty() && attempt == 0) {
            prepared.forget(statements.at(failedAt).sql);
            continue;
        }
        // PostgreSQL does not say which column a value overflowed; the statement does.
        if ((state == "22003" || state == "22001") && failedAt >= 0 && !statements.at(failedAt).params.isEmpty()) {
            const QString tooSmall = columnTooSmall(c, statements.at(failedAt).sql, *values.at(failedAt), wasIn);
            if (!tooSmall.isEmpty())
                throw PipelinedStatementError(DbError(ValueTooLargeText(state, tooSmall), failure), at);
        }
        throw PipelinedStatementError(serverFailure(state, failure, false, column), at);
    }
}

qint64 SqlSession::copyIn(const QString &table, const QStringList &columns, const QByteArray &rows)
{
    QSqlDatabase db = openDatabase();
    PGconn *c = PgConnectionOf(db);
    if (!c)
        throw DbError(QStringLiteral("数据库未连接"));
    RequireTransaction(*this);
    // The savepoint, the copy and the release go as one text: one round trip, the rows
    // sent when the server asks for them. The names are the program's own, never typed text.
    const QByteArray sql = QByteArray(OpenStatement) + "; COPY " + table.toUtf8() + " (" +
                           columns.join(QLatin1Char(',')).toUtf8() + ") FROM STDIN; " + ReleaseStatement;
    if (!PQsendQuery(c, sql.constData())) {
        const DbError failure = failureOf(c, nullptr);
        noteTransaction(c, true);
        throw failure;
    }
    PGresult *failed = nullptr;
    qint64 written = 0;
    bool opened = false;
    while (PGresult *r = PQgetResult(c)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_COPY_IN) {
            // Rows that cannot all be sent abandon the copy; the server's answer follows.
            const bool sent = PQputCopyData(c, rows.constData(), int(rows.size())) == 1;
            PQputCopyEnd(c, sent ? nullptr : "数据发送失败");
        } else if (status == PGRES_COMMAND_OK) {
            if (qstrncmp(PQcmdStatus(r), "COPY", 4) == 0)
                written = QByteArray(PQcmdTuples(r)).toLongLong();
            opened = true;
        } else if (!failed) {
            failed = r;
            continue;
        }
        PQclear(r);
    }
    if (!failed && !connectionLost(c))
        return written;
    if (connectionLost(c)) {
        const DbError failure = failureOf(c, failed);
        PQclear(failed);
        noteTransaction(c, true);
        throw failure;
    }
    // A value the column cannot hold is named by the copy's context: "COPY t, line 2, column c: ...".
    static const QRegularExpression copiedColumn(QStringLiteral("^COPY [^,]+, line \\d+, column ([^:]+):"));
    const char *context = PQresultErrorField(failed, PG_DIAG_CONTEXT);
    const QString column = copiedColumn.match(QString::fromUtf8(context ? context : "")).captured(1);
    const DbError failure = serverFailure(sqlState(failed), primaryMessage(c, failed), false, column);
    PQclear(failed);
    // Only the failed copy is undone; earlier work of the transaction stays.
    if (opened)
        command(c, UndoStatement);
    throw failure;
}

void CopyText::add(const QVariant &value)
{
    if (!std::exchange(m_first, false))
        m_data += '\t';
    const qsizetype column = m_column++;
    // A text of ASCII, the most of a note's values, goes straight in, without the copies
    // of the general path (thousands of lines carry hundreds of thousands of values).
    if (value.typeId() == QMetaType::QString) {
        const QString &s = *static_cast<const QString *>(value.constData());
        if (s.isEmpty()) {
            m_data += "\\N";
            return;
        }
        // Plain ASCII, nothing to escape, is written in one piece; any other text goes
        // the general way below.
        const auto plain = [](QChar ch) {
            const char16_t u = ch.unicode();
            return u < 0x80 && u != u'\\' && u != u'\t' && u != u'\n' && u != u'\r';
        };
        if (std::all_of(s.cbegin(), s.cend(), plain)) {
            const qsizetype start = m_data.size();
            m_data.resize(start + s.size());
            std::transform(s.cbegin(), s.cend(), m_data.data() + start, [](QChar ch) { return char(ch.unicode()); });
            return;
        }
    }
    if (value.isNull()) {
        m_data += "\\N";
        return;
    }
    if (column >= m_written.size())
        m_written.resize(column + 1);
    Written &last = m_written[column];
    if (!sameText(value, last.value)) {
        const qsizetype start = m_data.size();
        write(value);
        last.value = value;
        last.text = m_data.sliced(start);
        return;
    }
    m_data += last.text;
}

// Numbers bit for bit (a negative zero is not zero), texts character for character; other
// types are not compared.
bool CopyText::sameText(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() || b.isNull())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double:
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    default:
        return false;
    }
}

// A value's text the general way, with COPY's escapes.
void CopyText::write(const QVariant &value)
{
    bool binary = false;
    const std::optional<QByteArray> text = BoundValues::text(value, binary);
    if (!text) {
        m_data += "\\N";
        return;
    }
    if (binary) {
        m_data += "\\\\x";
        m_data += text->toHex();
        return;
    }
    const QByteArray &t = *text;
    const auto special = [](char ch) { return ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r'; };
    if (std::none_of(t.cbegin(), t.cend(), special)) {
        m_data += t;
        return;
    }
    for (const char ch : t) {
        if (special(ch))
            m_data += '\\';
        m_data += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
    }
}

std::optional<QByteArray> CopyText::textOf(const QVariant &value)
{
    bool binary = false;
    return BoundValues::text(value, binary);
}

void CopyText::endRow()
{
    m_data += '\n';
    m_first = true;
    m_column = 0;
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
    PGconn *c = PgConnectionOf(db);
    const bool wasIn = InTransaction();
    raw(wasIn ? OpenStatement : "BEGIN");
    // libpq runs the statements in order and stops at the first that fails, whose failure
    // it answers with; the driver would hand back the first statement's answer alone and
    // lose a later statement's failure.
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    if (!succeeded(r)) {
        const DbError failure = failureOf(c, r);
        PQclear(r);
        if (connectionLost(c)) {
            noteTransaction(c, wasIn);
            throw failure;
        }
        raw(wasIn ? UndoStatement : "ROLLBACK");
        throw failure;
    }
    bool wrote = wasIn;
    if (wasIn) {
        raw(ReleaseStatement);
    } else {
        PGresult *check = PQexec(c, NothingWrittenQuery);
        wrote = !(succeeded(check) && qstrcmp(PQgetvalue(check, 0, 0), "t") == 0);
        PQclear(check);
        if (!wrote)
            raw("COMMIT");
    }
    noteTransaction(c, wrote);
    return QSqlQuery(new PgResultSet(db.driver(), r, sql));
}

namespace {

// A refresh reads its rows into memory (tens of megabytes for a month's statistics) and
// frees the rows of the refresh before. The C library gives freed memory above 128 kB
// straight back to the system and maps every block of 128 kB or more afresh, so each
// refresh faulted its memory in again page by page: a third of the time a 30,000-row
// statistic took to show. The process keeps up to this much freed memory for the next
// read instead, and takes blocks up to it from the heap.
void KeepFreedMemoryForTheNextRead()
{
#ifdef __GLIBC__
    static const bool kept = [] {
        const int keep = 128 * 1024 * 1024;
        // (the C library maps blocks above 32 MB whatever is asked)
        return mallopt(M_TRIM_THRESHOLD, keep) == 1 && mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    }();
    Q_UNUSED(kept)
#endif
}

} // namespace

TfrmDB::TfrmDB(QObject *parent) : QObject(parent), m_his(HisName)
{
    // The connections are registered when they are first opened (OpenConnection), so that
    // creating the data module loads no database driver before the login form shows.
    setObjectName(QStringLiteral("frmDB"));
    KeepFreedMemoryForTheNextRead();
}

TfrmDB::~TfrmDB()
{
    CloseAside();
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
        throw failureOf(c, nullptr);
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
        const DbError failure = failureOf(c, nullptr);
        PQpipelineSync(c);
        finishPipeline(c);
        throw failure;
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
            fail(failureOf(m_conn, r));
        PQclear(r);
        return;
    }
    if (!m_rowsPhase || status == PGRES_PIPELINE_ABORTED) {
        PQclear(r);
        return;
    }
    if (!m_shape)
        m_shape.reset(PQcopyResult(r, PG_COPYRES_ATTRS), PQclear);
    const int rows = PQntuples(r);
    if (rows == 0) {
        PQclear(r);
        return;
    }
    m_waitingRows += rows;
    if (!m_rowByRow) {
        m_waiting.append(std::shared_ptr<PGresult>(r, PQclear));
        return;
    }
    // A result per row: each row is copied at once into one result that collects the rows
    // until they are taken, and its own result is freed, so that the next row's reuses its
    // memory. (Held until taken, tens of thousands of one-row results, each with its own
    // copy of the columns, cost more in allocating memory than reading the rows.)
    if (!m_collecting) {
        m_waiting.append(std::shared_ptr<PGresult>(PQcopyResult(m_shape.get(), PG_COPYRES_ATTRS), PQclear));
        m_collecting = true;
    }
    PGresult *collected = m_waiting.last().get();
    const int at = PQntuples(collected);
    const int columns = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            const bool null = PQgetisnull(r, row, col);
            PQsetvalue(collected, at + row, col, null ? nullptr : PQgetvalue(r, row, col),
                       null ? -1 : PQgetlength(r, row, col));
        }
    PQclear(r);
}

void RowStream::finish()
{
    m_ended = true;
    PQexitPipelineMode(m_conn);
    openStreams().remove(m_conn);
}

bool RowStream::stillConnected()
{
    if (m_ended)
        return false;
    if (!connection()) {
        fail(DbError(LostConnectionText));
        m_ended = true;
        openStreams().remove(m_conn);
        return false;
    }
    return true;
}

bool RowStream::readOne(bool wait)
{
    // The connection is checked once for each call of next() or drain(): nothing between
    // the reads of one call can close it.
    if (m_ended)
        return false;
    // Without waiting: what the connection has already read, else what the socket holds.
    if (!wait && PQisBusy(m_conn)) {
        if (!PQconsumeInput(m_conn)) {
            fail(failureOf(m_conn, nullptr));
            finish();
            return false;
        }
        if (PQisBusy(m_conn))
            return false;
    }
    handle(PQgetResult(m_conn));
    if (!m_ended && PQstatus(m_conn) != CONNECTION_OK) {
        if (m_failure.isEmpty())
            fail(failureOf(m_conn, nullptr));
        finish();
    }
    return true;
}

QSqlQuery RowStream::next(int rows, bool wait)
{
    if (m_waitingRows < rows && stillConnected())
        while (m_waitingRows < rows && readOne(wait)) {
        }
    if (m_waiting.isEmpty() && !m_failure.isEmpty()) {
        // The rows before the failure are taken; the failure is told once.
        drain();
        throw DbError(std::exchange(m_failure, QString()), std::exchange(m_failureDetail, QString()));
    }
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    int count = qMin(rows, m_waitingRows);
    m_waitingRows -= count;
    // A result is handed over where it lies: taken whole, it leaves the stream; taken in
    // part, it is shared until its last row is taken. Rows read later go to a new one.
    m_collecting = false;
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
    if (!stillConnected())
        return;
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
    m_collecting = false;
    m_waitingRows = 0;
    m_nextRow = 0;
    m_failure.clear();
    m_failureDetail.clear();
}

void RowStream::fail(const DbError &failure)
{
    m_failure = failure.message();
    m_failureDetail = failure.detail();
}

SqlSession &His()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库未连接"));
    return frmDB->his();
}
