/*
 * Shows a drug store's stock ledger on three pages: the list of drugs, the ledger of one drug, and
 * the ledger of all drugs. Each page has its own query and grid, and a refresh rebuilds the query
 * of the page in front. The current row of the drug list is the link between pages: the single
 * ledger, the template print and the continuous print take their drug from it. The filter bar and
 * the status box narrow the drug list and the ledger of all drugs, while each ledger page has its
 * own dates and times. Amounts the queries don't bring are worked out row by row in the calc
 * handlers, which run against columns declared in the constructor. FormShow must set the default
 * dates, page and status before the first refresh.
 */
#include "stock/yk_ypzycx.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/sheet.h"
#include "printing/exportcells.h"
#include "printing/gridprint.h"
#include "printing/reportprint.h"
#include "printing/templateroute.h"
#include "stock/drugfilterbar.h"
#include "stock/stockgrid.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Looked for in the program folder when a ledger page is printed; whether it is there decides
// between the report and a plain grid print.
const QString ReportName = QStringLiteral("药品帐页打印.fr3");

// A caption is split at | into heading levels, so neighbours that share a first part stand under
// one heading. C_KCCJ and GJJ000 get their values in calcDrug, not straight from the query.
const StockColumn LedgerDrugColumns[] = {
    {"YPBM00", "药品编码", 70},
    {"YPMC00", "药品名称", 150},
    {"YPGG00", "规格", 80, {}, StockColumn::Count},
    {"PYSM00", "拼音", 60},
    {"WBSM00", "五笔", 60},
    {"KCDW00", "单位", 40},
    {"KCSL00", "库存|数量", 70, {}, StockColumn::Sum},
    {"GJJ000", "库存|单价|进价", 70},
    {"LSJ000", "库存|单价|零价", 70},
    {"KCGJJE", "库存|金额|进价", 80, {}, StockColumn::Sum},
    {"KCJE00", "库存|金额|零价", 80},
    {"C_KCCJ", "库存|金额|差价", 80, "0.00"},
    {"YPMLBZ", "药品目录备注", 100},
};

// The C_ fields are filled by calcSingle and must also be declared with AddCalcField in the
// constructor. SLJE00 and FCJE00 carry no Sum here because RefreshSingleDrug writes their footers
// itself.
const StockColumn LedgerLineColumns[] = {
    {"SFSH00", "状态", 50},
    {"DJH000", "单据号", 100},
    {"JZRQ00", "日期", 70},
    {"RCLXMC", "出入库分类", 70},
    {"ZY0000", "摘要", 120, {}, StockColumn::Count},
    {"SLSL00", "收入数|数量", 60, {}, StockColumn::Sum},
    {"SLGJDJ", "收入数|单价|进价", 60},
    {"KL0000", "收入数|单价|加成率", 60},
    {"SLDJ00", "收入数|单价|零价", 60},
    {"C_SLCJJE", "收入数|金额|冲价", 70, "0.00", StockColumn::Sum},
    {"C_SLJJ", "收入数|金额|进价", 70, "0.00", StockColumn::Sum},
    {"SLJE00", "收入数|金额|零价", 70},
    {"C_SLCJ", "收入数|金额|差价", 70, "0.00", StockColumn::Sum},
    {"FCSL00", "付出数|数量", 60, {}, StockColumn::Sum},
    {"FCGJDJ", "付出数|单价|进价", 60},
    {"FCDJ00", "付出数|单价|零价", 60},
    {"C_FCJJ", "付出数|金额|进价", 70, "0.00", StockColumn::Sum},
    {"FCJE00", "付出数|金额|零价", 70},
    {"C_FCCJ", "付出数|金额|差价", 70, "0.00", StockColumn::Sum},
    {"JCSL00", "结存数|数量", 60, {}, StockColumn::Sum},
    {"JCGJDJ", "结存数|平均单价|进价", 60},
    {"JCDJ00", "结存数|平均单价|零价", 60},
    {"JCGJJE", "结存数|金额|进价", 70, {}, StockColumn::Sum},
    {"JCJE00", "结存数|金额|零价", 70, {}, StockColumn::Sum},
    {"C_JCCJ", "结存数|金额|差价", 70, "0.00", StockColumn::Sum},
    {"JZDW00", "单位", 40},
    {"SCPH00", "生产批号", 70},
    {"YPSXRQ", "有效期", 70},
    {"SCCJZW", "生产厂家", 100},
    {"ZBXH00", "中标序号", 60},
    {"ZBQMC0", "中标期", 60},
    {"PZWH00", "批准文号", 80},
    {"RKFPH0", "入库|发票号", 70},
    {"RKFPRQ", "入库|发票日期", 70},
    {"ypbm00", "药品编码", 70},
};

