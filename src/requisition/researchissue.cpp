#include "requisition/researchissue.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

void ChooseResearchBatches(qint64 sessionSerial, int store, const QString &number, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC_KY(?,?,?,?)"),
            {sessionSerial, store, number.trimmed(), RequisitionKind});
}

void IssueResearchRequisition(const QString &number, qint64 sessionSerial, int employee,
                              const RequisitionAuditStamp &stamp, SqlSession &db)
{
    // the procedure locks the head first and reads the store lock in this transaction; it
    // writes whenever it issues, so where the caller's guard leaves the transaction to its
    // first statement this one opens it, and the audit joins it (or finds none and throws)
    db.exec(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?,?,?)"), {number.trimmed(), sessionSerial, employee});
    AuditRequisitions({number.trimmed()}, employee, stamp, db);
}
