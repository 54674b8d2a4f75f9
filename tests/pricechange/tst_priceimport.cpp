// Reading a price import workbook: a good sheet gives its drugs and prices; wrong
// columns, a price that is no number or is negative, and an unknown drug refuse the
// whole sheet, naming the row and the column.
#include "foundation/db.h"
#include "platform/workbook.h"
#include "pricechange/pricechangesheet.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

namespace {

const QVariantList Headings{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("规格"),
                            QStringLiteral("单位"), QStringLiteral("新单价")};

// A cell is a text (QString) or a number (double); an empty text leaves it empty.
bool writeSheet(const QString &path, const QList<QVariantList> &rows)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            if (v.typeId() == QMetaType::QString) {
                if (!v.toString().isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            }
        }
    return workbook_close(wb) == LXW_NO_ERROR;
}

QVariantList drugRow(const QString &code, const QVariant &price)
{
    return {code, QStringLiteral("药品") + code, QStringLiteral("10mg"), QStringLiteral("盒"), price};
}

} // namespace

Q_DECLARE_METATYPE(QList<QVariantList>)

class TestPriceImport : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        db = new TestDb(true);
        db->connectMain();
    }
    void cleanupTestCase() { delete db; }

    void goodSheet()
    {
        const QString path = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(writeSheet(path, {Headings,
                                  drugRow(QStringLiteral("XY0001"), 10.5),
                                  {},
                                  drugRow(QStringLiteral("XY0002"), QStringLiteral(" 3.25 "))}));
        SqlSession main(QStringLiteral("HIS_DB"));
        const PriceImportResult r = ReadPriceImport(ReadFirstSheet(path), main);
        QCOMPARE(r.fault, QString());
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows.at(0).YPNM00, 1);
        QCOMPARE(r.rows.at(0).price, 10.5);
        QCOMPARE(r.rows.at(1).YPNM00, 2);
        QCOMPARE(r.rows.at(1).sheetRow, 4);
        QCOMPARE(r.rows.at(1).price, 3.25);
    }

    void badSheetRefused_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("fault");
        QVariantList swapped = Headings;
        swapped.swapItemsAt(3, 4);
        QTest::newRow("columns in another order")
            << QList<QVariantList>{swapped, drugRow(QStringLiteral("XY0001"), 1.0)}
            << "第1行第4列应为\"单位\",导入取消!请确认excel文件依次为  编码、名称、规格、单位、新单价 的五列信息!";
        QTest::newRow("four columns") << QList<QVariantList>{Headings.mid(0, 4)}
                                      << "第1行第5列应为\"新单价\",导入取消!请确认excel文件依次为  编码、名称、规格、"
                                         "单位、新单价 的五列信息!";
        QTest::newRow("text in the price")
            << QList<QVariantList>{Headings, drugRow(QStringLiteral("XY0001"), 1.0),
                                   drugRow(QStringLiteral("XY0002"), QStringLiteral("十元"))}
            << "第3行第5列(新单价)\"十元\"不是有效数字,导入取消!";
        QTest::newRow("empty price") << QList<QVariantList>{Headings, drugRow(QStringLiteral("XY0001"), QString())}
                                     << "第2行第5列(新单价)\"\"不是有效数字,导入取消!";
        QTest::newRow("a price too large for the books")
            << QList<QVariantList>{Headings, drugRow(QStringLiteral("XY0001"), 12345678901.5)}
            << "第2行第5列(新单价)\"12345678901.5\"超出范围,最多10位整数,导入取消!";
        QTest::newRow("negative price") << QList<QVariantList>{Headings, drugRow(QStringLiteral("XY0001"), -0.01)}
                                        << "第2行第5列(新单价)不能为负数,导入取消!";
        QTest::newRow("unknown drug") << QList<QVariantList>{Headings, drugRow(QStringLiteral("NOPE"), 1.0)}
                                      << "第2行第1列(编码)编码名称为: NOPE--药品NOPE "
                                         "的药品依据药品编码未能检索到正确的药品信息,导入取消!";
        QTest::newRow("empty code") << QList<QVariantList>{Headings, QVariantList{QString(), QStringLiteral("x"),
                                                                                  QString(), QString(), 1.0}}
                                    << "第2行第1列(编码)不能为空,导入取消!";
    }
    void badSheetRefused()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, fault);
        const QString path = dir.filePath(QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(writeSheet(path, rows));
        SqlSession main(QStringLiteral("HIS_DB"));
        const PriceImportResult r = ReadPriceImport(ReadFirstSheet(path), main);
        QCOMPARE(r.fault, fault);
        QVERIFY(r.rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPriceImport)
#include "tst_priceimport.moc"
