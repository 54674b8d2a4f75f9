// Reading a price import workbook: a good sheet gives its drugs and prices; wrong
// columns refuse the whole sheet; a price that is no valid price and an unknown drug
// are kept as rows with what the user is told about them.
#include "foundation/db.h"
#include "platform/workbook.h"
#include "pricechange/pricechangesheet.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

namespace {

// Builds small xlsx workbooks in a temporary directory and reads them back the way an import does.
// Each test writes its rows with writeSheet, passes the file through ReadFirstSheet to
// ReadPriceImport together with a session on HIS_DB, and compares the fault text and the returned
// rows. The database is created and connected once before the first test and shared by them all.
// The refusal tests are data driven: a _data method supplies the sheet or row and the exact text
// expected.
const QVariantList Headings{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("规格"),
                            QStringLiteral("单位"), QStringLiteral("新单价")};

// A cell is a text (QString) or a number (double); an empty text leaves it empty.
bool writeSheet(const QString &path, const QList<QVariantList> &rows)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // List positions become sheet positions, so rows.at(0) is sheet row 1. An empty inner list
    // writes no cell but still takes up its row.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            // The type held in the variant decides the kind of cell: a price given as " 3.25 " is
            // stored as text, 10.5 as a number.
            if (v.typeId() == QMetaType::QString) {
                if (!v.toString().isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            }
        }
    // The library assembles and writes the file only on closing, so this result covers the whole
    // write; it also frees the workbook.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The name is built from the code, XY0001 giving 药品XY0001, which is why the expected notices
// repeat the code after the dashes.
QVariantList drugRow(const QString &code, const QVariant &price)
{
    return {code, QStringLiteral("药品") + code, QStringLiteral("10mg"), QStringLiteral("盒"), price};
}

} // namespace

