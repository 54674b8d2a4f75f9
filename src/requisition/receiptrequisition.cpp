/*
 * Issues a whole stock receipt to one pharmacy as a requisition, and can undo it. The receipt
 * head's CKZT00 is the shared state: creation moves it from '0' to '1', deletion puts it back to
 * '0', and the two head queries list the receipts on one side of it and the requisitions on the
 * other. The query builders return two parts, the statement up to its last condition and the ORDER
 * BY, so further conditions fit between them. Creating, changing and deleting all need the
 * caller's open transaction.
 */
#include "requisition/receiptrequisition.h"

#include "requisition/requisitiondocument.h"

#include <QSqlQuery>

namespace {

// The requisition's purchase and wholesale prices per receipt unit, from the catalogue's.
const QString PurchasePrice = QStringLiteral("round(B.GJJ000*A.ZHL000/NULLIF(B.K2J000,0),4)");
// Both expressions rely on alias A for the receipt line and B for the catalogue row. With PFJ000
// 20, ZHL000 5 and K2J000 10 the price is 20*5/10 = 10.0000; a K2J000 of zero gives a null price
// instead of a division error.
const QString WholesalePrice = QStringLiteral("round(B.PFJ000*A.ZHL000/NULLIF(B.K2J000,0),4)");

} // namespace

QStringList OfferedReceiptsSql()
{
    // One unfit line withholds the whole receipt. A line of 10 units with ZHL000 12 counts as 120,
    // so a PCKCSL of 117 excludes it, as does a CXBZ00 other than 'Z'.
    return {
        QStringLiteral("SELECT R.RKDH00,R.RKLXBH,(SELECT L.RKLXMC FROM BM_YKRKLX L WHERE L.RKLXBH=R.RKLXBH) RKLXMC,"
                       "R.QRRQ00,R.FKFSBH,R.CGYBH0,(SELECT G.ZWXM00 FROM BM_YGBM00 G WHERE G.YGBH00=R.CGYBH0) CGYXM0,"
                       "R.ZKJE00,R.BZ0000,(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=R.YKBMBH) YKBMMC,R.SHRQ00"
                       " FROM YK_YPRKD0 R WHERE R.SHRQ00 BETWEEN ? AND ? AND R.YKBMBH=?"
                       " AND R.RKLXBH<>'06' AND R.CKZT00='0'"
                       " AND NOT EXISTS (SELECT 1 FROM YK_YPRKMX M WHERE M.RKDH00=R.RKDH00 AND M.PCKCSL>0"
                       " AND round(M.RKSL00*M.ZHL000,3)<>M.PCKCSL)"
                       " AND NOT EXISTS (SELECT 1 FROM YK_YPRKMX M WHERE M.RKDH00=R.RKDH00 AND M.CXBZ00<>'Z')"),
        QStringLiteral(" ORDER BY R.BZ0000,R.YKBMBH,R.RKDH00")};
}

QStringList ReceiptRequisitionsSql()
{
    // The dates test the receipt's audit date, not the requisition's own QLRQ00. The left join
    // keeps a requisition whose receiver is absent or unknown.
    return {QStringLiteral("SELECT Q.YPQLDH,Q.YPQLDH DJH000,Q.QLRQ00,Q.QLSJ00,Q.CKQXBH,Q.RKDH00,D.BMMC00,Q.LYRBH0,"
                           "G.ZWXM00 FROM YK_YPQLD0 Q JOIN YK_YPRKD0 B ON Q.RKDH00=B.RKDH00"
                           " JOIN BM_BMBM00 D ON Q.CKQXBH=D.BMBH00 LEFT JOIN BM_YGBM00 G ON Q.LYRBH0=G.YGBH00"
                           " WHERE B.SHRQ00 BETWEEN ? AND ? AND B.YKBMBH=? AND B.CKZT00='1'"
                           " AND Q.CKLXBH='05' AND Q.QLZT00='0'"),
            QStringLiteral(" ORDER BY Q.YPQLDH")};
}

QStringList ReceiptLinesAsRequisitionSql()
{
    // The columns match those of RequisitionLinesShownSql in name and order except the last, which
    // is the receipt number here and the requisition number there. Keep the two lists in step.
    return {QStringLiteral("SELECT '1' FLAG00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKDW00 QLDW00,A.LSDJ00 QLDJ00,A.ZHL000,"
                           "A.RKSL00 QLSL00,0 SFSL00,") +
                PurchasePrice + QStringLiteral(" GJDJ00,") + WholesalePrice +
                QStringLiteral(" PFDJ00,''::text BZ0000,B.YPTYM0,A.RKDH00"
                               " FROM YK_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.RKDH00=?"),
            QStringLiteral(" ORDER BY A.YPRKPC")};
}

