// The canvas print job that every built-in document layout draws on.
#include "foundation/params.h"
#include "foundation/session.h"
#include "pdfcapture.h"
#include "printing/abortform.h"
#include "printing/canvasjob.h"
#include "printing/printpreview.h"

#include <QPdfWriter>
#include <QPushButton>
#include <QTest>

namespace {

// Draws small documents through TCanvasPrintJob and reads the resulting PDFs back as text. A job
// takes its device from the print device factory, which PdfCapture replaces, or from its caller,
// as in a preview; page breaks, fitting and cancelling are judged by what the PDF holds. The abort
// dialog and the preview are global, so init and cleanup set and clear them; PrintAborted is
// global too and outlives a job.
class QuietDialog : public IAbortDialog
{
public:
    void Show() override {}
    void ProcessMessages() override {}
    void Hide() override {}
};

// Shows the document in a PDF instead of a window.
class PdfPreview : public IPrintPreview
{
public:
    explicit PdfPreview(QString path) : m_path(std::move(path)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        // The writer finishes the PDF when it goes out of scope, so the file can be read once
        // Preview has returned.
        QPdfWriter writer(m_path);
        writer.setResolution(600);
        render(writer);
    }
    QStringList titles;

private:
    QString m_path;
};

// A document of numbered rows, with a page number at the top of every page.
void DrawNumberedRows(TCanvasPrintJob &job, int rows)
{
    // Set before Begin, because page 1 has to carry its heading too. The heading works on a local
    // y, which is stored back so that the rows begin below it.
    job.OnPageStart = [](TCanvasPrintJob &j) {
        int y = j.Y;
        PrintRowCells(j.Painter(), {{QStringLiteral("第%1页").arg(j.PageNumber()), 20}}, false, j.HeadingFont, j.RowBox,
                      y, j.Left);
        j.Y = y;
    };
    job.Begin();
    for (int i = 1; i <= rows; ++i) {
        job.PrintRow({{QStringLiteral("行%1").arg(i), 20}, {QStringLiteral("%1").arg(i * 10), 10}}, true, job.BodyFont);
        job.BreakPageIfFull();
    }
    job.End();
}

} // namespace

class TestCanvasPrint : public QObject
{
    Q_OBJECT
    QuietDialog quiet;
    QTemporaryDir dir;

private Q_SLOTS:
    void init() { SetAbortDialog(&quiet); }
    void cleanup()
    {
        // A test's preview is a local object there, so the global pointer is cleared here, also
        // when a failed check ended the test early.
        SetAbortDialog(nullptr);
        SetPrintPreview(nullptr);
    }

    void rowsRunOverPagesWithTheirNumbers()
    {
        PdfCapture pdf;
        // A small page makes 80 rows run past one page.
        pdf.pageSize = QPageSize(QPageSize::A5);
        TCanvasPrintJob job(QStringLiteral("编号"));
        DrawNumberedRows(job, 80);
        QCOMPARE(pdf.jobNames, QStringList{QStringLiteral("编号")});
        const QString text = pdf.lastText();
        const int pages = Pages(text);
        QVERIFY(pages >= 2);
        QCOMPARE(job.PageNumber(), pages);
        const QStringList texts = text.split(QLatin1Char('\f'));
        // Pages counts form feeds, and each page ends with one: two pages split into three pieces,
        // the last without a page of its own, so page p is piece p - 1.
        for (int p = 1; p <= pages; ++p)
            QVERIFY(Squeezed(texts.at(p - 1)).startsWith(QStringLiteral("第%1页").arg(p)));
        // Row 80 prints 行80 and 80 * 10 = 800, joined once the blanks are gone; finding it here
        // proves that no row was lost at the end.
        QVERIFY(Squeezed(texts.at(pages - 1)).contains(QStringLiteral("行80800")));
        // Cells are laid out in the device's own resolution.
        QCOMPARE(PrinterDpiX, 600);
        // A tenth of the resolution: 600 / 10 = 60.
        QCOMPARE(PrinterDpiY10, 60);
    }

