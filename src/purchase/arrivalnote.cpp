/*
 * Stores, confirms, deletes and converts the lines of one arrival note in YK_YPDHD0. Saving,
 * confirming and deleting start with lockNote, which holds off other writers and supplies the
 * states the routine then decides on; conversion locks its lines in checkConvertedLines. The
 * statement builders, lineValues and notePlace walk the list from ArrivalLineColumns, so its order
 * ties each bound value to its column. A line in state '0' is open; confirmation moves it to '1',
 * and conversion reads only '1'. The receipt rule set through SetConvertedLineRule is the one
 * thing kept between calls.
 */
#include "purchase/arrivalnote.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>

namespace {

// Turns blank text into a null value, so that a field left empty is stored as NULL; PostgreSQL
// refuses an empty string for a number column. Only strings are tested, so a numeric 0 stays 0,
// and text with content keeps its outer spaces.
QVariant bindable(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    return v;
}

// Null, blank or unreadable input counts as 0, so the result can be compared and stored without a
// further test.
double quantity(const QVariant &v)
{
    const QVariant b = bindable(v);
    return b.isNull() ? 0.0 : b.toDouble();
}

// Locks the note's lines in key order; returns their states.
QStringList lockNote(qint64 note, SqlSession &db)
{
    // The row locks last until the caller's transaction ends, so the states returned cannot change
    // under the caller. A second transaction on the same note waits here; the fixed key order
    // keeps two of them from blocking each other crosswise.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT DHDZT0 FROM YK_YPDHD0 WHERE DHDBH0=? ORDER BY DHDLSH FOR UPDATE"), {note});
    QStringList states;
    while (q.next())
        states << q.value(0).toString().trimmed();
    return states;
}

// Leaves out the key, the note number and the two stamps, which gives 24 of the 28 columns. The
// values must keep the list's order, because the statements bind by position.
QVariantList lineValues(const YkQuery &lines, int row)
{
    QVariantList values;
    for (const QString &c : ArrivalLineColumns())
        if (c != QLatin1String("DHDLSH") && c != QLatin1String("DHDBH0") && c != QLatin1String("DHRQ00") &&
            c != QLatin1String("DHSJ00"))
            values << bindable(lines.Value(row, c));
    return values;
}

// The place of the note number among the bound values: after the columns before it
// that take a value (the key and the two stamps come from the database).
int notePlace()
{
    // With the present list, 25 columns stand before DHDBH0 and three of them take no value, so
    // the result is 22. A column moved across DHDBH0 shifts this place by itself.
    int place = 0;
    for (const QString &c : ArrivalLineColumns()) {
        if (c == QLatin1String("DHDBH0"))
            return place;
        if (c != QLatin1String("DHDLSH") && c != QLatin1String("DHRQ00") && c != QLatin1String("DHSJ00"))
            ++place;
    }
    return place;
}

// Builds one mark for each column, 25 of them question marks. LOCALTIMESTAMP is the start time of
// the transaction in PostgreSQL, so the lines saved together get the same date and time, even
// around midnight.
QString insertSql()
{
    QStringList cols, marks;
    for (const QString &c : ArrivalLineColumns()) {
        cols << c;
        if (c == QLatin1String("DHDLSH"))
            marks << QStringLiteral("nextval('SQ_YK_YPDHD0_DHDLSH')");
        else if (c == QLatin1String("DHDBH0"))
            marks << QStringLiteral("?::bigint");
        else if (c == QLatin1String("DHRQ00"))
            marks << QStringLiteral("to_char(LOCALTIMESTAMP,'YYYYMMDD')");
        else if (c == QLatin1String("DHSJ00"))
            marks << QStringLiteral("to_char(LOCALTIMESTAMP,'HH24:MI:SS')");
        else
            marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO YK_YPDHD0 (") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
           marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Takes the same 25 values in the same order as the insert, then the line's key as the 26th for
// the WHERE clause. The stamps are renewed on each update, and the state test makes a confirmed
// line match no row.
QString updateSql()
{
    QStringList sets;
    for (const QString &c : ArrivalLineColumns()) {
        if (c == QLatin1String("DHDLSH"))
            continue;
        if (c == QLatin1String("DHDBH0"))
            sets << QStringLiteral("DHDBH0=?::bigint");
        else if (c == QLatin1String("DHRQ00"))
            sets << QStringLiteral("DHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD')");
        else if (c == QLatin1String("DHSJ00"))
            sets << QStringLiteral("DHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS')");
        else
            sets << c + QStringLiteral("=?");
    }
    return QStringLiteral("UPDATE YK_YPDHD0 SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(" WHERE DHDLSH=? AND DHDZT0='0'");
}

} // namespace

const QStringList &ArrivalLineColumns()
{
    // The order matters beyond this list: it sets the order of the placeholders and of the bound
    // values. A column added here is also read from the cached lines by name.
    static const QStringList columns = {
        QStringLiteral("DHDLSH"), QStringLiteral("CGDBH0"), QStringLiteral("YPNM00"), QStringLiteral("YPMC00"),
        QStringLiteral("YPGG00"), QStringLiteral("KCDW00"), QStringLiteral("JLDW00"), QStringLiteral("ZHL000"),
        QStringLiteral("SCCJBH"), QStringLiteral("SCCJMC"), QStringLiteral("GJJ000"), QStringLiteral("LSJ000"),
        QStringLiteral("DHSL00"), QStringLiteral("GHDWNM"), QStringLiteral("GHDWMC"), QStringLiteral("DHRQ00"),
        QStringLiteral("DHSJ00"), QStringLiteral("DHSRR0"), QStringLiteral("FPH000"), QStringLiteral("FPRQ00"),
        QStringLiteral("SCPH00"), QStringLiteral("YPSXRQ"), QStringLiteral("DHBZ00"), QStringLiteral("JHHBRQ"),
        QStringLiteral("YKBMBH"), QStringLiteral("DHDBH0"), QStringLiteral("PZWH00"), QStringLiteral("JHSL00")};
    return columns;
}

void SaveArrivalLines(YkQuery &lines, qint64 note, SqlSession &db)
{
    RequireTransaction(db);
    // A new note has no lines yet, so an empty list is accepted here, unlike in confirming and
    // deleting. One confirmed line is enough to refuse the whole save.
    const QStringList states = lockNote(note, db);
    if (states.contains(QStringLiteral("1")))
        throw StateConflictError(ArrivalConfirmedNoChangeText);
    for (const QVariantList &old : lines.DeletedRows()) {
        // A line without a key was never stored, so there is nothing to delete in the database.
        const QVariant key = old.value(lines.FieldIndex(QStringLiteral("DHDLSH")));
        if (key.isNull() || key.toString().isEmpty())
            continue;
        QSqlQuery q = db.exec(QStringLiteral("DELETE FROM YK_YPDHD0 WHERE DHDLSH=? AND DHDZT0='0'"), {key});
        // No row affected means the line was confirmed or removed since it was loaded. The
        // exception leaves the earlier deletes for the caller to roll back.
        if (q.numRowsAffected() != 1)
            throw StateConflictError(ArrivalConfirmedNoChangeText);
    }
    const QString insert = insertSql();
    const QString update = updateSql();
    for (int row = 0; row < lines.RecordCount(); ++row) {
        QVariantList params = lineValues(lines, row);
        // The note number goes in at its own place first; the key is appended later and only for
        // an update, so the insert gets exactly its 25 values.
        params.insert(notePlace(), note);
        const QVariant key = lines.Value(row, QStringLiteral("DHDLSH"));
        if (lines.State(row) == YkQuery::Inserted || key.isNull() || key.toString().isEmpty()) {
            db.exec(insert, params);
            continue;
        }
        params << key;
        QSqlQuery q = db.exec(update, params);
        if (q.numRowsAffected() != 1)
            throw StateConflictError(ArrivalConfirmedNoChangeText);
    }
}

// An empty arrived quantity counts as 0, so a rejected 1 beside it is refused; 10 rejected of 10
// arrived passes. The result is an index into the list, not a line key.
int FirstOverRejected(const QList<ArrivalConfirmLine> &lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (quantity(lines.at(i).rejected) > quantity(lines.at(i).arrived))
            return i;
    return -1;
}

void ConfirmArrival(qint64 note, const QList<ArrivalConfirmLine> &lines, int employee, SqlSession &db)
{
    RequireTransaction(db);
    // Tested before any lock is taken, since it needs only the typed values.
    if (FirstOverRejected(lines) >= 0)
        throw DbError(RejectedAboveArrivedText);
    const QStringList states = lockNote(note, db);
    if (states.isEmpty())
        throw StateConflictError(ArrivalMissingText);
    if (states.contains(QStringLiteral("1")))
        throw StateConflictError(ArrivalConfirmedTwiceText);
    // The typed quantities must be stored before the order rows are worked out, because the sum
    // below reads them back from the table. The rejected quantity is written as 0 when empty,
    // while an empty arrived one becomes NULL.
    for (const ArrivalConfirmLine &l : lines) {
        QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPDHD0 SET DHSL00=?,THSL00=?,DHBZ00=?"
                                             " WHERE DHDLSH=? AND DHDBH0=? AND DHDZT0='0'"),
                              {bindable(l.arrived), quantity(l.rejected), bindable(l.remark), l.key, note});
        if (q.numRowsAffected() != 1)
            throw StateConflictError(ArrivalConfirmedTwiceText);
    }
    // The order rows the note arrived against, locked in key order before they change.
    db.exec(QStringLiteral("SELECT c.CGDLSH FROM YK_YPCGD0 c WHERE EXISTS (SELECT 1 FROM YK_YPDHD0 a"
                           " WHERE a.DHDBH0=? AND a.CGDBH0=c.CGDBH0 AND a.YKBMBH=c.YKBMBH AND a.GHDWNM=c.GHDWNM"
                           " AND a.YPNM00=c.YPNM00) ORDER BY c.CGDLSH FOR UPDATE"),
            {note});
    // Lines of the same order, store, supplier and drug are summed first, because PostgreSQL
    // applies only one joined row to each updated row. With 150 ordered, 20 received before, 100
    // arrived and 5 rejected, kept is 95, SGSL00 becomes 115 and BCGRSL 35. The sum is repeated
    // for BCGRSL because expressions in SET see the old SGSL00.
    db.exec(QStringLiteral("UPDATE YK_YPCGD0 c SET SGSL00=COALESCE(c.SGSL00,0)+a.kept,"
                           "BCGRSL=c.JHSL00-(COALESCE(c.SGSL00,0)+a.kept)"
                           " FROM (SELECT CGDBH0,YKBMBH,GHDWNM,YPNM00,"
                           "sum(COALESCE(DHSL00,0)-COALESCE(THSL00,0)) AS kept"
                           " FROM YK_YPDHD0 WHERE DHDBH0=? GROUP BY CGDBH0,YKBMBH,GHDWNM,YPNM00) a"
                           " WHERE c.CGDBH0=a.CGDBH0 AND c.YKBMBH=a.YKBMBH AND c.GHDWNM=a.GHDWNM"
                           " AND c.YPNM00=a.YPNM00"),
            {note});
    QSqlQuery done = db.exec(QStringLiteral("UPDATE YK_YPDHD0 SET DHDZT0='1',DHDQRR=?,"
                                            "QRRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                            "QRSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS')"
                                            " WHERE DHDBH0=? AND DHDZT0='0'"),
                             {employee, note});
    // Compares with the number of lines locked at the start: the whole note changes state,
    // including lines absent from the typed list, or the call throws.
    if (done.numRowsAffected() != states.size())
        throw StateConflictError(ArrivalConfirmedTwiceText);
}

void DeleteArrival(qint64 note, SqlSession &db)
{
    RequireTransaction(db);
    const QStringList states = lockNote(note, db);
    if (states.isEmpty())
        throw StateConflictError(ArrivalMissingText);
    if (states.contains(QStringLiteral("1")))
        throw StateConflictError(ArrivalConfirmedNoDeleteText);
    db.exec(QStringLiteral("DELETE FROM YK_YPDHD0 WHERE DHDBH0=? AND DHDZT0='0'"), {note});
}

// A static inside the function is built on first use, so a rule can be installed even while other
// globals are still being set up.
static ConvertedLineRule &convertedLineRule()
{
    static ConvertedLineRule rule;
    return rule;
}

// The lines a conversion would write, as receipt lines, locked until the conversion
// ends; the first one the receipt rule refuses is named and nothing is converted.
static void checkConvertedLines(int store, qint64 note, int supplier, SqlSession &db)
{
    // Picks confirmed lines with a kept quantity above 0 and no receipt number yet. A NULL in
    // either quantity makes the difference NULL and leaves the line out. FOR UPDATE OF a locks the
    // note's lines but not the drug rows joined to them. The query runs even when no rule is
    // installed, so the locks are taken in any case.
    QSqlQuery q = db.exec(QStringLiteral("SELECT a.YPNM00, COALESCE(a.YPMC00, d.YPMC00) YPMC00,"
                                         " (a.DHSL00 - a.THSL00)::float8 RKSL00, COALESCE(a.GJJ000, d.GJJ000) FPGJDJ,"
                                         " d.LBBH00, a.SCPH00, a.YPSXRQ, a.FPH000,"
                                         " to_char(LOCALTIMESTAMP, 'YYYYMMDD') JHRQ00"
                                         " FROM YK_YPDHD0 a JOIN BM_YD0000 d ON d.YPNM00 = a.YPNM00"
                                         " WHERE a.DHDBH0 = ? AND a.YKBMBH = ? AND a.GHDWNM = ?"
                                         " AND a.DHDZT0 = '1' AND a.DHSL00 - a.THSL00 > 0 AND a.RKDH00 IS NULL"
                                         " ORDER BY a.DHDLSH FOR UPDATE OF a"),
                          {note, store, supplier});
    QList<QVariantMap> lines;
    while (q.next()) {
        QVariantMap line;
        for (const char *f : {"YPNM00", "YPMC00", "RKSL00", "FPGJDJ", "LBBH00", "SCPH00", "YPSXRQ", "FPH000", "JHRQ00"})
            line.insert(QLatin1String(f), q.value(QLatin1String(f)));
        line.insert(QStringLiteral("KL0000"), 1);
        lines << line;
    }
    const ConvertedLineRule &rule = convertedLineRule();
    if (!rule || lines.isEmpty())
        return;
    const std::optional<ConvertedLineFault> f = rule(lines);
    if (!f)
        return;
    // A row outside the list yields an empty name, and the message then leaves out the drug.
    const QString name = lines.value(f->row).value(QStringLiteral("YPMC00")).toString().trimmed();
    throw DbError(QStringLiteral("到货单%1不能转入库: ").arg(note) +
                  (name.isEmpty() ? QString() : QStringLiteral("药品\"") + name + QStringLiteral("\"")) + f->text);
}

void SetConvertedLineRule(ConvertedLineRule rule)
{
    convertedLineRule() = std::move(rule);
}

// The check runs first in the same transaction, so its locks still hold while the database
// function works. If the function returns no row, the receipt number stays empty and the message
// becomes "0".
ArrivalConversion ConvertArrival(int store, qint64 note, qint64 order, int employee, int supplier, SqlSession &db)
{
    RequireTransaction(db);
    checkConvertedLines(store, note, supplier, db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT P_RKDH00, P_MESSAGE FROM SP_YK_DHDZRK(?,?,?,?,?)"),
                          {store, note, order, employee, supplier});
    ArrivalConversion c;
    if (q.next()) {
        c.receiptNumber = q.value(0).toString().trimmed();
        c.message = q.value(1).toString().trimmed();
    }
    if (c.message.isEmpty())
        c.message = QStringLiteral("0");
    return c;
}
