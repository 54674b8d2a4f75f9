/*
 * Binds TOutboundConfirm to transfers through TransferDescriptor() and sets name and title.
 */
#include "requisition/yk_dbckqr.h"

TfrmYK_DBCKQR::TfrmYK_DBCKQR(QWidget *parent) : TOutboundConfirm(TransferDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_DBCKQR"));
    setWindowTitle(QStringLiteral("调拨单确认"));
}
