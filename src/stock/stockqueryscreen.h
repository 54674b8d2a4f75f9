#pragma once
// What the store's stock query and the research store's stock query have alike: the
// tool bar, the drug filter bar with "显示零库存批次", the stock list over its batch list,
// find, the column chooser, print and output of the list, the stock tab's caption that
// follows the row under the cursor and the show-time column rules. Each screen gives its
// own statements, the details of a row and the pages the grids stand on.
#include "foundation/basescreens.h"
#include "stock/stockgrid.h"

class QCheckBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TDrugFilterBar;
class YkGrid;
class YkQuery;

class TStockQueryScreen : public TfrmQueryModel
{
    Q_OBJECT
public:
    // The stored layout, then the column rules (they win over it).
    virtual void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    virtual void TBtnRefreshClick() = 0;
    // The details of the row under the cursor.
    virtual void OpenDetails() = 0;
    void TBtnLocateClick();
    void BtnSelectClick();
    void BtnPrintClick();
    void BtnOutputClick();
    void ECmb_YPLBChange();
    // Brings the batch tab to the front.
    void DBGridEh1DblClick();
    // The stock tab's caption names the row under the cursor.
    void UpdateCaption();

    QToolButton *TBtnLocate, *TBtnRefresh, *BtnSelect, *BtnPrint, *BtnOutput, *BtnExit;
    QCheckBox *CheckBoxXSLKC;
    TDrugFilterBar *FilterBar;
    YkGrid *DBGridEh1, *DBGridEh2;
    YkQuery *QueryYPPCKC;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    // The stock list runs over a query of the given name; the screen puts the grids on
    // its pages (StockTabs, BatchTabs) below the filters in Page.
    TStockQueryScreen(const QString &formName, const QString &stockQueryName, const QList<StockColumn> &stockColumns,
                      const QList<StockColumn> &batchColumns, QWidget *parent);
    void FirstShown() override;
    // The print date under a printed list.
    virtual QString printedOn() const;
    bool listEmpty() const;
    // The conditions of a statement over the stock batches Z of the drugs X: the filter
    // bar's (the secondary class on the given column), the batches without stock only when
    // they are asked for, the store.
    QString batchConditions(const QString &secondaryColumn, QVariantList &params) const;

    YkQuery *StockQuery;
    QVBoxLayout *Page;
    QTabWidget *StockTabs = nullptr;
    QTabWidget *BatchTabs = nullptr;
};
