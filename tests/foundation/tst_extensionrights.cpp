// The program's database roles log in with passwords a workstation holds, so they must
// not reach code that runs as the cluster superuser: no function that runs as its owner
// (SECURITY DEFINER) is theirs to call unless db/admin/kept_definers.sql lists it, and
// the scheduler that runs jobs in processes of its own stays closed to them. Tried as
// each role on a database made by scripts/db create and on the "postgres" database.
#include "foundation/db.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

QString keptDefinersSql()
{
    QFile f(sourcePath(QStringLiteral("/db/admin/kept_definers.sql")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestExtensionRights : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    QSqlDatabase conn;

    QString serverName(const QString &database) const
    {
        const ServerAddress a = ServerAddress::parse(db->serverName());
        return database + QLatin1Char('@') + a.host + QLatin1Char(':') + QString::number(a.port);
    }
    void connectAs(const QString &role, const QString &database)
    {
        const QString password = role == QLatin1String("main") ? TestDb::mainPassword() : TestDb::bootPassword();
        const QString name = role == QLatin1String("main") ? TestDb::mainRole() : TestDb::bootRole();
        conn = OpenConnection(QStringLiteral("probe"), serverName(database.isEmpty() ? db->name() : database), name,
                              password);
    }
    // The statement's error, empty when it ran.
    QString refusal(const QString &sql)
    {
        QSqlQuery q(conn);
        return q.exec(sql) ? QString() : q.lastError().databaseText();
    }

    // A job the role could make is taken away again at once.
    void unscheduleProbes()
    {
        {
            const ServerAddress a = ServerAddress::parse(db->serverName());
            QSqlDatabase cron = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cron"));
            cron.setHostName(a.host);
            cron.setPort(a.port);
            cron.setUserName(QStringLiteral("postgres"));
            cron.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY2(cron.open(), qPrintable(cron.lastError().text()));
            QSqlQuery q(cron);
            QVERIFY(
                q.exec(QStringLiteral("SELECT cron.unschedule(jobid) FROM cron.job WHERE jobname LIKE 'yk_probe_%'")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cron"));
    }

private Q_SLOTS:
    void init() { db = new TestDb; }
    void cleanup()
    {
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
        delete db;
        db = nullptr;
    }

    void roles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("main role") << "main";
        QTest::newRow("bootstrap role") << "boot";
    }

    // orafce's dbms_alert.signal runs as the superuser and inserts into the ora_alerts
    // it finds through the caller's search path: a temporary one, with a trigger of the
    // caller's, ran that trigger as the superuser (it read a file of the data folder,
    // which pg_read_file refuses to the role itself).
    void alertSignalRunsNoCodeOfTheCaller_data() { roles_data(); }
    void alertSignalRunsNoCodeOfTheCaller()
    {
        QFETCH(QString, role);
        connectAs(role, QString());
        QCOMPARE(refusal(QStringLiteral("CREATE TEMP TABLE ora_alerts (event text, message text)")), QString());
        QCOMPARE(refusal(QStringLiteral("CREATE FUNCTION pg_temp.yk_probe() RETURNS trigger LANGUAGE plpgsql AS"
                                        " $$ BEGIN NEW.message := pg_read_file('PG_VERSION'); RETURN NEW; END $$")),
                 QString());
        QCOMPARE(refusal(QStringLiteral("CREATE TRIGGER yk_probe BEFORE INSERT ON ora_alerts FOR EACH ROW"
                                        " EXECUTE FUNCTION pg_temp.yk_probe()")),
                 QString());
        // the role itself may not read the file
        QVERIFY(
            refusal(QStringLiteral("SELECT pg_read_file('PG_VERSION')")).contains(QLatin1String("permission denied")));
        // the package's schema is closed to the role, and the function too
        const QString refused = refusal(QStringLiteral("SELECT dbms_alert.signal('probe', 'x')"));
        QVERIFY2(refused.contains(QLatin1String("permission denied for schema dbms_alert")), qPrintable(refused));
    }

    // No function that runs as its owner is executable by the role, in the program's
    // database or in "postgres", unless the project's list keeps it; the role's own
    // functions run as itself and do not count.
    void noDefinerFunctionOutsideTheList_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("database");
        QTest::newRow("main role, program's database") << "main"
                                                       << "";
        QTest::newRow("bootstrap role, program's database") << "boot"
                                                            << "";
        QTest::newRow("main role, postgres") << "main"
                                             << "postgres";
        QTest::newRow("bootstrap role, postgres") << "boot"
                                                  << "postgres";
    }
    void noDefinerFunctionOutsideTheList()
    {
        QFETCH(QString, role);
        QFETCH(QString, database);
        connectAs(role, database);
        const QString kept = keptDefinersSql();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(refusal(kept), QString());
        QSqlQuery q(conn);
        QVERIFY2(q.exec(QStringLiteral("SELECT pg_catalog.string_agg(f.name, ', ' ORDER BY f.name) FROM ("
                                       " SELECT pg_catalog.format('%s.%s(%s)', p.pronamespace::regnamespace, p.proname,"
                                       "                          pg_catalog.oidvectortypes(p.proargtypes)) AS name"
                                       "   FROM pg_catalog.pg_proc p"
                                       "  WHERE p.prosecdef AND p.proowner <> current_user::regrole"
                                       "    AND has_function_privilege(p.oid, 'EXECUTE')"
                                       "    AND has_schema_privilege(p.pronamespace, 'USAGE')) f"
                                       " WHERE f.name NOT IN (SELECT k.fn FROM pg_temp.yk_kept_definers k)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString());
    }

    // The scheduler runs its jobs' commands later in processes of its own, as the job's
    // owner; the program never schedules one (scripts/db schedule does, as the
    // superuser), and its schema stays closed to the program's roles.
    void schedulerIsClosed_data() { roles_data(); }
    void schedulerIsClosed()
    {
        QFETCH(QString, role);
        connectAs(role, QStringLiteral("postgres"));
        const QString refused =
            refusal(QStringLiteral("SELECT cron.schedule('yk_probe_' || current_user, '* * * * *', 'SELECT 1')"));
        unscheduleProbes();
        QVERIFY2(refused.contains(QLatin1String("permission denied for schema cron")), qPrintable(refused));
    }

    // The orafce functions the program calls run as their caller and stay callable.
    void orafceFunctionsOfTheProgramStay()
    {
        connectAs(QStringLiteral("main"), QString());
        QSqlQuery q(conn);
        QVERIFY2(q.exec(QStringLiteral("SELECT concat_ws('|', instr('阿莫西林胶囊', '西林'),"
                                       " oracle.add_months(DATE '2025-01-31', 1), oracle.last_day(DATE '2025-02-10'),"
                                       " nvl(NULL::text, 'x'))")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("3|2025-02-28|2025-02-28|x"));
    }
};

QTEST_GUILESS_MAIN(TestExtensionRights)
#include "tst_extensionrights.moc"
