#pragma once
// The store's transfers (调拨单, kinds marked CKDLX0 "Y" in BM_YKCKLX) and losses
// (报损单, kind "06" to the pseudo-department 88888) as their entry screens write
// them: issue documents of YK_YPQLD0 and YK_YPQLMX saved in the entered state "0".
// Widget-free. None of the routines commits: the caller owns the transaction. Every
// change first locks the head and finds it still entered and of its kind, so that a
// document confirmed meanwhile at another workstation is never changed or removed.
#include "foundation/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>

inline const QString LossKind = QStringLiteral("06");
inline const int LossDestination = 88888;
inline const QString TransferMissingText = QStringLiteral("该调拨单不存在！");
inline const QString LossMissingText = QStringLiteral("该报损单不存在！");

struct OutboundIssueKind;
// How the issue routines (outboundissue.h) confirm and audit a transfer and a loss.
const OutboundIssueKind &TransferIssue();
const OutboundIssueKind &LossIssue();

// The transfer kinds: code and name, in the order of the table.
struct OutboundKind {
    QString code;
    QString name;
};
QList<OutboundKind> TransferKinds(SqlSession &db = His());

// The head of an entered transfer of the store with its destination's name; "?" takes
// the number, then the store.
QString TransferHeadSql();
// Whether an entered loss of the store has that number.
bool FindLossHead(const QString &number, int store, SqlSession &db = His());

struct OutboundHead {
    QString number;     // YPQLDH
    int store = 0;      // YKBMBH
    QVariant dept;      // CKQXBH: the receiving store, or 88888 for a loss
    int operatorId = 0; // CZYBH0
    QString kind;       // CKLXBH
};

// A new head (number drawn already), entered, dated by the database clock.
void InsertOutboundHead(const OutboundHead &head, SqlSession &db = His());
// Locks an entered document of the kind family for the rest of the transaction;
// StateConflictError with the refusal when it is gone, confirmed or of another kind.
void LockEnteredTransfer(const QString &number, SqlSession &db = His());
void LockEnteredLoss(const QString &number, SqlSession &db = His());
// Operator, destination and transfer kind of a stored transfer (locked first).
void UpdateTransferHead(const OutboundHead &head, SqlSession &db = His());
// Removes an entered document, lines and head (locked first).
void DeleteTransfer(const QString &number, SqlSession &db = His());
void DeleteLoss(const QString &number, SqlSession &db = His());
