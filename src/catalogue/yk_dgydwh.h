#pragma once
// The new-drug dialog (单个药品新增): drugs entered one after another in form view,
// each with a proposed code in the classes chosen.
#include "catalogue/drugform.h"

class TfrmYK_DGYDWH : public TfrmDrugForm
{
    Q_OBJECT
public:
    explicit TfrmYK_DGYDWH(QWidget *parent = nullptr);

    // The catalogue's current category, dosage form and pharmacology, by name.
    QString CategoryText;
    QString DosageFormText;
    QString PharmacologyText;

    void FormShow();
    // Lists, proposed code and empty fields for the next drug.
    void Prepare();
    void ECmb_YPLBChange();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnExitClick();

protected:
    void FirstShown() override { FormShow(); }
};
