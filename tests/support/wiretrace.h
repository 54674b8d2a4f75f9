#pragma once
// What connections send to the server and wait for, read from libpq's protocol
// trace: every Query or Execute message is a statement, every ReadyForQuery the
// end of an exchange with the server (a round trip). Answers that arrive before
// anything is sent under the trace belong to an exchange begun before it (a COMMIT
// sent without waiting) and are not counted.
#include <QSqlDatabase>
#include <QStringList>
#include <cstdio>

typedef struct pg_conn PGconn;

// The libpq connection under a Qt PostgreSQL connection; null when it has none.
PGconn *ConnectionOf(const QSqlDatabase &db);

struct WireCount {
    int statements = 0;
    int roundTrips = 0;
    // Exchanges of a single BEGIN, COMMIT or ROLLBACK sent without waiting for the answer
    // (the runner collects it at the connection's next use).
    int unwaited = 0;
    // COPY's go-ahead within an exchange, which the client waits for before it sends the rows.
    int copyStarts = 0;
    // Every answer the client waits for: the exchanges and the go-aheads of their COPYs.
    int waits() const { return roundTrips + copyStarts; }
    // The text of each statement, in order.
    QStringList texts;
    // How many of the statements were parsed (prepared or unnamed) with exactly this text.
    int parsed(const QString &text) const { return int(parses.count(text)); }
    QStringList parses;
};

class WireTrace
{
public:
    WireTrace();
    ~WireTrace();
    WireTrace(const WireTrace &) = delete;
    WireTrace &operator=(const WireTrace &) = delete;

    void attach(PGconn *c);
    void detach(PGconn *c);
    // Everything traced so far.
    WireCount count();

private:
    FILE *m_file = nullptr;
    char *m_buffer = nullptr;
    size_t m_size = 0;
    QList<PGconn *> m_conns;
};
