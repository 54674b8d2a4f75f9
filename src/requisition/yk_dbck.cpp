/*
 * Supplies the transfer-specific parts of the outbound entry base: a head with destination store
 * and transfer kind, its checks, and its loading, update and deletion. The constructor hands the
 * base a transfer setup and lays out the base's widgets together with its own. Opening a document
 * fills QueryDBD, from which ShowHead fills the boxes; chosenDestination then weighs a pick in the
 * lookup box against that loaded head. NewHead gathers the head from the screen, and UpdateHead
 * reuses it with the current number. Because the loaded head serves as fallback, picks left over
 * in the lookup box must be cleared whenever a document is shown, started or opened for editing.
 */
#include "requisition/yk_dbck.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/outbounddocument.h"
#include "requisition/outboundnotes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString TransferToItselfText = QStringLiteral("调拨部门不能是本药库!");

} // namespace

// Static, so the position in the unit cycle is shared by the instances of this screen and outlasts
// them.
int TfrmYK_DBCK::UnitCycleIndex = 0;

TfrmYK_DBCK::TfrmYK_DBCK(QWidget *parent) : TfrmOutboundEntry(TransferEntrySetup(), parent)
{
    setObjectName(QStringLiteral("frmYK_DBCK"));
    setWindowTitle(QStringLiteral("调拨出库"));
    // Second names for the base's number box and lines query. They are the same objects, so a
    // change made through one name is seen through the other.
    UMEdtDBDH = NumberBox;
    QueryDBMX = Lines;
    QueryDBD = new YkQuery(this);
    QueryDBD->setObjectName(QStringLiteral("QueryDBD"));

    // FormShow later replaces this filter with one that also leaves out the store itself.
    IEdtDCBM = NewDepartmentLookup(this, QStringLiteral("IEdtDCBM"), QStringLiteral("BMXZ00 in('6','7')"));
    connect(IEdtDCBM, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtDCBMKeyDown(key, shift); });
    // The filter notices focus entering the box, which is the moment IEdtDCBMEnter applies the
    // user's lookup options.
    IEdtDCBM->installEventFilter(this);

    // The transfer kinds, read once for the life of the screen.
    ECmbCKLX = new TExpandComboBox(this);
    ECmbCKLX->setObjectName(QStringLiteral("ECmbCKLX"));
    QStringList quoted;
    for (const OutboundKind &k : TransferKinds()) {
        ECmbCKLX->addItem(k.name);
        // Codes are appended in step with the names, so an item's position also finds its code.
        // ShowHead goes the other way, from code to position.
        ECmbCKLX->Values() << k.code;
        quoted << QLatin1Char('\'') + k.code + QLatin1Char('\'');
    }
    TransferTypeList = QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    // The first kind is preselected. Without kinds the index is -1, which HeadFault refuses when
    // saving.
    ECmbCKLX->SetItemIndex(ECmbCKLX->count() > 0 ? 0 : -1);
    ECmbCKLX->installEventFilter(this);

    TBtnPrePrint =
        AddEntryButton(QStringLiteral("TBtnPrePrint"), QStringLiteral("打印(&P)"), &TfrmYK_DBCK::TBtnPrePrintClick);
    // The base's print button is not placed in the tool bar below; left visible it would float
    // over the form. TBtnPrePrint does the printing here.
    TBtnPrint->setVisible(false);

    auto *page = NewPage();
    page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnPrePrint, TBtnExit}));
    auto *title = new QLabel(QStringLiteral("药品调拨单"), this);
    title->setAlignment(Qt::AlignCenter);
    page->addWidget(title);
    auto *head = new QGridLayout;
    head->addWidget(HeadLabel(QStringLiteral("调拨单号"), UMEdtDBDH), 0, 0);
    head->addWidget(UMEdtDBDH, 0, 1);
    head->addWidget(HeadLabel(QStringLiteral("调向部门"), IEdtDCBM), 0, 2);
    head->addWidget(IEdtDCBM, 0, 3);
    head->addWidget(HeadLabel(QStringLiteral("出库类型(&1)"), ECmbCKLX), 0, 4);
    head->addWidget(ECmbCKLX, 0, 5);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);
    resize(1024, 640);
}

