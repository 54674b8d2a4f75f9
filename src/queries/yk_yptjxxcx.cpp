/*
 * Lists drug price changes in an upper grid and, for the current line, the other departments the
 * same change touched in a lower one. BuildStatement chooses between a search by one drug and a
 * search by class and period, with site-dependent views and store conditions. Price differences
 * and gains are calculated fields, filled row by row after loading, and prefer booked gains over
 * an estimate. Moving through the upper grid reloads the lower one, except while a refresh is
 * running, when a flag holds this back until the new rows are in place. Printing reuses the upper
 * grid with texts that vary by site.
 */
#include "queries/yk_yptjxxcx.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A moment of the period as printed and exported: the date in the form of every other
// list's condition line, then the time, apart (the statement compares them run together).
QString shownMoment(const QueryPeriod &p, bool start)
{
    return start ? YMDToDisplay(p.StartDate) + QLatin1Char(' ') + p.StartTime
                 : YMDToDisplay(p.EndDate) + QLatin1Char(' ') + p.EndTime;
}

// One grid column: the field it reads, its title and its width. In a title, the text before the
// bar is a heading shared by neighbouring columns and the text after it is the column's own.
struct PriceInfoColumn {
    const char *field;
    QString title;
    int width;
};

// The upper grid in the form's order (the pinyin initials are the 7th, position 6).
const PriceInfoColumn UpperColumns[] = {
    {"YPTJPC", QStringLiteral("调价单号"), 100},
    {"QRRQ00", QStringLiteral("调价日期"), 80},
    {"QRSJ00", QStringLiteral("调价时间"), 70},
    {"YPBM00", QStringLiteral("药品编码"), 70},
    {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"TJDW00", QStringLiteral("单位"), 40},
    {"YPFDJ0", QStringLiteral("购进价|原价"), 70},
    {"XPFDJ0", QStringLiteral("购进价|现价"), 70},
    {"KL0000", QStringLiteral("购进价|扣率"), 60},
    {"C_GJCJ", QStringLiteral("购进价|差价"), 70},
    {"YLSDJ0", QStringLiteral("零售价|原价"), 70},
    {"XLSDJ0", QStringLiteral("零售价|现价"), 70},
    {"C_LSCJ", QStringLiteral("零售价|差价"), 70},
    {"ZMKC00", QStringLiteral("账面库存"), 70},
    {"SJKC00", QStringLiteral("实际库存"), 70},
    {"C_TJSY", QStringLiteral("调价损益|零售价"), 80},
    {"C_TJSYGJ", QStringLiteral("调价损益|购进价"), 80},
    {"C_SYLY", QStringLiteral("调价损益|依据"), 50},
    {"ZXRQ00", QStringLiteral("执行日期"), 80},
    {"TJDWH0", QStringLiteral("调价文号"), 90},
    {"SWRQ00", QStringLiteral("收文日期"), 80},
    {"CZYXM0", QStringLiteral("操作员"), 60},
    {"QRRXM0", QStringLiteral("确认人"), 60},
    {"YPJCL0", QStringLiteral("加成率"), 60},
    {"BZ0000", QStringLiteral("备注"), 100},
    {"TJYJ00", QStringLiteral("调价依据"), 100},
    {"SCCJZW", QStringLiteral("生产厂家"), 120},
    {"GHDWMC", QStringLiteral("供货单位"), 120},
    {"CPID00", QStringLiteral("产品id"), 70},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
};
// Counts from 0 and has to be kept equal to the place of PYSM00 in UpperColumns; a column inserted
// before it would make ScreenShow reveal the wrong one.
constexpr int PinyinColumn = 6;

