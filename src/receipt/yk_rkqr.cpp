#include "receipt/yk_rkqr.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/childforms.h"
#include "receipt/receiptconfirm.h"
#include "receipt/yk_yprk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Ask = QStringLiteral("询问");
const QString MultiSelectHint = QStringLiteral("Ctrl+鼠标或Shift+上下方向键---多行选择");

QString param(const QString &name)
{
    return ParamCache ? ParamCache->GetCS(name, QStringLiteral("N")) : QStringLiteral("N");
}

} // namespace

TfrmYK_RKQR::TfrmYK_RKQR(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_RKQR"));
    setWindowTitle(QStringLiteral("入库单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    LblGHDW = new QLabel(QStringLiteral("供货单位"), this);
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(260);
    LblGHDW->setBuddy(CmbGHDW);
    LblTitle = new QLabel(QStringLiteral("入库单确认"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    LblLYBM = new QLabel(QStringLiteral("发往部门"), this);
    LblLYBM->setObjectName(QStringLiteral("LblLYBM"));
    IEdtLYBM = new TInputEditBDE(this);
    IEdtLYBM->setObjectName(QStringLiteral("IEdtLYBM"));
    IEdtLYBM->setMinimumWidth(180);
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YK_YPCKFX");
    o.RecordNumber = 30;
    o.FieldNumber = 5;
    o.FieldList =
        QStringList{QStringLiteral("BMMC00"), QStringLiteral("单位名称"), QStringLiteral("150"), QStringLiteral("是"),
                    QStringLiteral("BH0000"), QStringLiteral("编号"),     QStringLiteral("60"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("BMBH00"), QStringLiteral("部门"),     QStringLiteral("40"),  QStringLiteral("否")};
    o.InputFieldBM = QStringLiteral("BH0000");
    o.InputFieldMC = QStringLiteral("BMMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.FilterStr = QStringLiteral("BMXZ00<>'6'");
    IEdtLYBM->setQueryOption(o);
    IEdtLYBM->setDataBaseName(TfrmDB::HisName);
    IEdtLYBM->setInputFieldIndex(svPYM);
    IEdtLYBM->setPPFX(pvQHPP);
    head->addWidget(LblGHDW);
    head->addWidget(CmbGHDW);
    head->addStretch(1);
    head->addWidget(LblTitle);
    head->addStretch(1);
    head->addWidget(LblLYBM);
    head->addWidget(IEdtLYBM);
    layout->addLayout(head);

    QueryCGY = new YkQuery(this);
    QueryCGY->setObjectName(QStringLiteral("QueryCGY"));
    QueryCGY->SQL << QStringLiteral("SELECT YGBH00, ZWXM00 FROM BM_YGBM00 WHERE YGXZ00='6'");
    QueryYPRKD = new YkQuery(this);
    QueryYPRKD->setObjectName(QStringLiteral("QueryYPRKD"));
    QueryYPRKMX = new YkQuery(this);
    QueryYPRKMX->setObjectName(QStringLiteral("QueryYPRKMX"));

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGridEhYRKD = new YkGrid(Splitter1);
    DBGridEhYRKD->setObjectName(QStringLiteral("DBGridEhYRKD"));
    DBGridEhYRKMX = new YkGrid(Splitter1);
    DBGridEhYRKMX->setObjectName(QStringLiteral("DBGridEhYRKMX"));
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 3);
    layout->addWidget(Splitter1, 1);
    buildNotesGrid();
    buildLinesGrid();

    connect(CmbGHDW, &QComboBox::currentIndexChanged, this, [this] { CmbGHDWChange(); });
    connect(QueryYPRKD, &YkQuery::currentChanged, this, [this] { LoadLines(); });
    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this, &TfrmYK_RKQR::IEdtLYBMKeyDown);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == IEdtLYBM)
            IEdtLYBMEnter();
    });
}

void TfrmYK_RKQR::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddToolButton(this, bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TbtnEDIT = AddToolButton(this, bar, QStringLiteral("TbtnEDIT"), QStringLiteral("修改(&E)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnHZDY = AddToolButton(this, bar, QStringLiteral("TBtnHZDY"), QStringLiteral("汇总打印(&Z)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TbtnEDIT->setVisible(false);
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    bar->addSpacing(12);
    NavFirst = AddToolButton(this, bar, QStringLiteral("NavFirst"), QStringLiteral("|◀"), QStringLiteral("首记录"));
    NavPrior = AddToolButton(this, bar, QStringLiteral("NavPrior"), QStringLiteral("◀"), QStringLiteral("上一记录"));
    NavNext = AddToolButton(this, bar, QStringLiteral("NavNext"), QStringLiteral("▶"), QStringLiteral("下一记录"));
    NavLast = AddToolButton(this, bar, QStringLiteral("NavLast"), QStringLiteral("▶|"), QStringLiteral("末记录"));
    bar->addStretch(1);
    layout->addLayout(bar);

    connect(TBtnConfirm, &QToolButton::clicked, this, &TfrmYK_RKQR::TBtnConfirmClick);
    connect(TBtnRefresh, &QToolButton::clicked, this, &TfrmYK_RKQR::TBtnRefreshClick);
    connect(TbtnEDIT, &QToolButton::clicked, this, &TfrmYK_RKQR::TbtnEDITClick);
    connect(TBtnPrint, &QToolButton::clicked, this, &TfrmYK_RKQR::TBtnPrintClick);
    connect(TBtnHZDY, &QToolButton::clicked, this, &TfrmYK_RKQR::TBtnHZDYClick);
    connect(TBtnExit, &QToolButton::clicked, this, &TfrmYK_RKQR::TBtnExitClick);
    connect(NavFirst, &QToolButton::clicked, this, [this] { QueryYPRKD->SetRecNo(0); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { QueryYPRKD->SetRecNo(qMax(0, QueryYPRKD->RecNo() - 1)); });
    connect(NavNext, &QToolButton::clicked, this, [this] { QueryYPRKD->SetRecNo(QueryYPRKD->RecNo() + 1); });
    connect(NavLast, &QToolButton::clicked, this, [this] { QueryYPRKD->SetRecNo(QueryYPRKD->RecordCount() - 1); });
}

void TfrmYK_RKQR::buildNotesGrid()
{
    // The purchaser's name comes from the purchasers' list, as a look-up field would.
    QueryYPRKD->AddCalcField(QStringLiteral("L_CGYXM"), FieldKind::String);
    QueryYPRKD->OnCalcFields = [this](YkQuery &q, int row) {
        const QString buyer = q.Value(row, QStringLiteral("CGYBH0")).toString();
        QString name;
        for (int r = 0; r < QueryCGY->RecordCount() && !buyer.isEmpty(); ++r)
            if (QueryCGY->Value(r, QStringLiteral("YGBH00")).toString() == buyer)
                name = QueryCGY->Value(r, QStringLiteral("ZWXM00")).toString();
        q.SetCalcValue(row, QStringLiteral("L_CGYXM"), name);
    };
    QueryYPRKD->SetFieldGetText(QStringLiteral("JHRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });

    YkGrid *g = DBGridEhYRKD;
    g->setDataSet(QueryYPRKD);
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->addColumn(QStringLiteral("YKBMMC"), QStringLiteral("药库部门"), 110);
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    g->addColumn(QStringLiteral("RKLXMC"), QStringLiteral("入库类型"), 80);
    g->addColumn(QStringLiteral("JHRQ00"), QStringLiteral("进货日期"), 100);
    const int discount = g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80);
    g->column(discount).DisplayFormat = QStringLiteral("0.00");
    const int payable = g->addColumn(QStringLiteral("SFJE00"), QStringLiteral("实付金额"), 90);
    g->column(payable).DisplayFormat = QStringLiteral("0.00");
    const int pay = g->addColumn(QStringLiteral("FKFSBH"), QStringLiteral("付款方式"), 70);
    g->column(pay).PickList = PaymentModeCaptions();
    g->column(pay).KeyList = PaymentModeCodes();
    g->addColumn(QStringLiteral("L_CGYXM"), QStringLiteral("采购员"), 70);
    g->setColumnVisible(g->addColumn(QStringLiteral("BZ0000"), QStringLiteral("备注"), 120), false);
    g->addColumn(QStringLiteral("CZYXM0"), QStringLiteral("录入员"), 70);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

void TfrmYK_RKQR::buildLinesGrid()
{
    QueryYPRKMX->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    QueryYPRKMX->OnCalcFields = [this](YkQuery &q, int row) { QueryYPRKMXCalcFields(q, row); };
    for (const char *f : {"JHRQ00", "YPSXRQ", "FPRQ00"})
        QueryYPRKMX->SetFieldGetText(QString::fromLatin1(f),
                                     [](const QVariant &v) { return YMDFieldText(v.toString()); });
    AddReceiptLineColumns(DBGridEhYRKMX, QueryYPRKMX, ReceiptLineLayout::Confirmation);
}

void TfrmYK_RKQR::showEvent(QShowEvent *event)
{
    TfrmOperateModel::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmYK_RKQR::FormShow()
{
    m_shown = true;
    applyColumnSwitches();
    try {
        RefreshSuppliers();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKQR::applyColumnSwitches()
{
    YkGrid *lines = DBGridEhYRKMX;
    YkGrid *notes = DBGridEhYRKD;
    ApplyReceiptLineSwitches(lines);
    notes->setColumnVisible(FindColumnIndex(notes, QStringLiteral("ZKJE00")), ParamYK_YYGXH == QLatin1String("2"));
    if (ParamYK_YYGXH == QLatin1String("13")) {
        lines->setColumnVisible(FindColumnIndex(lines, QStringLiteral("FPRQ00")), true);
        notes->setColumnVisible(FindColumnIndex(notes, QStringLiteral("L_CGYXM")), true);
        notes->setColumnVisible(FindColumnIndex(notes, QStringLiteral("YKBMMC")), true);
    }
    TbtnEDIT->setVisible(ParamYK_YYGXH == QLatin1String("22"));
    const bool issueOn = issueOnConfigured();
    LblLYBM->setVisible(issueOn);
    IEdtLYBM->setVisible(issueOn);
}

void TfrmYK_RKQR::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(MultiSelectHint);
}

void TfrmYK_RKQR::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        GridMoveCell(this, DBGridEhYRKMX, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : shift);
    } else if (key == Qt::Key_1 && (shift & Qt::AltModifier)) {
        CmbGHDW->setFocus();
        key = 0;
    }
}

bool TfrmYK_RKQR::issueOnConfigured() const
{
    return param(QStringLiteral("YK_RKQRSFZDCDXZYF")) == QLatin1String("Y");
}

QString TfrmYK_RKQR::supplierCode() const
{
    return CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue();
}

void TfrmYK_RKQR::TBtnRefreshClick()
{
    try {
        RefreshSuppliers();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKQR::RefreshSuppliers()
{
    const QString remembered = CmbGHDW->currentText();
    QSqlQuery q = His().exec(
        QStringLiteral("SELECT DISTINCT A.GHDWNM, B.GHDWMC FROM YK_YPRKD0 A JOIN VW_YK_GHDW00 B ON B.GHDWNM = A.GHDWNM"
                       " WHERE A.RKZT00 = '0'"
                       " AND A.YKBMBH IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00 = '3' AND BMXZ00 IN ('6')"
                       " AND YGBH00 = ?)"
                       " AND A.YKBMBH = ? AND COALESCE(A.RKLXBH, '') NOT IN ('02', '06')"
                       " ORDER BY A.GHDWNM"),
        {SessionEmployeeId, StoreDeptId});
    QStringList captions, codes;
    while (q.next()) {
        codes << q.value(0).toString();
        captions << q.value(1).toString();
    }
    {
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->clear();
        CmbGHDW->addItems(captions);
        CmbGHDW->SetValues(codes);
        if (!captions.isEmpty())
            CmbGHDW->SetItemIndex(remembered.isEmpty() ? 0 : int(captions.indexOf(remembered)));
    }
    QueryCGY->Open();
    LoadNotes();
}

void TfrmYK_RKQR::CmbGHDWChange()
{
    try {
        LoadNotes();
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKQR::LoadNotes()
{
    QStringList sql{
        QStringLiteral("SELECT A.YKBMBH, S.BMMC00 AS YKBMMC, A.RKDH00, A.RKLXBH, A.JHRQ00, A.FKFSBH, A.CGYBH0,"
                       " A.ZKJE00, COALESCE((SELECT SUM(M.GJJE00) FROM YK_YPRKMX M WHERE M.RKDH00 = A.RKDH00), 0)"
                       " - COALESCE(A.ZKJE00, 0) AS SFJE00, L.RKLXMC, A.BZ0000, Y.ZWXM00 AS CZYXM0"),
        QStringLiteral(" FROM YK_YPRKD0 A LEFT JOIN BM_BMBM00 S ON S.BMBH00 = A.YKBMBH"
                       " LEFT JOIN BM_YKRKLX L ON L.RKLXBH = A.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00 = A.CZYBH0"),
        QStringLiteral(" WHERE A.RKZT00 = '0' AND COALESCE(A.RKLXBH, '') NOT IN ('06', '02') AND A.GHDWNM = ?")};
    QVariantList params{supplierCode().toLongLong()};
    if (ParamYK_YYGXH == QLatin1String("13")) {
        sql << QStringLiteral(" AND A.YKBMBH IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00 = '3'"
                              " AND BMXZ00 = '6' AND YGBH00 = ?)");
        params << SessionEmployeeId;
    } else {
        sql << QStringLiteral(" AND A.YKBMBH = ?");
        params << StoreDeptId;
    }
    sql << QStringLiteral(" ORDER BY A.YKBMBH, A.RKDH00");
    QueryYPRKD->SQL = sql;
    QueryYPRKD->Params = params;
    QueryYPRKD->Open();
}

void TfrmYK_RKQR::LoadLines()
{
    const QString number = QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString();
    QueryYPRKMX->SQL = QStringList{
        QStringLiteral("SELECT M.*, D.YPBM00, D.YPMLBZ FROM YK_YPRKMX M LEFT JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00"
                       " WHERE M.RKDH00 = ?"),
        QStringLiteral(" ORDER BY M.YPRKPC")};
    QueryYPRKMX->Params = {number};
    try {
        QueryYPRKMX->Open();
    } catch (const std::exception &e) {
        QueryYPRKMX->Close();
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmYK_RKQR::QueryYPRKMXCalcFields(YkQuery &q, int row)
{
    ReceiptLineCalcFields(q, row);
}

void TfrmYK_RKQR::TBtnConfirmClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    if (!AskYesNo(QStringLiteral("该入库单将确认入库,是否继续?"), Ask))
        return;
    if (issueOnConfigured() && (IEdtLYBM->text().trimmed().isEmpty() || IEdtLYBM->SelectedValues.size() < 5)) {
        ShowMsg(QStringLiteral("请选择发往部门，系统将自动增加该部门药品库存！"), 3);
        return;
    }
    confirmCurrent();
}

void TfrmYK_RKQR::confirmCurrent()
{
    ReceiptConfirmation c;
    c.RKDH00 = QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    c.temporary = QueryYPRKD->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryReceiptRemark;
    c.separateAudit = ParamYK_RCKYKSFSH == QLatin1String("Y");
    c.makeRequisition = ParamYK_RKQRSFSCQLD == QLatin1String("Y");
    c.issueToDepartment = issueOnConfigured();
    c.destination = c.issueToDepartment ? IEdtLYBM->SelectedValues.value(4).trimmed().toInt() : 0;
    c.employee = SessionEmployeeId;
    c.store = StoreDeptId;
    c.sessionSerial = SessionLogSerialCopy;
    try {
        const QString refusal = StoreLockRefusal(StoreDeptId);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return;
        }
        // One transaction: the note, its requisition and its issue are confirmed together or not at all.
        ConfirmReceipt(c);
        RunSQL(QStringLiteral("Commit"));
    } catch (const std::exception &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return;
    }
    ShowInfo(QStringLiteral("确认成功!"));
    try {
        if (!printConfirmed(c.RKDH00))
            return;
        if (c.makeRequisition)
            openRequisition(c.requisitionNo);
        LoadNotes();
        dropSupplierWhenDone();
    } catch (const std::exception &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

// False when the copies dialog was cancelled: the handler then stops there.
bool TfrmYK_RKQR::printConfirmed(const QString &number)
{
    if (UserYK_SFDYRKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    } else if (!AskYesNo(QStringLiteral("是否打印?"), Ask)) {
        return true;
    }
    int copies = 1;
    if (param(QStringLiteral("YK_RCKDQRSFDYDF")) == QLatin1String("Y")) {
        const auto &ask = ReceiptScreenRoutes().AskPrintCopies;
        copies = ask ? ask() : 1;
        if (copies <= 0)
            return false;
    }
    for (int i = 0; i < copies; ++i)
        PrintReceipt(number, false, 1);
    return true;
}

// The requisition copied from the note opens in the requisition entry screen, in edit
// mode, so that the user chooses where it goes. A failure there only closes that screen.
void TfrmYK_RKQR::openRequisition(const QString &number)
{
    OpenDocumentInScreen(QStringLiteral("frmYK_YPSRDSR"), QStringLiteral("UMEdtSLDH"), number,
                         QStringLiteral("TBtnEdit"));
}

void TfrmYK_RKQR::dropSupplierWhenDone()
{
    if (!QueryYPRKD->IsEmpty() || CmbGHDW->ItemIndex() < 0)
        return;
    const int i = CmbGHDW->ItemIndex();
    {
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->removeItem(i);
        CmbGHDW->Values().removeAt(i);
        CmbGHDW->SetItemIndex(CmbGHDW->count() > 0 ? 0 : -1);
    }
    LoadNotes();
}

void TfrmYK_RKQR::TbtnEDITClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    const QString number = QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    TfrmYK_YPRK::OpenReceiptNote(number);
    close();
}

void TfrmYK_RKQR::TBtnPrintClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    PrintReceipt(QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(), true, 1);
}

void TfrmYK_RKQR::TBtnHZDYClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    PrintSelectedSummary(DBGridEhYRKD);
}

void TfrmYK_RKQR::TBtnExitClick()
{
    close();
}

void TfrmYK_RKQR::IEdtLYBMEnter()
{
    IEdtLYBM->QueryOption().RecordNumber = UserHintRows;
    IEdtLYBM->setPPFX(UserMatchMode);
    IEdtLYBM->setInputFieldIndex(UserInputField);
}

void TfrmYK_RKQR::IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        DBGridEhYRKD->setFocus();
}

// ---------------------------------------------------------------------------
// Shared with the audit and reversal screens

QToolButton *AddToolButton(QWidget *form, QHBoxLayout *bar, const QString &name, const QString &caption,
                           const QString &hint)
{
    auto *b = new QToolButton(form);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumSize(hint.isEmpty() ? 76 : 30, 30);
    bar->addWidget(b);
    return b;
}

QStringList PaymentModeCaptions()
{
    return {QStringLiteral("转账"), QStringLiteral("现金"), QStringLiteral("信汇"),
            QStringLiteral("电汇"), QStringLiteral("托收"), QStringLiteral("其他")};
}

QStringList PaymentModeCodes()
{
    return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
            QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};
}

void AddReceiptLineColumns(YkGrid *g, YkQuery *query, ReceiptLineLayout layout)
{
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool visible;
        const char *format;
        bool sum;
    };
    static const Col head[] = {
        {"FPH000", "发票号", 100, true, "", false},        {"FPRQ00", "发票日期", 80, false, "", false},
        {"FPFLH0", "附联号", 70, false, "", false},        {"YPBM00", "药品编码", 80, true, "", false},
        {"YPMC00", "药品名称", 150, true, "", false},      {"YPGG00", "规格", 110, true, "", false},
        {"RKDW00", "单位", 40, true, "", false},           {"RKSL00", "数量", 60, true, "", false},
        {"KL0000", "扣率", 50, true, "", false},           {"FPGJDJ", "购进价|单价", 70, true, "", false},
        {"GJJE00", "购进价|金额", 80, true, "0.00", true}, {"PFDJ00", "批发价|单价", 70, true, "", false},
        {"C_PFJE", "批发价|金额", 80, true, "0.00", true}, {"LSDJ00", "零售价|单价", 70, true, "", false},
        {"LSJE00", "零售价|金额", 80, true, "0.00", true}, {"JXCJ00", "进销差价", 80, true, "0.00", true},
        {"SCPH00", "批号", 80, true, "", false},           {"YPSXRQ", "有效期", 90, true, "", false},
        {"JHRQ00", "进货日期", 90, true, "", false},       {"SCCJZW", "厂家", 120, true, "", false},
        {"CDMC00", "产地", 80, true, "", false},           {"CFWZMC", "存放位置", 80, true, "", false},
        {"BZ0000", "备注", 100, true, "", false},          {"SFZBYP", "中标药", 50, true, "", false},
        {"ZBXH00", "中标序号", 70, true, "", false},       {"ZBQNM0", "中标期", 70, true, "", false},
    };
    g->setDataSet(query);
    g->setReadOnly(true);
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->AllowAppend = false;
    for (const Col &c : head) {
        if (layout == ReceiptLineLayout::Audit && qstrcmp(c.field, "YPBM00") == 0)
            continue;
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).Visible = c.visible;
        g->column(i).DisplayFormat = QString::fromLatin1(c.format);
        if (qstrcmp(c.field, "SFZBYP") == 0) {
            g->column(i).PickList = QStringList{QStringLiteral("是"), QStringLiteral("否")};
            g->column(i).KeyList = QStringList{QStringLiteral("Y"), QStringLiteral("N")};
        }
    }
    if (layout == ReceiptLineLayout::Audit)
        g->column(g->addColumn(QStringLiteral("PZWH00"), QStringLiteral("批准文号"), 100)).Visible = true;
    g->addColumn(QStringLiteral("YPMLBZ"), QStringLiteral("药品目录备注"), 120);
    g->setFooterRowCount(1);
    for (int i = 0; i < g->columnCount(); ++i) {
        const QString f = g->column(i).FieldName;
        if (f == QLatin1String("YPMC00"))
            g->column(i).Footers[0] = {YkGridFooter::Text, QStringLiteral("合   计"), {}, {}, {}};
        else if (f == QLatin1String("GJJE00") || f == QLatin1String("C_PFJE") || f == QLatin1String("LSJE00") ||
                 f == QLatin1String("JXCJ00"))
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
    }
    g->columnsChanged();
    // A read-only list: Enter moves on, and nothing may add or remove a line.
    g->OnKeyDown = [g](QKeyEvent *e) {
        YkQuery *q = g->dataSet();
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (q)
                q->SetRecNo(q->RecNo() + 1);
            return true;
        case Qt::Key_Down:
            return q && q->RecNo() >= q->RecordCount() - 1;
        case Qt::Key_Insert:
            return true;
        case Qt::Key_Delete:
            return bool(e->modifiers() & Qt::ControlModifier);
        default:
            return false;
        }
    };
    // Lines of a reversal (not an ordinary "Z" line) are written in red.
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
        if (grid.dataSet() &&
            grid.dataSet()->Value(row, QStringLiteral("CXBZ00")).toString().trimmed() != QLatin1String("Z"))
            p.foreground = Qt::red;
    };
}

void ApplyReceiptLineSwitches(YkGrid *g)
{
    auto show = [g](const char *field, bool visible) {
        const int i = FindColumnIndex(g, QString::fromLatin1(field));
        if (i >= 0)
            g->setColumnVisible(i, visible);
    };
    if (ParamYK_SFXSPFJ != QLatin1String("N")) {
        show("KL0000", false);
        if (ParamYK_YYGXH != QLatin1String("6")) {
            show("LSDJ00", false);
            show("LSJE00", false);
        }
    } else if (ParamYK_YYGXH != QLatin1String("17")) {
        show("PFDJ00", false);
        show("C_PFJE", false);
    }
    const bool wholesale = ParamYK_SFGWPFJ == QLatin1String("Y");
    if (const int i = FindColumnIndex(g, QStringLiteral("FPGJDJ")); i >= 0)
        g->column(i).Title = wholesale ? QStringLiteral("批发价|单价") : QStringLiteral("购进价|单价");
    if (const int i = FindColumnIndex(g, QStringLiteral("GJJE00")); i >= 0)
        g->column(i).Title = wholesale ? QStringLiteral("批发价|金额") : QStringLiteral("购进价|金额");
    if (ParamYK_RKDSFZJZBH == QLatin1String("N"))
        show("ZBXH00", false);
    if (const int i = FindColumnIndex(g, QStringLiteral("ZBQNM0")); i >= 0) {
        QStringList codes, names;
        QSqlQuery q = His().exec(QStringLiteral("Select ZBQNM0,ZBQMC0 from BM_ZBQZD0"));
        while (q.next()) {
            codes << q.value(0).toString();
            names << q.value(1).toString();
        }
        g->column(i).KeyList = codes;
        g->column(i).PickList = names;
    }
    if (ParamYK_RKDBZSFGCSHDH == QLatin1String("Y"))
        g->column(GridColumnIndex(g, QStringLiteral("BZ0000"))).Title = QStringLiteral("随货单号");
    g->columnsChanged();
}

void ReceiptLineCalcFields(YkQuery &q, int row)
{
    // A line with a missing number keeps the amounts it had.
    bool okQty = false, okRetail = false, okWholesale = false, okPurchase = false;
    const double qty = q.Value(row, QStringLiteral("RKSL00")).toDouble(&okQty);
    const double retail = q.Value(row, QStringLiteral("LSDJ00")).toDouble(&okRetail);
    const double wholesale = q.Value(row, QStringLiteral("PFDJ00")).toDouble(&okWholesale);
    const double purchase = q.Value(row, QStringLiteral("GJJE00")).toDouble(&okPurchase);
    if (!okQty)
        return;
    if (okRetail) {
        const double lsje = RoundMoney(qty * retail);
        q.SetCalcValue(row, QStringLiteral("LSJE00"), lsje);
        if (okPurchase)
            q.SetCalcValue(row, QStringLiteral("JXCJ00"), RoundMoney(lsje - purchase));
    }
    if (okWholesale)
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), RoundMoney(qty * wholesale));
}

void RollbackQuietly()
{
    try {
        RunSQL(QStringLiteral("Rollback"));
    } catch (const std::exception &) {
    }
}

void OpenDocumentInScreen(const QString &formName, const QString &numberBox, const QString &number,
                          const QString &editButton)
{
    OpenChildForm(formName);
    QPointer<QWidget> screen;
    if (QMdiArea *area = MainMdiArea())
        for (QMdiSubWindow *w : area->subWindowList())
            if (w->widget() && w->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0)
                screen = w->widget();
    if (!screen || number.isEmpty())
        return;
    try {
        auto *box = screen->findChild<QLineEdit *>(numberBox);
        if (!box)
            throw std::runtime_error("no number box");
        box->setFocus();
        box->setText(number);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        if (screen)
            if (auto *edit = screen->findChild<QAbstractButton *>(editButton))
                edit->click();
    } catch (const std::exception &) {
        if (screen)
            screen->close();
    }
}

void PrintSelectedSummary(YkGrid *grid)
{
    QString numbers;
    GridSelectedQuoted(grid, QStringLiteral("RKDH00"), QStringLiteral(","), numbers);
    if (numbers.endsWith(QLatin1Char(',')))
        numbers.chop(1);
    if (const auto &print = ReceiptScreenRoutes().PrintReceiptSummary)
        print(numbers);
}
