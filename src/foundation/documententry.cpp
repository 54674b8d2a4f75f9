/*
 * Drives the life of one document on an entry screen: button clicks pass through handlers that fix
 * the order of the steps, while a derived screen supplies the fields, SQL and rules through
 * virtual methods. EditMode decides which standard buttons work and changes through SetEditMode. A
 * save or delete whose commit answer was lost is held in m_unsettled, and the handlers for add,
 * edit, save, cancel, delete and print ask the server about it before doing anything else. A
 * derived screen commits through CommitDocument, which writes a mark with the transaction, and
 * reports errors through SaveFailed or DeleteFailed; settleUnsettled later uses that mark to learn
 * the outcome.
 */
#include "foundation/documententry.h"

#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolButton>
#include <utility>

TfrmDocumentEntry::TfrmDocumentEntry(QWidget *parent) : TfrmOperateModel(parent)
{
    TBtnAdd = makeButton(QStringLiteral("TBtnAdd"), QStringLiteral("增加(&A)"));
    TBtnDelete = makeButton(QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"));
    TBtnEdit = makeButton(QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = makeButton(QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = makeButton(QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnPrint = makeButton(QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = makeButton(QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = makeButton(QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    // Plain connects are enough here because each handler runs its steps inside RunHandler itself.
    // Buttons made by AddEntryButton rely on ConnectFramed instead.
    connect(TBtnAdd, &QToolButton::clicked, this, [this] { TBtnAddClick(); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { TBtnEditClick(); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { TBtnSaveClick(); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { TBtnCancelClick(); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { TBtnDeleteClick(); });
    connect(TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { TBtnExitClick(); });
}

QToolButton *TfrmDocumentEntry::makeButton(const QString &name, const QString &caption)
{
    return AddToolButton(this, nullptr, name, caption);
}

// The buttons were created without a layout, so they get their places only here. An empty order
// means the standard row; a given order replaces that row entirely, so it must name the standard
// buttons it wants as well. The stretch at the end keeps everything to the left.
QHBoxLayout *TfrmDocumentEntry::ToolBarRow(const QList<QWidget *> &order)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    const QList<QWidget *> standard{TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnPrint, TBtnExit, TBtnHelp};
    for (QWidget *w : order.isEmpty() ? standard : order)
        bar->addWidget(w);
    bar->addStretch(1);
    return bar;
}

// Sets EditMode before calling EditModeChanged, so an override can read either the member or the
// argument. Adding and Editing enable the same buttons: Save and Cancel on, Add, Edit, Delete and
// Exit off. Print is left as it is in every mode.
void TfrmDocumentEntry::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == Browsing;
    for (QToolButton *b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    EditModeChanged(mode);
}

void TfrmDocumentEntry::TBtnAddClick()
{
    RunHandler([this] {
        if (!settleFirst())
            AddDocument();
    });
}

// The mode changes before NewDocument runs, so the screen's controls have already followed
// EditModeChanged when they are emptied.
void TfrmDocumentEntry::AddDocument()
{
    SetEditMode(Adding);
    try {
        NewDocument();
    } catch (...) {
        // A note that could not be started (its connection lost, say) is not being added:
        // the screen browses again, so that the user's next 增加 starts it afresh.
        SetEditMode(Browsing);
        // Passed on so that the RunHandler frame in TBtnAddClick still reports the error; only the
        // mode is repaired here.
        throw;
    }
}

void TfrmDocumentEntry::TBtnEditClick()
{
    RunHandler([this] {
        if (settleFirst())
            return;
        // The mode is tested first, so CanEditDocument, which may speak to the user, is not asked
        // while a document is already being written.
        if (EditMode == Browsing && CanEditDocument())
            SetEditMode(Editing);
    });
}

// Runs the save steps in a fixed order: commit the open cell, settle an earlier save, fill in
// defaults, validate, write. The mode test also covers calls made from code, where a disabled
// button stops nothing.
void TfrmDocumentEntry::TBtnSaveClick()
{
    if (EditMode != Adding && EditMode != Editing)
        return;
    RunHandler([this] {
        // The value still in a cell editor is part of the document.
        if (!CommitCellEditors(this))
            return;
        // If the earlier save turns out to have been kept, this click ends here and writes
        // nothing. Going on would store the same document a second time. Only an outcome of
        // NotKept, or nothing pending, lets the save proceed.
        if (settleFirst())
            return;
        // Has to come before ValidateDocument, which should judge the values as they will be
        // written, with defaults applied.
        PrepareSave();
        if (const std::optional<EntryFault> fault = ValidateDocument()) {
            ShowFault(*fault);
            return;
        }
        SaveDocument();
    });
}

void TfrmDocumentEntry::ShowFault(const EntryFault &fault)
{
    ShowWarning(fault.text);
}

void TfrmDocumentEntry::TBtnCancelClick()
{
    RunHandler([this] {
        // A document whose save may have been kept is not dropped before the server says.
        if (settleFirst())
            return;
        // The mode goes back first, so CancelEdits restores or empties the fields with the screen
        // already browsing.
        SetEditMode(Browsing);
        CancelEdits();
    });
}

void TfrmDocumentEntry::CommitDocument(DbTransaction &tx, const QString &number)
{
    // drawn afresh for each commit: a screen also saves without 保存 (a take's counts on the
    // way to another drug), and a mark written twice is refused
    MarkDocument(number);
    tx.commit();
}

// metaObject() is virtual, so the mark carries the class name of the derived screen when that
// class declares Q_OBJECT. The number stored with it is what settleUnsettled later looks up.
void TfrmDocumentEntry::MarkDocument(const QString &number)
{
    His().MarkCommit({CommitMark::Draw(), QString::fromLatin1(metaObject()->className()), number});
}

// Call this from the catch block while the typed values are still on the screen: typedState() is
// taken here and compared at settling time to tell whether the user typed anything afterwards. The
// error is copied to the heap because the caught object ends with its handler. Without a number
// the message falls through to ShowSaveFailure, but the save is still held as unsettled.
void TfrmDocumentEntry::SaveFailed(const DbError &e, const QString &ownWords, const QString &number,
                                   std::function<void()> kept)
{
    if (const auto *unknown = dynamic_cast<const CommitUnknownError *>(&e)) {
        m_unsettled =
            Unsettled{std::make_shared<CommitUnknownError>(*unknown), number, false, std::move(kept), typedState()};
        // the number is the one thing to look for; the box may not show it yet
        if (!number.isEmpty()) {
            ShowErrorDetail(QStringLiteral("错误"), SaveUnknownText.arg(number), e.detail());
            return;
        }
    }
    ShowSaveFailure(ownWords, e);
}

void TfrmDocumentEntry::DeleteFailed(const DbError &e, const QString &number, std::function<void()> gone)
{
    if (const auto *unknown = dynamic_cast<const CommitUnknownError *>(&e)) {
        // No typed state is kept for a delete, since settleUnsettled compares it only for saves.
        m_unsettled = Unsettled{std::make_shared<CommitUnknownError>(*unknown), number, true, std::move(gone), {}};
        ShowErrorDetail(QStringLiteral("错误"), DeleteUnknownText, e.detail());
        return;
    }
    ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
}

// Normally shows the words alone. When called from the kept step of a settled save, it adds a line
// about the lost connection and sets m_keptSaid, so that settleUnsettled does not show a second
// message.
void TfrmDocumentEntry::ShowSavedText(const QString &words)
{
    if (!m_showingKept) {
        ShowInfo(words);
        return;
    }
    m_keptSaid = true;
    ShowInfo(words + QStringLiteral("\r\n") + (m_typedSince ? KeptBeforeChangesText : KeptText));
}

QString TfrmDocumentEntry::UnsettledNumber() const
{
    return m_unsettled ? m_unsettled->number : QString();
}

// Nothing and NotKept return false and the caller carries on. Kept, StillUnknown and
// NotThisScreens return true: the user has just been told something, and must start the action
// again if it is still wanted.
bool TfrmDocumentEntry::settleFirst()
{
    const Settled s = settleUnsettled();
    return s != Settled::Nothing && s != Settled::NotKept;
}

// Asks whether the commit took effect, then whether the document stands as expected, and only then
// runs the stored callback. Every path through the unknown lambda leaves m_unsettled in place, so
// the next action asks again; the other outcomes clear it.
TfrmDocumentEntry::Settled TfrmDocumentEntry::settleUnsettled(bool sayUnknown)
{
    if (!m_unsettled)
        return Settled::Nothing;
    const bool deletion = m_unsettled->deletion;
    const QString number = m_unsettled->number;
    const auto unknown = [&](const DbError &e) {
        if (sayUnknown)
            ShowErrorDetail(QStringLiteral("错误"),
                            deletion           ? DeleteUnknownText
                            : number.isEmpty() ? CommitUnknownText
                                               : SaveUnknownText.arg(number),
                            e.detail());
        return Settled::StillUnknown;
    };
    bool ours = false;
    try {
        if (!His().SettleCommit(*m_unsettled->commit)) {
            m_unsettled.reset();
            return Settled::NotKept;
        }
        // Kept by the mark: what the screen shows next is the document under the number the
        // mark names, if one still stands there.
        const CommitMark &mark = m_unsettled->commit->mark();
        ours = documentStands(mark.isEmpty() ? number : mark.number, deletion, !mark.isEmpty());
    } catch (const CommitUnknownError &e) {
        return unknown(e);
    } catch (const DbError &e) {
        // the server answered, then could not be asked what it holds under the number
        return unknown(DbError(e.message(), m_unsettled->commit->detail() + QStringLiteral("\r\n") + e.report()));
    }
    // Cleared before the callback runs, so that a callback which leads back into this screen finds
    // nothing pending and does not settle the same commit twice.
    const Unsettled settled = *std::exchange(m_unsettled, std::nullopt);
    if (!ours) {
        ShowErrorDetail(QStringLiteral("错误"),
                        (deletion ? DeletedElsewhereText : SavedElsewhereText).arg(settled.number),
                        settled.commit->detail());
        return Settled::NotThisScreens;
    }
    if (deletion) {
        if (settled.kept)
            settled.kept();
        ShowInfo(DeleteKeptText);
        return Settled::Kept;
    }
    // Compared before kept() runs, because kept() may reload the controls and wipe out the
    // difference.
    m_typedSince = typedState() != settled.typed;
    m_showingKept = true;
    m_keptSaid = false;
    // Resets m_showingKept even if kept() throws. Otherwise every later ShowSavedText would claim
    // that the save came from before a lost connection.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_showingKept};
    if (settled.kept)
        settled.kept();
    if (!m_keptSaid)
        ShowInfo(m_typedSince ? KeptBeforeChangesText : KeptText);
    return Settled::Kept;
}

// Builds one EXISTS test per table, joined with OR. With two tables the number is bound twice, and
// a row in either one counts as standing. A save expects a row to be found; an unmarked delete
// expects none.
bool TfrmDocumentEntry::documentStands(const QString &number, bool deletion, bool marked) const
{
    const DocumentRows rows = SavedRows();
    if ((deletion && marked) || rows.tables.isEmpty() || number.isEmpty())
        return true; // the mark alone says it, or there is nothing to look at
    QStringList any;
    QVariantList params;
    for (const QString &table : rows.tables) {
        // table and column are the family's own constants
        any << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)").arg(table, rows.numberColumn);
        params << number;
    }
    QSqlQuery q = His().exec(QStringLiteral("SELECT ") + any.join(QStringLiteral(" OR ")), params);
    const bool found = q.next() && q.value(0).toBool();
    return deletion ? !found : found;
}

// Reduces the visible input to one digest, so two moments can be compared without keeping the
// texts. It covers edits, spin boxes, combo boxes, checkable buttons, text boxes and grid cells.
QByteArray TfrmDocumentEntry::typedState() const
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    const auto add = [&h](const QString &text) {
        h.addData(text.toUtf8());
        // The separator keeps neighbouring values apart: without it "ab" then "c" would hash the
        // same as "a" then "bc".
        h.addData(QByteArrayView("\x1f", 1));
    };
    for (const QLineEdit *e : findChildren<QLineEdit *>())
        if (!e->parentWidget() || !qobject_cast<const QAbstractSpinBox *>(e->parentWidget()))
            add(e->text());
    for (const QAbstractSpinBox *e : findChildren<QAbstractSpinBox *>())
        add(e->text());
    for (const QComboBox *e : findChildren<QComboBox *>())
        add(e->currentText());
    for (const QAbstractButton *e : findChildren<QAbstractButton *>())
        if (e->isCheckable())
            add(e->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const QTextEdit *e : findChildren<QTextEdit *>())
        add(e->toPlainText());
    for (const QPlainTextEdit *e : findChildren<QPlainTextEdit *>())
        add(e->toPlainText());
    // the lines, as the grids hold them (not the lists of look-ups and drop-downs, which
    // are windows of their own)
    for (const QAbstractItemView *v : findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *m = v->model();
        if (!m || v->window() != window())
            continue;
        add(QString::number(m->rowCount()));
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                add(m->data(m->index(r, c), Qt::EditRole).toString());
    }
    return h.result();
}

QString TfrmDocumentEntry::DeleteQuestion() const
{
    return QStringLiteral("您真的要删除当前单据吗？");
}

void TfrmDocumentEntry::TBtnDeleteClick()
{
    RunHandler([this] {
        // Settling comes first because CanDeleteDocument and the question should concern a
        // document whose stored state is known.
        if (settleFirst() || !CanDeleteDocument())
            return;
        if (!AskYesNo(DeleteQuestion(), QStringLiteral("询问")))
            return;
        RemoveDocument();
    });
}

void TfrmDocumentEntry::TBtnPrintClick()
{
    RunHandler([this] {
        if (!settleFirst())
            PrintDocument();
    });
}

void TfrmDocumentEntry::TBtnExitClick()
{
    // Writes the open cell back before closing, so that the closing check sees the value just
    // typed.
    RunHandler([this] { CommitCellEditors(this); });
    close();
}

// Only StillUnknown stops the load; after any other outcome the requested document replaces what
// is shown. An error inside the frame leaves found false, so the caller sees the same result as
// for a missing document.
bool TfrmDocumentEntry::OpenByNumber(const QString &number)
{
    bool found = false;
    RunHandler([&] {
        // what became of a save or delete left unsettled is known before another document is shown
        if (settleUnsettled() == Settled::StillUnknown)
            return;
        SetEditMode(Browsing);
        found = LoadDocument(number.trimmed());
    });
    return found;
}

// The kind of operation is read beforehand because settling may empty m_unsettled. The unknown
// outcome is not announced separately, since the closing question already says it. Agreeing to
// leave drops the pending record; a kept delete, an unkept commit or nothing pending goes on to
// the base class's question.
void TfrmDocumentEntry::FormCloseQuery(bool &canClose)
{
    const bool deletion = m_unsettled && m_unsettled->deletion;
    Settled settled = Settled::Nothing;
    RunHandler([&] { settled = settleUnsettled(false); });
    if (settled == Settled::StillUnknown) {
        canClose = AskYesNo(CloseUnknownQuestion(deletion, m_unsettled->number), AskCaption, false);
        if (canClose)
            m_unsettled.reset();
        return;
    }
    // The kept document is shown as saved: the screen closes when the user closes it again.
    if (settled == Settled::Kept && !deletion) {
        canClose = false;
        return;
    }
    TfrmOperateModel::FormCloseQuery(canClose);
}

// True means the document was loaded, not that editing began: CanEditDocument may still refuse,
// which leaves it open for browsing.
bool TfrmDocumentEntry::OpenForEditing(const QString &number)
{
    // A document being written here is not dropped without asking.
    if (EditMode == Adding || EditMode == Editing) {
        CommitCellEditors(this);
        if (!AskYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问")))
            return false;
        TBtnCancelClick();
        // a save whose outcome the server still cannot tell keeps its document on the screen
        if (EditMode != Browsing)
            return false;
    }
    if (!OpenByNumber(number))
        return false;
    TBtnEditClick();
    return true;
}

void TfrmDocumentEntry::WalkLines(YkGrid *grid, LineWalk walk)
{
    // A condition set by the caller is kept. The default reads the mode and the grid's data set at
    // each call, so it follows later changes to both.
    if (!walk.active)
        walk.active = [this, grid] {
            return (EditMode == Adding || EditMode == Editing) && grid->dataSet() && grid->dataSet()->Active();
        };
    InstallLineWalk(grid, std::move(walk));
}
