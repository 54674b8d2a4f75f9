#pragma once
// The research store's stock query (药品库存信息查询): the stock per drug, observed
// disease kind and medication number, and on a second tab the batches of the row under
// the cursor. It opens on its stock and follows every filter, the pharmacology too.
#include "stock/stockqueryscreen.h"

class TfrmYK_YPKCCX_KY : public TStockQueryScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKCCX_KY(QWidget *parent = nullptr);

    void FormShow() override;
    void TBtnRefreshClick() override;
    // Opens the batches of the row under the cursor.
    void OpenDetails() override;

    QTabWidget *PageControl1;
    YkQuery *QueryBHKC;

protected:
    void FirstShown() override;
    QString printedOn() const override;

private:
    QString stockSql(QVariantList &params) const;
};
