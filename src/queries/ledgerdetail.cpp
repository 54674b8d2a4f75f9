/*
 * Shows the detail lines of a store's receipts or of its issues, one class serving both sides
 * through m_side. The constructor builds the filters and then the grid columns; BuildStatement
 * supplies the query, and calcFields fills the amounts that the database does not return. The
 * column tables, the selected aliases and the calculated fields are tied together by name, so a
 * rename has to reach all three. Filter text and bound values grow together, in the order of the
 * placeholders. Printing takes the first of three ways that applies: a custom template, a preview
 * for listed sites, or the plain grid.
 */
#include "queries/ledgerdetail.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/frmtpl_preview.h"
#include "printing/gridprint.h"
#include "printing/templateroute.h"
#include "queries/ledgerfigures.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// One grid column. The field is plain ASCII, as it is read through QLatin1String, and must name a
// selected column or a field registered with AddCalcField in buildColumns.
struct Column {
    const char *field;
    QString title;
    int width;
};

// C_PFJE and C_SLCJ are filled by calcFields; C_CJGJJE, despite the same prefix, comes from the
// statement.
const Column ReceiptColumns[] = {
    {"SFSH00", QStringLiteral("状态"), 50},
    {"FPH000", QStringLiteral("发票号"), 80},
    {"JZRQ00", QStringLiteral("记账日期"), 80},
    {"SHRQ00", QStringLiteral("审核日期"), 80},
    {"RKDH00", QStringLiteral("入库单号"), 100},
    {"RCLXMC", QStringLiteral("出入库分类"), 70},
    {"YPBM00", QStringLiteral("药品编码"), 70},
    {"YPMC00", QStringLiteral("药品名称"), 140},
    {"YPGG00", QStringLiteral("规格"), 80},
    {"JXMC00", QStringLiteral("剂 型"), 60},
    {"JZDW00", QStringLiteral("单位"), 40},
    {"SLSL00", QStringLiteral("收入数|数量"), 60},
    {"SLGJDJ", QStringLiteral("收入数|单价|进价"), 70},
    {"PFDJ00", QStringLiteral("收入数|单价|批价"), 70},
    {"SLDJ00", QStringLiteral("收入数|单价|零价"), 70},
    {"C_CJGJJE", QStringLiteral("收入数|金额|冲价"), 80},
    {"GJJE00", QStringLiteral("收入数|金额|进价"), 80},
    {"C_PFJE", QStringLiteral("收入数|金额|批价"), 80},
    {"SLJE00", QStringLiteral("收入数|金额|零价"), 80},
    {"C_SLCJ", QStringLiteral("收入数|金额|差价"), 80},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"SCCJZW", QStringLiteral("生产厂家"), 120},
    {"GHDWMC", QStringLiteral("供货单位名称"), 120},
    {"YPSXRQ", QStringLiteral("有效期"), 80},
    {"LBMC00", QStringLiteral("类别"), 60},
    {"YLMC00", QStringLiteral("药理"), 80},
    {"LSDJH0", QStringLiteral("备注"), 80},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
    {"SCPH00", QStringLiteral("生产批号"), 80},
    {"PZWH00", QStringLiteral("批准文号"), 100},
    {"SCRQ00", QStringLiteral("生产日期"), 80},
    {"JHRQ00", QStringLiteral("购进日期"), 80},
    {"ZBQ000", QStringLiteral("中标期"), 80},
    {"YPXZ00", QStringLiteral("药品性质"), 70},
};

