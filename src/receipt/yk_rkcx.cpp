#include "receipt/yk_rkcx.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NoSuchNote = QStringLiteral("该入库单不存在！");

// "?,?,?" for n values.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

void fillCombo(TExpandComboBox *box, const QString &sql, const QString &captionField, const QString &codeField)
{
    QSqlQuery q = His().exec(sql);
    QStringList captions, codes;
    while (q.next()) {
        captions << q.value(captionField).toString();
        codes << q.value(codeField).toString().trimmed();
    }
    box->clear();
    box->addItems(captions);
    box->SetValues(codes);
    if (!captions.isEmpty())
        box->SetItemIndex(0);
}

// The caption of a code in a hidden box; empty for a code the box does not hold.
QString captionOf(const TExpandComboBox *box, const QVariant &code)
{
    const qsizetype i = box->Values().indexOf(code.toString().trimmed());
    return i >= 0 ? box->itemText(int(i)) : QString();
}

QLabel *addField(QWidget *form, QGridLayout *grid, int row, int col, const QString &caption, const QString &name)
{
    grid->addWidget(new QLabel(caption, form), row, col * 2);
    auto *value = new QLabel(form);
    value->setObjectName(name);
    value->setMinimumWidth(160);
    value->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(value, row, col * 2 + 1);
    return value;
}

} // namespace

