/*
 * Builds a two-page document summary on a shared base screen, one page for receipts and one for
 * returns to suppliers. The constructor hands over a description of both pages, takes back the
 * base's queries and grids, and adds the amounts worked out for each line. The overrides supply
 * statements and print routines, each split by a flag that is true for returns. A statement's
 * values are bound by position, so its text and its params list have to change together.
 */
#include "queries/yk_rkdhz.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/money.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "printing/printstockreturn.h"
#include "printing/printsummarysheets.h"
#include "requisition/requisitionissue.h"

#include <QLabel>
#include <QSqlQuery>

namespace {

// The two descriptions are not interchangeable: the constructor takes Tabs[0] as the receipts and
// Tabs[1] as the returns.
SummaryKind receipts()
{
    return {.formName = "frmYK_RKDHZ",
            .title = "入库单汇总表",
            .partyLabel = "供货单位(&1)",
            .partyWidth = 220,
            .moreTools = {},
            .documents = ReceiptTab({"QueryYPRKD", "QueryRKMX", "DBGridEhRKD", "DBGridEhRKMX"},
                                    {"入库单(&4)", "入库日期", "入库部门", "GJDJ00", "C_GJJE"}),
            .returns = RequisitionTab({"QueryYPTHD", "QueryTHMX", "DBGridEhTHD", "DBGridEhTHMX"},
                                      {"退货单(&5)", "退货单号", "退货日期", "退货时间", "退货部门", "退货数",
                                       "实际退货数", 70, "零售价|金额"})};
}

} // namespace

TfrmYK_RKDHZ::TfrmYK_RKDHZ(QWidget *parent) : TDocumentSummaryScreen(receipts(), parent)
{
    // The named pointers have to be filled before anything below uses them. Each tie follows the
    // order in which the page was described: document query, line query, document grid, line grid.
    std::tie(QueryYPRKD, QueryRKMX, DBGridEhRKD, DBGridEhRKMX) = Tabs[0].parts();
    std::tie(QueryYPTHD, QueryTHMX, DBGridEhTHD, DBGridEhTHMX) = Tabs[1].parts();
    // The buddy link makes the label's "&1" mnemonic move the focus to the supplier box.
    PartyLabel->setBuddy(CmbGHDW);

    for (const char *f : {"LSJE00", "C_PFJE", "C_GJJE", "JXCJ00"})
        QueryRKMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    // The purchase amount is the one the line booked (a line's discount is in it, which the
    // 4-place purchase price times the quantity can miss by cents); only a line without one
    // is priced here.
    QueryRKMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = LineAmount(q, row, "RKSL00", "LSDJ00");
        const QVariant booked = q.Value(row, QStringLiteral("GJJE00"));
        // The test is for null and not for zero, so a booked amount of 0.00 is kept and not priced
        // again.
        const double purchase = booked.isNull() ? LineAmount(q, row, "RKSL00", "GJDJ00") : booked.toDouble();
        q.SetCalcValue(row, QStringLiteral("LSJE00"), retail);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), LineAmount(q, row, "RKSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        // The difference uses the same purchase figure as C_GJJE, booked or priced, so the columns
        // agree: retail 120.00 and purchase 95.50 give 24.50.
        q.SetCalcValue(row, QStringLiteral("JXCJ00"), SumAmounts({retail, -purchase}));
    };
    AddRequisitionLineAmounts(QueryTHMX);
    RunHandler([this] { FormCreate(); });
}

void TfrmYK_RKDHZ::FormCreate()
{
    // GHDWNM is also the key the documents are filtered by, so it has to stay numeric:
    // DocumentsStatement converts the chosen value to an integer.
    QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWNM,GHDWMC FROM VW_YK_GHDWXZ ORDER BY GHDWNM"));
    FillParties(q);
}

