#pragma once
// Supplier-return confirmation, drug first (退货单确认): the entered returns to the chosen supplier, taken out of the
// batches chosen for each line.
#include "requisition/outboundconfirm.h"

class TfrmYK_YPTHCKQR : public TOutboundConfirm
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTHCKQR(QWidget *parent = nullptr);
};
