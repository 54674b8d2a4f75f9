// scripts/db upgrade lays the current database code over a database made by an earlier
// version: afterwards its catalogue is that of a database made now by scripts/db create,
// its rows, document numbers, counters and sequences are what they were (the seed rows
// it lacked added, initials drawn from names read again), the mends of the code hold in
// it, and a second upgrade changes nothing.
#include "foundation/db.h"
#include "recordedrows.h"
#include "scriptrun.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <future>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// main before a ledger row found its document by number and kind (a price sheet then
// blocked the confirmation of the receipt note of its number), before the drug word
// table, the ledger's period indexes and the drugs' code-order index.
const char *const EarlierMain = "2e75d10383d352b13512dfbde2065adb7370f267";

const char *const PgDump = "/usr/lib/postgresql/15/bin/pg_dump";

using yktest::clusterDir;
using yktest::host;
using yktest::port;
using yktest::Ran;
using yktest::runProgram;

// The tests keep their own connections open while they upgrade.
Ran upgrade(const QString &database, const QStringList &options = {})
{
    return runProgram(sourcePath(QStringLiteral("/scripts/db")),
                      QStringList{QStringLiteral("upgrade"), QStringLiteral("--go-on")} + options +
                          QStringList{clusterDir(), port(), database});
}

// The whole database as pg_dump writes it, without the line pg_dump keys afresh each time.
QByteArray dump(const QString &database)
{
    const Ran r = runProgram(QString::fromLatin1(PgDump), {QStringLiteral("-h"), host(), QStringLiteral("-p"), port(),
                                                           QStringLiteral("-U"), QStringLiteral("postgres"), database});
    if (r.code != 0)
        qFatal("pg_dump failed: %s", qPrintable(r.err));
    QByteArray kept;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.startsWith("\\restrict ") && !line.startsWith("\\unrestrict "))
            kept += line + '\n';
    return kept;
}

// Every object of the program's schema as one line: tables, columns, constraints,
// indexes, sequences, views, routines, triggers, statistics, rights and comments, and
// the rights on the extensions' functions. Not the rows, nor a sequence's value. Rights
// read as granted, whether written out or the default.
const char *const CatalogueSql = R"SQL(
WITH rel AS (
  SELECT c.* FROM pg_class c
   WHERE c.relnamespace = 'public'::regnamespace
     AND NOT EXISTS (SELECT 1 FROM pg_depend d
                      WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
), lines AS (
  SELECT concat_ws(' ', 'table', relname, relpersistence, reloptions::text, pg_temp.yk_acl(relacl, 'r', relowner),
                   md5(obj_description(oid, 'pg_class'))) AS line
    FROM rel WHERE relkind IN ('r', 'p')
  UNION ALL
  SELECT concat_ws(' ', 'column', c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attcollation,
                   pg_get_expr(d.adbin, d.adrelid), a.attidentity, a.attnotnull, md5(col_description(c.oid, a.attnum)))
    FROM rel c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
    LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
   WHERE c.relkind IN ('r', 'p')
  UNION ALL
  SELECT concat_ws(' ', 'constraint', t.relname, k.conname, pg_get_constraintdef(k.oid))
    FROM pg_constraint k JOIN rel t ON t.oid = k.conrelid
  UNION ALL
  SELECT concat_ws(' ', 'index', c.relname, pg_get_indexdef(c.oid)) FROM rel c WHERE c.relkind = 'i'
  UNION ALL
  SELECT concat_ws(' ', 'sequence', c.relname, s.seqtypid::regtype, s.seqincrement, s.seqmin, s.seqmax, s.seqstart,
                   pg_temp.yk_acl(c.relacl, 's', c.relowner))
    FROM rel c JOIN pg_sequence s ON s.seqrelid = c.oid
  UNION ALL
  SELECT concat_ws(' ', 'view', c.relname, c.relkind, pg_temp.yk_acl(c.relacl, 'r', c.relowner), md5(pg_get_viewdef(c.oid)))
    FROM rel c WHERE c.relkind IN ('v', 'm')
  UNION ALL
  SELECT concat_ws(' ', 'routine', p.oid::regprocedure, p.prokind, l.lanname, p.prosecdef, p.provolatile,
                   p.proparallel, pg_get_function_result(p.oid), p.proconfig::text, pg_temp.yk_acl(p.proacl, 'f', p.proowner),
                   md5(p.prosrc))
    FROM pg_proc p JOIN pg_language l ON l.oid = p.prolang
   WHERE p.pronamespace = 'public'::regnamespace
     AND NOT EXISTS (SELECT 1 FROM pg_depend d
                      WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
  UNION ALL
  SELECT concat_ws(' ', 'trigger', pg_get_triggerdef(t.oid))
    FROM pg_trigger t JOIN rel c ON c.oid = t.tgrelid WHERE NOT t.tgisinternal
  UNION ALL
  SELECT concat_ws(' ', 'statistics', s.stxname, pg_get_statisticsobjdef(s.oid))
    FROM pg_statistic_ext s WHERE s.stxnamespace = 'public'::regnamespace
  UNION ALL
  SELECT concat_ws(' ', 'extension routine', p.oid::regprocedure, pg_temp.yk_acl(p.proacl, 'f', p.proowner))
    FROM pg_proc p JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
  UNION ALL
  SELECT concat_ws(' ', 'schema', n.nspname, pg_get_userbyid(n.nspowner), pg_temp.yk_acl(n.nspacl, 'n', n.nspowner))
    FROM pg_namespace n WHERE n.nspname !~ '^pg_'
  UNION ALL
  SELECT concat_ws(' ', 'extension', e.extname, e.extversion, e.extnamespace::regnamespace) FROM pg_extension e
)
SELECT line FROM lines ORDER BY line COLLATE "C"
)SQL";

// The rows of each table kept in schema yk_before, against the table's rows now, in
// the columns kept (initials drawn from names, a generic name's among them, aside): how many rows are gone or
// changed, and how many are new.
const char *const RowChangesSql = R"SQL(
CREATE FUNCTION pg_temp.yk_row_changes(OUT tab text, OUT lost bigint, OUT added bigint) RETURNS SETOF record
LANGUAGE plpgsql AS $$
DECLARE
    r record;
    v_cols text;
BEGIN
    FOR r IN SELECT c.relname FROM pg_class c
              WHERE c.relnamespace = 'yk_before'::regnamespace AND c.relkind = 'r' AND c.relname <> 'yk_sequences'
              ORDER BY 1
    LOOP
        SELECT string_agg(format('%I::text', a.attname), ', ' ORDER BY a.attnum) INTO v_cols
          FROM pg_attribute a
         WHERE a.attrelid = format('yk_before.%I', r.relname)::regclass AND a.attnum > 0 AND NOT a.attisdropped
           AND a.attname NOT IN ('pysm00', 'wbsm00', 'pysmty');
        tab := r.relname;
        EXECUTE format('SELECT count(*) FROM (SELECT %1$s FROM yk_before.%2$I EXCEPT ALL SELECT %1$s FROM public.%2$I) d',
                       v_cols, r.relname) INTO lost;
        EXECUTE format('SELECT count(*) FROM (SELECT %1$s FROM public.%2$I EXCEPT ALL SELECT %1$s FROM yk_before.%2$I) d',
                       v_cols, r.relname) INTO added;
        IF lost > 0 OR added > 0 THEN
            RETURN NEXT;
        END IF;
    END LOOP;
END;
$$
)SQL";

// Every table of the program's schema but the generated character tables, copied into
// schema yk_before, and the sequences' values.
const char *const KeepRowsSql = R"SQL(
DO $$
DECLARE
    r record;
BEGIN
    CREATE SCHEMA yk_before;
    FOR r IN SELECT c.relname FROM pg_class c
              WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
                AND c.relname NOT IN ('xt_hzpywb', 'xt_hzpycz')
    LOOP
        EXECUTE format('CREATE TABLE yk_before.%I AS SELECT * FROM public.%I', r.relname, r.relname);
    END LOOP;
    CREATE TABLE yk_before.yk_sequences AS
    SELECT sequencename::text AS name, last_value FROM pg_sequences WHERE schemaname = 'public';
END;
$$
)SQL";

