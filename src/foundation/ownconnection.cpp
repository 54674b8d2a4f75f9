#include "foundation/ownconnection.h"

#include "foundation/progress.h"
#include "foundation/transaction.h"

#include <QEventLoop>
#include <QSqlError>
#include <QTimer>
#include <atomic>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

namespace {

// What the two threads share, always under the mutex.
struct SharedState : WorkNotice {
    std::mutex m;
    QString text;
    bool changed = false;
    PGcancel *cancel = nullptr; // the own connection's cancel request, while it is open
    bool cancelled = false;     // the user gave up: nothing may be committed
    bool committing = false;    // past the point of giving up
    bool done = false;
    QString failure; // in the system's words
    QString failureDetail;

    void Say(const QString &t) override
    {
        std::lock_guard<std::mutex> l(m);
        text = t;
        changed = true;
    }
};

// The worker thread: opens the own connection, runs the work in its transaction and
// commits unless the user gave up meanwhile.
void runWork(const QString &name, SharedState &s, const std::function<void(SqlSession &, WorkNotice &)> &work)
{
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(TfrmDB::HisName, name);
        try {
            if (!db.open())
                throw ConnectionFailure(db.lastError());
            {
                std::lock_guard<std::mutex> l(s.m);
                s.cancel = PQgetCancel(PgConnectionOf(db));
            }
            SqlSession session(name);
            DbTransaction t(session);
            bool commit = false;
            {
                std::lock_guard<std::mutex> l(s.m);
                commit = !s.cancelled;
            }
            if (commit)
                work(session, s);
            {
                std::lock_guard<std::mutex> l(s.m);
                commit = !s.cancelled;
                s.committing = commit;
            }
            if (commit)
                t.commit();
        } catch (const DbError &e) {
            std::lock_guard<std::mutex> l(s.m);
            s.failure = e.message();
            s.failureDetail = e.detail();
        } catch (const std::exception &e) {
            std::lock_guard<std::mutex> l(s.m);
            s.failure = QStringLiteral("系统出错,请稍候再试.");
            s.failureDetail = QString::fromLocal8Bit(e.what());
        }
        {
            std::lock_guard<std::mutex> l(s.m);
            if (s.cancel)
                PQfreeCancel(s.cancel);
            s.cancel = nullptr;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    std::lock_guard<std::mutex> l(s.m);
    s.done = true;
}

} // namespace

OwnConnectionOutcome RunOnOwnConnection(const QString &title,
                                        const std::function<void(SqlSession &, WorkNotice &)> &work)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("OWN_WORK_%1").arg(++serial);
    SharedState s;
    ProgressScope busy(title, 0);
    std::thread worker([&] { runWork(name, s, work); });

    // The windows keep their events while the worker works; every tick passes on what it
    // says and the user's 取消.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    bool writing = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        QString text;
        bool finished = false, committing = false;
        {
            std::lock_guard<std::mutex> l(s.m);
            finished = s.done;
            committing = s.committing;
            if (s.changed)
                text = s.text;
            s.changed = false;
        }
        if (committing && !writing) {
            writing = true;
            busy.Writing();
        }
        if (finished) {
            loop.quit();
            return;
        }
        if (!busy.Step(0, text))
            return;
        std::lock_guard<std::mutex> l(s.m);
        if (s.committing || s.cancelled)
            return;
        s.cancelled = true;
        if (s.cancel) {
            char error[256];
            PQcancel(s.cancel, error, sizeof error);
        }
    });
    tick.start();
    loop.exec();
    worker.join();
    if (s.cancelled)
        return OwnConnectionOutcome::Cancelled;
    if (!s.failure.isEmpty())
        throw DbError(s.failure, s.failureDetail);
    return OwnConnectionOutcome::Committed;
}
