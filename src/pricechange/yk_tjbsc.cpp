/*
 * Sets up the shared drug scope dialog with its own name, title and numeric arguments.
 */
#include "pricechange/yk_tjbsc.h"

TfrmYK_TJBSC::TfrmYK_TJBSC(QWidget *parent)
    : TDrugScopeDialog(QStringLiteral("frmYK_TJBSC"), QStringLiteral("调价表生成"), 1, 0, parent)
{}