// The statement's GJFCJE has no column of its own here: calcFields copies it into C_FCJJ, which is
// the one shown.
const Column IssueColumns[] = {
    {"SFSH00", QStringLiteral("状态"), 50},
    {"JZRQ00", QStringLiteral("记账日期"), 80},
    {"SHRQ00", QStringLiteral("审核日期"), 80},
    {"CKDH00", QStringLiteral("出库单号"), 100},
    {"RCLXMC", QStringLiteral("出入库分类"), 70},
    {"CRBMMC", QStringLiteral("出库去向部门"), 120},
    {"YPBM00", QStringLiteral("药品编码"), 70},
    {"YPMC00", QStringLiteral("药品名称"), 140},
    {"YPGG00", QStringLiteral("规格"), 80},
    {"JZDW00", QStringLiteral("单位"), 40},
    {"FCSL00", QStringLiteral("付出数|数量"), 60},
    {"FCGJDJ", QStringLiteral("付出数|单价|进价"), 70},
    {"PFDJ00", QStringLiteral("付出数|单价|批价"), 70},
    {"FCDJ00", QStringLiteral("付出数|单价|零价"), 70},
    {"C_FCJJ", QStringLiteral("付出数|金额|进价"), 80},
    {"C_PFJE", QStringLiteral("付出数|金额|批价"), 80},
    {"FCJE00", QStringLiteral("付出数|金额|零价"), 80},
    {"C_FCCJ", QStringLiteral("付出数|金额|差价"), 80},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"LBMC00", QStringLiteral("类别"), 60},
    {"YLMC00", QStringLiteral("药理"), 80},
    {"LSDJH0", QStringLiteral("备注"), 80},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
    {"ZBQ000", QStringLiteral("中标期"), 80},
    {"YPXZ00", QStringLiteral("药品性质"), 70},
};

// Only the exact text "N" turns the wholesale figures off; an empty or unexpected value counts as
// on. ScreenShow, calcFields and the printed receipt totals ask here, so columns and amounts
// follow the same setting.
bool Wholesale()
{
    return ParamYK_SFXSPFJ != QLatin1String("N");
}

// "N" is both the answer without a cache and the default handed to GetCS, so callers can compare
// with "Y" without a null check.
QString CachedParam(const char *name)
{
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QStringLiteral("N")).trimmed() : QStringLiteral("N");
}

// Expects eight characters, yyyymmdd: "20240131" becomes "2024.01.31". Nothing is checked, and an
// empty text gives "..".
QString DottedDate(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

} // namespace

