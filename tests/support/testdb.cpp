/*
 * Gives a test its own PostgreSQL database, copied from a template, with a superuser connection
 * for fixtures and the files and logins the program needs. TemplateCopies makes and drops the
 * copies: the TestDb constructor takes one, and the destructor hands its name back once the
 * connections are closed. One copy may be made ahead in a second thread, so the state that thread
 * touches is used elsewhere only after a join. Errors in setting up end the process through
 * fail(), so callers get no error to check.
 */
#include "testdb.h"

#include "foundation/db.h"
#include "foundation/pgresultset.h"
#include "foundation/session.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <chrono>
#include <libpq-fe.h>
#include <thread>
#include <unistd.h>

namespace {

// A variable that is set but empty counts as unset and gives the default.
QString env(const char *name, const char *def = "")
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromLocal8Bit(v);
}

void fail(const QString &what)
{
    // The text goes in as an argument, so a percent sign in a server message or in SQL is not read
    // as a format. qFatal does not return.
    qFatal("%s", qPrintable(what));
}

QByteArray quoted(const QString &name)
{
    return '"' + name.toUtf8() + '"';
}

QByteArray connectionInfo(const QString &database)
{
    return "host='" + env("YK_TEST_PGHOST").toUtf8() + "' port='" + env("YK_TEST_PGPORT", "5432").toUtf8() +
           "' user=postgres dbname='" + database.toUtf8() + "'";
}

// A database copied from a template, with the superuser connection the fixtures use.
struct Copy {
    QString name;
    QString tmpl;
    PGconn *admin = nullptr;
    // Can be true while admin is null: the database was made but the connection to it failed. It
    // must still be dropped then, which discard() decides by this flag.
    bool created = false;
    QString error;
};

// The databases of this binary's tests, copied from the templates. A copy and a drop
// each wait for checkpoints, which the server makes one at a time for all binaries, and
// a new server connection costs a process start, so doing them in turn made the
// binaries queue behind each other. Copies are made with FILE_COPY (the default WAL_LOG
// strategy sends the whole template through the shared buffers and the WAL, and every
// drop's checkpoint then writes it out again); from the second test on, the next copy
// and its connection are made in a thread of their own while a test runs, and finished
// copies are dropped while the next test runs.
class TemplateCopies
{
public:
    // Built at the first take() and destroyed at normal process exit, where finish() waits for the
    // outstanding drops.
    static TemplateCopies &instance()
    {
        static TemplateCopies copies;
        return copies;
    }
    ~TemplateCopies() { finish(); }

    // Uses the copy made ahead when it succeeded and came from the same template; otherwise makes
    // one on the spot. A failed copy ahead is not fatal, since the work is simply tried again
    // here.
    Copy take(const QString &tmpl)
    {
        pumpDrops(false);
        Copy taken;
        if (m_ahead.joinable()) {
            // The thread writes m_aheadCopy and uses m_maker, so both may be touched only after
            // this join.
            m_ahead.join();
            Copy ahead = std::exchange(m_aheadCopy, {});
            if (ahead.admin && ahead.tmpl == tmpl)
                taken = ahead;
            else
                discard(ahead);
        }
        if (!taken.admin) {
            taken = make(nextName(), tmpl);
            if (!taken.admin) {
                discard(taken);
                fail(taken.error);
            }
        }
        // The first take starts no thread, so a binary with a single test makes a single copy.
        // With three tests the names end in 0, 1 and 2: the second take makes 1 and starts 2, the
        // third uses 2 and starts 3, which finish() discards.
        if (m_taken++ > 0) {
            // The name is made before the thread starts, which keeps m_counter in the calling
            // thread alone.
            const QString name = nextName();
            m_ahead = std::thread([this, name, tmpl] { m_aheadCopy = make(name, tmpl); });
        }
        return taken;
    }

