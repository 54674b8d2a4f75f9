/*
 * Lists document lines from a database view by the filters on the screen and works on the row
 * under the cursor. BtnRefreshClick is the centre: it takes SQL and parameters from selectionSql,
 * adds an order or a top-N limit, opens QueryYPCKCX and goes back to the line that was current.
 * QueryYPCKCXCalcFields works out each row's amounts, and a change of row runs ShowCurrentRow for
 * the note and the edit button. While the code itself fills the filter lists, m_filling keeps
 * their change signals from starting a query. The view, the top-N statement and the title sort are
 * virtual, so a derived screen can replace them.
 */
#include "requisition/yk_ypqldcx.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/requisitionnote.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString All = QStringLiteral("<全部>");

struct GridColumn {
    const char *field;
    QString title;
    int width;
};

// Order matters for the first two entries: buildGrid puts the total's caption and the line count
// in columns 0 and 1 by position, while it looks up the other columns it adjusts by field name.
// The C_ fields are not read from the view but calculated for each row.
const GridColumn Columns[] = {
    {"CKQXMC", QStringLiteral("出库去向"), 100},   {"CKLXMC", QStringLiteral("出库类型"), 60},
    {"QRRQ00", QStringLiteral("出库日期"), 80},    {"YPQLDH", QStringLiteral("申领单号"), 110},
    {"YPBM00", QStringLiteral("药品编码"), 70},    {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},        {"QLDW00", QStringLiteral("单位"), 40},
    {"QLSL00", QStringLiteral("请领数"), 60},      {"SFSL00", QStringLiteral("实出数"), 60},
    {"GJDJ00", QStringLiteral("购进价|单价"), 70}, {"C_GJJE", QStringLiteral("购进价|金额"), 80},
    {"PFDJ00", QStringLiteral("批发价|单价"), 70}, {"C_PFJE", QStringLiteral("批发价|金额"), 80},
    {"QLDJ00", QStringLiteral("零售价|单价"), 70}, {"C_SCJE", QStringLiteral("零售价|金额"), 80},
    {"C_JXCJ", QStringLiteral("进销差价"), 80},    {"LYRXM0", QStringLiteral("领药人"), 60},
    {"QRRXM0", QStringLiteral("确认人"), 60},      {"CZYXM0", QStringLiteral("操作员"), 60},
    {"BZ0000", QStringLiteral("备注"), 100},       {"ZKJE00", QStringLiteral("折让金额"), 70},
    {"FPH000", QStringLiteral("发票号"), 80},      {"KL0000", QStringLiteral("扣率"), 50},
    {"QLZTMC", QStringLiteral("请领状态"), 60},    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
};

void fillCombo(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    box->FillWithAll(sql, params, All, allFirst);
}

// Month and day are padded with zeros, so 5 March ends in 0305; with a fixed width, text order is
// date order, which the BETWEEN in selectionSql relies on.
QString ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

TfrmYK_YPQLDCX::TfrmYK_YPQLDCX(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPQLDCX"));
    setWindowTitle(QStringLiteral("申领单查询"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnSelect = AddToolButton(this, bar, QStringLiteral("BtnSelect"), QStringLiteral("选项(&O)"));
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    BtnPrint = AddToolButton(this, bar, QStringLiteral("BtnPrint"), QStringLiteral("打印(&P)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    QToolButton *help = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    help->setEnabled(false);
    bar->addStretch(1);
    page->addLayout(bar);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPQLDCX::TBtnLocateClick);
    ConnectHandler(BtnRefresh, this, &TfrmYK_YPQLDCX::BtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_YPQLDCX::BtnSelectClick);
    ConnectHandler(TBtnEdit, this, &TfrmYK_YPQLDCX::TBtnEditClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPQLDCX::BtnPrintClick);
    ConnectHandler(BtnExit, this, &TfrmYK_YPQLDCX::BtnExitClick);
    TBtnEdit->setEnabled(false);

    auto *filters = new QHBoxLayout;
    auto dateEdit = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        FitDateEdit(d);
        return d;
    };
    StartDate = dateEdit("StartDate");
    EndDate = dateEdit("EndDate");
    auto *from = new QLabel(QStringLiteral("(&1)"), this);
    from->setBuddy(StartDate);
    auto *to = new QLabel(QStringLiteral("至(&2)"), this);
    to->setBuddy(EndDate);
    filters->addWidget(from);
    filters->addWidget(StartDate);
    filters->addWidget(to);
    filters->addWidget(EndDate);
    AddDateBasisButtons(this, filters, RadBSRRQ, RadBQRRQ, RadBSHRQ);
    auto combo = [this, filters](const char *name, const QString &caption) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(90);
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(c);
        return c;
    };
    ECmb_YPLB = combo("ECmb_YPLB", QStringLiteral("类别"));
    ECmb_YPYL = combo("ECmb_YPYL", QStringLiteral("药理"));
    ECmb_YPJX = combo("ECmb_YPJX", QStringLiteral("剂型"));
    ECmb_TJ = combo("ECmb_TJ", QStringLiteral("条件"));
    ECmb_TJ->addItems({QStringLiteral("全部"), QStringLiteral("大于请领数"), QStringLiteral("等于请领数"),
                       QStringLiteral("小于请领数")});
    // These values are indexes into the conditions of selectionSql, so the two lists must keep the
    // same order: the last entry gives 3 and with it SFSL00<QLSL00.
    ECmb_TJ->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    CHeckB_MC = new QCheckBox(QStringLiteral("输入查询名次"), this);
    CHeckB_MC->setObjectName(QStringLiteral("CHeckB_MC"));
    Edit_MC = new QLineEdit(this);
    Edit_MC->setObjectName(QStringLiteral("Edit_MC"));
    Edit_MC->setMaximumWidth(60);
    Edit_MC->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit_MC));
    filters->addWidget(CHeckB_MC);
    filters->addWidget(Edit_MC);
    filters->addStretch(1);
    page->addLayout(filters);

    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    page->addWidget(Memo1);
    buildGrid();
    page->addWidget(DBGridEh1, 1);

    auto refreshOnChange = [this](TExpandComboBox *box) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                RunHandler([this] { BtnRefreshClick(); });
        });
    };
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
    refreshOnChange(ECmb_YPYL);
    refreshOnChange(ECmb_YPJX);
    refreshOnChange(ECmb_TJ);
    // Comes after the grid and the signals are in place; the m_filling flag it sets keeps the
    // first selections from running a query.
    FormCreate();
    resize(1100, 640);
}

