/*
 * Decides which catalogue drugs the current store keeps. The upper grid lists drugs that have no
 * row in YK_YPKCXX for the store, the lower one those that have; TBtnAddClick and TBtnRemoveClick
 * hand the YPNM00 values of the selected rows to AttachDrugsToStore and DetachDrugsFromStore and
 * then call TBtnRefreshClick. That method builds both conditions and gives them to openList, which
 * runs each once for the rows and once for the count in the footer. m_filtered records that a grid
 * filter is set and changes what a refresh does.
 */
#include "catalogue/yk_lsypwh.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/importdaterow.h"
#include "catalogue/storemembership.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column the keyboard walk of the upper grid starts from ("库存单位").
constexpr int FirstWalkColumn = 6;

// Ends before FROM, because openList appends conditions that begin with it. The drug table must
// have the alias a there, which these lines use throughout.
const QStringList SelectLines = {
    QStringLiteral("select a.YPNM00,a.YPBM00,a.YPMC00,a.YPGG00,a.KCDW00,a.PYSM00,a.WBSM00,"),
    QStringLiteral("(select c.GHDWMC from BM_YPGHDW c where a.GHDWNM=c.GHDWNM) GHDWMC,"),
    QStringLiteral("(select b.SCCJZW from BM_YPSCCJ b where a.SCCJBH=b.SCCJBH) SCCJZW,"),
    QStringLiteral("a.YPTYM0,a.BZ0000,a.JLDW00,a.ZYFYDW,a.MZFYDW,a.K2J000,a.Z2J000,a.M2J000"),
    QStringLiteral(",a.ZBXH00,a.GJJ000,a.LSJ000,a.ZBQMC0,a.PZWH00,a.YPMLBZ")};

} // namespace

TfrmYK_LSYPWH::TfrmYK_LSYPWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_LSYPWH"));
    setWindowTitle(QStringLiteral("隶属药品维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnAdd = AddToolButton(this, bar, QStringLiteral("TBtnAdd"), QStringLiteral("添加(&I)"));
    TBtnRemove = AddToolButton(this, bar, QStringLiteral("TBtnRemove"), QStringLiteral("移去(&O)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    FilterBar = new TClassFilterBar(this, TClassFilterBar::AllPlace::Last, TClassFilterBar::AllPlace::First, true);
    filters->addWidget(FilterBar);
    ImportDates = new TImportDateRow(this, QString(), false);
    ImportDates->setVisible(false);
    filters->addWidget(ImportDates);
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryUpper = new YkQuery(this);
    QueryUpper->setObjectName(QStringLiteral("QueryUpper"));
    QueryLower = new YkQuery(this);
    QueryLower->setObjectName(QStringLiteral("QueryLower"));
    DBGridEh1 = makeGrid(QueryUpper, QStringLiteral("DBGridEh1"), true);
    DBGridEh2 = makeGrid(QueryLower, QStringLiteral("DBGridEh2"), false);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    layout->addWidget(splitter, 1);

    ConnectGridKeys(
        this, DBGridEh1, [] { return true; }, [this] { UpperGridEnter(); });
    auto *toDrugs = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_4), this);
    connect(toDrugs, &QShortcut::activated, this, [this] { DBGridEh1->setFocus(); });

    ConnectNoteNavigator(navigator, QueryUpper);
    ConnectHandler(TBtnAdd, this, &TfrmYK_LSYPWH::TBtnAddClick);
    ConnectHandler(TBtnRemove, this, &TfrmYK_LSYPWH::TBtnRemoveClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_LSYPWH::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_LSYPWH::TBtnRefreshClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_LSYPWH::TBtnExitClick);
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });

    FilterBar->FillCategories();
    // Set before the first refresh, because at site S13 the upper list is limited by these dates.
    ImportDates->SetToday();
    TBtnRefreshClick();
}

