#include "stock/monthendaction.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/ownconnection.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "stock/monthend.h"

namespace {

const QString Done = QStringLiteral("结转成功!");

void refuse(const QString &text)
{
    ShowMessageBox(AppCaption, text, 3);
}

// Runs the carry-forward in one transaction of a connection of its own: both procedures
// or neither. It may wait for another workstation that posts to the store or carries it
// forward; the windows stay painted meanwhile, the progress window says so, and 取消 gives
// up with nothing written.
template <typename Run> void carry(int store, Run run)
{
    try {
        const OwnConnectionOutcome outcome =
            RunOnOwnConnection(QStringLiteral("正在结转库存..."), [&](SqlSession &session, WorkNotice &notice) {
                notice.Say(QStringLiteral("正在等待其他工作站释放药库..."));
                LockCarryStore(store, session);
                notice.Say(QStringLiteral("正在结转库存..."));
                run(session);
            });
        if (outcome == OwnConnectionOutcome::Cancelled)
            return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(Done);
}

void carryByMonth()
{
    const MonthCarryState s = ReadMonthCarry(SessionDeptId, His());
    if (ParamYK_SFYXJZDYJXC == QLatin1String("N") && s.nextMonth == s.currentMonth) {
        refuse(QStringLiteral("不能结转当月进销存，请等下月结转！"));
        return;
    }
    // a month holds what was audited in it: one that has not begun holds nothing yet
    if (!s.nextMonth.isEmpty() && s.nextMonth > s.currentMonth) {
        refuse(QStringLiteral("[%1]月尚未开始,不能结转!").arg(s.nextMonth));
        return;
    }
    const QString month = s.nextMonth.isEmpty() ? QStringLiteral("起始") : s.nextMonth;
    if (!AskYesNo(QStringLiteral("是否现在结转[%1]月库存?").arg(month), QStringLiteral("询问")))
        return;
    carry(StoreDeptId,
          [&](SqlSession &session) { RunMonthCarry(StoreDeptId, SessionEmployeeId, s.lastMonth, session); });
}

void carryByTime()
{
    const TimeCarryState s = ReadTimeCarry(SessionDeptId, His());
    if (s.takeNumber == 0) {
        refuse(QStringLiteral("上次结转至今，没有有效盘点，不能结转！"));
        return;
    }
    const QString question = s.lastMoment == QLatin1String("0")
                                 ? QStringLiteral("是否结转从起始-%1的数据?").arg(s.periodEnd)
                                 : QStringLiteral("是否结转从%1-%2的数据?").arg(s.lastDate(), s.endDate());
    if (!AskYesNo(question, QStringLiteral("询问")))
        return;
    carry(StoreDeptId, [&](SqlSession &session) { RunTimeCarry(StoreDeptId, SessionEmployeeId, s, session); });
}

} // namespace

void J_YPKCJZExecute()
{
    try {
        if (IsSite(Site::S13))
            carryByTime();
        else
            carryByMonth();
    } catch (const DbError &e) {
        // a failed look-up before the question: nothing was written
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}
