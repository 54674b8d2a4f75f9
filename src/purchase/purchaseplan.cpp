/*
 * Writes purchase plans, their heads in YK_YPCGJH and their lines in YK_CGJHMX, and calls the
 * stored procedures that generate, split and review them. The functions that write run inside a
 * transaction opened by the caller, so a head and its lines are stored or dropped together.
 * Changes to an existing plan mostly begin by locking its head and checking its state: "N" for an
 * entered plan, "3" for a master plan not yet confirmed. PlanLineColumns() gives the one column
 * order from which inserts, updates and their bound values are built.
 */
#include "purchase/purchaseplan.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>

namespace {

// Gives "?,?,?" for 3 and an empty text for 0.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The values stand in the order of PlanLineColumns(), the same order in which insertLine() and
// applyLineEdits() write the column names. A key missing from the map gives an invalid QVariant
// and no error, but still takes its place, so the later values don't shift.
QVariantList lineValues(const QVariantMap &line)
{
    QVariantList values;
    for (const QString &column : PlanLineColumns())
        values << line.value(column);
    return values;
}

// The head of a plan in the state, locked; throws when the plan is in that state no more.
void lockPlan(SqlSession &db, const QString &number, const QString &state = QStringLiteral("N"))
{
    // The row lock lasts until the transaction ends, so the state checked here can't be changed by
    // another session before the caller's own writes. A plan that is gone and one in another state
    // raise the same error.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ? FOR UPDATE"), {number});
    if (!q.next() || q.value(0).toString() != state)
        throw StateConflictError(PlanMissing);
}
void lockEnteredPlan(SqlSession &db, const QString &number)
{
    lockPlan(db, number);
}

// A master plan's line starts with its whole quantity remaining.
void insertLine(SqlSession &db, const QString &number, const QVariantMap &line, bool master = false)
{
    // For a master plan %3 and %4 add JHSYSL with one more question mark; otherwise both are
    // empty. The values must follow suit: the plan number, the 16 line columns, then JHCGSL once
    // more as the remaining quantity.
    db.exec(
        QStringLiteral("INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, %1%3) VALUES (nextval('SQ_YK_CGJHMX_CGMXXH'), ?, %2%4)")
            .arg(PlanLineColumns().join(QLatin1Char(',')), placeholders(int(PlanLineColumns().size())),
                 master ? QStringLiteral(", JHSYSL") : QString(), master ? QStringLiteral(", ?") : QString()),
        QVariantList{number} + lineValues(line) +
            (master ? QVariantList{line.value(QStringLiteral("JHCGSL"))} : QVariantList{}));
}

QVariantMap rowMap(const YkQuery &q, int row)
{
    QVariantMap m;
    for (const QString &column : PlanLineColumns())
        m.insert(column, q.Value(row, column));
    return m;
}

QStringList &markedPlanDrugs()
{
    // One list for the whole program, created on first use. It stays until the next
    // SetMarkedPlanDrugs().
    static QStringList drugs;
    return drugs;
}

} // namespace

void SetMarkedPlanDrugs(const QStringList &drugs)
{
    markedPlanDrugs() = drugs;
}

const QStringList &MarkedPlanDrugs()
{
    return markedPlanDrugs();
}

const QStringList &PlanLineColumns()
{
    // YFZSL0 has to stay last: applyLineEdits() leaves it out of the column names by name but
    // drops its value by position, with removeLast(). Moving it would bind the values of an update
    // to the wrong columns.
    static const QStringList columns{
        QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"), QStringLiteral("CGDW00"),
        QStringLiteral("ZHL000"), QStringLiteral("JHCGSL"), QStringLiteral("GJDJ00"), QStringLiteral("LSDJ00"),
        QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW"), QStringLiteral("GMP000"), QStringLiteral("CGCKSL"),
        QStringLiteral("GHDWNM"), QStringLiteral("KCSL00"), QStringLiteral("BZ0000"), QStringLiteral("YFZSL0")};
    return columns;
}

