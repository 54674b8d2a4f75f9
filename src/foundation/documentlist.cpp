/*
 * Shows a list of notes above the lines of the current note and runs steps on the chosen ones. A
 * derived screen builds its tool row and calls BuildNotesOverLines, which creates both queries and
 * grids and reloads the lines whenever the current note changes. Printing and selection read the
 * note numbers from QueryNotes, and HasNotes guards them against a closed or empty list. Steps
 * that write go through AskAndCommit, which keeps the question, the work and the commit in order.
 */
#include "foundation/documentlist.h"

#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDocumentList::TfrmDocumentList(QWidget *parent) : TfrmOperateModel(parent) {}

QToolButton *TfrmDocumentList::AddRefreshButton(QHBoxLayout *bar)
{
    return AddListButton(bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"),
                         &TfrmDocumentList::TBtnRefreshClick);
}

QToolButton *TfrmDocumentList::AddPrintButton(QHBoxLayout *bar)
{
    return AddListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                         &TfrmDocumentList::TBtnPrintClick);
}

QToolButton *TfrmDocumentList::AddSummaryButton(QHBoxLayout *bar)
{
    return AddListButton(bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"),
                         &TfrmDocumentList::TBtnHZDYClick);
}

QToolButton *TfrmDocumentList::AddExitButton(QHBoxLayout *bar)
{
    return AddListButton(bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"), &TfrmDocumentList::TBtnExitClick);
}

// Call this before BuildNotesOverLines: the buttons are connected there, and only if they already
// exist.
void TfrmDocumentList::AddNavigator(QHBoxLayout *bar)
{
    bar->addSpacing(12);
    const NoteNavigator nav = AddNoteNavigator(this, bar);
    NavFirst = nav.first;
    NavPrior = nav.prior;
    NavNext = nav.next;
    NavLast = nav.last;
}

// Creates the queries and grids but neither opens a query nor ties a grid to one. HasNotes stays
// false until QueryNotes has been opened and holds rows.
void TfrmDocumentList::BuildNotesOverLines(QVBoxLayout *layout, const QString &notesName, const QString &linesName,
                                           const QString &notesGridName, const QString &linesGridName)
{
    QueryNotes = new YkQuery(this);
    QueryNotes->setObjectName(notesName);
    QueryLines = new YkQuery(this);
    QueryLines->setObjectName(linesName);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    GridNotes = new YkGrid(Splitter1);
    GridNotes->setObjectName(notesGridName);
    GridLines = new YkGrid(Splitter1);
    GridLines->setObjectName(linesGridName);
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);
    layout->addWidget(Splitter1, 1);
    if (NavFirst)
        ConnectNoteNavigator({NavFirst, NavPrior, NavNext, NavLast}, QueryNotes);
    // LoadLines gets a frame of its own because the signal can fire outside any button handler,
    // and an exception must not travel through Qt's signal delivery.
    connect(QueryNotes, &YkQuery::currentChanged, this, [this] { RunHandler([this] { LoadLines(); }); });
}

void TfrmDocumentList::FirstShown()
{
    FormShow();
}

void TfrmDocumentList::FormShow()
{
    // Marked before the set-up runs, so that a later first show does not run ScreenShown again.
    MarkFirstShown();
    RunHandler([this] { ScreenShown(); });
}

void TfrmDocumentList::FormActivate()
{
    TfrmOperateModel::FormActivate();
    // Written after the base class's activation, so the hint is the last text put in the status
    // line.
    ShowStatus(MultiSelectHint);
}

// The pointer test comes first because QueryNotes is null until BuildNotesOverLines has run.
bool TfrmDocumentList::HasNotes() const
{
    return QueryNotes && QueryNotes->Active() && !QueryNotes->IsEmpty();
}

QString TfrmDocumentList::CurrentNumber() const
{
    return HasNotes() ? QueryNotes->FieldValue(NumberField()).toString().trimmed() : QString();
}

// Row numbers from the grid are used directly as rows of QueryNotes, so the grid must show that
// query in the same row order. With two rows selected the result has two numbers; with none
// selected it has one, the current note's. Repeated numbers are not merged.
QStringList TfrmDocumentList::SelectedNumbers() const
{
    QStringList numbers;
    if (!HasNotes())
        return numbers;
    for (int row : GridNotes->selectedRowNumbers())
        numbers << QueryNotes->Value(row, NumberField()).toString().trimmed();
    if (numbers.isEmpty())
        numbers << CurrentNumber();
    return numbers;
}

void TfrmDocumentList::TBtnRefreshClick()
{
    RunHandler([this] { Refresh(); });
}

void TfrmDocumentList::TBtnPrintClick()
{
    RunHandler([this] {
        if (HasNotes())
            PrintNote(CurrentNumber());
    });
}

void TfrmDocumentList::TBtnHZDYClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        QString quoted;
        GridSelectedQuoted(GridNotes, NumberField(), QStringLiteral(","), quoted);
        // Drops the separator after the last number, so that 'A1','A2', becomes 'A1','A2' and can
        // stand inside an SQL list.
        if (quoted.endsWith(QLatin1Char(',')))
            quoted.chop(1);
        PrintSummary(quoted);
    });
}

void TfrmDocumentList::PrintSummary(const QString &)
{
    ShowInfo(QStringLiteral("汇总打印暂未提供."));
}

void TfrmDocumentList::TBtnExitClick()
{
    close();
}

bool TfrmDocumentList::AskAndCommit(const QString &question, const std::function<bool()> &work)
{
    // What is still in a cell editor is part of what the step acts on.
    if (!CommitCellEditors(this))
        return false;
    if (!AskYesNo(question, QStringLiteral("询问")))
        return false;
    // Opened only after the user has agreed, so no transaction stays open while the question
    // waits. If work returns false or throws, the object goes out of scope without a commit.
    DbTransaction tx;
    if (!work())
        return false;
    tx.commit();
    // Reached only when the commit has returned; a commit that throws passes its error to the
    // caller's frame instead.
    return true;
}
