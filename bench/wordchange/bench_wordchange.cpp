// A change of the pinyin word tables on 20,000 drugs: one drug word added, one
// character's reading changed, each beside a bare UPDATE that sets the same rows'
// initials (as any writer of those rows would, the table's triggers firing); the
// phrase table reloaded in one transaction (emptied and filled again) beside drawing
// every drug's names once; and a word file of 10,000 words of two to four of the
// catalogue's characters loaded as scripts/db words loads one, beside drawing every
// name once, with the drawing of every name timed before and after it. Goals: a word
// or a character within 2x of its bare UPDATE and well under a second; the reload and
// the word file within 2x of drawing every name once; every name drawn after the word
// file no slower than 1.2x before it.
//
// Runs on a database copied from the demo template (same environment as the tests),
// both sessions on one CPU without parallel workers.
// The change runs as the main role, as scripts/db words runs it, in its own
// transaction with the drawing at its commit. Prints every round and the medians in
// milliseconds, each ratio beside its goal, the machine's load; never fails.
// YK_BENCH_LOAD (bench/support/benchsql.h) takes the figures quiet, loaded or both.
#include "benchsql.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace bench;

const int Drugs = 20000;
const int Rounds = 5;

QString value(QSqlDatabase &c, const QString &sql)
{
    QSqlQuery q(c);
    if (!q.exec(sql))
        qFatal("failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q.next() ? q.value(0).toString() : QString();
}

// 20,000 drugs named as a catalogue names them: a salt or a kind, a substance, a form
// (盐酸左氧氟沙星缓释片); the generic name is the substance and the form.
void addDrugs(QSqlDatabase &bare)
{
    run(bare,
        QStringLiteral(
            "INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPTYM0)"
            " SELECT 100000 + i, k[1 + i % 8] || s[1 + (i / 8) % 50] || f[1 + (i / 400) % 25] || (i / 10000 + 1),"
            "        s[1 + (i / 8) % 50] || f[1 + (i / 400) % 25]"
            "   FROM (SELECT string_to_array('盐酸,硫酸,复方,注射用,小儿,精制,速效,', ',') AS k,"
            "                string_to_array('阿莫西林,头孢克肟,布洛芬,对乙酰氨基酚,硝苯地平,氨氯地平,阿托伐他汀钙,"
            "二甲双胍,格列美脲,奥美拉唑,兰索拉唑,左氧氟沙星,莫西沙星,阿奇霉素,克拉霉素,甲硝唑,复方丹参,银杏叶,参麦,"
            "生脉,"
            "黄芪,当归,川芎,白术,苍术,党参,人参,重组人胰岛素,维生素C,维生素B1,葡萄糖,氯化钠,氯化钾,碳酸氢钠,肝素钠,"
            "地塞米松,泼尼松,氢化可的松,利多卡因,丙泊酚,头孢呋辛,头孢曲松钠,阿昔洛韦,更昔洛韦,多索茶碱,氨溴索,"
            "美托洛尔,缬沙坦,厄贝沙坦,丹红', ',') AS s,"
            "                string_to_array('片,胶囊,注射液,颗粒,缓释片,肠溶片,口服液,软膏,滴眼液,分散片,丸,散,糖浆,"
            "混悬液,干混悬剂,贴剂,气雾剂,栓,乳膏,凝胶,缓释胶囊,控释片,注射剂,冻干粉针,滴丸', ',') AS f) p,"
            "        generate_series(0, %1 - 1) i")
            .arg(Drugs));
    run(bare, QStringLiteral("ANALYZE BM_YD0000"));
}

struct Change {
    const char *title;
    QString apply;
    QString revert;
    QString holding; // what a name holds to be drawn again, as LIKE matches it
};

// The fastest plain SQL for a change's effects: one UPDATE, the tables' triggers off,
// that draws again the names holding the changed word and writes the rows whose codes
// come out otherwise.
QString drawHolding(const QString &holding)
{
    return QStringLiteral(
               "UPDATE BM_YD0000 d SET PYSM00 = n.py, WBSM00 = n.wb, PYSMTY = n.ty"
               " FROM (SELECT YPNM00, left(SF_YJ_GETPYSM(YPMC00), 30) AS py,"
               " left(SF_YJ_GETWBSM(YPMC00), 30) AS wb, NULLIF(left(SF_YJ_GETPYSM(YPTYM0), 30), '') AS ty"
               " FROM BM_YD0000 WHERE lower(YPMC00) LIKE '%%1%' OR lower(YPTYM0) LIKE '%%1%') n"
               " WHERE d.YPNM00 = n.YPNM00 AND (d.PYSM00, d.WBSM00, d.PYSMTY) IS DISTINCT FROM (n.py, n.wb, n.ty)")
        .arg(holding);
}

// Every drug's names drawn once: the count of drugs whose initials differ from them.
const QString DrawEveryName = QStringLiteral("SELECT count(*) FROM BM_YD0000"
                                             " WHERE (PYSM00, WBSM00) IS DISTINCT FROM"
                                             " (left(SF_YJ_GETPYSM(YPMC00), 30), left(SF_YJ_GETWBSM(YPMC00), 30))"
                                             " OR PYSMTY IS DISTINCT FROM NULLIF(left(SF_YJ_GETPYSM(YPTYM0), 30), '')");

const int WordFileRounds = 3;

// A word file of 10,000 words the tables lack, of two to four characters of the drug
// names (any of them, at random with a fixed seed), each with initials of as many
// letters at random: most names hold some of its words and most initials change.
void makeWordFile(QSqlDatabase &program)
{
    run(program, QStringLiteral("DROP TABLE IF EXISTS word_file"));
    run(program, QStringLiteral("SELECT setseed(0.25)"));
    run(program,
        QStringLiteral(
            "CREATE TEMP TABLE word_file AS"
            " WITH c AS (SELECT array_agg(DISTINCT ch ORDER BY ch) AS a"
            "              FROM BM_YD0000, regexp_split_to_table(YPMC00, '') AS ch WHERE ch >= '一' AND ch <= '龥'),"
            "      w AS (SELECT g.i, (SELECT string_agg(c.a[k.k * 0 + 1 + floor(random() * cardinality(c.a))::int],"
            "                                            '' ORDER BY k.k)"
            "                           FROM generate_series(1, 2 + g.i % 3) AS k(k)) AS cz, 2 + g.i % 3 AS n"
            "              FROM c, generate_series(1, 30000) AS g(i))"
            " SELECT cz AS CZ0000,"
            "        (SELECT string_agg(chr(65 + floor(random() * 26)::int), '' ORDER BY k.k)"
            "           FROM generate_series(1, n) AS k(k)) AS PY0000"
            "   FROM (SELECT DISTINCT ON (cz) cz, n, i FROM w ORDER BY cz, i) d"
            "  WHERE NOT EXISTS (SELECT 1 FROM XT_YPPYCZ y WHERE y.CZ0000 = d.cz)"
            "  ORDER BY i LIMIT 10000"));
}

// The word file loaded as scripts/db words loads one (one statement, its own
// transaction, the drawing at its commit), then taken out again the same way; every
// name drawn once on the bare session before the file, with it, and after it is taken
// out, and on the program's session with it.
void timeWordFile(QSqlDatabase &program, QSqlDatabase &bare, const QString &when, QStringList &lines)
{
    makeWordFile(program);
    const QString words = value(program, QStringLiteral("SELECT count(*) FROM word_file"));
    std::printf("\nword file of %s words loaded\n%-6s %12s %12s %8s %12s %8s %12s\n", qPrintable(words), "round",
                "load", "draw with", "ratio", "draw before", "after", "take out");
    QList<double> load, with, before, out;
    for (int round = 0; round < WordFileRounds; ++round) {
        QElapsedTimer t;
        t.start();
        value(bare, DrawEveryName);
        before << ms(t);
        t.restart();
        run(program, QStringLiteral("BEGIN"));
        run(program, QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) SELECT CZ0000, PY0000 FROM word_file"
                                    " ON CONFLICT (CZ0000) DO UPDATE SET PY0000 = EXCLUDED.PY0000"
                                    " WHERE XT_YPPYCZ.PY0000 IS DISTINCT FROM EXCLUDED.PY0000"));
        run(program, QStringLiteral("COMMIT"));
        load << ms(t);
        t.restart();
        const QString differ = value(bare, DrawEveryName);
        with << ms(t);
        if (differ != QLatin1String("0"))
            std::printf("(%s drugs' initials differ from what their names draw)\n", qPrintable(differ));
        t.restart();
        run(program, QStringLiteral("BEGIN"));
        run(program, QStringLiteral("DELETE FROM XT_YPPYCZ WHERE CZ0000 IN (SELECT CZ0000 FROM word_file)"));
        run(program, QStringLiteral("COMMIT"));
        out << ms(t);
        std::printf("%-6d %12.1f %12.1f %8.2f %12.1f %8.2f %12.1f\n", round + 1, load.last(), with.last(),
                    with.last() > 0 ? load.last() / with.last() : 0.0, before.last(),
                    before.last() > 0 ? with.last() / before.last() : 0.0, out.last());
    }
    const auto ratio = [](const QList<double> &a, const QList<double> &b) {
        return median(b) > 0 ? median(a) / median(b) : 0.0;
    };
    lines << when + QStringLiteral(", word file of %1 words loaded: %2 ms (%3), every name drawn once with its words"
                                   " %4 ms (%5); ratio %6, goal <= 2.00; taken out again %7 ms (%8)")
                        .arg(words)
                        .arg(median(load), 0, 'f', 1)
                        .arg(spread(load))
                        .arg(median(with), 0, 'f', 1)
                        .arg(spread(with))
                        .arg(ratio(load, with), 0, 'f', 2)
                        .arg(median(out), 0, 'f', 1)
                        .arg(spread(out));
    lines << when + QStringLiteral(", every name drawn once with the word file's words %1 ms (%2), before it %3 ms"
                                   " (%4); ratio %5, goal <= 1.20")
                        .arg(median(with), 0, 'f', 1)
                        .arg(spread(with))
                        .arg(median(before), 0, 'f', 1)
                        .arg(spread(before))
                        .arg(ratio(with, before), 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    // The bare SQL on the server's own settings.
    QSqlDatabase bare = openBare(db);
    QSqlDatabase program = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("program"));
    program.setHostName(QString::fromLocal8Bit(qgetenv("YK_TEST_PGHOST")));
    program.setPort(qEnvironmentVariableIntValue("YK_TEST_PGPORT"));
    program.setUserName(TestDb::mainRole());
    program.setPassword(TestDb::mainPassword());
    program.setDatabaseName(db.name());
    program.setConnectOptions(QStringLiteral("options='-c plan_cache_mode=force_custom_plan -c jit=off'"));
    if (!program.open())
        qFatal("cannot connect as the main role: %s", qPrintable(program.lastError().text()));
    PlaceSession(bare);
    PlaceSession(program);
    // Every server process of the work compared stays on the one CPU placed, the one
    // loaded in the loaded mode. A parallel worker would run on another: once the rounds'
    // writes grew the drug table past the planner's size for a parallel scan, drawing
    // every name took a worker, came out no slower loaded than quiet, and its time
    // depended on the table's size. So neither session plans parallel workers.
    for (QSqlDatabase *c : {&bare, &program})
        run(*c, QStringLiteral("SET max_parallel_workers_per_gather = 0"));

    QElapsedTimer setup;
    setup.start();
    addDrugs(bare);
    std::printf("%d drugs added in %.0f ms\n", Drugs, ms(setup));

    QStringList lines;
    for (const Load mode : LoadModes()) {
        const BusyLoad load(mode, 2);
        const QString when = load.describe();
        std::printf("\n== %s\n", qPrintable(when));
        const QList<Change> changes = {
            {"one drug word added (缓释 read HZ)",
             QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'HZ')"),
             QStringLiteral("DELETE FROM XT_YPPYCZ WHERE CZ0000 = '缓释'"), QStringLiteral("缓释")},
            {"one character changed (钠 read X)",
             QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '钠'"),
             QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'N' WHERE HZ0000 = '钠'"), QStringLiteral("钠")},
        };
        for (const Change &change : changes) {
            QList<double> prog, ref, before;
            int rows = 0;
            std::printf("\n%s\n%-6s %8s %12s %12s %8s %16s\n", change.title, "round", "rows", "change", "bare UPDATE",
                        "ratio", "values, triggers");
            for (int round = 0; round < Rounds; ++round) {
                run(bare, QStringLiteral("DROP TABLE IF EXISTS before, target"));
                run(bare,
                    QStringLiteral("CREATE TEMP TABLE before AS SELECT YPNM00, PYSM00, WBSM00, PYSMTY FROM BM_YD0000"));
                QElapsedTimer t;
                t.start();
                run(program, change.apply);
                prog << ms(t);
                run(bare, QStringLiteral("CREATE TEMP TABLE target AS SELECT d.YPNM00, d.PYSM00, d.WBSM00, d.PYSMTY"
                                         " FROM BM_YD0000 d JOIN before b USING (YPNM00)"
                                         " WHERE (d.PYSM00, d.WBSM00, d.PYSMTY) IS DISTINCT FROM"
                                         " (b.PYSM00, b.WBSM00, b.PYSMTY)"));
                run(bare, QStringLiteral("ANALYZE target"));
                rows = value(bare, QStringLiteral("SELECT count(*) FROM target")).toInt();
                run(program, change.revert);
                // The tables as changed, the rows as before, then the bare UPDATE.
                run(bare, QStringLiteral("SET session_replication_role = replica"));
                run(bare, change.apply);
                run(bare, QStringLiteral("RESET session_replication_role"));
                // The reference before: the rows' new values set, the triggers on (they draw the names again).
                t.restart();
                run(bare,
                    QStringLiteral("UPDATE BM_YD0000 d SET PYSM00 = t.PYSM00, WBSM00 = t.WBSM00, PYSMTY = t.PYSMTY"
                                   " FROM target t WHERE d.YPNM00 = t.YPNM00"));
                before << ms(t);
                run(bare, QStringLiteral("SET session_replication_role = replica"));
                run(bare,
                    QStringLiteral("UPDATE BM_YD0000 d SET PYSM00 = b.PYSM00, WBSM00 = b.WBSM00, PYSMTY = b.PYSMTY"
                                   " FROM before b WHERE d.YPNM00 = b.YPNM00 AND (d.PYSM00, d.WBSM00, d.PYSMTY)"
                                   " IS DISTINCT FROM (b.PYSM00, b.WBSM00, b.PYSMTY)"));
                t.restart();
                QSqlQuery draw(bare);
                if (!draw.exec(drawHolding(change.holding)))
                    qFatal("%s", qPrintable(draw.lastError().text()));
                ref << ms(t);
                const int drawn = draw.numRowsAffected();
                if (drawn != rows)
                    std::printf("(the bare UPDATE drew %d rows, the change %d)\n", drawn, rows);
                run(bare, change.revert);
                run(bare,
                    QStringLiteral("UPDATE BM_YD0000 d SET PYSM00 = b.PYSM00, WBSM00 = b.WBSM00, PYSMTY = b.PYSMTY"
                                   " FROM before b WHERE d.YPNM00 = b.YPNM00 AND (d.PYSM00, d.WBSM00, d.PYSMTY)"
                                   " IS DISTINCT FROM (b.PYSM00, b.WBSM00, b.PYSMTY)"));
                run(bare, QStringLiteral("RESET session_replication_role"));
                std::printf("%-6d %8d %12.1f %12.1f %8.2f %16.1f\n", round + 1, rows, prog.last(), ref.last(),
                            ref.last() > 0 ? prog.last() / ref.last() : 0.0, before.last());
            }
            const double ratio = median(ref) > 0 ? median(prog) / median(ref) : 0;
            lines << when + QStringLiteral(", %1: %2 drugs drawn again, change %3 ms (%4), bare UPDATE %5 ms (%6);"
                                           " ratio %7, goal <= 2.00 and the change well under 1000 ms;"
                                           " the reference before (the values set, triggers on) %8 ms, ratio %9")
                                .arg(QString::fromUtf8(change.title))
                                .arg(rows)
                                .arg(median(prog), 0, 'f', 1)
                                .arg(spread(prog))
                                .arg(median(ref), 0, 'f', 1)
                                .arg(spread(ref))
                                .arg(ratio, 0, 'f', 2)
                                .arg(median(before), 0, 'f', 1)
                                .arg(median(before) > 0 ? median(prog) / median(before) : 0, 0, 'f', 2);
        }

        // The phrase table emptied and filled again in one transaction, the same rows: every
        // drug's names drawn again (none comes out otherwise), against drawing them once on
        // the bare session, and once more on the program's own (the two sessions have
        // differed by up to 2x on the same statement in one run).
        {
            QList<double> prog, ref, same;
            const QString draw = DrawEveryName;
            run(program, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS phrases AS SELECT * FROM XT_HZPYCZ"));
            const QString phrases = value(program, QStringLiteral("SELECT count(*) FROM phrases"));
            std::printf("\nphrase table reloaded (%s phrases)\n%-6s %12s %12s %8s %18s\n", qPrintable(phrases), "round",
                        "reload", "draw all", "ratio", "on the program's");
            for (int round = 0; round < Rounds; ++round) {
                QElapsedTimer t;
                t.start();
                run(program, QStringLiteral("BEGIN"));
                run(program, QStringLiteral("TRUNCATE XT_HZPYCZ"));
                run(program, QStringLiteral("INSERT INTO XT_HZPYCZ SELECT * FROM phrases"));
                run(program, QStringLiteral("COMMIT"));
                prog << ms(t);
                t.restart();
                const QString differ = value(bare, draw);
                ref << ms(t);
                t.restart();
                value(program, draw);
                same << ms(t);
                if (differ != QLatin1String("0"))
                    std::printf("(%s drugs' initials differ from what their names draw)\n", qPrintable(differ));
                std::printf("%-6d %12.1f %12.1f %8.2f %18.1f\n", round + 1, prog.last(), ref.last(),
                            ref.last() > 0 ? prog.last() / ref.last() : 0.0, same.last());
            }
            const double ratio = median(ref) > 0 ? median(prog) / median(ref) : 0;
            lines << when +
                         QStringLiteral(
                             ", phrase table reloaded in one transaction: %1 ms (%2), every name drawn once %3 ms (%4);"
                             " ratio %5, goal <= 2.00; drawn once on the program's session %6 ms (%7), ratio %8")
                             .arg(median(prog), 0, 'f', 1)
                             .arg(spread(prog))
                             .arg(median(ref), 0, 'f', 1)
                             .arg(spread(ref))
                             .arg(ratio, 0, 'f', 2)
                             .arg(median(same), 0, 'f', 1)
                             .arg(spread(same))
                             .arg(median(same) > 0 ? median(prog) / median(same) : 0, 0, 'f', 2);
        }
        timeWordFile(program, bare, when, lines);
    }
    std::printf("\n%d drugs, median of %d rounds (min/median/max)\n", Drugs, Rounds);
    for (const QString &l : lines)
        std::printf("%s\n", qPrintable(l));
    printLoad("at the end");
    return 0;
}
