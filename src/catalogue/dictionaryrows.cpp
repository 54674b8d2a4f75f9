#include "catalogue/dictionaryrows.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

namespace {

const QString StoredKeyPrefix = QStringLiteral("OLD_");

QString dictionaryMarks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

QString dictionaryKeyCondition(const QStringList &keys)
{
    QStringList parts;
    for (const QString &k : keys)
        parts << k + QStringLiteral("=?");
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

void SaveDictionaryEdits(const YkQuery &rows, const DictionaryTable &t, SqlSession &db)
{
    RequireTransaction(db);
    QStringList columns = t.written;
    if (columns.isEmpty())
        for (int f = 0; f < rows.FieldCount(); ++f)
            if (!rows.Field(f).calculated && !rows.Field(f).name.startsWith(StoredKeyPrefix, Qt::CaseInsensitive))
                columns << rows.Field(f).name.toUpper();
    for (const QVariantList &old : rows.DeletedRows()) {
        QVariantList params;
        for (const QString &k : t.keys)
            params << old.value(rows.FieldIndex(StoredKeyPrefix + k));
        db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + dictionaryKeyCondition(t.keys),
                params);
    }
    const QString generatedKey = t.keyExpression.isEmpty() ? QString() : t.keys.value(0);
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const YkQuery::RowState state = rows.State(row);
        if (state == YkQuery::Unchanged)
            continue;
        QVariantList params;
        if (state == YkQuery::Inserted) {
            QStringList cols;
            for (const QString &c : columns)
                if (c.compare(generatedKey, Qt::CaseInsensitive) != 0) {
                    cols << c;
                    params << rows.Value(row, c);
                }
            QString sql = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") + cols.join(QLatin1Char(','));
            if (!generatedKey.isEmpty())
                sql += QLatin1Char(',') + generatedKey;
            sql += QStringLiteral(") VALUES (") + dictionaryMarks(cols.size());
            if (!generatedKey.isEmpty())
                sql += QLatin1Char(',') + t.keyExpression;
            db.exec(sql + QLatin1Char(')'), params);
            continue;
        }
        QStringList sets;
        for (const QString &c : columns) {
            sets << c + QStringLiteral("=?");
            params << rows.Value(row, c);
        }
        for (const QString &k : t.keys)
            params << rows.Value(row, StoredKeyPrefix + k);
        db.exec(QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                    QStringLiteral(" WHERE ") + dictionaryKeyCondition(t.keys),
                params);
    }
}
