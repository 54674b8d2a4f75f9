/*
 * Writes grid edits and single values for a drug's aliases, usual dosage and special attributes.
 * The grid savers go through the rows held by a YkQuery and choose the statement from each row's
 * state; the dosage is looked up first to decide between update and insert. Each function insists
 * on the caller's open transaction, so that a failure halfway can be rolled back as a whole.
 */
#include "catalogue/drugextras.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>

void SaveDrugAliasEdits(const YkQuery &aliases, SqlSession &db)
{
    RequireTransaction(db);
    for (int row = 0; row < aliases.RecordCount(); ++row) {
        const YkQuery::RowState state = aliases.State(row);
        if (state == YkQuery::Unchanged)
            continue;
        const QString name = aliases.Value(row, QStringLiteral("BMMC00")).toString();
        // A blank name becomes a null of string type, so the database gets NULL and not an empty
        // text. A name that is not blank goes in untrimmed.
        const QVariant alias = name.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(name);
        // Whether the user typed the initials is the grid's record; those he did not type
        // the database draws again.
        const QVariantList values{aliases.Value(row, QStringLiteral("YPNM00")),
                                  alias,
                                  aliases.Value(row, QStringLiteral("PYSM00")),
                                  aliases.Value(row, QStringLiteral("WBSM00")),
                                  aliases.Value(row, QStringLiteral("PYSMSR")).toBool(),
                                  aliases.Value(row, QStringLiteral("WBSMSR")).toBool()};
        // A new row has no stored key to look for, so it takes the insert and skips the conflict
        // test below.
        if (state == YkQuery::Inserted) {
            db.exec(QStringLiteral("insert into BM_YPBM00 (YPNM00, BMMC00, PYSM00, WBSM00, PYSMSR, WBSMSR)"
                                   " values (?, ?, ?, ?, ?, ?)"),
                    values);
            continue;
        }
        // The alias name is part of the key and may itself have been edited, so the row is found
        // by its OLD_ values: renaming "A" to "B" searches for "A" and writes "B".
        QSqlQuery q = db.exec(QStringLiteral("update BM_YPBM00 set YPNM00=?, BMMC00=?, PYSM00=?, WBSM00=?, PYSMSR=?,"
                                             " WBSMSR=? where YPNM00=? and BMMC00=?"),
                              values + QVariantList{aliases.Value(row, QStringLiteral("OLD_YPNM00")),
                                                    aliases.Value(row, QStringLiteral("OLD_BMMC00"))});
        // No match means that the stored alias was renamed or deleted meanwhile. The exception
        // leaves the rows already written to the caller's rollback.
        if (q.numRowsAffected() != 1)
            throw StateConflictError(QStringLiteral("别名\"") +
                                     aliases.Value(row, QStringLiteral("OLD_BMMC00")).toString().trimmed() +
                                     QStringLiteral("\"已被其他操作员修改或删除,请刷新后重新修改!"));
    }
}

void DeleteDrugAlias(const QVariant &drug, const QVariant &alias, SqlSession &db)
{
    RequireTransaction(db);
    // The row count is not looked at, so an alias that is already gone is no error.
    db.exec(QStringLiteral("delete from BM_YPBM00 where YPNM00=? and BMMC00=?"), {drug, alias});
}

void SaveDosageRange(const QString &drug, const DosageRange &r, SqlSession &db)
{
    RequireTransaction(db);
    // Both statements use this one list, so their placeholders must keep this order. The drug is
    // last because the update needs it in its WHERE clause.
    const QVariantList values{r.judgedBy, r.least, r.leastUnit, r.most, r.mostUnit, r.dose, drug};
    // The drug arrives as text and is compared as text; the insert has to cast it to an integer
    // for the column.
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*) FROM BM_YPCYJL WHERE YPNM00::text=?"), {drug});
    q.next();
    if (q.value(0).toInt() > 0)
        db.exec(QStringLiteral("UPDATE BM_YPCYJL SET PDBZ00=?,ZXZ000=?,ZXZDW0=?,ZDZ000=?,ZDZDW0=?,CYJL00=?"
                               " WHERE YPNM00::text=?"),
                values);
    else
        db.exec(QStringLiteral("INSERT INTO BM_YPCYJL (ID0000,PDBZ00,ZXZ000,ZXZDW0,ZDZ000,ZDZDW0,CYJL00,YPNM00)"
                               " VALUES (nextval('SQ_BM_YPCYJL_ID0000'),?,?,?,?,?,?,CAST(? AS integer))"),
                values);
}

void SaveSpecialAttributeEdits(const YkQuery &held, SqlSession &db)
{
    RequireTransaction(db);
    const int drugField = held.FieldIndex(QStringLiteral("YPNM00"));
    const int codeField = held.FieldIndex(QStringLiteral("SXBH00"));
    // Deletions go first. If a pair was removed and entered again, a delete run after the insert
    // would take the new row away too. Deleted rows come as bare value lists, hence the field
    // positions looked up above.
    for (const QVariantList &gone : held.DeletedRows())
        db.exec(QStringLiteral("delete from BM_YDTSSX where YPNM00 = ? and SXBH00 = ?"),
                {gone.at(drugField), gone.at(codeField)});
    for (int row = 0; row < held.RecordCount(); ++row) {
        const QVariant drug = held.Value(row, drugField);
        const QVariant code = held.Value(row, codeField);
        const QVariant number = held.Value(row, QStringLiteral("XH0000"));
        switch (held.State(row)) {
        case YkQuery::Inserted:
            db.exec(QStringLiteral("insert into BM_YDTSSX (YPNM00, SXBH00, QSRQ00, QSSJ00, TZRQ00, TZSJ00,"
                                   " XH0000) values (?, ?, ?, ?, ?, ?, ?)"),
                    {drug, code, held.Value(row, QStringLiteral("QSRQ00")), held.Value(row, QStringLiteral("QSSJ00")),
                     held.Value(row, QStringLiteral("TZRQ00")), held.Value(row, QStringLiteral("TZSJ00")), number});
            break;
        // For a changed row just XH0000 is written, found by the drug and code now in the grid;
        // edits to the period columns are not stored.
        case YkQuery::Modified:
            db.exec(QStringLiteral("update BM_YDTSSX set XH0000 = ? where YPNM00 = ? and SXBH00 = ?"),
                    {number, drug, code});
            break;
        case YkQuery::Unchanged:
            break;
        }
    }
}
