#pragma once
// Total stock-take audit (总量盘点审核): a second person reviews the counted lines of the
// store's open total take and confirms it; nothing typed here is saved.
#include "stocktake/stocktakescreen.h"

class TfrmYK_YPZLPDSH : public TStockTakeScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_YPZLPDSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnOptionClick();
    void TBtnPrintClick();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;

protected:
    QStringList LinesSql() const override;
    void ScreenShown() override;
};
