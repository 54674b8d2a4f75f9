/*
 * Turns a store receipt into a requisition for a receiving department, and changes, deletes and
 * prints such requisitions. Two lists, receipts and requisitions of one date range, share a single
 * lines grid: a click or wheel step in a list loads its lines into QueryLines, and
 * m_receiptLinesShown records which list they came from. Department and receiver are held as ids
 * in ChosenDepartment and ChosenReceiver, set on leaving a lookup box or on showing a requisition,
 * while the boxes hold the names. Add, change and delete check the selection first, write inside a
 * transaction and reload after the commit.
 */
#include "requisition/yk_rkdslck.h"
#include "requisition/outboundentry.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/canvasjob.h"
#include "printing/printpreview.h"
#include "requisition/receiptrequisition.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString OnlyOne = QStringLiteral("对不起只能选择一张入库单!");
const QString ChooseDept = QStringLiteral("对不起,请先选择领用部门!");

// The receipts and requisitions to choose from, each with its count under the second column.
const GridColumnDef ChoiceReceiptColumns[] = {
    {"RKDH00", "入库单号", 110, {}, GridColumnDef::Text, "记录数："},
    {"RKLXMC", "入库类型", 70, {}, GridColumnDef::Count},
    {"SHRQ00", "确认日期", 80},
    {"CGYXM0", "采购员", 60},
    {"BZ0000", "备注", 100},
};

const GridColumnDef ChoiceRequisitionColumns[] = {
    {"DJH000", "请领单号", 110, {}, GridColumnDef::Text, "记录数："},
    {"ZWXM00", "经领人", 60, {}, GridColumnDef::Count},
    {"QLRQ00", "请领日期", 80},
    {"BMMC00", "申领部门", 90},
    {"RKDH00", "入库单号", 110},
};

// Purchase and wholesale columns are both defined here, and FormShow shows one set or the other.
// The fields starting with C_ are not read from the database; QueryLinesCalcFields computes them.
const GridColumnDef ChoiceLineColumns[] = {
    {"YPMC00", "药品名称", 160, {}, GridColumnDef::Text, "记录数："},
    {"YPGG00", "规格", 90, {}, GridColumnDef::Count},
    {"YPTYM0", "别名", 110},
    {"QLDW00", "单位", 44},
    {"QLSL00", "数量", 60},
    {"GJDJ00", "购进价|单价", 70},
    {"C_GJJE", "购进价|金额", 80, "0.00"},
    {"PFDJ00", "批发价|单价", 70},
    {"C_PFJE", "批发价|金额", 80, "0.00"},
    {"QLDJ00", "零售价|单价", 70},
    {"C_QLJE", "零售价|金额", 80, "0.00"},
    {"C_JXCJ", "进销差价", 80, "0.00"},
    {"BZ0000", "备注", 100},
};

} // namespace

