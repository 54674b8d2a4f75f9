/*
 * Lists the purchase plans of the current store that wait for confirmation or audit, shows the
 * lines of the current one, and moves that plan to its next state. The constructor builds buttons,
 * grids and columns once; ScreenShown() then applies the parameters to the columns and calls
 * Refresh(), which loads the plans and, through LoadLines(), the lines. m_audit tells the two
 * screens apart, and WaitingState() serves both as the list's filter and as the state ReviewPlan()
 * expects to find. A successful step ends in Refresh(), so the plan leaves the list.
 */
#include "purchase/planreview.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/planprint.h"
#include "printing/templateroute.h"
#include "purchase/planlookups.h"
#include "purchase/purchaseplan.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared word for word with the message of a DbError in TBtnConfirmClick(). If the text here and
// the one raised in the database drift apart, the user gets the detailed error box instead of this
// plain notice.
const QString NoSupplier = QStringLiteral("供货单位不能为空，请输入完整！");

// The confirmation step of its own (read through the parameter cache, default "N").
bool confirmationStep()
{
    // Without a parameter cache the answer is false, so plans then go straight from "N" to the
    // audit.
    return ParamCache && ParamCache->GetCS(QStringLiteral("YK_SFQYCGJHQR"), QStringLiteral("N")) == QLatin1String("Y");
}

} // namespace

TPlanReviewList::TPlanReviewList(bool audit, QWidget *parent) : TfrmDocumentList(parent), m_audit(audit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TPlanReviewList::TBtnConfirmClick);
    TBtnEdit =
        AddListButton(bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"), &TPlanReviewList::TBtnEditClick);
    BtnRefresh = AddRefreshButton(bar);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    BtnPrint = AddPrintButton(bar);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnExit = AddExitButton(bar);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(NewPlanTitle(this));
    BuildNotesOverLines(layout, QStringLiteral("QueryYPCKD"), QStringLiteral("QueryYPCKMX"),
                        QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh1"));
    buildGrids();
}

// Columns are fixed here once, and ScreenShown() later finds several of them by field name to
// show, hide or retitle them. A field renamed or dropped here has to be changed there as well.
void TPlanReviewList::buildGrids()
{
    QueryNotes->SetFieldGetText(QStringLiteral("JHBZRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *g = GridNotes;
    g->setDataSet(QueryNotes);
    g->addColumn(QStringLiteral("CGJHDH"), QStringLiteral("计划单号"), 120);
    g->addColumn(QStringLiteral("ZWXM00"), QStringLiteral("操作员"), 80);
    g->addColumn(QStringLiteral("JHBZRQ"), QStringLiteral("输入日期"), 90);
    g->addColumn(QStringLiteral("GHDWMC"), QStringLiteral("供货单位"), 200);
    g->addColumn(QStringLiteral("BZ0000"), QStringLiteral("修改记录"), 200);
    // The confirmation columns exist on the audit screen alone, which is why ScreenShown() looks
    // them up under the same condition.
    if (m_audit) {
        g->addColumn(QStringLiteral("CGQRR0"), QStringLiteral("确认人"), 80);
        g->addColumn(QStringLiteral("CGQRRQ"), QStringLiteral("确认日期"), 90);
        g->addColumn(QStringLiteral("CGQRSJ"), QStringLiteral("确认时间"), 80);
    }
    for (int i = 0; i < g->columnCount(); ++i)
        g->column(i).ReadOnly = true;
    g->setFooterRowCount(1);
    g->column(0).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->column(1).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };

    // The total row's count of lines is a number in the column of texts it stands in.
    QueryLines->AddCalcField(QStringLiteral("C_YPGG"), FieldKind::String);
    // HJTS00 is NULL on a drug line and holds the line count on the total row. A drug line
    // therefore shows its own YPGG00, while the total row of a plan with 12 lines shows the number
    // 12 in this column.
    QueryLines->OnCalcFields = [](YkQuery &q, int row) {
        const QVariant count = q.Value(row, QStringLiteral("HJTS00"));
        q.SetCalcValue(row, QStringLiteral("C_YPGG"), count.isNull() ? q.Value(row, QStringLiteral("YPGG00")) : count);
    };
    YkGrid *l = GridLines;
    l->setDataSet(QueryLines);
    l->setMultiSelect(true);
    struct C {
        const char *field;
        const char *title;
        int width;
    };
    const C columns[] = {{"YPBM00", "药品编码", 70},  {"YPMC00", "药品名称", 160},     {"C_YPGG", "规格", 90},
                         {"YPTYM0", "通用名", 100},   {"CGDW00", "单位", 40},          {"GJDJ00", "购进价", 70},
                         {"JHCGSL", "数量", 60},      {"GJJE00", "购进金额", 80},      {"SCCJZW", "生产厂家", 150},
                         {"GHDWMC", "供货单位", 150}, {"GMP000", "GMP", 30},           {"KCSL00", "库存数量", 70},
                         {"ZBXH00", "中标序号", 70},  {"BZ0000", "备注", 60},          {"KCSX00", "库存上限", 70},
                         {"KCXX00", "库存下限", 70},  {"YPMLBZ", "药品目录备注", 100}, {"YFZSL0", "药房库存", 70}};
    for (const C &c : columns)
        l->column(l->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width)).ReadOnly = true;
    l->setFooterRowCount(1);
    l->column(GridColumnIndex(l, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    l->column(GridColumnIndex(l, QStringLiteral("C_YPGG"))).Footers[0].kind = YkGridFooter::Count;
    // Keeps the total row out of the footer's count: 12 drug lines plus the total row still count
    // as 12.
    l->CountsRow = [this](int row) { return QueryLines->Value(row, QStringLiteral("HJTS00")).isNull(); };
    l->columnsChanged();
    l->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// The parameters are read at each showing and not in the constructor, so a changed setting takes
// effect the next time the screen is shown. The list is loaded last, with the columns already in
// place.
void TPlanReviewList::ScreenShown()
{
    YkGrid *g = GridNotes;
    // Hidden on the value "N" alone; any other value, an empty one included, shows the column.
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("BZ0000")), ParamYK_CGKCXEXGJL != QLatin1String("N"));
    if (m_audit) {
        const bool step = confirmationStep();
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("CGQRR0")), step);
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("CGQRRQ")), step);
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("CGQRSJ")), false);
    }
    YkGrid *l = GridLines;
    l->setColumnVisible(GridColumnIndex(l, QStringLiteral("YPBM00")), IsSite(Site::S13));
    l->setColumnVisible(GridColumnIndex(l, QStringLiteral("GMP000")), false);
    l->setColumnVisible(GridColumnIndex(l, QStringLiteral("YFZSL0")), ParamYK_CGJHSRHSHSFXSYFKC == QLatin1String("Y"));
    l->column(GridColumnIndex(l, QStringLiteral("YPTYM0"))).Title =
        ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("别名") : QStringLiteral("通用名");
    l->columnsChanged();
    Refresh();
}