QStringList InsertPlans(const PlanHead &head, const QList<QVariantMap> &lines, int cut)
{
    SqlSession &db = His();
    RequireTransaction(db);
    QStringList numbers;
    QString number;
    for (int i = 0; i < lines.size(); ++i) {
        if (i % cut == 0) {
            QSqlQuery n = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {PlanNumberKey});
            n.next();
            number = n.value(0).toString();
            numbers << number;
            db.exec(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)"
                                   " VALUES (?, ?, ?, ?, YK_DB_DATE(), YK_DB_TIME())"),
                    {number, head.store, head.employee, head.supplier});
        }
        insertLine(db, number, lines.at(i));
    }
    return numbers;
}

namespace {

// Carries the edits held in the query over to the table: removed rows are deleted, new rows
// inserted, changed rows updated, and untouched rows cause no statement. Callers lock the head
// first.
void applyLineEdits(SqlSession &db, const QString &number, YkQuery &lines, bool master)
{
    const int key = lines.FieldIndex(QStringLiteral("CGMXXH"));
    // A deleted row is a bare list of values, so its key is taken by field index. The plan number
    // in the condition keeps the statement within this plan.
    for (const QVariantList &gone : lines.DeletedRows())
        db.exec(QStringLiteral("DELETE FROM YK_CGJHMX WHERE CGMXXH = ? AND CGJHDH = ?"), {gone.value(key), number});
    for (int row = 0; row < lines.RecordCount(); ++row) {
        if (lines.State(row) == YkQuery::Inserted) {
            insertLine(db, number, rowMap(lines, row), master);
        } else if (lines.State(row) == YkQuery::Modified) {
            QStringList sets;
            for (const QString &column : PlanLineColumns())
                if (column != QLatin1String("YFZSL0"))
                    sets << column + QStringLiteral(" = ?");
            QVariantList values = lineValues(rowMap(lines, row));
            values.removeLast(); // YFZSL0 keeps what the line was filled with
            // Saving a changed master line sets the remaining quantity back to the whole planned
            // quantity, as for a new line. The extra value goes last, to match the extra
            // assignment.
            if (master) {
                sets << QStringLiteral("JHSYSL = ?");
                values << lines.Value(row, QStringLiteral("JHCGSL"));
            }
            db.exec(QStringLiteral("UPDATE YK_CGJHMX SET %1 WHERE CGMXXH = ? AND CGJHDH = ?").arg(sets.join(',')),
                    values + QVariantList{lines.Value(row, key), number});
        }
    }
}

} // namespace

void UpdatePlan(const QString &number, int supplier, int employee, YkQuery &lines)
{
    SqlSession &db = His();
    RequireTransaction(db);
    lockEnteredPlan(db, number);
    // Overwrites BZ0000 with who changed the plan and when, so it tells of the latest change and
    // not of earlier ones. concat() passes over NULL, so an employee without a record still leaves
    // the time.
    db.exec(QStringLiteral("UPDATE YK_YPCGJH SET GHDWNM = ?,"
                           " BZ0000 = concat((SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = ?), '  ',"
                           " to_char(LOCALTIMESTAMP, 'YYYYMMDD HH24:MI:SS'))"
                           " WHERE CGJHDH = ? AND SFQR00 = 'N'"),
            {supplier, employee, number});
    applyLineEdits(db, number, lines, false);
}

// Writes a single head in state '3' however many lines there are; unlike InsertPlans() it doesn't
// cut.
QString InsertMasterPlan(const PlanHead &head, const QList<QVariantMap> &lines)
{
    SqlSession &db = His();
    RequireTransaction(db);
    QSqlQuery n = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {PlanNumberKey});
    n.next();
    const QString number = n.value(0).toString();
    db.exec(QStringLiteral("INSERT INTO YK_YPCGJH (SFQR00, CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ)"
                           " VALUES ('3', ?, ?, ?, ?, YK_DB_DATE())"),
            {number, head.store, head.employee, head.supplier});
    for (const QVariantMap &line : lines)
        insertLine(db, number, line, true);
    return number;
}

