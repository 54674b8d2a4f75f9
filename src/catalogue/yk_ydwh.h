#pragma once
// The drug catalogue (药品目录维护): the store's drugs of one category in an
// editable grid on two pages, filtered by class, dosage form and state, entered
// and changed in the grid; stopping, re-enabling, synchronising, export and
// print; the insurance mapping page and the insurance pharmacology of a drug.
#include "catalogue/druglist.h"
#include "foundation/basescreens.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;
class TClassLookups;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_YDWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YDWH(QWidget *parent = nullptr);
    ~TfrmYK_YDWH() override;

    // Handlers, callable without a mouse.
    void FormShow();
    void TBtnAddClick();
    void TBtnStopClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnSyncClick();
    void TBtnExportClick();
    void TBtnExitClick();
    void ECmb_YPLBChange();
    void FilterChange();
    // Enter in a grid of page 1 or 2: the next editable column; the row's last stop finishes it.
    void GridEnter(YkGrid *grid);
    // Space on the insurance pharmacology column: the chooser for the current drug.
    void ChooseInsurancePharmacology();
    // F5 in the first two grids: the common dosage of the current drug.
    void OpenCommonDosage();
    // The page-3 filters.
    void ExBRFBChange();
    void ExYBJGChange();
    void InsuranceFilterClick();
    // Leaving the item look-up of page 3 with the chosen centre item (empty: cleared).
    void ApplyInsuranceItem(const QString &itemCode);
    // Space on the item-name column of page 3: the centre's items offered for the drug.
    void ShowItemLookup();
    void FormCloseQuery(bool &canClose) override;

    void SetMode(int mode);
    // The filter of the list as the controls give it.
    DrugListFilter CurrentFilter() const;
    bool ViewOnlyUser() const;

    QToolButton *TBtnAdd;
    QToolButton *TBtnStop;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnSync;
    QToolButton *TBtnExport;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *TCMB_YPYL; // values "pharmacology code|secondary class code"
    TExpandComboBox *ECmb_YPJX;
    // In place of TCMB_YPYL and ECmb_YPJX at site 13; hidden elsewhere.
    TInputEditBDE *IEdtYL;
    TInputEditBDE *IEdtJX;
    // Laid over the class cells of page 1 (edt_YL, edt_JX) and page 2 (edt_YL2, edt_JX2).
    TInputEditBDE *edt_YL;
    TInputEditBDE *edt_JX;
    TInputEditBDE *edt_YL2;
    TInputEditBDE *edt_JX2;
    TExpandComboBox *ECmb_YPZT;
    QCheckBox *ChkDRRQ;
    QDateEdit *DtpFrom;
    QDateEdit *DtpTo;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    YkQuery *QueryYD;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;
    YkGrid *DBGridEh4;
    QWidget *PanelYB;
    TExpandComboBox *ExBRFB;
    TExpandComboBox *ExYBJG;
    QCheckBox *ChkYBYP;
    QCheckBox *ChkFYBYP;
    QCheckBox *ChkTYYP;
    QCheckBox *ChkWDYYP;
    QComboBox *inpybmc;
    // The units, laid over a unit cell by Space.
    QComboBox *CmbDW;

    // Screen state.
    bool ListFiltered = false;
    QString PendingRelocate;
    int InsurancePatientClass = 0;
    QString InsuranceCentreCode;
    QStringList InsuranceCentreCodes;
    QStringList InsuranceCentreNames;
    // The first page of a list read anew, shown before the rest is read.
    static constexpr int FirstPageRows = 100;

protected:
    void FirstShown() override;

Q_SIGNALS:
    void firstRowsShown();

private:
    void buildToolBar();
    void buildFilterBar();
    void buildPages();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void connectGrid(YkGrid *grid);
    TInputEditBDE *makeCellLookup(QWidget *page, const char *name, bool pharmacology);
    // A letter, digit or blank typed into a class cell: its look-up over the cell.
    bool startCellLookup(YkGrid *grid, const QString &text);
    // Leaving a class look-up: the chosen class's name and code into the drug.
    void cellLookupExit(TInputEditBDE *edit);
    void cellLookupEnter(TInputEditBDE *edit);
    // Space on a unit cell: the unit list over it, dropped down on the cell's unit.
    bool startUnitList(YkGrid *grid);
    // Leaving the unit list: its unit into the cell it lay over.
    void unitListExit();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void fillCategories();
    void loadClassSelectors();
    void fillClassPickLists();
    void openList();
    void applyRights();
    YkGrid *activeGrid() const;
    void locateKey(const QVariant &key);
    void appendRow(const QString &code);
    // The rows' check, with the message and the cursor on the faulty field.
    bool checkRows();
    // Writes the cached rows in one transaction; false (after the message) when it failed.
    bool applyUpdates();
    void fieldChanged(int row, int field);
    void nameEntered(int row);
    void purchasePriceEntered(int row);
    void wholesalePriceEntered(int row);
    void retailPriceEntered(int row);
    void setRetailFrom(int row, const QString &baseField);
    bool usedDrugKeyBlocked(YkGrid *grid, int key) const;
    void finishRowInAddMode(YkGrid *grid);
    void fillPatientClasses();
    void defaultInvoiceItems(QString &outCode, QString &outName, QString &inCode, QString &inName);
    // Stopping: the checks of a used drug; false when refused or declined.
    bool mayStopUsedDrug(qint64 key);
    QString pharmacologyCode() const;
    QString pharmacologyText() const;
    QString dosageFormCode() const;
    QString dosageFormText() const;
    QString secondaryCode() const;

    TClassLookups *m_classLookups;
    YkGrid *m_unitGrid = nullptr;
    QString m_unitField;
    bool m_inRule = false;
    int m_bookmark = -1;
};
