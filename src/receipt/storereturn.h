#pragma once
// The return-to-store note (退库单): drugs a pharmacy or another department gives
// back to the store, kept as a receipt note of type "06" whose GHDWNM is the
// returning department. Widget-free: the entry, confirmation and audit screens
// share these statements. No routine commits; the caller's transaction guard
// ends the work, so a failure leaves nothing half written.
#include "foundation/transaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class YkQuery;

inline const QString StoreReturnType = QStringLiteral("06");
inline const QString StoreReturnMissingText = QStringLiteral("该退库单不存在！");

// The head columns the entry screen writes.
struct StoreReturnHead {
    QString number;     // RKDH00
    int store = 0;      // YKBMBH
    int operatorId = 0; // CZYBH0
    int department = 0; // GHDWNM: the returning department
    int returner = -1;  // TKRY00; -1 when nobody is named
};

// The head of an entered return of the store: parameters the store and the number.
QStringList StoreReturnHeadSql();
// The lines of a note ("?" takes the number) with the catalogue remark and the drug code.
QStringList StoreReturnLinesSql();

// A new note (head.number drawn already); entry date and time from the database clock.
void InsertStoreReturnHead(const StoreReturnHead &head, SqlSession &db = His());
// The head of a stored note, locked first; refused once the note is confirmed.
void UpdateStoreReturnHead(const StoreReturnHead &head, SqlSession &db = His());
// Writes the cached line edits (deleted, changed, new), every line given the number.
void ApplyStoreReturnLines(YkQuery &lines, const QString &number, SqlSession &db = His());

// Whether the department keeps a stock of its own (a pharmacy, kind "2" or "3").
bool IsPharmacyKind(const QString &kind);

// One confirmation and the settings that shape it.
struct StoreReturnConfirmation {
    QString number;
    bool separateAudit = false;   // YK_RCKYKSFSH "Y": the note waits in "3"
    bool auditLedgerNow = false;  // YK_RCKYKSFSH exactly "N": the ledger rows are audited too
    bool waitForPharmacy = false; // pharmacy returns wait for the audit once the pharmacy confirmed its side
    int employee = 0;
    QString state; // the state the note ended in
};
// Confirms an entered return: head locked, state and stamps written (the database
// posts store, ledger and the pharmacy's stock), then the state it waits in. A note
// confirmed meanwhile at another workstation throws with the system's words.
void ConfirmStoreReturn(StoreReturnConfirmation &c, SqlSession &db = His());