// The ledger of every drug shows its lines in columns of one width.
const StockColumn LedgerAllColumns[] = {
    {"JZRQ00", "日期", 70},
    {"RCLXMC", "出入库分类", 70},
    {"YPMC00", "品名", 70},
    {"YPGG00", "规格", 70},
    {"SLSL00", "收入数|数量", 70},
    {"SLGJDJ", "收入数|单价|进价", 70},
    {"SLDJ00", "收入数|单价|零价", 70},
    {"GJSLJE", "收入数|金额|进价", 70},
    {"SLJE00", "收入数|金额|零价", 70},
    {"FCSL00", "付出数|数量", 70},
    {"FCGJDJ", "付出数|单价|进价", 70},
    {"FCDJ00", "付出数|单价|零价", 70},
    {"GJFCJE", "付出数|金额|进价", 70},
    {"FCJE00", "付出数|金额|零价", 70},
    {"JCSL00", "结存数|数量", 70},
    {"JCGJDJ", "结存数|单价|进价", 70},
    {"JCDJ00", "结存数|单价|零价", 70},
    {"jcgjje", "结存数|金额|进价", 70},
    {"JCJE00", "结存数|金额|零价", 70},
    {"JZDW00", "单位", 70},
    {"DJH000", "单号", 70},
    {"ZY0000", "摘要", 70},
    {"SFSH00", "是否审核", 70},
    {"ghdwmc", "供货单位", 70},
    {"SCCJZW", "生产厂家", 70},
    {"zbqmc0", "中标号", 70},
    {"zbxh00", "中标序号", 70},
    {"ypsxrq", "有效期", 70},
    {"pzwh00", "国家准字号", 70},
    {"scph00", "批号", 70},
    {"RKFPH0", "发票号", 70},
    {"RKFPRQ", "发票日期", 70},
    {"ypbm00", "药品编码", 70},
};

// IEdtYPMCChosen asks this lookup for YPNM00, the key the ledgers are queried by, so that column
// has to stay in the list.
const LookupColumnDef LedgerDrugLookup[] = {
    {"YPMC00", "药品名称", 150}, {"YPGG00", "规格", 90}, {"YPBM00", "编码", 60},
    {"PYSM00", "拼音", 60},      {"WBSM00", "五笔", 60}, {"YPNM00", "内码", 50, false},
};

// Goes through text because amounts may arrive as padded strings: "12.50 " gives 12.5. Null, blank
// or unreadable text gives 0, so a caller that must tell a missing amount from a zero one asks
// filled() first.
double num(const QVariant &v)
{
    return v.toString().trimmed().toDouble();
}

// A value of 0 counts as filled; null and blanks don't. calcSingle relies on this to leave a cell
// empty where the ledger has no amount.
bool filled(const QVariant &v)
{
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

} // namespace