// The purchase gain is called C_GJSY here but C_TJSYGJ in the upper grid, which is why SetGains is
// told the name of the field to fill.
const PriceInfoColumn LowerColumns[] = {
    {"YXYF00", QStringLiteral("影响药房"), 100},     {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},          {"TJDW00", QStringLiteral("单位"), 40},
    {"YPFDJ0", QStringLiteral("购进价|原价"), 70},   {"XPFDJ0", QStringLiteral("购进价|现价"), 70},
    {"C_GJCJ", QStringLiteral("购进价|差价"), 70},   {"YLSDJ0", QStringLiteral("零售价|原价"), 70},
    {"XLSDJ0", QStringLiteral("零售价|现价"), 70},   {"C_LSCJ", QStringLiteral("零售价|差价"), 70},
    {"ZMKC00", QStringLiteral("账面库存"), 70},      {"SJKC00", QStringLiteral("实际库存"), 70},
    {"C_GJSY", QStringLiteral("调价损益|进价"), 80}, {"C_TJSY", QStringLiteral("调价损益|零价"), 80},
    {"C_SYLY", QStringLiteral("调价损益|依据"), 50}, {"QRRQ00", QStringLiteral("确认日期"), 80},
    {"BZ0000", QStringLiteral("备注"), 100},
};

// A price difference, to 4 decimals.
double PriceInfoDifference(const QVariant &now, const QVariant &before)
{
    // Both prices are turned into decimals before subtracting, so binary fractions leave no stray
    // digits: 10.1235 less 10.12 gives 0.0035. An empty price counts as 0.
    return DoubleOf(Rounded(DecimalOf(now.toDouble()) - DecimalOf(before.toDouble()), 4));
}

// The index is not checked, so the field must already have been added to that grid.
YkGridColumn &ColumnOf(YkGrid *grid, const char *field)
{
    return grid->column(FindColumnIndex(grid, QLatin1String(field)));
}

// The gains the confirmation booked for the line's department and drug (per batch, on
// the stock it found then); empty where nothing was booked, and the line's own stock
// times its price differences stands in as an estimate.
QString BookedGains()
{
    // Shared by the upper and the lower statement, so both must name the price change rows A and
    // offer YPTJPC, YXBMBH and YPNM00 there. Each part may find at most one row per change,
    // department and drug, or the database reports an error; no row gives null, which SetGains
    // takes as not booked.
    return QStringLiteral("(select S.LSSYJE from YK_YPTJSY S where S.YPTJPC=A.YPTJPC and S.BMBH00=A.YXBMBH and "
                          "S.YPNM00=A.YPNM00) JZLSSY,(select S.GJSYJE from YK_YPTJSY S where S.YPTJPC=A.YPTJPC and "
                          "S.BMBH00=A.YXBMBH and S.YPNM00=A.YPNM00) JZGJSY ");
}

// Everything read here from B has to be listed in DrugsOfB, or in the piece the callers put before
// it. Manufacturer and supplier come from subqueries, so a drug without either keeps its line and
// shows an empty name.
QString SelectList()
{
    return QStringLiteral("select A.*,B.PYSM00,B.YPBM00,B.YPMLBZ,B.YPJCL0,(select J.SCCJZW from BM_YPSCCJ J "
                          "where J.SCCJBH=B.SCCJBH) SCCJZW ,B.CPID00,(select GHDWMC from BM_YPGHDW where "
                          "GHDWNM=B.GHDWNM) GHDWMC,") +
           BookedGains();
}

// The tail of a subquery: the callers write "(select PYSM00," in front, and this text supplies the
// other fields, closes the bracket and names the result B.
const QString DrugsOfB = QStringLiteral("YPBM00,SCCJBH,LBBH00,YPNM00,YPJCL0,CPID00,GHDWNM,YPMLBZ FROM BM_YD0000) B");
const QString Order = QStringLiteral(" ORDER BY A.QRRQ00,A.YPTJPC,A.YPNM00");

// Every price change that touched this store, or only the store's own changes of its prices.
QString StoreCondition(QVariantList &params)
{
    // Without a parameter cache the answer is "N". With "Y" a change made by another store is
    // listed as soon as it affects this one; otherwise the line must have this store both as its
    // maker and as the affected department.
    const bool affecting =
        ParamCache && ParamCache->GetCS(QStringLiteral("YK_SFXSSYYXBYKMXZTJD"), QStringLiteral("N")) == "Y";
    // Both variants contain exactly one question mark, so one value is right either way. The
    // caller has to add the returned text at this same point of its parameter order.
    params << StoreDeptId;
    return affecting ? QStringLiteral(" AND A.YXBMBH=? ") : QStringLiteral(" AND A.YKBMBH=? and A.YKBMBH=A.YXBMBH");
}

} // namespace