QString TPlanReviewList::WaitingState() const
{
    // The three routes are confirmation from "N" to "M", audit from "M" to "Y" behind a
    // confirmation step, and audit from "N" to "Y" without one.
    return m_audit && confirmationStep() ? QStringLiteral("M") : QStringLiteral("N");
}

void TPlanReviewList::Refresh()
{
    GridLines->setFocus();
    // The left joins keep a plan in the list even when its operator or supplier has no master
    // record. The parameters below follow the order of the question marks: store, then state.
    QueryNotes->SQL = QStringList{
        QStringLiteral("SELECT R.CGJHDH, Y.ZWXM00, R.JHBZRQ, W.GHDWMC, R.BZ0000,"
                       " (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = R.CGQRR0) AS CGQRR0, R.CGQRRQ, R.CGQRSJ"
                       " FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON R.CZYBH0 = Y.YGBH00"
                       " LEFT JOIN BM_YPGHDW W ON R.GHDWNM = W.GHDWNM WHERE R.YKBMBH = ? AND R.SFQR00 = ?"),
        QStringLiteral(" ORDER BY R.CGJHDH DESC")};
    QueryNotes->Params = {StoreDeptId, WaitingState()};
    QueryNotes->Open();
    // The newest number comes first in the descending order, so the top row is made current before
    // LoadLines() reads CurrentNumber().
    if (!QueryNotes->IsEmpty())
        QueryNotes->SetRecNo(0);
    LoadLines();
}

