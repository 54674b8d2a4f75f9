#pragma once
// The pharmacies' stock as the store sees it: by drug for one pharmacy or all of them
// with the limits the store sets for every pharmacy (药房药品库存查询), and, where the
// pharmacies keep retail prices of their own, by drug or batch with the stock's retail
// amount and the batches of the current drug (药品库存查询).
#include "printing/queryframe.h"

// Where the pharmacies' stock limits are typed: the same upper and lower limit for a
// drug in every pharmacy. False (the user told, nothing written) for a limit that is
// not a number of at least 0, or a lower limit above the upper.
bool SavePharmacyLimits(int drug, const QString &upper, const QString &lower);

class TfrmYK_YFYPKCCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YFYPKCCX(QWidget *parent = nullptr);

    TExpandComboBox *ECmb_YF;
    QToolButton *TBttnYJKC; // "预警库存(&Y)"

    void BtnPrintClick() override;
    // Leaving the lower-limit column with every pharmacy chosen saves the row's two limits.
    void LimitColumnExit(int column);

protected:
    QStringList BuildStatement(QVariantList &params) override;

private:
    bool allPharmacies() const;
    void pharmacyChanged();
};

class TfrmYF_YPKCCXPC : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYF_YPKCCXPC(QWidget *parent = nullptr);

    TExpandComboBox *ECmb_YF;
    YkGrid *DBGridEh2; // the batches of the current drug
    YkQuery *QueryPCKCMX;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void AfterRefresh() override;

private:
    void showBatches();
};
