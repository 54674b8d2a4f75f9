#pragma once
// The control levels of the store's drugs (prescription level, valuable, narcotic,
// psychotropic and poison grades, antibiotic level, daily doses, key monitoring),
// edited in one grid and written together.
#include "foundation/basescreens.h"

class QCheckBox;
class QToolButton;
class TClassFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_TSYPWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_TSYPWH(QWidget *parent = nullptr);

    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnOptionClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnExportClick();
    void TBtnExitClick();
    void SetMode(int mode);
    // Enter in edit mode: the next column that can be typed into, then the next row.
    void GridEnter();

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnOption;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExport;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TClassFilterBar *FilterBar;
    QCheckBox *CkbTSYP;
    YkQuery *QueryDrug;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    bool keyAccepted(const QString &text) const;
    void fillMonitoringChoices();
    bool writeLevels();

    int m_rememberedDrug = 0;
};
