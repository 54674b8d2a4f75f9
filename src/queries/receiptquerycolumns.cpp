/*
 * Supplies the column layouts of the receipt queries and the counts taken from their results. One
 * table holds the full layout; the research layout is derived from a copy of it by field name, so
 * a change to the table reaches both. The counting functions work on a query that already holds
 * its rows and read it row by row.
 */
#include "queries/receiptquerycolumns.h"

#include "foundation/ykquery.h"

#include <QSet>

namespace {

// The order here is the column order, and the numbers at the right are positions in the full
// layout only. Renumber them when a row is added or moved. A field name need not be unique: PFDJ00
// stands at 19 and again at 46, so a search by name alone does not settle which column is meant.
const GridColumnDef ReceiptQueryTable[] = {
    {"SFSH00", "是否审核", 50},        // 0
    {"RKZT00", "入库状态", 60},        // 1
    {"RKLXMC", "入库类型", 70},        // 2
    {"QRRQ00", "确认日期", 80},        // 3
    {"SHRQ00", "审核日期", 80},        // 4
    {"PYSM00", "拼音首码", 70},        // 5
    {"RKDH00", "入库单号", 100},       // 6
    {"GJZJE0", "购进总金额", 90},      // 7
    {"LSZJE0", "零售总金额", 90},      // 8
    {"FPH000", "发票号", 80},          // 9
    {"FPRQ00", "发票日期", 80},        // 10
    {"YPBM00", "药品编码", 70},        // 11
    {"YPMC00", "药品名称", 140},       // 12
    {"YPGG00", "规格", 80},            // 13
    {"RKDW00", "单位", 40},            // 14
    {"RKSL00", "数量", 60},            // 15
    {"KL0000", "扣率", 50},            // 16
    {"FPGJDJ", "购进价|单价", 70},     // 17
    {"GJJE00", "购进价|金额", 80},     // 18
    {"PFDJ00", "批发价|单价", 70},     // 19
    {"C_PFJE", "批发价|金额", 80},     // 20
    {"LSDJ00", "零售价|单价", 70},     // 21
    {"C_LSJE", "零售价|金额", 80},     // 22
    {"C_JXCJ", "进销差价", 80},        // 23
    {"PCKCSL", "批次库存", 70},        // 24
    {"SCPH00", "生产批号", 80},        // 25
    {"SCRQ00", "生产日期", 80},        // 26
    {"YPSXRQ", "有效期", 80},          // 27
    {"JHRQ01", "进货日期", 80},        // 28
    {"SCCJZW", "生产厂家", 120},       // 29
    {"CDMC00", "产地", 70},            // 30
    {"GHDWMC", "供货单位", 140},       // 31
    {"FKFSMC", "付款方式", 70},        // 32
    {"BZ0000", "备注", 100},           // 33
    {"SRRXM0", "录入", 60},            // 34
    {"QRRXM0", "确认", 60},            // 35
    {"SHRXM0", "审核", 60},            // 36
    {"JHRQ00", "入库日期", 80},        // 37
    {"CFWZMC", "存放位置", 80},        // 38
    {"CGYXM0", "采购员", 60},          // 39
    {"YPNM00", "药品内码", 60},        // 40
    {"JHSJ00", "进货时间", 70},        // 41
    {"GJDJ00", "购进价", 70},          // 42
    {"YKBMBH", "部门编号", 60},        // 43
    {"QRSJ00", "确认时间", 70},        // 44
    {"RKLXBH", "入库类型编号", 60},    // 45
    {"PFDJ00", "批发价", 70},          // 46
    {"ZBXH00", "中标序号", 80},        // 47
    {"GJJ000", "中标价", 70},          // 48
    {"SFGMP0", "是否GMP", 50},         // 49
    {"YPTYM0", "通用名", 120},         // 50
    {"ZKJE00", "折扣金额", 70},        // 51
    {"JXMC00", "剂型", 60},            // 52
    {"YLMC00", "药理", 80},            // 53
    {"ZLQK00", "质量情况", 70},        // 54
    {"YSJL00", "验收结论", 70},        // 55
    {"YPZCZ0", "进口药品注册证", 100}, // 56
    {"PZWH00", "批准文号", 100},       // 57
    {"YPXZ01", "药物性质", 80},        // 58
    {"RKCXDH", "冲销单号", 100},       // 59
    {"YPMLBZ", "药品目录备注", 100},   // 60
    {"FPDM00", "发票代码", 80},        // 61
    {"FPZLMC", "发票种类", 80},        // 62
    {"SWDJH0", "税务登记号", 100},     // 63
};

} // namespace

QList<GridColumnDef> ReceiptQueryColumns()
{
    return GridColumnList(ReceiptQueryTable);
}

// Works on its own copy, so the full layout stays as it is. Seven columns go and four come in,
// which turns 64 into 61. RKSL00 then occurs twice, once behind the medication number and once at
// its usual place among the drug's details.
QList<GridColumnDef> ResearchReceiptQueryColumns()
{
    QList<GridColumnDef> c = ReceiptQueryColumns();
    // No batch stock, origin, drug nature, reversal or tax invoice details.
    DropGridColumns(c, {"PCKCSL", "CDMC00", "YPXZ01", "RKCXDH", "FPDM00", "FPZLMC", "SWDJH0"});
    // The medication number and quantity follow the receipt number (7 and 8); the project
    // and the observed disease follow the approval number (58 and 59).
    InsertGridColumns(c, "RKDH00", {{"YYBH00", "用药编号", 80}, {"RKSL00", "数量", 60}});
    // PZWH00 stands at 57 in the table; two dropped columns before it and two inserted ones cancel
    // out, so it is at 57 again and the new pair lands on 58 and 59.
    InsertGridColumns(c, "PZWH00", {{"XMMC00", "项目名称", 140}, {"GCBZMC", "观察病种", 100}});
    return c;
}

// Values are compared by their text, and nulls are left out: 12, 12, null and 7 count as 2. A
// result without rows gives 0.
int CountDistinct(YkQuery *query, const QString &field)
{
    QSet<QString> values;
    for (int row = 0; row < query->RecordCount(); ++row) {
        const QVariant value = query->Value(row, field);
        if (!value.isNull())
            values.insert(value.toString());
    }
    return int(values.size());
}

// A drug received on several lines counts once, by its YPNM00. Afterwards the query is moved to
// its last row, record 4 of five rows, so a caller that needs the current row must note it first.
// An empty result is not moved, as the position would be -1.
int CountListedDrugs(YkQuery *query)
{
    const int drugs = CountDistinct(query, QStringLiteral("YPNM00"));
    if (query->RecordCount() > 0)
        query->SetRecNo(query->RecordCount() - 1);
    return drugs;
}
