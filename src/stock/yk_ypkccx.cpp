#include "stock/yk_ypkccx.h"

#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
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

const QString TotalCaption = QStringLiteral("药品总库存");

QList<StockColumn> pharmacyColumns()
{
    return {{"YFBMMC", "药房", 120},
            {"PDXH00", "盘点序号", 60},
            {"KCSX00", "库存上限", 70},
            {"KCXX00", "库存下限", 70},
            {"YKKCSL", "预扣库存", 70, {}, StockColumn::Sum},
            {"SJKCSL", "实际库存", 70, {}, StockColumn::Sum},
            {"KCDW00", "单位", 50}};
}

} // namespace

TfrmYK_YPKCCX::TfrmYK_YPKCCX(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPKCCX"));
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

    QueryYPKCXX = new YkQuery(this);
    QueryYPKCXX->setObjectName(QStringLiteral("QueryYPKCXX"));
    QueryYPPCKC = new YkQuery(this);
    QueryYPPCKC->setObjectName(QStringLiteral("QueryYPPCKC"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("JHRQ00"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("YPSXRQ"));
    QueryYFKCXX = new YkQuery(this);
    QueryYFKCXX->setObjectName(QStringLiteral("QueryYFKCXX"));
    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), QueryYPKCXX, DrugStockColumns());
    WheelStepsRows(DBGridEh1);
    DBGridEh2 = MakeStockGrid(this, QStringLiteral("DBGridEh2"), QueryYPPCKC, BatchStockColumns());
    DBGridEh3 = MakeStockGrid(this, QStringLiteral("DBGridEh3"), QueryYFKCXX, pharmacyColumns());
    for (const char *f : {"YPMC00", "YPGG00", "KCDW00"})
        ShowStockColumn(DBGridEh2, QLatin1String(f), false);

    PageUpper = new QTabWidget(this);
    PageUpper->addTab(DBGridEh1, TotalCaption);
    PageLower = new QTabWidget(this);
    PageLower->addTab(DBGridEh2, QStringLiteral("药品批次库存"));
    PageLower->addTab(DBGridEh3, QStringLiteral("药房库存信息"));
    page->addWidget(PageUpper, 3);
    page->addWidget(PageLower, 2);

    AttachGridTools(this, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);

    ConnectHandler(TBtnLocate, this, &TfrmYK_YPKCCX::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPKCCX::TBtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_YPKCCX::BtnSelectClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPKCCX::BtnPrintClick);
    ConnectHandler(BtnOutput, this, &TfrmYK_YPKCCX::BtnOutputClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(CheckBoxXSLKC, &QCheckBox::clicked, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(QueryYPKCXX, &YkQuery::currentChanged, this, [this] {
        RunHandler([this] {
            OpenDetails();
            UpdateCaption();
        });
    });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { DBGridEh1DblClick(); });
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1100, 700);
}

void TfrmYK_YPKCCX::FirstShown()
{
    FormShow();
}

