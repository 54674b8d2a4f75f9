#pragma once
// The catalogue drugs of the current store: above the active drugs it does not
// keep yet, below the drugs it keeps. Attaching and detaching are written at once.
#include "foundation/basescreens.h"

class QToolButton;
class TClassFilterBar;
class TImportDateRow;
class YkGrid;
class YkQuery;

class TfrmYK_LSYPWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_LSYPWH(QWidget *parent = nullptr);

    void TBtnAddClick();
    void TBtnRemoveClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnExitClick();
    // Enter in the upper grid.
    void UpperGridEnter();

    QToolButton *TBtnAdd;
    QToolButton *TBtnRemove;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TClassFilterBar *FilterBar;
    TImportDateRow *ImportDates;
    YkQuery *QueryUpper;
    YkQuery *QueryLower;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;

protected:
    void FirstShown() override;

private:
    YkGrid *makeGrid(YkQuery *query, const QString &name, bool upper);
    QString researchClause() const;
    void openList(YkQuery *query, YkGrid *grid, const QStringList &select, const QStringList &conditions,
                  const QVariantList &params);
    // The drugs of the grid's selected rows; empty after telling the user when none is.
    QList<int> selectedDrugs(YkGrid *grid, const QString &none);

    bool m_filtered = false; // a Locate filter is on: the next Refresh only removes it
};
