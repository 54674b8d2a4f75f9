#pragma once
// Total stock-take (药品总量盘点): the drug lines of the store's open take, counted in
// stock units, saved, printed, exported and confirmed.
#include "stocktake/stocktakescreen.h"

class TfrmYK_YPZLPD : public TStockTakeEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPZLPD(QWidget *parent = nullptr);

    void TBtnOptionClick();
    void TBtnOutputClick();

    QToolButton *TBtnOption;
    QToolButton *TBtnOutput;

protected:
    QStringList LinesSql() const override;
    void ScreenShown() override;
    void EditModeChanged(int mode) override;
    bool SaveDocument() override;
    void ConfirmTake() override;
    void PrintDocument() override;

private:
    // The take as a successful save leaves it, said so.
    void showSaved();
    void countTyped(int row);
    bool m_writing = false;
};
