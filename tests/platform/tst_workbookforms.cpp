// Reading workbooks in the forms other programs write them: shared and inline
// strings, absolute and relative part targets, cached formula results, dates,
// booleans, numbers kept as text, a used range that reaches the last cell, and
// files cut short; and the results older .xls workbooks stored with their formulas.
#include "platform/workbook.h"
#include "xlspackage.h"
#include "xlsxpackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace xlsxpackage;

// Test table columns hold their values as QVariant, so Options has to be a registered metatype
// before addColumn and QFETCH below can carry it. The macro has to stand outside the class and
// outside any namespace.
Q_DECLARE_METATYPE(xlsxpackage::Options)

class TestWorkbookForms : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Wraps the rows in a one-sheet workbook and returns its path, or a null string when nothing
    // could be written. Each call uses the same book.xlsx, so read a file before asking for the
    // next one.
    QString written(const QByteArray &sheetData, const Options &o = {}, const QString &name = "Sheet1")
    {
        const QString file = dir.filePath(QStringLiteral("book.xlsx"));
        if (!Write(file, {{name, sheetData}}, o))
            return QString();
        return file;
    }
    // Reads the file only for its refusal: the reader's message comes back, or a null string when
    // the file reads without complaint. The callers look for a phrase in the result, so a file
    // wrongly accepted fails their check too. Other exception types are not caught here.
    static QString refusal(const QString &file)
    {
        try {
            ReadFirstSheet(file);
        } catch (const WorkbookError &e) {
            return e.message();
        }
        return QString();
    }

