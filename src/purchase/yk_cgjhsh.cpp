/*
 * Sets up the shared plan review list for audit, passing true.
 */
#include "purchase/yk_cgjhsh.h"

TfrmYK_CGJHSH::TfrmYK_CGJHSH(QWidget *parent) : TPlanReviewList(true, parent)
{
    setObjectName(QStringLiteral("frmYK_CGJHSH"));
    setWindowTitle(QStringLiteral("采购计划单审核"));
}
