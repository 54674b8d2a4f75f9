#include "requisition/yk_ckcx.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"
#include "requisition/issuecorrection.h"
#include "requisition/outboundnotes.h"
#include "requisition/requisitionnote.h"
#include "requisition/supplierreturnnote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NoSuchDocument = QStringLiteral("该申领单不存在！");

QLabel *addField(QWidget *form, QGridLayout *grid, int col, const QString &caption, const QString &name)
{
    grid->addWidget(new QLabel(caption, form), 0, col * 2);
    auto *value = new QLabel(form);
    value->setObjectName(name);
    value->setMinimumWidth(160);
    value->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(value, 0, col * 2 + 1);
    return value;
}

} // namespace

TfrmYK_CKCX::TfrmYK_CKCX(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_CKCX"));
    setWindowTitle(QStringLiteral("出库错误更正"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnCX = AddToolButton(this, bar, QStringLiteral("TBtnCX"), QStringLiteral("冲销(&B)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    LblTitle = new QLabel(QStringLiteral("药品出库单"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont big = LblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    LblTitle->setFont(big);
    layout->addWidget(LblTitle);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("出库单号"), this), 0, 0);
    UMEdtSLDH = new TUserMaskEdit(this);
    UMEdtSLDH->setObjectName(QStringLiteral("UMEdtSLDH"));
    UMEdtSLDH->SetMaxLength(16);
    head->addWidget(UMEdtSLDH, 0, 1);
    stLYBM = addField(this, head, 1, QStringLiteral("出库部门"), QStringLiteral("stLYBM"));
    stJLR = addField(this, head, 2, QStringLiteral("经领人"), QStringLiteral("stJLR"));
    stCKLX = addField(this, head, 3, QStringLiteral("出库类型"), QStringLiteral("stCKLX"));
    head->setColumnStretch(8, 1);
    layout->addLayout(head);

    QueryYPSLD = new YkQuery(this);
    QueryYPSLD->setObjectName(QStringLiteral("QueryYPSLD"));
    QuerySLMX = new YkQuery(this);
    QuerySLMX->setObjectName(QStringLiteral("QuerySLMX"));
    for (const char *f : {"C_GJJE", "C_QLJE", "C_JXCJ"})
        QuerySLMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QuerySLMX->OnCalcFields = [this](YkQuery &q, int row) { QuerySLMXCalcFields(q, row); };

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    YkGrid *g = DBGridEh1;
    SetUpPickList(g, QuerySLMX);
    g->setReadOnly(true);
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool money;
    };
    static const Col cols[] = {
        {"YPMC00", "药品名称", 160, false},   {"YPGG00", "规格", 110, false},       {"QLDW00", "单位", 50, false},
        {"SFSL00", "数量", 70, false},        {"GJDJ00", "购进价|单价", 80, false}, {"C_GJJE", "购进价|金额", 90, true},
        {"QLDJ00", "零售价|单价", 80, false}, {"C_QLJE", "零售价|金额", 90, true},  {"C_JXCJ", "进销差价", 90, true},
    };
    g->setFooterRowCount(1);
    for (const Col &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        if (c.money) {
            g->column(i).DisplayFormat = QStringLiteral("0.00");
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
        }
    }
    g->column(FindColumnIndex(g, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    layout->addWidget(g, 1);

    ConnectHandler(TBtnCX, this, &TfrmYK_CKCX::TBtnCXClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_CKCX::TBtnPrintClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TfrmYK_CKCX::TBtnExitClick);
    connect(UMEdtSLDH, &TUserMaskEdit::KeyDown, this, &TfrmYK_CKCX::UMEdtSLDHKeyDown);
}

void TfrmYK_CKCX::FirstShown()
{
    FormShow();
}

void TfrmYK_CKCX::FormShow()
{
    MarkFirstShown();
    UMEdtSLDH->clear();
    UMEdtSLDH->setFocus();
    QuerySLMX->Close();
}

void TfrmYK_CKCX::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择"));
}

void TfrmYK_CKCX::UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    RunHandler([this] { openDocument(); });
}

void TfrmYK_CKCX::openDocument()
{
    const QString number = frmDB->SF_YK_GETDJH(QStringLiteral("YKYPQLDH_CX"), UMEdtSLDH->text().trimmed()).trimmed();
    UMEdtSLDH->setText(number);
    LoadIssueHead(number);
    showHead();
    if (QueryYPSLD->IsEmpty()) {
        QuerySLMX->Close();
        ShowInfo(NoSuchDocument);
        UMEdtSLDH->setFocus();
        UMEdtSLDH->selectAll();
        return;
    }
    m_number = number;
    LoadIssueLines(number);
}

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
    m_kind = QueryYPSLD->IsEmpty() ? QString() : QueryYPSLD->FieldValue(QStringLiteral("CKLXBH")).toString().trimmed();
}

