/*
 * Prints the receipt notes and returns found for a supplier and a period. The base class builds
 * the lists, asking the overrides here which states to list, whether the supplier look-up is used
 * and how a single document is printed. The toolbar handlers turn the grids' selections into lists
 * of numbers and pass them to the printing routines. Site 13 differs in its states, its supplier
 * look-up, the source of its return lines and its merged printing.
 */
#include "receipt/yk_dyfktz.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printmerged.h"
#include "printing/printreceipt.h"
#include "printing/printsummaries.h"
#include "printing/templatedocs.h"
#include "receipt/receiptconfirm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYK_DYFKTZ::TfrmYK_DYFKTZ(QWidget *parent) : TSupplierPeriodList(parent)
{
    setObjectName(QStringLiteral("frmYK_DYFKTZ"));
    setWindowTitle(QStringLiteral("付款通知打印"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPagePrintButton(bar);
    TBtnHZDY =
        AddListButton(bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"), &TfrmYK_DYFKTZ::TBtnHZDYClick);
    TBtnHBDY =
        AddListButton(bar, QStringLiteral("TBtnHBDY"), QStringLiteral("合并打印(&B)"), &TfrmYK_DYFKTZ::TBtnHBDYClick);
    TBtnFKTZS = AddListButton(bar, QStringLiteral("TBtnFKTZS"), QStringLiteral("付款通知打印(&F)"),
                              &TfrmYK_DYFKTZ::TBtnFKTZSClick);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    TBtnExit = AddExitButton(bar);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_DYFKTZ::TBtnLocateClick);
    bar->addStretch(1);
    layout->addLayout(bar);
    BuildPeriodLists(layout, QStringLiteral("进货日期"), QStringLiteral("入库单(&4)"), QStringLiteral("退货单(&5)"));
    DateKeys = true;
    IEdtGHDW->setInputFieldIndex(svBM);
    // RecordNumber is the row limit of the look-up, so at most 30 suppliers are offered.
    IEdtGHDW->QueryOption().RecordNumber = 30;
}

void TfrmYK_DYFKTZ::ScreenShown()
{
    // The base class set-up runs first, so that site 13's date choice is made on top of it.
    TSupplierPeriodList::ScreenShown();
    if (IsSite(Site::S13))
        RadBSRRQ->setChecked(true);
}

bool TfrmYK_DYFKTZ::UsesSupplierLookup() const
{
    return IsSite(Site::S13);
}

// A user of site "13" who works with provisional receipts sees only the notes and
// returns held in state "4"; everyone else the others, outside site "13" only audited.
static bool provisionalOnly()
{
    return IsSite(Site::S13) && UserYK_SYLSRKD == QLatin1String("Y");
}

QString TfrmYK_DYFKTZ::ReceiptStateCondition() const
{
    // This test has to come first: provisional users are at site 13 too, and the next test would
    // give them the condition that leaves state 4 out.
    if (provisionalOnly())
        return QStringLiteral("A.RKZT00 = '4'");
    if (IsSite(Site::S13))
        return QStringLiteral("A.RKZT00 NOT IN ('0', '4')");
    return QStringLiteral("A.SFSH00 = 'Y' AND A.RKZT00 NOT IN ('0', '4')");
}

QString TfrmYK_DYFKTZ::ReturnStateCondition() const
{
    return provisionalOnly() ? QStringLiteral("QLZT00 = '4'") : TSupplierPeriodList::ReturnStateCondition();
}

void TfrmYK_DYFKTZ::PrintNote(const QString &number)
{
    // The true is the preview argument, which the merged printing screen fills from its preview
    // box.
    PrintReceipt(number, true, 1);
}

bool TfrmYK_DYFKTZ::ReturnLinesFromDocument() const
{
    return IsSite(Site::S13);
}

void TfrmYK_DYFKTZ::PrintReturn(const QString &number)
{
    // The route is a callable that may be unset; then the request does nothing.
    if (const auto &print = ReceiptScreenRoutes().PrintSupplierReturn)
        print(number, 1, 6);
}

// A supplier chosen in the look-up lists its documents at once.
void TfrmYK_DYFKTZ::IEdtGHDWExit()
{
    // With three selected values or fewer the supplier and the lists stay as they are; a fourth is
    // needed before anything is reloaded.
    if (IEdtGHDW->SelectedValues.size() <= 3)
        return;
    CmbGHDWChange();
    Refresh();
}

// Each page sums its own list: the returns print even when no receipt is listed.
void TfrmYK_DYFKTZ::TBtnHZDYClick()
{
    if (ReturnsPageShown()) {
        if (QueryDBDH->Active() && !QueryDBDH->IsEmpty())
            PrintReturnSummary(SelectedList(DBGridEhDBDH, QStringLiteral("YPQLDH"), true));
        return;
    }
    if (HasNotes())
        PrintSummary(SelectedList(DBGridEhYRKD, QStringLiteral("RKDH00"), true));
}

void TfrmYK_DYFKTZ::TBtnHBDYClick()
{
    if (ReturnsPageShown()) {
        if (!QueryDBDH->Active() || QueryDBDH->IsEmpty())
            return;
        // With true, SelectedList gives the numbers in quotes; the site 13 template print takes
        // them through NumbersOfQuotedList instead of using the quoted list as it stands.
        const QString returns = SelectedList(DBGridEhDBDH, QStringLiteral("YPQLDH"), true);
        if (returns.isEmpty()) {
            ShowInfo(QStringLiteral("请先选择需要打印的退货单号."));
            return;
        }
        if (IsSite(Site::S13))
            PrintIssueByTemplate(NumbersOfQuotedList(returns), PeriodText(), SupplierText());
        else
            PrintSupplierReturnsMerged(returns);
        return;
    }
    if (!HasNotes())
        return;
    const QString numbers = SelectedList(DBGridEhYRKD, QStringLiteral("RKDH00"), true);
    // Site 13 also passes on whether the list is sorted by receipt date, as 1 or 0; other sites
    // use 0 whatever the sorting.
    if (IsSite(Site::S13))
        PrintReceiptsMerged(numbers, true, SortedByReceiptDate ? 1 : 0);
    else
        PrintReceiptsMerged(numbers, false, 0);
}

// Covers both pages at once, whichever is shown: receipts alone, returns alone or the two together
// make a notice. A closed or empty list counts as nothing selected, and the user is asked to
// choose only when both sides are empty.
void TfrmYK_DYFKTZ::TBtnFKTZSClick()
{
    const QString receipts = HasNotes() ? SelectedList(DBGridEhYRKD, QStringLiteral("RKDH00"), true) : QString();
    const bool hasReturns = QueryDBDH->Active() && !QueryDBDH->IsEmpty();
    const QString returns = hasReturns ? SelectedList(DBGridEhDBDH, QStringLiteral("YPQLDH"), true) : QString();
    if (receipts.isEmpty() && returns.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的入库单号或退货单号."));
        return;
    }
    // The notice has one drug class, looked up from the drug in the line query. Receipt lines take
    // precedence: with both a receipt and a return selected, the return's drug is not consulted.
    const QVariant drug = !receipts.isEmpty() ? QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"))
                                              : QueryDBMX->FieldValue(QStringLiteral("YPNM00"));
    const QString className = QueryValue(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00 ="
                                                        " (SELECT LBBH00 FROM BM_YD0000 WHERE YPNM00 = ?)"),
                                         {drug})
                                  .trimmed();
    // The settlement method comes from the receipt list, so a notice for returns alone leaves it
    // blank.
    const QString settlement = receipts.isEmpty()
                                   ? QString()
                                   : QueryValue(QStringLiteral("SELECT FKFSMC FROM BM_FKFS00 WHERE FKFSBH = ?"),
                                                {QueryYPRKD->FieldValue(QStringLiteral("FKFSBH")).toString()})
                                         .trimmed();
    const QString receiptNos =
        receipts.isEmpty() ? QString() : SelectedList(DBGridEhYRKD, QStringLiteral("RKDH00"), false);
    const QString returnNos =
        returns.isEmpty() ? QString() : SelectedList(DBGridEhDBDH, QStringLiteral("YPQLDH"), false);
    PrintPaymentNotice(receipts, returns, className, settlement, SupplierCode(), receiptNos, returnNos);
}

// The find dialog of whichever list of the page has the focus.
void TfrmYK_DYFKTZ::TBtnLocateClick()
{
    QWidget *focus = QApplication::focusWidget();
    const bool returns = ReturnsPageShown();
    const QList<std::pair<YkGrid *, TDbGridEhFilter *>> grids =
        returns ? QList<std::pair<YkGrid *, TDbGridEhFilter *>>{{DBGridEhDBMX, DbGridEhFilter2},
                                                                {DBGridEhDBDH, DbGridEhFilter4}}
                : QList<std::pair<YkGrid *, TDbGridEhFilter *>>{{DBGridEhYRKMX, DbGridEhFilter1},
                                                                {DBGridEhYRKD, DbGridEhFilter3}};
    for (const auto &[grid, filter] : grids) {
        // Focus may sit on a child of the grid, such as an open cell editor, so ancestors count as
        // well. When neither grid has the focus, no dialog opens.
        if (focus && (focus == grid || grid->isAncestorOf(focus))) {
            filter->ShowFilterDialog();
            return;
        }
    }
}
