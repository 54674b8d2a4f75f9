/*
 * Lists a store's issues and stock returns for a period and a department, shows their lines and
 * prints them singly, merged or as a summary. The base screen is configured by issues() and asks
 * DocumentsStatement and LinesStatement for its SQL, with a flag telling the returns tab from the
 * issue tab. FormShow settles from the parameters which price columns are hidden and which table
 * the issue lines come from, so it has to run before issue lines are queried. The print handlers
 * take the numbers from the tab on show; the summary goes either through the built-in print or
 * through the site's report file.
 */
#include "requisition/yk_ckdhz.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/canvasjob.h"
#include "printing/documentroutes.h"
#include "printing/gridprint.h"
#include "printing/printmerged.h"
#include "printing/printsummaries.h"
#include "printing/printsummarysheets.h"
#include "printing/reportprint.h"
#include "printing/templatedocs.h"
#include "requisition/requisitionnote.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QToolButton>
#include <cmath>

namespace {

// The order counts: the constructor picks the extra buttons by index, 0 to 2, and takes the issues
// as tab 0 and the returns as tab 1.
SummaryKind issues()
{
    return {.formName = "frmYK_CKDHZ",
            .title = "出库单汇总表",
            .partyLabel = "领用部门(&1)",
            .partyWidth = 200,
            .moreTools = {{"TBtnHBDY", "合并打印(&B)"}, {"ToolButton1", "导出(&O)"}, {"TBtnHelp", "帮助(&H)"}},
            // The retail amount's title ends in a space, as the system's own does.
            .documents = RequisitionTab(
                {"QueryYPSLD", "QuerySLMX", "DBGridEhYCKD", "DBGridEhSLMX"},
                {"出库单(&4)", "请领单号", "申领日期", "申领时间", "领用部门", "请领数", "实发数", 60, "零售价|金额 "}),
            .returns = ReceiptTab({"QueryYPRKDSH", "QueryYPRKMX", "DBGridEh1", "DBGridEh2"},
                                  {"退库单(&5)", "退库日期", "退库部门", "FPGJDJ", "GJJE00"})};
}

// Alternating rows; a reversed line (not "Z") in red.
void colourLines(YkGrid *g)
{
    // CXBZ00 is trimmed, so "Z " still counts as not reversed, while an empty value is drawn in
    // red. Both line grids use this, so their queries must deliver CXBZ00.
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
        YkQuery *q = grid.dataSet();
        if (q && q->Value(row, QStringLiteral("CXBZ00")).toString().trimmed() != QLatin1String("Z"))
            p.foreground = Qt::red;
    };
}

} // namespace

// FormCreate runs last, once the queries, grids and handlers are in place.
TfrmYK_CKDHZ::TfrmYK_CKDHZ(QWidget *parent) : TDocumentSummaryScreen(issues(), parent)
{
    TBtnHBDY = MoreTools[0];
    ToolButton1 = MoreTools[1];
    TBtnHelp = MoreTools[2];
    TBtnHelp->setVisible(false);
    // The tie order is fixed by parts(): document query, line query, document grid, line grid.
    std::tie(QueryYPSLD, QuerySLMX, DBGridEhYCKD, DBGridEhSLMX) = Tabs[0].parts();
    std::tie(QueryYPRKDSH, QueryYPRKMX, DBGridEh1, DBGridEh2) = Tabs[1].parts();

    AddRequisitionLineAmounts(QuerySLMX);
    colourLines(DBGridEhSLMX);
    // Added before the handler below, which fills them by name. The purchase amount GJJE00 is
    // missing here because it is read from the row.
    for (const char *f : {"LSJE00", "C_PFJE", "JXCJ00"})
        QueryYPRKMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    // For 10 received at retail 2.00 and wholesale 1.80 with GJJE00 15.00, the row gets 20.00,
    // 18.00 and a margin of 5.00.
    QueryYPRKMX->OnCalcFields = [](YkQuery &q, int row) {
        const double retail = LineAmount(q, row, "RKSL00", "LSDJ00");
        q.SetCalcValue(row, QStringLiteral("LSJE00"), retail);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), LineAmount(q, row, "RKSL00", "PFDJ00"));
        q.SetCalcValue(row, QStringLiteral("JXCJ00"),
                       SumAmounts({retail, -q.Value(row, QStringLiteral("GJJE00")).toDouble()}));
    };
    colourLines(DBGridEh2);

    ConnectHandler(TBtnHBDY, this, &TfrmYK_CKDHZ::TBtnHBDYClick);
    ConnectHandler(ToolButton1, this, &TfrmYK_CKDHZ::ToolButton1Click);
    RunHandler([this] { FormCreate(); });
}

