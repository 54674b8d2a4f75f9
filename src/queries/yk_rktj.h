#pragma once
// The receipt statistics (药品入库统计): receipts of a period by supplier or returning
// department and drug class, with charts.
#include "queries/ledgerstatistics.h"

class TfrmYK_RKTJ : public TfrmLedgerStatistics
{
    Q_OBJECT
public:
    explicit TfrmYK_RKTJ(QWidget *parent = nullptr) : TfrmLedgerStatistics(Side::Receipts, parent) {}
};
