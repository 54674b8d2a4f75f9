#pragma once
// Other attributes of the drugs the store created (generic and English names,
// manufacturer, supplier, origin, tender data, approval number, statistic type),
// edited in one grid and written together.
#include "foundation/basescreens.h"

class QToolButton;
class TClassFilterBar;
class TImportDateRow;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_QTSXWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_QTSXWH(QWidget *parent = nullptr);

    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExportClick();
    void TBtnExitClick();
    void SetMode(int mode);
    void GridEnter();
    // A look-up left: its chosen row's name and code go into the current drug.
    void LookupExit(TInputEditBDE *edit);

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExport;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TClassFilterBar *FilterBar;
    TImportDateRow *ImportDates;
    TInputEditBDE *IEdtSCCJ;
    TInputEditBDE *IEdtGHDW;
    TInputEditBDE *IEdtCD;
    YkQuery *QueryDrug;
    YkGrid *DBGridEh1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLookups();
    bool startLookup(const QString &text);
    void genericNameChanged(int row);

    bool m_filtered = false;
    bool m_shown = false;
    bool m_inChange = false;
    int m_rememberedDrug = 0;
};
