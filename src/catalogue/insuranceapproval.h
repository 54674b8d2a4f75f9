#pragma once
// The writes of a patient's insurance catalogue approval (YK_YBMLSP): added, changed
// while still valid, voided. Widget-free; inside the caller's transaction. A record
// is valid while its void date is the open end "20991231"; a change or a void finds
// it still valid or throws StateConflictError, so that a record voided meanwhile at
// another workstation keeps its voider.
#include <QString>
#include <QVariant>

class SqlSession;
struct Tbrxx;

// The period an approval covers, dates "YYYYMMDD" and times "HH:MM:SS", and what was decided.
struct ApprovalTerms {
    QString start, startTime, end, endTime;
    QString result; // SPJG00: "1" approved, "0" refused
    int dept = 0;   // SPBM00
    int approver = 0;
};

void AddApproval(const Tbrxx &patient, const ApprovalTerms &terms, SqlSession &db);
void ChangeApproval(const QVariant &serial, const ApprovalTerms &terms, SqlSession &db);
void VoidApproval(const QVariant &serial, int voider, SqlSession &db);
