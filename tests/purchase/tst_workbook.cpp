// Reading suppliers' workbooks and checking their arrival rows: both workbook
// kinds, the file that is no workbook, the empty sheet, and every row that must
// refuse the whole import with its row and column named.
#include "arrivalsheet.h"
#include "platform/workbook.h"
#include "purchase/arrivalimport.h"
#include "sourcetree.h"
#include "xlspackage.h"
#include "xlsxpackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace arrivalsheet;

// Writes small workbooks into a temporary directory, reads them with ReadFirstSheet and passes the
// sheet to CheckArrivalSheet, comparing either the resulting lines or the exact refusal text. Most
// row checks go through check(), which turns a refusal into a string. Other cases build the file
// by hand to reach forms the usual writer does not produce: streamed cells, formulas and the old
// binary format. Cell positions come from the column constants of arrivalsheet, and expected
// messages count sheet rows from 1 with the titles in row 1, so the first data line is row 2.
class TestWorkbook : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    // The checked lines of a workbook written from these rows, or the refusal's text.
    QString check(const QList<QVariantList> &rows, QList<ArrivalImportLine> *lines = nullptr)
    {
        // Each call writes over the same file, so a case may call check() several times, but no
        // result may depend on an earlier file.
        const QString file = path(QStringLiteral("rows.xlsx"));
        if (!Write(file, rows))
            return QStringLiteral("not written");
        // An ArrivalImportError becomes the returned text, and an empty text means the rows were
        // accepted. A WorkbookError is not caught here, so a file that cannot be read fails the
        // case instead of passing for a refusal.
        try {
            const QList<ArrivalImportLine> checked = CheckArrivalSheet(ReadFirstSheet(file));
            if (lines)
                *lines = checked;
            return QString();
        } catch (const ArrivalImportError &e) {
            return e.message();
        }
    }

