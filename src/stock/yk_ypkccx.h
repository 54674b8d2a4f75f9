#pragma once
// The stock query (药品库存信息查询): the store's stock per drug, or per batch by a
// site parameter, with the batches of the drug under the cursor and its stock in
// every pharmacy. It only reads; it prints and exports the list.
#include "foundation/basescreens.h"

class QCheckBox;
class QTabWidget;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TDrugFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_YPKCCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKCCX(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnRefreshClick();
    void TBtnLocateClick();
    void BtnSelectClick();
    void BtnPrintClick();
    void BtnOutputClick();
    void ECmb_YPLBChange();
    void DBGridEh1DblClick();
    // The upper tab's caption names the drug under the cursor.
    void UpdateCaption();
    // Opens the batch and pharmacy lists of the drug under the cursor.
    void OpenDetails();

    // The rows shown before the rest of a refresh is read.
    static constexpr int FirstPageRows = 100;

Q_SIGNALS:
    // The first page of a refresh is on screen.
    void firstRowsShown();

public:
    QToolButton *TBtnLocate, *TBtnRefresh, *BtnSelect, *BtnPrint, *BtnOutput, *BtnExit;
    QCheckBox *CheckBoxXSLKC;
    TDrugFilterBar *FilterBar;
    QTabWidget *PageUpper, *PageLower;
    YkGrid *DBGridEh1, *DBGridEh2, *DBGridEh3;
    YkQuery *QueryYPKCXX, *QueryYPPCKC, *QueryYFKCXX;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;

private:
    QString drugListSql(QVariantList &params, QString &order) const;
};
