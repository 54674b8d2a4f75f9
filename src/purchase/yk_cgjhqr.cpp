/*
 * Sets up the shared plan review list for confirmation, passing false.
 */
#include "purchase/yk_cgjhqr.h"

TfrmYK_CGJHQR::TfrmYK_CGJHQR(QWidget *parent) : TPlanReviewList(false, parent)
{
    setObjectName(QStringLiteral("frmYK_CGJHQR"));
    setWindowTitle(QStringLiteral("采购计划单确认"));
}
