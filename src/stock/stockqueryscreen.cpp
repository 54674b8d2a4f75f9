/*
 * Gives a stock list with a batch list below it their shared behaviour, and leaves the statements
 * to the derived screen. Filter changes and the zero stock box lead to TBtnRefreshClick, and a
 * move of the cursor in the stock list leads to OpenDetails and then UpdateCaption. The derived
 * constructor has to place both grids on tab pages and set StockTabs and BatchTabs before a query
 * opens, because the caption and the double click use them without a null check. FormShow applies
 * the column rules when the screen is first shown.
 */
#include "stock/stockqueryscreen.h"

#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/queryframe.h"
#include "stock/drugfilterbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString TotalCaption = QStringLiteral("药品总库存");

} // namespace

// Creates the widgets and connects them but opens neither query itself, since the pure virtual
// refresh and detail methods exist only once the derived object is built. The grids get no place
// in the layout here; the derived constructor puts them on its pages.
TStockQueryScreen::TStockQueryScreen(const QString &formName, const QString &stockQueryName,
                                     const QList<StockColumn> &stockColumns, const QList<StockColumn> &batchColumns,
                                     QWidget *parent)
    : TfrmQueryModel(parent)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("药品库存信息查询"));
    Page = new QVBoxLayout(this);
    std::tie(TBtnLocate, TBtnRefresh, BtnSelect, BtnPrint, BtnOutput, BtnExit) = AddStockListToolBar(this, Page);

    auto *filters = new QHBoxLayout;
    FilterBar = new TDrugFilterBar(this, filters, {false, true, true});
    CheckBoxXSLKC = new QCheckBox(QStringLiteral("显示零库存批次"), this);
    CheckBoxXSLKC->setObjectName(QStringLiteral("CheckBoxXSLKC"));
    filters->addWidget(CheckBoxXSLKC);
    filters->addStretch(1);
    Page->addLayout(filters);

    StockQuery = new YkQuery(this);
    StockQuery->setObjectName(stockQueryName);
    QueryYPPCKC = new YkQuery(this);
    QueryYPPCKC->setObjectName(QStringLiteral("QueryYPPCKC"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("JHRQ00"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("YPSXRQ"));
    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), StockQuery, stockColumns);
    WheelStepsRows(DBGridEh1);
    DBGridEh2 = MakeStockGrid(this, QStringLiteral("DBGridEh2"), QueryYPPCKC, batchColumns);
    // The batches belong to the drug under the cursor in the upper list, so name, specification
    // and unit would repeat on each row.
    for (const char *f : {"YPMC00", "YPGG00", "KCDW00"})
        ShowStockColumn(DBGridEh2, QLatin1String(f), false);
    AttachGridTools(this, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);

    ConnectHandler(TBtnLocate, this, &TStockQueryScreen::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TStockQueryScreen::TBtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TStockQueryScreen::BtnSelectClick);
    ConnectHandler(BtnPrint, this, &TStockQueryScreen::BtnPrintClick);
    ConnectHandler(BtnOutput, this, &TStockQueryScreen::BtnOutputClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    // clicked comes from the user's action, not from setChecked, so setting the box in code does
    // not reload the list.
    connect(CheckBoxXSLKC, &QCheckBox::clicked, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(StockQuery, &YkQuery::currentChanged, this, [this] {
        RunHandler([this] {
            OpenDetails();
            UpdateCaption();
        });
    });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { DBGridEh1DblClick(); });
    // The bar fills its lists without a change signal: nothing runs before the screen is whole.
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1100, 700);
}

void TStockQueryScreen::FirstShown()
{
    // FormShow is virtual, so this runs the derived screen's version, which has to call the base
    // one to get the layout and column rules.
    FormShow();
}

void TStockQueryScreen::FormShow()
{
    LoadGridLayout(QuerySystemName, this);
    // Any value but "N" counts as true, an empty one included, whereas perBatch below needs
    // exactly "Y".
    const bool wholesale = ParamYK_SFXSPFJ != QLatin1String("N");
    ShowStockColumn(DBGridEh1, QStringLiteral("ZXGJDJ"), wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("GJJE00"), wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJ000"), !wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJE00"), !wholesale);
    const bool perBatch = ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
    // This loop runs last and so decides for ZXGJDJ and GJJE00, whatever was set for them above:
    // with wholesale true and perBatch false they end up hidden. Keep the order when changing the
    // rules.
    for (const char *f : {"GJJ000", "ZXGJDJ", "GJJE00"})
        ShowStockColumn(DBGridEh1, QLatin1String(f), perBatch);
    // A sum of unit retail prices means nothing: the retail column has no footer in either mode.
    DBGridEh1->columnsChanged();
}

