#pragma once
// The data module: the main connection HIS_DB, the bootstrap connection LOGIN,
// the statement runner that gives the main connection the database behaviour
// the screens were written for, and the stored routines every screen calls.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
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

// Runs statements on one connection the way the screens expect of it: the
// connection never commits by itself; a write opens a transaction that lasts
// until "Commit" or "RollBack"; a failing statement is undone alone and the
// transaction stays usable. Empty texts are bound as NULL.
class SqlSession
{
public:
    explicit SqlSession(QString connectionName) : m_name(std::move(connectionName)) {}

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

    void StartTransaction();
    void Commit();
    // Sends the COMMIT and returns at once; the connection's next use collects the answer
    // (for a read whose commit keeps the server busy, e.g. storing a held cursor's rows).
    void CommitWithoutWaiting();
    void Rollback();
    bool InTransaction() const;

private:
    void raw(const char *sql);
    QSqlQuery execText(const QString &sql);
    QString m_name;
};

// The statement with its "?" placeholders (outside quoted texts and names) numbered $1, $2, ...
QByteArray NumberedPlaceholders(const QString &sql);

// The libpq connection under an open QPSQL connection; nullptr when there is none.
typedef struct pg_conn PGconn;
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
