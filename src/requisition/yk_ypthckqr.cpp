/*
 * Gives the outbound confirmation its supplier-return descriptor, object name and title.
 */
#include "requisition/yk_ypthckqr.h"

TfrmYK_YPTHCKQR::TfrmYK_YPTHCKQR(QWidget *parent) : TOutboundConfirm(SupplierReturnDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPTHCKQR"));
    setWindowTitle(QStringLiteral("退货单确认"));
}
