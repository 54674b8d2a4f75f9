#include "purchase/planlookups.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/gridroutines.h"
#include "foundation/lookupsql.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

void ConfigurePlanSupplierLookup(TInputEditBDE *edit)
{
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 220, true);
    AddLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 50, false);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    edit->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    edit->setDataBaseName(TfrmDB::HisName);
}

void ConfigurePlanLineLookups(TInputEditBDE *drug, TInputEditBDE *maker, TInputEditBDE *supplier)
{
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    for (const char *hidden : {"YPNM00", "KCDW00", "K2J000", "Z2J000", "M2J000", "LSJ000", "KCSX00", "KCXX00"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    AddLookupColumn(f, "KCSL00", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "GJJ000", QStringLiteral("GJJ000"), 40, false);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    for (const char *hidden :
         {"ZBXH00", "SCCJZW", "GHDWNM", "GHDWMC", "SCCJBH", "YPTYM0", "ZBQMC0", "SFZBYP", "MRCGSL", "YPMLBZ"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    drug->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    drug->setDispWinWidth(450);
    f.clear();
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    maker->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));
    f.clear();
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "GHDWMC", QStringLiteral("名称"), 200, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    AddLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 40, false);
    supplier->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
}

std::optional<double> PlanNumber(const QVariant &v)
{
    const QString text = v.toString().trimmed();
    double d = 0;
    if (text.isEmpty() || !ParseDecimal(text, d))
        return std::nullopt;
    return d;
}

void BuildPlanLinesGrid(YkQuery *query, YkGrid *g, const QList<PlanLineColumn> &columns)
{
    query->AddCalcField(QStringLiteral("C_GJJE"), FieldKind::Float);
    query->OnCalcFields = [](YkQuery &q, int row) {
        const auto quantity = PlanNumber(q.Value(row, QStringLiteral("JHCGSL")));
        const auto price = PlanNumber(q.Value(row, QStringLiteral("GJDJ00")));
        if (quantity && price)
            q.SetCalcValue(row, QStringLiteral("C_GJJE"), RoundMoney(*quantity * *price));
    };
    g->setDataSet(query);
    for (const PlanLineColumn &c : columns) {
        const int i = g->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = c.readOnly;
        g->column(i).Visible = c.visible;
    }
    g->column(GridColumnIndex(g, QStringLiteral("C_GJJE"))).DisplayFormat = QStringLiteral("0.00");
    g->setFooterRowCount(1);
    g->column(GridColumnIndex(g, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->column(GridColumnIndex(g, QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    g->column(GridColumnIndex(g, QStringLiteral("C_GJJE"))).Footers[0].kind = YkGridFooter::Sum;
    g->columnsChanged();
}
