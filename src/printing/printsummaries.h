#pragma once
// The finance office's summaries of several documents, drawn on the printer canvas:
// the receipt summary (入库单汇总表, a request to pay the supplier) and the payment
// notice (付款通知书), each with its totals in figures and in capital figures.
#include <QString>
#include <QStringList>

// The numbers of a list as the grids give it ("'R1','R2'"), without their quotes.
QStringList NumbersOfQuotedList(const QString &quotedList);

// Sums the quoted receipt numbers into the receipt summary. An empty list is refused
// with the system's words and prints nothing.
void PrintReceiptSummary(const QString &RKDH00List);

// Sums the quoted supplier-return numbers into the return summary (退货单汇总表, a
// request to deduct). An empty list is refused with the system's words.
void PrintReturnSummary(const QString &YPQLDHList);

// The payment notice for one supplier: the receipts (quoted list and plain list) less
// the supplier returns chosen with them. The caller refuses an empty choice.
void PrintPaymentNotice(const QString &ReceiptList, const QString &ReturnList, const QString &ClassName,
                        const QString &SettlementKind, const QString &SupplierId, const QString &ReceiptNos,
                        const QString &ReturnNos);

// The five number lines of the payment notice: receipts 1-10 on the first line, then
// 14 a line; the returns as one piece on the line after the last receipt (after ";" on
// the fifth line when the receipts reach it).
QStringList PaymentNoticeNumberLines(const QString &ReceiptNos, const QString &ReturnNos);
// The invoice numbers of the notice's template in five lines (1-10, 11-21, 22-32, 33-43,
// from 44), each number followed by the "," of the joined list.
QStringList PaymentNoticeInvoiceLines(const QStringList &invoices);
