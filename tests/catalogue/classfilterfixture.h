#pragma once
// The class filter bar of a catalogue screen set to every category.
#include "catalogue/classfilterbar.h"
#include "foundation/expandcombobox.h"

#include <QTest>

// "<全部>" is the last entry of the category list.
inline void ChooseAllCategories(TClassFilterBar *bar)
{
    TExpandComboBox *box = bar->ECmb_YPLB;
    box->SetItemIndex(box->count() - 1);
    QCOMPARE(box->currentText(), QStringLiteral("<全部>"));
}
