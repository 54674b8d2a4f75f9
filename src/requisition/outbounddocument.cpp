/*
 * Reads, inserts, updates and removes entered transfers and losses in YK_YPQLD0 and YK_YPQLMX.
 * Each update or delete first goes through lockEntered, which locks the head row and then tests
 * its state and kind; the rows are changed after that, within the same transaction of the caller.
 * The look-ups take no lock, so their answer may be outdated by the time a change is made, and the
 * change tests again.
 */
#include "requisition/outbounddocument.h"

#include "requisition/outboundissue.h"

#include <QSqlQuery>

namespace {

// Locks the head; the kind test runs on the locked row.
void lockEntered(const QString &number, const QString &kindTest, const QString &refusal, SqlSession &db)
{
    // Outside a transaction the lock of FOR UPDATE would end with its own statement, and the
    // caller's later change would run unguarded.
    RequireTransaction(db);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT QLZT00,CKLXBH FROM YK_YPQLD0 WHERE YPQLDH=? FOR UPDATE"), {number.trimmed()});
    // A missing head and one no longer in state "0" get the same refusal, because the user can do
    // nothing with either.
    if (!q.next() || q.value(0).toString().trimmed() != QLatin1String("0"))
        throw StateConflictError(refusal);
    // The kind test is joined in as SQL text, so it must be one of the constants below, with one
    // placeholder for the head's CKLXBH. A null kind makes the test null, which reads as false and
    // is refused.
    QSqlQuery k = db.exec(QStringLiteral("SELECT ") + kindTest, {q.value(1)});
    if (!k.next() || !k.value(0).toBool())
        throw StateConflictError(refusal);
}

// The delete of the lines has no state test of its own, so the caller must already hold the lock
// from lockEntered.
void deleteEntered(const QString &number, SqlSession &db)
{
    db.exec(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH=?"), {number.trimmed()});
    db.exec(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE YPQLDH=? AND QLZT00='0'"), {number.trimmed()});
}

const QString IsTransferKind = QStringLiteral("EXISTS (SELECT 1 FROM BM_YKCKLX WHERE CKLXBH=?::text AND CKDLX0='Y')");
const QString IsLossKind = QStringLiteral("?::text='06'");

} // namespace

const OutboundIssueKind &TransferIssue()
{
    static const OutboundIssueKind kind{QStringLiteral("05"), QStringLiteral("DB"), TransferMissingText, false};
    return kind;
}

// A loss keeps its batch choice under its own kind, and its audit stamps all its issue rows.
const OutboundIssueKind &LossIssue()
{
    static const OutboundIssueKind kind{LossKind, QStringLiteral("BS"), LossMissingText, true};
    return kind;
}

QList<OutboundKind> TransferKinds(SqlSession &db)
{
    QList<OutboundKind> kinds;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CKLXBH,CKLXMC FROM BM_YKCKLX WHERE CKDLX0='Y' ORDER BY CKLXBH"));
    while (q.next())
        kinds.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return kinds;
}

QString TransferHeadSql()
{
    // The inner join also drops a transfer whose destination is not in VW_YK_YPCKFX; such a
    // document reads as not found.
    return QStringLiteral("SELECT R.YPQLDH,R.CKQXBH,V.BMMC00,R.QLRQ00,R.CKLXBH"
                          " FROM YK_YPQLD0 R JOIN VW_YK_YPCKFX V ON R.CKQXBH=V.BMBH00"
                          " WHERE R.QLZT00='0' AND R.YPQLDH=? AND R.YKBMBH=?"
                          " AND R.CKLXBH IN (SELECT CKLXBH FROM BM_YKCKLX WHERE CKDLX0='Y')");
}

bool FindLossHead(const QString &number, int store, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*) FROM YK_YPQLD0"
                                         " WHERE QLZT00='0' AND YKBMBH=? AND YPQLDH=? AND CKLXBH='06'"),
                          {store, number.trimmed()});
    return q.next() && q.value(0).toInt() > 0;
}

void InsertOutboundHead(const OutboundHead &h, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,QLZT00,CKLXBH,QLRQ00,QLSJ00)"
                           " VALUES (?,?,?,?,'0',?,"
                           "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'))"),
            {h.number.trimmed(), h.store, h.dept, h.operatorId, h.kind});
}

void LockEnteredTransfer(const QString &number, SqlSession &db)
{
    lockEntered(number, IsTransferKind, TransferMissingText, db);
}

void LockEnteredLoss(const QString &number, SqlSession &db)
{
    lockEntered(number, IsLossKind, LossMissingText, db);
}

void UpdateTransferHead(const OutboundHead &h, SqlSession &db)
{
    LockEnteredTransfer(h.number, db);
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET CZYBH0=?,CKQXBH=?,CKLXBH=?"
                                         " WHERE YPQLDH=? AND QLZT00='0'"),
                          {h.operatorId, h.dept, h.kind, h.number.trimmed()});
    // The head is locked at this point, so exactly one row must match; any other count throws,
    // which leaves the caller to roll back.
    if (q.numRowsAffected() != 1)
        throw StateConflictError(TransferMissingText);
}

void DeleteTransfer(const QString &number, SqlSession &db)
{
    LockEnteredTransfer(number, db);
    deleteEntered(number, db);
}

void DeleteLoss(const QString &number, SqlSession &db)
{
    LockEnteredLoss(number, db);
    deleteEntered(number, db);
}
