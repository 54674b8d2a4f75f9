// The loss, transfer, issue and return-to-store notes as they come out of the
// printer, read back from a PDF, and the templates a site may name for them.
#include "../printing/pdfcapture.h"
#include "entryfixture.h"
#include "foundation/sqlroutines.h"
#include "printing/documentroutes.h"
#include "printing/printstockreturn.h"
#include "printing/templateroute.h"
#include "receipt/receiptprintroutes.h"
#include "receipt/storereturn.h"
#include "requisition/outboundnotes.h"

// Enters documents of the drug store in a test database, prints them, and checks the words, totals
// and filler rows in the text read back from the PDF. The document and issue helpers write the
// rows; a PdfCapture created before the print call collects its output, and the assertions search
// that text whole or line by line. Returns to store are not entered here but picked from the
// receipts already in the database. Site parameters, template flags, the template engine and the
// screen routes are globals shared with the printing code, so a test sets them before it prints,
// and cleanup puts the last three back.
class TestOutboundNotes : public QObject
{
    Q_OBJECT
    EntryFixture f;

    // A document of the store of that kind to the department, lines (drug, quantity) priced by the catalogue.
    QString document(const QString &kind, int dest, const QList<QPair<int, double>> &lines)
    {
        // Trimmed once here, because the same string is the key of head and lines, the argument of
        // the print call and the text looked for after the № sign.
        const QString no = f.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKQXBH,CZYBH0,CKLXBH,QLRQ00,QLSJ00)"
                                   " VALUES (?,24,?,1002,?,'20240101','08:00:00')"),
                    {no, dest, kind});
        // The placeholders take number, quantity, drug, so the pair is bound second before first.
        // Name, unit, factor and prices are copied from the catalogue; a drug missing there
        // selects no row, and the document would lack that line. An empty list leaves a head
        // alone.
        for (const auto &l : lines)
            f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,ZHL000,QLSL00,QLDJ00,"
                                       "GJDJ00,PFDJ00,BZ0000) SELECT ?,YPNM00,YPMC00,YPGG00,KCDW00,K2J000,?,LSJ000,"
                                       "GJJ000,PFJ000,'破损' FROM BM_YD0000 WHERE YPNM00=?"),
                        {no, l.second, l.first});
        return no;
    }

    // Issued the way the confirmation issues: the session's batch choice, then the posting.
    void issue(const QString &number, const QString &kind)
    {
        // Both calls share one transaction and the session number 777: the choice is made under
        // that number and the posting is given the same one. Store 24 must match the one the
        // document helper writes in the head.
        His().StartTransaction();
        His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {777, 24, number, kind});
        His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?,?,?)"), {number, 777, 1002});
        His().Commit();
    }

    // QString::count also counts overlapping matches: "----" gives 2. The filler checks therefore
    // need each row's mark to be exactly three dashes, with other text between two marks.
    static int count(const QString &text, const QString &what) { return int(text.count(what)); }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Department 26 is the destination of the transfers below, and its name is what the
        // transfer note is searched for. The insert has to follow the fixture's start, which
        // provides the database.
        f.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00,BH0000,BMMC00,BMXZ00,FLAG00,CZBZ00,FYBZ00,PXXH00,"
                                   "YYID00) VALUES (26,'0026','东院药库','7','1','1','0',5,'770001')"));
    }
    void cleanup()
    {
        // The template test's engine captures a local list by reference, so it must not stay
        // installed for the next test. Cleanup also runs when an assertion has ended a test early.
        SetTemplateEngine(nullptr);
        CustomPrintFlags.clear();
        DocumentScreenRoutes() = DocumentRoutes();
        f.finish();
    }

    // Reported and approved quantities from the lines, or the issued batches without the approved column.
    void theLossNote_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("issued");
        QTest::addColumn<bool>("approvedColumn");
        // Both letters of the mode change together between the rows, so the test fixes the two
        // combinations, not the effect of either letter alone.
        QTest::newRow("lines with approval") << QStringLiteral("NY") << false << true;
        QTest::newRow("issued batches") << QStringLiteral("YN") << true << false;
    }
    void theLossNote()
    {
        QFETCH(QString, mode);
        QFETCH(bool, issued);
        QFETCH(bool, approvedColumn);
        ParamYK_QLDSFDYYZ = mode;
        const QString number = document(QStringLiteral("06"), 88888, {{1, 4}});
        if (issued)
            issue(number, QStringLiteral("06"));
        else
            f.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00=3 WHERE YPQLDH=?"), {number});
        PdfCapture pdf;
        PrintLossNote(number, false);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("药品报损单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("报损部门:中心药库")));
        QVERIFY(text.contains(QStringLiteral("№") + number));
        QCOMPARE(text.contains(QStringLiteral("审批数")), approvedColumn);
        // value(0) gives an empty string when no line matches, so a missing row fails at the next
        // check with its message instead of indexing out of range.
        const QString row = SqueezedLines(pdf.lastText()).filter(QStringLiteral("阿莫西林胶囊")).value(0);
        QVERIFY2(row.contains(QStringLiteral("破损")), qPrintable(row));
        // Amounts of what was approved or issued: 3 boxes at 8.50 and 9.78, or all 4 issued.
        const QString total = SqueezedLines(pdf.lastText()).filter(QStringLiteral("合计")).value(0);
        QVERIFY2(total.contains(issued ? QStringLiteral("34.00") : QStringLiteral("25.50")), qPrintable(total));
        QVERIFY2(total.contains(issued ? QStringLiteral("39.12") : QStringLiteral("29.34")), qPrintable(total));
        // The single line prints as one row in both modes; the remaining rows of the configured
        // number are fillers.
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS - 1);
        QVERIFY(text.contains(QStringLiteral("院领导:")));
    }

    void theTransferNote()
    {
        const QString number = document(QStringLiteral("21"), 26, {{1, 4}, {6, 2}});
        issue(number, QStringLiteral("21"));
        PdfCapture pdf;
        PrintTransfer(number, true);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库药品调拨单(补打)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("调出部门:东院药库")));
        QVERIFY(text.contains(QStringLiteral("预调数")));
        QVERIFY(text.contains(QStringLiteral("仓管员:王库管")));
        // 4 boxes at 8.50 / 9.78 and 2 at 15.30 / 17.60.
        const QString total = SqueezedLines(pdf.lastText()).filter(QStringLiteral("合计")).value(0);
        // Purchase 4 × 8.50 + 2 × 15.30 = 64.60, retail 4 × 9.78 + 2 × 17.60 = 74.32, difference
        // 9.72. Searching for the three run together also fixes the order of the columns.
        QVERIFY2(total.contains(QStringLiteral("64.6074.329.72")), qPrintable(total));
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS - 2);
    }

    void theTransferNoteLeavesTheNameOutWhenTheSiteSaysSo()
    {
        ParamYK_DJSFDYXM = QStringLiteral("N");
        const QString number = document(QStringLiteral("21"), 26, {{1, 4}});
        issue(number, QStringLiteral("21"));
        PdfCapture pdf;
        PrintTransfer(number, false);
        QVERIFY(!Squeezed(pdf.lastText()).contains(QStringLiteral("王库管")));
    }

    // Titled with its kind, always made up to ten rows, and without names.
    void theIssueNote()
    {
        // Set to 3 to match the three lines: if the issue note followed this parameter there would
        // be no filler, while ten fixed rows leave 10 - 3 = 7.
        ParamYK_RCKTJDDYHS = 3;
        const QString number = document(QStringLiteral("09"), 31, {{1, 4}, {6, 2}, {9, 1}});
        PdfCapture pdf;
        PrintIssue(number, false);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库药品退供货单位出库单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("出库部门:门诊药房")));
        QVERIFY(text.contains(QStringLiteral("预出数")));
        QCOMPARE(count(text, QStringLiteral("---")), 7);
    }

    void theReturnToStoreNote()
    {
        const QString number =
            f.db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH='06' LIMIT 1")).toString();
        // The total is compared as text, so it is formatted as printed: two decimals, no padding,
        // and a zero kept before the point, as in 0.50.
        const QString amount =
            f.db->adminValue(QStringLiteral("SELECT to_char(sum(GJJE00),'FM999990.00') FROM YK_YPRKMX WHERE RKDH00=?"),
                             {number})
                .toString();
        PdfCapture pdf;
        PrintStockReturnNote(number, false, 2);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库退库单")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("补打")));
        QVERIFY(text.contains(QStringLiteral("退库部门:住院药房")));
        QVERIFY(text.contains(QStringLiteral("№") + number.trimmed()));
        QVERIFY(text.contains(QStringLiteral("购进价")));
        const QString total = SqueezedLines(pdf.lastText()).filter(QStringLiteral("合计")).value(0);
        QVERIFY2(total.contains(amount), qPrintable(total + QStringLiteral(" / ") + amount));
        // Holds only while the receipt picked has a single line.
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS - 1);

        // Switches the same note to wholesale columns. The second print goes into the same
        // capture, and lastText then returns the newer document.
        ParamYK_SFXSPFJ = QStringLiteral("Y");
        PrintStockReturnNote(number, true, 2);
        const QString wholesale = Squeezed(pdf.lastText());
        QVERIFY(wholesale.contains(QStringLiteral("退库单(补打)")));
        QVERIFY(wholesale.contains(QStringLiteral("批发金额")) && wholesale.contains(QStringLiteral("批零差价")));
    }

    // The return-to-store confirmation and audit print through the route the program installs at start.
    void theReturnToStoreScreensPrintThisNote()
    {
        const QString number =
            f.db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH='06' LIMIT 1")).toString();
        // Emptied first, so that the route used below can only come from the install call. The
        // print goes through PrintStockReturn, not the note's own function, to exercise that
        // route.
        DocumentScreenRoutes() = DocumentRoutes();
        InstallReceiptPrintRoutes();
        PdfCapture pdf;
        PrintStockReturn(number, false, 2);
        QCOMPARE(pdf.files.size(), 1);
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("退库部门:住院药房")));
    }

    void aNoteWithoutLinesPrintsItsHead()
    {
        const QString number = document(QStringLiteral("21"), 26, {});
        PdfCapture pdf;
        PrintTransfer(number, false);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("药品调拨单")), qPrintable(text));
        // With no line to print, every configured row is a filler, and the total line still
        // follows.
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS);
        QVERIFY(text.contains(QStringLiteral("合计")));
    }

    // A site that names a template for a note hands it over; the views it reads hold the document.
    void aTemplateSlotHandsTheNoteOver_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<QString>("mode");
        QTest::newRow("loss") << 4 << QStringLiteral("06") << false << QStringLiteral("0");
        QTest::newRow("transfer") << 5 << QStringLiteral("21") << false << QStringLiteral("0");
        // An empty kind sends the test down the return-to-store path, where the slot is passed to
        // the print call. Of the four cases only this one expects mode 1.
        QTest::newRow("return to store, first print") << 2 << QString() << false << QStringLiteral("1");
        QTest::newRow("return to store, reprint") << 23 << QString() << true << QStringLiteral("0");
    }
    void aTemplateSlotHandsTheNoteOver()
    {
        QFETCH(int, slot);
        QFETCH(QString, kind);
        QFETCH(bool, reprint);
        QFETCH(QString, mode);
        // The list must reach past the highest slot tested, 23, or the assignment below would
        // index out of range. The other slots stay at N, so only the slot under test can supply
        // template 12.
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        CustomPrintFlags[slot] = QStringLiteral("12");
        QList<TemplatePrintRequest> requests;
        SetTemplateEngine([&](const TemplatePrintRequest &r) { requests << r; });
        QString number;
        PdfCapture pdf;
        if (kind.isEmpty()) {
            number = f.db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH='06' LIMIT 1"))
                         .toString()
                         .trimmed();
            PrintStockReturnNote(number, reprint, slot);
        } else {
            number = document(kind, kind == QLatin1String("06") ? 88888 : 26, {{1, 4}});
            if (slot == 4)
                PrintLossNote(number, reprint);
            else
                PrintTransfer(number, reprint);
        }
        // Handing over replaces printing: exactly one request and no PDF.
        QCOMPARE(pdf.files.size(), 0);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().mode, mode);
        QCOMPARE(requests.first().templateId, QStringLiteral("12"));
        // Both statements run with the one parameter list of the request, so they must take the
        // same placeholders. Running them on the program's own connection shows that head and
        // lines can be read there.
        QSqlQuery master = His().exec(requests.first().masterSql, requests.first().params);
        QVERIFY(master.next());
        QSqlQuery detail = His().exec(requests.first().detailSql, requests.first().params);
        QVERIFY(detail.next());
    }
};

// Printing text needs fonts, hence a main that creates a GUI application rather than the guiless
// one. The moc include below is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestOutboundNotes)
#include "tst_outboundnotes.moc"