class TestPriceImport : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // The directory and the workbooks in it are removed when the test object is destroyed.
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        db = new TestDb(true);
        // Has to come before the tests, which open their sessions on HIS_DB by name.
        db->connectMain();
    }
    void cleanupTestCase() { delete db; }

    void goodSheet()
    {
        const QString path = dir.filePath(QStringLiteral("good.xlsx"));
        // Sheet rows: headings, XY0001, a blank row, then XY0002 with its price as text padded
        // with blanks.
        QVERIFY(writeSheet(path, {Headings,
                                  drugRow(QStringLiteral("XY0001"), 10.5),
                                  {},
                                  drugRow(QStringLiteral("XY0002"), QStringLiteral(" 3.25 "))}));
        SqlSession main(QStringLiteral("HIS_DB"));
        const PriceImportResult r = ReadPriceImport(ReadFirstSheet(path), main);
        QCOMPARE(r.fault, QString());
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows.at(0).YPNM00, 1);
        // A missing price turns into -1 here and fails the comparison, instead of an empty
        // optional being read.
        QCOMPARE(r.rows.at(0).price.value_or(-1), 10.5);
        QCOMPARE(r.rows.at(0).notice, QString());
        QCOMPARE(r.rows.at(1).YPNM00, 2);
        // The blank row 3 yields no result row but still counts, so the second drug reports sheet
        // row 4.
        QCOMPARE(r.rows.at(1).sheetRow, 4);
        QCOMPARE(r.rows.at(1).price.value_or(-1), 3.25);
    }

    void badSheetRefused_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("fault");
        QVariantList swapped = Headings;
        // Swaps 单位 and 新单价. Columns 4 and 5 are then both wrong, and the fault names just the
        // first, counted from 1.
        swapped.swapItemsAt(3, 4);
        QTest::newRow("columns in another order")
            << QList<QVariantList>{swapped, drugRow(QStringLiteral("XY0001"), 1.0)}
            << "第1行第4列应为\"单位\",导入取消!请确认excel文件依次为  编码、名称、规格、单位、新单价 的五列信息!";
        // The four headings present are right, so the absent fifth is the one reported.
        QTest::newRow("four columns") << QList<QVariantList>{Headings.mid(0, 4)}
                                      << "第1行第5列应为\"新单价\",导入取消!请确认excel文件依次为  编码、名称、规格、"
                                         "单位、新单价 的五列信息!";
    }
    void badSheetRefused()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, fault);
        // The data tag names the file, which gives each case its own workbook.
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(writeSheet(path, rows));
        SqlSession main(QStringLiteral("HIS_DB"));
        const PriceImportResult r = ReadPriceImport(ReadFirstSheet(path), main);
        QCOMPARE(r.fault, fault);
        // In the swapped case the sheet also holds a drug row, and even that must not come
        // through.
        QVERIFY(r.rows.isEmpty());
    }

    void rowsThatCannotBeUsedAreSaid_data()
    {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<int>("drug");
        QTest::addColumn<QString>("notice");
        const QString keeps =
            QStringLiteral(" 为非有效数字，默认为原价！\n\n请确认excel文件依次为  编码、名称、规格、单位、"
                           "新单价 的五列信息!");
        QTest::newRow("text in the price")
            << drugRow(QStringLiteral("XY0002"), QStringLiteral("十元")) << 2
            << QStringLiteral("excel中编码名称为: XY0002--药品XY0002 的药品新购进价 十元") + keeps;
        // Nothing stands between the two blanks where the price would be echoed.
        QTest::newRow("empty price") << drugRow(QStringLiteral("XY0001"), QString()) << 1
                                     << QStringLiteral("excel中编码名称为: XY0001--药品XY0001 的药品新购进价 ") + keeps;
        QTest::newRow("negative price") << drugRow(QStringLiteral("XY0001"), -0.01) << 1
                                        << QStringLiteral(
                                               "excel中编码名称为: XY0001--药品XY0001 的药品新购进价 -0.01") +
                                               keeps;
        // The price is echoed in plain digits, without an exponent.
        QTest::newRow("a price too large for the books")
            << drugRow(QStringLiteral("XY0001"), 12345678901.5) << 1
            << QStringLiteral("excel中编码名称为: XY0001--药品XY0001 的药品新购进价 12345678901.5") + keeps;
        QTest::newRow("unknown drug") << drugRow(QStringLiteral("NOPE"), 1.0) << 0
                                      << QStringLiteral("编码名称为: NOPE--药品NOPE 的药品依据药品编码未能检索到正确的"
                                                        "药品信息,\n\n导入功能过滤该药品！");
        // With no code the notice still has its dashes, followed by the name x.
        QTest::newRow("empty code") << QVariantList{QString(), QStringLiteral("x"), QString(), QString(), 1.0} << 0
                                    << QStringLiteral("编码名称为: --x 的药品依据药品编码未能检索到正确的药品信息,"
                                                      "\n\n导入功能过滤该药品！");
    }
    void rowsThatCannotBeUsedAreSaid()
    {
        QFETCH(QVariantList, row);
        QFETCH(int, drug);
        QFETCH(QString, notice);
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(writeSheet(path, {Headings, row, drugRow(QStringLiteral("XY0001"), 2.5)}));
        SqlSession main(QStringLiteral("HIS_DB"));
        const PriceImportResult r = ReadPriceImport(ReadFirstSheet(path), main);
        QCOMPARE(r.fault, QString());
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows.at(0).YPNM00, drug);
        // A known drug with a bad price must carry no price at all; for an unknown drug (0) the
        // price is left unchecked.
        QVERIFY(!r.rows.at(0).price || drug == 0);
        QCOMPARE(r.rows.at(0).notice, notice);
        // the row after it is read as ever
        QCOMPARE(r.rows.at(1).YPNM00, 1);
        QCOMPARE(r.rows.at(1).price.value_or(-1), 2.5);
    }
};

QTEST_GUILESS_MAIN(TestPriceImport)
#include "tst_priceimport.moc"
