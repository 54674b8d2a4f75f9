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
#include <atomic>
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
    static std::atomic<int> counter{0};
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
    m_name = QStringLiteral("t_%1_%2_%3").arg(base).arg(getpid()).arg(counter++);
    m_name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString tmpl =
        demo ? env("YK_TEST_DEMO_TEMPLATE", "yk_demo_template") : env("YK_TEST_TEMPLATE", "yk_template");
    {
        QSqlDatabase pg = adminConnection(QStringLiteral("yk_test_pg"), QStringLiteral("postgres"));
        QSqlQuery q(pg);
        // Copying a template fails while anyone else is connected to it; other binaries only ever copy, so retry.
        bool ok = false;
        for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
            ok = q.exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(m_name, tmpl));
            if (!ok)
                QTest::qWait(100);
        }
        if (!ok)
            fail(QStringLiteral("cannot create test database: ") + q.lastError().text());
    }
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
        if (c == QLatin1String("yk_test_pg"))
            continue;
        QSqlDatabase::database(c, false).close();
        QSqlDatabase::removeDatabase(c);
    }
    QSqlDatabase pg = QSqlDatabase::database(QStringLiteral("yk_test_pg"), false);
    if (pg.isOpen()) {
        QSqlQuery q(pg);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    }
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