    // A text wider than its box shrinks to fit and stays apart from the next box; one that
    // cannot fit even at the least size ends visibly in "…".
    void textFitsItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits as it is") << "A240601" << 10 << true;
        QTest::newRow("batch beside the expiry") << "A240601" << 4 << true;
        QTest::newRow("document number") << "№2026120000123" << 7 << true;
        QTest::newRow("strength beside the unit") << "0.25g*24粒" << 5 << true;
        QTest::newRow("far too long") << "复方丹参滴丸复方丹参滴丸复方丹参滴丸复方丹参滴丸" << 5 << false;
    }
    void textFitsItsBox()
    {
        QFETCH(QString, text);
        QFETCH(int, tenths);
        QFETCH(bool, whole);
        PdfCapture pdf;
        TCanvasPrintJob job(QStringLiteral("适应"));
        job.Begin();
        job.PrintRow({{text, tenths}, {QStringLiteral("20270531"), 10}}, true, job.BodyFont);
        job.End();
        QString line;
        // The date in the second box marks the printed row among the lines of the page.
        for (const QString &l : pdf.lastText().split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral("20270531")))
                line = l;
        // At least one blank has to stand between the boxes; a text running into the date fails.
        const QString next = QStringLiteral("\\s+20270531");
        if (whole) {
            // Escaped because a text such as 0.25g*24粒 holds characters with a meaning in a
            // pattern.
            QVERIFY2(line.contains(QRegularExpression(QRegularExpression::escape(text) + next)), qPrintable(line));
        } else {
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("…") + next)), qPrintable(line));
            QVERIFY(line.startsWith(QStringLiteral("复方丹参")) ||
                    line.trimmed().startsWith(QStringLiteral("复方丹参")));
        }
    }

    void previewDrawsOnThePreviewNotThePrinter()
    {
        PdfCapture printer;
        PdfPreview preview(dir.filePath(QStringLiteral("preview.pdf")));
        SetPrintPreview(&preview);
        ShowPrintPreview(QStringLiteral("增减汇总表打印"), [](QPagedPaintDevice &device) {
            TCanvasPrintJob job(device, QStringLiteral("增减汇总表打印"));
            DrawNumberedRows(job, 3);
        });
        QCOMPARE(preview.titles, QStringList{QStringLiteral("增减汇总表打印")});
        // The job was handed its device, so the printer factory must not have been asked for one.
        QVERIFY(printer.files.isEmpty());
        QVERIFY(
            Squeezed(PdfCapture::Text(dir.filePath(QStringLiteral("preview.pdf")))).contains(QStringLiteral("行330")));
    }

    void cancelButtonAbortsTheJob()
    {
        PdfCapture pdf;
        TCanvasPrintJob job(QStringLiteral("取消"));
        job.Begin();
        job.PrintRow({{QStringLiteral("第一行"), 20}}, true, job.BodyFont);
        TAbortForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("取消打印"));
        QCOMPARE(form.bbtnAbort->text(), QStringLiteral("取消打印"));
        form.bbtnAbort->click();
        QVERIFY(job.Aborted());
        job.PrintRow({{QStringLiteral("第二行"), 20}}, true, job.BodyFont);
        job.NewPage();
        // End still has to finish the PDF after an abort: the first row stays readable, while the
        // row and the page asked for after the click leave no trace.
        job.End();
        const QString text = pdf.lastText();
        QVERIFY(text.contains(QStringLiteral("第一行")));
        QVERIFY(!text.contains(QStringLiteral("第二行")));
        QCOMPARE(Pages(text), 1);
        QCOMPARE(job.PageNumber(), 1);
    }

    void aNewJobIsNotAborted()
    {
        // Stands for the flag left set by an earlier cancelled job; the new job has to clear it,
        // or its rows would be dropped.
        PrintAborted = true;
        PdfCapture pdf;
        TCanvasPrintJob job(QStringLiteral("新"));
        DrawNumberedRows(job, 1);
        QVERIFY(!PrintAborted);
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("行110")));
    }

    void anErrorInsideTheJobDropsIt()
    {
        PdfCapture pdf;
        try {
            TCanvasPrintJob job(QStringLiteral("错"));
            job.Begin();
            job.PrintRow({{QStringLiteral("半张"), 20}}, true, job.BodyFont);
            // Thrown before End, so the job is destroyed unfinished and has to mark itself aborted
            // on the way out.
            throw std::runtime_error("数据库错误");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(PrintAborted);
    }
};

QTEST_MAIN(TestCanvasPrint)
#include "tst_canvasprint.moc"