YkGrid *TfrmYK_LSYPWH::makeGrid(YkQuery *query, const QString &name, bool upper)
{
    auto *grid = new YkGrid(this);
    grid->setObjectName(name);
    grid->setDataSet(query);
    // FirstWalkColumn is a position in this list: 6 is KCDW00, counted from 0. A column added
    // before it moves the start of the keyboard walk.
    QList<std::pair<const char *, const char *>> columns = {
        {"YPBM00", "药品编码"},     {"YPMC00", "商品名"},   {"YPTYM0", "通用名"},   {"YPGG00", "规格"},
        {"PYSM00", "拼音首码"},     {"WBSM00", "五笔首码"}, {"KCDW00", "库存单位"}, {"GJJ000", "购进价"},
        {"LSJ000", "零售价"},       {"ZBQMC0", "中标期"},   {"JLDW00", "剂量单位"}, {"ZYFYDW", "住院发药单位"},
        {"MZFYDW", "门诊发药单位"}, {"K2J000", "K/J转换率"}};
    // The two grids have these factors in opposite order: column 14 is M2J000 in the upper grid
    // and Z2J000 in the lower. Find such a column by its field, as is done for YPNM00 below.
    if (upper)
        columns << std::pair{"M2J000", "M/J转换率"} << std::pair{"Z2J000", "Z/J转换率"};
    else
        columns << std::pair{"Z2J000", "Z/J转换率"} << std::pair{"M2J000", "M/J转换率"};
    columns << std::pair{"GHDWMC", "供货单位"} << std::pair{"SCCJZW", "生产厂家"} << std::pair{"ZBXH00", "中标序号"}
            << std::pair{"BZ0000", "备注"} << std::pair{"YPNM00", "YPNM00"} << std::pair{"PZWH00", "批准文号"}
            << std::pair{"YPMLBZ", "药品目录备注"};
    for (const auto &[field, title] : columns)
        grid->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 80);
    grid->column(FindColumnIndex(grid, QStringLiteral("YPNM00"))).Visible = false;
    grid->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合计：");
    grid->column(0).Footers = {total};
    grid->columnsChanged();
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    grid->AllowInsert = grid->AllowDelete = grid->AllowAppend = false;
    return grid;
}

void TfrmYK_LSYPWH::FirstShown()
{
    ImportDates->SetToday();
    ImportDates->setVisible(IsSite(Site::S13));
}

// A research store sees only drugs marked Y in SFKYYY and other stores only those marked N. The
// clause goes into both lists; a row with null there meets neither form.
QString TfrmYK_LSYPWH::researchClause() const
{
    return IsResearchStore(StoreDeptId, ParamYK_KYYKBMBH) ? QStringLiteral(" and a.SFKYYY='Y'")
                                                          : QStringLiteral(" and a.SFKYYY='N'");
}

void TfrmYK_LSYPWH::openList(YkQuery *query, YkGrid *grid, const QStringList &select, const QStringList &conditions,
                             const QVariantList &params)
{
    query->Close();
    query->SQL = select + conditions;
    // The sort is added here and not in conditions, which the count shares: PostgreSQL rejects a
    // plain count that is ordered by an ungrouped column.
    query->SQL << QStringLiteral(" order by a.YPBM00 ");
    query->Params = params;
    query->Open();
    // The pieces are joined with nothing between them, so each has to bring its own leading space.
    // The one before from keeps the text from running together as count0from.
    QSqlQuery count = His().exec(QStringLiteral("select count(1) count0") + conditions.join(QString()), params);
    grid->setFooterValue(0, 1, count.next() ? count.value(0).toString() : QStringLiteral("0"));
}

