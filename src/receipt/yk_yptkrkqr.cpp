/*
 * Lists the current store's entered returns (state '0', type '06') with the lines of the current
 * one, and confirms one return at a time. ScreenShown sets the site's options and calls Refresh,
 * which opens the notes and then has LoadLines fetch the lines of the current note.
 * TBtnConfirmClick takes its number from the same place and runs confirmCurrent under
 * AskAndCommit; the message, the printout and the reload come only after that has succeeded.
 */
#include "receipt/yk_yptkrkqr.h"

#include "foundation/db.h"
#include "foundation/gridfrozen.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "receipt/receiptconfirm.h"
#include "receipt/storereturn.h"
#include "receipt/storereturnlists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYK_YPTKRKQR::TfrmYK_YPTKRKQR(QWidget *parent) : TStoreReturnList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTKRKQR"));
    setWindowTitle(QStringLiteral("退库单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TfrmYK_YPTKRKQR::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPrintButton(bar);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    BuildReturnLists(layout, StoreReturnConfirmationList());
    DBGridEh1->setDataSet(QueryYPRKDSH);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AddGridColumns(DBGridEh1, StoreReturnConfirmationList().noteColumns);
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
}

void TfrmYK_YPTKRKQR::ScreenShown()
{
    const bool site13 = IsSite(Site::S13);
    SetGridFrozenCols(DBGridEh2, site13 ? 4 : 0);
    // Site 13 shows the button whatever the parameter says. At the other sites the parameter has
    // to read exactly "Y", and without a ParamCache the button stays hidden.
    TBtnPrint->setVisible(site13 || (ParamCache && ParamCache->GetCS(QStringLiteral("YK_SLDTKDSFXXDY"),
                                                                     QStringLiteral("N")) == QLatin1String("Y")));
    Refresh();
}

void TfrmYK_YPTKRKQR::Refresh()
{
    // The inner join drops a return whose GHDWNM has no row in VW_YK_YPCKFX, so such a note can't
    // be confirmed from here.
    QueryYPRKDSH->SQL = {QStringLiteral("SELECT R.RKDH00,R.JHRQ00,C.BMMC00,R.GHDWNM"
                                        " FROM YK_YPRKD0 R JOIN VW_YK_YPCKFX C ON R.GHDWNM=C.BMBH00"
                                        " WHERE R.RKZT00='0' AND R.YKBMBH=? AND R.RKLXBH='06'"),
                         QStringLiteral(" ORDER BY R.RKDH00 DESC")};
    QueryYPRKDSH->Params = {StoreDeptId};
    QueryYPRKDSH->Open();
    // Comes after the notes are open, because LoadLines takes its number from the current note.
    LoadLines();
}

void TfrmYK_YPTKRKQR::LoadLines()
{
    QueryYPRKMX->SQL = StoreReturnLinesSql();
    QueryYPRKMX->Params = {CurrentNumber()};
    QueryYPRKMX->Open();
}

void TfrmYK_YPTKRKQR::PrintNote(const QString &number)
{
    PrintStockReturn(number, false, 2);
}

void TfrmYK_YPTKRKQR::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        // Read once, before the question, so that posting and printing work on the same note.
        const QString number = CurrentNumber();
        // One transaction: state, stamps, posting and the state it waits in, or nothing.
        if (!AskAndCommit(QStringLiteral("该退库单将确认入库,是否继续?"), [&] { return confirmCurrent(number); }))
            return;
        ShowInfo(ConfirmedText);
        if (PrintConfirmedReturn(number, true))
            Refresh();
    });
}

bool TfrmYK_YPTKRKQR::confirmCurrent(const QString &number)
{
    // An empty text means that the store is free. Otherwise the text is shown and false ends the
    // click before anything is posted.
    const QString refusal = StoreLockRefusal(StoreDeptId);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    StoreReturnConfirmation c;
    c.number = number;
    // "Y" sets the first flag, "N" the second; with any other value both stay false.
    c.separateAudit = ParamYK_RCKYKSFSH == QLatin1String("Y");
    c.auditLedgerNow = ParamYK_RCKYKSFSH == QLatin1String("N");
    c.employee = SessionEmployeeId;
    // Either setting alone makes the note wait, and then no query is run. Only YYGXH "13" looks
    // further, at the returning department: the note waits if that department's YYID00, trimmed,
    // equals HospitalId. With "10" it waits at once; with "11" it waits only if ParamYK_YF_ZDCKRQ
    // is "Y".
    bool wait = ParamYK_YF_ZDCKRQ == QLatin1String("Y") || ParamYK_YYGXH == QLatin1String("10");
    if (!wait && ParamYK_YYGXH == QLatin1String("13")) {
        // GHDWNM comes from the current row of the notes query, not from number, so the query must
        // still stand on the note being confirmed. A department that isn't found leaves wait
        // false.
        QSqlQuery q = His().exec(QStringLiteral("SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00=?"),
                                 {QueryYPRKDSH->FieldValue(QStringLiteral("GHDWNM"))});
        wait = q.next() && q.value(0).toString().trimmed() == HospitalId;
    }
    c.waitForPharmacy = wait;
    ConfirmStoreReturn(c);
    return true;
}
