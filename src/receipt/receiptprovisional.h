#pragma once
// The writes of provisional receipt notes (type "02", taken in before their
// invoices): confirming one to wait for its invoices, saving the invoices, and
// making it formal for the audit. Widget-free: every routine runs inside the
// caller's transaction and leaves committing or undoing it to the caller.
#include <QList>
#include <QString>
#include <QVariant>

class SqlSession;
struct ReceiptConfirmation;

inline const QString ProvisionalReceiptType = QStringLiteral("02");

// Confirms an entered provisional note: it is posted and waits in state "3" for its
// invoices, its receipt date and time becoming those of the confirmation; the issue to
// a department goes with it when the confirmation asks for one. Only an entered note
// of type "02" is confirmed: another (or one confirmed meanwhile at another
// workstation) throws StateConflictError in the system's words.
void ConfirmProvisionalReceipt(ReceiptConfirmation &c);
void ConfirmProvisionalReceipt(ReceiptConfirmation &c, SqlSession &db);

// The invoice data of one line of a confirmed provisional note.
struct ProvisionalInvoiceLine {
    qint64 YPRKPC = 0;
    QVariant FPH000, FPRQ00, FPDM00, FPZLMC, FPGJDJ, GJJE00;
};

// Writes the invoice data of the lines and gives the note's provisional ledger rows
// the purchase price the lines then carry. Only a note still waiting for its invoices
// (state "3", type "02") takes them.
void SaveProvisionalInvoices(const QString &RKDH00, const QList<ProvisionalInvoiceLine> &lines);
void SaveProvisionalInvoices(const QString &RKDH00, const QList<ProvisionalInvoiceLine> &lines, SqlSession &db);

enum class FormalResult { Done, InvoicesMissing };

// Makes a confirmed provisional note formal (state "2", waiting for the audit); with
// asFormalType (sites "6" and "9") its type and its provisional ledger rows become
// "01" 正式入库. A line without invoice number refuses it (normalLinesOnly: only the
// lines not reversed are looked at). A note made formal meanwhile throws StateConflictError.
FormalResult MakeReceiptFormal(const QString &RKDH00, bool asFormalType, bool normalLinesOnly);
FormalResult MakeReceiptFormal(const QString &RKDH00, bool asFormalType, bool normalLinesOnly, SqlSession &db);