void TfrmYK_YPQLDCX::buildGrid()
{
    QueryYPCKCX = new YkQuery(this);
    QueryYPCKCX->setObjectName(QStringLiteral("QueryYPCKCX"));
    for (const char *f : {"C_SCJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QueryYPCKCX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryYPCKCX->OnCalcFields = [this](YkQuery &, int row) { QueryYPCKCXCalcFields(row); };
    QueryYPCKCX->SetFieldGetText(QStringLiteral("QRRQ00"),
                                 [](const QVariant &v) { return YMDFieldText(v.toString()); });
    connect(QueryYPCKCX, &YkQuery::currentChanged, this, [this] { ShowCurrentRow(); });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYPCKCX);
    DBGridEh1->setReadOnly(true);
    for (const GridColumn &c : Columns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(0).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(1).Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"SFSL00", "C_GJJE", "C_PFJE", "C_SCJE", "C_JXCJ"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
    for (const char *f : {"C_GJJE", "C_PFJE", "C_SCJE", "C_JXCJ"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();
    DBGridEh1->setSortMarking(true, true);
    connect(DBGridEh1, &YkGrid::sortMarkingChanged, this, [this] { RunHandler([this] { SortByTitles(); }); });
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    DBgridEhAgent1->Source = DBGridEh1;
    DBgridEhAgent1->AgentCreate();
}

void TfrmYK_YPQLDCX::FormCreate()
{
    m_filling = true;
    try {
        fillCombo(ECmb_YPLB, QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, false);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    // The class the store mostly keeps comes first: western, patent or herbal medicines.
    const QString store = SessionDeptName;
    int first = 0;
    // The order of the tests decides names that match more than one: a store named with 中成 holds
    // both 中 and 成, and is taken as patent medicine because 成 is tested first. A name with none of
    // these signs keeps 0.
    if (store.contains(QStringLiteral("西")))
        first = 0;
    else if (store.contains(QStringLiteral("成")))
        first = 1;
    else if (store.contains(QStringLiteral("草")) || store.contains(QStringLiteral("中")))
        first = 2;
    // Limits the choice to the list: with two classes, 2 becomes 1, and with none the index is -1,
    // no selection.
    ECmb_YPLB->SetItemIndex(qMin(first, ECmb_YPLB->count() - 1));
    fillClassCombos();
    ECmb_TJ->SetItemIndex(0);
    m_filling = false;
}

void TfrmYK_YPQLDCX::fillClassCombos()
{
    // The former flag is put back at the end instead of being cleared: FormCreate calls this with
    // the flag set and still has a selection to make afterwards, which the flag must cover.
    const bool was = m_filling;
    m_filling = true;
    const QString cls = ECmb_YPLB->CurrentValue();
    try {
        fillCombo(ECmb_YPYL, QStringLiteral("SELECT YLMC00,YLBH00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                  {cls}, true);
        fillCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00,JXBH00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
                  {cls}, true);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = was;
}

void TfrmYK_YPQLDCX::ECmb_YPLBChange()
{
    fillClassCombos();
    BtnRefreshClick();
}

void TfrmYK_YPQLDCX::FirstShown()
{
    FormShow();
}

// The screen starts with either the purchase or the wholesale columns, by the parameter, not both;
// the margin column C_JXCJ is left alone and is based on the purchase price in either case. Both
// dates are set to the workstation's today, and no query is started here.
void TfrmYK_YPQLDCX::FormShow()
{
    Memo1->setVisible(false);
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (const char *f : {"GJDJ00", "C_GJJE"})
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), wholesale);
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
}

// Runs after the base and sets a key it has used to 0. Shift+Tab leaves the grid for the end date
// only from the first visible column of the first line; the test RecNo() <= 0 takes in an empty
// list as well, where there is no line to go back through.
void TfrmYK_YPQLDCX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        (key == Qt::Key_1 ? StartDate : EndDate)->setFocus();
        key = 0;
    } else if (key == Qt::Key_Backtab && DBGridEh1->hasFocus() && QueryYPCKCX->RecNo() <= 0 &&
               DBGridEh1->SelectedIndex() == DBGridEh1->visibleColumns().value(0)) {
        EndDate->setFocus();
        key = 0;
    }
}

// Returns the statement as one entry without an order, so the caller can add to it, and fills
// params in the order of the question marks: store, start, end, class, pharmacology, dosage form.
// The quantity condition sits between them but compares two columns and so takes no parameter. The
// name of the chosen date column cannot be a bound parameter and comes from fixed texts instead.
QStringList TfrmYK_YPQLDCX::selectionSql(QVariantList &params) const
{
    QDate start = StartDate->date();
    QDate end = EndDate->date();
    // A reversed period is turned round, since BETWEEN with the larger value first finds nothing.
    if (end < start)
        std::swap(start, end);
    const QString dateField = RadBQRRQ->isChecked()   ? QStringLiteral("QRRQ00")
                              : RadBSHRQ->isChecked() ? QStringLiteral("SHRQ00")
                                                      : QStringLiteral("QLRQ00");
    static const QString conditions[] = {QString(), QStringLiteral(" AND SFSL00>QLSL00"),
                                         QStringLiteral(" AND SFSL00=QLSL00"), QStringLiteral(" AND SFSL00<QLSL00")};
    const int tj = qBound(0, ECmb_TJ->CurrentValue().toInt(), 3);
    // The added % makes each class filter a prefix match: 02 also finds 0201. A line whose column
    // is null matches no LIKE, not even a lone %.
    params = {StoreDeptId,
              ymd(start),
              ymd(end),
              ECmb_YPLB->CurrentValue() + QLatin1Char('%'),
              ECmb_YPYL->CurrentValue() + QLatin1Char('%'),
              ECmb_YPJX->CurrentValue() + QLatin1Char('%')};
    return {QStringLiteral("SELECT * FROM ") + QueryView() + QStringLiteral(" WHERE YKBMBH=? AND ") + dateField +
            QStringLiteral(" BETWEEN ? AND ?") + conditions[tj] +
            QStringLiteral(" AND LBBH00 LIKE ? AND YLBH00 LIKE ? AND JXBH00 LIKE ?")};
}

QString TfrmYK_YPQLDCX::QueryView() const
{
    return QStringLiteral("VW_YK_YPQLDCX");
}

// The selection ends inside its WHERE clause, so a further AND can follow it directly. The limit
// stands in the inner statement: with top 10, ten lines are picked there, and a title click that
// swaps the outer ORDER BY only rearranges those ten. NULLS LAST keeps lines without an issued
// quantity from taking the top places. The limit is the last question mark, which is why its value
// is appended to params.
QStringList TfrmYK_YPQLDCX::TopLinesStatement(const QString &selection, const QString &order, qint64 top,
                                              QVariantList &params)
{
    params << top;
    return {QStringLiteral("SELECT * FROM (") + selection +
                QStringLiteral(" AND CKLXBH='05' ORDER BY SFSL00 DESC NULLS LAST,") + order +
                QStringLiteral(" LIMIT ?) T"),
            QStringLiteral(" ORDER BY SFSL00 DESC NULLS LAST,") + order};
}

// Relies on the ORDER BY being the last entry of the query's SQL, as BtnRefreshClick leaves it in
// both of its branches.
void TfrmYK_YPQLDCX::SortByTitles()
{
    ApplyGridSort(DBGridEh1);
}

void TfrmYK_YPQLDCX::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    const QString order =
        IsSite(Site::S13) ? QStringLiteral("YPQLDH,YPQLPC") : QStringLiteral("CKQXMC,CKLXMC,QLZT00,YPQLDH,YPQLPC");
    const QVariant keptDoc = QueryYPCKCX->FieldValue(QStringLiteral("YPQLDH"));
    const QVariant keptLine = QueryYPCKCX->FieldValue(QStringLiteral("YPQLPC"));
    QVariantList params;
    QStringList sql = selectionSql(params);
    qint64 top = 0;
    // Without the tick, or with a text that is no whole number, the full list is shown; 0 is
    // accepted and gives an empty one.
    if (CHeckB_MC->isChecked() && ParseWholeNumber(Edit_MC->text(), top) && top >= 0) {
        sql = TopLinesStatement(sql.first(), order, top, params);
    } else {
        sql << QStringLiteral(" ORDER BY ") + order;
    }
    QueryYPCKCX->SQL = sql;
    QueryYPCKCX->Params = params;
    QueryYPCKCX->Open();
    DbGridEhFilter1->ClearFilter();
    // A line is known by document number and YPQLPC together, both read before Open replaced the
    // rows. If it is gone from the new result, the cursor stays where Open left it.
    for (int row = 0; row < QueryYPCKCX->RecordCount(); ++row)
        if (QueryYPCKCX->Value(row, QStringLiteral("YPQLDH")) == keptDoc &&
            QueryYPCKCX->Value(row, QStringLiteral("YPQLPC")) == keptLine) {
            QueryYPCKCX->SetRecNo(row);
            break;
        }
    ShowCurrentRow();
}

// Editing is open only while the state QLZT00 is 0, and without a current row both the button and
// the note are switched off. The amounts in the note are those of the current line, not of the
// whole document.
void TfrmYK_YPQLDCX::ShowCurrentRow()
{
    YkQuery *q = QueryYPCKCX;
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0) {
        TBtnEdit->setEnabled(false);
        Memo1->setVisible(false);
        return;
    }
    TBtnEdit->setEnabled(q->FieldValue(QStringLiteral("QLZT00")).toString().trimmed() == QLatin1String("0"));
    const QString number = q->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    if (number.isEmpty()) {
        Memo1->setVisible(false);
        return;
    }
    Memo1->setText(QStringLiteral("单号 ") + number + QLatin1Char(' ') +
                   q->FieldValue(QStringLiteral("QLZTMC")).toString().trimmed() + QLatin1Char(' ') +
                   QStringLiteral("购进金额 ") + DecimalText(q->FieldValue(QStringLiteral("C_GJJE")).toDouble()) +
                   QLatin1Char(' ') + QStringLiteral("零售金额 ") +
                   DecimalText(q->FieldValue(QStringLiteral("C_SCJE")).toDouble()));
    Memo1->setVisible(true);
}

// All amounts use the issued quantity SFSL00, not the requested one, and a null counts as 0. With
// 10 issued at a purchase price of 2.00 and a retail price of 2.50, C_GJJE is 20, C_SCJE 25 and
// the margin C_JXCJ 5; the margin turns negative when the purchase price is the higher one.
void TfrmYK_YPQLDCX::QueryYPCKCXCalcFields(int row)
{
    YkQuery *q = QueryYPCKCX;
    const double issued = q->Value(row, QStringLiteral("SFSL00")).toDouble();
    auto amount = [&](const char *price) { return AmountOf(issued, q->Value(row, QLatin1String(price)).toDouble()); };
    const double retail = amount("QLDJ00");
    const double purchase = amount("GJDJ00");
    q->SetCalcValue(row, QStringLiteral("C_SCJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

// Checks the state again instead of relying on the button being off. The kind's displayed name
// picks the entry screen, and a line of another kind opens nothing.
void TfrmYK_YPQLDCX::TBtnEditClick()
{
    YkQuery *q = QueryYPCKCX;
    if (!q->Active() || q->RecNo() < 0 ||
        q->FieldValue(QStringLiteral("QLZT00")).toString().trimmed() != QLatin1String("0"))
        return;
    const QString kind = q->FieldValue(QStringLiteral("CKLXMC")).toString().trimmed();
    const QString number = q->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    if (kind == QStringLiteral("领出"))
        OpenDocumentInScreen(QStringLiteral("frmYK_YPSRDSR"), number);
    else if (kind == QStringLiteral("调出"))
        OpenDocumentInScreen(QStringLiteral("frmYK_DBCK"), number);
    else if (kind == QStringLiteral("退货"))
        OpenDocumentInScreen(QStringLiteral("frmYK_YPTHCK"), number);
}

// Prints by the document number of the current line and, unlike editing, in any state.
void TfrmYK_YPQLDCX::BtnPrintClick()
{
    if (!QueryYPCKCX->Active() || QueryYPCKCX->RecNo() < 0)
        return;
    PrintRequisitionIssue(QueryYPCKCX->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed(), 1);
}

void TfrmYK_YPQLDCX::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
}

void TfrmYK_YPQLDCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPQLDCX::BtnExitClick()
{
    close();
}