void TfrmYK_CKDHZ::FormCreate()
{
    // Offers the departments that have issues of this store beyond state '0', each once. Returns
    // play no part in the list.
    QSqlQuery q = His().exec(QStringLiteral("select distinct v.bmbh00,v.bmmc00 from YK_YPQLD0 q,VW_YK_YPCKFX v"
                                            " where q.CKQXBH=v.BMBH00 and q.QLZT00<>'0' and q.YKBMBH=?"),
                             {StoreDeptId});
    FillParties(q);
}

void TfrmYK_CKDHZ::FormShow()
{
    TDocumentSummaryScreen::FormShow();
    // Wholesale and retail exclude each other: "Y" hides the retail prices, amounts and margins,
    // other values hide the wholesale ones. Purchase prices are not touched.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    auto hide = [](YkGrid *g, std::initializer_list<const char *> fields) {
        for (const char *f : fields)
            g->setColumnVisible(FindColumnIndex(g, QLatin1String(f)), false);
    };
    if (wholesale) {
        hide(DBGridEhSLMX, {"QLDJ00", "C_SFJE", "C_JXCJ"});
        hide(DBGridEh2, {"LSDJ00", "LSJE00", "JXCJ00"});
    } else {
        hide(DBGridEhSLMX, {"PFDJ00", "C_PFJE"});
        hide(DBGridEh2, {"PFDJ00", "C_PFJE"});
    }
    // With "0" the lines come from YK_YPQLMX, otherwise from YK_YPCKMX. The second select renames
    // its fields to those of the first, so the grid, the calculated amounts and the colouring work
    // on both. CKSL00 serves as both quantities: a line with 8 issued shows 8 requested and 8
    // issued.
    m_issueLinesSql =
        ParamYK_CKDHZCXCXFS == QLatin1String("0")
            ? QStringLiteral("select * from YK_YPQLMX where YPQLDH=? ORDER BY YPQLPC")
            : QStringLiteral(
                  "SELECT YPQLDH,YPMC00,YPGG00,CKSL00 SFSL00,CKSL00 QLSL00,CKDW00 QLDW00,GJDJ00,LSDJ00 QLDJ00,"
                  "PFDJ00,CXBZ00 FROM YK_YPCKMX WHERE YPQLDH=? ORDER BY YPCKPC");
}