QStringList RequisitionLinesShownSql()
{
    // Prices come from the stored line, not from the catalogue, so a later catalogue change does
    // not alter what is shown.
    return {QStringLiteral("SELECT '0' FLAG00,A.YPNM00,A.YPMC00,A.YPGG00,A.QLDW00,A.QLDJ00,A.ZHL000,A.QLSL00,A.SFSL00,"
                           "A.GJDJ00,A.PFDJ00,A.BZ0000,B.YPTYM0,A.YPQLDH"
                           " FROM YK_YPQLMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPQLDH=?"),
            QStringLiteral(" ORDER BY A.YPQLPC")};
}

QStringList DrugsMissingInPharmacy(const QString &receipt, const QVariant &pharmacy, SqlSession &db)
{
    // A stock row of the pharmacy counts whatever its quantity, so a drug that has merely run out
    // is not named. A drug on two receipt lines is named twice.
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.YPMC00 FROM YK_YPRKMX A WHERE A.RKDH00=?"
                                         " AND NOT EXISTS (SELECT 1 FROM YF_YPKCXX Y"
                                         " WHERE Y.YPNM00=A.YPNM00 AND Y.YFBMBH=?) ORDER BY A.YPRKPC"),
                          {receipt.trimmed(), pharmacy});
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

bool ReceiptPartlyIssued(const QString &receipt, SqlSession &db)
{
    // The received quantity is converted with ZHL000 and rounded to three decimals before
    // comparing: 2.5 units of 10 must still show 25. A receipt without lines yields false.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM YK_YPRKMX WHERE RKDH00=?"
                                         " AND round(RKSL00*ZHL000,3)<>PCKCSL LIMIT 1"),
                          {receipt.trimmed()});
    return q.next();
}

// The lines are copied inside the database in receipt order, each keeping its receipt line's key
// in RKPC00. The join to the catalogue means that a line whose drug has no row there is not
// copied.
QString CreateRequisitionFromReceipt(const ReceiptRequisition &r, SqlSession &db)
{
    RequireTransaction(db);
    // Marking the receipt first locks it: a second workstation finds it taken.
    QSqlQuery mark =
        db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET CKZT00='1' WHERE RKDH00=? AND CKZT00='0'"), {r.receipt.trimmed()});
    // Zero rows covers an unknown receipt number as well as one whose flag is no longer '0'.
    if (mark.numRowsAffected() != 1)
        throw StateConflictError(ReceiptTakenText);
    // The mark is already written at this point, so the caller must roll back on this exception;
    // otherwise the receipt would stay taken without a requisition.
    if (ReceiptPartlyIssued(r.receipt, db))
        throw StateConflictError(PartlyIssuedText);
    RequisitionHead h;
    QSqlQuery drawn = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {RequisitionNumberKey});
    h.number = drawn.next() ? drawn.value(0).toString().trimmed() : QString();
    h.store = r.store;
    h.dept = r.pharmacy;
    h.operatorId = r.operatorId;
    h.receiver = r.receiver;
    h.receipt = r.receipt.trimmed();
    InsertRequisitionHead(h, db);
    // No issued quantity yet: until the store keeper types one, the confirmation issues
    // what was received.
    db.exec(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLPC,YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,QLDJ00,ZHL000,QLSL00,"
                           "SFSL00,GJDJ00,PFDJ00,RKPC00)"
                           " SELECT nextval('SQ_YK_YPQLMX_YPQLPC'),?,A.YPNM00,A.YPMC00,A.YPGG00,A.RKDW00,A.LSDJ00,"
                           "A.ZHL000,A.RKSL00,NULL,") +
                PurchasePrice + QLatin1Char(',') + WholesalePrice +
                QStringLiteral(",A.YPRKPC FROM YK_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
                               " WHERE A.RKDH00=? ORDER BY A.YPRKPC"),
            {h.number, h.receipt});
    return h.number;
}

void ChangeReceiptRequisition(const QString &number, const QVariant &pharmacy, const QVariant &receiver, SqlSession &db)
{
    LockEnteredRequisition(number, RequisitionMissingText, db);
    // Null, empty and all-blank receivers are stored as 0.
    const QVariant who = receiver.isNull() || receiver.toString().trimmed().isEmpty() ? QVariant(0) : receiver;
    db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET CKQXBH=?,LYRBH0=? WHERE YPQLDH=? AND QLZT00='0'"),
            {pharmacy, who, number.trimmed()});
}

void DeleteReceiptRequisition(const QString &number, SqlSession &db)
{
    LockEnteredRequisition(number, RequisitionIssuedText, db);
    // The receipt number has to be read before the deletion, because the head row that holds it is
    // then gone.
    QSqlQuery q = db.exec(QStringLiteral("SELECT RKDH00 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number.trimmed()});
    const QString receipt = q.next() ? q.value(0).toString().trimmed() : QString();
    // This locks the head a second time, which does not block because the same transaction already
    // holds the row.
    DeleteRequisition(number, RequisitionIssuedText, db);
    // A requisition with no receipt number is simply deleted; there is no receipt to offer again.
    if (!receipt.isEmpty())
        db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET CKZT00='0' WHERE RKDH00=?"), {receipt});
}
