/*
 * Gives the outbound audit its supplier-return descriptor, object name and title.
 */
#include "requisition/yk_ypthcksh.h"

TfrmYK_YPTHCKSH::TfrmYK_YPTHCKSH(QWidget *parent) : TOutboundAudit(SupplierReturnDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPTHCKSH"));
    setWindowTitle(QStringLiteral("退货单审核"));
}
