/*
 * Lists the store's drugs that have fallen below their lower limit and, for the current one, its
 * stock in the pharmacies. Changes of class or dosage form and the refresh button all end in
 * TBtnRefreshClick, which builds the statement from the filter bar, reopens QueryDQYPCX and puts
 * the cursor back on the same drug. Moving the cursor reloads only the lower list. The first read
 * waits until the screen is first shown.
 */
#include "stock/yk_ypkqyj.h"

#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "stock/drugfilterbar.h"
#include "stock/stockgrid.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYK_YPKQYJ::TfrmYK_YPKQYJ(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPKQYJ"));
    setWindowTitle(QStringLiteral("药品库存预警"));
    auto *page = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnSelect = AddToolButton(this, bar, QStringLiteral("BtnSelect"), QStringLiteral("选项(&O)"));
    BtnPrint = AddToolButton(this, bar, QStringLiteral("BtnPrint"), QStringLiteral("打印(&P)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    FinishStockToolBar(this, bar, page);
    auto *filters = new QHBoxLayout;
    FilterBar = new TDrugFilterBar(this, filters, {true, false, true});
    filters->addStretch(1);
    page->addLayout(filters);

    QueryDQYPCX = new YkQuery(this);
    QueryDQYPCX->setObjectName(QStringLiteral("QueryDQYPCX"));
    QueryYFKCXX = new YkQuery(this);
    QueryYFKCXX->setObjectName(QStringLiteral("QueryYFKCXX"));
    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), QueryDQYPCX,
                              {{"YPMC00", "药品名称", 160, {}, StockColumn::Text, "合  计"},
                               {"YPGG00", "规格", 90, {}, StockColumn::Count},
                               {"KCDW00", "单位", 50},
                               {"LSJ000", "零售价", 70},
                               {"KCSL00", "库存数量", 70},
                               {"KCSX00", "库存上限", 70},
                               {"KCXX00", "库存下限", 70}});
    DBGridEh3 = MakeStockGrid(this, QStringLiteral("DBGridEh3"), QueryYFKCXX,
                              {{"YFBMMC", "药房", 120},
                               {"PDXH00", "盘点序号", 60},
                               {"KCSX00", "库存上限", 70},
                               {"KCXX00", "库存下限", 70},
                               {"YKKCSL", "预扣库存", 70},
                               {"SJKCSL", "实际库存", 70, {}, StockColumn::Sum},
                               {"KCDW00", "单位", 50}});
    page->addWidget(DBGridEh1, 3);
    auto *lower = new QTabWidget(this);
    lower->addTab(DBGridEh3, QStringLiteral("药房库存信息"));
    page->addWidget(lower, 2);

    // Sets DbGridEhFilter1 and DBgridEhAgent1, which the refresh, locate and option handlers use
    // without a check, so it has to come before anything that can call them.
    AttachGridTools(this, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);

    ConnectHandler(TBtnLocate, this, &TfrmYK_YPKQYJ::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPKQYJ::TBtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_YPKQYJ::BtnSelectClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPKQYJ::BtnPrintClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    // The lower list follows the cursor: each change of the current row reads the pharmacy stock
    // of that row's YPNM00 again.
    connect(QueryDQYPCX, &YkQuery::currentChanged, this, [this] {
        RunHandler(
            [this] { OpenPharmacyStock(QueryYFKCXX, QueryDQYPCX->FieldValue(QStringLiteral("YPNM00")), false); });
    });
    // The classes are filled last, when queries, grid tools and connections exist, since a class
    // change leads into a full refresh.
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1000, 650);
}

void TfrmYK_YPKQYJ::FirstShown()
{
    TBtnRefreshClick();
}

void TfrmYK_YPKQYJ::TBtnRefreshClick()
{
    // Read before the query is given its new statement and reopened, because afterwards the old
    // current row is gone.
    const QVariant kept = QueryDQYPCX->FieldValue(QStringLiteral("YPNM00"));
    QVariantList params;
    QString sql = QStringLiteral("SELECT YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, KCDW00, LSJ000, KCSL00, KCSX00, KCXX00"
                                 " FROM VW_YK_YPKCXX WHERE 1=1");
    sql += DrugFilterConditions(FilterBar->Filter(), params);
    // Strictly below the lower limit: a drug at its limit is not short.
    sql += QStringLiteral(" AND YKBMBH=? AND KCSL00<KCXX00");
    // The store number comes after the values DrugFilterConditions added, matching the place of
    // its placeholder in the text. A drug whose limit is NULL is not listed, as the comparison is
    // then not true; with a limit of 10, a stock of 9 is listed and 10 is not.
    params << StoreDeptId;
    QueryDQYPCX->SQL = QStringList{sql, QStringLiteral(" ORDER BY YPBM00")};
    QueryDQYPCX->Params = params;
    QueryDQYPCX->Open();
    DbGridEhFilter1->ClearFilter();
    // The grid filter is cleared first, so the drug is looked for in the new result as read. It
    // may be missing there, for instance once its stock is back at the limit.
    SelectRowWith(QueryDQYPCX, QStringLiteral("YPNM00"), kept);
    // Called directly as well, so the lower list matches the row finally chosen even if the
    // refresh gave no currentChanged signal.
    OpenPharmacyStock(QueryYFKCXX, QueryDQYPCX->FieldValue(QStringLiteral("YPNM00")), false);
}

void TfrmYK_YPKQYJ::ECmb_YPLBChange()
{
    // The lists of the new class are loaded before the refresh, which takes its conditions from
    // them.
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

void TfrmYK_YPKQYJ::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPKQYJ::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
}

void TfrmYK_YPKQYJ::BtnPrintClick()
{
    // Nothing is printed before the first read or from an empty list.
    if (!QueryDQYPCX->Active() || QueryDQYPCX->IsEmpty())
        return;
    // The heading names the filters as they stand in the bar now, and the print date comes from
    // the server, not the workstation.
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品库存预警信息"),
              QStringLiteral("部门:") + SessionDeptName + QString(12, QLatin1Char(' ')) + QStringLiteral("药理类别:") +
                  FilterBar->TreeText() + QStringLiteral("     剂型:") + FilterBar->DosageCaption(),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(32, QLatin1Char(' ')) +
                  QStringLiteral("    打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_YPKQYJ::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    // The filter bar supplies its own map of digit keys to boxes, so a change in the bar needs no
    // change here.
    FocusOnAltKey(key, shift, FilterBar->AltKeys());
}
