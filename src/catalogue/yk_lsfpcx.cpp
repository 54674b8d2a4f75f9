/*
 * Shows the drugs of the catalogue and, for the current one, the stores and pharmacies that have a
 * stock row for it. TBtnRefreshClick reads the drug list by the class filter and the import dates;
 * openHolders then reads both lower lists by the drug's YPNM00. openHolders runs again whenever
 * QueryDrug reports another current record, and also after a refresh or a sort, so the lower lists
 * follow the drug above. Nothing here writes drug data; the grids are read-only.
 */
#include "catalogue/yk_lsfpcx.h"

#include "catalogue/classfilterbar.h"
#include "catalogue/importdaterow.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/queryframe.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

TfrmYK_LSFPCX::TfrmYK_LSFPCX(QWidget *parent) : TfrmQueryModel(parent)
{
    // TBtnOptionClick passes this name to SaveGridLayout, so changing it could part the screen
    // from layouts already saved.
    setObjectName(QStringLiteral("frmYK_LSFPCX"));
    setWindowTitle(QStringLiteral("药品隶属分配查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    FilterBar = new TClassFilterBar(this, TClassFilterBar::AllPlace::Last, TClassFilterBar::AllPlace::First, true);
    filters->addWidget(FilterBar);
    ImportDates = new TImportDateRow(this, QStringLiteral("导入日期"), true);
    filters->addWidget(ImportDates);
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    DBGridEh1 = makeGrid(QueryDrug, QStringLiteral("DBGridEh1"));
    // The order matters: the title click below sorts only for column 0, the code, and the footers
    // go by number to columns 1 and 2, the name and the specification. A column put in front would
    // shift all three.
    const QList<std::pair<const char *, const char *>> columns = {
        {"YPBM00", "药品编码"},     {"YPMC00", "药品名称"},  {"YPGG00", "规格"},      {"PYSM00", "拼音首码"},
        {"WBSM00", "五笔首码"},     {"GJJ000", "购进价"},    {"LSJ000", "零售价"},    {"KCDW00", "库存单位"},
        {"GHDWMC", "供货单位"},     {"SCCJZW", "生产厂家"},  {"JLDW00", "计量单位"},  {"ZYFYDW", "住院发药单位"},
        {"MZFYDW", "门诊发药单位"}, {"K2J000", "K2J转换率"}, {"Z2J000", "Z2J转换率"}, {"M2J000", "M2J转换率"},
        {"YPMLBZ", "药品目录备注"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 80);
    DBGridEh1->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合计");
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridEh1->column(1).Footers = {total};
    DBGridEh1->column(2).Footers = {count};
    DBGridEh1->columnsChanged();
    auto *drugPages = new QTabWidget(this);
    drugPages->setObjectName(QStringLiteral("PageDrug"));
    drugPages->addTab(DBGridEh1, QStringLiteral("药品信息"));

    QueryStore = new YkQuery(this);
    QueryStore->setObjectName(QStringLiteral("QueryStore"));
    DBGridEhStore = makeGrid(QueryStore, QStringLiteral("DBGridEhStore"));
    DBGridEhStore->addColumn(QStringLiteral("BMMC00"), QStringLiteral("隶属药库名称"), 200);
    DBGridEhStore->columnsChanged();
    QueryPharmacy = new YkQuery(this);
    QueryPharmacy->setObjectName(QStringLiteral("QueryPharmacy"));
    DBGridEhPharmacy = makeGrid(QueryPharmacy, QStringLiteral("DBGridEhPharmacy"));
    DBGridEhPharmacy->addColumn(QStringLiteral("BMMC00"), QStringLiteral("隶属药房名称"), 200);
    DBGridEhPharmacy->columnsChanged();
    PageDetails = new QTabWidget(this);
    PageDetails->setObjectName(QStringLiteral("PageDetails"));
    // The grids are themselves the tab pages, so these pointers can go straight to
    // setCurrentWidget, which accepts only a page of the tab widget.
    TabStore = DBGridEhStore;
    TabPharmacy = DBGridEhPharmacy;
    PageDetails->addTab(DBGridEhStore, QStringLiteral("隶属药库"));
    PageDetails->addTab(DBGridEhPharmacy, QStringLiteral("隶属药房"));
    // QTabWidget would otherwise open on the first page added, the stores.
    PageDetails->setCurrentWidget(TabPharmacy);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(drugPages);
    splitter->addWidget(PageDetails);
    layout->addWidget(splitter, 1);

    ConnectNoteNavigator(navigator, QueryDrug);
    ConnectHandler(TBtnLocate, this, &TfrmYK_LSFPCX::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_LSFPCX::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_LSFPCX::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_LSFPCX::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_LSFPCX::TBtnExitClick);
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(QueryDrug, &YkQuery::currentChanged, this, [this] { RunHandler([this] { openHolders(); }); });
    // A double click on a drug brings the stores to the front; no query is needed, as the lists
    // already belong to the current drug.
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { PageDetails->setCurrentWidget(TabStore); });
    connect(DBGridEh1, &YkGrid::titleClick, this, [this](int column) {
        if (column == 0)
            RunHandler([this] { SortByCode(); });
    });

    // Runs after the connections, so a Changed raised while filling already finds the queries and
    // grids that TBtnRefreshClick uses.
    FilterBar->FillCategories();
}

YkGrid *TfrmYK_LSFPCX::makeGrid(YkQuery *query, const QString &name)
{
    auto *grid = new YkGrid(this);
    grid->setObjectName(name);
    grid->setDataSet(query);
    grid->setReadOnly(true);
    grid->AllowInsert = grid->AllowDelete = grid->AllowAppend = false;
    grid->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
    return grid;
}

void TfrmYK_LSFPCX::FirstShown()
{
    LoadGridLayout(AppCaption, this);
    ImportDates->SetToday();
}

void TfrmYK_LSFPCX::TBtnRefreshClick()
{
    QueryDrug->Close();
    // Supplier and manufacturer names are subselects, so a drug that has neither still gets a
    // line. ClassFilter's text stands right after FROM and has to open the WHERE clause, as
    // nothing else here does.
    QueryDrug->SQL = {QStringLiteral("select YPNM00,YKBMBH,YPBM00,YPMC00,YPGG00,PYSM00,WBSM00,YPMLBZ,"),
                      QStringLiteral("LSJ000,KCDW00,JLDW00,ZYFYDW,GJJ000,MZFYDW,Z2J000,M2J000,K2J000,"),
                      QStringLiteral("(select c.GHDWMC from BM_YPGHDW c where a.GHDWNM=c.GHDWNM) GHDWMC,"),
                      QStringLiteral("(select b.SCCJZW from BM_YPSCCJ b where a.SCCJBH=b.SCCJBH) SCCJZW"),
                      QStringLiteral(" from BM_YD0000 A"),
                      FilterBar->ClassFilter(QString()) + ImportDates->Condition(QStringLiteral("A.")),
                      QStringLiteral(" order by YPBM00 ")};
    // The ? marks are filled by position, so the parameters follow the order of the text above:
    // class filter first, import dates second.
    QueryDrug->Params = FilterBar->ClassFilterParams() + ImportDates->ConditionParams();
    // The statement brings the rows in code order, and a mark left from an earlier sort would
    // claim another order.
    DBGridEh1->clearSortMarks();
    QueryDrug->Open();
    openHolders();
    ClearGridFilter(DBGridEh1);
}

void TfrmYK_LSFPCX::openHolders()
{
    // With no current record the parameter is a null integer. A comparison with null is not true
    // for any row, so both lists come back empty instead of keeping the last drug's holders.
    const QVariant drug = QueryDrug->RecNo() < 0 ? QVariant(QMetaType(QMetaType::Int))
                                                 : QVariant(QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt());
    QueryStore->Close();
    QueryStore->SQL = {QStringLiteral("SELECT D.BMMC00 FROM YK_YPKCXX X,BM_BMBM00 D "),
                       QStringLiteral("WHERE X.YKBMBH=D.BMBH00 AND X.YPNM00=?")};
    QueryStore->Params = {drug};
    QueryStore->Open();
    QueryPharmacy->Close();
    QueryPharmacy->SQL = {QStringLiteral("SELECT D.BMMC00 FROM YF_YPKCXX X,BM_BMBM00 D "),
                          QStringLiteral("WHERE X.YFBMBH=D.BMBH00 AND X.YPNM00=?")};
    QueryPharmacy->Params = {drug};
    QueryPharmacy->Open();
}

void TfrmYK_LSFPCX::SortByCode()
{
    if (!QueryDrug->Active())
        return;
    const SortMarker now = DBGridEh1->column(0).Marker;
    // An unmarked column and one marked Up both go to Down, and Down goes to Up, so repeated
    // clicks give Down, Up, Down.
    DBGridEh1->setSortMarker(0, now == SortMarker::Down ? SortMarker::Up : SortMarker::Down);
    ApplyGridSort(DBGridEh1);
    // After the sort another drug may be current.
    openHolders();
}

void TfrmYK_LSFPCX::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_LSFPCX::TBtnOptionClick()
{
    TDBgridEhAgent agent;
    agent.Source = DBGridEh1;
    agent.AgentCreate();
    agent.AgentShow();
    // The agent is a local object and gone when this method ends, so its work on the grid has to
    // be done before the layout is saved.
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

void TfrmYK_LSFPCX::TBtnPrintClick()
{
    // Without rows there is nothing to print, and no preview opens.
    if (QueryDrug->IsEmpty())
        return;
    PreviewGridPrint(DBGridEh1,
                     {HospitalFullName + QStringLiteral("药品总库存信息"), QString(), QStringLiteral("第: &[Page] 页"),
                      QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate()});
}

void TfrmYK_LSFPCX::TBtnExitClick()
{
    close();
}
