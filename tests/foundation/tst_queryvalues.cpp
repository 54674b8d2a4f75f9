// A query keeps the rows it reads in the result they came in and turns a row into values
// when it is first looked at: every value is then what the statement runner gives for it
// (its type, nulls and empty texts as read), whichever way the rows came, and the sums,
// edits and filters over rows not yet looked at are those over the values.
#include "foundation/db.h"
#include "foundation/ykquery.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class TestQueryValues : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // Three rows of one column: a value, NULL, and a second value (an empty text where the
    // type has one), in that order.
    static QString statement(const QString &type, const QString &value, const QString &other)
    {
        return QStringLiteral("SELECT n, CASE n WHEN 1 THEN %2::%1 WHEN 3 THEN %3::%1 END AS v"
                              " FROM generate_series(1, 3) n ORDER BY n")
            .arg(type, value, other);
    }

    // What the statement runner gives for each row's value.
    static QVariantList asRead(const QString &sql)
    {
        QVariantList values;
        QSqlQuery s = His().exec(sql);
        while (s.next())
            values << s.value(1);
        return values;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
    }
    void cleanup() { delete db; }

    void valuesAsRead_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("other");
        QTest::newRow("amount") << "numeric(14,2)"
                                << "'-1038.31'"
                                << "'0.50'";
        QTest::newRow("quantity of a part box") << "numeric(14,3)"
                                                << "'4.167'"
                                                << "'-0.5'";
        QTest::newRow("long numeric") << "numeric"
                                      << "'12345678901234567.125'"
                                      << "'1e-20'";
        QTest::newRow("integer") << "integer"
                                 << "-7"
                                 << "0";
        QTest::newRow("small integer") << "smallint"
                                       << "24"
                                       << "-1";
        QTest::newRow("large integer") << "bigint"
                                       << "'9000000000'"
                                       << "'-9000000000'";
        QTest::newRow("float") << "float8"
                               << "'0.1'"
                               << "'-1.5e300'";
        QTest::newRow("text") << "varchar(20)"
                              << "'阿莫西林 0.25g'"
                              << "''";
        QTest::newRow("code with blanks") << "char(8)"
                                          << "'20240310'"
                                          << "'  '";
        QTest::newRow("flag") << "boolean"
                              << "true"
                              << "false";
        QTest::newRow("date") << "date"
                              << "'2024-02-29'"
                              << "'1999-12-31'";
        QTest::newRow("time") << "time"
                              << "'23:59:58'"
                              << "'00:00:00'";
        QTest::newRow("moment") << "timestamp"
                                << "'2024-03-10 08:00:01.5'"
                                << "'2024-03-10 00:00:00'";
        QTest::newRow("bytes") << "bytea"
                               << "'\\x00ff'"
                               << "''";
    }
    // Read whole, by a held cursor in pages and streamed row by row, each value as the
    // statement runner reads it.
    void valuesAsRead()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, other);
        const QString sql = statement(type, value, other);
        const QVariantList expected = asRead(sql);
        QCOMPARE(expected.size(), 3);
        QVERIFY(expected.at(1).isNull());
        const struct {
            const char *how;
            int firstPage;
            bool streamed;
        } ways[] = {{"whole", 0, false}, {"held cursor", 1, false}, {"streamed", 1, true}};
        for (const auto &way : ways) {
            YkQuery q;
            q.SQL = {sql};
            q.FirstPageRows = way.firstPage;
            q.FetchStepRows = 1;
            q.StreamRows = way.streamed;
            q.Open();
            QCOMPARE(q.RecordCount(), 3);
            // the last row first, so that the rows are not looked at in their order
            for (int row = 2; row >= 0; --row) {
                const QVariant v = q.Value(row, 1);
                const QByteArray where = QByteArray(way.how) + " row " + QByteArray::number(row + 1);
                QVERIFY2(v.metaType() == expected.at(row).metaType(), where.constData());
                QVERIFY2(v.isNull() == expected.at(row).isNull(), where.constData());
                QVERIFY2(v == expected.at(row), where.constData());
                QCOMPARE(q.RowValues(row).value(1), expected.at(row));
                QCOMPARE(q.Value(row, 0).toInt(), row + 1);
            }
        }
    }

    // Sums over rows not yet looked at, over rows looked at and over a mix are the same.
    void sumsOverRowsNotLookedAt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("lookedAt");
        for (const char *type : {"numeric(14,2)", "float8", "integer", "varchar(20)"})
            for (const int lookedAt : {0, 1, 3})
                QTest::addRow("%s, %d looked at", type, lookedAt) << QString::fromLatin1(type) << lookedAt;
    }
    void sumsOverRowsNotLookedAt()
    {
        QFETCH(QString, type);
        QFETCH(int, lookedAt);
        YkQuery q;
        // thirds of a cent rounded, negatives and halves, NULLs and (for a text) an empty one
        q.SQL = {QStringLiteral("SELECT n, CASE WHEN n % 5 = 0 THEN NULL WHEN n % 7 = 0 AND '%1' = 'varchar(20)'"
                                " THEN '' ELSE round(CASE WHEN n % 4 = 0 THEN -1 ELSE 1 END * n / 3.0, 2)::text"
                                " END::%1 AS v FROM generate_series(1, 40) n ORDER BY n")
                     .arg(type)};
        if (type == QLatin1String("integer"))
            q.SQL = {QStringLiteral("SELECT n, CASE WHEN n % 5 = 0 THEN NULL ELSE n * (n % 3 - 1) END AS v"
                                    " FROM generate_series(1, 40) n ORDER BY n")};
        q.Open();
        double expected = 0;
        {
            YkQuery all;
            all.SQL = q.SQL;
            all.Open();
            for (int row = 0; row < all.RecordCount(); ++row)
                all.RowValues(row);
            expected = all.Sum(QStringLiteral("V"));
        }
        for (int row = 0; row < lookedAt; ++row)
            q.Value(row * 13, 1);
        QCOMPARE(q.Sum(QStringLiteral("v")), expected);
        QSqlQuery bare =
            His().exec(QStringLiteral("SELECT COALESCE(sum(NULLIF(v::text, '')::numeric), 0)::float8 FROM (") +
                       q.SQL.join(QLatin1Char(' ')) + QStringLiteral(") t"));
        QVERIFY(bare.next());
        QCOMPARE(expected, bare.value(0).toDouble());
    }

    // A row written, deleted or filtered before it was looked at keeps its values as read.
    void editsOfRowsNotLookedAt()
    {
        YkQuery q;
        q.SQL = {statement(QStringLiteral("numeric(14,2)"), QStringLiteral("'2.50'"), QStringLiteral("'-0.01'"))};
        q.Open();
        q.SetValue(2, 1, 9.99);
        QCOMPARE(q.State(2), YkQuery::Modified);
        QCOMPARE(q.Value(2, 0).toInt(), 3);
        QCOMPARE(q.Value(2, 1).toDouble(), 9.99);
        q.DeleteRow(0);
        QCOMPARE(q.DeletedRows().size(), 1);
        QCOMPARE(q.DeletedRows().first().value(0).toInt(), 1);
        QCOMPARE(q.DeletedRows().first().value(1).toDouble(), 2.5);
        q.SetRecordFilter([](const YkQuery &, const QVariantList &values) { return !values.value(1).isNull(); });
        q.SetFiltered(true);
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.Value(0, 0).toInt(), 3);
        // a calculated field added later sees the values as read
        q.SetFiltered(false);
        q.OnCalcFields = [](YkQuery &query, int row) {
            query.SetCalcValue(row, QStringLiteral("TWICE"), query.Value(row, 1).toDouble() * 2);
        };
        q.AddCalcField(QStringLiteral("TWICE"), FieldKind::Float);
        QCOMPARE(q.RecordCount(), 2);
        QVERIFY(q.Value(0, 1).isNull());
        QCOMPARE(q.Value(1, QStringLiteral("TWICE")).toDouble(), 19.98);
        QCOMPARE(q.RowValues(1).size(), 3);
    }

    // Calculated fields are worked out from single values of rows not yet looked at as a
    // whole; they stay when the row is looked at, follow its edits, and a row deleted keeps
    // its values as read.
    void calculatedFieldsOfRowsNotLookedAt()
    {
        YkQuery q;
        q.SQL = {statement(QStringLiteral("numeric(14,3)"), QStringLiteral("'4.167'"), QStringLiteral("'-0.5'"))};
        q.AddCalcField(QStringLiteral("BOXES"), FieldKind::Float);
        q.OnCalcFields = [](YkQuery &query, int row) {
            const QVariant v = query.Value(row, 1);
            query.SetCalcValue(row, QStringLiteral("BOXES"), v.isNull() ? QVariant() : QVariant(v.toDouble() * 24));
        };
        q.Open();
        QCOMPARE(q.Value(0, QStringLiteral("BOXES")).toDouble(), 100.008);
        QVERIFY(q.Value(1, QStringLiteral("BOXES")).isNull());
        QCOMPARE(q.Value(2, QStringLiteral("BOXES")).toDouble(), -12.0);
        const QVariantList whole = q.RowValues(0);
        QCOMPARE(whole.size(), 3);
        QCOMPARE(whole.value(1).toDouble(), 4.167);
        QCOMPARE(whole.value(2).toDouble(), 100.008);
        q.SetValue(2, 1, 0.5);
        QCOMPARE(q.Value(2, QStringLiteral("BOXES")).toDouble(), 12.0);
        q.DeleteRow(0);
        const QVariantList deleted = q.DeletedRows().first();
        QCOMPARE(deleted.value(1).toDouble(), 4.167);
        QVERIFY(deleted.value(2).isNull());
    }

    // Rows read already (a saved document read back with others in one round trip) replace
    // the rows on show, edited ones among them, in one reset: the views are laid out once,
    // never seeing the query empty in between, and each new row is calculated as a row
    // being loaded (none of them the current one), as Open has it.
    void rowsInHandReplaceTheOldInOneReset()
    {
        YkQuery q;
        q.SQL = {statement(QStringLiteral("numeric(14,3)"), QStringLiteral("'4.167'"), QStringLiteral("'-0.5'"))};
        q.AddCalcField(QStringLiteral("BOXES"), FieldKind::Float);
        QList<int> currentWhileCalculated;
        q.OnCalcFields = [&](YkQuery &query, int row) {
            currentWhileCalculated << query.RecNo();
            const QVariant v = query.Value(row, 1);
            query.SetCalcValue(row, QStringLiteral("BOXES"), v.isNull() ? QVariant() : QVariant(v.toDouble() * 24));
        };
        q.Open();
        q.SetValue(1, 1, 2.5);
        q.SetRecNo(q.AppendRow());
        q.SetValue(3, 1, 7);
        q.DeleteRow(0);
        QSqlQuery answer =
            His().exec(statement(QStringLiteral("numeric(14,3)"), QStringLiteral("'0.125'"), QStringLiteral("'-3'")));
        QSignalSpy resets(&q, &QAbstractItemModel::modelReset);
        QSignalSpy current(&q, &YkQuery::currentChanged);
        currentWhileCalculated.clear();
        q.OpenWith(answer);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.first().first().toInt(), 0);
        QCOMPARE(currentWhileCalculated, QList<int>({-1, -1, -1}));
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.RecNo(), 0);
        QVERIFY(q.DeletedRows().isEmpty());
        for (int row = 0; row < 3; ++row)
            QCOMPARE(q.State(row), YkQuery::Unchanged);
        QCOMPARE(q.Value(0, QStringLiteral("BOXES")).toDouble(), 3.0);
        QVERIFY(q.Value(1, QStringLiteral("BOXES")).isNull());
        QCOMPARE(q.Value(2, QStringLiteral("BOXES")).toDouble(), -72.0);
    }

    // A row written whole holds what the same values written one by one leave: the values
    // (nulls and empty texts as given), the row's state, its calculated field, the values
    // as read that a deleted row keeps, and a change told for every field written; the
    // views are told of the row once.
    void rowWrittenWholeAsValueByValue_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QVariantList>("values");
        // 100 tablets in boxes of 24, a refund of half a box, a price of four decimals
        const QVariantList awkward{QStringLiteral("100"), 100.0 / 24, -0.5, 37.4513};
        const QVariantList nulls{QVariant(), QString(), QVariant(QMetaType::fromType<double>()), 0};
        QTest::newRow("new row, awkward numbers") << 3 << true << awkward;
        QTest::newRow("new row, nulls and an empty text") << 3 << true << nulls;
        QTest::newRow("read row, awkward numbers") << 1 << false << awkward;
        QTest::newRow("read row not looked at, nulls") << 2 << false << nulls;
    }
    void rowWrittenWholeAsValueByValue()
    {
        QFETCH(int, row);
        QFETCH(bool, appended);
        QFETCH(QVariantList, values);
        const QString sql = QStringLiteral("SELECT n::text AS code, n / 3.0 AS qty, -n * 1.25 AS price,"
                                           " n * 0.01 AS amount, n AS box FROM generate_series(1, 3) n ORDER BY n");
        // the quantity in boxes, worked out for every row
        const auto boxes = [](YkQuery &q, int r) {
            const QVariant qty = q.Value(r, QStringLiteral("QTY"));
            q.SetCalcValue(r, QStringLiteral("BOXES"), qty.isNull() ? QVariant() : QVariant(qty.toDouble() / 24));
        };
        YkQuery one, whole;
        for (YkQuery *q : {&one, &whole}) {
            q->SQL = {sql};
            q->AddCalcField(QStringLiteral("BOXES"), FieldKind::Float);
            q->OnCalcFields = boxes;
            q->Open();
            if (appended)
                QCOMPARE(q->AppendRow(), row);
        }
        // every field but the box, in an order other than the statement's
        const QList<int> fields{0, 1, 2, 3};
        QList<std::pair<int, int>> toldOne, toldWhole;
        connect(&one, &YkQuery::fieldChanged, this, [&](int r, int f) { toldOne << std::pair{r, f}; });
        connect(&whole, &YkQuery::fieldChanged, this, [&](int r, int f) { toldWhole << std::pair{r, f}; });
        int rowsTold = 0;
        connect(&whole, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &to) { rowsTold += to.row() - from.row() + 1; });
        for (int i = 0; i < fields.size(); ++i)
            one.SetValue(row, fields.at(i), values.at(i));
        whole.SetRowValues(row, fields, values);
        QCOMPARE(toldWhole, toldOne);
        QCOMPARE(rowsTold, 1);
        QCOMPARE(whole.State(row), appended ? YkQuery::Inserted : YkQuery::Modified);
        QCOMPARE(whole.State(row), one.State(row));
        for (int f = 0; f < whole.FieldCount(); ++f) {
            const QVariant a = whole.Value(row, f), b = one.Value(row, f);
            const QByteArray where = "field " + whole.Field(f).name.toLatin1();
            QVERIFY2(a.isNull() == b.isNull() && a.metaType() == b.metaType() && a == b, where.constData());
        }
        QCOMPARE(whole.RowValues(row), one.RowValues(row));
        // the other rows are as they were
        QCOMPARE(whole.State(0), YkQuery::Unchanged);
        QCOMPARE(whole.Value(0, 1), one.Value(0, 1));
        // a read row deleted keeps its values as read, not the ones written
        whole.DeleteRow(row);
        one.DeleteRow(row);
        QCOMPARE(whole.DeletedRows(), one.DeletedRows());
        QCOMPARE(whole.DeletedRows().size(), appended ? 0 : 1);
        if (!appended)
            QCOMPARE(whole.DeletedRows().first().value(0).toString(), QString::number(row + 1));
    }
};

QTEST_MAIN(TestQueryValues)
#include "tst_queryvalues.moc"
