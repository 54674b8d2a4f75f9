// The issue document as it comes out of the printer, read back from a PDF: from the
// requisition lines before and after the issue, and from the issued batches.
#include "../printing/pdfcapture.h"
#include "entryfixture.h"
#include "foundation/sqlroutines.h"
#include "requisition/requisitionissue.h"
#include "requisition/requisitionnote.h"
#include "shell/screenregistry.h"

// Each test enters a demo requisition, posts its issue where the case needs one, prints while a
// PdfCapture is alive and then searches the text read back from the PDF. The capture is
// constructed before the print call in every test, and the checks look only at the captured text,
// never at the return of a print function. Squeezed text runs neighbouring columns together, so
// the expected strings are whole rows of figures without gaps. Cases on an issued requisition must
// call issue() first, because the batches and issued quantities come from that posting.
class TestRequisitionNote : public QObject
{
    Q_OBJECT
    EntryFixture f;

    // Issues a requisition the way the confirmation does: the session's batch choice, then the posting.
    void issue(const QString &number)
    {
        // Both calls share one transaction and the session number 777: the first stores the batch
        // choice under it, the second posts that choice, so the number must be the same in both
        // and the order cannot be swapped.
        His().StartTransaction();
        His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {777, 24, number, QStringLiteral("05")});
        His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?,?,?)"), {number, 777, 1002});
        His().Commit();
    }

    // QString::count includes overlapping matches, so a run of four dashes would count as two
    // "---". The filler checks therefore rely on exactly three dashes per filler row.
    static int count(const QString &text, const QString &what) { return int(text.count(what)); }

