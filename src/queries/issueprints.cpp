/*
 * Chooses and runs the reprint of a store issue document in two steps: IssueReprintFor turns the
 * document kind into a route and a slot, and RunIssueReprint passes them to a callback of the one
 * set that IssueQueryPrints holds. A callback that is not installed makes the run return false.
 */
#include "queries/issueprints.h"

IssueDocumentPrints &IssueQueryPrints()
{
    static IssueDocumentPrints prints;
    return prints;
}

IssueReprint IssueReprintFor(const QString &kind, bool transferKind, bool second)
{
    using R = IssueReprint::Route;
    const QString k = kind.trimmed();
    // The second format exists for "05" and "09"; another kind gets the default Route::None, which
    // RunIssueReprint answers with false.
    if (second) {
        if (k == QLatin1String("05"))
            return {R::IssueNote, 18};
        if (k == QLatin1String("09"))
            return {R::SupplierReturn, 22};
        return {};
    }
    // The fixed kinds are tested before transferKind, so "05" stays an issue note even when marked
    // as a transfer.
    if (k == QLatin1String("06"))
        return {R::LossNote, 0};
    if (k == QLatin1String("05"))
        return {R::IssueNote, 10};
    if (k == QLatin1String("09"))
        return {R::SupplierReturn, 6};
    // "01", and every kind the kinds table marks as a transfer (the store's own are "21"...)
    if (k == QLatin1String("01") || transferKind)
        return {R::Transfer, 0};
    return {R::Issue, 0};
}

bool RunIssueReprint(const IssueReprint &reprint, const QString &number)
{
    const IssueDocumentPrints &p = IssueQueryPrints();
    using R = IssueReprint::Route;
    switch (reprint.route) {
    case R::LossNote:
        if (!p.PrintLossNote)
            return false;
        p.PrintLossNote(number, true);
        return true;
    case R::Transfer:
        if (!p.PrintTransfer)
            return false;
        p.PrintTransfer(number, true);
        return true;
    case R::Issue:
        if (!p.PrintIssue)
            return false;
        p.PrintIssue(number, true);
        return true;
    case R::IssueNote:
        if (!p.PrintIssueNote)
            return false;
        p.PrintIssueNote(number, 1, reprint.slot);
        return true;
    case R::SupplierReturn:
        if (!p.PrintSupplierReturn)
            return false;
        p.PrintSupplierReturn(number, 1, reprint.slot);
        return true;
    case R::None:
        break;
    }
    return false;
}
