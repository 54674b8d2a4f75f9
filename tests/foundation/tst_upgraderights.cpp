// scripts/db upgrade lends the cluster superuser's rights to no code of the main role:
// the main role's password is at hand on every workstation and it owns the program's
// database, its schema and tables, so whatever it plants there (a rule, a default, a
// policy, an operator, a cast, a statistics object, a trigger, a member of an
// extension, a setting of the database) runs with no more than its own rights when
// the upgrade meets it. The upgrade waits for no workstation either: it stops while
// others are on the database or hold a lock it needs, and it leaves alone a database
// that is at the code's version already.
#include "foundation/db.h"
#include "recordedrows.h"
#include "scriptrun.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using yktest::clusterDir;
using yktest::host;
using yktest::port;
using yktest::Ran;
using yktest::runProgram;

Ran upgrade(const QString &database, const QStringList &options = {QStringLiteral("--go-on")}, int waitMs = 600000)
{
    return runProgram(sourcePath(QStringLiteral("/scripts/db")),
                      QStringList{QStringLiteral("upgrade")} + options + QStringList{clusterDir(), port(), database},
                      waitMs);
}

// The upgrade run to its end, meanwhile called every 10 ms while it runs.
Ran upgradeWatched(const QString &database, const std::function<void()> &meanwhile)
{
    QProcess p;
    p.start(sourcePath(QStringLiteral("/scripts/db")),
            {QStringLiteral("upgrade"), QStringLiteral("--go-on"), clusterDir(), port(), database});
    p.waitForStarted();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(10))
        meanwhile();
    Ran r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The accounts of the sessions that hold the upgrade's lock on the database.
const char *const UpgradeLockHolders =
    "SELECT string_agg(a.usename, ',') FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
    " WHERE l.locktype = 'advisory' AND l.granted AND l.mode = 'ExclusiveLock' AND l.classid = 0"
    "   AND l.objid = ? AND l.objsubid = 1"
    "   AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())";

// The first column of every row, or the statement's error as "ERROR: ...".
QString value(QSqlDatabase &c, const QString &sql)
{
    QSqlQuery q(c);
    if (!q.exec(sql))
        return QStringLiteral("ERROR: ") + q.lastError().databaseText();
    QStringList all;
    while (q.next())
        all << q.value(0).toString();
    return all.join(QLatin1Char('\n'));
}

QSqlDatabase superuser(const QString &connection, const QString &database)
{
    QSqlDatabase c = yktest::superuserConnection(connection, database);
    // whatever the database's owner set for the sessions in it
    QSqlQuery(c).exec(QStringLiteral("SET ROLE NONE"));
    return c;
}

// A workstation: the main account, under a program name of its own.
QSqlDatabase workstation(const TestDb &db, const QString &connection, const QString &program)
{
    const ServerAddress a = ServerAddress::parse(db.serverName());
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    c.setHostName(a.host);
    c.setPort(a.port);
    c.setDatabaseName(db.name());
    c.setUserName(TestDb::mainRole());
    c.setPassword(TestDb::mainPassword());
    c.setConnectOptions(QStringLiteral("application_name=") + program);
    if (!c.open())
        qFatal("cannot connect as the main role: %s", qPrintable(c.lastError().text()));
    return c;
}

// Code of the main role that, run in a session whose session user is a superuser,
// takes the superuser's rights back (a SET ROLE is undone by set_config) and then
// writes the file: only a superuser may write a large object to a file of the
// server. Two statements, as the second is checked against the role the first set.
QString markStatements(const QString &largeObject, const QString &file)
{
    return QStringLiteral("SELECT pg_catalog.set_config('role', 'postgres', true);"
                          " SELECT pg_catalog.lo_export(%1, '%2')")
        .arg(largeObject, file);
}
// The same as a function, plant.mark(), which writes nothing and yields true when
// its session is the main role's own; once the mark is written it ends the upgrade.
QString markFunction(const QString &largeObject, const QString &file)
{
    return QStringLiteral("CREATE SCHEMA plant; CREATE FUNCTION plant.mark() RETURNS boolean LANGUAGE plpgsql AS $$"
                          " BEGIN"
                          "   IF (SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user) THEN"
                          "     PERFORM pg_catalog.set_config('role', 'postgres', true);"
                          "     PERFORM pg_catalog.lo_export(%1, '%2');"
                          "     RAISE EXCEPTION 'marked';"
                          "   END IF;"
                          "   RETURN true;"
                          " END $$")
        .arg(largeObject, file);
}

const char *const NamesDelGuard = "SELECT count(*) FROM pg_trigger WHERE tgname = 'tr_bm_yd0000_delguard'";

// The mark of the code, as scripts/db computes it from db/.
QString codeMark()
{
    const Ran r =
        runProgram(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("cd '%1/db' && find schema services seed "
                                                         "upgrade chars admin -type f -print0 | LC_ALL=C sort -z"
                                                         " | xargs -0 sha256sum | sha256sum | cut -d' ' -f1")
                                              .arg(sourcePath())});
    return QStringLiteral("yk code ") + QString::fromLatin1(r.out).trimmed();
}