private Q_SLOTS:
    // Qt Test runs init and cleanup around every test function and every data row, which lets the
    // tests reuse the demo numbers 31 and 32.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void anEnteredRequisitionPrintsWhatWasAskedFor()
    {
        PdfCapture pdf;
        const QString number = f.demoRequisition(31);
        PrintRequisitionIssue(number, 0);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库药品领用单")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("补打")));
        QVERIFY(text.contains(QStringLiteral("领用部门:门诊药房")));
        QVERIFY(text.contains(QStringLiteral("№") + number));
        // Requested 20 and 10; nothing issued yet, so no issued quantity and zero amounts.
        const QStringList rows = SqueezedLines(pdf.lastText());
        // value(0) gives an empty string when no row matches, so a missing drug line fails the
        // next check instead of reading out of range.
        const QString amoxicillin = rows.filter(QStringLiteral("阿莫西林胶囊")).value(0);
        // The run splits into 9.78 retail price, 0.00 retail amount, 0.00 difference and 20.00
        // requested.
        QVERIFY2(amoxicillin.endsWith(QStringLiteral("9.780.000.0020.00")), qPrintable(amoxicillin));
        // The note is made up to its length with filler rows.
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS - 2);
        QVERIFY(text.contains(QStringLiteral("合计")));
        QVERIFY(text.contains(QStringLiteral("经领:")));
    }

    void aReprintSaysSo()
    {
        PdfCapture pdf;
        // The second argument makes the difference: 1 adds the reprint mark to the title, 0 leaves
        // it out.
        PrintRequisitionIssue(f.demoRequisition(32), 1);
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("中心药库药品领用单(补打)")));
    }

    void anIssuedRequisitionPrintsTheIssuedQuantitiesAndAmounts()
    {
        PdfCapture pdf;
        const QString number = f.demoRequisition(31);
        issue(number);
        PrintRequisitionIssue(number, 0);
        const QStringList rows = SqueezedLines(pdf.lastText());
        // 20 boxes at 8.50 purchase and 9.78 retail.
        const QString amoxicillin = rows.filter(QStringLiteral("阿莫西林胶囊")).value(0);
        // Reads as 20.00 issued, 8.50 and 170.00 purchase, 9.78 and 195.60 retail, 25.60
        // difference (195.60 - 170.00), then 20.00 requested.
        QVERIFY2(amoxicillin.contains(QStringLiteral("20.008.50170.009.78195.6025.6020.00")), qPrintable(amoxicillin));
        // 10 boxes at 15.30 and 17.60; totals of both lines.
        const QString total = rows.filter(QStringLiteral("合计")).value(0);
        // Purchase is 170.00 + 153.00 = 323.00, retail 195.60 + 176.00 = 371.60, and the
        // difference 48.60.
        QVERIFY2(total.contains(QStringLiteral("323.00")) && total.contains(QStringLiteral("371.60")) &&
                     total.contains(QStringLiteral("48.60")),
                 qPrintable(total));
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("仓管员:王库管")));
    }

    void theIssueNotePrintsTheIssuedBatches()
    {
        PdfCapture pdf;
        const QString number = f.demoRequisition(31);
        issue(number);
        PrintIssueNote(number, 0, 10);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("A240601")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("20270531")));
        QVERIFY(text.contains(QStringLiteral("N240315")));
        QVERIFY(text.contains(QStringLiteral("领用部门:门诊药房")));
        const QString total = SqueezedLines(pdf.lastText()).filter(QStringLiteral("合计")).value(0);
        QVERIFY2(total.contains(QStringLiteral("323.00")) && total.contains(QStringLiteral("371.60")),
                 qPrintable(total));
    }

    // The confirmation and audit screens print through the routes the shell installs.
    void theRequisitionScreensPrintThroughTheseNotes()
    {
        // Emptied first, so the routes called below can only be those that
        // RegisterMainScreenClasses installs.
        RequisitionScreenRoutes() = {};
        RegisterMainScreenClasses();
        const QString number = f.demoRequisition(31);
        issue(number);
        PdfCapture pdf;
        RequisitionScreenRoutes().PrintIssueNote(number, 0, 10);
        RequisitionScreenRoutes().PrintRequisitionIssue(number, 1);
        QCOMPARE(pdf.files.size(), 2);
        // Files are kept in print order: the first is the issue note, the last the reprinted
        // requisition.
        QVERIFY(Squeezed(PdfCapture::Text(pdf.files.at(0))).contains(QStringLiteral("A240601")));
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("药品领用单(补打)")));
    }

    void theIssueNoteNamesTheReceiverOrTheEnteringPerson_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("receiver");
        QTest::newRow("any site") << QStringLiteral("0") << QStringLiteral("经领:李采购");
        QTest::newRow("site 14") << QStringLiteral("14") << QStringLiteral("经领:王库管");
    }
    void theIssueNoteNamesTheReceiverOrTheEnteringPerson()
    {
        QFETCH(QString, site);
        QFETCH(QString, receiver);
        const QString number = f.demoRequisition(32);
        // Stored before the issue, so both data rows print from the same receiver and only the
        // site setting changes the name.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET LYRBH0=1003 WHERE YPQLDH=?"), {number});
        issue(number);
        // The site is a global setting and has to be in place before the note is printed.
        ParamYK_YYGXH = site;
        PdfCapture pdf;
        PrintIssueNote(number, 0, 10);
        QVERIFY2(Squeezed(pdf.lastText()).contains(receiver), qPrintable(Squeezed(pdf.lastText())));
    }

    // A long requisition keeps one head and one total, with no filler, whatever the sections say.
    void aLongRequisitionHasOneHeadAndNoFiller()
    {
        ParamYK_CKDSFFYDY = QStringLiteral("Y");
        const QString number = f.demoRequisition(31);
        // Adds one line of quantity 1 for each drug numbered 7 to 29, at most 23 on top of the two
        // demo lines, enough to leave no room for filler.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,ZHL000,QLSL00,QLDJ00,"
                                   "GJDJ00,PFDJ00) SELECT ?,YPNM00,YPMC00,YPGG00,KCDW00,K2J000,1,LSJ000,GJJ000,PFJ000"
                                   " FROM BM_YD0000 WHERE YPNM00 BETWEEN 7 AND 29"),
                    {number});
        PdfCapture pdf;
        PrintRequisitionIssue(number, 0);
        const QString text = Squeezed(pdf.lastText());
        // A head repeated further down the document would raise this count to 2.
        QCOMPARE(count(text, QStringLiteral("药品领用单")), 1);
        QCOMPARE(count(text, QStringLiteral("合计")), 1);
        QCOMPARE(count(text, QStringLiteral("---")), 0);
        QVERIFY(text.contains(QStringLiteral("感冒清热胶囊")));
    }

    void aDocumentWithoutLinesPrintsItsHead()
    {
        const QString number = f.demoRequisition(31);
        // Only the detail lines go; the head row in YK_YPQLD0 stays and still supplies the
        // department.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH=?"), {number});
        PdfCapture pdf;
        PrintRequisitionIssue(number, 0);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("领用部门:门诊药房")), qPrintable(text));
        // With no lines the filler takes the full length, where the two-line requisition leaves
        // two rows fewer.
        QCOMPARE(count(text, QStringLiteral("---")), ParamYK_RCKTJDDYHS);
        QVERIFY(text.contains(QStringLiteral("合计")));
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_MAIN(TestRequisitionNote)
#include "tst_requisitionnote.moc"
