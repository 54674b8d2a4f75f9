#pragma once
// A second workstation that holds its transaction open until another session queues
// behind one of its locks: it waits for that moment itself in place of a fixed pause.
#include "foundation/db.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <chrono>
#include <thread>

// Returns once a session waits for a lock of the session's own transaction, or after
// limitMs when none does (a statement that never needs the lock). pg_locks and
// pg_blocking_pids() are read live, unlike pg_stat_activity, which a transaction sees
// as it was at its first look.
inline void WaitUntilAnotherSessionQueues(SqlSession &session, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        QSqlQuery q = session.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks l WHERE NOT l.granted"
                                                  " AND pg_backend_pid() = ANY (pg_blocking_pids(l.pid)))"));
        if (q.next() && q.value(0).toBool())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
