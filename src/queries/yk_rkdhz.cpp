#include "queries/yk_rkdhz.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printstockreturn.h"
#include "printing/printsummarysheets.h"
#include "requisition/requisitionissue.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString TooMany = QStringLiteral("选择的单据不能超过40条，请重新选择.");
constexpr int MostSelected = 40;

struct Col {
    const char *field;
    const char *title;
    int width;
    bool sum;
};

// Lines: "合  计" under the first column, the row count under the second, sums under the amounts.
void addLineColumns(YkGrid *g, std::initializer_list<Col> cols)
{
    g->setReadOnly(true);
    g->setFooterRowCount(1);
    int n = 0;
    for (const Col &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        if (c.sum) {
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
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Documents: several rows can be chosen; "合计" under the first column, the row count under the second.
void addListColumns(YkGrid *g, std::initializer_list<Col> cols)
{
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setFooterRowCount(1);
    int n = 0;
    for (const Col &c : cols) {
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

void dateText(YkQuery *q, const char *field)
{
    q->SetFieldGetText(QLatin1String(field), [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

// A line's amount: price times quantity, an exact half cent rounded up, once per line.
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

TfrmYK_RKDHZ::TfrmYK_RKDHZ(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_RKDHZ"));
    setWindowTitle(QStringLiteral("入库单汇总表"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnHZDY = AddToolButton(this, bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filter = new QHBoxLayout;
    auto *supplierLabel = new QLabel(QStringLiteral("供货单位(&1)"), this);
    filter->addWidget(supplierLabel);
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(220);
    supplierLabel->setBuddy(CmbGHDW);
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
    auto *receipts = new QWidget(PageControl1);
    buildReceiptPage(receipts);
    PageControl1->addTab(receipts, QStringLiteral("入库单(&4)"));
    auto *returns = new QWidget(PageControl1);
    buildReturnPage(returns);
    PageControl1->addTab(returns, QStringLiteral("退货单(&5)"));
    layout->addWidget(PageControl1, 1);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhRKD;

    ConnectHandler(TBtnLocate, this, &TfrmYK_RKDHZ::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_RKDHZ::TBtnRefreshClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_RKDHZ::TBtnPrintClick);
    ConnectHandler(TBtnHZDY, this, &TfrmYK_RKDHZ::TBtnHZDYClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TfrmYK_RKDHZ::TBtnExitClick);
    connect(QueryYPRKD, &YkQuery::currentChanged, this, [this] { RunHandler([this] { loadReceiptLines(); }); });
    connect(QueryYPTHD, &YkQuery::currentChanged, this, [this] { RunHandler([this] { loadReturnLines(); }); });
    RunHandler([this] { FormCreate(); });
}

void TfrmYK_RKDHZ::buildReceiptPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    layout->addWidget(split, 1);
    QueryYPRKD = new YkQuery(this);
    QueryYPRKD->setObjectName(QStringLiteral("QueryYPRKD"));
    dateText(QueryYPRKD, "JHRQ00");
    QueryRKMX = new YkQuery(this);
    QueryRKMX->setObjectName(QStringLiteral("QueryRKMX"));
    dateText(QueryRKMX, "YPSXRQ");
    for (const char *f : {"LSJE00", "C_PFJE", "C_GJJE", "JXCJ00"})
        QueryRKMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    // The purchase amount is the one the line booked (a line's discount is in it, which the
    // 4-place purchase price times the quantity can miss by cents); only a line without one
    // is priced here.
    QueryRKMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = amount(q, row, "RKSL00", "LSDJ00");
        const QVariant booked = q.Value(row, QStringLiteral("GJJE00"));
        const double purchase = booked.isNull() ? amount(q, row, "RKSL00", "GJDJ00") : booked.toDouble();
        q.SetCalcValue(row, QStringLiteral("LSJE00"), retail);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(q, row, "RKSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        q.SetCalcValue(row, QStringLiteral("JXCJ00"), SumAmounts({retail, -purchase}));
    };

    DBGridEhRKD = new YkGrid(split);
    DBGridEhRKD->setObjectName(QStringLiteral("DBGridEhRKD"));
    DBGridEhRKD->setDataSet(QueryYPRKD);
    addListColumns(
        DBGridEhRKD,
        {{"RKDH00", "入库单号", 120, false}, {"JHRQ00", "入库日期", 90, false}, {"BMMC00", "入库部门", 120, false}});
    DBGridEhRKMX = new YkGrid(split);
    DBGridEhRKMX->setObjectName(QStringLiteral("DBGridEhRKMX"));
    DBGridEhRKMX->setDataSet(QueryRKMX);
    addLineColumns(DBGridEhRKMX, {{"YPMC00", "药品名称", 150, false},
                                  {"YPGG00", "规格", 100, false},
                                  {"RKDW00", "单位", 50, false},
                                  {"RKSL00", "数量", 60, false},
                                  {"GJDJ00", "购进价|单价", 70, false},
                                  {"C_GJJE", "购进价|金额", 80, true},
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
}

void TfrmYK_RKDHZ::buildReturnPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    layout->addWidget(split, 1);
    QueryYPTHD = new YkQuery(this);
    QueryYPTHD->setObjectName(QStringLiteral("QueryYPTHD"));
    for (const char *f : {"QLRQ00", "QRRQ00"})
        dateText(QueryYPTHD, f);
    QueryTHMX = new YkQuery(this);
    QueryTHMX->setObjectName(QStringLiteral("QueryTHMX"));
    for (const char *f : {"C_SFJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QueryTHMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryTHMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = amount(q, row, "SFSL00", "QLDJ00");
        const double purchase = amount(q, row, "SFSL00", "GJDJ00");
        q.SetCalcValue(row, QStringLiteral("C_SFJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(q, row, "SFSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
    };

    DBGridEhTHD = new YkGrid(split);
    DBGridEhTHD->setObjectName(QStringLiteral("DBGridEhTHD"));
    DBGridEhTHD->setDataSet(QueryYPTHD);
    addListColumns(DBGridEhTHD, {{"YPQLDH", "退货单号", 120, false},
                                 {"QLRQ00", "退货日期", 90, false},
                                 {"QLSJ00", "退货时间", 70, false},
                                 {"QRRQ00", "确认日期", 90, false},
                                 {"QRSJ00", "确认时间", 70, false},
                                 {"LYRXM0", "领药人", 70, false},
                                 {"QRRXM0", "确认人", 70, false},
                                 {"BMMC00", "退货部门", 120, false}});
    DBGridEhTHMX = new YkGrid(split);
    DBGridEhTHMX->setObjectName(QStringLiteral("DBGridEhTHMX"));
    DBGridEhTHMX->setDataSet(QueryTHMX);
    addLineColumns(DBGridEhTHMX, {{"YPMC00", "药品名称", 150, false},
                                  {"YPGG00", "规格", 100, false},
                                  {"QLDW00", "单位", 50, false},
                                  {"QLSL00", "退货数", 60, false},
                                  {"SFSL00", "实际退货数", 70, false},
                                  {"GJDJ00", "购进价|单价", 70, false},
                                  {"C_GJJE", "购进价|金额", 80, true},
                                  {"PFDJ00", "批发价|单价", 70, false},
                                  {"C_PFJE", "批发价|金额", 80, true},
                                  {"QLDJ00", "零售价|单价", 70, false},
                                  {"C_SFJE", "零售价|金额", 80, true},
                                  {"C_JXCJ", "进销差价", 80, true}});
}

void TfrmYK_RKDHZ::FormCreate()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWNM,GHDWMC FROM VW_YK_GHDWXZ ORDER BY GHDWNM"));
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

void TfrmYK_RKDHZ::FirstShown()
{
    FormShow();
}

void TfrmYK_RKDHZ::FormShow()
{
    MarkFirstShown();
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
    PageControl1->setCurrentIndex(0);
}

void TfrmYK_RKDHZ::keyPressEvent(QKeyEvent *event)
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

bool TfrmYK_RKDHZ::ReturnsPageShown() const
{
    return PageControl1->currentIndex() == 1;
}

YkGrid *TfrmYK_RKDHZ::currentList() const
{
    return ReturnsPageShown() ? DBGridEhTHD : DBGridEhRKD;
}

QString TfrmYK_RKDHZ::PeriodText() const
{
    return StartDate->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("至") +
           EndDate->date().toString(QStringLiteral("yyyy.MM.dd"));
}

void TfrmYK_RKDHZ::TBtnRefreshClick()
{
    CmbGHDW->setFocus();
    QString from = DateToYMD(StartDate->date());
    QString to = DateToYMD(EndDate->date());
    if (to < from)
        std::swap(from, to);
    const QString supplier = CmbGHDW->ItemIndex() < 0 ? QString() : CmbGHDW->CurrentValue().trimmed();

    // Receipts from suppliers; returns from departments (type "06") are left out.
    QVariantList params{StoreDeptId};
    QString where = QStringLiteral(" WHERE R.RKZT00<>'0' AND R.YKBMBH=?");
    if (!supplier.isEmpty()) {
        where += QStringLiteral(" AND R.GHDWNM=?");
        params << supplier.toLongLong();
    }
    params << from << to;
    QueryYPRKD->Close();
    QueryYPRKD->SQL = QStringList{QStringLiteral("SELECT R.RKDH00,R.JHRQ00,"
                                                 " (SELECT V.BMMC00 FROM BM_BMBM00 V WHERE R.YKBMBH=V.BMBH00) BMMC00"
                                                 " FROM YK_YPRKD0 R"),
                                  where + QStringLiteral(" AND R.QRRQ00>=? AND R.QRRQ00<=? AND R.RKLXBH<>'06'"),
                                  QStringLiteral(" ORDER BY R.GHDWNM,R.RKDH00")};
    QueryYPRKD->Params = params;
    QueryYPRKD->Open();
    loadReceiptLines();

    // Returns to suppliers (type "09") that left the entry state.
    params = {StoreDeptId};
    where = QStringLiteral(" WHERE Q.YKBMBH=?");
    if (!supplier.isEmpty()) {
        where += QStringLiteral(" AND Q.CKQXBH=?");
        params << supplier.toLongLong();
    }
    params << from << to;
    QueryYPTHD->Close();
    QueryYPTHD->SQL =
        QStringList{QStringLiteral("SELECT Q.YPQLDH,Q.CKLXBH,Q.QLRQ00,Q.QLSJ00,Q.QRRQ00,Q.QRSJ00,"
                                   " (SELECT V.BMMC00 FROM BM_BMBM00 V WHERE Q.YKBMBH=V.BMBH00) BMMC00,"
                                   " Y1.ZWXM00 AS LYRXM0,Y2.ZWXM00 AS QRRXM0"
                                   " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 Y1 ON Q.LYRBH0=Y1.YGBH00"
                                   " JOIN BM_YGBM00 Y2 ON Q.QRRBH0=Y2.YGBH00"),
                    where + QStringLiteral(" AND Q.QRRQ00>=? AND Q.QRRQ00<=? AND Q.QLZT00<>'0' AND Q.CKLXBH='09'"),
                    QStringLiteral(" ORDER BY Q.CKQXBH,Q.YPQLDH")};
    QueryYPTHD->Params = params;
    QueryYPTHD->Open();
    loadReturnLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYK_RKDHZ::loadReceiptLines()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty()) {
        QueryRKMX->Close();
        return;
    }
    QueryRKMX->Close();
    QueryRKMX->SQL = QStringList{QStringLiteral("SELECT * FROM YK_YPRKMX"), QStringLiteral(" WHERE RKDH00=?"),
                                 QStringLiteral(" ORDER BY YPRKPC")};
    QueryRKMX->Params = {QueryYPRKD->FieldValue(QStringLiteral("RKDH00"))};
    QueryRKMX->Open();
}

void TfrmYK_RKDHZ::loadReturnLines()
{
    if (!QueryYPTHD->Active() || QueryYPTHD->IsEmpty()) {
        QueryTHMX->Close();
        return;
    }
    QueryTHMX->Close();
    QueryTHMX->SQL = QStringList{QStringLiteral("SELECT * FROM YK_YPQLMX"), QStringLiteral(" WHERE YPQLDH=?"),
                                 QStringLiteral(" ORDER BY YPQLPC")};
    QueryTHMX->Params = {QueryYPTHD->FieldValue(QStringLiteral("YPQLDH"))};
    QueryTHMX->Open();
}

void TfrmYK_RKDHZ::TBtnLocateClick()
{
    DbGridEhFilter1->DbGridEh = currentList();
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_RKDHZ::TBtnPrintClick()
{
    if (!ReturnsPageShown()) {
        if (QueryYPRKD->Active() && !QueryYPRKD->IsEmpty())
            PrintStockReturnNote(QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(), true, 2);
    } else if (QueryYPTHD->Active() && !QueryYPTHD->IsEmpty()) {
        if (const auto &print = RequisitionScreenRoutes().PrintIssueNote)
            print(QueryYPTHD->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed(), 1, 10);
    }
}

void TfrmYK_RKDHZ::TBtnHZDYClick()
{
    const bool returns = ReturnsPageShown();
    YkQuery *documents = returns ? QueryYPTHD : QueryYPRKD;
    if (!documents->Active() || documents->IsEmpty())
        return;
    YkGrid *list = currentList();
    if (list->selectedRowNumbers().size() > MostSelected) {
        ShowError(TooMany);
        return;
    }
    const QString numbers = quotedSelection(list, returns ? QStringLiteral("YPQLDH") : QStringLiteral("RKDH00"));
    if (returns)
        PrintIssueSummary(numbers, PeriodText(), CmbGHDW->currentText(), 1);
    else
        PrintStockReturnSummary(numbers, PeriodText(), CmbGHDW->currentText(), 1);
}

void TfrmYK_RKDHZ::TBtnExitClick()
{
    close();
}
