#pragma once
// Loss audit (报损审核): issued losses are marked audited with their issue ledger rows; the screen closes once none is
// left.
#include "requisition/outboundaudit.h"

class TfrmYK_YPBSSP : public TOutboundAudit
{
    Q_OBJECT
public:
    explicit TfrmYK_YPBSSP(QWidget *parent = nullptr);
};