// The side picks the names and captions here, the look-up view, the columns and the statement. The
// class lists must be added before addClassLookups, which works on them, and the natures must be
// read before the text callback copies them.
TfrmLedgerDetail::TfrmLedgerDetail(Side side, QWidget *parent)
    : TfrmQueryFrame(
          side == Side::Receipts ? QStringLiteral("frmYK_RKMXCX") : QStringLiteral("frmYK_CKMXCX"),
          side == Side::Receipts ? QStringLiteral("药品入库明细账查询") : QStringLiteral("药品出库明细账查询"), parent),
      m_side(side)
{
    const bool receipts = side == Side::Receipts;
    PrintTitle = receipts ? QStringLiteral("药品入库明细账") : QStringLiteral("药品出库明细账");
    Query->setObjectName(receipts ? QStringLiteral("QueryRKMX") : QStringLiteral("QueryCKMX"));
    BookmarkFields = {QStringLiteral("MXZLSH")};
    // A day of a busy store holds tens of thousands of rows: the first page shows while the rest is read.
    Query->FirstPageRows = 200;

    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setMinimumWidth(200);
    QStringList f;
    TQueryOption o;
    if (receipts) {
        // The name goes first and the code second, because CounterpartCode takes
        // SelectedValues.at(1) as the code. The issue branch keeps the same order with BMMC00 and
        // BMBH00.
        AddLookupColumn(f, "RKDWMC", QStringLiteral("入库单位"), 200, true);
        AddLookupColumn(f, "RKDWBH", QString(), 0, false);
        AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
        AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
        AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
        o = LookupOption(QStringLiteral("VW_YK_YPRKLY"), f, QStringLiteral("BH0000"), QStringLiteral("RKDWMC"));
    } else {
        AddLookupColumn(f, "BMMC00", QStringLiteral("出库单位"), 200, true);
        AddLookupColumn(f, "BMBH00", QString(), 0, false);
        AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
        AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
        AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
        o = LookupOption(QStringLiteral("VW_YK_YPCKQX"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00"));
    }
    IEdtGHDW->setQueryOption(o);
    IEdtGHDW->setDataBaseName(TfrmDB::HisName);
    AddCondition(receipts ? QStringLiteral("入库单位") : QStringLiteral("出库单位"), IEdtGHDW);
    RunHandler([this] { AddClassLists(true); });
    // Only receipts at this site get the two class look-ups. Otherwise IEdtYL stays null, and
    // CounterpartCode, ClassConditions, eventFilter and ECmb_YPLBChange use that as their test for
    // this variant.
    if (receipts && IsSite(Site::S13))
        addClassLookups();
    IEdtGHDW->installEventFilter(this);

    cmbYPXZ = new TExpandComboBox(this);
    cmbYPXZ->setObjectName(QStringLiteral("cmbYPXZ"));
    // Values() runs parallel to the items, so an added item needs its own value. The "all" entry
    // carries an empty one, which BuildStatement reads as no filter.
    cmbYPXZ->addItem(AllEntry);
    cmbYPXZ->Values() << QString();
    QHash<QString, QString> natures;
    RunHandler([this, &natures] {
        QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT MC0000,BH0000 FROM BM_TYZD00"
                                                " WHERE ZDMC00='药品性质' ORDER BY BH0000"));
        while (q.next()) {
            cmbYPXZ->addItem(q.value(0).toString().trimmed());
            cmbYPXZ->Values() << q.value(1).toString().trimmed();
            natures.insert(q.value(1).toString().trimmed(), q.value(0).toString().trimmed());
        }
    });
    AddCondition(QStringLiteral("药品性质"), cmbYPXZ);
    // Connected after the list is filled: the first item added to an empty combo box changes its
    // current index and would start a query from inside the constructor.
    if (!receipts)
        connect(cmbYPXZ, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });

    auto *row = new QHBoxLayout;
    ConditionRows->addLayout(row);
    AddPeriod(true, {2, 3, 4, 5}, row);
    RadBQRRQ = new QRadioButton(QStringLiteral("确认日期"), this);
    RadBQRRQ->setObjectName(QStringLiteral("RadBQRRQ"));
    RadBQRRQ->setChecked(true);
    RadBSHRQ = new QRadioButton(QStringLiteral("审核日期"), this);
    RadBSHRQ->setObjectName(QStringLiteral("RadBSHRQ"));
    row->addWidget(RadBQRRQ);
    row->addWidget(RadBSHRQ);
    row->addStretch(1);
    Conditions->addStretch(1);

    buildColumns();
    // The map is captured by copy because the local one ends with the constructor. A code without
    // an entry is shown as it is stored.
    Query->SetFieldGetText(QStringLiteral("YPXZ00"), [natures](const QVariant &v) {
        return natures.value(v.toString().trimmed(), v.toString());
    });
}

