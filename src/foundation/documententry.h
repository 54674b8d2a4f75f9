#pragma once
// The entry screen of a document family (receipt, requisition, transfer, …): a
// head over lines, typed, checked and saved as one document.
//
// How a family plugs in: derive from TfrmDocumentEntry, build the head and line
// controls, lay out the tool row (ToolBarRow) with any buttons of its own, and
// implement the steps below. The base owns the standard buttons and their object
// names, the edit mode and what it enables, the order of the steps of Add, Save,
// Cancel, Delete and Exit, and the error frame around each of them: a family writes
// only its fields, its SQL and its rules, and throws its errors.
#include "foundation/basescreens.h"
#include "foundation/handlerframe.h"
#include "foundation/linewalk.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CommitUnknownError;
class DbError;
class QHBoxLayout;
class QToolButton;
class YkGrid;

// The first thing wrong with a document about to be saved: the line (-1 for the
// head), the field and the system's message.
struct EntryFault {
    int row = -1;
    QString field;
    QString text;
};

class TfrmDocumentEntry : public TfrmOperateModel
{
    Q_OBJECT
public:
    enum Mode { Browsing = 0, Adding = 1, Editing = 2 };

    explicit TfrmDocumentEntry(QWidget *parent = nullptr);

    // The handlers of the standard buttons, callable without a mouse. None lets an
    // error escape.
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();
    void TBtnExitClick();

    // Loads a stored document into the screen; false when there is none.
    bool OpenByNumber(const QString &number);
    // Loads it and, while it may still be changed, switches to editing (the way
    // other screens hand a document over).
    bool OpenForEditing(const QString &number);

    void SetEditMode(int mode);
    // The number of the document whose save has an outcome not yet known; empty when none.
    QString UnsettledNumber() const;

    // The standard tool row (object names fixed for every family).
    QToolButton *TBtnAdd;
    QToolButton *TBtnDelete;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;

protected:
    // A tool button of the family's own, connected to its handler inside the error frame.
    template <class Screen>
    QToolButton *AddEntryButton(const QString &name, const QString &caption, void (Screen::*handler)())
    {
        QToolButton *b = makeButton(name, caption);
        auto *self = static_cast<Screen *>(this);
        ConnectFramed(b, this, [self, handler] { (self->*handler)(); });
        return b;
    }
    // Lays the given buttons and widgets out as the tool row, in that order; an empty
    // list gives the standard order.
    QHBoxLayout *ToolBarRow(const QList<QWidget *> &order = {});
    // Enter in the lines grid walks the line's cells as the family describes them
    // (foundation/linewalk.h); unless the walk says otherwise, only while the document
    // is being added or edited and its lines are open. A later call replaces the walk.
    void WalkLines(YkGrid *grid, LineWalk walk);

    // --- the family's steps ---
    // Add: switches to adding and empties the screen for a new document. A family whose
    // Add puts something into the shown document instead, without editing it, overrides it.
    virtual void AddDocument();
    // Empties head and lines for a new document.
    virtual void NewDocument() = 0;
    // Shows a stored document; false (after saying so) when there is none.
    virtual bool LoadDocument(const QString &number) = 0;
    // Whether the loaded document may still be changed (Edit and OpenForEditing).
    virtual bool CanEditDocument() { return true; }
    // Work on the typed values before they are checked (defaults, a blank last line).
    virtual void PrepareSave() {}
    // The first fault of the typed document, none when it may be saved.
    virtual std::optional<EntryFault> ValidateDocument() { return std::nullopt; }
    // Shows a fault: its text, with the line and field selected.
    virtual void ShowFault(const EntryFault &fault);
    // Writes the document in one transaction; false when it was not saved (the family
    // has said why).
    virtual bool SaveDocument() = 0;
    // Whether Delete may ask its question (the family says why not).
    virtual bool CanDeleteDocument() { return true; }
    virtual QString DeleteQuestion() const;
    virtual void RemoveDocument() = 0;
    // Cancel: back to the stored document, or to an empty screen.
    virtual void CancelEdits() = 0;
    virtual void PrintDocument() {}
    // The family's own controls follow the mode (the base has set EditMode and the
    // standard buttons already).
    virtual void EditModeChanged(int mode) { Q_UNUSED(mode); }

    // A save or delete that failed, told through ShowSaveFailure: in ownWords (the family's
    // guess for the failures it knows; empty for the system's words) unless the connection
    // was lost. A save whose commit has an unknown outcome is not over: the screen keeps it
    // (the transaction and the number the document was saved under) and asks the server what
    // became of it before it writes again or leaves the document. Kept: kept() shows the
    // document as a successful save leaves it, saying so; not kept: the next save stores it
    // anew; still unknown: the screen says so again and writes nothing.
    void SaveFailed(const DbError &e, const QString &ownWords, const QString &number, std::function<void()> kept);

private:
    QToolButton *makeButton(const QString &name, const QString &caption);
    // True when the save left unsettled is over now: kept (and shown as saved), or still
    // unknown (and said so). False when there was none or it was not kept.
    bool settleUnsettledSave();

    struct UnsettledSave {
        std::shared_ptr<CommitUnknownError> commit;
        QString number;
        std::function<void()> kept;
    };
    std::optional<UnsettledSave> m_unsettled;
};
