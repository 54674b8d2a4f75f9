/*
 * Checks the stock limits entered per drug and writes the edited rows back to YK_YPKCXX.
 * CheckLimitRows stops at the first bad row, so its index, field and message describe the same
 * failure. WriteLimitRows repeats none of these checks, so they have to run before it.
 * LimitCondition stands apart and only returns SQL text.
 */
#include "stock/stocklimits.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>

namespace {

bool isEmpty(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

LimitField CheckLimitRow(const QVariant &upper, const QVariant &lower, QString &message)
{
    if (isEmpty(upper)) {
        message = QStringLiteral("不能为空!");
        return LimitField::Upper;
    }
    if (isEmpty(lower)) {
        message = QStringLiteral("库存下限不能为空!");
        return LimitField::Lower;
    }
    const double up = upper.toDouble();
    const double low = lower.toDouble();
    if (up < low) {
        message = QStringLiteral("库存下限不能大于库存上限!");
        return LimitField::Lower;
    }
    if (low > 999999999.0 || low < -999999999.0) {
        message = QStringLiteral("库存下限超过有效范围[-999999999..999999999]!");
        return LimitField::Lower;
    }
    // Only the lower limit may be negative: an upper limit of -5 with a lower one of -10 passes
    // the order test and stops here.
    if (up > 999999999.0 || up < 0) {
        message = QStringLiteral("库存上限超过有效范围[0..999999999]!");
        return LimitField::Upper;
    }
    message.clear();
    return LimitField::None;
}

// A query without rows returns -1 and leaves field and message as the caller had them.
int CheckLimitRows(const YkQuery &query, LimitField &field, QString &message)
{
    for (int row = 0; row < query.RecordCount(); ++row) {
        field = CheckLimitRow(query.Value(row, QStringLiteral("KCSX00")), query.Value(row, QStringLiteral("KCXX00")),
                              message);
        if (field != LimitField::None)
            return row;
    }
    return -1;
}

void WriteLimitRows(YkQuery &query)
{
    SqlSession &db = His();
    RequireTransaction(db);
    for (int row = 0; row < query.RecordCount(); ++row) {
        if (query.State(row) != YkQuery::Modified)
            continue;
        auto v = [&](const char *f) { return query.Value(row, QLatin1String(f)); };
        // The values follow the ? marks: seven new values, then the two keys.
        db.exec(QStringLiteral("UPDATE YK_YPKCXX SET PDXH00=?, KCSX00=?, ZTBZ00=?, KCXX00=?, BZ0000=?,"
                               " CGBZ00=?, MRCGSL=? WHERE YKBMBH=? AND YPNM00=?"),
                {v("PDXH00"), v("KCSX00"), v("ZTBZ00"), v("KCXX00"), v("BZ0000"), v("CGBZ00"), v("MRCGSL"), v("YKBMBH"),
                 v("YPNM00")});
    }
}

// The text starts with "and", so it needs a WHERE clause before it. Values other than "1", "2" and
// "3" add no condition.
QString LimitCondition(const QString &value)
{
    if (value == QLatin1String("1"))
        return QStringLiteral(" and KCSL00>KCSX00");
    if (value == QLatin1String("2"))
        return QStringLiteral(" and KCSL00<=KCSX00 and KCSL00/NULLIF(K2J000,0)>=KCXX00");
    if (value == QLatin1String("3"))
        return QStringLiteral(" and KCSL00<=KCXX00");
    return QString();
}