TfrmYK_RKDSLCK::TfrmYK_RKDSLCK(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_RKDSLCK"));
    setWindowTitle(QStringLiteral("入库单申领出库"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QHBoxLayout;
    TlBttnReFresh = AddToolButton(this, bar, QStringLiteral("TlBttnReFresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    auto *hint = new QLabel(QStringLiteral("增加、修改前请先选好领用部门，修改前,请先\n"
                                           "选择好请领单,只能修改单据的领用部门和经领人"),
                            this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    bar->addWidget(hint);
    page->addLayout(bar);
    ConnectHandler(TlBttnReFresh, this, &TfrmYK_RKDSLCK::TlBttnReFreshClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_RKDSLCK::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_RKDSLCK::TBtnExitClick);

    auto *head = new QHBoxLayout;
    auto dateEdit = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        FitDateEdit(d);
        return d;
    };
    StartDate = dateEdit("StartDate");
    EndDate = dateEdit("EndDate");
    head->addWidget(new QLabel(QStringLiteral("审核日期"), this));
    head->addWidget(StartDate);
    head->addWidget(new QLabel(QStringLiteral("至"), this));
    head->addWidget(EndDate);

    IEdtLYBM = NewDepartmentLookup(this, QStringLiteral("IEdtLYBM"), QStringLiteral("BMXZ00 in ('2','3')"));
    IEdtJLR = new TInputEditBDE(this);
    IEdtJLR->setObjectName(QStringLiteral("IEdtJLR"));
    IEdtJLR->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtJLR->setQueryOption(EmployeeLookupOption());
    IEdtJLR->QueryOption().FilterStr = QStringLiteral("CZBZ00<>'2' ");
    head->addWidget(new QLabel(QStringLiteral("领用部门"), this));
    head->addWidget(IEdtLYBM, 1);
    head->addWidget(new QLabel(QStringLiteral("经领人"), this));
    head->addWidget(IEdtJLR, 1);
    page->addLayout(head);
    // Leaving a box is what turns a pick into the stored id, so the add and change handlers rely
    // on these two connections.
    connect(IEdtLYBM, &TInputEditBDE::Exit, this, [this] { IEdtLYBMExit(); });
    connect(IEdtJLR, &TInputEditBDE::Exit, this, [this] { IEdtJLRExit(); });
    // Enter leads from department to receiver and from there to the lines. Moving the focus also
    // leaves the box, which brings the exit handling with it.
    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            IEdtJLR->setFocus();
    });
    connect(IEdtJLR, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            DBGridEh1->setFocus();
    });
    // Needed for the FocusIn branch of eventFilter, which applies the user's lookup options.
    IEdtLYBM->installEventFilter(this);
    IEdtJLR->installEventFilter(this);

    QueryYRKD = new YkQuery(this);
    QueryYRKD->setObjectName(QStringLiteral("QueryYRKD"));
    QueryYRKD->SetFieldGetText(QStringLiteral("SHRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    QuerySLDH = new YkQuery(this);
    QuerySLDH->setObjectName(QStringLiteral("QuerySLDH"));
    QuerySLDH->SetFieldGetText(QStringLiteral("QLRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEhYRKD = makeListGrid("DBGridEhYRKD", QueryYRKD);
    DBGridEhYRKD->setFooterRowCount(1);
    AddGridColumns(DBGridEhYRKD, ChoiceReceiptColumns);
    DBGridEhSLDH = makeListGrid("DBGridEhSLDH", QuerySLDH);
    DBGridEhSLDH->setFooterRowCount(1);
    AddGridColumns(DBGridEhSLDH, ChoiceRequisitionColumns);
    connect(DBGridEhYRKD, &YkGrid::cellClick, this, [this] { RunHandler([this] { ShowReceiptLines(); }); });
    connect(DBGridEhSLDH, &YkGrid::cellClick, this, [this] { RunHandler([this] { ShowRequisitionLines(); }); });
    // Wheel events arrive at the viewport of a scrolling widget, not at the widget itself, so the
    // filter has to sit there. The wheel branch of eventFilter compares against these same
    // viewports.
    DBGridEhYRKD->viewport()->installEventFilter(this);
    DBGridEhSLDH->viewport()->installEventFilter(this);

    auto *lists = new QHBoxLayout;
    lists->addWidget(DBGridEhYRKD, 1);
    auto *requisitions = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    TbtnADD = AddToolButton(this, buttons, QStringLiteral("TbtnADD"), QStringLiteral("增"));
    TBtnDelete = AddToolButton(this, buttons, QStringLiteral("TBtnDelete"), QStringLiteral("删"));
    TbtnEdit = AddToolButton(this, buttons, QStringLiteral("TbtnEdit"), QStringLiteral("改"));
    buttons->addStretch(1);
    ConnectHandler(TbtnADD, this, &TfrmYK_RKDSLCK::TbtnADDClick);
    ConnectHandler(TBtnDelete, this, &TfrmYK_RKDSLCK::TBtnDeleteClick);
    ConnectHandler(TbtnEdit, this, &TfrmYK_RKDSLCK::TbtnEditClick);
    requisitions->addLayout(buttons);
    requisitions->addWidget(DBGridEhSLDH, 1);
    lists->addLayout(requisitions, 1);
    page->addLayout(lists, 1);
    buildLinesGrid();
    page->addWidget(DBGridEh1, 1);
    resize(1024, 640);
}

// Builds one of the two choice lists. They share selection and colouring, and the caller adds the
// columns and the footer.
YkGrid *TfrmYK_RKDSLCK::makeListGrid(const char *name, YkQuery *query)
{
    auto *g = new YkGrid(this);
    g->setObjectName(QLatin1String(name));
    g->setDataSet(query);
    g->setReadOnly(true);
    // Several rows can be marked, but the handlers act on one document: oneSelected and the delete
    // handler refuse a larger selection.
    g->setMultiSelect(true);
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        // The colour starts as the cell's own background, so a row that GridRowColor leaves alone
        // keeps it.
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };
    return g;
}

void TfrmYK_RKDSLCK::buildLinesGrid()
{
    QueryLines = new YkQuery(this);
    QueryLines->setObjectName(QStringLiteral("QueryLines"));
    // The names must match those in ChoiceLineColumns and in QueryLinesCalcFields; a new amount
    // column needs an entry in the three places.
    for (const char *f : {"C_QLJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QueryLines->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryLines->OnCalcFields = [this](YkQuery &, int row) { QueryLinesCalcFields(row); };
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryLines);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterRowCount(1);
    AddGridColumns(DBGridEh1, ChoiceLineColumns);
}

void TfrmYK_RKDSLCK::FirstShown()
{
    FormShow();
}

// Handles two things the widgets do not do themselves: lookup options on entering a box, and
// moving the current record by wheel. FocusIn returns false so that the box still receives its
// event.
bool TfrmYK_RKDSLCK::eventFilter(QObject *watched, QEvent *event)
{
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        if (watched == IEdtLYBM)
            IEdtLYBMEnter();
        else if (watched == IEdtJLR)
            IEdtJLREnter();
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        // The wheel moves the current row of a list one step and shows its lines.
        for (YkGrid *g : {DBGridEhYRKD, DBGridEhSLDH}) {
            // The wheel moves the record just in the list that has the focus. Over an unfocused
            // list the event falls through and scrolls the grid as usual.
            if (watched != g->viewport() || !g->hasFocus())
                continue;
            YkQuery *q = g->dataSet();
            // A negative delta, the wheel turned towards the user, goes one row down; otherwise
            // one row up.
            const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1;
            // Record numbers start at 0 and the step is held inside the list. With 5 records and
            // the last one current, 4 + 1 = 5 is cut back to 4. The test for an empty list keeps
            // the upper bound from becoming -1.
            if (q->RecordCount() > 0)
                q->SetRecNo(qBound(0, q->RecNo() + step, q->RecordCount() - 1));
            RunHandler([this, g] { g == DBGridEhYRKD ? ShowReceiptLines() : ShowRequisitionLines(); });
            // Consumed, so the grid does not scroll in addition to the step.
            return true;
        }
    }
    return false;
}

// Sets the default period and the price columns, then loads. The refresh has to come last because
// it reads the two date boxes.
void TfrmYK_RKDSLCK::FormShow()
{
    const QDate today = WorkstationNow().date();
    // Both ends count, so the period spans eight days: opened on the 20th, it runs from the 13th
    // to the 20th.
    StartDate->setDate(today.addDays(-7));
    EndDate->setDate(today);
    DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QStringLiteral("YPTYM0")),
                                ParamYK_SFYTYMLT == QLatin1String("Y"));
    // With Y the wholesale price and amount replace the purchase price, purchase amount and
    // margin. The retail columns stay in both cases. printLines prints the visible columns, so
    // this choice also decides what appears on paper.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (const char *f : {"GJDJ00", "C_GJJE", "C_JXCJ"})
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), wholesale);
    TlBttnReFreshClick();
}

