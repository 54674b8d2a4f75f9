#include "stock/yk_ypkccx_ky.h"

#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "stock/drugfilterbar.h"
#include "stock/stockcolumns.h"
#include "stock/stockgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ResearchStockCaption = QStringLiteral("药品总库存");

// A value of a stock row that has no price (retail price 999999) is left empty.
QString Priced(const QString &expression)
{
    return QStringLiteral("CASE WHEN Z.LSJ000=999999 THEN NULL ELSE %1 END").arg(expression);
}

} // namespace

TfrmYK_YPKCCX_KY::TfrmYK_YPKCCX_KY(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPKCCX_KY"));
    setWindowTitle(QStringLiteral("药品库存信息查询"));
    auto *page = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnSelect = AddToolButton(this, bar, QStringLiteral("BtnSelect"), QStringLiteral("选项(&O)"));
    BtnPrint = AddToolButton(this, bar, QStringLiteral("BtnPrint"), QStringLiteral("打印(&P)"));
    BtnOutput = AddToolButton(this, bar, QStringLiteral("BtnOutput"), QStringLiteral("输出(&T)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    FinishStockToolBar(this, bar, page);

    auto *filters = new QHBoxLayout;
    FilterBar = new TDrugFilterBar(this, filters, {false, true, true});
    CheckBoxXSLKC = new QCheckBox(QStringLiteral("显示零库存批次"), this);
    CheckBoxXSLKC->setObjectName(QStringLiteral("CheckBoxXSLKC"));
    filters->addWidget(CheckBoxXSLKC);
    filters->addStretch(1);
    page->addLayout(filters);

    QueryBHKC = new YkQuery(this);
    QueryBHKC->setObjectName(QStringLiteral("QueryBHKC"));
    QueryYPPCKC = new YkQuery(this);
    QueryYPPCKC->setObjectName(QStringLiteral("QueryYPPCKC"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("JHRQ00"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("YPSXRQ"));
    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), QueryBHKC, ResearchDrugStockColumns());
    WheelStepsRows(DBGridEh1);
    DBGridEh2 = MakeStockGrid(this, QStringLiteral("DBGridEh2"), QueryYPPCKC, ResearchBatchStockColumns());
    for (const char *f : {"YPMC00", "YPGG00", "KCDW00"})
        ShowStockColumn(DBGridEh2, QLatin1String(f), false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(DBGridEh1, ResearchStockCaption);
    PageControl1->addTab(DBGridEh2, QStringLiteral("药品批次库存"));
    page->addWidget(PageControl1, 1);

    AttachGridTools(this, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);

    ConnectHandler(TBtnLocate, this, &TfrmYK_YPKCCX_KY::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPKCCX_KY::TBtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_YPKCCX_KY::BtnSelectClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPKCCX_KY::BtnPrintClick);
    ConnectHandler(BtnOutput, this, &TfrmYK_YPKCCX_KY::BtnOutputClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(CheckBoxXSLKC, &QCheckBox::clicked, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::pharmacologyChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(QueryBHKC, &YkQuery::currentChanged, this, [this] {
        RunHandler([this] {
            OpenBatches();
            UpdateCaption();
        });
    });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { DBGridEh1DblClick(); });
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1100, 700);
}

// The screen opens on the stock of its starting class, as every later change of a
// filter shows it.
void TfrmYK_YPKCCX_KY::FirstShown()
{
    FormShow();
    TBtnRefreshClick();
}

void TfrmYK_YPKCCX_KY::FormShow()
{
    LoadGridLayout(QStringLiteral("药库管理系统"), this);
    const bool wholesale = ParamYK_SFXSPFJ != QLatin1String("N");
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJ000"), !wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJE00"), !wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("ZXGJDJ"), wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("GJJE00"), wholesale);
    const bool purchase = ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
    for (const char *f : {"GJJ000", "ZXGJDJ", "GJJE00"})
        ShowStockColumn(DBGridEh1, QLatin1String(f), purchase);
    DBGridEh1->columnsChanged();
    PageControl1->setCurrentIndex(0);
}

// One row per store, drug, disease kind and medication number (and batch price: the
// amounts are the batches' own). Every amount is rounded once, by the database.
QString TfrmYK_YPKCCX_KY::stockSql(QVariantList &params) const
{
    QString sql = QStringLiteral("SELECT Z.YPNM00, Z.YKBMBH, Z.GCBZID, Z.BHID00, Z.LSJ000 BATCHLSJ, Z.GJDJ00 BATCHGJJ, "
                                 "%1 YPBM00, Z.YPMC00, Z.YPGG00, %2 PYSM00,"
                                 " Z.PDXH00, X.YPMLBZ, %3 WBSM00, %4 LSJ000, Z.PCKC00 KCSL00, %5 KCJE00, Z.KCDW00,")
                      .arg(Priced(QStringLiteral("X.YPBM00")), Priced(QStringLiteral("X.PYSM00")),
                           Priced(QStringLiteral("X.WBSM00")), Priced(QStringLiteral("Z.LSJ000")),
                           Priced(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)")));
    sql += QStringLiteral(" %1 GJJ000, %2 GJJE00, %3 PFJ000, %4 PFJE00, %5 JLDW00, %6 ZYFYDW, %7 MZFYDW,")
               .arg(Priced(QStringLiteral("Z.GJDJ00")), Priced(QStringLiteral("round(Z.GJDJ00*Z.PCKC00,2)")),
                    Priced(QStringLiteral("X.PFJ000")), Priced(QStringLiteral("round(X.PFJ000*Z.PCKC00,2)")),
                    Priced(QStringLiteral("X.JLDW00")), Priced(QStringLiteral("X.ZYFYDW")),
                    Priced(QStringLiteral("X.MZFYDW")));
    sql += QStringLiteral(" %1 Z2J000, %2 M2J000, %3 K2J000, %4 KCSX00, %5 KCXX00, %6 CE0000, X.GJJ000 ZXGJDJ,")
               .arg(Priced(QStringLiteral("X.Z2J000")), Priced(QStringLiteral("X.M2J000")),
                    Priced(QStringLiteral("X.K2J000")), Priced(QStringLiteral("Z.KCSX00")),
                    Priced(QStringLiteral("Z.KCXX00")),
                    Priced(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)-round(Z.GJDJ00*Z.PCKC00,2)")));
    // Stock received without a disease kind is shown too, with an empty kind.
    sql += QStringLiteral(" G.GHDWMC, C.SCCJZW, R.BH0000, Y.JBMC00 GCBZMC"
                          " FROM VW_YK_BHPCKC_KY Z JOIN BM_YD0000 X ON X.YPNM00=Z.YPNM00"
                          " LEFT JOIN KY_YYBH00 R ON R.BHID00=Z.BHID00"
                          " LEFT JOIN VW_KY_GCBZYP Y ON Y.GCBZID=Z.GCBZID"
                          " LEFT JOIN BM_YPGHDW G ON G.GHDWNM=X.GHDWNM"
                          " LEFT JOIN BM_YPSCCJ C ON C.SCCJBH=X.SCCJBH WHERE 1=1");
    const DrugFilter filter = FilterBar->Filter();
    DrugFilter drug = filter;
    drug.secondary.clear();
    sql += DrugFilterConditions(drug, params, QStringLiteral("X."));
    if (!filter.secondary.isEmpty()) {
        sql += QStringLiteral(" AND Z.CJYLBH LIKE ?");
        params << filter.secondary + QLatin1Char('%');
    }
    if (!CheckBoxXSLKC->isChecked())
        sql += QStringLiteral(" AND Z.PCKC00>0");
    sql += QStringLiteral(" AND Z.YKBMBH=?");
    params << StoreDeptId;
    return sql;
}

void TfrmYK_YPKCCX_KY::TBtnRefreshClick()
{
    QVariantList params;
    const QString sql = stockSql(params);
    QueryBHKC->SQL = QStringList{sql, QStringLiteral(" ORDER BY Z.PDXH00, X.YPBM00,"
                                                     " CASE WHEN Z.LSJ000=999999 THEN '99999999' ELSE X.YPBM00 END,"
                                                     " Y.JBMC00, R.BH0000, Z.BHID00")};
    QueryBHKC->Params = params;
    QueryBHKC->Open();
    OpenBatches();
    DbGridEhFilter1->ClearFilter();
    UpdateCaption();
}

// The batches of the current row: its drug, disease kind, medication number and prices.
void TfrmYK_YPKCCX_KY::OpenBatches()
{
    if (!QueryBHKC->Active())
        return;
    const bool any = !QueryBHKC->IsEmpty();
    QueryYPPCKC->SQL = QStringList{
        QStringLiteral("SELECT X.*, Y.BH0000 FROM VW_YK_YPPCKC_KY X LEFT JOIN KY_YYBH00 Y ON Y.BHID00=X.BHID00"
                       " WHERE X.YPNM00=? AND X.YKBMBH=? AND X.BHID00=? AND X.GCBZID IS NOT DISTINCT FROM ?"
                       " AND X.LSJ000 IS NOT DISTINCT FROM ? AND X.GJDJ00 IS NOT DISTINCT FROM ?") +
            (CheckBoxXSLKC->isChecked() ? QString() : QStringLiteral(" AND X.PCKC00>0")),
        QStringLiteral(" ORDER BY X.QRRQ00, X.YPRKPC")};
    QueryYPPCKC->Params = {any ? QueryBHKC->FieldValue(QStringLiteral("YPNM00")) : QVariant(-1),
                           StoreDeptId,
                           any ? QueryBHKC->FieldValue(QStringLiteral("BHID00")) : QVariant(-1),
                           any ? QueryBHKC->FieldValue(QStringLiteral("GCBZID")) : QVariant(),
                           any ? QueryBHKC->FieldValue(QStringLiteral("BATCHLSJ")) : QVariant(),
                           any ? QueryBHKC->FieldValue(QStringLiteral("BATCHGJJ")) : QVariant()};
    QueryYPPCKC->Open();
}

void TfrmYK_YPKCCX_KY::UpdateCaption()
{
    QString caption = ResearchStockCaption;
    if (QueryBHKC->Active() && !QueryBHKC->IsEmpty())
        caption += QString(10, QLatin1Char(' ')) + QueryBHKC->FieldValue(QStringLiteral("YPMC00")).toString() +
                   QLatin1Char('(') + QueryBHKC->FieldValue(QStringLiteral("YPGG00")).toString() +
                   QStringLiteral(") ") + QueryBHKC->FieldValue(QStringLiteral("LSJ000")).toString();
    PageControl1->setTabText(0, caption);
}

void TfrmYK_YPKCCX_KY::ECmb_YPLBChange()
{
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

void TfrmYK_YPKCCX_KY::DBGridEh1DblClick()
{
    PageControl1->setCurrentIndex(1);
}

void TfrmYK_YPKCCX_KY::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPKCCX_KY::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
    SaveGridLayout(DBGridEh1, QStringLiteral("药库管理系统"), objectName(), QStringLiteral("0"));
}

void TfrmYK_YPKCCX_KY::BtnPrintClick()
{
    if (!QueryBHKC->Active() || QueryBHKC->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("类别：") + FilterBar->ClassCaption() + QStringLiteral(" 药理：") + FilterBar->TreeText() +
                  QStringLiteral(" 剂型：") + FilterBar->DosageCaption(),
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate(), QString(),
              QString());
}

void TfrmYK_YPKCCX_KY::BtnOutputClick()
{
    if (!QueryBHKC->Active() || QueryBHKC->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("   类别:") + FilterBar->ClassCaption() +
                  QStringLiteral("   药理:") + FilterBar->TreeText() + QStringLiteral("   剂型:") +
                  FilterBar->DosageCaption() + QString(15, QLatin1Char(' ')),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_YPKCCX_KY::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    FocusOnAltKey(key, shift, FilterBar->AltKeys());
}
