// Print templates from the database: the report menu's run with its parameters,
// the preview's pages, printing and export, and documents printed through a
// template instead of their built-in layout.
#include "filedialogstubs.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/filedialogs.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "pdfcapture.h"
#include "platform/workbook.h"
#include "printing/abortform.h"
#include "printing/frmtpl_paramvalue.h"
#include "printing/frmtpl_preview.h"
#include "printing/planprint.h"
#include "printing/printreceipt.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <zip.h>

namespace {

// Reads one part of an .xlsx file, which is a zip archive of XML parts. The result is empty when
// the archive cannot be opened or has no such part, so a contains() check on it fails in both
// cases.
QString ReadTemplatePart(const QString &path, const char *part)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, part, 0);
        // The size in zip_stat is that of the unpacked part, so the buffer takes the whole text in
        // one read.
        data.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(data);
}

class TemplateCancelAt : public IAbortDialog
{
public:
    int cancelAt = -1;
    int runs = 0;
    void Show() override {}
    void ProcessMessages() override
    {
        // Cancels the job directly, without an abort form. With cancelAt at -1 this is not
        // reached, and runs merely counts the calls.
        if (++runs == cancelAt)
            AbortPrintJob();
    }
    void Hide() override {}
};

// A report of n generated drug rows on A4, 37 rows a page, with a two-level heading,
// page and report totals, and the department and row count asked for.
void AddGridTemplate(TestDb &db, int id, const QString &mainSql = QStringLiteral("SELECT :BMMC AS BMMC0"))
{
    // Some tests add a second template after the one from init, and both share this type row; the
    // conflict clause lets the second call pass.
    db.admin(QStringLiteral("INSERT INTO T_TEMPTYPE (F_SYSID, F_TYPEID, F_TYPENAME) VALUES ('3', 1, '测试报表')"
                            " ON CONFLICT DO NOTHING"));
    // The system id '3' has to match the SystemCode that init sets. The main statement is bound as
    // a value, so its own :BMMC mark is stored as text and filled in only when the report runs.
    db.admin(QStringLiteral("INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_NAMECN, F_WIDTH, F_HEIGHT,"
                            " F_ORIENTATION, F_DATASRC, F_MENUSHOW, F_MODEL, F_SQL)"
                            " VALUES ('3', ?, 1, '药品明细表', 2100, 2970, 0, 0, 1, 0, ?)"),
             {id, mainSql});
    // A label shows either a fixed caption, as Title and Foot do, or the value of a field, as Day
    // does with XT_DATE. The id is bound three times, once for each row.
    db.admin(QStringLiteral(
                 "INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_CAPTION, F_FIELD, F_LEFT, F_TOP,"
                 " F_WIDTH, F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_HALIGN, F_VALIGN, F_PRINT, F_VISUAL)"
                 " VALUES ('3', ?, 1, 'Title', '药品明细表', '', 100, 100, 1900, 80, '宋体', 16, '10', '2', '2',"
                 " '1', '1'),"
                 " ('3', ?, 2, 'Day', '', 'XT_DATE', 1500, 200, 500, 50, '宋体', 9, '00', '1', '2', '1', '1'),"
                 " ('3', ?, 3, 'Foot', '制表人', '', 100, 2800, 500, 50, '宋体', 9, '00', '0', '2', '1', '1')"),
             {id, id, id});
    // The field BMMC0 is the column name that the main statement gives to the typed department; a
    // main statement without that alias leaves this place blank.
    db.admin(QStringLiteral("INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD, F_LEFT, F_TOP,"
                            " F_WIDTH, F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_HALIGN, F_VALIGN, F_PRINT,"
                            " F_VISUAL) VALUES ('3', ?, 1, 'Dept', 'BMMC0', 100, 200, 1000, 50, '宋体', 9, '00', '0',"
                            " '2', '1', '1')"),
             {id});
    // The doubled quotes belong to the outer SQL literal and are stored as single ones. The number
    // typed for N decides how many rows the report has. Height, heading and detail values go with
    // the 37 rows a page which the page tests rely on, so they cannot be changed alone.
    db.admin(QStringLiteral(
                 "INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_LEFT, F_TOP, F_WIDTH,"
                 " F_HEIGHT, F_FIXROWS, F_FIXHEIGHT, F_DETAILHEIGHT, F_INTERVAL, F_FONTNAME1, F_FONTSIZE1,"
                 " F_FONTSTYLE1, F_FONTNAME2, F_FONTSIZE2, F_FONTSTYLE2, F_FIXCOLOR, F_LINECOLOR, F_BORDERCOLOR,"
                 " F_BORDERSTYLE, F_PRINTHEADER, F_PRINTDETAIL, F_PRINTHLINE, F_PRINTVLINE, F_FILLALL, F_VISUAL)"
                 " VALUES ('3', ?, 1, 'Grid', 'SELECT g AS NO, ''药品'' || g AS YPMC, 2.5 AS SL, 10 AS JE"
                 " FROM generate_series(1, :N) g ORDER BY g', 100, 300, 1900, 2000, 2, 60, 50, 0, '宋体', 10, '10',"
                 " '宋体', 9, '00', 16777215, 0, 0, 0, '1', '1', '1', '1', '0', '1')"),
             {id});
    // A bar in a caption separates the heading levels, and neighbours with the same upper part
    // share one merged cell. In the name column, "小计|合计" holds the label of the page total and
    // that of the report total.
    db.admin(
        QStringLiteral("INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD,"
                       " F_COLWIDTH, F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME, F_COLFIXED, F_COLPRINT,"
                       " F_COLVISUAL) VALUES"
                       " ('3', ?, 1, 0, '序号', 'NO', 200, 2, 0, 3, '', '0', '1', '1'),"
                       " ('3', ?, 1, 1, '药品|名称', 'YPMC', 700, 0, 0, 2, '小计|合计', '0', '1', '1'),"
                       " ('3', ?, 1, 2, '金额|数量', 'SL', 400, 1, 2, 2, '', '0', '1', '1'),"
                       " ('3', ?, 1, 3, '金额|金额', 'JE', 400, 1, 2, 2, '', '0', '1', '1')"),
        {id, id, id, id});
    // N is listed twice under one name, while runModal types a single value for it. BMMC takes
    // text; N must be a number, which numberParameterRefusesText relies on.
    db.admin(QStringLiteral("INSERT INTO T_SQLPARAMS (F_SYSID, F_TEMPID, F_SEQUENCE, F_PARAMID, F_PARAMNAME,"
                            " F_EDITTYPE, F_VALUETYPE, F_COMBOSTR) VALUES"
                            " ('3', ?, 1, 1, 'BMMC', 0, 0, ''), ('3', ?, 2, 2, 'N', 1, 1, ''),"
                            " ('3', ?, 3, 3, 'N', 1, 1, '')"),
             {id, id, id});
}

} // namespace

