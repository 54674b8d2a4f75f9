#pragma once
// A kind of outgoing document as the entry, confirmation and audit bases see it: its
// titles, columns and statements, where its batch choice is kept, how its notes are
// printed and what the sites change. The bases read a kind from its descriptor and
// never ask which kind it is; a new kind is one more descriptor (transferkind.cpp,
// losskind.cpp, supplierreturnkind.cpp, requisitionkind.cpp) and the screens that
// name it.
#include "requisition/outboundissue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A line column of an entry screen: field, title, typable, width.
struct OutboundLineColumn {
    const char *field;
    QString title;
    bool editable;
    int width;
};

// How an entry screen lays out its lines and its drug look-up.
struct OutboundEntrySetup {
    QString numberBox;   // object name of the number box
    QString linesQuery;  // object name of the lines' data set
    QString missingText; // "该…单不存在！"
    QList<OutboundLineColumn> columns;
    QStringList footerSums;
    bool lookupMaker = true; // the drug look-up shows the maker
    int lookupWidth = 500;
    QString afterLookup; // the column Enter in the drug look-up selects
    // The drug look-up's columns (see AddLookupColumn); empty for the outgoing set.
    QStringList lookupFields;
    // Whether a quantity with more decimals than a line keeps is told as it is typed.
    bool decimalWarning = false;
};

// The prints of the transfer, loss and supplier-return screens: the document printing's
// routines unless a test replaces them (OutboundScreenRoutes).
struct OutboundRoutes {
    std::function<void(const QString &number, bool reprint)> PrintTransfer;
    std::function<void(const QString &number, bool reprint)> PrintLossNote;
    std::function<void(const QString &number, int flag, int slot)> PrintSupplierReturn;
    std::function<void(const QString &number)> PrintTransferByTemplate;
    std::function<void(const QString &quotedNumbers)> PrintReturnSummary;
    std::function<void(const QString &ReceiptList, const QString &ReturnList, const QString &ClassName,
                       const QString &SettlementKind, const QString &SupplierId, const QString &ReceiptNos,
                       const QString &ReturnNos)>
        PrintPaymentNotice;
};

// A grid column of the confirmation and audit lists: field, title, width, summed in the footer.
struct OutboundListColumn {
    const char *field;
    const char *title;
    int width;
    bool sum;
};
using OutboundColumns = QList<OutboundListColumn>;

// Shows or hides a column of a grid by its field; a field the grid lacks is left alone.
using ShowOutboundColumn = std::function<void(const char *field, bool visible)>;

// A statement in two halves around the condition on the store (" and q.YKBMBH=?" or the
// user's stores), ending in the order.
struct OutboundStoreSql {
    QString head;
    QString tail;
};

struct OutboundDescriptor {
    const OutboundIssueKind *issue = nullptr; // how the issue routines confirm and audit it
    QString title;                            // the confirmation's big title, "药品调拨单"
    QString partyLabel = QStringLiteral("调出部门(&1)");
    bool party = true;                  // a destination is chosen before its documents are listed
    bool summaryPrint = false;          // the summary print button; several notes chosen at once
    bool listActivation = false;        // activating the screen tells the list's multi-select hint
    bool closesWhenDone = false;        // the screen goes once nothing is left to confirm or audit
    QString missingIssuedText;          // a line without the quantity to issue
    QString (*printOption)() = nullptr; // the user's "print without asking" option; null: always ask
    void (*print)(const OutboundRoutes &routes, const QString &number) = nullptr;

    struct Confirmation {
        QString question;   // asked before confirming; empty: none
        QString partiesSql; // the destinations with entered documents ("?" the store)
        QString notesSql;   // "?" the store, then the destination when there is one
        OutboundColumns notes;
        OutboundColumns linesLead, quantities, linesTail;
        QString linesExtra;              // more columns of the lines' statement
        bool discountedPurchase = false; // the purchase amount at the line's discount unless YK_ZRJRCJ
        OutboundColumns batches;
        QString batchOrder;
        QString takenName;           // "领用数量": the batch quantity in the refusals
        bool withinReported = false; // the batches may not give more than the line reports
        bool needsBatches = true;    // a document without batches is refused
        bool (*batchPriceEditable)() = nullptr;
        void (*lineColumns)(const ShowOutboundColumn &show) = nullptr;
        // The reprint button and what it prints; null: none.
        bool (*reprintShown)() = nullptr;
        void (*reprint)(const OutboundRoutes &routes, const QString &number) = nullptr;
    } confirm;

    struct Audit {
        bool ticks = false; // the notes have a FLAG00 tick column
        QString lookupView; // the destination is also chosen through a look-up of this view
        QStringList lookupFields;
        OutboundStoreSql parties; // the destinations with documents to audit
        OutboundStoreSql notes;   // then "?" the destination when there is one
        QString (*notesOrder)() = nullptr;
        bool (*allUserStores)() = nullptr; // the documents of every store of the user
        OutboundColumns noteColumns, lines;
        QString (*linesSql)() = nullptr; // "?" the number
        void (*lineColumns)(const ShowOutboundColumn &show) = nullptr;
        QString question; // "%1" the numbers
        QString quantityField;
        bool anyLockRefuses = false; // a stock-take lock refuses too, not only a price change
        bool (*needsInvoices)() = nullptr;
        bool paymentNotice = false;
    } audit;

    bool hasParty() const { return party; }
};

const OutboundDescriptor &TransferDescriptor();
const OutboundDescriptor &LossDescriptor();
const OutboundDescriptor &SupplierReturnDescriptor();

// The entry screens' layouts of the four kinds.
OutboundEntrySetup RequisitionEntrySetup();
OutboundEntrySetup TransferEntrySetup();
OutboundEntrySetup LossEntrySetup();
OutboundEntrySetup SupplierReturnEntrySetup();

// The purchase, wholesale and retail price columns of the confirmation's lines.
OutboundColumns ConfirmPriceColumns();
// The price columns of the audit's lines.
OutboundColumns AuditPriceColumns();
// The issued batches of a document with the amounts the audit shows, up to its FROM.
QString AuditIssuedBatchesSql();
