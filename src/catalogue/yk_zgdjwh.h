#pragma once
// The government maximum price and the remark of the drugs the store created,
// edited in one grid and written together.
#include "catalogue/drugattributescreen.h"

class TfrmYK_ZGDJWH : public TDrugAttributeScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_ZGDJWH(QWidget *parent = nullptr);

    void TBtnCancelClick() override;
    void TBtnRefreshClick() override;
    void TBtnSaveAsClick();

    QToolButton *TBtnSaveAs;

protected:
    DrugAttributeSet attributeSet() const override;
    void beforeSave() override;
};
