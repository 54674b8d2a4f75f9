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
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CommitUnknownError;
class DbError;
class DbTransaction;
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

// Where a family's save writes under a document's number: its tables and the column that
// holds the number in each of them.
struct DocumentRows {
    QStringList tables;
    QString numberColumn;
};

// The words of a delete whose commit answer was lost and whose outcome the server cannot
// tell yet.
inline const QString DeleteUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定数据是否已删除,请重新查询确认后再操作.");
// A save whose commit answer was lost, naming the number it drew (%1).
inline const QString SaveUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定单据%1是否已保存,请重新查询确认后再操作.");
// Said beneath the saved words when a save whose outcome was unknown is found kept later:
// the screen shows the kept document, and what was typed after that save is gone.
inline const QString KeptBeforeChangesText =
    QStringLiteral("连接断开前的保存已生效,此后所做的修改未保存,如需更改请修改后重新保存.");
// The same when nothing was typed after that save.
inline const QString KeptText = QStringLiteral("连接断开前的保存已生效.");
// A delete whose outcome was unknown, found done later.
inline const QString DeleteKeptText = QStringLiteral("连接断开前的删除已生效,单据已删除.");
// The save's mark says it was kept, but no document stands under its number any more (removed
// since, or a server switched meanwhile): %1 the number.
inline const QString SavedElsewhereText =
    QStringLiteral("与数据库的连接在提交时断开,数据库中的单据%1不是本次保存的单据,无法确定数据是否已保存,"
                   "请重新查询确认后再操作.");
inline const QString DeletedElsewhereText =
    QStringLiteral("与数据库的连接在提交时断开,数据库中仍有单据%1,无法确定数据是否已删除,请重新查询确认后再操作.");
// Closing while the server still cannot tell: the user stays or leaves knowing it, and
// which document to look for (%1, its number). Asked through CloseUnknownQuestion.
inline const QString CloseSaveUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定单据%1是否已保存,退出后请重新查询确认.您真的要退出吗？");
inline const QString CloseDeleteUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定单据%1是否已删除,退出后请重新查询确认.您真的要退出吗？");
// The same for a save that drew no number.
inline const QString CloseUnnumberedUnknownText =
    QStringLiteral("与数据库的连接在提交时断开,无法确定数据是否已保存,退出后请重新查询确认.您真的要退出吗？");
// The question at leaving a screen (closing it, 退出, 关闭所有子窗口, 注销) whose save or
// delete of the document number is still unsettled.
inline QString CloseUnknownQuestion(bool deletion, const QString &number)
{
    if (number.isEmpty() && !deletion)
        return CloseUnnumberedUnknownText;
    return (deletion ? CloseDeleteUnknownText : CloseSaveUnknownText).arg(number);
}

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
    // The number of the document whose save or delete has an outcome not yet known; empty
    // when none.
    QString UnsettledNumber() const;

    // Closing (the window, 退出, quitting the program, 注销, 关闭所有子窗口) settles a save or
    // delete whose outcome is unknown first: a kept save is shown as saved and the screen
    // stays; one not kept asks the usual question; while the server still cannot tell, the
    // user chooses to stay or leave knowing that.
    void FormCloseQuery(bool &canClose) override;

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
        ConnectFramed(b, this, [this, self, handler] {
            if (settleFirst())
                return;
            (self->*handler)();
        });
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
    // The tables a save writes under the document's number (head and lines): a save found
    // kept (by its mark) after its answer was lost is shown only while a row stands there.
    virtual DocumentRows SavedRows() const = 0;
    // Cancel: back to the stored document, or to an empty screen.
    virtual void CancelEdits() = 0;
    virtual void PrintDocument() {}
    // The family's own controls follow the mode (the base has set EditMode and the
    // standard buttons already).
    virtual void EditModeChanged(int mode) { Q_UNUSED(mode); }

    // Commits the transaction of a save or delete of the document under number, writing
    // the mark only this attempt knows with it: after a lost answer the screen settles by
    // that mark alone (foundation/db.h, CommitMark). Every save and delete commits so.
    void CommitDocument(DbTransaction &tx, const QString &number);
    // Draws that mark ahead of the commit, for the last statements before it to write it
    // (SqlSession::execPipelinedBeforeCommit); the commit then sends the COMMIT alone.
    void MarkDocument(const QString &number);

    // A save or delete that failed, told through ShowSaveFailure: in ownWords (the family's
    // guess for the failures it knows; empty for the system's words) unless the connection
    // was lost. A save whose commit has an unknown outcome is not over: the screen keeps it
    // (the transaction and the number the document was saved under) and asks the server what
    // became of it before it writes again or leaves the document. Kept: kept() shows the
    // document as a successful save leaves it, saying so; not kept: the next save stores it
    // anew; still unknown: the screen says so again and writes nothing.
    void SaveFailed(const DbError &e, const QString &ownWords, const QString &number, std::function<void()> kept);
    // A delete that failed: a delete whose commit has an unknown outcome is kept like such a
    // save and said in its own words; the next action on the screen asks the server first
    // (kept: gone() clears the screen as a successful delete does; not kept: the document
    // stays). Any other failure is shown with the server's text beneath.
    void DeleteFailed(const DbError &e, const QString &number, std::function<void()> gone);
    // The words a family shows once a save is over (保存成功!); when the save was one whose
    // outcome had been unknown, with the note that the changes typed since were not saved.
    void ShowSavedText(const QString &words);

private:
    QToolButton *makeButton(const QString &name, const QString &caption);

    enum class Settled { Nothing, NotKept, Kept, StillUnknown, NotThisScreens };
    // Asks the server what became of the save or delete left unsettled and shows it: a kept
    // save as saved, a kept delete as gone, an outcome still unknown (unless sayUnknown is
    // false) or a document not this screen's in the system's words. Nothing and NotKept say
    // nothing; only StillUnknown leaves it unsettled.
    Settled settleUnsettled(bool sayUnknown = true);
    // Settles first: true when the action that asked is over (something was said).
    bool settleFirst();
    // Whether a document stands under the number of the settled save; for a delete whose
    // commit wrote no mark, whether none does.
    bool documentStands(const QString &number, bool deletion, bool marked) const;
    // What the user has typed into the screen, to tell whether anything was typed since.
    QByteArray typedState() const;

    struct Unsettled {
        std::shared_ptr<CommitUnknownError> commit;
        QString number;
        bool deletion = false;
        std::function<void()> kept; // a save: shows it saved; a delete: clears the screen
        QByteArray typed;           // typedState() when it was left unsettled
    };
    std::optional<Unsettled> m_unsettled;
    bool m_showingKept = false; // within the kept step of a settled save
    bool m_keptSaid = false;    // ShowSavedText ran within it
    bool m_typedSince = false;  // within it: something was typed after the lost save
};
