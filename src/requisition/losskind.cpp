// The loss (报损单) as the outgoing bases show it: issue documents of kind "06" to the
// pseudo-department 88888, approved batch by batch, without a destination to choose.
#include "requisition/outboundkind.h"

#include "requisition/outbounddocument.h"

namespace {

// The print goes through the routes table; while no routine is set there, the call does nothing.
void printLoss(const OutboundRoutes &routes, const QString &number)
{
    if (routes.PrintLossNote)
        routes.PrintLossNote(number, false);
}

// Touches this one column only; the others keep the visibility the screen gave them.
void lossConfirmLineColumns(const ShowOutboundColumn &show)
{
    show("C_JXCJL", false);
}

OutboundDescriptor lossDescriptor()
{
    OutboundDescriptor d;
    // Only the address is kept, so LossIssue() must return an object that outlives the descriptor.
    d.issue = &LossIssue();
    d.title = QStringLiteral("药品报损单");
    // No party label, parties statement or look-up view is filled in below, which goes with a kind
    // that has no party.
    d.party = false;
    // After an audit the audit screen reloads and closes once no note is left.
    d.closesWhenDone = true;
    d.missingIssuedText = QStringLiteral("请输入审批数量,再确认.");
    d.print = printLoss;

    OutboundDescriptor::Confirmation &c = d.confirm;
    c.question = QStringLiteral("该报损单将确认出库,是否继续?");
    // The single mark takes the store. The left join keeps a note whose operator has no row in
    // BM_YGBM00, with the name empty.
    c.notesSql = QStringLiteral("select Q.YPQLDH,B.ZWXM00,Q.QLRQ00 from YK_YPQLD0 Q"
                                " LEFT JOIN BM_YGBM00 B ON Q.CZYBH0=B.YGBH00"
                                "  where Q.QLZT00='0' and Q.YKBMBH=? and Q.CKLXBH='06'");
    c.notes = {{"YPQLDH", "报损单号", 130, false}, {"ZWXM00", "经办人", 70, false}, {"QLRQ00", "报损日期", 90, false}};
    c.quantities = {{"QLSL00", "报损数", 60, false}, {"SFSL00", "审批数", 60, false}};
    c.linesTail = {{"BZ0000", "报损原因", 100, false}};
    c.batches = {{"SCPH00", "生产批号", 90, false}, {"PCLYSL", "报损数量", 70, true},
                 {"PCKCSL", "现有库存", 70, true},  {"QLDJ00", "入库零售价", 70, false},
                 {"YPSXRQ", "有效期", 90, false},   {"CFWZMC", "存放位置", 90, false},
                 {"C_SYKC00", "剩余库存", 70, true}};
    // Batches are sorted by YPSXRQ, those with the same date by batch number.
    c.batchOrder = QStringLiteral(" ORDER BY T.YPSXRQ, T.SCPH00");
    c.takenName = QStringLiteral("报损数量");
    c.withinReported = true;
    c.needsBatches = false;
    c.lineColumns = lossConfirmLineColumns;

    OutboundDescriptor::Audit &a = d.audit;
    // The statement is in two parts because TOutboundAudit puts its store condition between them.
    // That condition names the table q, so the alias Q has to stay. It also brings the only
    // parameter, since the tail has no mark.
    a.notes = {QStringLiteral("select Q.YPQLDH,B.ZWXM00,Q.QLRQ00 from YK_YPQLD0 Q"
                              " LEFT JOIN BM_YGBM00 B ON Q.CZYBH0=B.YGBH00"
                              "  where Q.QLZT00 in ('1','2')"),
               QStringLiteral(" and Q.CKLXBH='06' and Q.SFSH00='N'")};
    a.noteColumns = {
        {"YPQLDH", "报损单号", 130, false}, {"QLRQ00", "报损日期", 90, false}, {"ZWXM00", "经办人", 70, false}};
    // YPMC00 needs a column after it: the lines grid puts its total caption under the name and the
    // line count under the next column.
    a.lines = OutboundColumns{{"YPMC00", "药品名称", 150, false},
                              {"YPGG00", "规格", 80, false},
                              {"QLDW00", "单位", 40, false},
                              {"QLSL00", "报损数", 60, false},
                              {"SFSL00", "审批数", 60, false}} +
              AuditPriceColumns() + OutboundColumns{{"BZ0000", "报损原因", 100, false}};
    a.linesSql = [] {
        // Each amount is rounded before the margin is taken, so the margin agrees with the amounts
        // shown: with quantity 1, retail 7.516 and purchase 6.004, it is 7.52 - 6.00 = 1.52, where
        // the unrounded difference would give 1.51.
        return QStringLiteral(
            "SELECT A.YPMC00, A.YPGG00, A.QLDW00, A.QLSL00, A.SFSL00, A.GJDJ00, ROUND(A.SFSL00 * A.GJDJ00, 2) AS "
            "GJJE00,"
            " A.PFDJ00, ROUND(A.SFSL00 * A.PFDJ00, 2) AS PFJE00, A.QLDJ00 AS LSDJ00,"
            " ROUND(A.SFSL00 * A.QLDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(A.SFSL00 * A.QLDJ00, 2) - ROUND(A.SFSL00 * A.GJDJ00, 2), 2) AS JXCJ00, A.BZ0000"
            " FROM YK_YPQLMX A WHERE A.YPQLDH = ? ORDER BY A.YPQLPC");
    };
    // The audit replaces %1 with the quoted numbers of the chosen notes.
    a.question = QStringLiteral("以下单据号将被审核:(%1),是否继续?");
    // A null here on a line shown stops the audit with missingIssuedText; a 0 passes.
    a.quantityField = QStringLiteral("SFSL00");
    // Without this only a price-change lock would stop the audit of a loss.
    a.anyLockRefuses = true;
    return d;
}

} // namespace

const OutboundDescriptor &LossDescriptor()
{
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const OutboundDescriptor d = lossDescriptor();
    return d;
}

OutboundEntrySetup LossEntrySetup()
{
    OutboundEntrySetup s;
    s.numberBox = QStringLiteral("UMEdtBSDH");
    s.linesQuery = QStringLiteral("QueryBSMX");
    s.missingText = LossMissingText;
    s.columns = {
        {"YPMC00", QStringLiteral("药品名称"), false, 170},   {"YPGG00", QStringLiteral("规格"), false, 100},
        {"QLDW00", QStringLiteral("单位"), false, 44},        {"BZ0000", QStringLiteral("报损原因"), true, 90},
        {"QLSL00", QStringLiteral("数量"), true, 64},         {"GJDJ00", QStringLiteral("购进价|单价"), false, 70},
        {"C_GJJE", QStringLiteral("购进价|金额"), false, 80}, {"PFDJ00", QStringLiteral("批发价|单价"), true, 70},
        {"C_PFJE", QStringLiteral("批发价|金额"), false, 80}, {"QLDJ00", QStringLiteral("零售价|单价"), false, 70},
        {"C_QLJE", QStringLiteral("零售价|金额"), false, 80}, {"C_JXCJ", QStringLiteral("进销差价"), false, 80},
    };
    // These names have to match fields in the columns above.
    s.footerSums = {QStringLiteral("C_GJJE"), QStringLiteral("C_PFJE"), QStringLiteral("C_QLJE"),
                    QStringLiteral("C_JXCJ")};
    s.lookupMaker = false;
    s.lookupWidth = 450;
    // This too has to name a field of the columns above.
    s.afterLookup = QStringLiteral("BZ0000");
    return s;
}