void TfrmYK_CKDHZ::FormActivate()
{
    TDocumentSummaryScreen::FormActivate();
    // Set after the base call, so the hint is the text written last.
    ShowStatus(QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择"));
}

// The period is swapped for the queries when its end precedes its start.
QStringList TfrmYK_CKDHZ::DocumentsStatement(bool returns, const QString &from, const QString &to,
                                             QVariantList &params) const
{
    // No selected item gives "0", which filters on department 0. A selected item with a blank
    // value means all departments, and " 12 " is bound as 12.
    const QString code = CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue().trimmed();
    const bool all = code.isEmpty();
    // The parameters follow the placeholders: store, department unless all are wanted, from, to.
    // That makes three values or four, and the SQL below leaves out its department placeholder on
    // the same condition.
    params = {StoreDeptId};
    if (!all)
        params << code.toLongLong();
    params << from << to;
    if (!returns)
        return {
            // The period is tested on QRRQ00, both ends included, not on the request date QLRQ00.
            // The receiver may be missing, but the plain join on Y2 needs the employee of QRRBH0
            // to exist. Even for all departments the view limits which ones count.
            QStringLiteral("SELECT Q.YPQLDH,Q.CKLXBH,Q.QLRQ00,Q.QLSJ00,Q.QRRQ00,Q.QRSJ00,"
                           " (SELECT V.BMMC00 FROM VW_YK_YPCKFX V WHERE Q.CKQXBH=V.BMBH00) BMMC00,"
                           " Y1.ZWXM00 AS LYRXM0,Y2.ZWXM00 AS QRRXM0"
                           " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 Y1 ON Q.LYRBH0=Y1.YGBH00"
                           " JOIN BM_YGBM00 Y2 ON Q.QRRBH0=Y2.YGBH00"),
            QStringLiteral(" WHERE Q.YKBMBH=? AND ") +
                (all ? QStringLiteral("Q.CKQXBH in (select BMBH00 from VW_YK_YPCKFX)") : QStringLiteral("Q.CKQXBH=?")) +
                QStringLiteral(" AND Q.QRRQ00>=? AND Q.QRRQ00<=? AND Q.QLZT00<>'0'"),
            QStringLiteral(" ORDER BY Q.CKQXBH,Q.YPQLDH")};
    // Receipts of type '06' are the returns. Here too the period is tested on QRRQ00, while the
    // date selected is JHRQ00, so a row can show a day outside the period.
    return {QStringLiteral("SELECT R.RKDH00,R.JHRQ00,"
                           " (SELECT V.BMMC00 FROM VW_YK_YPCKFX V WHERE R.GHDWNM=V.BMBH00) BMMC00"
                           " FROM YK_YPRKD0 R"),
            QStringLiteral(" WHERE R.RKZT00<>'0' AND R.YKBMBH=? AND ") +
                (all ? QStringLiteral("R.GHDWNM in (select BMBH00 from VW_YK_YPCKFX)") : QStringLiteral("R.GHDWNM=?")) +
                QStringLiteral(" AND R.QRRQ00>=? AND R.QRRQ00<=? AND R.RKLXBH='06'"),
            QStringLiteral(" ORDER BY R.GHDWNM,R.RKDH00")};
}

// Both forms take one parameter, the document number. The issue statement arrives whole, ordering
// included, from FormShow.
QStringList TfrmYK_CKDHZ::LinesStatement(bool returns) const
{
    if (!returns)
        return {m_issueLinesSql};
    return {QStringLiteral("SELECT * FROM YK_YPRKMX"), QStringLiteral(" WHERE RKDH00=?"),
            QStringLiteral(" ORDER BY YPRKPC")};
}

// Issues of any kind go out as the issue note here; the kind CKLXBH is not consulted.
void TfrmYK_CKDHZ::PrintDocument(bool returns, const QString &number)
{
    if (returns)
        PrintStockReturn(number, true, 2);
    else
        PrintIssueNote(number, 1, 10);
}

void TfrmYK_CKDHZ::TBtnHZDYClick()
{
    if (!DocumentsShown())
        return;
    const bool returns = ReturnsPageShown();
    // Without a parameter cache the built-in summary below is used, just as with the default "N".
    if (ParamCache && ParamCache->GetCS(QStringLiteral("YK_CKTKDHZBFR3"), QStringLiteral("N")) == QLatin1String("Y")) {
        // The report file covers the whole tab: the rows are selected here first, replacing the
        // need for a choice by the user.
        for (int row = 0; row < CurrentTab().documents->RecordCount(); ++row)
            CurrentList()->selectRowNumber(row);
        summaryByReportFile(returns, SelectedNumbers());
        return;
    }
    QString numbers;
    if (!ChosenNumbers(numbers))
        return;
    if (returns)
        PrintStockReturnSummary(numbers, PeriodText(), CmbGHDW->currentText(), 0);
    else
        PrintIssueSummary(numbers, PeriodText(), CmbGHDW->currentText(), 0);
}

// The summary through the site's report file; its memos get the totals and the list
// of the tab's documents is its data set.
void TfrmYK_CKDHZ::summaryByReportFile(bool returns, const QString &numbers)
{
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的出库或退库单号."));
        return;
    }
    // The quoted list becomes plain text, so '101','102' turns into 101,102. It is bound as one
    // parameter and split again in the SQL, so the statement stays the same for any count of
    // documents.
    const QString plain = NumbersOfQuotedList(numbers).join(QLatin1Char(','));
    // Lines are rounded before they are added: two lines of 1.004 give 1.00 + 1.00 = 2.00, where
    // rounding the total would give 2.01. Returns use the stored GJJE00 for the purchase side;
    // issues multiply price by quantity, from YK_YPQLMX at wholesale prices or YK_YPCKMX at
    // retail.
    QSqlQuery sums =
        returns ? His().exec(QStringLiteral("SELECT SUM(GJJE00), SUM(ROUND(LSDJ00*RKSL00,2)) FROM YK_YPRKMX"
                                            " WHERE RKDH00 = ANY(string_to_array(?, ','))"),
                             {plain})
        : ParamYK_SFXSPFJ == QLatin1String("Y")
            ? His().exec(QStringLiteral("SELECT SUM(ROUND(GJDJ00*SFSL00,2)), SUM(ROUND(PFDJ00*SFSL00,2)) FROM YK_YPQLMX"
                                        " WHERE YPQLDH = ANY(string_to_array(?, ','))"),
                         {plain})
            : His().exec(QStringLiteral("SELECT SUM(ROUND(GJDJ00*CKSL00,2)), SUM(ROUND(LSDJ00*CKSL00,2)) FROM YK_YPCKMX"
                                        " WHERE YPQLDH = ANY(string_to_array(?, ','))"),
                         {plain});
    const bool any = sums.next();
    const Money purchase = any ? Money::FromVariant(sums.value(0)) : Money();
    // For issues at a wholesale site this holds the wholesale total, and the difference and the
    // memos below follow it.
    const Money retail = any ? Money::FromVariant(sums.value(1)) : Money();
    const Money difference = retail - purchase;
    // The sign is set apart because the conversion gets the absolute value: -12.50 becomes "-" and
    // the capitals for 12.50.
    auto capitals = [](Money m) {
        const QString text = MoneyToChinese(std::abs(m.ToDouble()));
        return m.Units() < 0 ? QStringLiteral("-") + text : text;
    };

    const QString fileName = returns ? QStringLiteral("退库单汇总表.fr3") : QStringLiteral("出库单汇总表.fr3");
    // Joined without a separator, so ProgramFolder() has to end in one.
    const QString path = ProgramFolder() + fileName;
    if (!QFileInfo(path).isFile()) {
        ShowInfo(fileName + QStringLiteral(" 打印模板不存在，请和管理员联系！"));
        return;
    }
    ReportFile report = ReportFile::Load(path);
    report.SetMemoText(QStringLiteral("Memo4"), SessionDeptName);
    report.SetMemoText(QStringLiteral("Memo6"), PeriodText());
    report.SetMemoText(QStringLiteral("Memo8"), CmbGHDW->currentText());
    // Amounts go in pairs, capitals first and figures two memos later: 10 and 12 retail, 14 and 16
    // purchase, 18 and 20 difference.
    report.SetMemoText(QStringLiteral("Memo10"), capitals(retail));
    report.SetMemoText(QStringLiteral("Memo12"), MoneyText(retail.ToDouble()));
    report.SetMemoText(QStringLiteral("Memo14"), capitals(purchase));
    report.SetMemoText(QStringLiteral("Memo16"), MoneyText(purchase.ToDouble()));
    report.SetMemoText(QStringLiteral("Memo18"), capitals(difference));
    report.SetMemoText(QStringLiteral("Memo20"), MoneyText(difference.ToDouble()));
    // The two report files keep the print date in different memos.
    report.SetMemoText(returns ? QStringLiteral("Memo27") : QStringLiteral("Memo26"), ServerDate());
    const QString field = returns ? QStringLiteral("RKDH00") : QStringLiteral("YPQLDH");
    // Turns the numbers back into rows under the field name of the tab. The ordinality keeps them
    // in the order of the list, which unnest alone does not promise once joined or sorted.
    QSqlQuery rows = His().exec(QStringLiteral("SELECT x AS ") + field +
                                    QStringLiteral(" FROM unnest(string_to_array(?, ',')) WITH ORDINALITY AS u(x, n)"
                                                   " ORDER BY n"),
                                {plain});
    // The report is moved into the document and must not be used after this. The data set name has
    // to be the one the report file refers to.
    TReportDocument document(
        std::move(report),
        {ReadReportDataSet(returns ? QStringLiteral("frxdbdtstTK") : QStringLiteral("frxDBDatasetCK"), rows)});
    PrintReportNow(document, returns ? QStringLiteral("退库单汇总表") : QStringLiteral("出库单汇总表"));
}

