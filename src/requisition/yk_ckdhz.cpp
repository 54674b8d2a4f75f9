#include "requisition/yk_ckdhz.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/canvasjob.h"
#include "printing/documentroutes.h"
#include "printing/gridprint.h"
#include "printing/printmerged.h"
#include "printing/printsummaries.h"
#include "printing/printsummarysheets.h"
#include "printing/reportprint.h"
#include "printing/templatedocs.h"
#include "requisition/requisitionnote.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString TooMany = QStringLiteral("选择的单据不能超过40条，请重新选择.");
constexpr int MostSelected = 40;

struct SummaryCol {
    const char *field;
    const char *title;
    int width;
    bool money;
};

// Columns with their footers: "合  计" under the first, the row count under the second, sums under the amounts.
void addLineColumns(YkGrid *g, std::initializer_list<SummaryCol> cols)
{
    g->setFooterRowCount(1);
    int n = 0;
    for (const SummaryCol &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        if (c.money) {
            g->column(i).DisplayFormat = QStringLiteral("0.00");
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
        } else if (n == 0) {
            g->column(i).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
        } else if (n == 1) {
            g->column(i).Footers[0].kind = YkGridFooter::Count;
        }
        ++n;
    }
    g->columnsChanged();
}

void addListColumns(YkGrid *g, std::initializer_list<SummaryCol> cols)
{
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setFooterRowCount(1);
    int n = 0;
    for (const SummaryCol &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        if (n == 0)
            g->column(i).Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
        else if (n == 1)
            g->column(i).Footers[0].kind = YkGridFooter::Count;
        ++n;
    }
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Alternating rows; a reversed line (not "Z") in red.
void colourLines(YkGrid *g)
{
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
        YkQuery *q = grid.dataSet();
        if (q && q->Value(row, QStringLiteral("CXBZ00")).toString().trimmed() != QLatin1String("Z"))
            p.foreground = Qt::red;
    };
}

