/*
 * Relays the PostgreSQL protocol between the program and the server over Unix sockets and breaks
 * connections at chosen moments, so that a test can lose a COMMIT on its way out or only its
 * answer. One thread in run() owns the links and their descriptors; the test's thread steers it
 * through flags such as m_stop and m_cut, and a byte in the m_wake pipe ends its poll. Bytes
 * collect in a link's buffers until fromProgram or fromServer can take out a whole message and
 * pass it on.
 */
#include "wireproxy.h"

#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "testdb.h"

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray env(const char *name, const char *def)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QByteArray(def) : v;
}

sockaddr_un addressOf(const QByteArray &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // A path as long as the array is refused too, since the terminating NUL needs a byte. On Linux
    // sun_path has 108 bytes, so 107 is the longest path; the zeroed struct supplies the NUL.
    if (size_t(path.size()) >= sizeof a.sun_path)
        qFatal("socket path too long: %s", path.constData());
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    return a;
}

// Reads a message length in network byte order: 00 00 01 02 gives 258. The caller makes sure that
// four bytes exist from at onwards.
quint32 bigEndian(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Sends everything, as send() may accept only a part. A negative descriptor drops the data
// silently, which a link whose program side was cut relies on when the server still talks.
void writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (fd >= 0 && done < data.size()) {
        // A peer that has gone must not raise SIGPIPE and end the test process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the other end is gone; its read sees that
        done += n;
    }
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A COMMIT alone: a simple-protocol query message ('Q', length, text, NUL), or the parse
// message of an extended-protocol one ('P', length, name, NUL, text, NUL, ...).
bool isCommit(const QByteArray &message)
{
    QByteArray text;
    if (message.at(0) == 'Q') {
        // The text starts after the type byte and the four length bytes.
        text = message.mid(5);
    } else if (message.at(0) == 'P') {
        const qsizetype nameEnd = message.indexOf('\0', 5);
        const qsizetype textEnd = nameEnd < 0 ? -1 : message.indexOf('\0', nameEnd + 1);
        if (textEnd < 0)
            return false;
        text = message.mid(nameEnd + 1, textEnd - nameEnd - 1);
    } else {
        return false;
    }
    text = text.trimmed();
    // trimmed() removes white space but not NUL, so the ends are peeled off in turn: "commit ;\0"
    // becomes "commit ;", then "commit". "COMMIT; SELECT 1" keeps its tail and does not match.
    while (text.endsWith('\0') || text.endsWith(';'))
        text = text.chopped(1).trimmed();
    return text.compare("COMMIT", Qt::CaseInsensitive) == 0;
}

} // namespace

// One connection of the program with its counterpart at the server. A descriptor of -1 is a closed
// side; the program's may be closed while the server's lives on, but a link without a server side
// is removed.
struct WireProxy::Link {
    int program = -1;
    int server = -1;
    QByteArray fromProgram;
    QByteArray fromServer;
    bool started = false;    // the start-up message (the one without a type byte) has passed
    bool swallowing = false; // the server's answers are lost up to its next ReadyForQuery
    int executed = 0;        // extended-protocol statements sent since the last sync
};

WireProxy::WireProxy()
{
    m_port = env("YK_TEST_PGPORT", "5432").toInt();
    // libpq takes a host that is a folder and looks there for ".s.PGSQL.<port>". The proxy's own
    // socket has the same file name in its temporary folder, so only the folder in the server name
    // differs.
    m_target =
        QString::fromLocal8Bit(env("YK_TEST_PGHOST", "/tmp")) + QStringLiteral("/.s.PGSQL.") + QString::number(m_port);
    if (!m_folder.isValid() || ::pipe(m_wake) != 0)
        qFatal("cannot prepare the wire proxy");
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a =
        addressOf((m_folder.path() + QStringLiteral("/.s.PGSQL.") + QString::number(m_port)).toLocal8Bit());
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(m_listener, 16) != 0)
        qFatal("cannot listen on the wire proxy's socket: %s", std::strerror(errno));
    // The socket already listens here, so a connection made right after the constructor waits in
    // the backlog until the thread accepts it.
    m_thread = std::thread([this] { run(); });
}