void TfrmYK_CKDHZ::TBtnHBDYClick()
{
    QString numbers;
    // The choice is not asked for when no documents are shown.
    if (!DocumentsShown() || !ChosenNumbers(numbers))
        return;
    const bool returns = ReturnsPageShown();
    if (numbers.isEmpty()) {
        // a merged print of nothing would print an empty document
        ShowInfo(returns ? QStringLiteral("请先选择需要打印的退库单号.")
                         : QStringLiteral("请先选择需要打印的出库单号."));
        return;
    }
    // Drops the separator the list ends with: '101','102', becomes '101','102'.
    numbers.chop(1);
    // Returns are passed on as the quoted text, issues as separate numbers together with the
    // period and department for the template.
    if (returns)
        PrintStockReturnsMerged(numbers, false, 24);
    else
        PrintIssueByTemplate(NumbersOfQuotedList(numbers), PeriodText(), CmbGHDW->currentText());
}

void TfrmYK_CKDHZ::ToolButton1Click()
{
    // Prints the document list of the tab on show, not its lines, and needs no selected rows.
    if (ReturnsPageShown())
        PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品退库单"), QString(), QString(), QString(),
                  QString(), QString());
    else
        PrintGrid(DBGridEhYCKD, HospitalFullName + QStringLiteral("药品出库单汇总"), QString(), QString(), QString(),
                  QString(), QString());
}
