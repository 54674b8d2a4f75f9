/*
 * Writes approval records and guards them against changes after voiding. Each write first requires
 * an open transaction on the session it is given and leaves the commit to the caller. Changing and
 * voiding put the validity test into the UPDATE itself and judge the outcome by the row count, so
 * no separate read can go stale before the write.
 */
#include "catalogue/insuranceapproval.h"

#include "catalogue/patientinfo.h"
#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>

namespace {

const QString ValidUntilVoided = QStringLiteral("20991231");

// Text that is empty or not a whole number becomes a typed NULL, not 0; " 42 " is bound as 42.
QVariant approvalIntOrNull(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

void AddApproval(const Tbrxx &patient, const ApprovalTerms &t, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery seq = db.exec(QStringLiteral("select nextval('SQ_YK_YK_YBMLSP_LSH000') NEWLSH"));
    seq.next();
    // ZFRQ00 is not among the inserted columns, so the open end that later changes look for has to
    // come from the table. Date and time are taken from the database clock, not the workstation's.
    db.exec(QStringLiteral("insert into YK_YBMLSP(LSH000,BRXM00,BRID00,ZYID00,BRBLH0,ZYH000,MZZYBZ,KSSYRQ,KSSYSJ,"
                           "JSSYRQ,JSSYSJ,SPBM00,SPR000,SPJG00,SPRQ00,SPSJ00) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                           " to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'))"),
            {seq.value(0), patient.BRXM00, approvalIntOrNull(patient.BRID00), approvalIntOrNull(patient.ZYID00),
             patient.BRBLH0, patient.ZYH000, patient.MZZYBZ, t.start, t.startTime, t.end, t.endTime, t.dept, t.approver,
             t.result});
}

void ChangeApproval(const QVariant &serial, const ApprovalTerms &t, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q =
        db.exec(QStringLiteral("update YK_YBMLSP set KSSYRQ=?,KSSYSJ=?,JSSYRQ=?,JSSYSJ=?,SPBM00=?,SPR000=?,SPJG00=?,"
                               "SPRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),SPSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS') "
                               "where LSH000=? and ZFRQ00=?"),
                {t.start, t.startTime, t.end, t.endTime, t.dept, t.approver, t.result, serial, ValidUntilVoided});
    // No row matches when the serial is unknown or its void date is no longer the open end.
    if (q.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("记录已作废不能修改!请用增加操作."));
}

void VoidApproval(const QVariant &serial, int voider, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("update YK_YBMLSP set ZFRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                         "ZFSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),ZFR000=? "
                                         "where LSH000=? and ZFRQ00=?"),
                          {voider, serial, ValidUntilVoided});
    // The first void replaces the open end with the current date, so a second one matches nothing
    // and cannot overwrite ZFR000.
    if (q.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("记录已作废不能再次作废!"));
}
