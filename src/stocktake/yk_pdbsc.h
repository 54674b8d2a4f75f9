#pragma once
// The scope dialog of a new stock-take (盘点表生成), the store's own kind of drugs
// chosen first.
#include "foundation/drugscopedialog.h"

class TfrmYK_PDBSC : public TDrugScopeDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_PDBSC(QWidget *parent = nullptr);
};
