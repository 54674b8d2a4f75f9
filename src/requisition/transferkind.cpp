// The transfer (调拨单) as the outgoing bases show it: issue documents of the kinds marked
// CKDLX0 "Y" to another store.
#include "requisition/outboundkind.h"

#include "foundation/params.h"
#include "foundation/site.h"
#include "requisition/outbounddocument.h"

namespace {

// An unset route makes the print do nothing, without a message. The test must stay, since a route
// that was never filled in cannot be called.
void printTransferNote(const OutboundRoutes &routes, const QString &number)
{
    if (routes.PrintTransfer)
        routes.PrintTransfer(number, false);
}

// Same guard as above, but this route takes the number alone, with no flag beside it.
void printTransferByTemplateRoute(const OutboundRoutes &routes, const QString &number)
{
    if (routes.PrintTransferByTemplate)
        routes.PrintTransferByTemplate(number);
}

// Site 15 keeps purchase prices off the transfer screens.
void transferLineColumns(const ShowOutboundColumn &show)
{
    // Other sites get no call, so these columns keep the visibility they already have.
    if (IsSite(Site::S15)) {
        show("GJDJ00", false);
        show("C_GJJE", false);
        show("GJJE00", false);
    }
}

// Applies the site 15 price rule through the function the audit also uses, so both screens hide
// the same price columns; C_JXCJL is hidden here at every site.
void transferConfirmLineColumns(const ShowOutboundColumn &show)
{
    transferLineColumns(show);
    show("C_JXCJL", false);
}

OutboundDescriptor transferDescriptor()
{
    OutboundDescriptor d;
    d.issue = &TransferIssue();
    d.title = QStringLiteral("药品调拨单");
    d.missingIssuedText = QStringLiteral("请输入审核数量,再确认.");
    // Reads the option at the moment of printing. The descriptor is built once, so a value copied
    // here would stay as it was at first use.
    d.printOption = [] { return UserYK_SFDYCKD; };
    d.print = printTransferNote;

    OutboundDescriptor::Confirmation &c = d.confirm;
    // A department with five open transfers is listed once because of the distinct. The join on
    // CKLXBH keeps out documents of kinds not marked "Y".
    c.partiesSql = QStringLiteral("select distinct v.bmbh00,v.bmmc00 from YK_YPQLD0 q,VW_YK_YPCKFX v,BM_YKCKLX L"
                                  " where q.CKQXBH=v.BMBH00 and q.QLZT00='0' and q.YKBMBH=?"
                                  " and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y' order by v.bmbh00");
    // Parameters are bound in this order: the store (YKBMBH), then the receiving department
    // (CKQXBH).
    c.notesSql = QStringLiteral("select Q.*,L.CKLXMC from YK_YPQLD0 Q,BM_YKCKLX L"
                                "  where Q.QLZT00='0' and Q.YKBMBH=? and Q.CKQXBH=?"
                                " and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y'");
    c.notes = {
        {"YPQLDH", "调拨单号", 130, false}, {"QLRQ00", "调拨日期", 90, false}, {"CKLXMC", "出库类型", 90, false}};
    c.quantities = {{"QLSL00", "预调数", 60, false}, {"SFSL00", "实发数", 60, false}};
    c.batches = {{"SCPH00", "生产批号", 90, false},   {"GJDJ00", "购进单价", 70, false},
                 {"PCLYSL", "领用数量", 70, true},    {"PCKCSL", "现有库存", 70, true},
                 {"QLDJ00", "入库零售价", 70, false}, {"YPSXRQ", "有效期", 90, false},
                 {"CFWZMC", "存放位置", 90, false},   {"C_SYKC00", "剩余库存", 70, true}};
    // The earliest expiry comes first, then the batch number, then the larger taken quantity. The
    // text is appended to a query, so it needs its leading space and a source aliased T there.
    c.batchOrder = QStringLiteral(" ORDER BY T.YPSXRQ, T.SCPH00, T.PCLYSL DESC");
    c.takenName = QStringLiteral("领用数量");
    c.lineColumns = transferConfirmLineColumns;
    c.reprintShown = [] { return IsSite(Site::S13); };
    c.reprint = printTransferByTemplateRoute;

    OutboundDescriptor::Audit &a = d.audit;
    a.ticks = true;
    // Two halves of one statement: the first ends after a complete condition and the second begins
    // with " and", so further conditions can stand between them if they begin with " and" too.
    a.parties = {QStringLiteral("select distinct v.bmbh00,v.bmmc00 from YK_YPQLD0 q,VW_YK_YPCKFX v,BM_YKCKLX L"
                                " where q.CKQXBH=v.BMBH00 and q.QLZT00 in ('1','2')"),
                 QStringLiteral(" and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y' and Q.SFSH00='N' order by v.bmbh00")};
    // FLAG00 is a constant '0' made by the select, so a freshly loaded note starts with '0'. The
    // only placeholder here is in the second half; parameters of conditions put between the halves
    // are bound before it.
    a.notes = {QStringLiteral("select Q.*,L.CKLXMC,'0' FLAG00 from YK_YPQLD0 Q,BM_YKCKLX L"
                              "  where Q.QLZT00 in ('1','2')"),
               QStringLiteral(" and Q.CKQXBH=? and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y' and Q.SFSH00='N'")};
    a.noteColumns = {
        {"YPQLDH", "调拨单号", 130, false}, {"QLRQ00", "调拨日期", 90, false}, {"CKLXMC", "出库类型", 90, false}};
    a.lines = OutboundColumns{{"YPMC00", "药品名称", 150, false},
                              {"YPGG00", "规格", 80, false},
                              {"CKDW00", "单位", 40, false},
                              {"CKSL00", "数量", 60, false}} +
              AuditPriceColumns();
    // Asks AuditIssuedBatchesSql when the statement is needed, not when the descriptor is built.
    // The FROM clause completes its select list, and the one placeholder is the document number.
    a.linesSql = [] {
        return AuditIssuedBatchesSql() + QStringLiteral(" FROM YK_YPCKMX X WHERE YPQLDH = ? ORDER BY X.YPCKPC");
    };
    a.lineColumns = transferLineColumns;
    // The document numbers take the place of %1, so a reworded question must keep it.
    a.question = QStringLiteral("以下单据号将被审核:(%1),是否继续?");
    // The same field as the quantity column in the lines above; confirmation works on SFSL00
    // instead.
    a.quantityField = QStringLiteral("CKSL00");
    return d;
}

} // namespace

