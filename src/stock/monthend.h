#pragma once
// The store's month-end carry-forward as the workstation sees it: what the last
// carry-forward was, which period the next one covers, and running the database's
// carry-forward and its cancel inside the caller's transaction. The database does
// the work and holds the order of two workstations carrying the same store.
#include <QString>

class SqlSession;

// Variant by month: the month the next carry-forward carries and the server's month.
struct MonthCarryState {
    QString nextMonth;    // "YYYYMM"; empty when the store has no carry-forward yet
    QString currentMonth; // the database server's month "YYYYMM"
    QString lastMonth;    // the last carried month, "0" for none
};
MonthCarryState ReadMonthCarry(int store, SqlSession &session);

// Variant by time: the last carry-forward and the latest confirmed stock-take since.
struct TimeCarryState {
    QString lastMoment;    // "YYYYMMDDHH24:MI:SS" of the last carry-forward, "0" for none
    qint64 takeNumber = 0; // the latest confirmed stock-take taken since; 0 for none
    QString periodEnd;     // confirmation moment of the latest such stock-take, "0" for none
    QString lastDate() const { return lastMoment.left(8); }
    QString endDate() const { return periodEnd.left(8); }
    QString endTime() const { return periodEnd.mid(8); }
};
TimeCarryState ReadTimeCarry(int store, SqlSession &session);

// Takes the store's carry-forward lock inside the caller's transaction, waiting while
// another workstation posts to the store or carries it forward.
void LockCarryStore(int store, SqlSession &session);

// Runs the two procedures of a variant with the server's date and time, inside the
// caller's transaction. seen is what the caller read as the last carry-forward (the
// month, or the moment; "0" for none): a carry-forward made meanwhile by another
// workstation makes the database refuse.
void RunMonthCarry(int store, int operatorId, const QString &seenLastMonth, SqlSession &session);
void RunTimeCarry(int store, int operatorId, const TimeCarryState &state, SqlSession &session);

// Cancels the store's last carry-forward, of the month "YYYYMM" or of the moment; the
// database refuses, in the system's words, anything but the last one.
void CancelMonthCarry(int store, const QString &month, SqlSession &session);
void CancelTimeCarry(int store, const QString &moment, SqlSession &session);
