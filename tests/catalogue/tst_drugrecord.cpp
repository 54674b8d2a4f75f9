// The drug row's derived values: proposed codes, retail from a base price and
// markup, markup from a typed retail price, the dialogs' factors and number check.
#include "catalogue/drugdialogdata.h"
#include "catalogue/drugrecord.h"

#include <QTest>

// Checks plain calculations that need no database and no fixture: values go in, and the result is
// compared with one worked out by hand. The cases with many inputs take them from a _data() slot,
// which Qt Test runs before the slot of the same name and repeats that slot for each row. The
// functions belong to one chain, in which dialog text becomes factors, prices and markups, and
// some are therefore checked against each other's results.
class TestDrugRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void proposesCode_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");
        // Without a last code the classes are joined and 001 is added: 0, 01 and 02 give 00102001.
        QTest::newRow("first in classes") << "0"
                                          << "01"
                                          << "02"
                                          << ""
                                          << "00102001";
        // Empty classes add nothing, not even zeros to fill their place, so 0 and 001 give 0001.
        QTest::newRow("all pharmacology and forms") << "0"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "0001";
        QTest::newRow("classes trimmed") << "0 "
                                         << " 01"
                                         << "02 "
                                         << ""
                                         << "00102001";
        // Once there is a last code, the classes no longer matter. The number behind the letter
        // goes up by one and keeps its width, so 0009 becomes 0010.
        QTest::newRow("after the last") << "0"
                                        << "01"
                                        << "02"
                                        << "A0009"
                                        << "A0010";
        // A code that starts with two letters is not counted on; it comes back unchanged.
        QTest::newRow("two letters stay") << "0"
                                          << "01"
                                          << "02"
                                          << "XY0009"
                                          << "XY0009";
        // The carry runs through the digits and the leading zeros are kept: 00102099 becomes
        // 00102100.
        QTest::newRow("numeric last") << "0"
                                      << "01"
                                      << "02"
                                      << "00102099"
                                      << "00102100";
    }
    void proposesCode()
    {
        QFETCH(QString, category);
        QFETCH(QString, pharmacology);
        QFETCH(QString, form);
        QFETCH(QString, last);
        QFETCH(QString, code);
        QCOMPARE(ProposeDrugCode(category, pharmacology, form, last), code);
    }

    void retailFromBase_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("markup");
        QTest::addColumn<bool>("purchaseBase");
        QTest::addColumn<bool>("fourDecimals");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("retail");
        // The first four rows share one product, 1.2345 * 1.15 = 1.419675. Cut to cents it is
        // 1.41, rounded 1.42; cut to four decimals it is 1.4196, rounded 1.4197.
        QTest::newRow("truncated to cents") << 1.2345 << 0.15 << true << false << false << 1.41;
        QTest::newRow("rounded to cents") << 1.2345 << 0.15 << true << false << true << 1.42;
        QTest::newRow("four decimals truncated") << 1.2345 << 0.15 << true << true << false << 1.4196;
        QTest::newRow("four decimals rounded") << 1.2345 << 0.15 << true << true << true << 1.4197;
        // Truncation must not lose a cent to binary arithmetic: 10 * 1.15 may come out a hair
        // under 11.5 and must still not become 11.49.
        QTest::newRow("exact cent stays") << 10.0 << 0.15 << false << false << false << 11.5;
    }
    void retailFromBase()
    {
        QFETCH(double, base);
        QFETCH(double, markup);
        QFETCH(bool, purchaseBase);
        QFETCH(bool, fourDecimals);
        QFETCH(bool, rounding);
        QFETCH(double, retail);
        // QCOMPARE compares doubles with a small relative tolerance, so the last binary digits do
        // not decide.
        QCOMPARE(RetailFromBase(base, markup, purchaseBase, fourDecimals, rounding), retail);
    }

    void markupFromRetail()
    {
        // The markup is the gain over the base, (11.5 - 10) / 10 = 0.15.
        const std::optional<double> m = MarkupFromRetail(11.5, 10);
        QVERIFY(m.has_value());
        QVERIFY(qAbs(*m - 0.15) < 1e-12);
        // With a base of zero or below there is no markup to compute, and the empty optional says
        // so instead of a number that could be mistaken for one.
        QVERIFY(!MarkupFromRetail(11.5, 0).has_value());
        QVERIFY(!MarkupFromRetail(11.5, -1).has_value());
    }

    void dialogFactors()
    {
        const DrugFactors f = FactorsFromDialog(10, 0.5, false);
        QCOMPARE(f.K2ZJJL, 10.0);
        QCOMPARE(f.ZJJL2J, 0.5);
        // The two dialog factors are multiplied, 10 * 0.5 = 5, while the two factors below take
        // 0.5 alone.
        QCOMPARE(f.K2J000, 5.0);
        QCOMPARE(f.Z2J000, 0.5);
        QCOMPARE(f.M2J000, 0.5);
        // The edit dialog shows the package factor back from the stored factors.
        QCOMPARE(PackageFactorOf(f.K2J000, f.Z2J000), 10.0);
        // The way back divides, 5 / 0.5 = 10 above. A zero divisor gives 0 and is not divided by.
        QCOMPARE(PackageFactorOf(5, 0), 0.0);
    }

    void dialogNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("decimal") << "12.5" << true;
        // The check looks at the characters and not at the form of the number, so digits and
        // points pass in whatever order. Code that needs a real number has to convert the text and
        // handle a failure.
        QTest::newRow("two points pass the check") << "1..2" << true;
        QTest::newRow("sign") << "-1" << false;
        QTest::newRow("exponent") << "1e5" << false;
        // Unicode counts this character as a digit, so a test with QChar::isDigit() would let it
        // through. The plain digits 0 to 9 are meant.
        QTest::newRow("full-width digit") << QStringLiteral("１") << false;
    }
    void dialogNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsDialogNumber(text), valid);
    }
};

// Nothing here touches the screen, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestDrugRecord)
#include "tst_drugrecord.moc"
