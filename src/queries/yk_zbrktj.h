#pragma once
// The tender drug receipt statistics (中标药品入库统计): the store's receipts of a period
// summed per drug, price, supplier and tender data, for tender drugs, other drugs or
// both, ranked by amount or by quantity. One site exports a list per tender number,
// another prints a class report with a subtotal per drug.
#include "printing/queryframe.h"

class QCheckBox;
class QRadioButton;

class TfrmYK_ZBRKTJ : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_ZBRKTJ(QWidget *parent = nullptr);

    QRadioButton *RBtnQRRQ;
    QRadioButton *RBtnSHRQ;
    TExpandComboBox *ECmb_PX;
    QCheckBox *chk_ZBYP;
    QCheckBox *chk_FZBYP;
    QToolButton *BtnFLTJ;
    // The export list per tender number (one site) and the class report (another).
    YkQuery *QueryExport;
    YkGrid *DBGridEh2;
    YkQuery *QueryClass;
    YkGrid *DBGridEh3;

    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    void TbtnOutputClick() override;
    // "分类统计(&F)": the class report, handed to the spreadsheet form.
    void BtnFLTJClick();

protected:
    void ScreenShow() override;

private:
    // The conditions every statement shares: types, store, tender mark and period.
    QString conditions(const QueryPeriod &period, bool withSiteTypes, QVariantList &params) const;
    QString ordering() const;
    QString periodText(const QueryPeriod &period) const;
    QString footerText() const;
    void openExportList(const QueryPeriod &period);
    QueryPeriod m_period; // of the last refresh
};
