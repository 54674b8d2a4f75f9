#pragma once
// The edit-drug dialog (单个药品修改): one drug, read by its code, changed in form
// view; the names, factors and retail price of a drug in use stay as they are.
#include "catalogue/drugform.h"

class TfrmYK_DGYDXG : public TfrmDrugForm
{
    Q_OBJECT
public:
    explicit TfrmYK_DGYDXG(QWidget *parent = nullptr);

    void FormShow();
    // Reads the drug named by the code edit into the fields.
    void LoadDrug();
    void ECmb_YPLBChange();
    void TBtnSaveClick();
    void TBtnExitClick();

    const StoredDrug &Stored() const { return m_stored; }

protected:
    void FirstShown() override { FormShow(); }

private:
    StoredDrug m_stored;
};
