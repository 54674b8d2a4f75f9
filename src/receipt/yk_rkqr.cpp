/*
 * Confirms receipt notes still in state 0. RefreshSuppliers offers the suppliers that have such
 * notes, LoadNotes lists the notes of the chosen one and LoadLines the lines of the current note.
 * Confirmation runs in one transaction from TBtnConfirmClick through confirmCurrent, which fills a
 * ReceiptConfirmation; after the commit the same object tells afterConfirmation what to print and
 * which requisition to open. A note can also be handed to the entry screen for changes, which
 * closes this one.
 */
#include "receipt/yk_rkqr.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridfrozen.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "printing/printreceipt.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"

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

QString param(const QString &name)
{
    // Without a parameter cache the answer is N, the same default as the one given to GetCS, so
    // the option counts as off.
    return ParamCache ? ParamCache->GetCS(name, QStringLiteral("N")) : QStringLiteral("N");
}

} // namespace

TfrmYK_RKQR::TfrmYK_RKQR(QWidget *parent) : TIssuingNoteList(parent)
{
    setObjectName(QStringLiteral("frmYK_RKQR"));
    setWindowTitle(QStringLiteral("入库单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    LblTitle = new QLabel(QStringLiteral("入库单确认"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    // Has to run before the row is filled, because LblLYBM and IEdtLYBM are placed in it below.
    CreateIssueDepartment();
    AddSupplierCombo(head);
    head->addStretch(1);
    head->addWidget(LblTitle);
    head->addStretch(1);
    head->addWidget(LblLYBM);
    head->addWidget(IEdtLYBM);
    layout->addLayout(head);

    // The grids must exist before buildNotesGrid adds columns to DBGridEhYRKD.
    BuildReceiptLists(layout, ReceiptConfirmationList());
    buildNotesGrid();

    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this, &TfrmYK_RKQR::IEdtLYBMKeyDown);
}

void TfrmYK_RKQR::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_RKQR::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TbtnEDIT = AddListButton(bar, QStringLiteral("TbtnEDIT"), QStringLiteral("修改(&E)"), &TfrmYK_RKQR::TbtnEDITClick);
    TBtnPrint = AddPrintButton(bar);
    AddOutputButton(bar);
    TBtnHZDY = AddSummaryButton(bar);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddExitButton(bar);
    TbtnEDIT->setVisible(false);
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_RKQR::buildNotesGrid()
{
    SetUpNotesGrid(true);
    YkGrid *g = DBGridEhYRKD;
    g->addColumn(QStringLiteral("YKBMMC"), QStringLiteral("药库部门"), 110);
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    g->addColumn(QStringLiteral("RKLXMC"), QStringLiteral("入库类型"), 80);
    g->addColumn(QStringLiteral("JHRQ00"), QStringLiteral("进货日期"), 100);
    const int discount = g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80);
    g->column(discount).DisplayFormat = QStringLiteral("0.00");
    const int payable = g->addColumn(QStringLiteral("SFJE00"), QStringLiteral("实付金额"), 90);
    g->column(payable).DisplayFormat = QStringLiteral("0.00");
    AddPaymentModeColumn(g);
    g->addColumn(QStringLiteral("L_CGYXM"), QStringLiteral("采购员"), 70);
    // The remark column is added hidden. confirmCurrent reads BZ0000 from the query, so the field
    // has to stay in LoadNotes whether or not the column is shown.
    g->setColumnVisible(g->addColumn(QStringLiteral("BZ0000"), QStringLiteral("备注"), 120), false);
    g->addColumn(QStringLiteral("CZYXM0"), QStringLiteral("录入员"), 70);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

void TfrmYK_RKQR::ScreenShown()
{
    applyColumnSwitches();
    RefreshSuppliers();
}

void TfrmYK_RKQR::applyColumnSwitches()
{
    YkGrid *lines = DBGridEhYRKMX;
    YkGrid *notes = DBGridEhYRKD;
    ApplyReceiptLineSwitches(lines);
    SetGridFrozenCols(lines, IsSite(Site::S13) ? 5 : 0);
    ApplyColumnSwitches(notes, ConfirmationNoteColumnSwitches());
    TbtnEDIT->setVisible(IsSite(Site::S22));
    ShowIssueDepartment();
}

void TfrmYK_RKQR::RefreshSuppliers()
{
    const QString remembered = CmbGHDW->currentText();
    // COALESCE matters for notes without a type: NULL NOT IN (...) is not true in SQL, and they
    // would drop out of the list. Both store conditions must hold, so an employee without rights
    // to the current store is offered no supplier.
    QSqlQuery q = His().exec(
        QStringLiteral("SELECT DISTINCT A.GHDWNM, B.GHDWMC FROM YK_YPRKD0 A JOIN VW_YK_GHDW00 B ON B.GHDWNM = A.GHDWNM"
                       " WHERE A.RKZT00 = '0'"
                       " AND A.YKBMBH IN (SELECT BMBH00 FROM VW_YK_YHYKQX WHERE YGBH00 = ?)"
                       " AND A.YKBMBH = ? AND COALESCE(A.RKLXBH, '') NOT IN ('02', '06')"
                       " ORDER BY A.GHDWNM"),
        {SessionEmployeeId, StoreDeptId});
    FillSuppliers(q, remembered, false);
}

void TfrmYK_RKQR::LoadNotes()
{
    // The payable amount is the sum of the line amounts less the discount. Lines of 120.00 and
    // 80.00 with a discount of 5.00 give 195.00; a note without lines or discount gives 0 rather
    // than NULL.
    QStringList sql{
        QStringLiteral("SELECT A.YKBMBH, S.BMMC00 AS YKBMMC, A.RKDH00, A.RKLXBH, A.JHRQ00, A.FKFSBH, A.CGYBH0,"
                       " A.ZKJE00, COALESCE((SELECT SUM(M.GJJE00) FROM YK_YPRKMX M WHERE M.RKDH00 = A.RKDH00), 0)"
                       " - COALESCE(A.ZKJE00, 0) AS SFJE00, L.RKLXMC, A.BZ0000, Y.ZWXM00 AS CZYXM0"),
        QStringLiteral(" FROM YK_YPRKD0 A LEFT JOIN BM_BMBM00 S ON S.BMBH00 = A.YKBMBH"
                       " LEFT JOIN BM_YKRKLX L ON L.RKLXBH = A.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00 = A.CZYBH0"),
        QStringLiteral(" WHERE A.RKZT00 = '0' AND COALESCE(A.RKLXBH, '') NOT IN ('06', '02') AND A.GHDWNM = ?")};
    // The values must follow the order of the question marks: the supplier first, then the
    // employee or the store.
    QVariantList params{supplierCode().toLongLong()};
    // Site 13 lists the notes of every store the employee has rights to; elsewhere just the
    // current store's are listed.
    if (IsSite(Site::S13)) {
        sql << QStringLiteral(" AND A.YKBMBH IN (SELECT BMBH00 FROM VW_YK_YHYKQX WHERE YGBH00 = ?)");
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
    QueryYPRKMX->SQL = ReceiptLinesSql();
    QueryYPRKMX->Params = {number};
    // If the lines cannot be read, the query is closed so that those of the previous note do not
    // stay beside the new one; the error goes on to the caller.
    try {
        QueryYPRKMX->Open();
    } catch (...) {
        QueryYPRKMX->Close();
        throw;
    }
}

void TfrmYK_RKQR::QueryYPRKMXCalcFields(YkQuery &q, int row)
{
    ReceiptLineCalcFields(q, row);
}

void TfrmYK_RKQR::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        // Declared outside the transaction because confirmCurrent fills it and afterConfirmation
        // still needs it after the commit.
        ReceiptConfirmation c;
        // One transaction: the note, its requisition and its issue are confirmed together or not at all.
        if (!AskAndCommit(QStringLiteral("该入库单将确认入库,是否继续?"), [&] { return confirmCurrent(c); }))
            return;
        // Message and printing wait for the commit, so a failed print cannot undo a confirmation.
        ShowInfo(ConfirmedText);
        afterConfirmation(c);
    });
}