WireProxy::~WireProxy()
{
    // The flag is set before the wake-up, because the poll has no timeout and would otherwise
    // sleep on. The descriptors are closed only after the join, when the thread can no longer use
    // them.
    m_stop = true;
    wake();
    m_thread.join();
    closeFd(m_listener);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

QString WireProxy::serverName(const QString &database) const
{
    return database + QLatin1Char('@') + m_folder.path() + QLatin1Char(':') + QString::number(m_port);
}

void WireProxy::wake()
{
    const char c = 'w';
    while (::write(m_wake[1], &c, 1) < 0 && errno == EINTR) {
    }
}

// Returns once the thread has closed every link, so the caller can count on the connections being
// gone. It waits for that thread and must not be called from it.
void WireProxy::cut()
{
    m_cut = true;
    wake();
    while (m_cut)
        std::this_thread::yield();
}

bool WireProxy::fromProgram(Link &link)
{
    for (;;) {
        QByteArray &in = link.fromProgram;
        // A message is a type byte and a length that counts itself but not the type; the start-up
        // message has the length alone. A 'Q' with "COMMIT" and its NUL has length 4 + 7 = 11, so
        // total is 12. Too few bytes end the loop until the next read brings more.
        const int header = link.started ? 5 : 4;
        if (in.size() < header)
            return true;
        const qsizetype total = link.started ? 1 + qsizetype(bigEndian(in, 1)) : qsizetype(bigEndian(in, 0));
        if (in.size() < total)
            return true;
        const QByteArray message = in.left(total);
        in.remove(0, total);
        // An extended-protocol COMMIT counts when it closes statements sent with it: alone,
        // it is one sent without waiting after a read.
        const bool commit = link.started && isCommit(message) && (message.at(0) == 'Q' || link.executed > 0);
        // The exchange uses the loss up, so one request breaks one COMMIT and later ones pass.
        const Loss loss = commit ? m_loss.exchange(Loss::None) : Loss::None;
        if (link.started && message.at(0) == 'E')
            ++link.executed;
        if (link.started && message.at(0) == 'S')
            link.executed = 0;
        link.started = true;
        if (loss == Loss::Request) {
            // The server keeps the session and its transaction; the program loses its end.
            m_lost = true;
            closeFd(link.program);
            return true;
        }
        writeAll(link.server, message);
        // Set only after the COMMIT was sent. The loop goes on, because an extended-protocol
        // COMMIT still needs the bind, execute and sync messages behind it to take effect.
        if (loss == Loss::Answer)
            link.swallowing = true;
    }
}

// Returns false when the link is to be closed. While swallowing, messages are taken from the
// buffer and dropped, so the program sees no answer to its COMMIT.
bool WireProxy::fromServer(Link &link)
{
    for (;;) {
        QByteArray &in = link.fromServer;
        if (in.size() < 5)
            return true;
        const qsizetype total = 1 + qsizetype(bigEndian(in, 1));
        if (in.size() < total)
            return true;
        const QByteArray message = in.left(total);
        in.remove(0, total);
        if (!link.swallowing) {
            writeAll(link.program, message);
            continue;
        }
        if (message.at(0) == 'Z') {
            // The server has committed and is ready for more: the connection breaks now.
            m_lost = true;
            return false;
        }
    }
}

void WireProxy::run()
{
    QList<Link> links;
    const auto closeLink = [](Link &l) {
        closeFd(l.program);
        closeFd(l.server);
    };
    while (!m_stop) {
        // The list is rebuilt each round: entries 0 and 1 are the pipe and the listener, and link
        // i has its program at 2 + 2i and its server at 3 + 2i. Links are removed or added only
        // after the loop that uses these indexes.
        QList<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link &l : links) {
            fds.append({l.program, POLLIN, 0}); // a negative descriptor is left out by poll
            fds.append({l.server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR)
            qFatal("wire proxy: poll failed: %s", std::strerror(errno));
        if (fds[0].revents) {
            // One read may take in several wake-ups; the flags carry the meaning, not the number
            // of bytes.
            char buffer[64];
            [[maybe_unused]] const ssize_t n = ::read(m_wake[0], buffer, sizeof buffer);
        }
        if (m_cut) {
            for (Link &l : links)
                closeLink(l);
            links.clear();
            // Cleared last, since this releases cut().
            m_cut = false;
            continue;
        }
        for (qsizetype i = 0; i < links.size(); ++i) {
            Link &l = links[i];
            for (const bool program : {true, false}) {
                const pollfd &p = fds[2 + 2 * i + (program ? 0 : 1)];
                int &fd = program ? l.program : l.server;
                // The descriptor is compared again because handling the program's side may have
                // closed it since the poll. A hang-up also leads to the read, so that remaining
                // bytes are passed on before the end is seen.
                if (p.fd < 0 || fd != p.fd || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[16384];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                bool alive = n > 0;
                if (alive) {
                    (program ? l.fromProgram : l.fromServer).append(buffer, n);
                    alive = program ? fromProgram(l) : fromServer(l);
                }
                if (!alive) {
                    closeLink(l);
                    break;
                }
            }
        }
        // Judged by the server side alone: after a lost request the program's side is closed, yet
        // the link stays so that the server's session remains open.
        links.removeIf([](const Link &l) { return l.server < 0; });
        if (fds[1].revents & POLLIN) {
            Link l;
            l.program = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (l.program < 0)
                continue;
            if (m_refusing) {
                // Accepting and closing at once makes the attempt fail immediately instead of
                // leaving it waiting in the backlog.
                closeFd(l.program);
                continue;
            }
            l.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un a = addressOf(m_target.toLocal8Bit());
            if (l.server < 0 || ::connect(l.server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
                closeLink(l);
                continue;
            }
            links.append(l);
        }
    }
    for (Link &l : links)
        closeLink(l);
}

void ConnectMainThrough(WireProxy &proxy, TestDb &db)
{
    OpenConnection(TfrmDB::HisName, proxy.serverName(db.name()), TestDb::mainRole(), TestDb::mainPassword());
}

// Breaks the main connection in one of two ways. With serverStopped, new connections are refused
// as well; otherwise only the current session ends and the program can connect again.
bool LoseMainConnection(WireProxy &proxy, TestDb &db, bool serverStopped)
{
    if (serverStopped) {
        // Refusing comes before the cut, so that a quick reconnection cannot slip in between.
        proxy.setRefusing(true);
        proxy.cut();
        return true;
    }
    const int pid = QueryValue(QStringLiteral("select pg_backend_pid()")).toInt();
    // Sent over the superuser's connection, which does not pass through the proxy. The server
    // waits up to 5000 ms for the session to end and answers true only if it did.
    return db.adminValue(QStringLiteral("select pg_terminate_backend(?, 5000)"), {pid}).toBool();
}
