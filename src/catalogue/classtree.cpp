/*
 * Reads and writes class rows in either of two tables, with the kind choosing table, columns and
 * filter. Load() delivers parents before their children, so a tree can be built in one pass.
 * Save(), Delete() and Move() each open a transaction, check under row locks and commit last; a
 * refusal returns its text before the commit, and an empty string means there was none. Save() and
 * Delete() lock the parent row in conflicting modes, which keeps a class from being added under
 * one that is being deleted.
 */
#include "catalogue/classtree.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>
#include <QVariant>

// Returns an empty string without any "||" when the call yields no row, so a caller that splits
// the result must cope with a missing separator. With initials "ab" and "cd" the full result is
// "ab||cd".
QString GetPinyinWubiCode(const QString &text, bool withWubi)
{
    QSqlQuery q = His().exec(QStringLiteral("CALL SP_YK_GETPYWB(?, NULL, NULL)"), {text});
    if (!q.next())
        return QString();
    const QString py = q.value(0).toString();
    return withWubi ? py + QStringLiteral("||") + q.value(1).toString() : py;
}

QString GetSequenceNextVal(const QString &sequenceName)
{
    // The name is bound as text and cast to regclass by the server, so the sequence can be a
    // parameter. Without a row the result is "0", the id the tree uses for its root.
    QSqlQuery q = His().exec(QStringLiteral("SELECT nextval(?::regclass)"), {sequenceName});
    return q.next() ? q.value(0).toString() : QStringLiteral("0");
}

namespace {

// Blank text becomes an invalid QVariant, which is bound as NULL. The statements cast the sort
// number to integer, and PostgreSQL rejects an empty string there, while NULL passes and stores
// "no number".
QVariant number(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

ClassTreeTable::ClassTreeTable(ClassTreeKind kind, QString classKind) : m_kind(kind), m_classKind(std::move(classKind))
{}

QString ClassTreeTable::table() const
{
    // Table and column names cannot be bound as parameters, so these helpers supply fixed names
    // that are spliced in with arg(); the values themselves are bound.
    return m_kind == ClassTreeKind::Pathway ? QStringLiteral("LJ_YPFL00") : QStringLiteral("BM_YBYLZD");
}

QString ClassTreeTable::idColumn() const
{
    return m_kind == ClassTreeKind::Pathway ? QStringLiteral("FLID00") : QStringLiteral("YLID00");
}

QString ClassTreeTable::parentColumn() const
{
    // FLID00 is the parent column in BM_YBYLZD but the id column in LJ_YPFL00, so shared
    // statements must go through idColumn() and parentColumn().
    return m_kind == ClassTreeKind::Pathway ? QStringLiteral("FQID00") : QStringLiteral("FLID00");
}

// Rows of the kept kind only: a pathway tree of drugs never reorders the classes of
// treatment items kept in the same table.
QString ClassTreeTable::kindFilter() const
{
    // Only the pathway filter holds a placeholder. A caller that appends it must also append
    // m_classKind to its parameters, in the same position, as Move() does.
    return m_kind == ClassTreeKind::Pathway ? QStringLiteral(" AND SFYP00=?") : QStringLiteral(" AND YXBZ00='1'");
}

QList<ClassTreeRow> ClassTreeTable::Load(bool withChildren) const
{
    QList<ClassTreeRow> rows;
    QSqlQuery q;
    if (m_kind == ClassTreeKind::Pathway) {
        // The function listing the lower classes runs once for each row, so it is called only on
        // request. Otherwise ZFLID0 is an empty constant and Extra stays empty.
        q = His().exec(
            QStringLiteral("SELECT a.*, %1 AS ZFLID0 FROM LJ_YPFL00 a WHERE SFYP00=? "
                           "ORDER BY CC0000, PXH000, FLID00")
                .arg(withChildren ? QStringLiteral("SF_ZS_LJ_GETYPFLCHILD(a.FLID00)") : QStringLiteral("''")),
            {m_classKind});
    } else {
        q = His().exec(QStringLiteral("SELECT a.*, SF_YK_GETYPCCSM(a.YLID00) AS CCSM00 FROM BM_YBYLZD a "
                                      "WHERE YXBZ00='1' ORDER BY CC0000, PXH000, YLID00"));
    }
    const bool pathway = m_kind == ClassTreeKind::Pathway;
    while (q.next()) {
        ClassTreeRow row;
        TRFlData &d = row.Data;
        d.Id = q.value(idColumn()).toString();
        d.Name = q.value(pathway ? "FLMC00" : "YLMC00").toString();
        // A NULL sort number stays empty rather than turning into 0, because Move() refuses to
        // exchange a missing number.
        d.SortNo = q.value("PXH000").isNull() ? QString() : q.value("PXH000").toString();
        d.Pinyin = q.value("PYSM00").toString();
        d.Wubi = q.value("WBSM00").toString();
        d.PinyinTyped = q.value("PYSMSR").toBool();
        d.WubiTyped = q.value("WBSMSR").toBool();
        d.Level = q.value("CC0000").toString();
        d.ParentId = q.value(parentColumn()).toString();
        d.Fourth = q.value(pathway ? "BH0000" : "BZ0000").toString();
        d.Extra = q.value(pathway ? "ZFLID0" : "YXBZ00").toString();
        if (pathway) {
            // Code "01" and name "X" give "01X". An insurance class with prefix "A", name "X" and
            // remark "r" gives "AX,r", and without a remark just "AX".
            row.Caption = d.Fourth + d.Name;
        } else {
            row.Caption = q.value("CCSM00").toString() + d.Name;
            if (!d.Fourth.trimmed().isEmpty())
                row.Caption += QLatin1Char(',') + d.Fourth;
        }
        rows << row;
    }
    return rows;
}

int ClassTreeTable::NextSortNumber(const QString &parentId) const
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT max(PXH000) FROM %1 WHERE %2=?").arg(table(), parentColumn()),
                             {parentId.toInt()});
    // max() yields one row holding NULL when the parent has no class or none of its classes has a
    // number; both cases start at 1. A largest number of 7 gives 8.
    if (!q.next() || q.value(0).isNull())
        return 1;
    return q.value(0).toInt() + 1;
}

