#pragma once
// The audit of issued documents of YK_YPQLD0 (requisitions, transfers, losses and
// supplier returns): which heads may be audited, and the stamp that marks them.
#include <QString>
#include <QStringList>

class SqlSession;

// The audit's date "YYYYMMDD" and time "HH:MM:SS", from the workstation clock.
struct IssueAuditStamp {
    QString date;
    QString time;
};
IssueAuditStamp WorkstationIssueAuditStamp();

// Marks the heads audited, each only from issued and not yet audited (the database's
// YK_ISSUE_AWAITS_AUDIT), so that a second workstation finds nothing left. Returns the
// documents that no longer await the audit (audited meanwhile elsewhere), which are
// skipped; throws StateConflictError naming them when none is left to audit.
QStringList AuditIssuedHeads(const QStringList &numbers, int auditor, const IssueAuditStamp &stamp, SqlSession &db);