// Puts look-up edits in place of the two class lists. The lists are hidden, not deleted, and
// ClassConditions stops reading them once the edits exist. As in the counterpart look-up, the name
// comes before the code, which is read at index 1.
void TfrmLedgerDetail::addClassLookups()
{
    auto lookup = [this](const char *name, const char *table, const char *nameField, const char *codeField,
                         const QString &title, TExpandComboBox *replaced) {
        auto *edit = new TInputEditBDE(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(120);
        QStringList f;
        AddLookupColumn(f, nameField, title, 140, true);
        AddLookupColumn(f, codeField, QStringLiteral("编号"), 60, true);
        AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
        AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
        edit->setQueryOption(LookupOption(QLatin1String(table), f, QLatin1String(codeField), QLatin1String(nameField)));
        edit->setDataBaseName(TfrmDB::HisName);
        edit->installEventFilter(this);
        // The edit takes the list's place, under the list's caption.
        replaced->hide();
        Conditions->insertWidget(Conditions->indexOf(replaced) + 1, edit);
        // A QLabel's shortcut gives the focus to its buddy, so a label still tied to the hidden
        // list would lead nowhere.
        for (QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == replaced)
                label->setBuddy(edit);
        return edit;
    };
    IEdtYL = lookup("IEdtYL", "BM_YPYL00", "YLMC00", "YLBH00", QStringLiteral("药理"), ECmb_YPYL);
    IEdtJX = lookup("IEdtJX", "BM_YPJX00", "JXMC00", "JXBH00", QStringLiteral("剂型"), ECmb_YPJX);
    // Comes after both assignments, since it dereferences IEdtYL and IEdtJX, and sets their first
    // filter.
    narrowClassLookups();
}

// Ties both look-ups to the chosen category. The old choice is dropped, text and row alike, since
// a class of the former category would otherwise remain in the statement. Without a category the
// edits are read-only.
void TfrmLedgerDetail::narrowClassLookups()
{
    const QString category = ECmb_YPLB->CurrentValue();
    for (TInputEditBDE *edit : {IEdtYL, IEdtJX}) {
        edit->clear();
        edit->SelectedValues.clear();
        edit->setReadOnly(category.isEmpty());
        // No category is "5", which no class has: the look-ups find nothing until one is chosen.
        edit->QueryOption().FilterStr = QStringLiteral("LBBH00 =?");
        edit->QueryOption().FilterParams = {category.isEmpty() ? QStringLiteral("5") : category};
    }
}

void TfrmLedgerDetail::ECmb_YPLBChange()
{
    // Runs before the base handler, so that whatever it does meets no class left from the old
    // category.
    if (IEdtYL)
        narrowClassLookups();
    TfrmQueryFrame::ECmb_YPLBChange();
}

// Sees only widgets that had installEventFilter called for them, so a further look-up needs that
// call too. The event itself still goes on to the base.
bool TfrmLedgerDetail::eventFilter(QObject *watched, QEvent *event)
{
    // A look-up takes the operator's look-up options each time it gets the focus.
    if (event->type() == QEvent::FocusIn) {
        if (watched == IEdtGHDW) {
            IEdtGHDW->setPPFX(UserMatchMode);
            IEdtGHDW->setInputFieldIndex(UserInputField);
        } else if (IEdtYL && (watched == IEdtYL || watched == IEdtJX)) {
            ApplyUserLookupOptions(static_cast<TInputEditBDE *>(watched));
        }
    }
    return TfrmQueryFrame::eventFilter(watched, event);
}

void TfrmLedgerDetail::buildColumns()
{
    const bool receipts = m_side == Side::Receipts;
    if (receipts) {
        for (const Column &c : ReceiptColumns)
            DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        // The statement returns neither of these, so they are registered as calculated fields for
        // calcFields to store into.
        for (const char *f : {"C_PFJE", "C_SLCJ"})
            Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    } else {
        for (const Column &c : IssueColumns)
            DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        for (const char *f : {"C_PFJE", "C_FCJJ", "C_FCCJ"})
            Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    }
    DBGridEh1->setFooterRowCount(1);
    Query->OnCalcFields = [this](YkQuery &, int row) { calcFields(row); };
    // Only the shown text changes: RowParams still compares the stored letter with "Y". A letter
    // other than these two is shown unchanged.
    Query->SetFieldGetText(QStringLiteral("SFSH00"), [](const QVariant &v) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("N")   ? QStringLiteral("已确认")
               : s == QLatin1String("Y") ? QStringLiteral("已审核")
                                         : s;
    });
    for (const char *f : {"JZRQ00", "SHRQ00", "YPSXRQ", "SCRQ00", "JHRQ00"})
        Query->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    // The index is not checked, so a name passed to this must be in the column table of the
    // current side.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("RCLXMC").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    const QList<const char *> sums =
        receipts ? QList<const char *>{"SLSL00", "C_CJGJJE", "GJJE00", "C_PFJE", "SLJE00", "C_SLCJ"}
                 : QList<const char *>{"FCSL00", "C_FCJJ", "C_PFJE", "FCJE00", "C_FCCJ"};
    for (const char *f : sums) {
        col(f).Footers[0].kind = YkGridFooter::Sum;
        // QByteArray makes this a comparison of text; two const char pointers would be compared by
        // address. The quantities go without the two-decimal format.
        if (QByteArray(f) != "SLSL00" && QByteArray(f) != "FCSL00")
            col(f).DisplayFormat = QStringLiteral("0.00");
    }
    // Hidden here for every site; ScreenShow brings them back at site S13.
    for (const char *f : {"YPBM00", "PYSM00"})
        col(f).Visible = false;
    DBGridEh1->columnsChanged();
}