void TfrmYK_RKDSLCK::IEdtLYBMEnter()
{
    // Applied on each entry into the box, not once at construction, so the options are those in
    // force at that moment.
    ApplyUserLookupOptions(IEdtLYBM);
}

void TfrmYK_RKDSLCK::IEdtJLREnter()
{
    ApplyUserLookupOptions(IEdtJLR);
}

// Takes a pick over into ChosenDepartment and replaces the box text by the department's name.
void TfrmYK_RKDSLCK::IEdtLYBMExit()
{
    // While the popup is open the focus has merely moved to it. The pick is not finished, so
    // nothing is taken over yet.
    if (IEdtLYBM->popup() && IEdtLYBM->popup()->isVisible())
        return;
    const QString dept = LookupValue(IEdtLYBM, QStringLiteral("BMBH00")).trimmed();
    // Without a new pick the id already held stays, for example the one ShowRequisitionLines took
    // from a requisition.
    if (dept.isEmpty())
        return;
    ChosenDepartment = dept.toInt();
    IEdtLYBM->setText(LookupValue(IEdtLYBM, QStringLiteral("BMMC00")).trimmed());
    // Cleared after both values have been read. A pick left here would be found again on the next
    // exit and overwrite an id set meanwhile by ShowRequisitionLines.
    IEdtLYBM->SelectedValues.clear();
}

