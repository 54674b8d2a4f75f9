#include "requisition/outboundissue.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "requisition/issuelines.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

void ChooseOutboundBatches(const OutboundIssueKind &kind, qint64 sessionSerial, int store, const QString &number,
                           SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {sessionSerial, store, number, kind.choiceKind});
}

void ApplyOutboundBatchChoice(const QString &number, qint64 line, const QList<IssueBatchTaken> &batches, bool chosen,
                              qint64 sessionSerial, SqlSession &db)
{
    RequireTransaction(db);
    WriteBatchChoice(line, batches, sessionSerial, db);
    // The line keeps an issued quantity only once the user edited its batch rows; until
    // then it follows the quantity asked.
    if (chosen)
        IssueLineFromChoice(number, line, sessionSerial, db);
}

void DropOutboundChoice(const OutboundIssueKind &kind, qint64 sessionSerial, SqlSession &db)
{
    db.exec(QStringLiteral("delete from YK_YPQLMX_TEMP where SYSPID=? and CKLXBH=?"), {sessionSerial, kind.choiceKind});
}

void ConfirmOutbound(const OutboundIssueKind &kind, const QString &number, qint64 sessionSerial, int employee,
                     SqlSession &db)
{
    RequireTransaction(db);
    // The head first, as every path that changes a document: a second workstation waits
    // here and then finds the document issued.
    QSqlQuery q = db.exec(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH=? FOR UPDATE"), {number});
    if (!q.next())
        throw StateConflictError(kind.missingText);
    if (q.value(0).toString().trimmed() != QLatin1String("0"))
        throw StateConflictError(QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(number));
    db.exec(QStringLiteral("SELECT SP_YK_CKDQR(?,?,?,?)"), {number, sessionSerial, employee, kind.postingCode});
}

OutboundAuditStamp WorkstationOutboundStamp()
{
    return WorkstationIssueAuditStamp();
}

QStringList AuditOutbound(const OutboundIssueKind &kind, const QStringList &numbers, int auditor,
                          const OutboundAuditStamp &stamp, SqlSession &db)
{
    if (numbers.isEmpty())
        return {};
    RequireTransaction(db);
    const QStringList gone = AuditIssuedHeads(numbers, auditor, stamp, db);
    QStringList audited;
    for (const QString &n : numbers)
        if (!gone.contains(n.trimmed()) && !audited.contains(n.trimmed()))
            audited << n.trimmed();
    const QString list = Placeholders(int(audited.size()));
    QVariantList params{stamp.date, stamp.time};
    for (const QString &n : audited)
        params << n;
    // A receipt's ledger rows carry its number too, and receipt and issue numbers come
    // from counters of the same form: the document's own rows are its issue rows in
    // its store under its kind.
    const QString own = QStringLiteral(" AND JZXZ00='C' AND EXISTS (SELECT 1 FROM YK_YPQLD0 H WHERE H.YPQLDH=Z.DJH000"
                                       " AND H.YKBMBH=Z.YKBMBH AND H.CKLXBH=Z.RCLXBH)");
    const QString waiting =
        kind.auditsEveryRow ? QString() : QStringLiteral(" AND CRBMBH IS DISTINCT FROM 77777 AND SFSH00='N'");
    db.exec(QStringLiteral("UPDATE YK_YPMXZ0 Z SET SFSH00='Y',SHRQ00=?,SHSJ00=? WHERE DJH000 IN (") + list +
                QStringLiteral(")") + waiting + own,
            params);
    return gone;
}
