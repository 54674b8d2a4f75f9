#include "queries/yk_ypxsbb.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/firstdrugs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSqlQuery>
#include <QToolButton>

namespace {

struct SalesColumn {
    const char *field;
    const char *title;
    int width;
};

const SalesColumn SalesColumns[] = {
    {"LBMC00", "类别名称", 70},    {"JXMC00", "剂型", 70},        {"YLMC00", "药理", 90},
    {"YYQC00", "医院名称", 120},   {"YFMC00", "药房名称", 90},    {"YPBM00", "药品编码", 80},
    {"YPMC00", "药品商品名", 140}, {"YPTYM0", "药品通用名", 120}, {"YPGG00", "规格", 90},
    {"SCCJZW", "生产厂家", 140},   {"GHDWMC", "供货单位", 140},   {"YPMLBZ", "药品目录备注", 100},
    {"FCSL00", "出库数量", 80},    {"KCDW00", "库存单位", 60},    {"FCDJ00", "零售价", 80},
    {"LSJE00", "零售金额", 90},    {"GJJ000", "购进价", 80},      {"GJJE00", "购进金额", 90},
};

// The issue types the report never counts, whatever the type list offers (the
// database's sums, YK_YPXSBB_SALES, leave them out as well).
const QString SalesExcludedTypes = QStringLiteral(" not in ('04','06','07') ");

QListWidget *SalesCheckList(QWidget *owner, const char *name, const QString &sql)
{
    auto *list = new QListWidget(owner);
    list->setObjectName(QLatin1String(name));
    list->setMaximumHeight(90);
    list->setMinimumWidth(130);
    QSqlQuery q = His().exec(sql);
    while (q.next()) {
        auto *item = new QListWidgetItem(q.value(1).toString().trimmed(), list);
        item->setData(Qt::UserRole, q.value(0).toString().trimmed());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // only the first entry starts checked
        item->setCheckState(list->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

// The codes and captions of the checked entries, in the list's order.
void SalesChecked(const QListWidget *list, QStringList &codes, QStringList &captions)
{
    codes.clear();
    captions.clear();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) {
            codes << list->item(i)->data(Qt::UserRole).toString();
            captions << list->item(i)->text();
        }
}

QString SalesPlaceholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QVariantList SalesValues(const QStringList &codes)
{
    QVariantList values;
    for (const QString &c : codes)
        values << c;
    return values;
}

TInputEditBDE *SalesClassLookup(QWidget *owner, const char *name, const QString &table, const char *code,
                                const char *caption, const QString &title)
{
    QStringList f;
    AddLookupColumn(f, code, QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, caption, title, 120, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    auto *edit = new TInputEditBDE(owner);
    edit->setObjectName(QLatin1String(name));
    TQueryOption option = LookupOption(table, f, QLatin1String(code), QLatin1String(caption));
    option.RecordNumber = 50;
    edit->setQueryOption(option);
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    return edit;
}

// Item 0 of the chosen row while the edit holds text.
QString SalesLookupCode(const TInputEditBDE *edit)
{
    if (edit->text().trimmed().isEmpty() || edit->SelectedValues.isEmpty())
        return QString();
    return edit->SelectedValues.at(0).trimmed();
}

// Leaving the edit shows the chosen row's name, or nothing when no row was chosen.
void SalesLookupExit(TInputEditBDE *edit)
{
    if (edit->text().trimmed().isEmpty())
        edit->SelectedValues.clear();
    edit->setText(edit->SelectedValues.value(1).trimmed());
}

} // namespace

TfrmYK_YPXSBB::TfrmYK_YPXSBB(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPXSBB"), QStringLiteral("全院药品销售报表"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPXSBB"));
    // The rows come as the database sums them (see BuildStatement); later steps take
    // what has arrived and leave the screen free while the month is summed.
    Query->StreamRows = true;
    LoadsLayout = false;
    SavesLayout = false;
    SortsByTitles = false;
    BookmarkFields = {QStringLiteral("YPBM00"), QStringLiteral("YFMC00"), QStringLiteral("FCDJ00")};
    BtnTJ = InsertToolButton(QStringLiteral("BtnTJ"), QStringLiteral("统计(&R)"), TBtnLocate);
    connect(BtnTJ, &QToolButton::clicked, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    BtnRefresh->hide();
    BtnSelect->hide();
    BtnPrint->hide();
    BtnHelp->hide();
    TbtnOutput->setText(QStringLiteral("导出(&O)"));

    chklist_YY =
        SalesCheckList(this, "chklist_YY", QStringLiteral("select YYID00,YYQC00 from xt_yyxx00 order by YYID00"));
    AddCondition(QStringLiteral("医院名称"), chklist_YY);
    AddPeriod(false);
    StartDate->setObjectName(QStringLiteral("dtp_KSRQ"));
    EndDate->setObjectName(QStringLiteral("dtp_JSRQ"));
    CheckListCKLX = SalesCheckList(this, "CheckListCKLX",
                                   QStringLiteral("select cklxbh,cklxmc from bm_yfcklx where cklxbh") +
                                       SalesExcludedTypes + QStringLiteral("order by cklxbh"));
    AddCondition(QStringLiteral("出库类型"), CheckListCKLX);
    CheckListLB =
        SalesCheckList(this, "CheckListLB", QStringLiteral("select lbbh00,lbmc00 from bm_yplb00 order by lbbh00"));
    AddCondition(QStringLiteral("药品类别"), CheckListLB);
    auto *second = new QHBoxLayout;
    ConditionRows->addLayout(second);
    edtJX = SalesClassLookup(this, "edtJX", QStringLiteral("bm_ypjx00"), "JXBH00", "JXMC00", QStringLiteral("剂型"));
    AddCondition(QStringLiteral("剂型"), edtJX, 0, second);
    edtYL = SalesClassLookup(this, "edtYL", QStringLiteral("bm_ypyl00"), "YLBH00", "YLMC00", QStringLiteral("药理"));
    AddCondition(QStringLiteral("药理"), edtYL, 0, second);
    chkQB = new QCheckBox(QStringLiteral("是否显示全部编码"), this);
    chkQB->setObjectName(QStringLiteral("chkQB"));
    second->addWidget(chkQB);
    second->addStretch(1);
    Conditions->addStretch(1);
    RebuildClassFilter();
    connect(CheckListLB, &QListWidget::itemChanged, this, [this] { RebuildClassFilter(); });
    connect(edtJX, &TInputEditBDE::Exit, this, [this] { SalesLookupExit(edtJX); });
    connect(edtYL, &TInputEditBDE::Exit, this, [this] { SalesLookupExit(edtYL); });
    connect(edtJX, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key))
            edtYL->setFocus();
    });
    connect(edtYL, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key))
            DBGridEh1->setFocus();
    });

    for (const SalesColumn &c : SalesColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooterRowCount(1);
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("LBMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    col("YYQC00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"LSJE00", "GJJE00"}) {
        col(f).Footers[0].kind = YkGridFooter::Sum;
        col(f).DisplayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPXSBB::RebuildClassFilter()
{
    QStringList codes, captions;
    SalesChecked(CheckListLB, codes, captions);
    for (TInputEditBDE *edit : {edtJX, edtYL}) {
        TQueryOption &option = edit->QueryOption();
        option.FilterStr =
            codes.isEmpty() ? QString() : QStringLiteral("LBBH00 in (%1)").arg(SalesPlaceholders(codes.size()));
        option.FilterParams = SalesValues(codes);
    }
}

QStringList TfrmYK_YPXSBB::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    m_start = p.StartDate;
    m_end = p.EndDate;
    const QString dosage = SalesLookupCode(edtJX);
    const QString pharmacology = SalesLookupCode(edtYL);
    QStringList branches, types, classes, names;
    SalesChecked(chklist_YY, branches, names);
    if (branches.isEmpty()) {
        ShowWarning(QStringLiteral("请选择医院!"));
        return {};
    }
    SalesChecked(CheckListCKLX, types, names);
    if (types.isEmpty()) {
        ShowWarning(QStringLiteral("请选择出库类型!"));
        return {};
    }
    SalesChecked(CheckListLB, classes, names);
    if (classes.isEmpty()) {
        ShowWarning(QStringLiteral("请选择药品类别!"));
        return {};
    }
    params.clear();
    const bool all = chkQB->isChecked();
    // The sales of the period summed in the database, for the drugs given (an array,
    // or NULL for every drug), with their values.
    auto sums = [&](const QString &drugs) {
        params << pharmacology + QLatin1Char('%') << dosage + QLatin1Char('%') << SalesValues(types)
               << SalesValues(branches) << SalesValues(classes) << m_start << m_end;
        return QStringLiteral("select * from YK_YPXSBB_SALES(?, ?, array[%1]::varchar[], array[%2]::varchar[],"
                              " array[%3]::varchar[], ?, ?, %4)")
            .arg(SalesPlaceholders(types.size()), SalesPlaceholders(branches.size()), SalesPlaceholders(classes.size()),
                 drugs);
    };
    // The report over the sums of `source`, for the drugs the condition keeps (empty or
    // starting with " AND", on the catalogue row b).
    // The sales are summed per pharmacy, drug, line unit and price on the ledger's own
    // columns first (the quantities from the line's unit to the stock unit, each line
    // rounded; in the database, where the month's aggregate may run in parallel), then
    // per stock-unit price with the names: a drug sold at two prices gives two rows.
    auto report = [&](const QString &source, const QString &drugCondition) {
        QStringList lines = {
            QStringLiteral("select g.*,case g.lbbh00 when '0' then '西药' when '1' then '成药' when '2' then '中药'"
                           " else '其他' end lbmc00,"),
            QStringLiteral(" cj.SCCJZW, dw.GHDWMC, jx.JXMC00, yl.YLMC00 "),
            QStringLiteral("  from ( "),
            QStringLiteral(" select b.lbbh00,b.jxbh00,b.ylbh00,d.yyqc00,c.bmmc00 yfmc00,b.ypnm00,b.ypbm00,b.ypmc00,"
                           "b.yptym0,"),
            QStringLiteral(" b.ypgg00,b.sccjbh,b.ghdwnm,b.ypmlbz,b.kcdw00,round(s.fcdj00/s.zhl000*b.k2j000,4) fcdj00,"
                           "round(s.gjdj00/s.zhl000*b.k2j000,4) gjj000,"),
            QStringLiteral(" sum(s.fcsl00) fcsl00,sum(s.lsje00) lsje00,sum(s.gjje00) gjje00 "),
            QStringLiteral(" from %1 s,bm_yd0000 b,bm_bmbm00 c,xt_yyxx00 d ").arg(source),
            QStringLiteral(" where s.ypnm00=b.ypnm00 and s.yfbmbh=c.bmbh00 and c.yyid00=d.yyid00 ") + drugCondition,
            // the drug's other columns follow from its key
            QStringLiteral(" group by d.yyqc00,c.bmmc00,b.ypnm00,15,16 "),
        };
        if (all) {
            // Every drug of the classes that is not stopped and had no such sale, at the
            // catalogue's prices with nothing sold.
            lines << QStringLiteral(" union all ")
                  << QStringLiteral(" select b.lbbh00,b.jxbh00,b.ylbh00,' ',' ',b.ypnm00,b.ypbm00,b.ypmc00,b.yptym0,")
                  << QStringLiteral(" b.ypgg00,b.sccjbh,b.ghdwnm,b.ypmlbz,b.kcdw00,b.lsj000,b.gjj000,0,0,0 ")
                  << QStringLiteral(" from bm_yd0000 b where b.tzrq00 is null and b.lbbh00 in (%1) ")
                             .arg(SalesPlaceholders(classes.size())) +
                         drugCondition
                  << QStringLiteral(" and not exists (select 1 from %1 s where s.ypnm00=b.ypnm00) ").arg(source);
            params << SalesValues(classes);
        }
        // The names are joined once for the whole result (each key names one row at most).
        lines << QStringLiteral(" ) g ") << QStringLiteral(" left join BM_YPSCCJ cj on cj.SCCJBH=g.SCCJBH ")
              << QStringLiteral(" left join BM_YPGHDW dw on dw.GHDWNM=g.GHDWNM ")
              << QStringLiteral(" left join BM_YPJX00 jx on jx.LBBH00=g.LBBH00 and jx.JXBH00=g.JXBH00 ")
              << QStringLiteral(" left join BM_YPYL00 yl on yl.LBBH00=g.LBBH00 and yl.YLBH00=g.YLBH00 ")
              << QStringLiteral(" order by g.ypbm00");
        return lines;
    };
    const int firstDrugs = FirstDrugsCount(Query->FirstPageRows);
    if (firstDrugs == 0) {
        QStringList lines = {QStringLiteral("with s as materialized (") + sums(QStringLiteral("NULL")) +
                             QStringLiteral(") ")};
        lines << report(QStringLiteral("s"), QString());
        return lines;
    }
    // The first drugs in code order are summed apart, so that the first page shows while
    // the database still sums the month. They are those the report can list: sold in the
    // period, or with every code any drug of the classes that is not stopped.
    QString listed =
        QStringLiteral(" AND d.TZRQ00 IS NULL AND d.LBBH00 IN (%1)").arg(SalesPlaceholders(classes.size()));
    params << SalesValues(classes);
    if (!all) {
        listed += QStringLiteral(" AND d.YLBH00 LIKE ? AND d.JXBH00 LIKE ? AND EXISTS (SELECT 1 FROM YF_YPMXZ0 a"
                                 " WHERE a.YPNM00 = d.YPNM00 AND a.JZXZ00 = 'C' AND a.JZRQ00 >= ? AND a.JZRQ00 <= ?)");
        params << pharmacology + QLatin1Char('%') << dosage + QLatin1Char('%') << m_start << m_end;
    }
    QStringList lines = {QStringLiteral("with ") + FirstDrugsTable(listed, firstDrugs) + QStringLiteral(", ")};
    lines << QStringLiteral("hs as materialized (") + sums(QStringLiteral("array(select ypnm00 from head)")) +
                 QStringLiteral("), ");
    // The rest is summed only when the first drugs are as many as asked for (else they are all).
    lines << QStringLiteral("s as materialized (") + sums(QStringLiteral("NULL")) +
                 QStringLiteral(" where (select count(*) from head) = %1) ").arg(firstDrugs);
    lines << QStringLiteral("select * from (");
    lines << report(QStringLiteral("hs"), InFirstDrugs(QStringLiteral("b.ypnm00")));
    lines << QStringLiteral(") h union all select * from (");
    lines << report(QStringLiteral("s"), AfterFirstDrugs(QStringLiteral("b"), firstDrugs));
    lines << QStringLiteral(") t");
    return lines;
}

void TfrmYK_YPXSBB::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    QStringList codes, branches, types, classes;
    SalesChecked(chklist_YY, codes, branches);
    SalesChecked(CheckListCKLX, codes, types);
    SalesChecked(CheckListLB, codes, classes);
    const QString condition =
        QStringLiteral("医院名称:") + branches.join(QLatin1Char(',')) + QStringLiteral("      统计日期:") + m_start +
        QStringLiteral("--") + m_end + QStringLiteral("      出库类型:") + types.join(QLatin1Char(',')) +
        QStringLiteral("      药品类别:") + classes.join(QLatin1Char(',')) + QStringLiteral("   ") + edtJX->text() +
        QStringLiteral("   ") + edtYL->text() + QStringLiteral("    点评人:  ") + QStringLiteral("    填表日期: ");
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("全院药品销售报表"), condition,
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, u' ') +
                  QStringLiteral("          打印日期:") + ServerDate(),
              QString(), QString(), QString());
}