QString ClassTreeTable::Save(TRFlData &record, bool adding) const
{
    const bool pathway = m_kind == ClassTreeKind::Pathway;
    DbTransaction tx;
    // Parent 0 is the tree's root, which has no row to lock. FOR KEY SHARE lets several
    // workstations add under one parent at the same time but conflicts with the FOR UPDATE in
    // Delete().
    if (adding && record.ParentId.toInt() != 0) {
        // Holds the parent against a delete by another workstation until the class is in.
        QSqlQuery parent =
            His().exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? FOR KEY SHARE").arg(table(), idColumn()),
                       {record.ParentId.toInt()});
        if (!parent.next())
            return ParentGoneText;
    }
    // A pathway code must be unique within its kind, while blank codes may repeat. Excluding the
    // class's own id lets it keep its code on an edit; a new class has no id yet and passes 0.
    if (pathway && !record.Fourth.trimmed().isEmpty()) {
        QSqlQuery taken =
            His().exec(QStringLiteral("SELECT 1 FROM LJ_YPFL00 WHERE SFYP00=? AND BH0000=? AND FLID00<>? LIMIT 1"),
                       {m_classKind, record.Fourth, adding ? 0 : record.Id.toInt()});
        if (taken.next())
            return CodeTakenText;
    }
    if (adding) {
        // Both tables draw their ids from this one sequence.
        const QString id = GetSequenceNextVal(QStringLiteral("SQ_BM_YBYLZD_YLID00"));
        if (pathway) {
            His().exec(
                QStringLiteral("INSERT INTO LJ_YPFL00(FLID00,FLMC00,CC0000,FQID00,PYSM00,WBSM00,PXH000,BH0000,SFYP00,"
                               "PYSMSR,WBSMSR) VALUES (?,?,?,?,?,?,CAST(? AS integer),?,?,?,?)"),
                {id.toInt(), record.Name, record.Level.toInt(), record.ParentId.toInt(), record.Pinyin, record.Wubi,
                 number(record.SortNo), record.Fourth, m_classKind, record.PinyinTyped, record.WubiTyped});
        } else {
            His().exec(
                QStringLiteral("INSERT INTO BM_YBYLZD(YLID00,YLMC00,CC0000,FLID00,PYSM00,WBSM00,PXH000,YXBZ00,BZ0000,"
                               "PYSMSR,WBSMSR) VALUES (?,?,?,?,?,?,CAST(? AS integer),'1',?,?,?)"),
                {id.toInt(), record.Name, record.Level.toInt(), record.ParentId.toInt(), record.Pinyin, record.Wubi,
                 number(record.SortNo), record.Fourth, record.PinyinTyped, record.WubiTyped});
        }
        record.Id = id;
    } else if (pathway) {
        // Level and parent are not written on a change, so an edit cannot move a class within the
        // tree.
        His().exec(QStringLiteral("UPDATE LJ_YPFL00 SET FLMC00=?,PYSM00=?,WBSM00=?,BH0000=?,PXH000=CAST(? AS integer),"
                                  "PYSMSR=?,WBSMSR=? WHERE FLID00=?"),
                   {record.Name, record.Pinyin, record.Wubi, record.Fourth, number(record.SortNo), record.PinyinTyped,
                    record.WubiTyped, record.Id.toInt()});
    } else {
        // Extra goes back into YXBZ00, and Load() reads only rows where that is '1'. The caller
        // must therefore pass on the value it loaded, or the class drops out of the tree.
        His().exec(QStringLiteral("UPDATE BM_YBYLZD SET YLMC00=?,PYSM00=?,WBSM00=?,BZ0000=?,PXH000=CAST(? AS integer),"
                                  "YXBZ00=?,PYSMSR=?,WBSMSR=? WHERE YLID00=?"),
                   {record.Name, record.Pinyin, record.Wubi, record.Fourth, number(record.SortNo), record.Extra,
                    record.PinyinTyped, record.WubiTyped, record.Id.toInt()});
    }
    tx.commit();
    return QString();
}

