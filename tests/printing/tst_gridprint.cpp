// The grid printer: a list's grid laid out on a sheet under its titles with its totals,
// printed to PDF and saved as .xlsx, both read back.
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/filedialogs.h"
#include "foundation/modal.h"
#include "foundation/printdevice.h"
#include "foundation/screenhost.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pdfcapture.h"
#include "printing/abortform.h"
#include "printing/exportcells.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"
#include "printing/queryframe.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QMap>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// The height in points of the smallest word on the pages, as pdftotext boxes it.
double SmallestWordHeight(const QString &path)
{
    // Runs the external pdftotext tool. Its -bbox output is markup that gives the box of a word in
    // points, and the final "-" sends that to standard output, where it is read back as UTF-8.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A tool that cannot be started or overruns 30 seconds gives 0, which fails the caller's lower
    // bound of 6.5 instead of slipping past it.
    if (!p.waitForFinished(30000))
        return 0;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Captures just the yMin and yMax attributes, so a height is group 2 minus group 1. The
    // pattern is static and is therefore compiled once for the whole run.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" "
                                                        "yMax=\"([^\"]+)\">"));
    // Starts above any real word height, so the first match replaces it. A file without words
    // would return this value and pass a lower bound, so the caller first checks that the expected
    // texts are in the PDF.
    double smallest = 1e9;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Example: a word with yMin 100.0 and yMax 107.5 counts as 7.5 points high.
        smallest = std::min(smallest, m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return smallest;
}

// An abort dialog without a window. The print job calls ProcessMessages while it runs, and at the
// chosen call this object aborts the job as a user pressing cancel would. Show and Hide do
// nothing, so no test waits for input.
class GridCancelAt : public IAbortDialog
{
public:
    // Which call of ProcessMessages aborts, counted from 1. The count starts at 1 and goes up, so
    // -1 matches no call and the job runs to its end.
    int cancelAt = -1;
    int runs = 0;
    void Show() override {}
    void ProcessMessages() override
    {
        // The count is raised before the comparison, so cancelAt = 1 means the very first call.
        // Testing for equality makes the abort happen once, not again on later calls.
        if (++runs == cancelAt)
            AbortPrintJob();
    }
    void Hide() override {}
};

