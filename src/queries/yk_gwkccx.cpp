/*
 * Lists the login store's drugs with the balances they had at a chosen date and time. The
 * constructor lays out the class lists, the two pickers and the grid, and ScreenShow sets the
 * pickers to the current moment. BuildStatement turns lists and pickers into one select with
 * positional parameters, whose field names must agree with those the grid columns are built from.
 * Print and export work on the rows already read and do nothing when there are none.
 */
#include "queries/yk_gwkccx.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/ledgerfigures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QTimeEdit>
#include <QToolButton>

namespace {

struct PastStockColumn {
    const char *field;
    QString title;
    int width;
};

// The order here is the order of the grid columns. Each field must be in the select list of
// BuildStatement under the same name, and the constructor finds columns by it when it sets footers
// and number formats.
const PastStockColumn PastStockColumns[] = {
    {"YPBM00", QStringLiteral("药品编码"), 70},  {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("药品规格"), 90},  {"JZDW00", QStringLiteral("单位"), 40},
    {"JCSL00", QStringLiteral("结存数量"), 70},  {"JCDJ00", QStringLiteral("结存单价"), 70},
    {"JCJE00", QStringLiteral("结存金额"), 85},  {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"WBSM00", QStringLiteral("五笔首码"), 70},  {"jcgjdj", QStringLiteral("购进单价"), 70},
    {"jcgjje", QStringLiteral("购进金额"), 85},  {"SCCJZW", QStringLiteral("生产厂家"), 140},
    {"GHDWMC", QStringLiteral("供货单位"), 140},
};

// The class the login department's name points at, in a list with "<全部>" last.
int PresetClassIndex(const QString &deptName)
{
    // The tests run from the most telling character to the least, and the first hit wins. A name
    // with "中成药" must meet "成" (1) before "中" (2), and one with "中西药" gives 0 because "西" is
    // tested first. The results are positions in the list ordered by LBBH00, not class codes.
    if (deptName.contains(QStringLiteral("西")))
        return 0;
    if (deptName.contains(QStringLiteral("成")))
        return 1;
    if (deptName.contains(QStringLiteral("草")) || deptName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

} // namespace

TfrmYK_GWKCCX::TfrmYK_GWKCCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_GWKCCX"), QStringLiteral("过往库存查询"), parent)
{
    Query->setObjectName(QStringLiteral("Query1"));
    // No column shows YPNM00, so it has to stay in the select list for this field to be found.
    BookmarkFields = {QStringLiteral("YPNM00")};
    TbtnOutput->setText(QStringLiteral("导出(&T)"));
    addClassLists();
    Date = NewDateEdit(this, QStringLiteral("Date"));
    Date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    AddCondition(QStringLiteral("库存日期"), Date, 2);
    Time = new QTimeEdit(this);
    Time->setObjectName(QStringLiteral("Time"));
    Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AddCondition(QStringLiteral("库存时间"), Time, 3);
    Conditions->addStretch(1);

    for (const PastStockColumn &c : PastStockColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    DBGridEh1->setFooterRowCount(1);
    // Looks a column up by field name, so the settings below do not depend on column positions.
    // The names passed must occur in PastStockColumns.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计："), {}, {}, {}};
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"JCJE00", "jcgjje"}) {
        col(f).Footers[0].kind = YkGridFooter::Sum;
        col(f).DisplayFormat = QStringLiteral("0.00");
    }
    for (const char *f : {"JCDJ00", "jcgjdj"})
        col(f).DisplayFormat = QStringLiteral("0.0000");
    DBGridEh1->columnsChanged();
}

// The class list with "<全部>" last, chosen by the department's name; a class change
// refills the pharmacology and dosage-form lists and waits for "刷新(&R)".
void TfrmYK_GWKCCX::addClassLists()
{
    auto list = [this](const char *name) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(90);
        return c;
    };
    ECmb_YPLB = list("ECmb_YPLB");
    ECmb_YPYL = list("ECmb_YPYL");
    ECmb_YPJX = list("ECmb_YPJX");
    AddCondition(QStringLiteral("类别"), ECmb_YPLB, 1);
    AddCondition(QStringLiteral("药理"), ECmb_YPYL);
    AddCondition(QStringLiteral("剂型"), ECmb_YPJX);
    ECmb_YPLB->FillWithAll(QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, AllEntry, false);
    const int preset = PresetClassIndex(SessionDeptName);
    // A list too short to hold the preset position falls back to its first entry.
    ECmb_YPLB->SetItemIndex(preset < ECmb_YPLB->count() ? preset : 0);
    // The change signal is connected only on the next line, so the choice just made did not fill
    // the two dependent lists; this call does it for the opening state.
    FillClassLists(ECmb_YPLB->CurrentValue());
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] { FillClassLists(ECmb_YPLB->CurrentValue()); });
}

