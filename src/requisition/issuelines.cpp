/*
 * Writes the line edits of an issue document to YK_YPQLMX and carries the user's batch choice from
 * the session's temporary rows into a line. WriteBatchChoice has to run before
 * IssueLineFromChoice, which sums what it wrote. The small helpers build statement and message
 * text. Committing is left to the caller.
 */
#include "requisition/issuelines.h"

#include "foundation/transaction.h"
#include "foundation/ykquery.h"

QVariant BlankAsNull(const QVariant &v)
{
    // Only text is tested for blankness; a number 0 stays 0.
    if (v.isNull())
        return QVariant();
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    return v;
}

QString Placeholders(qsizetype n)
{
    // 3 gives "?,?,?". 0 gives an empty string, and IN () is not valid SQL, so AuditIssuedHeads
    // returns early on an empty list.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QString AlreadyAuditedText(const QStringList &numbers)
{
    return QStringLiteral("出库单%1已审核,不能重复审核.").arg(numbers.join(QLatin1Char(',')));
}

void ApplyIssueLineUpdates(YkQuery &lines, const QString &number, const QStringList &columns, bool changedOfDocument,
                           SqlSession &db)
{
    RequireTransaction(db);
    const QString doc = number.trimmed();
    const int keyField = lines.FieldIndex(QStringLiteral("YPQLPC"));
    // A deleted row without a key has nothing in the table to address, so it is passed over.
    for (const QVariantList &old : lines.DeletedRows()) {
        const QVariant key = old.value(keyField);
        if (!key.isNull())
            db.exec(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLPC=? AND YPQLDH=?"), {key, doc});
    }
    // YPQLDH and QLSL00 give "YPQLDH=?,QLSL00=?". The names become part of the SQL, so they must
    // be fixed column names.
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral("=?");
    const QString update =
        QStringLiteral("UPDATE YK_YPQLMX SET ") + sets.join(QLatin1Char(',')) +
        (changedOfDocument ? QStringLiteral(" WHERE YPQLPC=? AND YPQLDH=?") : QStringLiteral(" WHERE YPQLPC=?"));
    const QString insert = QStringLiteral("INSERT INTO YK_YPQLMX (YPQLPC,") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(") VALUES (nextval('SQ_YK_YPQLMX_YPQLPC'),") + Placeholders(columns.size()) +
                           QStringLiteral(")");
    // The values follow the order of columns, which both statements rely on for their marks.
    auto values = [&](int row) {
        QVariantList v;
        for (const QString &c : columns)
            v << BlankAsNull(lines.Value(row, c));
        return v;
    };
    for (int row = 0; row < lines.RecordCount(); ++row) {
        // The number goes in before values() reads the row, so a new line is inserted with its
        // document.
        if (lines.Value(row, QStringLiteral("YPQLDH")).toString() != doc)
            lines.SetValue(row, QStringLiteral("YPQLDH"), doc);
        switch (lines.State(row)) {
        case YkQuery::Inserted:
            db.exec(insert, values(row));
            break;
        case YkQuery::Modified: {
            QVariantList v = values(row);
            // The key, and then the document where it is asked for, follow the column values
            // because WHERE comes after SET.
            v << lines.Value(row, keyField);
            if (changedOfDocument)
                v << doc;
            db.exec(update, v);
            break;
        }
        case YkQuery::Unchanged:
            break;
        }
    }
}

void WriteBatchChoice(qint64 line, const QList<IssueBatchTaken> &batches, qint64 sessionSerial, SqlSession &db)
{
    // SYSPID confines the update to this session's rows. With a null price the statement leaves
    // GJDJ00 out, so the stored price is kept.
    for (const IssueBatchTaken &b : batches) {
        if (b.price.isNull())
            db.exec(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCLYSL = ? WHERE YPQLPC = ? AND RKPC00 = ?"
                                   " AND SYSPID = ?"),
                    {b.taken, line, b.batch, sessionSerial});
        else
            db.exec(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCLYSL = ?, GJDJ00 = ?"
                                   " WHERE YPQLPC = ? AND RKPC00 = ? AND SYSPID = ?"),
                    {b.taken, b.price, line, b.batch, sessionSerial});
    }
}

void IssueLineFromChoice(const QString &number, qint64 line, qint64 sessionSerial, SqlSession &db)
{
    // Batches giving 2 and 3 make SFSL00 5, and no choice rows make it 0, not NULL. If the head's
    // QLZT00 is no longer '0', no row is changed and no error is raised.
    db.exec(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = (SELECT COALESCE(SUM(PCLYSL), 0) FROM YK_YPQLMX_TEMP"
                           " WHERE SYSPID = ? AND YPQLPC = ?) WHERE YPQLPC = ? AND YPQLDH = ?"
                           " AND EXISTS (SELECT 1 FROM YK_YPQLD0 H WHERE H.YPQLDH = ? AND H.QLZT00 = '0')"),
            {sessionSerial, line, line, number, number});
}
