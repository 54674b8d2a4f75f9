// The medication-number rules the research screens and prints share: the text of a
// number in a typed range, the id of a typed number, the id of a line without a
// number and the printed form of a number.
#include "foundation/db.h"
#include "foundation/medicationnumber.h"
#include "foundation/medicationrange.h"
#include "testdb.h"

#include <QTest>

// Checks how medication numbers are padded, looked up and printed, partly by plain function calls
// and partly against a test database. The database is opened once and filled with a few rows
// before the first test, and the lookups find ids by project, disease kind and number text. Tests
// run in the order they are declared and share those rows. The range test adds more of them, which
// stay for the tests after it, so a new row must not clash with the ids and numbers expected
// elsewhere.
class TestMedicationNumber : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

private slots:
    // The main connection is opened here because the lookups under test use the program's own
    // connection, while the rows go in through the admin one. Row 14 is inserted before row 10, so
    // a lookup that finds 10 goes by the lower id and not by the order of insertion.
    void initTestCase()
    {
        db = new TestDb;
        db->connectMain();
        // Project 1 holds "001" under two disease kinds, and twice under kind 11 (the
        // older row is found); project 2 has its own "001".
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000) VALUES"
                                 " (14, 1, 11, NULL, '001', NULL), (10, 1, 11, 'XH-', ' 001 ', 'A'),"
                                 " (11, 1, 12, NULL, '001', NULL), (12, 2, 21, NULL, '001', NULL),"
                                 " (13, 1, 11, NULL, '002', NULL), (15, 1, 11, NULL, '1', NULL)"));
    }
    void cleanupTestCase() { delete db; }

    void numberTextTakesTheFirstNumbersWidth_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("text");
        QTest::newRow("first of 001") << qint64(1) << "001"
                                      << "001";
        // The first number's three characters set the width, so 57 becomes "057".
        QTest::newRow("middle of 001-120") << qint64(57) << "001"
                                           << "057";
        QTest::newRow("last of 001-120") << qint64(120) << "001"
                                         << "120";
        QTest::newRow("08 to 11: 09") << qint64(9) << "08"
                                      << "09";
        QTest::newRow("08 to 11: 10") << qint64(10) << "08"
                                      << "10";
        QTest::newRow("no padding typed") << qint64(7) << "7"
                                          << "7";
        // The width is a minimum: 102 in a range that starts at "98" keeps its three digits and is
        // not cut to two.
        QTest::newRow("wider than the first keeps its digits") << qint64(102) << "98"
                                                               << "102";
        QTest::newRow("long zero run") << qint64(100000) << "000001"
                                       << "100000";
    }
    void numberTextTakesTheFirstNumbersWidth()
    {
        QFETCH(qint64, n);
        QFETCH(QString, first);
        QFETCH(QString, text);
        QCOMPARE(MedicationNumberText(n, first), text);
    }

    void rangeOf08To11()
    {
        QStringList texts;
        // The range crosses from one digit to two, so 8 and 9 get a zero while 10 and 11 already
        // fill the width.
        for (qint64 n = 8; n <= 11; ++n)
            texts << MedicationNumberText(n, QStringLiteral("08"));
        QCOMPARE(texts, (QStringList{"08", "09", "10", "11"}));
    }

    void idByProjectDiseaseAndTrimmedNumber_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<int>("disease");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("id");
        // The stored text is " 001 " with blanks, and row 14 holds "001" for the same project and
        // kind. Both match once trimmed, and 10 is the lower id.
        QTest::newRow("stored with blanks, first row") << 1 << 11 << "001" << QVariant(10);
        QTest::newRow("typed with blanks") << 1 << 11 << " 001 " << QVariant(10);
        QTest::newRow("other disease kind") << 1 << 12 << "001" << QVariant(11);
        QTest::newRow("other project") << 2 << 21 << "001" << QVariant(12);
        // Kind 11 has a "001" in project 1 and project 2 has one under kind 21, but no row joins
        // project 2 with kind 11, so the result is null.
        QTest::newRow("project and kind must agree") << 2 << 11 << "001" << QVariant();
        QTest::newRow("prefix and suffix play no part") << 1 << 11 << "XH-001A" << QVariant();
        // Numbers are compared as text, not by value: "01" matches neither "001" nor "1".
        QTest::newRow("width matters") << 1 << 11 << "01" << QVariant();
        QTest::newRow("unpadded number") << 1 << 11 << "1" << QVariant(15);
        // The typed text is compared as one value, quotes included, and no row holds it.
        QTest::newRow("quote in the text") << 1 << 11 << "001' OR '1'='1" << QVariant();
    }
    void idByProjectDiseaseAndTrimmedNumber()
    {
        QFETCH(int, project);
        QFETCH(int, disease);
        QFETCH(QString, text);
        QFETCH(QVariant, id);
        const QVariant found = FindMedicationNumberId(project, disease, text);
        // Null is compared first, because a null id turned into a number would read as 0. Ids that
        // exist are compared as numbers, whatever integer type the database driver returns.
        QCOMPARE(found.isNull(), id.isNull());
        if (!id.isNull())
            QCOMPARE(found.toLongLong(), id.toLongLong());
    }

    // A typed range's numbers take the ids a typed number takes, each its own, beside
    // numbers of other widths and texts of the range's width that sort among them.
    void rangeNumbersTakeTheirOwnIds_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("ids"); // of each number of the range, "" for none
        // 001 has the rows 10 and 14 and takes 10, 002 takes 13, 003 takes the added row 17, and
        // 004 has no row and so gives an empty text.
        QTest::newRow("001 to 004") << "001"
                                    << "004" << QStringList{"10", "13", "17", ""};
        QTest::newRow("one number") << "002"
                                    << "002" << QStringList{"13"};
        // The unpadded 1 takes row 15, not the rows of "001", and there is no "2".
        QTest::newRow("unpadded") << "1"
                                  << "2" << QStringList{"15", ""};
        QTest::newRow("two digits") << "00"
                                    << "02" << QStringList{"", "", ""};
    }
    // The test runs once per table row and inserts the same four numbers each time, so the
    // statement passes over rows that are already there.
    void rangeNumbersTakeTheirOwnIds()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, ids);
        // beside "001" to "003" of the fixture: wider numbers and a text that is none
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000) VALUES"
                                 " (16, 1, 11, NULL, '0015', NULL), (17, 1, 11, NULL, '003', NULL),"
                                 " (18, 1, 11, NULL, '00-', NULL), (19, 1, 11, NULL, '0020', NULL)"
                                 " ON CONFLICT DO NOTHING"));
        // The parser reports a range it does not accept through this text. It must be empty before
        // the range is used.
        QString refusal;
        const MedicationRange range = ParseMedicationRange(first, last, refusal);
        QVERIFY(refusal.isEmpty());
        // One call fetches the ids for the whole range, and RangeLineId then picks the id for each
        // line from the result.
        const QHash<QString, QString> found = MedicationRangeIds(1, 11, range, His());
        QStringList got;
        // Both ends belong to the range, so "002" to "002" yields one line. A missing id is a null
        // value whose text is empty, which matches the "" in the table.
        for (qint64 n = range.from; n <= range.to; ++n)
            got << RangeLineId(range, found, range.text(n)).toString();
        QCOMPARE(got, ids);
    }

    void lineWithoutANumberCarriesTheNoneId()
    {
        QCOMPARE(LineMedicationNumberId(1, 11, QString(), His()).toLongLong(), qint64(999999999));
        // Blanks count as no number and give the same id as an empty text.
        QCOMPARE(LineMedicationNumberId(1, 11, QStringLiteral("  "), His()).toLongLong(), MedicationNumberNone);
        QCOMPARE(LineMedicationNumberId(1, 11, QStringLiteral("002"), His()).toLongLong(), qint64(13));
        // A number that was typed but does not exist gives null, not the id for no number, so a
        // mistyped number can be told from a line left blank.
        QVERIFY(LineMedicationNumberId(1, 11, QStringLiteral("999"), His()).isNull());
        // The number and its text form are separate constants and have to be changed together.
        QCOMPARE(MedicationNumberNoneText, QString::number(MedicationNumberNone));
    }

    void printedFormJoinsTrimmedParts_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("printed");
        // Each part is trimmed before joining, so " XH-", "001 " and " A" give "XH-001A" without
        // inner blanks.
        QTest::newRow("all three") << " XH-"
                                   << "001 "
                                   << " A"
                                   << "XH-001A";
        // The missing prefix and suffix are null strings here and empty ones in the rows below.
        // Both must add nothing.
        QTest::newRow("number alone") << QString() << "001" << QString() << "001";
        QTest::newRow("prefix only") << "QS"
                                     << "0001"
                                     << ""
                                     << "QS0001";
        QTest::newRow("no number") << ""
                                   << ""
                                   << ""
                                   << "";
    }
    void printedFormJoinsTrimmedParts()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, number);
        QFETCH(QString, suffix);
        QFETCH(QString, printed);
        QCOMPARE(PrintedMedicationNumber(prefix, number, suffix), printed);
    }

    // The database's view of the numbers prints them the same way.
    void viewPrintsTheSameForm()
    {
        // Row 10 of the fixture has the prefix XH-, the number with blanks around it and the
        // suffix A, so both sides should give "XH-001A".
        QCOMPARE(db->adminValue(QStringLiteral("SELECT YYBH00 FROM VW_KY_YYBH00 WHERE BHID00 = 10")).toString(),
                 PrintedMedicationNumber(QStringLiteral("XH-"), QStringLiteral(" 001 "), QStringLiteral("A")));
    }
};

// The tests reach the database through Qt, whose drivers need the application object that this
// main creates.
QTEST_MAIN(TestMedicationNumber)
#include "tst_medicationnumber.moc"
