#pragma once
// The stock alert (药品库存预警): the store's drugs whose stock is below their lower
// limit, with the stock of the drug under the cursor in every pharmacy.
#include "foundation/basescreens.h"

class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TDrugFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_YPKQYJ : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKQYJ(QWidget *parent = nullptr);

    bool ShowsMaximized() const override { return true; }
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnRefreshClick();
    void TBtnLocateClick();
    void BtnSelectClick();
    void BtnPrintClick();
    void ECmb_YPLBChange();

    QToolButton *TBtnLocate, *TBtnRefresh, *BtnSelect, *BtnPrint, *BtnExit;
    TDrugFilterBar *FilterBar;
    YkGrid *DBGridEh1, *DBGridEh3;
    YkQuery *QueryDQYPCX, *QueryYFKCXX;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;

private:
};
