#include "receipt/receiptconfirm.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// "?,?,?" for n values: only the count comes from the program, the values are bound.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The head is locked before any line is touched, as every path that changes a note
// does (entry save and delete lock the head first too): two workstations then queue
// at the head instead of each holding what the other waits for. Only an entered
// note goes on; one confirmed or deleted meanwhile is refused in the system's words.
void lockEnteredHead(const ReceiptConfirmation &c, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00=? FOR UPDATE"), {c.RKDH00});
    if (!q.next())
        throw DbError(QStringLiteral("该入库单不存在！"));
    if (q.value(0).toString().trimmed() != QLatin1String("0"))
        throw DbError(QStringLiteral("入库单%1已确认,不能重复确认.").arg(c.RKDH00));
}

// The head's new state, only from "entered": a second workstation finds nothing to update.
void confirmHead(const ReceiptConfirmation &c, SqlSession &db)
{
    const QString set =
        c.separateAudit
            ? QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='3',")
            : QStringLiteral("UPDATE YK_YPRKD0 SET SFSH00='Y',RKZT00='1',SHRBH0=?,"
                             "SHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),SHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),");
    QVariantList params;
    if (!c.separateAudit)
        params << c.employee;
    params << c.employee << c.RKDH00;
    QSqlQuery q = db.exec(set + QStringLiteral("QRRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                               "QRSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),QRRBH0=?"
                                               " WHERE RKDH00=? AND RKZT00='0'"),
                          params);
    if (q.numRowsAffected() == 1)
        return;
    QSqlQuery state = db.exec(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00=?"), {c.RKDH00});
    if (!state.next())
        throw DbError(QStringLiteral("该入库单不存在！"));
    throw DbError(QStringLiteral("入库单%1已确认,不能重复确认.").arg(c.RKDH00));
}

// A note issued straight on sends the department what it brings in. A line that brings in
// less than nothing has nothing to send on: its issue would take stock back from the
// department, which an issue does not do. Such a note is refused, by its first such line,
// before anything of it is posted.
void refuseLinesBelowNothing(const ReceiptConfirmation &c, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT YPMC00, trim_scale(RKSL00) FROM YK_YPRKMX"
                                         " WHERE RKDH00=? AND RKSL00<0 ORDER BY YPRKPC LIMIT 1"),
                          {c.RKDH00});
    if (q.next())
        throw DbError(QStringLiteral("药品\"%1\"的入库数量为%2,不能发往部门.")
                          .arg(q.value(0).toString().trimmed(), q.value(1).toString()));
}

// An issue document of kind "05" copied from the confirmed note, without its lines.
QString insertIssueHead(const ReceiptConfirmation &c, int destination, SqlSession &db)
{
    QSqlQuery number = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {QStringLiteral("YKYPQLDH")});
    const QString no = number.next() ? number.value(0).toString() : QString();
    db.exec(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,CKLXBH,QLRQ00,QLSJ00)"
                           " SELECT ?,YKBMBH,?,QRRBH0,'05',to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                           "to_char(LOCALTIMESTAMP,'HH24:MI:SS') FROM YK_YPRKD0 WHERE RKDH00=?"),
            {no, destination, c.RKDH00});
    return no;
}

void insertRequisition(ReceiptConfirmation &c, SqlSession &db)
{
    c.requisitionNo = insertIssueHead(c, 0, db);
    db.exec(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,QLDJ00,ZHL000,QLSL00,"
                           "SFSL00,GJDJ00)"
                           " SELECT ?,YPNM00,YPMC00,YPGG00,RKDW00,LSDJ00,ZHL000,RKSL00,RKSL00,GJDJ00"
                           " FROM YK_YPRKMX WHERE RKDH00=? ORDER BY YPRKPC"),
            {c.requisitionNo, c.RKDH00});
}

// Each line of the issue is bound to the batch the note has just created, so the
// batch choice takes exactly the received stock on.
void issueToDepartment(ReceiptConfirmation &c, SqlSession &db)
{
    c.issueNo = insertIssueHead(c, c.destination, db);
    db.exec(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,QLDJ00,ZHL000,QLSL00,"
                           "SFSL00,GJDJ00,PFDJ00,RKPC00)"
                           " SELECT ?,M.YPNM00,M.YPMC00,M.YPGG00,M.RKDW00,M.LSDJ00,M.ZHL000,M.RKSL00,M.RKSL00,"
                           "ROUND(D.GJJ000*M.ZHL000/D.K2J000,4),ROUND(D.PFJ000*M.ZHL000/D.K2J000,4),M.YPRKPC"
                           " FROM YK_YPRKMX M JOIN BM_YD0000 D ON D.YPNM00=M.YPNM00"
                           " WHERE M.RKDH00=? ORDER BY M.YPRKPC"),
            {c.issueNo, c.RKDH00});
    db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET CKZT00='1' WHERE RKDH00=?"), {c.RKDH00});
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"),
            {c.sessionSerial, c.store, c.issueNo, QStringLiteral("05")});
    db.exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?,?,?)"), {c.issueNo, c.sessionSerial, c.employee});
}

} // namespace

void ConfirmReceipt(ReceiptConfirmation &c)
{
    ConfirmReceipt(c, His());
}

void ConfirmReceipt(ReceiptConfirmation &c, SqlSession &db)
{
    c.requisitionNo.clear();
    c.issueNo.clear();
    RequireTransaction(db);
    if (c.temporary) {
        db.exec(QStringLiteral("SELECT SP_YK_LSRKDCF(?,?)"), {c.RKDH00, c.employee});
        return;
    }
    lockEnteredHead(c, db);
    if (c.issueToDepartment)
        refuseLinesBelowNothing(c, db);
    // Posting the head stamps the lines' current retail price (XXLSDJ) too.
    confirmHead(c, db);
    if (c.makeRequisition)
        insertRequisition(c, db);
    if (c.issueToDepartment)
        issueToDepartment(c, db);
}

ReceiptAuditStamp WorkstationAuditStamp()
{
    const QDateTime now = WorkstationNow();
    return {now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HH:mm:ss"))};
}

void AuditReceipts(const QStringList &numbers, int auditor, const ReceiptAuditStamp &stamp)
{
    AuditReceipts(numbers, auditor, stamp, His());
}

void AuditReceipts(const QStringList &numbers, int auditor, const ReceiptAuditStamp &stamp, SqlSession &db)
{
    if (numbers.isEmpty())
        return;
    RequireTransaction(db);
    const QString list = placeholders(numbers.size());
    QVariantList params{stamp.date, stamp.time, auditor};
    for (const QString &n : numbers)
        params << n;
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',SHRQ00=?,SHSJ00=?,SHRBH0=?"
                                         " WHERE RKDH00 IN (") +
                              list + QStringLiteral(") AND RKZT00 IN ('2','3') RETURNING RKDH00"),
                          params);
    QSet<QString> audited;
    while (q.next())
        audited.insert(q.value(0).toString().trimmed());
    QStringList gone;
    for (const QString &n : numbers)
        if (!audited.contains(n.trimmed()) && !gone.contains(n.trimmed()))
            gone << n.trimmed();
    if (!gone.isEmpty())
        throw DbError(QStringLiteral("入库单%1已审核,不能重复审核.").arg(gone.join(QLatin1Char(','))));
    // The heads' update has audited their receipt ledger rows with the same stamps (a trigger).
}

ReceiptRoutes &ReceiptScreenRoutes()
{
    static ReceiptRoutes routes;
    return routes;
}
