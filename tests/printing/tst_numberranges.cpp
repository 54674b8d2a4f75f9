// Medication numbers printed as ranges: one row per run of consecutive numbers of one
// drug and batch with the same quantity, in the lines' order.
#include "printing/numberranges.h"

#include <QTest>

namespace {

// "number:quantity[:group]" per line; a number may carry a prefix and suffix as "QS|0001|A".
QList<MedicationNumberEntry> Entries(const QStringList &lines)
{
    QList<MedicationNumberEntry> entries;
    for (const QString &line : lines) {
        // Splitting on the colon comes first, so a group such as "31|B1" keeps its bar. The colon
        // after the number is required because parts.at(1) is read unconditionally.
        const QStringList parts = line.split(QLatin1Char(':'));
        MedicationNumberEntry e;
        const QStringList number = parts.at(0).split(QLatin1Char('|'));
        // Only three parts count as prefix, number and suffix. An absent suffix still needs its
        // bar: "QS|0001|" splits into "QS", "0001" and an empty text.
        if (number.size() == 3) {
            e.prefix = number.at(0);
            e.number = number.at(1);
            e.suffix = number.at(2);
        } else {
            e.number = number.at(0);
        }
        e.printed = e.prefix + e.number + e.suffix;
        // An empty quantity becomes an invalid QVariant rather than 0, which is what lets the "no
        // quantity" row reach its error.
        e.quantity = parts.at(1).isEmpty() ? QVariant() : QVariant(parts.at(1).toDouble());
        // Lines that name no group all share this one, so in those rows only number, affix or
        // quantity can break a run.
        e.group = parts.size() > 2 ? parts.at(2) : QStringLiteral("31|XH250301");
        entries << e;
    }
    return entries;
}

// Flattens each range to text, quantity and index of its first line, so one string list compares
// all three: "3-4x1@1" is the run 3-4, quantity 1, starting at the second line.
QStringList Printed(const QList<MedicationNumberRange> &ranges)
{
    QStringList out;
    for (const MedicationNumberRange &r : ranges)
        out << r.text + QLatin1Char('x') + QString::number(r.quantity.toDouble()) + QLatin1Char('@') +
                   QString::number(r.first);
    return out;
}

} // namespace

class TestNumberRanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOfConsecutiveNumbers_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("ranges");
        QStringList ten;
        for (int n = 1; n <= 10; ++n)
            ten << QStringLiteral("%1:1").arg(n, 3, 10, QLatin1Char('0'));
        QTest::newRow("001 to 010, one each") << ten << QStringList{"001-010x1@0"};
        // 3 follows 2 but carries quantity 2, so it starts its own range at index 2; 5 starts
        // another at index 3.
        QTest::newRow("quantity breaks a run")
            << QStringList{"1:1", "2:1", "3:2", "5:1"} << QStringList{"1-2x1@0", "3x2@2", "5x1@3"};
        QTest::newRow("a gap breaks a run") << QStringList{"7:1", "9:1"} << QStringList{"7x1@0", "9x1@1"};
        QTest::newRow("last number continues") << QStringList{"1:1", "3:1", "4:1"} << QStringList{"1x1@0", "3-4x1@1"};
        QTest::newRow("last number alone") << QStringList{"3:1", "4:1", "6:1"} << QStringList{"3-4x1@0", "6x1@2"};
        QTest::newRow("one line, its own number") << QStringList{"042:3"} << QStringList{"042x3@0"};
        // A single line passes even with an empty number, while two such lines raise the error
        // tested below.
        QTest::newRow("one line without a number") << QStringList{":1"} << QStringList{"x1@0"};
        QTest::newRow("empty document") << QStringList{} << QStringList{};
        QTest::newRow("a number counted twice is no run") << QStringList{"5:1", "5:1"} << QStringList{"5x1@0", "5x1@1"};
        // The values 99 and 100 are consecutive, and each end is printed with its own leading
        // zeros.
        QTest::newRow("width changes within a run") << QStringList{"0099:1", "0100:1"} << QStringList{"0099-0100x1@0"};
        QTest::newRow("halves stay together")
            << QStringList{"1:0.5", "2:0.5", "3:1"} << QStringList{"1-2x0.5@0", "3x1@2"};
        QTest::newRow("prefix and suffix printed")
            << QStringList{"QS|0001|A:1", "QS|0002|A:1"} << QStringList{"QS0001A-QS0002Ax1@0"};
        QTest::newRow("another prefix breaks a run")
            << QStringList{"QS|0001|:1", "QT|0002|:1"} << QStringList{"QS0001x1@0", "QT0002x1@1"};
        // The numbers 1, 2, 3 run on, but the group changes from "31|B1" to "32|B1" after the
        // first, so the second range starts at index 1.
        QTest::newRow("another drug breaks a run")
            << QStringList{"1:1:31|B1", "2:1:32|B1", "3:1:32|B1"} << QStringList{"1x1@0", "2-3x1@1"};
    }
    void runsOfConsecutiveNumbers()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ranges);
        QCOMPARE(Printed(CompressMedicationNumbers(Entries(lines))), ranges);
    }

    void numbersThatAreNoWholeNumbers_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("two lines without numbers") << QStringList{":1", ":1"} << "\"\"不是有效整数!";
        QTest::newRow("letters") << QStringList{"1:1", "2a:1"} << "\"2a\"不是有效整数!";
        QTest::newRow("a sign") << QStringList{"-1:1", "2:1"} << "\"-1\"不是有效整数!";
        // Both numbers are valid here; the message speaks of a number, not a whole number, and
        // quotes the empty quantity.
        QTest::newRow("no quantity") << QStringList{"1:", "2:1"} << "\"\"不是有效数字!";
    }
    void numbersThatAreNoWholeNumbers()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        try {
            CompressMedicationNumbers(Entries(lines));
            // Reached only when no exception was thrown; without it a call that wrongly succeeds
            // would pass the row.
            QFAIL("no error");
        } catch (const NumberRangeError &e) {
            QCOMPARE(e.message(), message);
        }
    }
};

QTEST_MAIN(TestNumberRanges)
#include "tst_numberranges.moc"
