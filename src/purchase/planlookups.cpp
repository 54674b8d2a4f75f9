#include "purchase/planlookups.h"

#include "foundation/db.h"

namespace {

void addLookupColumn(QStringList &list, const char *name, const QString &title, int width, bool shown)
{
    list << QLatin1String(name) << title << QString::number(width)
         << (shown ? QStringLiteral("是") : QStringLiteral("否"));
}

TQueryOption lookupOption(const QString &table, const QStringList &fields, const QString &bm, const QString &mc)
{
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.InputFieldBM = bm;
    o.InputFieldMC = mc;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

} // namespace

void ConfigurePlanSupplierLookup(TInputEditBDE *edit)
{
    QStringList f;
    addLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 220, true);
    addLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 50, false);
    addLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    addLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    addLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    edit->setQueryOption(
        lookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    edit->setDataBaseName(TfrmDB::HisName);
}

void ConfigurePlanLineLookups(TInputEditBDE *drug, TInputEditBDE *maker, TInputEditBDE *supplier)
{
    QStringList f;
    addLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    addLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    addLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    addLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    addLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    for (const char *hidden : {"YPNM00", "KCDW00", "K2J000", "Z2J000", "M2J000", "LSJ000", "KCSX00", "KCXX00"})
        addLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    addLookupColumn(f, "KCSL00", QStringLiteral("库存"), 60, true);
    addLookupColumn(f, "GJJ000", QStringLiteral("GJJ000"), 40, false);
    addLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    for (const char *hidden :
         {"ZBXH00", "SCCJZW", "GHDWNM", "GHDWMC", "SCCJBH", "YPTYM0", "ZBQMC0", "SFZBYP", "MRCGSL", "YPMLBZ"})
        addLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    drug->setQueryOption(
        lookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    drug->setDispWinWidth(450);
    f.clear();
    addLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    addLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    addLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    addLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    maker->setQueryOption(
        lookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));
    f.clear();
    addLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    addLookupColumn(f, "GHDWMC", QStringLiteral("名称"), 200, true);
    addLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    addLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    addLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 40, false);
    supplier->setQueryOption(
        lookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
}
