/*
 * Drives the screen on which a store confirms or sends back the requisitions its departments have
 * entered. Control runs downwards: the chosen department loads its documents, the current document
 * has its batches proposed into YK_YPQLMX_TEMP and its lines loaded, and the current line shows
 * its share of those batch rows. The rows are kept apart by the session serial, so they link the
 * lines, the batch grid and the final issue. Typed quantities are spread over the batches again,
 * and confirming first stores the edited choice, then checks it, then issues in one transaction.
 * The flag m_loading is raised around programmatic changes, so that box and query signals do not
 * start nested loads.
 */
#include "requisition/yk_sldcl.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/identitycheck.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "requisition/batchpanel.h"
#include "requisition/requisitionissue.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QSplitter>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString EmptyIssued = QStringLiteral("实发数不能为空,请输入领用数量,再确认.");

// Falls back to def while no parameter cache exists, and the default "N" leaves an option that is
// tested against "Y" switched off.
QString paramOr(const QString &name, const QString &def = QStringLiteral("N"))
{
    return ParamCache ? ParamCache->GetCS(name, def) : def;
}

// Keeps "no quantity" apart from zero: null gives false, whereas a readable "0" gives true.
// Callers treat false differently: a batch row counts it as 0, a typed line ignores it, and
// checkBeforePosting refuses to post.
bool numberOf(const QVariant &v, double &out)
{
    return !v.isNull() && ParseDecimal(v.toString().trimmed(), out);
}

// Runs as the lines' calculation hook, because the four C_ fields are not columns of the
// statement. An empty quantity counts as 0, so the amounts become 0 as well. The margin is taken
// from the two finished amounts rather than from the prices, so it agrees with the columns beside
// it: 3 issued at retail 12.50 and purchase 10.00 gives 37.50, 30.00 and a margin of 7.50.
void lineAmounts(YkQuery &q, int row)
{
    double issued = 0;
    if (!numberOf(q.Value(row, QStringLiteral("SFSL00")), issued))
        issued = 0;
    const auto amount = [&](const QString &price) { return AmountOf(issued, q.Value(row, price).toDouble()); };
    const double retail = amount(QStringLiteral("QLDJ00"));
    const double purchase = amount(QStringLiteral("GJDJ00"));
    q.SetCalcValue(row, QStringLiteral("C_SFJE"), retail);
    q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(QStringLiteral("PFDJ00")));
    q.SetCalcValue(row, QStringLiteral("C_JXCJ"), RoundAmount(retail - purchase));
}

int sumFooter(YkGrid *g, int column)
{
    YkGridFooter f;
    f.kind = YkGridFooter::Sum;
    g->column(column).Footers = {f};
    return column;
}

} // namespace

