#pragma once
// The writes of confirming and auditing receipt notes, shared by the screens
// that confirm or audit them. Widget-free: every routine runs on the main
// connection inside its open transaction and leaves committing or undoing it to
// the caller, which also reports failures. Stock and ledger are posted by the
// database when a note leaves the entered state.
#include <QString>
#include <QStringList>
#include <functional>

class SqlSession;

inline const QString TemporaryReceiptRemark = QStringLiteral("临时入库单");

// One confirmation: what the screen chose and the parameters that shape it, and
// the numbers of the documents it created.
struct ReceiptConfirmation {
    QString RKDH00;
    bool temporary = false;         // remark "临时入库单": the database's own procedure confirms it
    bool separateAudit = false;     // YK_RCKYKSFSH "Y": the note waits for the audit in state "3"
    bool makeRequisition = false;   // YK_RKQRSFSCQLD "Y": a requisition copied from the note
    bool issueToDepartment = false; // YK_RKQRSFZDCDXZYF "Y": the drugs are issued on at once
    int destination = 0;            // the department they are issued to
    int employee = 0;
    int store = 0;
    qint64 sessionSerial = 0; // keeps this workstation's batch choice apart

    QString requisitionNo; // filled by ConfirmReceipt
    QString issueNo;
};

// Confirms one entered note: its head locked first, the lines' current retail price,
// the head's state and stamps (which makes the database post it), and the
// requisition and issue the parameters ask for. Only a note still entered is
// confirmed: a note confirmed or deleted meanwhile at another workstation throws
// DbError with the system's words. Any
// failure throws; the caller's transaction guard then undoes the whole confirmation.
// Runs on the main connection unless another workstation's connection is given.
void ConfirmReceipt(ReceiptConfirmation &c);
void ConfirmReceipt(ReceiptConfirmation &c, SqlSession &db);

// The audit's date "YYYYMMDD" and time "HH:MM:SS", from the workstation clock.
struct ReceiptAuditStamp {
    QString date;
    QString time;
};
ReceiptAuditStamp WorkstationAuditStamp();

// Marks the notes (confirmed, awaiting the audit in state "2" or "3") and their
// receipt ledger rows audited. Throws DbError naming the notes that are no longer
// awaiting the audit (audited meanwhile at another workstation); nothing is then
// kept once the caller rolls back.
void AuditReceipts(const QStringList &numbers, int auditor, const ReceiptAuditStamp &stamp);
void AuditReceipts(const QStringList &numbers, int auditor, const ReceiptAuditStamp &stamp, SqlSession &db);

// Prints and dialogs of other parts of the program that the receipt screens call;
// those parts install them when they have them, and until then the step is skipped.
struct ReceiptRoutes {
    // Summary print of several receipt notes (their numbers quoted and comma-separated).
    std::function<void(const QString &quotedNumbers)> PrintReceiptSummary;
    // The payment notice of audited notes.
    std::function<void(const QString &quotedNumbers, const QString &quotedReturns, const QString &className,
                       const QString &settlementName, const QString &supplier, const QString &plainNumbers,
                       const QString &extra)>
        PrintPaymentNotice;
    // A return to a supplier on paper, as the returns' own screens print it.
    std::function<void(const QString &number, int flag, int slot)> PrintSupplierReturn;
};
ReceiptRoutes &ReceiptScreenRoutes();
