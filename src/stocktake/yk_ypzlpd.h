#pragma once
// Total stock-take (药品总量盘点): the drug lines of the store's open take, counted in
// stock units, saved, printed, exported and confirmed.
#include "stocktake/stocktakescreen.h"

class TfrmYK_YPZLPD : public TStockTakeScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_YPZLPD(QWidget *parent = nullptr);

    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnConfirmClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnOutputClick();
    void SetEditMode(int mode);

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnOutput;

protected:
    QStringList LinesSql() const override;
    void ScreenShown() override;

private:
    void countTyped(int row);
    bool m_writing = false;
};