private Q_SLOTS:
    void xlsxCellsKeepTheirKinds()
    {
        const QString file = path(QStringLiteral("kinds.xlsx"));
        // The last argument leaves out the title row, so the data is in the first row of the
        // sheet.
        QVERIFY(Write(
            file, {{QStringLiteral("阿莫西林"), 12.5, QDate(2027, 5, 31), QVariant::fromValue(DateCell{46538}), 46538}},
            false));
        const WorkbookSheet s = ReadFirstSheet(file);
        QCOMPARE(s.rows.size(), 1);
        const WorkbookRow &r = s.rows.at(0);
        QCOMPARE(r.at(0).kind, WorkbookCell::Text);
        QCOMPARE(r.at(0).text, QStringLiteral("阿莫西林"));
        QCOMPARE(r.at(1).kind, WorkbookCell::Number);
        QCOMPARE(r.at(1).number, 12.5);
        QCOMPARE(r.at(2).kind, WorkbookCell::Date);
        QCOMPARE(r.at(2).date, QDate(2027, 5, 31));
        // The cell holds the plain day number 46538 under a date format of the workbook's own. The
        // format makes it a date, and the day is 31 May 2027.
        QCOMPARE(r.at(3).kind, WorkbookCell::Date);
        QCOMPARE(r.at(3).date, QDate(2027, 5, 31));
        // The same 46538 without a date format stays a number at this stage. Whether it means a
        // day is decided later, by the column it stands in.
        QCOMPARE(r.at(4).kind, WorkbookCell::Number);
    }

    void xlsFixtureReadsAsTheXlsxDoes()
    {
        const QString file = sourcePath(QStringLiteral("/tests/purchase/fixtures/arrival.xls"));
        const WorkbookSheet s = ReadFirstSheet(file);
        // One title row and two data lines, so index 1 is the first data line. Column index 18 is
        // sheet column S, the arrival date.
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows.at(1).at(2).text, QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(s.rows.at(1).at(18).kind, WorkbookCell::Date);
        const QList<ArrivalImportLine> lines = CheckArrivalSheet(s);
        QCOMPARE(lines.size(), 2);
        const auto &a = lines.at(0).values;
        const auto &b = lines.at(1).values;
        // The checked values are texts keyed by column name, whatever kind the cell had. Numbers
        // lose their padding and dates become YYYYMMDD.
        QCOMPARE(a.value(QStringLiteral("CGDBH0")), QStringLiteral("7001"));
        QCOMPARE(a.value(QStringLiteral("DHSL00")), QStringLiteral("100"));
        QCOMPARE(a.value(QStringLiteral("GJJ000")), QStringLiteral("12.5"));
        // The built-in date format, a workbook's own date format and a text date.
        QCOMPARE(a.value(QStringLiteral("DHRQ00")), QStringLiteral("20270531"));
        QCOMPARE(a.value(QStringLiteral("FPRQ00")), QStringLiteral("20270531"));
        QCOMPARE(a.value(QStringLiteral("YPSXRQ")), QStringLiteral("20270531"));
        // An empty cell leaves its key out of the map altogether, so code that uses these values
        // has to tell a missing key from a filled one.
        QCOMPARE(a.contains(QStringLiteral("DHBZ00")), false);
        // Numbers given as text, a day number in a general cell, "YYYYMMDD" as text.
        QCOMPARE(b.value(QStringLiteral("GJJ000")), QStringLiteral("8.2"));
        QCOMPARE(b.value(QStringLiteral("DHSL00")), QStringLiteral("40"));
        QCOMPARE(b.value(QStringLiteral("DHRQ00")), QStringLiteral("20270531"));
        QCOMPARE(b.value(QStringLiteral("FPRQ00")), QStringLiteral("20270531"));
        QCOMPARE(b.value(QStringLiteral("YPSXRQ")), QStringLiteral("20280530"));
        QCOMPARE(b.value(QStringLiteral("DHBZ00")), QStringLiteral("样品"));
    }

    void theContentDecidesTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a text file named .xlsx")
            << "notes.xlsx" << QByteArray("CGDBH0,YPNM00\n1,2\n") << "不是Excel工作簿";
        QTest::newRow("an empty file") << "empty.xls" << QByteArray() << "不是Excel工作簿";
        // The four leading bytes are the ZIP signature, so the file passes as a package and fails
        // later, while being read, with another message. The length 11 is given explicitly: 4
        // signature bytes and 7 of text.
        QTest::newRow("a broken package")
            << "broken.xlsx" << QByteArray("PK\x03\x04garbage", 11) << "读取Excel文件出错";
    }
    void theContentDecidesTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the content to disk. The reader opens the file by name and could
        // otherwise find it incomplete.
        f.close();
        try {
            ReadFirstSheet(f.fileName());
            QFAIL("the file was read");
        } catch (const WorkbookError &e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    }

    // The rows as a streaming writer writes them: every text inline, the worksheet's
    // part at an absolute target, the titles in row 1. A QByteArray cell is a number
    // cell written with those digits.
    bool writeStreamed(const QString &file, const QList<QVariantList> &rows)
    {
        // A single title is written and the other title cells are absent, so the lines below are
        // recognised by position and not by title.
        QByteArray xml = "<row r=\"1\">" + xlsxpackage::InlineCell("A1", QStringLiteral("采购单")) + "</row>";
        for (int r = 0; r < rows.size(); ++r) {
            xml += "<row r=\"" + QByteArray::number(r + 2) + "\">";
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const QVariant &v = rows.at(r).at(c);
                // Rows are numbered from 2, below the title. For r = 0 and c = 13 the reference is
                // "N2".
                const QString ref = WorkbookColumnLetter(c) + QString::number(r + 2);
                // The bytes go into the cell as they are, so a case can write digits that no
                // double could carry. An empty text gets no cell at all, which leaves gaps in the
                // row as a streaming writer would.
                if (v.typeId() == QMetaType::QByteArray)
                    xml += xlsxpackage::NumberCell(ref, v.toByteArray());
                else if (v.typeId() != QMetaType::QString)
                    xml += xlsxpackage::NumberCell(ref, QByteArray::number(v.toDouble()));
                else if (!v.toString().isEmpty())
                    xml += xlsxpackage::InlineCell(ref, v.toString());
            }
            xml += "</row>";
        }
        xlsxpackage::Options o;
        o.absoluteTargets = true;
        return xlsxpackage::Write(file, {{QStringLiteral("到货"), xml}}, o);
    }

    void aWorkbookInTheStreamingFormIsRead()
    {
        const QList<QVariantList> rows = {Line(7001, 1, 10, QStringLiteral("B1")),
                                          Line(7001, 6, 2.5, QStringLiteral("B2"))};
        const QString file = path(QStringLiteral("streamed.xlsx"));
        QVERIFY(writeStreamed(file, rows));
        const QList<ArrivalImportLine> streamed = CheckArrivalSheet(ReadFirstSheet(file));
        // The same rows also go through the usual writer, and both readings must give equal
        // values. This ties the streamed form to the behaviour the other cases check.
        QList<ArrivalImportLine> usual;
        QCOMPARE(check(rows, &usual), QString());
        QCOMPARE(streamed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(streamed.at(i).values, usual.at(i).values);
            // sheetRow is the row a user sees in the workbook: index 0 is row 2 because of the
            // title.
            QCOMPARE(streamed.at(i).sheetRow, i + 2);
        }
        QCOMPARE(streamed.at(1).values.value(QStringLiteral("DHSL00")), QStringLiteral("2.5"));
        QCOMPARE(streamed.at(0).values.value(QStringLiteral("GHDWMC")), QStringLiteral("澄岭康泰"));
    }

    void aNumberCellBeyondRangeIsNamed()
    {
        QVariantList row = Line(7001, 1, 10, QStringLiteral("B1"));
        // 1e309 lies above the largest double, about 1.8e308. The message must still show the
        // digits as they stand in the cell, not an infinity.
        row[GJJ000] = QByteArray("1e309");
        const QString file = path(QStringLiteral("beyond.xlsx"));
        QVERIFY(writeStreamed(file, {row}));
        try {
            CheckArrivalSheet(ReadFirstSheet(file));
            QFAIL("the number was taken");
        } catch (const ArrivalImportError &e) {
            QCOMPARE(e.message(), QStringLiteral("第2行第N列(购进价): 不是数字: 1e309"));
        }
    }

    void aSheetWithoutDataNamesTheSheetRead()
    {
        const QString file = path(QStringLiteral("two sheets.xlsx"));
        // Both sheets are empty. The first is the one read, and because there are several, the
        // refusal names it and lists them all. With a single sheet the shorter message is
        // expected.
        QVERIFY(
            xlsxpackage::Write(file, {{QStringLiteral("说明"), QByteArray()}, {QStringLiteral("到货"), QByteArray()}}));
        try {
            CheckArrivalSheet(ReadFirstSheet(file));
            QFAIL("an empty sheet was taken");
        } catch (const ArrivalImportError &e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("工作表中没有可导入的数据!(读取的是工作表\"说明\",工作簿共有2个工作表: 说明、到货)"));
        }
    }

    void anXlsxNamedXlsIsStillRead()
    {
        const QString file = path(QStringLiteral("really.xlsx"));
        QVERIFY(Write(file, {Line(7001, 1, 10, QStringLiteral("B1"))}));
        // The copy keeps the package's content under the old extension, so a reader chosen by file
        // name would fail here.
        QVERIFY(QFile::copy(file, path(QStringLiteral("named.xls"))));
        QCOMPARE(CheckArrivalSheet(ReadFirstSheet(path(QStringLiteral("named.xls")))).size(), 1);
    }

    void anEmptySheetIsRefused_data()
    {
        QTest::addColumn<bool>("titles");
        QTest::newRow("no row at all") << false;
        QTest::newRow("only the titles") << true;
    }
    void anEmptySheetIsRefused()
    {
        QFETCH(bool, titles);
        const QString file = path(QStringLiteral("empty.xlsx"));
        // A sheet without rows and a sheet with just its titles must give the same refusal, so
        // titles do not count as data.
        QVERIFY(Write(file, {}, titles));
        QVERIFY_THROWS_EXCEPTION(ArrivalImportError, CheckArrivalSheet(ReadFirstSheet(file)));
        // The macro above checks the exception's type but does not hand it over, so the sheet is
        // read again to compare the message.
        try {
            CheckArrivalSheet(ReadFirstSheet(file));
        } catch (const ArrivalImportError &e) {
            QCOMPARE(e.message(), QStringLiteral("工作表中没有可导入的数据!"));
        }
    }

    void aBadRowRefusesTheWorkbook_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal");
        // A comma is not taken as a decimal point, so "12,5" is refused rather than read as 12.5
        // or 125.
        QTest::newRow("text in the price")
            << int(GJJ000) << QVariant(QStringLiteral("12,5")) << "第3行第N列(购进价): 不是数字: 12,5";
        // Conversion functions such as strtod accept "nan", so the check has to be stricter than a
        // plain conversion.
        QTest::newRow("a word the C library reads as a number")
            << int(DHSL00) << QVariant(QStringLiteral("nan")) << "第3行第W列(到货数): 不是数字: nan";
        QTest::newRow("an exponent") << int(LSJ000) << QVariant(QStringLiteral("1e5"))
                                     << "第3行第O列(零售价): 不是数字: 1e5";
        // This is text that no double can hold, so it counts as no number. The next row is a valid
        // number that is too large, and it gets the range message instead.
        QTest::newRow("a number beyond what a cell holds")
            << int(GJJ000) << QVariant(QStringLiteral("1e309")) << "第3行第N列(购进价): 不是数字: 1e309";
        QTest::newRow("a price too large for the books")
            << int(GJJ000) << QVariant(12345678901.5) << "第3行第N列(购进价): 超出范围: 12345678901.5";
        QTest::newRow("text in the order number")
            << int(CGDBH0) << QVariant(QStringLiteral("A7001")) << "第3行第A列(采购单): 不是整数: A7001";
        QTest::newRow("a fraction as the drug")
            << int(YPNM00) << QVariant(1.5) << "第3行第B列(药品内码): 不是整数: 1.5";
        QTest::newRow("no arrived quantity") << int(DHSL00) << QVariant(QString()) << "第3行第W列(到货数): 不能为空";
        // The message writes the value out in full, not as 1e+12, so the user can find it in the
        // sheet.
        QTest::newRow("a quantity too large for the books")
            << int(DHSL00) << QVariant(1e12) << "第3行第W列(到货数): 超出范围: 1000000000000";
        // The unit has 11 characters against a limit of 10. Characters are counted, not bytes,
        // since every accepted Chinese unit of more than three characters would otherwise exceed
        // it in UTF-8.
        QTest::newRow("a unit longer than the line holds")
            << int(KCDW00) << QVariant(QStringLiteral("盒装每盒十支共计一百支"))
            << "第3行第F列(库存单位): 超出长度10: 盒装每盒十支共计一百支";
        // The shape YYYYMMDD is right, but February has no 31st day. The date must exist in the
        // calendar, not just match the pattern.
        QTest::newRow("no such day") << int(YPSXRQ) << QVariant(QStringLiteral("20270231"))
                                     << "第3行第Y列(有效期): 不是日期: 20270231";
        QTest::newRow("no such month") << int(FPRQ00) << QVariant(QStringLiteral("2027-13-01"))
                                       << "第3行第U列(发票日期): 不是日期: 2027-13-01";
        QTest::newRow("a word as a date")
            << int(DHRQ00) << QVariant(QStringLiteral("下周")) << "第3行第S列(到货日期): 不是日期: 下周";
    }
    void aBadRowRefusesTheWorkbook()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        // The line starts out valid and gets one bad cell, so the refusal can have no other cause.
        QVariantList bad = Line(7001, 6, 5, QStringLiteral("B2"));
        bad[column] = value;
        // The bad line stands second of three, which makes it sheet row 3 in each expected
        // message. The good lines around it show that one bad line refuses the whole workbook.
        QCOMPARE(check({Line(7001, 1, 10, QStringLiteral("B1")), bad, Line(7001, 9, 5, QStringLiteral("B3"))}),
                 refusal);
    }

    void aRepeatedLineIsRefused()
    {
        const QVariantList once = Line(7001, 1, 10, QStringLiteral("B1"));
        // The equal lines are sheet rows 2 and 4 with another between them, so the comparison
        // cannot be limited to neighbours. The message names the later row first.
        QCOMPARE(check({once, Line(7001, 6, 5, QStringLiteral("B2")), once}),
                 QStringLiteral("第4行与第2行重复(同一采购单、药品和生产批号)"));
        // The same drug in another batch is another line.
        QCOMPARE(check({once, Line(7001, 1, 5, QStringLiteral("B9"))}), QString());
    }

    void aFormulaInAUsedColumnIsRefused()
    {
        const QString file = path(QStringLiteral("formula.xlsx"));
        QVERIFY(Write(file, {Line(7001, 1, 10, QStringLiteral("B1"))}));
        lxw_workbook *wb = workbook_new(file.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        const QVariantList l = Line(7001, 1, 10, QStringLiteral("B1"));
        // Index 1 is the second sheet row, since the library counts from 0. Every column is
        // written as in a normal line except the arrived quantity, which becomes a formula.
        for (int c = 0; c < Count; ++c) {
            if (c == DHSL00)
                worksheet_write_formula(ws, 1, lxw_col_t(c), "=5*2", nullptr);
            else if (l.at(c).typeId() == QMetaType::QString)
                worksheet_write_string(ws, 1, lxw_col_t(c), l.at(c).toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, 1, lxw_col_t(c), l.at(c).toDouble(), nullptr);
        }
        // The library writes the file when the workbook is closed, so the close must succeed
        // before the sheet is read. It does not calculate formulas, so "=5*2" is not stored with
        // its result 10.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        try {
            CheckArrivalSheet(ReadFirstSheet(file));
            QFAIL("the formula was taken");
        } catch (const ArrivalImportError &e) {
            QCOMPARE(e.message(), QStringLiteral("第2行第W列(到货数): 公式单元格,请改为数值后再导入"));
        }
    }

    // The same line in a .xls, its arrived quantity a formula: the result the workbook
    // stored is taken; without one the import refuses it as it refuses the .xlsx above.
    void anXlsFormulaIsTakenOrRefusedAsInAnXlsx_data()
    {
        using namespace xlspackage;
        QTest::addColumn<QByteArray>("formula");
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a stored number") << Formula(1, DHSL00, NumberResult(10)) << "10"
                                         << "";
        QTest::newRow("a stored half") << Formula(1, DHSL00, NumberResult(2.5)) << "2.5"
                                       << "";
        // A formula with a text result carries just a marker, and the text follows in a record of
        // its own. Both are joined here, and the text "12" then passes as a quantity.
        QTest::newRow("a stored text") << Formula(1, DHSL00, SpecialResult(0)) + StringResult(QStringLiteral("12"))
                                       << "12"
                                       << "";
        // The same marker without the text record after it: the formula has no value to take, so
        // the import must refuse it.
        QTest::newRow("no stored value") << Formula(1, DHSL00, SpecialResult(0)) << ""
                                         << "第2行第W列(到货数): 公式单元格,请改为数值后再导入";
    }
    void anXlsFormulaIsTakenOrRefusedAsInAnXlsx()
    {
        QFETCH(QByteArray, formula);
        QFETCH(QString, arrived);
        QFETCH(QString, refusal);
        xlspackage::Book book;
        QByteArray cells;
        // Row 0 gets placeholder titles. Their wording does not matter to the check, but the row
        // has to be there so that the data line is row 2.
        for (int c = 0; c < Count; ++c)
            cells += book.Text(0, quint16(c), QStringLiteral("列%1").arg(c + 1));
        const QVariantList l = Line(7001, 1, 10, QStringLiteral("B1"));
        for (int c = 0; c < Count; ++c) {
            // The prepared records replace the quantity cell in its normal place. Empty texts get
            // no record at all, so those cells are simply absent from the sheet.
            if (c == DHSL00)
                cells += formula;
            else if (l.at(c).typeId() == QMetaType::QString && !l.at(c).toString().isEmpty())
                cells += book.Text(1, quint16(c), l.at(c).toString());
            else if (l.at(c).typeId() != QMetaType::QString)
                cells += xlspackage::Number(1, quint16(c), l.at(c).toDouble());
        }
        const QString file = path(QStringLiteral("formula.xls"));
        QVERIFY(book.Write(file, {{QStringLiteral("Sheet1"), 2, quint16(Count), cells}}));
        try {
            const QList<ArrivalImportLine> lines = CheckArrivalSheet(ReadFirstSheet(file));
            // Reaching this line means the sheet was accepted, which is wrong for the row that
            // expects a refusal. In the other rows the expected refusal is empty, so any exception
            // fails the comparison below.
            QVERIFY2(refusal.isEmpty(), "the formula without its value was taken");
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.at(0).values.value(QStringLiteral("DHSL00")), arrived);
        } catch (const ArrivalImportError &e) {
            QCOMPARE(e.message(), refusal);
        }
    }

    void datesInTheFormsWorkbooksHold_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::newRow("a date cell") << QVariant(QDate(2027, 5, 31));
        QTest::newRow("a workbook's own date format") << QVariant::fromValue(DateCell{46538});
        QTest::newRow("a day number in a general cell") << QVariant(46538);
        // Digits in a text can be a day number or a YYYYMMDD date: "46538" is the former and
        // "20270531" the latter, and both must give 31 May 2027.
        QTest::newRow("a day number as text") << QVariant(QStringLiteral("46538"));
        QTest::newRow("YYYYMMDD as a number") << QVariant(20270531);
        QTest::newRow("YYYYMMDD as text") << QVariant(QStringLiteral("20270531"));
        QTest::newRow("with dashes") << QVariant(QStringLiteral("2027-05-31"));
        QTest::newRow("with slashes and one-digit month") << QVariant(QStringLiteral("2027/5/31"));
        // Blanks around the text must be ignored as well.
        QTest::newRow("with points") << QVariant(QStringLiteral(" 2027.05.31 "));
    }
    void datesInTheFormsWorkbooksHold()
    {
        QFETCH(QVariant, cell);
        QVariantList row = Line(7001, 1, 10, QStringLiteral("B1"));
        // The form is put into two date columns at once, the expiry and the arrival date, to show
        // that both accept it.
        row[YPSXRQ] = cell;
        row[DHRQ00] = cell;
        QList<ArrivalImportLine> lines;
        QCOMPARE(check({row}, &lines), QString());
        QCOMPARE(lines.at(0).values.value(QStringLiteral("YPSXRQ")), QStringLiteral("20270531"));
        QCOMPARE(lines.at(0).values.value(QStringLiteral("DHRQ00")), QStringLiteral("20270531"));
    }

    void textsAreCutToTheSheetsWidths()
    {
        QVariantList row = Line(7001, 1, 10, QStringLiteral("B1"));
        // Thirty characters are cut to the width of 20 and accepted. A remark may lose its end,
        // unlike the unit, where too long a text refuses the workbook.
        row[DHBZ00] = QStringLiteral("备注").repeated(15);
        row[SCPH00] = 250601; // a batch typed as a number stays its digits
        QList<ArrivalImportLine> lines;
        QCOMPARE(check({row}, &lines), QString());
        QCOMPARE(lines.at(0).values.value(QStringLiteral("DHBZ00")).size(), 20);
        QCOMPARE(lines.at(0).values.value(QStringLiteral("SCPH00")), QStringLiteral("250601"));
        QCOMPARE(lines.at(0).sheetRow, 2);
    }
};

// Nothing here needs a display, so the main function creates an application without a GUI.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