// Works as IEdtLYBMExit does, for the receiver: an open popup or a missing pick changes nothing,
// and the pick is cleared once its id and name are taken.
void TfrmYK_RKDSLCK::IEdtJLRExit()
{
    if (IEdtJLR->popup() && IEdtJLR->popup()->isVisible())
        return;
    const QString employee = LookupValue(IEdtJLR, QStringLiteral("YGBH00")).trimmed();
    if (employee.isEmpty())
        return;
    ChosenReceiver = employee.toInt();
    IEdtJLR->setText(LookupValue(IEdtJLR, QStringLiteral("ZWXM00")).trimmed());
    IEdtJLR->SelectedValues.clear();
}

// ---------------------------------------------------------------------------
// Lists

void TfrmYK_RKDSLCK::dateRange(QString &from, QString &to) const
{
    QDate start = StartDate->date();
    QDate end = EndDate->date();
    // Dates entered in reverse are swapped for the query, while the boxes keep what the user
    // typed: from the 20th to the 13th is searched as the 13th to the 20th.
    if (end < start)
        std::swap(start, end);
    // Year, month and day at fixed width sort as text in the order of the dates, so the bounds
    // also work in text comparisons.
    from = start.toString(QStringLiteral("yyyyMMdd"));
    to = end.toString(QStringLiteral("yyyyMMdd"));
}

// Separate from the full refresh so that a change to a requisition can reload this list alone and
// leave the receipts and their current row untouched.
void TfrmYK_RKDSLCK::reloadRequisitions()
{
    QString from, to;
    dateRange(from, to);
    QuerySLDH->SQL = ReceiptRequisitionsSql();
    QuerySLDH->Params = {from, to, StoreDeptId};
    QuerySLDH->Open();
}

// Reloads both lists and then picks which lines to show: those of the receipts if there are some,
// else those of the requisitions. When receipts are found, printing is refused until the user
// shows a requisition.
void TfrmYK_RKDSLCK::TlBttnReFreshClick()
{
    QString from, to;
    dateRange(from, to);
    QueryYRKD->SQL = OfferedReceiptsSql();
    QueryYRKD->Params = {from, to, StoreDeptId};
    QueryYRKD->Open();
    reloadRequisitions();
    if (!QueryYRKD->IsEmpty()) {
        ShowReceiptLines();
        DBGridEhYRKD->setFocus();
    } else if (!QuerySLDH->IsEmpty()) {
        ShowRequisitionLines();
        DBGridEhSLDH->setFocus();
    } else {
        // With both lists empty, lines of an earlier period would otherwise stay on the screen.
        QueryLines->Close();
    }
}

void TfrmYK_RKDSLCK::ShowReceiptLines()
{
    // The statement has to deliver receipt lines under the requisition's field names, such as
    // QLSL00 and QLDJ00, because the grid columns and QueryLinesCalcFields serve both lists.
    QueryLines->SQL = ReceiptLinesAsRequisitionSql();
    QueryLines->Params = {QueryYRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed()};
    QueryLines->Open();
    // TBtnPrintClick reads this flag and refuses to print while receipt lines are shown.
    m_receiptLinesShown = true;
}

