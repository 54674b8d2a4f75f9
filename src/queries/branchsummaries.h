#pragma once
// The two summaries of a period for one branch hospital and one drug store, or all,
// split into the four drug classes: the department issue summary (科室领药分类查询)
// and the supplier payment summary (支付药品款汇总查询), printed through its report
// file. Each runs one fixed statement; only its values change.
#include "printing/queryframe.h"

class TExpandComboBox;

class TfrmBranchSummary : public TfrmQueryFrame
{
    Q_OBJECT
public:
    TfrmBranchSummary(const QString &formName, const QString &title, QWidget *parent = nullptr);

    TExpandComboBox *ECmb_TSSX; // the branch hospital, "0" all
    TExpandComboBox *ECmb_CR;   // the drug store, "0" all

protected:
    // The amount columns: per class the purchase and the retail amount, then the totals.
    void AddClassColumns(const QString &firstField, const QString &firstTitle, const QString &purchaseCaption,
                         const QString &retailCaption);
    // Per class the sums of the two figures (the class split of the ledger views).
    static QString ClassSums(const QString &retail, const QString &purchase);
};

class TfrmYK_KSLYFLCX : public TfrmBranchSummary
{
    Q_OBJECT
public:
    explicit TfrmYK_KSLYFLCX(QWidget *parent = nullptr);

protected:
    QStringList BuildStatement(QVariantList &params) override;
};

class TfrmYK_ZFYPKHZCX : public TfrmBranchSummary
{
    Q_OBJECT
public:
    explicit TfrmYK_ZFYPKHZCX(QWidget *parent = nullptr);

    // "打印(&D)": the summary through the report file "支付药品款汇总表.fr3".
    void BtnPrintClick() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;
};
