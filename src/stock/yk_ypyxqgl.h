#pragma once
// The expiry list (药品有效期管理): the store's batches that still hold stock and
// expire on or before a date, or within a range of dates.
#include "foundation/basescreens.h"

class QCheckBox;
class QDateEdit;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TDrugFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_YPYXQGL : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPYXQGL(QWidget *parent = nullptr);

    bool ShowsMaximized() const override { return true; }
    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnRefreshClick();
    void TBtnLocateClick();
    void BtnSelectClick();
    void BtnPrintClick();
    void BtnOutputClick();
    void ECmb_YPLBChange();

    QToolButton *TBtnLocate, *TBtnRefresh, *BtnSelect, *BtnPrint, *BtnOutput, *BtnExit;
    TDrugFilterBar *FilterBar;
    QDateEdit *StartDate, *edStartDate, *edEndDate;
    QCheckBox *ChkGQSJ;
    YkGrid *DBGridEh1;
    YkQuery *QueryYPPCKC;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;

private:
    // The pharmacology codes of the last refresh, which the template print uses.
    QString m_rootCode, m_nodeCode;
};
