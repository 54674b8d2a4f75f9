#pragma once
// The common dosage of one drug (常用剂量维护): the dosage in the drug's base unit and
// the range of patient age or body weight it applies to.
#include "foundation/basescreens.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TfrmYK_CYJLWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_CYJLWH(QWidget *parent = nullptr);
    bool ShowsMaximized() const override { return false; }

    void FormShow();
    void SetMode(int mode);
    // Refills both unit lists for the checked criterion.
    void CriterionClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnExitClick();

    // Set by the caller before showing.
    QLabel *LblYPMC;
    QLabel *LblGG;
    QLabel *LblDW;
    QLabel *LblYPNM;

    QRadioButton *RBtnNL;
    QRadioButton *RBtnTZ;
    QLineEdit *Edit_ZXZ;
    QComboBox *Cmb_ZXZDW;
    QLineEdit *Edit_ZDZ;
    QComboBox *Cmb_ZDZDW;
    QLineEdit *Edit_CYJL;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnExit;

protected:
    void FirstShown() override;

private:
    void fillUnits(bool age);
};
