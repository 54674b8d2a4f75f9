#include "stock/monthendaction.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/transaction.h"
#include "stock/monthend.h"

namespace {

const QString Done = QStringLiteral("结转成功!");

void refuse(const QString &text)
{
    ShowMessageBox(AppCaption, text, 3);
}

// Runs the carry-forward in one transaction: both procedures or neither.
template <typename Run> void carry(Run run)
{
    try {
        // One statement writes from its first moment on: the busy cursor, and no cancel.
        ProgressScope busy(QStringLiteral("正在结转库存..."), 0);
        busy.Writing();
        DbTransaction t;
        run();
        t.commit();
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
    const QString month = s.nextMonth.isEmpty() ? QStringLiteral("起始") : s.nextMonth;
    if (!AskYesNo(QStringLiteral("是否现在结转[%1]月库存?").arg(month), QStringLiteral("询问")))
        return;
    carry([&] { RunMonthCarry(StoreDeptId, SessionEmployeeId, s.lastMonth, His()); });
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
    carry([&] { RunTimeCarry(StoreDeptId, SessionEmployeeId, s, His()); });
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
