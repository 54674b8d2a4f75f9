#pragma once
// The special attribute statistics (药品特殊属性统计): every drug of one special
// attribute, in the attribute's order, with the quantity received or issued in a
// period and its value at the drugs' current purchase and retail prices.
#include "printing/queryframe.h"

class TExpandComboBox;

class TfrmYK_TSSXTJ : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_TSSXTJ(QWidget *parent = nullptr);

    TExpandComboBox *ECmb_TSSX; // the attributes of BM_YPSX00
    TExpandComboBox *ECmb_CR;   // "入库" (R) or "销出" (C)

    // "导出(&O)": the grid to the spreadsheet form, titled by attribute and movement.
    void TbtnOutputClick() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;
};
