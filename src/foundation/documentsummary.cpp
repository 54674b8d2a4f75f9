/*
 * Builds a screen of two tabs, each a document list over the lines of the current document, from
 * the tables of names and columns that a derived screen passes in. The constructor makes the
 * widgets and queries but opens nothing, and FormShow only sets the dates and the first page.
 * TBtnRefreshClick then takes each tab's statement from the derived class and opens it, and
 * loadLines follows the list's cursor through currentChanged. Slots 0 and 1 of Tabs match the page
 * order, so the flag "returns" serves as an index throughout.
 */
#include "foundation/documentsummary.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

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
// Exactly 40 rows pass and 41 are refused. The message above spells the number out, so the two
// must change together.
constexpr int MostSelected = 40;

// Documents: several rows can be chosen; "合计" under the first column, the row count under the second.
void addDocumentColumns(YkGrid *g, const QList<SummaryColumn> &cols)
{
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setFooterRowCount(1);
    int n = 0;
    for (const SummaryColumn &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        // The resize guarantees the one footer cell that the lines below write to through
        // Footers[0].
        g->column(i).Footers.resize(1);
        if (n == 0)
            g->column(i).Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
        else if (n == 1)
            g->column(i).Footers[0].kind = YkGridFooter::Count;
        ++n;
    }
    // The titles and footers are set directly on the columns, so the grid is told once, after the
    // last of them.
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Lines: "合  计" under the first column, the row count under the second, sums under the amounts.
void addLineColumns(YkGrid *g, const QList<SummaryColumn> &cols)
{
    g->setReadOnly(true);
    g->setFooterRowCount(1);
    int n = 0;
    for (const SummaryColumn &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        // Money is tested first, so a money column in first or second place would show its sum,
        // not the caption or the count. The position still advances, so neither moves to a later
        // column. In ReceiptTab's lines YPMC00 gets the caption, YPGG00 the count, and RKSL00
        // stays blank.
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
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// The query belongs to the owner and is deleted with it. The fields listed as dates get their
// display text from YMDFieldText, while the others are shown as they come.
YkQuery *makeQuery(QObject *owner, const char *name, const QList<const char *> &dates)
{
    auto *q = new YkQuery(owner);
    q->setObjectName(QLatin1String(name));
    for (const char *f : dates)
        q->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    return q;
}

// The parent passed in is a splitter, which takes a new child as its next pane, so the order of
// the calls sets which grid is on top.
YkGrid *makeGrid(QWidget *parent, const char *name, YkQuery *rows)
{
    auto *g = new YkGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setDataSet(rows);
    return g;
}

// A line's three prices each beside its amount, then the difference between retail and purchase.
QList<SummaryColumn> amountColumns(const char *purchasePrice, const char *purchaseAmount, const char *retailPrice,
                                   const char *retailAmount, const char *retailTitle, const char *difference)
{
    // Only the amounts and the difference are money columns, since a sum of unit prices would mean
    // nothing. The wholesale pair has fixed names, so the lines of both tab kinds need PFDJ00 and
    // C_PFJE.
    return {{purchasePrice, "购进价|单价", 70, false}, {purchaseAmount, "购进价|金额", 80, true},
            {"PFDJ00", "批发价|单价", 70, false},      {"C_PFJE", "批发价|金额", 80, true},
            {retailPrice, "零售价|单价", 70, false},   {retailAmount, retailTitle, 80, true},
            {difference, "进销差价", 80, true}};
}

} // namespace

SummaryTabKind RequisitionTab(const SummaryObjects &objects, const RequisitionWords &words)
{
    // The values are matched to SummaryTabKind's members by position, so a member added or moved
    // there must be followed here. The empty list is lineDates: these lines have no date column.
    SummaryTabKind tab{words.caption,
                       objects,
                       "YPQLDH",
                       {"QLRQ00", "QRRQ00"},
                       {},
                       {{"YPQLDH", words.number, 120, false},
                        {"QLRQ00", words.date, 90, false},
                        {"QLSJ00", words.time, 70, false},
                        {"QRRQ00", "确认日期", 90, false},
                        {"QRSJ00", "确认时间", 70, false},
                        {"LYRXM0", "领药人", 70, false},
                        {"QRRXM0", "确认人", 70, false},
                        {"BMMC00", words.department, 120, false}},
                       {{"YPMC00", "药品名称", 150, false},
                        {"YPGG00", "规格", 100, false},
                        {"QLDW00", "单位", 50, false},
                        {"QLSL00", words.asked, 60, false},
                        {"SFSL00", words.given, words.givenWidth, false}}};
    // The amount columns go after the quantities. C_GJJE, C_PFJE, C_SFJE and C_JXCJ are the
    // calculated fields that AddRequisitionLineAmounts sets up, so the tab's line query has to be
    // passed to it.
    tab.lineColumns << amountColumns("GJDJ00", "C_GJJE", "QLDJ00", "C_SFJE", words.retailAmount, "C_JXCJ");
    return tab;
}

void AddRequisitionLineAmounts(YkQuery *lines)
{
    for (const char *f : {"C_SFJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        lines->AddCalcField(QLatin1String(f), FieldKind::Float);
    // Every amount uses SFSL00, the given quantity, not the asked QLSL00. For 3 given at a retail
    // price of 2.50 and a purchase price of 2.00, retail is 7.50, purchase 6.00 and the difference
    // 1.50. The difference comes from the two finished amounts, not from the prices, so it agrees
    // with the columns beside it.
    lines->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = LineAmount(q, row, "SFSL00", "QLDJ00");
        const double purchase = LineAmount(q, row, "SFSL00", "GJDJ00");
        q.SetCalcValue(row, QStringLiteral("C_SFJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), LineAmount(q, row, "SFSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
    };
}

SummaryTabKind ReceiptTab(const SummaryObjects &objects, const ReceiptWords &words)
{
    // Again matched by position: JHRQ00 is shown as a date in the document list and YPSXRQ in the
    // lines.
    SummaryTabKind tab{words.caption,
                       objects,
                       "RKDH00",
                       {"JHRQ00"},
                       {"YPSXRQ"},
                       {{"RKDH00", "入库单号", 120, false},
                        {"JHRQ00", words.date, 90, false},
                        {"BMMC00", words.department, 120, false}},
                       {{"YPMC00", "药品名称", 150, false},
                        {"YPGG00", "规格", 100, false},
                        {"RKDW00", "单位", 50, false},
                        {"RKSL00", "数量", 60, false}}};
    // The purchase fields come from the caller's words because they differ between kinds, while
    // the retail, wholesale and difference fields are fixed. The descriptive columns follow the
    // amounts.
    tab.lineColumns << amountColumns(words.purchasePrice, words.purchaseAmount, "LSDJ00", "LSJE00", "零售价|金额",
                                     "JXCJ00")
                    << QList<SummaryColumn>{{"SCPH00", "批号", 80, false},
                                            {"YPSXRQ", "有效期", 90, false},
                                            {"SCCJZW", "厂家", 120, false},
                                            {"CFWZMC", "存放位置", 80, false},
                                            {"BZ0000", "备注", 100, false}};
    return tab;
}

// A null quantity or price converts to 0, so such a line is calculated with 0 instead of stopping
// the calculation for the list.
double LineAmount(YkQuery &lines, int row, const char *quantity, const char *price)
{
    return AmountOf(lines.Value(row, QLatin1String(quantity)).toDouble(),
                    lines.Value(row, QLatin1String(price)).toDouble());
}

// The tabs must be built before the find filter and the currentChanged connections, which use
// their grids and queries. No statement may be asked for here, because the derived part that
// supplies it does not exist yet.
TDocumentSummaryScreen::TDocumentSummaryScreen(const SummaryKind &kind, QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QLatin1String(kind.formName));
    setWindowTitle(QString::fromUtf8(kind.title));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnHZDY = AddToolButton(this, bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"));
    // The base only creates these buttons and connects no handler to them. The derived screen does
    // that through MoreTools, whose indexes follow moreTools.
    for (const SummaryTool &t : kind.moreTools)
        MoreTools << AddToolButton(this, bar, QLatin1String(t.name), QString::fromUtf8(t.caption));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filter = new QHBoxLayout;
    PartyLabel = new QLabel(QString::fromUtf8(kind.partyLabel), this);
    filter->addWidget(PartyLabel);
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(kind.partyWidth);
    filter->addWidget(CmbGHDW);
    // This label and the next have no buddy, so their Alt digits work through keyPressEvent.
    filter->addWidget(new QLabel(QStringLiteral("日期(&2)"), this));
    StartDate = NewDateEdit(this, QStringLiteral("StartDate"));
    EndDate = NewDateEdit(this, QStringLiteral("EndDate"));
    filter->addWidget(StartDate);
    filter->addWidget(new QLabel(QStringLiteral("--(&3)"), this));
    filter->addWidget(EndDate);
    filter->addStretch(1);
    layout->addLayout(filter);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page order is fixed here: ReturnsPageShown takes index 1 to be the returns, and
    // CurrentTab uses that as the index into Tabs.
    PageControl1->addTab(buildTab(kind.documents, Tabs[0]), QString::fromUtf8(kind.documents.caption));
    PageControl1->addTab(buildTab(kind.returns, Tabs[1]), QString::fromUtf8(kind.returns.caption));
    layout->addWidget(PageControl1, 1);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = Tabs[0].documentGrid;

    ConnectHandler(TBtnLocate, this, &TDocumentSummaryScreen::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TDocumentSummaryScreen::TBtnRefreshClick);
    ConnectHandler(TBtnPrint, this, &TDocumentSummaryScreen::TBtnPrintClick);
    // TBtnHZDYClick is pure virtual. The call is resolved at the click, when the derived object is
    // complete.
    ConnectHandler(TBtnHZDY, this, &TDocumentSummaryScreen::TBtnHZDYClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TDocumentSummaryScreen::TBtnExitClick);
    // The flag is captured by value, since the loop variable is gone by the time the signal fires.
    for (bool returns : {false, true})
        connect(Tabs[returns].documents, &YkQuery::currentChanged, this,
                [this, returns] { RunHandler([this, returns] { loadLines(returns); }); });
}

// Fills the given slot of Tabs and returns the page. The queries belong to the screen and the
// grids to the splitter. The document number's field name is copied into the slot because
// loadLines and printing need it after the constructor has returned.
QWidget *TDocumentSummaryScreen::buildTab(const SummaryTabKind &kind, Tab &tab)
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    layout->addWidget(split, 1);
    tab.number = QLatin1String(kind.number);
    tab.documents = makeQuery(this, kind.objects.documentsQuery, kind.documentDates);
    tab.lines = makeQuery(this, kind.objects.linesQuery, kind.lineDates);
    tab.documentGrid = makeGrid(split, kind.objects.documentsGrid, tab.documents);
    addDocumentColumns(tab.documentGrid, kind.documentColumns);
    tab.lineGrid = makeGrid(split, kind.objects.linesGrid, tab.lines);
    addLineColumns(tab.lineGrid, kind.lineColumns);
    return page;
}

// The query must already be executed and stand before its first row. Captions and codes are built
// in step, so one index finds both.
void TDocumentSummaryScreen::FillParties(QSqlQuery &parties)
{
    QStringList captions{QStringLiteral("<全部>")};
    QStringList codes{QString()};
    while (parties.next()) {
        codes << parties.value(0).toString().trimmed();
        captions << parties.value(1).toString().trimmed();
    }
    CmbGHDW->clear();
    CmbGHDW->addItems(captions);
    CmbGHDW->SetValues(codes);
    // The caption count includes "<全部>": two parties make 3 captions and select index 0, while no
    // parties make 1 and leave nothing selected.
    CmbGHDW->SetItemIndex(captions.size() > 1 ? 0 : -1);
}

// Goes through the virtual FormShow, so a derived screen's own version runs on the first showing
// too.
void TDocumentSummaryScreen::FirstShown()
{
    FormShow();
}

void TDocumentSummaryScreen::FormShow()
{
    MarkFirstShown();
    // The clock is read once, so both dates are the same day even around midnight.
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
    PageControl1->setCurrentIndex(0);
}

void TDocumentSummaryScreen::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be Alt alone: with Shift or Ctrl added, the key goes to the base class.
    // The digits 1 to 3 are used up here and not passed on.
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

bool TDocumentSummaryScreen::ReturnsPageShown() const
{
    return PageControl1->currentIndex() == 1;
}

const TDocumentSummaryScreen::Tab &TDocumentSummaryScreen::CurrentTab() const
{
    return Tabs[ReturnsPageShown()];
}

YkGrid *TDocumentSummaryScreen::CurrentList() const
{
    return CurrentTab().documentGrid;
}

QString TDocumentSummaryScreen::PeriodText() const
{
    return StartDate->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("至") +
           EndDate->date().toString(QStringLiteral("yyyy.MM.dd"));
}

void TDocumentSummaryScreen::TBtnRefreshClick()
{
    // Leaving a date edit makes it settle text still being typed, so the focus moves before the
    // dates are read.
    CmbGHDW->setFocus();
    QString from = DateToYMD(StartDate->date());
    QString to = DateToYMD(EndDate->date());
    // Only these local strings are swapped, and the edits keep the dates as picked. The comparison
    // is of text, so it relies on DateToYMD putting the year first in a fixed width.
    if (to < from)
        std::swap(from, to);
    for (bool returns : {false, true}) {
        YkQuery *documents = Tabs[returns].documents;
        // A fresh list for each tab, so the second statement does not receive the first one's
        // values.
        QVariantList params;
        documents->SQL = DocumentsStatement(returns, from, to, params);
        documents->Params = params;
        documents->Open();
        // Called directly so that the lines are right whether or not opening moved the cursor: an
        // empty result also clears the old lines.
        loadLines(returns);
    }
    DbGridEhFilter1->ClearFilter();
}

// Works on the tab named by the flag, not the one shown, because a refresh loads both.
void TDocumentSummaryScreen::loadLines(bool returns)
{
    const Tab &tab = Tabs[returns];
    // Closing the lines keeps those of an earlier document from staying under an empty list.
    if (!tab.documents->Active() || tab.documents->IsEmpty()) {
        tab.lines->Close();
        return;
    }
    tab.lines->SQL = LinesStatement(returns);
    tab.lines->Params = {tab.documents->FieldValue(tab.number)};
    tab.lines->Open();
}

void TDocumentSummaryScreen::TBtnLocateClick()
{
    // Both lists share one filter object, so it is pointed at the list shown before its dialog
    // opens.
    DbGridEhFilter1->DbGridEh = CurrentList();
    DbGridEhFilter1->ShowFilterDialog();
}

void TDocumentSummaryScreen::TBtnPrintClick()
{
    // Without this check there would be no current row to take a number from.
    if (DocumentsShown())
        PrintDocument(ReturnsPageShown(), CurrentTab().documents->FieldValue(CurrentTab().number).toString().trimmed());
}

bool TDocumentSummaryScreen::DocumentsShown() const
{
    const YkQuery *documents = CurrentTab().documents;
    return documents->Active() && !documents->IsEmpty();
}

bool TDocumentSummaryScreen::ChosenNumbers(QString &numbers) const
{
    // On refusal the caller's string is left untouched, so the result must be checked before it is
    // used. An empty selection is not refused here.
    if (CurrentList()->selectedRowNumbers().size() > MostSelected) {
        ShowError(TooMany);
        return false;
    }
    numbers = SelectedNumbers();
    return true;
}

QString TDocumentSummaryScreen::SelectedNumbers() const
{
    QString text;
    GridSelectedQuoted(CurrentList(), CurrentTab().number, QStringLiteral(","), text);
    return text;
}

void TDocumentSummaryScreen::TBtnExitClick()
{
    close();
}
