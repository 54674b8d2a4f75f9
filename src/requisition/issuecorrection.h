#pragma once
// The reversal of wrongly issued lines of an issued document of any kind. Widget-free:
// the routine runs inside its caller's open transaction and leaves committing or
// undoing it to the caller. The database writes the reversal document and puts the
// issued batches back.
#include <QString>

class SqlSession;

// What a reversal returns: the reversed document and the reversal document's number.
struct IssueReversal {
    QString reversed;
    QString reversal;
};

// Reverses the lines whose keys the star list names ("101*102*"). A line reversed
// already, a document not issued, a locked store throw DbError with the system's words.
IssueReversal ReverseIssueLines(const QString &number, const QString &starList, int employee, SqlSession &db);

// The print of a reversal document is the print of the reversed document's kind.
enum class IssueNoteKind { Requisition, Loss, SupplierReturn, Transfer };
IssueNoteKind IssueNoteKindOf(const QString &kind);
