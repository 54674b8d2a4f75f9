#pragma once
// Transfer confirmation (调拨单确认): the entered transfers to the chosen store, issued from the batches chosen for
// each line.
#include "requisition/outboundconfirm.h"

class TfrmYK_DBCKQR : public TOutboundConfirm
{
    Q_OBJECT
public:
    explicit TfrmYK_DBCKQR(QWidget *parent = nullptr);
};