void UpdateMasterPlan(const QString &number, int supplier, YkQuery &lines)
{
    SqlSession &db = His();
    RequireTransaction(db);
    lockPlan(db, number, QStringLiteral("3"));
    db.exec(QStringLiteral("UPDATE YK_YPCGJH SET GHDWNM = ? WHERE CGJHDH = ? AND SFQR00 = '3'"), {supplier, number});
    applyLineEdits(db, number, lines, true);
}

void DeleteMasterPlan(const QString &number)
{
    SqlSession &db = His();
    RequireTransaction(db);
    lockPlan(db, number, QStringLiteral("3"));
    db.exec(QStringLiteral("DELETE FROM YK_CGJHMX WHERE CGJHDH = ?"), {number});
    db.exec(QStringLiteral("DELETE FROM YK_YPCGJH WHERE CGJHDH = ? AND SFQR00 = '3'"), {number});
}

// The order of the two updates matters. The store's current '4' is moved to '5' first; the other
// way round, the plan just confirmed would be in state '4' too and be superseded along with it.
void ConfirmMasterPlan(const QString &number, int store, int employee)
{
    SqlSession &db = His();
    RequireTransaction(db);
    lockPlan(db, number, QStringLiteral("3"));
    // The store keeps one valid master plan: the one before is superseded.
    db.exec(QStringLiteral("UPDATE YK_YPCGJH SET SFQR00 = '5' WHERE SFQR00 = '4' AND YKBMBH = ?"), {store});
    db.exec(QStringLiteral("UPDATE YK_YPCGJH SET SFQR00 = '4', QRRBH0 = ?, QRRQ00 = YK_DB_DATE()"
                           " WHERE CGJHDH = ? AND SFQR00 = '3'"),
            {employee, number});
}

void DeletePlan(const QString &number)
{
    SqlSession &db = His();
    RequireTransaction(db);
    lockEnteredPlan(db, number);
    // The lines go before the head they belong to, and the lock taken above keeps the plan in
    // state 'N' until both are gone.
    db.exec(QStringLiteral("DELETE FROM YK_CGJHMX WHERE CGJHDH = ?"), {number});
    db.exec(QStringLiteral("DELETE FROM YK_YPCGJH WHERE CGJHDH = ? AND SFQR00 = 'N'"), {number});
}

// The selection and the writing of plans happen in the stored procedure; this passes the choices
// in its parameter order and turns the answer into a result. "0" as the first number means that no
// plan was made, and an empty answer is treated alike.
GeneratedPlans GeneratePlans(const PlanGeneration &g)
{
    SqlSession &db = His();
    RequireTransaction(db);
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT P_CGJHDH, P_MESSAGE FROM SP_YK_YPCGJHSC(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {g.store, g.employee, g.drugClass, g.pharmacology, g.dosageForm, g.splitBySupplier ? 1 : 0,
                 g.referenceMonth, g.allDrugs ? QStringLiteral("1") : QStringLiteral("0"), g.supplier, g.cycle});
    GeneratedPlans out;
    if (!q.next())
        return {QStringLiteral("0"), QString()};
    out.first = q.value(0).toString().trimmed();
    const QString message = q.value(1).toString().trimmed();
    if (out.first == QLatin1String("0"))
        return out;
    // P_MESSAGE is a key, not the text itself: the text is looked up in BM_FHTSXX. When no entry
    // is found, the first plan number stands in for the list.
    QSqlQuery m = db.exec(QStringLiteral("SELECT XXNR00 FROM BM_FHTSXX WHERE XXID00 = ?"
                                         " AND CCGCMC = 'SP_YK_YPCGJHSC' AND FHBLMC = 'P_MESSAGE'"),
                          {message});
    out.list = m.next() ? m.value(0).toString() : out.first;
    return out;
}