void TfrmYK_GWKCCX::ScreenShow()
{
    // One clock reading serves both pickers. Two readings around midnight could pair the old date
    // with the new time.
    const QDateTime now = WorkstationNow();
    Date->setDate(now.date());
    Time->setTime(now.time());
}

QString TfrmYK_GWKCCX::MomentDate() const
{
    return Date->date().toString(QStringLiteral("yyyyMMdd"));
}

QString TfrmYK_GWKCCX::MomentTime() const
{
    // Zero-padded 24-hour text sorts in time order, so "09:05:00" comes before "14:30:00" in the
    // text comparison of BuildStatement.
    return Time->time().toString(QStringLiteral("HH:mm:ss"));
}

// Per drug the ledger row with the greatest serial among the store's rows up to the
// moment; its balance columns are the drug's stock then.
QStringList TfrmYK_GWKCCX::BuildStatement(QVariantList &params)
{
    const QString d = MomentDate();
    // Maker and supplier names come from subselects rather than joins, so a drug without a
    // matching maker or supplier stays in the list with that name empty.
    QStringList lines{
        QStringLiteral("select b.YPBM00,a.YPNM00,a.YPMC00,a.YPGG00,a.JZDW00,a.JCSL00,a.JCDJ00,a.JCJE00,b.PYSM00,"
                       "b.WBSM00,a.jcgjdj,a.jcgjje, "),
        QStringLiteral("(select SCCJZW from BM_YPSCCJ where b.SCCJBH=SCCJBH) SCCJZW,"),
        QStringLiteral("(select GHDWMC from VW_YK_GHDW00 where GHDWNM=b.GHDWNM) GHDWMC "),
        QStringLiteral(" from YK_YPMXZ0 a join BM_YD0000 b on a.YPNM00=b.YPNM00"), QStringLiteral(" where a.YKBMBH=?")};
    // The values are bound by position and must be added in the order of the question marks: the
    // store, then what the three class conditions append, then the date, the moment and the store
    // again for the subselect.
    params << SessionDeptId;
    lines << PrefixCondition(QStringLiteral("b.LBBH00"), ECmb_YPLB->CurrentValue(), params)
          << PrefixCondition(QStringLiteral("b.YLBH00"), ECmb_YPYL->CurrentValue(), params)
          << PrefixCondition(QStringLiteral("b.JXBH00"), ECmb_YPJX->CurrentValue(), params)
          << QStringLiteral(" and a.MXZLSH in (select max(MXZLSH) ")
          << QStringLiteral(" from YK_YPMXZ0 where JZRQ00<=? and JZRQ00||JZSJ00 <= ?")
          << QStringLiteral(" and SFSH00<>'J' and YKBMBH=? group by YPNM00)") << QStringLiteral(" order by b.YPBM00");
    // With 5 March 2024 14:30:00 the values are "20240305" and "2024030514:30:00". A row posted
    // that day at 15:00:00 passes the plain date test but fails the joined one, which sets the
    // exact limit.
    params << d << d + MomentTime() << SessionDeptId;
    return lines;
}

void TfrmYK_GWKCCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    PreviewGridPrint(DBGridEh1, {HospitalFullName + QStringLiteral("药品库存信息"),
                                 QStringLiteral("库存日期:") + Date->date().toString(QStringLiteral("yyyy.MM.dd")),
                                 QStringLiteral("第: &[Page] 页"), QStringLiteral("操作员:") + SessionEmployeeName,
                                 QStringLiteral("打印日期：") + ServerDate()});
}

void TfrmYK_GWKCCX::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    // The heading names the classes by the text shown in the lists, while the select uses their
    // codes from CurrentValue.
    PrintGrid(DBGridEh1,
              HospitalFullName + YMDToDisplay(MomentDate()) + QLatin1Char(' ') + MomentTime() +
                  QStringLiteral("药品过往库存信息"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("   类别:") + ECmb_YPLB->currentText() +
                  QStringLiteral("   药理:") + ECmb_YPYL->currentText() + QStringLiteral("   剂型:") +
                  ECmb_YPJX->currentText() + QString(15, QLatin1Char(' ')),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + ServerDate(),
              QString(), QString(), QString());
}
