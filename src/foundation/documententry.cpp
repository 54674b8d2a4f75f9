#include "foundation/documententry.h"

#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"

#include <QHBoxLayout>
#include <QSqlQuery>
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

void TfrmDocumentEntry::AddDocument()
{
    SetEditMode(Adding);
    NewDocument();
}

void TfrmDocumentEntry::TBtnEditClick()
{
    RunHandler([this] {
        if (settleFirst())
            return;
        if (EditMode == Browsing && CanEditDocument())
            SetEditMode(Editing);
    });
}

void TfrmDocumentEntry::TBtnSaveClick()
{
    if (EditMode != Adding && EditMode != Editing)
        return;
    RunHandler([this] {
        // The value still in a cell editor is part of the document.
        if (!CommitCellEditors(this))
            return;
        if (settleFirst())
            return;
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
        SetEditMode(Browsing);
        CancelEdits();
    });
}

void TfrmDocumentEntry::SaveFailed(const DbError &e, const QString &ownWords, const QString &number,
                                   std::function<void()> kept)
{
    if (const auto *unknown = dynamic_cast<const CommitUnknownError *>(&e))
        m_unsettled = Unsettled{std::make_shared<CommitUnknownError>(*unknown), number, false, std::move(kept)};
    ShowSaveFailure(ownWords, e);
}

void TfrmDocumentEntry::DeleteFailed(const DbError &e, const QString &number, std::function<void()> gone)
{
    if (const auto *unknown = dynamic_cast<const CommitUnknownError *>(&e)) {
        m_unsettled = Unsettled{std::make_shared<CommitUnknownError>(*unknown), number, true, std::move(gone)};
        ShowErrorDetail(QStringLiteral("错误"), DeleteUnknownText, e.detail());
        return;
    }
    ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
}

void TfrmDocumentEntry::ShowSavedText(const QString &words)
{
    if (!m_showingKept) {
        ShowInfo(words);
        return;
    }
    m_keptSaid = true;
    ShowInfo(words + QStringLiteral("\r\n") + KeptBeforeChangesText);
}

QString TfrmDocumentEntry::UnsettledNumber() const
{
    return m_unsettled ? m_unsettled->number : QString();
}

bool TfrmDocumentEntry::settleFirst()
{
    const Settled s = settleUnsettled();
    return s != Settled::Nothing && s != Settled::NotKept;
}

TfrmDocumentEntry::Settled TfrmDocumentEntry::settleUnsettled(bool sayUnknown)
{
    if (!m_unsettled)
        return Settled::Nothing;
    const bool deletion = m_unsettled->deletion;
    const auto unknown = [&](const DbError &e) {
        if (sayUnknown)
            ShowErrorDetail(QStringLiteral("错误"), deletion ? DeleteUnknownText : CommitUnknownText, e.detail());
        return Settled::StillUnknown;
    };
    bool ours = false;
    try {
        if (!His().SettleCommit(*m_unsettled->commit)) {
            m_unsettled.reset();
            return Settled::NotKept;
        }
        ours = writtenByLostTransaction();
    } catch (const CommitUnknownError &e) {
        return unknown(e);
    } catch (const DbError &e) {
        // the server answered, then could not be asked what it holds under the number
        return unknown(DbError(e.message(), m_unsettled->commit->detail() + QStringLiteral("\r\n") + e.report()));
    }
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
    m_showingKept = true;
    m_keptSaid = false;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_showingKept};
    if (settled.kept)
        settled.kept();
    if (!m_keptSaid)
        ShowInfo(KeptBeforeChangesText);
    return Settled::Kept;
}

bool TfrmDocumentEntry::writtenByLostTransaction() const
{
    const DocumentRows rows = SavedRows();
    if (rows.tables.isEmpty() || m_unsettled->number.isEmpty())
        return true; // nothing to compare with
    // A row's xmin is the low 32 bits of the (sub)transaction that wrote it. The lost
    // transaction's rows carry its number or its subtransactions', which come after it; a
    // row written before it, or none at all, is another transaction's document under the
    // same number (a server switched or restored to an older copy hands numbers out again).
    const QString lost = QString::number(m_unsettled->commit->transaction().toULongLong() & 0xFFFFFFFFULL);
    QStringList any;
    QVariantList params;
    for (const QString &table : rows.tables) {
        // table and column are the family's own constants
        any << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?%3)")
                   .arg(table, rows.numberColumn,
                        m_unsettled->deletion ? QString()
                                              : QStringLiteral(" AND (xmin::text::bigint - ?::bigint + 4294967296)"
                                                               " % 4294967296 < 2147483648"));
        params << m_unsettled->number;
        if (!m_unsettled->deletion)
            params << lost;
    }
    QSqlQuery q = His().exec(QStringLiteral("SELECT ") + any.join(QStringLiteral(" OR ")), params);
    const bool found = q.next() && q.value(0).toBool();
    // a kept delete leaves nothing under the number; a kept save leaves a row of its own
    return m_unsettled->deletion ? !found : found;
}

QString TfrmDocumentEntry::DeleteQuestion() const
{
    return QStringLiteral("您真的要删除当前单据吗？");
}

void TfrmDocumentEntry::TBtnDeleteClick()
{
    RunHandler([this] {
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
    RunHandler([this] { CommitCellEditors(this); });
    close();
}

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

void TfrmDocumentEntry::FormCloseQuery(bool &canClose)
{
    const bool deletion = m_unsettled && m_unsettled->deletion;
    Settled settled = Settled::Nothing;
    RunHandler([&] { settled = settleUnsettled(false); });
    if (settled == Settled::StillUnknown) {
        canClose = AskYesNo(deletion ? CloseDeleteUnknownText : CloseSaveUnknownText, AskCaption, false);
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
    if (!walk.active)
        walk.active = [this, grid] {
            return (EditMode == Adding || EditMode == Editing) && grid->dataSet() && grid->dataSet()->Active();
        };
    InstallLineWalk(grid, std::move(walk));
}
