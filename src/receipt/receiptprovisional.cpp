/*
 * Takes a provisional note from entered ("0") to waiting for invoices ("3") and on to formal
 * ("2"). Each step needs the caller's open transaction, locks the note's head and checks its type
 * and state before it writes, so two workstations cannot take the same step twice. A wrong state
 * is thrown as StateConflictError, while missing invoices come back as a result. The overloads
 * without a connection use the main one.
 */
#include "receipt/receiptprovisional.h"

#include "foundation/db.h"
#include "foundation/transaction.h"
#include "receipt/receiptconfirm.h"

#include <QSqlQuery>

namespace {

// The head locked first, as every path that changes a note does; a note in another
// state or of another type is refused in the system's words.
void lockProvisionalHead(const QString &number, const QString &expectedState, SqlSession &db)
{
    // The row lock lasts until the caller's transaction ends, so the state read here still holds
    // for the writes that follow.
    QSqlQuery q = db.exec(QStringLiteral("SELECT RKZT00, RKLXBH FROM YK_YPRKD0 WHERE RKDH00=? FOR UPDATE"), {number});
    if (!q.next())
        throw StateConflictError(QStringLiteral("该入库单不存在！"));
    // Type comes before state: a note of another type is refused as such, whatever its state.
    if (q.value(1).toString().trimmed() != ProvisionalReceiptType)
        throw StateConflictError(QStringLiteral("入库单%1不是预入库单.").arg(number));
    const QString state = q.value(0).toString().trimmed();
    if (state == expectedState)
        return;
    if (expectedState == QLatin1String("0"))
        throw StateConflictError(QStringLiteral("入库单%1已确认,不能重复确认.").arg(number));
    // From here the caller expected "3": "0" means not yet confirmed, and another state, such as
    // "2", falls to the last message.
    if (state == QLatin1String("0"))
        throw StateConflictError(QStringLiteral("入库单%1还未确认.").arg(number));
    throw StateConflictError(QStringLiteral("入库单%1已转为正式入库,不能重复确认.").arg(number));
}

} // namespace

void ConfirmProvisionalReceipt(ReceiptConfirmation &c)
{
    ConfirmProvisionalReceipt(c, His());
}

void ConfirmProvisionalReceipt(ReceiptConfirmation &c, SqlSession &db)
{
    RequireTransaction(db);
    lockProvisionalHead(c.RKDH00, QStringLiteral("0"), db);
    // Always waits for its invoices; never the database's temporary-note procedure
    // nor a requisition.
    c.temporary = false;
    c.separateAudit = true;
    c.makeRequisition = false;
    ConfirmReceipt(c, db);
    // Runs after ConfirmReceipt because it copies the confirmation's date and time from the same
    // row.
    db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET JHRQ00=QRRQ00, JHSJ00=QRSJ00 WHERE RKDH00=?"), {c.RKDH00});
}

void SaveProvisionalInvoices(const QString &RKDH00, const QList<ProvisionalInvoiceLine> &lines)
{
    SaveProvisionalInvoices(RKDH00, lines, His());
}

void SaveProvisionalInvoices(const QString &RKDH00, const QList<ProvisionalInvoiceLine> &lines, SqlSession &db)
{
    RequireTransaction(db);
    lockProvisionalHead(RKDH00, QStringLiteral("3"), db);
    // The note number in the condition keeps a batch key of another note from being changed.
    for (const ProvisionalInvoiceLine &l : lines)
        db.exec(QStringLiteral("UPDATE YK_YPRKMX SET FPH000=?, FPRQ00=?, FPDM00=?, FPZLMC=?, FPGJDJ=?, GJJE00=?"
                               " WHERE YPRKPC=? AND RKDH00=?"),
                {l.FPH000, l.FPRQ00, l.FPDM00, l.FPZLMC, l.FPGJDJ, l.GJJE00, l.YPRKPC, RKDH00});
    // The line's purchase price follows its invoice price (the line's trigger); the
    // provisional ledger rows take it over.
    db.exec(QStringLiteral("UPDATE YK_YPMXZ0 Z SET GJDJ00 = M.GJDJ00 FROM YK_YPRKMX M"
                           " WHERE Z.DJH000=? AND Z.RCLXBH='02' AND M.RKDH00=Z.DJH000 AND M.YPRKPC=Z.YPRKPC"),
            {RKDH00});
}

FormalResult MakeReceiptFormal(const QString &RKDH00, bool asFormalType, bool normalLinesOnly)
{
    return MakeReceiptFormal(RKDH00, asFormalType, normalLinesOnly, His());
}

FormalResult MakeReceiptFormal(const QString &RKDH00, bool asFormalType, bool normalLinesOnly, SqlSession &db)
{
    RequireTransaction(db);
    lockProvisionalHead(RKDH00, QStringLiteral("3"), db);
    // A null, empty or blank invoice number counts as missing, and one such line is enough.
    QSqlQuery missing =
        db.exec(QStringLiteral("SELECT 1 FROM YK_YPRKMX WHERE RKDH00=? AND btrim(COALESCE(FPH000,''))=''") +
                    (normalLinesOnly ? QStringLiteral(" AND CXBZ00='Z' LIMIT 1") : QStringLiteral(" LIMIT 1")),
                {RKDH00});
    // Returned before the first write, so the note is still in state "3".
    if (missing.next())
        return FormalResult::InvoicesMissing;
    QSqlQuery head =
        db.exec(asFormalType ? QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='2', RKLXBH='01'"
                                              " WHERE RKDH00=? AND RKZT00='3'")
                             : QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='2' WHERE RKDH00=? AND RKZT00='3'"),
                {RKDH00});
    if (head.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("入库单%1已转为正式入库,不能重复确认.").arg(RKDH00));
    // The ledger rows change type together with the head; otherwise both stay "02" and only the
    // state moves.
    if (asFormalType)
        db.exec(QStringLiteral("UPDATE YK_YPMXZ0 SET RCLXBH='01', RCLXMC='正式入库' WHERE RCLXBH='02' AND DJH000=?"),
                {RKDH00});
    return FormalResult::Done;
}
