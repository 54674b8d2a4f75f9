#include "foundation/documententry.h"

#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"

#include <QHBoxLayout>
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
    RunHandler([this] { AddDocument(); });
}

void TfrmDocumentEntry::AddDocument()
{
    SetEditMode(Adding);
    NewDocument();
}

void TfrmDocumentEntry::TBtnEditClick()
{
    RunHandler([this] {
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
        if (settleUnsettledSave())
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
        if (settleUnsettledSave())
            return;
        SetEditMode(Browsing);
        CancelEdits();
    });
}

void TfrmDocumentEntry::SaveFailed(const DbError &e, const QString &ownWords, const QString &number,
                                   std::function<void()> kept)
{
    if (const auto *unknown = dynamic_cast<const CommitUnknownError *>(&e))
        m_unsettled = UnsettledSave{std::make_shared<CommitUnknownError>(*unknown), number, std::move(kept)};
    ShowSaveFailure(ownWords, e);
}

QString TfrmDocumentEntry::UnsettledNumber() const
{
    return m_unsettled ? m_unsettled->number : QString();
}

bool TfrmDocumentEntry::settleUnsettledSave()
{
    if (!m_unsettled)
        return false;
    try {
        if (!His().SettleCommit(*m_unsettled->commit)) {
            m_unsettled.reset();
            return false;
        }
    } catch (const CommitUnknownError &e) {
        ShowSaveFailure(QString(), e);
        return true;
    }
    const std::function<void()> kept = std::exchange(m_unsettled, std::nullopt)->kept;
    if (kept)
        kept();
    return true;
}

QString TfrmDocumentEntry::DeleteQuestion() const
{
    return QStringLiteral("您真的要删除当前单据吗？");
}

void TfrmDocumentEntry::TBtnDeleteClick()
{
    RunHandler([this] {
        if (!CanDeleteDocument())
            return;
        if (!AskYesNo(DeleteQuestion(), QStringLiteral("询问")))
            return;
        RemoveDocument();
    });
}

void TfrmDocumentEntry::TBtnPrintClick()
{
    RunHandler([this] { PrintDocument(); });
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
        SetEditMode(Browsing);
        found = LoadDocument(number.trimmed());
    });
    return found;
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
