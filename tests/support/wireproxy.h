#pragma once
// The network between the program and the test cluster, with its faults on request:
// a socket folder of its own whose socket passes every message on to the cluster's
// socket and back, in a thread of its own. It can lose the answer to a COMMIT (the
// server committed, the program never hears so), lose the COMMIT itself (the server
// still holds the transaction open), break every connection at once and refuse new
// ones (a server stopped, a cable pulled).
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

class WireProxy
{
public:
    enum class Loss {
        None,
        Answer,  // the COMMIT reaches the server; its answer does not come back
        Request, // the COMMIT never reaches the server, whose session stays open
    };

    WireProxy();
    ~WireProxy();
    WireProxy(const WireProxy &) = delete;
    WireProxy &operator=(const WireProxy &) = delete;

    // The Login.INI SERVERNAME of a database of the test cluster reached through the proxy.
    QString serverName(const QString &database) const;

    // The next COMMIT through the proxy meets this loss, and the program's end of that
    // connection is closed: a simple-protocol COMMIT, or one that closes statements sent
    // with it in one exchange (not one sent alone without waiting after a read).
    void loseNextCommit(Loss loss) { m_loss = loss; }
    // A COMMIT has been lost as asked.
    bool commitLost() const { return m_lost; }
    // New connections are closed as soon as they come (the ones open stay).
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Closes every connection, and returns once they are closed; with setRefusing the
    // server looks stopped.
    void cut();

private:
    struct Link;
    void run();
    void wake();
    // Passes on the complete messages the program sent; false when the link is done.
    bool fromProgram(Link &link);
    // Passes on (or loses) the complete messages the server sent; false when the link is done.
    bool fromServer(Link &link);

    QTemporaryDir m_folder;
    QString m_target;
    int m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<Loss> m_loss{Loss::None};
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Q_DECLARE_METATYPE(WireProxy::Loss)

class TestDb;

// The program's main connection to the test database, opened through the proxy.
void ConnectMainThrough(WireProxy &proxy, TestDb &db);
// The main connection lost: the server stopped (every connection cut, new ones refused
// until setRefusing(false)), or the server ending the session. False when the server
// could not end it.
bool LoseMainConnection(WireProxy &proxy, TestDb &db, bool serverStopped);