private Q_SLOTS:
    void everyFormOfTextAndTargetIsRead_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<Options>("options");
        Options shared;
        shared.sharedStrings = {QStringLiteral("药品编码"), QStringLiteral("阿莫西林胶囊")};
        // With t="s" the stored value is an index into the shared strings, not the text: 0 stands
        // for 药品编码 and 1 for 阿莫西林胶囊. B2 has no type and is therefore a plain number.
        const QByteArray sharedRows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>12.5</v></c></row>";
        const QByteArray inlineRows = "<row r=\"1\">" + InlineCell("A1", QStringLiteral("药品编码")) +
                                      "</row><row r=\"2\">" + InlineCell("A2", QStringLiteral("阿莫西林胶囊")) +
                                      NumberCell("B2", "12.5") + "</row>";
        // Copied from shared so that the string list stays the same and only the form of the
        // target differs between the two rows of the table.
        Options absolute = shared;
        absolute.absoluteTargets = true;
        Options inlineAbsolute;
        inlineAbsolute.absoluteTargets = true;
        Options elsewhere;
        // The reader can find this workbook only by following the package's relationships; a fixed
        // path to the workbook part would miss it.
        elsewhere.workbookPart = QStringLiteral("book/workbook.xml");
        QTest::newRow("shared strings, relative target") << sharedRows << shared;
        QTest::newRow("shared strings, absolute target") << sharedRows << absolute;
        QTest::newRow("inline strings, relative target") << inlineRows << Options();
        QTest::newRow("inline strings, absolute target") << inlineRows << inlineAbsolute;
        QTest::newRow("the workbook part in another folder") << inlineRows << elsewhere;
        // Without r attributes a cell's place comes from its order: the second c of the second row
        // has to land in column 1. The name is split into two runs, 阿莫西林 and 胶囊, which have to be
        // joined without a gap.
        QTest::newRow("cells without their reference")
            << QByteArray(
                   "<row><c t=\"inlineStr\"><is><t>药品编码</t></is></c></row>"
                   "<row><c t=\"inlineStr\"><is><r><t>阿莫西林</t></r><r><t>胶囊</t></r></is></c><c><v>12.5</v></c>"
                   "</row>")
            << Options();
        // The expected values can only come from the cached v elements. A2 refers to C2, which
        // this sheet does not hold, so working the formula out would not give the name.
        QTest::newRow("formula results kept as text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"药品\"&amp;\"编码\"</f><v>药品编码</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>C2</f><v>阿莫西林胶囊</v></c><c "
                          "r=\"B2\"><f>25/2</f><v>12.5</v></c>"
                          "</row>")
            << Options();
    }
    void everyFormOfTextAndTargetIsRead()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(Options, options);
        const QString file = written(sheetData, options);
        QVERIFY(!file.isEmpty());
        const WorkbookSheet s = ReadFirstSheet(file);
        // The row count is checked first because a failed QCOMPARE leaves the function, and at()
        // below must not be reached with an index out of range. value() needs no such guard: past
        // the end it gives a default cell, which then fails its comparison.
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(s.rows.at(0).value(0).kind, WorkbookCell::Text);
        QCOMPARE(s.rows.at(0).value(0).text, QStringLiteral("药品编码"));
        QCOMPARE(s.rows.at(1).value(0).text, QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(s.rows.at(1).value(1).kind, WorkbookCell::Number);
        QCOMPARE(s.rows.at(1).value(1).number, 12.5);
        QCOMPARE(s.name, QStringLiteral("Sheet1"));
    }

    void cellsKeepTheirKinds_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QDate>("date");
        // An invalid date is the expected value wherever a cell is not a date, so the last
        // comparison also catches a number or text that was wrongly given one.
        const QDate none;
        // The zeros at both ends show whether the text was kept as written: a trip through a
        // number would turn 0012.50 into 12.5.
        QTest::newRow("a number kept as text") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t>0012.50</t></is></c>")
                                               << int(WorkbookCell::Text) << "0012.50" << 0.0 << none;
        QTest::newRow("a negative half") << QByteArray("<c r=\"A1\"><v>-0.5</v></c>") << int(WorkbookCell::Number) << ""
                                         << -0.5 << none;
        QTest::newRow("true") << QByteArray("<c r=\"A1\" t=\"b\"><v>1</v></c>") << int(WorkbookCell::Text) << "TRUE"
                              << 0.0 << none;
        QTest::newRow("false") << QByteArray("<c r=\"A1\" t=\"b\"><v>0</v></c>") << int(WorkbookCell::Text) << "FALSE"
                               << 0.0 << none;
        // s="1" selects the second xf of cellXfs, which has format 14. Day number 46538 is then 31
        // May 2027.
        QTest::newRow("a built-in date format") << QByteArray("<c r=\"A1\" s=\"1\"><v>46538</v></c>")
                                                << int(WorkbookCell::Date) << "" << 46538.0 << QDate(2027, 5, 31);
        // The fraction .75 is 18:00 on that day. It stays in the number but must not move the date
        // to the next day.
        QTest::newRow("a workbook's own date format")
            << QByteArray("<c r=\"A1\" s=\"2\"><v>46538.75</v></c>") << int(WorkbookCell::Date) << "" << 46538.75
            << QDate(2027, 5, 31);
        // The format behind s="3" is [Red]#,##0.00. The d inside the colour name must not be taken
        // for a day code, or every amount shown in red would turn into a date.
        QTest::newRow("a day number in a money format")
            << QByteArray("<c r=\"A1\" s=\"3\"><v>46538</v></c>") << int(WorkbookCell::Number) << "" << 46538.0 << none;
        QTest::newRow("an ISO date cell")
            << QByteArray("<c r=\"A1\" t=\"d\"><v>2027-05-31T00:00:00</v></c>") << int(WorkbookCell::Date)
            << "2027-05-31T00:00:00" << 0.0 << QDate(2027, 5, 31);
        QTest::newRow("a cached formula number") << QByteArray("<c r=\"A1\"><f>SUM(B1:B3)</f><v>7.25</v></c>")
                                                 << int(WorkbookCell::Number) << "" << 7.25 << none;
        // With a formula but no v there is nothing to report, so the cell is marked Formula and
        // not passed off as an empty cell or a zero.
        QTest::newRow("a formula without a stored value")
            << QByteArray("<c r=\"A1\"><f>SUM(B1:B3)</f></c>") << int(WorkbookCell::Formula) << "" << 0.0 << none;
        // 1e309 lies above the largest double, about 1.8e308, so it is kept as the text the file
        // holds instead of becoming infinity.
        QTest::newRow("a number beyond range")
            << QByteArray("<c r=\"A1\"><v>1e309</v></c>") << int(WorkbookCell::Text) << "1e309" << 0.0 << none;
        QTest::newRow("an error value") << QByteArray("<c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>")
                                        << int(WorkbookCell::Text) << "#DIV/0!" << 0.0 << none;
    }
    void cellsKeepTheirKinds()
    {
        QFETCH(QByteArray, cell);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QDate, date);
        Options o;
        o.numFmts = "<numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                    "<numFmt numFmtId=\"177\" formatCode=\"[Red]#,##0.00\"/>";
        // A cell's s attribute counts these entries from 0: s="1" gives the built-in date format
        // 14, s="2" the workbook's own format 176 and s="3" the money format 177.
        o.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"176\"/><xf numFmtId=\"177\"/>";
        const WorkbookSheet s = ReadFirstSheet(written("<row r=\"1\">" + cell + "</row>", o));
        QCOMPARE(s.rows.size(), 1);
        const WorkbookCell c = s.rows.at(0).value(0);
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.text, text);
        // The number is compared for Number cells only, so the figures in the rows of other kinds,
        // such as 46538.0 beside a date, are not checked.
        if (kind == WorkbookCell::Number)
            QCOMPARE(c.number, number);
        QCOMPARE(c.date, date);
    }

    // A .xls formula reads as the result the workbook stored with it, as a .xlsx one
    // does; a text result whose STRING record is missing is a formula without its
    // value. The formula stands in B2, between a title and a plain number.
    void xlsFormulaCellsReadTheirStoredResults_data()
    {
        using namespace xlspackage;
        QTest::addColumn<QByteArray>("formula");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QDate>("date");
        const QDate none;
        // Six Chinese characters and then forty x. Where the string is cut decides how its second
        // piece can be stored, which the two rows on long texts below make use of.
        const QString longName = QStringLiteral("阿莫西林胶囊") + QString(40, QLatin1Char('x'));
        // Row and column count from 0, so Formula(1, 1, ...) is cell B2.
        QTest::newRow("a number") << Formula(1, 1, NumberResult(-1207.5)) << int(WorkbookCell::Number) << "" << -1207.5
                                  << none;
        QTest::newRow("a number in the built-in date format")
            << Formula(1, 1, NumberResult(46538), BuiltinDate) << int(WorkbookCell::Date) << "" << 46538.0
            << QDate(2027, 5, 31);
        QTest::newRow("a number in the workbook's date format")
            << Formula(1, 1, NumberResult(46538.75), OwnDate) << int(WorkbookCell::Date) << "" << 46538.75
            << QDate(2027, 5, 31);
        // The formula's own result says only that it is a text; the text itself follows in a
        // record of its own, which the reader has to join to the cell before it.
        QTest::newRow("a text") << Formula(1, 1, SpecialResult(0)) + StringResult(QStringLiteral("阿莫西林胶囊"))
                                << int(WorkbookCell::Text) << "阿莫西林胶囊" << 0.0 << none;
        // Another record stands between the formula and its text, so the reader may not expect the
        // text to come directly after the formula.
        QTest::newRow("a text after its shared formula")
            << Formula(1, 1, SpecialResult(0)) + Record(0x04BC, QByteArray(10, '\0')) +
                   StringResult(QStringLiteral("0.25g*24粒"))
            << int(WorkbookCell::Text) << "0.25g*24粒" << 0.0 << none;
        // Cut after six characters, the second piece is only x and fits one byte per character,
        // although the first piece needs two. The reader has to take the width afresh for the
        // continued piece.
        QTest::newRow("a long text continued in one-byte characters")
            << Formula(1, 1, SpecialResult(0)) + StringResult(longName, 6) << int(WorkbookCell::Text) << longName << 0.0
            << none;
        // Cut after three characters, the second piece still begins with 西林胶囊-like wide
        // characters, so it stays at two bytes per character.
        QTest::newRow("a long text continued in two-byte characters")
            << Formula(1, 1, SpecialResult(0)) + StringResult(longName, 3) << int(WorkbookCell::Text) << longName << 0.0
            << none;
        QTest::newRow("true") << Formula(1, 1, SpecialResult(1, 1)) << int(WorkbookCell::Text) << "TRUE" << 0.0 << none;
        QTest::newRow("false") << Formula(1, 1, SpecialResult(1, 0)) << int(WorkbookCell::Text) << "FALSE" << 0.0
                               << none;
        QTest::newRow("an error") << Formula(1, 1, SpecialResult(2, 0x07)) << int(WorkbookCell::Text) << "#DIV/0!"
                                  << 0.0 << none;
        // Kind 3 is complete in itself: it needs no text record and reads as an empty Text. Kind 0
        // without its record, the next row, is a Formula instead.
        QTest::newRow("an empty text") << Formula(1, 1, SpecialResult(3)) << int(WorkbookCell::Text) << "" << 0.0
                                       << none;
        QTest::newRow("a text result without its text")
            << Formula(1, 1, SpecialResult(0)) << int(WorkbookCell::Formula) << "" << 0.0 << none;
        QTest::newRow("a result of no known kind")
            << Formula(1, 1, SpecialResult(9)) << int(WorkbookCell::Formula) << "" << 0.0 << none;
    }
    void xlsFormulaCellsReadTheirStoredResults()
    {
        QFETCH(QByteArray, formula);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QDate, date);
        xlspackage::Book book;
        const QString file = dir.filePath(QStringLiteral("book.xls"));
        // The plain number in C2 follows the formula and whatever records belong to it. Reading
        // 12.5 there shows that the reader found its place again after them.
        const QByteArray cells = book.Text(0, 0, QStringLiteral("药品编码")) + formula + xlspackage::Number(1, 2, 12.5);
        QVERIFY(book.Write(file, {{QStringLiteral("Sheet1"), 2, 3, cells}}));
        const WorkbookSheet s = ReadFirstSheet(file);
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(s.rows.at(0).value(0).text, QStringLiteral("药品编码"));
        const WorkbookCell c = s.rows.at(1).value(1);
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.text, text);
        if (kind == WorkbookCell::Number)
            QCOMPARE(c.number, number);
        QCOMPARE(c.date, date);
        QCOMPARE(s.rows.at(1).value(2).number, 12.5);
    }

    // Each sheet reads its own formulas: the second sheet's, not the first one's.
    void xlsFormulasAreReadFromTheSheetRead()
    {
        using namespace xlspackage;
        Book book;
        const QString file = dir.filePath(QStringLiteral("sheets.xls"));
        // The formulas differ in place as well as in value: A1 holds 1 in the first sheet and A3
        // holds 布洛芬 in the second. Results taken from the wrong sheet would therefore show.
        QVERIFY(book.Write(file, {{QStringLiteral("说明"), 1, 1, Formula(0, 0, NumberResult(1))},
                                  {QStringLiteral("药品目录"), 3, 1,
                                   Formula(2, 0, SpecialResult(0)) + StringResult(QStringLiteral("布洛芬"))}}));
        const WorkbookSheet first = ReadFirstSheet(file);
        QCOMPARE(first.rows.value(0).value(0).number, 1.0);
        QCOMPARE(first.rows.size(), 1);
        const WorkbookSheet named = ReadSheetNamedOrFirst(file, QStringLiteral("药品目录"));
        // Rows ahead of the first value are kept as empty ones, so that an index into rows is
        // still the sheet's row number less one.
        QCOMPARE(named.rows.size(), 3);
        QCOMPARE(named.rows.at(0).value(0).kind, WorkbookCell::Empty);
        QCOMPARE(named.rows.at(2).value(0).text, QStringLiteral("布洛芬"));
    }

    // When the workbook asks to be recalculated on load, its cached results cannot be relied on.
    // Here the cache says 0 while 5*2 is 10, so A1 has to read as a formula without a value, and
    // the plain number in B1 is kept.
    void aWorkbookToRecalculateHasNoFormulaValues()
    {
        Options o;
        o.recalculateOnLoad = true;
        const WorkbookSheet s = ReadFirstSheet(written("<row r=\"1\"><c r=\"A1\"><f>5*2</f><v>0</v></c>"
                                                       "<c r=\"B1\"><v>10</v></c></row>",
                                                       o));
        QCOMPARE(s.rows.at(0).value(0).kind, WorkbookCell::Formula);
        QCOMPARE(s.rows.at(0).value(1).number, 10.0);
    }

    // One value in the sheet's last cell: the reader keeps what holds a value, and
    // the styled but empty cells on the way cost nothing.
    void aRangeToTheLastCellCostsOnlyItsValues()
    {
        QByteArray rows = "<row r=\"1\">" + InlineCell("A1", QStringLiteral("药品编码")) + "</row>";
        // Both cells carry a style and no value, and spans announces the full width. The row must
        // still come out with no cells at all.
        rows += "<row r=\"2\" spans=\"1:16384\"><c r=\"A2\" s=\"0\"/><c r=\"XFD2\" s=\"0\"/></row>";
        rows += "<row r=\"1048576\">" + NumberCell("XFD1048576", "1") + "</row>";
        const WorkbookSheet s = ReadFirstSheet(written(rows));
        // The row list reaches to the last row that holds a value, 1048576, and that row to column
        // XFD, which is column 16384. Cells before the value are filled in as Empty.
        QCOMPARE(s.rows.size(), 1048576);
        QCOMPARE(s.rows.at(1).size(), 0);
        QCOMPARE(s.rows.last().size(), 16384);
        QCOMPARE(s.rows.last().last().number, 1.0);
        QCOMPARE(s.rows.last().first().kind, WorkbookCell::Empty);
    }

    void theSheetReadIsNamed()
    {
        const QString file = dir.filePath(QStringLiteral("sheets.xlsx"));
        // The first sheet is left without rows on purpose: the reader has to return it as it is,
        // empty, and not move on to the sheet that holds data.
        QVERIFY(Write(file, {{QStringLiteral("说明"), QByteArray()},
                             {QStringLiteral("药品目录"), "<row r=\"1\">" + InlineCell("A1", "x") + "</row>"}}));
        const WorkbookSheet first = ReadFirstSheet(file);
        QCOMPARE(first.name, QStringLiteral("说明"));
        QCOMPARE(first.sheetNames, QStringList({QStringLiteral("说明"), QStringLiteral("药品目录")}));
        QVERIFY(first.rows.isEmpty());
        QCOMPARE(WorkbookSheetNote(first),
                 QStringLiteral("(读取的是工作表\"说明\",工作簿共有2个工作表: 说明、药品目录)"));
        const WorkbookSheet named = ReadSheetNamedOrFirst(file, QStringLiteral("药品目录"));
        QCOMPARE(named.name, QStringLiteral("药品目录"));
        QCOMPARE(named.rows.value(0).value(0).text, QStringLiteral("x"));
    }

    void aDamagedFileGivesItsReason_data()
    {
        // A positive keep divides the file's size and a negative one is added to it. For a file of
        // 6000 bytes, 2 leaves 3000 and -30 leaves 5970.
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut in half") << 2 << "文件不完整(可能被截断或未保存完)";
        // A zip file's closing record takes at least 22 bytes, so losing the last 30 removes it
        // even though nearly all the data is still there.
        QTest::newRow("its last bytes missing") << -30 << "文件不完整(可能被截断或未保存完)";
    }
    void aDamagedFileGivesItsReason()
    {
        QFETCH(int, keep);
        QFETCH(QString, reason);
        const QString file = written("<row r=\"1\">" + InlineCell("A1", QStringLiteral("药品编码")) + "</row>");
        QFile f(file);
        // ReadWrite keeps the content; opening for writing alone would empty the file before it
        // could be shortened. It is closed again before the reader opens it.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(keep > 0 ? f.size() / keep : f.size() + keep));
        f.close();
        const QString message = refusal(file);
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void aBrokenSheetPartIsNamed()
    {
        Options o;
        QMap<QString, QByteArray> parts = Parts({{QStringLiteral("Sheet1"), "<row r=\"1\">"}}, o);
        // The part is cut before the package is put together, so the zip container itself is whole
        // and the fault lies only in the XML. The message then has to name the part instead of
        // calling the file incomplete.
        parts[QStringLiteral("xl/worksheets/sheet1.xml")].chop(30);
        const QString file = dir.filePath(QStringLiteral("cut.xlsx"));
        QVERIFY(WriteParts(file, parts));
        const QString message = refusal(file);
        QVERIFY2(message.contains(QStringLiteral("部件xl/worksheets/sheet1.xml")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("不是完整的XML")), qPrintable(message));
    }
};

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWorkbookForms)
#include "tst_workbookforms.moc"