// Builds the lines as a derived table X, so that the optional total row can be joined on by UNION
// ALL before everything is sorted together. Each order text starts with the bracket that closes X,
// which is why it must come last in the statement.
void TPlanReviewList::LoadLines()
{
    // Chooses the stock column shown as KCSL00: KCZSL0 of the view when the parameter is "Y", else
    // KCSL00. TBtnConfirmClick() hands the same parameter to the review as totalStock.
    const bool total = ParamYK_CGJJHSFXSQYKC == QLatin1String("Y");
    QString order;
    // All three orders start with GHDWNM. Lines without a supplier sort as number 1 through the
    // COALESCE, and the total row carries 999999999 there so that it comes after the drug lines.
    if (ParamYK_CGJHDDYPLSX == QLatin1String("0"))
        order = QStringLiteral(" )X ORDER BY GHDWNM,CGMXXH");
    else if (ParamYK_CGJHDDYPLSX == QLatin1String("2"))
        order = QStringLiteral(" )X ORDER BY GHDWNM,YPBM00,LBBH00,JXBH00,YLBH00");
    else
        order = QStringLiteral(" )X ORDER BY GHDWNM,LBBH00,SXH000,JXBH00,YLBH00");
    // Figures stay numbers with the decimals of their columns, so that a spreadsheet sums
    // the export; the total row leaves them empty and counts the lines in 规格 (HJTS00).
    QString sql =
        QStringLiteral(
            "SELECT * FROM (SELECT COALESCE(C.CGMXXH, 1) AS CGMXXH, C.CGJHDH, C.YPMC00, C.YPGG00, C.CGDW00,"
            " C.JHCGSL, C.BZ0000, C.GJDJ00, C.SCCJBH, C.SCCJZW, C.GMP000, D.YPTYM0,"
            " D.YPBM00, round(C.GJDJ00*C.JHCGSL,2)::numeric(14,2) AS GJJE00, COALESCE(C.GHDWNM, 1) AS GHDWNM,"
            " %1::numeric(14,3) AS KCSL00, D.ZBXH00, (SELECT W.GHDWMC FROM BM_YPGHDW W WHERE W.GHDWNM = C.GHDWNM)"
            " AS GHDWMC, D.KCSX00, D.KCXX00, D.LBBH00, D.YLBH00, D.JXBH00, E.SXH000,"
            " D.YFZSL0::numeric(14,3) AS YFZSL0, D.YPMLBZ, C.YPNM00, NULL::bigint AS HJTS00"
            " FROM YK_CGJHMX C JOIN VW_YK_YPZKC0 D ON D.YPNM00 = C.YPNM00 AND D.YKBMBH = ?"
            " LEFT JOIN BM_YPJX00 E ON E.LBBH00 = D.LBBH00 AND E.JXBH00 = D.JXBH00 WHERE C.CGJHDH = ?")
            .arg(total ? QStringLiteral("D.KCZSL0") : QStringLiteral("D.KCSL00"));
    // The store comes first because its question mark stands in the join, ahead of the plan number
    // in the WHERE clause.
    QVariantList params{StoreDeptId, CurrentNumber()};
    if (ParamYK_CGJHSHDYNRSFZJHJ == QLatin1String("Y")) {
        // UNION ALL matches columns by position, so a column added to the first SELECT needs its
        // counterpart at the same place here, with a matching type. Amounts are rounded line by
        // line before the sum, to agree with the lines shown: two lines of 1.005 give 1.01 + 1.01
        // = 2.02, where rounding the sum would give 2.01.
        sql += QStringLiteral(
            " UNION ALL SELECT 9999999999999, ' ', '合 计', count(1)::text, ' ', NULL::numeric(14,3), ' ',"
            " NULL::numeric(14,4), ' ', ' ', ' ', ' ', ' ', sum(round(C.GJDJ00*C.JHCGSL,2))::numeric(14,2), 999999999,"
            " NULL::numeric(14,3), ' ', ' ', NULL::numeric(14,3), NULL::numeric(14,3), ' ', ' ', ' ', 99999,"
            " NULL::numeric(14,3), ' ', 0, count(1) FROM YK_CGJHMX C WHERE C.CGJHDH = ?");
        params << CurrentNumber();
    }
    QueryLines->SQL = QStringList{sql, order};
    QueryLines->Params = params;
    QueryLines->Open();
}

