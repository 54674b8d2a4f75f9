#pragma once
// Payment notice printing (付款通知打印): for one supplier and one period, the audited
// receipt notes taken in from the supplier and the returns to it, printed one by one,
// summed, merged, or together as the payment notice. Writes nothing.
#include "receipt/supplierperiodlist.h"

class QToolButton;

class TfrmYK_DYFKTZ : public TSupplierPeriodList
{
    Q_OBJECT
public:
    explicit TfrmYK_DYFKTZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnHZDYClick();
    void TBtnHBDYClick();
    void TBtnFKTZSClick();
    void TBtnLocateClick();

    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHBDY;
    QToolButton *TBtnFKTZS;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QToolButton *TBtnLocate;

protected:
    void ScreenShown() override;
    QString ReceiptStateCondition() const override;
    QString ReturnStateCondition() const override;
    bool UsesSupplierLookup() const override;
    void PrintNote(const QString &number) override;
    bool ReturnLinesFromDocument() const override;
    void PrintReturn(const QString &number) override;
    void IEdtGHDWExit() override;
};
