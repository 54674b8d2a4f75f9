/*
 * Runs the database's reversal routine for chosen lines and maps a document's kind code to the
 * kind of note to print.
 */
#include "requisition/issuecorrection.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>

IssueReversal ReverseIssueLines(const QString &number, const QString &starList, int employee, SqlSession &db)
{
    RequireTransaction(db);
    // in FROM, so that the function runs once for both outputs
    QSqlQuery q = db.exec(QStringLiteral("SELECT P_OUT_QLDH, P_OUT_CXDH FROM SP_YK_CKPCCX(?, ?, 0, ?)"),
                          {number, starList, employee});
    // No row from the function gives two empty numbers, not an exception.
    if (!q.next())
        return {};
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

IssueNoteKind IssueNoteKindOf(const QString &kind)
{
    const QString k = kind.trimmed();
    if (k == QLatin1String("05"))
        return IssueNoteKind::Requisition;
    if (k == QLatin1String("06"))
        return IssueNoteKind::Loss;
    if (k == QLatin1String("09"))
        return IssueNoteKind::SupplierReturn;
    // A code not matched above, a blank one included, counts as a transfer.
    return IssueNoteKind::Transfer;
}
