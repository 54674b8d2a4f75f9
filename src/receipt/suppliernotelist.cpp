#include "receipt/suppliernotelist.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/ykquery.h"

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
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->clear();
        CmbGHDW->addItems(captions);
        CmbGHDW->SetValues(codes);
        if (!captions.isEmpty()) {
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
        CmbGHDW->Values().removeAt(i);
        CmbGHDW->SetItemIndex(CmbGHDW->count() > 0 ? 0 : -1);
    }
    LoadNotes();
}
