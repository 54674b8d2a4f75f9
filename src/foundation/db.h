#pragma once
// The data module: the main connection HIS_DB, the bootstrap connection LOGIN,
// the statement runner that gives the main connection the database behaviour
// the screens were written for, and the stored routines every screen calls.
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// A failure the user is told about: message() is in the system's words; detail() is
// the database's own text behind it, shown beneath the words (empty for the program's
// own refusals and for the texts the stored routines raise, which are the system's words).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &detail = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
    {}
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // The words with the database's text on the next line, for a report that shows the
    // failure as the detail beneath a screen's own words.
    QString report() const { return m_detail.isEmpty() ? m_message : m_message + QStringLiteral("\r\n") + m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// The words of a lost connection: the server has dropped what the transaction held,
// and the next action opens a new connection.
inline const QString LostConnectionText = QStringLiteral("与数据库的连接已断开,未提交的数据已撤销,请重新操作.");

// The words of a commit whose answer was lost with the connection when the server could
// not be asked afterwards what became of it: the user looks before doing it again.
inline const QString CommitUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定数据是否已保存,请重新查询确认后再操作.");

// The words of a connection that could not be opened at all: nothing was lost, the server
// cannot be reached.
inline const QString UnreachableDatabaseText = QStringLiteral("无法连接数据库！");

// The failure is a lost connection (or a commit's answer lost with it, or a database that
// cannot be reached), no fault of what was typed: a screen that words its own failures
// tells this one in these words instead.
inline bool IsConnectionLoss(const DbError &e)
{
    return e.message() == LostConnectionText || e.message() == CommitUnknownText ||
           e.message() == UnreachableDatabaseText;
}

// An upgrade of the database (scripts/db upgrade) holds this advisory lock, exclusively
// and for its transaction, from its BEGIN until it commits or rolls back; scripts/db names
// the same number (UPGRADE_LOCK_KEY). Meanwhile the upgrade holds, or is about to take,
// every table of the program, and a statement that reads one waits without a word until
// the upgrade is over: a connection just opened asks for the lock first.
inline constexpr qint64 UpgradeLockKey = 2037085552; // "ykup"

// What the user is told while an upgrade holds the database.
inline const QString UpgradeRunningText = QStringLiteral("数据库正在升级，请稍候……");

// Asks, without waiting, whether an upgrade holds the database of an open connection that
// has no transaction open. False when the question cannot be asked: the connection's next
// statement then meets the fault and tells it.
bool UpgradeHoldsDatabase(const QSqlDatabase &db);

// How a connection just opened waits while an upgrade holds its database: running() asks
// again without waiting; true once the upgrade is over, false when the user gave up. The
// message routines install the notice the user sees; with none installed, a connection
// does not ask.
using UpgradeWaiter = std::function<bool(const std::function<bool()> &running)>;
UpgradeWaiter &UpgradeWait();

// Right after a connection is opened, before it reads anything of the program's: true when
// no upgrade holds its database, or once the upgrade is over; false when the user gave up
// waiting.
bool WaitWhileUpgrading(const QSqlDatabase &db);

// A row a transaction writes just before its COMMIT under a value only the workstation
// knows, so that a COMMIT whose answer is lost is settled by that row alone: a server put
// back to an older copy of its data (a restore, a standby promoted) hands transaction
// numbers out again, but never the row of a commit it has forgotten.
//
// Every commit that wrote something writes one: an entry screen's save or delete under
// its family and number (SqlSession::MarkCommit), any other commit (a confirmation, an
// audit, an issue, a generated document...) under CommitMark::OwnKind, drawn by
// SqlSession::Commit itself. Marks are cleared after MarksKeptDays; a commit sent longer
// ago than that (less a day for the clocks) cannot be settled by its mark any more.
struct CommitMark {
    QString value;  // drawn by the workstation before the save sends anything
    QString kind;   // the family of documents
    QString number; // the document saved or deleted
    // When the COMMIT was sent, on the workstation clock (ms since the epoch); 0 before.
    qint64 sentAt = 0;
    bool isEmpty() const { return value.isEmpty(); }
    // The family of the marks SqlSession::Commit draws for commits nobody marked.
    static inline const QString OwnKind = QStringLiteral("提交");
    static constexpr int MarksKeptDays = 7;
    // 16 random bytes, as hex.
    static QString Draw();
};

// A commit whose answer was lost with the connection and whose outcome the server could
// not tell afterwards (CommitUnknownText): the transaction is not over for the program
// until the server has said what became of it (SqlSession::SettleCommit).
class CommitUnknownError : public DbError
{
public:
    CommitUnknownError(const QString &detail, QByteArray transaction, int backend, QString lostWith,
                       CommitMark mark = {})
        : DbError(CommitUnknownText, detail), m_transaction(std::move(transaction)), m_backend(backend),
          m_lostWith(std::move(lostWith)), m_mark(std::move(mark))
    {}
    // The transaction's number.
    const QByteArray &transaction() const { return m_transaction; }
    // The server session that held it when the connection was lost.
    int backend() const { return m_backend; }
    // The words of that loss.
    const QString &lostWith() const { return m_lostWith; }
    // The mark the transaction wrote; empty when it wrote none.
    const CommitMark &mark() const { return m_mark; }

private:
    QByteArray m_transaction;
    int m_backend = 0;
    QString m_lostWith;
    CommitMark m_mark;
};

// A statement of SqlSession::execPipelined that failed, as exec would have thrown its
// failure, with its place in the list.
class PipelinedStatementError : public DbError
{
public:
    PipelinedStatementError(const DbError &failure, int statement) : DbError(failure), m_statement(statement) {}
    int statement() const { return m_statement; }

private:
    int m_statement = 0;
};

// A statement and its positional "?" values.
struct SqlStatement {
    QString sql;
    QVariantList params;
};

// Where a connection goes: "database@host:port" (host may be a socket folder).
struct ServerAddress {
    QString database;
    QString host;
    int port = 5432;
    static ServerAddress parse(const QString &serverName);
};

// Opens (or reopens) a named QPSQL connection. Throws DbError with the server's words on failure.
QSqlDatabase OpenConnection(const QString &connectionName, const QString &serverName, const QString &user,
                            const QString &password);

class QSqlError;

// A connection that could not be opened (UnreachableDatabaseText), the server's text beneath.
DbError ConnectionFailure(const QSqlError &error);

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
class RowStream;

// Settings (name and value) that hold for one read alone.
using StatementSettings = QList<QPair<QString, QString>>;

// Runs statements on one connection the way the screens expect of it: the
// connection never commits by itself; a write opens a transaction that lasts
// until "Commit" or "RollBack"; a failing statement is undone alone and the
// transaction stays usable. Empty texts are bound as NULL.
class SqlSession
{
public:
    explicit SqlSession(QString connectionName) : m_name(std::move(connectionName)) {}
    // A session of an account that may not write the commit marks (the bootstrap account,
    // which only logs the connection): its commits write none, and one whose answer is lost
    // is left unknown (CommitUnknownError).
    enum UnmarkedCommits { CommitsUnmarked };
    SqlSession(QString connectionName, UnmarkedCommits) : m_name(std::move(connectionName)), m_marksCommits(false) {}

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    const QString &connectionName() const { return m_name; }

    // Runs one statement; "Commit"/"RollBack" in any case end the transaction.
    // Positional "?" placeholders take params in order. Throws DbError.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    // Runs one statement that carries a password or its hash. Like every statement of
    // exec() its values go as parameters of the protocol, never into the statement's
    // text, so the server cannot write them to its log with an error. Returns the number
    // of rows the statement gave or changed. Throws DbError.
    int execCredential(const QString &sql, const QVariantList &params);
    // Runs statements that wait on none of each other's answers, in their order, as one
    // round trip to the server: their results in the same order. Inside the open
    // transaction, or, when none is open, in one their BEGIN opens in that round trip
    // (kept open when they wrote, as exec keeps it). They stand or fall together: a
    // failure undoes every one of them (earlier work of the transaction stays; a
    // transaction they opened is rolled back) and is thrown as exec throws it, as a
    // PipelinedStatementError naming the statement that failed.
    // The client's own work that waits on none of their answers is done, when given, while
    // the server answers them.
    QList<QSqlQuery> execPipelined(const QList<SqlStatement> &statements,
                                   const std::function<void()> &meanwhile = nullptr);

    // Writes rows into a table by COPY inside the open transaction (only there): the
    // table's row triggers fire as for an INSERT, the columns left out take their defaults,
    // and a failing copy is undone alone like any failing statement. rows are CopyText's
    // data. Returns the number of rows written. Throws DbError.
    qint64 copyIn(const QString &table, const QStringList &columns, const QByteArray &rows);

    void StartTransaction();
    // Commits what is open, or throws: a transaction lost with its connection, or
    // one the server rolled back instead, is never reported as committed.
    void Commit();
    // Sends the COMMIT and returns at once; the connection's next use collects the answer
    // (for a read whose commit keeps the server busy, e.g. storing a held cursor's rows).
    void CommitWithoutWaiting();
    // The next Commit of the open transaction writes this mark first, in the same round
    // trip to the server (and clears marks older than a week on the way); a rollback
    // forgets it. Without it, a commit that wrote something writes a mark of its own kind
    // (CommitMark::OwnKind) in the same way.
    void MarkCommit(const CommitMark &mark);
    // The last statements before the commit, as execPipelined runs them: the commit's mark
    // (given already) is written with them and the transaction's number asked, so that the
    // commit that follows goes in one round trip. When they fail, nothing of it is written.
    QList<QSqlQuery> execPipelinedBeforeCommit(const QList<SqlStatement> &statements);
    // The last statements of the open transaction, its mark (given already) and its COMMIT
    // as one round trip: their answers once it is committed. When one of them fails, none
    // of them is kept and nothing is committed: the transaction stays open with its
    // earlier work (PipelinedStatementError, as execPipelined throws it), for the caller
    // to commit or roll back. A COMMIT the server refuses throws as Commit throws it; one
    // whose answer is lost with the connection is settled by the mark as Commit settles it
    // (kept: no answers). Without a mark, or before anything was written, the COMMIT goes
    // after them in a round trip of its own.
    QList<QSqlQuery> execPipelinedAndCommit(const QList<SqlStatement> &statements);
    // Asks the server what became of a commit whose outcome was unknown: true when it was
    // kept, false when it was not; throws the same CommitUnknownError (with the latest
    // reason beneath) while the server still cannot be asked, or when the mark may have
    // been cleared by age. A commit was kept exactly when its mark is there; its
    // transaction number decides nothing.
    bool SettleCommit(const CommitUnknownError &unknown);
    // Undoes what is open; after a lost connection it only forgets what the server
    // already dropped. Never reports the loss.
    void Rollback();
    // A transaction is open, or was open when the connection was lost and has not yet
    // been ended by "Commit" (which then throws) or "RollBack".
    bool InTransaction() const;

    // Starts a read whose rows come as the server makes them, under settings that end
    // with it: a statement whose first rows are quick can show them while the server
    // still works out the rest, with parallel workers if the plan wants them (which a
    // held cursor never gets). Outside a transaction only. Until the last row is read,
    // the connection's next use reads the rest first, so nobody else waits on it
    // unknowingly. With rowByRow the rows are read one by one as they come; without,
    // the result is read whole once it is complete (cheaper for a statement that gives
    // no row before its last, a sorted one). Throws DbError when the read cannot be sent.
    std::unique_ptr<RowStream> stream(const QString &sql, const QVariantList &params,
                                      const StatementSettings &settings = {}, bool rowByRow = true);

private:
    // The connection for the next statement. A connection lost (or closed) with no
    // transaction open is opened again, with the account it was opened with (and, while
    // an upgrade holds the database, waits for it with the user told); one lost with a
    // transaction open refuses every statement until that transaction is ended, so no
    // later write commits on its own. DbError when it cannot be had.
    QSqlDatabase openDatabase() const;
    // A connection opened again by openDatabase while an upgrade holds its database waits
    // with the user told; false when the user gave up.
    bool waitOutUpgrade(const QSqlDatabase &db) const;
    // Asks the server on a new connection what became of the transaction (number) whose
    // COMMIT was sent on the lost session (backend) without an answer: whether its mark is
    // there, once that session has been ended; throws CommitUnknownError (the mark and the
    // number beneath) when the server cannot tell, or when the mark may have been cleared.
    bool lostCommitKept(const QByteArray &number, int backend, const QString &lostWith, const CommitMark &mark) const;
    // execPipelined's and execPipelinedAndCommit's work (commit: the COMMIT closes them).
    QList<QSqlQuery> pipelined(const QList<SqlStatement> &statements, const std::function<void()> &meanwhile,
                               bool commit);
    // A pipelined COMMIT whose answer was lost with the connection: the transaction is over
    // for the program; true when the server kept it (its mark is there), false when not.
    // Throws CommitUnknownError while the server cannot tell.
    bool settleLostPipelinedCommit(PGconn *c);
    // Remembers whether the connection holds a transaction after a statement.
    void noteTransaction(PGconn *c, bool open) const;
    void raw(const char *sql);
    QSqlQuery execText(const QString &sql);
    QString m_name;
    bool m_marksCommits = true;
};

// Rows for SqlSession::copyIn, in COPY's text format. Each value is written as a bound
// parameter's text (an empty text, an invalid date and a null value are NULL), so that a
// column reads it as it reads a parameter.
class CopyText
{
public:
    // The next value of the current row.
    void add(const QVariant &value);
    void endRow();
    // The text a value is written as before COPY's escapes; none for NULL.
    static std::optional<QByteArray> textOf(const QVariant &value);
    // Whether two values, neither null, are surely written as the same text (false when
    // not known without writing them).
    static bool sameText(const QVariant &a, const QVariant &b);
    bool isEmpty() const { return m_data.isEmpty(); }
    const QByteArray &data() const { return m_data; }

private:
    // A column's last value that went the general way, and the text it was written as:
    // the lines of a note repeat most of their values from line to line (a range's prices,
    // names and units), and the same value is then written again without converting it.
    struct Written {
        QVariant value;
        QByteArray text;
    };
    void write(const QVariant &value);

    QByteArray m_data;
    bool m_first = true;
    qsizetype m_column = 0;
    QList<Written> m_written;
};

// The statement with its "?" placeholders (outside quoted texts and names) numbered $1, $2, ...
QByteArray NumberedPlaceholders(const QString &sql);

// A read started by SqlSession::stream. Rows taken come as a QSqlQuery like exec()'s.
class RowStream
{
public:
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;
    // A read left unfinished is cancelled on the server.
    ~RowStream();

    // Up to `rows` further rows, in the statement's order. Waits for them when `wait` is
    // set, else takes only what has already arrived. Throws DbError when the statement
    // failed (the rows before the failure have been taken by then).
    QSqlQuery next(int rows, bool wait = true);
    // Every row has been taken (or the read failed and said so).
    bool atEnd() const;
    // Stops the server's work and forgets the rows not taken.
    void cancel();

    // Reads everything still on its way into memory, so that the connection is free.
    void drain();

private:
    friend class SqlSession;
    RowStream(QString connectionName, PGconn *conn, int settings, bool rowByRow);
    bool readOne(bool wait);
    // False (and the read ended with its failure) when the connection is gone.
    bool stillConnected();
    void handle(PGresult *r);
    void finish();
    void fail(const DbError &failure);
    PGconn *connection() const;

    QString m_name;
    PGconn *m_conn;
    int m_settingsLeft;
    bool m_rowByRow;
    bool m_rowsPhase = false;
    bool m_ended = false;
    QString m_failure; // in the system's words
    QString m_failureDetail;
    std::shared_ptr<PGresult> m_shape;          // the columns, from the first answer of the statement
    QList<std::shared_ptr<PGresult>> m_waiting; // results arrived with rows not taken
    int m_waitingRows = 0;                      // their rows not taken
    int m_nextRow = 0;                          // the first row of m_waiting's first result not taken
    bool m_collecting = false;                  // row by row: m_waiting's last result takes the next row
};

// The libpq connection under an open QPSQL connection; nullptr when there is none.
PGconn *PgConnectionOf(const QSqlDatabase &db);

// Binds a list of values, turning empty texts into NULL.
void BindAll(QSqlQuery &q, const QVariantList &params);

class TfrmDB : public QObject
{
    Q_OBJECT
public:
    static inline const QString HisName = QStringLiteral("HIS_DB");
    static inline const QString LoginName = QStringLiteral("LOGIN");

    explicit TfrmDB(QObject *parent = nullptr);
    ~TfrmDB() override;

    QSqlDatabase dbHis() const { return QSqlDatabase::database(HisName, false); }
    QSqlDatabase Database1() const { return QSqlDatabase::database(LoginName, false); }
    SqlSession &his() { return m_his; }

    // A new document number for a numbering key, drawn inside the current transaction.
    QString SF_YK_GETLSH(const QString &key);
    // The full number a typed short number stands for.
    QString SF_YK_GETDJH(const QString &key, const QString &typed);
    // Pinyin and wubi initials of a Chinese text.
    void SP_GetPYWB(const QString &hz, QString &py, QString &wb);

private:
    SqlSession m_his;
};

// The main connection's statement runner (frmDB must exist).
SqlSession &His();
