#pragma once
// The scope of a generated price change sheet (调价表生成).
#include "foundation/drugscopedialog.h"

class TfrmYK_TJBSC : public TDrugScopeDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_TJBSC(QWidget *parent = nullptr);
};