void TfrmYK_YPKCCX::FormShow()
{
    LoadGridLayout(QStringLiteral("药库管理系统"), this);
    const bool wholesale = ParamYK_SFXSPFJ != QLatin1String("N");
    ShowStockColumn(DBGridEh1, QStringLiteral("ZXGJDJ"), wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("GJJE00"), wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJ000"), !wholesale);
    ShowStockColumn(DBGridEh1, QStringLiteral("PFJE00"), !wholesale);
    const bool perBatch = ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
    for (const char *f : {"GJJ000", "ZXGJDJ", "GJJE00"})
        ShowStockColumn(DBGridEh1, QLatin1String(f), perBatch);
    // A sum of unit retail prices means nothing: the retail column has no footer in either mode.
    DBGridEh1->columnsChanged();
    PageLower->setCurrentIndex(0);
    PageLower->setTabVisible(1, ParamYK_SFZJCXYFKC == QLatin1String("Y"));
}

QString TfrmYK_YPKCCX::drugListSql(QVariantList &params, QString &order) const
{
    const DrugFilter filter = FilterBar->Filter();
    if (ParamYK_YF_LSJSFDLGL != QLatin1String("Y")) {
        QString sql = QStringLiteral(
            "SELECT CPID00, YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00, LSJ000, KCSL00, KCJE00, KCDW00,"
            " JLDW00, ZYFYDW, GJJ000, GJJ000*KCSL00 GJJE00, PFJ000, PFJ000*KCSL00 PFJE00, PDXH00, MZFYDW, Z2J000,"
            " M2J000, K2J000, KCSX00, KCXX00, KCJE00-(GJJ000*KCSL00) CE0000, GJJ000 ZXGJDJ, YPMLBZ, GHDWMC, SCCJZW,"
            " ZBQMC0 FROM VW_YK_YPKCXX X WHERE 1=1");
        sql += DrugFilterConditions(filter, params);
        sql += QStringLiteral(" AND YKBMBH=?");
        params << StoreDeptId;
        order = IsSite(Site::S13) ? QStringLiteral(" ORDER BY PDXH00,YPBM00") : QStringLiteral(" ORDER BY YPBM00");
        return sql;
    }
    const QString view =
        ParamYK_KCCXSFADPCXS != QLatin1String("N") ? QStringLiteral("VW_YK_DPCKCCX") : QStringLiteral("VW_YK_ZJPCKC");
    auto price = [](const QString &e) {
        return QStringLiteral("CASE WHEN Z.LSJ000=999999 THEN NULL ELSE %1 END").arg(e);
    };
    QString sql =
        QStringLiteral("SELECT X.CPID00, X.YPMLBZ, %1 PFJ000, %2 JLDW00, %3 ZYFYDW, %4 MZFYDW, %5 K2J000, %6 Z2J000,"
                       " %7 M2J000, G.GHDWMC, X.SCCJZW, X.ZBQMC0, X.GJJ000 ZXGJDJ, Z.YPNM00, Z.YKBMBH, Z.YPMC00,"
                       " Z.YPGG00, Z.PDXH00, Z.KCDW00, Z.KCSX00, Z.KCXX00, Z.PCKC00 KCSL00, %8 LSJ000,")
            .arg(price(QStringLiteral("X.PFJ000")), price(QStringLiteral("X.JLDW00")),
                 price(QStringLiteral("X.ZYFYDW")), price(QStringLiteral("X.MZFYDW")),
                 price(QStringLiteral("X.K2J000")), price(QStringLiteral("X.Z2J000")),
                 price(QStringLiteral("X.M2J000")), price(QStringLiteral("Z.LSJ000")));
    sql += QStringLiteral(" %1 KCJE00, %2 GJJ000, %3 GJJE00, %4 PFJE00, %5 CE0000")
               .arg(price(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)")), price(QStringLiteral("Z.GJDJ00")),
                    price(QStringLiteral("Z.GJDJ00*Z.PCKC00")), price(QStringLiteral("X.PFJ000*Z.PCKC00")),
                    price(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)-Z.GJDJ00*Z.PCKC00")));
    sql += QStringLiteral(" FROM ") + view +
           QStringLiteral(" Z JOIN BM_YD0000 X ON X.YPNM00=Z.YPNM00 LEFT JOIN BM_YPGHDW G ON G.GHDWNM=X.GHDWNM"
                          " LEFT JOIN BM_CJYLBM C ON C.LSH000=X.CYLLSH WHERE 1=1");
    // The secondary class lives in its own table here.
    DrugFilter main = filter;
    main.secondary.clear();
    sql += DrugFilterConditions(main, params, QStringLiteral("X."));
    if (!filter.secondary.isEmpty()) {
        sql += QStringLiteral(" AND C.CJYLBH LIKE ?");
        params << filter.secondary + QLatin1Char('%');
    }
    if (!CheckBoxXSLKC->isChecked())
        sql += QStringLiteral(" AND Z.PCKC00>0");
    sql += QStringLiteral(" AND Z.YKBMBH=?");
    params << StoreDeptId;
    if (ParamYK_SFXSKCPCHJ == QLatin1String("N"))
        sql += QStringLiteral(" AND Z.YPMC00<>'合计' AND Z.LSJ000<>999999");
    order = QStringLiteral(" ORDER BY X.YPBM00, Z.JHRQ00 DESC");
    return sql;
}

void TfrmYK_YPKCCX::TBtnRefreshClick()
{
    QVariantList params;
    QString order;
    const QString sql = drugListSql(params, order);
    // A whole store's list takes a while to read: its first page is on screen first.
    QueryYPKCXX->SQL = QStringList{sql, order + QStringLiteral(" LIMIT ") + QString::number(FirstPageRows)};
    QueryYPKCXX->Params = params;
    QueryYPKCXX->Open();
    UpdateCaption();
    if (DBGridEh1->isVisible())
        DBGridEh1->viewport()->repaint();
    Q_EMIT firstRowsShown();
    QueryYPKCXX->SQL = QStringList{sql, order};
    QueryYPKCXX->Open();
    OpenDetails();
    DbGridEhFilter1->ClearFilter();
    UpdateCaption();
}

void TfrmYK_YPKCCX::OpenDetails()
{
    if (!QueryYPKCXX->Active())
        return;
    const QVariant drug = QueryYPKCXX->FieldValue(QStringLiteral("YPNM00"));
    QueryYPPCKC->SQL = QStringList{QStringLiteral("SELECT * FROM VW_YK_YPPCKC WHERE YPNM00=? AND YKBMBH=?") +
                                       (CheckBoxXSLKC->isChecked() ? QString() : QStringLiteral(" AND PCKC00>0")),
                                   QStringLiteral(" ORDER BY JHRQ00 DESC, QRRQ00")};
    QueryYPPCKC->Params = {drug.isValid() ? drug : QVariant(-1), StoreDeptId};
    QueryYPPCKC->Open();
    OpenPharmacyStock(QueryYFKCXX, drug, true);
}

void TfrmYK_YPKCCX::UpdateCaption()
{
    QString caption = TotalCaption;
    if (QueryYPKCXX->Active() && !QueryYPKCXX->IsEmpty()) {
        const QString name = QueryYPKCXX->FieldValue(QStringLiteral("YPMC00")).toString();
        if (!name.isEmpty())
            caption += QString(10, QLatin1Char(' ')) + name + QLatin1Char('(') +
                       QueryYPKCXX->FieldValue(QStringLiteral("YPGG00")).toString() + QStringLiteral(") ") +
                       QueryYPKCXX->FieldValue(QStringLiteral("LSJ000")).toString();
    }
    PageUpper->setTabText(0, caption);
}

void TfrmYK_YPKCCX::ECmb_YPLBChange()
{
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

void TfrmYK_YPKCCX::DBGridEh1DblClick()
{
    PageLower->setCurrentIndex(0);
}

void TfrmYK_YPKCCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPKCCX::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
    SaveGridLayout(DBGridEh1, QStringLiteral("药库管理系统"), objectName(), QStringLiteral("0"));
}

void TfrmYK_YPKCCX::BtnPrintClick()
{
    if (!QueryYPKCXX->Active() || QueryYPKCXX->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("类别：") + FilterBar->ClassCaption() + QStringLiteral(" 药理：") + FilterBar->TreeText() +
                  QStringLiteral(" 剂型：") + FilterBar->DosageCaption(),
              QStringLiteral("操作员:") + SessionEmployeeName,
              QStringLiteral("打印日期：") + ServerDate() + QStringLiteral("  ") + ServerTime(), QString(), QString());
}

void TfrmYK_YPKCCX::BtnOutputClick()
{
    if (!QueryYPKCXX->Active() || QueryYPKCXX->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品总库存信息"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("   类别:") + FilterBar->ClassCaption() +
                  QStringLiteral("   药理:") + FilterBar->TreeText() + QStringLiteral("   剂型:") +
                  FilterBar->DosageCaption() + QString(15, QLatin1Char(' ')),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + ServerDate() + QStringLiteral("  ") + ServerTime(),
              QString(), QString(), QString());
}

void TfrmYK_YPKCCX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    FocusOnAltKey(key, shift, FilterBar->AltKeys());
}
