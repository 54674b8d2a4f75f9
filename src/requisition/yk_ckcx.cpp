/*
 * Loads an issued document by its number, has chosen lines reversed and prints the result. The
 * base class is configured by correctionKind() and reaches this code through the overrides; the
 * head supplies the labels and the kind, the lines fill the grid. LoadIssueHead leaves the issue
 * kind in m_kind, and PrintReversal picks the form from it, so the head has to be loaded before a
 * reversal is printed. PrintNote works differently: it draws the grid as it stands, on a printer
 * or in the preview.
 */
#include "requisition/yk_ckcx.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"
#include "requisition/issuecorrection.h"
#include "requisition/outboundnotes.h"
#include "requisition/requisitionnote.h"
#include "requisition/supplierreturnnote.h"

#include <QLabel>
#include <QPagedPaintDevice>

namespace {

// Amounts follow the issued quantity SFSL00, not the requested one. With 10 issued at purchase
// 1.25 and retail 1.50, the row gets 12.50, 15.00 and a margin of 2.50. An empty quantity or price
// reads as 0.
void issueLineAmounts(YkQuery &q, int row)
{
    const double issued = q.Value(row, QStringLiteral("SFSL00")).toDouble();
    const double purchase = AmountOf(issued, q.Value(row, QStringLiteral("GJDJ00")).toDouble());
    const double retail = AmountOf(issued, q.Value(row, QStringLiteral("QLDJ00")).toDouble());
    q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q.SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    // Taken from the two amounts already computed, so the margin agrees with the columns shown
    // beside it.
    q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

// Kept static so that the reference handed to the base class stays valid. The calcFields names
// must match those issueLineAmounts sets, and the head names those the constructor looks up.
const CorrectionKind &correctionKind()
{
    static const CorrectionKind kind{
        .formName = QStringLiteral("frmYK_CKCX"),
        .caption = QStringLiteral("出库错误更正"),
        .title = QStringLiteral("药品出库单"),
        .numberCaption = QStringLiteral("出库单号"),
        .numberBox = QStringLiteral("UMEdtSLDH"),
        .numberKey = QStringLiteral("YKYPQLDH_CX"),
        .headQuery = QStringLiteral("QueryYPSLD"),
        .linesQuery = QStringLiteral("QuerySLMX"),
        .numberField = QStringLiteral("YPQLDH"),
        .head = {{QStringLiteral("出库部门"), QStringLiteral("stLYBM"), 0, 1},
                 {QStringLiteral("经领人"), QStringLiteral("stJLR"), 0, 2},
                 {QStringLiteral("出库类型"), QStringLiteral("stCKLX"), 0, 3}},
        .calcFields = {QStringLiteral("C_GJJE"), QStringLiteral("C_QLJE"), QStringLiteral("C_JXCJ")},
        .calc = &issueLineAmounts,
        .columns = {{"YPMC00", "药品名称", 160, false, false},
                    {"YPGG00", "规格", 110, false, false},
                    {"QLDW00", "单位", 50, false, false},
                    {"SFSL00", "数量", 70, false, false},
                    {"GJDJ00", "购进价|单价", 80, false, false},
                    {"C_GJJE", "购进价|金额", 90, true, true},
                    {"QLDJ00", "零售价|单价", 80, false, false},
                    {"C_QLJE", "零售价|金额", 90, true, true},
                    {"C_JXCJ", "进销差价", 90, true, true}},
        .lineKey = QStringLiteral("YPQLPC"),
        .missingText = QStringLiteral("该申领单不存在！"),
        .noSelectionText = QStringLiteral("请先选择需要冲销的出库批次,再做冲销操作."),
        .printButton = true,
        .clearsWhenMissing = true,
    };
    return kind;
}

} // namespace

// The members assigned here are further names for objects the base class already holds, so nothing
// new is created. A head label is found by its name from correctionKind().
TfrmYK_CKCX::TfrmYK_CKCX(QWidget *parent) : TfrmCorrectionList(correctionKind(), parent)
{
    UMEdtSLDH = NumberBox;
    stLYBM = HeadField(QStringLiteral("stLYBM"));
    stJLR = HeadField(QStringLiteral("stJLR"));
    stCKLX = HeadField(QStringLiteral("stCKLX"));
    QueryYPSLD = QueryNotes;
    QuerySLMX = QueryLines;
}

// Closing the lines keeps an earlier document out of the grid and makes PrintNote return at once
// until another is loaded.
void TfrmYK_CKCX::ScreenShown()
{
    UMEdtSLDH->clear();
    UMEdtSLDH->setFocus();
    QuerySLMX->Close();
}

// The left joins keep a document whose receiver or department is not on file; the plain join on
// BM_YKCKLX drops one whose kind is unknown. Documents in state '0' or '3' or of another store
// give an empty result.
void TfrmYK_CKCX::LoadIssueHead(const QString &number)
{
    QueryYPSLD->SQL =
        QStringList{QStringLiteral("SELECT R.YPQLDH, R.CKLXBH, R.CKQXBH, V.CRBMMC, G.ZWXM00, L.CKLXMC"),
                    QStringLiteral(" FROM YK_YPQLD0 R LEFT JOIN BM_YGBM00 G ON R.LYRBH0 = G.YGBH00"
                                   " LEFT JOIN VW_YK_YPCRKDW V ON R.CKQXBH = V.CRBMNM"
                                   " JOIN BM_YKCKLX L ON L.CKLXBH = R.CKLXBH"),
                    QStringLiteral(" WHERE R.QLZT00 NOT IN ('0', '3') AND R.YKBMBH = ? AND R.YPQLDH = ?")};
    QueryYPSLD->Params = {StoreDeptId, number};
    QueryYPSLD->Open();
    // Reset to empty when nothing is found, so the kind of the previous document cannot linger.
    // Trimming removes padding before IssueNoteKindOf compares it.
    m_kind = QueryYPSLD->IsEmpty() ? QString() : QueryYPSLD->FieldValue(QStringLiteral("CKLXBH")).toString().trimmed();
}

// Selects by number alone; store and state are checked by LoadIssueHead. The order is that of
// YPQLPC, the line key.
void TfrmYK_CKCX::LoadIssueLines(const QString &number)
{
    QuerySLMX->SQL =
        QStringList{QStringLiteral("SELECT * FROM YK_YPQLMX"), QStringLiteral(" WHERE YPQLDH = ? AND CXBZ00 = 'Z'"),
                    QStringLiteral(" ORDER BY YPQLPC")};
    QuerySLMX->Params = {number};
    QuerySLMX->Open();
}

void TfrmYK_CKCX::ShowHead()
{
    // Without a document the labels are emptied, not left with the previous names.
    const bool found = !QueryYPSLD->IsEmpty();
    auto text = [&](const char *field) {
        return found ? QueryYPSLD->FieldValue(QLatin1String(field)).toString().trimmed() : QString();
    };
    stLYBM->setText(text("CRBMMC"));
    stJLR->setText(text("ZWXM00"));
    stCKLX->setText(text("CKLXMC"));
}

// Hands the chosen lines on unchanged with the session's employee, and returns just the reversal
// part of the result, the number to print.
QString TfrmYK_CKCX::ReverseLines(const QString &number, const QString &starList)
{
    return ReverseIssueLines(number, starList, SessionEmployeeId, His()).reversal;
}

// The form follows the kind of the loaded document, not a lookup of the reversal itself. A kind
// outside the four cases prints nothing.
void TfrmYK_CKCX::PrintReversal(const QString &number)
{
    switch (IssueNoteKindOf(m_kind)) {
    case IssueNoteKind::Requisition:
        // "Y" and "YN" both choose the requisition form; other values, an empty one included,
        // choose the issue note.
        if (ParamYK_QLDSFDYYZ == QLatin1String("Y") || ParamYK_QLDSFDYYZ == QLatin1String("YN"))
            PrintRequisitionIssue(number, 0);
        else
            PrintIssueNote(number, 0, 10);
        break;
    case IssueNoteKind::Loss:
        PrintLossNote(number, false);
        break;
    case IssueNoteKind::SupplierReturn:
        PrintSupplierReturn(number, 0, 6);
        break;
    case IssueNoteKind::Transfer:
        PrintTransfer(number, false);
        break;
    }
}

// The grid itself on the page, with the document's head above and the signature
// captions below; the page number is printed at the foot of every page.
void TfrmYK_CKCX::PrintNote(const QString &)
{
    // The parameter is unused: the print takes the loaded lines and LoadedNumber(), so it needs an
    // open, non-empty grid.
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    const QString dept = stLYBM->text();
    GridPrintTexts texts;
    texts.Title = HospitalFullName + QStringLiteral("药品申领单");
    texts.Subtitle = QStringLiteral("领用部门:") + dept + QStringLiteral("    №") + LoadedNumber();
    texts.Footer1 = QStringLiteral("药品会计：    仓管员：           经办人:") + stJLR->text();
    texts.Footer2 = QStringLiteral("打印日期：") + ServerDate();
    int headingRow = 0;
    const Sheet sheet = BuildGridSheet(*DBGridEh1, texts, &headingRow);
    // Without a device the same sheet goes to the preview. The printer is owned here and released
    // when the block ends.
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(texts.Title)) {
        DrawSheet(sheet, headingRow, *printer, true);
        return;
    }
    // The lambda refers to the local sheet and headingRow, so it may be called only while this
    // method is still running.
    ShowPrintPreview(texts.Title, [&](QPagedPaintDevice &device) { DrawSheet(sheet, headingRow, device, false); });
}
