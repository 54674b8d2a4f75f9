#pragma once
// The receipt detail ledger (药品入库明细账查询): the store's receipt rows of a period,
// with the tender purchase quantity summary (汇总).
#include "queries/ledgerdetail.h"

class TfrmYK_RKMXCX : public TfrmLedgerDetail
{
    Q_OBJECT
public:
    explicit TfrmYK_RKMXCX(QWidget *parent = nullptr);

    QToolButton *TBtnSum;
    YkGrid *DBGridEh2;
    YkQuery *QuerySum;
    // "汇总(&Z)": the quantities of the period's tender purchases, printed.
    void TBtnSumClick();
};
