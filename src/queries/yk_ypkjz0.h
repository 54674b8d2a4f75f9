#pragma once
// The accounting ledger by class (药品会计分类明细账): the store's drugs of a class with
// their balances, one drug's ledger page of a period, and the opening rows written from
// chosen stock-takes (转期初).
#include "printing/queryframe.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

class TfrmYK_YPKJZ0 : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKJZ0(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    YkGrid *DBGridEh2; // the ledger page
    YkQuery *QueryMX;
    QComboBox *cbb_YPZT; // "<全部>", "在用", "停用"
    QLineEdit *EditPDPC; // the stock-takes for the opening rows
    QToolButton *BtnZQC;
    QToolButton *TBtnLXSC;

    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    void TbtnOutputClick() override;
    // Double-click in the drug list: the drug's ledger page.
    void ShowLedgerPage();
    // "连续输出": the ledger pages of every listed drug with audited rows in the period,
    // exported at once.
    void TBtnLXSCClick();
    // "转期初": the store's opening rows from the listed stock-takes.
    void BtnZQCClick();

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    bool ledgerShown() const;
    void refreshLedger();
};