// An .xlsx file is a zip archive of XML parts. This returns one part as text so that a test can
// search the raw XML, and an empty string when the archive cannot be opened or has no such part.
QString ReadGridPart(const QString &path, const char *part)
{
    int err = 0;
    // libzip takes a byte path, so the QString goes through encodeName, which uses the platform's
    // file name encoding.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    // The stat comes first because it tells whether the part exists and gives its uncompressed
    // size, which the buffer must have before the read below fills it.
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, part, 0);
        data.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    // Reached whether or not the part was found, so the archive handle is released on both paths.
    // The archive was opened read-only, so closing writes nothing back.
    zip_close(z);
    return QString::fromUtf8(data);
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages put to the user. Comparing its texts with an empty list proves that an
    // operation finished without saying anything.
    ScriptedPrompter *prompter = nullptr;
    // Catches what is printed: the files written, the printer names asked for and the text of the
    // last file.
    PdfCapture *pdf = nullptr;
    // Kept as a member so that a test can set cancelAt after init has already installed the
    // dialog.
    GridCancelAt *dialog = nullptr;
    // Answers the save dialog with its path member, which a test sets before it clicks the save
    // button.
    SaveAsDialogs *files = nullptr;
    // The parent handed to the query and the grid. cleanup deletes this widget alone, and the two
    // go with it.
    QWidget *form = nullptr;
    YkQuery *q = nullptr;
    YkGrid *grid = nullptr;

    // Adds the given number of lines and reads the list again. Their codes X1, X2 and so on sort
    // after the five fixture lines A to E, so openRows(150) leaves a list of 155 lines.
    void openRows(int extra)
    {
        // Zero inserts nothing and just reads the table again, which is how the test without rows
        // shows its emptied table.
        if (extra > 0)
            db->admin(QStringLiteral("INSERT INTO t_lines SELECT 'X' || g, '药品' || g, 1, '1', 'n' || g"
                                     " FROM generate_series(1, ?) g"),
                      {extra});
        // The query still holds the rows read in init. Closing it before opening makes it run its
        // SELECT again and pick up the changed table.
        q->Close();
        q->Open();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        prompter = new ScriptedPrompter;
        db->admin(QStringLiteral("CREATE TABLE t_lines (code varchar(10), name varchar(30), amt numeric(14,2),"
                                 " txt varchar(10), note varchar(20))"));
        // The table is created over the admin connection, so the main role needs this grant to
        // read it.
        db->admin(QStringLiteral("GRANT ALL ON t_lines TO ") + TestDb::mainRole());
        // The amounts add up to 10.50 + 2.25 + 7.00 + 0.25 + 1.00 = 21.00, the total the tests
        // look for. The TXT values cover a plain number, a comma in place of the point, a negative
        // number, letters and an empty text. The one NOTE value must not turn up in any output,
        // since its column is hidden.
        db->admin(QStringLiteral("INSERT INTO t_lines VALUES ('A','阿莫西林',10.50,'12.50','隐藏一'),"
                                 " ('B','布洛芬',2.25,'12,50',NULL), ('C','头孢',7.00,'-3',NULL),"
                                 " ('D','维C',0.25,'ABC',NULL), ('E','板蓝根',1.00,'',NULL)"));
        form = new QWidget;
        q = new YkQuery(form);
        q->SQL = {QStringLiteral("select CODE, NAME, AMT, TXT, NOTE from t_lines order by CODE")};
        q->Open();
        grid = new YkGrid(form);
        grid->setDataSet(q);
        // Grid columns count from 0 in this order: code, note, name, amount, text. With the note
        // hidden, the sheet's columns are code 0, name 1, amount 2 and text 3, so an index into
        // the grid is not an index into the sheet.
        grid->addColumn(QStringLiteral("CODE"), QStringLiteral("编码"), 60);
        grid->addColumn(QStringLiteral("NOTE"), QStringLiteral("备注"), 80);
        grid->addColumn(QStringLiteral("NAME"), QStringLiteral("药品名称"), 120);
        grid->addColumn(QStringLiteral("AMT"), QStringLiteral("金额"), 80);
        grid->addColumn(QStringLiteral("TXT"), QStringLiteral("文本"), 80);
        grid->column(3).DisplayFormat = QStringLiteral("0.00");
        // Hides the note column, which lies between two visible ones. A sheet that kept a gap for
        // it would shift the name, amount and text columns and fail the tests.
        grid->setColumnVisible(1, false);
        grid->setFooterRowCount(1);
        // The footer row gets a fixed label under the name and a computed sum under the amount.
        // Both must end up in the same totals row of the sheet.
        grid->column(2).Footers = {{YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}}};
        grid->column(3).Footers = {{YkGridFooter::Sum, {}, {}, {}, {}}};
        // The format and the footers were written straight into the column records, so the grid is
        // told of the changes once they are complete.
        grid->columnsChanged();
        pdf = new PdfCapture;
        // The page counts and the choice between portrait and landscape depend on the paper, so
        // the size is fixed here and not left to a default.
        pdf->pageSize = QPageSize(QPageSize::A4);
        dialog = new GridCancelAt;
        SetAbortDialog(dialog);
        files = new SaveAsDialogs;
        SetFileDialogs(files);
    }
    void cleanup()
    {
        // Tests that install a modal runner do not remove it themselves. This line keeps it from
        // answering dialogs in the next test.
        SetModalRunner({});
        SetFileDialogs(nullptr);
        SetAbortDialog(nullptr);
        delete files;
        delete dialog;
        delete pdf;
        delete form;
        delete prompter;
        delete db;
    }

    // The heading row is expected at 1 plus the number of texts above it that are not empty: two
    // texts give row 3, three give row 4, none gives row 1. An empty text must leave no blank row
    // behind.
    void headingRowFollowsTheTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("heading3");
        QTest::addColumn<int>("headingRow"); // from 1, as the sheet counts
        QTest::newRow("title and subtitle") << "药品入库单"
                                            << "药库:中心药库"
                                            << "" << 3;
        QTest::newRow("all three") << "药品入库单"
                                   << "药库:中心药库"
                                   << "第三行" << 4;
        QTest::newRow("title only") << "药品入库单"
                                    << ""
                                    << "" << 2;
        QTest::newRow("none") << ""
                              << ""
                              << "" << 1;
    }
    void headingRowFollowsTheTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, heading3);
        QFETCH(int, headingRow);
        // Filled in by BuildGridSheet with the row of the column headings, counted from 0. Hence
        // the 1 added before it is compared with the data row.
        int heading = -1;
        // The texts are passed in the order title, subtitle, first footer, second footer, third
        // heading and one last text. The last one must not be laid out, which the loop at the end
        // of this test checks.
        const Sheet sheet =
            BuildGridSheet(*grid, {title, subtitle, {}, {}, heading3, QStringLiteral("不排版")}, &heading);
        QCOMPARE(heading + 1, headingRow);
        // Sheet column 1 is the name, since the hidden note column takes no place. The first line
        // of the list follows directly under the headings.
        QCOMPARE(sheet.Text(heading, 1), QStringLiteral("药品名称"));
        QCOMPARE(sheet.Text(heading + 1, 1), QStringLiteral("阿莫西林"));
        if (!title.isEmpty()) {
            QCOMPARE(sheet.Text(0, 0), title);
            QVERIFY(sheet.Style(0, 0).font.bold);
            QCOMPARE(sheet.Style(0, 0).font.size, 16.0);
            // Asking for the merge at column 3, the last of the four visible columns, shows that
            // the title's merged area reaches the right edge of the list.
            QVERIFY(sheet.MergeAt(0, 3));
        }
        // Searches the whole sheet and not just the rows at the top, so the text is also caught if
        // it lands in a footer.
        for (int r = 0; r < sheet.RowCount(); ++r)
            for (int c = 0; c < sheet.ColumnCount(); ++c)
                QVERIFY(sheet.Text(r, c) != QStringLiteral("不排版"));
    }

    // Checks the sheet from the headings down to the last footer. With title and condition line
    // the heading is row 2, the lines are rows 3 to 7, the totals are row 8, the footers are rows
    // 9 and 10, and the sheet has 11 rows.
    void cellsTotalsAndFooters()
    {
        int heading = -1;
        const Sheet sheet = BuildGridSheet(*grid,
                                           {QStringLiteral("标题"),
                                            QStringLiteral("条件"),
                                            QStringLiteral("页脚一"),
                                            QStringLiteral("页脚二"),
                                            {},
                                            {}},
                                           &heading);
        // The hidden column is left out: the name follows the code.
        QCOMPARE(sheet.ColumnCount(), 4);
        QCOMPARE(sheet.Text(heading, 1), QStringLiteral("药品名称"));
        QVERIFY(sheet.ColumnWidth(1) > 0);
        // The text column is aligned by content: "12.50" and "-3" read as numbers and go right,
        // while "12,50" and "ABC" go left. The empty text is expected on the right as well. The
        // strings themselves must come through unchanged.
        const QStringList texts{"12.50", "12,50", "-3", "ABC", ""};
        const QList<SheetHAlign> aligns{SheetHAlign::Right, SheetHAlign::Left, SheetHAlign::Right, SheetHAlign::Left,
                                        SheetHAlign::Right};
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(sheet.Text(heading + 1 + i, 3), texts.at(i));
            QCOMPARE(sheet.Style(heading + 1 + i, 3).hAlign, aligns.at(i));
        }
        // Five lines follow the heading, so the totals row is six below it.
        const int totals = heading + 6;
        QCOMPARE(sheet.Text(totals, 1), QStringLiteral("合计"));
        QCOMPARE(sheet.Text(totals, 2), QStringLiteral("21.00"));
        QCOMPARE(sheet.Text(totals + 1, 0), QStringLiteral("页脚一"));
        QCOMPARE(sheet.Text(totals + 2, 0), QStringLiteral("页脚二"));
        QCOMPARE(sheet.RowCount(), totals + 3);
    }

    // Takes the whole route from PrintGrid through its modal window and the print button to the
    // PDF, where other tests construct the window themselves.
    void printsThroughTheWindow()
    {
        // Stands in for the user inside the modal window: it clicks print, then returns Rejected
        // so that the window closes and PrintGrid comes back.
        SetModalRunner([](QDialog *d) {
            ClickControl(d, QStringLiteral("BtnPrint"));
            return int(QDialog::Rejected);
        });
        PrintGrid(grid, QStringLiteral("药品入库单"), QStringLiteral("药库:中心药库"), QStringLiteral("制表人:赵仓管"),
                  QString(), QString(), QString());
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(pdf->files.size(), 1);
        const QString text = pdf->lastText();
        // The comparison is made on lines with their spacing squeezed out, because the gaps
        // pdftotext puts between cells depend on the layout. The four cells of the first line
        // therefore read as one string, A阿莫西林10.5012.50.
        const QStringList lines = SqueezedLines(text);
        QVERIFY2(lines.contains(QStringLiteral("药品入库单")), qPrintable(text));
        QVERIFY(lines.contains(QStringLiteral("药库:中心药库")));
        QVERIFY(lines.contains(QStringLiteral("编码药品名称金额文本")));
        QVERIFY(lines.contains(QStringLiteral("A阿莫西林10.5012.50")));
        QVERIFY(lines.contains(QStringLiteral("合计21.00")));
        QVERIFY(lines.contains(QStringLiteral("制表人:赵仓管")));
        QVERIFY(lines.contains(QStringLiteral("第1页")));
        QVERIFY(!text.contains(QStringLiteral("隐藏一")));
    }

    // Prints 155 lines and checks that the headings and the page number stand on each page,
    // whereas the title stands on the first one alone.
    void longListRepeatsHeadingsOnEveryPage()
    {
        openRows(150);
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // The button's handler is called directly, so the window need not be shown or run modally.
        window.BtnPrintClick();
        const QString text = pdf->lastText();
        const int pages = Pages(text);
        QVERIFY(pages >= 3);
        // pdftotext ends a page with a form feed. Skipping empty parts drops the empty remainder
        // after the last one, so the parts line up with the pages.
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int i = 0; i < pages; ++i) {
            QVERIFY(Squeezed(pageTexts.at(i)).contains(QStringLiteral("编码药品名称金额文本")));
            QVERIFY(Squeezed(pageTexts.at(i)).contains(QStringLiteral("第%1页").arg(i + 1)));
        }
        QVERIFY(Squeezed(text).contains(QStringLiteral("X150药品150")));
        // The title occurs once in the whole text although the headings repeat, so it is not part
        // of what is carried over to later pages.
        QCOMPARE(Squeezed(text).count(QStringLiteral("药品入库单")), 1);
    }

    // A list wider than the page: the printer dialog is offered in landscape, the user may
    // cancel it, and what prints is never smaller than 7 points, the columns that do not fit
    // running on in a further band of pages.
    void wideListPrintsLandscapeAndReadable_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("printer chosen") << true;
        QTest::newRow("dialog cancelled") << false;
    }
    void wideListPrintsLandscapeAndReadable()
    {
        QFETCH(bool, chosen);
        // The four visible columns take 60 + 120 + 80 + 80 = 340 pixels. The 29 added here bring
        // the list to 2,660, far more than a landscape page holds at a readable size.
        for (int c = 1; c <= 29; ++c)
            grid->addColumn(QStringLiteral("NAME"), QStringLiteral("列%1").arg(c), 80);
        grid->columnsChanged();
        QStringList asked;
        // Stands in for the printer dialog. It is handed the device before anything is drawn, so
        // the orientation noted here is the one the user would be offered, and returning false
        // cancels the print.
        SetPrinterChooser([&](QPagedPaintDevice &device, const QString &job) {
            asked << job + (device.pageLayout().orientation() == QPageLayout::Landscape ? QStringLiteral(" 横向")
                                                                                        : QStringLiteral(" 纵向"));
            return chosen;
        });
        TfrmPrintGrid window(grid, {QStringLiteral("药品总库存信息"), {}, {}, {}, {}, {}});
        window.BtnPrintClick();
        // The chooser holds references to local variables. It is removed before the checks because
        // a failing check leaves the function at once and would leave those references dangling.
        SetPrinterChooser({});
        QCOMPARE(asked, QStringList{QStringLiteral("药品总库存信息 横向")});
        // After a cancel, either no file was started or the one that was started is empty. Both
        // count as nothing printed.
        if (!chosen) {
            QVERIFY(pdf->files.size() <= 1);
            QVERIFY(pdf->files.isEmpty() || QFileInfo(pdf->files.last()).size() == 0);
            return;
        }
        const QString text = Squeezed(pdf->lastText());
        for (int c = 1; c <= 29; ++c)
            QVERIFY2(text.contains(QStringLiteral("列%1").arg(c)), qPrintable(QString::number(c)));
        QVERIFY(text.contains(QStringLiteral("阿莫西林")));
        // The words in the file were confirmed just above, so the result is the height of a real
        // word and not the starting value of the search.
        const double smallest = SmallestWordHeight(pdf->files.last());
        // The bound is a little under the 7 points required of the font, because what is measured
        // is the box pdftotext draws round a word and not the font size itself.
        QVERIFY2(smallest >= 6.5, qPrintable(QString::number(smallest)));
    }

    // A list too wide for the page runs on in bands of columns: each band's page shows only
    // its own columns, repeats the code and name columns, carries the whole title and
    // condition line, and the bands share the columns out so that none holds one alone.
    // A leading column that holds nothing (an id no drug has, a hidden one) keeps its place
    // and does not hide the code and name behind it.
    void wideSheetPrintsInBands_data()
    {
        // The number of columns placed before the code, 0 or 1. The second value is that column's
        // width, where 0 stands for a hidden column.
        QTest::addColumn<int>("blank");
        QTest::addColumn<double>("blankWidth");
        QTest::newRow("code first") << 0 << 0.0;
        QTest::newRow("empty id first") << 1 << 8.0;
        QTest::newRow("hidden column first") << 1 << 0.0;
    }
    // Builds its sheet by hand and draws it with DrawSheet, without a grid or a window, so that
    // the leading column's width and contents can be set exactly.
    void wideSheetPrintsInBands()
    {
        QFETCH(int, blank);
        QFETCH(double, blankWidth);
        const QString title = QStringLiteral("第一医院药品进/出存月报（明细）");
        const QString condition = QStringLiteral("统计日期:2026.11.01至2026.11.30药库:中心药库");
        constexpr int figures = 14;
        Sheet sheet;
        // With a blank column in front the code moves from column 0 to column 1, and the sheet
        // grows from 16 to 17 columns. All later positions are counted from here, so the three
        // cases share the same code.
        const int code = blank;
        const int columns = code + 2 + figures;
        // Set even when the width is 0, since that is what makes the column a hidden one.
        if (blank)
            sheet.SetColumnWidth(0, blankWidth);
        sheet.SetColumnWidth(code, 8);
        sheet.SetColumnWidth(code + 1, 16);
        for (int c = code + 2; c < columns; ++c)
            sheet.SetColumnWidth(c, 11);
        SheetStyle line;
        line.font.size = 16;
        line.font.bold = true;
        line.hAlign = SheetHAlign::Centre;
        sheet.SetText(0, 0, title);
        // Title and condition are merged across the full width of the sheet, which is wider than a
        // page. Each band must still draw them whole and not just the stretch above its own
        // columns.
        sheet.Merge({0, 0, 0, columns - 1});
        sheet.SetStyle({0, 0, 0, columns - 1}, line);
        sheet.SetRowHeight(0, 30);
        line.font.size = 11;
        line.font.bold = false;
        line.hAlign = SheetHAlign::Left;
        sheet.SetText(1, 0, condition);
        sheet.Merge({1, 0, 1, columns - 1});
        sheet.SetStyle({1, 0, 1, columns - 1}, line);
        SheetStyle cell;
        cell.border = true;
        // Gives the blank column a heading but no values below it. It must still count as holding
        // nothing, so that the code and name after it are the ones repeated.
        if (blank)
            sheet.SetText(2, 0, QStringLiteral("产品ID"));
        sheet.SetText(2, code, QStringLiteral("编码"));
        sheet.SetText(2, code + 1, QStringLiteral("名称"));
        // The first figure column sits at code + 2, so c - code - 1 numbers the headings from 1 to
        // 14.
        for (int c = code + 2; c < columns; ++c)
            sheet.SetText(2, c, QStringLiteral("列%1").arg(c - code - 1));
        for (int r = 3; r < 6; ++r) {
            // Pads the row number to three digits, so row 3 gets the code Y003, the one looked for
            // on each page below.
            sheet.SetText(r, code, QStringLiteral("Y%1").arg(r, 3, 10, QLatin1Char('0')));
            sheet.SetText(r, code + 1, QStringLiteral("阿莫西林胶囊") + QString::number(r));
            for (int c = code + 2; c < columns; ++c)
                sheet.SetValue(r, c, 1234567890.25 + c);
        }
        sheet.SetStyle({2, 0, 5, columns - 1}, cell);
        {
            // The inner block destroys the device when it ends. A PDF writer completes its file at
            // that point, so the text can be read only afterwards.
            std::unique_ptr<QPagedPaintDevice> device = OpenPrintDevice(QStringLiteral("月报"));
            // The 2 is the row of the column headings. The title and the condition lie above it
            // and the lines below it.
            DrawSheet(sheet, 2, *device, false);
        }
        const QStringList pages = pdf->lastText().split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        // Counts, for each figure column, the pages that show its heading. At the end each count
        // must be exactly 1: 0 means the column was lost, 2 that it was printed twice.
        QMap<int, int> pagesOfColumn;
        for (const QString &page : pages) {
            const QString flat = Squeezed(page);
            QVERIFY2(flat.contains(title), qPrintable(page));
            QVERIFY2(flat.contains(condition), qPrintable(page));
            QVERIFY2(flat.contains(QStringLiteral("编码名称")), qPrintable(page));
            QVERIFY2(flat.contains(QStringLiteral("Y003阿莫西林胶囊3")), qPrintable(page));
            int own = 0;
            for (int k = 1; k <= figures; ++k) {
                const QString heading = QStringLiteral("列%1").arg(k);
                const qsizetype at = flat.indexOf(heading);
                // 列1 is also the start of 列10 to 列14. A hit counts if no digit follows it, so a
                // page that begins with 列10 is not taken to hold 列1. The length test comes first
                // to keep the index inside the string.
                if (at >= 0 && (at + heading.size() >= flat.size() || !flat.at(at + heading.size()).isDigit())) {
                    ++pagesOfColumn[k];
                    ++own;
                }
            }
            // A band with a single figure column of its own would be a nearly empty page. The
            // columns must be shared out so that this does not happen.
            QVERIFY2(own >= 2, qPrintable(page));
        }
        for (int k = 1; k <= figures; ++k)
            QVERIFY2(pagesOfColumn.value(k) == 1, qPrintable(QStringLiteral("列%1").arg(k)));
    }

    // A list previewed from a query screen that is too wide for a portrait page turns the
    // page, so that its last columns do not stand alone on a page of their own.
    void widePreviewTurnsThePage()
    {
        // 1,060 pixels: too wide for a portrait A4 page even at the least readable size,
        // narrow enough for a landscape one.
        for (int c = 1; c <= 9; ++c)
            grid->addColumn(QStringLiteral("AMT"), QStringLiteral("列%1").arg(c), 80);
        // The width is made of 340 pixels for the visible fixture columns plus 9 times 80 for the
        // ones just added.
        grid->columnsChanged();
        PreviewCapture preview;
        // The footer carries the placeholder &[Page], which must be replaced by the page number
        // while drawing. The last check makes sure that it does not reach the paper as it stands.
        PreviewGridPrint(grid, {QStringLiteral("药品进出存月报"), QStringLiteral("药库:中心药库"),
                                QStringLiteral("第: &[Page] 页"), QString(), QString()});
        QCOMPARE(preview.titles, QStringList{QStringLiteral("药品进出存月报")});
        const QString text = pdf->lastText();
        QCOMPARE(Pages(text), 1);
        const QString flat = Squeezed(text);
        // All thirteen headings in one unbroken run show that the list was neither split into
        // bands nor reordered.
        QVERIFY2(flat.contains(QStringLiteral("编码药品名称金额文本列1列2列3列4列5列6列7列8列9")), qPrintable(text));
        QVERIFY(!flat.contains(QStringLiteral("&[Page]")));
    }

    // The pages of a long list are drawn under the busy cursor, for the preview as for the
    // printer, and the cursor is the user's again afterwards.
    void previewDrawsItsPagesUnderTheBusyCursor()
    {
        // The list has to run over several pages, because the cursor is sampled where a new page
        // begins.
        openRows(150);
        // A PDF writer that notes the application's override cursor at each page break, with -1
        // when none is set.
        struct Writer : QPdfWriter {
            using QPdfWriter::QPdfWriter;
            QList<int> shapes;
            // A writer starts with its first page already open, so this runs from the second page
            // on. Two noted shapes therefore mean at least three pages.
            bool newPage() override
            {
                const QCursor *c = QApplication::overrideCursor();
                shapes << (c ? int(c->shape()) : -1);
                return QPdfWriter::newPage();
            }
        };
        // Takes the place of the preview window: it renders the document into the watching writer
        // straight away. The shapes are copied out because the writer ends with the function.
        struct WatchingPreview : IPrintPreview {
            QString path;
            QList<int> shapes;
            void Preview(const QString &, const DocumentRenderer &render) override
            {
                Writer writer(path);
                render(writer);
                shapes = writer.shapes;
            }
        } preview;
        QTemporaryDir dir;
        preview.path = dir.filePath(QStringLiteral("preview.pdf"));
        SetPrintPreview(&preview);
        PreviewGridPrint(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}});
        // Removed before the checks, since the preview is a local object and a failing check
        // returns at once.
        SetPrintPreview(nullptr);
        QVERIFY(preview.shapes.size() >= 2);
        // Compares with a list of the same length filled with the wait cursor, so a single page
        // drawn under another cursor, or none, fails the test.
        QCOMPARE(preview.shapes, QList<int>(preview.shapes.size(), int(Qt::WaitCursor)));
        // A null pointer means that the override was taken back and the user's normal cursor shows
        // again.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void printCanBeCancelled()
    {
        openRows(150);
        // Aborts at the job's first call of ProcessMessages. The PDF must then hold one page and
        // must not reach the line X150.
        dialog->cancelAt = 1;
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        window.BtnPrintClick();
        const QString text = pdf->lastText();
        QCOMPARE(Pages(text), 1);
        QVERIFY(!Squeezed(text).contains(QStringLiteral("X150")));
    }

    void savesAsXlsx()
    {
        QTemporaryDir dir;
        // The path the save dialog will answer with. It already ends in .xlsx here, unlike in the
        // next test.
        files->path = dir.filePath(QStringLiteral("grid.xlsx"));
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), QStringLiteral("药库:中心药库"), {}, {}, {}, {}});
        ClickControl(&window, QStringLiteral("BtnSave"));
        QCOMPARE(prompter->texts(), QStringList());
        // A workbook keeps its texts in this shared part and its cells refer to them by index, so
        // texts are looked for here and not in the sheet's own XML.
        const QString strings = ReadGridPart(files->path, "xl/sharedStrings.xml");
        QVERIFY2(strings.contains(QStringLiteral("药品入库单")), qPrintable(strings));
        QVERIFY(strings.contains(QStringLiteral("阿莫西林")));
        QVERIFY(strings.contains(QStringLiteral("合计")));
        // The title in row 1 is merged over A to D, the four visible columns. Counting the hidden
        // one would give A1:E1.
        QVERIFY(ReadGridPart(files->path, "xl/worksheets/sheet1.xml")
                    .contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
    }

    // Amounts are numbers in the grid's format (a SUM over them works), dates are
    // dates, texts that look like numbers stay texts, and the hidden column is not
    // written at all.
    void savedCellsKeepTheirKinds()
    {
        // Adds a date kept as eight characters and a quantity with three decimals to this test's
        // table. The query is then given a longer field list and opened again before the grid gets
        // the matching columns.
        db->admin(QStringLiteral("ALTER TABLE t_lines ADD COLUMN rq char(8), ADD COLUMN qty numeric(14,3)"));
        db->admin(QStringLiteral("UPDATE t_lines SET rq = '20261214', qty = -0.5 WHERE code = 'A'"));
        db->admin(QStringLiteral("UPDATE t_lines SET rq = '20270105', qty = 4.167 WHERE code = 'B'"));
        q->SQL = {QStringLiteral("select CODE, NAME, AMT, TXT, NOTE, RQ, QTY from t_lines order by CODE")};
        q->Open();
        grid->addColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 80);
        grid->addColumn(QStringLiteral("QTY"), QStringLiteral("数量"), 80);
        grid->columnsChanged();
        QTemporaryDir dir;
        // The name has no extension on purpose: the file must appear with .xlsx added to it.
        files->path = dir.filePath(QStringLiteral("typed"));
        QWidget main;
        // The message about the saved file goes to the status bar of the installed screen host, so
        // the test supplies one to read it from.
        MdiScreenHost host(&main, nullptr);
        InstallScreenHost(&host);
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        ClickControl(&window, QStringLiteral("BtnSave"));
        // The host is a local object and is taken out before the first check can leave the
        // function.
        InstallScreenHost(nullptr);
        const QString saved = files->path + QStringLiteral(".xlsx");
        QVERIFY(QFile::exists(saved));
        QCOMPARE(host.StatusText(2), QStringLiteral("已保存到%1").arg(QDir::toNativeSeparators(saved)));
        const QString xml = ReadGridPart(saved, "xl/worksheets/sheet1.xml");
        const QString styles = ReadGridPart(saved, "xl/styles.xml");
        const QString strings = ReadGridPart(saved, "xl/sharedStrings.xml");
        // Row 3 is the first line (title, headings); C is the amount, D the text, E the date, F the quantity.
        QVERIFY2(xml.contains(QStringLiteral("<c r=\"C3\" s=\"")) && xml.contains(QStringLiteral("><v>10.5</v></c>")),
                 qPrintable(xml));
        // The attribute t="s" marks a cell that refers to a shared text. The value 12.50 in the
        // text column must be stored this way and not as the number 12.5.
        QVERIFY2(QRegularExpression(QStringLiteral("<c r=\"D3\" s=\"\\d+\" t=\"s\">")).match(xml).hasMatch(),
                 qPrintable(xml));
        // A workbook stores a date as a count of days from 1899-12-30, so 2026-12-14 becomes
        // 46370. The date format makes it show as a date.
        QVERIFY(QRegularExpression(QStringLiteral("<c r=\"E3\" s=\"\\d+\"><v>46370</v></c>")).match(xml).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("<c r=\"F3\" s=\"\\d+\"><v>-0.5</v></c>")).match(xml).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("<c r=\"F4\" s=\"\\d+\"><v>4.167</v></c>")).match(xml).hasMatch());
        // Rows 3 to 7 hold the five lines, so the totals are in row 8. The sum is written as the
        // number 21, not as the shown text 21.00.
        QVERIFY(QRegularExpression(QStringLiteral("<c r=\"C8\" s=\"\\d+\"><v>21</v></c>")).match(xml).hasMatch());
        QVERIFY2(styles.contains(QStringLiteral("formatCode=\"0.00\"")), qPrintable(styles));
        // The quantity column was given no display format in this test, so its three decimals must
        // have been found some other way than from the column.
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"0.000\"")));
        QVERIFY(styles.contains(QStringLiteral("formatCode=\"yyyy.mm.dd\"")));
        QVERIFY(!strings.contains(QStringLiteral("隐藏一")));
        QVERIFY(!strings.contains(QStringLiteral("备注")));
        // Keeps its trailing zero, which shows that the text was not passed through a number on
        // its way into the file.
        QVERIFY(strings.contains(QStringLiteral("12.50")));
    }

    // The one routine every export writes its cells through: what a column shows becomes a
    // number, a date or a text, with the format it is shown in.
    void exportCellKeepsItsKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("columnFormat");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("format");
        // An invalid QVariant, the value expected for a cell that is left empty.
        const QVariant none;
        QTest::newRow("amount shown at one decimal") << QVariant(QStringLiteral("1207.5")) << true << "0.00"
                                                     << "JE0000" << QVariant(1207.5) << "0.00";
        // Without a column format the expected one follows the decimals shown: "-0.25" gives 0.00,
        // and "24" further down gives 0.
        QTest::newRow("negative half, no format")
            << QVariant(QStringLiteral("-0.25")) << true << QString() << "CJ0000" << QVariant(-0.25) << "0.00";
        // A real double counts as a number even though the column is not marked as one. It keeps
        // its full value of 4.1666..., and just the format limits it to three decimals.
        QTest::newRow("part box of a number field") << QVariant(100.0 / 24) << false << "0.000"
                                                    << "SL0000" << QVariant(100.0 / 24) << "0.000";
        QTest::newRow("whole count as shown")
            << QVariant(QStringLiteral("24")) << true << QString() << "NO" << QVariant(24.0) << "0";
        // A number column may hold text, as a totals row does. What does not read as a plain
        // number stays a text without a format, and so does "1,207.50" in the next case.
        QTest::newRow("label in a totals row") << QVariant(QStringLiteral("合计")) << true << "0.00"
                                               << "JE0000" << QVariant(QStringLiteral("合计")) << QString();
        QTest::newRow("thousands stay as shown") << QVariant(QStringLiteral("1,207.50")) << true << "0.00"
                                                 << "JE0000" << QVariant(QStringLiteral("1,207.50")) << QString();
        // The column is not marked as numeric, so the digits stay a text. Turned into a number,
        // the code would lose its leading zeros and become 123.
        QTest::newRow("code with leading zeros") << QVariant(QStringLiteral("00123")) << false << QString() << "YPBM00"
                                                 << QVariant(QStringLiteral("00123")) << QString();
        // Eight digits alone do not make a date. The same text 20261214 becomes one under the
        // field RKRQ00 and stays text under DJH000 in the next case, so the field name decides.
        QTest::newRow("stored date of a date field") << QVariant(QStringLiteral("20261214")) << false << QString()
                                                     << "RKRQ00" << QVariant(QDate(2026, 12, 14)) << "yyyy.mm.dd";
        QTest::newRow("eight digits of another field") << QVariant(QStringLiteral("20261214")) << false << QString()
                                                       << "DJH000" << QVariant(QStringLiteral("20261214")) << QString();
        // A date written with points is taken as a date by its form, here under a field name that
        // does not mark one.
        QTest::newRow("date as shown") << QVariant(QStringLiteral("2027.01.05")) << false << QString() << "BZ0000"
                                       << QVariant(QDate(2027, 1, 5)) << "yyyy.mm.dd";
        // A single blank counts as empty, and the column's format is dropped together with the
        // value.
        QTest::newRow("empty") << QVariant(QStringLiteral(" ")) << true << "0.00"
                               << "JE0000" << none << QString();
    }
    void exportCellKeepsItsKind()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, number);
        QFETCH(QString, columnFormat);
        QFETCH(QString, field);
        QFETCH(QVariant, cell);
        QFETCH(QString, format);
        const ExportCell got = ExportCellOf(value, ExportColumn{number, columnFormat, field});
        // The type is compared separately because QVariant treats numbers of different types as
        // equal. An integer 24 would otherwise pass for the double 24.0.
        QCOMPARE(got.value.typeId(), cell.typeId());
        QCOMPARE(got.value, cell);
        QCOMPARE(got.format, format);
    }

    void noRowsIsSaid()
    {
        // Empties the table after init has filled it, then reads the list again without adding
        // lines.
        db->admin(QStringLiteral("DELETE FROM t_lines"));
        openRows(0);
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // The message is expected as soon as the window has been constructed. The window still
        // gets its sheet, with the headings in row 1 under the title.
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有您要的统计结果！")});
        QCOMPARE(window.CurrentSheet().Text(1, 1), QStringLiteral("药品名称"));
    }

    // The window's format commands change the chosen cells only: the amount and text of the
    // first two lines (sheet rows 2 and 3, columns 2 and 3).
    void sheetWindowFormatsTheSelection_data()
    {
        // The name of a command in the test's table. The looks beside it read
        // side/height/wrap/text/edges: "R/M/-/10.50/LTRB" is right, middle, no wrapping, the text
        // 10.50 and lines on all four edges.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen"); // the look of the first chosen cell afterwards
        QTest::addColumn<QString>("corner"); // the look of the last one
        // The tool bar's alignment sets three things at once: the side, the bottom position and
        // wrapping. The menu commands below change one direction and leave the other as it was.
        QTest::newRow("tool bar left") << "toolLeft"
                                       << "L/B/wrap/10.50/LTRB"
                                       << "L/B/wrap/12,50/LTRB";
        QTest::newRow("tool bar centre") << "toolCentre"
                                         << "C/B/wrap/10.50/LTRB"
                                         << "C/B/wrap/12,50/LTRB";
        QTest::newRow("menu centre keeps the middle") << "centre"
                                                      << "C/M/-/10.50/LTRB"
                                                      << "C/M/-/12,50/LTRB";
        QTest::newRow("menu top keeps the side") << "top"
                                                 << "R/T/-/10.50/LTRB"
                                                 << "L/T/-/12,50/LTRB";
        // A number format shows on the amount alone. The second cell holds "12,50" as a text, so
        // its look stays the same under the four number formats.
        QTest::newRow("currency") << "currency"
                                  << "R/M/-/\u00A510.50/LTRB"
                                  << "L/M/-/12,50/LTRB";
        QTest::newRow("thousands") << "thousands"
                                   << "R/M/-/10.50/LTRB"
                                   << "L/M/-/12,50/LTRB";
        // A percent format shows the value times 100, so 10.50 becomes 1050.00%.
        QTest::newRow("percent") << "percent"
                                 << "R/M/-/1050.00%/LTRB"
                                 << "L/M/-/12,50/LTRB";
        // An empty format shows the plain value, which drops the trailing zero of 10.50.
        QTest::newRow("general") << "general"
                                 << "R/M/-/10.5/LTRB"
                                 << "L/M/-/12,50/LTRB";
        // The chosen block is two by two. Outer lines leave the top left cell just its left and
        // top edges and the bottom right cell just its right and bottom ones. Inner lines give the
        // opposite pairs, so these commands replace the edges already there.
        QTest::newRow("outer lines") << "outer"
                                     << "R/M/-/10.50/LT"
                                     << "L/M/-/12,50/RB";
        QTest::newRow("inner lines") << "inner"
                                     << "R/M/-/10.50/RB"
                                     << "L/M/-/12,50/LT";
        QTest::newRow("all lines") << "all"
                                   << "R/M/-/10.50/LTRB"
                                   << "L/M/-/12,50/LTRB";
        QTest::newRow("no lines") << "none"
                                  << "R/M/-/10.50/-"
                                  << "L/M/-/12,50/-";
    }
    void sheetWindowFormatsTheSelection()
    {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, corner);
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        auto *model = window.F1Book->model();
        // Selects the block from row 2, column 2 to row 3, column 3 through the selection model,
        // without mouse events.
        window.F1Book->selectionModel()->select(QItemSelection(model->index(2, 2), model->index(3, 3)),
                                                QItemSelectionModel::Select);
        // Ties the names from the data rows to the calls they stand for. The lambdas refer to the
        // local window, which outlives them.
        const QHash<QString, std::function<void()>> commands{
            {"toolLeft", [&] { window.AlignOnToolBar(SheetHAlign::Left); }},
            {"toolCentre", [&] { window.AlignOnToolBar(SheetHAlign::Centre); }},
            {"centre", [&] { window.AlignHorizontally(SheetHAlign::Centre); }},
            {"top", [&] { window.AlignVertically(SheetVAlign::Top); }},
            {"currency", [&] { window.SetNumberFormat(QStringLiteral("\u00A5#,##0.00")); }},
            {"thousands", [&] { window.SetNumberFormat(QStringLiteral("#,##0.00")); }},
            {"percent", [&] { window.SetNumberFormat(QStringLiteral("0.00%")); }},
            {"general", [&] { window.SetNumberFormat(QString()); }},
            {"outer", [&] { window.SetLines(Sheet::Lines::Outer); }},
            {"inner", [&] { window.SetLines(Sheet::Lines::Inner); }},
            {"all", [&] { window.SetLines(Sheet::Lines::All); }},
            {"none", [&] { window.SetLines(Sheet::Lines::None); }},
        };
        // A name missing from the table would yield an empty function, and calling that throws. A
        // new data row therefore needs an entry above as well.
        commands.value(command)();
        const Sheet &sheet = window.CurrentSheet();
        // Condenses a cell's look into one string, so a single comparison covers alignment,
        // wrapping, text and edges, and a failure shows them together. Edges are listed in the
        // fixed order L, T, R, B.
        const auto look = [&sheet](int row, int column) {
            const SheetStyle &st = sheet.Style(row, column);
            QString edges;
            const int e = st.Edges();
            for (auto [bit, letter] : {std::pair{EdgeLeft, 'L'}, {EdgeTop, 'T'}, {EdgeRight, 'R'}, {EdgeBottom, 'B'}})
                if (e & bit)
                    edges += QLatin1Char(letter);
            const QString h = st.hAlign == SheetHAlign::Left     ? "L"
                              : st.hAlign == SheetHAlign::Centre ? "C"
                              : st.hAlign == SheetHAlign::Right  ? "R"
                                                                 : "G";
            const QString v = st.vAlign == SheetVAlign::Top ? "T" : st.vAlign == SheetVAlign::Centre ? "M" : "B";
            return QStringList{h, v, st.wrap ? "wrap" : "-", sheet.Text(row, column), edges.isEmpty() ? "-" : edges}
                .join(u'/');
        };
        QCOMPARE(look(2, 2), chosen);
        QCOMPARE(look(3, 3), corner);
        // Outside the choice nothing changed.
        QCOMPARE(look(4, 2), QStringLiteral("R/M/-/7.00/LTRB"));
    }

    // "设置字体" starts at the chosen cell's font and gives the chosen cells the font picked.
    void sheetWindowSetsTheFont()
    {
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // Makes the first line's name the current cell. Its font is the one the dialog must open
        // with.
        window.F1Book->setCurrentIndex(window.F1Book->model()->index(2, 1));
        double offered = 0;
        QFont picked;
        // Plays the user in the font dialog: notes the size offered, sets another font and
        // accepts. The noted values are checked after the dialog has closed.
        SetModalRunner([&offered, &picked](QDialog *d) {
            auto *dialog = qobject_cast<QFontDialog *>(d);
            offered = dialog->currentFont().pointSizeF();
            QFont f = dialog->currentFont();
            f.setPointSize(14);
            f.setUnderline(true);
            f.setStrikeOut(true);
            dialog->setCurrentFont(f);
            // What the dialog holds now, as far as the installed fonts allow.
            picked = dialog->currentFont();
            return int(QDialog::Accepted);
        });
        window.BtnFontClick();
        // The size the lines have in the sheet, so the dialog opened with the cell's font and not
        // with its own default.
        QCOMPARE(offered, 9.0);
        const SheetFont &font = window.CurrentSheet().Style(2, 1).font;
        QCOMPARE(font.size, 14.0);
        QCOMPARE(font.name, picked.family());
        QCOMPARE(font.bold, picked.bold());
        QCOMPARE(font.italic, picked.italic());
        QCOMPARE(font.underline, picked.underline());
        QCOMPARE(font.strikeOut, picked.strikeOut());
        QVERIFY(font.underline && font.strikeOut);
        // The same column one row lower keeps its size, so the font went to the chosen cell alone.
        QCOMPARE(window.CurrentSheet().Style(3, 1).font.size, 9.0);
    }

    // "显示比例：" enlarges the columns and the fonts on the screen; the sheet is unchanged.
    void sheetWindowZooms()
    {
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // Width and font size are taken at the window's starting zoom, and the values at 200% are
        // compared with twice these.
        const int width = window.F1Book->columnWidth(1);
        const QModelIndex cell = window.F1Book->model()->index(2, 1);
        const double size = cell.data(Qt::FontRole).value<QFont>().pointSizeF();
        window.SetZoom(200);
        // Column widths are whole pixels, so rounding may leave them slightly off the exact
        // double. Two pixels are allowed for that.
        QVERIFY(std::abs(window.F1Book->columnWidth(1) - 2 * width) <= 2);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().pointSizeF(), 2 * size);
        QCOMPARE(window.CmbZoom->currentText(), QStringLiteral("200%"));
        // The font size stored in the sheet stays at 9 although the view shows 18, so the zoom
        // does not leak into what is printed or saved.
        QCOMPARE(window.CurrentSheet().Style(2, 1).font.size, 9.0);
    }

    void sheetWindowShowsWholeTitles_data()
    {
        // A bar in the title separates its lines: "合计|中草药|进销差价" has three. The widths are in
        // pixels and mostly too narrow for the text, so the window has to make room itself.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("zoom");
        // A query screen's export has a title and no condition line.
        QTest::newRow("grouped title, no condition line") << "西药费|零售金额" << 30 << "" << 100;
        QTest::newRow("grouped title under a condition line") << "中成药|购进金额" << 85 << "部门:中心药库" << 100;
        QTest::newRow("three lines") << "合计|中草药|进销差价" << 40 << "部门:中心药库" << 100;
        QTest::newRow("one long title") << "进口药品注册证号" << 20 << "" << 100;
        QTest::newRow("grouped title enlarged") << "西药费|零售金额" << 85 << "" << 150;
    }
    // The window shows every column title whole, each of its lines in full: no title is
    // cut to "西药..." by a column too narrow or a row too low for it.
    void sheetWindowShowsWholeTitles()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(QString, condition);
        QFETCH(int, zoom);
        // The title under test goes on an added column, which is the last one. That is where the
        // check below looks for it.
        grid->addColumn(QStringLiteral("AMT"), title, width);
        grid->columnsChanged();
        TfrmPrintGrid window(grid, {QStringLiteral("药品进出存报表"), condition, {}, {}, {}, {}});
        // The window is really shown, and the test waits until it is exposed, so that the sizes
        // measured are those of a laid out view.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (zoom != 100)
            window.SetZoom(zoom);
        QTableView *view = window.F1Book;
        QAbstractItemModel *model = view->model();
        // The heading row is searched for by its first title, because a condition line pushes it
        // one row down. The loop stops at the first hit.
        int heading = -1;
        for (int r = 0; r < model->rowCount() && heading < 0; ++r)
            if (model->index(r, 0).data().toString() == QStringLiteral("编码"))
                heading = r;
        QVERIFY(heading >= 0);
        // The bars of the title must arrive in the cell as line breaks, or the height check would
        // measure one long line.
        QCOMPARE(model->index(heading, model->columnCount() - 1).data().toString(),
                 QString(title).replace(QLatin1Char('|'), QLatin1Char('\n')));
        // The room the view's own style gives a text drawn whole, line by line; the cell it
        // draws is a grid line smaller than its column and row.
        QStyleOptionViewItem option;
        // Takes over the view's font and style, so the size hint matches what the view will draw.
        option.initFrom(view);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex cell = model->index(heading, c);
            // Asks the delegate that draws the cell how much room its text needs, which follows
            // the zoomed font as well. The check covers the whole heading row, not just the added
            // column.
            const QSize need = view->itemDelegateForIndex(cell)->sizeHint(option, cell);
            const QSize room(view->columnWidth(c) - 1, view->rowHeight(heading) - 1);
            // Turns the line breaks back into bars so that the failure message stays on one line.
            const QString text = cell.data().toString().replace(QLatin1Char('\n'), QLatin1Char('|'));
            QVERIFY2(room.width() >= need.width() && room.height() >= need.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 < %4x%5")
                                    .arg(text)
                                    .arg(room.width())
                                    .arg(room.height())
                                    .arg(need.width())
                                    .arg(need.height())));
        }
    }

    // "打开文件" reads a workbook into the window; a file that is no workbook changes nothing.
    void sheetWindowOpensAWorkbook()
    {
        QTemporaryDir dir;
        // A small workbook that differs from the grid's sheet, with a text at the top left and a
        // number in the second row. It is saved with the program's own writer, so this is also a
        // round trip.
        Sheet other;
        other.SetText(0, 0, QStringLiteral("盘点表"));
        other.SetValue(1, 1, 12.5);
        const QString book = dir.filePath(QStringLiteral("盘点.xlsx"));
        SaveSheetAsXlsx(other, book);
        const QString junk = dir.filePath(QStringLiteral("junk.xlsx"));
        // A file with the right extension but contents that are no zip archive, so the name alone
        // does not give it away.
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        // Replaces the fixture's dialogs for this test, since here the file to open has to be
        // chosen.
        ChosenFileDialogs chosen;
        SetFileDialogs(&chosen);
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // The junk file is opened first, while the grid's own sheet is still there to prove that
        // nothing was replaced.
        chosen.file = junk;
        window.BtnOpenClick();
        QCOMPARE(window.CurrentSheet().Text(0, 0), QStringLiteral("药品入库单"));
        chosen.file = book;
        window.BtnOpenClick();
        // Puts the fixture's dialogs back before the local object goes out of scope.
        SetFileDialogs(files);
        QCOMPARE(window.CurrentSheet().Text(0, 0), QStringLiteral("盘点表"));
        QCOMPARE(window.CurrentSheet().Text(1, 1), QStringLiteral("12.5"));
        // The view's model must show the new workbook too, not just the sheet behind it.
        QCOMPARE(window.F1Book->model()->index(0, 0).data().toString(), QStringLiteral("盘点表"));
        QCOMPARE(prompter->texts(), QStringList());
    }

    // "打印设置" chooses the printer the window's prints go to, or the PDF file.
    void sheetWindowPrintsOnThePrinterSetUp()
    {
        // Stands in for the setup dialog: it writes the printer into the target it is handed and
        // returns true, as after OK.
        SetPrintTargetChooser([](PrintTarget &target) {
            target.printerName = QStringLiteral("药库激光打印机");
            return true;
        });
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        // Prints once before the setup and once after it, so the change is seen to come from the
        // setup button.
        window.BtnPrintClick();
        ClickControl(&window, QStringLiteral("BtnPrintSetup"));
        window.BtnPrintClick();
        SetPrintTargetChooser(nullptr);
        // The first print names no printer and the second the chosen one. The extra parentheses
        // keep the comma inside the braces from being read as another macro argument.
        QCOMPARE(pdf->printerNames, (QStringList{QString(), QStringLiteral("药库激光打印机")}));
    }
    void sheetWindowPrintsIntoTheFileSetUp()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("入库单.pdf"));
        // Fills in a file and leaves the printer name empty, which sends the output to that file.
        SetPrintTargetChooser([&file](PrintTarget &target) {
            target = PrintTarget{QString(), file};
            return true;
        });
        QStringList asked;
        // Counts how often the printer dialog is asked. It is expected once even though the output
        // goes to a file.
        SetPrinterChooser([&asked](QPagedPaintDevice &, const QString &job) {
            asked << job;
            return true;
        });
        TfrmPrintGrid window(grid, {QStringLiteral("药品入库单"), {}, {}, {}, {}, {}});
        ClickControl(&window, QStringLiteral("BtnPrintSetup"));
        window.BtnPrintClick();
        // Both choosers refer to local variables, so they are removed before the checks.
        SetPrintTargetChooser(nullptr);
        SetPrinterChooser({});
        QCOMPARE(asked, QStringList{QStringLiteral("药品入库单")});
        // The capturing device saw nothing: the pages went straight into the chosen file, whose
        // text is then read back.
        QVERIFY(pdf->files.isEmpty());
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(Squeezed(PdfCapture::Text(file)).contains(QStringLiteral("A阿莫西林10.5012.50")));
    }
};

// Supplies a main function with a QApplication, which the widgets here need. The class is declared
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
