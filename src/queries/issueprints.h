#pragma once
// The prints of the store's issue documents that the queries reprint, by kind. They
// belong to the issue side of the program, which the shell installs here; a query
// reprints nothing until then (tests put recorders in their place).
#include <QString>
#include <functional>

struct IssueDocumentPrints {
    // The loss note, the transfer note and the note of any other kind (number, reprint).
    std::function<void(const QString &number, bool reprint)> PrintLossNote;
    std::function<void(const QString &number, bool reprint)> PrintTransfer;
    std::function<void(const QString &number, bool reprint)> PrintIssue;
    // The issue note of a requisition and the supplier-return note (number, flag, template slot).
    std::function<void(const QString &number, int flag, int slot)> PrintIssueNote;
    std::function<void(const QString &number, int flag, int slot)> PrintSupplierReturn;
};
IssueDocumentPrints &IssueQueryPrints();

// Which print an issue document of the kind (CKLXBH; transferKind when the kind is
// one of the transfer kinds) is reprinted with, and with what.
struct IssueReprint {
    enum class Route { None, LossNote, IssueNote, SupplierReturn, Transfer, Issue };
    Route route = Route::None;
    int slot = 0; // the template slot of the issue and supplier-return notes
};
// The reprint of "重打" (second false) or of its second format "出库单2" (second true).
IssueReprint IssueReprintFor(const QString &kind, bool transferKind, bool second);
// Runs the reprint through the installed prints; false when it prints nothing.
bool RunIssueReprint(const IssueReprint &reprint, const QString &number);