void dateText(YkQuery *q, const char *field)
{
    q->SetFieldGetText(QLatin1String(field), [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

// Amounts of a line, each rounded once to cents.
double amount(YkQuery &q, int row, const char *quantity, const char *price)
{
    return AmountOf(q.Value(row, QLatin1String(quantity)).toDouble(), q.Value(row, QLatin1String(price)).toDouble());
}

QString quotedSelection(YkGrid *grid, const QString &field)
{
    QString text;
    GridSelectedQuoted(grid, field, QStringLiteral(","), text);
    return text;
}

} // namespace

TfrmYK_CKDHZ::TfrmYK_CKDHZ(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_CKDHZ"));
    setWindowTitle(QStringLiteral("出库单汇总表"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnHZDY = AddToolButton(this, bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"));
    TBtnHBDY = AddToolButton(this, bar, QStringLiteral("TBtnHBDY"), QStringLiteral("合并打印(&B)"));
    ToolButton1 = AddToolButton(this, bar, QStringLiteral("ToolButton1"), QStringLiteral("导出(&O)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("领用部门(&1)"), this));
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(200);
    filter->addWidget(CmbGHDW);
    filter->addWidget(new QLabel(QStringLiteral("日期(&2)"), this));
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit *d : {StartDate, EndDate}) {
        FitDateEdit(d);
        d->setCalendarPopup(true);
    }
    filter->addWidget(StartDate);
    filter->addWidget(new QLabel(QStringLiteral("--(&3)"), this));
    filter->addWidget(EndDate);
    filter->addStretch(1);
    layout->addLayout(filter);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *issues = new QWidget(PageControl1);
    buildIssuePage(issues);
    PageControl1->addTab(issues, QStringLiteral("出库单(&4)"));
    auto *returns = new QWidget(PageControl1);
    buildReturnPage(returns);
    PageControl1->addTab(returns, QStringLiteral("退库单(&5)"));
    layout->addWidget(PageControl1, 1);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhYCKD;

    ConnectHandler(TBtnLocate, this, &TfrmYK_CKDHZ::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_CKDHZ::TBtnRefreshClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_CKDHZ::TBtnPrintClick);
    ConnectHandler(TBtnHZDY, this, &TfrmYK_CKDHZ::TBtnHZDYClick);
    ConnectHandler(TBtnHBDY, this, &TfrmYK_CKDHZ::TBtnHBDYClick);
    ConnectHandler(ToolButton1, this, &TfrmYK_CKDHZ::ToolButton1Click);
    connect(TBtnExit, &QToolButton::clicked, this, &TfrmYK_CKDHZ::TBtnExitClick);
    connect(QueryYPSLD, &YkQuery::currentChanged, this, [this] { RunHandler([this] { loadIssueLines(); }); });
    connect(QueryYPRKDSH, &YkQuery::currentChanged, this, [this] { RunHandler([this] { loadReturnLines(); }); });
    RunHandler([this] { FormCreate(); });
}

void TfrmYK_CKDHZ::buildIssuePage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    layout->addWidget(split, 1);
    QueryYPSLD = new YkQuery(this);
    QueryYPSLD->setObjectName(QStringLiteral("QueryYPSLD"));
    for (const char *f : {"QLRQ00", "QRRQ00"})
        dateText(QueryYPSLD, f);
    QuerySLMX = new YkQuery(this);
    QuerySLMX->setObjectName(QStringLiteral("QuerySLMX"));
    for (const char *f : {"C_SFJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QuerySLMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QuerySLMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = amount(q, row, "SFSL00", "QLDJ00");
        const double purchase = amount(q, row, "SFSL00", "GJDJ00");
        q.SetCalcValue(row, QStringLiteral("C_SFJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(q, row, "SFSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
    };

    DBGridEhYCKD = new YkGrid(split);
    DBGridEhYCKD->setObjectName(QStringLiteral("DBGridEhYCKD"));
    DBGridEhYCKD->setDataSet(QueryYPSLD);
    addListColumns(DBGridEhYCKD, {{"YPQLDH", "请领单号", 120, false},
                                  {"QLRQ00", "申领日期", 90, false},
                                  {"QLSJ00", "申领时间", 70, false},
                                  {"QRRQ00", "确认日期", 90, false},
                                  {"QRSJ00", "确认时间", 70, false},
                                  {"LYRXM0", "领药人", 70, false},
                                  {"QRRXM0", "确认人", 70, false},
                                  {"BMMC00", "领用部门", 120, false}});
    DBGridEhSLMX = new YkGrid(split);
    DBGridEhSLMX->setObjectName(QStringLiteral("DBGridEhSLMX"));
    DBGridEhSLMX->setDataSet(QuerySLMX);
    DBGridEhSLMX->setReadOnly(true);
    addLineColumns(DBGridEhSLMX, {{"YPMC00", "药品名称", 150, false},
                                  {"YPGG00", "规格", 100, false},
                                  {"QLDW00", "单位", 50, false},
                                  {"QLSL00", "请领数", 60, false},
                                  {"SFSL00", "实发数", 60, false},
                                  {"GJDJ00", "购进价|单价", 70, false},
                                  {"C_GJJE", "购进价|金额", 80, true},
                                  {"PFDJ00", "批发价|单价", 70, false},
                                  {"C_PFJE", "批发价|金额", 80, true},
                                  {"QLDJ00", "零售价|单价", 70, false},
                                  {"C_SFJE", "零售价|金额 ", 80, true},
                                  {"C_JXCJ", "进销差价", 80, true}});
    colourLines(DBGridEhSLMX);
}

void TfrmYK_CKDHZ::buildReturnPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    layout->addWidget(split, 1);
    QueryYPRKDSH = new YkQuery(this);
    QueryYPRKDSH->setObjectName(QStringLiteral("QueryYPRKDSH"));
    dateText(QueryYPRKDSH, "JHRQ00");
    QueryYPRKMX = new YkQuery(this);
    QueryYPRKMX->setObjectName(QStringLiteral("QueryYPRKMX"));
    dateText(QueryYPRKMX, "YPSXRQ");
    for (const char *f : {"LSJE00", "C_PFJE", "JXCJ00"})
        QueryYPRKMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryYPRKMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = amount(q, row, "RKSL00", "LSDJ00");
        q.SetCalcValue(row, QStringLiteral("LSJE00"), retail);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(q, row, "RKSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("JXCJ00"),
                       SumAmounts({retail, -q.Value(row, QStringLiteral("GJJE00")).toDouble()}));
    };

    DBGridEh1 = new YkGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYPRKDSH);
    addListColumns(
        DBGridEh1,
        {{"RKDH00", "入库单号", 120, false}, {"JHRQ00", "退库日期", 90, false}, {"BMMC00", "退库部门", 120, false}});
    DBGridEh2 = new YkGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryYPRKMX);
    DBGridEh2->setReadOnly(true);
    addLineColumns(DBGridEh2, {{"YPMC00", "药品名称", 150, false},
                               {"YPGG00", "规格", 100, false},
                               {"RKDW00", "单位", 50, false},
                               {"RKSL00", "数量", 60, false},
                               {"FPGJDJ", "购进价|单价", 70, false},
                               {"GJJE00", "购进价|金额", 80, true},
                               {"PFDJ00", "批发价|单价", 70, false},
                               {"C_PFJE", "批发价|金额", 80, true},
                               {"LSDJ00", "零售价|单价", 70, false},
                               {"LSJE00", "零售价|金额", 80, true},
                               {"JXCJ00", "进销差价", 80, true},
                               {"SCPH00", "批号", 80, false},
                               {"YPSXRQ", "有效期", 90, false},
                               {"SCCJZW", "厂家", 120, false},
                               {"CFWZMC", "存放位置", 80, false},
                               {"BZ0000", "备注", 100, false}});
    colourLines(DBGridEh2);
}

void TfrmYK_CKDHZ::FormCreate()
{
    QSqlQuery q = His().exec(QStringLiteral("select distinct v.bmbh00,v.bmmc00 from YK_YPQLD0 q,VW_YK_YPCKFX v"
                                            " where q.CKQXBH=v.BMBH00 and q.QLZT00<>'0' and q.YKBMBH=?"),
                             {StoreDeptId});
    QStringList captions{QStringLiteral("<全部>")};
    QStringList codes{QString()};
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        captions << q.value(1).toString().trimmed();
    }
    CmbGHDW->clear();
    CmbGHDW->addItems(captions);
    CmbGHDW->SetValues(codes);
    CmbGHDW->SetItemIndex(captions.size() > 1 ? 0 : -1);
}

void TfrmYK_CKDHZ::FirstShown()
{
    FormShow();
}

void TfrmYK_CKDHZ::FormShow()
{
    MarkFirstShown();
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    auto hide = [](YkGrid *g, std::initializer_list<const char *> fields) {
        for (const char *f : fields)
            g->setColumnVisible(FindColumnIndex(g, QLatin1String(f)), false);
    };
    if (wholesale) {
        hide(DBGridEhSLMX, {"QLDJ00", "C_SFJE", "C_JXCJ"});
        hide(DBGridEh2, {"LSDJ00", "LSJE00", "JXCJ00"});
    } else {
        hide(DBGridEhSLMX, {"PFDJ00", "C_PFJE"});
        hide(DBGridEh2, {"PFDJ00", "C_PFJE"});
    }
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
    PageControl1->setCurrentIndex(0);
    m_issueLinesSql =
        ParamYK_CKDHZCXCXFS == QLatin1String("0")
            ? QStringLiteral("select * from YK_YPQLMX where YPQLDH=? ORDER BY YPQLPC")
            : QStringLiteral(
                  "SELECT YPQLDH,YPMC00,YPGG00,CKSL00 SFSL00,CKSL00 QLSL00,CKDW00 QLDW00,GJDJ00,LSDJ00 QLDJ00,"
                  "PFDJ00,CXBZ00 FROM YK_YPCKMX WHERE YPQLDH=? ORDER BY YPCKPC");
}

void TfrmYK_CKDHZ::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择"));
}

void TfrmYK_CKDHZ::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::AltModifier) {
        QWidget *target = event->key() == Qt::Key_1   ? static_cast<QWidget *>(CmbGHDW)
                          : event->key() == Qt::Key_2 ? StartDate
                          : event->key() == Qt::Key_3 ? EndDate
                                                      : nullptr;
        if (target) {
            target->setFocus();
            return;
        }
    }
    TfrmOperateModel::keyPressEvent(event);
}

