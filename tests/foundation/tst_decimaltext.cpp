// Typed texts that become numbers: plain decimals only.
#include "foundation/decimaltext.h"

#include <QTest>

// Qt Test runs each slot once per row of its _data slot, so a new case is one more row. The
// parsers return whether the text was taken and hand the number over by reference; both are
// checked.
class TestDecimalText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("decimal") << "1.234" << true << 1.234;
        QTest::newRow("negative") << "-0.5" << true << -0.5;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("no leading digit") << ".9" << true << 0.9;
        QTest::newRow("trailing point") << "3." << true << 3.0;
        QTest::newRow("blanks around") << "  10 " << true << 10.0;
        QTest::newRow("leading zeros") << "007.50" << true << 7.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "   " << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("minus infinity") << "-infinity" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("capital exponent") << "2.5E-3" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x1A" << false << 0.0;
        QTest::newRow("thousands separator") << "1,000" << false << 0.0;
        QTest::newRow("blank inside") << "1 000" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("two signs") << "--1" << false << 0.0;
        QTest::newRow("sign after digits") << "5-" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("digits and letters") << "12abc" << false << 0.0;
        // These are U+FF11 and U+FF12, which QChar::isDigit counts as digits; a check built on it
        // would let them through.
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        // The form is right, only digits, but the value is near 1e400 while a double ends near
        // 1.8e308, so the range is what refuses it.
        QTest::newRow("too large to be finite") << QString(400, QLatin1Char('9')) << false << 0.0;
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // No row expects -42, so a parser that wrote 0 on refusal would be caught; the 0.0 in
        // refused rows is never compared.
        double v = -42;
        QCOMPARE(ParseDecimal(text, v), ok);
        // A refused text leaves the caller's value alone.
        QCOMPARE(v, ok ? value : -42.0);
    }

    void parseWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("whole") << "30" << true << qint64(30);
        QTest::newRow("negative") << " -4 " << true << qint64(-4);
        // This is 2^63 - 1 and the next row is one more. As doubles both would round to 2^63, so
        // the pair demands whole-number parsing.
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("too large") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("decimal") << "1.5" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("hexadecimal") << "0x10" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void parseWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 v = -42;
        QCOMPARE(ParseWholeNumber(text, v), ok);
        QCOMPARE(v, ok ? value : qint64(-42));
    }

    // The program's own numbers written as text read back through the same parser.
    void decimalTextReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("price") << 8.5 << "8.5";
        // Printing with %g would give 1e-05 here, and ParseDecimal refuses exponents, so the text
        // has to be written out in full.
        QTest::newRow("tiny") << 0.00001 << "0.00001";
        QTest::newRow("negative") << -0.25 << "-0.25";
        QTest::newRow("large") << 1e15 << "1000000000000000";
    }
    void decimalTextReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText(value), text);
        double back = 0;
        QVERIFY(ParseDecimal(DecimalText(value), back));
        // QCOMPARE on doubles allows a relative difference of about 1e-12, so this does not demand
        // identical bits.
        QCOMPARE(back, value);
    }
};

// Nothing here needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