// Purchase and wholesale columns take turns: with Wholesale() true the wholesale price and amount
// show and the purchase pair is hidden, otherwise the reverse. calcFields uses the same test, so
// the difference shown is retail less the amount shown.
void TfrmLedgerDetail::ScreenShow()
{
    auto show = [this](const char *f, bool on) {
        const int i = FindColumnIndex(DBGridEh1, QLatin1String(f));
        if (i >= 0)
            DBGridEh1->setColumnVisible(i, on);
    };
    if (IsSite(Site::S13)) {
        show("YPBM00", true);
        show("PYSM00", true);
    }
    const bool receipts = m_side == Side::Receipts;
    const bool wholesale = Wholesale();
    for (const char *f : receipts ? QList<const char *>{"SLGJDJ", "GJJE00"} : QList<const char *>{"FCGJDJ", "C_FCJJ"})
        show(f, !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        show(f, wholesale);
    if (receipts) {
        if (ParamYK_RKDBZSFGCSHDH == QLatin1String("Y")) {
            DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("LSDJH0"))).Title = QStringLiteral("随货单号");
            DBGridEh1->columnsChanged();
        }
        show("C_CJGJJE", CachedParam("YK_CJJESFDLGL") == QLatin1String("Y"));
    }
}

// Fills one row from the fields the statement returned. The difference is retail less wholesale or
// less purchase, as Wholesale() decides: retail 120.00, wholesale 110.00 and purchase 90.00 give
// 10.00 with it and 30.00 without.
void TfrmLedgerDetail::calcFields(int row)
{
    YkQuery *q = Query;
    const bool receipts = m_side == Side::Receipts;
    const double qty = q->Value(row, receipts ? QStringLiteral("SLSL00") : QStringLiteral("FCSL00")).toDouble();
    const double retail = q->Value(row, receipts ? QStringLiteral("SLJE00") : QStringLiteral("FCJE00")).toDouble();
    const double wholesale = AmountOf(qty, q->Value(row, QStringLiteral("PFDJ00")).toDouble());
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), wholesale);
    const double purchase = q->Value(row, receipts ? QStringLiteral("GJJE00") : QStringLiteral("GJFCJE")).toDouble();
    // Receipts show GJJE00 straight from the statement, so only issues need the copy.
    if (!receipts)
        q->SetCalcValue(row, QStringLiteral("C_FCJJ"), purchase);
    q->SetCalcValue(row, receipts ? QStringLiteral("C_SLCJ") : QStringLiteral("C_FCCJ"),
                    SumAmounts({retail, -(Wholesale() ? wholesale : purchase)}));
}

void TfrmLedgerDetail::RowParams(int row, int, YkCellParams &params)
{
    if (Query->Value(row, QStringLiteral("SFSH00")).toString().trimmed() == QLatin1String("Y"))
        params.background = QColor(Qt::green);
}

// Returns the code to filter by, empty for no filter. Without the class look-ups the text decides
// first: clearing it or choosing "all" drops the filter even while SelectedValues still holds a
// row. The size tests guard at(1), which must not reach past the end of the list.
QString TfrmLedgerDetail::CounterpartCode() const
{
    // Site "13" takes a code only from a row chosen in the look-up.
    if (IEdtYL)
        return IEdtGHDW->SelectedValues.size() > 2 ? IEdtGHDW->SelectedValues.at(1).trimmed() : QString();
    const QString text = IEdtGHDW->text().trimmed();
    if (text.isEmpty() || text == AllEntry || IEdtGHDW->SelectedValues.size() < 2)
        return {};
    return IEdtGHDW->SelectedValues.at(1).trimmed();
}