// Appends ten blanks, the name, the specification in brackets and the LSJ000 price to the fixed
// caption. A closed or empty query, or a row without a name, leaves the bare caption, so no
// earlier drug stays on the tab.
void TStockQueryScreen::UpdateCaption()
{
    QString caption = TotalCaption;
    if (StockQuery->Active() && !StockQuery->IsEmpty()) {
        const QString name = StockQuery->FieldValue(QStringLiteral("YPMC00")).toString();
        if (!name.isEmpty())
            caption += QString(10, QLatin1Char(' ')) + name + QLatin1Char('(') +
                       StockQuery->FieldValue(QStringLiteral("YPGG00")).toString() + QStringLiteral(") ") +
                       StockQuery->FieldValue(QStringLiteral("LSJ000")).toString();
    }
    StockTabs->setTabText(StockTabs->indexOf(DBGridEh1), caption);
}

void TStockQueryScreen::ECmb_YPLBChange()
{
    // The filters that depend on the class are reloaded first because the refresh reads the bar's
    // current filter.
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

void TStockQueryScreen::DBGridEh1DblClick()
{
    BatchTabs->setCurrentWidget(DBGridEh2);
}

void TStockQueryScreen::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TStockQueryScreen::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
    // Saved under QuerySystemName and the screen's object name, the same system name FormShow
    // loads the layout with.
    SaveGridLayout(DBGridEh1, QuerySystemName, objectName(), QStringLiteral("0"));
}

bool TStockQueryScreen::listEmpty() const
{
    return !StockQuery->Active() || StockQuery->IsEmpty();
}

// The calling statement must use the alias X for the drugs and Z for the batches and have a WHERE
// clause already. Values are appended to params in the order of the returned ? marks, so those for
// earlier marks must be in before the call. A secondary class of 12 is matched as 12% on the given
// column; an empty one adds no condition.
QString TStockQueryScreen::batchConditions(const QString &secondaryColumn, QVariantList &params) const
{
    const DrugFilter filter = FilterBar->Filter();
    QString sql = DrugFilterConditions(filter, params, QStringLiteral("X."), false);
    if (!filter.secondary.isEmpty()) {
        sql += QStringLiteral(" AND ") + secondaryColumn + QStringLiteral(" LIKE ?");
        params << filter.secondary + QLatin1Char('%');
    }
    // Unticked, this drops batches with negative or null stock as well as those at zero.
    if (!CheckBoxXSLKC->isChecked())
        sql += QStringLiteral(" AND Z.PCKC00>0");
    sql += QStringLiteral(" AND Z.YKBMBH=?");
    params << StoreDeptId;
    return sql;
}

// Date and time come from the server, not from the workstation's clock. Both print and output use
// it, so an override changes both.
QString TStockQueryScreen::printedOn() const
{
    return ServerDate() + QStringLiteral("  ") + ServerTime();
}

void TStockQueryScreen::BtnPrintClick()
{
    if (listEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("类别：") + FilterBar->ClassCaption() + QStringLiteral(" 药理：") + FilterBar->TreeText() +
                  QStringLiteral(" 剂型：") + FilterBar->DosageCaption(),
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + printedOn(), QString(),
              QString());
}

void TStockQueryScreen::BtnOutputClick()
{
    // An unopened query counts as empty, so nothing is put out before the first refresh.
    if (listEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("   类别:") + FilterBar->ClassCaption() +
                  QStringLiteral("   药理:") + FilterBar->TreeText() + QStringLiteral("   剂型:") +
                  FilterBar->DosageCaption() + QString(15, QLatin1Char(' ')),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + printedOn(),
              QString(), QString(), QString());
}

void TStockQueryScreen::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class goes first and gets key by reference, so the filter bar's shortcuts see the
    // key as the base left it.
    TfrmQueryModel::FormKeyDown(key, shift);
    FocusOnAltKey(key, shift, FilterBar->AltKeys());
}
