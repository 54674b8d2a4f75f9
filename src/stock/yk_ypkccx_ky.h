#pragma once
// The research store's stock query (药品库存信息查询): the stock per drug, observed
// disease kind and medication number, and below it the batches of the row under the
// cursor. Built from the ordinary stock query's pieces (filter bar, grids, tools).
#include "foundation/basescreens.h"

class QCheckBox;
class QTabWidget;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TDrugFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_YPKCCX_KY : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKCCX_KY(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnRefreshClick();
    void TBtnLocateClick();
    void BtnSelectClick();
    void BtnPrintClick();
    void BtnOutputClick();
    void ECmb_YPLBChange();
    void DBGridEh1DblClick();
    // The stock tab's caption names the row under the cursor.
    void UpdateCaption();
    // Opens the batches of the row under the cursor.
    void OpenBatches();

    QToolButton *TBtnLocate, *TBtnRefresh, *BtnSelect, *BtnPrint, *BtnOutput, *BtnExit;
    QCheckBox *CheckBoxXSLKC;
    TDrugFilterBar *FilterBar;
    QTabWidget *PageControl1;
    YkGrid *DBGridEh1, *DBGridEh2;
    YkQuery *QueryBHKC, *QueryYPPCKC;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;

private:
    QString stockSql(QVariantList &params) const;
};
