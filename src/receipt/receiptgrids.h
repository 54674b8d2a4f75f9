#pragma once
// Pieces the receipt confirmation, audit and reversal screens share: the purchasers'
// list and the columns of the receipt lines grids. Kept in one place so that a
// column, a switch or a look-up changed for one screen changes for all of them.

#include "foundation/documentlist.h"
#include "foundation/gridcolumns.h"

#include <QList>

#include <QString>
#include <QStringList>

struct ColumnSwitch;
class QHBoxLayout;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class QWidget;
class YkGrid;
class YkQuery;

// The purchasers' list the notes grids look the purchaser's name up in.
YkQuery *AddBuyerList(QWidget *form);

// The purchaser's name of a note (calculated field "L_CGYXM"), as a look-up field would.
void AddBuyerNameField(YkQuery *notes, YkQuery *buyers);

// The payment modes as the notes grids show them.
QStringList PaymentModeCaptions();
QStringList PaymentModeCodes();
// The payment mode column ("付款方式", FKFSBH) shown by its captions; its index.
int AddPaymentModeColumn(YkGrid *grid);
// A notes grid chosen by selection or by ticks: whole rows, several at a time, no row
// added or removed, the tick column ("选择", FLAG00) first; its index.
int AddTickColumn(YkGrid *grid, YkQuery *notes);
// Only the tick takes typing; the footer counts the notes in countField under "合计".
void FinishTickedNotesGrid(YkGrid *grid, int tick, const QString &countField);
// The receipt types as the notes grids show them.
QStringList ReceiptTypeCaptions();
QStringList ReceiptTypeCodes();

// What one kind of receipt note list (confirmation, audit) shows of a note's lines.
struct ReceiptListKind {
    QList<GridColumnDef> lineColumns;
};
// The confirmation's lines show the drug code; the audit's leave it out and add the
// approval number.
const ReceiptListKind &ReceiptConfirmationList();
const ReceiptListKind &ReceiptAuditList();

// The receipt lines grid: the kind's columns with their formats and footers, the
// invoice date and attachment number hidden, row colours and red reversal lines.
void AddReceiptLineColumns(YkGrid *grid, YkQuery *query, const ReceiptListKind &kind);
// The lines query's calculated amounts and date texts, then the grid's columns.
void SetUpReceiptLines(YkGrid *grid, YkQuery *query, const ReceiptListKind &kind);
// The column switches of the system parameters the screens apply when shown.
void ApplyReceiptLineSwitches(YkGrid *grid);
// A table of column switches applied to a grid's columns by their fields.
void ApplyColumnSwitches(YkGrid *grid, const QList<ColumnSwitch> &table);
// The calculated amounts of a line: retail, mark-up and wholesale.
void ReceiptLineCalcFields(YkQuery &query, int row);

// The summary print of receipt notes (their numbers quoted and comma-separated), when
// the printing side offers it; the system's word when none is chosen.
void PrintReceiptSummaryOf(const QString &quotedNumbers);

// The lists of receipt notes (confirmation, audit): the receipt queries and grids
// under their own names, the purchasers' list, and the note and summary prints.
class TReceiptNoteList : public TfrmDocumentList
{
    Q_OBJECT
public:
    using TfrmDocumentList::TfrmDocumentList;

    YkQuery *QueryYPRKD = nullptr;
    YkQuery *QueryYPRKMX = nullptr;
    YkQuery *QueryCGY = nullptr;
    YkGrid *DBGridEhYRKD = nullptr;
    YkGrid *DBGridEhYRKMX = nullptr;
    QToolButton *TBtnOutput = nullptr;

    // "输出(&O)": the notes grid through the grid printer, to paper or a spreadsheet.
    void TBtnOutputClick();

protected:
    QToolButton *AddOutputButton(QHBoxLayout *bar);
    // The purchasers' list and the notes over their lines, the lines grid as the kind shows it.
    void BuildReceiptLists(QVBoxLayout *layout, const ReceiptListKind &kind);
    // The notes grid over the notes, read-only, whole rows chosen (several when
    // multiSelect), with the purchaser's name and the purchase date as the notes show them.
    void SetUpNotesGrid(bool multiSelect);
    QString NumberField() const override { return QStringLiteral("RKDH00"); }
    void PrintNote(const QString &number) override;
    void PrintSummary(const QString &quotedNumbers) override;
};

class TInputEditBDE;
// The department a confirmed receipt is issued on to (VW_YK_YPCKFX, stores left out),
// searched by pinyin initials, anywhere in the text.
void ConfigureIssueDepartmentLookup(TInputEditBDE *edit);
