/*
 * Runs reads on a second database connection in a worker thread and hands each result back through
 * a future. ReadAside copies the main connection's account into a Job and queues it; the worker
 * takes jobs in order, opens or reuses its connection, and fulfils the job's promise with rows or
 * an exception. The mutex guards the queue and the stop flag, while the connection and m_opened
 * are touched by the worker alone. CloseAside sends its request through the same queue, so reads
 * sent earlier are answered first.
 */
#include "foundation/asideread.h"

#include "foundation/db.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <condition_variable>
#include <deque>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

namespace {

// Qt allows a connection to be used only in the thread that created it, so this name is looked up
// in the worker's methods alone.
const QString AsideName = QStringLiteral("HIS_ASIDE");
const QString NotConnectedText = QStringLiteral("数据库未连接");

// The main connection's account and options, which the second connection opens with.
struct Account {
    // ReadAside fills these by position, and six are strings, so a changed order would still
    // compile and mix them up. The comparison covers each field: another user or option means a
    // new connection.
    QString driver, database, host, user, password, options;
    int port = -1;
    bool operator==(const Account &) const = default;
};

// Can be moved but not copied, because of the promise.
struct Job {
    bool close = false; // the connection is closed, not read from
    Account account;
    QString sql;
    QVariantList params;
    std::promise<AsideRows> answer;
};

// The thread that owns the second connection and answers the reads in the order sent.
class AsideWorker
{
public:
    // Started at the first read; stopped (its connection closed) as the application ends.
    static AsideWorker &instance()
    {
        // Never deleted: destroying a std::thread that is still joinable would end the program, so
        // the post routine stops and joins it instead.
        static AsideWorker *worker = [] {
            auto *w = new AsideWorker;
            qAddPostRoutine([] { AsideWorker::instance().stop(); });
            return w;
        }();
        return *worker;
    }

    bool started()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_thread.joinable() && !m_stopping;
    }

    // Once stopping, nothing may be queued, as no thread would answer it; the future gets its
    // error at once. The thread starts under the lock, so two callers cannot start two.
    void post(Job job)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_stopping) {
            job.answer.set_exception(std::make_exception_ptr(DbError(NotConnectedText)));
            return;
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_stopping = true;
            m_wake.notify_one();
        }
        // Joined after the lock is released, since the worker needs the mutex to see the flag and
        // finish.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_wake.wait(l, [this] { return m_stopping || !m_jobs.empty(); });
                // Empty here means stopping. Jobs queued before the stop are still answered,
                // because the loop ends only when none is left.
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock, so a long read does not hold up callers that post.
            answer(job);
        }
        closeConnection();
    }

    void closeConnection()
    {
        if (QSqlDatabase::contains(AsideName)) {
            // The handle is a temporary, gone before removeDatabase, which Qt wants called with no
            // handle or query left on the connection.
            QSqlDatabase::database(AsideName, false).close();
            QSqlDatabase::removeDatabase(AsideName);
        }
        m_opened = {};
    }

    // The connection with the account of the read, opened when it is not open with it.
    void connect(const Account &account)
    {
        {
            QSqlDatabase db = QSqlDatabase::database(AsideName, false);
            const PGconn *c = db.isValid() ? PgConnectionOf(db) : nullptr;
            // PQstatus tells what the client already knows and does not ask the server. A lost
            // connection therefore shows up as a failed read, and the next read opens a new one.
            if (c && PQstatus(c) == CONNECTION_OK && m_opened == account)
                return;
            if (db.isValid())
                db.close();
        }
        if (!QSqlDatabase::contains(AsideName))
            QSqlDatabase::addDatabase(account.driver, AsideName);
        QSqlDatabase db = QSqlDatabase::database(AsideName, false);
        db.setDatabaseName(account.database);
        db.setHostName(account.host);
        db.setPort(account.port);
        db.setUserName(account.user);
        db.setPassword(account.password);
        db.setConnectOptions(account.options);
        m_opened = {};
        if (!db.open())
            throw ConnectionFailure(db.lastError());
        m_opened = account;
    }

    // Whatever is thrown while connecting or reading goes into the promise; escaping from the
    // thread, it would end the program.
    void answer(Job &job)
    {
        if (job.close) {
            closeConnection();
            job.answer.set_value({});
            return;
        }
        try {
            connect(job.account);
            SqlSession session(AsideName);
            QSqlQuery q = session.exec(job.sql, job.params);
            const int columns = q.record().count();
            // Rows are copied out as plain values, so the caller's thread never touches the query.
            AsideRows rows;
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << q.value(i);
                rows << row;
            }
            job.answer.set_value(std::move(rows));
        } catch (...) {
            job.answer.set_exception(std::current_exception());
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
    Account m_opened; // the worker thread's own
};

} // namespace

std::future<AsideRows> ReadAside(const QString &sql, const QVariantList &params)
{
    Job job;
    std::future<AsideRows> answer = job.answer.get_future();
    // The account is read here, in the caller's thread, because the main connection may not be
    // used from the worker.
    const QSqlDatabase main = His().database();
    if (!main.isOpen()) {
        job.answer.set_exception(std::make_exception_ptr(DbError(NotConnectedText)));
        return answer;
    }
    job.account = {main.driverName(), main.databaseName(),   main.hostName(), main.userName(),
                   main.password(),   main.connectOptions(), main.port()};
    job.sql = sql;
    job.params = params;
    AsideWorker::instance().post(std::move(job));
    return answer;
}

void CloseAside()
{
    AsideWorker &worker = AsideWorker::instance();
    // Without this test, closing would start a thread merely to close nothing.
    if (!worker.started())
        return;
    Job job;
    job.close = true;
    std::future<AsideRows> done = job.answer.get_future();
    worker.post(std::move(job));
    // wait and not get: if the worker began stopping meanwhile, the promise holds an error that
    // get would throw here.
    done.wait();
}
