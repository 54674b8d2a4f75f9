#include "foundation/db.h"

#include "foundation/session.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <libpq-fe.h>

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
    db.setConnectOptions(QStringLiteral("application_name=yk_client;connect_timeout=10"));
    if (!db.open()) {
        const QString msg = db.lastError().databaseText().trimmed();
        throw DbError(msg.isEmpty() ? db.lastError().text() : msg);
    }
    return db;
}

// The server's primary message, as the screens show it: without the severity
// prefix and the CONTEXT/DETAIL lines PostgreSQL appends.
static QString errorText(const QSqlError &e)
{
    // Two workstations that wanted the same rows: the user is told in the system's words
    // and may simply try again; the server's English would only alarm.
    const QString state = e.nativeErrorCode();
    if (state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return QStringLiteral("数据正被其他用户修改，请稍后重试！");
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

static PGconn *pgconn(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    QVariant h = db.driver()->handle();
    // The driver hands out its PGconn* under libpq's struct name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn **>(h.data());
}

QByteArray NumberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

bool SqlSession::InTransaction() const
{
    PGconn *c = pgconn(database());
    if (!c)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(c);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void SqlSession::raw(const char *sql)
{
    QSqlQuery q(database());
    if (!q.exec(QString::fromLatin1(sql)))
        throw DbError(errorText(q.lastError()));
}

void SqlSession::StartTransaction()
{
    if (!InTransaction())
        raw("BEGIN");
}

void SqlSession::Commit()
{
    if (InTransaction())
        raw("COMMIT");
}

void SqlSession::Rollback()
{
    if (InTransaction())
        raw("ROLLBACK");
}

bool SqlSession::beginStatement()
{
    const bool wasIn = InTransaction();
    raw(wasIn ? "SAVEPOINT yk_stmt" : "BEGIN");
    return wasIn;
}

void SqlSession::undoStatement(bool wasIn)
{
    // Only the failed statement is undone; earlier work of the transaction stays.
    if (wasIn) {
        raw("ROLLBACK TO SAVEPOINT yk_stmt");
        raw("RELEASE SAVEPOINT yk_stmt");
    } else {
        raw("ROLLBACK");
    }
}

void SqlSession::endStatement(bool wasIn)
{
    if (wasIn) {
        raw("RELEASE SAVEPOINT yk_stmt");
        return;
    }
    // A statement that wrote nothing needs no transaction kept open.
    QSqlQuery chk(database());
    if (chk.exec(QStringLiteral("SELECT txid_current_if_assigned() IS NULL")) && chk.next() && chk.value(0).toBool())
        raw("COMMIT");
}

QSqlQuery SqlSession::exec(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    const QString word = sql.trimmed().toLower();
    if (word == QLatin1String("commit")) {
        Commit();
        return QSqlQuery(db);
    }
    if (word == QLatin1String("rollback")) {
        Rollback();
        return QSqlQuery(db);
    }
    const bool wasIn = beginStatement();
    QSqlQuery q(db);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            BindAll(q, params);
            ok = q.exec();
        }
    }
    if (!ok) {
        const QString msg = errorText(q.lastError());
        q.finish();
        undoStatement(wasIn);
        throw DbError(msg);
    }
    endStatement(wasIn);
    return q;
}

int SqlSession::execCredential(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = database();
    PGconn *conn = db.isOpen() ? pgconn(db) : nullptr;
    if (!conn)
        throw DbError(QStringLiteral("数据库未连接"));
    const QByteArray text = NumberedPlaceholders(sql);
    QList<QByteArray> values;
    for (const QVariant &v : params)
        values << v.toString().toUtf8();
    QList<const char *> pointers;
    for (qsizetype i = 0; i < params.size(); ++i)
        pointers << (params[i].isNull() || values[i].isEmpty() ? nullptr : values[i].constData());

    const bool wasIn = beginStatement();
    PGresult *res =
        PQexecParams(conn, text.constData(), int(pointers.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        QString msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)).trimmed();
        if (msg.isEmpty())
            msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQclear(res);
        undoStatement(wasIn);
        throw DbError(msg);
    }
    const int rows = status == PGRES_TUPLES_OK ? PQntuples(res) : QByteArray(PQcmdTuples(res)).toInt();
    PQclear(res);
    endStatement(wasIn);
    return rows;
}

TfrmDB::TfrmDB(QObject *parent) : QObject(parent), m_his(HisName)
{
    setObjectName(QStringLiteral("frmDB"));
    if (!QSqlDatabase::contains(HisName))
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), HisName);
    if (!QSqlDatabase::contains(LoginName))
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), LoginName);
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

SqlSession &His()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库未连接"));
    return frmDB->his();
}
