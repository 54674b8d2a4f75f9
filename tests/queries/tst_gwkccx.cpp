// The past stock query: at every moment each drug's row equals today's stock less the
// ledger rows posted after that moment, in quantity (in the unit of the row shown) and
// in retail and purchase value to the cent; the batches of the drug add up to the same
// quantity. Carry-forward rows and rows after the moment do not count; the class
// lists filter; the footer sums; the export reads back.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pastfixture.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_gwkccx.h"
#include "screenfixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// Numbers are compared as text at a fixed number of decimals, so 12.5 and "12.50" agree at two
// places and binary rounding residue drops out. A value that does not convert to a number comes
// out as zero.
QString Fixed(const QVariant &v, int places)
{
    return QString::number(v.toDouble(), 'f', places);
}

} // namespace

// Each test sets the screen to a moment in 2030 and checks its rows against figures worked out
// straight from the tables. stockAtMoment() goes backwards from today's stock, while
// knownFigures() and classesAndFooter() use hand-summed amounts and the balances stored in the
// ledger, so an error in one method is not hidden by the same error in the other.
class TestGwkccx : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Only one value comes back per call, so queries that need several pack them into a single
    // string with concat_ws or string_agg and the caller splits it.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }

    // Takes the date as yyyyMMdd and the time as HH:mm:ss, the same spelling the ledger
    // comparisons use. The returned screen has already run its query and belongs to the caller.
    std::unique_ptr<TfrmYK_GWKCCX> open(const QString &date, const QString &time)
    {
        std::unique_ptr<TfrmYK_GWKCCX> screen;
        ShowActiveScreen(screen);
        // every class
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        // The moment has to be in the fields before the refresh, which runs the query for it.
        screen->Date->setDate(QDate::fromString(date, QStringLiteral("yyyyMMdd")));
        screen->Time->setTime(QTime::fromString(time, QStringLiteral("HH:mm:ss")));
        screen->BtnRefreshClick();
        return screen;
    }

    // Today's stock of the drug less its ledger rows after the moment: quantity in the
    // given unit, retail and purchase value.
    QStringList expected(int drug, const QString &moment, const QString &unit)
    {
        // Each ledger quantity is turned into base units with ZHL000 and rounded to three decimals
        // before summing. The sums have no GROUP BY, so the subquery yields exactly one row, with
        // zeros when nothing was posted later, and the join keeps the drug. The result is divided
        // by K2J000 only when the unit shown is the drug's KCDW00.
        const QString row =
            text(QStringLiteral("WITH after AS (SELECT COALESCE(sum(round(COALESCE(SLSL00, 0) * COALESCE(ZHL000, 1), 3)"
                                "   - round(COALESCE(FCSL00, 0) * COALESCE(ZHL000, 1), 3)), 0) AS base,"
                                "   COALESCE(sum(COALESCE(SLJE00, 0) - COALESCE(FCJE00, 0)), 0) AS ls,"
                                "   COALESCE(sum(COALESCE(GJSLJE, 0) - COALESCE(GJFCJE, 0)), 0) AS gj"
                                "  FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND YPNM00 = ? AND SFSH00 <> 'J'"
                                "   AND JZRQ00 || JZSJ00 > ?)"
                                " SELECT concat_ws(':', round((k.JLKCSL - a.base)"
                                "   / CASE WHEN d.KCDW00 = ? THEN d.K2J000 ELSE 1 END, 3), k.KCJE00 - a.ls,"
                                "   k.KCGJJE - a.gj)"
                                "  FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00, after a"
                                " WHERE k.YKBMBH = 24 AND k.YPNM00 = ?"),
                 {drug, moment, unit, drug});
        // The order follows the concat_ws call: quantity to three decimals, then retail and
        // purchase value to two.
        const QStringList parts = row.split(QLatin1Char(':'));
        return {Fixed(parts.value(0), 3), Fixed(parts.value(1), 2), Fixed(parts.value(2), 2)};
    }

    // The drug's batches at the moment, in base units: today's batch stock less the
    // batch's ledger rows after the moment.
    QString batchesAt(int drug, const QString &moment)
    {
        // The inner sum is taken batch by batch through YPRKPC. A batch with no later rows
        // subtracts zero, and a drug without batches gives 0.000 instead of null. Batches whose
        // PCKCSL is null are left out.
        return Fixed(
            f.db->adminValue(
                QStringLiteral("SELECT COALESCE(sum(m.PCKCSL - COALESCE((SELECT sum(round(COALESCE(z.SLSL00, 0)"
                               "   * z.ZHL000, 3) - round(COALESCE(z.FCSL00, 0) * z.ZHL000, 3))"
                               "  FROM YK_YPMXZ0 z WHERE z.YPRKPC = m.YPRKPC AND z.YKBMBH = 24"
                               "   AND z.SFSH00 <> 'J' AND z.JZRQ00 || z.JZSJ00 > ?), 0)), 0)"
                               "  FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00"
                               " WHERE h.YKBMBH = 24 AND m.YPNM00 = ? AND m.PCKCSL IS NOT NULL"),
                {moment, drug}),
            3);
    }

    // The drugs with a movement (not a carry row) at or before the moment.
    QStringList drugsAt(const QString &moment)
    {
        // With no movement yet string_agg returns null, and skipping empty parts turns that into
        // an empty list where a plain split would give one empty entry.
        return text(QStringLiteral("SELECT string_agg(YPNM00::text, ',' ORDER BY YPNM00) FROM (SELECT DISTINCT"
                                   " YPNM00 FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 <> 'J'"
                                   " AND JZRQ00 || JZSJ00 <= ?) x"),
                    {moment})
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every case starts from
    // newly posted ledger rows. The department number must stay equal to the YKBMBH = 24 written
    // into the queries here.
    void init()
    {
        f.start();
        SessionDeptId = 24;
        HospitalFullName = QStringLiteral("第一医院");
        PastStockFixture{f}.post();
    }
    void cleanup()
    {
        // A failed QCOMPARE leaves the test function early, but cleanup() still runs, so the hooks
        // are cleared here and cannot reach the next test.
        SetModalRunner({});
        SetFileDialogs(nullptr);
        f.finish();
    }

    void stockAtMoment_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // This row and the next differ by one second around the 10:00:00 posting: a row stamped
        // exactly at the moment counts, one stamped a second later does not.
        QTest::newRow("before the first receipt") << "20300110"
                                                  << "09:59:59";
        QTest::newRow("the loose capsules") << "20300110"
                                            << "10:00:00";
        QTest::newRow("a second before two receipts") << "20300115"
                                                      << "08:59:59";
        QTest::newRow("both issues at one moment") << "20300120"
                                                   << "14:00:00";
        QTest::newRow("negative price difference") << "20300125"
                                                   << "11:00:00";
        QTest::newRow("after the carry-forward") << "20300205"
                                                 << "00:00:00";
        QTest::newRow("the last second of February") << "20300228"
                                                     << "23:59:59";
    }
    void stockAtMoment()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        // Date and time are joined without a separator, as in JZRQ00 || JZSJ00. Both parts have
        // fixed width, so comparing the strings also compares the times: 2030011508:59:59 sorts
        // before 2030011509:00:00.
        const QString moment = date + time;
        auto screen = open(date, time);
        YkQuery *q = screen->Query;
        QStringList drugs;
        for (int r = 0; r < q->RecordCount(); ++r) {
            const int drug = q->Value(r, QStringLiteral("YPNM00")).toInt();
            drugs << QString::number(drug);
            // The screen chooses the unit for each row, so the expected quantity is worked out in
            // whatever unit the row reports.
            const QString unit = q->Value(r, QStringLiteral("JZDW00")).toString();
            const QStringList shown{Fixed(q->Value(r, QStringLiteral("JCSL00")), 3),
                                    Fixed(q->Value(r, QStringLiteral("JCJE00")), 2),
                                    Fixed(q->Value(r, QStringLiteral("jcgjje")), 2)};
            QCOMPARE(shown, expected(drug, moment, unit));
            const QString factor = text(QStringLiteral("SELECT CASE WHEN KCDW00 = ? THEN K2J000 ELSE 1 END"
                                                       " FROM BM_YD0000 WHERE YPNM00 = ?"),
                                        {unit, drug});
            // The shown quantity is multiplied back to base units and compared as a whole number,
            // because three decimals of a large unit do not convert back exactly. With a pack of
            // 24, for example, 100 units show as 4.167, and 4.167 * 24 = 100.008 rounds to 100.
            QCOMPARE(Fixed(QString::number(q->Value(r, QStringLiteral("JCSL00")).toDouble() * factor.toDouble()), 0),
                     Fixed(batchesAt(drug, moment), 0));
        }
        // Both lists hold numbers as text and are sorted the same way, since the query orders
        // numerically while this sort puts "10" before "2". Comparing whole lists catches missing,
        // extra and duplicated drugs.
        drugs.sort();
        QStringList want = drugsAt(moment);
        want.sort();
        QCOMPARE(drugs, want);
        if (date == QLatin1String("20000101"))
            QCOMPARE(q->RecordCount(), 0);
    }

    // Drug 1's row: base quantity, retail and purchase value.
    QStringList drugRow(TfrmYK_GWKCCX *screen, int drug)
    {
        // Works for whichever drug is passed. The quantity is returned in base units, so rows
        // shown in different units can be subtracted from each other; the unit itself comes last.
        YkQuery *q = screen->Query;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->Value(r, QStringLiteral("YPNM00")).toInt() == drug) {
                const QString factor = text(QStringLiteral("SELECT CASE WHEN KCDW00 = ? THEN K2J000 ELSE 1 END"
                                                           " FROM BM_YD0000 WHERE YPNM00 = ?"),
                                            {q->Value(r, QStringLiteral("JZDW00")), drug});
                return {QString::number(q->Value(r, QStringLiteral("JCSL00")).toDouble() * factor.toDouble(), 'f', 3),
                        Fixed(q->Value(r, QStringLiteral("JCJE00")), 2),
                        Fixed(q->Value(r, QStringLiteral("jcgjje")), 2),
                        q->Value(r, QStringLiteral("JZDW00")).toString()};
            }
        // A drug without a row gives an empty list. Callers read it with value(), which then
        // yields empty text instead of failing.
        return {};
    }

    // Drug 1 gains 100 + 108 - 36 - 37 = 135 capsules by 5 February, the carry row of
    // 1 February (a greater serial, before the moment) not taken; the last movement is
    // the price difference, booked in boxes.
    void knownFigures()
    {
        // Makes sure the carry row really exists; without it the figures below would pass even if
        // the screen did count carry rows.
        QVERIFY(text(QStringLiteral("SELECT count(1) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND YPNM00 = 1"
                                    " AND SFSH00 = 'J' AND JZRQ00 = '20300201'"))
                    .toInt() > 0);
        // The temporary screen lives until the end of the full statement, so the pointer from
        // get() stays valid while drugRow() reads it.
        const QStringList before = drugRow(open(QStringLiteral("20300110"), QStringLiteral("09:59:59")).get(), 1);
        const QStringList after = drugRow(open(QStringLiteral("20300205"), QStringLiteral("00:00:00")).get(), 1);
        QCOMPARE(after.size(), 4);
        QCOMPARE(after.at(3), QStringLiteral("盒"));
        // Measures the change between the two moments, so the stock the drug had before the first
        // posting does not enter the figures.
        auto gain = [&](int i, int places) {
            return QString::number(after.value(i).toDouble() - before.value(i).toDouble(), 'f', places);
        };
        QCOMPARE(gain(0, 3), QStringLiteral("135.000"));
        // retail 40.75 + 44.01 - 14.67 - 15.08; purchase 35.42 + 37.49 - 12.50 - 13.11 - 1.01
        QCOMPARE(gain(1, 2), QStringLiteral("55.01"));
        QCOMPARE(gain(2, 2), QStringLiteral("46.29"));

        // two rows at one moment: the later posting's balance
        auto same = open(QStringLiteral("20300120"), QStringLiteral("14:00:00"));
        // The highest MXZLSH marks the later posting. The query filters by day and not by time, so
        // it matches the screen only while drug 1 has no posting after 14:00:00 on 20 January.
        const QString last = text(QStringLiteral("SELECT JCSL00 FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND YPNM00 = 1"
                                                 " AND JZRQ00 = '20300120' ORDER BY MXZLSH DESC LIMIT 1"));
        // Without this flag the loop would pass silently if drug 1 had no row.
        bool seen = false;
        for (int r = 0; r < same->Query->RecordCount(); ++r)
            if (same->Query->Value(r, QStringLiteral("YPNM00")).toInt() == 1) {
                seen = true;
                QCOMPARE(Fixed(same->Query->Value(r, QStringLiteral("JCSL00")), 3), Fixed(last, 3));
            }
        QVERIFY(seen);
    }

    // The class lists narrow the drugs; the footer counts the rows and sums the values.
    void classesAndFooter()
    {
        std::unique_ptr<TfrmYK_GWKCCX> screen;
        // Set before the screen is shown, so the defaults checked next are chosen with this
        // department name in place.
        SessionDeptName = QStringLiteral("中成药库");
        ShowActiveScreen(screen);
        QCOMPARE(screen->ECmb_YPLB->CurrentValue(), QStringLiteral("1"));
        QCOMPARE(screen->ECmb_YPYL->currentText(), AllEntry);
        QCOMPARE(screen->Date->date(), QDate::currentDate());
        screen->Date->setDate(QDate(2030, 2, 1));
        screen->Time->setTime(QTime(0, 0, 0));
        screen->BtnRefreshClick();
        QStringList codes;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            codes << screen->Query->Value(r, QStringLiteral("YPBM00")).toString();
        // Checked before the loop, which would accept an empty result.
        QVERIFY2(codes.contains(QStringLiteral("ZC0001")), qPrintable(codes.join(',')));
        for (const QString &c : codes)
            QVERIFY2(c.startsWith(QStringLiteral("ZC")), qPrintable(c));

        // Back to every class, because the ledger sum below does not filter by class.
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkGrid *grid = screen->DBGridEh1;
        const int name = FindColumnIndex(grid, QStringLiteral("YPMC00"));
        const int size = FindColumnIndex(grid, QStringLiteral("YPGG00"));
        const int retail = FindColumnIndex(grid, QStringLiteral("JCJE00"));
        const int purchase = FindColumnIndex(grid, QStringLiteral("jcgjje"));
        QCOMPARE(grid->footerText(0, name), QStringLiteral("合计："));
        QCOMPARE(grid->footerText(0, size), QString::number(screen->Query->RecordCount()));
        // Takes each drug's last non-carry row up to the moment and adds the balances stored in
        // it. The literal moment must match the date and time set on the screen above. The
        // comparison is on text, so the footer must also show the same decimals as the database
        // sum.
        const QString sums = text(QStringLiteral("SELECT concat_ws(':', sum(JCJE00), sum(JCGJJE)) FROM YK_YPMXZ0"
                                                 " WHERE MXZLSH IN (SELECT max(MXZLSH) FROM YK_YPMXZ0 WHERE"
                                                 " YKBMBH = 24 AND SFSH00 <> 'J' AND JZRQ00 || JZSJ00 <= '20300201"
                                                 "00:00:00' GROUP BY YPNM00)"));
        QCOMPARE(grid->footerText(0, retail) + QLatin1Char(':') + grid->footerText(0, purchase), sums);
    }

    // A title click orders the rows by that column over the same moment; the print
    // carries the moment's date, the operator and the values.
    void sortAndPrint()
    {
        PdfCapture pdf;
        PreviewCapture preview;
        SessionEmployeeName = QStringLiteral("张三");
        auto screen = open(QStringLiteral("20300131"), QStringLiteral("23:59:59"));
        const int before = screen->Query->RecordCount();
        YkGrid *grid = screen->DBGridEh1;
        grid->clickTitle(FindColumnIndex(grid, QStringLiteral("JCJE00")));
        // The second click on the same title reverses the order, which shows in the last line of
        // the SQL.
        grid->clickTitle(FindColumnIndex(grid, QStringLiteral("JCJE00"))); // descending
        QCOMPARE(screen->Query->SQL.last().trimmed(), QStringLiteral("ORDER BY JCJE00 Desc"));
        // Sorting runs the query again; an unchanged count shows that the moment and class were
        // kept.
        QCOMPARE(screen->Query->RecordCount(), before);
        for (int r = 1; r < screen->Query->RecordCount(); ++r)
            QVERIFY(screen->Query->Value(r - 1, QStringLiteral("JCJE00")).toDouble() >=
                    screen->Query->Value(r, QStringLiteral("JCJE00")).toDouble());
        screen->BtnPrintClick();
        QCOMPARE(pdf.files.size(), 1);
        // This local hides the member function text() for the rest of the method; drugRow() still
        // uses the member.
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("第一医院药品库存信息")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("库存日期:2030.01.31")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("操作员:张三")), qPrintable(text));
        QVERIFY2(text.contains(drugRow(screen.get(), 1).value(1)), qPrintable(text));
    }

    // The export holds the rows with the values as numbers and the Chinese intact.
    void exportReadsBack()
    {
        auto screen = open(QStringLiteral("20300131"), QStringLiteral("23:59:59"));
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("past.xlsx"));
        // Only a pointer to the local object is handed over, so it must outlive the export click;
        // cleanup() resets it afterwards.
        SetFileDialogs(&files);
        // Stands in for running the dialog: it presses save on the print form and then reports the
        // dialog as closed. It has to be installed before the export click that opens the form.
        SetModalRunner([](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                form->BtnSaveClick();
            return int(QDialog::Rejected);
        });
        screen->TbtnOutputClick();
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        QString all;
        double retail = 0;
        bool found = false;
        for (const WorkbookRow &row : sheet.rows) {
            for (const WorkbookCell &c : row)
                all += c.text + QLatin1Char('|');
            // Cells are found relative to the drug code, the name one to the right and the retail
            // value six to the right. The bound keeps i + 6 inside the row, so shorter rows such
            // as titles are passed over.
            for (int i = 0; i + 6 < row.size(); ++i)
                if (row.at(i).text == QLatin1String("XY0001")) {
                    found = true;
                    QCOMPARE(row.at(i + 1).text, QStringLiteral("阿莫西林胶囊"));
                    // Checks the cell type as well as the value, since an amount stored as text
                    // would look the same but could not be summed in the workbook.
                    QCOMPARE(row.at(i + 6).kind, WorkbookCell::Number);
                    retail = row.at(i + 6).number;
                }
        }
        // the moment's date as every export writes a date
        QVERIFY2(all.contains(QStringLiteral("第一医院2030.01.31 23:59:59药品过往库存信息")), qPrintable(all));
        QVERIFY2(found, qPrintable(all));
        QCOMPARE(QString::number(retail, 'f', 2), drugRow(screen.get(), 1).value(1));
    }
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestGwkccx)
#include "tst_gwkccx.moc"
