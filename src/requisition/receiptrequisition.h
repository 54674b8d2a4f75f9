#pragma once
// A whole audited receipt issued on to one pharmacy as one requisition: the
// requisition's lines are the receipt's lines, each bound to its received batch,
// and the receipt is marked (CKZT00 "1") so that it is offered no more until the
// requisition is deleted. Widget-free; none of the writers commits (the caller's
// DbTransaction does).
#include "foundation/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>

inline const QString PartlyIssuedText = QStringLiteral("对不起,该单据中的药品,已经部分出库,不能整单出库!");
inline const QString RequisitionIssuedText = QStringLiteral("对不起,单据已经确认出库,不能删除!");
inline const QString ReceiptTakenText = QStringLiteral("对不起,没有选中入库单!");

// Audited receipts of the store within the audit dates that can still be issued whole;
// "?" takes the first and last date ("YYYYMMDD") and the store.
QStringList OfferedReceiptsSql();
// Entered requisitions made from the store's receipts audited within the dates; "?" as above.
QStringList ReceiptRequisitionsSql();
// A receipt's lines as the requisition would carry them (FLAG00 "1"); "?" takes the receipt.
QStringList ReceiptLinesAsRequisitionSql();
// A requisition's lines (FLAG00 "0"); "?" takes the requisition.
QStringList RequisitionLinesShownSql();

// Names of the receipt's drugs the pharmacy has never stocked, in line order.
QStringList DrugsMissingInPharmacy(const QString &receipt, const QVariant &pharmacy, SqlSession &db = His());
// Whether some batch of the receipt no longer holds all it received.
bool ReceiptPartlyIssued(const QString &receipt, SqlSession &db = His());

struct ReceiptRequisition {
    QString receipt;
    int store = 0;
    QVariant pharmacy;
    QVariant receiver; // null for none
    int operatorId = 0;
};
// Writes the requisition of a receipt and marks the receipt; returns the new number.
// StateConflictError when the receipt is taken already or partly issued.
QString CreateRequisitionFromReceipt(const ReceiptRequisition &r, SqlSession &db = His());
// The pharmacy and receiver of an entered requisition; an empty receiver becomes 0.
void ChangeReceiptRequisition(const QString &number, const QVariant &pharmacy, const QVariant &receiver,
                              SqlSession &db = His());
// Deletes an entered requisition and offers its receipt again.
void DeleteReceiptRequisition(const QString &number, SqlSession &db = His());