// The tables the seed files fill: the upgrade adds the rows of theirs a database lacks.
QSet<QString> seededTables()
{
    QSet<QString> tables;
    const QDir seed(sourcePath(QStringLiteral("/db/seed")));
    static const QRegularExpression insert(QStringLiteral("INSERT\\s+INTO\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString &file : seed.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile f(seed.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto it = insert.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext())
            tables.insert(it.next().captured(1).toLower());
    }
    return tables;
}

// The cases of a table whose databases are upgraded side by side: each row records the
// values it gives its columns, so that the table's databases can be prepared and their
// upgrades run, a few at a time, before the first case is checked.
QList<RecordedRow> &pendingCases()
{
    static QList<RecordedRow> cases;
    return cases;
}
struct CaseRow : RecordingRow {
    explicit CaseRow(const char *tag) : RecordingRow(pendingCases(), tag) {}
};

// A case's database, its dump before the upgrade where asked, and what the upgrade did.
struct Upgraded {
    std::unique_ptr<TestDb> db;
    QByteArray before;
    Ran ran;
};
std::map<QString, std::shared_ptr<Upgraded>> &upgradedCases()
{
    static std::map<QString, std::shared_ptr<Upgraded>> cases;
    return cases;
}

// The earlier mains whose demo databases the tests upgrade, each made once, two at a time
// from the start of the run: the first two side by side, the third once the one of
// the same character generator is done and its tables are there to reuse.
const char *const FirstMain = "0ac2f71";
const char *const LastNumericPriceMain = "917d811";
QString earlierName(const QString &commit)
{
    return QStringLiteral("yk_earlier_%1_%2").arg(getpid()).arg(commit.left(7));
}
std::map<QString, std::shared_future<QString>> &earlierDatabases()
{
    static std::map<QString, std::shared_future<QString>> made;
    return made;
}

} // namespace

class TestDbUpgrade : public QObject
{
    Q_OBJECT

    // A superuser connection to a database of the test cluster.
    static QSqlDatabase superuser(const QString &connection, const QString &database)
    {
        QSqlDatabase c = yktest::superuserConnection(connection, database);
        QSqlQuery(c).exec(QStringLiteral("SET client_min_messages = warning"));
        return c;
    }
    // The first column of every row, or the statement's error as "ERROR: ...".
    static QStringList rows(QSqlDatabase &c, const QString &sql)
    {
        QSqlQuery q(c);
        if (!q.exec(sql))
            return {QStringLiteral("ERROR: ") + q.lastError().databaseText()};
        QStringList all;
        while (q.next())
            all << q.value(0).toString();
        return all;
    }
    static QString value(QSqlDatabase &c, const QString &sql) { return rows(c, sql).join(QLatin1Char('\n')); }
    static QStringList catalogue(QSqlDatabase &c)
    {
        const QString acl =
            value(c, QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.yk_acl(a aclitem[], k \"char\", o oid)"
                                    " RETURNS text LANGUAGE sql AS $$ SELECT string_agg(x::text, ','"
                                    " ORDER BY x::text) FROM unnest(COALESCE(a, acldefault(k, o))) x $$"));
        return acl.isEmpty() ? rows(c, QString::fromUtf8(CatalogueSql)) : QStringList{acl};
    }
    // The lines of one catalogue the other lacks, marked "-" (only in the first) and "+".
    static QString catalogueDifference(const QStringList &expected, const QStringList &actual)
    {
        const QSet<QString> a(expected.begin(), expected.end()), b(actual.begin(), actual.end());
        QStringList d;
        for (const QString &l : expected)
            if (!b.contains(l))
                d << QStringLiteral("- ") + l;
        for (const QString &l : actual)
            if (!a.contains(l))
                d << QStringLiteral("+ ") + l;
        return d.join(QLatin1Char('\n'));
    }

