// Report files read from their XML, and the texts their memos print.
#include "platform/reportfile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The bands stand in the file as footer, data, title, with Top 300, 100 and 20, so a reader that
// kept file order would be caught. The script, the data page and the shape are there to be passed
// over. Frame.Typ appears both as a number and as a set of names, and the entities stand for
// quotes and a line break inside attributes. Tests check exact counts and positions against this
// text, so a change here must be carried through to them.
const QByteArray SmallReport = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.19" ScriptLanguage="PascalScript" ScriptText.Text="begin ShowMessage('x') end.">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="297" PaperHeight="210" Orientation="poLandscape" LeftMargin="5">
    <TfrxPageFooter Name="PageFooter1" Height="20" Top="300">
      <TfrxMemoView Name="MemoPage" Left="0" Top="0" Width="100" Height="20" Text="第[Page#]页 共[TotalPages#]页"/>
    </TfrxPageFooter>
    <TfrxMasterData Name="MasterData1" Height="20" Top="100" DataSet="frxDBDataset1" DataSetName="主数据Dataset">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="100" Height="20" Font.Height="-16" Font.Name="黑体"
        Font.Style="5" Frame.Typ="15" HAlign="haRight" VAlign="vaCenter" Text="[主数据Dataset.&#34;YPMC00&#34;]"/>
      <TfrxLineView Name="Line1" Left="0" Top="19" Width="100" Height="0" Frame.Typ="[ftTop]"/>
      <TfrxShapeView Name="Shape1" Left="0" Top="0" Width="10" Height="10"/>
    </TfrxMasterData>
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="20">
      <TfrxMemoView Name="MemoTitle" Left="0" Top="0" Width="300" Height="30" Text="标题&#13;&#10;第二行"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// The data behind the memo tests. Prices are text and quantities are doubles, so both kinds of
// value pass through the expansion, and the last price is null to show how totals treat a gap. The
// prices add up to 7 + 120.05 = 127.05.
ReportDataSet Lines()
{
    ReportDataSet ds;
    ds.name = QStringLiteral("frxDBDS_Detail");
    ds.fields = {QStringLiteral("YPMC00"), QStringLiteral("LSJE00"), QStringLiteral("RKSL00")};
    ds.rows = {{QStringLiteral("阿莫西林"), QStringLiteral("7"), 3.0},
               {QStringLiteral("板蓝根"), QStringLiteral("120.05"), 10.5},
               {QStringLiteral("维生素"), QVariant(), 1.0}};
    return ds;
}

} // namespace