QStringList TfrmYK_RKDHZ::DocumentsStatement(bool returns, const QString &from, const QString &to,
                                             QVariantList &params) const
{
    // No chosen entry and a blank value both mean all suppliers; the supplier condition is then
    // left out altogether.
    const QString supplier = CmbGHDW->ItemIndex() < 0 ? QString() : CmbGHDW->CurrentValue().trimmed();
    params = {StoreDeptId};
    if (!returns) {
        // Receipts from suppliers; returns from departments (type "06") are left out.
        QString where = QStringLiteral(" WHERE R.RKZT00<>'0' AND R.YKBMBH=?");
        if (!supplier.isEmpty()) {
            where += QStringLiteral(" AND R.GHDWNM=?");
            params << supplier.toLongLong();
        }
        // The period is bound last because its marks stand at the end of the condition. With
        // supplier 12 the values are store, 12, from, to; without one they are store, from, to.
        params << from << to;
        // The department name comes from a subselect, so a receipt stays listed, with an empty
        // name, when its department has no row.
        return {QStringLiteral("SELECT R.RKDH00,R.JHRQ00,"
                               " (SELECT V.BMMC00 FROM BM_BMBM00 V WHERE R.YKBMBH=V.BMBH00) BMMC00"
                               " FROM YK_YPRKD0 R"),
                where + QStringLiteral(" AND R.QRRQ00>=? AND R.QRRQ00<=? AND R.RKLXBH<>'06'"),
                QStringLiteral(" ORDER BY R.GHDWNM,R.RKDH00")};
    }
    // Returns to suppliers (type "09") that left the entry state.
    QString where = QStringLiteral(" WHERE Q.YKBMBH=?");
    if (!supplier.isEmpty()) {
        where += QStringLiteral(" AND Q.CKQXBH=?");
        params << supplier.toLongLong();
    }
    params << from << to;
    // The two employee joins differ: a return without a matching LYRBH0 employee stays listed with
    // an empty name, while one whose QRRBH0 has no employee row drops out.
    return {QStringLiteral("SELECT Q.YPQLDH,Q.CKLXBH,Q.QLRQ00,Q.QLSJ00,Q.QRRQ00,Q.QRSJ00,"
                           " (SELECT V.BMMC00 FROM BM_BMBM00 V WHERE Q.YKBMBH=V.BMBH00) BMMC00,"
                           " Y1.ZWXM00 AS LYRXM0,Y2.ZWXM00 AS QRRXM0"
                           " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 Y1 ON Q.LYRBH0=Y1.YGBH00"
                           " JOIN BM_YGBM00 Y2 ON Q.QRRBH0=Y2.YGBH00"),
            where + QStringLiteral(" AND Q.QRRQ00>=? AND Q.QRRQ00<=? AND Q.QLZT00<>'0' AND Q.CKLXBH='09'"),
            QStringLiteral(" ORDER BY Q.CKQXBH,Q.YPQLDH")};
}

// Each statement leaves a single mark for the document number and sorts the lines by their own
// batch key.
QStringList TfrmYK_RKDHZ::LinesStatement(bool returns) const
{
    if (returns)
        return {QStringLiteral("SELECT * FROM YK_YPQLMX"), QStringLiteral(" WHERE YPQLDH=?"),
                QStringLiteral(" ORDER BY YPQLPC")};
    return {QStringLiteral("SELECT * FROM YK_YPRKMX"), QStringLiteral(" WHERE RKDH00=?"),
            QStringLiteral(" ORDER BY YPRKPC")};
}

void TfrmYK_RKDHZ::PrintDocument(bool returns, const QString &number)
{
    // A return is printed through a registered routine; while none is registered, nothing is
    // printed and no message appears.
    if (!returns)
        PrintStockReturnNote(number, true, 2);
    else if (const auto &print = RequisitionScreenRoutes().PrintIssueNote)
        print(number, 1, 10);
}

void TfrmYK_RKDHZ::TBtnHZDYClick()
{
    QString numbers;
    // The numbers are asked for only when documents are shown; a false answer from either call
    // ends the handler before a sheet is made.
    if (!DocumentsShown() || !ChosenNumbers(numbers))
        return;
    if (ReturnsPageShown())
        PrintIssueSummary(numbers, PeriodText(), CmbGHDW->currentText(), 1);
    else
        PrintStockReturnSummary(numbers, PeriodText(), CmbGHDW->currentText(), 1);
}
