// The price change query: sheets listed by their execution (or entry) moment inside
// the window, a window given backwards swapping its dates but not its times; the
// lines of the store and of a chosen department; the note printed for the store.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangesheet.h"
#include "pricechange/yk_yptjcx.h"
#include "pricefixture.h"
#include "printing/printpreview.h"
#include "sourcetree.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeEdit>

// The preview window replaced by a PDF file whose text is read back.
class PdfPreview : public IPrintPreview
{
public:
    // The PDF is written to this path on each preview, so its folder has to exist by then.
    explicit PdfPreview(QString path) : m_path(std::move(path)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        // The writer is still alive when the text is read back below. The PDF is completed when
        // painting on it ends, so render has to finish its painter before it returns.
        QPdfWriter writer(m_path);
        render(writer);
        titles << title;
        text = PdfCapture::Text(m_path);
    }
    // Gains one entry for each preview, so an empty list proves that none was opened; text keeps
    // only the latest one.
    QStringList titles;
    QString text;

private:
    QString m_path;
};

// Sheets are made with the real SavePriceChange and ConfirmPriceChange, and most then have their
// moment overwritten in the table so that they fall inside or outside a chosen window. The form is
// never shown: tests set its date, time and combo controls, call its handlers directly, and
// compare its queries and printed notes with what the database booked.
class TestPriceChangeQuery : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_YPTJCX> form;

    // A sheet of drug 1 saved (and confirmed) with its moment set to the given one.
    QString sheet(bool confirmed, const QString &date, const QString &time)
    {
        // Retail goes from 9.78 to 10.5 with 4 in stock, an estimated gain of 4 x 0.72 = 2.88. The
        // wholesale price stays at 8.5 and so adds no gain of its own.
        PriceChangeLine l;
        l.YPNM00 = 1;
        l.YPMC00 = QStringLiteral("阿莫西林胶囊");
        l.YLSDJ0 = 9.78;
        l.XLSDJ0 = 10.5;
        l.YPFDJ0 = 8.5;
        l.XPFDJ0 = 8.5;
        l.SJKC00 = 4;
        PriceChangeHead head;
        head.YKBMBH = 24;
        head.CZYBH0 = 1002;
        // Saving and confirming share one transaction. It is committed before the update below,
        // which finds the sheet by its number and would miss it from another connection if it were
        // still uncommitted.
        DbTransaction t;
        const QString no = SavePriceChange(head, {l}, His());
        if (confirmed)
            ConfirmPriceChange(no, 1002, 24, His());
        t.commit();
        // Only the moment the query goes by is replaced: the confirmation moment (QRRQ00, QRSJ00)
        // of a confirmed sheet, the entry moment (TJRQ00, TJSJ00) of an open one. A confirmed
        // sheet keeps the entry moment it was saved with.
        fx.db->admin(confirmed ? QStringLiteral("UPDATE YK_YPTJ00 SET QRRQ00 = ?, QRSJ00 = ? WHERE YPTJPC = ?")
                               : QStringLiteral("UPDATE YK_YPTJ00 SET TJRQ00 = ?, TJSJ00 = ? WHERE YPTJPC = ?"),
                     {date, time, no});
        return no;
    }
    // Sheet numbers in the order the form lists them, so comparisons check the sorting as well as
    // the selection.
    QStringList listed() const
    {
        QStringList numbers;
        for (int r = 0; r < form->QueryYPTJD->RecordCount(); ++r)
            numbers << form->QueryYPTJD->Value(r, QStringLiteral("YPTJPC")).toString();
        return numbers;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Gives pharmacy 32 stock of drug 1 before any sheet is saved, so that the sheets also
        // reach a pharmacy and not the store alone.
        fx.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 48 WHERE YFBMBH = 32 AND YPNM00 = 1"));
        form = new TfrmYK_YPTJCX;
        // The show handler is called by hand because the form is not put on the screen.
        form->FormShow();
    }
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    void listsTheSheetsOfTheWindow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected"); // of the sheets a (03.05 17:30) and b (03.01 12:00)
        // Sheet a at 17:30 misses the end of 17:00 by half an hour, and b lies four days before
        // the start.
        QTest::newRow("the default hours") << "20240305 08:00:00"
                                           << "20240305 17:00:00" << QStringList{};
        // Moving the end to 18:00 takes in a; b is still too early.
        QTest::newRow("the end moved") << "20240305 08:00:00"
                                       << "20240305 18:00:00" << QStringList{QStringLiteral("a")};
        // Swapping only the dates gives 03.01 17:00 to 03.10 08:00, which holds a but not b at
        // 03.01 12:00. Had the times been swapped too, the window would open at 08:00 and b would
        // be listed.
        QTest::newRow("backwards: dates swapped, times kept")
            << "20240310 17:00:00"
            << "20240301 08:00:00" << QStringList{QStringLiteral("a")};
        // The earlier sheet b is expected first.
        QTest::newRow("both") << "20240301 00:00:00"
                              << "20240310 23:59:59" << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    }
    void listsTheSheetsOfTheWindow()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        // The older sheet is saved first, so its number and its moment both come before those of
        // a.
        const QString b = sheet(true, QStringLiteral("20240301"), QStringLiteral("12:00:00"));
        const QString a = sheet(true, QStringLiteral("20240305"), QStringLiteral("17:30:00"));
        // An open sheet whose moment lies inside all four windows but is never expected: the list
        // must keep to confirmed sheets.
        sheet(false, QStringLiteral("20240305"), QStringLiteral("12:00:00"));
        // The text is split by position: for "20240305 08:00:00", left(8) is the date and mid(9)
        // skips the blank to the time.
        form->StartDate->setDate(QDate::fromString(from.left(8), QStringLiteral("yyyyMMdd")));
        form->StartTime->setTime(QTime::fromString(from.mid(9), QStringLiteral("HH:mm:ss")));
        form->EndDate->setDate(QDate::fromString(to.left(8), QStringLiteral("yyyyMMdd")));
        form->EndTime->setTime(QTime::fromString(to.mid(9), QStringLiteral("HH:mm:ss")));
        form->TBtnRefreshClick();
        // Numbers are given out only when the sheets are saved, so the data rows name them by
        // letter and the letters are turned into numbers here.
        QStringList numbers;
        for (const QString &which : expected)
            numbers << (which == QLatin1String("a") ? a : b);
        QCOMPARE(listed(), numbers);
    }

    // The unconfirmed sheets by their entry moment; their lines for the store and a pharmacy.
    void unconfirmedSheetsAndTheirLines()
    {
        // Has the same moment as the open sheet, so only its state can keep it off the list.
        sheet(true, QStringLiteral("20240305"), QStringLiteral("12:00:00"));
        const QString open = sheet(false, QStringLiteral("20240305"), QStringLiteral("12:00:00"));
        form->StartDate->setDate(QDate(2024, 3, 5));
        form->EndDate->setDate(QDate(2024, 3, 5));
        // Item 0 stands for the unconfirmed sheets. The change handler has to reload the list
        // itself, as no refresh is called afterwards.
        form->ECmb_DJZT->SetItemIndex(0);
        form->ECmb_DJZTChange();
        QCOMPARE(form->Label3->text(), QStringLiteral("输入日期"));
        QCOMPARE(listed(), QStringList{open});
        QCOMPARE(form->QueryTJMX->RecordCount(), 1);
        QCOMPARE(form->QueryTJMX->Value(0, QStringLiteral("C_TJSY")).toDouble(), 2.88); // 4 x 0.72
        // The pharmacy is found by its number, so the test does not depend on its place in the
        // list.
        form->ECmbYF->SetItemIndex(form->ECmbYF->Values().indexOf(QStringLiteral("32")));
        form->ECmbYFChange();
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 1);
        form->N1Click();
        QCOMPARE(fx.printed->files.size(), 1);
        const QString note = fx.printed->lastText();
        // An open sheet has booked nothing yet, so its note carries the estimate of 2.88.
        QVERIFY2(note.contains(QStringLiteral("№") + open) && note.contains(QStringLiteral("2.88")), qPrintable(note));
    }
    // A confirmed sheet shows and prints the gains its confirmation booked, batch by
    // batch at each batch's own price (bought at 8.50 in boxes and at 8.30 in tablets),
    // not the estimate from the sheet's old price and stock.
    void showsTheGainsBooked()
    {
        pricefixture::receiveAt(*fx.db, 1, 3, true, 8.50);
        pricefixture::receiveAt(*fx.db, 1, 17, false, 8.30);
        PriceChangeLine l = pricefixture::line(*fx.db, 1, 12.37, 9.05);
        // Read after the two receipts, so that the estimate works from the stock the confirmation
        // will find.
        l.SJKC00 = fx.number(QStringLiteral("SELECT KCSL00 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1"));
        l.ZMKC00 = *l.SJKC00;
        const QString no = pricefixture::save({l});
        {
            DbTransaction t;
            ConfirmPriceChange(no, 1002, 24, His());
            t.commit();
        }
        // The two gains actually posted for the store, purchase side first and retail side second,
        // each summed over the batches and joined by a slash.
        const QString posted = fx.text(QStringLiteral("SELECT concat_ws('/', sum(GJSLJE), sum(SLJE00)) FROM YK_YPMXZ0"
                                                      " WHERE DJH000 = ? AND YKBMBH = 24"),
                                       {no});
        // The same pair worked out from the sheet alone: one stock figure times one price
        // difference, rounded to cents.
        const QString estimate = fx.text(QStringLiteral("SELECT concat_ws('/', round(SJKC00 * (XPFDJ0 - YPFDJ0), 2),"
                                                        " round(SJKC00 * (XLSDJ0 - YLSDJ0), 2)) FROM YK_YPTJMX"
                                                        " WHERE YPTJPC = ? AND YXBMBH = 24"),
                                         {no});
        // Guards the test itself: if the first figures agreed, the checks below could not tell
        // booked gains from estimated ones.
        QVERIFY2(posted.section(QLatin1Char('/'), 0, 0) != estimate.section(QLatin1Char('/'), 0, 0),
                 qPrintable(posted + QStringLiteral(" ") + estimate));

        // This sheet keeps its real confirmation moment, so its date is read back and the window
        // is opened for that whole day.
        const QString today = fx.text(QStringLiteral("SELECT QRRQ00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no});
        form->StartDate->setDate(QDate::fromString(today, QStringLiteral("yyyyMMdd")));
        form->EndDate->setDate(QDate::fromString(today, QStringLiteral("yyyyMMdd")));
        form->StartTime->setTime(QTime(0, 0));
        form->EndTime->setTime(QTime(23, 59, 59));
        form->TBtnRefreshClick();
        QCOMPARE(form->CurrentNumber(), no);
        QCOMPARE(form->QueryTJMX->RecordCount(), 1);
        // Formats with two decimals so that the form's numbers can be compared as text with the
        // posted sums.
        const auto shown = [&](const char *field) {
            return QString::number(form->QueryTJMX->Value(0, QLatin1String(field)).toDouble(), 'f', 2);
        };
        QCOMPARE(shown("C_GJSY") + QLatin1Char('/') + shown("C_TJSY"), posted);

        form->N1Click();
        QCOMPARE(fx.printed->files.size(), 1);
        // The label and both totals are looked for as one unbroken string, which pins the order of
        // the totals as well as their values.
        const QString note = Squeezed(fx.printed->lastText());
        QVERIFY2(note.contains(QStringLiteral("合计") + posted.section(QLatin1Char('/'), 0, 0) +
                               posted.section(QLatin1Char('/'), 1, 1)),
                 qPrintable(posted + QStringLiteral("\n") + note));
    }

    // The report file beside the program prints the store's lines of the sheet, their
    // gains summed; without the file nothing prints and nothing is said.
    void printsTheReportFile_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("the program's own file") << true;
        QTest::newRow("no file") << false;
    }
    void printsTheReportFile()
    {
        QFETCH(bool, withFile);
        // A new, empty folder becomes the current directory, where the form looks for its report
        // file. Whether the file is copied in is thus the only difference between the two cases.
        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        if (withFile)
            QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/药库调价单打印.fr3")),
                                folder.filePath(QStringLiteral("药库调价单打印.fr3"))));
        const QString no = sheet(true, QStringLiteral("20240305"), QStringLiteral("12:00:00"));
        form->StartDate->setDate(QDate(2024, 3, 5));
        form->EndDate->setDate(QDate(2024, 3, 5));
        form->TBtnRefreshClick();
        QCOMPARE(form->CurrentNumber(), no);
        PdfPreview preview(folder.filePath(QStringLiteral("preview.pdf")));
        // Installed just for the click and removed at once, because preview is a local object and
        // must not stay registered after the function returns.
        SetPrintPreview(&preview);
        form->TBtnPrintReportClick();
        SetPrintPreview(nullptr);
        // Restored ahead of the checks, since a failing check returns from the function at once,
        // and before the temporary folder is removed.
        QDir::setCurrent(before);
        QVERIFY(fx.prompter->texts().isEmpty());
        QVERIFY(fx.printed->files.isEmpty()); // previewed, not printed at once
        if (!withFile) {
            // With no report file the preview must not have been opened at all.
            QVERIFY(preview.titles.isEmpty());
            return;
        }
        QCOMPARE(preview.titles, QStringList{QStringLiteral("药库调价单打印")});
        const QString text = preview.text;
        // the gain booked for the store's stock, not the line's estimate from its 4 boxes
        const QString storeGain = fx.text(QStringLiteral("SELECT to_char(LSSYJE, 'FM999990.00') FROM YK_YPTJSY"
                                                         " WHERE YPTJPC = ? AND BMBH00 = 24"),
                                          {no});
        // These are substring checks, so "10.5" is also found where the report prints 10.50.
        for (const QString &expected : {QStringLiteral("药库调价单"), no, QStringLiteral("阿莫西林胶囊"),
                                        QStringLiteral("9.78"), QStringLiteral("10.5"), storeGain})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        // the pharmacy's line of the same sheet stays off the store's report
        const QString pharmacyGain = fx.text(QStringLiteral("SELECT to_char(C_TJSY, 'FM999990.00') FROM VW_YK_TJDDY"
                                                            " WHERE YPTJPC = ? AND YXBMBH = 32"),
                                             {no});
        // The absence check below means something only if the pharmacy has a gain and it differs
        // from the store's, whose figure is on the page.
        QVERIFY(!pharmacyGain.isEmpty() && pharmacyGain != storeGain);
        QVERIFY2(!text.contains(pharmacyGain), qPrintable(text));
    }
};

QTEST_MAIN(TestPriceChangeQuery)
#include "tst_yptjcx.moc"
