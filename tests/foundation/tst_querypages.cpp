// A query whose rows come in pages: the first page at once, the rest from the event
// loop, every row for whatever needs every row (counts, sums, the filter), one
// snapshot for the whole result, no transaction left open and no cursor left behind.
#include "foundation/db.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

namespace {

int Cursors()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE is_holdable"));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestQueryPages : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    QWidget *form = nullptr;
    YkQuery *q = nullptr;
    YkGrid *grid = nullptr;

    // Lines 1..rows; amounts of thirds rounded to the cent, every fourth one negative.
    void writeLines(int rows)
    {
        db->admin(QStringLiteral("INSERT INTO t_pages SELECT i, round(CASE WHEN i % 4 = 0 THEN -1 ELSE 1 END * i / "
                                 "3.0, 2) FROM generate_series(1, %1) i")
                      .arg(rows));
    }
    QString bareSum() const
    {
        QSqlQuery s = His().exec(QStringLiteral("SELECT COALESCE(sum(amt), 0)::text FROM t_pages"));
        s.next();
        return s.value(0).toString();
    }
    QList<int> shownLines() const
    {
        QList<int> lines;
        for (int r = 0; r < q->LoadedCount(); ++r)
            lines << q->Value(r, QStringLiteral("LINE")).toInt();
        return lines;
    }
    static QList<int> oneTo(int n)
    {
        QList<int> l;
        for (int i = 1; i <= n; ++i)
            l << i;
        return l;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        prompter = new ScriptedPrompter;
        db->admin(QStringLiteral("CREATE TABLE t_pages (line integer PRIMARY KEY, amt numeric(14,2))"));
        db->admin(QStringLiteral("GRANT ALL ON t_pages TO ") + TestDb::mainRole());
        form = new QWidget;
        q = new YkQuery(form);
        q->SQL = {QStringLiteral("SELECT LINE, AMT FROM t_pages WHERE line > ?"), QStringLiteral("ORDER BY LINE")};
        q->Params = {0};
        q->FirstPageRows = 5;
        q->FetchStepRows = 7;
        grid = new YkGrid(form);
        grid->setDataSet(q);
        grid->addColumn(QStringLiteral("LINE"), QStringLiteral("行"));
        grid->addColumn(QStringLiteral("AMT"), QStringLiteral("金额"));
        grid->setFooterRowCount(1);
        grid->column(1).Footers[0].kind = YkGridFooter::Sum;
        grid->column(1).DisplayFormat = QStringLiteral("0.00");
        grid->column(0).Footers[0].kind = YkGridFooter::Count;
        grid->columnsChanged();
    }
    void cleanup()
    {
        delete form;
        delete prompter;
        delete db;
    }