// This goes into the printed heading, where an empty edit has to read as all units and not as a
// blank.
QString TfrmLedgerDetail::UnitText() const
{
    const QString text = IEdtGHDW->text().trimmed();
    return text.isEmpty() ? AllEntry : text;
}

// The period applies to the audit date or to the posting date, as the radio buttons say. Its
// values go into params, so the text has to follow the conditions already bound there.
QString TfrmLedgerDetail::BasisConditions(QVariantList &params) const
{
    const QueryPeriod p = ReadPeriod();
    return PeriodCondition(RadBSHRQ->isChecked() ? DateBasis::Audit : DateBasis::Posting, p.StartDate, p.EndDate,
                           p.StartTime, p.EndTime, params);
}

QString TfrmLedgerDetail::ClassConditions(QVariantList &params) const
{
    // One after the other, so that the values follow the text's order.
    auto chosen = [](const TInputEditBDE *edit) {
        // Fewer than three values count as no chosen row and give an empty code.
        return edit->SelectedValues.size() > 2 ? edit->SelectedValues.at(1).trimmed() : QString();
    };
    QString text = PrefixCondition(QStringLiteral("LBBH00"), ECmb_YPLB->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("YLBH00"), IEdtYL ? chosen(IEdtYL) : ECmb_YPYL->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("JXBH00"), IEdtJX ? chosen(IEdtJX) : ECmb_YPJX->CurrentValue(), params);
    return text;
}

// Builds text and params in step: store, counterpart, period, classes and, for issues, the nature.
// printReceipts repeats the first four for its totals, so a new condition on receipts belongs
// there as well.
QStringList TfrmLedgerDetail::BuildStatement(QVariantList &params)
{
    const LedgerViews views = LedgerViewsFor(ParamYK_TKTHSFHBCRK == QLatin1String("Y"));
    const QString code = CounterpartCode();
    QStringList sql;
    // Assigned and not appended, so values of an earlier call are gone. The store fills the first
    // placeholder in both branches.
    params = {StoreDeptId};
    if (m_side == Side::Receipts) {
        const QString purchase = ReceiptPurchaseFigure(PriceDifference::AsParameter);
        sql << QStringLiteral("SELECT RCLXMC,YPMC00,YPGG00,FPH000,PFDJ00,") + purchase + QStringLiteral(" AS GJJE00,")
            << QStringLiteral("JZRQ00,SHRQ00,JZSJ00,CRBMBH,ZY0000,JZDW00,ZHL000,COALESCE(GJDJ00,0) AS GJDJ00,"
                              "SLDJ00,SLSL00,SLJE00,COALESCE(YGJDJ0,GJDJ00) AS SLGJDJ,DJH000 AS RKDH00,SFSH00,YPBM00,"
                              "PYSM00,SCCJZW,GHDWMC,YPSXRQ,")
            << ReceiptRetailFigure(false) + QLatin1Char('-') + purchase +
                   QStringLiteral(" AS JXCJ00,JXMC00,LSDJH0,LBMC00,YLMC00,YPMLBZ,SCPH00,PZWH00,SCRQ00,JHRQ00,")
            << ReceiptPriceDifferenceFigure() + QStringLiteral(" AS C_CJGJJE,ZBQ000,YPXZ00,MXZLSH")
            << QStringLiteral("FROM ") + views.receipts
            << QStringLiteral("WHERE YKBMBH=?")
            // A counterpart code matches every code it begins.
            << PrefixCondition(QStringLiteral("CAST(CRBMBH AS text)"), code, params);
    } else {
        sql << QStringLiteral("SELECT RCLXMC,YPMC00,YPGG00,JZRQ00,SHRQ00,JZSJ00,ZY0000,JZDW00,SFSH00,PFDJ00,"
                              "GJDJ00,FCDJ00,FCSL00,FCJE00,GJDJ00 AS FCGJDJ,DJH000 AS CKDH00,YPBM00,PYSM00,"
                              "LSDJH0,CRBMMC,LBMC00,YLMC00,YPMLBZ,")
            << IssuePurchaseFigure() + QStringLiteral(" AS GJFCJE,ZBQ000,YPXZ00,MXZLSH")
            << QStringLiteral("FROM ") + views.issues << QStringLiteral("WHERE YKBMBH=?");
        // Unlike receipts, issues are matched on the exact number: "12" finds 12 but not 120.
        // Without a code, rows that have no CRBMBH are left out.
        if (code.isEmpty()) {
            sql << QStringLiteral("AND CRBMBH IS NOT NULL");
        } else {
            sql << QStringLiteral("AND CRBMBH=?");
            params << code.toLongLong();
        }
    }
    // Relies on C++17, which evaluates the left side of << first: the period's values must enter
    // params before the class values.
    sql << BasisConditions(params) << ClassConditions(params);
    if (IEdtYL)
        IEdtGHDW->setFocus();
    // The empty value belongs to the "all" entry. Code "1" gives the pattern "1%", a match by
    // beginning.
    if (m_side == Side::Issues && !cmbYPXZ->CurrentValue().isEmpty()) {
        sql << QStringLiteral("AND CAST(YPXZ00 AS text) LIKE ?");
        params << cmbYPXZ->CurrentValue() + QLatin1Char('%');
    }
    // Posting date and time lead, then the document; MXZLSH settles the order among the lines of
    // one document.
    sql << QStringLiteral("ORDER BY JZRQ00,JZSJ00,DJH000,MXZLSH");
    return sql;
}

