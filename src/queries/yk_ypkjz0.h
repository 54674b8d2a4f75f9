#pragma once
// The accounting ledger by class (药品会计分类明细账): the store's drugs of a class with
// their balances, one drug's ledger page of a period, and the opening rows written from
// chosen stock-takes (转期初).
#include "printing/queryframe.h"

class QComboBox;
class QLabel;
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
    QToolButton *BtnDYCS; // "打印测试"
    QToolButton *BtnLXDY; // "连续打印"
    // The store, where the site lets the ledger be read for any drug store.
    QLabel *LblYK;
    TExpandComboBox *ECmbYK;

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
    // "打印测试": the current drug's ledger page through its print template, previewed.
    void BtnDYCSClick();
    // "连续打印": the ledger pages of the drugs from the current one to the last, each
    // with audited rows in the period, printed at once through the template.
    void BtnLXDYClick();

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    bool ledgerShown() const;
    void refreshLedger();
    // The store the screen reads; 0 (and the user told) when the store list is shown
    // and nothing is chosen.
    int chosenStore();
    // Prints one drug's page of the period through the ledger template.
    void printByTemplate(int drug, const QString &mode);
};