// The tests follow a report from XML to printed text. ReportFile turns the file into pages, bands
// and objects, or throws ReportFileError. ExpandMemoText then fills in the bracketed parts of a
// memo from a ReportScope, which carries the data sets, the current rows and the page numbers.
// FormatReportValue is also tested by itself, with numeric formats. Expected texts depend on the
// rows from Lines() and on the scope set up in the test, so these have to change together.
class TestReportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsPagesBandsAndViews()
    {
        ReportFile report = ReportFile::Parse(SmallReport);
        // The data page in the file does not count as a page of the report.
        QCOMPARE(report.pages.size(), 1);
        const ReportPage &page = report.pages.first();
        QCOMPARE(page.paperWidth, 297.0);
        QVERIFY(page.landscape);
        QCOMPARE(page.leftMargin, 5.0);
        // The file gives no top margin, so this is the default, while the left margin of 5 was
        // read.
        QCOMPARE(page.topMargin, 10.0);
        // Bands come in the order of their place on the page, whatever their order in the file.
        QCOMPARE(page.bands.size(), 3);
        QCOMPARE(page.bands.at(0).kind, ReportBand::ReportTitle);
        QCOMPARE(page.bands.at(1).kind, ReportBand::MasterData);
        QCOMPARE(page.bands.at(2).kind, ReportBand::PageFooter);
        QCOMPARE(page.bands.at(1).dataSet, QStringLiteral("主数据Dataset"));
        // Shapes are not among the views read.
        QCOMPARE(page.bands.at(1).objects.size(), 2);
        const ReportObject &memo = page.bands.at(1).objects.at(0);
        QCOMPARE(memo.font.name, QStringLiteral("黑体"));
        // A negative Font.Height is a size in pixels: 16 pixels at 96 to the inch are 16 * 72 / 96
        // = 12 points.
        QCOMPARE(memo.font.points, 12.0);
        // Font.Style is a sum of bits: 5 = 1 + 4 is bold and underline, and the 2 for italic is
        // not set.
        QVERIFY(memo.font.bold && !memo.font.italic && memo.font.underline);
        QCOMPARE(memo.frameSides, 15);
        QCOMPARE(memo.hAlign, ReportObject::Right);
        QCOMPARE(memo.vAlign, ReportObject::Middle);
        QCOMPARE(page.bands.at(1).objects.at(1).kind, ReportObject::Line);
        // [ftTop] is turned into the same bits as the numeric form, where 15 means all four sides.
        QCOMPARE(page.bands.at(1).objects.at(1).frameSides, 4);
        // The carriage return and line feed in the attribute become a single line feed.
        QCOMPARE(page.bands.at(0).objects.at(0).text, QStringLiteral("标题\n第二行"));
    }

    void programSetsNamedMemos()
    {
        ReportFile report = ReportFile::Parse(SmallReport);
        // Names are found without regard to case: memotitle sets MemoTitle.
        QVERIFY(report.SetMemoText(QStringLiteral("memotitle"), QStringLiteral("澄岭医院")));
        // The pointer may be used unchecked because the line above has already confirmed that the
        // memo exists.
        QCOMPARE(report.FindObject(QStringLiteral("MemoTitle"))->text, QStringLiteral("澄岭医院"));
        // Line1 exists but is not a memo, so setting its text fails just as it does for an unknown
        // name.
        QVERIFY(!report.SetMemoText(QStringLiteral("Line1"), QStringLiteral("x")));
        QVERIFY(!report.SetMemoText(QStringLiteral("NoSuchMemo"), QStringLiteral("x")));
    }

    void refusesWhatIsNoReportFile_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary");
        // Half the text breaks off with elements still open, so what was read up to there must not
        // pass for a report.
        QTest::newRow("cut short") << SmallReport.left(SmallReport.size() / 2);
        // Well-formed XML, refused only because its root is not TfrxReport.
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
        QTest::newRow("unclosed tag") << QByteArray("<TfrxReport><TfrxReportPage></TfrxReport>");
    }
    void refusesWhatIsNoReportFile()
    {
        QFETCH(QByteArray, xml);
        try {
            ReportFile::Parse(xml);
            QFAIL("no error");
        } catch (const ReportFileError &e) {
            // Only the start is compared, as the rest of the message may differ from row to row.
            QVERIFY(e.Text().startsWith(QStringLiteral("报表文件格式错误")));
        }
    }

    void missingFileIsNamed()
    {
        QTemporaryDir dir;
        try {
            ReportFile::Load(dir.filePath(QStringLiteral("入库验收单.fr3")));
            QFAIL("no error");
        } catch (const ReportFileError &e) {
            // The message gives the file name without its folder, and differs from the one for a
            // malformed file.
            QCOMPARE(e.Text(), QStringLiteral("找不到报表文件：入库验收单.fr3"));
        }
    }

    void expandsExpressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The test puts the data set at row index 1, the second row, hence 板蓝根.
        QTest::newRow("field of the current row") << "品名:[frxDBDS_Detail.\"YPMC00\"]"
                                                  << ""
                                                  << ""
                                                  << "品名:板蓝根";
        QTest::newRow("field in angle brackets") << "[<frxDBDS_Detail.\"YPMC00\">]"
                                                 << ""
                                                 << ""
                                                 << "板蓝根";
        QTest::newRow("field names ignore case") << "[FRXDBDS_DETAIL.\"ypmc00\"]"
                                                 << ""
                                                 << ""
                                                 << "板蓝根";
        // Without a format a double prints in its short form, 10.5; the next row adds two fixed
        // decimals to the same value.
        QTest::newRow("float field as shown") << "[frxDBDS_Detail.\"RKSL00\"]"
                                              << ""
                                              << ""
                                              << "10.5";
        QTest::newRow("memo format") << "[frxDBDS_Detail.\"RKSL00\"]"
                                     << "fkNumeric"
                                     << "%2.2f"
                                     << "10.50";
        QTest::newRow("pages") << "第[Page#]页/共[TotalPages#]页"
                               << ""
                               << ""
                               << "第2页/共5页";
        QTest::newRow("line number") << "[Line#]."
                                     << ""
                                     << ""
                                     << "4.";
        QTest::newRow("date") << "打印日期：[Date]"
                              << ""
                              << ""
                              << "打印日期：2026-03-05";
        // The format follows the expression inside the brackets, after #n. The null price adds
        // nothing, so 7 + 120.05 gives 127.05.
        QTest::newRow("sum over the band's rows, exact") << "[SUM(<frxDBDS_Detail.\"LSJE00\">,MasterData1) #n%2.2f]"
                                                         << ""
                                                         << ""
                                                         << "127.05";
        // Without a format any rounding error of a binary sum could show, so this row checks that
        // the total itself is exact.
        QTest::newRow("sum without format") << "[SUM(<frxDBDS_Detail.\"LSJE00\">)]"
                                            << ""
                                            << ""
                                            << "127.05";
        // COUNT counts rows, so the one with the null price is included.
        QTest::newRow("count") << "[COUNT(MasterData1)]"
                               << ""
                               << ""
                               << "3";
        // The prices are text, and as text 7 would sort after 120.05; the result shows that they
        // are compared as numbers.
        QTest::newRow("max") << "[MAX(<frxDBDS_Detail.\"LSJE00\">)]"
                             << ""
                             << ""
                             << "120.05";
        QTest::newRow("unknown data set") << "[Other.\"YPMC00\"]"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("unknown field") << "[frxDBDS_Detail.\"NOPE\"]"
                                       << ""
                                       << ""
                                       << "";
        // An expression that is a script call prints as nothing, while the text around it is kept.
        QTest::newRow("script is not run") << "[ShowMessage('x')]x"
                                           << ""
                                           << ""
                                           << "x";
        // Angle brackets outside the square ones are plain text and stay.
        QTest::newRow("variable is empty") << "<[MyVar]>"
                                           << ""
                                           << ""
                                           << "<>";
        QTest::newRow("unclosed bracket kept") << "a[Page#"
                                               << ""
                                               << ""
                                               << "a[Page#";
        QTest::newRow("plain text") << "验收人："
                                    << ""
                                    << ""
                                    << "验收人：";
    }
    void expandsExpressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const QList<ReportDataSet> sets{Lines()};
        ReportScope scope;
        // The scope holds only a pointer, so sets must live until the expansion is done.
        scope.dataSets = &sets;
        // The row maps are keyed by the data set name in lower case, although Lines() spells it in
        // mixed case. A key in another spelling would not stand for the same entry.
        scope.currentRow.insert(QStringLiteral("frxdbds_detail"), 1);
        // The row indexes that SUM, COUNT and MAX run over, apart from the current row used for
        // single fields.
        scope.totalRows.insert(QStringLiteral("frxdbds_detail"), {0, 1, 2});
        scope.page = 2;
        scope.totalPages = 5;
        scope.line = 4;
        scope.date = QStringLiteral("2026-03-05");
        ReportObject memo;
        memo.text = text;
        memo.formatKind = kind;
        memo.formatStr = format;
        QCOMPARE(ExpandMemoText(memo, scope), expected);
    }

    void boundMemoPrintsItsField()
    {
        const QList<ReportDataSet> sets{Lines()};
        ReportScope scope;
        scope.dataSets = &sets;
        ReportObject memo;
        // The memo has no text of its own; its value comes from dataSet and dataField. With
        // currentRow left empty, the row used is index 0.
        memo.dataSet = QStringLiteral("frxDBDS_Detail");
        memo.dataField = QStringLiteral("YPMC00");
        // A data set no band walks prints from its first row.
        QCOMPARE(ExpandMemoText(memo, scope), QStringLiteral("阿莫西林"));
    }

    void formatsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fixed") << QVariant(QStringLiteral("7")) << "%2.2f"
                               << "7.00";
        QTest::newRow("thousands") << QVariant(1234567.5) << "%2.2n"
                                   << "1,234,567.50";
        // %d rounds to the nearest whole number: 12.6 gives 13, where cutting off would give 12.
        QTest::newRow("integer") << QVariant(QStringLiteral("12.6")) << "%d"
                                 << "13";
        QTest::newRow("general") << QVariant(QStringLiteral("10.000")) << "%g"
                                 << "10";
        QTest::newRow("picture") << QVariant(QStringLiteral("1234.5")) << "#,##0.00"
                                 << "1,234.50";
        // Null prints as an empty text, not as 0.00, so a missing value cannot be taken for zero.
        QTest::newRow("null") << QVariant() << "%2.2f"
                              << "";
        // Text that is no number passes through unchanged even under a numeric format.
        QTest::newRow("text stays") << QVariant(QStringLiteral("abc")) << "%2.2f"
                                    << "abc";
    }
    void formatsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // The kind is fixed, so the rows differ only in value and format string.
        QCOMPARE(FormatReportValue(value, QStringLiteral("fkNumeric"), format), expected);
    }
};

QTEST_GUILESS_MAIN(TestReportFile)
#include "tst_reportfile.moc"
