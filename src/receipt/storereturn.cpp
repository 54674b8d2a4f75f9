/*
 * Builds and runs the SQL that reads, stores, edits and confirms a return note. The head is
 * written column by column from a struct, while the lines travel as one JSON text that PostgreSQL
 * unfolds with json_populate_recordset, so saving takes at most three line statements however many
 * lines there are. ReturnLineColumns drives the JSON, the INSERT and the UPDATE alike, which keeps
 * them in step. Confirmation locks the head, moves RKZT00 out of "0", lets the department's kind
 * decide whether the note goes on to "2", and reads the final state back. The writing routines
 * rely on one open transaction, which has to span head and lines.
 */
#include "receipt/storereturn.h"

#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// The line columns the return entry writes, in statement order.
const QStringList ReturnLineColumns = {
    QStringLiteral("RKDH00"), QStringLiteral("FPH000"), QStringLiteral("FPFLH0"), QStringLiteral("YPNM00"),
    QStringLiteral("YPMC00"), QStringLiteral("YPGG00"), QStringLiteral("RKDW00"), QStringLiteral("ZHL000"),
    QStringLiteral("RKSL00"), QStringLiteral("FPGJDJ"), QStringLiteral("KL0000"), QStringLiteral("LSDJ00"),
    QStringLiteral("PFDJ00"), QStringLiteral("GJJE00"), QStringLiteral("PCKCSL"), QStringLiteral("SCPH00"),
    QStringLiteral("YPSXRQ"), QStringLiteral("XXLSDJ"), QStringLiteral("YPTHPC"), QStringLiteral("CXRKPC"),
    QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW"), QStringLiteral("CFWZBH"), QStringLiteral("CFWZMC"),
    QStringLiteral("BZ0000"), QStringLiteral("SFZBYP"), QStringLiteral("PZWH00")};

const QString ConfirmedTwiceText = QStringLiteral("入库单%1已确认,不能重复确认.");

