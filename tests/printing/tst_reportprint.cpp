// Report files printed to PDF and read back: the receipt acceptance note through the
// file the program ships, page breaks, cancel, and files or data that are not right.
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "pdfcapture.h"
#include "printing/abortform.h"
#include "printing/printacceptance.h"
#include "printing/printpreview.h"
#include "printing/reportprint.h"
#include "scriptedprompter.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

// Prints receipt acceptance notes and one small hand-written report, then checks the text read
// back from the PDFs. Each test gets its own database, program folder, PDF capture, prompter and
// abort dialog from init, and cleanup takes them away again. Apart from
// pageTotalsPicturesAndPageCount, which drives TReportDocument directly, the tests call
// PrintAcceptanceFR3 with a receipt number and a mode, then compare the messages, the captured
// files or the page text. ReportPdfPreview takes the place of the preview window by drawing into
// PDFs of its own, and ReportCancelAt cancels a job at a chosen moment.
class ReportPdfPreview : public IPrintPreview
{
public:
    explicit ReportPdfPreview(QString pattern) : m_pattern(std::move(pattern)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        // The number is the count before this path is added, so "preview%1.pdf" gives preview0.pdf
        // first and preview1.pdf next.
        paths << m_pattern.arg(paths.size());
        // The writer is local, so the PDF is finished when Preview returns and a test can read it
        // straight away.
        QPdfWriter writer(paths.last());
        writer.setResolution(300);
        render(writer);
    }
    QStringList titles;
    QStringList paths;

private:
    QString m_pattern;
};

// An abort dialog without a window. It counts the ProcessMessages calls from 1 and aborts the job
// in the call whose number is cancelAt; left at -1, the count does not match and the job runs to
// its end.
class ReportCancelAt : public IAbortDialog
{
public:
    int cancelAt = -1;
    int runs = 0;
    QList<int> progress;
    void Show() override {}
    void ProcessMessages() override
    {
        if (++runs == cancelAt)
            AbortPrintJob();
    }
    void Progress(int done, int) override { progress << done; }
    void Hide() override {}
};

} // namespace

