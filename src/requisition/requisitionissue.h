#pragma once
// The writes of confirming, sending back and auditing requisitions, shared by the
// screens that do them. Widget-free: every routine runs inside its caller's open
// transaction and leaves committing or undoing it to the caller, which also
// reports failures. The batch choice and the posting of stock and ledger belong to
// the database; these routines call its procedures and guard the document's state.
#include "requisition/issueaudit.h"
#include "requisition/issuelines.h"
#include "requisition/requisitiondocument.h"

#include <QString>
#include <QStringList>
#include <functional>

class SqlSession;

// Builds this session's batch choice for every line of an entered document,
// replacing the session's earlier choice of it.
void ChooseRequisitionBatches(qint64 sessionSerial, int store, const QString &number, SqlSession &db);
// Spreads one line's new issued quantity over the store's batches again.
void SpreadRequisitionLine(qint64 sessionSerial, int store, const QString &number, int drug, double quantity,
                           qint64 line, SqlSession &db);
// The user's choice of one line's batches and the issued quantities typed on the others
// (null: emptied). Once chosen, the line issues what its batch rows give; every write
// to a line waits for the document to be still entered.
struct RequisitionLineTyped {
    qint64 line = 0;
    QVariant quantity;
};
void ApplyRequisitionBatchChoice(const QString &number, qint64 line, const QList<IssueBatchTaken> &batches, bool chosen,
                                 const QList<RequisitionLineTyped> &typed, qint64 sessionSerial, SqlSession &db);
// Removes the session's batch choice of requisitions (the screen closes).
void DropRequisitionChoice(qint64 sessionSerial, SqlSession &db);

// Issues an entered requisition from this session's batch choice: the head locked
// first, the receiver who signed for it written (none when 0), the store lock read,
// then the database posts it. A requisition issued or
// sent back meanwhile at another workstation throws StateConflictError; a shortage
// or a locked store throws DbError with the system's words. Nothing is kept once
// the caller rolls back.
void ConfirmRequisition(const QString &number, qint64 sessionSerial, int employee, SqlSession &db, int receiver = 0);

// Sends an entered requisition back (state "3"); only from "entered". The batch
// choices made for it at every workstation go with it.
void SendBackRequisition(const QString &number, SqlSession &db);

// The audit's date "YYYYMMDD" and time "HH:MM:SS", from the workstation clock.
using RequisitionAuditStamp = IssueAuditStamp;
RequisitionAuditStamp WorkstationRequisitionStamp();

// Marks issued requisitions and their issue ledger rows audited (rows whose
// counterpart is "77777" excepted). Documents that no longer await the audit (audited
// meanwhile at another workstation) are skipped and returned; when none is left to
// audit, throws StateConflictError naming them.
QStringList AuditRequisitions(const QStringList &numbers, int auditor, const RequisitionAuditStamp &stamp,
                              SqlSession &db);

// The issue note prints of the document printing, installed by the printing side
// when it has them; until then a confirmed requisition prints nothing.
struct RequisitionRoutes {
    // The requisition issue note (number, flag).
    std::function<void(const QString &number, int flag)> PrintRequisitionIssue;
    // The issue note (number, flag, template slot).
    std::function<void(const QString &number, int flag, int slot)> PrintIssueNote;
};
RequisitionRoutes &RequisitionScreenRoutes();