QString ClassTreeTable::Delete(const QString &id) const
{
    const int key = id.toInt();
    DbTransaction tx;
    // The row lock makes a class added under it by another workstation wait, then fail.
    His().exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? FOR UPDATE").arg(table(), idColumn()), {key});
    // The checks must follow the lock. Run earlier, they could miss a class added in between,
    // which would then be left without its parent.
    auto exists = [](const QString &sql, int k) { return His().exec(sql, {k}).next(); };
    if (exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2=? LIMIT 1").arg(table(), parentColumn()), key))
        return HasChildrenText;
    if (m_kind == ClassTreeKind::Pathway) {
        if (exists(QStringLiteral("SELECT 1 FROM LJ_YPFLMX WHERE FLID00=? LIMIT 1"), key))
            return HasMembersText;
    } else {
        if (exists(QStringLiteral("SELECT 1 FROM BM_YDYBYL WHERE YLID00=? LIMIT 1"), key))
            return HasMembersText;
        if (exists(QStringLiteral("SELECT 1 FROM BM_TSBZYL WHERE YLID00=? LIMIT 1"), key))
            return HasGrantsText;
    }
    His().exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table(), idColumn()), {key});
    tx.commit();
    return QString();
}

QString ClassTreeTable::Move(const QString &id, const QString &level, bool up) const
{
    DbTransaction tx;
    QVariantList params{level.toInt()};
    if (m_kind == ClassTreeKind::Pathway)
        params << m_classKind;
    // Every row of the level is locked, so two moves on it cannot mix their exchanges. The
    // neighbour comes from the whole level, whatever its parent, and equal sort numbers are
    // ordered by id.
    QSqlQuery q = His().exec(QStringLiteral("SELECT %1, PXH000 FROM %2 WHERE CC0000=?%3 ORDER BY PXH000, %1 FOR UPDATE")
                                 .arg(idColumn(), table(), kindFilter()),
                             params);
    QStringList ids, sorts;
    while (q.next()) {
        ids << q.value(0).toString();
        sorts << (q.value(1).isNull() ? QString() : q.value(1).toString());
    }
    const qsizetype at = ids.indexOf(id);
    // A class that is no longer on this level gives an empty result, so the caller goes on as
    // after a move and reloads.
    if (at < 0)
        return QString();
    if (up && at == 0)
        return QStringLiteral("不能前移了!");
    if (!up && at == ids.size() - 1)
        return QStringLiteral("不能下移了!");
    const qsizetype other = up ? at - 1 : at + 1;
    const QString mine = sorts.at(at), theirs = sorts.at(other);
    if (mine.isEmpty() || theirs.isEmpty())
        return QStringLiteral("数据异常不能移动!(sPXH1=") + mine + QStringLiteral(", sPXH2=") + theirs +
               QStringLiteral(")");
    // Moving up a class numbered 5 past one numbered 4 leaves them at 4 and 5.
    int newMine = theirs.toInt(), newTheirs = mine.toInt();
    // Equal numbers: the class that is to come second gets one more.
    if (mine == theirs) {
        // With both at 3, moving up keeps this class at 3 and sets the neighbour to 4; moving down
        // sets this class to 4 and leaves the neighbour at 3. A plain exchange would change
        // nothing.
        if (up)
            newTheirs += 1;
        else
            newMine += 1;
    }
    const QString update = QStringLiteral("UPDATE %1 SET PXH000=? WHERE %2=?").arg(table(), idColumn());
    His().exec(update, {newMine, id.toInt()});
    His().exec(update, {newTheirs, ids.at(other).toInt()});
    tx.commit();
    return QString();
}
