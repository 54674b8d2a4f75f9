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
#include "testdb.h"

#include <QFile>
#include <QTest>

namespace {

class PdfPreview : public IPrintPreview
{
public:
    explicit PdfPreview(QString pattern) : m_pattern(std::move(pattern)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        paths << m_pattern.arg(paths.size());
        QPdfWriter writer(paths.last());
        writer.setResolution(300);
        render(writer);
    }
    QStringList titles;
    QStringList paths;

private:
    QString m_pattern;
};

class CancelAt : public IAbortDialog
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
    CancelAt *dialog = nullptr;
    QTemporaryDir *folder = nullptr;

    void installShippedFile()
    {
        QFile::remove(folder->filePath(AcceptanceReportFileName));
        QVERIFY(QFile::copy(QStringLiteral(YK_SOURCE_DIR "/reports/") + AcceptanceReportFileName,
                            folder->filePath(AcceptanceReportFileName)));
    }
    void writeFile(const QByteArray &content)
    {
        QFile f(folder->filePath(AcceptanceReportFileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void addLines(const QString &number, int lines)
    {
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, GJDJ00,"
                                 " GJJE00, LSDJ00) SELECT ?, 990001, '药品' || g, '规格', '盒', 1, 10, 10.00, 12"
                                 "   FROM generate_series(1, ?) g"),
                  {number, lines});
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        db->admin(QStringLiteral("INSERT INTO BM_YPGHDW (GHDWNM, GHDWBH, GHDWMC, ZFBZ00) VALUES (99001, "
                                 "'9901', '测试医药公司', '0')"));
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
            "  'F002', '白云山')"));
        ResetSystemParamsForTest();
        HospitalFullName = QStringLiteral("澄岭市人民医院");
        SetClockSource([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        folder = new QTemporaryDir;
        SetProgramFolder(folder->path());
        pdf = new PdfCapture;
        pdf->pageSize = QPageSize(QPageSize::A4);
        prompter = new ScriptedPrompter;
        dialog = new CancelAt;
        SetAbortDialog(dialog);
    }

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
        QVERIFY(flat.contains(QStringLiteral("F002板蓝根颗粒10g*20袋10B260220270630白云山")));
        QVERIFY(flat.contains(QStringLiteral("购进金额：107.25")));
        QVERIFY(flat.contains(QStringLiteral("零售金额：127.00")));
        QVERIFY(flat.contains(QStringLiteral("打印日期：2026-03-05")));
        QVERIFY(flat.contains(QStringLiteral("第1页")));
    }

    void modeOnePreviews()
    {
        installShippedFile();
        PdfPreview preview(folder->filePath(QStringLiteral("preview%1.pdf")));
        SetPrintPreview(&preview);
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("1"));
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(preview.titles, QStringList{QStringLiteral("入库验收单")});
        QVERIFY(Squeezed(PdfCapture::Text(preview.paths.first())).contains(QStringLiteral("零售金额：127.00")));
    }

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
        const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int i = 0; i < pages; ++i) {
            const QString page = Squeezed(pageTexts.at(i));
            QVERIFY(page.contains(QStringLiteral("发票号品名规格")));
            QVERIFY(page.contains(QStringLiteral("第%1页").arg(i + 1)));
        }
        const QString flat = Squeezed(text);
        QVERIFY(flat.contains(QStringLiteral("药品1规格")));
        QVERIFY(flat.contains(QStringLiteral("药品120规格")));
        QCOMPARE(flat.count(QStringLiteral("零售金额：1440.00")), 1);
        // The title is printed once, on the first page.
        QCOMPARE(flat.count(QStringLiteral("入库验收单")), 1);
    }

    void cancelStopsBetweenPages()
    {
        installShippedFile();
        addLines(QStringLiteral("T260002"), 120);
        dialog->cancelAt = 2;
        PrintAcceptanceFR3(QStringLiteral("T260002"), QStringLiteral("0"));
        QCOMPARE(dialog->progress, (QList<int>{0, 1}));
        const QString flat = Squeezed(pdf->lastText());
        QVERIFY(flat.contains(QStringLiteral("第1页")));
        QVERIFY(!flat.contains(QStringLiteral("第2页")));
    }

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

    void failingSqlPrintsNothing()
    {
        installShippedFile();
        db->admin(QStringLiteral("ALTER TABLE YK_YPRKMX RENAME COLUMN YGJDJ0 TO YGJDJX"));
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("打印错误，请联系管理员!")});
        QCOMPARE(pdf->files.size(), 0);
    }

    void noPrinterIsReported()
    {
        installShippedFile();
        SetPrintDeviceFactory([](const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        PrintAcceptanceFR3(QStringLiteral("T260001"), QStringLiteral("0"));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("打印错误，请联系管理员!")});
    }
};

QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
