/*
 * Writes the SQL pieces that divide a sum between the first drugs in code order and those after
 * them.
 */
#include "queries/firstdrugs.h"

namespace {

// A drug's place in code order: no code last, then by number.
QString OrderKey(const QString &alias)
{
    // False sorts before true, so a null code comes last. The three parts must match KN, KC and
    // YPNM00 of head.
    return QStringLiteral("(%1.YPBM00 IS NULL, COALESCE(%1.YPBM00, ''), %1.YPNM00)").arg(alias);
}

} // namespace

int FirstDrugsCount(int pageRows)
{
    // 20 rows give 20 + 10 = 30 drugs.
    return pageRows > 0 ? pageRows + pageRows / 2 : 0;
}

QString FirstDrugsTable(const QString &condition, int count)
{
    return QStringLiteral("head AS MATERIALIZED (SELECT d.YPNM00, d.YPBM00 IS NULL AS KN, COALESCE(d.YPBM00, '') AS KC"
                          " FROM BM_YD0000 d WHERE TRUE") +
           condition + QStringLiteral(" ORDER BY KN, KC, d.YPNM00 LIMIT %1)").arg(count);
}

QString InFirstDrugs(const QString &drugColumn)
{
    return QStringLiteral(" AND %1 IN (SELECT YPNM00 FROM head)").arg(drugColumn);
}

QString AfterFirstDrugs(const QString &drugAlias, int count)
{
    // The descending LIMIT 1 picks the head's last drug.
    return QStringLiteral(" AND (SELECT count(*) FROM head)=%1 AND ").arg(count) + OrderKey(drugAlias) +
           QStringLiteral(">(SELECT KN, KC, YPNM00 FROM head ORDER BY KN DESC, KC DESC, YPNM00 DESC LIMIT 1)");
}
