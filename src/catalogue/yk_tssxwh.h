#pragma once
// Special attributes (such as GMP) of the store's drugs: a drug on the left, the
// attributes it lacks and those it has on the right; a choice is written at once.
#include "foundation/basescreens.h"

class QPushButton;
class QToolButton;
class TClassFilterBar;
class YkGrid;
class YkQuery;

class TfrmYK_TSSXWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_TSSXWH(QWidget *parent = nullptr);

    void TBtnRefreshClick();
    void TBtnLocateClick();
    void TBtnExitClick();
    void BtnSelectClick();
    void BtnRemoveClick();
    void BtnSaveClick();

    QToolButton *TBtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    QPushButton *BtnSelect;
    QPushButton *BtnRemove;
    QPushButton *BtnSave;
    TClassFilterBar *FilterBar;
    YkQuery *QueryDrug;
    YkQuery *QueryAvailable;
    YkQuery *QueryHeld;
    YkGrid *DBGridEhSLDH;
    YkGrid *DBGridEhTSSX;
    YkGrid *DBGridEhYPTSSX;

protected:
    void FirstShown() override;

private:
    void openAttributes();
    // Writes the drug's attribute list as it stands (new, removed, renumbered rows).
    void applyHeld();
};
