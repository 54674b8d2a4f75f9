/*
 * Starts a stock take for the store and drops an open one, on request from the menu. The start
 * actions share one path: identity check, look at the store lock, scope dialog, one transaction
 * that creates the take, then the screen for that kind. The lock flag in the database decides
 * whether a start goes ahead, so it is read before the dialog, and a conflict raised inside the
 * transaction leads back to the same decision. Cancelling asks first and then works in its own
 * transaction.
 */
#include "stocktake/stocktakeactions.h"

#include "foundation/db.h"
#include "foundation/identitycheck.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/transaction.h"
#include "stocktake/stocktake.h"
#include "stocktake/yk_pdbsc.h"

namespace {

const QString BatchRunning = QStringLiteral("正在批次盘点状态,不能同时进行总量盘点！");
const QString TotalRunning = QStringLiteral("正在总量盘点状态,不能同时进行批次盘点！");

// Input leaves the switch and shares the last return, so the function yields a form name on every
// path without a default case.
QString formOf(TakeKind kind)
{
    switch (kind) {
    case TakeKind::Batch:
        return QStringLiteral("frmYK_QBYPPD");
    case TakeKind::Total:
        return QStringLiteral("frmYK_YPZLPD");
    case TakeKind::Input:
        break;
    }
    return QStringLiteral("frmYF_YPPD_TMP");
}

// Site 6 has the person who starts a take confirmed, with the stock-take right.
bool identityAccepted()
{
    if (!IsSite(Site::S6))
        return true;
    int employee = 0;
    QString name;
    if (!CheckUserIdentity(QStringLiteral("身份验证"), QStringLiteral("确认人"), QStringLiteral("0"), employee, name))
        return false;
    // The right is looked up for the person just identified, not for the session's user, whose
    // number start() still passes to StartStockTake.
    if (!HasStockTakeRight(employee, SystemCode, His())) {
        ShowInfo(QStringLiteral("对不起，你无盘点权限！"));
        return false;
    }
    return true;
}

// A store already locked: a price change refuses, an open take of the same kind reopens
// its screen, one of the other kind refuses. True when the lock was set.
bool refusedOrReopened(TakeKind kind)
{
    const QString flag = StoreLockFlag(StoreDeptId, His());
    if (flag == QLatin1String("5")) {
        ShowInfo(PriceChangeRunningText);
        return true;
    }
    // Flags other than "5" and "3" do not stop the start.
    if (flag != QLatin1String("3"))
        return false;
    // The flag "3" does not tell the kinds apart, so the open batch take does. Total and Input
    // fall on the same side: an Input start while a non-batch take is open gets past both warnings
    // and opens the input screen.
    const bool batchOpen = HasOpenBatchTake(StoreDeptId, His());
    if (kind == TakeKind::Batch && !batchOpen)
        ShowWarning(TotalRunning);
    else if (kind != TakeKind::Batch && batchOpen)
        ShowWarning(BatchRunning);
    else
        OpenScreenByName(formOf(kind));
    return true;
}

void start(TakeKind kind)
{
    // Identity comes first, so a person who is turned down does not get an open take's screen
    // either.
    if (!identityAccepted() || refusedOrReopened(kind))
        return;
    TakeScope scope;
    {
        // The inner block destroys the dialog before the work begins; its three codes are copied
        // into the scope while it still exists.
        TfrmYK_PDBSC dialog(HostWindow());
        if (ShowModal(&dialog) != QDialog::Accepted)
            return;
        scope = {dialog.ClassCode(), dialog.PharmacologyCode(), dialog.FormCode()};
    }
    const TakeOptions options{ParamYK_YF_LSJSFDLGL == QLatin1String("Y"), ParamYK_YPZLPDSFYJLDW == QLatin1String("Y")};
    try {
        // Both objects live inside the try block, so the progress display and the transaction are
        // gone before a handler below shows its message.
        ProgressScope progress(QStringLiteral("开始盘点"), 1);
        progress.Writing();
        DbTransaction t;
        StartStockTake(kind, scope, options, StoreDeptId, SessionEmployeeId, His());
        t.commit();
    } catch (const StateConflictError &) {
        // another workstation locked the store since it was read: as if it had been first
        refusedOrReopened(kind);
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("系统出错,请稍候再试.*"), e);
        return;
    }
    OpenScreenByName(formOf(kind));
}

} // namespace

void K_QBYPPDExecute()
{
    start(TakeKind::Batch);
}

void K_YPZLPDExecute()
{
    start(TakeKind::Total);
}

void K_YPSRPDExecute()
{
    start(TakeKind::Input);
}

void K_QXPDZTExecute()
{
    const QString none = QStringLiteral("现在不是盘点状态,不必进行该操作.");
    // This early look spares the user a pointless question. The take can still end while the
    // question is open, which is why CancelStockTake's own result is tested again below.
    if (StoreLockFlag(StoreDeptId, His()) != QLatin1String("3")) {
        ShowInfo(none);
        return;
    }
    if (!AskYesNo(QStringLiteral("您将取消本次的盘点过程,已经输入的盘点数据将会被删除.\r是否继续?"),
                  QStringLiteral("警告")))
        return;
    try {
        DbTransaction t;
        if (!CancelStockTake(StoreDeptId, His())) {
            ShowInfo(none);
            return;
        }
        t.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("系统出错.*"), e);
        return;
    }
    // Reached only after the commit, with the transaction object already destroyed, so nothing is
    // held while the message waits.
    ShowInfo(QStringLiteral("取消盘点状态成功."));
}
