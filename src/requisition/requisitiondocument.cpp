/*
 * Reads and writes the head and lines of an entered requisition. LineColumns drives both the line
 * query and the line updates, so the columns read and the columns written stay the same. Updating
 * or deleting a head first goes through LockEnteredRequisition, whose row lock lasts until the
 * caller's transaction ends.
 */
#include "requisition/requisitiondocument.h"

#include "requisition/issuelines.h"

#include <QSqlQuery>

namespace {

// The line columns the entry screen writes, in statement order (the key comes first).
const QStringList LineColumns = {QStringLiteral("YPQLDH"), QStringLiteral("YPNM00"), QStringLiteral("YPMC00"),
                                 QStringLiteral("YPGG00"), QStringLiteral("QLDW00"), QStringLiteral("QLDJ00"),
                                 QStringLiteral("ZHL000"), QStringLiteral("QLSL00"), QStringLiteral("SFSL00"),
                                 QStringLiteral("GJDJ00"), QStringLiteral("PFDJ00"), QStringLiteral("BZ0000")};

} // namespace

QStringList RequisitionLineColumns()
{
    return LineColumns;
}

QString RequisitionHeadSql()
{
    // No row means the number is unknown, belongs to another store or kind, or is no longer
    // entered. LIMIT 1 keeps the subquery valid when the view has several rows for one department.
    return QStringLiteral(
        "SELECT R.YPQLDH,R.CKQXBH,(SELECT F.BMMC00 FROM VW_YK_YPCKFX F WHERE F.BMBH00=R.CKQXBH LIMIT 1) BMMC00,"
        "R.LYRBH0,G.ZWXM00,G.YGBH00,R.RKDH00"
        " FROM YK_YPQLD0 R LEFT JOIN BM_YGBM00 G ON R.LYRBH0=G.YGBH00"
        " WHERE R.QLZT00='0' AND R.YPQLDH=? AND R.YKBMBH=? AND R.CKLXBH='05'");
}

QStringList RequisitionLinesSql()
{
    // The join puts "A." before every column but the first, and the prepend supplies that one,
    // giving "A.YPQLDH,A.YPNM00,...".
    return {QStringLiteral("SELECT A.YPQLPC,") + LineColumns.join(QStringLiteral(",A.")).prepend(QStringLiteral("A.")) +
                QStringLiteral(",A.RKPC00,B.YPTYM0,B.YPMLBZ"
                               " FROM YK_YPQLMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPQLDH=?"),
            QStringLiteral(" ORDER BY A.YPQLPC")};
}

void InsertRequisitionHead(const RequisitionHead &h, SqlSession &db)
{
    RequireTransaction(db);
    // State '0' and kind '05' are fixed here. LOCALTIMESTAMP stays constant within a transaction,
    // so date and time cannot fall on different sides of midnight.
    db.exec(
        QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,LYRBH0,QLZT00,CKLXBH,RKDH00,QLRQ00,QLSJ00,"
                       "XMID00,GCBZID) VALUES (?,?,?,?,?,'0','05',?,"
                       "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'),?,?)"),
        {h.number.trimmed(), h.store, BlankAsNull(h.dept), h.operatorId, BlankAsNull(h.receiver),
         BlankAsNull(h.receipt), BlankAsNull(h.project), BlankAsNull(h.disease)});
}

void LockEnteredRequisition(const QString &number, const QString &refusal, SqlSession &db)
{
    // Outside a transaction the row lock would end with its own statement and protect nothing that
    // follows.
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH=? FOR UPDATE"), {number.trimmed()});
    // A missing head and one in another state raise the same refusal, so the caller's text has to
    // suit both.
    if (!q.next() || q.value(0).toString().trimmed() != QLatin1String("0"))
        throw StateConflictError(refusal);
}

void UpdateRequisitionHead(const RequisitionHead &h, SqlSession &db)
{
    LockEnteredRequisition(h.number, RequisitionMissingText, db);
    // Store, kind and receipt number are left as they were first written.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPQLD0 SET CZYBH0=?,LYRBH0=?,CKQXBH=?,QLZT00='0'"
                                         " WHERE YPQLDH=? AND QLZT00='0'"),
                          {h.operatorId, BlankAsNull(h.receiver), BlankAsNull(h.dept), h.number.trimmed()});
    if (q.numRowsAffected() != 1)
        throw StateConflictError(RequisitionMissingText);
}

void ApplyRequisitionLineUpdates(YkQuery &lines, const QString &number, SqlSession &db)
{
    ApplyIssueLineUpdates(lines, number, LineColumns, false, db);
}

void DeleteRequisition(const QString &number, const QString &refusal, SqlSession &db)
{
    LockEnteredRequisition(number, refusal, db);
    // Lines go first, while the locked head still keeps other workstations from changing the
    // document.
    db.exec(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH=?"), {number.trimmed()});
    db.exec(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE YPQLDH=? AND QLZT00='0'"), {number.trimmed()});
}
