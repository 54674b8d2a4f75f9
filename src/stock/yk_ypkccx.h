#pragma once
// The stock query (药品库存信息查询): the store's stock per drug, or per batch by a
// site parameter, with the batches of the drug under the cursor and its stock in
// every pharmacy. It only reads; it prints and exports the list.
#include "stock/stockqueryscreen.h"

class TfrmYK_YPKCCX : public TStockQueryScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKCCX(QWidget *parent = nullptr);

    void FormShow() override;
    void TBtnRefreshClick() override;
    // Opens the batch and pharmacy lists of the drug under the cursor.
    void OpenDetails() override;

    // The rows shown before the rest of a refresh is read.
    static constexpr int FirstPageRows = 100;

Q_SIGNALS:
    // The first page of a refresh is on screen.
    void firstRowsShown();

public:
    QTabWidget *PageUpper, *PageLower;
    YkGrid *DBGridEh3;
    YkQuery *QueryYPKCXX, *QueryYFKCXX;

private:
    QString drugListSql(QVariantList &params, QString &order) const;
};