TfrmYK_SLDCL::TfrmYK_SLDCL(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_SLDCL"));
    setWindowTitle(QStringLiteral("申领单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    LblSLDW = new QLabel(QStringLiteral("申领单位(&1)"), this);
    CmbSLDW = new TExpandComboBox(this);
    CmbSLDW->setObjectName(QStringLiteral("CmbSLDW"));
    CmbSLDW->setMinimumWidth(200);
    LblSLDW->setBuddy(CmbSLDW);
    LblTitle = new QLabel(QStringLiteral("药品申领单"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    CheckBox1 = new QCheckBox(QStringLiteral("是否自动刷新"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setVisible(false);
    head->addWidget(LblSLDW);
    head->addWidget(CmbSLDW);
    head->addStretch(1);
    head->addWidget(LblTitle);
    head->addStretch(1);
    head->addWidget(CheckBox1);
    layout->addLayout(head);
    buildGrids(layout);

    // The agent takes the lines grid as its source, so it can only be set up after buildGrids has
    // assigned DBGridEhSLMX.
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    DBgridEhAgent1->Source = DBGridEhSLMX;
    DBgridEhAgent1->AgentCreate();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The interval is one minute in milliseconds. The timer is not started here; CheckBox1Click
    // starts and stops it, and applyVariants shows that box at one site only.
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // a timed refresh that fails says nothing and closes the connection; the next
        // use of the connection opens it again
        try {
            RefreshDepartments();
        } catch (...) {
            His().database().close();
        }
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    // This signal also fires when code refills the box or removes an entry, so the flag lets
    // through only changes that should load documents.
    connect(CmbSLDW, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbSLDWChange(); });
    });
}

TfrmYK_SLDCL::~TfrmYK_SLDCL() = default;

void TfrmYK_SLDCL::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_SLDCL::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnBack = AddListButton(bar, QStringLiteral("TBtnBack"), QStringLiteral("退回(&B)"), &TfrmYK_SLDCL::TBtnBackClick);
    TBtnSelect =
        AddListButton(bar, QStringLiteral("TBtnSelect"), QStringLiteral("选项(&O)"), &TfrmYK_SLDCL::TBtnSelectClick);
    TBtnPrint = AddPrintButton(bar);
    // Hidden until applyVariants decides by site and parameter whether the button is offered.
    TBtnPrint->setVisible(false);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_SLDCL::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QuerySLDH"), QStringLiteral("QuerySLMX"),
                        QStringLiteral("DBGridEhSLDH"), QStringLiteral("DBGridEhSLMX"));
    // These are second names for the objects the base class just built, not copies. Base routines
    // such as CurrentNumber and this screen's own code therefore work on the same queries and
    // grids.
    QuerySLDH = QueryNotes;
    QuerySLMX = QueryLines;
    DBGridEhSLDH = GridNotes;
    DBGridEhSLMX = GridLines;

    YkGrid *d = DBGridEhSLDH;
    d->setDataSet(QuerySLDH);
    d->setReadOnly(true);
    d->setSelectionBehavior(QAbstractItemView::SelectRows);
    QuerySLDH->SetFieldGetText(QStringLiteral("QLRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    d->addColumn(QStringLiteral("DJH000"), QStringLiteral("请领单号"), 130);
    d->addColumn(QStringLiteral("ZWXM00"), QStringLiteral("经领人"), 70);
    d->addColumn(QStringLiteral("QLRQ00"), QStringLiteral("请领日期"), 90);
    d->columnsChanged();

    QuerySLMX->AddCalcField(QStringLiteral("C_SFJE"), FieldKind::Float);
    QuerySLMX->AddCalcField(QStringLiteral("C_GJJE"), FieldKind::Float);
    QuerySLMX->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    QuerySLMX->AddCalcField(QStringLiteral("C_JXCJ"), FieldKind::Float);
    QuerySLMX->OnCalcFields = lineAmounts;
    YkGrid *l = DBGridEhSLMX;
    l->setDataSet(QuerySLMX);
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool sum;
    };
    const Col lines[] = {{"YPMC00", "药品名称", 150, false},    {"YPBM00", "药品编码", 80, false},
                         {"YPGG00", "规格", 80, false},         {"YPTYM0", "别名", 80, false},
                         {"QLDW00", "单位", 40, false},         {"QLSL00", "请领数", 60, false},
                         {"SFSL00", "实发数", 60, false},       {"XYKC00", "现有库存", 60, false},
                         {"ZXYFKC", "中心药房库存", 80, false}, {"XYFKC0", "西药房库存", 80, false},
                         {"YFKC00", "药房库存", 70, false},     {"GJDJ00", "购进价|单价", 70, false},
                         {"C_GJJE", "购进价|金额", 80, true},   {"PFDJ00", "批发价|单价", 70, false},
                         {"C_PFJE", "批发价|金额", 80, true},   {"QLDJ00", "零售价|单价", 70, false},
                         {"C_SFJE", "零售价|金额", 80, true},   {"C_JXCJ", "进销差价", 70, true},
                         {"BZ0000", "备注", 100, false},        {"PDXH00", "盘点序号", 60, false},
                         {"YPMLBZ", "药品目录备注", 100, false}};
    for (const Col &c : lines) {
        const int i = l->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        // Only the issued quantity can be typed. An edit there raises fieldChanged, which leads to
        // LineQuantityTyped.
        l->column(i).ReadOnly = QLatin1String(c.field) != QLatin1String("SFSL00");
        if (c.sum) {
            sumFooter(l, i);
            l->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    // Footers are addressed by position in the array above: 0 is the drug name and 2 the
    // specification. Inserting or moving a column means adjusting these numbers.
    l->column(0).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    l->column(2).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    l->setFooterRowCount(1);
    l->columnsChanged();

    const BatchPanel panel = AddBatchPanel(Splitter1, this);
    SpeedButton1 = panel.select;
    QueryPCKC = panel.batches;
    DBGridEhPCKC = panel.grid;
    connectFramed(SpeedButton1, [this] { SpeedButton1Click(); });
    YkGrid *b = DBGridEhPCKC;
    QueryPCKC->SetFieldGetText(QStringLiteral("RKRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    QueryPCKC->SetFieldGetText(QStringLiteral("YPSXRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    const Col batches[] = {
        {"RKRQ00", "入库日期", 90, false}, {"SCPH00", "生产批号", 90, false}, {"GJDJ00", "购进单价", 70, false},
        {"PCLYSL", "领用数量", 70, true},  {"PCKCSL", "现有库存", 70, true},  {"QLDJ00", "入库零售价", 70, false},
        {"YPSXRQ", "有效期", 90, false},   {"CFWZMC", "存放位置", 90, false}, {"C_SYKC00", "剩余库存", 70, false}};
    for (const Col &c : batches) {
        const int i = b->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        b->column(i).ReadOnly = QLatin1String(c.field) != QLatin1String("PCLYSL");
        if (c.sum)
            sumFooter(b, i);
    }
    b->setFooterRowCount(1);
    // Column 8 is C_SYKC00, the last entry of the batches array; applyVariants shows it again at
    // the site that uses it.
    b->setColumnVisible(8, false);
    b->columnsChanged();
    Splitter1->setStretchFactor(2, 2);

    const auto colour = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    d->OnGetCellParams = colour;
    l->OnGetCellParams = colour;
    b->OnGetCellParams = colour;

    // Opening the lines moves the current row too. While m_loading is up that is ignored, and the
    // code that opened them calls LoadBatches once itself.
    connect(QuerySLMX, &YkQuery::currentChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { LoadBatches(); });
    });
    // Other fields of a line change as well, so the name is compared before spreading. The flag
    // also keeps applyBatchChoice from triggering a new spread when it puts an emptied quantity
    // back.
    connect(QuerySLMX, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (!m_loading && QuerySLMX->Field(field).name.compare(QStringLiteral("SFSL00"), Qt::CaseInsensitive) == 0)
            RunHandler([this, row] { LineQuantityTyped(row); });
    });
}

void TfrmYK_SLDCL::ScreenShown()
{
    applyVariants();
    RefreshDepartments();
}

void TfrmYK_SLDCL::applyVariants()
{
    YkGrid *l = DBGridEhSLMX;
    // Finds columns by field name rather than by position, so the visibility rules below survive a
    // reordering of the lines array. A name without a column changes nothing.
    const auto show = [l](const char *field, bool visible) {
        for (int i = 0; i < l->columnCount(); ++i)
            if (l->column(i).FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                l->setColumnVisible(i, visible);
    };
    // The two price sets exclude each other: "Y" shows wholesale price and amount, while any other
    // value shows purchase price, purchase amount and margin.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    show("GJDJ00", !wholesale);
    show("C_GJJE", !wholesale);
    show("C_JXCJ", !wholesale);
    show("PFDJ00", wholesale);
    show("C_PFJE", wholesale);
    const bool pharmacies = ParamYK_SFXSYFKC == QLatin1String("Y");
    show("ZXYFKC", pharmacies);
    show("XYFKC0", pharmacies);
    show("YFKC00", !pharmacies);
    show("YPTYM0", false);
    show("XYKC00", IsSite(Site::S15));
    show("PDXH00", IsSite(Site::S6));
    CheckBox1->setVisible(IsSite(Site::S13));
    if (IsSite(Site::S13)) {
        // there the list leads with the date and time and the number comes third
        YkGrid *d = DBGridEhSLDH;
        // Only titles and widths change; the field names stay. It works because
        // setDocumentStatement swaps the contents at the same site, putting date and time under
        // DJH000 and the number under QLRQ00. The two places must be changed together.
        d->column(0).Title = QStringLiteral("请领日期");
        d->column(0).Width = 115;
        d->column(2).Title = QStringLiteral("请领单号");
        d->column(2).Width = 65;
        // At this site QLRQ00 carries the requisition number, so the date formatter set in
        // buildGrids has to go or it would treat the number as a date.
        QuerySLDH->SetFieldGetText(QStringLiteral("QLRQ00"), nullptr);
        d->columnsChanged();
    }
    DBGridEhPCKC->setColumnVisible(8, IsSite(Site::S13));
    TBtnPrint->setVisible(IsSite(Site::S13) || IsSite(Site::S6) ||
                          paramOr(QStringLiteral("YK_SLDTKDSFXXDY")) == QLatin1String("Y"));
    l->columnsChanged();
}

QString TfrmYK_SLDCL::departmentCode() const
{
    return CmbSLDW->ItemIndex() < 0 ? QString() : CmbSLDW->CurrentValue();
}

// The filter is joined into the statement text, so it must be fixed SQL that starts with its own
// AND and marks values with question marks. Its placeholders come after the store's, which is why
// params are appended behind StoreDeptId. DISTINCT lists a department once however many
// requisitions it has waiting.
QSqlQuery TfrmYK_SLDCL::pendingDepartmentsWhere(const QString &filter, const QVariantList &params)
{
    return His().exec(QStringLiteral("SELECT DISTINCT F.BMBH00, F.BMMC00 FROM VW_YK_YPCKFX F"
                                     " JOIN YK_YPQLD0 Q ON Q.CKQXBH = F.BMBH00"
                                     " WHERE Q.QLZT00 = '0' AND Q.YKBMBH = ? AND Q.CKLXBH = '05'") +
                          filter + QStringLiteral(" ORDER BY F.BMBH00"),
                      QVariantList{StoreDeptId} + params);
}

QSqlQuery TfrmYK_SLDCL::pendingDepartments()
{
    return pendingDepartmentsWhere(QString(), {});
}

void TfrmYK_SLDCL::RefreshDepartments()
{
    const QString remembered = CmbSLDW->currentText();
    QSqlQuery q = pendingDepartments();
    // Refilling moves the box's index, which would run CmbSLDWChange on a half-filled list. The
    // flag holds that back, and LoadDocuments runs once below. With no department left, all three
    // queries are closed so that no old rows remain on screen.
    m_loading = true;
    const bool none = CmbSLDW->Refill(q, remembered) == 0;
    m_loading = false;
    if (none) {
        QuerySLDH->Close();
        QuerySLMX->Close();
        QueryPCKC->Close();
        return;
    }
    LoadDocuments();
    DBGridEhPCKC->setFocus();
}

void TfrmYK_SLDCL::CmbSLDWChange()
{
    LoadDocuments();
}

void TfrmYK_SLDCL::LoadDocuments()
{
    // The number is read before the query is reopened, so that the same requisition can be made
    // current again if it is still listed.
    const QString kept = CurrentNumber();
    setDocumentStatement();
    m_loading = true;
    QuerySLDH->Open();
    SelectNoteNumbered(QuerySLDH, kept);
    // The flag must be down before the next call, because LoadLines returns at once while it is up
    // and the old lines would stay.
    m_loading = false;
    LoadLines();
}

// DJH000 and QLRQ00 are display aliases whose contents trade places at one site. YPQLDH is
// selected under its own name in both cases, so NumberField finds the number either way, and the
// sort uses the table's date column, not the alias.
void TfrmYK_SLDCL::setDocumentStatement()
{
    const bool site13 = IsSite(Site::S13);
    QuerySLDH->SQL = {
        QStringLiteral("SELECT Q.YPQLDH, %1 AS DJH000, B.ZWXM00, %2 AS QLRQ00, Q.QLSJ00, Q.CKQXBH, B.XKH000")
            .arg(site13 ? QStringLiteral("concat(Q.QLRQ00, ' ', Q.QLSJ00)") : QStringLiteral("Q.YPQLDH"),
                 site13 ? QStringLiteral("Q.YPQLDH") : QStringLiteral("Q.QLRQ00")),
        QStringLiteral(" FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON B.YGBH00 = Q.LYRBH0"
                       " WHERE Q.QLZT00 = '0' AND Q.YKBMBH = ? AND Q.CKQXBH = ? AND Q.CKLXBH = '05'"
                       " AND Q.SFSH00 = 'N'"),
        QStringLiteral(" ORDER BY Q.QLRQ00, B.ZWXM00, Q.YPQLDH")};
    // With no department chosen the code is an empty string, which converts to 0.
    QuerySLDH->Params = {StoreDeptId, departmentCode().toLongLong()};
}

void TfrmYK_SLDCL::LoadLines()
{
    if (m_loading)
        return;
    const QString number = CurrentNumber();
    if (number.isEmpty()) {
        QuerySLMX->Close();
        QueryPCKC->Close();
        return;
    }
    try {
        // the choice is one statement that writes the session's rows
        DbTransaction t(His(), DbTransaction::OpenedByFirstWrite);
        // The choice has to be made before the lines are read, since their statement sums the
        // session's batch rows for the issued quantity and the stock. If it fails, the error is
        // shown and the lines are still loaded.
        chooseBatches(number);
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    const bool pharmacies = readsPharmacyStock();
    // Pharmacy stock is divided by the pack factor K2J000 and rounded to three places: 240 with a
    // factor of 12 shows 20. A null or zero factor counts as 1, which avoids a division by zero,
    // and a drug without stock rows shows 0.
    const QString stockOf = QStringLiteral("ROUND(COALESCE((SELECT SUM(Y.SJKCSL) FROM YF_YPKCXX Y WHERE Y.YFBMBH = %1"
                                           " AND Y.YPNM00 = A.YPNM00), 0) / COALESCE(NULLIF(B.K2J000, 0), 1), 3)");
    // The issued quantity is the one stored on the line if there is one, otherwise the sum of the
    // session's batch rows, otherwise 0. A line with nothing stored and batches of 6 and 4
    // therefore shows 10. When the two fixed pharmacies are not wanted, a constant 0 replaces
    // their subqueries but keeps the column names.
    QuerySLMX->SQL = {
        QStringLiteral("SELECT A.YPQLPC, A.YPQLDH, A.YPNM00, A.YPMC00, A.YPGG00, B.YPTYM0, A.QLDW00, A.ZHL000,"
                       " A.QLSL00, COALESCE(A.SFSL00, (SELECT SUM(T.PCLYSL) FROM YK_YPQLMX_TEMP T WHERE T.SYSPID = ?"
                       " AND T.YPQLPC = A.YPQLPC), 0) AS SFSL00, A.QLDJ00, A.GJDJ00, A.PFDJ00, A.BZ0000, B.YPBM00, "
                       "B.PDXH00, B.YPMLBZ,"
                       " COALESCE((SELECT SUM(T.PCKCSL) FROM YK_YPQLMX_TEMP T WHERE T.SYSPID = ?"
                       " AND T.YPQLPC = A.YPQLPC), 0) AS XYKC00, A.BHID00, A.BH0000, ") +
            stockOf.arg(QStringLiteral("C.CKQXBH")) + QStringLiteral(" AS YFKC00, ") +
            (pharmacies ? stockOf.arg(497) : QStringLiteral("0")) + QStringLiteral(" AS ZXYFKC, ") +
            (pharmacies ? stockOf.arg(495) : QStringLiteral("0")) + QStringLiteral(" AS XYFKC0"),
        QStringLiteral(" FROM YK_YPQLMX A JOIN BM_YD0000 B ON B.YPNM00 = A.YPNM00"
                       " JOIN YK_YPQLD0 C ON C.YPQLDH = A.YPQLDH WHERE A.YPQLDH = ?"),
        QStringLiteral(" ORDER BY A.YPQLPC")};
    // The values follow the order of the question marks: both session serials belong to the
    // subqueries in the select list, and the number to the WHERE clause.
    QuerySLMX->Params = {SessionLogSerialCopy, SessionLogSerialCopy, number};
    m_loading = true;
    QuerySLMX->Open();
    m_loading = false;
    LoadBatches();
}

bool TfrmYK_SLDCL::readsPharmacyStock() const
{
    return ParamYK_SFXSYFKC == QLatin1String("Y");
}

void TfrmYK_SLDCL::chooseBatches(const QString &number)
{
    ChooseRequisitionBatches(SessionLogSerialCopy, StoreDeptId, number, His());
}

void TfrmYK_SLDCL::LoadBatches()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty()) {
        QueryPCKC->Close();
        return;
    }
    // A line whose BHID00 is null looks for batch rows holding 999999999, because comparing with
    // null would match nothing. The remaining stock is worked out by the statement, for example 20
    // in stock less 6 taken gives 14, so it follows an edited quantity only after the query is
    // opened again.
    QueryPCKC->SQL = {QStringLiteral("SELECT T.*, T.PCKCSL - T.PCLYSL AS C_SYKC00 FROM YK_YPQLMX_TEMP T"
                                     " WHERE T.YPQLDH = ? AND T.YPQLPC = ? AND T.YPNM00 = ? AND T.SYSPID = ?"
                                     " AND T.BHID00 = COALESCE(?, 999999999)"),
                      QStringLiteral(" ORDER BY T.YPSXRQ, T.SCPH00, T.PCLYSL DESC")};
    QueryPCKC->Params = {QuerySLMX->FieldValue(QStringLiteral("YPQLDH")),
                         QuerySLMX->FieldValue(QStringLiteral("YPQLPC")),
                         QuerySLMX->FieldValue(QStringLiteral("YPNM00")), SessionLogSerialCopy,
                         QuerySLMX->FieldValue(QStringLiteral("BHID00"))};
    QueryPCKC->Open();
}

void TfrmYK_SLDCL::LineQuantityTyped(int row)
{
    double quantity = 0;
    // An emptied or unreadable quantity leaves the batch rows as they were. A typed 0 passes and
    // is spread like any other number.
    if (!numberOf(QuerySLMX->Value(row, QStringLiteral("SFSL00")), quantity))
        return;
    try {
        DbTransaction t;
        SpreadRequisitionLine(SessionLogSerialCopy, StoreDeptId, CurrentNumber(),
                              QuerySLMX->Value(row, QStringLiteral("YPNM00")).toInt(), quantity,
                              QuerySLMX->Value(row, QStringLiteral("YPQLPC")).toLongLong(), His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    LoadBatches();
}

// The batch rows as edited become the line's issued quantity, committed at once; false
// when a row is refused or the write fails (nothing is then written).
bool TfrmYK_SLDCL::applyBatchChoice()
{
    if (!QueryPCKC->Active() || QueryPCKC->IsEmpty())
        return true;
    QList<IssueBatchTaken> taken;
    for (int r = 0; r < QueryPCKC->RecordCount(); ++r) {
        double q = 0;
        if (!numberOf(QueryPCKC->Value(r, QStringLiteral("PCLYSL")), q))
            q = 0;
        // The allowed range includes both ends: with 20 in stock, 0 and 20 pass while -1 and 21
        // are refused. The check runs before the transaction opens, so a bad row further down
        // leaves nothing half written.
        if (q < 0 || q > QueryPCKC->Value(r, QStringLiteral("PCKCSL")).toDouble()) {
            ShowWarning(q < 0 ? QStringLiteral("领用数量不能为负!") : QStringLiteral("领用数量不能超过现有库存!"));
            DBGridEhPCKC->setFocus();
            return false;
        }
        taken << IssueBatchTaken{QueryPCKC->Value(r, QStringLiteral("RKPC00")), q, QVariant()};
    }
    const qint64 line = QuerySLMX->FieldValue(QStringLiteral("YPQLPC")).toLongLong();
    // The line keeps an issued quantity only once the user chose one, by typing it or by
    // editing its batch rows; until then it follows the quantity asked.
    bool chosen = QuerySLMX->State(QuerySLMX->RecNo()) == YkQuery::Modified;
    for (int r = 0; r < QueryPCKC->RecordCount() && !chosen; ++r)
        chosen = QueryPCKC->State(r) == YkQuery::Modified;
    // The quantities typed on the other lines; an emptied one stores none.
    QList<RequisitionLineTyped> typed;
    // Only edited lines are collected. The current line is left out because its quantity travels
    // with the batch rows in taken.
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r) {
        const qint64 key = QuerySLMX->Value(r, QStringLiteral("YPQLPC")).toLongLong();
        double quantity = 0;
        if (key != line && QuerySLMX->State(r) == YkQuery::Modified)
            typed << RequisitionLineTyped{key, numberOf(QuerySLMX->Value(r, QStringLiteral("SFSL00")), quantity)
                                                   ? QVariant(quantity)
                                                   : QVariant()};
    }
    try {
        DbTransaction t;
        ApplyRequisitionBatchChoice(CurrentNumber(), line, taken, chosen, typed, SessionLogSerialCopy, His());
        t.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("选择出错.*"), e);
        return false;
    }
    // A quantity the user emptied stays empty on the screen (the lines store no quantity
    // then), so that the confirmation asks for one.
    QSet<qint64> emptied;
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r) {
        double typed = 0;
        if (QuerySLMX->State(r) == YkQuery::Modified && !numberOf(QuerySLMX->Value(r, QStringLiteral("SFSL00")), typed))
            emptied.insert(QuerySLMX->Value(r, QStringLiteral("YPQLPC")).toLongLong());
    }
    // The row number still points to the same line after reopening, because the lines are sorted
    // by their key YPQLPC.
    const int current = QuerySLMX->RecNo();
    m_loading = true;
    // Reopening discards the edits, and for a line without a stored quantity the statement falls
    // back to the batch sum, perhaps 10. That would hide that the user emptied it, so the loop
    // below sets null again, finding the lines by key.
    QuerySLMX->Open();
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r)
        if (emptied.contains(QuerySLMX->Value(r, QStringLiteral("YPQLPC")).toLongLong()))
            QuerySLMX->SetValue(r, QStringLiteral("SFSL00"), QVariant());
    QuerySLMX->SetRecNo(current);
    m_loading = false;
    LoadBatches();
    DBGridEhPCKC->setFocus();
    return true;
}

void TfrmYK_SLDCL::SpeedButton1Click()
{
    RunHandler([this] { applyBatchChoice(); });
}

// Reads the quantities from the lines on screen, so it belongs after applyBatchChoice, which has
// just reloaded them. The first empty quantity stops at once, whereas zeros are gathered:
// quantities 5, 0 and 0 lead to one question naming two drugs, and only if the parameter asks for
// it. Whether the store is open for posting is tested last.
bool TfrmYK_SLDCL::checkBeforePosting()
{
    QStringList zero;
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r) {
        double issued = 0;
        if (!numberOf(QuerySLMX->Value(r, QStringLiteral("SFSL00")), issued)) {
            ShowError(EmptyIssued);
            return false;
        }
        if (issued == 0)
            zero << QuerySLMX->Value(r, QStringLiteral("YPMC00")).toString().trimmed();
    }
    if (!zero.isEmpty() && ParamYK_SFSLWLSFTS == QLatin1String("Y") &&
        !AskYesNo(QStringLiteral("药品:") + zero.join(QLatin1Char(',')) + QStringLiteral("领用数量为0是否继续操作?"),
                  AskCaption))
        return false;
    return StoreOpenForPosting();
}

