/*
 * Writes the changed rows of a drug attribute grid back to the drug catalogue. One function picks
 * the UPDATE text and the matching field list for the screen's attribute set, and the other runs
 * that statement once per changed row. The SQL and the list must stay in step, since values are
 * bound purely by position.
 */
#include "catalogue/drugattributes.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// Adding a column means changing both members at the same place; a shift would write values into
// the wrong columns.
struct AttributeStatement {
    QString sql;
    QStringList fields; // in placeholder order, the drug's key last
};

// The price flag matters only for the Other set; the two other sets return before it is looked at.
AttributeStatement attributeStatement(DrugAttributeSet set, bool withPrice)
{
    switch (set) {
    case DrugAttributeSet::MaximumPrice:
        return {QStringLiteral("update bm_yd0000 set ZFZGDJ = CAST(? AS numeric), BZ0000 = ? where YPNM00 = ?"),
                {QStringLiteral("ZFZGDJ"), QStringLiteral("BZ0000"), QStringLiteral("YPNM00")}};
    case DrugAttributeSet::Levels:
        return {QStringLiteral("update bm_yd0000 set CFJB00 = CAST(? AS integer), GZDJ00 = ?, MZDJ00 = ?,"
                               " DPDJ00 = ?, SJDJ00 = ?, KSSJB0 = CAST(? AS integer),"
                               " DDD000 = CAST(? AS numeric), DDD001 = CAST(? AS numeric),"
                               " ZDJKDJ = CAST(? AS integer) where YPNM00 = ?"),
                {QStringLiteral("CFJB00"), QStringLiteral("GZDJ00"), QStringLiteral("MZDJ00"), QStringLiteral("DPDJ00"),
                 QStringLiteral("SJDJ00"), QStringLiteral("KSSJB0"), QStringLiteral("DDD000"), QStringLiteral("DDD001"),
                 QStringLiteral("ZDJKDJ"), QStringLiteral("YPNM00")}};
    case DrugAttributeSet::Other:
        break;
    }
    // The WHERE clause is held back so that the optional price can still join the SET list. TYSMSR
    // falls back to false when its value is null, while the other casts let null through.
    AttributeStatement s{
        QStringLiteral("update bm_yd0000 set YPTYM0 = ?, SCCJBH = ?, SFYBML = ?, EYPTYM = ?,"
                       " EYPMC0 = ?, EKCDW0 = ?, EYPGG0 = ?, GHDWNM = CAST(? AS integer), ZBXH00 = ?,"
                       " PZWH00 = ?, ZBQMC0 = ?, TJLXBH = ?, PYSMTY = ?, TYSMSR = COALESCE(CAST(? AS boolean), false),"
                       " CPID00 = ?, GHSID0 = ?,"
                       " CDID00 = CAST(? AS integer)"),
        {QStringLiteral("YPTYM0"), QStringLiteral("SCCJBH"), QStringLiteral("SFYBML"), QStringLiteral("EYPTYM"),
         QStringLiteral("EYPMC0"), QStringLiteral("EKCDW0"), QStringLiteral("EYPGG0"), QStringLiteral("GHDWNM"),
         QStringLiteral("ZBXH00"), QStringLiteral("PZWH00"), QStringLiteral("ZBQMC0"), QStringLiteral("TJLXBH"),
         QStringLiteral("PYSMTY"), QStringLiteral("TYSMSR"), QStringLiteral("CPID00"), QStringLiteral("GHSID0"),
         QStringLiteral("CDID00")}};
    // Text and field grow together, before the key: with the price there are 18 SET values and
    // YPNM00 is the 19th.
    if (withPrice) {
        s.sql += QStringLiteral(", ZFZGDJ = CAST(? AS numeric)");
        s.fields << QStringLiteral("ZFZGDJ");
    }
    s.sql += QStringLiteral(" where YPNM00 = ?");
    s.fields << QStringLiteral("YPNM00");
    return s;
}

} // namespace

// Any conflict throws out of the loop, so rows already updated depend on the caller not
// committing.
void SaveDrugAttributeEdits(const YkQuery &drugs, DrugAttributeSet set, bool withPrice, SqlSession &db)
{
    RequireTransaction(db);
    const AttributeStatement s = attributeStatement(set, withPrice);
    for (int row = 0; row < drugs.RecordCount(); ++row) {
        if (drugs.State(row) == YkQuery::Unchanged)
            continue;
        // Every column of the set is written, even if just one was edited, so the grid's query
        // must supply all the listed fields.
        QVariantList params;
        for (const QString &field : s.fields)
            params << drugs.Value(row, field);
        QSqlQuery q = db.exec(s.sql, params);
        // A drug deleted at another workstation is not "saved".
        if (q.numRowsAffected() != 1)
            throw StateConflictError(QStringLiteral("药品\"") +
                                     drugs.Value(row, QStringLiteral("YPMC00")).toString().trimmed() +
                                     QStringLiteral("\"已被其他操作员修改或删除,请刷新后重新修改!"));
    }
}
