#pragma once
// Merged receipt printing (入库单合并打印): for one supplier and one period, the receipt
// notes confirmed, made formal or audited and the returns to the supplier, printed one
// by one or merged into one document. Writes nothing.
#include "receipt/supplierperiodlist.h"

class QCheckBox;
class QToolButton;

class TfrmYK_RKDHBDY : public TSupplierPeriodList
{
    Q_OBJECT
public:
    explicit TfrmYK_RKDHBDY(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnHZDYMergedClick();
    void TBtnLocateClick();

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHBDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QCheckBox *chkSFYL;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void ScreenShown() override;
    QString ReceiptStateCondition() const override;
    bool UsesSupplierLookup() const override;
    void PrintNote(const QString &number) override;
    bool ReturnLinesFromDocument() const override;
    void PrintReturn(const QString &number) override;
    void IEdtGHDWChange() override;
};
