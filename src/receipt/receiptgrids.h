#pragma once
// Pieces the receipt confirmation, audit and reversal screens share: their button
// rows and the notes-over-lines lists of receipt notes. Kept in one place so that a
// column, a switch or a look-up changed for one screen changes for all of them.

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

// A tool button of a screen's button row.
QToolButton *AddToolButton(QWidget *form, QHBoxLayout *bar, const QString &name, const QString &caption,
                           const QString &hint = QString());

// The record navigator of a notes list: first, prior, next and last note. The
// buttons come with the button row, before the notes query exists; the screen
// connects them to it once it does.
struct NoteNavigator {
    QToolButton *first;
    QToolButton *prior;
    QToolButton *next;
    QToolButton *last;
};
NoteNavigator AddNoteNavigator(QWidget *form, QHBoxLayout *bar);
void ConnectNoteNavigator(const NoteNavigator &navigator, YkQuery *notes);

// The notes list over the current note's lines, with the purchasers' list the notes
// grid looks the purchaser's name up in.
struct ReceiptNoteLists {
    YkQuery *buyers;
    YkQuery *notes;
    YkQuery *lines;
    QSplitter *splitter;
    YkGrid *notesGrid;
    YkGrid *linesGrid;
};
ReceiptNoteLists AddReceiptNoteLists(QWidget *form, QVBoxLayout *layout);

// The purchaser's name of a note (calculated field "L_CGYXM"), as a look-up field would.
void AddBuyerNameField(YkQuery *notes, YkQuery *buyers);

// The payment modes as the notes grids show them.
QStringList PaymentModeCaptions();
QStringList PaymentModeCodes();

// The receipt lines grid: the columns, formats, footers, row colours and red
// reversal lines of the confirmation screen; the audit's lines grid drops the drug
// code and adds the approval number.
enum class ReceiptLineLayout { Confirmation, Audit };
void AddReceiptLineColumns(YkGrid *grid, YkQuery *query, ReceiptLineLayout layout);
// The lines query's calculated amounts and date texts, then the grid's columns.
void SetUpReceiptLines(YkGrid *grid, YkQuery *query, ReceiptLineLayout layout);
// The column switches of the system parameters the screens apply when shown.
void ApplyReceiptLineSwitches(YkGrid *grid);
// A table of column switches applied to a grid's columns by their fields.
void ApplyColumnSwitches(YkGrid *grid, const QList<ColumnSwitch> &table);
// The calculated amounts of a line: retail, mark-up and wholesale.
void ReceiptLineCalcFields(YkQuery &query, int row);
