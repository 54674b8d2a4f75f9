#pragma once
// The insurance charge items of the active drugs, by patient class and insurance
// centre, read only.
#include "foundation/basescreens.h"

class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmMZSF_YBSFXM : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmMZSF_YBSFXM(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnRefreshClick();
    void TBtnLocateClick();
    void TBtnExitClick();
    void PatientClassChange();
    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QToolButton *TBtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *TBtnExit;
    TExpandComboBox *ComboFB;
    TExpandComboBox *ComboYBLB;
    YkQuery *QueryXM;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
};