void TfrmYK_LSYPWH::TBtnRefreshClick()
{
    // While a filter is set, a call only takes it off both grids and leaves the rows as read. The
    // next call runs the queries.
    if (m_filtered) {
        ClearGridFilter(DBGridEh1);
        ClearGridFilter(DBGridEh2);
        m_filtered = false;
        return;
    }
    // TZRQ00 is tested for the upper list only, so a drug with a value there is not offered for
    // adding but still shows below if the store has it.
    QStringList upper{QStringLiteral("  from bm_yd0000 a"), FilterBar->ClassFilter(QStringLiteral("a.")),
                      QStringLiteral(" and a.TZRQ00 IS NULL "), researchClause()};
    QVariantList upperParams = FilterBar->ClassFilterParams();
    // The import dates narrow the list only at the site where FirstShown makes their row visible;
    // elsewhere the user could not see what limits the list.
    if (IsSite(Site::S13)) {
        upper << ImportDates->Condition(QStringLiteral("A."));
        upperParams << ImportDates->ConditionParams();
    }
    // The test is for this store alone: a drug stocked only by store 2 is still offered to store
    // 1. The store number is the last ? and therefore the last parameter.
    upper << QStringLiteral(" and not exists (select 1 from YK_YPKCXX x where a.YPNM00=x.YPNM00 and x.YKBMBH=?)");
    upperParams << StoreDeptId;
    openList(QueryUpper, DBGridEh1, SelectLines, upper, upperParams);

    const QStringList lower{QStringLiteral("  from bm_yd0000 a,YK_YPKCXX x"),
                            FilterBar->ClassFilter(QStringLiteral("a.")), QStringLiteral(" and x.YKBMBH=?"),
                            researchClause(), QStringLiteral(" and a.YPNM00=x.YPNM00 ")};
    openList(QueryLower, DBGridEh2, SelectLines, lower, FilterBar->ClassFilterParams() << StoreDeptId);
}

// An empty result has already been reported with the text in none, so the callers just return.
QList<int> TfrmYK_LSYPWH::selectedDrugs(YkGrid *grid, const QString &none)
{
    QList<int> drugs;
    for (int row : grid->selectedRowNumbers())
        drugs << grid->dataSet()->Value(row, QStringLiteral("YPNM00")).toInt();
    if (drugs.isEmpty())
        ShowInfo(none);
    return drugs;
}

void TfrmYK_LSYPWH::TBtnAddClick()
{
    if (QueryUpper->IsEmpty())
        return;
    const QList<int> drugs = selectedDrugs(DBGridEh1, QStringLiteral("请选择要添加的药品"));
    if (drugs.isEmpty())
        return;
    try {
        AttachDrugsToStore(StoreDeptId, drugs);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    TBtnRefreshClick();
}

void TfrmYK_LSYPWH::TBtnRemoveClick()
{
    if (QueryLower->IsEmpty())
        return;
    const QList<int> drugs = selectedDrugs(DBGridEh2, QStringLiteral("请选择要移去的药品"));
    if (drugs.isEmpty())
        return;
    // Without a parameter cache the flag is false, and N is the default handed to GetCS, so the
    // looser rule needs an explicit Y.
    const bool ignoreBelowThousandth =
        ParamCache && ParamCache->GetCS(QStringLiteral("YK_KCTYQFY"), QStringLiteral("N")) == QStringLiteral("Y");
    QString refusal;
    try {
        refusal = DetachDrugsFromStore(StoreDeptId, drugs, ignoreBelowThousandth);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    // A refusal is an ordinary answer and not an exception: its text is shown and the lists stay
    // as they are.
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    TBtnRefreshClick();
}

void TfrmYK_LSYPWH::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1->hasFocus() ? DBGridEh1 : DBGridEh2);
    // Read back from both grids, so a filter set earlier on the other grid still counts; only when
    // neither has one does the flag become false.
    m_filtered = !GridFilterText(DBGridEh1).isEmpty() || !GridFilterText(DBGridEh2).isEmpty();
}

void TfrmYK_LSYPWH::UpperGridEnter()
{
    WalkFromColumn(DBGridEh1, QueryUpper, FirstWalkColumn, false);
}

void TfrmYK_LSYPWH::TBtnExitClick()
{
    close();
}