    void firstPageThenTheRest_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("rowByRow");
        const struct {
            const char *how;
            bool streamed;
            bool rowByRow;
        } ways[] = {{"held cursor", false, false}, {"streamed", true, true}, {"streamed whole", true, false}};
        for (const auto &w : ways) {
            QTest::addRow("%s: many steps, the last one short", w.how) << 53 << w.streamed << w.rowByRow;
            QTest::addRow("%s: page and steps exactly full", w.how) << 19 << w.streamed << w.rowByRow;
            QTest::addRow("%s: one short page", w.how) << 3 << w.streamed << w.rowByRow;
            QTest::addRow("%s: nothing", w.how) << 0 << w.streamed << w.rowByRow;
        }
    }
    void firstPageThenTheRest()
    {
        QFETCH(int, rows);
        QFETCH(bool, streamed);
        QFETCH(bool, rowByRow);
        q->StreamRows = streamed;
        q->StreamRowByRow = rowByRow;
        writeLines(rows);
        // twice: the second time the runner prepares the same statement
        for (int round = 0; round < 2; ++round) {
            q->Open();
            QCOMPARE(q->LoadedCount(), qMin(rows, 5));
            QCOMPARE(grid->model()->rowCount(), q->LoadedCount());
            QCOMPARE(q->FetchPending(), rows >= 5);
            QVERIFY(!His().InTransaction());
            // The footers wait for every row.
            QCOMPARE(grid->footerText(0, 1).isEmpty(), q->FetchPending());
            QTRY_VERIFY(!q->FetchPending());
            QCOMPARE(shownLines(), oneTo(rows));
            QCOMPARE(grid->model()->rowCount(), rows);
            QCOMPARE(grid->footerText(0, 0), QString::number(rows));
            QCOMPARE(grid->footerText(0, 1), rows ? bareSum() : QStringLiteral("0.00"));
            QVERIFY(!His().InTransaction());
            QCOMPARE(Cursors(), 0);
        }
        QVERIFY(prompter->texts().isEmpty());
    }

    void whatNeedsEveryRowReadsTheRest()
    {
        writeLines(40);
        q->Open();
        QCOMPARE(q->LoadedCount(), 5);
        QCOMPARE(QString::number(q->Sum(QStringLiteral("AMT")), 'f', 2), bareSum());
        QVERIFY(!q->FetchPending());
        QCOMPARE(q->RecordCount(), 40);
        QCOMPARE(Cursors(), 0);

        q->Open();
        QCOMPARE(q->RecordCount(), 40);
        q->Open();
        QCOMPARE(q->Value(39, QStringLiteral("LINE")).toInt(), 40);
        // the filter looks at every row, not at the first page
        q->Open();
        q->SetRecordFilter([](const YkQuery &, const QVariantList &v) { return v.at(1).toDouble() < 0; });
        q->SetFiltered(true);
        QCOMPARE(q->RecordCount(), 10);
        QCOMPARE(q->Value(9, QStringLiteral("LINE")).toInt(), 40);
    }

    // Rows written by another workstation after the first page do not slip into the rest.
    void theRestComesFromTheSameSnapshot()
    {
        writeLines(30);
        q->Open();
        db->admin(QStringLiteral("DELETE FROM t_pages WHERE line = 20"));
        db->admin(QStringLiteral("INSERT INTO t_pages VALUES (31, 1.00), (0, 2.00)"));
        q->FetchAll();
        QCOMPARE(shownLines(), oneTo(30));
    }

    void closingLetsTheCursorGo()
    {
        writeLines(30);
        q->Open();
        QVERIFY(q->FetchPending());
        QCOMPARE(Cursors(), 1);
        q->Close();
        QCOMPARE(Cursors(), 0);
        QTest::qWait(20);
        QCOMPARE(q->LoadedCount(), 0);
        q->Open();
        delete form;
        form = nullptr;
        QCOMPARE(Cursors(), 0);
        QVERIFY(!His().InTransaction());
    }

    // The settings of a streamed read hold while it runs and end with it.
    void streamedSettingsHoldForTheReadAlone()
    {
        const QString workMem = [] {
            QSqlQuery s = His().exec(QStringLiteral("SELECT current_setting('work_mem')"));
            s.next();
            return s.value(0).toString();
        }();
        QVERIFY(workMem != QLatin1String("48MB"));
        q->SQL = {QStringLiteral("SELECT i AS LINE, current_setting('work_mem') AS MEM,"
                                 " current_setting('max_parallel_workers_per_gather') AS WORKERS"
                                 " FROM generate_series(1, 12) i WHERE i > ?"),
                  QString()};
        q->StreamRows = true;
        q->StreamSettings = {{QStringLiteral("work_mem"), QStringLiteral("48MB")},
                             {QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral("3")}};
        q->Open();
        q->FetchAll();
        QCOMPARE(q->RecordCount(), 12);
        QCOMPARE(q->Value(11, QStringLiteral("MEM")).toString(), QStringLiteral("48MB"));
        QCOMPARE(q->Value(11, QStringLiteral("WORKERS")).toString(), QStringLiteral("3"));
        QSqlQuery after = His().exec(QStringLiteral("SELECT current_setting('work_mem')"));
        QVERIFY(after.next());
        QCOMPARE(after.value(0).toString(), workMem);
        QVERIFY(!His().InTransaction());
    }

    // A statement that fails after its first rows: the rows come, then the failure once,
    // and the connection is free and out of any transaction.
    void streamedFailureAfterTheFirstRows_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("no settings") << false;
        QTest::newRow("with settings") << true;
    }
    void streamedFailureAfterTheFirstRows()
    {
        QFETCH(bool, withSettings);
        q->SQL = {QStringLiteral("SELECT i AS LINE, 1 / (i - 900) AS AMT FROM generate_series(1, 2000) i WHERE i > ?"),
                  QString()};
        q->StreamRows = true;
        if (withSettings)
            q->StreamSettings = {{QStringLiteral("work_mem"), QStringLiteral("8MB")}};
        q->Open();
        QCOMPARE(q->LoadedCount(), 5);
        QVERIFY(q->FetchPending());
        QVERIFY_THROWS_EXCEPTION(DbError, q->FetchAll());
        QVERIFY(!q->FetchPending());
        QVERIFY(q->LoadedCount() < 900);
        QVERIFY(!His().InTransaction());
        QSqlQuery s = His().exec(QStringLiteral("SELECT current_setting('work_mem')"));
        QVERIFY(s.next());
        QVERIFY(s.value(0).toString() != QLatin1String("8MB"));
        // a statement that fails at once fails the open, and the query stays closed
        q->SQL = {QStringLiteral("SELECT 1 / (i - 1) AS LINE FROM generate_series(1, 3) i WHERE i > ?"), QString()};
        QVERIFY_THROWS_EXCEPTION(DbError, q->Open());
        QVERIFY(!q->Active());
        QVERIFY(!q->FetchPending());
        QVERIFY(!His().InTransaction());
    }

    // Other work on the connection while the rows still come reads them first; nothing is lost.
    void otherWorkWhileTheRowsCome()
    {
        writeLines(40);
        q->StreamRows = true;
        q->Open();
        QCOMPARE(q->LoadedCount(), 5);
        QSqlQuery s = His().exec(QStringLiteral("SELECT count(*) FROM t_pages"));
        QVERIFY(s.next());
        QCOMPARE(s.value(0).toInt(), 40);
        His().StartTransaction();
        His().exec(QStringLiteral("UPDATE t_pages SET amt = amt + 1 WHERE line = 40"));
        His().Rollback();
        QTRY_VERIFY(!q->FetchPending());
        QCOMPARE(shownLines(), oneTo(40));
        QCOMPARE(grid->footerText(0, 1), bareSum());
    }

    // Closing a streamed query stops the server's work instead of waiting for it.
    void closingStopsAStreamedRead_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("no settings") << false;
        QTest::newRow("with settings") << true;
    }
    void closingStopsAStreamedRead()
    {
        QFETCH(bool, withSettings);
        if (withSettings)
            q->StreamSettings = {{QStringLiteral("work_mem"), QStringLiteral("8MB")}};
        // The server sends rows in blocks of 8 kB: the early rows fill several.
        q->SQL = {QStringLiteral("SELECT i AS LINE, repeat('x', 40) AS NOTE FROM generate_series(1, 2000) i WHERE i > ?"
                                 " UNION ALL SELECT 2001, (SELECT '' FROM pg_sleep(60))"),
                  QString()};
        q->StreamRows = true;
        QElapsedTimer t;
        t.start();
        q->Open();
        QCOMPARE(q->LoadedCount(), 5);
        q->Close();
        QVERIFY(!q->FetchPending());
        QSqlQuery s = His().exec(QStringLiteral("SELECT 1"));
        QVERIFY(s.next());
        QVERIFY2(t.elapsed() < 30000, "the read was waited for, not stopped");
        QVERIFY(!His().InTransaction());
    }

    // A held cursor would live and die with the caller's work: inside a transaction every row comes at once.
    void insideATransactionEveryRowAtOnce()
    {
        writeLines(30);
        His().StartTransaction();
        His().exec(QStringLiteral("UPDATE t_pages SET amt = amt WHERE line = 1"));
        q->Open();
        QCOMPARE(q->LoadedCount(), 30);
        QVERIFY(!q->FetchPending());
        His().Rollback();
        QCOMPARE(Cursors(), 0);
    }
};

QTEST_MAIN(TestQueryPages)
#include "tst_querypages.moc"
