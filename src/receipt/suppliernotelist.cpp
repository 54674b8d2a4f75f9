/*
 * Offers suppliers in a combo box over their notes and, for lists that issue drugs on, gathers the
 * data of a confirmation. FillSuppliers loads the box and lists the notes through LoadNotes; a
 * later change of choice gets there through CmbGHDWChange. dropSupplierWhenDone takes out a
 * supplier whose notes list has run empty. Captions and codes are parallel lists and must change
 * together. PrepareConfirmation reads the look-up made by CreateIssueDepartment, which has to run
 * first.
 */
#include "receipt/suppliernotelist.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/storelock.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QStringList>

void TSupplierNoteList::AddSupplierCombo(QHBoxLayout *row)
{
    LblGHDW = new QLabel(QStringLiteral("供货单位"), this);
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(260);
    LblGHDW->setBuddy(CmbGHDW);
    row->addWidget(LblGHDW);
    row->addWidget(CmbGHDW);
    connect(CmbGHDW, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CmbGHDWChange(); }); });
}

void TSupplierNoteList::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TReceiptNoteList::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Qt reports Shift+Tab as Key_Backtab, so Shift is passed explicitly here to mark the
        // backward move.
        GridMoveCell(this, DBGridEhYRKMX, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : shift);
    } else if (key == Qt::Key_1 && (shift & Qt::AltModifier)) {
        CmbGHDW->setFocus();
        key = 0;
    }
}

void TSupplierNoteList::CmbGHDWChange()
{
    LoadNotes();
}

QString TSupplierNoteList::supplierCode() const
{
    return CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue();
}

void TSupplierNoteList::FillSuppliers(QSqlQuery &suppliers, const QString &remembered, bool firstWhenGone)
{
    QStringList captions, codes;
    while (suppliers.next()) {
        codes << suppliers.value(0).toString();
        captions << suppliers.value(1).toString();
    }
    {
        // Refilling the box changes its index several times; unblocked, each change would load
        // notes while captions and codes do not match yet.
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->clear();
        CmbGHDW->addItems(captions);
        CmbGHDW->SetValues(codes);
        if (!captions.isEmpty()) {
            // The match is by name, not code: with A, B, C listed, "B" gives 1, while a missing
            // "D" gives -1, or 0 with firstWhenGone.
            int i = remembered.isEmpty() ? 0 : int(captions.indexOf(remembered));
            if (i < 0 && firstWhenGone)
                i = 0;
            CmbGHDW->SetItemIndex(i);
        } else {
            CmbGHDW->SetItemIndex(-1);
        }
    }
    QueryCGY->Open();
    LoadNotes();
}

void TSupplierNoteList::dropSupplierWhenDone()
{
    if (!QueryYPRKD->IsEmpty() || CmbGHDW->ItemIndex() < 0)
        return;
    const int i = CmbGHDW->ItemIndex();
    {
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->removeItem(i);
        // Codes 10, 20, 30 without row 1 must become 10, 30; otherwise the third caption would
        // answer with code 20.
        CmbGHDW->Values().removeAt(i);
        CmbGHDW->SetItemIndex(CmbGHDW->count() > 0 ? 0 : -1);
    }
    LoadNotes();
}

void TIssuingNoteList::CreateIssueDepartment()
{
    LblLYBM = new QLabel(QStringLiteral("发往部门"), this);
    LblLYBM->setObjectName(QStringLiteral("LblLYBM"));
    IEdtLYBM = new TInputEditBDE(this);
    IEdtLYBM->setObjectName(QStringLiteral("IEdtLYBM"));
    IEdtLYBM->setMinimumWidth(180);
    ConfigureIssueDepartmentLookup(IEdtLYBM);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == IEdtLYBM)
            IEdtLYBMEnter();
    });
}

void TIssuingNoteList::IEdtLYBMEnter()
{
    ApplyUserLookupOptions(IEdtLYBM);
}

bool TIssuingNoteList::issueOnConfigured() const
{
    return ParamCache && ParamCache->GetCS(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("N")) == "Y";
}

void TIssuingNoteList::ShowIssueDepartment()
{
    const bool issueOn = issueOnConfigured();
    LblLYBM->setVisible(issueOn);
    IEdtLYBM->setVisible(issueOn);
}

bool TIssuingNoteList::PrepareConfirmation(ReceiptConfirmation &c)
{
    // Typed text alone is not a choice: the values of a picked row must be there too, since the
    // destination is read from them.
    if (issueOnConfigured() && (IEdtLYBM->text().trimmed().isEmpty() || IEdtLYBM->SelectedValues.size() < 5)) {
        ShowMsg(QStringLiteral("请选择发往部门，系统将自动增加该部门药品库存！"), 3);
        return false;
    }
    c.RKDH00 = CurrentNumber();
    c.issueToDepartment = issueOnConfigured();
    c.destination = c.issueToDepartment ? LookupValue(IEdtLYBM, QStringLiteral("BMBH00")).trimmed().toInt() : 0;
    c.employee = SessionEmployeeId;
    c.store = StoreDeptId;
    c.sessionSerial = SessionLogSerialCopy;
    // The lock is checked after c is filled, so a false result can leave c complete; the caller
    // must go by the result.
    const QString refusal = StoreLockRefusal(StoreDeptId);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    return true;
}
