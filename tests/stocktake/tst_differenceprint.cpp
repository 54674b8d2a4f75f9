// The increase/decrease summary of a stock-take as the store prints it: pages of
// 26 lines closed by their subtotal, the grand total on the last page, ruled empty
// rows to its end; and the query screen sending a take there at its site.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/printdevice.h"
#include "foundation/site.h"
#include "screenfixture.h"
#include "stocktake/differenceprint.h"
#include "stocktake/yk_yppdcx.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>

// Prints stock-takes with computable sums and reads the printed text back. take() writes a
// confirmed take straight into the tables, the report or the query screen prints it, and
// fx.printed keeps the job. layout() shortens the text to line counts and sum rows per page, so
// one string describes the whole paging. The query screen tests go through its buttons and choose
// the take by its date.
class TestStockTakeSummary : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    // A confirmed take of n lines: line i has book quantity i, count i+1 (difference 1)
    // at retail price 1, except that lines after withAmounts have no quantities.
    qint64 take(int n, int withAmounts)
    {
        // The database assigns the take number and RETURNING hands it back. The take is dated 1
        // December and confirmed on the 2nd, and the query tests below search by the first of
        // these dates.
        const qint64 number = fx.value(QStringLiteral("INSERT INTO YK_YPPD00 (YKBMBH, JBRBH0, PDRQ00, PDSJ00, PDLB00,"
                                                      " SFQR00, QRRQ00, QRSJ00, QRRBH0) VALUES (24, 1002, '20261201',"
                                                      " '09:00:00', '0', 'Y', '20261202', '10:00:00', 1003)"
                                                      " RETURNING YPPDPC"))
                                  .toLongLong();
        fx.db->admin(
            QStringLiteral("INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, PDXH00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00,"
                           " ZHL000, ZMSL00, SJSL00, YKSL00, GJJ000, PFJ000)"
                           " SELECT ?, 9000 + i, i, 'T' || lpad(i::text, 2, '0'), '药' || i, '10mg', '盒', 1, 1,"
                           " CASE WHEN i <= ? THEN i ELSE 0 END, CASE WHEN i <= ? THEN i + 1 ELSE 0 END,"
                           " CASE WHEN i <= ? THEN 1 ELSE 0 END, 0.5, 0.8 FROM generate_series(1, ?) i"),
            {number, withAmounts, withAmounts, withAmounts, n});
        return number;
    }

    // Per page: the count of lines, then each sum row with its three amounts.
    static QString layout(const QString &text)
    {
        // Pages are joined by " / " and the items of a page by ", ". A page with neither drug
        // lines nor sums adds nothing.
        QStringList pages;
        const QStringList printed = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (const QString &page : printed) {
            QStringList items;
            // Counts drug lines since the last sum row and is reset at each one. A grand total
            // right after a subtotal therefore carries no count, as in "14 小计： 469 483 14, 合计： 820
            // 860 40".
            int lines = 0;
            for (const QString &line : page.split(QLatin1Char('\n'))) {
                const QStringList cells = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                // Drug lines are known by the codes take() gives them, T and two digits.
                if (line.contains(QRegularExpression(QStringLiteral("\\bT\\d\\d\\b"))))
                    ++lines;
                else if (!cells.isEmpty() &&
                         (cells.first() == QStringLiteral("小计：") || cells.first() == QStringLiteral("合计：")))
                    items << (lines ? QString::number(lines) + QLatin1Char(' ') : QString()) +
                                 cells.join(QLatin1Char(' ')),
                        lines = 0;
            }
            // Lines that no sum row closes still show, as a bare count.
            if (lines)
                items << QString::number(lines);
            if (!items.isEmpty())
                pages << items.join(QStringLiteral(", "));
        }
        return pages.join(QStringLiteral(" / "));
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // The printed heading opens with this name, so it has to be fixed before a report is made.
        HospitalFullName = QStringLiteral("示范医院");
    }
    void cleanup() { fx.tearDown(); }

    void pagesAndSums_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("withAmounts");
        QTest::addColumn<QString>("pages");
        QTest::newRow("40 lines") << 40 << 40 << "26 小计： 351 377 26 / 14 小计： 469 483 14, 合计： 820 860 40";
        // A full page has no room for the total, which moves to a second page without drug lines.
        QTest::newRow("one full page") << 26 << 26 << "26 小计： 351 377 26 / 合计： 351 377 26";
        QTest::newRow("a few lines") << 3 << 3 << "3 小计： 6 9 3, 合计： 6 9 3";
        QTest::newRow("last page without amounts") << 28 << 26 << "26 小计： 351 377 26 / 2 合计： 351 377 26";
        // With every quantity zero, neither sum row is printed.
        QTest::newRow("nothing counted") << 2 << 0 << "2";
    }
    // The page layout, its headings and footer, on its own paper.
    void pagesAndSums()
    {
        QFETCH(int, lines);
        QFETCH(int, withAmounts);
        QFETCH(QString, pages);
        const qint64 number = take(lines, withAmounts);
        TfrmYK_YPPDDY report(QStringLiteral("中心药库"), QString::number(number), QStringLiteral("2026.12.02"));
        report.Print(number);
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = fx.printed->lastText();
        QCOMPARE(layout(text), pages);

        const QStringList squeezed = SqueezedLines(text);
        const int pageCount = Pages(text);
        // Each text must equal a whole line once the spacing is squeezed out, so column order and
        // wording are both pinned.
        for (const QString &expected :
             {QStringLiteral("示范医院药品盘点信息"),
              QStringLiteral("盘点科室：中心药库盘点批次：%1盘点日期:2026.12.02第1页").arg(number),
              QStringLiteral("序号药品编码药品名称规格单位单价账面数实存数盈亏数备注"),
              QStringLiteral("数量金额数量金额数量金额"),
              QStringLiteral("仓管员：科室负责人：药品会计：打印日期：") + ServerDate()})
            QVERIFY2(squeezed.contains(expected), qPrintable(expected));
        // The footer appears once on every page, the last included.
        QCOMPARE(squeezed.filter(QStringLiteral("仓管员：")).size(), pageCount);
        if (pageCount > 1)
            QVERIFY(squeezed.filter(QStringLiteral("第2页")).size() == 1);
        // The first line squeezed: number 1, T01, 药1, 10mg, 盒, price 1, then quantity and amount
        // of book (1 1), count (2 2) and difference (1 1).
        if (withAmounts > 0)
            QVERIFY(squeezed.contains(QStringLiteral("1T01药110mg盒1112211")));

        // Needs the pdfinfo program on the machine. The paper size is read from the file itself:
        // 638 x 794 points is about 225 x 280 mm.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {fx.printed->files.last()});
        QVERIFY(info.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(pdf.contains(QStringLiteral("638 x 794 pts")), qPrintable(pdf));
    }

    void theQueryPrintsTheSummaryAtItsSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("summary");
        QTest::newRow("site 1") << "1" << true;
    }
    void theQueryPrintsTheSummaryAtItsSite()
    {
        QFETCH(QString, site);
        QFETCH(bool, summary);
        // The site parameter is set before the form is created and prints.
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        SessionDeptName = QStringLiteral("中心药库");
        const qint64 number = take(3, 3);
        // A QPointer turns null if the form is destroyed earlier, so the delete at the end cannot
        // hit it twice.
        QPointer<TfrmYK_YPPDCX> form = new TfrmYK_YPPDCX;
        form->FormShow();
        form->DtpFrom->setDate(QDate(2026, 12, 1));
        form->DtpTo->setDate(QDate(2026, 12, 1));
        ClickControl(form, QStringLiteral("TBtnRefresh"));
        // Refreshing must have chosen the new take, since the print button is pressed without
        // choosing one.
        QCOMPARE(form->CmbPDPC->currentText(), QString::number(number));
        ClickControl(form, QStringLiteral("TBtnPrint"));
        QCOMPARE(fx.printed->files.size(), 1);
        const QStringList squeezed = SqueezedLines(fx.printed->lastText());
        // The subtotal 6, 9 and 3 of three lines, run together by the squeezing.
        QCOMPARE(squeezed.contains(QStringLiteral("小计：693")), summary);
        delete form;
    }

    // A summary that cannot be printed is reported with the system's words only.
    void aFailedPrintIsReported()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("1"));
        const qint64 number = take(3, 3);
        // The directory does not exist, so the writer cannot open its file and the print job fails
        // when painting starts.
        SetPrintDeviceFactory([](const QString &, const QString &) -> std::unique_ptr<QPagedPaintDevice> {
            return std::make_unique<QPdfWriter>(QStringLiteral("/nonexistent/dir/job.pdf"));
        });
        QPointer<TfrmYK_YPPDCX> form = new TfrmYK_YPPDCX;
        form->FormShow();
        form->DtpFrom->setDate(QDate(2026, 12, 1));
        form->DtpTo->setDate(QDate(2026, 12, 1));
        ClickControl(form, QStringLiteral("TBtnRefresh"));
        QCOMPARE(form->CmbPDPC->currentText(), QString::number(number));
        ClickControl(form, QStringLiteral("TBtnPrint"));
        // Comparing the whole list also rules out a second message beside this one.
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("打印出现故障!请稍后重试!")});
        delete form;
    }
};

QTEST_MAIN(TestStockTakeSummary)
#include "tst_differenceprint.moc"
