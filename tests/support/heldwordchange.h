#pragma once
// A change of the word tables that an administrator holds open while the program
// saves: his session makes the change, and commits it once a session queues behind
// one of its locks (the save), or after two seconds when none does. The save runs on
// the calling thread; the administrator's session is a connection of its own thread.
#include "testdb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// Returns once another session waits for a lock that c's transaction holds, once done
// is set, or after two seconds.
inline void WaitUntilQueuedBehind(QSqlDatabase &c, const std::atomic<bool> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 2000) {
        QSqlQuery w(c);
        if (w.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks l WHERE NOT l.granted"
                                  " AND pg_backend_pid() = ANY (pg_blocking_pids(l.pid)))")) &&
            w.next() && w.value(0).toBool())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Returns the administrator's failure, empty when his change went in.
inline QString SaveWhileAWordChangeIsOpen(TestDb &db, const QString &change, const std::function<void()> &save)
{
    const QString name = QStringLiteral("held-word-change");
    std::promise<void> made;
    std::future<void> ready = made.get_future();
    std::atomic<bool> saved{false};
    QString failed;
    std::thread admin([&] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            c.setHostName(qEnvironmentVariable("YK_TEST_PGHOST"));
            c.setPort(qEnvironmentVariableIntValue("YK_TEST_PGPORT"));
            c.setDatabaseName(db.name());
            c.setUserName(QStringLiteral("postgres"));
            const bool open = c.open();
            QSqlQuery q(c);
            if (!open || !q.exec(QStringLiteral("BEGIN")) || !q.exec(change)) {
                failed = open ? q.lastError().text() : c.lastError().text();
                made.set_value();
            } else {
                made.set_value();
                WaitUntilQueuedBehind(c, saved);
                if (!q.exec(QStringLiteral("COMMIT")))
                    failed = q.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
    });
    ready.wait();
    if (failed.isEmpty())
        save();
    saved = true;
    admin.join();
    return failed;
}