// Every value travels as text (or null); a blank text is no value at all.
QJsonValue returnJsonText(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue(QJsonValue::Null);
    const QString s = v.toString();
    // Only the test trims: " A1 " is passed on with its blanks, while "  " becomes null. The null
    // matters for number columns, because PostgreSQL cannot convert an empty text to a number and
    // would fail the whole statement.
    if (s.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    return s;
}

// Keys are lower case because PostgreSQL folds unquoted column names to lower case and
// json_populate_recordset matches keys by exact name. A column the query does not carry is sent as
// null, so on a changed line it would overwrite the stored value; the query therefore has to
// select every column of ReturnLineColumns, as StoreReturnLinesSql does.
QJsonObject returnLineObject(const YkQuery &lines, int row)
{
    QJsonObject o;
    for (const QString &c : ReturnLineColumns)
        o.insert(c.toLower(),
                 lines.FieldIndex(c) < 0 ? QJsonValue(QJsonValue::Null) : returnJsonText(lines.Value(row, c)));
    return o;
}

QString returnLinesJson(const QList<QJsonObject> &rows)
{
    QJsonArray a;
    for (const QJsonObject &o : rows)
        a.append(o);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The target list and the "r." list come from the same column list, so their positions cannot
// drift apart. The cast NULL::YK_YPRKMX supplies the row type that turns the JSON texts into
// column values. Each line draws its key YPRKPC from the sequence, and a null in the JSON is
// stored as null rather than replaced by a column default.
QString insertReturnLinesSql()
{
    QStringList from;
    for (const QString &c : ReturnLineColumns)
        from << QStringLiteral("r.") + c;
    return QStringLiteral("INSERT INTO YK_YPRKMX (YPRKPC,") + ReturnLineColumns.join(QLatin1Char(',')) +
           QStringLiteral(") SELECT nextval('SQ_YK_YPRKMX_YPRKPC'),") + from.join(QLatin1Char(',')) +
           QStringLiteral(" FROM json_populate_recordset(NULL::YK_YPRKMX, ?::json) r");
}

// The copy of the purchase price follows it on every change of a stored line.
QString updateReturnLinesSql()
{
    QStringList sets;
    for (const QString &c : ReturnLineColumns)
        sets << c + QStringLiteral("=r.") + c;
    // Takes the JSON first and the note number second. Matching on the number as well as the key
    // keeps a line of another note untouched even if its key is in the JSON.
    return QStringLiteral("UPDATE YK_YPRKMX m SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(",YGJDJ0=r.FPGJDJ FROM json_populate_recordset(NULL::YK_YPRKMX, ?::json) r"
                          " WHERE m.YPRKPC=r.YPRKPC AND m.RKDH00=?");
}

// Gives the keys as a PostgreSQL array literal, for example "{12,15}", or an empty text when there
// is nothing to delete. A deleted row without a numeric key is passed over, since there is no
// stored line to address by it.
QString deletedKeys(const YkQuery &lines)
{
    const int key = lines.FieldIndex(QStringLiteral("YPRKPC"));
    QStringList keys;
    for (const QVariantList &old : lines.DeletedRows()) {
        bool ok = false;
        const qlonglong k = old.value(key).toLongLong(&ok);
        if (ok && !old.value(key).isNull())
            keys << QString::number(k);
    }
    return keys.isEmpty() ? QString() : QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QStringList StoreReturnHeadSql()
{
    // The inner join means a note whose department is not in VW_YK_YPCKFX yields no head at all,
    // whereas an unmatched returner, such as -1, only leaves TKRYXM null.
    return {QStringLiteral("SELECT R.RKLXBH,R.GHDWNM,G.BMMC00 AS GHDWMC,G.BMXZ00,R.JHRQ00,R.TKRY00,"
                           "(SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00=R.TKRY00) AS TKRYXM"),
            QStringLiteral(" FROM YK_YPRKD0 R JOIN VW_YK_YPCKFX G ON R.GHDWNM=G.BMBH00"),
            QStringLiteral(" WHERE R.RKZT00='0' AND R.YKBMBH=? AND R.RKDH00=? AND R.RKLXBH='06'")};
}

QStringList StoreReturnLinesSql()
{
    // The left join keeps a line whose drug has no catalogue row. YPBM00 and YPMLBZ are for
    // display: they are not in ReturnLineColumns and so are not written back.
    return {QStringLiteral("SELECT X.YPRKPC,X.RKDH00,X.FPH000,X.FPFLH0,X.YPNM00,X.YPMC00,X.YPGG00,X.RKDW00,X.ZHL000,"
                           "X.RKSL00,X.FPGJDJ,X.KL0000,X.LSDJ00,X.PFDJ00,X.GJJE00,X.PCKCSL,X.SCPH00,X.YPSXRQ,"
                           "X.XXLSDJ,X.YPTHPC,X.CXRKPC,X.SCCJBH,X.SCCJZW,X.CFWZBH,X.CFWZMC,X.BZ0000,X.SFZBYP,"
                           "X.PZWH00,D.YPBM00,D.YPMLBZ"),
            QStringLiteral(" FROM YK_YPRKMX X LEFT JOIN BM_YD0000 D ON D.YPNM00=X.YPNM00 WHERE X.RKDH00=?"),
            QStringLiteral(" ORDER BY X.YPRKPC")};
}

void InsertStoreReturnHead(const StoreReturnHead &h, SqlSession &db)
{
    RequireTransaction(db);
    // RKZT00 is not among the columns, so the insert leaves the starting state to the database;
    // the later routines accept the note only in "0".
    db.exec(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,JHRQ00,JHSJ00,TKRY00)"
                           " VALUES (?,?,?,?,'06',to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                           "to_char(LOCALTIMESTAMP,'HH24:MI:SS'),?)"),
            {h.number.trimmed(), h.store, h.operatorId, h.department, h.returner});
}

void UpdateStoreReturnHead(const StoreReturnHead &h, SqlSession &db)
{
    // The lock comes before the write so that the state cannot change between the check and the
    // update. The entry date and time stay as first stamped.
    LockEnteredReceipt(h.number, NoteConfirmedEditText, db);
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET CZYBH0=?,GHDWNM=?,RKLXBH='06',TKRY00=?"
                                         " WHERE RKDH00=? AND RKZT00='0'"),
                          {h.operatorId, h.department, h.returner, h.number.trimmed()});
    if (q.numRowsAffected() != 1)
        throw NoteStateError(NoteConfirmedEditText);
}

