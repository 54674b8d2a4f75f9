#pragma once
// Transfer audit (调拨单审核): issued transfers to the chosen store are marked audited with their issue ledger rows.
#include "requisition/outboundaudit.h"

class TfrmYK_DBCKSH : public TOutboundAudit
{
    Q_OBJECT
public:
    explicit TfrmYK_DBCKSH(QWidget *parent = nullptr);
};