// Builds the widgets first, then the queries, then the grids that show them, and connects signals
// last, since the handlers use all of these. No ledger is queried here; the first load comes from
// FormShow.
TfrmYK_YPZYCX::TfrmYK_YPZYCX(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPZYCX"));
    setWindowTitle(QStringLiteral("药品分类明细账"));
    auto *page = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnPrint = AddToolButton(this, bar, QStringLiteral("BtnPrint"), QStringLiteral("打印(&P)"));
    BtnPrintC = AddToolButton(this, bar, QStringLiteral("BtnPrintC"), QStringLiteral("连续打印"));
    ToolButton1 = AddToolButton(this, bar, QStringLiteral("ToolButton1"), QStringLiteral("打印测试"));
    TBtnOutput = AddToolButton(this, bar, QStringLiteral("TBtnOutput"), QStringLiteral("输出(&S)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    FinishStockToolBar(this, bar, page);
    auto *filters = new QHBoxLayout;
    FilterBar = new TDrugFilterBar(this, filters, {false, false, ParamYK_YLJXSFMRQB == QLatin1String("Y")});
    ECmb_YPZT = new TExpandComboBox(this);
    ECmb_YPZT->setObjectName(QStringLiteral("ECmb_YPZT"));
    // The order matters: index 0 is in use, 1 stopped, 2 both. RefreshDrugList and the statuses
    // table in RefreshAllDrugs go by these positions, not by the captions.
    ECmb_YPZT->addItems({QStringLiteral("正常"), QStringLiteral("停用"), QStringLiteral("全部")});
    ECmb_YPZT->SetValues({QStringLiteral("正常"), QStringLiteral("停用"), QStringLiteral("全部")});
    filters->addWidget(new QLabel(QStringLiteral("状态"), this));
    filters->addWidget(ECmb_YPZT);
    filters->addStretch(1);
    page->addLayout(filters);

    auto time = [this](const char *name) {
        auto *t = new QTimeEdit(this);
        t->setObjectName(QLatin1String(name));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return t;
    };
    // These four set the period of the single-drug page. They also bound the template print and
    // the export, whichever page is in front when those run.
    StartDate = NewStockDateEdit(this, "StartDate");
    EndDate = NewStockDateEdit(this, "EndDate");
    StartTime = time("StartTime");
    EndTime = time("EndTime");
    // The period of the all-drugs page, read by allWindow: 1 and 3 are the starting date and time,
    // 2 and 4 the ending date and time.
    DateTimePicker1 = NewStockDateEdit(this, "DateTimePicker1");
    DateTimePicker2 = NewStockDateEdit(this, "DateTimePicker2");
    DateTimePicker3 = time("DateTimePicker3");
    DateTimePicker4 = time("DateTimePicker4");

    QueryYPXX = new YkQuery(this);
    QueryYPXX->setObjectName(QStringLiteral("QueryYPXX"));
    // The difference column doesn't exist in the view, so it has to be declared before calcDrug
    // can fill it.
    QueryYPXX->AddCalcField(QStringLiteral("C_KCCJ"), FieldKind::Float);
    QueryYPXX->OnCalcFields = [this](YkQuery &, int row) { calcDrug(row); };
    QueryYPZY = new YkQuery(this);
    QueryYPZY->setObjectName(QStringLiteral("QueryYPZY"));
    for (const char *f : {"C_SLJJ", "C_SLCJ", "C_SLCJJE", "C_FCJJ", "C_FCCJ", "C_JCCJ"})
        QueryYPZY->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryYPZY->OnCalcFields = [this](YkQuery &, int row) { calcSingle(row); };
    // Changes the shown text alone. The stored letter stays as it is, and the row colouring below
    // still compares it with Y. Letters other than N and Y are shown as they come.
    QueryYPZY->SetFieldGetText(QStringLiteral("SFSH00"), [](const QVariant &v) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("N")   ? QStringLiteral("已确认")
               : s == QLatin1String("Y") ? QStringLiteral("已审核")
                                         : s;
    });
    qry_allzy = new YkQuery(this);
    qry_allzy->setObjectName(QStringLiteral("qry_allzy"));

    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), QueryYPXX, GridColumnList(LedgerDrugColumns));
    DBGridEh2 = MakeStockGrid(this, QStringLiteral("DBGridEh2"), QueryYPZY, GridColumnList(LedgerLineColumns));
    DBGridEh3 = MakeStockGrid(this, QStringLiteral("DBGridEh3"), qry_allzy, GridColumnList(LedgerAllColumns));
    // Makes the cell painter for both ledger grids. With user colours on, receipt rows (JZXZ00 =
    // R) take one background and the others the second, so the colour tells the direction of the
    // movement rather than odd and even rows. Audited rows are written in green.
    auto paintLedger = [](bool allPage) {
        return [allPage](YkGrid &g, int row, int, YkCellParams &p) {
            YkQuery *q = g.dataSet();
            if (UserRowColors)
                p.background = q->Value(row, QStringLiteral("JZXZ00")).toString() == QLatin1String("R")
                                   ? GridOddRowColor
                                   : GridEvenRowColor;
            if (q->Value(row, QStringLiteral("SFSH00")).toString().trimmed() == QLatin1String("Y"))
                p.foreground = Qt::darkGreen;
            // Tested after the green, so on the all-drugs page a row with JB0000 = 1 is blue even
            // when it is audited.
            if (allPage && q->Value(row, QStringLiteral("JB0000")).toString() == QLatin1String("1"))
                p.foreground = Qt::blue;
        };
    };
    DBGridEh2->OnGetCellParams = paintLedger(false);
    DBGridEh3->OnGetCellParams = paintLedger(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tab positions are used as numbers elsewhere: frontGrid, TBtnRefreshClick, DBGridEh1DblClick
    // and TBtnOutputClick all expect 0 for the drug list, 1 for the single ledger and 2 for all
    // drugs. A new tab must go after these or those methods must change with it.
    PageControl1->addTab(DBGridEh1, QStringLiteral("药品信息(&4)"));
    auto *single = new QWidget(this);
    auto *singleLayout = new QVBoxLayout(single);
    auto *singleBar = new QHBoxLayout;
    stYPBM = new QLabel(single);
    stYPBM->setObjectName(QStringLiteral("stYPBM"));
    StYPMC = new QLabel(single);
    StYPMC->setObjectName(QStringLiteral("StYPMC"));
    StGG = new QLabel(single);
    StGG->setObjectName(QStringLiteral("StGG"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             new QLabel(QStringLiteral("日期"), single), StartDate, StartTime, new QLabel(QStringLiteral("至"), single),
             EndDate, EndTime, new QLabel(QStringLiteral("编码"), single), stYPBM,
             new QLabel(QStringLiteral("品名"), single), StYPMC, new QLabel(QStringLiteral("规格"), single), StGG})
        singleBar->addWidget(w);
    singleBar->addStretch(1);
    singleLayout->addLayout(singleBar);
    singleLayout->addWidget(DBGridEh2, 1);
    PageControl1->addTab(single, QStringLiteral("单药品账页(&5)"));
    auto *all = new QWidget(this);
    auto *allLayout = new QVBoxLayout(all);
    auto *allBar = new QHBoxLayout;
    IEdtYPMC = new TInputEditBDE(all);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMC->setQueryOption(LookupOption(QStringLiteral("BM_YD0000"), LookupColumns(LedgerDrugLookup),
                                          QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    // Enter and leaving the field both end in IEdtYPMCChosen. It stores the choice without
    // querying; the ledger changes at the next refresh.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            IEdtYPMCChosen();
    });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCChosen(); });
    for (QWidget *w :
         std::initializer_list<QWidget *>{new QLabel(QStringLiteral("日期"), all), DateTimePicker1, DateTimePicker3,
                                          new QLabel(QStringLiteral("至"), all), DateTimePicker2, DateTimePicker4,
                                          new QLabel(QStringLiteral("品名："), all), IEdtYPMC})
        allBar->addWidget(w);
    allBar->addStretch(1);
    allLayout->addLayout(allBar);
    allLayout->addWidget(DBGridEh3, 1);
    PageControl1->addTab(all, QStringLiteral("所有药品账页(&6)"));
    page->addWidget(PageControl1, 1);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    // Keeps the one filter object on the grid in front, so that 查找 and the ClearFilter calls in
    // the refresh methods act on the page the user sees.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { DbGridEhFilter1->DbGridEh = frontGrid(); });
    // The labels follow the ledger's current row, not the drug list's, so they name the drug whose
    // lines are on the page. BtnPrintClick reuses their text as the heading of the grid print.
    connect(QueryYPZY, &YkQuery::currentChanged, this, [this] {
        stYPBM->setText(QueryYPZY->FieldValue(QStringLiteral("YPBM00")).toString());
        StYPMC->setText(QueryYPZY->FieldValue(QStringLiteral("YPMC00")).toString());
        StGG->setText(QueryYPZY->FieldValue(QStringLiteral("YPGG00")).toString());
    });
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPZYCX::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPZYCX::TBtnRefreshClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPZYCX::BtnPrintClick);
    ConnectHandler(BtnPrintC, this, &TfrmYK_YPZYCX::BtnPrintCClick);
    ConnectHandler(ToolButton1, this, &TfrmYK_YPZYCX::ToolButton1Click);
    ConnectHandler(TBtnOutput, this, &TfrmYK_YPZYCX::TBtnOutputClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { DBGridEh1DblClick(); }); });
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    // FormShow also sets this box. The guard keeps an index change from starting a refresh before
    // the first show is done; after that, a change refreshes the front page.
    connect(ECmb_YPZT, &QComboBox::currentIndexChanged, this, [this] {
        if (FirstShowDone())
            RunHandler([this] { TBtnRefreshClick(); });
    });
    // Comes after all the building and connecting: a classChanged raised from here would reach
    // ECmb_YPLBChange, which needs the queries, the grids and the status box.
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1200, 700);
}