// The base looks at the event first, and what it consumes is not examined here. The focus event is
// passed on, so the lookup box still gets it.
bool TfrmYK_DBCK::eventFilter(QObject *watched, QEvent *event)
{
    if (TfrmOutboundEntry::eventFilter(watched, event))
        return true;
    if (watched == IEdtDCBM && event->type() == QEvent::FocusIn)
        IEdtDCBMEnter();
    if (watched == ECmbCKLX && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(k->key())) {
            // Enter moves on to the lines and is consumed, so the combo box does not act on it as
            // well.
            ECmbCKLXKeyDown(k->key(), k->modifiers());
            return true;
        }
    }
    return false;
}

void TfrmYK_DBCK::FormShow()
{
    ShowWholesaleColumns({"QLDJ00", "C_QLJE", "C_JXCJ"});
    if (IsSite(Site::S15))
        for (const char *f : {"GJDJ00", "C_GJJE"})
            DBGridEh1->setColumnVisible(Column(QLatin1String(f)), false);
    LimitDrugsToStore();
    // A transfer goes to another store: the store itself is not offered.
    IEdtDCBM->QueryOption().FilterStr = QStringLiteral("BMXZ00 in('6','7') AND BMBH00<>?");
    // The value for the ? in the filter above; the two must be changed together.
    IEdtDCBM->QueryOption().FilterParams = {StoreDeptId};
    TBtnPrePrint->setVisible(IsSite(Site::S13));
    StartBrowsing();
}

// The base runs first and may change key, which is passed by reference. The shortcuts after it
// apply while adding or editing, because EditModeChanged disables the head boxes while browsing
// and they could not take the focus.
void TfrmYK_DBCK::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOutboundEntry::FormKeyDown(key, shift);
    if (EditMode != Adding && EditMode != Editing)
        return;
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        ECmbCKLX->setFocus();
        // Zero leaves the caller no key to process further.
        key = 0;
        return;
    }
    TabInLines(key, shift);
}

void TfrmYK_DBCK::EditModeChanged(int mode)
{
    TfrmOutboundEntry::EditModeChanged(mode);
    const bool browse = mode == Browsing;
    IEdtDCBM->setEnabled(!browse);
    ECmbCKLX->setEnabled(!browse);
    ShowModeStatus(mode, QStringLiteral("     F5切换药品单位"));
}

void TfrmYK_DBCK::IEdtDCBMEnter()
{
    ApplyUserLookupOptions(IEdtDCBM);
}

void TfrmYK_DBCK::IEdtDCBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (IsEnterKey(key))
        ECmbCKLX->setFocus();
}

void TfrmYK_DBCK::ECmbCKLXKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // Row -1 stands for the current line.
    SelectCell(-1, QStringLiteral("YPMC00"));
}

void TfrmYK_DBCK::FocusAfterNumber()
{
    IEdtDCBM->setFocus();
}

bool TfrmYK_DBCK::LoadTransferHead(const QString &number)
{
    // The number is bound together with the store's own id, so both decide which head is found.
    return OpenHead(QueryDBD, TransferHeadSql(), {number.trimmed(), StoreDeptId});
}

