#pragma once
// The per-drug stock ledger (药品分类明细账): the store's drug list, one drug's
// ledger page for a window of dates and times, and the ledger rows of every drug of
// the filter closed by a summary row per drug; prints the pages, prints ledger
// sheets through a print template and saves the rows as a spreadsheet.
#include "foundation/basescreens.h"
#include "stock/stockledger.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TDbGridEhFilter;
class TDrugFilterBar;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_YPZYCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPZYCX(QWidget *parent = nullptr);

    bool ShowsMaximized() const override { return true; }
    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnRefreshClick();
    void RefreshDrugList();
    void RefreshSingleDrug();
    void RefreshAllDrugs();
    void DBGridEh1DblClick();
    void TBtnLocateClick();
    void BtnPrintClick();
    void BtnPrintCClick();
    void ToolButton1Click();
    void TBtnOutputClick();
    void ECmb_YPLBChange();
    // One drug's ledger sheet through its print template; Mode "0" preview, "1" print.
    void PrintLedgerSheet(const QString &Mode);

    QToolButton *TBtnLocate, *TBtnRefresh, *BtnPrint, *BtnPrintC, *ToolButton1, *TBtnOutput, *BtnExit;
    TDrugFilterBar *FilterBar;
    TExpandComboBox *ECmb_YPZT;
    QTabWidget *PageControl1;
    QDateEdit *StartDate, *EndDate, *DateTimePicker1, *DateTimePicker2;
    QTimeEdit *StartTime, *EndTime, *DateTimePicker3, *DateTimePicker4;
    QLabel *stYPBM, *StYPMC, *StGG;
    // The drug of the all-drug page: empty for every drug.
    TInputEditBDE *IEdtYPMC;
    QVariant ChosenDrug;
    // The drug chosen in the look-up edit, or none when the edit was emptied.
    void IEdtYPMCChosen();
    YkGrid *DBGridEh1, *DBGridEh2, *DBGridEh3;
    YkQuery *QueryYPXX, *QueryYPZY, *qry_allzy;
    TDbGridEhFilter *DbGridEhFilter1;

protected:
    void FirstShown() override;

private:
    LedgerWindow singleWindow() const;
    LedgerWindow allWindow() const;
    bool showOpening() const;
    void calcSingle(int row);
    void calcDrug(int row);
    YkGrid *frontGrid() const;
};
