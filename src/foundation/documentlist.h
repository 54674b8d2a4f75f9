#pragma once
// A list screen of a document family (confirmation, audit, reversal, …): the notes
// waiting for a step over the lines of the current note.
//
// How a family plugs in: derive from TfrmDocumentList, lay out its tool row with
// AddListButton and the standard buttons it shows, call BuildNotesOverLines, give
// the notes grid its columns, and implement Refresh (the notes), LoadLines (the
// current note's lines) and the step itself with AskAndCommit. The base keeps the
// first-show and activation boilerplate, the selection, the print hooks and the
// error frame around every handler.
#include "foundation/basescreens.h"
#include "foundation/handlerframe.h"
#include "foundation/toolbuttons.h"

#include <QString>
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class YkGrid;
class YkQuery;

inline const QString MultiSelectHint = QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择");
inline const QString ConfirmedText = QStringLiteral("确认成功!");

class TfrmDocumentList : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmDocumentList(QWidget *parent = nullptr);

    // Refresh, print, summary print and exit, callable without a mouse.
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnHZDYClick();
    void TBtnExitClick();

    void FormActivate() override;
    // The family's set-up and first list, run directly; the first show then leaves it alone.
    void FormShow();

    // The numbers of the notes chosen in the notes grid: the selected rows, and the
    // current row when none is selected.
    QStringList SelectedNumbers() const;
    // The current note's number; empty when the list is empty.
    QString CurrentNumber() const;
    bool HasNotes() const;

protected:
    // The column that holds a note's number.
    virtual QString NumberField() const = 0;
    // Lists the notes again.
    virtual void Refresh() = 0;
    // Shows the current note's lines.
    virtual void LoadLines() = 0;
    // Runs once when the screen is first shown (column switches, the first list).
    virtual void ScreenShown() { Refresh(); }
    // The current note on paper.
    virtual void PrintNote(const QString &number) { Q_UNUSED(number); }
    // Several notes on one summary (their numbers quoted and comma-separated).
    virtual void PrintSummary(const QString &quotedNumbers);

    // A button of the tool row, its handler inside the error frame.
    template <class Screen>
    QToolButton *AddListButton(QHBoxLayout *bar, const QString &name, const QString &caption, void (Screen::*handler)())
    {
        QToolButton *b = AddToolButton(this, bar, name, caption);
        auto *self = static_cast<Screen *>(this);
        ConnectFramed(b, this, [self, handler] { (self->*handler)(); });
        return b;
    }
    // The standard buttons (refresh, print, summary print, exit) with their handlers.
    QToolButton *AddRefreshButton(QHBoxLayout *bar);
    QToolButton *AddPrintButton(QHBoxLayout *bar);
    QToolButton *AddSummaryButton(QHBoxLayout *bar);
    QToolButton *AddExitButton(QHBoxLayout *bar);
    // The record navigator, connected to the notes once they exist.
    void AddNavigator(QHBoxLayout *bar);

    // The notes grid over the lines grid in a splitter, under the family's object
    // names; a new current note loads its lines.
    void BuildNotesOverLines(QVBoxLayout *layout, const QString &notesName, const QString &linesName,
                             const QString &notesGridName, const QString &linesGridName);

    // The step itself: asks the question (false on No), then runs the work in one
    // transaction, committed when the work returns true; false leaves nothing written
    // (the work has said why). Errors go on to the handler's frame, with nothing kept.
    bool AskAndCommit(const QString &question, const std::function<bool()> &work);

    void FirstShown() override;
    // Runs a handler of the family inside the error frame.
    void connectFramed(QToolButton *button, std::function<void()> handler)
    {
        ConnectFramed(button, this, std::move(handler));
    }

public:
    QToolButton *NavFirst = nullptr;
    QToolButton *NavPrior = nullptr;
    QToolButton *NavNext = nullptr;
    QToolButton *NavLast = nullptr;
    QSplitter *Splitter1 = nullptr;
    YkQuery *QueryNotes = nullptr;
    YkQuery *QueryLines = nullptr;
    YkGrid *GridNotes = nullptr;
    YkGrid *GridLines = nullptr;

private:
};