void ApplyStoreReturnLines(YkQuery &lines, const QString &number, SqlSession &db)
{
    // The number is stored and compared here as passed, while the head routines trim theirs, so
    // the caller has to pass the trimmed form for lines and head to agree.
    RequireTransaction(db);
    const QString deleted = deletedKeys(lines);
    if (!deleted.isEmpty())
        db.exec(QStringLiteral("DELETE FROM YK_YPRKMX WHERE YPRKPC = ANY (?::bigint[]) AND RKDH00=?"),
                {deleted, number});
    QList<QJsonObject> inserted, changed;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        // Done before the row is turned into JSON, so that the JSON carries the right number, and
        // only where it differs, so that a row already in order is not touched.
        if (lines.Value(row, QStringLiteral("RKDH00")).toString() != number)
            lines.SetValue(row, QStringLiteral("RKDH00"), number);
        if (lines.State(row) == YkQuery::Inserted) {
            inserted << returnLineObject(lines, row);
        } else if (lines.State(row) == YkQuery::Modified) {
            QJsonObject o = returnLineObject(lines, row);
            // The key is not part of ReturnLineColumns, because new lines get theirs from the
            // sequence; the update needs it to find the stored line.
            o.insert(QStringLiteral("yprkpc"), returnJsonText(lines.Value(row, QStringLiteral("YPRKPC"))));
            changed << o;
        }
    }
    if (!changed.isEmpty())
        db.exec(updateReturnLinesSql(), {returnLinesJson(changed), number});
    if (!inserted.isEmpty())
        db.exec(insertReturnLinesSql(), {returnLinesJson(inserted)});
}

bool IsPharmacyKind(const QString &kind)
{
    // Blanks around the code are ignored, so "2 " counts as a pharmacy; an empty kind does not.
    const QString k = kind.trimmed();
    return k == QLatin1String("2") || k == QLatin1String("3");
}

void ConfirmStoreReturn(StoreReturnConfirmation &c, SqlSession &db)
{
    RequireTransaction(db);
    const QString number = c.number.trimmed();
    LockEnteredReceipt(number, ConfirmedTwiceText.arg(number), db);
    // Leaving "0" posts the note (store, ledger, the pharmacy's stock); only an entered
    // return moves, so a second workstation finds nothing to update.
    const QString set = c.separateAudit ? QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='3',")
                                        : QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',SHRBH0=?,"
                                                         "SHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                                         "SHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),");
    // The values must follow the order of the question marks: employee, employee, number when the
    // note is audited at once (SHRBH0, then QRRBH0), but employee, number with a separate audit,
    // whose statement has no SHRBH0.
    QVariantList params;
    if (!c.separateAudit)
        params << c.employee;
    params << c.employee << number;
    QSqlQuery head = db.exec(set + QStringLiteral("QRRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                                  "QRSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),QRRBH0=?"
                                                  " WHERE RKDH00=? AND RKZT00='0' AND RKLXBH='06'"),
                             params);
    if (head.numRowsAffected() != 1)
        throw NoteStateError(StoreReturnMissingText);
    // The note's own rows: an issue document or a price sheet of the same month may
    // carry the same number.
    if (c.auditLedgerNow)
        db.exec(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00='Y',SHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                               "SHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS')"
                               " WHERE DJH000=? AND YK_LEDGER_DOCUMENT(JZXZ00,RCLXBH)='YK_YPRKD0'"),
                {number});

    // The return audit lists notes waiting in "2" that are not audited yet; a note
    // audited by the confirmation itself stays "1" instead of waiting for nothing.
    QSqlQuery dept = db.exec(QStringLiteral("SELECT B.BMXZ00 FROM YK_YPRKD0 R JOIN BM_BMBM00 B ON B.BMBH00=R.GHDWNM"
                                            " WHERE R.RKDH00=?"),
                             {number});
    // A note whose department is not found gets an empty kind and is handled like one from a
    // department without its own stock.
    const QString kind = dept.next() ? dept.value(0).toString() : QString();
    if (!IsPharmacyKind(kind)) {
        db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='2' WHERE RKDH00=? AND SFSH00='N'"), {number});
    } else if (c.waitForPharmacy) {
        // The pharmacy's side counts as confirmed when an issue head in state "1" carries this
        // note number in BZ0000. For example, a separately audited note with SFSH00 "N" goes from
        // "0" to "3", then to "2" if such a head exists; without one it stays in "3".
        db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='2' WHERE RKDH00=? AND SFSH00='N'"
                               " AND EXISTS (SELECT 1 FROM YF_YPCKD0 WHERE btrim(BZ0000)=? AND CKZT00='1')"),
                {number, number});
    }
    // Read back because the conditional updates above may have matched nothing, so the state
    // cannot be told from the settings alone.
    QSqlQuery state = db.exec(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00=?"), {number});
    c.state = state.next() ? state.value(0).toString().trimmed() : QString();
}
