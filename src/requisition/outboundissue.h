#pragma once
// The writes of confirming and auditing transfers, losses and supplier returns, shared
// by their screens. Widget-free: every routine runs inside its caller's open
// transaction and leaves committing or undoing it to the caller, which also reports
// failures. The batch choice and the posting of stock and ledger belong to the
// database; these routines call its procedures and guard the documents' state.
#include "requisition/issueaudit.h"
#include "requisition/issuelines.h"

#include <QString>
#include <QStringList>

class SqlSession;

// What these routines read of a kind of document taken out of the store besides
// requisitions. Each kind's data unit gives its own (TransferIssue and LossIssue in
// outbounddocument.h, SupplierReturnIssue in supplierreturn.h); a new kind is one more.
struct OutboundIssueKind {
    QString choiceKind;          // the kind its batch choice rows are kept under ("05", losses "06")
    QString postingCode;         // the kind SP_YK_CKDQR posts it as ("DB", "BS", "TH")
    QString missingText;         // "该调拨单不存在！"
    bool auditsEveryRow = false; // the audit stamps every issue row of its own (see AuditOutbound)
};

// Builds this session's batch choice for every line of an entered document,
// replacing the session's earlier choice of it.
void ChooseOutboundBatches(const OutboundIssueKind &kind, qint64 sessionSerial, int store, const QString &number,
                           SqlSession &db);
// The user's choice of one line's batches: each row's quantity (and price where typed)
// goes into the session's choice; once chosen, the line issues what they give.
void ApplyOutboundBatchChoice(const QString &number, qint64 line, const QList<IssueBatchTaken> &batches, bool chosen,
                              qint64 sessionSerial, SqlSession &db);
// Removes the session's batch choice rows of the kind (the screen closes).
void DropOutboundChoice(const OutboundIssueKind &kind, qint64 sessionSerial, SqlSession &db);

// Issues an entered document of the kind from this session's batch choice: the head
// locked first, then the database reads the store lock and posts it. A document
// issued meanwhile at another workstation throws StateConflictError; a shortage, a
// locked store or a refused choice throws DbError with the system's words. Nothing is
// kept once the caller rolls back.
void ConfirmOutbound(const OutboundIssueKind &kind, const QString &number, qint64 sessionSerial, int employee,
                     SqlSession &db);

// The audit's date "YYYYMMDD" and time "HH:MM:SS", from the workstation clock.
using OutboundAuditStamp = IssueAuditStamp;
OutboundAuditStamp WorkstationOutboundStamp();

// Marks issued documents of the kind and their issue ledger rows audited. Transfers
// and returns leave ledger rows with the counterpart "77777" and rows audited before
// as they are; a kind that audits every row (a loss) stamps every issue row of its own. Only the documents' own rows
// are stamped, never those of another document that shares the number. Documents that
// no longer await the audit are skipped and returned; when none is left to audit,
// throws StateConflictError naming them.
QStringList AuditOutbound(const OutboundIssueKind &kind, const QStringList &numbers, int auditor,
                          const OutboundAuditStamp &stamp, SqlSession &db);
