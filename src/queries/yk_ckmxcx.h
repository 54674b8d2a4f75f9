#pragma once
// The issue detail ledger (药品出库明细账查询): the store's issue rows of a period, with
// a line on the tool bar that describes the current row.
#include "queries/ledgerdetail.h"

class QLineEdit;

class TfrmYK_CKMXCX : public TfrmLedgerDetail
{
    Q_OBJECT
public:
    explicit TfrmYK_CKMXCX(QWidget *parent = nullptr);

    QLineEdit *EdtRow;
    // The one-line description of the current row; hidden without rows.
    void ShowCurrentRow();

protected:
    void AfterRefresh() override;
};
