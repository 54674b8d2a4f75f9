// The client rounds, multiplies and sums money exactly as the database does:
// every case is computed on both sides, the database's ROUND on NUMERIC being
// the reference, and the texts must be the same.
#include "foundation/money.h"
#include "foundation/ykquery.h"
#include "testdb.h"

#include <QTest>
#include <limits>
#include <stdexcept>

// Feeds the same decimal texts to the client's money functions and to the database and compares
// the resulting texts. The client turns each text into a double, while the database casts it to
// NUMERIC and so works on the exact decimal. The expected results are therefore not written down
// here but computed by the queries. The test database is opened once for all tests. No table is
// filled, since the queries work on their parameters or on a list of values, so the tests do not
// depend on one another.
class TestMoney : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // The queries cast their result to text, so trailing zeros survive: an amount of 2.5 at two
    // places comes back as "2.50" and is compared in that form.
    QString databaseText(const QString &sql, const QVariantList &params)
    {
        return db->adminValue(sql, params).toString();
    }

private slots:
    void initTestCase() { db = new TestDb(); }
    void cleanupTestCase() { delete db; }

    void roundsAsTheDatabase_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        // Halves go away from zero: 1.005 gives 1.01 and -1.005 gives -1.01. As a double 1.005
        // lies slightly below the half, so rounding the binary value as it stands would give 1.00.
        QTest::newRow("half up") << "1.005" << 2;
        QTest::newRow("negative half") << "-1.005" << 2;
        QTest::newRow("half of a cent") << "2.345" << 2;
        QTest::newRow("negative half of a cent") << "-2.345" << 2;
        QTest::newRow("eighth") << "0.125" << 2;
        QTest::newRow("negative eighth") << "-0.125" << 2;
        // -0.0049 rounds to zero, and NUMERIC has no negative zero. The client must print "0.00"
        // and not "-0.00".
        QTest::newRow("below half") << "-0.0049" << 2;
        // Zero places still round away from zero: -2.5 gives -3, not the even -2.
        QTest::newRow("half to zero places") << "-2.5" << 0;
        QTest::newRow("large amount") << "123456789012.345" << 2;
        QTest::newRow("large negative amount") << "-123456789012.345" << 2;
        QTest::newRow("large amount below half") << "987654321098.994" << 2;
        QTest::newRow("price four places") << "12.34565" << 4;
        QTest::newRow("negative price four places") << "-12.34565" << 4;
        QTest::newRow("price of a tablet") << "0.00005" << 4;
        // The rounding carries through every digit and lengthens the number: the result is
        // 10000000000.0000.
        QTest::newRow("large price") << "9999999999.99995" << 4;
        QTest::newRow("quantity of a part box") << "4.1665" << 3;
        QTest::newRow("negative quantity") << "-4.1665" << 3;
    }
    void roundsAsTheDatabase()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        // The value is passed as text and cast in the query. Passing the double would hand the
        // database the binary error that the client has to overcome.
        const QString database = databaseText(QStringLiteral("SELECT round(?::numeric, ?)::text"), {value, places});
        QCOMPARE(MoneyText(RoundHalfAway(value.toDouble(), places), places), database);
        // The amount, price and quantity functions fix their places at 2, 4 and 3, so each is
        // checked only in the rows with its own number of places. MoneyText without a second
        // argument writes two places.
        if (places == 2)
            QCOMPARE(MoneyText(RoundAmount(value.toDouble())), database);
        if (places == 4)
            QCOMPARE(MoneyText(RoundUnitPrice(value.toDouble()), 4), database);
        if (places == 3)
            QCOMPARE(MoneyText(RoundQuantity(value.toDouble()), 3), database);
    }

    // A line's amount is the quantity times the price rounded once, also where the
    // binary product lies on the other side of the half.
    void amountsAsTheDatabase_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::newRow("part box of 24") << "4.167"
                                        << "12.3456";
        // 3 times 0.335 is exactly 1.005 and has to give 1.01, though neither the price nor the
        // product is exact in binary.
        QTest::newRow("product on a half") << "3"
                                           << "0.335";
        QTest::newRow("negative half") << "-2.5"
                                       << "1.005";
        // A return has a negative quantity: -0.042 times 86.4 is -3.6288, which rounds to -3.63.
        QTest::newRow("returned part box") << "-0.042"
                                           << "86.4";
        QTest::newRow("half a tablet") << "0.5"
                                       << "0.0125";
        // The exact product is 999999989990.0000001, close to the limit of a double's digits once
        // the cents are counted, and it has to come out as 999999989990.00.
        QTest::newRow("large line") << "99999999.999"
                                    << "9999.9999";
    }
    void amountsAsTheDatabase()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        // The database multiplies the exact decimals and rounds only the product, so quantity and
        // price must not be rounded beforehand on the client either.
        const QString database =
            databaseText(QStringLiteral("SELECT round(?::numeric * ?::numeric, 2)::text"), {quantity, price});
        QCOMPARE(MoneyText(AmountOf(quantity.toDouble(), price.toDouble())), database);
    }

    // Several batches at different prices: the note's total is the sum of the booked line amounts.
    void sumsAsTheDatabase()
    {
        // The line amounts are 35.42, -20.75, 0.07, 0.02 and 0.50, which add up to 15.26. The
        // second batch is a return and lowers the total.
        const QList<QPair<QString, QString>> batches = {
            {QStringLiteral("4.167"), QStringLiteral("8.5")},    {QStringLiteral("-2.5"), QStringLiteral("8.3")},
            {QStringLiteral("0.1"), QStringLiteral("0.7")},      {QStringLiteral("0.2"), QStringLiteral("0.1")},
            {QStringLiteral("33.333"), QStringLiteral("0.015")},
        };
        QList<double> amounts;
        QString values;
        // The same loop collects the client's amounts and writes the batches as SQL rows, with a
        // comma before each but the first, so both sides work on the same list.
        for (const auto &[quantity, price] : batches) {
            amounts << AmountOf(quantity.toDouble(), price.toDouble());
            values += QStringLiteral("%1(%2::numeric, %3::numeric)")
                          .arg(values.isEmpty() ? QString() : QStringLiteral(","), quantity, price);
        }
        // Rounding stands inside the sum: each line is rounded before it is added, as the client's
        // list already holds rounded amounts.
        const QString database = databaseText(
            QStringLiteral("SELECT sum(round(q * p, 2))::text FROM (VALUES %1) AS b(q, p)").arg(values), {});
        QCOMPARE(MoneyText(SumAmounts(amounts)), database);
    }

    // A grid column with a number format shows the amount the database stores, not the
    // binary fraction's printf rounding (1.005 is 1.00499999999999989... as a double).
    void gridFormatsAsTheDatabaseRounds_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        // The zeros after the point in the format equal the places given to the database, so a new
        // row must keep the two in step.
        QTest::newRow("half a cent") << "0.00"
                                     << "1.005" << 2;
        QTest::newRow("negative half a cent") << "0.00"
                                              << "-1.005" << 2;
        // 2.675 is another decimal whose double lies below the half. It has to show as 2.68, where
        // printf would give 2.67.
        QTest::newRow("another half") << "0.00"
                                      << "2.675" << 2;
        QTest::newRow("large amount") << "0.00"
                                      << "-987654321.125" << 2;
        QTest::newRow("price") << "0.0000"
                               << "12.34565" << 4;
    }
    void gridFormatsAsTheDatabaseRounds()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(int, places);
        const QString database = databaseText(QStringLiteral("SELECT round(?::numeric, ?)::text"), {value, places});
        QCOMPARE(FormatFloat(format, value.toDouble()), database);
    }

    // Nothing that is no number turns into an amount.
    void refusesWhatIsNoNumber()
    {
        // Rounding and multiplying throw on NaN or infinity, so such a value cannot go on into a
        // sum.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, RoundAmount(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, AmountOf(std::numeric_limits<double>::infinity(), 1));
        // Writing a NaN as text does not throw but gives an empty string, so a display shows a
        // blank instead of "nan".
        QCOMPARE(MoneyText(std::numeric_limits<double>::quiet_NaN()), QString());
    }
};

QTEST_MAIN(TestMoney)
#include "tst_money.moc"
