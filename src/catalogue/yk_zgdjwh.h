#pragma once
// The government maximum price and the remark of the drugs the store created,
// edited in one grid and written together.
#include "foundation/basescreens.h"

class QToolButton;
class TClassFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_ZGDJWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_ZGDJWH(QWidget *parent = nullptr);

    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnSaveAsClick();
    void TBtnExitClick();
    void SetMode(int mode);
    void GridEnter();

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnSaveAs;
    QToolButton *TBtnExit;
    TClassFilterBar *FilterBar;
    YkQuery *QueryDrug;
    YkGrid *DBGridEh1;

private:
    int m_rememberedDrug = 0;
};
