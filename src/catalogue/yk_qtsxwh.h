#pragma once
// Other attributes of the drugs the store created (generic and English names,
// manufacturer, supplier, origin, tender data, approval number, statistic type),
// edited in one grid and written together.
#include "catalogue/drugattributescreen.h"

class TImportDateRow;
class TInputEditBDE;

class TfrmYK_QTSXWH : public TDrugAttributeScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_QTSXWH(QWidget *parent = nullptr);

    void TBtnCancelClick() override;
    void TBtnRefreshClick() override;
    void TBtnExportClick();
    // A look-up left: its chosen row's name and code go into the current drug.
    void LookupExit(TInputEditBDE *edit);

    QToolButton *TBtnExport;
    QToolButton *TBtnHelp;
    TImportDateRow *ImportDates;
    TInputEditBDE *IEdtSCCJ;
    TInputEditBDE *IEdtGHDW;
    TInputEditBDE *IEdtCD;

protected:
    void FirstShown() override;
    DrugAttributeSet attributeSet() const override;
    bool writesPrice() const override;
    void modeChanged(bool browse) override;

private:
    void buildLookups();
    bool startLookup(const QString &text);
    void genericNameChanged(int row);
    void genericInitialsTyped(int row);

    bool m_inChange = false;
};