class TestReportPrint : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    PdfCapture *pdf = nullptr;
    ScriptedPrompter *prompter = nullptr;
    ReportCancelAt *dialog = nullptr;
    QTemporaryDir *folder = nullptr;

    // Puts the report file from the source tree into the test's program folder. The old copy is
    // removed first because QFile::copy does not overwrite an existing file.
    void installShippedFile()
    {
        QFile::remove(folder->filePath(AcceptanceReportFileName));
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + AcceptanceReportFileName,
                            folder->filePath(AcceptanceReportFileName)));
    }
    // Writes the given bytes under the report's file name. The file is closed when f goes out of
    // scope, so the content is on disk before the test prints.
    void writeFile(const QByteArray &content)
    {
        QFile f(folder->filePath(AcceptanceReportFileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Adds numbered lines 药品1, 药品2 and so on to a receipt, each with quantity 1, purchase amount
    // 10.00 and retail price 12. The totals follow from the count: 120 lines make 1440.00 at
    // retail.
    void addLines(const QString &number, int lines)
    {
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, GJDJ00,"
                                 " GJJE00, LSDJ00) SELECT ?, 990001, '药品' || g, '规格', '盒', 1, 10, 10.00, 12"
                                 "   FROM generate_series(1, ?) g"),
                  {number, lines});
    }

private Q_SLOTS:
    // Runs before every test and every data row, so a file written or a column renamed by one case
    // does not reach the next.
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        db->admin(QStringLiteral("INSERT INTO BM_YPGHDW (GHDWNM, GHDWBH, GHDWMC, ZFBZ00) VALUES (99001, "
                                 "'9901', '测试医药公司', '0')"));
        // T260002 gets a head but no lines here; the tests that need several pages fill it with
        // addLines.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, LBBH00, JHRQ00) VALUES"
                                 " ('T260001', 24, 99001, '8', '20260305'), ('T260002', 24, 99001, '8', '20260306')"));
        // 3 at 2.35 is 7.05 at retail, printed as 7 whole units; the second line's purchase
        // amount comes from its original price: 10 x 10.125 = 101.25, not the stored 100.
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, GJDJ00, GJJE00, LSDJ00,"
            " YGJDJ0, SCPH00, YPSXRQ, FPH000, SCCJZW) VALUES"
            " ('T260001', 990001, '阿莫西林胶囊', '0.25g*24', '盒', 3, 2, 6.00, 2.35, NULL, 'B2601', '20280101',"
            "  'F001', '华东制药'),"
            " ('T260001', 990002, '板蓝根颗粒', '10g*20', '袋', 10, 10, 100.00, 12, 10.125, 'B2602', '20270630',"
            "  'F002', '白鹭山')"));
        ResetSystemParamsForTest();
        HospitalFullName = QStringLiteral("澄岭市人民医院");
        // The fixed clock makes the printed date predictable: the note must show 2026-03-05 on
        // whatever day the test runs.
        SetClockSource([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        folder = new QTemporaryDir;
        // The folder starts empty, so a report file is there only when the test has put one in.
        // The "missing" case relies on this.
        SetProgramFolder(folder->path());
        pdf = new PdfCapture;
        pdf->pageSize = QPageSize(QPageSize::A4);
        prompter = new ScriptedPrompter;
        dialog = new ReportCancelAt;
        SetAbortDialog(dialog);
    }

    // Qt Test calls this after a failed test too. The dialog and preview are unhooked before
    // anything is deleted, so the printing code is not left with a pointer to an object that is
    // gone.
    void cleanup()
    {
        SetAbortDialog(nullptr);
        SetPrintPreview(nullptr);
        SetClockSource({});
        SetProgramFolder(QString());
        delete dialog;
        delete prompter;
        delete pdf;
        delete folder;
        delete db;
    }

    // Mode "0" goes to the printer. The expected texts run neighbouring cells together, as in
    // 盒3B2601 for unit, quantity and batch, because the page text is compared after Squeezed.
    void acceptanceNotePrintsThroughTheShippedFile()
    {
        installShippedFile();
        QVERIFY(AcceptanceReportConfigured());
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(pdf->files.size(), 1);
        const QString text = pdf->lastText();
        const QString flat = Squeezed(text);
        QCOMPARE(Pages(text), 1);
        QVERIFY2(flat.contains(QStringLiteral("澄岭市人民医院入库验收单")), qPrintable(text));
        QVERIFY(flat.contains(QStringLiteral("日期：20260305")));
        QVERIFY(flat.contains(QStringLiteral("供货单位：测试医药公司")));
        QVERIFY(flat.contains(QStringLiteral("No：T260001")));
        QVERIFY(flat.contains(QStringLiteral("发票号品名规格单位数量批号有效日期生产厂家")));
        QVERIFY(flat.contains(QStringLiteral("F001阿莫西林胶囊0.25g*24盒3B260120280101华东制药")));
        QVERIFY(flat.contains(QStringLiteral("F002板蓝根颗粒10g*20袋10B260220270630白鹭山")));
        // Purchase is 6.00 as stored for the first line, which has no original price, plus 101.25
        // for the second. Retail is 7 plus 10 x 12 = 120, so 127.00.
        QVERIFY(flat.contains(QStringLiteral("购进金额：107.25")));
        QVERIFY(flat.contains(QStringLiteral("零售金额：127.00")));
        QVERIFY(flat.contains(QStringLiteral("打印日期：2026-03-05")));
        QVERIFY(flat.contains(QStringLiteral("第1页")));
    }

    // Mode "1" hands the note to the installed preview with its title, and the printer capture
    // must stay empty.
    void modeOnePreviews()
    {
        installShippedFile();
        ReportPdfPreview preview(folder->filePath(QStringLiteral("preview%1.pdf")));
        SetPrintPreview(&preview);
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("1"));
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(preview.titles, QStringList{QStringLiteral("入库验收单")});
        QVERIFY(Squeezed(PdfCapture::Text(preview.paths.first())).contains(QStringLiteral("零售金额：127.00")));
    }

    // An unknown receipt number is no error: the note prints without a message, its head fields
    // blank and its total 0.00.
    void receiptWithoutHeadPrintsTheEmptyLayout()
    {
        installShippedFile();
        PrintAcceptanceFR3(QStringLiteral("NOSUCH"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList());
        const QString flat = Squeezed(pdf->lastText());
        QVERIFY(flat.contains(QStringLiteral("供货单位：No：")));
        QVERIFY(flat.contains(QStringLiteral("零售金额：0.00")));
    }

    void longNoteBreaksPagesWithHeadingsAndNumbers()
    {
        installShippedFile();
        addLines(QStringLiteral("T260002"), 120);
        PrintAcceptanceFR3(QStringLiteral("T260002"), QStringLiteral("0"));
        const QString text = pdf->lastText();
        const int pages = Pages(text);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // The PDF text has a form feed after each page; skipping empty parts drops the piece
        // behind the last one.
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int i = 0; i < pages; ++i) {
            const QString page = Squeezed(pageTexts.at(i));
            QVERIFY(page.contains(QStringLiteral("发票号品名规格")));
            QVERIFY(page.contains(QStringLiteral("第%1页").arg(i + 1)));
        }
        const QString flat = Squeezed(text);
        // The specification behind the name keeps the search exact, since 药品1 alone would also be
        // found in 药品10 or 药品120.
        QVERIFY(flat.contains(QStringLiteral("药品1规格")));
        QVERIFY(flat.contains(QStringLiteral("药品120规格")));
        // The grand total, 120 x 12, belongs to the whole note, so it may appear once only and not
        // on each page.
        QCOMPARE(flat.count(QStringLiteral("零售金额：1440.00")), 1);
        // The title is printed once, on the first page.
        QCOMPARE(flat.count(QStringLiteral("入库验收单")), 1);
    }

    void cancelStopsBetweenPages()
    {
        installShippedFile();
        addLines(QStringLiteral("T260002"), 120);
        // The second ProcessMessages call cancels. By then progress has been reported as 0 and 1,
        // so the first page is complete and stays in the PDF while the second is not drawn.
        dialog->cancelAt = 2;
        PrintAcceptanceFR3(QStringLiteral("T260002"), QStringLiteral("0"));
        QCOMPARE(dialog->progress, (QList<int>{0, 1}));
        const QString flat = Squeezed(pdf->lastText());
        QVERIFY(flat.contains(QStringLiteral("第1页")));
        QVERIFY(!flat.contains(QStringLiteral("第2页")));
    }

    // A missing file is reported by name. A broken document, one with another root element and a
    // report without a page share the general message.
    void badFilesStopBeforeAnythingIsPrinted_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("找不到报表文件：入库验收单.fr3");
        QTest::newRow("not well-formed") << QByteArray("<TfrxReport><TfrxReportPage>")
                                         << QStringLiteral("打印错误，请联系管理员!");
        QTest::newRow("other document") << QByteArray("<html/>") << QStringLiteral("打印错误，请联系管理员!");
        QTest::newRow("no page") << QByteArray("<TfrxReport/>") << QStringLiteral("打印错误，请联系管理员!");
    }
    void badFilesStopBeforeAnythingIsPrinted()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        if (content != "-")
            writeFile(content);
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList{message});
        QCOMPARE(pdf->files.size(), 0);
    }

    // The file is good here, so the failure comes from the data: the renamed column holds the
    // original price the purchase amount is worked out from.
    void failingSqlPrintsNothing()
    {
        installShippedFile();
        db->admin(QStringLiteral("ALTER TABLE YK_YPRKMX RENAME COLUMN YGJDJ0 TO YGJDJX"));
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("打印错误，请联系管理员!")});
        QCOMPARE(pdf->files.size(), 0);
    }

    void pageTotalsPicturesAndPageCount()
    {
        // A 2x2 PNG as the file stores a picture: the graphic's class name, then its bytes.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The leading byte is the length of the class name, ten characters for TPNGObject. The
        // whole is written as hex digits, which can stand in an XML attribute without escaping.
        const QByteArray picture = (QByteArray(1, char(10)) + "TPNGObject" + png).toHex().toUpper();
        // Quotes and angle brackets inside Text are character references, so the parser hands on
        // [Rows."N"] and [SUM(<Rows."N">)]. The data set name and field used here must match those
        // given to rows below.
        QByteArray xml = "<TfrxReport><TfrxReportPage Name='Page1' PaperWidth='210' PaperHeight='100'>"
                         "<TfrxPageHeader Name='PageHeader1' Height='40' Top='10'>"
                         "<TfrxPictureView Name='Logo' Left='0' Top='0' Width='40' Height='40' Picture.PropData='@'/>"
                         "<TfrxLineView Name='Line1' Left='0' Top='39' Width='700' Height='0'/>"
                         "</TfrxPageHeader>"
                         "<TfrxMasterData Name='MasterData1' Height='30' Top='60' DataSetName='Rows'>"
                         "<TfrxMemoView Name='Memo1' Width='200' Height='30' Text='行[Rows.&#34;N&#34;]'/>"
                         "</TfrxMasterData>"
                         "<TfrxPageFooter Name='PageFooter1' Height='30' Top='200'>"
                         "<TfrxMemoView Name='Memo2' Width='600' Height='30'"
                         " Text='本页合计[SUM(&#60;Rows.&#34;N&#34;&#62;)] 第[Page#]页共[TotalPages#]页'/>"
                         "</TfrxPageFooter></TfrxReportPage></TfrxReport>";
        xml.replace('@', picture);
        ReportDataSet rows;
        rows.name = QStringLiteral("Rows");
        rows.fields = {QStringLiteral("N")};
        for (int i = 1; i <= 20; ++i)
            rows.rows << QVariantList{i};
        TReportDocument document(ReportFile::Parse(xml), {rows});
        // Prepare comes before PageCount and Draw: the first page's footer already prints the
        // total of 3 pages.
        document.Prepare();
        QCOMPARE(document.PageCount(), 3);
        const QString path = folder->filePath(QStringLiteral("pages.pdf"));
        {
            // The block ends the writer's life, which finishes the PDF before its text and images
            // are read.
            QPdfWriter writer(path);
            document.Draw(writer, false);
        }
        const QStringList pages = PdfCapture::Text(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        // Seven rows fit a page between the header and the footer: 1-7, 8-14, 15-20.
        QVERIFY2(Squeezed(pages.at(0)).contains(QStringLiteral("本页合计28第1页共3页")), qPrintable(pages.at(0)));
        // The footer sum starts again on each page: 8 to 14 make 77, where a running sum would
        // show 105.
        QVERIFY(Squeezed(pages.at(1)).contains(QStringLiteral("本页合计77第2页共3页")));
        QVERIFY(Squeezed(pages.at(2)).contains(QStringLiteral("本页合计105第3页共3页")));
        QProcess images;
        // pdfimages is an outside program that must be installed; if it cannot start,
        // waitForFinished returns false and the test fails.
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        QVERIFY(images.waitForFinished(30000));
        // Two heading lines, then one image per page.
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 2 + 3);
    }

    void noPrinterIsReported()
    {
        installShippedFile();
        // The factory returns an empty pointer in place of a device. File and receipt are both
        // good, so the message can only come from the absent printer.
        SetPrintDeviceFactory([](const QString &, const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("打印错误，请联系管理员!")});
    }
};

QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
