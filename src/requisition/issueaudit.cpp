/*
 * Marks issued heads as audited with one conditional UPDATE and learns from the rows it returns
 * which documents were passed over. The caller opens the transaction and commits it; after an
 * exception the undoing is left to the caller too.
 */
#include "requisition/issueaudit.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "requisition/issuelines.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

IssueAuditStamp WorkstationIssueAuditStamp()
{
    // One reading serves both texts, so date and time cannot fall on different sides of midnight.
    const QDateTime now = WorkstationNow();
    return {now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HH:mm:ss"))};
}

QStringList AuditIssuedHeads(const QStringList &numbers, int auditor, const IssueAuditStamp &stamp, SqlSession &db)
{
    if (numbers.isEmpty())
        return {};
    RequireTransaction(db);
    QVariantList params{stamp.date, stamp.time, auditor};
    for (const QString &n : numbers)
        params << n.trimmed();
    // The check and the mark are one statement, so no other session can audit a head in between.
    // The three stamp values come first in params, then the numbers, as the marks stand.
    QSqlQuery heads = db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET SFSH00='Y',SHRQ00=?,SHSJ00=?,SHRBH0=?"
                                             " WHERE YPQLDH IN (") +
                                  Placeholders(numbers.size()) +
                                  QStringLiteral(") AND YK_ISSUE_AWAITS_AUDIT(QLZT00, SFSH00) RETURNING YPQLDH"),
                              params);
    QSet<QString> audited;
    while (heads.next())
        audited.insert(heads.value(0).toString().trimmed());
    // Asked for A, B and B with only A returned, this gives B once.
    QStringList gone;
    for (const QString &n : numbers)
        if (!audited.contains(n.trimmed()) && !gone.contains(n.trimmed()))
            gone << n.trimmed();
    // Those audited meanwhile elsewhere are skipped and named; the others are audited.
    if (audited.isEmpty())
        throw StateConflictError(AlreadyAuditedText(gone));
    return gone;
}