void TfrmYK_YPZYCX::FirstShown()
{
    FormShow();
}

// Puts the page into its starting state: both periods cover the whole of today, the drug list is
// in front and the status is in use. The grid layout is loaded after that, then the drug list.
void TfrmYK_YPZYCX::FormShow()
{
    const QDate today = WorkstationNow().date();
    for (QDateEdit *d : {StartDate, EndDate, DateTimePicker1, DateTimePicker2})
        d->setDate(today);
    // Midnight to 23:59:59 makes a period with equal dates cover the full day; with equal times it
    // would match next to nothing.
    StartTime->setTime(QTime(0, 0, 0));
    DateTimePicker3->setTime(QTime(0, 0, 0));
    EndTime->setTime(QTime(23, 59, 59));
    DateTimePicker4->setTime(QTime(23, 59, 59));
    PageControl1->setCurrentIndex(0);
    ECmb_YPZT->SetItemIndex(0);
    // Hides these columns on the single-drug page alone. Their values are still computed, since
    // calcSingle and the footer totals don't look at visibility.
    if (ParamYK_YYGXH == QLatin1String("10"))
        for (const char *f : {"KL0000", "SLDJ00", "SLJE00", "C_SLCJ", "FCGJDJ", "C_FCJJ", "C_FCCJ", "JCGJDJ", "JCDJ00",
                              "JCGJJE", "JCJE00", "C_JCCJ"})
            ShowStockColumn(DBGridEh2, QLatin1String(f), false);
    LoadGridLayout(QStringLiteral("药库管理系统"), this);
    // Set after the layout is loaded, so the parameter has the last word on this column. It is the
    // same parameter that makes calcSingle move amounts into C_SLCJJE; the two must stay in step,
    // or moved amounts would be in a hidden column.
    ShowStockColumn(DBGridEh2, QStringLiteral("C_SLCJJE"),
                    ParamCache &&
                        ParamCache->GetCS(QStringLiteral("YK_CJJESFDLGL"), QStringLiteral("N")) == QLatin1String("Y"));
    // The drug list opens with its rows, not empty until 刷新.
    RefreshDrugList();
}

// Passed to both statements of RefreshSingleDrug. Without a parameter cache, or without the
// parameter, the answer is no.
bool TfrmYK_YPZYCX::showOpening() const
{
    return ParamCache &&
           ParamCache->GetCS(QStringLiteral("YK_YPZYSFDYNCQS"), QStringLiteral("N")) == QLatin1String("Y");
}

// Dates are written as eight digits and times as HH:mm:ss. Both have a fixed width, so a date
// followed by a time sorts as text in order of time, which the conditions in PrintLedgerSheet
// depend on.
LedgerWindow TfrmYK_YPZYCX::singleWindow() const
{
    LedgerWindow w{
        StartDate->date().toString(QStringLiteral("yyyyMMdd")), StartTime->time().toString(QStringLiteral("HH:mm:ss")),
        EndDate->date().toString(QStringLiteral("yyyyMMdd")), EndTime->time().toString(QStringLiteral("HH:mm:ss"))};
    w.Normalise();
    return w;
}

// The same for the all-drugs page. Mind the numbering of the pickers: the starting time is 3, not
// 2.
LedgerWindow TfrmYK_YPZYCX::allWindow() const
{
    LedgerWindow w{DateTimePicker1->date().toString(QStringLiteral("yyyyMMdd")),
                   DateTimePicker3->time().toString(QStringLiteral("HH:mm:ss")),
                   DateTimePicker2->date().toString(QStringLiteral("yyyyMMdd")),
                   DateTimePicker4->time().toString(QStringLiteral("HH:mm:ss"))};
    w.Normalise();
    return w;
}