void TfrmYK_SLDCL::TBtnConfirmClick()
{
    RunHandler([this] { confirmCurrent(); });
}

void TfrmYK_SLDCL::confirmCurrent()
{
    if (!HasNotes())
        return;
    const QString number = CurrentNumber();
    if (!AskYesNo(QStringLiteral("该申领单将确认出库,是否继续?"), AskCaption))
        return;
    // The order matters, since applyBatchChoice stores and reloads the quantities that
    // checkBeforePosting then examines. The choice is committed on its own, so breaking off at a
    // later prompt leaves it stored while the requisition is not yet issued.
    if (!applyBatchChoice() || !checkBeforePosting())
        return;
    // Stays 0 when no identification is required and also when only the badge password is asked;
    // CheckUserIdentity is the one step here that is given it to fill.
    int receiver = 0;
    if (ParamYK_LYSFXYLYQR == QLatin1String("Y")) {
        // where the receiver named on the document carries a badge, only the password is asked
        const QString badge = QuerySLDH->FieldValue(QStringLiteral("XKH000")).toString().trimmed();
        if (IsSite(Site::S24) && !badge.isEmpty()) {
            if (!CheckReceiverPassword(QStringLiteral("经领人确认"), badge))
                return;
        } else {
            QString name;
            if (!CheckUserIdentity(QStringLiteral("身份验证"), QStringLiteral("领药人"),
                                   QuerySLDH->FieldValue(QStringLiteral("CKQXBH")).toString(), receiver, name))
                return;
        }
    }
    // One transaction: the receiver, the issue, its stock and its ledger, or nothing.
    try {
        DbTransaction t;
        ConfirmRequisition(number, SessionLogSerialCopy, SessionEmployeeId, His(), receiver);
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        DBGridEhPCKC->setFocus();
        // Index 3 is PCLYSL, the editable quantity in the batches array, so the user lands where a
        // correction can be typed.
        DBGridEhPCKC->setSelectedIndex(3);
        return;
    }
    printConfirmed(number);
    // Reloading comes before dropDepartmentWhenDone, which judges by the freshly loaded list
    // whether the department has anything left. Printing uses the number saved at the start and
    // does not depend on the current row.
    LoadDocuments();
    dropDepartmentWhenDone();
    DBGridEhSLDH->setFocus();
}