// Replaces each plan of more than size lines by several new ones and returns the numbers that are
// valid afterwards, in the order of the plans given. The size must be at least 1, or the loop over
// the parts would not end.
QStringList CutPlans(const QStringList &plans, int size, bool copySupplier, const PlanHead &head)
{
    SqlSession &db = His();
    RequireTransaction(db);
    // CGCKSL, KCSL00 and YFZSL0 of PlanLineColumns() are not among these, so the new lines don't
    // take them over from the old plan.
    const QString copied = QStringLiteral("YPNM00, YPMC00, YPGG00, CGDW00, GHDWNM, ZHL000, JHCGSL, GJDJ00, LSDJ00,"
                                          " SCCJBH, GMP000, SCCJZW, BZ0000");
    QStringList result;
    for (const QString &x : plans) {
        lockEnteredPlan(db, x);
        QSqlQuery c = db.exec(QStringLiteral("SELECT count(*) FROM YK_CGJHMX WHERE CGJHDH = ?"), {x});
        const int count = c.next() ? c.value(0).toInt() : 0;
        // A plan that fits keeps its number and isn't written to.
        if (count <= size) {
            result << x;
            continue;
        }
        // For 45 lines and a size of 20 the parts take rows 1 to 20, 21 to 40 and 41 to 60, the
        // last holding the remaining 5. At j = 3 the start, 60, is past the count and the loop
        // ends.
        for (int j = 0; j * size < count; ++j) {
            QSqlQuery n = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {PlanNumberKey});
            n.next();
            const QString number = n.value(0).toString();
            // The CASE has no ELSE, so the new head has no supplier when copySupplier is false.
            db.exec(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ)"
                                   " SELECT ?, ?, ?, CASE WHEN ? THEN GHDWNM END, YK_DB_DATE(), YK_DB_TIME()"
                                   " FROM YK_YPCGJH WHERE CGJHDH = ?"),
                    {number, head.store, head.employee, copySupplier, x});
            // Rows are numbered by CGMXXH, so the parts keep the order of the old lines without
            // gaps or overlaps, even where the keys themselves have gaps.
            db.exec(QStringLiteral("INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, %1) SELECT nextval('SQ_YK_CGJHMX_CGMXXH'),"
                                   " ?, %1 FROM (SELECT *, row_number() OVER (ORDER BY CGMXXH) AS R FROM YK_CGJHMX"
                                   " WHERE CGJHDH = ?) a WHERE R BETWEEN ? AND ? ORDER BY R")
                        .arg(copied),
                    {number, x, j * size + 1, (j + 1) * size});
            result << number;
        }
        // The old plan can go only after the last part is written, since both inserts above read
        // from it.
        db.exec(QStringLiteral("DELETE FROM YK_CGJHMX WHERE CGJHDH = ?"), {x});
        db.exec(QStringLiteral("DELETE FROM YK_YPCGJH WHERE CGJHDH = ?"), {x});
    }
    return result;
}

GeneratedPlans SplitPlanBySupplier(const QString &number)
{
    SqlSession &db = His();
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT P_JHDH00, P_MESSAGE FROM SP_YK_YPCGJHZDFD(?)"), {number});
    q.next();
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// Runs the review on the session of His(); the other form takes the session from the caller.
PlanReviewResult ReviewPlan(const PlanReview &r)
{
    return ReviewPlan(r, His());
}

PlanReviewResult ReviewPlan(const PlanReview &r, SqlSession &db)
{
    RequireTransaction(db);
    // The state is checked under the head's lock, so a second workstation is told here.
    QSqlQuery head =
        db.exec(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ? FOR UPDATE"), {r.number.trimmed()});
    if (!head.next())
        throw StateConflictError(PlanMissing);
    // The wording follows the step asked for, confirmation when the target is "M" and audit
    // otherwise. The exception leaves before the stored procedure is called.
    if (head.value(0).toString() != r.from)
        throw StateConflictError(r.to == QLatin1String("M")
                                     ? QStringLiteral("计划单%1已确认,不能重复确认.").arg(r.number.trimmed())
                                     : QStringLiteral("计划单%1已审核,不能重复审核.").arg(r.number.trimmed()));
    QSqlQuery q = db.exec(QStringLiteral("SELECT P_CGDBH0, P_LINES FROM SP_YK_YPCGJHSH(?, ?, ?, ?, ?, ?)"),
                          {r.number.trimmed(), r.employee, r.from, r.to, r.orders, r.totalStock});
    q.next();
    // A NULL order number becomes 0, so callers can tell by 0 that no order number came back.
    return {q.value(0).isNull() ? 0 : q.value(0).toLongLong(), q.value(1).toInt()};
}
