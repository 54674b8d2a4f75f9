// The data layer against a real database: transaction behaviour, numbering
// under concurrency, the shared routines and the parameter cache.
#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "wiretrace.h"

#include <QDate>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <atomic>
#include <thread>

// Runs the data layer against a live PostgreSQL server and checks what callers see, what ends up
// stored and what it costs on the wire. QTest calls init and cleanup around each test function and
// each of its data rows, so a row starts with its own TestDb and an empty t_probe. Work goes
// through the program's main connection (His(), ExecSql, QueryValue), while set-up and the final
// look at the tables go through db->admin and db->adminValue, so a test ends the session's
// transaction before judging what it kept. Where cost matters, a WireTrace is attached after the
// preparing statements, and the statements following it are counted. Process-wide values such as
// SessionEmployeeId and the loaded parameters outlive a row, so tests that depend on them set or
// reset them first.
class TestDatabase : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

private Q_SLOTS:
    void init()
    {
        // The order matters: the database must exist before the main connection can be opened on
        // it, and the table before rights on it can be granted.
        db = new TestDb;
        db->connectMain();
        // The two limits of this table are what many tests run into: a repeated id breaks the
        // primary key, and a text of more than ten characters overflows txt. The server counts
        // characters, not bytes, so Chinese text has the same room as ASCII.
        db->admin(QStringLiteral("CREATE TABLE t_probe (id int primary key, txt varchar(10))"));
        // The admin side creates the table, so the role the program logs in as must be given its
        // rights before a test can write through the main connection.
        db->admin(QStringLiteral("GRANT ALL ON t_probe TO ") + TestDb::mainRole());
    }
    void cleanup()
    {
        // QTest runs this after a failed check too, so a row that stops half way does not hand its
        // database to the next one.
        delete db;
        db = nullptr;
    }

    // A value too large for its column is refused in the system's words, never the server's English.
    void valueTooLargeForItsColumn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("message");
        // je is numeric(14,2), which leaves 14 - 2 = 12 digits before the point, and
        // 1234567890123.5 has 13. The cast makes the assigned value an expression instead of a
        // bare placeholder, so the general message is expected although the statement names je.
        QTest::newRow("amount of 13 digits")
            << "update t_money set je=?::numeric" << QVariantList{"1234567890123.5"} << "数值超过有效范围!";
        // The limit applies to the absolute value, which must stay below 10^12. -1e12 is the first
        // whole amount on the negative side to reach it.
        QTest::newRow("negative amount") << "insert into t_money values (?::numeric)" << QVariantList{"-1e12"}
                                         << "数值超过有效范围!";
        // The text has 15 characters against the ten txt can hold. Without a column list the
        // statement gives no name to put in the message, so the general wording is expected; the
        // next row sends the same values with a list and gets the name.
        QTest::newRow("text too long") << "insert into t_probe values (?, ?)"
                                       << QVariantList{7, QStringLiteral("阿莫西林胶囊0.25g*24粒")}
                                       << "输入内容超过有效长度!";
        // Where the statement assigns the value to a named column, the message names it.
        QTest::newRow("named text column")
            << "insert into t_probe (id, txt) values (?, ?)"
            << QVariantList{7, QStringLiteral("阿莫西林胶囊0.25g*24粒")} << "TXT超过有效长度!";
        // The alias m and the second placeholder in the WHERE clause must not confuse the naming:
        // the value too large is the one assigned to je. It has 14 digits before the point.
        QTest::newRow("named amount column") << "update t_money m set je = ? where m.je > ?"
                                             << QVariantList{"-12345678901234.5", 0} << "JE超过有效范围!";
        // sl is numeric(6,3) and takes three digits before the point, so 123456.25 is refused
        // while 1207.5 fits je. The refused value is wrapped in round(), so no column is named.
        QTest::newRow("second of two columns") << "insert into t_money (je, sl) values (?, round(?::numeric, 1))"
                                               << QVariantList{"1207.5", "123456.25"} << "数值超过有效范围!";
        // The first value, 100.24, fits sl, and its function call contains a comma of its own. The
        // naming must still pair the second placeholder with je, whose value has 13 digits.
        QTest::newRow("after a computed value") << "insert into t_money (sl, je) values (to_number(?, '999.99'), ?)"
                                                << QVariantList{"100.24", "9999999999999"} << "JE超过有效范围!";
    }
    void valueTooLargeForItsColumn()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, message);
        db->admin(QStringLiteral("CREATE TABLE t_money (je numeric(14,2), sl numeric(6,3))"));
        db->admin(QStringLiteral("GRANT ALL ON t_money TO ") + TestDb::mainRole());
        // Gives the update statements a row to work on: 1207.50 also meets the condition je > 0 of
        // the named amount row. sl is left null.
        db->admin(QStringLiteral("INSERT INTO t_money VALUES (1207.50)"));
        // Starts empty, so a statement the server accepted by mistake leaves it empty and the
        // comparison with the expected message fails.
        QString shown;
        try {
            ExecSql(sql, params);
        } catch (const DbError &e) {
            shown = e.message();
        }
        QCOMPARE(shown, message);
    }

    // The cluster the tests run on is set up as every local cluster of the scripts.
    void superuserAndPasswordsStayWithTheOwner()
    {
        // Masks every right of group and others. Combined by & with a file's permissions it must
        // leave nothing, whatever the owner may do.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // An unset variable yields an empty path, which is no directory, so a run without the
        // expected cluster stops at the next check.
        const QString socketFolder = qEnvironmentVariable("YK_TEST_PGHOST");
        QVERIFY(QFileInfo(socketFolder).isDir());
        QCOMPARE(QFileInfo(socketFolder).permissions() & others, QFileDevice::Permissions());
        // pg_hba_file_rules shows the server's authentication rules as parsed from its file. No
        // rule at all may let a connection in without proof of identity.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM pg_hba_file_rules WHERE auth_method = 'trust'"))
                     .toInt(),
                 0);
        // The server uses the first rule that matches a connection, so the order by line_number
        // with LIMIT 1 picks the earliest socket rule whose user list covers postgres, by name or
        // through all. That one must demand peer, whatever stands in later rules.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT auth_method FROM pg_hba_file_rules WHERE type = 'local' AND"
                                               " ('postgres' = ANY(user_name) OR 'all' = ANY(user_name))"
                                               " ORDER BY line_number LIMIT 1"))
                     .toString(),
                 QStringLiteral("peer"));
        // The passwords themselves must not be in the environment. The loop after this one expects
        // variables that name files instead, and each file must exist and give no rights to group
        // or others. The variable's name is the failure text, so the output tells which one was
        // wrong.
        for (const char *name : {"YK_MAIN_PASSWORD", "YK_BOOT_PASSWORD"})
            QVERIFY2(!qEnvironmentVariableIsSet(name), name);
        for (const char *name : {"YK_MAIN_PASSWORD_FILE", "YK_BOOT_PASSWORD_FILE"}) {
            const QFileInfo file(qEnvironmentVariable(name));
            QVERIFY2(file.isFile(), name);
            QCOMPARE(file.permissions() & others, QFileDevice::Permissions());
        }
    }

    // Naming the column probes the server; inside a transaction the work before the
    // refused statement stays, and the transaction goes on.
    void namedOverflowLeavesTransactionUsable()
    {
        // This first write opens the transaction, so the refused update below runs inside one and
        // has earlier work to lose.
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        QString shown;
        try {
            // The new text has 12 characters, two more than txt holds, and is bound directly to a
            // named column, so the message can say TXT.
            ExecSql(QStringLiteral("update t_probe set txt = ? where id = ?"), {QStringLiteral("0.25g*24粒/盒装"), 1});
        } catch (const DbError &e) {
            shown = e.message();
        }
        QCOMPARE(shown, QStringLiteral("TXT超过有效长度!"));
        QVERIFY(His().InTransaction());
        // PostgreSQL refuses every further statement in a transaction after an error until it is
        // rolled back, at least to a savepoint. This insert can therefore succeed only if the
        // refused update was undone on its own.
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {2, QStringLiteral("b")});
        ExecSql(QStringLiteral("Commit"));
        // Row 1 still reads a because the update never took effect, and row 2 was added after the
        // refusal.
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 QStringLiteral("a,b"));
    }

    // The program's connections plan each statement for its values and compile nothing.
    void connectionSettingsReachTheServer()
    {
        // The settings are read back from the server over the program's own connection, which
        // shows the values in force there and not merely what the client asked for.
        QSqlQuery q = His().exec(QStringLiteral("SELECT current_setting('plan_cache_mode'), current_setting('jit')"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("force_custom_plan"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("off"));
    }

    // The same promise for a plain failure without bound values: row 1 is written, the duplicate
    // of its key is refused, row 2 is written, and the commit keeps a,b. The state is checked
    // after each step, because the session's own idea of being in a transaction must match the
    // server's, also after the text Commit has ended it.
    void failedStatementLeavesTransactionUsable()
    {
        ExecSql(QStringLiteral("insert into t_probe values (1, 'a')"));
        QVERIFY(His().InTransaction());
        QVERIFY_THROWS_EXCEPTION(DbError, ExecSql(QStringLiteral("insert into t_probe values (1, 'dup')")));
        QVERIFY(His().InTransaction());
        ExecSql(QStringLiteral("insert into t_probe values (2, 'b')"));
        ExecSql(QStringLiteral("Commit"));
        QVERIFY(!His().InTransaction());
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 QStringLiteral("a,b"));
    }

    // Statements sent together in one round trip stand or fall together: each answers in
    // its place; a failure undoes all of them, names the one that failed in the system's
    // words (the column a value overflowed among them) and leaves the transaction's earlier
    // work and the transaction usable.
    void pipelinedStatementsStandOrFallTogether_data()
    {
        QTest::addColumn<QVariantList>("second"); // the second statement's id and text
        QTest::addColumn<int>("failed");          // the statement that failed; -1 for none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the table's texts by id once committed
        QTest::newRow("all answer") << QVariantList{3, QStringLiteral("丙")} << -1 << QString() << "a,乙,丙";
        // Statements are numbered from 0, so 1 is the second. Its key is held by the row written
        // before the pipeline; the first statement's 乙 is undone with it, which leaves only a.
        QTest::newRow("the second repeats a key")
            << QVariantList{1, QStringLiteral("dup")} << 1 << "数据出错,可能是数据重复."
            << "a";
        QTest::newRow("the second's text is too long")
            << QVariantList{3, QStringLiteral("阿莫西林胶囊0.25g*24粒")} << 1 << "TXT超过有效长度!"
            << "a";
    }
    void pipelinedStatementsStandOrFallTogether()
    {
        QFETCH(QVariantList, second);
        QFETCH(int, failed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Opens the transaction beforehand, so the pipeline has to protect earlier work with a
        // savepoint. Being ahead of the trace, this insert is not counted.
        ExecSql(QStringLiteral("insert into t_probe values (1, 'a')"));
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        int thrownAt = -1;
        QString thrown;
        QList<QSqlQuery> answers;
        // the client's own work is done once every statement is on its way and before any answer is read
        QList<WireCount> meanwhile;
        // The callback passed as the last argument takes the trace's count at the moment it is
        // called. Five statements with no round trip at that point prove that everything was sent
        // and no answer had been waited for.
        try {
            answers = His().execPipelined({{QStringLiteral("insert into t_probe (id, txt) values (?, ?) returning id"),
                                            {2, QStringLiteral("乙")}},
                                           {QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), second},
                                           {QStringLiteral("select count(*) from t_probe"), {}}},
                                          [&] { meanwhile << trace.count(); });
        } catch (const PipelinedStatementError &e) {
            thrownAt = e.statement();
            thrown = e.message();
        }
        QCOMPARE(thrownAt, failed);
        QCOMPARE(thrown, message);
        // Holds for the failing rows too: the callback runs once whether or not a statement is
        // going to fail, since no answer is known yet. The size is checked before the element is
        // used.
        QCOMPARE(meanwhile.size(), 1);
        QCOMPARE(meanwhile[0].statements, 5); // the savepoint, the three and its release
        QCOMPARE(meanwhile[0].roundTrips, 0);
        // With no failure the whole exchange costs one round trip. Each answer sits at its
        // statement's position: the first returns id 2, and the third counts 3 rows (the earlier
        // one plus the two just inserted), so a later statement sees what those ahead of it wrote.
        if (failed < 0) {
            QCOMPARE(trace.count().roundTrips, 1);
            QCOMPARE(answers.size(), 3);
            QVERIFY(answers[0].next());
            QCOMPARE(answers[0].value(0).toInt(), 2);
            QVERIFY(answers[2].next());
            QCOMPARE(answers[2].value(0).toInt(), 3);
        }
        QVERIFY(His().InTransaction());
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 stored);
    }

    // The last statements before a commit carry its mark: the COMMIT then goes alone, in
    // one round trip, and the mark is written once. Statements that fail write none of it,
    // and the commit writes it itself, in the COMMIT's round trip.
    void markRidesWithTheLastStatements_data()
    {
        QTest::addColumn<int>("secondId");
        QTest::addColumn<int>("commitTrips");
        QTest::addColumn<QString>("stored");
        QTest::newRow("all answer") << 3 << 1 << "a,乙,丙";
        // The second statement takes id 1, which the row a already has. Both pipelined inserts and
        // the mark are undone, and the commit still needs one round trip because it sends the mark
        // along with the COMMIT.
        QTest::newRow("the second repeats a key") << 1 << 1 << "a";
    }
    void markRidesWithTheLastStatements()
    {
        QFETCH(int, secondId);
        QFETCH(int, commitTrips);
        QFETCH(QString, stored);
        ExecSql(QStringLiteral("insert into t_probe values (1, 'a')"));
        const CommitMark mark{CommitMark::Draw(), QStringLiteral("TestDatabase"), QStringLiteral("N0001")};
        // The mark must be set before the statements are sent, as execPipelinedBeforeCommit is
        // what carries it along. It is not sent to the server again by the test.
        His().MarkCommit(mark);
        try {
            His().execPipelinedBeforeCommit(
                {{QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {2, QStringLiteral("乙")}},
                 {QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {secondId, QStringLiteral("丙")}}});
        } catch (const PipelinedStatementError &) {
            // Runs in the transaction that is still open, where a session sees its own uncommitted
            // rows. A count of 0 therefore means the mark was undone together with the failed
            // statements, not merely that it is not yet committed.
            QCOMPARE(QueryValue(QStringLiteral("select count(*) from XT_BCBJ00 where BJ0000 = '") + mark.value +
                                QLatin1Char('\'')),
                     QStringLiteral("0"));
        }
        // Attached after the pipeline, so the count covers the commit alone.
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        His().Commit();
        QCOMPARE(trace.count().roundTrips, commitTrips);
        // Exactly one row is expected on both paths: none would mean the mark was lost with the
        // failed statements, two that the commit wrote it again after it had already travelled
        // with them.
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_BCBJ00 where BJ0000 = ? and DJH000 = 'N0001'"),
                                {mark.value})
                     .toInt(),
                 1);
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 stored);
    }

    // A commit nobody marked writes a mark of its own when its transaction wrote anything,
    // sent with the COMMIT: no round trip more than the COMMIT's (the transaction's number
    // came back with its first write). One that wrote nothing writes none.
    void aCommitMarksItsOwnWrites_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("commitTrips");
        QTest::addColumn<int>("marks");
        QTest::newRow("a write") << "insert into t_probe values (1, 'a')" << 1 << 1;
        QTest::newRow("a write, then a read")
            << "insert into t_probe values (1, 'a'); select count(*) from t_probe" << 1 << 1;
        // asked whether it wrote anything, then committed
        QTest::newRow("a read") << "select count(*) from t_probe" << 2 << 0;
    }
    void aCommitMarksItsOwnWrites()
    {
        QFETCH(QString, work);
        QFETCH(int, commitTrips);
        QFETCH(int, marks);
        // Opened explicitly so that the read also has a transaction to commit. Left to itself, a
        // read would close its own, as readsDoNotHoldATransaction shows, and there would be
        // nothing to measure.
        His().StartTransaction();
        // Splitting sends the parts as separate statements, so the row with a write followed by a
        // read checks that the read does not make the session forget the write.
        for (const QString &statement : work.split(QStringLiteral("; ")))
            ExecSql(statement);
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        His().Commit();
        QCOMPARE(trace.count().roundTrips, commitTrips);
        // A mark the commit draws for itself is recognised by its kind and by having no document
        // number, unlike the marks with N0001 or N0002 in the neighbouring tests.
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_BCBJ00 where BJLB00 = ? and DJH000 is null"),
                                {CommitMark::OwnKind})
                     .toInt(),
                 marks);
    }

    // Statements sent together with no transaction open open one with their BEGIN, in the
    // same round trip: kept open when they wrote, rolled back whole when one fails, and not
    // kept at all when they only read.
    void pipelinedStatementsOpenTheirTransaction_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("stored");
        const QString insert = QStringLiteral("insert into t_probe (id, txt) values (?, ?)");
        QTest::newRow("they write") << insert << QVariantList{3, "丙"} << -1 << true << "a,丙";
        // Failing outside a transaction differs from failing inside one: there is no earlier work
        // to keep, so the transaction the pipeline opened is ended as well and open is false. The
        // stored a comes from the admin side.
        QTest::newRow("the second repeats a key") << insert << QVariantList{1, "丙"} << 1 << false << "a";
        QTest::newRow("they read") << "select txt from t_probe where id = ?" << QVariantList{1} << -1 << false << "a";
    }
    void pipelinedStatementsOpenTheirTransaction()
    {
        QFETCH(QString, second);
        QFETCH(QVariantList, values);
        QFETCH(int, failed);
        QFETCH(bool, open);
        QFETCH(QString, stored);
        // Written through the admin side so that the session itself has no transaction yet, which
        // the next line makes sure of.
        db->admin(QStringLiteral("insert into t_probe values (1, 'a')"));
        QVERIFY(!His().InTransaction());
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        int thrownAt = -1;
        try {
            His().execPipelined({{QStringLiteral("select count(*) from t_probe"), {}}, {second, values}});
        } catch (const PipelinedStatementError &e) {
            thrownAt = e.statement();
        }
        // Taken before the commit and the checks that follow, so that nothing but the pipeline is
        // counted.
        const WireCount n = trace.count();
        QCOMPARE(thrownAt, failed);
        QCOMPARE(n.texts.value(0), QStringLiteral("BEGIN"));
        // One round trip is expected for each row, the failing one included: the client does not
        // wait for the answer to the closing ROLLBACK or COMMIT.
        QCOMPARE(n.roundTrips, 1);
        QCOMPARE(His().InTransaction(), open);
        if (open)
            His().Commit();
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 stored);
    }

    // The last statements of a transaction carry its mark and its COMMIT in one round trip.
    // A statement that fails keeps nothing of them and commits nothing: the transaction
    // stays open with its earlier work, and its own commit writes the mark. A COMMIT the
    // server refuses (a constraint checked at the commit) ends the transaction unkept.
    void lastStatementsCarryTheCommit_data()
    {
        QTest::addColumn<QVariantList>("second");
        QTest::addColumn<QString>("thrown"); // "" none, "statement", "commit"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("marks");
        QTest::newRow("all answer") << QVariantList{3, "丙"} << ""
                                    << ""
                                    << "a,乙,丙" << 1;
        // The second text has 15 characters. The pipeline is undone but the transaction stays
        // open, so the commit the test issues afterwards stores a and the mark, hence marks is 1.
        QTest::newRow("a statement refused") << QVariantList{3, "阿莫西林胶囊0.25g*24粒"} << "statement"
                                             << "TXT超过有效长度!"
                                             << "a" << 1;
        // Key 1 is taken, but the constraint is checked at the COMMIT, so both statements succeed
        // and the COMMIT fails. Everything goes, the earlier a and the mark included: string_agg
        // over no rows is null and reads as empty text.
        QTest::newRow("the commit refused") << QVariantList{1, "丙"} << "commit"
                                            << "数据出错,可能是数据重复."
                                            << "" << 0;
    }
    void lastStatementsCarryTheCommit()
    {
        QFETCH(QVariantList, second);
        QFETCH(QString, thrown);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(int, marks);
        // INITIALLY DEFERRED moves the uniqueness check from the insert to the COMMIT. With an
        // ordinary key like t_probe's the duplicate would be refused as a statement and the
        // refused commit could not be reached.
        db->admin(QStringLiteral("CREATE TABLE t_later (id int PRIMARY KEY DEFERRABLE INITIALLY DEFERRED,"
                                 " txt varchar(10))"));
        db->admin(QStringLiteral("GRANT ALL ON t_later TO ") + TestDb::mainRole());
        ExecSql(QStringLiteral("insert into t_later values (1, 'a')"));
        const CommitMark mark{CommitMark::Draw(), QStringLiteral("TestDatabase"), QStringLiteral("N0002")};
        His().MarkCommit(mark);
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        QString thrownBy, thrownWith;
        QList<QSqlQuery> answers;
        // The kind of exception tells the two failures apart: a refused statement arrives as
        // PipelinedStatementError, a refused COMMIT as a DbError that is not one. The handler for
        // the statement stands first so that it gets the first say.
        try {
            answers = His().execPipelinedAndCommit(
                {{QStringLiteral("insert into t_later (id, txt) values (?, ?) returning id"),
                  {2, QStringLiteral("乙")}},
                 {QStringLiteral("insert into t_later (id, txt) values (?, ?)"), second}});
        } catch (const PipelinedStatementError &e) {
            thrownBy = QStringLiteral("statement");
            thrownWith = e.message();
        } catch (const DbError &e) {
            thrownBy = QStringLiteral("commit");
            thrownWith = e.message();
        }
        const WireCount n = trace.count();
        QCOMPARE(thrownBy, thrown);
        QCOMPARE(thrownWith, message);
        if (thrown.isEmpty()) {
            QCOMPARE(n.roundTrips, 1);
            // COMMIT is the last text sent and the total is still one round trip, so it travelled
            // with the statements and was not held back until their answers came.
            QCOMPARE(n.texts.last(), QStringLiteral("COMMIT"));
            QCOMPARE(answers.size(), 2);
            QVERIFY(answers[0].next());
            QCOMPARE(answers[0].value(0).toInt(), 2);
        }
        // Only a refused statement leaves the transaction open. After success it is committed, and
        // after a refused COMMIT the server has already ended it.
        QCOMPARE(His().InTransaction(), thrown == QLatin1String("statement"));
        if (His().InTransaction())
            His().Commit();
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_later")).toString(),
                 stored);
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_BCBJ00 where BJ0000 = ? and DJH000 = 'N0002'"),
                                {mark.value})
                     .toInt(),
                 marks);
    }

    // The word RollBack sent as ordinary text ends the transaction, just as Commit does elsewhere,
    // and the session follows it. The count is 0 because the insert had not been committed.
    void rollBackUndoesTheTransaction()
    {
        ExecSql(QStringLiteral("insert into t_probe values (1, 'a')"));
        RunSQL(QStringLiteral("RollBack"));
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from t_probe")).toInt(), 0);
    }

    // Neither a successful read nor a failing statement may leave a transaction behind when none
    // was open before. One left open would keep its locks and its view of the data until some
    // later commit.
    void readsDoNotHoldATransaction()
    {
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from t_probe")), QStringLiteral("0"));
        QVERIFY(!His().InTransaction());
        QVERIFY_THROWS_EXCEPTION(DbError, ExecSql(QStringLiteral("select * from no_such_table")));
        QVERIFY(!His().InTransaction());
    }

    void emptyTextIsBoundAsNull()
    {
        // A null QString and an empty one are different values in Qt, but both must be stored as
        // null. Conditions on such columns therefore have to test for null, not for an empty text.
        ExecSql(QStringLiteral("insert into t_probe values (?, ?)"), {5, QString()});
        ExecSql(QStringLiteral("insert into t_probe values (?, ?)"), {6, QStringLiteral("")});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from t_probe where txt is null")).toInt(), 2);
    }

    void errorsCarryThePrimaryMessageOnly()
    {
        try {
            // The server reports an error raised in PL/pgSQL with a severity and a context besides
            // its message. The exact comparison below makes sure that none of this reaches the
            // user. A statement that does not fail is caught by QFAIL.
            ExecSql(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '药库正在盘点状态,不能进行任何出入库操作.'; END $$"));
            QFAIL("no exception");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("药库正在盘点状态,不能进行任何出入库操作."));
        }
    }

    // What a statement costs on the wire: one round trip whether or not a transaction is
    // open (a read's closing COMMIT and a failed one's ROLLBACK go without waiting).
    void roundTripsPerStatement_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("roundTrips");
        QTest::addColumn<int>("statements");
        // BEGIN, the statement, the check whether it wrote, COMMIT
        QTest::newRow("read") << false << "select txt from t_probe where id = ?" << QVariantList{1} << 1 << 4;
        QTest::newRow("read without values") << false << "select count(*) from t_probe" << QVariantList{} << 1 << 4;
        // BEGIN, the statement, the check; the transaction stays open
        QTest::newRow("write") << false << "insert into t_probe values (?, ?)" << QVariantList{5, "e"} << 1 << 3;
        // BEGIN, the statement, the check (not run), ROLLBACK
        QTest::newRow("failing") << false << "select * from no_such_table" << QVariantList{} << 1 << 4;
        // SAVEPOINT, the statement, RELEASE
        QTest::newRow("in a transaction")
            << true << "update t_probe set txt = ? where id = ?" << QVariantList{"u", 1} << 1 << 3;
        // SAVEPOINT, the statement, RELEASE (not run), then back to the savepoint and release it
        QTest::newRow("failing in a transaction")
            << true << "insert into t_probe values (?, ?)" << QVariantList{1, "dup"} << 2 << 5;
    }
    void roundTripsPerStatement()
    {
        QFETCH(bool, inTransaction);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, roundTrips);
        QFETCH(int, statements);
        db->admin(QStringLiteral("insert into t_probe values (1, 'a')"));
        // Makes the surrounding transaction for the rows that need one. It runs before the trace
        // is attached, so only the statement under test is counted.
        if (inTransaction)
            ExecSql(QStringLiteral("update t_probe set txt = 'b' where id = 1"));
        QCOMPARE(His().InTransaction(), inTransaction);
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        // Some rows fail on purpose, and what they cost is the result being tested. For the
        // failing one in a transaction this is 2 round trips: the undoing can be sent only after
        // the first answer has told of the failure.
        try {
            His().exec(sql, params);
        } catch (const DbError &) {
        }
        const WireCount n = trace.count();
        QCOMPARE(n.roundTrips, roundTrips);
        QCOMPARE(n.statements, statements);
    }

    // A transaction's COMMIT on the wire: where a statement of it wrote, its number came
    // back in that statement's round trip, and the COMMIT goes alone; a transaction that
    // wrote nothing is asked first, as before, whether there is anything to keep.
    void commitOfWhatWasWritten_data()
    {
        QTest::addColumn<bool>("begun");             // opened before its first statement
        QTest::addColumn<QStringList>("statements"); // run in order; a failing one is undone alone
        QTest::addColumn<int>("roundTrips");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a write opens it") << false << QStringList{"insert into t_probe values (2, 'b')"} << 1 << "a,b";
        QTest::newRow("a write in an open transaction")
            << true << QStringList{"insert into t_probe values (2, 'b')"} << 1 << "a,b";
        QTest::newRow("a read, then writes")
            << true
            << QStringList{"select count(*) from t_probe", "update t_probe set txt = 'c' where id = 1",
                           "insert into t_probe values (2, 'b')"}
            << 1 << "c,b";
        // The refused insert is undone alone, so the transaction still counts as having written,
        // and its COMMIT goes without a question. Row 2 is kept.
        QTest::newRow("a write, then a refused one")
            << true << QStringList{"insert into t_probe values (2, 'b')", "insert into t_probe values (1, 'x')"} << 1
            << "a,b";
        QTest::newRow("a refused write, then a write")
            << true << QStringList{"insert into t_probe values (1, 'x')", "insert into t_probe values (2, 'b')"} << 1
            << "a,b";
        // Succeeding is not the same as writing: the delete matches no row, so the commit has to
        // ask first and needs a second round trip, exactly like the transaction that only read.
        QTest::newRow("a write of nothing") << true << QStringList{"delete from t_probe where id = 9"} << 2 << "a";
        QTest::newRow("a read") << true << QStringList{"select count(*) from t_probe"} << 2 << "a";
    }
    void commitOfWhatWasWritten()
    {
        QFETCH(bool, begun);
        QFETCH(QStringList, statements);
        QFETCH(int, roundTrips);
        QFETCH(QString, stored);
        db->admin(QStringLiteral("insert into t_probe values (1, 'a')"));
        // an earlier transaction's number is not this one's
        ExecSql(QStringLiteral("update t_probe set txt = 'a' where id = 1"));
        // Ends that earlier transaction. Were its number still remembered afterwards, the rows
        // that write nothing would skip the question and take one round trip where two are
        // expected.
        His().Commit();
        if (begun)
            His().StartTransaction();
        for (const QString &sql : statements) {
            // Swallows the refusals some rows provoke, so the remaining statements still run in
            // the same transaction. What was refused shows in the stored texts.
            try {
                His().exec(sql);
            } catch (const DbError &) {
            }
        }
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        His().Commit();
        const WireCount n = trace.count();
        QCOMPARE(n.roundTrips, roundTrips);
        QVERIFY(!His().InTransaction());
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 stored);
    }

    // A guard whose transaction its first statement opens: the work stands or falls as a
    // whole as under a guard that opens it at once, one round trip fewer on the wire (no
    // BEGIN waited for); a first statement that writes nothing is done on its own.
    void guardOpenedByItsFirstWrite_data()
    {
        QTest::addColumn<bool>("leftOpen");          // an earlier write left a transaction open
        QTest::addColumn<QStringList>("statements"); // run in order; a failing one throws
        QTest::addColumn<bool>("committed");         // else thrown out of before the commit
        QTest::addColumn<int>("roundTrips");         // of a committed guard
        QTest::addColumn<QString>("stored");
        // The write brings its own BEGIN, so it takes one round trip and the COMMIT another, two
        // in all.
        QTest::newRow("a write, committed")
            << false << QStringList{"update t_probe set txt = 'b' where id = 1"} << true << 2 << "b";
        QTest::newRow("a write, then a refused one")
            << false << QStringList{"update t_probe set txt = 'b' where id = 1", "insert into t_probe values (1, 'x')"}
            << false << 0 << "a";
        QTest::newRow("a refused first write")
            << false << QStringList{"insert into t_probe values (1, 'x')"} << false << 0 << "a";
        // A first statement that only reads does not open the guard's transaction, so the insert
        // comes after the read has been dealt with alone. The whole costs 4 round trips against 2
        // for a single write.
        QTest::newRow("a read, then a write")
            << false << QStringList{"select count(*) from t_probe", "insert into t_probe values (2, 'b')"} << true << 4
            << "a,b";
        QTest::newRow("a row locked, then a refused write")
            << false
            << QStringList{"select txt from t_probe where id = 1 for update", "insert into t_probe values (1, 'x')"}
            << false << 0 << "a";
        // With a transaction left open the guard joins it and does not start another: its commit
        // also keeps the earlier change to c. In the next row, where the insert is refused, that
        // earlier change is lost along with the guard's own work and a is back.
        QTest::newRow("taken over") << true << QStringList{"insert into t_probe values (2, 'b')"} << true << 2 << "c,b";
        QTest::newRow("taken over, then refused")
            << true << QStringList{"insert into t_probe values (1, 'x')"} << false << 0 << "a";
    }
    void guardOpenedByItsFirstWrite()
    {
        QFETCH(bool, leftOpen);
        QFETCH(QStringList, statements);
        QFETCH(bool, committed);
        QFETCH(int, roundTrips);
        QFETCH(QString, stored);
        db->admin(QStringLiteral("insert into t_probe values (1, 'a')"));
        if (leftOpen)
            ExecSql(QStringLiteral("update t_probe set txt = 'c' where id = 1"));
        // Attached before the guard is made, because a BEGIN waited for at that point would be
        // part of the cost being measured.
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        try {
            // The guard lives inside the try block. When a statement throws, it is destroyed
            // before the handler runs, without commit having been called, and the checks at the
            // end expect that to have undone the work and closed the transaction.
            DbTransaction t(His(), DbTransaction::OpenedByFirstWrite);
            for (const QString &sql : statements)
                His().exec(sql);
            t.commit();
            // This check and its opposite in the handler make sure each row left by the expected
            // path. Otherwise a row meant to fail could pass unnoticed if its stored texts
            // happened to agree.
            QVERIFY(committed);
        } catch (const DbError &) {
            QVERIFY(!committed);
        }
        const WireCount n = trace.count();
        // Round trips are compared for committed guards only; the figure 0 in the other rows is
        // just a filler. On a mismatch the statements sent are printed, which shows where the
        // additional trip came from.
        QVERIFY2(!committed || n.roundTrips == roundTrips,
                 qPrintable(QString::number(n.roundTrips) + QLatin1Char('\n') + n.texts.join(QLatin1Char('\n'))));
        QVERIFY(!His().InTransaction());
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 stored);
    }

    // Rows written by COPY store each value as the same value bound to a statement would:
    // text with the characters COPY's format escapes, blanks, part boxes, halves and
    // negatives, a date, a flag.
    void copiedRowsStoreWhatBoundValuesStore_data()
    {
        QTest::addColumn<QVariantList>("values");
        // In COPY's text format a tab separates columns, a line break ends the row and a backslash
        // starts an escape. Any of them sent as it is would shift values into other columns or
        // split the row.
        QTest::newRow("tab, line breaks, backslashes")
            << QVariantList{QStringLiteral("冷藏\t2~8\\C\r\n第二行"), QString(), QString(), QVariant(), QVariant()};
        QTest::newRow("tab, line breaks, backslashes in ASCII")
            << QVariantList{QStringLiteral("2~8\tC\r\n\\x "), QVariant(), QVariant(), QVariant(), QVariant()};
        // A line holding nothing but backslash and full stop is how COPY's text format marks the
        // end of the data. Here that pair is part of a value, at its start and again after a line
        // break, and must not cut the copy short.
        QTest::newRow("end-of-data mark and quotes")
            << QVariantList{QStringLiteral("\\.\n\\.\"a\"'b'"), QVariant(), QVariant(), QVariant(), QVariant()};
        QTest::newRow("blank and null") << QVariantList{QStringLiteral(""), QVariant(), QVariant(), QVariant(),
                                                        QVariant()};
        // 100.0 / 24 is 4.1666..., which sl with four decimals stores as 4.1667. Both ways of
        // writing must round it alike, while the similar figure in txt is text and keeps its
        // digits.
        QTest::newRow("part box and half") << QVariantList{QStringLiteral("4.1666667"), QVariant(100.0 / 24),
                                                           QVariant(-1207.5), QDate(2027, 2, 28), true};
        // Amounts given as text must be read as numbers by the columns: -0.005 fits the four
        // decimals of sl, and 1e3 becomes 1000.00 in je.
        QTest::newRow("amount as text") << QVariantList{QStringLiteral("x"), QStringLiteral("-0.005"),
                                                        QStringLiteral("1e3"), QVariant(), false};
    }
    void copiedRowsStoreWhatBoundValuesStore()
    {
        QFETCH(QVariantList, values);
        db->admin(QStringLiteral("CREATE TABLE t_copy (id serial, txt text, sl numeric(12,4), je numeric(14,2),"
                                 " rq date, flag boolean)"));
        db->admin(QStringLiteral("GRANT ALL ON t_copy TO ") + TestDb::mainRole());
        // id is a serial column, whose default draws from a sequence. Rights on the table do not
        // cover that sequence, so without this grant the main role's inserts would be refused.
        db->admin(QStringLiteral("GRANT ALL ON SEQUENCE t_copy_id_seq TO ") + TestDb::mainRole());
        // The bound row comes first and gets id 1. It is the reference for the copied rows, which
        // become 2 and 3.
        ExecSql(QStringLiteral("insert into t_copy (txt, sl, je, rq, flag) values (?, ?, ?, ?, ?)"), values);
        CopyText rows;
        // The same values are copied twice, so a value that broke the end of its row would show in
        // the row after it.
        for (int row = 0; row < 2; ++row) {
            for (const QVariant &v : values)
                rows.add(v);
            rows.endRow();
        }
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        QCOMPARE(His().copyIn(QStringLiteral("t_copy"), {"txt", "sl", "je", "rq", "flag"}, rows.data()), 2);
        QCOMPARE(trace.count().roundTrips, 1);
        ExecSql(QStringLiteral("Commit"));
        // the key column left out takes its default, in the order of the rows
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(id::text, ',' order by id) from t_copy")).toString(),
                 QStringLiteral("1,2,3"));
        // Compares each pair among the three rows: (1,2), (1,3) and (2,3), so 3 means all are
        // alike. IS NOT DISTINCT FROM treats two nulls as equal, where a plain = would drop the
        // pairs with blank columns.
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from t_copy a join t_copy b on b.id > a.id"
                                               " where (a.txt, a.sl, a.je, a.rq, a.flag) is not distinct from"
                                               " (b.txt, b.sl, b.je, b.rq, b.flag)"))
                     .toInt(),
                 3);
    }

    // Rows written one after another by COPY each store their own values, as bound values
    // store them, where a column's value stays from row to row and where it changes: to an
    // equal value of another type, to null and back, from zero to a null number or to a
    // negative zero, from one text of the system's words to another.
    void copiedRowsKeepEachRowsValues()
    {
        db->admin(QStringLiteral("CREATE TABLE t_copy (id serial, txt text, sl numeric(12,4), n bigint, x text)"));
        db->admin(QStringLiteral("GRANT ALL ON t_copy TO ") + TestDb::mainRole());
        db->admin(QStringLiteral("GRANT ALL ON SEQUENCE t_copy_id_seq TO ") + TestDb::mainRole());
        // A null that still has the type of a number, as opposed to the QVariant() used further
        // down, which has no type at all. Both have to be stored as null.
        const QVariant nullNumber(QMetaType::fromType<double>()), box(100.0 / 24);
        // Neighbouring rows differ just where a value carried over from the row before would go
        // wrong: 24 as int, as qlonglong and as text; 0.0 followed by a null number and then by
        // -0.0, which numeric stores as plain 0; and one x that differs from its predecessor by a
        // trailing blank only.
        const QList<QVariantList> rows = {
            {QStringLiteral("盒"), box, 24, QStringLiteral("原发性高血压")},
            {QStringLiteral("盒"), box, 24, QStringLiteral("原发性高血压")},
            {QStringLiteral("瓶"), QVariant(-1207.5), qlonglong(24), QVariant()},
            {QStringLiteral("瓶"), QVariant(0.0), QStringLiteral("24"), QStringLiteral("原发性高血压")},
            {QStringLiteral("盒"), nullNumber, 25, QStringLiteral("原发性高血压 ")},
            {QVariant(), QVariant(-0.0), 25, QStringLiteral("高血压")},
            {QStringLiteral("盒"), QVariant(0.5), QVariant(), QStringLiteral("高血压")},
            {QStringLiteral("盒"), QStringLiteral("0.5"), 25, QStringLiteral("高血压")},
        };
        CopyText copied;
        for (const QVariantList &row : rows) {
            // The bound rows are all inserted during this loop and get ids 1 to 8. The copy comes
            // after the loop and gets 9 to 16, so each row's counterpart lies exactly rows.size()
            // further on, which is what the join below relies on.
            ExecSql(QStringLiteral("insert into t_copy (txt, sl, n, x) values (?, ?, ?, ?)"), row);
            for (const QVariant &v : row)
                copied.add(v);
            copied.endRow();
        }
        QCOMPARE(His().copyIn(QStringLiteral("t_copy"), {"txt", "sl", "n", "x"}, copied.data()), rows.size());
        ExecSql(QStringLiteral("Commit"));
        // each copied row beside the row bound in its turn
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(a.id::text, ',' order by a.id) from t_copy a"
                                               " join t_copy b on b.id = a.id + %1"
                                               " where (a.txt, a.sl, a.n, a.x) is not distinct from"
                                               " (b.txt, b.sl, b.n, b.x)")
                                    .arg(rows.size()))
                     .toString(),
                 QStringLiteral("1,2,3,4,5,6,7,8"));
    }

    // A copy the server refuses is undone alone, in the system's words: the work before it
    // stays and the transaction goes on. Outside a transaction nothing is copied.
    void refusedCopyLeavesTransactionUsable_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("text too long") << QStringLiteral("0.25g*24粒/盒装") << "TXT超过有效长度!";
        QTest::newRow("refused by a trigger") << QStringLiteral("refuse") << "此药品已停用!";
        // The word dup makes the loop below give the second row id 1, which is taken by the row a
        // inserted before the second attempt.
        QTest::newRow("key taken") << QStringLiteral("dup") << "数据出错,可能是数据重复.";
    }
    void refusedCopyLeavesTransactionUsable()
    {
        QFETCH(QString, second);
        QFETCH(QString, message);
        // Raises an error of its own from inside an insert trigger. The copy must hand on that
        // text unchanged, as ExecSql does for a raised error, and not replace it with a general
        // message.
        db->admin(QStringLiteral("CREATE FUNCTION t_probe_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                 " IF NEW.txt = 'refuse' THEN RAISE EXCEPTION '此药品已停用!'; END IF;"
                                 " RETURN NEW; END $$"));
        db->admin(QStringLiteral("CREATE TRIGGER t_probe_refuse BEFORE INSERT ON t_probe"
                                 " FOR EACH ROW EXECUTE FUNCTION t_probe_refuse()"));
        CopyText rows;
        // The first row, 3 and c, is valid in each case. That c is missing from the final a,b
        // shows that a refused copy is undone as a whole and not merely from the bad row on.
        for (const auto &[id, txt] : {std::pair{3, QStringLiteral("c")}, std::pair{second == "dup" ? 1 : 4, second}}) {
            rows.add(id);
            rows.add(txt);
            rows.endRow();
        }
        QString shown;
        // Nothing has opened a transaction yet, so copyIn has to refuse by itself. Unlike exec, it
        // does not open one of its own accord.
        try {
            His().copyIn(QStringLiteral("t_probe"), {"id", "txt"}, rows.data());
        } catch (const DbError &e) {
            shown = e.message();
        }
        QCOMPARE(shown, QStringLiteral("没有打开的事务"));
        QVERIFY(!His().InTransaction());
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {1, QStringLiteral("a")});
        // The same prepared rows are sent again, now with a transaction open. shown still holds
        // the earlier message, which differs from each expected one, so a copy that wrongly
        // succeeded would fail the comparison.
        try {
            His().copyIn(QStringLiteral("t_probe"), {"id", "txt"}, rows.data());
        } catch (const DbError &e) {
            shown = e.message();
        }
        QCOMPARE(shown, message);
        QVERIFY(His().InTransaction());
        ExecSql(QStringLiteral("insert into t_probe (id, txt) values (?, ?)"), {2, QStringLiteral("b")});
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(db->adminValue(QStringLiteral("select string_agg(txt, ',' order by id) from t_probe")).toString(),
                 QStringLiteral("a,b"));
    }

    // A text that runs again is prepared once on the connection, then only executed.
    void repeatedTextIsPreparedOnce()
    {
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        // The four values differ while the text stays the same, so what is kept must depend on the
        // text alone. t_probe is empty, but that has no bearing on the parsing.
        for (int i = 0; i < 4; ++i)
            QueryValue(QStringLiteral("select txt from t_probe where id = ?"), {i});
        const WireCount n = trace.count();
        // The first run parses it unnamed, the second prepares it for good.
        QCOMPARE(n.parsed(QStringLiteral("select txt from t_probe where id = $1")), 2);
        // The kept statement must stay on the server between runs. Dropping and preparing it again
        // would cost what keeping it is meant to save.
        QVERIFY2(!n.texts.join(QLatin1Char('\n')).contains(QLatin1String("DEALLOCATE")),
                 qPrintable(n.texts.join('\n')));
    }

    // A kept statement whose table changed shape is prepared again, in or out of a transaction.
    void keptStatementFollowsAChangedTable_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("inside a transaction") << true;
    }
    void keptStatementFollowsAChangedTable()
    {
        QFETCH(bool, inTransaction);
        // Two runs are needed: as repeatedTextIsPreparedOnce shows, the first parses the text
        // without keeping it and the second prepares it for good.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(His().exec(QStringLiteral("select * from t_probe")).record().count(), 2);
        // The kept statement was prepared for two columns, and the server refuses to run a
        // prepared statement whose result has changed shape. The session has to notice this and
        // prepare the text again.
        db->admin(QStringLiteral("alter table t_probe add column extra int default 7"));
        // Inside a transaction that refusal would also spoil everything done so far, so the
        // recovery must leave this insert intact. The row omits extra and so takes its default, 7.
        if (inTransaction)
            ExecSql(QStringLiteral("insert into t_probe (id, txt) values (9, 'z')"));
        QSqlQuery q = His().exec(QStringLiteral("select * from t_probe"));
        QCOMPARE(q.record().count(), 3);
        QCOMPARE(His().InTransaction(), inTransaction);
        // Outside a transaction the table has no rows, so the number of columns is all there is to
        // check. Inside, the uncommitted row 9 can be read as well.
        if (inTransaction) {
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("extra")).toInt(), 7);
        }
    }

    // A text without bound values may hold several statements. Both inserts belong to the one
    // transaction the text opens, and a single Commit keeps the two rows.
    void severalStatementsInOneText()
    {
        ExecSql(QStringLiteral("insert into t_probe values (7, 'x'); insert into t_probe values (8, 'y')"));
        QVERIFY(His().InTransaction());
        ExecSql(QStringLiteral("Commit"));
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from t_probe")).toInt(), 2);
    }

    // The runner's rows read exactly as the Qt driver's own query reads them.
    void valuesReadAsTheDriverReadsThem_data()
    {
        QTest::addColumn<QString>("expression");
        // The values are picked to expose lossy reading. 9007199254740993 is 2^53 + 1, which a
        // double cannot hold, so a detour through floating point would change its last digit. The
        // bytea begins with a zero byte, at which handling it as a C string would stop. The nulls
        // check that a missing value keeps its column's type.
        const char *const rows[][2] = {{"integer", "42"},
                                       {"bigint", "9007199254740993::bigint"},
                                       {"negative bigint", "-5::bigint"},
                                       {"smallint", "7::smallint"},
                                       {"oid", "1::oid"},
                                       {"money column", "12.35::numeric(14,2)"},
                                       {"numeric without scale", "1234567.891::numeric"},
                                       {"double", "0.1::float8"},
                                       {"real", "1.5::float4"},
                                       {"text", "'药品'::text"},
                                       {"varchar", "'ab'::varchar(10)"},
                                       {"char", "'20240101'::char(8)"},
                                       {"boolean", "true"},
                                       {"date", "date '2024-02-29'"},
                                       {"time", "time '13:45:01.5'"},
                                       {"timestamp", "timestamp '2024-02-29 13:45:01.5'"},
                                       {"timestamp with zone", "timestamptz '2024-02-29 13:45:01.5+08'"},
                                       {"bytea", "'\\x00ff41'::bytea"},
                                       {"null integer", "null::int"},
                                       {"null text", "null::text"},
                                       {"null money", "null::numeric(14,2)"},
                                       {"null date", "null::date"}};
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[1]);
    }
    void valuesReadAsTheDriverReadsThem()
    {
        QFETCH(QString, expression);
        const QString sql = QStringLiteral("select ") + expression + QStringLiteral(" as v");
        QSqlQuery mine = His().exec(sql);
        // Runs the same text on the same connection through a plain QSqlQuery, so that a
        // difference can come only from how the runner builds its result.
        QSqlQuery theirs(frmDB->dbHis());
        QVERIFY(theirs.exec(sql));
        QVERIFY(mine.next());
        QVERIFY(theirs.next());
        // Types are compared before values because QVariant may convert between number types when
        // it compares, so an int and a double could count as equal.
        QCOMPARE(mine.value(0).metaType(), theirs.value(0).metaType());
        QCOMPARE(mine.value(0), theirs.value(0));
        QCOMPARE(mine.isNull(0), theirs.isNull(0));
        // The description of the column has to match as well, since code that looks at a field's
        // length or precision would otherwise behave differently with the runner's results.
        const QSqlField a = mine.record().field(0);
        const QSqlField b = theirs.record().field(0);
        QCOMPARE(a.name(), b.name());
        QCOMPARE(a.metaType(), b.metaType());
        QCOMPARE(a.length(), b.length());
        QCOMPARE(a.precision(), b.precision());
        QCOMPARE(mine.size(), theirs.size());
        QVERIFY(!mine.next());
    }

    void queryValue()
    {
        // The four cases fix what a caller gets: no row and a null value both give empty text, a
        // failing statement gives -1 and does not throw, and a bound quote comes back as plain
        // data.
        QCOMPARE(QueryValue(QStringLiteral("select txt from t_probe")), QString());
        QCOMPARE(QueryValue(QStringLiteral("select 1/0")), QStringLiteral("-1"));
        QCOMPARE(QueryValue(QStringLiteral("select null::text")), QString());
        QCOMPARE(QueryValue(QStringLiteral("select ?::text || 'x'"), {QStringLiteral("o'k")}), QStringLiteral("o'kx"));
    }

    void sequencesAndPinyin()
    {
        const qint64 a = GetSequenceValue(QStringLiteral("SQ_XT_ERROR0_E_ID00"));
        // The blanks around the name are ignored, so this draws from the same sequence and gets
        // the very next number. Nobody else uses this test's database in between.
        QCOMPARE(GetSequenceValue(QStringLiteral(" SQ_XT_ERROR0_E_ID00 ")), a + 1);
        // A question mark is no possible code here, so a call that left its outputs untouched
        // would be noticed.
        QString py = QStringLiteral("?"), wb = QStringLiteral("?");
        GetPyWbCode(QStringLiteral("阿莫西林胶囊"), py, wb);
        QCOMPARE(py, QStringLiteral("AMXLJN"));
        GetPyWbCode(QStringLiteral("维生素C片"), py, wb);
        // Letters in the name are kept in their place: the C stands among the initials of the
        // Chinese characters around it.
        QCOMPARE(py, QStringLiteral("WSSCP"));
        // A quote is data, not SQL.
        GetPyWbCode(QStringLiteral("阿'莫"), py, wb);
        QCOMPARE(py, QStringLiteral("AM"));
        // The second way to the same codes. It has to agree on the initials and gives one Wubi
        // letter for each of the four characters.
        frmDB->SP_GetPYWB(QStringLiteral("阿莫西林"), py, wb);
        QCOMPARE(py, QStringLiteral("AMXL"));
        QCOMPARE(wb, QStringLiteral("BASS"));
    }

    // Initials follow the reading in the word, not each character's commonest
    // reading; the longest phrase at each position wins over its characters.
    void pinyinFollowsTheWord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // 参 reads shen as a drug and can in other words, so S is expected as the fourth letter and
        // not C. The rows after this one vary the word around such characters.
        QTest::newRow("复方丹参滴丸") << QStringLiteral("复方丹参滴丸") << QStringLiteral("FFDSDW");
        QTest::newRow("人参") << QStringLiteral("人参") << QStringLiteral("RS");
        QTest::newRow("党参") << QStringLiteral("党参") << QStringLiteral("DS");
        QTest::newRow("玄参") << QStringLiteral("玄参") << QStringLiteral("XS");
        QTest::newRow("太子参") << QStringLiteral("太子参") << QStringLiteral("TZS");
        QTest::newRow("苦参片") << QStringLiteral("苦参片") << QStringLiteral("KSP");
        QTest::newRow("重组人胰岛素") << QStringLiteral("重组人胰岛素") << QStringLiteral("CZRYDS");
        QTest::newRow("重楼") << QStringLiteral("重楼") << QStringLiteral("CL");
        QTest::newRow("藏红花") << QStringLiteral("藏红花") << QStringLiteral("ZHH");
        QTest::newRow("蛤蚧") << QStringLiteral("蛤蚧") << QStringLiteral("GJ");
        // 蛤 reads ge and 术 zhu in the herbs and formulas that hold them; elsewhere
        // (蛤蟆, 手术) they keep their common readings.
        QTest::newRow("黛蛤散") << QStringLiteral("黛蛤散") << QStringLiteral("DGS");
        QTest::newRow("海蛤壳") << QStringLiteral("海蛤壳") << QStringLiteral("HGK");
        QTest::newRow("蛤粉") << QStringLiteral("蛤粉") << QStringLiteral("GF");
        QTest::newRow("蛤蚧定喘丸") << QStringLiteral("蛤蚧定喘丸") << QStringLiteral("GJDCW");
        QTest::newRow("蛤蜊") << QStringLiteral("蛤蜊") << QStringLiteral("GL");
        QTest::newRow("蛤蟆油") << QStringLiteral("蛤蟆油") << QStringLiteral("HMY");
        QTest::newRow("枳术丸") << QStringLiteral("枳术丸") << QStringLiteral("ZZW");
        QTest::newRow("香砂枳术丸") << QStringLiteral("香砂枳术丸") << QStringLiteral("XSZZW");
        QTest::newRow("苓桂术甘汤") << QStringLiteral("苓桂术甘汤") << QStringLiteral("LGZGT");
        QTest::newRow("参苓白术散") << QStringLiteral("参苓白术散") << QStringLiteral("SLBZS");
        QTest::newRow("莪术油") << QStringLiteral("莪术油") << QStringLiteral("EZY");
        QTest::newRow("手术") << QStringLiteral("手术") << QStringLiteral("SS");
        QTest::newRow("术后") << QStringLiteral("术后") << QStringLiteral("SH");
        QTest::newRow("阿奇霉素片: equally frequent readings leave it to the characters")
            << QStringLiteral("阿奇霉素片") << QStringLiteral("AQMSP");
        QTest::newRow("参 alone: its drug reading") << QStringLiteral("参") << QStringLiteral("S");
        QTest::newRow("重 alone: its drug reading") << QStringLiteral("重") << QStringLiteral("C");
        // Digits are kept and signs dropped: 0.9% gives 09, and the six characters after it give
        // LHNZSY. In the next row a small letter becomes a capital, Vc giving VC.
        QTest::newRow("letters, digits, signs") << QStringLiteral("0.9%氯化钠注射液") << QStringLiteral("09LHNZSY");
        QTest::newRow("latin and Han") << QStringLiteral("Vc银翘片") << QStringLiteral("VCYQP");
        // An empty name has to overwrite the question mark the test starts with and give an empty
        // code, not leave the output as it was.
        QTest::newRow("empty") << QString() << QString();
    }
    void pinyinFollowsTheWord()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QString py = QStringLiteral("?"), wb = QStringLiteral("?");
        GetPyWbCode(name, py, wb);
        QCOMPARE(py, initials);
    }

    // Stored initials are drawn again when the phrase table changes.
    void storedInitialsFollowThePhraseTable()
    {
        // The insert gives no initials; the database fills in PYSM00 itself. 重 then takes its drug
        // reading, so the stored code is CP.
        db->admin(QStringLiteral("INSERT INTO BM_YPJX00 (LBBH00, JXBH00, JXMC00) VALUES ('1', '98', '重片')"));
        const QString read = QStringLiteral("SELECT PYSM00 FROM BM_YPJX00 WHERE LBBH00 = '1' AND JXBH00 = '98'");
        QCOMPARE(db->adminValue(read).toString(), QStringLiteral("CP"));
        // Adding a phrase must reach rows that are already stored: the same row now reads ZP
        // without having been touched. Deleting the phrase below has to bring back CP, so the
        // stored code follows the table both ways.
        db->admin(QStringLiteral("INSERT INTO XT_HZPYCZ (CZ0000, PY0000) VALUES ('重片', 'ZP')"));
        QCOMPARE(db->adminValue(read).toString(), QStringLiteral("ZP"));
        db->admin(QStringLiteral("DELETE FROM XT_HZPYCZ WHERE CZ0000 = '重片'"));
        QCOMPARE(db->adminValue(read).toString(), QStringLiteral("CP"));
    }

    void serverClock()
    {
        const QString d = ServerDate();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$")).match(d).hasMatch(), qPrintable(d));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")).match(ServerTime()).hasMatch());
        // A format of blanks counts as no format and gives ten characters, the length of a date
        // such as 2027.02.28.
        QCOMPARE(GetServerDateTimeText(QStringLiteral("   ")).size(), 10);
    }

    void numbersAreUniqueAcrossWorkstations()
    {
        // Workstation A draws inside its saving transaction and holds the counter.
        const QString a = frmDB->SF_YK_GETLSH(QStringLiteral("YKRKDH"));
        // Twelve digits are more than a 32-bit integer can hold, which is why the numbers are
        // compared as 64-bit values at the end.
        QCOMPARE(a.size(), 12);
        // Atomic because this thread reads it while the other may be writing it. b needs no such
        // care, being read only after join.
        std::atomic<bool> done{false};
        QString b;
        // Fetched before the thread starts, so that the thread does not have to reach for db while
        // the test is using it.
        const QString server = db->serverName();
        // The second workstation is a thread with a connection of its own, since Qt allows a
        // connection to be used only in the thread that opened it. The inner block ends the life
        // of the connection object, the session and the query before removeDatabase, which needs
        // them gone.
        std::thread other([&] {
            {
                QSqlDatabase c =
                    OpenConnection(QStringLiteral("ws_b"), server, TestDb::mainRole(), TestDb::mainPassword());
                SqlSession s(QStringLiteral("ws_b"));
                QSqlQuery q = s.exec(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')"));
                q.next();
                b = q.value(0).toString();
                s.exec(QStringLiteral("Commit"));
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("ws_b"));
            done = true;
        });
        // Gives the other thread time to connect and reach the counter. If it had obtained its
        // number without waiting, done would be set by now.
        QTest::qWait(400);
        QVERIFY2(!done, "the second workstation must wait for the first one's transaction");
        // Releases the counter, whereupon the other thread's call returns. This has to come before
        // join, or the two would wait for each other for ever.
        ExecSql(QStringLiteral("Commit"));
        other.join();
        // The second number follows the first directly: it was worked out after the first commit,
        // so there is neither a duplicate nor a gap.
        QCOMPARE(b.toLongLong(), a.toLongLong() + 1);
    }

    void rolledBackNumberIsReused()
    {
        const QString a = frmDB->SF_YK_GETLSH(QStringLiteral("YKYPQLDH"));
        // The number was drawn within the transaction, so undoing that gives it back, and the next
        // draw returns the same one. The numbering thus has no gaps, which a database sequence
        // would not ensure.
        ExecSql(QStringLiteral("RollBack"));
        QCOMPARE(frmDB->SF_YK_GETLSH(QStringLiteral("YKYPQLDH")), a);
        ExecSql(QStringLiteral("Commit"));
        // A user may type just the end of a number: the last six digits lose their leading zeros,
        // so 000012 would be typed as 12, and SF_YK_GETDJH has to complete it to the full number
        // drawn above.
        const QString typed = frmDB->SF_YK_GETDJH(QStringLiteral("YKYPQLDH"),
                                                  a.right(6).remove(QRegularExpression(QStringLiteral("^0+"))));
        QCOMPARE(typed, a);
    }

    void parameterCache()
    {
        DeptHospitalId = QStringLiteral("770001");
        // One row for each rule of the lookup: two rows of one name with the blank one first, a
        // lower-case name for hospital 0 and system 999, another hospital, a list of systems
        // without 3, and a list that contains it.
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES"
                                 " ('YK_SFQYCGJHQR', '', '770001', '3'),"
                                 " ('YK_SFQYCGJHQR', 'Y', '770001', '3'),"
                                 " ('yk_lower', 'v', '0', '999'),"
                                 " ('YK_OTHERHOSP', 'x', '770002', '3'),"
                                 " ('YK_OTHERSYS', 'x', '770001', '1,2'),"
                                 " ('YK_LISTED', ' z ', '770001', '1,3,5')"));
        Tparameter p(QStringLiteral("3"));
        // The name asked for is trimmed and its case ignored. Of its two rows the blank one counts
        // here, so the caller's default N comes back and not the Y stored after it.
        QCOMPARE(p.GetCS(QStringLiteral("  yk_sfqycgjhqr "), QStringLiteral("N")), QStringLiteral("N"));
        // Hospital 0 and system 999 apply to everyone, and the stored lower-case name is found as
        // well. The next two rows belong to another hospital or other systems, so they yield the
        // default d.
        QCOMPARE(p.GetCS(QStringLiteral("YK_LOWER"), QStringLiteral("d")), QStringLiteral("v"));
        QCOMPARE(p.GetCS(QStringLiteral("YK_OTHERHOSP"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(p.GetCS(QStringLiteral("YK_OTHERSYS"), QStringLiteral("d")), QStringLiteral("d"));
        // System 3 is found within the list 1,3,5, and the stored value loses the blanks around
        // it.
        QCOMPARE(p.GetCS(QStringLiteral("YK_LISTED"), QStringLiteral("d")), QStringLiteral("z"));
    }

    void loadSystemParams()
    {
        // The parameters are global and keep what an earlier test loaded, so the built-in defaults
        // must be restored first.
        ResetSystemParamsForTest();
        DeptHospitalId = QStringLiteral("770001");
        // Selects whose options are read: the rows of XT_YHCS00 below carry the same number, 501.
        SessionEmployeeId = 501;
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES"
                                 " ('YK_YYGXH', ' 13 ', '770002', '1'),"
                                 " ('YK_CGJHDDYPLSX', ' 1 ', '0', '999'),"
                                 " ('YK_RCKTJDDYHS', '25', '0', '999'),"
                                 " ('yk_sfxspfj', 'Y', '0', '999'),"
                                 " ('YK_RKDSRSFXSSWSBZD', 'Y;N', '770001', '3')"));
        db->admin(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES"
                                 " (501, 'YK_FZSRM_PPFX', '前后模糊匹配'), (501, 'YK_FZSRM_CXFS', '五笔首码'),"
                                 " (501, 'YK_DJYS', 'N'), (501, 'YK_FZSRM_FHJLS', '15'), (501, 'YK_SFDYRKD', 'Y')"));
        Tparameter cache(QStringLiteral("3"));
        ParamCache = &cache;
        LoadSystemParams();
        // The cache is a local object, so the global pointer has to be cleared before it goes.
        // Doing so ahead of the checks matters, because a failing QCOMPARE leaves the function at
        // once.
        ParamCache = nullptr;
        QCOMPARE(ParamYK_YYGXH, QStringLiteral("13"));        // other hospital and system: still copied
        QCOMPARE(ParamYK_CGJHDDYPLSX, QStringLiteral(" 1 ")); // an untrimmed key
        QCOMPARE(ParamYK_RCKTJDDYHS, 25);
        QCOMPARE(ParamYK_SFXSPFJ, QStringLiteral("N")); // lower-case names are not keys
        // The one stored value Y;N fills two variables, the part before the semicolon and the part
        // after it.
        QCOMPARE(ParamYK_RKDSRSFXSSWSBZD, QStringLiteral("Y"));
        QCOMPARE(ParamYK_RKDSRSFXSSWSBZD2, QStringLiteral("N"));
        // The user's options are stored as words or as Y and N, and the load turns them into the
        // program's own values: a matching mode, an input field, a flag and a number of rows.
        QCOMPARE(UserMatchMode, pvQHPP);
        QCOMPARE(UserInputField, svWBM);
        QCOMPARE(UserRowColors, false);
        QCOMPARE(UserHintRows, 15);
        QCOMPARE(UserYK_SFDYRKD, QStringLiteral("Y"));
    }

    // The session's copy of a parameter and the database's own read of it (YK_PARAM) take
    // the same row of several of one name, whatever order they were stored in, and read
    // a blank value alike; only without any row does the built-in default ("Y") count.
    void clientAndDatabaseReadAParameterAlike_data()
    {
        QTest::addColumn<QStringList>("rows"); // value, hospital, systems
        QTest::addColumn<QString>("expected");
        QTest::newRow("no row") << QStringList() << "Y";
        QTest::newRow("blank") << QStringList{QStringLiteral("  |0|999")} << "";
        // A blank value gives way to a filled one of the same name, even one for another hospital
        // and system. The next row stores the two the other way round and must give the same
        // result.
        QTest::newRow("blank, then a value")
            << QStringList{QStringLiteral("|770001|3"), QStringLiteral("N|770002|1")} << "N";
        QTest::newRow("a value, then blank")
            << QStringList{QStringLiteral("N|770002|1"), QStringLiteral(" |770001|3")} << "N";
        // Y must win whichever of the two was stored first, so neither reader may depend on the
        // order in which the rows come back. The blanks around the value are removed.
        QTest::newRow("two values") << QStringList{QStringLiteral("N|0|999"), QStringLiteral(" Y |770001|3")} << "Y";
        QTest::newRow("two values stored the other way")
            << QStringList{QStringLiteral(" Y |770001|3"), QStringLiteral("N|0|999")} << "Y";
    }
    void clientAndDatabaseReadAParameterAlike()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        for (const QString &row : rows) {
            // split keeps empty parts, so |770001|3 still gives three fields with an empty value
            // in front, and the positions used below hold.
            const QStringList f = row.split(QLatin1Char('|'));
            db->admin(
                QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES ('YK_ZRJRCJ', ?, ?, ?)"),
                {f.at(0), f.at(1), f.at(2)});
        }
        // Without the reset a row with nothing stored could show the value the row before it had
        // loaded, and not the default Y.
        ResetSystemParamsForTest();
        LoadSystemParams();
        QCOMPARE(ParamYK_ZRJRCJ, expected);
        QCOMPARE(db->adminValue(QStringLiteral("SELECT YK_PARAM('YK_ZRJRCJ')")).toString(), expected);
    }

    void nonNumericIntegerParameterStopsTheLoad()
    {
        ResetSystemParamsForTest();
        SessionEmployeeId = 502;
        db->admin(QStringLiteral(
            "INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES ('YK_DJQSGD', '12a', '0', '999')"));
        db->admin(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0) VALUES (502, 'YK_DJYS', 'N')"));
        // Any standard exception will do, since the failure comes from turning 12a into a number
        // and need not be a database error.
        QVERIFY_THROWS_EXCEPTION(std::exception, LoadSystemParams());
        // The default of 100 is still in place: the text is not read as far as its first letter,
        // which would have given 12.
        QCOMPARE(ParamYK_DJQSGD, 100);
        QCOMPARE(UserRowColors, true); // the user's options were not reached
    }

    void errorDialogStoresTheReport()
    {
        ScriptedPrompter p;
        // These globals are what the report records about its sender. The joined text checked
        // below holds them as name, computer, system and employee number.
        SessionEmployeeId = 7;
        SessionEmployeeName = QStringLiteral("张三");
        ComputerName = QStringLiteral("ws1");
        SystemCode = QStringLiteral("3");
        TfrmMessage dlg(QStringLiteral("错误"), QStringLiteral("s"), QStringLiteral("msg\r\ndetail"), false);
        dlg.btnDetailsClick();
        // Opening the details shows the heading for the user's own suggestion, and the button's
        // caption now offers to fold them up again.
        QCOMPARE(dlg.mnoUser->toPlainText(), QStringLiteral("建议："));
        QCOMPARE(dlg.btnDetails->text(), QStringLiteral("<<<详细情况"));
        // Each click stores a report of its own, so two clicks make two rows; the dialog does not
        // look for one it has already sent.
        dlg.Button1Click();
        dlg.Button1Click();
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_ERROR0")).toInt(), 2);
        // The stored text is the suggestion heading, a line break and the message, in which the
        // message's own carriage return and line feed have become a single line feed.
        QCOMPARE(db->adminValue(QStringLiteral("select E_MSG0 from XT_ERROR0 limit 1")).toString(),
                 QStringLiteral("建议：\n\rmsg\ndetail"));
        QCOMPARE(db
                     ->adminValue(QStringLiteral(
                         "select E_NAME || '/' || E_JSJ0 || '/' || E_XTDM || '/' || E_YGBH from XT_ERROR0 limit 1"))
                     .toString(),
                 QStringLiteral("张三/ws1/3/7"));
        // Storing the report is silent: no message box may have been asked for along the way.
        QVERIFY(p.records.isEmpty());
    }

    // Without a printer the report's print says so in the system's words and prints nothing.
    void errorDialogPrintWithoutPrinter()
    {
        ScriptedPrompter p;
        // The factory returns an empty pointer, which is how the printing code learns that there
        // is no device. The test thereby behaves the same on a machine that has printers.
        SetPrintDeviceFactory([](const QString &, const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        TfrmMessage dlg(QStringLiteral("错误"), QStringLiteral("s"), QStringLiteral("msg\r\ndetail"), false);
        dlg.btnPrintClick();
        // The factory is global, so it is reset before the checks: a failing one returns at once
        // and would leave later tests without a printer.
        SetPrintDeviceFactory(nullptr);
        // Exactly one message is expected. The size is checked first because first() must not be
        // called on an empty list.
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records.first().caption, QStringLiteral("打印设置"));
        QCOMPARE(p.records.first().text, QStringLiteral("获取打印设备时出错!"));
    }
};

// Supplies main and runs the slots in the order they are declared. The generated file included
// after it is needed because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