    // Documents through the earlier code's own tables and services: two receipt notes of
    // January confirmed and audited (drug 1 in boxes of 24 at two prices, drug 27 in half
    // boxes), 100 tablets issued and audited, January carried forward; a note of February
    // only entered; the month's first price sheet confirmed on drug 6 (the demo's 50
    // boxes revalued) under the number of a receipt note still to be confirmed; a drug
    // whose initials are drawn from its name.
    static QStringList earlierDocuments()
    {
        return {
            QStringLiteral(
                "INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00,"
                " JHRQ00, JHSJ00, YSRY00)"
                " VALUES ('UP01', 24, 1002, 1003, 10101, '01', '01', 0, '0', '20250105', '09:00:00', 1002),"
                " ('UP02', 24, 1002, 1003, 10101, '01', '01', 0, '0', '20250106', '09:00:00', 1002),"
                " ('UP03', 24, 1002, 1003, 10102, '01', '01', 0, '0', '20250203', '09:00:00', 1002),"
                " ('202502000001', 24, 1002, 1003, 10101, '01', '01', 5.00, '0', '20250215', '09:00:00', 1002)"),
            QStringLiteral(
                "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000,"
                " LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                " SELECT n.no, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, n.qty, n.price, 1, n.retail,"
                " d.PFJ000, 0, n.no, '20291231', n.day"
                " FROM (VALUES ('UP01', 1, 10.0, 8.5, 9.78, '20250105'), ('UP02', 1, 3.5, 8.3333, 9.7777, '20250106'),"
                " ('UP02', 27, 7.5, 12.01, 13.815, '20250106'), ('UP03', 6, 2.5, 15.3, 17.6, '20250203'),"
                " ('202502000001', 6, 1, 15.3, 17.6, '20250215'), ('202502000001', 1, 4.5, 8.5, 9.78, '20250215'))"
                " AS n(no, drug, qty, price, retail, day) JOIN BM_YD0000 d ON d.YPNM00 = n.drug"),
            QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = JHRQ00, QRSJ00 = '10:00:00',"
                           " QRRBH0 = 1002, SHRQ00 = JHRQ00, SHSJ00 = '10:00:00' WHERE RKDH00 IN ('UP01', 'UP02')"),
            QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00, QLZT00,"
                           " QRRQ00, QRSJ00, QRRBH0)"
                           " VALUES ('UPC1', 24, 31, 1002, '05', '20250110', '11:00:00', '1', '20250110',"
                           " '11:00:00', 1002)"),
            QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000,"
                           " CKSL00, GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                           " SELECT 'UPC1', NULL, m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00, d.JLDW00, 1, 100,"
                           " round(m.GJDJ00 / m.ZHL000, 4), m.PFDJ00, round(m.LSDJ00 / m.ZHL000, 4), 'Z'"
                           " FROM YK_YPRKMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00 WHERE m.RKDH00 = 'UP01'"),
            QStringLiteral("UPDATE YK_YPQLD0 SET SFSH00 = 'Y', SHRQ00 = '20250110', SHSJ00 = '12:00:00',"
                           " SHRBH0 = '1002' WHERE YPQLDH = 'UPC1'"),
            QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = '20250110', SHSJ00 = '12:00:00'"
                           " WHERE DJH000 = 'UPC1' AND JZXZ00 = 'C' AND SFSH00 = 'N'"),
            // the carry-forward's two steps, in one transaction
            QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250201', '08:00:00')"),
            QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250201', '08:00:00')"),
            QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00)"
                           " VALUES ('202502000001', 24, '20250215', 1002, 'N')"),
            QStringLiteral("INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000, YLSDJ0,"
                           " XLSDJ0, YPFDJ0, XPFDJ0, SFQR00)"
                           " SELECT '202502000001', YPNM00, 24, YPMC00, YPGG00, KCDW00, K2J000, LSJ000, 18.15,"
                           " GJJ000, 15.96, 'N' FROM BM_YD0000 WHERE YPNM00 = 6"),
            QStringLiteral("SELECT YK_APPLY_PRICE_CHANGE('202502000001', 1002, 24, false, '2025-02-15 09:00:00')"),
            QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00) VALUES (9001, '参麦注射液')"),
        };
    }
    static QString confirmSharedNumberNote()
    {
        return QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = JHRQ00, QRSJ00 = '10:00:00',"
                              " QRRBH0 = 1002, SHRQ00 = JHRQ00, SHSJ00 = '10:00:00' WHERE RKDH00 = '202502000001'");
    }

    // A demo database made by the code of an earlier commit of main (its db and
    // scripts/db taken from the repository's history) in the test cluster, reusing the
    // character tables when their generator has not changed since: empty, or what failed.
    // The tables an earlier generator makes are made once per run of the test cluster,
    // kept in its folder under the generator's and the seed's trees, and given to every
    // earlier commit that has those trees.
    static QString createWithEarlierCode(const QString &commit, const QString &name)
    {
        const QString src = sourcePath();
        QTemporaryDir work;
        if (!work.isValid())
            return QStringLiteral("no temporary folder");
        const QString old = work.filePath(QStringLiteral("old")), folder = work.filePath(QStringLiteral("cluster"));
        if (!QDir().mkpath(old) || !QDir().mkpath(folder))
            return QStringLiteral("cannot make ") + old;
        Ran r = runProgram(QStringLiteral("git"), {QStringLiteral("-C"), src, QStringLiteral("archive"),
                                                   QStringLiteral("-o"), work.filePath(QStringLiteral("old.tar")),
                                                   commit, QStringLiteral("db"), QStringLiteral("scripts/db")});
        if (r.code != 0)
            return QStringLiteral("commit %1 of main is not in %2: this test needs the repository's history (a full "
                                  "clone)\n%3")
                .arg(commit, src, r.err);
        r = runProgram(QStringLiteral("tar"),
                       {QStringLiteral("-xf"), work.filePath(QStringLiteral("old.tar")), QStringLiteral("-C"), old});
        if (r.code != 0)
            return r.err;
        if (!QFile::link(host(), folder + QStringLiteral("/run")))
            return QStringLiteral("cannot link the socket folder");
        QString trees;
        for (const char *tree : {":db/chars", ":db/seed"})
            trees += QString::fromLatin1(
                runProgram(QStringLiteral("git"),
                           {QStringLiteral("-C"), src, QStringLiteral("rev-parse"), commit + QLatin1String(tree)})
                    .out.trimmed()
                    .left(12));
        const QString made = clusterDir() + QStringLiteral("/earlier-chars-") + trees;
        if (!QDir().mkpath(made))
            return QStringLiteral("cannot make ") + made;
        for (const char *generator : {"build-chartable", "build-phrasetable"}) {
            const QString tool = old + QStringLiteral("/db/chars/") + QLatin1String(generator);
            if (!QFile::exists(tool))
                continue;
            const QString kept = made + QLatin1Char('/') + QLatin1String(generator) + QStringLiteral(".out");
            if (!QFile::exists(kept) && !QFile::rename(tool, tool + QStringLiteral(".made")))
                return QStringLiteral("cannot set aside ") + tool;
            QFile wrapper(tool);
            if (!wrapper.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QStringLiteral("cannot write ") + tool;
            // what the generator wrote the first time, else the generator, its output kept
            wrapper.write(QString::fromLatin1(R"(#!/bin/sh
set -e
[ -f '%1' ] || { "$0.made" "$@" > '%1.part'; mv '%1.part' '%1'; }
exec cat '%1'
)")
                              .arg(kept)
                              .toUtf8());
            wrapper.close();
            if (!wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                return QStringLiteral("cannot make runnable ") + tool;
        }
        if (runProgram(QStringLiteral("git"),
                       {QStringLiteral("-C"), src, QStringLiteral("diff"), QStringLiteral("--quiet"), commit,
                        QStringLiteral("--"), QStringLiteral("db/chars")})
                .code == 0) {
            for (const QString &f : {QStringLiteral("chars.tsv"), QStringLiteral("phrases.tsv")})
                if (!QFile::copy(clusterDir() + QLatin1Char('/') + f, folder + QLatin1Char('/') + f))
                    return QStringLiteral("cannot copy ") + f;
        }
        r = runProgram(old + QStringLiteral("/scripts/db"),
                       {QStringLiteral("create"), folder, port(), name, QStringLiteral("demo")});
        return r.code == 0 ? QString() : r.err;
    }
    // Drops a database at the end of a test, its connections closed.
    struct DropAtEnd {
        QString name;
        ~DropAtEnd()
        {
            TestDb::closeConnections();
            {
                QSqlDatabase p = superuser(QStringLiteral("drop"), QStringLiteral("postgres"));
                QSqlQuery(p).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("drop"));
        }
    };

    // The databases of the table's cases, prepared by the cases' values (as the main
    // role, then as the superuser where given: the first two), dumped first where asked,
    // then upgraded side by side, as many at once as the machine has cores (at least 2,
    // at most 4). Cases that keep to themselves share their upgrade: their plants go into
    // one database, in the table's order, and each case reads its own answer there; the
    // cases made before the list (their plants drop it) share another.
    enum class Databases { Shared, OnePerCase };
    static void upgradeSideBySide(Databases databases, bool keepDump = false)
    {
        auto &all = upgradedCases();
        all.clear();
        std::map<QString, std::shared_ptr<Upgraded>> groups;
        std::vector<std::shared_ptr<Upgraded>> order;
        for (const RecordedRow &c : std::as_const(pendingCases())) {
            const QString asMain = c.values.value(0).toString(), asAdmin = c.values.value(1).toString();
            const QString group = databases == Databases::OnePerCase ? c.tag
                                  : (asMain + asAdmin).contains(QLatin1String("DROP SCHEMA IF EXISTS yk_code"))
                                      ? QStringLiteral("made before the list")
                                      : QString();
            std::shared_ptr<Upgraded> &u = groups[group];
            if (!u) {
                u = std::make_shared<Upgraded>();
                u->db = std::make_unique<TestDb>();
                order.push_back(u);
            }
            if (!asMain.isEmpty())
                u->db->admin(QStringLiteral("SET ROLE ") + TestDb::mainRole() + QStringLiteral("; ") + asMain +
                             QStringLiteral("; RESET ROLE"));
            if (!asAdmin.isEmpty())
                u->db->admin(asAdmin);
            all[c.tag] = u;
        }
        pendingCases().clear();
        if (keepDump)
            for (const auto &u : order)
                u->before = dump(u->db->name());
        const int width = qBound(2, QThread::idealThreadCount(), 4);
        std::vector<std::pair<std::shared_ptr<Upgraded>, std::unique_ptr<QProcess>>> running;
        size_t next = 0;
        while (next < order.size() || !running.empty()) {
            while (next < order.size() && int(running.size()) < width) {
                auto p = std::make_unique<QProcess>();
                p->start(sourcePath(QStringLiteral("/scripts/db")),
                         {QStringLiteral("upgrade"), QStringLiteral("--go-on"), clusterDir(), port(),
                          order[next]->db->name()});
                running.emplace_back(order[next++], std::move(p));
            }
            for (auto it = running.begin(); it != running.end();) {
                QProcess &p = *it->second;
                if (p.state() != QProcess::NotRunning && !p.waitForFinished(20)) {
                    ++it;
                    continue;
                }
                Ran &r = it->first->ran;
                r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
                r.out = p.readAllStandardOutput();
                r.err = QString::fromUtf8(p.readAllStandardError());
                it = running.erase(it);
            }
        }
    }
    // The case being checked, prepared and upgraded by upgradeSideBySide.
    static Upgraded &upgradedCase() { return *upgradedCases().at(QString::fromUtf8(QTest::currentDataTag())); }

private Q_SLOTS:
    void cleanup()
    {
        TestDb::closeConnections();
        if (QTest::currentDataTag())
            upgradedCases().erase(QString::fromUtf8(QTest::currentDataTag()));
    }
    void initTestCase()
    {
        auto &made = earlierDatabases();
        const auto make = [](const QString &commit) { return createWithEarlierCode(commit, earlierName(commit)); };
        const QString earlier = QString::fromLatin1(EarlierMain), first = QString::fromLatin1(FirstMain),
                      last = QString::fromLatin1(LastNumericPriceMain);
        // One after another: the earlier code's create sets the roles' search path each time,
        // and two at once collide on the role's settings row ("tuple concurrently updated").
        made[earlier] = std::async(std::launch::async, make, earlier).share();
        const std::shared_future<QString> afterEarlier = made[earlier];
        made[first] = std::async(std::launch::async, [=] {
                          afterEarlier.wait();
                          return make(first);
                      }).share();
        const std::shared_future<QString> afterFirst = made[first];
        made[last] = std::async(std::launch::async, [=] {
                         afterFirst.wait();
                         return make(last);
                     }).share();
    }
    void cleanupTestCase()
    {
        upgradedCases().clear();
        for (auto &[commit, made] : earlierDatabases()) {
            made.wait();
            const DropAtEnd drop{earlierName(commit)};
        }
        earlierDatabases().clear();
    }

    void earlierDatabaseIsBroughtToTheCodeWithItsBooks()
    {
        TestDb fresh; // a database made by the current code, to compare catalogues with
        const QString src = sourcePath();
        const QString commit = QString::fromLatin1(EarlierMain);
        Ran r = runProgram(QStringLiteral("git"), {QStringLiteral("-C"), src, QStringLiteral("cat-file"),
                                                   QStringLiteral("-e"), commit + QStringLiteral("^{commit}")});
        QVERIFY2(r.code == 0, qPrintable(QStringLiteral("commit %1 of main is not in %2: this test needs the "
                                                        "repository's history (a full clone)")
                                             .arg(commit, src)));

        // The earlier version's demo database.
        const QString name = earlierName(commit);
        const DropAtEnd dropAtEnd{name};
        const QString made = earlierDatabases().at(commit).get();
        QVERIFY2(made.isEmpty(), qPrintable(made));

        // Documents entered, confirmed and carried by the earlier code, as the main role.
        const QString server = name + QLatin1Char('@') + host() + QLatin1Char(':') + port();
        QSqlDatabase main = OpenConnection(QStringLiteral("main"), server, TestDb::mainRole(), TestDb::mainPassword());
        for (const QString &sql : earlierDocuments()) {
            const bool carry = sql.contains(QLatin1String("KCJZ("));
            if (carry && sql.contains(QLatin1String("SP_YK_YPKCJZ")))
                QVERIFY(main.transaction());
            const QString out = value(main, sql);
            QVERIFY2(!out.startsWith(QLatin1String("ERROR:")), qPrintable(sql + QLatin1Char('\n') + out));
            if (carry && sql.contains(QLatin1String("SP_YK_DYPKCJZ")))
                QVERIFY(main.commit());
        }
        // the earlier code refuses the note: the sheet's row of its number counts as its own
        QVERIFY(main.transaction());
        QVERIFY2(value(main, confirmSharedNumberNote()).contains(QStringLiteral("已经记账")),
                 "the earlier code confirmed a note numbered like a confirmed price sheet");
        QVERIFY(main.rollback());
        QCOMPARE(value(main, QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00 = 9001")),
                 QStringLiteral("CMZSY"));

        QSqlDatabase admin = superuser(QStringLiteral("admin"), name);
        // Initials typed for a drug whose name holds a character read anew (the earlier
        // code drew them again on every change of the row, so they are put in past it).
        for (const char *sql : {"ALTER TABLE BM_YD0000 DISABLE TRIGGER TR_BM_YD0000_PYWB",
                                "UPDATE BM_YD0000 SET PYSM00 = 'MYCODE' WHERE YPMC00 = '复方丹参滴丸'",
                                "ALTER TABLE BM_YD0000 ENABLE TRIGGER TR_BM_YD0000_PYWB"})
            QCOMPARE(value(admin, QString::fromUtf8(sql)), QString());
        QCOMPARE(value(admin, QString::fromUtf8(KeepRowsSql)), QString());
        const QString books =
            QStringLiteral("SELECT concat_ws(' / ', (SELECT count(*) FROM YK_YPRKD0), (SELECT count(*) FROM YK_YPQLD0),"
                           " (SELECT count(*) FROM YK_YPMXZ0), (SELECT sum(GJSLJE) FROM YK_YPMXZ0),"
                           " (SELECT sum(KCSL00) FROM YK_YPKCXX), (SELECT count(*) FROM YK_JXCYB0),"
                           " (SELECT string_agg(DJBHJM || ' ' || JSQJ00 || ' ' || DQXH00, ', ' ORDER BY DJBHJM, "
                           "JSQJ00) FROM XT_DJBHJS))");
        const QString booksBefore = value(admin, books);

        r = upgrade(name);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        qInfo().noquote() << "changes of the earlier schema:\n" << r.err.trimmed();

        // The books as they were: every row of every table (initials drawn from names
        // aside), the sequences; only the seed rows the database lacked are new.
        QCOMPARE(value(admin, books), booksBefore);
        qInfo().noquote()
            << "notes / issues / ledger rows / ledger purchase amount / store stock / report rows / counters:"
            << booksBefore;
        QCOMPARE(value(admin, QString::fromUtf8(RowChangesSql)), QString());
        const QSet<QString> seeded = seededTables();
        for (const QString &line : rows(admin, QStringLiteral("SELECT concat_ws(' ', tab, lost, added)"
                                                              " FROM pg_temp.yk_row_changes()"))) {
            const QStringList f = line.split(QLatin1Char(' '));
            QVERIFY2(f.size() == 3 && f[1] == QLatin1String("0") && seeded.contains(f[0]),
                     qPrintable(QStringLiteral("rows lost, changed or added: ") + line));
        }
        QCOMPARE(value(admin, QStringLiteral("SELECT string_agg(b.name, ', ') FROM yk_before.yk_sequences b"
                                             " LEFT JOIN pg_sequences s ON s.schemaname = 'public'"
                                             " AND s.sequencename = b.name"
                                             " WHERE s.last_value IS DISTINCT FROM b.last_value")),
                 QString());
        QCOMPARE(value(admin, QStringLiteral("DROP SCHEMA yk_before CASCADE")), QString());
        // initials drawn from a name follow the drug words of the code; typed ones stay
        QCOMPARE(value(main, QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00 = 9001")),
                 QStringLiteral("SMZSY"));
        QCOMPARE(value(main, QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPMC00 = '复方丹参滴丸'")),
                 QStringLiteral("MYCODE"));

        // The code's mend holds there: the note confirms beside the sheet of its number,
        // 5.00 off 1 box at 15.30 and 4.5 boxes at 8.50, and the stock equals the ledger.
        QCOMPARE(value(main, confirmSharedNumberNote()), QString());
        QCOMPARE(value(main, QStringLiteral("SELECT string_agg(concat_ws('/', RCLXBH, SFSH00, GJSLJE), ';'"
                                            " ORDER BY MXZLSH) FROM YK_YPMXZ0 WHERE DJH000 = '202502000001'")),
                 QStringLiteral("TJ/Y/33.00;01/Y/15.30;01/Y/38.25"));
        QCOMPARE(value(admin, QStringLiteral("SELECT string_agg(concat_ws('/', YKBMBH, YPNM00, YPRKPC, FIGURE), '; ')"
                                             " FROM YK_CHECK_STOCK_LEDGER()")),
                 QString());

        // Its catalogue is that of a database made now, rights on the extensions included.
        QSqlDatabase now = superuser(QStringLiteral("now"), fresh.name());
        QCOMPARE(catalogueDifference(catalogue(now), catalogue(admin)), QString());
        // Its character and phrase tables are those of a database made now: each row the
        // earlier generators gave that the code gives otherwise, or no longer, is known as
        // theirs (the database holds no row of the hospital's there), and none is kept.
        for (const char *sql : {"SELECT count(*) || ' ' || md5(string_agg(ROW(HZ0000, PY0000, WB0000)::text, ' '"
                                " ORDER BY HZ0000)) FROM XT_HZPYWB",
                                "SELECT count(*) || ' ' || md5(string_agg(ROW(CZ0000, PY0000)::text, ' '"
                                " ORDER BY CZ0000)) FROM XT_HZPYCZ"})
            QCOMPARE(value(admin, QString::fromUtf8(sql)), value(now, QString::fromUtf8(sql)));
        QVERIFY2(!r.err.contains(QStringLiteral("保留不动")), qPrintable(r.err));

        // A second upgrade changes nothing, and says it changes nothing.
        main.close();
        admin.close();
        const QByteArray before = dump(name);
        r = upgrade(name);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QVERIFY(dump(name) == before);
    }

    // Each kind of difference the history of db/schema holds, made on a database of the
    // current code: after the upgrade its catalogue is the code's again, a column the code
    // no longer has keeps its values but refuses no NULL, seed and character rows the
    // database lacks or reads otherwise are the code's, and a hospital's own rows stay.
    void eachKindOfDifferenceIsBroughtToTheCode()
    {
        TestDb db;
        QSqlDatabase admin = superuser(QStringLiteral("admin"), db.name());
        const QStringList code = catalogue(admin);
        QVERIFY(code.size() > 1000);
        db.admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00) VALUES (9001, '参麦注射液')"));
        db.admin(QStringLiteral("INSERT INTO YK_YPPDMX_TEMP (LSH000, YPPDPC) VALUES (1, 1)"));

        // As the main role, which owns the program's objects; and what the earlier code
        // would have written in the list of what it made, when the difference is one of
        // the code's and not of the hospital's.
        struct Difference {
            Difference(const char *w, const char *s, const char *l = "")
                : what(QString::fromUtf8(w)), sql(QString::fromUtf8(s)), list(QString::fromUtf8(l))
            {}
            QString what, sql, list;
        };
        const QList<Difference> differences = {
            {"a table the code added later", "DROP TABLE BM_YBZDDZ CASCADE",
             "DELETE FROM yk_code.objects WHERE kind = 'row' AND tab = 'bm_ybzddz'"},
            {"a column the code added later", "ALTER TABLE YK_JXCYB0 DROP COLUMN JZYF00 CASCADE"},
            {"a column of an earlier type",
             "ALTER TABLE BM_YBSFXMTEMP ALTER COLUMN CKDJ00 TYPE NUMERIC(14,4) USING CKDJ00::numeric"},
            {"an index the code added later", "DROP INDEX YK_YPMXZ0_YKBMBH_YPNM00_JZRQ00"},
            {"an index the code dropped", "CREATE INDEX YK_YPMXZ0_YJZRQ0 ON YK_YPMXZ0 (YKBMBH, YJZRQ0, YJZSJ0)",
             "INSERT INTO yk_code.objects VALUES ('index', 'yk_ypmxz0', 'yk_ypmxz0_yjzrq0')"},
            {"an index the code defines otherwise",
             "DROP INDEX YK_YPQLMX_TEMP_LINE; CREATE INDEX YK_YPQLMX_TEMP_LINE ON YK_YPQLMX_TEMP (SYSPID, YPQLPC)"
             " INCLUDE (PCLYSL)"},
            {"a storage option the code added", "ALTER TABLE YK_YPMXZ0 RESET (fillfactor)"},
            {"storage options the code changed",
             "ALTER TABLE YK_YPQLMX_TEMP RESET (autovacuum_analyze_threshold, autovacuum_vacuum_cost_delay,"
             " vacuum_truncate); ALTER TABLE YK_YPQLMX_TEMP SET (autovacuum_enabled = false)"},
            {"a check the code added", "ALTER TABLE YK_YPRKMX DROP CONSTRAINT yk_yprkmx_rksl00_finite"},
            {"a default and NOT NULL the code added",
             "ALTER TABLE YK_YPKCXX ALTER COLUMN KCSL00 DROP DEFAULT, ALTER COLUMN KCSL00 DROP NOT NULL"},
            {"a sequence the code added", "DROP SEQUENCE SQ_YK_YPTJMX_TJMXPC"},
            {"a comment the code changed", "COMMENT ON TABLE YK_YPMXZ0 IS 'ledger'"},
            {"a view of an earlier shape",
             "DROP VIEW VW_XT_YHZB00 CASCADE; CREATE VIEW VW_XT_YHZB00 AS SELECT z.YGBH00 FROM XT_YHZB00 z"},
            {"a function of an earlier signature",
             "CREATE FUNCTION YK_MONTH_END(p_month text, p_day integer) RETURNS text LANGUAGE sql"
             " AS $$ SELECT p_month $$",
             "INSERT INTO yk_code.objects VALUES ('routine', '', 'yk_month_end(text,integer)')"},
            {"a trigger the code no longer has",
             "CREATE FUNCTION YK_OLD_GUARD() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;"
             " CREATE TRIGGER TR_OLD_GUARD BEFORE INSERT ON BM_YD0000 FOR EACH ROW EXECUTE FUNCTION YK_OLD_GUARD()",
             "INSERT INTO yk_code.objects VALUES ('routine', '', 'yk_old_guard()'), ('trigger', 'bm_yd0000', "
             "'tr_old_guard')"},
            {"a right the code no longer grants", "GRANT SELECT ON BM_YD0000 TO yk_boot"},
            {"a right the code grants", "REVOKE SELECT ON XT_DBMS00 FROM yk_boot"},
            {"a column the code no longer has",
             "ALTER TABLE YK_YPPDMX_TEMP ADD COLUMN OLDCOL VARCHAR(10) NOT NULL DEFAULT 'x'",
             "INSERT INTO yk_code.objects VALUES ('column', 'yk_yppdmx_temp', 'oldcol')"},
        };
        QStringList before = code;
        for (const auto &d : differences) {
            db.admin(QStringLiteral("SET ROLE ") + TestDb::mainRole() + QStringLiteral("; ") + d.sql +
                     QStringLiteral("; RESET ROLE"));
            if (!d.list.isEmpty())
                db.admin(d.list);
            const QStringList now = catalogue(admin);
            QVERIFY2(now != before, qPrintable(d.what + QStringLiteral(": the catalogue did not change")));
            before = now;
        }
        // The superuser's grant of the extension function the roles may not call.
        db.admin(QStringLiteral("GRANT EXECUTE ON FUNCTION dbms_alert.signal(text, text) TO PUBLIC"));
        // Rows: the seed's, the generated characters' and a hospital's own; the earlier
        // code supplied no module R_YPRK, read 参麦 CM and 阿 Z and had the phrase 某某某.
        db.admin(QStringLiteral("DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'"));
        db.admin(QStringLiteral("DELETE FROM yk_code.objects WHERE kind = 'row' AND tab = 'xt_xtmk00'"
                                " AND name = ROW('3'::text, 'R_YPRK'::text)::text"));
        db.admin(QStringLiteral("UPDATE BM_FKFS00 SET FKFSMC = '网银' WHERE FKFSBH = '06'"));
        db.admin(QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('某某', 'MM')"));
        db.admin(QStringLiteral("UPDATE XT_YPPYCZ SET PY0000 = 'CM' WHERE CZ0000 = '参麦'"));
        db.admin(QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'Z' WHERE HZ0000 = '阿'"));
        db.admin(QStringLiteral("INSERT INTO XT_HZPYCZ (CZ0000, PY0000) VALUES ('某某某', 'XXX')"));
        db.admin(QStringLiteral("UPDATE yk_code.objects l SET def = ROW(y.CZ0000, y.PY0000)::text FROM XT_YPPYCZ y"
                                " WHERE l.kind = 'row' AND l.tab = 'xt_yppycz' AND y.CZ0000 = '参麦'"
                                " AND l.name = ROW(y.CZ0000)::text"));
        db.admin(QStringLiteral("UPDATE yk_code.objects l SET def = ROW(w.HZ0000, w.PY0000, w.WB0000)::text"
                                " FROM XT_HZPYWB w WHERE l.kind = 'row' AND l.tab = 'xt_hzpywb' AND w.HZ0000 = '阿'"
                                " AND l.name = ROW(w.HZ0000)::text"));
        db.admin(QStringLiteral("INSERT INTO yk_code.objects VALUES ('row', 'xt_hzpycz', ROW('某某某'::text)::text,"
                                " ROW('某某某'::text, 'XXX'::text)::text)"));
        const QString phrases = value(admin, QStringLiteral("SELECT count(*) FROM XT_HZPYCZ"));
        QCOMPARE(value(admin, QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00 = 9001")),
                 QStringLiteral("CMZSY"));

        const Ran r = upgrade(db.name());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList upgraded = catalogue(admin);
        const QString kept = QStringLiteral("column yk_yppdmx_temp oldcol character varying(10) 100 'x'::character "
                                            "varying  f");
        QVERIFY2(upgraded.removeAll(kept) == 1, qPrintable(catalogueDifference(code, upgraded)));
        QCOMPARE(catalogueDifference(code, upgraded), QString());

        QCOMPARE(value(admin, QStringLiteral("SELECT concat_ws('/', LSH000, OLDCOL) FROM YK_YPPDMX_TEMP")),
                 QStringLiteral("1/x"));
        QCOMPARE(
            value(admin, QStringLiteral("SELECT count(*) FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'")),
            QStringLiteral("1"));
        QCOMPARE(value(admin, QStringLiteral("SELECT FKFSMC FROM BM_FKFS00 WHERE FKFSBH = '06'")),
                 QStringLiteral("网银"));
        QCOMPARE(value(admin, QStringLiteral("SELECT count(*) FROM BM_YBZDDZ")), QStringLiteral("17"));
        QCOMPARE(value(admin, QStringLiteral("SELECT string_agg(CZ0000 || ' ' || PY0000, ', ' ORDER BY CZ0000)"
                                             " FROM XT_YPPYCZ WHERE CZ0000 IN ('某某', '参麦')")),
                 QStringLiteral("参麦 SM, 某某 MM"));
        QCOMPARE(value(admin, QStringLiteral("SELECT PY0000 FROM XT_HZPYWB WHERE HZ0000 = '阿'")), QStringLiteral("A"));
        QCOMPARE(value(admin, QStringLiteral("SELECT count(*) FROM XT_HZPYCZ")), QString::number(phrases.toInt() - 1));
        QCOMPARE(value(admin, QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00 = 9001")),
                 QStringLiteral("SMZSY"));
    }

    // An administrator's file of drug words reaches the word table and the names that
    // hold its words, through the main role's own login: a wrong password or a line
    // that is no word with its initials changes nothing.
    void wordsFileReachesTheNames_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("drawn"); // XY0004 阿奇霉素片
        QTest::newRow("words") << QByteArray("阿奇\tEQ\n霉素\tWS\n") << true << QString() << QStringLiteral("EQWSP");
        QTest::newRow("a byte-order mark, line ends of another system")
            << QByteArray("\xef\xbb\xbf阿奇\tEQ\r\n\r\n霉素\tWS\r\n") << true << QString() << QStringLiteral("EQWSP");
        QTest::newRow("one word twice alike")
            << QByteArray("阿奇\tEQ\n阿奇\tEQ\n") << true << QString() << QStringLiteral("EQMSP");
        QTest::newRow("initials short of the word") << QByteArray("阿奇\tEQ\n霉素\tW\n") << true
                                                    << QStringLiteral("词表文件第 2 行有误") << QStringLiteral("AQMSP");
        QTest::newRow("a file in GBK") << QByteArray("霉素\tWS\n\xb0\xa2\xc6\xe6\tEQ\n") << true
                                       << QStringLiteral("词表文件第 2 行不是 UTF-8 编码") << QStringLiteral("AQMSP");
        QTest::newRow("no tab") << QByteArray("阿奇\tEQ\n霉素 WS\n") << true
                                << QStringLiteral("词表文件第 2 行缺少制表符") << QStringLiteral("AQMSP");
        QTest::newRow("a third column") << QByteArray("阿奇\tEQ\tX\n") << true
                                        << QStringLiteral("词表文件第 1 行多出一列") << QStringLiteral("AQMSP");
        QTest::newRow("one word twice, other initials")
            << QByteArray("恶寒\tWH\n阿奇\tEQ\n恶寒\tEH\n") << true
            << QStringLiteral("词表文件第 1 行与第 3 行给同一个词“恶寒”不同的首码") << QStringLiteral("AQMSP");
        QTest::newRow("another password")
            << QByteArray("阿奇\tEQ\n") << false << QStringLiteral("无法以主账户登录数据库") << QStringLiteral("AQMSP");
    }
    void wordsFileReachesTheNames()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, rightPassword);
        QFETCH(QString, error);
        QFETCH(QString, drawn);
        TestDb db(true);
        db.admin(QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'MYCODE', PYSMSR = true WHERE YPBM00 = 'XY0001'"));
        QTemporaryDir dir;
        QFile words(dir.filePath(QStringLiteral("words.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly) && words.write(file) == file.size());
        words.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!rightPassword) {
            QFile pw(dir.filePath(QStringLiteral("pw")));
            QVERIFY(pw.open(QIODevice::WriteOnly) && pw.write("not-the-password\n") > 0);
            pw.close();
            QVERIFY(pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            env.insert(QStringLiteral("YK_MAIN_PASSWORD_FILE"), pw.fileName());
        }
        p.setProcessEnvironment(env);
        p.start(sourcePath(QStringLiteral("/scripts/db")),
                {QStringLiteral("words"), clusterDir(), port(), db.name(), words.fileName()});
        QVERIFY(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A refusal is told first in the system's words.
        QVERIFY2((p.exitCode() == 0) == error.isEmpty() && err.section(QLatin1Char('\n'), 0, 0).contains(error),
                 qPrintable(err));
        QCOMPARE(db.adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPBM00 = 'XY0004'")).toString(),
                 drawn);
        QCOMPARE(db.adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPBM00 = 'XY0001'")).toString(),
                 QStringLiteral("MYCODE"));
    }

    // A word change that meets a workstation's save still open (its lock not granted
    // within the verb's wait) is tried again by the verb, which says so, and goes in
    // once the save is done.
    void wordsVerbTriesAgainAfterAWorkstationsSave()
    {
        TestDb db(true);
        QTemporaryDir dir;
        QFile words(dir.filePath(QStringLiteral("words.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly) && words.write("阿奇\tEQ\n") > 0);
        words.close();
        QSqlDatabase w = db.openWorkstation(QStringLiteral("saving"));
        {
            QSqlQuery q(w);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("UPDATE BM_YD0000 SET LSJ000 = LSJ000 WHERE YPBM00 = 'XY0016'")));
            QProcess p;
            p.setReadChannel(QProcess::StandardError);
            p.start(sourcePath(QStringLiteral("/scripts/db")),
                    {QStringLiteral("words"), clusterDir(), port(), db.name(), words.fileName()});
            QString err;
            while (!err.contains(QStringLiteral("重试")) && p.waitForReadyRead(30000))
                err += QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.contains(QStringLiteral("第 1 次重试")), qPrintable(err));
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
            QVERIFY(p.waitForFinished(120000));
            err += QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(p.exitCode() == 0, qPrintable(err));
        }
        w.close();
        QCOMPARE(db.adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPBM00 = 'XY0004'")).toString(),
                 QStringLiteral("EQMSP"));
    }

    // An upgrade that cannot finish (here a column of an earlier type that a view of
    // another owner holds) changes nothing at all, its first steps included.
    void failedUpgradeLeavesTheDatabaseAsItWas()
    {
        TestDb db;
        db.admin(
            QStringLiteral("ALTER TABLE BM_YBSFXMTEMP ALTER COLUMN CKDJ00 TYPE NUMERIC(14,4) USING CKDJ00::numeric"));
        db.admin(QStringLiteral("CREATE VIEW site_prices AS SELECT XMBH00, CKDJ00 FROM BM_YBSFXMTEMP"));
        db.admin(QStringLiteral("GRANT EXECUTE ON FUNCTION dbms_alert.signal(text, text) TO PUBLIC"));
        const QByteArray before = dump(db.name());
        const Ran r = upgrade(db.name());
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(QLatin1String("site_prices")), qPrintable(r.err));
        QVERIFY(dump(db.name()) == before);
    }

    // What a hospital made in a database stays through an upgrade. Each case is made as
    // the main role (then, where given, as the superuser) in a database of the current
    // code, or in one made before the code kept its list of what it made; after the
    // upgrade a statement answers as it did, and the plan the upgrade printed before
    // its first change names what it drops or makes again that is not the code's.
    void hospitalsOwnObjectsAndRowsAreKept_data()
    {
        QTest::addColumn<QString>("asMain");
        QTest::addColumn<QString>("asAdmin");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("plan");
        CaseRow("own view on a program view")
            << "CREATE VIEW site_ledger AS SELECT count(*) AS n FROM VW_YK_LEDGER_ROWS;"
               " GRANT SELECT ON site_ledger TO yk_boot; COMMENT ON VIEW site_ledger IS 'site'"
            << QString()
            << "SELECT concat_ws(' ', (SELECT n FROM site_ledger), has_table_privilege('yk_boot', 'site_ledger', "
               "'SELECT'), obj_description('site_ledger'::regclass, 'pg_class'))"
            << "0 t site"
            << "视图 public.site_ledger 不是程序所建";
        CaseRow("the superuser's view on a program view")
            << QString()
            << "CREATE VIEW site_admin_ledger AS SELECT count(*) AS n FROM VW_YK_LEDGER_ROWS;"
               " GRANT SELECT ON site_admin_ledger TO yk_boot"
            << "SELECT concat_ws(' ', (SELECT n FROM site_admin_ledger),"
               " has_table_privilege('yk_boot', 'site_admin_ledger', 'SELECT'))"
            << "0 t"
            << "视图 public.site_admin_ledger 不是程序所建";
        CaseRow("own trigger and its function on a program table")
            << "CREATE TABLE site_audit (ypnm00 integer);"
               " CREATE FUNCTION site_audit_row() RETURNS trigger LANGUAGE plpgsql AS"
               " $$ BEGIN INSERT INTO site_audit VALUES (NEW.YPNM00); RETURN NEW; END $$;"
               " CREATE TRIGGER site_audit_drug AFTER INSERT ON BM_YD0000 FOR EACH ROW EXECUTE FUNCTION "
               "site_audit_row()"
            << QString()
            << "SELECT concat_ws(' ', t.tgrelid::regclass, t.tgfoid::regproc, t.tgenabled)"
               " FROM pg_trigger t WHERE t.tgname = 'site_audit_drug'"
            << "bm_yd0000 site_audit_row O" << QString();
        CaseRow("own trigger, switched off, calling a routine of the program")
            << "CREATE TRIGGER site_delete_guard BEFORE DELETE ON BM_YD0000 FOR EACH ROW"
               " EXECUTE FUNCTION YK_DRUG_DELETE_GUARD(); ALTER TABLE BM_YD0000 DISABLE TRIGGER site_delete_guard"
            << QString()
            << "SELECT concat_ws(' ', t.tgrelid::regclass, t.tgfoid::regproc, t.tgenabled)"
               " FROM pg_trigger t WHERE t.tgname = 'site_delete_guard'"
            << "bm_yd0000 yk_drug_delete_guard D"
            << "触发器 site_delete_guard 不是程序所建";
        CaseRow("own index on a program table")
            << "CREATE INDEX site_drug_name ON BM_YD0000 (YPMC00, YPNM00)" << QString()
            << "SELECT indexdef FROM pg_indexes WHERE indexname = 'site_drug_name'"
            << "CREATE INDEX site_drug_name ON public.bm_yd0000 USING btree (ypmc00, ypnm00)" << QString();
        CaseRow("own check on a program table")
            << "ALTER TABLE BM_YD0000 ADD CONSTRAINT site_drug_number CHECK (YPNM00 > 0)" << QString()
            << "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'site_drug_number'"
            << "CHECK ((ypnm00 > 0))" << QString();
        CaseRow("own check on a column whose type changes")
            << "ALTER TABLE BM_YBSFXMTEMP ALTER COLUMN CKDJ00 TYPE NUMERIC(14,4) USING CKDJ00::numeric,"
               " ADD CONSTRAINT site_price_set CHECK (CKDJ00 IS NOT NULL OR XMBH00 IS NULL)"
            << QString() << "SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = 'site_price_set'"
            << "CHECK (((ckdj00 IS NOT NULL) OR (xmbh00 IS NULL)))"
            << "约束 site_price_set 不是程序所建";
        CaseRow("NOT NULL on an own column")
            << "ALTER TABLE BM_YD0000 ADD COLUMN SITE_SHELF VARCHAR(10) NOT NULL DEFAULT 'A1'" << QString()
            << "SELECT attnotnull FROM pg_attribute WHERE attrelid = 'bm_yd0000'::regclass AND attname = "
               "'site_shelf'"
            << "true" << QString();
        CaseRow("phrase added to the phrase table")
            << "INSERT INTO XT_HZPYCZ (CZ0000, PY0000) VALUES ('某某某', 'XXX')" << QString()
            << "SELECT PY0000 FROM XT_HZPYCZ WHERE CZ0000 = '某某某'"
            << "XXX" << QString();
        CaseRow("reading corrected in the drug word table")
            << "UPDATE XT_YPPYCZ SET PY0000 = 'CM' WHERE CZ0000 = '参麦'" << QString()
            << "SELECT PY0000 FROM XT_YPPYCZ WHERE CZ0000 = '参麦'"
            << "CM" << QString();
        CaseRow("seed row deleted") << "DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'" << QString()
                                    << "SELECT count(*) FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'"
                                    << "0" << QString();
        // Made before the list: an index of a name the code once made is taken as the
        // code's, and named; one of another name is the hospital's.
        CaseRow("own index in a database made before the list")
            << "DROP SCHEMA IF EXISTS yk_code CASCADE; CREATE INDEX site_drug_name ON BM_YD0000 (YPMC00, YPNM00);"
               " CREATE INDEX YK_YPMXZ0_YJZRQ0 ON YK_YPMXZ0 (YKBMBH, YJZRQ0, YJZSJ0)"
            << QString()
            << "SELECT string_agg(indexname, ' ' ORDER BY indexname) FROM pg_indexes"
               " WHERE indexname IN ('site_drug_name', 'yk_ypmxz0_yjzrq0')"
            << "site_drug_name"
            << "yk_ypmxz0_yjzrq0 (表 yk_ypmxz0)";
        // Made before the list: a reading the hospital corrected in the generated
        // character table (纤 X, where every version said Q), a phrase of its own (院制) and
        // a drug word's reading that no earlier version gave it (丹参 DZ, where every
        // version said DS) are the hospital's, stay, and are named as kept; a phrase an
        // earlier generator gave otherwise (多重 DC) is brought to the code's, and one it
        // gave and the code no longer has (三藏 SZ) goes, each named with its values.
        CaseRow("corrected readings and own phrase in a database made before the list")
            << QString()
            << "DROP SCHEMA IF EXISTS yk_code CASCADE; UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '纤';"
               " INSERT INTO XT_HZPYCZ (CZ0000, PY0000) VALUES ('院制', 'YZ'), ('三藏', 'SZ');"
               " UPDATE XT_HZPYCZ SET PY0000 = 'DC' WHERE CZ0000 = '多重';"
               " UPDATE XT_YPPYCZ SET PY0000 = 'DZ' WHERE CZ0000 = '丹参'"
            << "SELECT concat_ws(' ', (SELECT PY0000 FROM XT_HZPYWB WHERE HZ0000 = '纤'),"
               " (SELECT PY0000 FROM XT_HZPYCZ WHERE CZ0000 = '院制'),"
               " (SELECT PY0000 FROM XT_YPPYCZ WHERE CZ0000 = '丹参'),"
               " (SELECT PY0000 FROM XT_HZPYCZ WHERE CZ0000 = '多重'),"
               " (SELECT count(*) FROM XT_HZPYCZ WHERE CZ0000 = '三藏'))"
            << "X YZ DZ DZ 0"
            << "表 xt_hzpywb 有 1 行与程序现给的不同，程序哪一版本也没有给过，按医院改过或自加的处理：保留不动。\n"
               "(纤,X,X)（程序现给 (纤,Q,X)）\n"
               "表 xt_hzpycz 有 1 行与程序现给的不同\n(院制,YZ)\n"
               "表 xt_yppycz 有 1 行与程序现给的不同\n(丹参,DZ)（程序现给 (丹参,DS)）\n"
               "表 xt_hzpycz 的行按程序所给的处理（只改写、删除与程序某一版本所给的完全相同的行；分不清医院删过哪些）："
               "补回 0 行，改写 1 行，删除 1 行。\n"
               "(多重,DC) → (多重,DZ)\n删除的行（原值，至多 20 行）：\n(三藏,SZ)";
        upgradeSideBySide(Databases::Shared);
    }

    void hospitalsOwnObjectsAndRowsAreKept()
    {
        QFETCH(QString, asMain);
        QFETCH(QString, asAdmin);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(QString, plan);
        Q_UNUSED(asMain) // made by upgradeSideBySide
        Q_UNUSED(asAdmin)
        const Upgraded &u = upgradedCase();
        const TestDb &db = *u.db;
        const Ran &r = u.ran;
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QSqlDatabase admin = superuser(QStringLiteral("admin"), db.name());
        QCOMPARE(value(admin, check), expected);
        // each line of the plan's words, where given, is in what it printed
        for (const QString &said : plan.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }

    // What a hospital may have in its database does not stop the upgrade: a column of
    // its own on the generated character tables, a schema of the name the upgrade once
    // built its reference in (made by the main role, holding a table), an INSERT rule on
    // a seed table that lacks a seed row of the code (the rule is dropped, and named).
    void hospitalsOwnDoesNotStopTheUpgrade_data()
    {
        QTest::addColumn<QString>("asMain");
        QTest::addColumn<QString>("asAdmin");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("plan");
        CaseRow("own column on the character table")
            << "ALTER TABLE XT_HZPYWB ADD COLUMN SITE_NOTE TEXT; UPDATE XT_HZPYWB SET SITE_NOTE = 'n' WHERE HZ0000 "
               "= "
               "'参'"
            << QString() << "SELECT SITE_NOTE FROM XT_HZPYWB WHERE HZ0000 = '参'"
            << "n" << QString();
        CaseRow("own column on the phrase table") << "ALTER TABLE XT_HZPYCZ ADD COLUMN SITE_NOTE TEXT" << QString()
                                                  << "SELECT count(*) > 0 FROM XT_HZPYCZ WHERE SITE_NOTE IS NULL"
                                                  << "true" << QString();
        CaseRow("a schema of the reference's name")
            << "CREATE SCHEMA yk_upgrade_ref; CREATE TABLE yk_upgrade_ref.site_kept (n integer)" << QString()
            << "SELECT count(*) FROM yk_upgrade_ref.site_kept"
            << "0" << QString();
        CaseRow("an INSERT rule on a seed table")
            << "DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK';"
               " CREATE RULE site_modules AS ON INSERT TO XT_XTMK00 DO ALSO NOTIFY site_modules"
            // the code supplies the module first now, as a later version would
            << "DO $$ BEGIN IF to_regclass('yk_code.objects') IS NOT NULL THEN DELETE FROM yk_code.objects"
               " WHERE kind = 'row' AND tab = 'xt_xtmk00' AND name = ROW('3'::text, 'R_YPRK'::text)::text;"
               " END IF; END $$"
            << "SELECT concat_ws(' ', (SELECT count(*) FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'),"
               " (SELECT count(*) FROM pg_rules WHERE rulename = 'site_modules'))"
            << "1 0"
            << "规则 site_modules 不是程序所建";
        upgradeSideBySide(Databases::Shared);
    }

    void hospitalsOwnDoesNotStopTheUpgrade() { hospitalsOwnObjectsAndRowsAreKept(); }

    // scripts/db upgrade --check prints the plan and what the upgrade would do, and
    // changes nothing.
    void checkPrintsThePlanAndChangesNothing()
    {
        TestDb db;
        db.admin(QStringLiteral("SET ROLE ") + TestDb::mainRole() +
                 QStringLiteral("; CREATE VIEW site_ledger AS SELECT count(*) AS n FROM VW_YK_LEDGER_ROWS;"
                                " CREATE RULE site_modules AS ON INSERT TO XT_XTMK00 DO ALSO NOTIFY site_modules;"
                                " DROP INDEX YK_YPMXZ0_YKBMBH_YPNM00_JZRQ00; RESET ROLE"));
        const QByteArray before = dump(db.name());
        const Ran r = upgrade(db.name(), {QStringLiteral("--check")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const char *said : {"视图 public.site_ledger 不是程序所建", "规则 site_modules 不是程序所建",
                                 "CREATE INDEX yk_ypmxz0_ykbmbh_ypnm00_jzrq00"})
            QVERIFY2(r.err.contains(QString::fromUtf8(said)), qPrintable(QString::fromUtf8(said) + r.err));
        QVERIFY(dump(db.name()) == before);
    }

    // scripts/db upgrade --check beside a workstation whose transaction has read and
    // written a program table, on a database of an earlier main: the check waits for
    // nobody and nobody waits for it (a read that waits at most 1 s for a lock runs
    // again and again while it works), it prints the plan the upgrade prints, and the
    // database is as it was, its code's mark too; the workstation commits after it.
    void checkBesideAWorkstation_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("alone") << QStringList{QStringLiteral("--check")};
        QTest::newRow("with --go-on") << QStringList{QStringLiteral("--check"), QStringLiteral("--go-on")};
    }

    void checkBesideAWorkstation()
    {
        QFETCH(QStringList, options);
        const QString name = QStringLiteral("yk_check_beside_%1_%2").arg(getpid()).arg(options.size());
        const DropAtEnd dropAtEnd{name};
        const QString made = createWithEarlierCode(QString::fromLatin1(EarlierMain), name);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString markSql = QStringLiteral("SELECT COALESCE((SELECT m.mark FROM yk_admin.code_marks m"
                                               " JOIN pg_database d ON d.oid = m.datoid WHERE d.datname = '%1'),"
                                               " 'no mark')")
                                    .arg(name);
        QSqlDatabase marks = superuser(QStringLiteral("marks"), QStringLiteral("postgres"));
        const QString markBefore = value(marks, markSql);
        const QByteArray before = dump(name);

        const QString server = name + QLatin1Char('@') + host() + QLatin1Char(':') + port();
        QSqlDatabase workstation =
            OpenConnection(QStringLiteral("workstation"), server, TestDb::mainRole(), TestDb::mainPassword());
        QVERIFY(workstation.transaction());
        QCOMPARE(value(workstation, QStringLiteral("SELECT count(*) FROM BM_YD0000 WHERE YPNM00 = 1")),
                 QStringLiteral("1"));
        QCOMPARE(value(workstation, QStringLiteral("UPDATE BM_YD0000 SET YPGG00 = YPGG00 WHERE YPNM00 = 1")),
                 QString());
        QSqlDatabase reader =
            OpenConnection(QStringLiteral("reader"), server, TestDb::mainRole(), TestDb::mainPassword());
        QCOMPARE(value(reader, QStringLiteral("SET lock_timeout = '1s'")), QString());
        // every table the workstation's transaction holds (the drug's, those its keys
        // refer to), and the ledger
        const QString read =
            value(reader,
                  QStringLiteral("SELECT 'SELECT ' || string_agg(format('(SELECT count(*) FROM %s)', c.oid::regclass),"
                                 " ' + ' ORDER BY c.oid) FROM pg_class c WHERE c.relkind = 'r'"
                                 " AND (c.oid = 'yk_ypmxz0'::regclass OR c.oid IN (SELECT l.relation FROM pg_locks l"
                                 " WHERE l.pid = %1))")
                      .arg(value(workstation, QStringLiteral("SELECT pg_backend_pid()"))));
        QVERIFY2(read.contains(QLatin1String("bm_yd0000")), qPrintable(read));
        QProcess check;
        check.start(sourcePath(QStringLiteral("/scripts/db")),
                    QStringList{QStringLiteral("upgrade")} + options + QStringList{clusterDir(), port(), name});
        QVERIFY(check.waitForStarted());
        int reads = 0;
        QStringList refused;
        while (!check.waitForFinished(100)) {
            const QString out = value(reader, read);
            ++reads;
            if (out.startsWith(QLatin1String("ERROR:")))
                refused << out;
        }
        const QString plan = QString::fromUtf8(check.readAllStandardError());
        QVERIFY(reads > 0);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        QCOMPARE(check.exitStatus(), QProcess::NormalExit);
        QVERIFY2(check.exitCode() == 0, qPrintable(plan));
        QVERIFY2(plan.contains(QStringLiteral("本数据库建于升级记录程序所建对象之前")), qPrintable(plan));
        QCOMPARE(value(marks, markSql), markBefore);
        QVERIFY(dump(name) == before); // what is committed, the workstation's change not yet
        QVERIFY(workstation.commit());

        // the plan is the one the upgrade itself prints
        workstation.close();
        reader.close();
        const Ran r = upgrade(name);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(plan, r.err);
    }

    // What a hospital made that no longer fits the code stops the upgrade, which names
    // it in the system's words and changes nothing: a column of its own that refuses a
    // seed row the code adds, a view of its own that reads a column a view of the
    // earlier code had and the code's no longer has, a check of its own on a column
    // whose type changes that does not hold for the new type.
    void whatNoLongerFitsStopsTheUpgrade_data()
    {
        QTest::addColumn<QString>("asMain");
        QTest::addColumn<QString>("asAdmin");
        QTest::addColumn<QString>("message");
        CaseRow("own column refusing a seed row")
            << "ALTER TABLE XT_XTMK00 ADD COLUMN SITE_FLAG VARCHAR(1) NOT NULL DEFAULT 'x';"
               " ALTER TABLE XT_XTMK00 ALTER COLUMN SITE_FLAG DROP DEFAULT;"
               " DELETE FROM XT_XTMK00 WHERE XTDM00 = '3' AND MKDM00 = 'R_YPRK'"
            // the code supplies the module first now, as a later version would
            << "DELETE FROM yk_code.objects WHERE kind = 'row' AND tab = 'xt_xtmk00'"
               " AND name = ROW('3'::text, 'R_YPRK'::text)::text"
            << "程序所给的行写不进表 xt_xtmk00";
        CaseRow("own view on a column the code's view no longer has")
            << "DROP VIEW VW_XT_YHZB00 CASCADE;"
               " CREATE VIEW VW_XT_YHZB00 AS SELECT z.YGBH00, z.ZBDM00, 1 AS OLDCOL FROM XT_YHZB00 z;"
               " CREATE VIEW site_groups AS SELECT OLDCOL FROM VW_XT_YHZB00"
            << QString() << "视图 public.site_groups 不是程序所建，它读的程序对象变了";
        CaseRow("own check not holding for a column's new type")
            << "ALTER TABLE BM_YBSFXMTEMP ALTER COLUMN CKDJ00 TYPE NUMERIC(14,4) USING CKDJ00::numeric,"
               " ADD CONSTRAINT site_price_positive CHECK (CKDJ00 >= 0)"
            << QString() << "表 bm_ybsfxmtemp 的约束 site_price_positive 不是程序所建";
        upgradeSideBySide(Databases::OnePerCase, true);
    }

    void whatNoLongerFitsStopsTheUpgrade()
    {
        QFETCH(QString, asMain);
        QFETCH(QString, asAdmin);
        QFETCH(QString, message);
        Q_UNUSED(asMain) // made by upgradeSideBySide
        Q_UNUSED(asAdmin)
        const Upgraded &u = upgradedCase();
        const Ran &r = u.ran;
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(dump(u.db->name()) == u.before);
    }

    // A column whose type the code changed, under a check of the old type that the code
    // no longer has (a database of the first mains: the price of an insurance item was a
    // number with a check that it is finite, and is now text): the check goes first.
    void columnOfAnOldTypeUnderAnOldCheck_data()
    {
        QTest::addColumn<QString>("asMain");
        QTest::addColumn<QString>("list");
        const char *oldCheck = "ALTER TABLE BM_YBSFXMTEMP ALTER COLUMN CKDJ00 TYPE NUMERIC(14,4) USING"
                               " CKDJ00::numeric, ADD CONSTRAINT bm_ybsfxmtemp_ckdj00_finite"
                               " CHECK (CKDJ00 > '-Infinity' AND CKDJ00 < 'Infinity')";
        const char *price = "; INSERT INTO BM_YBSFXMTEMP (XMBH00, CKDJ00) VALUES ('site1', 12.5)";
        CaseRow("made before the list") << oldCheck
                                        << QStringLiteral("DROP SCHEMA IF EXISTS yk_code CASCADE") +
                                               QString::fromUtf8(price);
        CaseRow("listed by the earlier code")
            << oldCheck
            << QStringLiteral("INSERT INTO yk_code.objects VALUES ('constraint', 'bm_ybsfxmtemp',"
                              " 'bm_ybsfxmtemp_ckdj00_finite')") +
                   QString::fromUtf8(price);
        upgradeSideBySide(Databases::OnePerCase);
    }

    void columnOfAnOldTypeUnderAnOldCheck()
    {
        const Upgraded &u = upgradedCase();
        const Ran &r = u.ran;
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QSqlDatabase admin = superuser(QStringLiteral("admin"), u.db->name());
        QCOMPARE(value(admin, QStringLiteral("SELECT concat_ws(' ', format_type(atttypid, atttypmod),"
                                             " (SELECT CKDJ00 FROM BM_YBSFXMTEMP WHERE XMBH00 = 'site1'),"
                                             " (SELECT count(*) FROM pg_constraint"
                                             " WHERE conname = 'bm_ybsfxmtemp_ckdj00_finite'))"
                                             " FROM pg_attribute WHERE attrelid = 'bm_ybsfxmtemp'::regclass"
                                             " AND attname = 'ckdj00'")),
                 QStringLiteral("character varying(30) 12.5000 0"));
    }

    // Demo databases made by the first mains (the first that landed, and the last before
    // the insurance item's price became text): the upgrade completes, the price column
    // is the code's, and a second upgrade has nothing to do.
    void firstMainsDatabasesAreUpgraded_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::newRow("first main") << QString::fromLatin1(FirstMain);
        QTest::newRow("last main with a numeric insurance price") << QString::fromLatin1(LastNumericPriceMain);
    }

    void firstMainsDatabasesAreUpgraded()
    {
        QFETCH(QString, commit);
        const QString name = earlierName(commit);
        const DropAtEnd dropAtEnd{name};
        const QString made = earlierDatabases().at(commit).get();
        QVERIFY2(made.isEmpty(), qPrintable(made));

        Ran r = upgrade(name);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        {
            QSqlDatabase admin = superuser(QStringLiteral("admin"), name);
            QCOMPARE(value(admin, QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute"
                                                 " WHERE attrelid = 'bm_ybsfxmtemp'::regclass AND attname = 'ckdj00'")),
                     QStringLiteral("character varying(30)"));
            admin.close();
        }
        r = upgrade(name);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
    }
};

QTEST_GUILESS_MAIN(TestDbUpgrade)
#include "tst_dbupgrade.moc"