    void drop(const QString &name)
    {
        m_dropQueue << name;
        pumpDrops(false);
    }

private:
    // A program file "Tests-Receipt" with process id 4242 gives "t_tests_receipt_4242_0", then
    // "..._1". The process id keeps binaries that run at the same time apart, the counter the
    // copies within one.
    QString nextName()
    {
        QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
        base.replace(QLatin1Char('-'), QLatin1Char('_'));
        return QStringLiteral("t_%1_%2_%3").arg(base).arg(getpid()).arg(m_counter++);
    }

    // Opens the connection at first use and again after it broke; PQfinish accepts the initial
    // null. The result may itself be a failed connection, which shows when the next statement on
    // it fails. It goes to the "postgres" database because a session in a template would block
    // copying it, and a database cannot be dropped from within.
    static PGconn *connection(PGconn *&c)
    {
        if (c && PQstatus(c) == CONNECTION_OK)
            return c;
        PQfinish(c);
        c = PQconnectdb(connectionInfo(QStringLiteral("postgres")).constData());
        return c;
    }

    // Copying fails while anyone else is connected to the template; other binaries only
    // ever copy, so retry. Runs in the thread that makes a copy ahead too: libpq only.
    Copy make(const QString &name, const QString &tmpl)
    {
        Copy copy{name, tmpl, nullptr, false, QString()};
        // Owned by the main role, as every database scripts/db makes.
        const QByteArray sql = "CREATE DATABASE " + quoted(name) + " TEMPLATE " + quoted(tmpl) +
                               " STRATEGY FILE_COPY OWNER " + quoted(TestDb::mainRole());
        // At most 50 tries with 100 ms after each failure, so about 5 seconds of pauses before the
        // last error is reported.
        for (int attempt = 0; attempt < 50 && !copy.created; ++attempt) {
            PGresult *r = PQexec(connection(m_maker), sql.constData());
            copy.created = PQresultStatus(r) == PGRES_COMMAND_OK;
            // Without a result object the reason is found only on the connection. The text must be
            // copied before PQclear frees it.
            copy.error = QStringLiteral("cannot create test database: ") +
                         QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_maker));
            PQclear(r);
            if (!copy.created)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!copy.created)
            return copy;
        copy.admin = PQconnectdb(connectionInfo(name).constData());
        if (PQstatus(copy.admin) != CONNECTION_OK) {
            copy.error =
                QStringLiteral("cannot connect as administrator: ") + QString::fromUtf8(PQerrorMessage(copy.admin));
            PQfinish(copy.admin);
            copy.admin = nullptr;
        }
        return copy;
    }

    // Closes the copy's connection and queues its database for dropping, if it was made. The drop
    // is sent by the next pumpDrops(). Runs in the test's thread only, like everything that
    // touches m_dropQueue.
    void discard(Copy &copy)
    {
        PQfinish(copy.admin);
        copy.admin = nullptr;
        if (copy.created)
            m_dropQueue << copy.name;
    }

    // Sends the queued drops one after another over m_dropper, without blocking unless wait is
    // set. With two names queued, the first call sends one and returns while the server works; a
    // later call collects its result and sends the second. With wait it goes on until the queue is
    // empty.
    void pumpDrops(bool wait)
    {
        for (;;) {
            if (m_dropBusy) {
                // A failed PQconsumeInput falls through on purpose: PQgetResult then delivers the
                // connection's error instead of the drop staying busy for good.
                if (!wait && PQconsumeInput(m_dropper) && PQisBusy(m_dropper))
                    return;
                // libpq takes no new query on a connection until PQgetResult has returned null.
                while (PGresult *r = PQgetResult(m_dropper)) {
                    if (PQresultStatus(r) != PGRES_COMMAND_OK)
                        qWarning("cannot drop a test database: %s", PQresultErrorMessage(r));
                    PQclear(r);
                }
                m_dropBusy = false;
            }
            if (m_dropQueue.isEmpty())
                return;
            const QByteArray sql = "DROP DATABASE IF EXISTS " + quoted(m_dropQueue.takeFirst()) + " WITH (FORCE)";
            m_dropBusy = PQsendQuery(connection(m_dropper), sql.constData()) == 1;
        }
    }

    // The thread must be joined first: destroying a joinable std::thread ends the process, and its
    // unused copy has to be in the queue before the last pumpDrops().
    void finish()
    {
        if (m_ahead.joinable()) {
            m_ahead.join();
            discard(m_aheadCopy);
        }
        pumpDrops(true);
        PQfinish(m_maker);
        PQfinish(m_dropper);
    }

    // Used by make() alone, in whichever thread runs it; the join in take() keeps the two from
    // using it at once.
    PGconn *m_maker = nullptr;
    PGconn *m_dropper = nullptr;
    int m_counter = 0;
    int m_taken = 0;
    std::thread m_ahead;
    Copy m_aheadCopy;
    QStringList m_dropQueue;
    bool m_dropBusy = false;
};

} // namespace

