/*
 * Lists one supplier's receipt notes and returns for a period and prints them singly or merged
 * into one document. The constructor takes the lists of the base class and reworks the notes grid
 * to show, sort and label by confirmation date. ScreenShown then settles the preview box, which
 * the print routines here read even while it is hidden, and puts the focus on whichever supplier
 * box is in use. Typing in the look-up closes the receipt queries.
 */
#include "receipt/yk_rkdhbdy.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/params.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printmerged.h"
#include "printing/printreceipt.h"
#include "printing/printsummaries.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptconfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYK_RKDHBDY::TfrmYK_RKDHBDY(QWidget *parent) : TSupplierPeriodList(parent)
{
    setObjectName(QStringLiteral("frmYK_RKDHBDY"));
    setWindowTitle(QStringLiteral("入库单合并打印"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_RKDHBDY::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPagePrintButton(bar);
    // TBtnHZDY is the merging button on this screen; the summary button TBtnHBDY is created
    // hidden.
    TBtnHZDY = AddListButton(bar, QStringLiteral("TBtnHZDY"), QStringLiteral("合并打印(&Z)"),
                             &TfrmYK_RKDHBDY::TBtnHZDYMergedClick);
    TBtnHBDY = AddToolButton(this, bar, QStringLiteral("TBtnHBDY"), QStringLiteral("汇总打印(&B)"));
    TBtnHBDY->setVisible(false);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    TBtnExit = AddExitButton(bar);
    chkSFYL = new QCheckBox(QStringLiteral("单据预览"), this);
    chkSFYL->setObjectName(QStringLiteral("chkSFYL"));
    bar->addWidget(chkSFYL);
    bar->addStretch(1);
    layout->addLayout(bar);
    BuildPeriodLists(layout, QStringLiteral("确认日期"), QStringLiteral("入库单"), QStringLiteral("退货单"));
    const int state = DBGridEhYRKD->addColumn(QStringLiteral("RKZT00"), QStringLiteral("状态"), 60);
    // Captions and keys are paired by position, so both lists must keep the same order: a stored 2
    // shows 已转正. The three keys are the states that ReceiptStateCondition lets through.
    DBGridEhYRKD->column(state).PickList =
        QStringList{QStringLiteral("已审核"), QStringLiteral("已转正"), QStringLiteral("已确认")};
    DBGridEhYRKD->column(state).KeyList = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // the notes are listed, shown and sorted by their confirmation date
    const int confirmed = FindColumnIndex(DBGridEhYRKD, QStringLiteral("JHRQ00"));
    // The column is found by its old field name first; after this rename a search for JHRQ00 would
    // no longer find it.
    DBGridEhYRKD->column(confirmed).FieldName = QStringLiteral("QRRQ00");
    DBGridEhYRKD->column(confirmed).Title = QStringLiteral("确认日期");
    QueryYPRKD->SetFieldGetText(QStringLiteral("QRRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    SetSortDate(QStringLiteral("QRRQ00"), QStringLiteral("QRSJ00"));
    DBGridEhYRKD->columnsChanged();
    IEdtGHDW->setInputFieldIndex(svPYM);
}

// Without a receipt template the single prints go out as previews of the built-in layout.
void TfrmYK_RKDHBDY::ScreenShown()
{
    TSupplierPeriodList::ScreenShown();
    // An "N" hides the box but leaves it checked; with anything else it is shown unchecked and the
    // user decides about the preview.
    const bool templated = CustomPrintSlot(1) != QLatin1String("N");
    chkSFYL->setVisible(templated);
    chkSFYL->setChecked(!templated);
    ApplyColumnSwitches(DBGridEhYRKMX, MergedPrintLineColumnSwitches());
    const bool lookup = SupplierLookupShown();
    DBGridEhYRKMX->setColumnVisible(FindColumnIndex(DBGridEhYRKMX, QStringLiteral("FPRQ00")), lookup);
    if (lookup) {
        RadBSRRQ->setChecked(true);
        IEdtGHDW->setFocus();
    } else {
        CmbGHDW->setFocus();
    }
}

void TfrmYK_RKDHBDY::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class goes first and may change key, so the test below acts on what it left.
    TSupplierPeriodList::FormKeyDown(key, shift);
    // Qt reports Shift+Tab as Key_Backtab, so the move gets the shift modifier explicitly,
    // whatever shift holds.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        GridMoveCell(this, DBGridEhYRKMX, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : shift);
}

QString TfrmYK_RKDHBDY::ReceiptStateCondition() const
{
    return QStringLiteral("A.RKZT00 IN ('1', '2', '3')");
}

bool TfrmYK_RKDHBDY::UsesSupplierLookup() const
{
    // Asks for the third flag; a list with fewer entries gives an empty value, which is not N, so
    // the plain supplier box is used.
    return SupplierDisplayFlags.value(2) == QLatin1String("N");
}

void TfrmYK_RKDHBDY::PrintNote(const QString &number)
{
    PrintReceipt(number, chkSFYL->isChecked(), 1);
}

bool TfrmYK_RKDHBDY::ReturnLinesFromDocument() const
{
    return true;
}

void TfrmYK_RKDHBDY::PrintReturn(const QString &number)
{
    if (const auto &print = ReceiptScreenRoutes().PrintSupplierReturn)
        print(number, chkSFYL->isChecked() ? 1 : 0, 6);
}

// A supplier being typed no longer matches the notes shown.
void TfrmYK_RKDHBDY::IEdtGHDWChange()
{
    QueryYPRKD->Close();
    QueryYPRKMX->Close();
}

void TfrmYK_RKDHBDY::TBtnHZDYMergedClick()
{
    if (ReturnsPageShown()) {
        // The preview flag runs the other way round here: a checked box is passed as "0", whereas
        // PrintReturn passes 1 for it.
        if (QueryDBDH->Active() && !QueryDBDH->IsEmpty())
            PrintIssueByTemplateAlt(NumbersOfQuotedList(SelectedList(DBGridEhDBDH, QStringLiteral("YPQLDH"), true)),
                                    PeriodText(), SupplierText(),
                                    chkSFYL->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        return;
    }
    if (!HasNotes())
        return;
    PrintReceiptsMerged(SelectedList(DBGridEhYRKD, QStringLiteral("RKDH00"), true), chkSFYL->isChecked(), 0);
}

void TfrmYK_RKDHBDY::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}
