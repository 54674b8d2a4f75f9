/*
 * Carries a requisition from its batch choice to being issued or sent back, and later through its
 * audit. The session serial ties the steps together: choosing and spreading build that session's
 * batch rows, the user's own choice rewrites a line's rows, and confirmation issues from them.
 * Confirming and sending back both require the entered state '0', so only one of them can succeed
 * for a document.
 */
#include "requisition/requisitionissue.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "requisition/issuelines.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

namespace {

// The head is locked before the database touches lines or stock, as every path that
// changes a document does, and only an entered requisition goes on.
int lockEnteredRequisition(const QString &number, SqlSession &db)
{
    // FOR UPDATE waits for another workstation's open change and then reads the state it left, so
    // the test below does not rest on an outdated value.
    QSqlQuery q = db.exec(QStringLiteral("SELECT QLZT00, YKBMBH FROM YK_YPQLD0 WHERE YPQLDH=? FOR UPDATE"), {number});
    if (!q.next())
        throw StateConflictError(QStringLiteral("该申领单不存在！"));
    if (q.value(0).toString().trimmed() != QLatin1String("0"))
        throw StateConflictError(QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(number));
    return q.value(1).toInt();
}

} // namespace

void ChooseRequisitionBatches(qint64 sessionSerial, int store, const QString &number, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {sessionSerial, store, number, RequisitionKind});
}

void SpreadRequisitionLine(qint64 sessionSerial, int store, const QString &number, int drug, double quantity,
                           qint64 line, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJDSC(?,?,?,?,?,?,?)"),
            {sessionSerial, store, number, RequisitionKind, drug, quantity, line});
}

void ApplyRequisitionBatchChoice(const QString &number, qint64 line, const QList<IssueBatchTaken> &batches, bool chosen,
                                 const QList<RequisitionLineTyped> &typed, qint64 sessionSerial, SqlSession &db)
{
    RequireTransaction(db);
    // The batch rows must be written before IssueLineFromChoice, which takes the line's issued
    // quantity from them.
    WriteBatchChoice(line, batches, sessionSerial, db);
    if (chosen)
        IssueLineFromChoice(number, line, sessionSerial, db);
    for (const RequisitionLineTyped &t : typed)
        if (t.line != line)
            db.exec(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = ? WHERE YPQLPC = ? AND YPQLDH = ?"
                                   " AND EXISTS (SELECT 1 FROM YK_YPQLD0 H WHERE H.YPQLDH = ? AND H.QLZT00 = '0')"),
                    {t.quantity, t.line, number, number});
}

void DropRequisitionChoice(qint64 sessionSerial, SqlSession &db)
{
    // The filter on session and kind leaves other sessions' choices, and this session's choices
    // for other kinds of document, in place.
    db.exec(QStringLiteral("delete from YK_YPQLMX_TEMP where SYSPID=? and CKLXBH=?"), {sessionSerial, RequisitionKind});
}

void ConfirmRequisition(const QString &number, qint64 sessionSerial, int employee, SqlSession &db, int receiver)
{
    RequireTransaction(db);
    // The head's lock and state, the receiver, the store lock and the issue in one round
    // trip; another workstation's confirmation runs on its own connection.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT YK_CONFIRM_REQUISITION(?,?,?,?)"), {number, sessionSerial, employee, receiver});
    // A call that returns no row is treated as 1, a missing requisition. Codes other than 1 and 2
    // pass both tests and count as success.
    const int found = q.next() ? q.value(0).toInt() : 1;
    if (found == 1)
        throw StateConflictError(QStringLiteral("该申领单不存在！"));
    if (found == 2)
        throw StateConflictError(QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(number));
}

void SendBackRequisition(const QString &number, SqlSession &db)
{
    RequireTransaction(db);
    // Only the lock and the state check matter here; the returned store is not used.
    lockEnteredRequisition(number, db);
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='3' WHERE YPQLDH=? AND QLZT00='0'"), {number});
    if (q.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(number));
    // a requisition sent back is never issued: the batch choices made for it, at any
    // workstation, no longer hold its stock away from the others
    db.exec(QStringLiteral("DELETE FROM YK_YPQLMX_TEMP WHERE YPQLDH=?"), {number});
}

RequisitionAuditStamp WorkstationRequisitionStamp()
{
    return WorkstationIssueAuditStamp();
}

QStringList AuditRequisitions(const QStringList &numbers, int auditor, const RequisitionAuditStamp &stamp,
                              SqlSession &db)
{
    // An empty list returns before the transaction check, so it needs no open transaction.
    if (numbers.isEmpty())
        return {};
    RequireTransaction(db);
    const QStringList gone = AuditIssuedHeads(numbers, auditor, stamp, db);
    QStringList audited;
    // Numbers are compared trimmed, and duplicates are dropped. For "A1", "A2 ", "A1" with "A2"
    // gone, only "A1" remains, giving one placeholder.
    for (const QString &n : numbers)
        if (!gone.contains(n.trimmed()) && !audited.contains(n.trimmed()))
            audited << n.trimmed();
    const QString list = Placeholders(int(audited.size()));
    // The date and time come first because their placeholders precede the IN list.
    QVariantList params{stamp.date, stamp.time};
    for (const QString &n : audited)
        params << n;
    // IS DISTINCT FROM also keeps rows whose CRBMBH is null, which a plain <> would drop. Rows
    // already audited keep their earlier stamp, and the YK_LEDGER_DOCUMENT test prevents the same
    // number on another kind of document from matching.
    db.exec(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00='Y',SHRQ00=?,SHSJ00=?"
                           " WHERE CRBMBH IS DISTINCT FROM 77777 AND SFSH00='N'"
                           " AND YK_LEDGER_DOCUMENT(JZXZ00,RCLXBH)='YK_YPQLD0' AND DJH000 IN (") +
                list + QStringLiteral(")"),
            params);
    return gone;
}

RequisitionRoutes &RequisitionScreenRoutes()
{
    // One instance serves the whole process, so routes installed through the returned reference
    // are seen by every later caller. Both functions start empty, and calling an empty
    // std::function throws, so test it first.
    static RequisitionRoutes routes;
    return routes;
}