// Shows the ledger of a given counterpart and period, as if the operator had set them. The class
// and nature filters keep what they hold and still apply.
void TfrmLedgerDetail::ShowCounterpart(const QString &itemText, const QVariant &counterpart, const QDate &start,
                                       const QDate &end, const QTime &startTime, const QTime &endTime, bool byAudit)
{
    IEdtGHDW->setText(itemText);
    // Shaped like a chosen row, with the name at 0 and the code at 1. Four values satisfy both
    // size tests in CounterpartCode, the stricter of which asks for more than two.
    IEdtGHDW->SelectedValues = {itemText, counterpart.toString(), QString(), QString()};
    StartDate->setDate(start);
    EndDate->setDate(end);
    StartTime->setTime(startTime);
    EndTime->setTime(endTime);
    // Qt ignores unchecking the checked button of an exclusive group, so when byAudit is true it
    // is the next line that moves the choice.
    RadBQRRQ->setChecked(!byAudit);
    RadBSHRQ->setChecked(byAudit);
    BtnRefreshClick();
}

// An empty result prints nothing. For receipts a standard exception becomes a message box; one
// from printIssues goes on to the caller.
void TfrmLedgerDetail::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    if (m_side == Side::Receipts) {
        try {
            printReceipts();
        } catch (const std::exception &) {
            ShowErrorBox(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"));
        }
    } else {
        printIssues();
    }
}