// Asks, reviews the current plan in one transaction, and reports the outcome. A refusal or a
// database error returns before Refresh(), leaving the list as it stands.
void TPlanReviewList::TBtnConfirmClick()
{
    if (!HasNotes() || QueryLines->IsEmpty())
        return;
    const QString n = CurrentNumber().trimmed();
    const QString verb = m_audit ? QStringLiteral("审核") : QStringLiteral("确认");
    if (n.isEmpty()) {
        ShowInfo(QStringLiteral("请选择单据后再") + verb + QStringLiteral("."));
        return;
    }
    PlanReview r;
    r.number = n;
    r.employee = SessionEmployeeId;
    r.from = WaitingState();
    r.to = m_audit ? QStringLiteral("Y") : QStringLiteral("M");
    r.orders = ParamYK_SFQYHHCGGN == QLatin1String("Y") && !IsSite(Site::S13);
    r.totalStock = ParamYK_CGJJHSFXSQYKC == QLatin1String("Y");
    PlanReviewResult result;
    try {
        // ReviewPlan() demands an open transaction, so it is called from inside the function
        // passed here. Its result is kept in a variable outside, because the messages and the
        // printing come after the commit.
        const bool done = AskAndCommit(
            QStringLiteral("以下单据号将被") + verb + QStringLiteral(":") + n + QStringLiteral(",是否继续?"), [&] {
                result = ReviewPlan(r);
                return true;
            });
        if (!done)
            return;
    } catch (const DbError &e) {
        if (e.message() == NoSupplier) {
            ShowInfo(NoSupplier);
            return;
        }
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    // With orders switched off nothing is reported and the list is just reloaded. With them on, a
    // count of 0 lines skips the question about printing.
    if (r.orders) {
        if (result.lines == 0) {
            ShowInfo(QStringLiteral("本单无任何有效数据,已确认成功,但不做打印处理！"));
        } else {
            ShowInfo(ConfirmedText);
            if (AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
                PrintPurchasePlan(n, false);
        }
    }
    Refresh();
}

void TPlanReviewList::TBtnEditClick()
{
    if (!HasNotes())
        return;
    QStringList marked;
    for (int row : GridLines->selectedRowNumbers())
        marked << QueryLines->Value(row, QStringLiteral("YPNM00")).toString();
    // Replaces the whole earlier list, also with an empty one, so marks from a previous edit don't
    // carry over to this plan. It is set before the screen opens, to be ready when the plan loads
    // there.
    SetMarkedPlanDrugs(marked);
    OpenDocumentInScreen(QStringLiteral("frmYK_CGJH"), CurrentNumber().trimmed());
}

void TPlanReviewList::PrintNote(const QString &number)
{
    // Any setting but "N" prints through the plan's own print routine, where a blank number prints
    // nothing. "N" falls through to a print of the lines grid as it stands on screen.
    if (CustomPrintSlot(0) != QLatin1String("N")) {
        if (!number.trimmed().isEmpty())
            PrintPurchasePlan(number.trimmed(), false);
        return;
    }
    const int row = QueryNotes->RecNo();
    // Read from the current row of the list; without a current row the supplier stays blank in the
    // heading.
    const QString supplier =
        row >= 0 ? QueryNotes->Value(row, QStringLiteral("GHDWMC")).toString().trimmed() : QString();
    PrintGrid(GridLines, QStringLiteral("药品采购计划单"),
              QStringLiteral("药库:") + SessionDeptName + QString(27, QLatin1Char(' ')) + QStringLiteral("供货单位:") +
                  supplier + QString(25, QLatin1Char(' ')) + QStringLiteral("№:") + number.trimmed(),
              QStringLiteral("院领导:         科主管：         仓管员：        ") +
                  QStringLiteral("采购员：          ") + QStringLiteral("打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

// The base class sees the key first. Alt+1 goes to the plans and Alt+2 to the lines, and the key
// is set to 0 to mark it as used up.
void TPlanReviewList::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmDocumentList::FormKeyDown(key, shift);
    if (shift & Qt::AltModifier) {
        if (key == Qt::Key_1) {
            GridNotes->setFocus();
            key = 0;
        } else if (key == Qt::Key_2) {
            GridLines->setFocus();
            key = 0;
        }
    }
}
