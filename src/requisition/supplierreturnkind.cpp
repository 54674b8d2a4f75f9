// The return to a supplier (退货单) as the outgoing bases show it: issue documents of kind
// "09" to a supplier, with the supplier's invoice data, audited several at a time.
#include "requisition/outboundkind.h"

#include "foundation/lookupsql.h"
#include "foundation/params.h"
#include "foundation/site.h"
#include "requisition/supplierreturn.h"

namespace {

// Does nothing while no print route is installed. Read as the Flag and Slot of PrintSupplierReturn
// in supplierreturnnote.cpp, 0 gives the title without the reprint mark and 6 is the slot asked
// for a custom template.
void printReturn(const OutboundRoutes &routes, const QString &number)
{
    if (routes.PrintSupplierReturn)
        routes.PrintSupplierReturn(number, 0, 6);
}

// Site 15 sees the margin rate in place of the purchase price and amount. Elsewhere the purchase
// columns are left as they are and only the rate is hidden.
void returnConfirmLineColumns(const ShowOutboundColumn &show)
{
    if (IsSite(Site::S15)) {
        show("GJDJ00", false);
        show("C_GJJE", false);
    }
    show("C_JXCJL", IsSite(Site::S15));
}

// The last three calls run at every site because the column list is the same everywhere. Site 13,
// for example, gets the invoice date and maker but no margin rate, which its own statement
// delivers as NULL.
void returnAuditLineColumns(const ShowOutboundColumn &show)
{
    if (IsSite(Site::S15)) {
        show("GJDJ00", false);
        show("GJJE00", false);
    }
    show("JXCJL0", IsSite(Site::S15));
    show("FPRQ00", IsSite(Site::S13));
    show("SCCJZW", IsSite(Site::S13));
}

// Site 13 reads the lines as entered, with the batch's maker and expiry.
QString returnAuditLinesSql()
{
    // The requested quantity, unit and retail price are renamed to the names of the issued ones,
    // so the same grid columns and quantity field serve both statements. For 10 units bought at
    // 1.25 and sold at 1.50 the amounts are 12.50 and 15.00, and JXCJ00 is 2.50. The left joins
    // keep a line whose batch or drug is not found.
    if (IsSite(Site::S13))
        return QStringLiteral(
            "SELECT A.FPH000, A.FPRQ00, A.YPNM00, A.YPMC00, A.YPGG00, A.QLDW00 AS CKDW00, A.QLSL00 AS CKSL00,"
            " A.GJDJ00, ROUND(A.QLSL00 * A.GJDJ00, 2) AS GJJE00, A.PFDJ00, ROUND(A.QLSL00 * A.PFDJ00, 2) AS PFJE00,"
            " A.QLDJ00 AS LSDJ00, ROUND(A.QLSL00 * A.QLDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(A.QLSL00 * A.QLDJ00, 2) - ROUND(A.QLSL00 * A.GJDJ00, 2), 2) AS JXCJ00,"
            " M.SCCJZW, M.SCPH00, M.YPSXRQ, NULL AS JXCJL0, D.YPMLBZ"
            " FROM YK_YPQLMX A LEFT JOIN YK_YPRKMX M ON M.YPRKPC = A.RKPC00"
            " LEFT JOIN BM_YD0000 D ON D.YPNM00 = A.YPNM00 WHERE A.YPQLDH = ? ORDER BY A.YPQLPC");
    // JXCJL0 is the margin divided by the purchase amount, rounded to two decimals as a fraction:
    // purchase 3.00 and retail 4.00 give 33.33 after the multiplication by 100, rounded to 33,
    // then 0.33. The small addend lifts a value lying just under a half. NULLIF turns a zero
    // purchase amount into an empty rate instead of a division error. Both branches take the
    // document number as their one parameter.
    return AuditIssuedBatchesSql() +
           QStringLiteral(", Q.FPH000, Q.FPRQ00, M.SCCJZW, M.SCPH00, M.YPSXRQ,"
                          " ROUND((ROUND(ROUND(X.CKSL00*X.LSDJ00,2)-ROUND(X.CKSL00*X.GJDJ00,2),2)"
                          " / NULLIF(ROUND(X.CKSL00*X.GJDJ00,2), 0))*100 + 0.0000499)/100 AS JXCJL0, D.YPMLBZ"
                          " FROM YK_YPCKMX X JOIN YK_YPQLMX Q ON Q.YPQLDH = X.YPQLDH AND Q.YPNM00 = X.YPNM00"
                          " AND Q.YPQLPC = X.YPQLPC LEFT JOIN YK_YPRKMX M ON M.YPRKPC = Q.RKPC00"
                          " LEFT JOIN BM_YD0000 D ON D.YPNM00 = X.YPNM00 WHERE X.YPQLDH = ? ORDER BY X.YPCKPC");
}

// Fills the description that the confirmation and audit screens work from. Settings that depend on
// the site or a parameter are given as functions, because the result is built once and kept; a
// plain value would be frozen at the first call.
OutboundDescriptor returnDescriptor()
{
    OutboundDescriptor d;
    // Only the address is stored, which is sound because SupplierReturnIssue returns a static
    // object.
    d.issue = &SupplierReturnIssue();
    d.title = QStringLiteral("药品退货单");
    d.partyLabel = QStringLiteral("退货单位(&1)");
    d.summaryPrint = true;
    d.listActivation = true;
    d.missingIssuedText = QStringLiteral("请输入审核数量,再确认.");
    d.printOption = [] { return UserYK_SFDYRKD; };
    d.print = printReturn;

    OutboundDescriptor::Confirmation &c = d.confirm;
    c.question = QStringLiteral("该退货单将确认出库,是否继续?");
    // DISTINCT lists a supplier with three entered returns once. The aliases bmbh00 and bmmc00
    // present the supplier under the names a department would have.
    c.partiesSql = QStringLiteral("select distinct q.CKQXBH as bmbh00,V.GHDWMC as bmmc00 from YK_YPQLD0 q,BM_YPGHDW v"
                                  " where q.CKQXBH=v.GHDWNM and q.QLZT00='0' and q.YKBMBH=? and q.CKLXBH='09'"
                                  " order by 1");
    // Takes the store, then the supplier. State, store and kind are filtered as in the supplier
    // list, so each supplier listed there has at least one return here unless the data changed in
    // between.
    c.notesSql = QStringLiteral("select * from YK_YPQLD0 Q"
                                "  where Q.QLZT00='0' and Q.YKBMBH=? and Q.CKQXBH=? and Q.CKLXBH='09'");
    c.notes = {
        {"YPQLDH", "退货单号", 130, false}, {"QLRQ00", "退货日期", 90, false}, {"ZKJE00", "折扣金额", 80, false}};
    c.linesLead = {{"FPH000", "发票号", 90, false}};
    c.quantities = {{"QLSL00", "请退数", 60, false}, {"SFSL00", "实退数", 60, false}, {"KL0000", "扣率", 50, false}};
    c.linesTail = {{"C_JXCJL", "进销差价率", 70, false}, {"YPMLBZ", "药品目录备注", 100, false}};
    // Supplies the YPMLBZ column named in linesTail. The subselect refers to the line as x, so the
    // statement it is appended to must use that alias.
    c.linesExtra = QStringLiteral(",(select ypmlbz from bm_yd0000 where ypnm00=x.ypnm00) ypmlbz");
    c.discountedPurchase = true;
    c.batches = {
        {"FPH000", "发票号", 90, false},  {"SCPH00", "生产批号", 90, false}, {"GJDJ00", "购进单价", 70, false},
        {"PCLYSL", "领用数量", 70, true}, {"PCKCSL", "现有库存", 70, true},  {"QLDJ00", "零售价", 70, false},
        {"YPSXRQ", "有效期", 90, false},  {"CFWZMC", "存放位置", 90, false}, {"C_SYKC00", "剩余库存", 70, true}};
    // The earliest expiry comes first; within one expiry and batch number, the batch with the
    // larger quantity taken leads. T must be the alias of the batch query.
    c.batchOrder = QStringLiteral(" ORDER BY T.YPSXRQ, T.SCPH00, T.PCLYSL DESC");
    c.takenName = QStringLiteral("领用数量");
    // Any value other than "Y", an empty one included, keeps the batch price closed to editing.
    c.batchPriceEditable = [] { return ParamYK_THDQRSFYXXGGJJ == QLatin1String("Y"); };
    c.lineColumns = returnConfirmLineColumns;

    OutboundDescriptor::Audit &a = d.audit;
    a.ticks = true;
    a.lookupView = QStringLiteral("VW_YK_THSHGHDW");
    // A flat list read in groups of four: field, heading, width and whether it is shown. Leaving
    // out one entry would shift all that follow.
    a.lookupFields = QStringList{
        QStringLiteral("bmbh00"), QStringLiteral("编号"),         QStringLiteral("60"),  QStringLiteral("是"),
        QStringLiteral("bmmc00"), QStringLiteral("退货单位名称"), QStringLiteral("180"), QStringLiteral("是"),
        QStringLiteral("YKBMMC"), QStringLiteral("药库"),         QStringLiteral("90"),  QStringLiteral("是"),
        QStringLiteral("PYSM00"), QStringLiteral("拼音首码"),     QStringLiteral("70"),  QStringLiteral("是"),
        QStringLiteral("WBSM00"), QStringLiteral("五笔首码"),     QStringLiteral("70"),  QStringLiteral("是")};
    // Split so that a further condition, such as one on the store, can go between the halves. The
    // first must therefore end inside its WHERE clause and the second begin with "and". Only
    // confirmed returns not yet audited qualify.
    a.parties = {QStringLiteral("select distinct q.CKQXBH as bmbh00,V.GHDWMC as bmmc00 from YK_YPQLD0 q,BM_YPGHDW v"
                                " where q.CKQXBH=v.GHDWNM and q.QLZT00 in ('1','2')"),
                 QStringLiteral(" and q.CKLXBH='09' and Q.SFSH00='N' order by 1")};
    // Built in two halves like the supplier list and with the same state, kind and audit filters.
    // The subselect supplies the store name for the first note column, and FLAG00 starts as '0' on
    // every row.
    a.notes = {QStringLiteral("select Q.*,(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=Q.YKBMBH) YKBMMC,"
                              "'0' FLAG00 from YK_YPQLD0 Q  where Q.QLZT00 in ('1','2')"),
               QStringLiteral(" and Q.CKQXBH=? and Q.CKLXBH='09' and Q.SFSH00='N'")};
    // Site 13 keeps returns with the same remark together, then those of the same store; elsewhere
    // the number alone decides.
    a.notesOrder = [] {
        return IsSite(Site::S13) ? QStringLiteral(" ORDER BY Q.BZ0000,Q.YKBMBH,Q.YPQLDH")
                                 : QStringLiteral(" ORDER BY YPQLDH");
    };
    a.allUserStores = [] { return IsSite(Site::S13); };
    a.noteColumns = {{"YKBMMC", "药库部门", 90, false},
                     {"YPQLDH", "退货单号", 130, false},
                     {"QLRQ00", "退货日期", 90, false},
                     {"ZKJE00", "折扣金额", 80, true},
                     {"BZ0000", "备注", 120, false}};
    // Each field named here has to come from both statements of returnAuditLinesSql, which is why
    // the Site 13 one still delivers an empty JXCJL0. Site differences are then made by hiding
    // columns in returnAuditLineColumns.
    a.lines = OutboundColumns{{"FPH000", "发票号", 90, false},    {"FPRQ00", "发票日期", 80, false},
                              {"YPMC00", "药品名称", 150, false}, {"YPGG00", "规格", 80, false},
                              {"CKDW00", "单位", 40, false},      {"CKSL00", "数量", 60, false}} +
              AuditPriceColumns() +
              OutboundColumns{{"SCCJZW", "生产厂家", 100, false},
                              {"SCPH00", "批号", 80, false},
                              {"YPSXRQ", "有效期", 80, false},
                              {"JXCJL0", "进销差价率", 70, false},
                              {"YPMLBZ", "药品目录备注", 100, false}};
    a.linesSql = returnAuditLinesSql;
    a.lineColumns = returnAuditLineColumns;
    a.question = QStringLiteral("以下单据号将被审核:%1,是否继续?");
    a.quantityField = QStringLiteral("CKSL00");
    a.needsInvoices = [] { return IsSite(Site::S23); };
    a.paymentNotice = true;
    return d;
}

} // namespace