void TfrmLedgerDetail::printReceipts()
{
    const QString unit = UnitText();
    const QueryPeriod p = ReadPeriod();
    const QString title = HospitalFullName + QStringLiteral("药品入库明细账");
    const QString slot = CustomPrintSlot(15);
    // Any answer but "N" selects a template. It gets the heading as bound values, and the grid's
    // own statement with its params for the rows.
    if (slot != QLatin1String("N")) {
        PrintByTemplate(QStringLiteral("SELECT ? AS Title0, ? AS CGDWMC, ? AS RQFY00"),
                        {title, unit, DottedDate(p.StartDate) + QStringLiteral(" 至 ") + DottedDate(p.EndDate)},
                        Query->SQL.join(QLatin1Char('\n')), Query->Params, QStringLiteral("0"), slot);
        return;
    }
    static const QStringList previewSites = {"6", "4", "11", "18", "25"};
    if (previewSites.contains(ParamYK_YYGXH)) {
        PreviewGridPrint(DBGridEh1, {title + QString(26, QLatin1Char(' ')), QStringLiteral("单位:") + unit,
                                     QStringLiteral("第: &[Page] 页"), QStringLiteral("操作员:") + SessionEmployeeName,
                                     QStringLiteral("打印日期：") + ServerDate()});
        return;
    }
    // The totals of the same rows, the price-difference receipts always in the purchase figure.
    QVariantList params = {StoreDeptId};
    // Lines are summed first and rounded once. In the wholesale form a price of 1.25 and a
    // quantity of 3 contribute (375 + 0.0000499) / 100 = 3.750000499, which the final ROUND brings
    // to 3.75. The alias GJJE_HJ is the same in both cases.
    const QString purchase =
        Wholesale()
            ? QStringLiteral("ROUND(SUM((PFDJ00*SLSL00*100+0.0000499)/100),2)")
            : QStringLiteral("ROUND(SUM(") + ReceiptPurchaseFigure(PriceDifference::Included) + QStringLiteral("),2)");
    QString sql =
        QStringLiteral("SELECT ROUND(SUM(SLJE00),2) AS LSJE_HJ,") + purchase + QStringLiteral(" AS GJJE_HJ FROM ") +
        LedgerViewsFor(ParamYK_TKTHSFHBCRK == QLatin1String("Y")).receipts + QStringLiteral(" WHERE YKBMBH=?");
    // The same order as in BuildStatement. Placeholders are positional, and each call supplies its
    // text and its values together, so a call must not be split or its text moved alone.
    sql += PrefixCondition(QStringLiteral("CAST(CRBMBH AS text)"), CounterpartCode(), params);
    sql += BasisConditions(params);
    sql += ClassConditions(params);
    QSqlQuery totals = His().exec(sql, params);
    // A query starts before its first row, hence next(). A sum without GROUP BY returns one row
    // even when nothing matches; its NULLs then read as 0.
    totals.next();
    // The purchase total is column 1 and the retail total column 0, the reverse of their order in
    // the footer.
    const QString footer = QStringLiteral("           购进金额合计：") + MoneyText(totals.value(1).toDouble()) +
                           QStringLiteral("  零售金额合计：") + MoneyText(totals.value(0).toDouble()) +
                           QStringLiteral("   制表人:") + SessionEmployeeName + QStringLiteral("          ") +
                           QStringLiteral("   打印日期:") + ServerDate();
    PrintGrid(DBGridEh1, title, QStringLiteral("单位:") + unit, footer, QString(), QString(), QString());
}

// Takes the same three ways as printReceipts, with its own slot and a shorter list of preview
// sites. The plain print runs no totals query, so its footer names only the operator and the date.
void TfrmLedgerDetail::printIssues()
{
    const QString unit = UnitText();
    const QueryPeriod p = ReadPeriod();
    const QString title = HospitalFullName + QStringLiteral("药品出库明细账");
    const QString slot = CustomPrintSlot(16);
    if (slot != QLatin1String("N")) {
        // The unit is called CKDWMC here and CGDWMC for receipts, so a template that uses the one
        // name does not fit the other side.
        PrintByTemplate(QStringLiteral("SELECT ? AS Title0, ? AS CKDWMC, ? AS RQFY00"),
                        {title, unit, DottedDate(p.StartDate) + QStringLiteral(" 至 ") + DottedDate(p.EndDate)},
                        Query->SQL.join(QLatin1Char('\n')), Query->Params, QStringLiteral("0"), slot);
        return;
    }
    static const QStringList previewSites = {"6", "4", "11"};
    if (previewSites.contains(ParamYK_YYGXH)) {
        PreviewGridPrint(DBGridEh1, {title, QStringLiteral("单位:") + unit, QStringLiteral("第: &[Page] 页"),
                                     QStringLiteral("操作员:") + SessionEmployeeName,
                                     QStringLiteral("打印日期：") + ServerDate()});
        return;
    }
    PrintGrid(DBGridEh1, title, QStringLiteral("单位:") + unit,
              QStringLiteral("制表人:") + SessionEmployeeName + QString(28, QLatin1Char(' ')) +
                  QStringLiteral(" 打印日期:") + ServerDate(),
              QString(), QString(), QString());
}