TfrmYK_YPTJXXCX::TfrmYK_YPTJXXCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPTJXXCX"), QStringLiteral("药品调价信息查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPTJ"));
    PrintTitle = QStringLiteral("药品调价信息");
    BookmarkFields = {QStringLiteral("YPTJPC"), QStringLiteral("YPNM00")};
    BtnSpecialPrint = InsertToolButton(QStringLiteral("BtnSpecialPrint"), QStringLiteral("特殊打印"));
    ConnectHandler(BtnSpecialPrint, this, &TfrmYK_YPTJXXCX::BtnSpecialPrintClick);
    TbtnOutput->hide();
    BtnHelp->setEnabled(false);

    AddCondition(QStringLiteral("执行日期"), new QLabel(this));
    AddPeriod(true, {1, 0, 2, 0});
    ECmb_YPLB = new TExpandComboBox(this);
    ECmb_YPLB->setObjectName(QStringLiteral("ECmb_YPLB"));
    ECmb_YPLB->setMinimumWidth(90);
    RunHandler([this] {
        ECmb_YPLB->FillWithAll(QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, AllEntry,
                               true);
        ECmb_YPLB->SetItemIndex(0);
    });
    AddCondition(QStringLiteral("类别"), ECmb_YPLB);
    Conditions->addStretch(1);

    // The drug look-up: its fourth value is the drug's internal number.
    auto *drugRow = new QHBoxLayout;
    ConditionRows->addLayout(drugRow);
    IEdtBdeYPBM = new TInputEditBDE(this);
    IEdtBdeYPBM->setObjectName(QStringLiteral("IEdtBdeYPBM"));
    IEdtBdeYPBM->setMinimumWidth(240);
    QStringList fields;
    AddLookupColumn(fields, "YPMC00", QStringLiteral("药品名称"), 160, true);
    AddLookupColumn(fields, "YPBM00", QStringLiteral("药品编码"), 70, true);
    AddLookupColumn(fields, "YPGG00", QStringLiteral("规格"), 80, true);
    // Not shown to the user, but drugKey reads it as value 3, counting from 0. A field added
    // before this one would make the search use the wrong value.
    AddLookupColumn(fields, "YPNM00", QString(), 0, false);
    IEdtBdeYPBM->setQueryOption(
        LookupOption(QStringLiteral("BM_YD0000"), fields, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    IEdtBdeYPBM->setDataBaseName(TfrmDB::HisName);
    connect(IEdtBdeYPBM, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunHandler([this] { BtnRefreshClick(); });
    });
    AddCondition(QStringLiteral("请输入药品"), IEdtBdeYPBM, 0, drugRow);
    drugRow->addStretch(1);
    // Only sites 13 and 4 look a drug up; elsewhere the panel is one row high.
    const bool drugs = IsSite(Site::S13) || IsSite(Site::S4);
    IEdtBdeYPBM->setVisible(drugs);
    // Hiding the input alone would leave its caption standing, so every widget in the row follows
    // the same switch. The stretch at the end is not a widget, hence the null test.
    for (int i = 0; i < drugRow->count(); ++i)
        if (QWidget *w = drugRow->itemAt(i)->widget())
            w->setVisible(drugs);

    // Connected after the box has been filled and set to its first entry, because this signal also
    // fires for changes made in code and would otherwise start a query while the form is still
    // being built.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    buildGrids();
}

