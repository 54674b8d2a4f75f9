#pragma once
// The issue of research requisitions: the research pharmacy's requisitions of
// numbered trial-drug packages, issued from the research store. Widget-free; every
// routine that writes runs inside its caller's open transaction and leaves
// committing or undoing it to the caller. The batch choice keeps each line to the
// batch of its own medication number, and the issue refuses a package another
// workstation has issued meanwhile, naming the number (both in the database).
#include "requisition/requisitionissue.h"
#include "requisition/researchpharmacy.h"

#include <QString>

class SqlSession;

// Builds this session's batch choice for every line of an entered research
// requisition, replacing the session's earlier choice of it; one statement, which may
// open the caller's transaction (DbTransaction's OpenedByFirstWrite).
void ChooseResearchBatches(qint64 sessionSerial, int store, const QString &number, SqlSession &db);

// Issues an entered research requisition from this session's batch choice and audits
// it at once (head and issue ledger rows, with the workstation's date and time), in the
// caller's transaction or in the one its first statement opens (DbTransaction's
// OpenedByFirstWrite).
// A requisition issued or sent back meanwhile, a package issued meanwhile, a
// shortage or a locked store throws DbError with the system's words.
void IssueResearchRequisition(const QString &number, qint64 sessionSerial, int employee,
                              const RequisitionAuditStamp &stamp, SqlSession &db);
