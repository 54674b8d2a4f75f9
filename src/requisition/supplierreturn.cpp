/*
 * Stores, changes and confirms returns to suppliers, with the head in YK_YPQLD0 and the lines in
 * YK_YPQLMX. The two query builders only hand out SQL text for the caller to bind, while the
 * changing routines run on the session passed in. Update, delete and confirmation go through
 * LockEnteredSupplierReturn first, and their later statements rely on the head row staying locked
 * until the caller's transaction ends. The stock and price change lookups read through His() and
 * change nothing.
 */
#include "requisition/supplierreturn.h"

#include "requisition/issuelines.h"
#include "requisition/outboundissue.h"

#include <QSqlQuery>

namespace {

// The line columns the entry screen writes, in statement order (the key comes first).
const QStringList SupplierReturnColumns = {
    QStringLiteral("YPQLDH"), QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"),
    QStringLiteral("QLDW00"), QStringLiteral("GJDJ00"), QStringLiteral("QLDJ00"), QStringLiteral("PFDJ00"),
    QStringLiteral("ZHL000"), QStringLiteral("QLSL00"), QStringLiteral("FPH000"), QStringLiteral("KL0000"),
    QStringLiteral("BZ0000"), QStringLiteral("FPRQ00"), QStringLiteral("RKPC00"), QStringLiteral("SCPH00"),
    QStringLiteral("FPDM00"), QStringLiteral("FPZLMC")};

} // namespace

const OutboundIssueKind &SupplierReturnIssue()
{
    // Built on the first call and kept for the whole run, so callers may hold its address, as
    // returnDescriptor does.
    static const OutboundIssueKind kind{QStringLiteral("05"), QStringLiteral("TH"), SupplierReturnMissingText, false};
    return kind;
}

QString SupplierReturnHeadSql(bool userStores)
{
    // The inner join gives no row for a head whose supplier is blank or not in BM_YPGHDW. Both
    // endings add exactly one placeholder, so two values are bound either way.
    return QStringLiteral("SELECT R.YPQLDH,R.CKQXBH,V.GHDWMC AS BMMC00,R.QLRQ00,R.CKLXBH,R.ZKJE00,R.YKBMBH,R.BZ0000"
                          " FROM YK_YPQLD0 R JOIN BM_YPGHDW V ON R.CKQXBH=V.GHDWNM"
                          " WHERE R.QLZT00='0' AND R.YPQLDH=? AND R.CKLXBH='09'") +
           (userStores ? QStringLiteral(" AND R.YKBMBH IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00='3'"
                                        " AND BMXZ00 IN ('6') AND YGBH00=?)")
                       : QStringLiteral(" AND R.YKBMBH=?"));
}

QStringList SupplierReturnLinesSql()
{
    // The maker comes from a subselect, so a line without a batch stays in the result with an
    // empty SCCJZW. The order is a separate piece, which lets a condition go before it.
    return {QStringLiteral("SELECT X.*,D.YPBM00,(SELECT R.SCCJZW FROM YK_YPRKMX R WHERE R.YPRKPC=X.RKPC00) SCCJZW,"
                           "D.YPMLBZ FROM YK_YPQLMX X JOIN BM_YD0000 D ON X.YPNM00=D.YPNM00 WHERE X.YPQLDH=?"),
            QStringLiteral(" ORDER BY X.YPQLPC")};
}

void InsertSupplierReturnHead(const SupplierReturnHead &h, SqlSession &db)
{
    RequireTransaction(db);
    // QLZT00 is left to the database. Date and time come from the database clock, so workstation
    // clocks have no influence.
    db.exec(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,CKLXBH,ZKJE00,BZ0000,QLRQ00,QLSJ00)"
                           " VALUES (?,?,?,?,'09',?,?,"
                           "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'))"),
            {h.number.trimmed(), h.store, BlankAsNull(h.supplier), h.operatorId, h.discount, BlankAsNull(h.remark)});
}

void LockEnteredSupplierReturn(const QString &number, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT QLZT00,CKLXBH FROM YK_YPQLD0 WHERE YPQLDH=? FOR UPDATE"), {number.trimmed()});
    // The values tested come from the locking statement itself, so no other session can change
    // them before this transaction ends.
    if (!q.next() || q.value(0).toString().trimmed() != QLatin1String("0") ||
        q.value(1).toString().trimmed() != SupplierReturnKind)
        throw StateConflictError(SupplierReturnMissingText);
}

void UpdateSupplierReturnHead(const SupplierReturnHead &h, SqlSession &db)
{
    LockEnteredSupplierReturn(h.number, db);
    // Only these three columns are written; the store and remark in h are ignored and the stored
    // ones remain.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET CZYBH0=?,CKQXBH=?,ZKJE00=?"
                                         " WHERE YPQLDH=? AND QLZT00='0' AND CKLXBH='09'"),
                          {h.operatorId, BlankAsNull(h.supplier), h.discount, h.number.trimmed()});
    if (q.numRowsAffected() != 1)
        throw StateConflictError(SupplierReturnMissingText);
}

void ApplySupplierReturnLineUpdates(YkQuery &lines, const QString &number, SqlSession &db)
{
    ApplyIssueLineUpdates(lines, number, SupplierReturnColumns, true, db);
}

void DeleteSupplierReturn(const QString &number, SqlSession &db)
{
    LockEnteredSupplierReturn(number, db);
    // This statement tests neither state nor kind; the lock above has already done so.
    db.exec(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH=?"), {number.trimmed()});
    db.exec(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE YPQLDH=? AND QLZT00='0' AND CKLXBH='09'"), {number.trimmed()});
}

std::optional<double> BatchStockLeft(const QVariant &batch, double factor, double quantity, const QList<int> &stores)
{
    // An empty list would produce "IN ()", which is not valid SQL, and a zero factor would divide
    // by zero.
    if (stores.isEmpty() || factor <= 0)
        return std::nullopt;
    // The values must follow the placeholders in the text: factor, quantity, batch, then one per
    // store.
    QVariantList params{factor, quantity, batch};
    QStringList marks;
    for (int s : stores) {
        params << s;
        marks << QStringLiteral("?");
    }
    // The stock is converted and rounded before the quantity is taken off: stock 5, K2J000 10,
    // factor 3 and quantity 2 give 16.667 - 2 = 14.667. A negative result means the batch is
    // short, which differs from no result.
    QSqlQuery q = His().exec(QStringLiteral("SELECT ROUND(PCKC00*K2J000/?,3)-? SYKC00 FROM VW_YK_YPPCKC"
                                            " WHERE YPRKPC=? AND YKBMBH IN (") +
                                 marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                             params);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

void ConfirmSupplierReturn(const QString &number, int employee, SqlSession &db)
{
    LockEnteredSupplierReturn(number, db);
    db.exec(QStringLiteral("SELECT SP_YK_YPTHQR(?,?)"), {number.trimmed(), employee});
}

QString ReturnPriceChangeSheet(const QString &number)
{
    // The sheet is found by its remark, whose text from the sixth character on must equal the
    // number. The lowest YPTJPC wins when several match.
    QSqlQuery q = His().exec(QStringLiteral("SELECT YPTJPC FROM YK_YPTJ00 WHERE SUBSTR(BZ0000,6)=? ORDER BY YPTJPC"),
                             {number.trimmed()});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

SupplierReturnRoutes &SupplierReturnScreenRoutes()
{
    // One shared object, so a route assigned through the reference is seen by later callers. An
    // unassigned route is an empty function and must be tested before it is called.
    static SupplierReturnRoutes routes;
    return routes;
}
