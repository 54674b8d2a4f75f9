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

// Writes the cached line edits of the given columns (the document number first): new lines
// keyed from SQ_YK_YPQLMX_YPQLPC, changed and deleted lines addressed by their old key, a
// changed line also by the document when changedOfDocument. Every line gets the document number.
void ApplyIssueLineUpdates(YkQuery &lines, const QString &number, const QStringList &columns, bool changedOfDocument,
                           SqlSession &db);