YkGrid *TfrmYK_YPZYCX::frontGrid() const
{
    const int i = PageControl1->currentIndex();
    return i == 0 ? DBGridEh1 : i == 1 ? DBGridEh2 : DBGridEh3;
}

// Refreshes the front page alone; the other two keep their rows until they are refreshed
// themselves. The filter bar and the status box come through here as well.
void TfrmYK_YPZYCX::TBtnRefreshClick()
{
    const int i = PageControl1->currentIndex();
    if (i == 0)
        RefreshDrugList();
    else if (i == 1)
        RefreshSingleDrug();
    else
        RefreshAllDrugs();
}

// Picks the view by status, runs it with the filter bar's conditions and returns to the drug that
// was current. Changing the current row here also changes which drug the single ledger and the
// template print will take.
void TfrmYK_YPZYCX::RefreshDrugList()
{
    // Must be read before Open replaces the rows.
    const QVariant kept = QueryYPXX->FieldValue(QStringLiteral("YPNM00"));
    const DrugFilter filter = FilterBar->Filter();
    QVariantList params;
    // Builds the select over one view and adds its values to params on the way. The store's value
    // is appended after those of the filter, just as its mark follows theirs in the text.
    auto part = [&](const QString &view, bool stopped) {
        QString sql = QStringLiteral("SELECT x.* FROM ") + view + QStringLiteral(" x WHERE 1=1");
        sql += DrugFilterConditions(filter, params, QStringLiteral("x."));
        if (stopped) {
            sql += QStringLiteral(" AND x.TZRQ00 IS NOT NULL");
        } else {
            sql += QStringLiteral(" AND x.YKBMBH=? AND x.TZRQ00 IS NULL");
            params << StoreDeptId;
        }
        return sql;
    };
    const int status = ECmb_YPZT->ItemIndex();
    QString sql;
    QString order = QStringLiteral(" ORDER BY YPBM00");
    if (status == 0) {
        sql = part(QStringLiteral("VW_YK_YPZMCX"), false);
    } else if (status == 1) {
        sql = part(QStringLiteral("VW_YK_YPZMCX01"), true);
    } else {
        // the drugs in use first, then the stopped ones
        sql = QStringLiteral("SELECT * FROM (SELECT 0 AS PART, y.* FROM (") +
              part(QStringLiteral("VW_YK_YPZMCX"), false) + QStringLiteral(") y UNION ALL SELECT 1, y.* FROM (") +
              part(QStringLiteral("VW_YK_YPZMCX01"), true) + QStringLiteral(") y) z");
        // PART is 0 for drugs in use and 1 for stopped ones. Sorting by it first keeps the two
        // groups apart, with the drugs by code inside each.
        order = QStringLiteral(" ORDER BY PART, YPBM00");
    }
    QueryYPXX->SQL = QStringList{sql, order};
    QueryYPXX->Params = params;
    QueryYPXX->Open();
    // The grid filter is dropped before the former drug is looked for, so it doesn't narrow the
    // new rows.
    DbGridEhFilter1->ClearFilter();
    SelectRowWith(QueryYPXX, QStringLiteral("YPNM00"), kept);
}

// Fills the stock difference and the average purchase price of one row. With a quantity of 3, a
// purchase amount of 100 and a retail amount of 120, the difference is 20 and the price 33.3333.
// With no stock there is nothing to divide by, so the price is taken from GJDJ00.
void TfrmYK_YPZYCX::calcDrug(int row)
{
    YkQuery *q = QueryYPXX;
    const double stock = num(q->Value(row, QStringLiteral("KCSL00")));
    const double purchase = num(q->Value(row, QStringLiteral("KCGJJE")));
    q->SetCalcValue(row, QStringLiteral("C_KCCJ"),
                    SumAmounts({num(q->Value(row, QStringLiteral("KCJE00"))), -purchase}));
    // The average purchase price of the stock, rounded as the database rounds a price.
    const double average = stock == 0 ? num(q->Value(row, QStringLiteral("GJDJ00")))
                                      : DoubleOf(Rounded(DecimalOf(purchase) / DecimalOf(stock), 4));
    q->SetCalcValue(row, QStringLiteral("GJJ000"), average);
}

// Loads the ledger of the drug list's current drug for the page's period. If the period has no
// lines, the last balance is queried instead, so the page can still show what is left of the drug.
void TfrmYK_YPZYCX::RefreshSingleDrug()
{
    const QVariant drug = QueryYPXX->FieldValue(QStringLiteral("YPNM00"));
    const LedgerWindow w = singleWindow();
    // -1 stands for no current drug, as when the list is empty.
    const int drugNo = drug.isValid() ? drug.toInt() : -1;
    LedgerStatement s = SingleDrugLedger(StoreDeptId, drugNo, w, showOpening());
    QueryYPZY->SQL = QStringList{s.sql, s.order};
    QueryYPZY->Params = s.params;
    QueryYPZY->Open();
    // The second statement replaces SQL and values together, because the two belong to each other.
    // The footers below are computed after this, from whichever result was kept.
    if (QueryYPZY->IsEmpty()) {
        s = LastDrugBalance(StoreDeptId, drugNo, w, showOpening());
        QueryYPZY->SQL = QStringList{s.sql, s.order};
        QueryYPZY->Params = s.params;
        QueryYPZY->Open();
    }
    // The retail amounts arrive as text: their footers add the purchase amount and the difference.
    auto total = [this](const char *a, const char *b) {
        // Adds up two calculated columns over all rows. Purchase amount plus difference gives back
        // the retail amount: 80 and 20 make 100. Moving the purchase amount to C_SLCJJE doesn't
        // disturb it, as the pair is then 0 and 100.
        double sum = 0;
        for (int row = 0; row < QueryYPZY->RecordCount(); ++row)
            sum +=
                QueryYPZY->Value(row, QLatin1String(a)).toDouble() + QueryYPZY->Value(row, QLatin1String(b)).toDouble();
        return FormatFloat(QStringLiteral("0.00"), sum);
    };
    // The column is found by field name because its position may differ from the order in
    // LedgerLineColumns once a layout is loaded.
    DBGridEh2->setFooterValue(0, FindColumnIndex(DBGridEh2, QStringLiteral("SLJE00")), total("C_SLJJ", "C_SLCJ"));
    DBGridEh2->setFooterValue(0, FindColumnIndex(DBGridEh2, QStringLiteral("FCJE00")), total("C_FCJJ", "C_FCCJ"));
    DbGridEhFilter1->ClearFilter();
}