// Besides loading the lines, this copies the requisition's department and receiver into the boxes
// and the stored ids. Whatever was chosen before is overwritten, so for a change the requisition
// is shown first and the new department picked afterwards.
void TfrmYK_RKDSLCK::ShowRequisitionLines()
{
    QueryLines->SQL = RequisitionLinesShownSql();
    QueryLines->Params = {QuerySLDH->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed()};
    QueryLines->Open();
    m_receiptLinesShown = false;
    // Without a current record there is no head to copy, and boxes and ids keep their values.
    if (QuerySLDH->RecNo() < 0)
        return;
    IEdtLYBM->setText(QuerySLDH->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    IEdtJLR->setText(QuerySLDH->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    // Drops earlier picks; otherwise leaving a box would put the old id back over the ones set
    // below.
    IEdtLYBM->SelectedValues.clear();
    IEdtJLR->SelectedValues.clear();
    ChosenDepartment = QuerySLDH->FieldValue(QStringLiteral("CKQXBH"));
    ChosenReceiver = QuerySLDH->FieldValue(QStringLiteral("LYRBH0"));
}

// Computes the amounts of one line. For a quantity of 10 with retail price 2.50 and purchase price
// 2.00, retail is 25.00, purchase 20.00 and the margin 5.00.
void TfrmYK_RKDSLCK::QueryLinesCalcFields(int row)
{
    YkQuery *q = QueryLines;
    const double quantity = q->Value(row, QStringLiteral("QLSL00")).toDouble();
    auto amount = [&](const char *price) { return AmountOf(quantity, q->Value(row, QLatin1String(price)).toDouble()); };
    const double retail = amount("QLDJ00");
    const double purchase = amount("GJDJ00");
    q->SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    // The margin is built from the two amounts, not from the price difference, so it agrees with
    // the retail and purchase amounts of the same line.
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

// ---------------------------------------------------------------------------
// Add, change, delete

bool TfrmYK_RKDSLCK::oneSelected(YkGrid *grid, YkQuery *query, const QString &none, const QString &noCurrent,
                                 const QString &notSelected)
{
    // The two lists have different key fields; the query passed in decides which one is read.
    const QString key = query == QueryYRKD ? QStringLiteral("RKDH00") : QStringLiteral("YPQLDH");
    // The checks go from coarse to fine, each with its own message: no list or an empty one, a
    // current record without a number, no marked row, more than one marked row.
    if (!query->Active() || query->IsEmpty()) {
        ShowWarning(none);
        return false;
    }
    // The callers read the document number from the current record, so a blank one has to stop
    // them here.
    if (query->FieldValue(key).toString().trimmed().isEmpty()) {
        ShowWarning(noCurrent);
        return false;
    }
    const QList<int> selected = grid->selectedRowNumbers();
    if (selected.isEmpty()) {
        ShowWarning(notSelected);
        grid->setFocus();
        return false;
    }
    if (selected.size() > 1) {
        ShowWarning(OnlyOne);
        return false;
    }
    return true;
}

// Refuses a receipt containing drugs the chosen department does not carry, and lists them in one
// warning separated by backslashes, as in A\B. ChosenDepartment must be set before the call, which
// both callers check.
bool TfrmYK_RKDSLCK::pharmacyStocksAll(const QString &receipt)
{
    const QStringList missing = DrugsMissingInPharmacy(receipt, ChosenDepartment);
    if (missing.isEmpty())
        return true;
    ShowWarning(QStringLiteral("对不起,该药房不存在药品:") + missing.join(QLatin1Char('\\')) +
                QStringLiteral(",请先隶属!"));
    return false;
}

// Creates a requisition from the marked receipt. The checks run from cheap to costly: selection
// and department on the screen first, then the two database checks, and the transaction last.
void TfrmYK_RKDSLCK::TbtnADDClick()
{
    if (!oneSelected(DBGridEhYRKD, QueryYRKD, QStringLiteral("对不起,没有入库单!"), ReceiptTakenText,
                     QStringLiteral("对不起,请先选择入库单!")))
        return;
    // Text and id are both tested. An emptied box can still have an id from earlier, and a typed
    // name without a pick may have none.
    if (IEdtLYBM->text().trimmed().isEmpty() || ChosenDepartment.isNull()) {
        ShowWarning(ChooseDept);
        IEdtLYBM->setFocus();
        return;
    }
    const QString receipt = QueryYRKD->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    if (!pharmacyStocksAll(receipt))
        return;
    // Asked ahead of the transaction to give a specific message. The create step can still report
    // a conflict, which is caught below.
    if (ReceiptPartlyIssued(receipt)) {
        ShowWarning(PartlyIssuedText);
        return;
    }
    ReceiptRequisition r;
    r.receipt = receipt;
    r.store = StoreDeptId;
    r.pharmacy = ChosenDepartment;
    // An empty box means no receiver. ChosenReceiver may still hold an earlier id, so the text
    // decides and a null value is passed.
    r.receiver = IEdtJLR->text().trimmed().isEmpty() ? QVariant() : ChosenReceiver;
    r.operatorId = SessionEmployeeId;
    try {
        DbTransaction tx;
        CreateRequisitionFromReceipt(r);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存申领单出现错误"), e);
        return;
    }
    ShowInfo(QStringLiteral("申领单增加成功!"));
    // The full refresh is used because the new requisition belongs in one list while the other
    // shows the receipts it was made from.
    TlBttnReFreshClick();
}

// Gives the marked requisition the department and receiver now in the boxes; its lines are not
// passed along. The checks follow the add handler, minus the one for partly issued receipts.
void TfrmYK_RKDSLCK::TbtnEditClick()
{
    if (!oneSelected(DBGridEhSLDH, QuerySLDH, QStringLiteral("对不起,没有申领单!"),
                     QStringLiteral("对不起,没有选中申领单!"), QStringLiteral("对不起,请先选择申领单!")))
        return;
    if (IEdtLYBM->text().trimmed().isEmpty() || ChosenDepartment.isNull()) {
        ShowWarning(ChooseDept);
        return;
    }
    // The receipt behind the requisition is checked against the new department, since that
    // department must carry the same drugs.
    const QString receipt = QuerySLDH->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    if (!pharmacyStocksAll(receipt))
        return;
    // Kept in a variable because the reload further down reopens the query and the current record
    // is lost.
    const QString number = QuerySLDH->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    try {
        DbTransaction tx;
        ChangeReceiptRequisition(number, ChosenDepartment,
                                 IEdtJLR->text().trimmed().isEmpty() ? QVariant() : ChosenReceiver);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("申领单修改成功!"));
    reloadRequisitions();
    // Finds the changed requisition again by number and makes it both current and marked, so that
    // another change or a print can follow directly. If the number is not in the reloaded list,
    // the lines of whichever record is then current are shown.
    for (int row = 0; row < QuerySLDH->RecordCount(); ++row)
        if (QuerySLDH->Value(row, QStringLiteral("YPQLDH")).toString().trimmed() == number) {
            QuerySLDH->SetRecNo(row);
            DBGridEhSLDH->selectRowNumber(row);
            break;
        }
    ShowRequisitionLines();
}

// Deletes the marked requisition after a status check and a question to the user. It does its own
// selection checks, treating a missing mark and a missing number alike.
void TfrmYK_RKDSLCK::TBtnDeleteClick()
{
    if (!QuerySLDH->Active() || QuerySLDH->IsEmpty()) {
        ShowWarning(QStringLiteral("对不起,没有申领单!"));
        return;
    }
    const QList<int> selected = DBGridEhSLDH->selectedRowNumbers();
    const QString number = QuerySLDH->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    if (selected.isEmpty() || number.isEmpty()) {
        ShowWarning(QStringLiteral("对不起,请先选择申领单!"));
        return;
    }
    if (selected.size() > 1) {
        ShowWarning(OnlyOne);
        return;
    }
    // The status is read fresh from the database, since the list may be older than a later issue.
    // If no row with status 0 is found, the value is not 1 and the deletion stops before the
    // question is asked.
    if (QueryValue(QStringLiteral("SELECT 1 FROM YK_YPQLD0 WHERE YPQLDH=? AND QLZT00='0'"), {number}) !=
        QLatin1String("1")) {
        ShowWarning(RequisitionIssuedText);
        return;
    }
    if (!AskYesNo(QStringLiteral("您真的要删除当前单据吗？"), QStringLiteral("询问")))
        return;
    try {
        DbTransaction tx;
        // The status can change while the question is open, so a conflict raised here is still
        // caught below.
        DeleteReceiptRequisition(number);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("申领单删除成功!"));
    TlBttnReFreshClick();
}

// ---------------------------------------------------------------------------
// Print and exit

void TfrmYK_RKDSLCK::TBtnPrintClick()
{
    // printLines takes the number from the requisition list but the rows from the shared lines
    // grid. Receipt lines must therefore not be on the screen, or they would be printed under a
    // requisition's number.
    if (m_receiptLinesShown) {
        ShowWarning(QStringLiteral("对不起,您选择的是入库单,请选择申领单!"));
        return;
    }
    if (!oneSelected(DBGridEhSLDH, QuerySLDH, QStringLiteral("对不起,没有申领单!"),
                     QStringLiteral("对不起,没有选中申领单!"), QStringLiteral("对不起,请先选择申领单!")))
        return;
    if (QueryLines->Active() && !QueryLines->IsEmpty())
        printLines();
}

// Prints the lines as they stand in the grid, with the requisition number, department and
// receiver. One drawing routine serves both the printer and the preview, so the two have the same
// layout.
void TfrmYK_RKDSLCK::printLines()
{
    const QString number = QuerySLDH->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    const QString title = HospitalFullName + QStringLiteral("药品申领单");
    const QString left = QStringLiteral("领用部门:") + IEdtLYBM->text();
    const QString footLeft = QStringLiteral("药品会计：");
    const QString footCentre = QStringLiteral("仓管员：           经办人:") + IEdtJLR->text();
    const QString footRight = QStringLiteral("打印日期：") + ServerDate();
    const QList<int> shown = DBGridEh1->visibleColumns();
    const auto draw = [&](TCanvasPrintJob &job) {
        job.Begin();
        // The shown columns share the page width in the proportions of the screen.
        const int dpi = qMax(1, job.Device()->logicalDpiX());
        // The printable width in tenths of an inch, after taking the left margin off both sides. A
        // page of 2480 dots at 300 dpi with a margin of 100 gives 2280 * 10 / 300 = 76.
        const int tenths = (job.PageWidth() - 2 * job.Left) * 10 / dpi;
        int screenWidth = 0;
        for (int c : shown)
            screenWidth += DBGridEh1->columnWidthPx(c);
        // Each column gets its share of the width, rounded down: with 76 tenths and 1000 screen
        // pixels in total, a column of 160 pixels gets 160 * 76 / 1000 = 12. The lower limit of 1
        // keeps a very narrow column from vanishing.
        QList<int> widths;
        for (int c : shown)
            widths << qMax(1, DBGridEh1->columnWidthPx(c) * tenths / qMax(1, screenWidth));
        auto pageHead = [&](TCanvasPrintJob &j) {
            const QString right = QStringLiteral("№") + number + QStringLiteral(" 第: ") +
                                  QString::number(j.PageNumber()) + QStringLiteral(" 页");
            // The last cell takes what the integer thirds leave over: 76 splits into 25, 25 and
            // 26. The footer is divided in the same way.
            j.PrintRow({{left, tenths / 3}, {title, tenths / 3}, {right, tenths - 2 * (tenths / 3)}}, false,
                       j.HeadingFont);
            CellRow titles;
            for (int i = 0; i < shown.size(); ++i)
                titles << PrintCell{DBGridEh1->column(shown.at(i)).Title, widths.at(i)};
            j.PrintRow(titles, true, j.BodyFont);
        };
        // Begin ran before this callback was set, so the first page gets its heading from the
        // direct call below, and later pages get theirs through the callback.
        job.OnPageStart = pageHead;
        pageHead(job);
        // An aborted job stops the loop between lines instead of running through the rest of the
        // requisition.
        for (int row = 0; row < QueryLines->RecordCount() && !job.Aborted(); ++row) {
            CellRow cells;
            // Uses the grid's text, so number formats and the calculated amounts look on paper as
            // they do on the screen.
            for (int i = 0; i < shown.size(); ++i)
                cells << PrintCell{DBGridEh1->cellText(row, shown.at(i)), widths.at(i)};
            job.PrintRow(cells, true, job.BodyFont);
            job.BreakPageIfFull();
        }
        job.PrintRow({{footLeft, tenths / 3}, {footCentre, tenths / 3}, {footRight, tenths - 2 * (tenths / 3)}}, false,
                     job.HeadingFont);
        job.End();
    };
    // With a device the job takes over its ownership and prints at once. Without one the same
    // drawing goes to the preview, which supplies a device of its own.
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(title)) {
        TCanvasPrintJob job(std::move(printer), title);
        draw(job);
        return;
    }
    ShowPrintPreview(title, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, title);
        draw(job);
    });
}

void TfrmYK_RKDSLCK::TBtnExitClick()
{
    close();
}
