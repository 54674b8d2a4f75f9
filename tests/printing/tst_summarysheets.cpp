// The summary sheets of chosen documents as they come out of the preview, shown first
// also where a printer is at hand: the totals
// in figures and capitals, a negative difference with its sign, the wholesale variant,
// the captions of each kind, every chosen number listed, and the refusal of an empty
// choice.
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "pdfcapture.h"
#include "printing/printsummaries.h"
#include "printing/printsummarysheets.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QTest>

class TestSummarySheets : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    PdfCapture *printed = nullptr;
    PreviewCapture *previewed = nullptr;

    // An issued batch row as the sheet reads it (the sheet only sums these rows, so the
    // posting trigger stays off to keep the amounts exactly as given).
    void issuedBatch(const QString &no, double quantity, double purchase, double retail)
    {
        db->admin(
            QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPNM00, YPMC00, ZHL000, CKSL00, GJDJ00, LSDJ00, PFDJ00)"
                           " VALUES (?, 1, 'X', 1, ?, ?, ?, 0)"),
            {no, quantity, purchase, retail});
    }
    QString sheetText() { return Squeezed(printed->lastText()); }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        db->admin(QStringLiteral("ALTER TABLE YK_YPCKMX DISABLE TRIGGER USER"));
        prompter = new ScriptedPrompter;
        printed = new PdfCapture;
        printed->pageSize = QPageSize(QPageSize::A4);
        previewed = new PreviewCapture;
        SessionDeptName = QStringLiteral("中心药库");
        ParamYK_SFXSPFJ = QStringLiteral("N");
    }
    void cleanup()
    {
        ParamYK_SFXSPFJ = QStringLiteral("N");
        delete previewed;
        delete printed;
        delete prompter;
        delete db;
    }

    // Each summary, the payment notice too, is shown in the preview first although a
    // printer is there; the user prints from the preview.
    void previewedAlsoWithAPrinter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("issue summary") << 0 << QStringLiteral("出库单汇总表");
        QTest::newRow("stock return summary") << 1 << QStringLiteral("退库单汇总表");
        QTest::newRow("receipt summary") << 2 << QStringLiteral("入库单汇总表");
        QTest::newRow("return summary") << 3 << QStringLiteral("退货单汇总表");
        QTest::newRow("payment notice") << 4 << QStringLiteral("付款通知书");
    }
    void previewedAlsoWithAPrinter()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        issuedBatch(QStringLiteral("S1"), 3, 10.125, 12.5);
        switch (kind) {
        case 0:
            PrintIssueSummary(QStringLiteral("'S1',"), QStringLiteral("2026.12"), QStringLiteral("门诊药房"), 0);
            break;
        case 1:
            PrintStockReturnSummary(QStringLiteral("'R1',"), QStringLiteral("2026.12"), QStringLiteral("门诊药房"), 0);
            break;
        case 2:
            PrintReceiptSummary(QStringLiteral("'R1'"));
            break;
        case 3:
            PrintReturnSummary(QStringLiteral("'S1'"));
            break;
        default:
            PrintPaymentNotice(QStringLiteral("'R1'"), QString(), QStringLiteral("西药"), QStringLiteral("转账"),
                               QStringLiteral("0"), QStringLiteral("R1"), QString());
        }
        QCOMPARE(previewed->titles.size(), 1);
        QCOMPARE(printed->files.size(), 1); // drawn once, by the preview
        QVERIFY2(sheetText().contains(title), qPrintable(sheetText()));
    }

    // Site 10's payment notice names its receipt and return numbers plain, without the
    // quotes of the list it is given.
    void theSite10NoticeNamesItsNumbersPlain()
    {
        ParamYK_YYGXH = QStringLiteral("10");
        PrintPaymentNotice(QStringLiteral("'202612000004','202612000011'"), QStringLiteral("'202612000002'"),
                           QStringLiteral("西药"), QStringLiteral("转账"), QStringLiteral("0"), QString(), QString());
        ParamYK_YYGXH = QStringLiteral("0");
        const QString text = sheetText();
        QVERIFY2(text.contains(QStringLiteral("入库单号：202612000004,202612000011")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("退货单号：202612000002")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('\'')), qPrintable(text));
    }

    // Retail 1000.00 below purchase 1200.50: the difference is -200.50, in capitals with "-".
    void aNegativeDifferenceKeepsItsSign()
    {
        issuedBatch(QStringLiteral("S1"), 10, 70.025, 60);
        issuedBatch(QStringLiteral("S2"), 5, 100.05, 80);
        PrintIssueSummary(QStringLiteral("'S1','S2',"), QStringLiteral("2026.12.01至2026.12.13"),
                          QStringLiteral("门诊药房"), 0);
        QCOMPARE(printed->files.size(), 1);
        const QString text = sheetText();
        for (const QString &part :
             {QStringLiteral("出库单汇总表"), QStringLiteral("部门：中心药库"),
              QStringLiteral("日期:2026.12.01至2026.12.13"), QStringLiteral("领用部门：门诊药房"),
              QStringLiteral("零售总金额：") + MoneyToChinese(1000), QStringLiteral("小写：1000.00"),
              QStringLiteral("购进总金额：") + MoneyToChinese(1200.5), QStringLiteral("小写：1200.50"),
              QStringLiteral("差价总金额：-") + MoneyToChinese(200.5), QStringLiteral("小写：-200.50"),
              QStringLiteral("出库单号："), QStringLiteral("S1,S2"), QStringLiteral("经领人：")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in ") + text));
        QVERIFY(!text.contains(QStringLiteral("S2,")));
    }

    // With wholesale prices shown the first total is the document lines' wholesale total.
    void wholesaleTotalsComeFromTheDocumentLines()
    {
        ParamYK_SFXSPFJ = QStringLiteral("Y");
        issuedBatch(QStringLiteral("W1"), 10, 1, 99);
        db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, SFSL00, GJDJ00, PFDJ00, QLDJ00)"
                                 " VALUES ('W1', 1, 'X', 4, 2.5, 3.25, 9)"));
        PrintIssueSummary(QStringLiteral("'W1',"), QString(), QString(), 0);
        const QString text = sheetText();
        QVERIFY2(text.contains(QStringLiteral("批发总金额：") + MoneyToChinese(13) + QStringLiteral("小写：13.00")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("购进总金额：") + MoneyToChinese(10) + QStringLiteral("小写：10.00")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("零售总金额")));
    }

    void captionsOfEachSheet_data()
    {
        QTest::addColumn<bool>("returns");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("issues") << false << 0
                                << QStringList{QStringLiteral("出库单汇总表"), QStringLiteral("领用部门："),
                                               QStringLiteral("出库单号："), QStringLiteral("经领人：")};
        QTest::newRow("supplier returns") << false << 1
                                          << QStringList{QStringLiteral("退货单汇总表"), QStringLiteral("供货单位："),
                                                         QStringLiteral("退货单号："), QStringLiteral("采购员：")};
        QTest::newRow("returns to store") << true << 0
                                          << QStringList{QStringLiteral("退库单汇总表"), QStringLiteral("退库部门："),
                                                         QStringLiteral("出库单号："), QStringLiteral("经领人：")};
        QTest::newRow("receipts") << true << 1
                                  << QStringList{QStringLiteral("入库单汇总表"), QStringLiteral("供货单位："),
                                                 QStringLiteral("入库单号："), QStringLiteral("采购员：")};
    }
    void captionsOfEachSheet()
    {
        QFETCH(bool, returns);
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        if (returns)
            PrintStockReturnSummary(QStringLiteral("'R1',"), QString(), QString(), kind);
        else
            PrintIssueSummary(QStringLiteral("'S1',"), QString(), QString(), kind);
        const QString text = sheetText();
        for (const QString &caption : captions)
            QVERIFY2(text.contains(caption), qPrintable(caption + QStringLiteral(" not in ") + text));
    }

    // Forty chosen documents (the screen's limit) are all listed on the sheet.
    void everyChosenNumberIsListed()
    {
        QString list;
        for (int i = 1; i <= 40; ++i)
            list += QStringLiteral("'2026120000%1',").arg(i, 2, 10, QLatin1Char('0'));
        PrintIssueSummary(list, QString(), QString(), 0);
        const QString text = sheetText().remove(QLatin1Char('\n'));
        for (int i = 1; i <= 40; ++i) {
            const QString number = QStringLiteral("2026120000%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(text.contains(number), qPrintable(number + QStringLiteral(" not in ") + text));
        }
    }

    // The receipt numbers print as they read, without the quotes the statement needs, one
    // after another with "," between them; a line ends only between two numbers, so none
    // is broken across lines. Numbers of uneven length put a break mid-number if lines
    // were cut at a fixed width.
    void numbersPrintPlainAndWholeOnTheirLines()
    {
        QStringList numbers{QStringLiteral("RA"), QStringLiteral("RX01")};
        for (int i = 1; i <= 38; ++i)
            numbers << QStringLiteral("RK2026120%1").arg(i * 37, 4, 10, QLatin1Char('0'));
        QString list;
        for (const QString &n : numbers)
            list += QLatin1Char('\'') + n + QStringLiteral("',");
        PrintStockReturnSummary(list, QString(), QStringLiteral("华东医药"), 1);
        QCOMPARE(printed->files.size(), 1);
        const QString text = printed->lastText();
        QVERIFY2(!text.contains(QLatin1Char('\'')), qPrintable(text));
        QStringList seen;
        int numberLines = 0;
        for (const QString &line : SqueezedLines(text)) {
            if (!line.startsWith(QLatin1String("RA")) && !line.startsWith(QLatin1String("RK2026")))
                continue;
            ++numberLines;
            QVERIFY2(!line.startsWith(QLatin1Char(',')), qPrintable(line));
            for (const QString &token : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                QVERIFY2(numbers.contains(token), qPrintable(token + QStringLiteral(" in ") + line));
                seen << token;
            }
        }
        QCOMPARE(seen, numbers);
        QVERIFY2(numberLines >= 4, qPrintable(text));
    }

    void anEmptyChoiceIsRefused_data()
    {
        QTest::addColumn<bool>("returns");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("issues") << false << 0 << QStringLiteral("请先选择需要打印的出库单号.");
        QTest::newRow("supplier returns") << false << 1 << QStringLiteral("请先选择需要打印的退货单号.");
        QTest::newRow("returns to store") << true << 0 << QStringLiteral("请先选择需要打印的退库单号.");
        QTest::newRow("receipts") << true << 1 << QStringLiteral("请先选择需要打印的入库单号.");
    }
    void anEmptyChoiceIsRefused()
    {
        QFETCH(bool, returns);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (returns)
            PrintStockReturnSummary(QString(), QString(), QString(), kind);
        else
            PrintIssueSummary(QString(), QString(), QString(), kind);
        QCOMPARE(prompter->texts(), QStringList{message});
        QVERIFY(printed->files.isEmpty());
    }
};

QTEST_MAIN(TestSummarySheets)
#include "tst_summarysheets.moc"