// Splits the amounts of one ledger line. A receipt with a purchase amount of 80 and a retail
// amount of 100 gets 80 in C_SLJJ and 20 in C_SLCJ; an issue fills C_FCJJ and C_FCCJ the same way.
// The fields of the other direction are left unset, and so is a field whose source amount is
// blank. The balance difference is set on both kinds of line.
void TfrmYK_YPZYCX::calcSingle(int row)
{
    YkQuery *q = QueryYPZY;
    auto v = [&](const char *f) { return q->Value(row, QLatin1String(f)); };
    if (v("JZXZ00").toString() == QLatin1String("R")) {
        double purchase = filled(v("GJSLJE")) ? num(v("GJSLJE")) : 0;
        if (ParamCache &&
            ParamCache->GetCS(QStringLiteral("YK_CJJESFDLGL"), QStringLiteral("N")) == QLatin1String("Y") &&
            v("RCLXBH").toString().trimmed() == QLatin1String("10")) {
            // With the parameter on, a receipt with RCLXBH 10 shows its purchase amount in this
            // column instead. Purchase is then zeroed, so the line from above gives 80 here, 0 in
            // C_SLJJ and the full 100 in C_SLCJ.
            q->SetCalcValue(row, QStringLiteral("C_SLCJJE"), purchase);
            purchase = 0;
        }
        if (filled(v("GJSLJE")))
            q->SetCalcValue(row, QStringLiteral("C_SLJJ"), purchase);
        if (filled(v("SLJE00")))
            q->SetCalcValue(row, QStringLiteral("C_SLCJ"), SumAmounts({num(v("SLJE00")), -purchase}));
    } else {
        const double purchase = filled(v("GJFCJE")) ? num(v("GJFCJE")) : 0;
        if (filled(v("GJFCJE")))
            q->SetCalcValue(row, QStringLiteral("C_FCJJ"), purchase);
        if (filled(v("FCJE00")))
            q->SetCalcValue(row, QStringLiteral("C_FCCJ"), SumAmounts({num(v("FCJE00")), -purchase}));
    }
    q->SetCalcValue(row, QStringLiteral("C_JCCJ"), SumAmounts({num(v("JCJE00")), -num(v("JCGJJE"))}));
}

