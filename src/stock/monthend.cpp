/*
 * Reads where a store's last stock carry-forward ended, and calls the database procedures that
 * carry forward or cancel, by month or by time. The caller reads the state first and hands it back
 * with the run, so that the database can compare it with what it finds. Locking, running and
 * cancelling need a transaction already open on the session; the two readers do not ask for one.
 */
#include "stock/monthend.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

struct ServerMoment {
    QString date, time;
};

// Both parts come from one statement, so midnight cannot fall between them and pair one day's date
// with another day's time.
ServerMoment serverMoment(SqlSession &session)
{
    QSqlQuery q = session.exec(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD') DQRQXT,"
                                              " to_char(LOCALTIMESTAMP, 'HH24:MI:SS') DQSJXT"));
    q.next();
    return {q.value(0).toString(), q.value(1).toString()};
}

} // namespace

MonthCarryState ReadMonthCarry(int store, SqlSession &session)
{
    // An aggregate without GROUP BY returns a row even for a store with no carry-forward: the next
    // month is then null and reads as empty, the last month is "0". The date arithmetic handles
    // the year's end: "202312" gives "202401".
    QSqlQuery q = session.exec(
        QStringLiteral("SELECT to_char(to_date(max(JZYF00), 'YYYYMM') + interval '1 month', 'YYYYMM') JZYF00,"
                       " to_char(LOCALTIMESTAMP, 'YYYYMM') TOMONT, COALESCE(max(JZYF00), '0') SCJZYF"
                       " FROM YK_JXCYB0 WHERE YKBMBH = ?"),
        {store});
    MonthCarryState s;
    if (q.next()) {
        s.nextMonth = q.value(0).toString().trimmed();
        s.currentMonth = q.value(1).toString();
        s.lastMonth = q.value(2).toString().trimmed();
    }
    return s;
}

// Date and time are joined into fixed-width text, so text order is time order: "2024013123:59:00"
// splits after eight characters into "20240131" and "23:59:00". The take number and the period end
// are separate maxima and may come from different stock-takes.
TimeCarryState ReadTimeCarry(int store, SqlSession &session)
{
    TimeCarryState s;
    QSqlQuery last = session.exec(QStringLiteral("SELECT COALESCE(max(JZRQ00 || JZSJ00), '0') SJ0000"
                                                 " FROM YK_JXCYB0 WHERE YKBMBH = ?"),
                                  {store});
    s.lastMoment = last.next() ? last.value(0).toString() : QStringLiteral("0");
    // The stock-takes count by the moment they were taken; the period ends at the
    // latest confirmation among them.
    QString sql = QStringLiteral("SELECT COALESCE(max(YPPDPC), 0) YPPDPC, COALESCE(max(QRRQ00 || QRSJ00), '0') SJ0000"
                                 " FROM YK_YPPD00 WHERE YKBMBH = ? AND SFQR00 = 'Y'");
    QVariantList params{store};
    // The joined comparison decides, and a stock-take at exactly lastMoment still counts; the date
    // condition removes no row that the other would keep.
    if (s.lastMoment != QLatin1String("0")) {
        sql += QStringLiteral(" AND PDRQ00 >= ? AND PDRQ00 || PDSJ00 >= ?");
        params << s.lastDate() << s.lastMoment;
    }
    QSqlQuery take = session.exec(sql, params);
    if (take.next()) {
        s.takeNumber = take.value(0).toLongLong();
        s.periodEnd = take.value(1).toString();
    }
    return s;
}

// Call this before the run and in the same transaction, as carry() does.
void LockCarryStore(int store, SqlSession &session)
{
    RequireTransaction(session);
    session.exec(QStringLiteral("SELECT 1 FROM YK_LOCK_CARRY_STORE(?, NULL)"), {store});
}

void RunMonthCarry(int store, int operatorId, const QString &seenLastMonth, SqlSession &session)
{
    RequireTransaction(session);
    const ServerMoment now = serverMoment(session);
    // Only this first procedure receives seenLastMonth. Both get the same moment, and the shared
    // transaction lets a failure in the second undo the first.
    session.exec(QStringLiteral("SELECT SP_YK_YPKCJZ(?, ?, ?, ?, ?)"),
                 {store, operatorId, now.date, now.time, seenLastMonth});
    session.exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(?, ?, ?, ?)"), {store, operatorId, now.date, now.time});
}

// Needs a state with a confirmed stock-take: without one periodEnd is "0", which splits into the
// date "0" and an empty time. carryByTime stops before that.
void RunTimeCarry(int store, int operatorId, const TimeCarryState &state, SqlSession &session)
{
    RequireTransaction(session);
    const ServerMoment now = serverMoment(session);
    session.exec(QStringLiteral("SELECT SP_YK_YPKCJZ_GD(?, ?, ?, ?, ?, ?, ?)"),
                 {store, operatorId, now.date, now.time, state.endDate(), state.endTime(), state.lastMoment});
    session.exec(QStringLiteral("SELECT SP_YK_DYPKCJZ_GD(?, ?, ?, ?, ?, ?)"),
                 {store, operatorId, now.date, now.time, state.endDate(), state.endTime()});
}

void CancelMonthCarry(int store, const QString &month, SqlSession &session)
{
    RequireTransaction(session);
    session.exec(QStringLiteral("SELECT SP_YK_QXKCJZ(?, ?)"), {store, month});
}

void CancelTimeCarry(int store, const QString &moment, SqlSession &session)
{
    RequireTransaction(session);
    session.exec(QStringLiteral("SELECT SP_YK_QXKCJZ_GD(?, ?)"), {store, moment});
}