bool TfrmYK_CKDHZ::ReturnsPageShown() const
{
    return PageControl1->currentIndex() == 1;
}

YkGrid *TfrmYK_CKDHZ::currentList() const
{
    return ReturnsPageShown() ? DBGridEh1 : DBGridEhYCKD;
}

QString TfrmYK_CKDHZ::PeriodText() const
{
    return StartDate->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("至") +
           EndDate->date().toString(QStringLiteral("yyyy.MM.dd"));
}

// The period is swapped for the queries when its end precedes its start.
void TfrmYK_CKDHZ::TBtnRefreshClick()
{
    CmbGHDW->setFocus();
    QString from = DateToYMD(StartDate->date());
    QString to = DateToYMD(EndDate->date());
    if (to < from)
        std::swap(from, to);
    const QString code = CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue().trimmed();
    const bool all = code.isEmpty();

    QueryYPSLD->SQL = QStringList{
        QStringLiteral("SELECT Q.YPQLDH,Q.CKLXBH,Q.QLRQ00,Q.QLSJ00,Q.QRRQ00,Q.QRSJ00,"
                       " (SELECT V.BMMC00 FROM VW_YK_YPCKFX V WHERE Q.CKQXBH=V.BMBH00) BMMC00,"
                       " Y1.ZWXM00 AS LYRXM0,Y2.ZWXM00 AS QRRXM0"
                       " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 Y1 ON Q.LYRBH0=Y1.YGBH00"
                       " JOIN BM_YGBM00 Y2 ON Q.QRRBH0=Y2.YGBH00"),
        QStringLiteral(" WHERE Q.YKBMBH=? AND ") +
            (all ? QStringLiteral("Q.CKQXBH in (select BMBH00 from VW_YK_YPCKFX)") : QStringLiteral("Q.CKQXBH=?")) +
            QStringLiteral(" AND Q.QRRQ00>=? AND Q.QRRQ00<=? AND Q.QLZT00<>'0'"),
        QStringLiteral(" ORDER BY Q.CKQXBH,Q.YPQLDH")};
    QVariantList params{StoreDeptId};
    if (!all)
        params << code.toLongLong();
    params << from << to;
    QueryYPSLD->Params = params;
    QueryYPSLD->Open();
    loadIssueLines();

    QueryYPRKDSH->SQL = QStringList{
        QStringLiteral("SELECT R.RKDH00,R.JHRQ00,"
                       " (SELECT V.BMMC00 FROM VW_YK_YPCKFX V WHERE R.GHDWNM=V.BMBH00) BMMC00"
                       " FROM YK_YPRKD0 R"),
        QStringLiteral(" WHERE R.RKZT00<>'0' AND R.YKBMBH=? AND ") +
            (all ? QStringLiteral("R.GHDWNM in (select BMBH00 from VW_YK_YPCKFX)") : QStringLiteral("R.GHDWNM=?")) +
            QStringLiteral(" AND R.QRRQ00>=? AND R.QRRQ00<=? AND R.RKLXBH='06'"),
        QStringLiteral(" ORDER BY R.GHDWNM,R.RKDH00")};
    QueryYPRKDSH->Params = params;
    QueryYPRKDSH->Open();
    loadReturnLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYK_CKDHZ::loadIssueLines()
{
    if (!QueryYPSLD->Active() || QueryYPSLD->IsEmpty()) {
        QuerySLMX->Close();
        return;
    }
    QuerySLMX->SQL = QStringList{m_issueLinesSql};
    QuerySLMX->Params = {QueryYPSLD->FieldValue(QStringLiteral("YPQLDH"))};
    QuerySLMX->Open();
}

void TfrmYK_CKDHZ::loadReturnLines()
{
    if (!QueryYPRKDSH->Active() || QueryYPRKDSH->IsEmpty()) {
        QueryYPRKMX->Close();
        return;
    }
    QueryYPRKMX->SQL = QStringList{QStringLiteral("SELECT * FROM YK_YPRKMX"), QStringLiteral(" WHERE RKDH00=?"),
                                   QStringLiteral(" ORDER BY YPRKPC")};
    QueryYPRKMX->Params = {QueryYPRKDSH->FieldValue(QStringLiteral("RKDH00"))};
    QueryYPRKMX->Open();
}

void TfrmYK_CKDHZ::TBtnLocateClick()
{
    DbGridEhFilter1->DbGridEh = currentList();
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_CKDHZ::TBtnPrintClick()
{
    if (!ReturnsPageShown()) {
        if (QueryYPSLD->Active() && !QueryYPSLD->IsEmpty())
            PrintIssueNote(QueryYPSLD->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed(), 1, 10);
    } else if (QueryYPRKDSH->Active() && !QueryYPRKDSH->IsEmpty()) {
        PrintStockReturn(QueryYPRKDSH->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(), true, 2);
    }
}

void TfrmYK_CKDHZ::TBtnHZDYClick()
{
    const bool returns = ReturnsPageShown();
    YkGrid *list = currentList();
    YkQuery *documents = returns ? QueryYPRKDSH : QueryYPSLD;
    const QString field = returns ? QStringLiteral("RKDH00") : QStringLiteral("YPQLDH");
    if (!documents->Active() || documents->IsEmpty())
        return;
    if (ParamCache && ParamCache->GetCS(QStringLiteral("YK_CKTKDHZBFR3"), QStringLiteral("N")) == QLatin1String("Y")) {
        for (int row = 0; row < documents->RecordCount(); ++row)
            list->selectRowNumber(row);
        summaryByReportFile(returns, quotedSelection(list, field));
        return;
    }
    if (list->selectedRowNumbers().size() > MostSelected) {
        ShowError(TooMany);
        return;
    }
    const QString numbers = quotedSelection(list, field);
    if (returns)
        PrintStockReturnSummary(numbers, PeriodText(), CmbGHDW->currentText(), 0);
    else
        PrintIssueSummary(numbers, PeriodText(), CmbGHDW->currentText(), 0);
}

// The summary through the site's report file; its memos get the totals and the list
// of the tab's documents is its data set.
void TfrmYK_CKDHZ::summaryByReportFile(bool returns, const QString &numbers)
{
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的出库或退库单号."));
        return;
    }
    const QString plain = NumbersOfQuotedList(numbers).join(QLatin1Char(','));
    QSqlQuery sums =
        returns ? His().exec(QStringLiteral("SELECT SUM(GJJE00), SUM(ROUND(LSDJ00*RKSL00,2)) FROM YK_YPRKMX"
                                            " WHERE RKDH00 = ANY(string_to_array(?, ','))"),
                             {plain})
        : ParamYK_SFXSPFJ == QLatin1String("Y")
            ? His().exec(QStringLiteral("SELECT SUM(ROUND(GJDJ00*SFSL00,2)), SUM(ROUND(PFDJ00*SFSL00,2)) FROM YK_YPQLMX"
                                        " WHERE YPQLDH = ANY(string_to_array(?, ','))"),
                         {plain})
            : His().exec(QStringLiteral("SELECT SUM(ROUND(GJDJ00*CKSL00,2)), SUM(ROUND(LSDJ00*CKSL00,2)) FROM YK_YPCKMX"
                                        " WHERE YPQLDH = ANY(string_to_array(?, ','))"),
                         {plain});
    const bool any = sums.next();
    const Money purchase = any ? Money::FromVariant(sums.value(0)) : Money();
    const Money retail = any ? Money::FromVariant(sums.value(1)) : Money();
    const Money difference = retail - purchase;
    auto capitals = [](Money m) {
        const QString text = MoneyToChinese(std::abs(m.ToDouble()));
        return m.Units() < 0 ? QStringLiteral("-") + text : text;
    };

    const QString fileName = returns ? QStringLiteral("退库单汇总表.fr3") : QStringLiteral("出库单汇总表.fr3");
    const QString path = ProgramFolder() + fileName;
    if (!QFileInfo(path).isFile()) {
        ShowInfo(fileName + QStringLiteral(" 打印模板不存在，请和管理员联系！"));
        return;
    }
    ReportFile report = ReportFile::Load(path);
    report.SetMemoText(QStringLiteral("Memo4"), SessionDeptName);
    report.SetMemoText(QStringLiteral("Memo6"), PeriodText());
    report.SetMemoText(QStringLiteral("Memo8"), CmbGHDW->currentText());
    report.SetMemoText(QStringLiteral("Memo10"), capitals(retail));
    report.SetMemoText(QStringLiteral("Memo12"), MoneyText(retail.ToDouble()));
    report.SetMemoText(QStringLiteral("Memo14"), capitals(purchase));
    report.SetMemoText(QStringLiteral("Memo16"), MoneyText(purchase.ToDouble()));
    report.SetMemoText(QStringLiteral("Memo18"), capitals(difference));
    report.SetMemoText(QStringLiteral("Memo20"), MoneyText(difference.ToDouble()));
    report.SetMemoText(returns ? QStringLiteral("Memo27") : QStringLiteral("Memo26"), ServerDate());
    const QString field = returns ? QStringLiteral("RKDH00") : QStringLiteral("YPQLDH");
    QSqlQuery rows = His().exec(QStringLiteral("SELECT x AS ") + field +
                                    QStringLiteral(" FROM unnest(string_to_array(?, ',')) WITH ORDINALITY AS u(x, n)"
                                                   " ORDER BY n"),
                                {plain});
    TReportDocument document(
        std::move(report),
        {ReadReportDataSet(returns ? QStringLiteral("frxdbdtstTK") : QStringLiteral("frxDBDatasetCK"), rows)});
    PrintReportNow(document, returns ? QStringLiteral("退库单汇总表") : QStringLiteral("出库单汇总表"));
}

void TfrmYK_CKDHZ::TBtnHBDYClick()
{
    const bool returns = ReturnsPageShown();
    YkGrid *list = currentList();
    YkQuery *documents = returns ? QueryYPRKDSH : QueryYPSLD;
    if (!documents->Active() || documents->IsEmpty())
        return;
    if (list->selectedRowNumbers().size() > MostSelected) {
        ShowError(TooMany);
        return;
    }
    QString numbers = quotedSelection(list, returns ? QStringLiteral("RKDH00") : QStringLiteral("YPQLDH"));
    if (numbers.isEmpty()) {
        // a merged print of nothing would print an empty document
        ShowInfo(returns ? QStringLiteral("请先选择需要打印的退库单号.")
                         : QStringLiteral("请先选择需要打印的出库单号."));
        return;
    }
    numbers.chop(1);
    if (returns)
        PrintStockReturnsMerged(numbers, false, 24);
    else
        PrintIssueByTemplate(NumbersOfQuotedList(numbers), PeriodText(), CmbGHDW->currentText());
}

void TfrmYK_CKDHZ::ToolButton1Click()
{
    if (ReturnsPageShown())
        PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品退库单"), QString(), QString(), QString(),
                  QString(), QString());
    else
        PrintGrid(DBGridEhYCKD, HospitalFullName + QStringLiteral("药品出库单汇总"), QString(), QString(), QString(),
                  QString(), QString());
}

void TfrmYK_CKDHZ::TBtnExitClick()
{
    close();
}