// Loads the ledger of all drugs, or of ChosenDrug when one is set; -1 means no particular drug.
// Unlike the single ledger it also obeys the filter bar and the status box.
void TfrmYK_YPZYCX::RefreshAllDrugs()
{
    static const QString statuses[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1")};
    // The status index is held within 0 to 2 before it picks an entry, so a box with nothing
    // selected (-1) reads the first one, drugs in use.
    const LedgerStatement s = AllDrugLedger(StoreDeptId, ChosenDrug.isValid() ? ChosenDrug.toInt() : -1, allWindow(),
                                            FilterBar->Filter(), statuses[qBound(0, ECmb_YPZT->ItemIndex(), 2)]);
    qry_allzy->SQL = QStringList{s.sql, s.order};
    qry_allzy->Params = s.params;
    qry_allzy->Open();
    DbGridEhFilter1->ClearFilter();
}

// Empty text takes the restriction off. Text without a picked lookup row leaves ChosenDrug as it
// was.
void TfrmYK_YPZYCX::IEdtYPMCChosen()
{
    if (IEdtYPMC->text().trimmed().isEmpty())
        ChosenDrug = QVariant();
    else if (!IEdtYPMC->SelectedValues.isEmpty())
        ChosenDrug = LookupValue(IEdtYPMC, QStringLiteral("YPNM00")).toInt();
}

// The page is switched first: that moves the filter to the ledger grid, so the ClearFilter in
// RefreshSingleDrug doesn't clear the filter of the drug list.
void TfrmYK_YPZYCX::DBGridEh1DblClick()
{
    PageControl1->setCurrentIndex(1);
    RefreshSingleDrug();
}

void TfrmYK_YPZYCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

// The class's own filters are loaded before the refresh, which reads them through
// FilterBar->Filter().
void TfrmYK_YPZYCX::ECmb_YPLBChange()
{
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

// Prints the page in front; an unopened or empty one prints nothing. The drug list goes out as a
// grid print. A ledger page uses the report file if it is in the program folder, and a grid print
// otherwise.
void TfrmYK_YPZYCX::BtnPrintClick()
{
    YkGrid *grid = frontGrid();
    if (!grid->dataSet()->Active() || grid->dataSet()->IsEmpty())
        return;
    const QString footer1 = QStringLiteral("操作员:") + SessionEmployeeName;
    const QString footer2 = QStringLiteral("打印日期：") + ServerDate() + QStringLiteral("  ");
    const QString filterLine = QStringLiteral("类别:") + FilterBar->ClassCaption() + QStringLiteral("   药理类别:") +
                               FilterBar->TreeText() + QStringLiteral("    剂型:") + FilterBar->DosageCaption();
    if (grid == DBGridEh1) {
        PrintGrid(grid, HospitalShortName.trimmed() + QStringLiteral("药品信息"), filterLine, footer1, footer2,
                  QString(), QString());
        return;
    }
    const QString path = ProgramFolder() + ReportName;
    if (QFileInfo(path).isFile()) {
        // The report file of the ledger pages; a fault in it ends the print quietly.
        try {
            ReportFile report = ReportFile::Load(path);
            YkQuery *q = grid->dataSet();
            // Runs the grid's statement again with the same values. The report therefore gets the
            // rows as the database holds them now, without the C_ amounts, which exist in the
            // grid's query alone.
            QSqlQuery rows = His().exec(q->SQL.join(QLatin1Char('\n')), q->Params);
            TReportDocument document(std::move(report), {ReadReportDataSet(QStringLiteral("frxDBDataset1"), rows)});
            PreviewReport(document, QStringLiteral("药品帐页"));
        } catch (const std::exception &) {
        }
        // Returns even after a failed report; the grid print below is for when the file is absent.
        return;
    }
    const QString heading = grid == DBGridEh2
                                ? QStringLiteral("编码:") + stYPBM->text() + QStringLiteral("     品名:") +
                                      StYPMC->text() + QStringLiteral("      规格:") + StGG->text() +
                                      QStringLiteral("  类别:") + FilterBar->TreeText()
                                : filterLine;
    PrintGrid(grid, HospitalFullName + QStringLiteral("药品分类明细账"), heading, footer1, footer2, QString(),
              QString());
}

// Prints the ledger of the drug list's current drug through the custom template. Mode is handed on
// to the template print as it is. A drug without lines in the period is passed over without a
// message, which lets BtnPrintCClick run through a long list.
void TfrmYK_YPZYCX::PrintLedgerSheet(const QString &Mode)
{
    const QVariant drug = QueryYPXX->FieldValue(QStringLiteral("YPNM00"));
    if (!drug.isValid())
        return;
    const LedgerWindow w = singleWindow();
    // The store's own rows: another store's rows carry that store's balances.
    const QString window = QStringLiteral(" AND YKBMBH=? AND JZRQ00>=? AND JZRQ00<=? AND JZRQ00||JZSJ00>=?"
                                          " AND JZRQ00||JZSJ00<=? AND SFSH00<>'J'");
    // In the order of the marks in the window text: store, the two dates, then the two joined
    // dates and times. The count, master and detail statements all put the drug in front of these
    // five.
    const QVariantList windowParams{StoreDeptId, w.startDate, w.endDate, w.st1(), w.st2()};
    // Counts with the same conditions the detail statement uses, so a template is not started for
    // an empty sheet.
    if (QueryValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE YPNM00=?") + window,
                   QVariantList{drug} + windowParams)
            .toInt() == 0)
        return;
    const QString slot = CustomPrintSlot(9);
    if (slot == QLatin1String("N")) {
        ShowErrorDetail(QStringLiteral("警告"), QStringLiteral("还未设置打印格式，请与管理员联系！"), QString());
        return;
    }
    TemplatePrintRequest r;
    r.masterSql = QStringLiteral("SELECT D.YPNM00, D.YPBM00, D.YPMC00, D.YPGG00, D.KCDW00, D.GJJ000, D.LSJ000,"
                                 " (SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=D.LBBH00) LBBH00,"
                                 " (SELECT YLMC00 FROM BM_YPYL00 WHERE YLBH00=D.YLBH00 AND LBBH00=D.LBBH00) YLBH00,"
                                 " (SELECT JXMC00 FROM BM_YPJX00 WHERE JXBH00=D.JXBH00 AND LBBH00=D.LBBH00) JXBH00"
                                 " FROM BM_YD0000 D WHERE D.YPNM00=? AND 1=1");
    // Purchase figures go into receipt or issue columns by JZXZ00; the other side stays null. A
    // receipt of 10 at a purchase price of 8 and a retail price of 10, worth 100 retail, gives
    // SLJZJE 80, SLCJ00 20 and KL0000 1.25. A missing or zero purchase price gives KL0000 0, which
    // avoids the division.
    r.detailSql =
        QStringLiteral(
            "SELECT MXZLSH, YKBMBH, YPRKPC, YPCKPC, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, CRBMBH, ZY0000, JZDW00, "
            "ZHL000,"
            " GJDJ00, SLDJ00, SLSL00, SLJE00, FCDJ00, FCSL00, FCJE00, RCLXBH, RCLXMC, JZXZ00, SCPH00, YPSXRQ,"
            " CASE WHEN JZXZ00='R' THEN GJDJ00 END SLGJDJ, CASE WHEN JZXZ00='R' THEN round(SLSL00*GJDJ00,2) END SLJZJE,"
            " CASE WHEN JZXZ00='R' THEN SLJE00-round(SLSL00*GJDJ00,2) END SLCJ00,"
            " CASE WHEN JZXZ00='C' THEN GJDJ00 END FCGJDJ, CASE WHEN JZXZ00='C' THEN round(GJDJ00*FCSL00,2) END FCJJJE,"
            " CASE WHEN JZXZ00='C' THEN FCJE00-round(GJDJ00*FCSL00,2) END FCCJ00,"
            " CASE WHEN JZXZ00='R' THEN CASE WHEN COALESCE(GJDJ00,0)=0 THEN 0 ELSE round(SLDJ00/GJDJ00,2) END END "
            "KL0000,"
            " DJH000, SFSH00, COALESCE(JCSL00,0) JCSL00, COALESCE(JCGJDJ,0) JCGJDJ, COALESCE(JCDJ00,0) JCDJ00,"
            " COALESCE(JCGJJE,0) JCGJJE, COALESCE(JCJE00,0) JCJE00, COALESCE(JCJE00,0)-COALESCE(JCGJJE,0) JCCJ00"
            " FROM YK_YPMXZ0 WHERE YPNM00=?") +
        window + QStringLiteral(" ORDER BY MXZLSH");
    // Both statements take the same values: the master ignores the window's.
    r.masterSql += QStringLiteral(" AND ?::text IS NOT NULL AND ?::text IS NOT NULL AND ?::text IS NOT NULL"
                                  " AND ?::text IS NOT NULL AND ?::text IS NOT NULL");
    r.params = QVariantList{drug} + windowParams;
    r.mode = Mode;
    r.templateId = slot;
    PrintThroughTemplate(r);
}

void TfrmYK_YPZYCX::ToolButton1Click()
{
    PrintLedgerSheet(QStringLiteral("0"));
}

// Prints drug after drug, from the current row to the end of the list; with no current row it
// starts at the first. Drugs above the current one are not printed, and afterwards the last row is
// current.
void TfrmYK_YPZYCX::BtnPrintCClick()
{
    // The loop moves the current row once per drug, and the grid would otherwise redraw at each
    // step.
    DBGridEh1->setUpdatesEnabled(false);
    for (int row = qMax(0, QueryYPXX->RecNo()); row < QueryYPXX->RecordCount(); ++row) {
        // PrintLedgerSheet takes its drug from the current row, so the row has to be moved before
        // the call.
        QueryYPXX->SetRecNo(row);
        try {
            // Caught inside the loop: a drug that fails gives a warning and the run goes on with
            // the next.
            PrintLedgerSheet(QStringLiteral("1"));
        } catch (const std::exception &) {
            ShowErrorDetail(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"), QString());
        }
    }
    DBGridEh1->setUpdatesEnabled(true);
}

// Writes the accounting ledger to an Excel file. The rows come from a statement of their own, with
// the single page's period and the filter bar's conditions, so they aren't the rows of the grid in
// front. The all-drugs page has no export.
void TfrmYK_YPZYCX::TBtnOutputClick()
{
    if (PageControl1->currentIndex() == 2) {
        ShowInfo(QStringLiteral("该页未提供输出处理"));
        return;
    }
    const LedgerStatement s = LedgerSheetRows(StoreDeptId, singleWindow(), FilterBar->Filter());
    QSqlQuery q = His().exec(s.text(), s.params);
    Sheet sheet;
    sheet.SetText(0, 0, QStringLiteral(" 药品会计分类明细账"));
    const QStringList columns = LedgerSheetColumns();
    for (int c = 0; c < columns.size(); ++c) {
        // Heading levels go down the sheet: a caption a|b|c fills rows 1, 2 and 3 of its column.
        // Row 0 holds the title and data starts at row 4, so three levels are the most that fit.
        const QStringList parts = columns[c].split(QLatin1Char('|'));
        for (int level = 0; level < parts.size(); ++level)
            sheet.SetText(1 + level, c, parts[level]);
    }
    int row = 4;
    bool any = false;
    const QList<ExportColumn> kinds = ExportColumnsOf(q.record());
    while (q.next()) {
        any = true;
        // Values are taken by position, so LedgerSheetColumns and the select list of
        // LedgerSheetRows must keep the same order.
        for (int c = 0; c < columns.size(); ++c)
            WriteExportCell(sheet, row, c, q.value(c), kinds.value(c), SheetStyle());
        ++row;
    }
    // With no rows the user isn't asked for a file name and nothing is written.
    if (!any)
        return;
    QString path =
        FileDialogs().getSaveFileName(this, QStringLiteral("保存"), QString(), QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    path = SaveNameWithExtension(path, QStringLiteral(".xlsx"));
    if (SaveSheetAsXlsx(sheet, path))
        TellSavedAt(path);
}

// The base class sees the key first. The filter bar's own Alt keys are then extended with 6 and 7
// for the single page's dates; insert replaces an entry already held under the same key.
void TfrmYK_YPZYCX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    QMap<int, QWidget *> targets = FilterBar->AltKeys();
    targets.insert(Qt::Key_6, StartDate);
    targets.insert(Qt::Key_7, EndDate);
    FocusOnAltKey(key, shift, targets);
}
