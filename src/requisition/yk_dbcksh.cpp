#include "requisition/yk_dbcksh.h"

TfrmYK_DBCKSH::TfrmYK_DBCKSH(QWidget *parent) : TOutboundAudit(OutboundFamily::Transfer, parent)
{
    setObjectName(QStringLiteral("frmYK_DBCKSH"));
    setWindowTitle(QStringLiteral("调拨单审核"));
}
