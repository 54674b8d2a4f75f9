/*
 * Turns the pending edits of a dictionary grid into DELETE, INSERT and UPDATE statements for one
 * table. Rows are found by the key values read at load time, kept in prefixed columns, so a key
 * can itself be edited. Deletes and key changes first count the drugs pointing at the old key and
 * stop the save if there are some. Keys drawn by the database for new rows go back to the caller
 * with their row numbers.
 */
#include "catalogue/dictionaryrows.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

namespace {

const QString StoredKeyPrefix = QStringLiteral("OLD_");

// Three columns give "?,?,?"; zero gives an empty string.
QString dictionaryMarks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// Keys A and B give "A=? AND B=?", so values must be bound in the order of the key list.
QString dictionaryKeyCondition(const QStringList &keys)
{
    QStringList parts;
    for (const QString &k : keys)
        parts << k + QStringLiteral("=?");
    return parts.join(QStringLiteral(" AND "));
}

// The code as it was read: a key's stored value when the code is a key.
QVariant storedCode(const YkQuery &rows, const QVariantList &values, const DictionaryTable &t)
{
    // Without a stored copy the code is not a key, and the plain column serves.
    int f = rows.FieldIndex(StoredKeyPrefix + t.codeField);
    if (f < 0)
        f = rows.FieldIndex(t.codeField);
    return f < 0 ? QVariant() : values.value(f);
}

// A code that drugs still use cannot go, nor change under them: they would point at
// nothing, and every later change of their class would be refused.
void refuseWhileUsed(const QVariantList &storedKeys, const QString &code, const DictionaryTable &t, bool deleting,
                     SqlSession &db)
{
    if (t.usedBy.table.isEmpty())
        return;
    // The stored keys are bound by position, so the using table's columns must follow the key
    // order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(*) FROM ") + t.usedBy.table + QStringLiteral(" WHERE ") +
                              dictionaryKeyCondition(t.usedBy.columns),
                          storedKeys);
    const qlonglong used = q.next() ? q.value(0).toLongLong() : 0;
    if (used == 0)
        return;
    throw StateConflictError(QStringLiteral("编码\"") + code.trimmed() + QStringLiteral("\"已有") +
                             QString::number(used) + QStringLiteral("种药品使用,不能") +
                             (deleting ? QStringLiteral("删除!") : QStringLiteral("修改编码!")));
}

QVariantList storedKeysOf(const YkQuery &rows, const QVariantList &values, const QStringList &keys)
{
    QVariantList params;
    for (const QString &k : keys)
        params << values.value(rows.FieldIndex(StoredKeyPrefix + k));
    return params;
}

// Both sides are trimmed, so padding blanks alone do not count as a new key and do not start the
// usage check.
bool keysChanged(const YkQuery &rows, int row, const QStringList &keys)
{
    for (const QString &k : keys)
        if (rows.Value(row, k).toString().trimmed() != rows.Value(row, StoredKeyPrefix + k).toString().trimmed())
            return true;
    return false;
}

} // namespace

GeneratedKeys SaveDictionaryEdits(const YkQuery &rows, const DictionaryTable &t, SqlSession &db)
{
    RequireTransaction(db);
    QStringList columns = t.written;
    // With no explicit list, calculated fields and the stored key copies are left out; the copies
    // serve only to find the row.
    if (columns.isEmpty())
        for (int f = 0; f < rows.FieldCount(); ++f)
            if (!rows.Field(f).calculated && !rows.Field(f).name.startsWith(StoredKeyPrefix, Qt::CaseInsensitive))
                columns << rows.Field(f).name.toUpper();
    // Deletes run before the row loop, so a code removed here can be entered again as a new row in
    // the same save.
    for (const QVariantList &old : rows.DeletedRows()) {
        const QVariantList params = storedKeysOf(rows, old, t.keys);
        refuseWhileUsed(params, storedCode(rows, old, t).toString(), t, true, db);
        db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + dictionaryKeyCondition(t.keys),
                params);
    }
    GeneratedKeys generated;
    // Only the first key can be generated; further keys of a new row come from the grid.
    const QString generatedKey = t.keyExpression.isEmpty() ? QString() : t.keys.value(0);
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const YkQuery::RowState state = rows.State(row);
        if (state == YkQuery::Unchanged)
            continue;
        QVariantList params;
        if (state == YkQuery::Inserted) {
            QStringList cols;
            // The generated key is skipped here and appended after the loop with its SQL
            // expression, which takes no placeholder.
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
            sql += QLatin1Char(')');
            // The key the database gave is what a correction in the same session looks for.
            if (!generatedKey.isEmpty())
                sql += QStringLiteral(" RETURNING ") + generatedKey;
            QSqlQuery q = db.exec(sql, params);
            if (!generatedKey.isEmpty() && q.next())
                generated << qMakePair(row, q.value(0));
            continue;
        }
        const QVariantList stored = storedKeysOf(rows, rows.RowValues(row), t.keys);
        if (keysChanged(rows, row, t.keys))
            refuseWhileUsed(stored, storedCode(rows, rows.RowValues(row), t).toString(), t, false, db);
        QStringList sets;
        for (const QString &c : columns) {
            sets << c + QStringLiteral("=?");
            params << rows.Value(row, c);
        }
        // The stored keys go last because WHERE follows SET. Changing key A from 1 to 2 with
        // column B binds 2, B's value, then 1.
        params << stored;
        QSqlQuery q =
            db.exec(QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE ") + dictionaryKeyCondition(t.keys),
                    params);
        // No match means the row was deleted or its key changed since it was read; throwing leaves
        // the caller's transaction uncommitted.
        if (q.numRowsAffected() != 1)
            throw StateConflictError(QStringLiteral("编码\"") +
                                     storedCode(rows, rows.RowValues(row), t).toString().trimmed() +
                                     QStringLiteral("\"已被其他操作员修改或删除,请刷新后重新修改!"));
    }
    return generated;
}