void TfrmYK_SLDCL::PrintNote(const QString &number)
{
    if (const auto &print = RequisitionScreenRoutes().PrintRequisitionIssue)
        print(number, 0);
}

// A user setting of "Y" prints once without a question. Otherwise the user is asked first, and may
// also be asked for the number of copies. The parameter picks one of two print routes, and a route
// that is not set prints nothing.
void TfrmYK_SLDCL::printConfirmed(const QString &number)
{
    const auto once = [&number] {
        const RequisitionRoutes &routes = RequisitionScreenRoutes();
        if (ParamYK_QLDSFDYYZ == QLatin1String("Y") || ParamYK_QLDSFDYYZ == QLatin1String("YN")) {
            if (routes.PrintRequisitionIssue)
                routes.PrintRequisitionIssue(number, 0);
        } else if (routes.PrintIssueNote) {
            routes.PrintIssueNote(number, 0, 10);
        }
    };
    if (UserYK_SFDYCKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
        once();
        return;
    }
    ShowInfo(ConfirmedText);
    if (!AskYesNo(QStringLiteral("是否打印?"), AskCaption))
        return;
    int copies = 1;
    if (paramOr(QStringLiteral("YK_RCKDQRSFDYDF")) == QLatin1String("Y")) {
        copies = AskCopiesToPrint();
    }
    // The chosen route runs once per copy, so an answer of 3 calls it three times and 0 not at
    // all.
    for (int i = 0; i < copies; ++i)
        once();
}

