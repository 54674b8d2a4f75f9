#pragma once
// The pharmacies' stock as the store sees it: by drug for one pharmacy or all of them
// with the limits the store sets for every pharmacy (药房药品库存查询), and, where the
// pharmacies keep retail prices of their own, by drug or batch with the stock's retail
// amount and the batches of the current drug (药品库存查询).
#include "printing/queryframe.h"

class QCheckBox;
class QComboBox;

// The category a pharmacy stock screen starts on, by the store's name: western drugs for a
// western store, patent medicines, herbs; the warning and the batch list also start
// the central store, wards and inpatient pharmacies on western drugs.
int CategoryIndexForStore(const QString &name, bool wardsAndCentreFirst);
void StartOnStoreCategory(TfrmQueryFrame *screen, int index);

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
    // "预警库存(&Y)": a new stock warning for the chosen pharmacy and classes.
    QWidget *TBttnYJKCClick();
    // Leaving the lower-limit column with every pharmacy chosen saves the row's two limits.
    void LimitColumnExit(int column);

protected:
    QStringList BuildStatement(QVariantList &params) override;

private:
    bool allPharmacies() const;
    void pharmacyChanged();
    bool limitKey(int key);
};

// What the stock query hands to the stock warning: the captions it has chosen.
struct PharmacyWarningChoices {
    QString pharmacy;
    QString category;
    QString pharmacology;
    QString dosageForm;
};

// The drugs whose stock after pending deductions lies below the lower limit or above the
// upper one, in one pharmacy or over all of them (药品库存预警).
class TfrmYF_YPKQYJ : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYF_YPKQYJ(const PharmacyWarningChoices &choices, QWidget *parent = nullptr);

    TExpandComboBox *ECmb_YF;
    TExpandComboBox *ECmb_tjlx; // statistic types, loaded at show
    QComboBox *RGroupYJLB;      // "库存小于下限" (0) or "库存大于上限" (1)
    QCheckBox *CheckBox1;       // "不显示药库无库存的药品"

    void BtnPrintClick() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    PharmacyWarningChoices m_choices;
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
