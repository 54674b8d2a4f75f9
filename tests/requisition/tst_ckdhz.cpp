// The issue document summary screen: the documents of a period and department (end
// before start swapped), their lines or issued batches with reversed lines in red,
// the summary sheet of the chosen documents with the period as picked, the limit of
// forty documents, an empty choice refused, and the report-file summary's missing file.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/issuecorrection.h"
#include "requisition/yk_ckdhz.h"
#include "requisitionfixture.h"
#include "screenfixture.h"
#include "sourcetree.h"

#include <QDateEdit>
#include <QFile>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace requisitionfixture;

// Seeds issue documents into the fixture's database, opens the summary screen over a date range
// and reads the result back from its grids, the prompter and the captured prints. The documents
// come from issued() or issuedHeads() and must be stored before openScreen(), because that refresh
// is what loads the list. listed() then turns the screen's rows into document numbers, and a
// number's index there is the row number the cases use to move to a document or select it. Button
// handlers are called directly, so no case depends on mouse or key events.
class TestIssueSummaryScreen : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    PreviewCapture previewed; // the summary sheets are shown in the preview first
    // Becomes null when the form is deleted, so cleanup() can delete it even for a case that
    // stopped before opening the screen.
    QPointer<TfrmYK_CKDHZ> form;

    // Enters a requisition and takes it through both database steps in one transaction, first with
    // store 24 and then with employee 1002. Both calls are given the same 88. The document ends up
    // past state '0', which is what brings it into the screen's list.
    QString issued(const QList<Ask> &asks, int department = 31)
    {
        const QString no = enter(*fx.db, asks, department);
        DbTransaction t;
        His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(88, 24, ?, '05')"), {no});
        His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 88, 1002)"), {no});
        t.commit();
        return no;
    }
    // Issued heads only, confirmed on the day: enough for the lists and their limits.
    QStringList issuedHeads(int n, const QString &day)
    {
        // Numbers are padded to four digits, so 41 heads run from H0000 to H0040. A second call in
        // the same case would start at H0000 again.
        QStringList numbers;
        for (int i = 0; i < n; ++i) {
            const QString no = QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0'));
            fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00, QRRBH0,"
                                        " QRRQ00, QRSJ00) VALUES (?, 24, 32, '05', '1', 1002, ?, '09:00:00')"),
                         {no, day});
            numbers << no;
        }
        return numbers;
    }
    // Asks the database for its date instead of using the local clock, so the day agrees with the
    // YK_DB_DATE() that the count in the list case compares against.
    QDate today()
    {
        return QDate::fromString(fx.text(QStringLiteral("SELECT YK_DB_DATE()")), QStringLiteral("yyyyMMdd"));
    }
    // The dates are set after FormShow(), so nothing it fills in can replace them, and the list is
    // then refreshed by hand. Call it once per case: a second call would overwrite the pointer and
    // leave the first form undeleted.
    void openScreen(const QDate &from, const QDate &to)
    {
        form = new TfrmYK_CKDHZ;
        form->FormShow();
        form->StartDate->setDate(from);
        form->EndDate->setDate(to);
        form->TBtnRefreshClick();
    }
    QStringList listed()
    {
        QStringList out;
        for (int r = 0; r < form->QueryYPSLD->RecordCount(); ++r)
            out << form->QueryYPSLD->Value(r, QStringLiteral("YPQLDH")).toString();
        return out;
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        // The form goes before the database is torn down, since its queries work on that database.
        delete form;
        fx.tearDown();
    }

    // Issued documents of the period, in any state but entered; the end date may come first.
    void listsTheIssuedDocumentsOfThePeriod_data()
    {
        QTest::addColumn<bool>("swapped");
        QTest::newRow("start first") << false;
        QTest::newRow("end first") << true;
    }
    void listsTheIssuedDocumentsOfThePeriod()
    {
        QFETCH(bool, swapped);
        // One document for each of two departments, one left merely entered, and one issued long
        // before the period. Only the first two may appear.
        const QString a = issued({{1, 2}});
        const QString b = issued({{9, 3}}, 32);
        enter(*fx.db, {{6, 1}});
        const QStringList old = issuedHeads(1, QStringLiteral("20200101"));
        const QDate day = today();
        // The range runs from yesterday to tomorrow, so today lies inside it whichever end is
        // picked first.
        openScreen(swapped ? day.addDays(1) : day.addDays(-1), swapped ? day.addDays(-1) : day.addDays(1));
        QVERIFY(listed().contains(a));
        QVERIFY(listed().contains(b));
        QVERIFY(!listed().contains(old.first()));
        // The demo data may hold issued documents of its own, so the expected size is counted and
        // not fixed. The count leaves out heads whose confirming employee or department is
        // unknown. It looks at today alone, so it equals the three-day list only while no issued
        // head is dated yesterday or tomorrow.
        QCOMPARE(fx.count(QStringLiteral(
                     "SELECT count(*) FROM YK_YPQLD0 WHERE YKBMBH = 24 AND QLZT00 <> '0' AND QRRQ00 = YK_DB_DATE()"
                     " AND QRRBH0 IN (SELECT YGBH00 FROM BM_YGBM00)"
                     " AND CKQXBH IN (SELECT BMBH00 FROM VW_YK_YPCKFX)")),
                 listed().size());
        // The text keeps the order picked even though the search puts the dates right: with 4
        // March 2021 as today, the swapped row gives 2021.03.05至2021.03.03.
        QCOMPARE(form->PeriodText(),
                 (swapped ? day.addDays(1) : day.addDays(-1)).toString(QStringLiteral("yyyy.MM.dd")) +
                     QStringLiteral("至") +
                     (swapped ? day.addDays(-1) : day.addDays(1)).toString(QStringLiteral("yyyy.MM.dd")));
        // one department
        form->CmbGHDW->SetItemIndex(int(form->CmbGHDW->Values().indexOf(QStringLiteral("32"))));
        // The old head also belongs to department 32, so a list of just b shows that the date
        // range still applies beside the department.
        form->TBtnRefreshClick();
        QCOMPARE(listed(), QStringList{b});
    }

    // The lines of the current document, or its issued batches; a reversed line in red.
    void linesOrIssuedBatches_data()
    {
        // The quantity asked for needs two batches, so the same document gives one row by line and
        // two rows by batch.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("rows");
        QTest::newRow("document lines") << QStringLiteral("0") << 1;
        QTest::newRow("issued batches") << QStringLiteral("1") << 2;
    }
    void linesOrIssuedBatches()
    {
        QFETCH(QString, mode);
        QFETCH(int, rows);
        fx.setParam(QStringLiteral("YK_CKDHZCXCXFS"), mode);
        receiveLaterBatches(*fx.db, {{1, 50}});
        const QString no = issued({{1, 120}});
        {
            // The reversal is committed in its own block before the screen opens, so the screen
            // reads the lines as already reversed. The document has a single line, so one YPQLPC
            // names all of it, and both batch rows must turn red.
            DbTransaction t;
            const QString line = fx.text(QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ?"), {no});
            ReverseIssueLines(no, line + QLatin1Char('*'), 1002, His());
            t.commit();
        }
        openScreen(today(), today());
        const int row = int(listed().indexOf(no));
        QVERIFY(row >= 0);
        // Moving the document grid's record is enough to load the detail rows; nothing else
        // refreshes them here.
        form->QueryYPSLD->SetRecNo(row);
        QCOMPARE(form->QuerySLMX->RecordCount(), rows);
        double issuedTotal = 0;
        for (int r = 0; r < rows; ++r) {
            issuedTotal += form->QuerySLMX->Value(r, QStringLiteral("SFSL00")).toDouble();
            // By line, the requested quantity is the whole 120. By batch, each row repeats its own
            // issued quantity, and the two parts must still add up to 120 below.
            QCOMPARE(form->QuerySLMX->Value(r, QStringLiteral("QLSL00")).toDouble(),
                     mode == QLatin1String("0") ? 120.0
                                                : form->QuerySLMX->Value(r, QStringLiteral("SFSL00")).toDouble());
            // The colour is asked of the grid's cell handler directly, so nothing has to be
            // painted.
            YkCellParams p;
            form->DBGridEhSLMX->OnGetCellParams(*form->DBGridEhSLMX, r, 0, p);
            QCOMPARE(p.foreground, QColor(Qt::red));
        }
        QCOMPARE(issuedTotal, 120.0);
    }

    // The summary sheet of the chosen documents, with the period as picked.
    void printsTheSummaryOfTheChosenDocuments()
    {
        const QString a = issued({{1, 2}});
        const QString b = issued({{9, 3}});
        const QDate day = today();
        // The later date is picked first on purpose, to show that the sheet prints the period as
        // picked.
        openScreen(day.addDays(1), day.addDays(-1));
        for (const QString &no : {a, b})
            form->DBGridEhYCKD->selectRowNumber(int(listed().indexOf(no)));
        form->TBtnHZDYClick();
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        QVERIFY2(text.contains(QStringLiteral("出库单汇总表")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("日期:") + form->PeriodText()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("领用部门：<全部>")), qPrintable(text));
        QVERIFY2(text.contains(a) && text.contains(b), qPrintable(text));
        // Each batch line is rounded to cents before summing, and the sheet must do the same: two
        // lines of 0.125 give 0.26 this way, but 0.25 if only the sum were rounded.
        const double retail = fx.number(
            QStringLiteral("SELECT SUM(ROUND(LSDJ00*CKSL00,2)) FROM YK_YPCKMX WHERE YPQLDH IN (?, ?)"), {a, b});
        QVERIFY2(text.contains(QStringLiteral("小写：%1").arg(retail, 0, 'f', 2)), qPrintable(text));
    }

    // 打印 reprints the current issue document's issue note.
    void printReprintsTheIssueNote()
    {
        const QString no = issued({{1, 2}});
        openScreen(today(), today());
        // The note printed is that of the current row; no row is selected in the grid.
        form->QueryYPSLD->SetRecNo(int(listed().indexOf(no)));
        form->TBtnPrintClick();
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        QVERIFY2(text.contains(QStringLiteral("药品领用单(补打)")) && text.contains(QStringLiteral("№") + no),
                 qPrintable(text));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("message");
        QTest::newRow("summary of 41") << false << 41 << QStringLiteral("选择的单据不能超过40条，请重新选择.");
        QTest::newRow("merged print of 41") << true << 41 << QStringLiteral("选择的单据不能超过40条，请重新选择.");
        QTest::newRow("summary of none") << false << 0 << QStringLiteral("请先选择需要打印的出库单号.");
        QTest::newRow("merged print of none") << true << 0 << QStringLiteral("请先选择需要打印的出库单号.");
    }
    void refusals()
    {
        QFETCH(bool, merged);
        QFETCH(int, selected);
        QFETCH(QString, message);
        // A past day holding just the 41 heads made here; the count below confirms it, so row
        // numbers 0 to 40 all exist.
        const QDate day = QDate(2021, 3, 4);
        issuedHeads(41, day.toString(QStringLiteral("yyyyMMdd")));
        openScreen(day, day);
        QCOMPARE(form->QueryYPSLD->RecordCount(), 41);
        for (int r = 0; r < selected; ++r)
            form->DBGridEhYCKD->selectRowNumber(r);
        if (merged)
            form->TBtnHBDYClick();
        else
            form->TBtnHZDYClick();
        // One message and no printed file: the refusal comes before any printing starts.
        QCOMPARE(fx.prompter->texts(), QStringList{message});
        QVERIFY(fx.printed->files.isEmpty());
    }

    // Through the report file every listed document counts, however many; without the
    // file nothing prints.
    void theReportFileSummary_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("the program's own file") << true;
        QTest::newRow("no file") << false;
    }
    void theReportFileSummary()
    {
        QFETCH(bool, withFile);
        QTemporaryDir folder;
        // An empty temporary folder stands in for the program's own, so the case alone decides
        // whether the report file is there.
        SetProgramFolder(folder.path());
        if (withFile)
            QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/出库单汇总表.fr3")),
                                folder.filePath(QStringLiteral("出库单汇总表.fr3"))));
        fx.setParam(QStringLiteral("YK_CKTKDHZBFR3"), QStringLiteral("Y"));
        const QDate day = QDate(2021, 3, 4);
        const QStringList numbers = issuedHeads(41, day.toString(QStringLiteral("yyyyMMdd")));
        openScreen(day, day);
        form->TBtnHZDYClick();
        // Put back before the checks, because a failed check returns at once and would leave later
        // cases on a deleted folder.
        SetProgramFolder(QString());
        // Nothing was selected before the click, so the handler selected all 41 rows itself, and
        // it did so even when the report file is missing.
        QCOMPARE(form->DBGridEhYCKD->selectedRowNumbers().size(), 41);
        if (!withFile) {
            QCOMPARE(fx.prompter->texts(),
                     QStringList{QStringLiteral("出库单汇总表.fr3 打印模板不存在，请和管理员联系！")});
            QVERIFY(fx.printed->files.isEmpty());
            return;
        }
        QVERIFY(fx.prompter->texts().isEmpty());
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        for (const QString &no : numbers)
            QVERIFY2(text.contains(no), qPrintable(no + QStringLiteral(" not in ") + text));
        QVERIFY2(text.contains(QStringLiteral("日期:2021.03.04至2021.03.04")), qPrintable(text));
    }
};

QTEST_MAIN(TestIssueSummaryScreen)
#include "tst_ckdhz.moc"
