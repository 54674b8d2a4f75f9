#pragma once
// Supplier-return audit (退货单审核): issued returns to the chosen supplier are marked audited with their issue ledger
// rows, and may print the payment notice.
#include "requisition/outboundaudit.h"

class TfrmYK_YPTHCKSH : public TOutboundAudit
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTHCKSH(QWidget *parent = nullptr);
};