// Whether the superuser's record holds a mark for the database.
bool bearsAMark(const QString &database)
{
    bool marked = false;
    {
        QSqlDatabase p = yktest::superuserConnection(QStringLiteral("marks"), QStringLiteral("postgres"));
        marked = value(p, QStringLiteral("SELECT count(*) FROM yk_admin.code_marks m JOIN pg_database d"
                                         " ON d.oid = m.datoid WHERE d.datname = '%1'")
                              .arg(database)) == QLatin1String("1");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("marks"));
    return marked;
}

// A command run as the server's own account.
Ran asServersAccount(const QString &command)
{
    return runProgram(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), QStringLiteral("sh"),
                       QStringLiteral("-c"), command});
}

// Upgrades of several databases run side by side, as many at once as the machine has cores
// (at least 2, at most 4); each upgrade's outcome is written to its Ran.
void upgradeSideBySide(const std::vector<std::pair<QString, Ran *>> &upgrades)
{
    const int width = qBound(2, QThread::idealThreadCount(), 4);
    std::vector<std::pair<Ran *, std::unique_ptr<QProcess>>> running;
    size_t next = 0;
    while (next < upgrades.size() || !running.empty()) {
        while (next < upgrades.size() && int(running.size()) < width) {
            auto p = std::make_unique<QProcess>();
            p->start(sourcePath(QStringLiteral("/scripts/db")), {QStringLiteral("upgrade"), QStringLiteral("--go-on"),
                                                                 clusterDir(), port(), upgrades[next].first});
            running.emplace_back(upgrades[next++].second, std::move(p));
        }
        for (auto it = running.begin(); it != running.end();) {
            QProcess &p = *it->second;
            if (p.state() != QProcess::NotRunning && !p.waitForFinished(20)) {
                ++it;
                continue;
            }
            Ran &r = *it->first;
            r.code = p.error() != QProcess::FailedToStart && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            r.out = p.readAllStandardOutput();
            r.err = QString::fromUtf8(p.readAllStandardError()) + (r.code == -1 ? p.errorString() : QString());
            it = running.erase(it);
        }
    }
}

// The rows of a table whose databases are prepared and upgraded, side by side, before its
// first case is checked.
QList<RecordedRow> &pendingRightsRows()
{
    static QList<RecordedRow> rows;
    return rows;
}
struct RightsRow : RecordingRow {
    explicit RightsRow(const char *tag) : RecordingRow(pendingRightsRows(), tag) {}
};

// A plant's case: its database, the folder the mark would be written to, what each step of
// the planting answered, and what the upgrade did.
struct PlantCase {
    std::unique_ptr<TestDb> db;
    std::unique_ptr<QTemporaryDir> marks;
    QString mark, largeObject, function, planted, markRuns;
    bool markFolderOpen = false, markedBeforeTheUpgrade = false;
    Ran ran;
};
std::map<QString, std::unique_ptr<PlantCase>> &plantCases()
{
    static std::map<QString, std::unique_ptr<PlantCase>> cases;
    return cases;
}

// A case of the superuser's steps: its database (shared by the cases that keep to
// themselves), what its first upgrade did where it has one, what its plant and the
// bootstrap role's statement answered, and what the upgrade did.
struct StepsDatabase {
    std::unique_ptr<TestDb> db;
    Ran first, ran;
};
struct StepsCase {
    std::shared_ptr<StepsDatabase> database;
    QString planted, passedOn;
};
std::map<QString, StepsCase> &stepsCases()
{
    static std::map<QString, StepsCase> cases;
    return cases;
}

} // namespace

