#include "foundation/columnlimits.h"

#include "foundation/db.h"
#include "foundation/ykquery.h"

#include <QHash>
#include <QMutex>

ColumnLimit FieldColumnLimit(FieldKind kind, int size, int precision)
{
    ColumnLimit limit;
    if (kind == FieldKind::String && size > 0) {
        limit.kind = ColumnLimit::Text;
        limit.length = size;
    } else if ((kind == FieldKind::Float || kind == FieldKind::Currency) && size > 0 && precision >= 0 &&
               precision <= size) {
        limit.kind = ColumnLimit::Number;
        limit.length = size;
        limit.decimals = precision;
    }
    return limit;
}

namespace {

// The type modifier of a text type holds its length plus the four bytes of a header;
// that of a numeric its precision in the high half and its scale in the low half.
constexpr int HeaderBytes = 4;

ColumnLimit limitOfType(const QString &type, int modifier)
{
    ColumnLimit limit;
    if (modifier < HeaderBytes)
        return limit;
    if (type == QLatin1String("character varying") || type == QLatin1String("character")) {
        limit.kind = ColumnLimit::Text;
        limit.length = modifier - HeaderBytes;
    } else if (type == QLatin1String("numeric")) {
        limit.kind = ColumnLimit::Number;
        limit.length = ((modifier - HeaderBytes) >> 16) & 0xFFFF;
        limit.decimals = (modifier - HeaderBytes) & 0xFFFF;
    }
    return limit;
}

} // namespace

ColumnLimit TableColumnLimit(const QString &table, const QString &column)
{
    static QMutex lock;
    static QHash<QString, ColumnLimit> known;
    const QString key = table.toLower() + QLatin1Char('.') + column.toLower();
    {
        const QMutexLocker locked(&lock);
        const auto it = known.constFind(key);
        if (it != known.cend())
            return *it;
    }
    ColumnLimit limit;
    try {
        // A column of a domain takes the domain's base type and modifier.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT format_type(CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END, NULL),"
                           " CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END"
                           " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                           " WHERE a.attrelid = to_regclass(?) AND a.attname = ? AND NOT a.attisdropped"),
            {table.toLower(), column.toLower()});
        if (q.next())
            limit = limitOfType(q.value(0).toString(), q.value(1).toInt());
    } catch (const DbError &) {
        // Without the catalogue the edit keeps no limit of its own; the database still refuses.
        return limit;
    }
    const QMutexLocker locked(&lock);
    known.insert(key, limit);
    return limit;
}
