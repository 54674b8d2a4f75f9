#pragma once
// The requisition (申领单) as the entry screens write it: head YK_YPQLD0 of kind
// "05", one line of YK_YPQLMX per drug asked for. Widget-free, so that the entry
// screen and the receipt-to-requisition screen run the same statements. None of
// the routines commits: the caller owns the transaction (DbTransaction). Every
// change first locks the head and finds it still entered, so that a document
// another workstation has issued meanwhile is never changed back or removed.
#include "foundation/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class YkQuery;

inline const QString RequisitionNumberKey = QStringLiteral("YKYPQLDH");
inline const QString RequisitionKind = QStringLiteral("05");
inline const QString RequisitionMissingText = QStringLiteral("该申领单不存在！");

// The head columns the entry screen writes.
struct RequisitionHead {
    QString number;     // YPQLDH
    int store = 0;      // YKBMBH
    QVariant dept;      // CKQXBH, the receiving department
    int operatorId = 0; // CZYBH0
    QVariant receiver;  // LYRBH0; null for none
    QString receipt;    // RKDH00, the receipt it was made from; empty for none
    QVariant project;   // XMID00, the trial project of a research requisition; null for none
    QVariant disease;   // GCBZID, its observed disease kind; null for none
};

// The head of an entered requisition of the store; "?" takes the number, then the store.
QString RequisitionHeadSql();
// The line columns the entry screen writes, in statement order (the document number first).
QStringList RequisitionLineColumns();
// Every line of a document with the drug's generic name and catalogue remark; "?" takes the number.
QStringList RequisitionLinesSql();

// Inserts the head of a new requisition (number drawn already); entry date and time from the database clock.
void InsertRequisitionHead(const RequisitionHead &head, SqlSession &db = His());
// Locks an entered requisition's head for the rest of the transaction; StateConflictError with
// the text when it is gone or no longer entered.
void LockEnteredRequisition(const QString &number, const QString &refusal = RequisitionMissingText,
                            SqlSession &db = His());
// Operator, receiver and department of a stored requisition (locked first).
void UpdateRequisitionHead(const RequisitionHead &head, SqlSession &db = His());
// Writes the cached line edits: new lines keyed from SQ_YK_YPQLMX_YPQLPC, changed and deleted
// lines addressed by their old key. Every line gets the document number.
void ApplyRequisitionLineUpdates(YkQuery &lines, const QString &number, SqlSession &db = His());
// Deletes an entered requisition, lines and head (locked first).
void DeleteRequisition(const QString &number, const QString &refusal = RequisitionMissingText, SqlSession &db = His());
