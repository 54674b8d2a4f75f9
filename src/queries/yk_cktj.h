#pragma once
// The issue statistics (药品出库统计): issues of a period by receiving department and
// drug class, with charts.
#include "queries/ledgerstatistics.h"

class TfrmYK_CKTJ : public TfrmLedgerStatistics
{
    Q_OBJECT
public:
    explicit TfrmYK_CKTJ(QWidget *parent = nullptr) : TfrmLedgerStatistics(Side::Issues, parent) {}
};
