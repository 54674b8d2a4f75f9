// The requisition (申领单) as the outgoing entry base shows it.
#include "requisition/outboundkind.h"

#include "foundation/lookupsql.h"
#include "requisition/requisitiondocument.h"

// Builds the setup from literals and one shared text, reads no database and keeps no state. The
// field names are plain strings that nothing here checks, so a renamed field must be changed in
// columns, footerSums and afterLookup together.
OutboundEntrySetup RequisitionEntrySetup()
{
    OutboundEntrySetup s;
    s.numberBox = QStringLiteral("UMEdtSLDH");
    s.linesQuery = QStringLiteral("QuerySLMX");
    s.missingText = RequisitionMissingText;
    s.columns = {
        {"YPMC00", QStringLiteral("药品名称"), true, 170},    {"YPGG00", QStringLiteral("规格"), false, 100},
        {"YPTYM0", QStringLiteral("别名"), false, 120},       {"QLDW00", QStringLiteral("单位"), false, 44},
        {"QLSL00", QStringLiteral("数量"), true, 64},         {"GJDJ00", QStringLiteral("购进价|单价"), false, 70},
        {"C_GJJE", QStringLiteral("购进价|金额"), false, 80}, {"PFDJ00", QStringLiteral("批发价|单价"), false, 70},
        {"C_PFJE", QStringLiteral("批发价|金额"), false, 80}, {"QLDJ00", QStringLiteral("零售价|单价"), false, 70},
        {"C_QLJE", QStringLiteral("零售价|金额"), false, 80}, {"C_JXCJ", QStringLiteral("进销差价"), false, 80},
        {"BZ0000", QStringLiteral("备注"), true, 120},        {"YPMLBZ", QStringLiteral("药品目录备注"), true, 120},
    };
    // Each entry is also a field of columns: the three amounts and the margin. Unit prices are
    // left out, since adding prices of different drugs gives no useful total.
    s.footerSums = {QStringLiteral("C_GJJE"), QStringLiteral("C_PFJE"), QStringLiteral("C_QLJE"),
                    QStringLiteral("C_JXCJ")};
    s.afterLookup = QStringLiteral("QLSL00");
    s.decimalWarning = true;
    s.lookupWidth = 590;
    // A reference, so the calls below fill s.lookupFields itself; with a copy the returned setup
    // would have no lookup columns.
    QStringList &f = s.lookupFields;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, false);
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 40, false);
    // The lookup speaks of stock fields: its KCDW00, LSJ000, GJJ000 and PFJ000 stand for what the
    // entry columns call QLDW00, QLDJ00, GJDJ00 and PFDJ00.
    AddLookupColumn(f, "KCDW00", QStringLiteral("单位"), 40, true);
    AddLookupColumn(f, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "GJJ000", QStringLiteral("购进价"), 60, true);
    AddLookupColumn(f, "PFJ000", QStringLiteral("批发价"), 60, false);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "YPTYM0", QStringLiteral("通用名"), 120, false);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 140, true);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("目录备注"), 40, false);
    return s;
}