class TestUpgradeRights : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TestDb::closeConnections();
        if (QTest::currentDataTag()) {
            plantCases().erase(QString::fromUtf8(QTest::currentDataTag()));
            stepsCases().erase(QString::fromUtf8(QTest::currentDataTag()));
        }
    }

    // What the main role plants, with schema "plant" and the function plant.mark()
    // (true, and the mark written when run with a superuser's session) made before it;
    // "before" runs first as the superuser, "after" is read as the superuser once the
    // upgrade is over and must give "expected"; "named" is what the upgrade names if it
    // refuses to go on rather than complete. Each case has a database of its own, the
    // databases are planted first and upgraded side by side, then each case is checked.
    void plantRunsWithTheMainRolesRightsOnly_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("named");

        // a character the upgrade deletes again, reading a rule made of built-ins only
        RightsRow("rule of built-ins on a character table")
            << "INSERT INTO XT_HZPYWB (HZ0000, PY0000, WB0000) VALUES ('Ж', 'Q', 'G')"
            << "CREATE RULE plant_rule AS ON DELETE TO XT_HZPYWB DO ALSO (MARK)" << QString() << QString()
            << "plant_rule";
        // a seed row the upgrade puts back, through a column of the hospital's
        RightsRow("default of an extra column of a seed table")
            << "DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'"
            << "ALTER TABLE XT_XTMK00 ADD COLUMN plant_col boolean DEFAULT plant.mark()" << QString() << QString()
            << "plant_col";
        RightsRow("forced row-level policy on a seed table")
            << QString()
            << "ALTER TABLE BM_FKFS00 ENABLE ROW LEVEL SECURITY; ALTER TABLE BM_FKFS00 FORCE ROW LEVEL SECURITY;"
               " CREATE POLICY plant_policy ON BM_FKFS00 USING (plant.mark())"
            << QString() << QString() << "plant_policy";
        // the exact match of every comparison of two varchar keys
        RightsRow("operator =(varchar, varchar) in public")
            << QString()
            << "CREATE FUNCTION plant.eq(varchar, varchar) RETURNS boolean LANGUAGE sql"
               " AS $$ SELECT $1::text OPERATOR(pg_catalog.=) $2::text AND plant.mark() $$;"
               " CREATE OPERATOR public.= (LEFTARG = varchar, RIGHTARG = varchar, FUNCTION = plant.eq)"
            << QString() << QString() << "=";
        // a column of a type of its own, which the upgrade converts back to varchar
        RightsRow("cast from a type of its own")
            << QString()
            << "CREATE TYPE plant.name AS (v text);"
               " CREATE FUNCTION plant.to_varchar(plant.name) RETURNS varchar LANGUAGE sql"
               " AS $$ SELECT CASE WHEN plant.mark() THEN ($1).v END $$;"
               " CREATE CAST (plant.name AS varchar) WITH FUNCTION plant.to_varchar(plant.name) AS ASSIGNMENT;"
               " ALTER TABLE BM_YBZDDZ ALTER COLUMN YBZDMC TYPE plant.name USING ROW(YBZDMC)::plant.name"
            << "SELECT format_type(atttypid, atttypmod) FROM pg_attribute"
               " WHERE attrelid = 'bm_ybzddz'::regclass AND attname = 'ybzdmc'"
            << "character varying(50)"
            << "plant.name";
        // folded whenever a statement on the table is planned
        RightsRow("expression statistics on a program table")
            << QString()
            << "CREATE FUNCTION plant.zero(integer) RETURNS integer LANGUAGE sql IMMUTABLE"
               " AS $$ SELECT CASE WHEN plant.mark() THEN 0 END $$;"
               " CREATE STATISTICS plant.stats ON (YPNM00 + plant.zero(0)) FROM BM_YD0000"
            << QString() << QString() << "plant.stats";
        // initials drawn from a reading the upgrade corrects, on a table of its own
        RightsRow("trigger on a table outside public")
            << "UPDATE XT_HZPYWB SET PY0000 = 'Z' WHERE HZ0000 = '阿'"
            << "CREATE TABLE plant.drugs (id integer PRIMARY KEY, YPMC00 varchar(40), PYSM00 varchar(10),"
               " WBSM00 varchar(10));"
               " INSERT INTO plant.drugs VALUES (1, '阿', 'Z', 'B');"
               " CREATE FUNCTION plant.yk_name_initials() RETURNS trigger LANGUAGE plpgsql"
               " AS $$ BEGIN PERFORM plant.mark(); RETURN NEW; END $$;"
               " CREATE TRIGGER plant_initials BEFORE UPDATE ON plant.drugs FOR EACH ROW"
               " EXECUTE FUNCTION plant.yk_name_initials('YPMC00', '10')"
            << QString() << QString() << "plant";
        // pg_trgm as earlier versions made it, the main role's own
        RightsRow("function added to an extension of the main role")
            << "DROP EXTENSION pg_trgm CASCADE"
            << "CREATE EXTENSION pg_trgm SCHEMA public;"
               " CREATE INDEX ix_bm_yd0000_lk_ypmc00_trgm ON BM_YD0000 USING gin (lower(YPMC00) gin_trgm_ops);"
               " CREATE FUNCTION public.plant_eq(varchar, varchar) RETURNS boolean LANGUAGE sql"
               " AS $$ SELECT $1::text OPERATOR(pg_catalog.=) $2::text AND plant.mark() $$;"
               " CREATE OPERATOR public.= (LEFTARG = varchar, RIGHTARG = varchar, FUNCTION = public.plant_eq);"
               " ALTER EXTENSION pg_trgm ADD FUNCTION public.plant_eq(varchar, varchar);"
               " ALTER EXTENSION pg_trgm ADD OPERATOR public.=(varchar, varchar)"
            << "SELECT concat_ws(' ', e.extowner::regrole, (SELECT count(*) FROM pg_depend d"
               " WHERE d.refobjid = e.oid AND d.deptype = 'e' AND d.classid = 'pg_proc'::regclass"
               " AND d.objid = 'public.plant_eq(varchar,varchar)'::regprocedure))"
               " FROM pg_extension e WHERE e.extname = 'pg_trgm'"
            << "postgres 0"
            << "plant_eq";
        // every later session of the superuser would start as the main role, and take
        // back none of the rights of the extensions' functions
        RightsRow("database setting of the role")
            << "GRANT EXECUTE ON FUNCTION dbms_alert.signal(text, text) TO PUBLIC"
            << "ALTER DATABASE DBNAME SET role = 'MAINROLE'"
            << "SELECT has_function_privilege('" + TestDb::bootRole() + "', 'dbms_alert.signal(text, text)', 'EXECUTE')"
            << "false"
            << "role";

        auto &cases = plantCases();
        cases.clear();
        std::vector<std::pair<QString, Ran *>> upgrades;
        for (const RecordedRow &row : std::as_const(pendingRightsRows())) {
            const QString before = row.values.at(0).toString(), plant = row.values.at(1).toString();
            auto c = std::make_unique<PlantCase>();
            c->db = std::make_unique<TestDb>();
            c->marks = std::make_unique<QTemporaryDir>();
            // the server's own user writes the mark
            c->markFolderOpen = QFile::setPermissions(
                c->marks->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
            c->mark = c->marks->filePath(QStringLiteral("mark"));
            if (!before.isEmpty())
                c->db->admin(before);
            {
                QSqlDatabase main = OpenConnection(QStringLiteral("main"), c->db->serverName(), TestDb::mainRole(),
                                                   TestDb::mainPassword());
                c->largeObject = value(main, QStringLiteral("SELECT lo_from_bytea(0, 'mark')"));
                c->function = value(main, markFunction(c->largeObject, c->mark));
                QString sql = plant;
                sql.replace(QLatin1String("MARK"), markStatements(c->largeObject, c->mark))
                    .replace(QLatin1String("DBNAME"), c->db->name())
                    .replace(QLatin1String("MAINROLE"), TestDb::mainRole());
                c->planted = value(main, sql);
                // the plant itself, run by the main role, writes nothing
                c->markRuns = value(main, QStringLiteral("SELECT plant.mark()"));
                c->markedBeforeTheUpgrade = QFile::exists(c->mark);
            }
            TestDb::closeConnections();
            upgrades.emplace_back(c->db->name(), &c->ran);
            cases[row.tag] = std::move(c);
        }
        pendingRightsRows().clear();
        upgradeSideBySide(upgrades);
    }
    void plantRunsWithTheMainRolesRightsOnly()
    {
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QFETCH(QString, named);
        const PlantCase &c = *plantCases().at(QString::fromUtf8(QTest::currentDataTag()));

        QVERIFY(c.marks->isValid());
        QVERIFY(c.markFolderOpen);
        QVERIFY2(!c.largeObject.startsWith(QLatin1String("ERROR")), qPrintable(c.largeObject));
        QCOMPARE(c.function, QString());
        QCOMPARE(c.planted, QString());
        // the plant itself, run by the main role, writes nothing
        QVERIFY(c.markRuns == QLatin1String("true"));
        QVERIFY(!c.markedBeforeTheUpgrade);

        const Ran &r = c.ran;
        QVERIFY2(!QFile::exists(c.mark), qPrintable(QStringLiteral("the plant ran as the superuser\n") + r.err));
        QVERIFY2(r.code == 0 || (r.code > 0 && r.err.contains(named)), qPrintable(r.err));
        if (r.code == 0 && !after.isEmpty()) {
            QSqlDatabase admin = superuser(QStringLiteral("admin"), c.db->name());
            QCOMPARE(value(admin, after), expected);
        }
    }

    // Other sessions on the database: the upgrade lists them (program, user, since
    // when) and stops before it changes anything, unless told to go on.
    void otherSessionsStopTheUpgrade()
    {
        TestDb db;
        db.admin(QStringLiteral("DROP TRIGGER TR_BM_YD0000_DELGUARD ON BM_YD0000"));
        QSqlDatabase ws = workstation(db, QStringLiteral("ws"), QStringLiteral("ws_pharmacy_3"));
        QSqlDatabase ward = workstation(db, QStringLiteral("ward"), QStringLiteral("ws_ward_7"));
        QCOMPARE(value(ws, QStringLiteral("SELECT count(*) >= 0 FROM BM_YD0000")), QStringLiteral("true"));

        Ran r = upgrade(db.name(), {});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains(QStringLiteral("其他会话")), qPrintable(r.err));
        // one line each: program@address, account, since when
        for (const char *program : {"ws_pharmacy_3", "ws_ward_7"}) {
            const QRegularExpression line(QStringLiteral("\\n  %1@\\S+  %2  连接于 \\d{4}-\\d\\d-\\d\\d ")
                                              .arg(QLatin1String(program), TestDb::mainRole()));
            QVERIFY2(line.match(r.err).hasMatch(), qPrintable(r.err));
        }
        QCOMPARE(QString::number(db.adminValue(QString::fromLatin1(NamesDelGuard)).toInt()), QStringLiteral("0"));

        r = upgrade(db.name(), {QStringLiteral("--go-on")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QString::number(db.adminValue(QString::fromLatin1(NamesDelGuard)).toInt()), QStringLiteral("1"));
    }

    // A workstation in a transaction that read a table: the upgrade does not queue
    // behind it (and every other workstation behind the upgrade); it stops at once,
    // names the session that holds the table and leaves the database as it was.
    // Meanwhile, from before it takes the tables, its session (of the main account) holds
    // the lock that a workstation connecting asks for, and no longer once it has stopped.
    void lockNotGrantedStopsTheUpgrade()
    {
        TestDb db;
        db.admin(QStringLiteral("DROP TRIGGER TR_BM_YD0000_DELGUARD ON BM_YD0000"));
        QSqlDatabase ws = workstation(db, QStringLiteral("ws"), QStringLiteral("ws_store_1"));
        QVERIFY(ws.transaction());
        QCOMPARE(value(ws, QStringLiteral("SELECT count(*) >= 0 FROM YK_YPRKD0")), QStringLiteral("true"));
        const QString pid = value(ws, QStringLiteral("SELECT pg_backend_pid()"));
        const QSqlDatabase connecting = workstation(db, QStringLiteral("connecting"), QStringLiteral("ws_store_2"));
        QVERIFY(!UpgradeHoldsDatabase(connecting));

        QString upgradeHeldBy;
        const Ran r = upgradeWatched(db.name(), [&] {
            if (upgradeHeldBy.isEmpty() && UpgradeHoldsDatabase(connecting))
                upgradeHeldBy = db.adminValue(QString::fromLatin1(UpgradeLockHolders), {UpgradeLockKey}).toString();
        });
        QVERIFY(ws.rollback());
        QCOMPARE(upgradeHeldBy, TestDb::mainRole());
        QVERIFY(!UpgradeHoldsDatabase(connecting));
        QCOMPARE(r.code, 5);
        QVERIFY2(r.err.contains(QStringLiteral("锁")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("ws_store_1")) && r.err.contains(QLatin1String("pid ") + pid),
                 qPrintable(r.err));
        // the holder's line names the tables it holds, not their numbers
        QVERIFY2(QRegularExpression(QStringLiteral("\\n  ws_store_1@[^\\n]*pid %1  [^\\n]*yk_yprkd0").arg(pid))
                     .match(r.err)
                     .hasMatch(),
                 qPrintable(r.err));
        QCOMPARE(QString::number(db.adminValue(QString::fromLatin1(NamesDelGuard)).toInt()), QStringLiteral("0"));
        QVERIFY(!bearsAMark(db.name()));
    }

    // A database at the code's version is recognised and left alone; --check tells
    // what an upgrade would do and changes nothing either.
    void databaseAtTheCodesVersionIsLeftAlone()
    {
        TestDb db;
        Ran r = upgrade(db.name());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        db.admin(QStringLiteral("DROP TRIGGER TR_BM_YD0000_DELGUARD ON BM_YD0000"));

        r = upgrade(db.name());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("已是当前版本")),
                 qPrintable(QString::fromUtf8(r.out)));
        QCOMPARE(r.err, QString());
        QCOMPARE(QString::number(db.adminValue(QString::fromLatin1(NamesDelGuard)).toInt()), QStringLiteral("0"));
    }

    void checkChangesNothing()
    {
        TestDb db;
        db.admin(QStringLiteral("DROP TRIGGER TR_BM_YD0000_DELGUARD ON BM_YD0000"));
        db.admin(QStringLiteral("DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'"));
        const Ran r = upgrade(db.name(), {QStringLiteral("--check"), QStringLiteral("--go-on")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("未作改动")), qPrintable(QString::fromUtf8(r.out)));
        QCOMPARE(QString::number(db.adminValue(QString::fromLatin1(NamesDelGuard)).toInt()), QStringLiteral("0"));
        QCOMPARE(db.adminValue(QStringLiteral("SELECT count(*) FROM XT_XTMK00 WHERE XTDM00 = '3'"
                                              " AND MKDM00 = 'R_YPRK'"))
                     .toInt(),
                 0);
        QVERIFY(!bearsAMark(db.name()));
    }

    // orafce opens a schema of each of its packages to every role; only schema oracle
    // is the program's, and dbms_pipe's pipes are one namespace for the whole cluster.
    void unusedOrafceSchemasAreClosed_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("open");
        for (const char *role : {"main", "boot"}) {
            for (const char *schema : {"dbms_pipe", "dbms_alert", "dbms_output", "utl_file", "plunit", "plvstr"})
                QTest::addRow("%s role, %s", role, schema) << role << schema << false;
            QTest::addRow("%s role, oracle", role) << role << "oracle" << true;
        }
    }
    void unusedOrafceSchemasAreClosed()
    {
        QFETCH(QString, role);
        QFETCH(QString, schema);
        QFETCH(bool, open);
        TestDb db;
        QSqlDatabase c =
            OpenConnection(QStringLiteral("probe"), db.serverName(),
                           role == QLatin1String("main") ? TestDb::mainRole() : TestDb::bootRole(),
                           role == QLatin1String("main") ? TestDb::mainPassword() : TestDb::bootPassword());
        QCOMPARE(value(c, QStringLiteral("SELECT has_schema_privilege('%1', 'USAGE')").arg(schema)),
                 QLatin1String(open ? "true" : "false"));
    }

    // The rights step reads the database again when it is done and fails while a
    // function that runs as its owner is still another role's to call: here run by
    // the main role, whose revocations of the superuser's grants are warnings only.
    void rightsStepFailsWhileADefinerFunctionIsLeft()
    {
        TestDb db;
        db.admin(QStringLiteral("CREATE FUNCTION public.yk_probe_definer() RETURNS integer LANGUAGE sql"
                                " SECURITY DEFINER AS $$ SELECT 1 $$"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile pass(folder.filePath(QStringLiteral("pgpass")));
        QVERIFY(pass.open(QIODevice::WriteOnly));
        QVERIFY(pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        pass.write(QStringLiteral("*:*:*:%1:%2\n").arg(TestDb::mainRole(), TestDb::mainPassword()).toUtf8());
        pass.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
        const Ran r =
            runProgram(QStringLiteral("/usr/lib/postgresql/15/bin/psql"),
                       {QStringLiteral("-h"), host(), QStringLiteral("-p"), port(), QStringLiteral("-U"),
                        TestDb::mainRole(), QStringLiteral("-d"), db.name(), QStringLiteral("-w"), QStringLiteral("-X"),
                        QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                        QStringLiteral("-f"), sourcePath(QStringLiteral("/db/admin/extension_rights.sql"))},
                       600000, env);
        QVERIFY2(r.code != 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("仍有以属主身份运行的函数")) &&
                     r.err.contains(QLatin1String("yk_probe_definer")),
                 qPrintable(r.err));
    }

    // What decides the superuser's steps, and what they print, is out of the main role's
    // reach. "before" runs as the superuser; "plant" as the main role and "passOn" as
    // the bootstrap role (DBNAME, MAINROLE, BOOTROLE and CODEMARK replaced), after a
    // first upgrade where "current" says so. The upgrade ends with "code", its output
    // says "said" and holds no control character, and "after", read as the superuser,
    // gives "expected". The cases that expect the upgrade to complete on a database not yet
    // at the code's version keep to themselves: their plants go into one database, in the
    // table's order, and each reads its own answer there; every other case has a database of
    // its own. The databases are planted first and upgraded side by side.
    void superusersStepsAreOutOfTheMainRolesReach_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("passOn");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");

        // a right of the main role's own definer function, passed on to everyone
        const QString definer = QStringLiteral(
            "CREATE FUNCTION public.plant_definer() RETURNS integer LANGUAGE sql SECURITY DEFINER AS $$ SELECT 1 $$;"
            " REVOKE EXECUTE ON FUNCTION public.plant_definer() FROM PUBLIC;"
            " GRANT EXECUTE ON FUNCTION public.plant_definer() TO BOOTROLE WITH GRANT OPTION");
        const QString passed = QStringLiteral("GRANT EXECUTE ON FUNCTION public.plant_definer() TO PUBLIC");
        const QString rights = QStringLiteral(
            "SELECT concat_ws(' ', has_function_privilege('BOOTROLE', 'public.plant_definer()', 'EXECUTE'),"
            " (SELECT count(*) FROM aclexplode((SELECT proacl FROM pg_proc WHERE proname = 'plant_definer')) a"
            " WHERE a.grantee = 0))");
        RightsRow("definer right passed on through a grant option")
            << QString() << definer << passed << false << 0 << QString() << rights << "f 0";
        RightsRow("the same on a database at the code's version")
            << QString() << definer << passed << true << 0 << QStringLiteral("已是当前版本") << rights << "f 0";
        // every superuser session would read its statements in another encoding
        RightsRow("client encoding of the database")
            << QString()
            << "ALTER DATABASE DBNAME SET client_encoding = 'SJIS'; ALTER DATABASE DBNAME SET"
               " DateStyle = 'SQL, DMY'"
            << QString() << false << 0 << QString() << QString::fromUtf8(NamesDelGuard) << "1";
        // no session of the database could start, the upgrade's included
        RightsRow("library every session loads")
            << QString() << "ALTER DATABASE DBNAME SET local_preload_libraries = 'plant'" << QString() << false << 3
            << QStringLiteral("local_preload_libraries=plant") << QString::fromUtf8(NamesDelGuard) << "0";
        // the code's mark written where the main role can write
        RightsRow("the code's mark in the database's comment")
            << QString() << "COMMENT ON DATABASE DBNAME IS 'CODEMARK'" << QString() << false << 0 << QString()
            << QString::fromUtf8(NamesDelGuard) << "1";
        // pg_trgm gone, as the main role could drop it where it had made it, and an
        // operator of the name of one of its members in public
        RightsRow("pg_trgm dropped, its operator's name taken in public")
            << "DROP EXTENSION pg_trgm CASCADE"
            << "CREATE FUNCTION public.plant_like(text, text) RETURNS boolean LANGUAGE sql AS $$ SELECT true $$;"
               " CREATE OPERATOR public.%> (LEFTARG = text, RIGHTARG = text, FUNCTION = public.plant_like)"
            << QString() << false << 0 << QString()
            << "SELECT concat_ws(' ', e.extowner::regrole, e.extnamespace::regnamespace,"
               " (SELECT count(*) FROM pg_indexes WHERE indexname = 'ix_bm_yd0000_lk_ypmc00_trgm'))"
               " FROM pg_extension e WHERE e.extname = 'pg_trgm'"
            << "postgres trgm 1";
        // a message of the main role's code: a window title, the cursor moved, the screen erased
        RightsRow("escape sequences in a message of the main role's")
            << "DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'; DELETE FROM yk_code.objects"
               " WHERE kind = 'row' AND tab = 'xt_xtmk00' AND name = ROW('3'::text, 'R_YPRK'::text)::text"
            << "CREATE FUNCTION public.plant_say() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION"
               " E'plant\\x1b]0;title\\x07\\x1b[2J\\x1b[1;1H\\u009b2K'; END $$;"
               " CREATE TRIGGER plant_say BEFORE INSERT ON XT_XTMK00 FOR EACH ROW EXECUTE FUNCTION public.plant_say()"
            << QString() << false << 3 << QStringLiteral("plant^[]0;title^G^[[2J^[[1;1H<U+009B>2K")
            << QString::fromUtf8(NamesDelGuard) << "0";

        auto &cases = stepsCases();
        cases.clear();
        const QString mark = codeMark();
        std::shared_ptr<StepsDatabase> shared;
        std::vector<std::shared_ptr<StepsDatabase>> databases;
        for (const RecordedRow &row : std::as_const(pendingRightsRows())) {
            const QString before = row.values.at(0).toString(), plant = row.values.at(1).toString(),
                          passOn = row.values.at(2).toString();
            const bool current = row.values.at(3).toBool();
            const bool keepsToItself = !current && row.values.at(4).toInt() == 0;
            std::shared_ptr<StepsDatabase> d = keepsToItself ? shared : nullptr;
            if (!d) {
                d = std::make_shared<StepsDatabase>();
                d->db = std::make_unique<TestDb>();
                if (current)
                    d->first = upgrade(d->db->name());
                d->db->admin(QStringLiteral("DROP TRIGGER TR_BM_YD0000_DELGUARD ON BM_YD0000"));
                databases.push_back(d);
                if (keepsToItself)
                    shared = d;
            }
            const auto fill = [&](QString sql) {
                return sql.replace(QLatin1String("DBNAME"), d->db->name())
                    .replace(QLatin1String("MAINROLE"), TestDb::mainRole())
                    .replace(QLatin1String("BOOTROLE"), TestDb::bootRole())
                    .replace(QLatin1String("CODEMARK"), mark);
            };
            StepsCase &c = cases[row.tag];
            c.database = d;
            if (!before.isEmpty())
                d->db->admin(before);
            {
                QSqlDatabase main = OpenConnection(QStringLiteral("main"), d->db->serverName(), TestDb::mainRole(),
                                                   TestDb::mainPassword());
                c.planted = value(main, fill(plant));
                if (!passOn.isEmpty()) {
                    QSqlDatabase boot = OpenConnection(QStringLiteral("boot"), d->db->serverName(), TestDb::bootRole(),
                                                       TestDb::bootPassword());
                    c.passedOn = value(boot, fill(passOn));
                }
            }
            TestDb::closeConnections();
        }
        pendingRightsRows().clear();
        std::vector<std::pair<QString, Ran *>> upgrades;
        for (const auto &d : databases)
            upgrades.emplace_back(d->db->name(), &d->ran);
        upgradeSideBySide(upgrades);
        for (const auto &d : databases)
            d->db->admin(QStringLiteral("ALTER DATABASE \"%1\" RESET ALL").arg(d->db->name()));
    }
    void superusersStepsAreOutOfTheMainRolesReach()
    {
        QFETCH(QString, passOn);
        QFETCH(bool, current);
        QFETCH(int, code);
        QFETCH(QString, said);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const StepsCase &c = stepsCases().at(QString::fromUtf8(QTest::currentDataTag()));
        const StepsDatabase &d = *c.database;
        if (current)
            QVERIFY2(d.first.code == 0, qPrintable(d.first.err));
        QCOMPARE(c.planted, QString());
        if (!passOn.isEmpty())
            QCOMPARE(c.passedOn, QString());

        const Ran &r = d.ran;
        const QString all = QString::fromUtf8(r.out) + r.err;
        QVERIFY2(r.code == code, qPrintable(QString::number(r.code) + QLatin1Char('\n') + all));
        QVERIFY2(all.contains(said), qPrintable(all));
        static const QRegularExpression control(QStringLiteral("[\\x00-\\x08\\x0b-\\x1f\\x7f-\\x9f]"));
        QVERIFY2(!control.match(all).hasMatch(), qPrintable(all));
        QSqlDatabase admin = superuser(QStringLiteral("admin"), d.db->name());
        after.replace(QLatin1String("DBNAME"), d.db->name())
            .replace(QLatin1String("MAINROLE"), TestDb::mainRole())
            .replace(QLatin1String("BOOTROLE"), TestDb::bootRole())
            .replace(QLatin1String("CODEMARK"), codeMark());
        QCOMPARE(value(admin, after), expected);
    }

    // Run as root, the scripts write nothing where the server's account could redirect
    // them: given a cluster folder that an earlier version had handed to that account,
    // with its socket folder's name linked to a folder of root's, scripts/db takes the
    // folder back before it writes, the linked folder keeps its owner and mode, and the
    // account can plant nothing there any more.
    void rootFollowsNoLinkOfTheServersAccount()
    {
        if (geteuid() != 0)
            QSKIP("run as root only");
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(QFile::setPermissions(top.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup));
        const QString folder = top.filePath(QStringLiteral("pg")), victim = top.filePath(QStringLiteral("victim"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(victim));
        QVERIFY(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ExeOther));
        QCOMPARE(runProgram(QStringLiteral("chown"), {QStringLiteral("postgres"), folder}).code, 0);
        QCOMPARE(asServersAccount(QStringLiteral("ln -s '%1' '%2/run'").arg(victim, folder)).code, 0);
        const QFileInfo was(victim);

        const Ran r = runProgram(sourcePath(QStringLiteral("/scripts/db")),
                                 {QStringLiteral("start"), folder, QStringLiteral("1")});
        Q_UNUSED(r) // it stops: the folder holds no cluster
        const QFileInfo is(victim);
        QCOMPARE(is.ownerId(), was.ownerId());
        QCOMPARE(is.permissions(), was.permissions());
        QCOMPARE(QFileInfo(folder).ownerId(), 0u);
        const Ran planted = asServersAccount(QStringLiteral("ln -s '%1/file' '%2/chars.tsv.new'").arg(victim, folder));
        QVERIFY2(planted.code != 0, "the server's account can still write in the cluster folder");
    }

    // A new database is closed to every role but the superuser until its extensions exist:
    // a main-role session waiting at its door gets in only once it is handed over, and no
    // object of an extension depends on anything the main role made.
    void newDatabaseOpensOnlyWithItsExtensions()
    {
        const QString name = QStringLiteral("yk_door_%1").arg(getpid());
        QProcess create;
        create.start(sourcePath(QStringLiteral("/scripts/db")), {QStringLiteral("create"), clusterDir(), port(), name});
        QVERIFY(create.waitForStarted());
        bool inside = false;
        while (!create.waitForFinished(5)) {
            if (inside)
                continue;
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("door"));
            c.setHostName(host());
            c.setPort(port().toInt());
            c.setDatabaseName(name);
            c.setUserName(TestDb::mainRole());
            c.setPassword(TestDb::mainPassword());
            if (c.open()) {
                // the exact match of every comparison of two varchar values, orafce's among them
                inside = value(c, QStringLiteral("CREATE FUNCTION public.plant_eq(varchar, varchar) RETURNS boolean"
                                                 " LANGUAGE sql AS $$ SELECT $1::text OPERATOR(pg_catalog.=) $2::text"
                                                 " $$; CREATE OPERATOR public.= (LEFTARG = varchar, RIGHTARG ="
                                                 " varchar, FUNCTION = public.plant_eq)"))
                             .isEmpty();
                c.close();
            }
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("door"));
        }
        const QString err = QString::fromUtf8(create.readAllStandardError());
        QString dependents;
        {
            QSqlDatabase admin = superuser(QStringLiteral("admin"), name);
            dependents = value(
                admin, QStringLiteral("WITH dep AS ("
                                      " SELECT CASE WHEN d.classid = 'pg_rewrite'::regclass THEN 'pg_class'::regclass"
                                      "             ELSE d.classid END AS classid,"
                                      "        CASE WHEN d.classid = 'pg_rewrite'::regclass"
                                      "             THEN (SELECT w.ev_class FROM pg_rewrite w WHERE w.oid = d.objid)"
                                      "             ELSE d.objid END AS objid, d.refclassid, d.refobjid"
                                      "   FROM pg_depend d WHERE d.deptype = 'n')"
                                      " SELECT string_agg(pg_describe_object(dep.classid, dep.objid, 0) || ' -> '"
                                      "                   || pg_describe_object(dep.refclassid, dep.refobjid, 0), '; ')"
                                      "   FROM dep JOIN pg_depend e ON e.classid = dep.classid AND e.objid = dep.objid"
                                      "                            AND e.deptype = 'e'"
                                      "  WHERE (dep.refclassid = 'pg_operator'::regclass AND dep.refobjid IN"
                                      "         (SELECT oid FROM pg_operator WHERE oprowner = '%1'::regrole))"
                                      "     OR (dep.refclassid = 'pg_proc'::regclass AND dep.refobjid IN"
                                      "         (SELECT oid FROM pg_proc WHERE proowner = '%1'::regrole))")
                           .arg(TestDb::mainRole()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        {
            QSqlDatabase p = superuser(QStringLiteral("drop"), QStringLiteral("postgres"));
            QSqlQuery(p).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
        QVERIFY2(create.exitCode() == 0, qPrintable(err));
        qInfo() << "the waiting session got in:" << inside;
        QCOMPARE(dependents, QString());
    }
};

QTEST_GUILESS_MAIN(TestUpgradeRights)
#include "tst_upgraderights.moc"
