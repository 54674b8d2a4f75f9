#pragma once
// The lines of an issue document (YK_YPQLMX) as the entry screens write them, and the
// small pieces of SQL the issue units build their statements from.
#include "foundation/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class YkQuery;

// A blank text is no value at all (the column gets NULL).
QVariant BlankAsNull(const QVariant &v);
// n "?" marks separated by commas.
QString Placeholders(qsizetype n);
// What an audit says of documents that another workstation audited first.
QString AlreadyAuditedText(const QStringList &numbers);

// One batch row of a line as the user chose it: the batch (RKPC00), what it gives
// (PCLYSL), and the purchase price typed where the kind lets it be changed (null: kept).
struct IssueBatchTaken {
    QVariant batch;
    double taken = 0;
    QVariant price;
};

// Writes what each batch row of the line gives into this session's choice rows.
void WriteBatchChoice(qint64 line, const QList<IssueBatchTaken> &batches, qint64 sessionSerial, SqlSession &db);
// The line's issued quantity becomes what its batch rows give, while the document is
// still entered: a document issued meanwhile elsewhere keeps its lines as issued.
void IssueLineFromChoice(const QString &number, qint64 line, qint64 sessionSerial, SqlSession &db);

// Writes the cached line edits of the given columns (the document number first): new lines
// keyed from SQ_YK_YPQLMX_YPQLPC, changed and deleted lines addressed by their old key, a
// changed line also by the document when changedOfDocument. Every line gets the document number.
void ApplyIssueLineUpdates(YkQuery &lines, const QString &number, const QStringList &columns, bool changedOfDocument,
                           SqlSession &db);
