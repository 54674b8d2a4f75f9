#pragma once
// The price change information query (药品调价信息查询): the confirmed price changes of
// a period, one row per drug and price change with old and new prices, stocks and
// the gain or loss, and below it the pharmacies the chosen row's change touched;
// printed as a price change notice.
#include "printing/queryframe.h"

class TInputEditBDE;

class TfrmYK_YPTJXXCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJXXCX(QWidget *parent = nullptr);

    TInputEditBDE *IEdtBdeYPBM;
    YkGrid *DBGridEh2;
    YkQuery *QueryYXYF;
    QToolButton *BtnSpecialPrint;

    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    // "特殊打印": the list through the spreadsheet form.
    void BtnSpecialPrintClick();
    // The pharmacies the current row's price change touched.
    void RefreshPharmacies();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // The drug variant: at sites 13 and 4 with a drug chosen.
    bool DrugVariant() const;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    void buildGrids();
    void calcUpper(int row);
    void calcLower(int row);
    static void SetGains(YkQuery *q, int row, double retail, double purchase, const QString &purchaseField);
    QString drugKey() const;
    QString conditionText() const;
    bool m_attached = true;
};