// Runs reports without a user: ShowTemplateReport opens its dialogs through the modal runner,
// runModal fills in the parameter dialog from typed and picked, and the preview is handed to
// onPreview. A test sets these members first, starts the report and then looks at shown, the
// prompter and the captured PDF files.
class TestPrintTemplate : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    PdfCapture *pdf = nullptr;
    ScriptedPrompter *prompter = nullptr;
    TemplateCancelAt *abortDialog = nullptr;
    SaveAsDialogs *files = nullptr;
    // What the modal runner saw: the parameter dialogs and previews, in order.
    QStringList shown;
    // The values typed into the parameter dialog, by control name; empty: cancel.
    QHash<QString, QString> typed;
    // The entries chosen in the dialog's lists, by control name.
    QHash<QString, QString> picked;
    // Called while the preview is open. The reference must not be kept, so a hook copies out what
    // the test needs later.
    std::function<void(TFrm_Tpl_Preview &)> onPreview;

    // Takes the place of the user in front of a modal dialog. It returns at once, so whatever a
    // test wants to do with a preview has to happen inside onPreview.
    int runModal(QDialog *dialog)
    {
        shown << dialog->objectName();
        if (auto *params = qobject_cast<TFrm_Tpl_ParamValue *>(dialog)) {
            if (typed.isEmpty())
                return QDialog::Rejected;
            // Keys are control names, which equal the parameter names, so each key has to belong
            // to a line edit of the dialog.
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                params->findChild<QLineEdit *>(it.key())->setText(it.value());
            for (auto it = picked.cbegin(); it != picked.cend(); ++it) {
                auto *box = params->findChild<QComboBox *>(it.key());
                // The list is searched by the text shown to the user. A text that is not in the
                // list gives index -1, which leaves nothing chosen.
                box->setCurrentIndex(box->findText(it.value()));
            }
            params->BtnOKClick();
            // The result is read from the dialog because OK may be refused: with "abc" for a
            // number the dialog is not accepted, and the report must stop there.
            return params->result();
        }
        if (auto *preview = qobject_cast<TFrm_Tpl_Preview *>(dialog)) {
            if (onPreview)
                onPreview(*preview);
            return QDialog::Rejected;
        }
        return QDialog::Rejected;
    }

    // The pages of the report the menu runs, as the preview holds them.
    TemplatePages runReport(int id)
    {
        // The pages are copied because the preview is only at hand during the hook. If no preview
        // opens, the result stays as constructed. The hook refers to this local, so a test that
        // opens another preview afterwards needs a hook of its own.
        TemplatePages pages;
        onPreview = [&pages](TFrm_Tpl_Preview &p) { pages = p.Pages(); };
        ShowTemplateReport(id);
        return pages;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        ResetSystemParamsForTest();
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        // Templates are stored per system; with another code here the rows from AddGridTemplate
        // would not belong to the running program.
        SystemCode = QStringLiteral("3");
        pdf = new PdfCapture;
        prompter = new ScriptedPrompter;
        abortDialog = new TemplateCancelAt;
        SetAbortDialog(abortDialog);
        files = new SaveAsDialogs;
        SetFileDialogs(files);
        shown.clear();
        // The usual answers: 100 rows make three pages of 37, 37 and 26. Tests replace single
        // entries, or clear the map to cancel.
        typed = {{QStringLiteral("BMMC"), QStringLiteral("中心药库")}, {QStringLiteral("N"), QStringLiteral("100")}};
        picked.clear();
        onPreview = nullptr;
        // Installed again before each test, which also undoes the runner that pageRanges puts in
        // its place.
        SetModalRunner([this](QDialog *d) { return runModal(d); });
        AddGridTemplate(*db, 901);
    }

    // Everything registered by pointer or callback is taken back before the objects are deleted,
    // so no global is left pointing at freed memory.
    void cleanup()
    {
        SetModalRunner(nullptr);
        SetFileDialogs(nullptr);
        SetAbortDialog(nullptr);
        SetTemplateEngine(nullptr);
        delete files;
        delete abortDialog;
        delete prompter;
        delete pdf;
        delete db;
    }

    void reportRunsWithItsParametersOverPages()
    {
        const TemplatePages pages = runReport(901);
        QCOMPARE(shown, (QStringList{"Frm_Tpl_ParamValue", "Frm_Tpl_Preview"}));
        QCOMPARE(pages.Count(), 3);
        const QStringList first = pages.Texts(0);
        QVERIFY(first.contains(QStringLiteral("药品明细表")));
        QVERIFY(first.contains(QStringLiteral("中心药库")));
        // One merged "金额" over its two lower cells; "序号" and "药品" span their levels.
        QCOMPARE(first.count(QStringLiteral("金额")), 2);
        QCOMPARE(first.count(QStringLiteral("数量")), 1);
        QCOMPARE(first.count(QStringLiteral("序号")), 1);
        // Texts gives one entry per cell and contains() compares whole entries, so "药品1" is not
        // satisfied by "药品10". Row 40 lies beyond the 37 rows of the first page.
        QVERIFY(first.contains(QStringLiteral("药品1")));
        QVERIFY(!first.contains(QStringLiteral("药品40")));
        int pageTotals = 0;
        for (int p = 0; p < 3; ++p)
            pageTotals += static_cast<int>(pages.Texts(p).count(QStringLiteral("小计")));
        QCOMPARE(pageTotals, 3);
        const QStringList last = pages.Texts(2);
        QVERIFY(last.contains(QStringLiteral("药品100")));
        // The page total stands on all three pages, the report total once, behind the last row.
        QCOMPARE(last.count(QStringLiteral("合计")), 1);
        QVERIFY(last.contains(QStringLiteral("250"))); // 100 x 2.5
        QVERIFY(last.contains(QStringLiteral("1000")));
    }

    // The printer picked under "打印机" takes the prints that follow; cancelling the
    // dialog keeps the one picked before.
    void printsGoToThePrinterChosenInThePreview()
    {
        QStringList offered;
        SetPrintTargetChooser([&offered](PrintTarget &target) {
            // Records what the dialog is opened with: no name at first, and the picked printer the
            // second time, which shows that the choice is remembered.
            offered << target.printerName;
            // The second opening answers as a cancelled dialog, leaving the target untouched.
            if (offered.size() > 1)
                return false;
            target.printerName = QStringLiteral("病区激光打印机");
            return true;
        });
        onPreview = [](TFrm_Tpl_Preview &p) {
            // Three prints in order: before any choice, after picking a printer and after
            // cancelling. The captured names must be empty, the picked one, and the picked one
            // again.
            p.actPrintExecute(2);
            p.actPrinter->trigger();
            p.actPrintExecute(1);
            p.actPrinter->trigger();
            p.actPrintExecute(1);
        };
        QVERIFY(ShowTemplateReport(901));
        // The chooser refers to a local list and is not among the things cleanup resets, so it is
        // removed here.
        SetPrintTargetChooser(nullptr);
        QCOMPARE(offered, (QStringList{QString(), QStringLiteral("病区激光打印机")}));
        QCOMPARE(pdf->printerNames,
                 (QStringList{QString(), QStringLiteral("病区激光打印机"), QStringLiteral("病区激光打印机")}));
    }

    // "打印到文件(PDF)" chosen under "打印机": 打印所有 writes the report into that file,
    // also where no printer is installed. With neither a printer nor a file the user is told.
    void printsIntoTheFileChosenInThePreview_data()
    {
        QTest::addColumn<bool>("fileChosen");
        QTest::newRow("file chosen") << true;
        QTest::newRow("no printer, no file") << false;
    }
    void printsIntoTheFileChosenInThePreview()
    {
        QFETCH(bool, fileChosen);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("药品明细表.pdf"));
        // No device is available for any printer, so a print can only succeed by going into the
        // chosen file.
        SetPrintDeviceFactory([](const QString &, const QString &) { return nullptr; });
        // Returning true without changing the target stands for a dialog confirmed with neither
        // printer nor file, which must lead to the message.
        SetPrintTargetChooser([&](PrintTarget &target) {
            if (fileChosen)
                target = PrintTarget{QString(), file};
            return true;
        });
        onPreview = [](TFrm_Tpl_Preview &p) {
            p.actPrinter->trigger();
            p.actPrintAll->trigger();
        };
        QVERIFY(ShowTemplateReport(901));
        SetPrintTargetChooser(nullptr);
        if (!fileChosen) {
            QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有可用的打印机")});
            return;
        }
        QVERIFY(prompter->records.isEmpty());
        QVERIFY(QFileInfo::exists(file));
        const QString text = PdfCapture::Text(file);
        QCOMPARE(Pages(text), 3);
        QVERIFY(Squeezed(text).contains(QStringLiteral("药品明细表")));
        // The row number and the drug name are neighbouring cells, so row 100 reads "100药品100"
        // once the spacing is gone.
        QVERIFY(Squeezed(text).contains(QStringLiteral("100药品100")));
    }

    // A report whose grid statement finds no row has nothing on its page: printing it
    // sends no blank paper and says that there is nothing to print.
    void emptyReportPrintsNothingAndSaysSo_data()
    {
        QTest::addColumn<int>("tag");
        // The tag is the argument of actPrintExecute: 1 prints the current page, 2 all pages;
        // pageRanges uses 3 for a chosen range.
        QTest::newRow("current page") << 1;
        QTest::newRow("all pages") << 2;
    }
    void emptyReportPrintsNothingAndSaysSo()
    {
        QFETCH(int, tag);
        typed[QStringLiteral("N")] = QStringLiteral("0");
        // Starts at a count no report can have, so the comparison also fails when the preview did
        // not open.
        int pages = -1;
        onPreview = [&](TFrm_Tpl_Preview &p) {
            pages = p.Pages().Count();
            p.actPrintExecute(tag);
        };
        QVERIFY(ShowTemplateReport(901));
        // The preview still holds one page although the grid is empty, so the page count alone
        // cannot decide whether there is something to print.
        QCOMPARE(pages, 1);
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有您要的统计结果！")});
    }

    void previewPrintsAndExportsTheSameCells()
    {
        QTemporaryDir dir;
        files->path = dir.filePath(QStringLiteral("报表.xlsx"));
        onPreview = [](TFrm_Tpl_Preview &p) {
            // A child widget counts as visible only while its window is shown, so the preview has
            // to be shown before the button is checked.
            p.show();
            QVERIFY(p.TlBtnExport->isVisible());
            // Printing and exporting start from the same open preview, so both outputs can be
            // compared with one set of texts.
            p.actPrintExecute(2);
            p.TlBtnExportClick();
        };
        QVERIFY(ShowTemplateReport(901));
        QCOMPARE(pdf->files.size(), 1);
        QCOMPARE(pdf->jobNames.first(), QStringLiteral("岚桥信息票据打印"));
        const QString text = pdf->lastText();
        QCOMPARE(Pages(text), 3);
        const QString flat = Squeezed(text);
        for (const char *t : {"药品明细表", "中心药库", "药品1", "药品100", "小计", "合计"})
            QVERIFY2(flat.contains(QString::fromUtf8(t)), t);

        const QString strings = ReadTemplatePart(files->path, "xl/sharedStrings.xml");
        // The "<" after "药品1" is the start of the closing tag in the XML, so the entry cannot be
        // satisfied by "药品10" or "药品100".
        for (const char *t : {"药品明细表", "序号", "金额", "数量", "药品1<", "药品100", "小计", "合计", "制表人"})
            QVERIFY2(strings.contains(QString::fromUtf8(t)), t);
        const QString sheet = ReadTemplatePart(files->path, "xl/worksheets/sheet1.xml");
        // The heading's "金额" spans C and D of its row; the title spans all four columns.
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"C3:D3\"/>")));
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
        // "序号" has one level only, so its cell covers both heading rows, 3 and 4.
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A3:A4\"/>")));
    }

    // A name typed without the extension gets the workbook's, and the status bar says
    // where the file went.
    void exportNamedWithoutExtension()
    {
        QTemporaryDir dir;
        files->path = dir.filePath(QStringLiteral("结果"));
        QWidget main;
        MdiScreenHost host(&main, nullptr);
        InstallScreenHost(&host);
        onPreview = [](TFrm_Tpl_Preview &p) { p.TlBtnExportClick(); };
        QVERIFY(ShowTemplateReport(901));
        // The host is a local object and must be uninstalled before it goes out of scope. It stays
        // alive itself, so its status text can still be read below.
        InstallScreenHost(nullptr);
        const QString saved = files->path + QStringLiteral(".xlsx");
        QVERIFY(QFile::exists(saved));
        // The extension has to be added before writing; a file under the bare name would mean the
        // workbook was saved twice or renamed only in the message.
        QVERIFY(!QFile::exists(files->path));
        QCOMPARE(host.StatusText(2), QStringLiteral("已保存到%1").arg(QDir::toNativeSeparators(saved)));
    }

    // The exported result holds numbers a spreadsheet program can sum, in the decimals
    // the page shows; names and the totals' labels stay texts.
    void exportedResultKeepsNumbers()
    {
        // PostgreSQL arrays start at 1, so g picks 1207.5, -0.25 and 0.5 in turn. The names 001 to
        // 003 look like numbers, to show that a text column stays text. 100 / 24 rounded to three
        // places is 4.167.
        db->admin(QStringLiteral("UPDATE T_CTLGRID SET F_SQL = 'SELECT g AS NO, ''00'' || g AS YPMC,"
                                 " round(100 / 24.0, 3) AS SL, (ARRAY[1207.5, -0.25, 0.5])[g]::numeric(14,2) AS JE"
                                 " FROM generate_series(1, :N) g ORDER BY g' WHERE F_TEMPID = 901"));
        // The array has three elements; more rows would bring NULL amounts into the sums.
        typed[QStringLiteral("N")] = QStringLiteral("3");
        QTemporaryDir dir;
        files->path = dir.filePath(QStringLiteral("结果.xlsx"));
        onPreview = [](TFrm_Tpl_Preview &p) { p.TlBtnExportClick(); };
        QVERIFY(ShowTemplateReport(901));
        const WorkbookSheet sheet = ReadFirstSheet(files->path);
        // Finds a row by its second cell, and only if that cell is a text. If "001" were exported
        // as the number 1, no row would match and the empty result would fail the size check
        // below.
        const auto rowOf = [&sheet](const QString &name) -> WorkbookRow {
            for (const WorkbookRow &row : sheet.rows)
                if (row.value(1).kind == WorkbookCell::Text && row.value(1).text == name)
                    return row;
            return {};
        };
        const QList<std::pair<QString, double>> lines = {{"001", 1207.5}, {"002", -0.25}, {"003", 0.5}};
        for (const auto &[name, amount] : lines) {
            const WorkbookRow row = rowOf(name);
            // Has to come before the at() calls, which need an existing index.
            QVERIFY2(row.size() == 4, qPrintable(name));
            QCOMPARE(row.at(0).kind, WorkbookCell::Number);
            QCOMPARE(row.at(2).kind, WorkbookCell::Number);
            QCOMPARE(row.at(2).number, 4.167);
            QCOMPARE(row.at(3).kind, WorkbookCell::Number);
            QCOMPARE(row.at(3).number, amount);
        }
        const WorkbookRow total = rowOf(QStringLiteral("合计"));
        QCOMPARE(total.value(3).kind, WorkbookCell::Number);
        // 1207.5 - 0.25 + 0.5 = 1207.75.
        QCOMPARE(total.value(3).number, 1207.75);
        QCOMPARE(total.value(2).kind, WorkbookCell::Number);
        // The total adds the values as shown, 3 x 4.167 = 12.501, and not the unrounded quotients,
        // which would give 12.5.
        QCOMPARE(total.value(2).number, 12.501);
    }

    void exportOnlyWhereTheTemplateAllowsIt()
    {
        db->admin(QStringLiteral("UPDATE T_CTLTEMP SET F_MENUSHOW = 0 WHERE F_TEMPID = 901"));
        // Both flags start with the opposite of what is expected, so a hook that did not run
        // cannot pass for a correct result.
        bool menuShows = true;
        onPreview = [&menuShows](TFrm_Tpl_Preview &p) {
            p.show();
            menuShows = p.TlBtnExport->isVisible();
        };
        QVERIFY(ShowTemplateReport(901));
        QVERIFY(!menuShows);
        // A document printed through the template may always be exported.
        bool documentShows = false;
        onPreview = [&documentShows](TFrm_Tpl_Preview &p) {
            p.show();
            documentShows = p.TlBtnExport->isVisible();
        };
        // Mode "0" opens the preview. The template is the same one whose menu flag has just been
        // cleared, so only the way it was started differs.
        PrintByTemplate(QStringLiteral("SELECT 'x' AS BMMC0"), QStringLiteral("SELECT 1 AS NO"), QStringLiteral("0"),
                        QStringLiteral("901"));
        QVERIFY(documentShows);
    }

    void pageRanges_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("printed");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // 37 rows a page: 1-37, 38-74, 75-100.
        QTest::newRow("all") << "" << 3 << QStringList{"药品1", "药品100"} << QStringList{};
        // Page 2 holds rows 38 to 74, so the rows on either side of it, 37 and 75, must be
        // missing.
        QTest::newRow("one page") << "2" << 1 << QStringList{"药品38", "药品74"} << QStringList{"药品37", "药品75"};
        // A start below the first page counts as page 1, so "0-2" prints two pages.
        QTest::newRow("from 0") << "0-2" << 2 << QStringList{"药品1", "药品74"} << QStringList{"药品75"};
        // A page beyond the end is brought back to the last one, here page 3 with rows 75 to 100.
        QTest::newRow("beyond the last") << "7" << 1 << QStringList{"药品75", "药品100"} << QStringList{"药品74"};
        // A reversed range is not swapped round; it selects no page, and no PDF is produced.
        QTest::newRow("start after end") << "3-2" << 0 << QStringList{} << QStringList{};
    }
    void pageRanges()
    {
        QFETCH(QString, range);
        QFETCH(int, printed);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        onPreview = [&range](TFrm_Tpl_Preview &p) {
            p.rbRange->setChecked(true);
            p.edtPageRange->setText(range);
            // Printing with tag 3 opens a further dialog. The range is already filled in at this
            // point, so the new runner only has to accept it.
            SetModalRunner([](QDialog *) { return QDialog::Accepted; });
            p.actPrintExecute(3);
        };
        ShowTemplateReport(901);
        QCOMPARE(pdf->files.size(), printed > 0 ? 1 : 0);
        // Without a file there is no text to read back.
        if (printed == 0)
            return;
        const QString text = pdf->lastText();
        QCOMPARE(Pages(text), printed);
        // Each row prints its number before the name: "38药品38...".
        const QString flat = Squeezed(text);
        for (const QString &t : present)
            QVERIFY2(flat.contains(t), qPrintable(t));
        // The cell after the name holds the quantity 2.5, so the added 2 marks the end of the
        // name: "药品372" can only come from row 37. Without it a short name would also be found
        // inside longer ones.
        for (const QString &t : absent)
            QVERIFY2(!flat.contains(t + u'2'), qPrintable(t));
    }

    void cancelledParametersShowNothing()
    {
        typed.clear();
        QVERIFY(!ShowTemplateReport(901));
        QCOMPARE(shown, QStringList{"Frm_Tpl_ParamValue"});
    }

    void numberParameterRefusesText()
    {
        typed[QStringLiteral("N")] = QStringLiteral("abc");
        QVERIFY(!ShowTemplateReport(901));
        QCOMPARE(prompter->texts(), QStringList{"N必须是数字!"});
        QCOMPARE(shown, QStringList{"Frm_Tpl_ParamValue"});
    }

    // A value with quotes in it is data, whatever it holds.
    void typedValuesAreBound()
    {
        // If the value were pasted into the statement, its quotes would change the SQL or break
        // it. The page has to show it character for character, with no error message.
        typed[QStringLiteral("BMMC")] = QStringLiteral("x' OR '1'='1");
        const TemplatePages pages = runReport(901);
        QVERIFY(prompter->records.isEmpty());
        QVERIFY(pages.Texts(0).contains(QStringLiteral("x' OR '1'='1")));
    }

    void invalidTemplateSqlIsReportedAndTheReportGoesOn()
    {
        AddGridTemplate(*db, 902, QStringLiteral("SELECT :BMMC AS BMMC0 FROM no_such_table"));
        const TemplatePages pages = runReport(902);
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records.first().caption, QStringLiteral("报表"));
        QCOMPARE(prompter->records.first().text,
                 QStringLiteral("无效的SQL语句：SELECT :BMMC AS BMMC0 FROM no_such_table"));
        // Only the main statement fails. The grid has its own statement and still fills its three
        // pages, while the field fed by the main row stays blank.
        QCOMPARE(pages.Count(), 3);
        QVERIFY(!pages.Texts(0).contains(QStringLiteral("中心药库")));
    }

    void missingTemplateIsSaidAndNothingPrints()
    {
        PrintByTemplate(QStringLiteral("SELECT 1 AS A"), QStringLiteral("SELECT 1 AS B"), QStringLiteral("1"),
                        QStringLiteral(" 4242 "));
        QCOMPARE(prompter->texts(), QStringList{"打印模板不存在，请联系管理员!"});
        QCOMPARE(pdf->files.size(), 0);
    }

    void cancelledDrawingKeepsNoPage()
    {
        // Enough rows for many pages, so the cancel arrives while the report is still being drawn.
        typed[QStringLiteral("N")] = QStringLiteral("3000");
        abortDialog->cancelAt = 3;
        const TemplatePages pages = runReport(901);
        QCOMPARE(pages.Count(), 0);
        // Shows that the cancelling run was reached; otherwise a count of 0 could have some other
        // cause.
        QVERIFY(abortDialog->runs >= 3);
    }

    void cancelledDocumentPrintsNothing()
    {
        abortDialog->cancelAt = 2;
        // The detail statement is given by the caller, so its columns need the names the grid's
        // columns are bound to: NO, YPMC, SL and JE. Mode "1" prints without a preview, so a
        // cancel must leave neither a file nor a dialog.
        PrintByTemplate(QStringLiteral("SELECT 'x' AS BMMC0"),
                        QStringLiteral("SELECT g AS NO, '药品' || g AS YPMC, 1 AS SL, 1 AS JE"
                                       " FROM generate_series(1, 3000) g"),
                        QStringLiteral("1"), QStringLiteral("901"));
        QVERIFY(abortDialog->runs >= 2);
        QCOMPARE(pdf->files.size(), 0);
        QVERIFY(!shown.contains(QStringLiteral("Frm_Tpl_Preview")));
    }

    void receiptPrintsThroughTheTemplateOfItsSlot_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::newRow("at once") << false;
        QTest::newRow("preview on reprint") << true;
    }
    void receiptPrintsThroughTheTemplateOfItsSlot()
    {
        QFETCH(bool, reprint);
        // Uses a receipt and a template that the test database already holds, not those made by
        // AddGridTemplate, so the checks first make sure that both exist.
        const QString number = db->adminValue(QStringLiteral("SELECT min(RKDH00) FROM YK_YPRKD0")).toString();
        const QString drug =
            db->adminValue(QStringLiteral("SELECT min(YPMC00) FROM YK_YPRKMX WHERE RKDH00=?"), {number}).toString();
        QVERIFY(!number.isEmpty());
        const int id = db->adminValue(QStringLiteral("SELECT F_TEMPID FROM T_CTLTEMP WHERE F_NAMECN='入库单'")).toInt();
        QVERIFY(id > 0);
        // Connects the real engine, which must happen before PrintReceipt; otherwise the slot's
        // number is ignored and the built-in layout is printed.
        InstallTemplateEngine();
        CustomPrintFlags[1] = QString::number(id);
        QStringList previewTexts;
        onPreview = [&previewTexts](TFrm_Tpl_Preview &p) { previewTexts = p.Pages().Texts(0); };
        PrintReceipt(number, reprint, 1);
        QStringList texts;
        if (reprint) {
            // A reprint stops at the preview, so its text comes from the preview's first page, and
            // no PDF may have been made.
            QCOMPARE(pdf->files.size(), 0);
            texts = previewTexts;
        } else {
            QCOMPARE(pdf->files.size(), 1);
            texts = SqueezedLines(pdf->lastText());
        }
        // Joined with line breaks so that the end of one text and the start of the next cannot
        // form a match by accident.
        const QString flat = texts.join(u'\n');
        QVERIFY2(flat.contains(number), qPrintable(flat));
        QVERIFY2(flat.contains(drug), qPrintable(flat));
        QVERIFY(!flat.contains(QStringLiteral("主管:"))); // the built-in layout's signature row
    }

    // The plan's template reads the plan and its lines through the plan views; lines
    // of a plan of another store are not printed by this one.
    void purchasePlanTemplateReadsItsStoresLines_data()
    {
        QTest::addColumn<bool>("ownStore");
        QTest::newRow("this store's plan") << true;
        QTest::newRow("another store's plan") << false;
    }
    void purchasePlanTemplateReadsItsStoresLines()
    {
        QFETCH(bool, ownStore);
        // The subquery leaves out plans without lines; for such a plan both cases would read 0
        // rows and prove nothing.
        const QString number = db->adminValue(QStringLiteral("SELECT min(CGJHDH) FROM YK_YPCGJH"
                                                             " WHERE CGJHDH IN (SELECT CGJHDH FROM YK_CGJHMX)"))
                                   .toString();
        QVERIFY(!number.isEmpty());
        const int store =
            db->adminValue(QStringLiteral("SELECT YKBMBH FROM YK_YPCGJH WHERE CGJHDH = ?"), {number}).toInt();
        const int lines =
            db->adminValue(QStringLiteral("SELECT count(*) FROM YK_CGJHMX WHERE CGJHDH = ?"), {number}).toInt();
        // StoreDeptId is a global that init does not set, so its value is kept and put back for
        // the tests that follow.
        const int kept = StoreDeptId;
        StoreDeptId = ownStore ? store : store + 1;
        CustomPrintFlags[0] = QStringLiteral("55");
        TemplatePrintRequest asked;
        // This engine only records the request. The test runs the recorded statements itself and
        // so sees the rows the template would get.
        SetTemplateEngine([&asked](const TemplatePrintRequest &r) { asked = r; });
        PrintPurchasePlan(number, true);
        // Put back before the first check, since a failing check leaves the function. The
        // statements run after this, so the store they select has to be part of the request
        // already.
        StoreDeptId = kept;
        QCOMPARE(asked.mode, QStringLiteral("1"));
        QSqlQuery head = His().exec(asked.masterSql, asked.params);
        QVERIFY(head.next());
        QCOMPARE(head.value(QStringLiteral("CGJHDH")).toString(), number);
        QVERIFY(!head.value(QStringLiteral("YKBMMC")).toString().isEmpty()); // the store's name
        // The detail statement may come without values of its own; the master's values then apply
        // to it as well.
        QSqlQuery detail =
            His().exec(asked.detailSql, asked.detailParams.isEmpty() ? asked.params : asked.detailParams);
        int read = 0;
        while (detail.next()) {
            ++read;
            // The line numbers have to run 1, 2, 3 without gaps in the order in which the rows are
            // read.
            QCOMPARE(detail.value(QStringLiteral("No0000")).toInt(), read);
        }
        QCOMPARE(read, ownStore ? lines : 0);
    }

    // A document the master statement finds no row of prints nothing and previews no page.
    void noMasterRowPrintsNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("at once") << QStringLiteral("1");
        QTest::newRow("preview") << QStringLiteral("0");
    }
    void noMasterRowPrintsNothing()
    {
        QFETCH(QString, mode);
        const int id = db->adminValue(QStringLiteral("SELECT F_TEMPID FROM T_CTLTEMP WHERE F_NAMECN='入库单'")).toInt();
        QVERIFY(id > 0);
        // Stays -1 when no preview opens, which tells printing at once apart from a preview that
        // holds 0 pages.
        int previewPages = -1;
        onPreview = [&previewPages](TFrm_Tpl_Preview &p) {
            previewPages = p.Pages().Count();
            p.actPrintExecute(2);
        };
        PrintByTemplate(QStringLiteral("SELECT * FROM VW_YK_YPRKDZDYDJ_MSQL WHERE RKDH00 = ?"),
                        QStringLiteral("SELECT a.*, 1 AS No0000 FROM VW_YK_YPRKDZDYDJ_DSQL a WHERE RKDH00 = ?"), mode,
                        QString::number(id), {QStringLiteral("NO-SUCH-NOTE")});
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(previewPages, mode == u"0" ? 0 : -1);
        // Said exactly once in both modes, even though the preview is also asked to print.
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有您要的统计结果！")});
    }

    // The report draws the page group of the first main row; more main rows leave no empty page behind.
    void moreMainRowsLeaveNoEmptyPage()
    {
        // The main statement returns two equal rows. The page count must remain the 3 of a single
        // row.
        AddGridTemplate(*db, 904, QStringLiteral("SELECT :BMMC AS BMMC0 FROM generate_series(1, 2)"));
        const TemplatePages pages = runReport(904);
        QCOMPARE(pages.Count(), 3);
        QVERIFY(pages.Texts(2).contains(QStringLiteral("药品100")));
    }

    // The flags are all "N" from init, so no routine finds a template in its slot. Most of them
    // then stay silent; the second transfer row is the one that reports a missing template. An
    // empty choice is reported before the template matters.
    void templateOnlyListsWithoutTemplateOrChoice_data()
    {
        QTest::addColumn<int>("routine");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("said");
        const QStringList two{"CK001", "CK002"};
        QTest::newRow("issue list, nothing chosen") << 0 << QStringList{} << QStringList{"请先选择需要打印的出库单号."};
        QTest::newRow("issue list, no template") << 0 << two << QStringList{};
        QTest::newRow("transfer list, nothing chosen")
            << 1 << QStringList{} << QStringList{"请先选择需要打印的出库单号."};
        QTest::newRow("transfer list, no template") << 1 << two << QStringList{"打印模板不存在，请联系管理员!"};
        QTest::newRow("merged plans, nothing chosen")
            << 2 << QStringList{} << QStringList{"请先选择需要打印的采购单号."};
        QTest::newRow("merged plans, no template") << 2 << two << QStringList{};
        QTest::newRow("stock-take, no template") << 3 << two << QStringList{};
    }
    void templateOnlyListsWithoutTemplateOrChoice()
    {
        QFETCH(int, routine);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, said);
        switch (routine) {
        case 0:
            PrintIssueByTemplate(numbers, QStringLiteral("2026.03.01至2026.03.31"), QStringLiteral("内科"));
            break;
        case 1:
            PrintIssueByTemplateAlt(numbers, QString(), QString(), QStringLiteral("1"));
            break;
        case 2:
            PrintPurchasePlansMerged(numbers, 10101);
            break;
        default:
            // Takes a single number instead of a list; value(0) would give an empty string for an
            // empty list.
            PrintStockTakeByTemplate(numbers.value(0), false);
            break;
        }
        QCOMPARE(prompter->texts(), said);
        QVERIFY(shown.isEmpty());
        QCOMPARE(pdf->files.size(), 0);
    }

    void numberListsAndSelectedPatient()
    {
        // The quotes are removed, and the comma at the end must not add an empty number.
        QCOMPARE(QuotedNumberList(QStringLiteral("'CK001','CK002',")), (QStringList{"CK001", "CK002"}));
        SetSelectedPatient({"P1", "张三", "男"});
        // Positions count from 1, so 2 is the second entry. A position beyond the stored list
        // gives an empty string, as 16 does while only three entries are set.
        QCOMPARE(SelectedPatient(2), QStringLiteral("张三"));
        QCOMPARE(SelectedPatient(16), QString());
        SetSelectedPatient(QStringList(16, QStringLiteral("x")));
        QCOMPARE(SelectedPatient(16), QStringLiteral("x"));
        ClearSelectedPatient();
        QCOMPARE(SelectedPatient(1), QString());
        QCOMPARE(SelectedPatient(17), QString());
    }

    void parameterControlsGiveTypedValues()
    {
        // The date controls take their starting values from this clock while the dialog is being
        // built. It can be taken away right after the constructor, and the values read later still
        // show the fixed day.
        SetClockSource([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
        const auto param = [](const char *name, int edit, int value, const QString &combo = {}) {
            TSqlParam p;
            p.name = QString::fromLatin1(name);
            p.editType = edit;
            p.valueType = value;
            p.comboStr = combo;
            return p;
        };
        // Codes stand before the double bar and the names shown after it, matched by position:
        // choosing "住院" gives the code "2".
        QList<TSqlParam> params{param("KIND", 3, 0, QStringLiteral("1|2||门诊|住院")),
                                param("KSRQ", 4, 0),
                                param("KSSJ", 5, 0),
                                param("DEPT", 6, 1, QStringLiteral("SELECT BMMC00, BMBH00 FROM BM_BMBM00")),
                                param("BAD", 2, 0, QStringLiteral("SELECT nothing FROM nowhere")),
                                param("XT_DATE", 0, 0)};
        TFrm_Tpl_ParamValue dlg(QStringLiteral("报表"), params, 201, {});
        SetClockSource(nullptr);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("报表_参数"));
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records.first().caption, QStringLiteral("下拉框编辑"));
        QCOMPARE(prompter->records.first().text, QStringLiteral("无效的SQL语句：SELECT nothing FROM nowhere"));
        // XT_DATE gets no control, so the user is not asked for it.
        QVERIFY(!dlg.findChild<QWidget *>(QStringLiteral("XT_DATE")));
        auto *kind = dlg.findChild<QComboBox *>(QStringLiteral("KIND"));
        QCOMPARE(kind->count(), 2);
        kind->setCurrentIndex(1);
        // Filled beforehand, so that the comparison proves ReadValues has emptied it.
        QString chosen = QStringLiteral("x");
        QVERIFY(dlg.ReadValues(params, chosen));
        QCOMPARE(chosen, QString());
        QCOMPARE(params.at(0).displayValue, QStringLiteral("住院"));
        QCOMPARE(params.at(0).sqlValue, QStringLiteral("2"));
        QCOMPARE(params.at(1).displayValue, QStringLiteral("2024年03月05日"));
        QCOMPARE(params.at(1).sqlValue, QStringLiteral("20240305"));
        // The date and time control starts at midnight, not at the clock's 9:00, and the value has
        // no blank between date and time.
        QCOMPARE(params.at(2).sqlValue, QStringLiteral("2024030500:00:00"));
        QCOMPARE(params.at(3).displayValue, QString());
        QCOMPARE(params.at(3).sqlValue, QStringLiteral("0")); // a look-up left empty
        // The list whose statement failed has no entries. As a text parameter it gives an empty
        // value, not the "0" of the numeric look-up above.
        QCOMPARE(params.at(4).sqlValue, QString());
    }

    // The look-up shows the names and its statement compares the code of the row chosen.
    void lookUpBindsTheCodeOfTheChosenRow()
    {
        // A small table written as VALUES serves both the look-up and the main statement, so the
        // codes on both sides agree. Its columns are name, code and two short codes for searching.
        const QString rows = QStringLiteral("(VALUES ('中心药库', '101', 'ZXYK', 'KHAY'),"
                                            " ('门诊药房', '201', 'MZYF', 'UYAY')) v(n, c, y, w)");
        AddGridTemplate(*db, 903,
                        QStringLiteral("SELECT n AS BMMC0 FROM ") + rows +
                            QStringLiteral(" WHERE c = :DEPT AND n <> :BMMC"));
        db->admin(QStringLiteral("INSERT INTO T_SQLPARAMS (F_SYSID, F_TEMPID, F_SEQUENCE, F_PARAMID, F_PARAMNAME,"
                                 " F_EDITTYPE, F_VALUETYPE, F_COMBOSTR) VALUES ('3', 903, 4, 4, 'DEPT', 6, 1, ?)"),
                  {QStringLiteral("SELECT n AS BMMC00, c AS BMBH00, y AS PYM000, w AS WBM000 FROM ") + rows});
        // Chosen by the name shown, while the statement compares c with the code. If the name were
        // bound instead of '201', no row would match and the page would lack the name.
        picked[QStringLiteral("DEPT")] = QStringLiteral("门诊药房");
        // Any value other than the chosen name will do, because the main statement leaves out the
        // row whose name equals it.
        typed[QStringLiteral("BMMC")] = QStringLiteral("x");
        const TemplatePages pages = runReport(903);
        QVERIFY(prompter->records.isEmpty());
        QVERIFY(pages.Texts(0).contains(QStringLiteral("门诊药房")));
    }

    void labelSheetPlacesRecordsInCells()
    {
        // Two columns by three rows give six labels on a sheet, so seven records need a second
        // sheet with one label.
        db->admin(QStringLiteral("INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_NAMECN, F_WIDTH, F_HEIGHT, F_DATASRC,"
                                 " F_MODEL, F_MODELCOLCOUNT, F_MODELROWCOUNT) VALUES ('3', 903, '标签', 2100, 2970, 1,"
                                 " 1, 2, 3)"));
        db->admin(QStringLiteral("INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_FIELD, F_LEFT, F_TOP,"
                                 " F_WIDTH, F_HEIGHT, F_FONTSIZE, F_PRINT, F_VISUAL) VALUES ('3', 903, 1, 'NAME',"
                                 " 50, 50, 800, 60, 12, '1', '1')"));
        // A failing QCOMPARE in here only leaves the lambda. The entry "checked" is added last, so
        // finding it afterwards proves that the hook ran through to its end.
        onPreview = [this](TFrm_Tpl_Preview &p) {
            QCOMPARE(p.Pages().Count(), 2);
            QCOMPARE(p.Pages().Texts(1), QStringList{"标签7"});
            QCOMPARE(p.Pages().Texts(0).size(), 6);
            shown << QStringLiteral("checked");
        };
        PrintByTemplateSingle(QStringLiteral("SELECT '标签' || g AS NAME FROM generate_series(1, ?) g"),
                              QStringLiteral("0"), QStringLiteral("903"), {7});
        QVERIFY(shown.contains(QStringLiteral("checked")));
    }
};

QTEST_MAIN(TestPrintTemplate)
#include "tst_printtemplate.moc"
