/*
 * Binds TOutboundAudit to transfers through the same TransferDescriptor() as the confirmation.
 */
#include "requisition/yk_dbcksh.h"

TfrmYK_DBCKSH::TfrmYK_DBCKSH(QWidget *parent) : TOutboundAudit(TransferDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_DBCKSH"));
    setWindowTitle(QStringLiteral("调拨单审核"));
}