void TfrmYK_SLDCL::dropDepartmentWhenDone()
{
    if (HasNotes() || CmbSLDW->ItemIndex() < 0)
        return;
    // The index is taken before the removal, which may move it. Labels and values are parallel
    // lists, so both lose the same position or later departments would get the wrong code. With A,
    // B and C listed and B finished, B goes, A is selected and its documents are loaded; after the
    // last department the index is -1.
    const int i = CmbSLDW->ItemIndex();
    m_loading = true;
    CmbSLDW->removeItem(i);
    CmbSLDW->Values().removeAt(i);
    CmbSLDW->SetItemIndex(CmbSLDW->count() > 0 ? 0 : -1);
    m_loading = false;
    if (CmbSLDW->count() > 0)
        LoadDocuments();
}

void TfrmYK_SLDCL::TBtnBackClick()
{
    RunHandler([this] { sendBack(); });
}

void TfrmYK_SLDCL::sendBack()
{
    if (!HasNotes())
        return;
    if (!AskYesNo(QStringLiteral("该申领单将退回,是否继续?"), AskCaption))
        return;
    {
        // The block ends the transaction before the message waits for the user. A database error
        // is not caught here: it passes to RunHandler, skipping both the success message and the
        // refresh.
        DbTransaction t;
        SendBackRequisition(CurrentNumber(), His());
        t.commit();
    }
    ShowInfo(QStringLiteral("退回成功!"));
    RefreshDepartments();
}

// Tab walks documents, lines and batches round; Shift+Tab the other way, and from the
// documents to the department.
void TfrmYK_SLDCL::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handler goes first and receives the key by reference, so the grid walk sees
    // whatever the base left in it.
    TfrmDocumentList::FormKeyDown(key, shift);
    WalkConfirmGrids(key, shift, DBGridEhSLDH, DBGridEhSLMX, DBGridEhPCKC, CmbSLDW);
}

void TfrmYK_SLDCL::TBtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
}

void TfrmYK_SLDCL::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TfrmYK_SLDCL::closeEvent(QCloseEvent *event)
{
    // Stopped before the rows are dropped, because a timed refresh reloads the lines and would
    // choose batches for this session again. A failure to drop them does not keep the window from
    // closing.
    Timer1->stop();
    try {
        DbTransaction t;
        DropRequisitionChoice(SessionLogSerialCopy, His());
        t.commit();
    } catch (...) {
        // the rows go with the session's next choice or its end
    }
    TfrmDocumentList::closeEvent(event);
}