const OutboundDescriptor &SupplierReturnDescriptor()
{
    // Built on the first call and shared afterwards, so the reference stays valid for the whole
    // run.
    static const OutboundDescriptor d = returnDescriptor();
    return d;
}

// Returns a fresh copy on each call, so a screen may alter its own setup without touching
// another's.
OutboundEntrySetup SupplierReturnEntrySetup()
{
    OutboundEntrySetup s;
    s.numberBox = QStringLiteral("UMEdtDBDH");
    s.linesQuery = QStringLiteral("QueryDBMX");
    s.missingText = SupplierReturnMissingText;
    // Not all of these are stored. YPBM00, SCCJZW and YPMLBZ come from the joins and subselect of
    // SupplierReturnLinesSql, and the C_ amounts are likewise absent from the columns written
    // back. In a heading, the part before the bar is common to a unit price and its amount.
    s.columns = {
        {"FPH000", QStringLiteral("发票号"), true, 90},         {"FPDM00", QStringLiteral("发票代码"), true, 90},
        {"FPZLMC", QStringLiteral("发票种类"), true, 90},       {"FPRQ00", QStringLiteral("发票日期"), true, 80},
        {"YPBM00", QStringLiteral("药品编码"), false, 70},      {"YPMC00", QStringLiteral("药品名称"), true, 160},
        {"YPGG00", QStringLiteral("规格"), false, 90},          {"QLDW00", QStringLiteral("单位"), false, 40},
        {"SCPH00", QStringLiteral("生产批号"), true, 80},       {"QLSL00", QStringLiteral("数量"), true, 64},
        {"KL0000", QStringLiteral("扣率"), true, 50},           {"GJDJ00", QStringLiteral("购进价|单价"), true, 70},
        {"C_GJJE", QStringLiteral("购进价|金额"), false, 80},   {"PFDJ00", QStringLiteral("批发价|单价"), false, 70},
        {"C_PFJE", QStringLiteral("批发价|金额"), false, 80},   {"QLDJ00", QStringLiteral("零售价|单价"), true, 70},
        {"C_QLJE", QStringLiteral("零售价|金额"), false, 80},   {"C_JXCJ", QStringLiteral("进销差价"), false, 80},
        {"SCCJZW", QStringLiteral("生产厂家"), false, 120},     {"BZ0000", QStringLiteral("备注"), true, 120},
        {"YPMLBZ", QStringLiteral("药品目录备注"), false, 120},
    };
    // Each name must also stand in the columns above, since the sum belongs under its column.
    s.footerSums = {QStringLiteral("C_GJJE"), QStringLiteral("C_PFJE"), QStringLiteral("C_QLJE")};
    s.afterLookup = QStringLiteral("QLSL00");
    s.decimalWarning = true;
    // A reference, so the calls below append to the setup itself; their order is the column order.
    QStringList &f = s.lookupFields;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    // The key, unit, conversion factors and prices are marked false: they accompany the chosen
    // drug without being shown in the list.
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 40, false);
    AddLookupColumn(f, "KCDW00", QStringLiteral("单位"), 40, false);
    AddLookupColumn(f, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(f, "Z2J000", QStringLiteral("住院换算"), 40, false);
    AddLookupColumn(f, "M2J000", QStringLiteral("门诊换算"), 40, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, false);
    AddLookupColumn(f, "GJJ000", QStringLiteral("购进价"), 60, false);
    AddLookupColumn(f, "PFJ000", QStringLiteral("批发价"), 60, false);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("目录备注"), 40, false);
    return s;
}
