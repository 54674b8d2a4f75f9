/*
 * Turns a drug filter into SQL text with bound values, and picks a starting class from a store's
 * name. The text opens with " and ", so it has to follow an existing WHERE condition.
 */
#include "stock/drugfilter.h"

QString DrugFilterConditions(const DrugFilter &filter, QVariantList &params, const QString &prefix, bool withSecondary)
{
    QString sql = QStringLiteral(" and %1LBBH00 like ? and %1YLBH00 like ? and %1JXBH00 like ?").arg(prefix);
    // Bound in placeholder order; an empty code becomes "%", which matches every non-null value.
    params << filter.classCode + QLatin1Char('%') << filter.pharmRoot + QLatin1Char('%')
           << filter.dosageForm + QLatin1Char('%');
    if (withSecondary && !filter.secondary.isEmpty()) {
        sql += QStringLiteral(" and %1CJYLBH like ?").arg(prefix);
        params << filter.secondary + QLatin1Char('%');
    }
    return sql;
}

int DefaultClassIndex(const QString &storeName, int classCount)
{
    int index = 0;
    if (storeName.contains(QStringLiteral("西")))
        index = 0;
    else if (storeName.contains(QStringLiteral("成")))
        index = 1;
    else if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        index = 2;
    // With two classes index 2 becomes 1; with none the result is 0.
    return qBound(0, index, qMax(0, classCount - 1));
}