CredentialSecrets TestSecrets()
{
    CredentialSecrets s;
    s.CredentialKey = "Tk7#mQ2vX9pL4w";
    s.ScramblerKey = "hR5$kN8e";
    s.ScramblerOrder = {3, 0, 6, 1, 7, 4, 2};
    s.Shuffle5 = {2, 4, 0, 3, 1};
    s.Shuffle4 = {1, 3, 0, 2};
    s.Shuffle3 = {2, 0, 1};
    s.Sentinel = "8302917465";
    s.FallbackUser = QStringLiteral("scott");
    s.FallbackPassword = QStringLiteral("brelk");
    return s;
}

// A password of the test cluster, from the owner-only file whose path the variable holds.
static QString passwordFrom(const char *variable)
{
    QFile f(env(variable));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 names no readable password file").arg(QLatin1String(variable)));
    // Trimming removes the line end that a text file usually closes with, which would otherwise
    // become part of the password.
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString TestDb::mainRole()
{
    return env("YK_MAIN_ROLE", "yk_main");
}
QString TestDb::mainPassword()
{
    // Read once, at the first call; a later change of the variable or the file has no effect in
    // this process.
    static const QString password = passwordFrom("YK_MAIN_PASSWORD_FILE");
    return password;
}
QString TestDb::bootRole()
{
    return env("YK_BOOT_ROLE", "yk_boot");
}
QString TestDb::bootPassword()
{
    static const QString password = passwordFrom("YK_BOOT_PASSWORD_FILE");
    return password;
}

TestDb::TestDb(bool demo)
{
    const QString tmpl =
        demo ? env("YK_TEST_DEMO_TEMPLATE", "yk_demo_template") : env("YK_TEST_TEMPLATE", "yk_template");
    const Copy copy = TemplateCopies::instance().take(tmpl);
    m_name = copy.name;
    m_admin = copy.admin;
    SetSecrets(TestSecrets());
}

// The order matters: the program's form goes first, then the Qt connections, then the superuser's,
// and only then is the database queued for dropping. Nulling frmDB lets the next TestDb's
// connectMain() create a new one.
TestDb::~TestDb()
{
    if (frmDB) {
        delete frmDB;
        frmDB = nullptr;
    }
    closeConnections();
    PQfinish(m_admin);
    TemplateCopies::instance().drop(m_name);
}

void TestDb::closeConnections()
{
    // connectionNames() returns a list of its own, so removing entries during the loop is fine.
    // The false keeps database() from opening a closed connection just to close it, and the
    // temporary handle is gone before removeDatabase(), which warns about connections still in
    // use.
    for (const QString &c : QSqlDatabase::connectionNames()) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
}

QString TestDb::serverName() const
{
    return m_name + QLatin1Char('@') + env("YK_TEST_PGHOST") + QLatin1Char(':') + env("YK_TEST_PGPORT", "5432");
}

// A fixture statement with its values bound as the Qt driver binds them: a null text
// is NULL, an empty one an empty text.
PGresult *TestDb::run(const QString &sql, const QVariantList &params)
{
    // PQexec accepts several statements in one string, PQexecParams only one. A fixture script of
    // many statements must therefore come without parameters. The caller owns the result and has
    // to clear it or pass it on.
    if (params.isEmpty())
        return PQexec(m_admin, sql.toUtf8().constData());
    QList<QByteArray> data;
    QList<const char *> values;
    QList<int> lengths, formats;
    for (const QVariant &v : params) {
        const bool binary = v.typeId() == QMetaType::QByteArray;
        // In Qt 6 a QVariant holding a null QString is not null itself, hence the second test.
        // QString() is sent as NULL, QStringLiteral("") as an empty text.
        const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
        data << (binary                          ? v.toByteArray()
                 : v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "true" : "false")
                                                 : v.toString().toUtf8());
        // The pointer stays valid while data grows: the list may move its QByteArray objects, but
        // their bytes stay where they are.
        values << (null ? nullptr : data.last().constData());
        lengths << int(data.last().size());
        formats << (binary ? 1 : 0);
    }
    // No parameter types are given, so the server infers them from the statement. Format 1 marks
    // byte arrays as binary, 0 the rest as text, and the last 0 asks for text results.
    return PQexecParams(m_admin, NumberedPlaceholders(sql).constData(), int(values.size()), nullptr, values.constData(),
                        lengths.constData(), formats.constData(), 0);
}