void TfrmYK_DBCK::ShowHead()
{
    IEdtDCBM->setText(QueryDBD->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    // Setting the text is display only. With the old pick dropped, the destination comes from the
    // loaded head.
    IEdtDCBM->SelectedValues.clear();
    // A stored code that is not among the kinds gives index -1, so no kind is selected and
    // HeadFault asks for one before a save.
    ECmbCKLX->SetItemIndex(
        int(ECmbCKLX->Values().indexOf(QueryDBD->FieldValue(QStringLiteral("CKLXBH")).toString().trimmed())));
}

// Closing QueryDBD matters as much as emptying the box: otherwise the destination of the document
// shown before could serve as fallback for a new one. The transfer kind is left as it was.
void TfrmYK_DBCK::ClearHead()
{
    QueryDBD->Close();
    IEdtDCBM->clear();
    IEdtDCBM->SelectedValues.clear();
    IEdtDCBM->setFocus();
}

void TfrmYK_DBCK::EditStarted()
{
    // The save keeps the head's destination unless the user picks another one.
    IEdtDCBM->SelectedValues.clear();
}

// Both fields must be empty. A line with a quantity but no drug does not count as blank.
bool TfrmYK_DBCK::IsBlankLastLine(int row) const
{
    return Lines->Value(row, QStringLiteral("YPMC00")).toString().trimmed().isEmpty() &&
           Lines->Value(row, QStringLiteral("QLSL00")).toString().trimmed().isEmpty();
}

QVariant TfrmYK_DBCK::chosenDestination() const
{
    return ChosenDepartment(IEdtDCBM, QueryDBD);
}

// The first fault found is returned. Row -1 with a widget name points at the head instead of a
// line, and ShowFault uses the name to place the focus.
std::optional<EntryFault> TfrmYK_DBCK::HeadFault()
{
    // A name typed without choosing a store names no destination either.
    const QVariant dest = chosenDestination();
    // The text is tested besides the id: if the user empties the box during an edit, the loaded
    // head could still yield a destination.
    if (IEdtDCBM->text().trimmed().isEmpty() || dest.isNull() || dest.toString().trimmed().isEmpty())
        return EntryFault{-1, QStringLiteral("IEdtDCBM"), QStringLiteral("调拨部门不能为空!")};
    // Sent to itself, the confirmation would take the drugs out of the store's stock
    // with nowhere to put them (a transfer posts the store's issue side only).
    if (dest.toInt() == StoreDeptId)
        return EntryFault{-1, QStringLiteral("IEdtDCBM"), TransferToItselfText};
    // Without a transfer kind there is nothing the document could be saved as.
    if (ECmbCKLX->ItemIndex() < 0)
        return EntryFault{-1, QStringLiteral("ECmbCKLX"), SaveErrorText()};
    return std::nullopt;
}

void TfrmYK_DBCK::ShowFault(const EntryFault &fault)
{
    TfrmOutboundEntry::ShowFault(fault);
    if (fault.field == QLatin1String("IEdtDCBM"))
        IEdtDCBM->setFocus();
}

OutboundHead TfrmYK_DBCK::NewHead()
{
    OutboundHead h;
    h.store = StoreDeptId;
    h.dept = chosenDestination();
    h.operatorId = SessionEmployeeId;
    h.kind = ECmbCKLX->ItemIndex() >= 0 ? ECmbCKLX->CurrentValue() : QString();
    return h;
}

// The head is the one a new document would get, plus the number. Its operator is therefore the
// employee of the current session, not one read back from the stored head.
void TfrmYK_DBCK::UpdateHead()
{
    OutboundHead h = NewHead();
    h.number = CurrentTransferNo;
    UpdateTransferHead(h);
}

void TfrmYK_DBCK::DeleteDocumentRows(const QString &number)
{
    DeleteTransfer(number);
}

QString TfrmYK_DBCK::SaveErrorText() const
{
    return QStringLiteral("可能是该调拨单有多条相同药品或调拨单已被确认.");
}

// Columns are compared by their position in the grid, so reordering them changes where Enter
// leads.
bool TfrmYK_DBCK::EnterInColumn(const QString &field)
{
    // Left of the quantity: the quantity of this line; right of it: that of the next.
    if (Column(field) > Column(QStringLiteral("QLSL00")))
        NextLine();
    SelectCell(-1, QStringLiteral("QLSL00"));
    return true;
}

// The count parameter takes effect when the switch parameter is Y; otherwise the result is 0,
// whatever the count holds.
int TfrmYK_DBCK::LineLimit() const
{
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") ? ParamYK_RCKTJDDYHS : 0;
}

void TfrmYK_DBCK::TBtnPrePrintClick()
{
    if (!Lines->Active() || Lines->IsEmpty())
        return;
    // The number comes from the number box, not from CurrentTransferNo. A failure in the template
    // printing ends in a message here and does not leave the handler.
    try {
        PrintTransferByTemplate(UMEdtDBDH->text());
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromStdString(e.what()));
    }
}
