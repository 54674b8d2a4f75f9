#include "stocktake/yk_pdbsc.h"

#include "foundation/session.h"

namespace {

// The store's own kind of drugs first: western, patent or herbal medicine.
int storeClass()
{
    if (SessionDeptName.contains(QStringLiteral("西")))
        return 0;
    if (SessionDeptName.contains(QStringLiteral("成")))
        return 1;
    if (SessionDeptName.contains(QStringLiteral("草")) || SessionDeptName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

} // namespace

TfrmYK_PDBSC::TfrmYK_PDBSC(QWidget *parent)
    : TDrugScopeDialog(QStringLiteral("frmYK_PDBSC"), QStringLiteral("盘点表生成"), 2, storeClass(), parent)
{}
