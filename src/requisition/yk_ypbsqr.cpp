/*
 * Sets up the loss confirmation: TOutboundConfirm does the work from LossDescriptor().
 */
#include "requisition/yk_ypbsqr.h"

TfrmYK_YPBSQR::TfrmYK_YPBSQR(QWidget *parent) : TOutboundConfirm(LossDescriptor(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPBSQR"));
    setWindowTitle(QStringLiteral("报损确认"));
}
