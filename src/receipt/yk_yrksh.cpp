/*
 * Confirms entered provisional notes (state '0', type '02') of the current store, one at a time.
 * Data narrows in three steps: RefreshSuppliers offers the suppliers that have such notes,
 * LoadNotes lists those of the chosen supplier, and LoadLines shows the lines of the current note.
 * On confirming, PrepareConfirmation fills a ReceiptConfirmation that ConfirmProvisionalReceipt
 * then carries out; printing and reloading follow once AskAndCommit has succeeded.
 */
#include "receipt/yk_yrksh.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"
#include "receipt/receiptprovisional.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYK_YRKSH::TfrmYK_YRKSH(QWidget *parent) : TIssuingNoteList(parent)
{
    setObjectName(QStringLiteral("frmYK_YRKSH"));
    setWindowTitle(QStringLiteral("预入库确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    // Has to run before LblLYBM and IEdtLYBM are placed in the row below.
    CreateIssueDepartment();
    AddSupplierCombo(head);
    head->addStretch(1);
    head->addWidget(LblLYBM);
    head->addWidget(IEdtLYBM);
    layout->addLayout(head);

    // The lists come first, because buildNotesGrid adds its columns to DBGridEhYRKD.
    BuildReceiptLists(layout, ReceiptConfirmationList());
    buildNotesGrid();
}

void TfrmYK_YRKSH::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_YRKSH::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPrintButton(bar);
    TBtnHZDY = AddSummaryButton(bar);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddExitButton(bar);
    // Both buttons are created, so their members can be used, but this screen shows neither.
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_YRKSH::buildNotesGrid()
{
    SetUpNotesGrid(true);
    YkGrid *g = DBGridEhYRKD;
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    const int type = g->addColumn(QStringLiteral("RKLXBH"), QStringLiteral("入库类型"), 80);
    g->column(type).PickList = ReceiptTypeCaptions();
    g->column(type).KeyList = ReceiptTypeCodes() << QStringLiteral("09");
    g->addColumn(QStringLiteral("JHRQ00"), QStringLiteral("进货日期"), 100);
    const int discount = g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80);
    g->column(discount).DisplayFormat = QStringLiteral("0.00");
    AddPaymentModeColumn(g);
    g->addColumn(QStringLiteral("L_CGYXM"), QStringLiteral("采购员"), 70);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

void TfrmYK_YRKSH::ScreenShown()
{
    // The general switches go first, so that hiding YPBM00 below has the last word on that column.
    ApplyReceiptLineSwitches(DBGridEhYRKMX);
    const int code = FindColumnIndex(DBGridEhYRKMX, QStringLiteral("YPBM00"));
    if (code >= 0)
        DBGridEhYRKMX->setColumnVisible(code, false);
    ShowIssueDepartment();
    RefreshSuppliers();
}

void TfrmYK_YRKSH::RefreshSuppliers()
{
    // Kept before the combo is filled again and handed to FillSuppliers, so that a refresh can
    // return to the same supplier.
    const QString remembered = CmbGHDW->currentText();
    // State, store and type are the same conditions as in LoadNotes. Change them together, or the
    // combo offers suppliers whose list comes up empty. DISTINCT gives a supplier with several
    // notes one entry.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT A.GHDWNM, B.GHDWMC FROM YK_YPRKD0 A"
                                            " JOIN VW_YK_GHDW00 B ON B.GHDWNM = A.GHDWNM"
                                            " WHERE A.RKZT00 = '0' AND A.YKBMBH = ? AND A.RKLXBH = '02'"
                                            " ORDER BY A.GHDWNM"),
                             {StoreDeptId});
    FillSuppliers(q, remembered, true);
}

void TfrmYK_YRKSH::LoadNotes()
{
    QueryYPRKD->SQL = QStringList{
        QStringLiteral("SELECT A.RKDH00, A.RKLXBH, A.JHRQ00, A.FKFSBH, A.CGYBH0, A.ZKJE00 FROM YK_YPRKD0 A"),
        QStringLiteral(" WHERE A.RKZT00 = '0' AND A.YKBMBH = ? AND A.GHDWNM = ? AND A.RKLXBH = '02'"),
        QStringLiteral(" ORDER BY A.RKDH00")};
    // toLongLong turns an empty or non-numeric code into 0, so without a chosen supplier the query
    // looks for GHDWNM 0 and doesn't fail.
    QueryYPRKD->Params = {StoreDeptId, supplierCode().toLongLong()};
    QueryYPRKD->Open();
}

void TfrmYK_YRKSH::LoadLines()
{
    QueryYPRKMX->SQL = ReceiptLinesSql({.ordinaryOnly = true});
    QueryYPRKMX->Params = {CurrentNumber()};
    try {
        // If the query fails it is closed before the error goes on, so that lines of the note
        // shown before can't be taken for those of the current one.
        QueryYPRKMX->Open();
    } catch (...) {
        QueryYPRKMX->Close();
        throw;
    }
}

void TfrmYK_YRKSH::PrintNote(const QString &number)
{
    PrintReceipt(number, false, 1);
}

void TfrmYK_YRKSH::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        // Declared outside the callback because the number that confirmCurrent puts into it is
        // needed for printing after the commit.
        ReceiptConfirmation c;
        // One transaction: the note and its issue to a department are confirmed together or not at all.
        if (!AskAndCommit(QStringLiteral("该预入库单将被确认,是否继续?"), [&] { return confirmCurrent(c); }))
            return;
        ShowInfo(ConfirmedText);
        printConfirmed(c.RKDH00);
        // The notes are reloaded first, so that dropSupplierWhenDone finds the list without the
        // note just confirmed.
        LoadNotes();
        dropSupplierWhenDone();
    });
}

// Runs inside AskAndCommit. When PrepareConfirmation returns false nothing is confirmed, and the
// caller stops without message, printout or reload.
bool TfrmYK_YRKSH::confirmCurrent(ReceiptConfirmation &c)
{
    if (!PrepareConfirmation(c))
        return false;
    ConfirmProvisionalReceipt(c);
    return true;
}

// Always one copy: this screen asks for no number of copies.
void TfrmYK_YRKSH::printConfirmed(const QString &number)
{
    // "Y" prints without a choice, after a notice to get the printer ready. With any other value
    // the user is asked, and a no leaves before PrintReceipt.
    if (UserYK_SFDYRKD == QLatin1String("Y"))
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    else if (!AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
        return;
    PrintReceipt(number, false, 1);
}