// Built on the first call and shared from then on, so the reference stays valid while the program
// runs. Values that may change later belong in the lambdas; AuditPriceColumns() is evaluated just
// that once.
const OutboundDescriptor &TransferDescriptor()
{
    static const OutboundDescriptor d = transferDescriptor();
    return d;
}

OutboundEntrySetup TransferEntrySetup()
{
    OutboundEntrySetup s;
    s.numberBox = QStringLiteral("UMEdtDBDH");
    s.linesQuery = QStringLiteral("QueryDBMX");
    s.missingText = TransferMissingText;
    s.columns = {
        {"YPMC00", QStringLiteral("药品名称"), false, 170},   {"YPGG00", QStringLiteral("规格"), false, 100},
        {"QLDW00", QStringLiteral("单位"), false, 44},        {"QLSL00", QStringLiteral("数量"), true, 64},
        {"GJDJ00", QStringLiteral("购进价|单价"), false, 70}, {"C_GJJE", QStringLiteral("购进价|金额"), false, 80},
        {"PFDJ00", QStringLiteral("批发价|单价"), false, 70}, {"C_PFJE", QStringLiteral("批发价|金额"), false, 80},
        {"QLDJ00", QStringLiteral("零售价|单价"), false, 70}, {"C_QLJE", QStringLiteral("零售价|金额"), false, 80},
        {"C_JXCJ", QStringLiteral("进销差价"), false, 80},
    };
    // These names must match fields of the columns above. The margin C_JXCJ gets no footer sum.
    s.footerSums = {QStringLiteral("C_GJJE"), QStringLiteral("C_PFJE"), QStringLiteral("C_QLJE")};
    s.afterLookup = QStringLiteral("QLSL00");
    s.decimalWarning = true;
    return s;
}
