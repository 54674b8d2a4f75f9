/*
 * Sets up the loss audit: TOutboundAudit does the work from LossDescriptor().
 */
#include "requisition/yk_ypbssp.h"

TfrmYK_YPBSSP::TfrmYK_YPBSSP(QWidget *parent) : TOutboundAudit(LossDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPBSSP"));
    setWindowTitle(QStringLiteral("报损审核"));
}