bool TfrmYK_RKQR::confirmCurrent(ReceiptConfirmation &c)
{
    if (!PrepareConfirmation(c))
        return false;
    // Only a remark that equals TemporaryReceiptRemark after trimming makes the receipt temporary;
    // a remark with further words does not.
    c.temporary = QueryYPRKD->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryReceiptRemark;
    c.separateAudit = ParamYK_RCKYKSFSH == QLatin1String("Y");
    c.makeRequisition = ParamYK_RKQRSFSCQLD == QLatin1String("Y");
    ConfirmReceipt(c);
    return true;
}

void TfrmYK_RKQR::afterConfirmation(const ReceiptConfirmation &c)
{
    if (!printConfirmed(c.RKDH00))
        return;
    if (c.makeRequisition)
        openRequisition(c.requisitionNo);
    // The notes query takes state 0 only, so the list is read again after a confirmation, before
    // the supplier is dealt with.
    LoadNotes();
    dropSupplierWhenDone();
}

// False when the copies dialog was cancelled: the handler then stops there.
bool TfrmYK_RKQR::printConfirmed(const QString &number)
{
    if (UserYK_SFDYRKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    } else if (!AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        // True although nothing was printed: declining is no cancellation, and the requisition and
        // the reload still follow.
        return true;
    }
    int copies = 1;
    // The count is asked for only with this parameter at Y; otherwise one copy is printed. An
    // answer of 3 prints three times, and zero or less counts as cancelled.
    if (param(QStringLiteral("YK_RCKDQRSFDYDF")) == QLatin1String("Y")) {
        copies = AskCopiesToPrint();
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
    OpenDocumentInScreen(QStringLiteral("frmYK_YPSRDSR"), number);
}

void TfrmYK_RKQR::TbtnEDITClick()
{
    if (!HasNotes())
        return;
    OpenDocumentInScreen(QStringLiteral("frmYK_YPRK"), CurrentNumber());
    close();
}

void TfrmYK_RKQR::IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers)
{
    // Key_Return is the main Enter key and Key_Enter the one on the keypad; both move on to the
    // notes.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        DBGridEhYRKD->setFocus();
}
