#pragma once
// Which stores and pharmacies keep a catalogue drug: every drug of the catalogue,
// and for the current one the stores and the pharmacies holding a stock row.
#include "foundation/basescreens.h"

class QTabWidget;
class QToolButton;
class TClassFilterBar;
class TImportDateRow;
class YkGrid;
class YkQuery;

class TfrmYK_LSFPCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_LSFPCX(QWidget *parent = nullptr);

    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    // A click on the code title: ascending first, then the reverse.
    void SortByCode();

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TClassFilterBar *FilterBar;
    TImportDateRow *ImportDates;
    YkQuery *QueryDrug;
    YkQuery *QueryStore;
    YkQuery *QueryPharmacy;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEhStore;
    YkGrid *DBGridEhPharmacy;
    QTabWidget *PageDetails;
    QWidget *TabStore;
    QWidget *TabPharmacy;

protected:
    void FirstShown() override;

private:
    YkGrid *makeGrid(YkQuery *query, const QString &name);
    void openHolders();
};
