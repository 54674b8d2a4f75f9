#pragma once
// The return to a supplier (退货单) as its entry and confirmation screens write it:
// head YK_YPQLD0 of kind "09" whose destination is the supplier, one line of
// YK_YPQLMX per returned drug (batch first: per returned batch) with the supplier's
// invoice data. Widget-free. None of the routines commits: the caller owns the
// transaction (DbTransaction). Every change first locks the head and finds it still
// an entered return, so that a document confirmed meanwhile at another workstation,
// or one of another kind, is never changed or removed.
#include "foundation/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class YkQuery;

inline const QString SupplierReturnKind = QStringLiteral("09");
inline const QString SupplierReturnMissingText = QStringLiteral("该退货单不存在！");

struct OutboundIssueKind;
// How the issue routines (outboundissue.h) confirm and audit a return.
const OutboundIssueKind &SupplierReturnIssue();
// The store box's entry for a return kept apart from the store's own documents.
inline const QString TemporaryStoreValue = QStringLiteral("99999");
inline const QString TemporaryReturnRemark = QStringLiteral("临时入库单");

// The head columns the entry screen writes.
struct SupplierReturnHead {
    QString number;      // YPQLDH
    int store = 0;       // YKBMBH
    QVariant supplier;   // CKQXBH, the supplier's GHDWNM
    int operatorId = 0;  // CZYBH0
    double discount = 0; // ZKJE00
    QString remark;      // BZ0000; empty for none
};

// The head of an entered return: "?" takes the number, then the store, or with
// userStores the employee whose drug stores it may belong to.
QString SupplierReturnHeadSql(bool userStores);
// Every line of a document with the drug's code, the batch's manufacturer and the
// catalogue remark; "?" takes the number.
QStringList SupplierReturnLinesSql();

void InsertSupplierReturnHead(const SupplierReturnHead &head, SqlSession &db = His());
// Locks an entered return's head for the rest of the transaction; StateConflictError
// with the missing text when it is gone, confirmed or of another kind.
void LockEnteredSupplierReturn(const QString &number, SqlSession &db = His());
// Operator, supplier and discount of a stored return (locked first).
void UpdateSupplierReturnHead(const SupplierReturnHead &head, SqlSession &db = His());
// Writes the cached line edits: new lines keyed from SQ_YK_YPQLMX_YPQLPC, changed and
// deleted lines addressed by their old key. Every line gets the document number.
void ApplySupplierReturnLineUpdates(YkQuery &lines, const QString &number, SqlSession &db = His());
// Deletes an entered return, lines and head (locked first).
void DeleteSupplierReturn(const QString &number, SqlSession &db = His());

// What is left of a batch of one of the stores in the line's
// unit after taking the quantity from it; none when the batch is not one of theirs.
std::optional<double> BatchStockLeft(const QVariant &batch, double factor, double quantity, const QList<int> &stores);

// Confirms an entered return from its lines' batches: the head locked first, then the
// database posts it (SP_YK_YPTHQR). A return confirmed meanwhile elsewhere throws
// StateConflictError; a shortage or a price change running throws DbError with the
// system's words. Nothing is kept once the caller rolls back.
void ConfirmSupplierReturn(const QString &number, int employee, SqlSession &db = His());

// The price change sheet the confirmation wrote for a return whose lines carried
// other prices than their batches; empty when the prices agreed or there is none.
QString ReturnPriceChangeSheet(const QString &number);

// The price change note of the document printing, installed by the printing side
// when it has it; until then the sheet of a return prints nothing.
struct SupplierReturnRoutes {
    // (sheet number, affected department number, department name, flag).
    std::function<void(const QString &sheet, const QString &dept, const QString &deptName, int flag)> PrintPriceChange;
};
SupplierReturnRoutes &SupplierReturnScreenRoutes();
