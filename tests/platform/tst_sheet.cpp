// The sheet model and its .xlsx export, read back from the written package.
#include "platform/sheet.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// One part of an .xlsx package (a zip file) as text; empty when it is missing.
QString ReadPart(const QString &path, const char *part)
{
    int err = 0;
    // The path is converted to the file system's own encoding, as libzip takes plain bytes.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, part, 0);
        // st.size is the uncompressed length, so the buffer has to be sized from it before the
        // read fills it.
        data.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(data);
}

} // namespace

// The first tests work on a Sheet in memory: its size, styles and merged ranges. The later ones
// write it with SaveSheetAsXlsx and look for fragments of XML in the package through ReadPart, so
// they check the file itself without a spreadsheet program. Rows and columns count from zero in
// the model, and ranges are given as top, left, bottom, right with both ends included.
class TestSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellsGrowTheSheetAndKeepTheirValues()
    {
        Sheet s;
        s.SetText(2, 3, QStringLiteral("药品"));
        s.SetValue(0, 0, 12.5);
        // The size is one more than the highest index written: row 2 and column 3 make 3 by 4. The
        // later write at 0,0 does not shrink it.
        QCOMPARE(s.RowCount(), 3);
        QCOMPARE(s.ColumnCount(), 4);
        QCOMPARE(s.Text(2, 3), QStringLiteral("药品"));
        QCOMPARE(s.Text(0, 0), QStringLiteral("12.5"));
        // Reading outside the sheet gives an empty text, not an error.
        QCOMPARE(s.Text(9, 9), QString());
        QCOMPARE(s.ColumnWidth(1), Sheet::DefaultColumnWidth);
    }

    void stylePropertiesChangeIndependently()
    {
        Sheet s;
        SheetFont bold;
        bold.bold = true;
        bold.size = 14;
        s.SetFont({0, 0, 1, 1}, bold);
        // This range shares only cell 1,1 with the bold one, so that cell must end up with both
        // properties and the others with one.
        s.SetBorder({1, 1, 2, 2}, true);
        QVERIFY(s.Style(0, 0).font.bold);
        QVERIFY(!s.Style(0, 0).border);
        QVERIFY(s.Style(1, 1).font.bold);
        QVERIFY(s.Style(1, 1).border);
        QVERIFY(!s.Style(2, 2).font.bold);
        QVERIFY(s.Style(2, 2).border);
        // Cells that look alike share one entry: seven cells were formatted, yet only three styles
        // join the default.
        QCOMPARE(s.Styles().size(), 4); // default, bold, bold+border, border
    }

    void overlappingMergesAreRefused()
    {
        Sheet s;
        s.Merge({0, 0, 0, 2});
        // Both ranges contain cell 0,2. The next one merely touches the first, sharing no cell,
        // and is accepted.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, s.Merge({0, 2, 1, 3}));
        s.Merge({1, 0, 1, 1});
        // Any covered cell finds its range, not just the top left one, and the result points into
        // the sheet's own list.
        QCOMPARE(s.MergeAt(0, 1), &s.Merges().at(0));
        QCOMPARE(s.MergeAt(2, 0), nullptr);
    }

    void xlsxHoldsTheSameCells()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xlsx"));
        Sheet s(QStringLiteral("报表"));
        s.SetText(0, 0, QStringLiteral("入库单"));
        s.Merge({0, 0, 0, 2});
        s.SetAlignment({0, 0, 0, 2}, SheetHAlign::Centre, SheetVAlign::Centre);
        s.SetText(1, 0, QStringLiteral("药品名称"));
        s.SetText(1, 1, QStringLiteral("数量"));
        s.SetValue(2, 1, 3.5);
        s.SetValue(2, 2, 42);
        s.SetBorder({1, 0, 2, 2}, true);
        s.SetColumnWidth(0, 20);
        s.SetRowHeight(0, 30);
        s.AddPageBreak(1);
        QFile::remove(path);
        QVERIFY(SaveSheetAsXlsx(s, path));

        const QString book = ReadPart(path, "xl/workbook.xml");
        QVERIFY(book.contains(QStringLiteral("name=\"报表\"")));
        const QString strings = ReadPart(path, "xl/sharedStrings.xml");
        for (const char *t : {"入库单", "药品名称", "数量"})
            QVERIFY2(strings.contains(QString::fromUtf8(t)), t);
        const QString sheet = ReadPart(path, "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>")));
        // Row 2, column 1 counted from zero is B3. The pattern leaves room for further attributes,
        // such as the style, before the value.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3\"[^>]*><v>3.5</v>"))));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C3\"[^>]*><v>42</v>"))));
        // The width written is slightly above the 20 that was set, so only its first digits are
        // compared.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<col min=\"1\" max=\"1\" width=\"20.7"))));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<row r=\"1\"[^>]*ht=\"30\""))));
        // Row 1 counted from zero becomes 2 in the file.
        QVERIFY(sheet.contains(QStringLiteral("<brk id=\"2\"")));
        const QString styles = ReadPart(path, "xl/styles.xml");
        QVERIFY(styles.contains(QStringLiteral("<left style=\"thin\">")));
        QVERIFY(styles.contains(QStringLiteral("horizontal=\"center\"")));
    }

    void cancelledExportLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.xlsx"));
        Sheet s;
        for (int r = 0; r < 1000; ++r)
            s.SetValue(r, 0, r);
        int calls = 0;
        // The callback allows the first report and answers false at the second, when ++calls
        // reaches 2. Cancelling returns false and does not throw, and the unfinished file must be
        // gone afterwards.
        QVERIFY(!SaveSheetAsXlsx(s, path, [&calls](int, int) { return ++calls < 2; }));
        QVERIFY(!QFile::exists(path));
    }

    void unwritableFileThrows()
    {
        Sheet s;
        s.SetText(0, 0, QStringLiteral("x"));
        // A failure to write throws, so callers can tell it from a cancelled export.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSheetAsXlsx(s, QStringLiteral("/nonexistent-folder/x.xlsx")));
    }
};

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