TfrmYK_RKCX::TfrmYK_RKCX(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_RKCX"));
    setWindowTitle(QStringLiteral("药品入库更正"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnCX = AddToolButton(this, bar, QStringLiteral("TBtnCX"), QStringLiteral("冲销(&B)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    LblTitle = new QLabel(QStringLiteral("药库药品入库单"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont big = LblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    LblTitle->setFont(big);
    layout->addWidget(LblTitle);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("入库单号"), this), 0, 0);
    UMEdtRKDH = new TUserMaskEdit(this);
    UMEdtRKDH->setObjectName(QStringLiteral("UMEdtRKDH"));
    UMEdtRKDH->SetMaxLength(16);
    head->addWidget(UMEdtRKDH, 0, 1);
    LblRKLX = addField(this, head, 0, 1, QStringLiteral("入库类型"), QStringLiteral("LblRKLX"));
    LblGHDW = addField(this, head, 0, 2, QStringLiteral("供货单位"), QStringLiteral("LblGHDW"));
    LblJSFS = addField(this, head, 1, 0, QStringLiteral("结算方式"), QStringLiteral("LblJSFS"));
    LblCGY = addField(this, head, 1, 1, QStringLiteral("采购员"), QStringLiteral("LblCGY"));
    LblZKJE = addField(this, head, 1, 2, QStringLiteral("折扣金额"), QStringLiteral("LblZKJE"));
    head->setColumnStretch(6, 1);
    layout->addLayout(head);

    ECmbRKLX = new TExpandComboBox(this);
    ECmbRKLX->setObjectName(QStringLiteral("ECmbRKLX"));
    ECmbJSFS = new TExpandComboBox(this);
    ECmbJSFS->setObjectName(QStringLiteral("ECmbJSFS"));
    ECmbCGY = new TExpandComboBox(this);
    ECmbCGY->setObjectName(QStringLiteral("ECmbCGY"));
    for (TExpandComboBox *box : {ECmbRKLX, ECmbJSFS, ECmbCGY})
        box->setVisible(false);

    QueryYPRKD = new YkQuery(this);
    QueryYPRKD->setObjectName(QStringLiteral("QueryYPRKD"));
    QueryYPRKMX = new YkQuery(this);
    QueryYPRKMX->setObjectName(QStringLiteral("QueryYPRKMX"));
    QueryYPRKMX->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    QueryYPRKMX->OnCalcFields = [this](YkQuery &q, int row) { QueryYPRKMXCalcFields(q, row); };
    QueryYPRKMX->SetFieldGetText(QStringLiteral("YPSXRQ"),
                                 [](const QVariant &v) { return YMDFieldText(v.toString()); });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    YkGrid *g = DBGridEh1;
    SetUpPickList(g, QueryYPRKMX);
    g->setReadOnly(true);
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool money;
        bool sum;
    };
    static const Col cols[] = {
        {"FPH000", "发票号", 100, false, false},     {"YPMC00", "药品名称", 150, false, false},
        {"YPGG00", "规格", 110, false, false},       {"RKDW00", "单位", 40, false, false},
        {"RKSL00", "数量", 60, false, false},        {"KL0000", "扣率", 50, false, false},
        {"FPGJDJ", "购进价|单价", 70, false, false}, {"GJJE00", "购进价|金额", 80, true, true},
        {"LSDJ00", "零售价|单价", 70, false, false}, {"LSJE00", "零售价|金额", 80, true, true},
        {"PFDJ00", "批发价|单价", 70, false, false}, {"C_PFJE", "批发价|金额", 80, true, true},
        {"JXCJ00", "进销差价", 80, true, true},      {"PCKCSL", "批次库存", 70, false, false},
        {"SCPH00", "批号", 80, false, false},        {"YPSXRQ", "有效期", 90, false, false},
        {"SCCJZW", "厂家", 120, false, false},       {"CFWZMC", "存放位置", 80, false, false},
        {"BZ0000", "备注", 100, false, false},
    };
    g->setFooterRowCount(1);
    for (const Col &c : cols) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Footers.resize(1);
        if (c.money)
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        if (c.sum)
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
    }
    g->column(FindColumnIndex(g, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    layout->addWidget(g, 1);

    ConnectHandler(TBtnCX, this, &TfrmYK_RKCX::TBtnCXClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TfrmYK_RKCX::TBtnExitClick);
    connect(UMEdtRKDH, &TUserMaskEdit::KeyDown, this, &TfrmYK_RKCX::UMEdtRKDHKeyDown);
    FormCreate();
}

void TfrmYK_RKCX::FormCreate()
{
    try {
        fillCombo(ECmbRKLX, QStringLiteral("SELECT * FROM BM_YKRKLX "), QStringLiteral("RKLXMC"),
                  QStringLiteral("RKLXBH"));
        fillCombo(ECmbJSFS, QStringLiteral("SELECT * FROM BM_FKFS00 "), QStringLiteral("FKFSMC"),
                  QStringLiteral("FKFSBH"));
        fillCombo(ECmbCGY, QStringLiteral("SELECT YGBH00,ZWXM00 FROM BM_YGBM00 WHERE YGXZ00='6'"),
                  QStringLiteral("ZWXM00"), QStringLiteral("YGBH00"));
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKCX::FirstShown()
{
    FormShow();
}

void TfrmYK_RKCX::FormShow()
{
    MarkFirstShown();
    ApplyColumnSwitches(DBGridEh1, ReversalLineColumnSwitches());
}

void TfrmYK_RKCX::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择"));
}

void TfrmYK_RKCX::UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    try {
        openNote();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKCX::openNote()
{
    const QString number = frmDB->SF_YK_GETDJH(QStringLiteral("YKRKDH_CX"), UMEdtRKDH->text().trimmed()).trimmed();
    UMEdtRKDH->setText(number);
    auto refuse = [this](const QString &text) {
        ShowInfo(text);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
    };
    LoadReversalHead(number);
    if (QueryYPRKD->IsEmpty()) {
        refuse(NoSuchNote);
        return;
    }
    if (m_type == QLatin1String("10")) {
        refuse(QStringLiteral("冲账入库单无法冲销！"));
        return;
    }
    LoadReversalLines(number);
    if (QueryYPRKMX->IsEmpty()) {
        refuse(NoSuchNote);
        return;
    }
    m_number = number;
    showHead();
}

void TfrmYK_RKCX::LoadReversalHead(const QString &number)
{
    QueryYPRKD->SQL = QStringList{
        QStringLiteral("SELECT R.RKLXBH, G.CRBMBH AS GHDWNM, G.CRBMMC AS GHDWMC, R.CGYBH0, R.JHRQ00, R.FKFSBH,"
                       " R.ZKJE00"),
        QStringLiteral(" FROM YK_YPRKD0 R JOIN VW_YK_YPCRKDW G ON R.GHDWNM = G.CRBMNM"),
        QStringLiteral(" WHERE R.RKZT00 <> '0' AND R.YKBMBH = ? AND R.RKDH00 = ?")};
    QueryYPRKD->Params = {StoreDeptId, number};
    QueryYPRKD->Open();
    m_type = QueryYPRKD->IsEmpty() ? QString() : QueryYPRKD->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed();
}

void TfrmYK_RKCX::LoadReversalLines(const QString &number)
{
    QueryYPRKMX->SQL = ReceiptLinesSql({.ordinaryOnly = true, .reversalFigures = true});
    QueryYPRKMX->Params = {number};
    QueryYPRKMX->Open();
}

void TfrmYK_RKCX::showHead()
{
    LblRKLX->setText(captionOf(ECmbRKLX, QueryYPRKD->FieldValue(QStringLiteral("RKLXBH"))));
    LblGHDW->setText(QueryYPRKD->FieldValue(QStringLiteral("GHDWMC")).toString());
    LblCGY->setText(captionOf(ECmbCGY, QueryYPRKD->FieldValue(QStringLiteral("CGYBH0"))));
    const QVariant discount = QueryYPRKD->FieldValue(QStringLiteral("ZKJE00"));
    LblZKJE->setText(discount.isNull() ? QString() : FormatFloat(QStringLiteral("0.00"), discount.toDouble()));
    LblJSFS->setText(captionOf(ECmbJSFS, QueryYPRKD->FieldValue(QStringLiteral("FKFSBH"))));
}

void TfrmYK_RKCX::QueryYPRKMXCalcFields(YkQuery &q, int row)
{
    ReceiptLineCalcFields(q, row);
}

void TfrmYK_RKCX::TBtnCXClick()
{
    if (m_number.isEmpty() || UMEdtRKDH->text().trimmed() != m_number || !QueryYPRKMX->Active() ||
        QueryYPRKMX->IsEmpty())
        return;
    QString starList, commaList;
    GridSelectedValues(DBGridEh1, QStringLiteral("YPRKPC"), QStringLiteral("*"), starList);
    if (starList.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要冲销的入库批次,再做冲销操作."));
        return;
    }
    GridSelectedValues(DBGridEh1, QStringLiteral("YPRKPC"), QStringLiteral(","), commaList);
    commaList.chop(1);
    RunHandler([&] { reverse(starList, commaList); });
}

void TfrmYK_RKCX::reverse(const QString &starList, const QString &commaList)
{
    const QStringList batches = commaList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVariantList keys;
    for (const QString &b : batches)
        keys << b.trimmed().toLongLong();
    QSqlQuery issued = His().exec(QStringLiteral("select count(1) COUNT0 from YK_YPRKMX where YPRKPC in (") +
                                      placeholders(keys.size()) + QStringLiteral(") and RKSL00*ZHL000<>PCKCSL"),
                                  keys);
    if (issued.next() && issued.value(0).toInt() > 0 &&
        !AskYesNo(QStringLiteral("有药品已被出库,将以剩余批次库存冲销,是否继续?"), AskCaption))
        return;

    QString reversalNo;
    {
        // The procedure leaves its work in this connection's transaction.
        DbTransaction tx;
        reversalNo = ReverseReceiptBatches(m_number, starList, SessionEmployeeId);
        tx.commit();
    }
    ShowInfo(QStringLiteral("冲销成功."));
    if (AskYesNo(QStringLiteral("是否打印冲销单?"), AskCaption))
        PrintReceipt(reversalNo, false, 1);
    LoadReversalHead(m_number);
    LoadReversalLines(m_number);
}

void TfrmYK_RKCX::TBtnExitClick()
{
    close();
}
