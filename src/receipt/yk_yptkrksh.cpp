/*
 * Audits confirmed returns, several in one go. Refresh loads the waiting notes unticked and
 * LoadLines the lines of the current one; chosenNotes then collects the numbers, from ticks or
 * from the grid selection as tickMode says. TBtnConfirmClick names them in one question, passes
 * them all to a single AuditReceipts call under AskAndCommit, and afterwards prints the current
 * note and reloads.
 */
#include "receipt/yk_yptkrksh.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptgrids.h"
#include "receipt/storereturn.h"
#include "receipt/storereturnlists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

TfrmYK_YPTKRKSH::TfrmYK_YPTKRKSH(QWidget *parent) : TStoreReturnList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTKRKSH"));
    setWindowTitle(QStringLiteral("退库单审核"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TfrmYK_YPTKRKSH::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_YPTKRKSH::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    BuildReturnLists(layout, StoreReturnAuditList());
    YkGrid *g = DBGridEh1;
    // The tick column is added ahead of the note columns, and its index is kept because
    // FinishTickedNotesGrid needs it.
    const int tick = AddTickColumn(g, QueryYPRKDSH);
    AddGridColumns(g, StoreReturnAuditList().noteColumns);
    FinishTickedNotesGrid(g, tick, QStringLiteral("QRRQ00"));
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEh1;
}

// Only "1" makes the ticks count; with any other value chosenNotes goes by the grid selection.
bool TfrmYK_YPTKRKSH::tickMode() const
{
    return ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

void TfrmYK_YPTKRKSH::ScreenShown()
{
    DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QStringLiteral("FLAG00")),
                                ParamYK_CRKDSHDJXZFS != QLatin1String("0"));
    Refresh();
}

// Returns confirmed to wait for an audit ("2", and "3" when the separate receipt audit
// is asked for: the receipt audit leaves returns out, so they are audited here).
void TfrmYK_YPTKRKSH::Refresh()
{
    // FLAG00 is a constant '0' in the query and no column of the table: a tick lives only in the
    // loaded rows, and each refresh starts with none set.
    QueryYPRKDSH->SQL = {QStringLiteral("SELECT R.RKDH00,R.QRRQ00,C.BMMC00,R.RKZT00,'0' AS FLAG00"
                                        " FROM YK_YPRKD0 R JOIN VW_YK_YPCKFX C ON R.GHDWNM=C.BMBH00"
                                        " WHERE R.SFSH00='N' AND R.YKBMBH=? AND R.RKLXBH='06'"
                                        " AND R.RKZT00 IN ('2','3')"),
                         QStringLiteral(" ORDER BY R.RKDH00")};
    QueryYPRKDSH->Params = {StoreDeptId};
    QueryYPRKDSH->Open();
    DbGridEhFilter1->ClearFilter();
    LoadLines();
}

void TfrmYK_YPTKRKSH::LoadLines()
{
    // The lateral subquery finds the pharmacy's record of the returned batch, using the store and
    // the returning department from the note's head. LIMIT 1 keeps each line single: a line with
    // three matches still shows once. LEFT JOIN ... ON true keeps a line with no match, its GHFPH0
    // and GHDWMC then being null.
    QueryYPRKMX->SQL = {
        QStringLiteral("SELECT X.*,V.GHFPH0,V.GHDWMC,D.YPMLBZ FROM YK_YPRKMX X JOIN YK_YPRKD0 H ON H.RKDH00=X.RKDH00"
                       " LEFT JOIN BM_YD0000 D ON D.YPNM00=X.YPNM00"
                       " LEFT JOIN LATERAL (SELECT T.GHFPH0,T.GHDWMC FROM VW_YF_YPTKPHTS T"
                       " WHERE T.YPRKPC=X.YPTHPC AND T.YKBMBH=H.YKBMBH AND T.YPNM00=X.YPNM00"
                       " AND T.YFBMBH=H.GHDWNM LIMIT 1) V ON true"
                       " WHERE X.RKDH00=?"),
        QStringLiteral(" ORDER BY X.YPRKPC")};
    QueryYPRKMX->Params = {CurrentNumber()};
    QueryYPRKMX->Open();
}

// Returns trimmed numbers in tick mode, in the order of the list. The result may be empty, which
// the caller has to catch before it asks its question.
QStringList TfrmYK_YPTKRKSH::chosenNotes()
{
    QStringList numbers;
    if (tickMode()) {
        for (int r = 0; r < QueryYPRKDSH->RecordCount(); ++r)
            if (QueryYPRKDSH->Value(r, QStringLiteral("FLAG00")).toString().trimmed() == QLatin1String("1"))
                numbers << QueryYPRKDSH->Value(r, QStringLiteral("RKDH00")).toString().trimmed();
    } else {
        numbers = SelectedNumbers();
    }
    return numbers;
}

void TfrmYK_YPTKRKSH::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        const QStringList numbers = chosenNotes();
        if (numbers.isEmpty()) {
            ShowInfo(QStringLiteral("请选择单据后再审核."));
            return;
        }
        // The quotes serve the question's text only, as in ('A1','A2'); AuditReceipts gets the
        // plain numbers.
        QStringList quoted;
        for (const QString &n : numbers)
            quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
        const QString question =
            QStringLiteral("以下单据号将被审核:(") + quoted.join(QLatin1Char(',')) + QStringLiteral("),是否继续?");
        // Taken before the audit, since Refresh reloads the list. However many notes are audited,
        // this is the one handed to printing.
        const QString current = CurrentNumber();
        // The stock-take lock does not stop an audit: only the price change does.
        if (!AskAndCommit(question, [&] {
                // Checked in the same callback as the audit. False means that no note is audited,
                // and the click ends without the confirmed message.
                if (StoreLockOf(StoreDeptId) == StoreLock::PriceChange) {
                    ShowInfo(PriceChangeLockText);
                    return false;
                }
                AuditReceipts(numbers, SessionEmployeeId, WorkstationAuditStamp());
                return true;
            }))
            return;
        ShowInfo(ConfirmedText);
        PrintConfirmedReturn(current, false);
        // Reloads whatever the printing returned, as the audited notes no longer belong in the
        // list.
        Refresh();
    });
}

void TfrmYK_YPTKRKSH::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}
