/*
 * Lists the store's drugs whose TZRQ00 is empty in a grid where only ZFZGDJ and BZ0000 can be
 * typed in. The base screen supplies the grid, the query and the class filter; this class adds the
 * columns, the select statement, the attribute set to be saved and a print-out. Opening,
 * refreshing and cancelling all go through TBtnRefreshClick, which rereads the rows.
 */
#include "catalogue/yk_zgdjwh.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QToolButton>

namespace {

// The column the keyboard walk starts from ("零售价").
constexpr int ZgdjFirstWalkColumn = 7;

} // namespace

TfrmYK_ZGDJWH::TfrmYK_ZGDJWH(QWidget *parent)
    : TDrugAttributeScreen(parent, QStringLiteral("frmYK_ZGDJWH"), QStringLiteral("最高定价维护"),
                           QStringLiteral("TBtnSaveAs"), QStringLiteral("另存(&A)"), ZgdjFirstWalkColumn)
{
    // The base constructor made this button from the name and caption given to it; this is a
    // second pointer to the same button.
    TBtnSaveAs = m_extraButton;
    // The order matters, as columns are also addressed by position: 1 is YPMC00, 3 is YPGG00, 7 is
    // LSJ000, where the keyboard walk starts, and 15 is EYPGG0. A column inserted earlier shifts
    // them all.
    buildGrid({{"YPBM00", "药品编码"},
               {"YPMC00", "商品名"},
               {"YPTYM0", "通用名"},
               {"YPGG00", "规格"},
               {"PYSM00", "拼音首码"},
               {"WBSM00", "五笔首码"},
               {"PYSMTY", "通用名拼音首码"},
               {"LSJ000", "零售价"},
               {"ZFZGDJ", "政府最高定价"},
               {"KCDW00", "库存单位"},
               {"SCCJZW", "生产厂家"},
               {"SFYBML", "是否医保目录"},
               {"EYPTYM", "通用名(英文)"},
               {"EYPMC0", "药品名(英文)"},
               {"EKCDW0", "库存单位(英文)"},
               {"EYPGG0", "规格(英文)"},
               {"BZ0000", "备注"},
               {"YPMLBZ", "药品目录备注 "}});
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        const QString name = DBGridEh1->column(c).FieldName;
        DBGridEh1->column(c).ReadOnly = name != QStringLiteral("ZFZGDJ") && name != QStringLiteral("BZ0000");
    }
    if (!IsSite(Site::S4))
        DBGridEh1->column(15).Visible = false;
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridEh1->column(3).Footers = {count};
    DBGridEh1->columnsChanged();
    ConnectHandler(TBtnSaveAs, this, &TfrmYK_ZGDJWH::TBtnSaveAsClick);

    // The categories come first because the refresh builds its condition from the filter bar.
    FilterBar->FillCategories();
    RunHandler([this] { TBtnRefreshClick(); });
}

// ClassFilter must bring the "where" itself, since the lines after it begin with "and". The left
// join keeps drugs that have no matching manufacturer.
void TfrmYK_ZGDJWH::TBtnRefreshClick()
{
    QueryDrug->Close();
    QueryDrug->SQL = {
        QStringLiteral("select a.YPNM00,a.YPBM00,a.YPMC00,a.YPGG00,a.KCDW00,a.PYSM00,a.WBSM00,a.LSJ000,a.PYSMTY,"),
        QStringLiteral("a.YPTYM0,a.ZFZGDJ,a.SCCJBH,a.SFYBML,a.EYPTYM,a.EYPMC0,a.EKCDW0,a.EYPGG0,a.BZ0000,a.YPMLBZ,"
                       "b.SCCJZW"),
        QStringLiteral("  from bm_yd0000 a LEFT JOIN BM_YPSCCJ b ON a.SCCJBH=b.SCCJBH"),
        FilterBar->ClassFilter(QStringLiteral("a.")),
        QStringLiteral(" and a.YKBMBH=?"),
        QStringLiteral(" and a.TZRQ00 IS NULL"),
        QStringLiteral(" order by a.YPBM00 ")};
    // Values follow the order of the placeholders: those of the class filter first, then the
    // store.
    QueryDrug->Params = FilterBar->ClassFilterParams() << StoreDeptId;
    QueryDrug->Open();
    // Cleared before going back to the remembered drug, which a grid filter could otherwise hide.
    ClearGridFilter(DBGridEh1);
    returnToRememberedDrug();
}

// Moves the selection to YPMC00, a read-only column, so it rests on neither of the two editable
// ones when the save goes on.
void TfrmYK_ZGDJWH::beforeSave()
{
    DBGridEh1->setSelectedIndex(1);
}

DrugAttributeSet TfrmYK_ZGDJWH::attributeSet() const
{
    return DrugAttributeSet::MaximumPrice;
}

// Unsaved prices and remarks are dropped by reading the stored rows again.
void TfrmYK_ZGDJWH::TBtnCancelClick()
{
    SetMode(0);
    TBtnRefreshClick();
}

// The line under the title joins the maker's name and the server's date with twelve spaces between
// them.
void TfrmYK_ZGDJWH::TBtnSaveAsClick()
{
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("政府最高定价目录"),
              QStringLiteral("部门：") + SessionDeptName,
              QStringLiteral("制表人：") + SessionEmployeeName + QString(12, QLatin1Char(' ')) +
                  QStringLiteral("制表时间") + ServerDate(),
              QString(), QString(), QString());
}
