#include "testdb.h"

#include "foundation/db.h"
#include "foundation/session.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>

namespace {

QString env(const char *name, const char *def = "")
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromLatin1(def) : QString::fromLocal8Bit(v);
}

QSqlDatabase adminConnection(const QString &conn, const QString &db)
{
    QSqlDatabase d = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn, false)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
    d.setHostName(env("YK_TEST_PGHOST"));
    d.setPort(env("YK_TEST_PGPORT", "5432").toInt());
    d.setUserName(QStringLiteral("postgres"));
    d.setDatabaseName(db);
    if (!d.isOpen() && !d.open())
        throw std::runtime_error(("cannot connect as administrator: " + d.lastError().text()).toStdString());
    return d;
}

void fail(const QString &what)
{
    qFatal("%s", qPrintable(what));
}

QByteArray quoted(const QString &name)
{
    return '"' + name.toUtf8() + '"';
}

// The databases of this binary's tests, copied from the templates. A copy and a drop
// each wait for checkpoints, which the server makes one at a time for all binaries, so
// waiting for them in turn made the binaries queue behind each other. Copies are made
// with FILE_COPY (the default WAL_LOG strategy sends the whole template through the
// shared buffers and the WAL, and every drop's checkpoint then writes it out again);
// from the second test on, the next copy is made while a test runs, and finished ones
// are dropped while the next test runs, each on a server connection of its own.
class TemplateCopies
{
public:
    static TemplateCopies &instance()
    {
        static TemplateCopies copies;
        return copies;
    }
    ~TemplateCopies() { finish(); }

    QString take(const QString &tmpl)
    {
        pumpDrops(false);
        QString taken;
        if (m_aheadBusy) {
            const QString ahead = m_aheadName;
            if (waitAhead() && m_aheadTemplate == tmpl)
                taken = ahead;
            else
                m_dropQueue << ahead;
        }
        if (taken.isEmpty()) {
            taken = nextName();
            createNow(taken, tmpl);
        }
        if (m_taken++ > 0)
            startAhead(nextName(), tmpl);
        return taken;
    }

    void drop(const QString &name)
    {
        m_dropQueue << name;
        pumpDrops(false);
    }

private:
    QString nextName()
    {
        QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
        base.replace(QLatin1Char('-'), QLatin1Char('_'));
        return QStringLiteral("t_%1_%2_%3").arg(base).arg(getpid()).arg(m_counter++);
    }

    static PGconn *connection(PGconn *&c)
    {
        if (c && PQstatus(c) == CONNECTION_OK)
            return c;
        PQfinish(c);
        const QByteArray info = "host='" + env("YK_TEST_PGHOST").toUtf8() + "' port='" +
                                env("YK_TEST_PGPORT", "5432").toUtf8() + "' user=postgres dbname=postgres";
        c = PQconnectdb(info.constData());
        if (PQstatus(c) != CONNECTION_OK)
            fail(QStringLiteral("cannot connect as administrator: ") + QString::fromUtf8(PQerrorMessage(c)));
        return c;
    }

    static QByteArray createSql(const QString &name, const QString &tmpl)
    {
        return "CREATE DATABASE " + quoted(name) + " TEMPLATE " + quoted(tmpl) + " STRATEGY FILE_COPY";
    }

    // Copying fails while anyone else is connected to the template; other binaries only ever copy, so retry.
    void createNow(const QString &name, const QString &tmpl)
    {
        QString error;
        for (int attempt = 0; attempt < 50; ++attempt) {
            PGresult *r = PQexec(connection(m_maker), createSql(name, tmpl).constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            if (ok)
                return;
            QTest::qWait(100);
        }
        fail(QStringLiteral("cannot create test database: ") + error);
    }

    void startAhead(const QString &name, const QString &tmpl)
    {
        m_aheadBusy = PQsendQuery(connection(m_maker), createSql(name, tmpl).constData()) == 1;
        m_aheadName = name;
        m_aheadTemplate = tmpl;
    }

    // False when the copy made ahead failed (it is then made again when needed).
    bool waitAhead()
    {
        bool ok = true;
        while (PGresult *r = PQgetResult(m_maker)) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        m_aheadBusy = false;
        return ok;
    }

    void pumpDrops(bool wait)
    {
        for (;;) {
            if (m_dropBusy) {
                if (!wait && PQconsumeInput(m_dropper) && PQisBusy(m_dropper))
                    return;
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

    void finish()
    {
        if (m_aheadBusy) {
            const QString ahead = m_aheadName;
            waitAhead();
            m_dropQueue << ahead;
        }
        pumpDrops(true);
        PQfinish(m_maker);
        PQfinish(m_dropper);
    }

    PGconn *m_maker = nullptr;
    PGconn *m_dropper = nullptr;
    int m_counter = 0;
    int m_taken = 0;
    QString m_aheadName;
    QString m_aheadTemplate;
    bool m_aheadBusy = false;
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
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString TestDb::mainRole()
{
    return env("YK_MAIN_ROLE", "yk_main");
}
QString TestDb::mainPassword()
{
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
    m_name = TemplateCopies::instance().take(tmpl);
    m_adminConn = QStringLiteral("admin_") + m_name;
    adminConnection(m_adminConn, m_name);
    SetSecrets(TestSecrets());
}

TestDb::~TestDb()
{
    if (frmDB) {
        delete frmDB;
        frmDB = nullptr;
    }
    for (const QString &c : QSqlDatabase::connectionNames()) {
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    TemplateCopies::instance().drop(m_name);
}

QString TestDb::serverName() const
{
    return m_name + QLatin1Char('@') + env("YK_TEST_PGHOST") + QLatin1Char(':') + env("YK_TEST_PGPORT", "5432");
}

void TestDb::admin(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(QSqlDatabase::database(m_adminConn, false));
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : params)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        fail(QStringLiteral("fixture statement failed: ") + q.lastError().text() + QStringLiteral("\n") + sql);
}

QVariant TestDb::adminValue(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(QSqlDatabase::database(m_adminConn, false));
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        fail(QStringLiteral("fixture query failed: ") + q.lastError().text() + QStringLiteral("\n") + sql);
    return q.next() ? q.value(0) : QVariant();
}

QString TestDb::stockLedgerDifferences()
{
    return adminValue(QStringLiteral("SELECT string_agg(concat_ws('/', YKBMBH, YPNM00, YPRKPC) || ' ' || FIGURE || ': '"
                                     " || STOCK || ' <> ' || LEDGER, '; ') FROM YK_CHECK_STOCK_LEDGER()"))
        .toString();
}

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