void TfrmYK_CKCX::LoadIssueLines(const QString &number)
{
    QuerySLMX->SQL =
        QStringList{QStringLiteral("SELECT * FROM YK_YPQLMX"), QStringLiteral(" WHERE YPQLDH = ? AND CXBZ00 = 'Z'"),
                    QStringLiteral(" ORDER BY YPQLPC")};
    QuerySLMX->Params = {number};
    QuerySLMX->Open();
}

void TfrmYK_CKCX::showHead()
{
    const bool found = !QueryYPSLD->IsEmpty();
    auto text = [&](const char *field) {
        return found ? QueryYPSLD->FieldValue(QLatin1String(field)).toString().trimmed() : QString();
    };
    stLYBM->setText(text("CRBMMC"));
    stJLR->setText(text("ZWXM00"));
    stCKLX->setText(text("CKLXMC"));
}

void TfrmYK_CKCX::QuerySLMXCalcFields(YkQuery &q, int row)
{
    const double issued = q.Value(row, QStringLiteral("SFSL00")).toDouble();
    const double purchase = AmountOf(issued, q.Value(row, QStringLiteral("GJDJ00")).toDouble());
    const double retail = AmountOf(issued, q.Value(row, QStringLiteral("QLDJ00")).toDouble());
    q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q.SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

void TfrmYK_CKCX::TBtnCXClick()
{
    if (m_number.isEmpty() || UMEdtSLDH->text().trimmed() != m_number || !QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    QString starList;
    GridSelectedValues(DBGridEh1, QStringLiteral("YPQLPC"), QStringLiteral("*"), starList);
    if (starList.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要冲销的出库批次,再做冲销操作."));
        return;
    }
    reverse(starList);
}

void TfrmYK_CKCX::reverse(const QString &starList)
{
    {
        // The procedure leaves its work in this connection's transaction.
        DbTransaction tx;
        m_reversal = ReverseIssueLines(m_number, starList, SessionEmployeeId, His()).reversal;
        tx.commit();
    }
    ShowInfo(QStringLiteral("冲销成功."));
    if (AskYesNo(QStringLiteral("是否打印冲销单?"), QStringLiteral("询问")))
        printReversal(m_reversal);
    LoadIssueHead(m_number);
    showHead();
    LoadIssueLines(m_number);
}

void TfrmYK_CKCX::printReversal(const QString &number)
{
    switch (IssueNoteKindOf(m_kind)) {
    case IssueNoteKind::Requisition:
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
void TfrmYK_CKCX::TBtnPrintClick()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    const QString dept = stLYBM->text();
    GridPrintTexts texts;
    texts.Title = HospitalFullName + QStringLiteral("药品申领单");
    texts.Subtitle = QStringLiteral("领用部门:") + dept + QStringLiteral("    №") + m_number;
    texts.Footer1 = QStringLiteral("药品会计：    仓管员：           经办人:") + stJLR->text();
    texts.Footer2 = QStringLiteral("打印日期：") + ServerDate();
    int headingRow = 0;
    const Sheet sheet = BuildGridSheet(*DBGridEh1, texts, &headingRow);
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(texts.Title)) {
        DrawSheet(sheet, headingRow, *printer, true);
        return;
    }
    ShowPrintPreview(texts.Title, [&](QPagedPaintDevice &device) { DrawSheet(sheet, headingRow, device, false); });
}

void TfrmYK_CKCX::TBtnExitClick()
{
    close();
}