// The order matters: columns come first, since titles, footers and visibility are then set by
// looking a column up by its field name, and the footer row has to exist before a footer is set.
void TfrmYK_YPTJXXCX::buildGrids()
{
    for (const PriceInfoColumn &c : UpperColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    // These fields do not come from the statement. They are declared here with their type, and
    // calcUpper fills them for each row from the prices, the stock and the booked gains.
    for (const char *f : {"C_GJCJ", "C_LSCJ", "C_TJSY", "C_TJSYGJ"})
        Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    Query->AddCalcField(QStringLiteral("C_SYLY"), FieldKind::String);
    Query->OnCalcFields = [this](YkQuery &, int row) { calcUpper(row); };
    for (const char *f : {"QRRQ00", "ZXRQ00", "SWRQ00"})
        Query->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEh1->setFooterRowCount(1);
    ColumnOf(DBGridEh1, "YPTJPC").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    ColumnOf(DBGridEh1, "QRRQ00").Footers[0].kind = YkGridFooter::Count;
    // Gains are amounts and can be added up in the footer. The price differences below get a
    // number format but no total, as a sum of unit prices would mean nothing.
    for (const char *f : {"C_TJSY", "C_TJSYGJ"}) {
        ColumnOf(DBGridEh1, f).Footers[0].kind = YkGridFooter::Sum;
        ColumnOf(DBGridEh1, f).DisplayFormat = QStringLiteral("0.00");
    }
    // Four decimals, to match the rounding in PriceInfoDifference; two would show a change of
    // 0.0035 as nothing.
    for (const char *f : {"C_GJCJ", "C_LSCJ"})
        ColumnOf(DBGridEh1, f).DisplayFormat = QStringLiteral("0.0000");
    // Hidden, not removed: ScreenShow still renames KL0000 and can turn PYSM00 on, and both need
    // the column to exist.
    for (const char *f : {"PYSM00", "KL0000", "ZXRQ00", "TJDWH0", "SWRQ00"})
        ColumnOf(DBGridEh1, f).Visible = false;
    DBGridEh1->columnsChanged();
    // The flag is off while BtnRefreshClick reloads the query, so row changes during loading do
    // not each start a query for the lower grid.
    connect(Query, &YkQuery::currentChanged, this, [this] {
        if (m_attached)
            RunHandler([this] { RefreshPharmacies(); });
    });

    QueryYXYF = new YkQuery(this);
    QueryYXYF->setObjectName(QStringLiteral("QueryYXYF"));
    for (const char *f : {"C_GJCJ", "C_LSCJ", "C_TJSY", "C_GJSY"})
        QueryYXYF->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryYXYF->AddCalcField(QStringLiteral("C_SYLY"), FieldKind::String);
    QueryYXYF->OnCalcFields = [this](YkQuery &, int row) { calcLower(row); };
    QueryYXYF->SetFieldGetText(QStringLiteral("QRRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryYXYF);
    DBGridEh2->setReadOnly(true);
    for (const PriceInfoColumn &c : LowerColumns)
        DBGridEh2->addColumn(QLatin1String(c.field), c.title, c.width);
    DBGridEh2->setFooterRowCount(1);
    ColumnOf(DBGridEh2, "YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    ColumnOf(DBGridEh2, "YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"C_GJSY", "C_TJSY"}) {
        ColumnOf(DBGridEh2, f).Footers[0].kind = YkGridFooter::Sum;
        ColumnOf(DBGridEh2, f).DisplayFormat = QStringLiteral("0.00");
    }
    // Hidden from view, but the field is still read from the query by SetGains for the estimate.
    ColumnOf(DBGridEh2, "SJKC00").Visible = false;
    DBGridEh2->columnsChanged();
    DBGridEh2->setMaximumHeight(180);
    if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
        page->addWidget(DBGridEh2);
}

// Sets what depends on parameters: the price headings, the pinyin column and the look-up options.
// With ParamYK_SFXSPFJ on "Y" the first heading becomes "批发价|原价", otherwise "购进价|原价". Only the
// upper grid is renamed; the lower one keeps its fixed titles.
void TfrmYK_YPTJXXCX::ScreenShow()
{
    const QString kind = ParamYK_SFXSPFJ == QLatin1String("Y") ? QStringLiteral("批发价") : QStringLiteral("购进价");
    const QList<QPair<const char *, QString>> titles = {{"YPFDJ0", QStringLiteral("|原价")},
                                                        {"XPFDJ0", QStringLiteral("|现价")},
                                                        {"C_GJCJ", QStringLiteral("|差价")},
                                                        {"KL0000", QStringLiteral("|扣率")}};
    for (const auto &[field, part] : titles)
        ColumnOf(DBGridEh1, field).Title = kind + part;
    DBGridEh1->columnsChanged();
    // Both parameters must hold these values; otherwise the column stays hidden as buildGrids left
    // it.
    if (ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2"))
        DBGridEh1->setColumnVisible(PinyinColumn, true);
    ApplyUserLookupOptions(IEdtBdeYPBM);
}

// Works on the row it is given, not on the current one, because it is called for rows the user has
// not moved to. A price going from 12.50 to 13.20 gives a difference of 0.70, which SetGains then
// turns into an amount.
void TfrmYK_YPTJXXCX::calcUpper(int row)
{
    YkQuery *q = Query;
    const double retail =
        PriceInfoDifference(q->Value(row, QStringLiteral("XLSDJ0")), q->Value(row, QStringLiteral("YLSDJ0")));
    const double purchase =
        PriceInfoDifference(q->Value(row, QStringLiteral("XPFDJ0")), q->Value(row, QStringLiteral("YPFDJ0")));
    q->SetCalcValue(row, QStringLiteral("C_LSCJ"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJCJ"), purchase);
    SetGains(q, row, retail, purchase, QStringLiteral("C_TJSYGJ"));
}

// The same calculation for the lower query; only the field that receives the purchase gain
// differs.
void TfrmYK_YPTJXXCX::calcLower(int row)
{
    YkQuery *q = QueryYXYF;
    const double retail =
        PriceInfoDifference(q->Value(row, QStringLiteral("XLSDJ0")), q->Value(row, QStringLiteral("YLSDJ0")));
    const double purchase =
        PriceInfoDifference(q->Value(row, QStringLiteral("XPFDJ0")), q->Value(row, QStringLiteral("YPFDJ0")));
    q->SetCalcValue(row, QStringLiteral("C_LSCJ"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJCJ"), purchase);
    SetGains(q, row, retail, purchase, QStringLiteral("C_GJSY"));
}

// A confirmed line shows what its confirmation booked; a line with nothing booked
// keeps the estimate from its own stock and says so.
void TfrmYK_YPTJXXCX::SetGains(YkQuery *q, int row, double retail, double purchase, const QString &purchaseField)
{
    // The retail figure alone decides whether the line counts as booked. A booked gain of 0 is not
    // null and is shown as booked, and a missing purchase figure beside it becomes 0.
    const QVariant bookedRetail = q->Value(row, QStringLiteral("JZLSSY"));
    if (!bookedRetail.isNull()) {
        q->SetCalcValue(row, QStringLiteral("C_TJSY"), bookedRetail.toDouble());
        q->SetCalcValue(row, purchaseField, q->Value(row, QStringLiteral("JZGJSY")).toDouble());
        q->SetCalcValue(row, QStringLiteral("C_SYLY"), QStringLiteral("记账"));
        return;
    }
    // The estimate is stock times price difference: 120 in stock with a retail difference of 0.35
    // gives 42, and a purchase difference of -0.10 gives -12.
    const double stock = q->Value(row, QStringLiteral("SJKC00")).toDouble();
    q->SetCalcValue(row, QStringLiteral("C_TJSY"), AmountOf(stock, retail));
    q->SetCalcValue(row, purchaseField, AmountOf(stock, purchase));
    q->SetCalcValue(row, QStringLiteral("C_SYLY"), QStringLiteral("估算"));
}

QString TfrmYK_YPTJXXCX::drugKey() const
{
    // Asking for value 3 of a shorter list gives an empty text, so nothing chosen reads as an
    // empty key and not as an error.
    return IEdtBdeYPBM->SelectedValues.value(3).trimmed();
}

bool TfrmYK_YPTJXXCX::DrugVariant() const
{
    // The typed text decides, not the chosen drug. Text without a choice therefore still leads to
    // the drug search, where drugKey is empty and a null is bound.
    return (IsSite(Site::S13) || IsSite(Site::S4)) && !IEdtBdeYPBM->text().trimmed().isEmpty();
}

// Text and values grow together, and each value must be appended in the order of its question
// mark. The list is cleared first, so nothing from an earlier call can shift the positions.
QStringList TfrmYK_YPTJXXCX::BuildStatement(QVariantList &params)
{
    params.clear();
    const bool site13 = IsSite(Site::S13);
    QStringList sql = {SelectList()};
    // The drug search leaves out class and period and lists all changes of the drug. At site 13 it
    // has no store condition either and covers every store in the view; at site 4 it stays within
    // StoreCondition.
    if (DrugVariant()) {
        sql << QStringLiteral(" from VW_YK_YPTJCX_ALLKF A,(select PYSM00,") + DrugsOfB
            << QStringLiteral("   WHERE A.YPNM00 = B.YPNM00  ");
        if (!site13)
            sql << StoreCondition(params);
        // Follows the store condition, so where there is one, its value comes first and the drug's
        // number second.
        sql << QStringLiteral(" AND B.YPNM00=?");
        // a name typed without choosing a drug finds nothing
        params << (drugKey().isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(drugKey().toLongLong()));
        sql << Order;
        return sql;
    }
    // The two views share the rest of the statement, so both must offer the fields it reads from
    // A. The brackets around the choice matter: DrugsOfB has to follow whichever view is taken.
    sql << (site13 ? QStringLiteral(" from VW_YK_YPTJCX A,(select PYSM00,")
                   : QStringLiteral(" from VW_YK_YPTJCX_ALLKF A,(select PYSM00,")) +
               DrugsOfB
        << QStringLiteral(" WHERE A.YPNM00 = B.YPNM00 ");
    if (site13) {
        // every drug store the operator may work in
        sql << QStringLiteral(" AND A.YKBMBH IN (Select BMBH00 from VW_XT_YHBMQX where XTDM00='3' ")
            << QStringLiteral(" AND BMXZ00 in ('6') and YGBH00=?)");
        params << SessionEmployeeId;
    } else {
        sql << StoreCondition(params);
    }
    const QueryPeriod p = ReadPeriod();
    // The times count only at the two ends of the period: on the first day a change before the
    // start time is left out, while on a day in between any time qualifies. The comparison is on
    // joined text, so date and time must have the same fixed width in the columns and in the bound
    // values.
    sql << QStringLiteral(" AND B.LBBH00 LIKE ?") << QStringLiteral(" AND A.QRRQ00>=?")
        << QStringLiteral(" AND A.QRRQ00<=?") << QStringLiteral(" AND A.QRRQ00||A.QRSJ00>=? AND A.QRRQ00||A.QRSJ00<=?")
        << Order;
    // Five values for the five marks above. The class is matched as a prefix, so an empty value
    // becomes "%" and lets through every drug that has a class.
    params << ECmb_YPLB->CurrentValue() + QLatin1Char('%') << p.StartDate << p.EndDate << p.T1() << p.T2();
    return sql;
}

void TfrmYK_YPTJXXCX::BtnRefreshClick()
{
    // From here the row-change handler is silent until the new result is in place; the lower grid
    // is then loaded once, by the call at the end.
    m_attached = false;
    try {
        TfrmQueryFrame::BtnRefreshClick();
    } catch (...) {
        // Turned on again after a failure too, or the lower grid would no longer follow the upper
        // one. The error is passed on to the caller.
        m_attached = true;
        throw;
    }
    m_attached = true;
    RefreshPharmacies();
}

// Reloads the lower grid for the current upper line, identified by change number and drug.
void TfrmYK_YPTJXXCX::RefreshPharmacies()
{
    // Closed before the test, so that without a current line the lower grid is empty and does not
    // keep the departments of the former one.
    QueryYXYF->Close();
    if (!Query->Active() || Query->RecNo() < 0) {
        return;
    }
    // The store itself is excluded, leaving the other departments that the change touched. The
    // three values follow the marks: change number, drug, store.
    QueryYXYF->SQL = {QStringLiteral("select A.*,B.BMMC00 AS YXYF00,") + BookedGains() +
                          QStringLiteral("from YK_YPTJMX A,BM_BMBM00 B where A.YPTJPC=?  AND A.YPNM00=?"),
                      QStringLiteral("AND A.YXBMBH=B.BMBH00 AND A.YXBMBH<>? ORDER BY YPMC00 ")};
    // The number as stored: the column keeps no blanks to pad it with.
    QueryYXYF->Params = {Query->FieldValue(QStringLiteral("YPTJPC")).toString(),
                         Query->FieldValue(QStringLiteral("YPNM00")), StoreDeptId};
    QueryYXYF->Open();
}

void TfrmYK_YPTJXXCX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryFrame::FormKeyDown(key, shift);
    // Shift+Tab leaves the grid only from its very first cell: the first row, or no row at all,
    // and the first visible column. Elsewhere it keeps its usual effect. The key is set to 0 to
    // mark it as used up.
    if (key == Qt::Key_Backtab && DBGridEh1->hasFocus() && Query->RecNo() <= 0 &&
        DBGridEh1->SelectedIndex() == DBGridEh1->visibleColumns().value(0)) {
        EndDate->setFocus();
        key = 0;
    }
}

QString TfrmYK_YPTJXXCX::conditionText() const
{
    // Follows the same test as BuildStatement, so the heading names the condition that the search
    // uses.
    return DrugVariant() ? QStringLiteral("药品:") + IEdtBdeYPBM->text()
                         : QStringLiteral("类别:") + ECmb_YPLB->currentText();
}

void TfrmYK_YPTJXXCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    const QueryPeriod p = ReadPeriod();
    // At this site both print buttons lead to the same notice.
    if (IsSite(Site::S13)) {
        BtnSpecialPrintClick();
        return;
    }
    GridPageTexts texts;
    texts.Title = HospitalFullName + QStringLiteral("药品调价信息");
    texts.HeaderLeft = QStringLiteral("调价部门:") + SessionDeptName + QStringLiteral("  日期:") +
                       shownMoment(p, true) + QStringLiteral(" 至 ") + shownMoment(p, false) + QStringLiteral("    ") +
                       conditionText();
    // The blanks after the titles are room for signatures; only the operator's name is filled in.
    if (IsSite(Site::S4))
        texts.FooterLeft = QStringLiteral("财务科长：       审核：     会计：     操作员:") + SessionEmployeeName +
                           QStringLiteral("  保管员：     ");
    else
        texts.FooterLeft = QStringLiteral("操作员:") + SessionEmployeeName + QStringLiteral("    保管员：");
    texts.FooterRight = QStringLiteral("打印日期：") + ServerDate();
    PreviewGridPrint(DBGridEh1, texts);
}

// Prints the upper grid as a notice at site 13 and as a price list elsewhere. The checks are
// repeated because this runs both from its own button and from BtnPrintClick.
void TfrmYK_YPTJXXCX::BtnSpecialPrintClick()
{
    if (ResultEmpty())
        return;
    const QueryPeriod p = ReadPeriod();
    if (IsSite(Site::S13)) {
        // The notice gives the dates as stored, without times and without the class or drug
        // condition that the list below prints.
        PrintGrid(DBGridEh1, QStringLiteral("药品上市、调价、停货通知单"),
                  QStringLiteral(" 调价部门:") + SessionDeptName + QString(17, QLatin1Char(' ')) +
                      QStringLiteral("  日期:") + p.StartDate + QStringLiteral(" 至 ") + p.EndDate,
                  QStringLiteral("填表人:") + SessionEmployeeName +
                      QStringLiteral("                    药房签名：　　   ") +
                      QStringLiteral("计价签名：　　　　　　　　　　　"),
                  QString(), QString(), QString());
        return;
    }
    const QString condition = QStringLiteral("调价部门:") + SessionDeptName + QStringLiteral("            日期:") +
                              shownMoment(p, true) + QStringLiteral(" 至 ") + shownMoment(p, false) +
                              QStringLiteral("      ") + conditionText();
    // Site 4 gets its own row of signature titles; other sites get the operator and the keeper.
    // Both end with the server's date, not that of the workstation.
    const QString footer =
        IsSite(Site::S4)
            ? QStringLiteral("财务科：         药剂科：         药库（药房）经办：          会计：          制表人:") +
                  SessionEmployeeName + QString(8, QLatin1Char(' ')) + QStringLiteral("              制表日期：") +
                  ServerDate()
            : QStringLiteral("操作员:") + SessionEmployeeName + QStringLiteral("                          保管员：") +
                  QStringLiteral("                    打印日期：") + ServerDate();
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品调价信息表"), condition, footer, QString(), QString(),
              QString());
}
