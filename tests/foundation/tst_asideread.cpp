// Reads answered on the second connection while the main one works on: the same values as
// the main connection gives, only what others committed, failures in the system's words,
// and a connection opened again once it can be.
#include "foundation/asideread.h"
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "testdb.h"
#include "wireproxy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Each test gets a fresh TestDb with the same three-row table, so a test may insert rows or reopen
// the main connection without affecting the next one. A typical test puts the same SQL through
// ReadAside and through His(), then compares the results.
class TestAsideRead : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // Waits for the answer and returns the DbError that get() rethrows. A read that succeeds gives
    // an error with empty text, which the callers' text checks then reject. Another exception type
    // is not caught here.
    static DbError failureOf(std::future<AsideRows> answer)
    {
        try {
            answer.get();
        } catch (const DbError &e) {
            return e;
        }
        return DbError(QString());
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        db->admin(QStringLiteral("CREATE TABLE t_probe (id int primary key, qty numeric(12,3), txt varchar(10))"));
        // The table is made through admin(), so the main role is granted access before the tests
        // use it.
        db->admin(QStringLiteral("GRANT ALL ON t_probe TO ") + TestDb::mainRole());
        // Row 2 has a NULL text, row 3 a NULL number and an empty text, so mixing up null and
        // empty shows.
        db->admin(QStringLiteral("INSERT INTO t_probe VALUES (1, 4.167, '盒'), (2, -0.5, NULL), (3, NULL, '')"));
    }
    void cleanup()
    {
        // Ends a transaction still open, before the database object goes.
        RollbackQuietly();
        delete db;
        db = nullptr;
    }

    void answersAsTheMainConnection_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        // Row 1 computes 4.167 * 24 = 100.008, row 2 a negative, and row 3's NULL stays NULL.
        QTest::newRow("part boxes, halves, negatives and nothing")
            << "SELECT id, qty, txt, qty * 24 FROM t_probe ORDER BY id" << QVariantList{};
        // The array travels as one text value and is cast in the SQL. Rows 2 and 3 remain: IS
        // DISTINCT FROM keeps row 2's NULL text, which <> would drop.
        QTest::newRow("bound values, an array among them")
            << "SELECT id, qty FROM t_probe WHERE id = ANY (?::integer[]) AND txt IS DISTINCT FROM ? ORDER BY id"
            << QVariantList{QStringLiteral("{1,2,3}"), QStringLiteral("盒")};
        QTest::newRow("no rows") << "SELECT id FROM t_probe WHERE id > ?" << QVariantList{99};
    }
    void answersAsTheMainConnection()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        const AsideRows aside = ReadAside(sql, params).get();
        QSqlQuery main = His().exec(sql, params);
        AsideRows expected;
        while (main.next()) {
            QVariantList row;
            for (int i = 0; i < main.record().count(); ++i)
                row << main.value(i);
            expected << row;
        }
        // The size is checked first because the loops index aside by expected's positions.
        QCOMPARE(aside.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r)
            for (qsizetype c = 0; c < expected.at(r).size(); ++c) {
                // Type and nullness are compared separately, since QVariant equality may convert
                // between number types and a null QString equals an empty one.
                QCOMPARE(aside.at(r).at(c).metaType(), expected.at(r).at(c).metaType());
                QCOMPARE(aside.at(r).at(c).isNull(), expected.at(r).at(c).isNull());
                QCOMPARE(aside.at(r).at(c), expected.at(r).at(c));
            }
    }

    // What the main connection writes in its open transaction is not there for the read
    // beside it until it is committed.
    void seesOnlyWhatOthersCommitted()
    {
        const QString count = QStringLiteral("SELECT count(*) FROM t_probe");
        {
            DbTransaction tx;
            His().exec(QStringLiteral("INSERT INTO t_probe VALUES (4, 2.5, 'x')"));
            // The fourth row is still uncommitted here, so the count stays 3; after the commit it
            // is 4.
            QCOMPARE(ReadAside(count).get().value(0).value(0).toInt(), 3);
            tx.commit();
        }
        QCOMPARE(ReadAside(count).get().value(0).value(0).toInt(), 4);
    }

    void failuresInTheSystemsWords()
    {
        // the server's refusal, worded as the main connection words it
        const QString divide = QStringLiteral("SELECT 1 / (id - 1) FROM t_probe");
        // Starts empty and takes the main connection's error as reference. The row with id 1
        // divides by zero.
        DbError onMain{QString()};
        try {
            His().exec(divide);
        } catch (const DbError &e) {
            onMain = e;
        }
        const DbError aside = failureOf(ReadAside(divide));
        QVERIFY(!aside.message().isEmpty());
        QCOMPARE(aside.message(), onMain.message());
        QCOMPARE(aside.detail(), onMain.detail());

        // a second connection that cannot be opened, then can
        WireProxy proxy;
        // Reopens the main connection through the proxy while it still accepts; the read beside it
        // then goes through the proxy too.
        OpenConnection(TfrmDB::HisName, proxy.serverName(db->name()), TestDb::mainRole(), TestDb::mainPassword());
        proxy.setRefusing(true);
        QCOMPARE(failureOf(ReadAside(QStringLiteral("SELECT 1"))).message(), UnreachableDatabaseText);
        // Nothing is reopened by hand: the next read must connect by itself after the failed one.
        proxy.setRefusing(false);
        QCOMPARE(ReadAside(QStringLiteral("SELECT txt FROM t_probe WHERE id = 1")).get(),
                 AsideRows{QVariantList{QStringLiteral("盒")}});
    }
};

QTEST_MAIN(TestAsideRead)
#include "tst_asideread.moc"