void TestDb::admin(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType s = PQresultStatus(r);
    const QString error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_admin));
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fail(QStringLiteral("fixture statement failed: ") + error + QStringLiteral("\n") + sql);
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. On
// success the result is not cleared here but handed to PgResultSet.
QVariant TestDb::adminValue(const QString &sql, const QVariantList &params)
{
    PGresult *r = run(sql, params);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_admin));
        PQclear(r);
        fail(QStringLiteral("fixture query failed: ") + error + QStringLiteral("\n") + sql);
    }
    // Typed as the Qt driver types them.
    QSqlQuery q(new PgResultSet(nullptr, r, sql));
    return q.next() ? q.value(0) : QVariant();
}

QString TestDb::stockLedgerDifferences()
{
    // string_agg over no rows is NULL, which becomes an empty string here.
    return adminValue(QStringLiteral("SELECT string_agg(concat_ws('/', YKBMBH, YPNM00, YPRKPC) || ' ' || FIGURE || ': '"
                                     " || STOCK || ' <> ' || LEDGER, '; ') FROM YK_CHECK_STOCK_LEDGER()"))
        .toString();
}

// The returned path ends in a slash, so file names can be appended directly. The folder is a
// QTemporaryDir of this object and disappears with it; the program must not use it after the
// TestDb is gone.
QString TestDb::prepareProgramFolder()
{
    const QString dir = m_folder.path() + QLatin1Char('/');
    SetProgramFolder(dir);
    SaveCredentialSecrets(dir + QStringLiteral("Credential.INI"), TestSecrets());
    qputenv("YK_CREDENTIAL_FILE", (dir + QStringLiteral("Credential.INI")).toLocal8Bit());
    SetSecrets(TestSecrets());
    TIniFile login(dir + QStringLiteral("Login.INI"));
    login.WriteString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), serverName());
    login.WriteString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), mainRole());
    login.UpdateFile();
    TIniFile first(dir + QStringLiteral("FirstLogin.INI"), TIniFile::Access::OwnerOnly);
    first.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), EncodeStoredSecretText(bootRole()));
    first.WriteString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), EncodeStoredSecretText(bootPassword()));
    first.UpdateFile();
    // Emptying the table first leaves exactly one account row, also when the template had some or
    // this method runs twice.
    admin(QStringLiteral("DELETE FROM XT_DBMS00"));
    admin(QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0) VALUES (?, '1', ?)"),
          {mainRole(), EncodeStoredSecretText(mainPassword())});
    return dir;
}

void TestDb::connectMain()
{
    if (!frmDB)
        frmDB = new TfrmDB;
    OpenConnection(TfrmDB::HisName, serverName(), mainRole(), mainPassword());
}

QSqlDatabase TestDb::openWorkstation(const QString &connectionName)
{
    return OpenConnection(connectionName, serverName(), mainRole(), mainPassword());
}
