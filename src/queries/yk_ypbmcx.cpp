/*
 * Lists drug aliases through the common query screen, adding only a column layout and one
 * statement bound to the current store. The result has one row for each alias, so a drug with
 * three aliases takes three rows and a drug without any does not appear.
 */
#include "queries/yk_ypbmcx.h"

#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QToolButton>

TfrmYK_YPBMCX::TfrmYK_YPBMCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPBMCX"), QStringLiteral("药品别名查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPBMCX"));
    PrintTitle = QStringLiteral("药品别名信息");
    RefreshOnShow = true;
    // The columns stand as built here: no stored layout is loaded over them, and none is saved.
    LoadsLayout = false;
    SavesLayout = false;
    BookmarkFields = {QStringLiteral("YPBM00"), QStringLiteral("BMMC00")};
    TbtnOutput->setVisible(false);

    struct Column {
        const char *field;
        const char *title;
        int width;
    };
    // The input code titles occur twice: the first pair belongs to the drug, the second to the
    // alias.
    static const Column columns[] = {
        {"YPBM00", "药品编码", 80}, {"YPMC00", "药品名称", 160}, {"PYSM00", "拼音首码", 80},
        {"WBSM00", "五笔首码", 80}, {"YPGG00", "药品规格", 100}, {"BMMC00", "别名名称", 160},
        {"BMPYSM", "拼音首码", 80}, {"BMWBSM", "五笔首码", 80},
    };
    for (const Column &c : columns)
        DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(0).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    // This counts rows, which means aliases and not distinct drugs.
    DBGridEh1->column(1).Footers[0].kind = YkGridFooter::Count;
    DBGridEh1->columnsChanged();
}

QStringList TfrmYK_YPBMCX::BuildStatement(QVariantList &params)
{
    params = {StoreDeptId};
    // Both tables have PYSM00 and WBSM00, so the alias's codes are renamed to the fields the grid
    // expects. The pieces carry no blank at their ends and rely on being joined with a separator.
    return {QStringLiteral("SELECT D.YPBM00,D.YPMC00,D.PYSM00,D.WBSM00,D.YPGG00,B.BMMC00,"),
            QStringLiteral("B.PYSM00 as BMPYSM,B.WBSM00 as BMWBSM"),
            QStringLiteral("FROM BM_YPBM00 B,BM_YD0000 D"),
            QStringLiteral("WHERE D.YKBMBH=?"),
            QStringLiteral("  AND B.YPNM00=D.YPNM00"),
            QStringLiteral("  AND D.TZRQ00 IS NULL"),
            QStringLiteral("ORDER BY D.YPBM00")};
}
