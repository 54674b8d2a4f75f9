#pragma once
// Loss confirmation (报损确认): the store's entered losses, taken out of the batches chosen for each line; the screen
// closes once none is left.
#include "requisition/outboundconfirm.h"

class TfrmYK_YPBSQR : public TOutboundConfirm
{
    Q_OBJECT
public:
    explicit TfrmYK_YPBSQR(QWidget *parent = nullptr);
};
