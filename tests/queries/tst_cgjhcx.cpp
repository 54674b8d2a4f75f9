// The purchase-plan query over a handful of plans of March 2026: which plans each
// date basis and plan kind lists, the lines of a plan closed by their total row in
// both line orders, the edit that opens only an entered plan, the plan print, the
// export of the chosen plans' lines, the purchasing interface's file read back, and
// the drug drill-down (a drug twice on a plan, a name with a percent sign, the total
// row).
#include "../printing/pdfcapture.h"
#include "exportfixture.h"
#include "filedialogstubs.h"
#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_cgjhcx.h"
#include "queries/yk_cgjhcx_cx.h"
#include "querycolumn.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

int RowOf(const YkQuery *q, const QString &field, const QString &value)
{
    // Gives the first row whose field equals the text, or -1. The value is trimmed before
    // comparing, so blank-padded columns match too. Rows count from 0, as SetRecNo and
    // selectRowNumber expect them.
    for (int r = 0; r < q->RecordCount(); ++r)
        if (q->Value(r, field).toString().trimmed() == value)
            return r;
    return -1;
}

// A host that records which screens were asked for and opens none.
class RecordingHost : public ScreenHost
{
public:
    QStringList opened;
    QWidget *HostWindow() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString &) override {}
    void AddScreen(TfrmRootModel *screen) override { screen->show(); }
    QList<QWidget *> Screens() const override { return {}; }
    QWidget *OpenScreen(const QString &formName) override
    {
        // Returns null although a screen was asked for, so the calling screen has to manage
        // without the opened one.
        opened << formName;
        return nullptr;
    }
};

// Every cell text of the print-grid form's sheet, row by row, cells joined by "|".
QStringList SheetRows(const Sheet &sheet)
{
    QStringList rows;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList cells;
        // Empty cells keep their place between the separators, so the position of a text in a
        // split row is its column.
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            cells << sheet.Text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestCgjhcx : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    std::unique_ptr<TfrmYK_CGJHCX> open()
    {
        // March 2026 covers the fixture's plans by entry date except JH9005. The refresh is done
        // here, so the plan list is open on return; a test that sets a parameter for the screen
        // does so before calling this.
        std::unique_ptr<TfrmYK_CGJHCX> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        return screen;
    }
    void choosePlan(TfrmYK_CGJHCX *screen, const QString &plan)
    {
        const int row = RowOf(screen->QueryYPCKD, QStringLiteral("CGJHDH"), plan);
        // A failed QVERIFY leaves this helper only; the test is marked as failed but goes on with
        // the plan that was current before.
        QVERIFY(row >= 0);
        // Moving the plan list makes the lines in screen->Query follow, with no further call.
        screen->QueryYPCKD->SetRecNo(row);
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        StoreDeptId = 24;
        SessionEmployeeName = QStringLiteral("张三");
        SessionDeptName = QStringLiteral("中心药库");
        HospitalFullName = QStringLiteral("第一医院");
        HospitalShortName = QStringLiteral("第一医院");
        // These are globals, and tests overwrite two of them (the line order and the site number)
        // without putting them back, so they are set afresh here for each test. CustomPrintFlags
        // is not among them; the tests that need a certain state set it themselves.
        ParamYK_CGJHDDYPLSX = QStringLiteral("0");
        ParamYK_CGJJHSFXSQYKC = QStringLiteral("N");
        ParamYK_SFXSGYFSYL = QStringLiteral("N");
        ParamYK_SFQYHHCGGN = QStringLiteral("Y");
        ParamYK_YYGXH = QStringLiteral("0");
        // Entered, audited (with its purchase order), confirmed only, a master plan, and
        // one entered in February but audited in March.
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ, SFQR00, CGQRR0, CGQRRQ, QRRBH0,"
            " QRRQ00, CGDBH0) VALUES"
            " ('JH9001', 24, 1003, 10101, '20260310', '09:00:00', 'N', NULL, NULL, NULL, NULL, NULL),"
            " ('JH9002', 24, 1003, 10101, '20260305', '09:00:00', 'Y', 1002, '20260311', 1002, '20260312', 880001),"
            " ('JH9003', 24, 1003, 10101, '20260306', '09:00:00', 'M', 1002, '20260307', NULL, NULL, NULL),"
            " ('JH9004', 24, 1003, 10101, '20260308', '09:00:00', '4', NULL, NULL, NULL, NULL, NULL),"
            " ('JH9005', 24, 1003, 10102, '20260201', '09:00:00', 'Y', NULL, NULL, 1002, '20260302', NULL)"));
        // Plan JH9001: half a box at a price with a half cent, a negative line, a part box
        // of 24 from another supplier; JH9002: boxes of 24 and a drug with "%" in its name.
        db->admin(QStringLiteral(
            "INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, SCCJZW,"
            " GMP000, GHDWNM, YFZSL0, KCSL00)"
            " SELECT v.xh, v.jh, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, v.sl, v.dj, d.SCCJZW, 'Y', v.gh,"
            "        v.yf, 12.5"
            "   FROM (VALUES (90001, 'JH9001', 6, 0.5, 33.33, 10101, 1.25),"
            "                (90002, 'JH9001', 2, -1.5, 9.78, 10101, 0),"
            "                (90003, 'JH9001', 1, 4.167, 8.5, 10102, 2.5),"
            "                (90004, 'JH9002', 1, 24, 8.5, 10101, 0),"
            "                (90005, 'JH9002', 22, 100, 2.1, 10101, 0),"
            "                (90006, 'JH9003', 1, 7, 8.5, 10101, 0),"
            "                (90007, 'JH9005', 1, 3, 8.5, 10102, 0))"
            "        AS v(xh, jh, nm, sl, dj, gh, yf)"
            "   JOIN BM_YD0000 d ON d.YPNM00 = v.nm"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPCGD0 (CGDBH0, YPNM00, YPMC00, JXMC00, YPGG00, KCDW00, JLDW00, ZHL000, SCCJBH, SCCJMC,"
            " YKBMBH, YKBMMC, ZBJ000, GJJ000, LSJ000, JHSL00, GHDWNM, GHDWMC)"
            " SELECT 880001, d.YPNM00, d.YPMC00, v.jx, d.YPGG00, d.KCDW00, d.JLDW00, d.K2J000, d.SCCJBH, d.SCCJZW,"
            "        24, '中心药库', v.zb, d.GJJ000, d.LSJ000, v.sl, 10101, '澄岭康泰医药有限公司'"
            "   FROM (VALUES (22, '注射剂', 2.05, 100), (1, '胶囊剂', 8.4, 4.167)) AS v(nm, jx, zb, sl)"
            "   JOIN BM_YD0000 d ON d.YPNM00 = v.nm"));
    }
    void cleanup()
    {
        // The runner and the host refer to locals of the test that has just returned, so both are
        // taken out before anything else can use them.
        SetModalRunner({});
        InstallScreenHost(nullptr);
        delete prompter;
        delete db;
    }

    void plansOfThePeriod_data()
    {
        // Each row names the radio button of the date basis. The expected plans come in the order
        // of the date asked for: JH9002 was entered on 5 March, before JH9001 on 10 March.
        QTest::addColumn<QString>("basis");
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QStringList>("plans");
        // The confirmed-only plan ("M") is listed under no basis.
        QTest::newRow("entered") << "RadBSRRQ" << false << false << QStringList{"JH9002", "JH9001"};
        // Dates in the wrong order are not refused: 31 March to 1 March lists the same plans as
        // the period the right way round.
        QTest::newRow("entered, dates reversed") << "RadBSRRQ" << false << true << QStringList{"JH9002", "JH9001"};
        // CGQRRQ decides. JH9003 also has one in March, on the 7th, but its state M keeps it out.
        QTest::newRow("confirmed") << "RadBQRRQ" << false << false << QStringList{"JH9002"};
        // QRRQ00 decides, so JH9005 appears through its 2 March although it was entered in
        // February, and JH9001 without an audit date does not.
        QTest::newRow("audited") << "RadBSHRQ" << false << false << QStringList{"JH9005", "JH9002"};
        // State 4 marks the master plan here. The two kinds exclude each other: JH9004 is missing
        // from the ordinary rows, and the ordinary plans from this one.
        QTest::newRow("master plans") << "RadBSRRQ" << true << false << QStringList{"JH9004"};
    }
    void plansOfThePeriod()
    {
        QFETCH(QString, basis);
        QFETCH(bool, master);
        QFETCH(bool, reversed);
        QFETCH(QStringList, plans);
        auto screen = open();
        screen->findChild<QRadioButton *>(basis)->setChecked(true);
        (master ? screen->RadBDJH : screen->RadBPTJH)->setChecked(true);
        if (reversed) {
            screen->StartDate->setDate(QDate(2026, 3, 31));
            screen->EndDate->setDate(QDate(2026, 3, 1));
        }
        screen->BtnRefreshClick();
        QCOMPARE(QueryColumn(screen->QueryYPCKD, QStringLiteral("CGJHDH")), plans);
        QCOMPARE(prompter->texts(), QStringList());
    }

    void linesEndWithTheirTotal_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("drugs");
        // Plan order follows CGMXXH 90001 to 90003, the drugs 6, 2 and 1. Both orders must keep
        // the total row last.
        QTest::newRow("plan order") << "0" << QStringList{"硝苯地平缓释片", "头孢呋辛酯片", "阿莫西林胶囊", "合 计"};
        QTest::newRow("class order") << "1" << QStringList{"头孢呋辛酯片", "硝苯地平缓释片", "阿莫西林胶囊", "合 计"};
    }
    void linesEndWithTheirTotal()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, drugs);
        ParamYK_CGJHDDYPLSX = order;
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        YkQuery *lines = screen->Query;
        QCOMPARE(QueryColumn(lines, QStringLiteral("YPMC00")), drugs);
        // The rows are looked up by name because their positions differ between the two orders;
        // the total row is at 3 in both.
        const int amoxicillin = RowOf(lines, QStringLiteral("YPMC00"), QStringLiteral("阿莫西林胶囊"));
        const int nifedipine = RowOf(lines, QStringLiteral("YPMC00"), QStringLiteral("硝苯地平缓释片"));
        const int cefuroxime = RowOf(lines, QStringLiteral("YPMC00"), QStringLiteral("头孢呋辛酯片"));
        QCOMPARE(lines->Value(amoxicillin, QStringLiteral("JHCGSL")).toString(), QStringLiteral("4.167"));
        // 4.167 x 8.5 = 35.4195, rounded to cents on the line itself.
        QCOMPARE(lines->Value(amoxicillin, QStringLiteral("GJJE00")).toString(), QStringLiteral("35.42"));
        // 0.5 x 33.33 = 16.665: the half cent goes up; the negative line stays negative
        QCOMPARE(lines->Value(nifedipine, QStringLiteral("GJJE00")).toString(), QStringLiteral("16.67"));
        QCOMPARE(lines->Value(cefuroxime, QStringLiteral("GJJE00")).toString(), QStringLiteral("-14.67"));
        // the total row: the number of lines in 规格 and the sum of the rounded amounts
        QCOMPARE(lines->Value(3, QStringLiteral("YPGG00")).toString(), QStringLiteral("3"));
        // 16.67 - 14.67 + 35.42 = 37.42. Adding the unrounded amounts would give 37.4145 and so
        // 37.41, a cent off what the shown lines add up to.
        QCOMPARE(lines->Value(3, QStringLiteral("GJJE00")).toString(), QStringLiteral("37.42"));
        // The stored YFZSL0 of the three lines: 1.25 + 0 + 2.5.
        QCOMPARE(lines->Value(3, QStringLiteral("YFZSL1")).toDouble(), 3.75);
        // the footers count the lines, not the total row
        YkGrid *grid = screen->DBGridEh1;
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("C_YPGG"))), QStringLiteral("3"));
        // Counting the total row as well would double this to 7.500.
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("YFZSL1"))), QStringLiteral("3.750"));
        QVERIFY(screen->TBtnEdit->isEnabled());
        // another plan's lines follow the current plan
        choosePlan(screen.get(), QStringLiteral("JH9002"));
        QCOMPARE(QueryColumn(lines, QStringLiteral("YPMC00")),
                 (QStringList{"阿莫西林胶囊", "0.9%氯化钠注射液", "合 计"}));
        QVERIFY(!screen->TBtnEdit->isEnabled());
        // a period without plans leaves no lines in view
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 1));
        screen->BtnRefreshClick();
        QVERIFY(!lines->Active() || lines->IsEmpty());
    }

    void editOpensTheEnteredPlan()
    {
        // Declared before the screen, so it outlives it: locals are destroyed in reverse order.
        RecordingHost host;
        InstallScreenHost(&host);
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        QVERIFY(screen->TBtnEdit->isEnabled());
        ClickControl(screen.get(), QStringLiteral("TBtnEdit"));
        QCOMPARE(host.opened, QStringList{"frmYK_CGJH"});
    }

    void printsTheCurrentPlan()
    {
        PdfCapture printed;
        CustomPrintFlags = QStringList();
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(printed.files.size(), 1);
        const QString text = Squeezed(printed.lastText());
        for (const QString &s : {QStringLiteral("№JH9001"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("37.42")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in ") + text));
        // an empty period prints nothing
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 1));
        screen->BtnRefreshClick();
        screen->BtnPrintClick();
        QCOMPARE(printed.files.size(), 1);
    }

    void printsByTemplateAtSite13()
    {
        PdfCapture printed;
        // Set before the screen opens. With this value the same button takes the template path,
        // which ends in the message below instead of a file.
        ParamYK_YYGXH = QStringLiteral("13");
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9002"));
        screen->BtnPrintClick();
        // the order's lines of the current line's supplier go to template 998, which this store lacks
        QCOMPARE(prompter->texts(), QStringList{"打印模板不存在，请联系管理员!"});
        QCOMPARE(printed.files.size(), 0);
    }

    void mergedPrintPerSupplier()
    {
        CustomPrintFlags = QStringList();
        auto screen = open();
        QVERIFY(screen->TBtnHBPrint->isHidden());
        // Fifteen entries, so that index 14 exists and can be overwritten. The flags are filled
        // before a second screen is opened, and it is that screen's button which must then be
        // shown.
        CustomPrintFlags = QStringList(15, QStringLiteral("N"));
        CustomPrintFlags[14] = QStringLiteral("914");
        auto shown = open();
        QVERIFY(!shown->TBtnHBPrint->isHidden());
        // nothing chosen: nothing printed
        shown->TBtnHBPrintClick();
        QCOMPARE(prompter->texts(), QStringList());
        // JH9001 has lines of two suppliers: one print for each (the template is missing here)
        shown->DBGridEh2->selectRowNumber(RowOf(shown->QueryYPCKD, QStringLiteral("CGJHDH"), QStringLiteral("JH9001")));
        shown->TBtnHBPrintClick();
        QCOMPARE(prompter->texts(), (QStringList{"打印模板不存在，请联系管理员!", "打印模板不存在，请联系管理员!"}));
        CustomPrintFlags = QStringList();
    }

    void wheelStepsThroughThePlans()
    {
        auto screen = open();
        QCOMPARE(screen->QueryYPCKD->RecNo(), 0);
        // An angle delta of -120 is one notch of a common wheel towards the user. The event goes
        // to the viewport, which is where a scroll area receives its wheel events.
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(screen->DBGridEh2->viewport(), &down);
        QCOMPARE(screen->QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString(), QStringLiteral("JH9001"));
        // Three lines and the total row: the wheel moved the plan itself, so its lines came along,
        // where plain scrolling would have left JH9002 current.
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YPMC00")).size(), 4);
    }

    void exportsTheChosenPlans()
    {
        // a drug whose dosage form has no row is left out of the chosen plans' export
        // (the catalogue's own check refuses such a form, so the row is written past it)
        db->admin(QStringLiteral("SET session_replication_role = replica;"
                                 " UPDATE BM_YD0000 SET JXBH00 = '99' WHERE YPNM00 = 2;"
                                 " SET session_replication_role = DEFAULT"));
        QStringList rows;
        // Takes the user's place in the dialogs the screen opens: it reads the sheet of the
        // print-grid form and returns Rejected, so the form is left without saving. rows is
        // captured by reference and holds the latest sheet.
        SetModalRunner([&rows](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                rows = SheetRows(form->CurrentSheet());
            return int(QDialog::Rejected);
        });
        auto screen = open();
        // without a choice: the current plan's lines as shown
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        ClickControl(screen.get(), QStringLiteral("TBtnOutput"));
        QString all = rows.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("药品采购计划单")), qPrintable(all));
        // The header names the current plan. Its audit date is empty because JH9001 has not been
        // audited.
        QVERIFY2(
            all.contains(QStringLiteral("药库:中心药库     供货单位:澄岭康泰医药有限公司      审核日期:    №:JH9001")),
            qPrintable(all));
        // The current plan goes out as the grid shows it, so the drug without a dosage form is
        // still in.
        QVERIFY2(all.contains(QStringLiteral("头孢呋辛酯片")), qPrintable(all));
        // both plans chosen
        rows.clear();
        screen->DBGridEh2->selectRowNumber(
            RowOf(screen->QueryYPCKD, QStringLiteral("CGJHDH"), QStringLiteral("JH9001")));
        screen->DBGridEh2->selectRowNumber(
            RowOf(screen->QueryYPCKD, QStringLiteral("CGJHDH"), QStringLiteral("JH9002")));
        // Makes JH9002 current with both plans marked. The audit date 20260312 in the header is
        // its date, while the numbers list both plans in grid order, not in the order they were
        // marked.
        choosePlan(screen.get(), QStringLiteral("JH9002"));
        screen->TbtnOutputClick();
        all = rows.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("审核日期:20260312    №:'JH9002','JH9001'")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("头孢呋辛酯片")), qPrintable(all));
        for (const QString &s :
             {QStringLiteral("硝苯地平缓释片"), QStringLiteral("0.9%氯化钠注射液"), QStringLiteral("合 计")})
            QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral(" not in ") + all));
        // the total row counts the four lines exported, not the left-out one
        for (const QString &row : rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            // Matches a whole cell, so a footer label that ends in a colon is not taken for the
            // total row. The count may stand in either of the next two cells; joining them and
            // removing the separator leaves 4, the two remaining lines of JH9001 plus the two of
            // JH9002.
            const int at = cells.indexOf(QStringLiteral("合 计"));
            if (at >= 0)
                QCOMPARE(cells.mid(at + 1, 2).join(QLatin1Char('|')).remove(QLatin1Char('|')), QStringLiteral("4"));
        }
        // the export refreshes the screen afterwards
        QCOMPARE(QueryColumn(screen->QueryYPCKD, QStringLiteral("CGJHDH")), (QStringList{"JH9002", "JH9001"}));
        QCOMPARE(prompter->texts(), QStringList());
    }

    // The saved export counts the plan's three lines as numbers, in the total row and in
    // the footer under it, both in 规格.
    void exportCountsTheLinesAsNumbers()
    {
        ExportCapture capture;
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        // The export is read back as a workbook, which keeps the kind of each cell; the sheet
        // texts used above could not tell a number from digits.
        const WorkbookSheet sheet = capture.Export([&] { ClickControl(screen.get(), QStringLiteral("TBtnOutput")); });
        QVERIFY(capture.shown);
        int size = -1;
        QStringList counts;
        for (const WorkbookRow &row : sheet.rows) {
            // Until a cell reads 规格 the rows are titles. The heading row gives the column and is
            // itself skipped, so the search for totals starts on the row after it.
            if (size < 0) {
                for (int c = 0; c < row.size(); ++c)
                    if (row.at(c).text == QStringLiteral("规格"))
                        size = c;
                continue;
            }
            // The total row is a record of the grid and has its label in the first cell; the
            // footer's label ends in a colon and is accepted in whichever cell it stands.
            const bool total = row.value(0).text == QStringLiteral("合 计");
            const bool footer = std::any_of(row.begin(), row.end(),
                                            [](const WorkbookCell &c) { return c.text == QStringLiteral("合 计："); });
            if (total || footer)
                counts << QStringLiteral("%1:%2").arg(row.value(size).kind).arg(row.value(size).number);
        }
        const QString number = QString::number(WorkbookCell::Number);
        // Kind and number are joined, so a 3 stored as text fails although it looks the same. Two
        // entries also mean that neither row is missing.
        QCOMPARE(counts, (QStringList{number + QStringLiteral(":3"), number + QStringLiteral(":3")}));
    }

    void interfaceFileHasItsLayout()
    {
        QTemporaryDir dir;
        SaveAsDialogs files;
        // The save dialog is replaced by one that answers with this path; the temporary directory
        // is removed with its contents when dir goes out of scope.
        files.path = dir.filePath(QStringLiteral("orders.xlsx"));
        SetFileDialogs(&files);
        SetModalRunner([](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                form->BtnSaveClick();
            return int(QDialog::Rejected);
        });
        auto screen = open();
        screen->DBGridEh2->selectRowNumber(
            RowOf(screen->QueryYPCKD, QStringLiteral("CGJHDH"), QStringLiteral("JH9002")));
        ClickControl(screen.get(), QStringLiteral("TBtnExchange"));
        // files is a local, so the pointer to it is withdrawn before the test ends.
        SetFileDialogs(nullptr);
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        int heading = -1;
        for (int r = 0; r < sheet.rows.size() && heading < 0; ++r)
            if (sheet.rows[r].value(0).text == QLatin1String("cgdbh"))
                heading = r;
        QVERIFY(heading >= 0);
        QStringList headings;
        for (const WorkbookCell &c : sheet.rows[heading])
            headings << c.text;
        QCOMPARE(headings, (QStringList{"cgdbh", "ypbm", "ypmc", "jxmc", "ggmc", "bzdw", "zxsydw", "zhb", "scqybm",
                                        "scqymc", "ykbm", "ykmc", "zbj", "gjj", "lsj", "gmsl", "psqybm", "psqymc"}));
        // the order's lines in the plan's order, numbers as numbers, names intact
        const WorkbookRow first = sheet.rows.value(heading + 1);
        const WorkbookRow second = sheet.rows.value(heading + 2);
        QCOMPARE(first.value(0).kind, WorkbookCell::Number);
        QCOMPARE(first.value(0).number, 880001.0);
        QCOMPARE(first.value(1).number, 1.0);
        QCOMPARE(first.value(2).text, QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(first.value(3).text, QStringLiteral("胶囊剂"));
        // Columns 7 and 10 both hold 24, the first as the pack factor of the drug, the second as
        // the number of the store.
        QCOMPARE(first.value(7).number, 24.0);
        QCOMPARE(first.value(10).number, 24.0);
        QCOMPARE(first.value(11).text, QStringLiteral("中心药库"));
        QCOMPARE(first.value(12).number, 8.4);
        QCOMPARE(first.value(15).kind, WorkbookCell::Number);
        QCOMPARE(first.value(15).number, 4.167);
        QCOMPARE(first.value(16).number, 10101.0);
        QCOMPARE(first.value(17).text, QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(second.value(2).text, QStringLiteral("0.9%氯化钠注射液"));
        QCOMPARE(second.value(15).number, 100.0);
        QCOMPARE(prompter->texts(), QStringList());
    }

    void previousMonth_data()
    {
        // The day plays no part: the 31st of March gives the whole of February. January goes back
        // into the year before, and 2024 gives a February of 29 days. A text one digit short of a
        // date gives two empty texts.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("March") << "20260331"
                               << "20260201"
                               << "20260228";
        QTest::newRow("January") << "20260115"
                                 << "20251201"
                                 << "20251231";
        QTest::newRow("leap February") << "20240301"
                                       << "20240201"
                                       << "20240229";
        QTest::newRow("no date") << "2026031"
                                 << ""
                                 << "";
    }
    void previousMonth()
    {
        QFETCH(QString, date);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const auto month = PreviousMonth(date);
        QCOMPARE(month.first, first);
        QCOMPARE(month.second, last);
    }

    void pharmacyUsageOfTheMonthBefore()
    {
        // JH9001 was entered in March: February's issues of the pharmacies count, in boxes of 24
        db->admin(QStringLiteral("INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, RCLXBH, ZHL000, FCSL00) VALUES"
                                 " (31, 1, '20260201', 'C', '01', 1, 48), (32, 1, '20260228', 'C', '01', 24, 0.5),"
                                 " (31, 1, '20260301', 'C', '01', 1, 240), (31, 1, '20260131', 'C', '01', 1, 240),"
                                 " (31, 1, '20260210', 'R', '01', 1, 240)"));
        auto screen = open();
        screen->chkTjYfsyl->setChecked(true);
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        screen->LoadPlanLines();
        YkQuery *lines = screen->Query;
        const int row = RowOf(lines, QStringLiteral("YPMC00"), QStringLiteral("阿莫西林胶囊"));
        // 48 / 24 = 2 boxes from pharmacy 31 and 0.5 x 24 / 24 = 0.5 from pharmacy 32 make 2.5.
        // The other rows lie a day outside February or have JZXZ00 R; each would add 10 boxes if
        // counted.
        QCOMPARE(lines->Value(row, QStringLiteral("YFSYL0")).toDouble(), 2.5);
        screen->chkTjYfsyl->setChecked(false);
        screen->LoadPlanLines();
        // Without the option the column is null, not 0, so it cannot be mistaken for a drug that
        // was not used.
        QVERIFY(lines->Value(row, QStringLiteral("YFSYL0")).isNull());
    }

    void pharmacyStockOfADrugWithoutFactor()
    {
        // a drug whose stock unit factor is 0 counts its pharmacy stock in base units
        db->admin(QStringLiteral("SET session_replication_role = replica;"
                                 " UPDATE BM_YD0000 SET K2J000 = 0 WHERE YPNM00 = 6;"
                                 " SET session_replication_role = DEFAULT"));
        // The drug's stock is replaced entirely, so the sum is known: 45 + 0.5 = 45.5. Dividing by
        // the factor of 0 would be an error, so the quantity is taken undivided.
        db->admin(QStringLiteral("DELETE FROM YF_YPKCXX WHERE YPNM00 = 6"));
        db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) VALUES (31, 6, 45), (32, 6, 0.5)"));
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9001"));
        YkQuery *lines = screen->Query;
        const int row = RowOf(lines, QStringLiteral("YPMC00"), QStringLiteral("硝苯地平缓释片"));
        QVERIFY(row >= 0);
        QCOMPARE(lines->Value(row, QStringLiteral("YFZSL0")).toDouble(), 45.5);
        QCOMPARE(lines->Value(3, QStringLiteral("YFZSL0")).toDouble(), 45.5);
        QCOMPARE(prompter->texts(), QStringList());
    }

    // The pharmacies' stock: each line shows its drug's, rounded to 3 places; the total
    // row sums the listed lines' figures, a drug on three lines three times: 3 x 0.917
    // (11 in boxes of 12) + 0.208 (5/24) = 2.959. The line of a drug not in the store's
    // stock (4.5/9) is not listed and not counted. The count and the amount cover the
    // listed lines.
    void totalRowOfThePharmacyStock()
    {
        db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ, SFQR00)"
                                 " VALUES ('JH9006', 24, 1003, 10101, '20260310', '09:00:00', 'N')"));
        db->admin(QStringLiteral(
            "INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00, SCCJZW,"
            " GMP000, GHDWNM, YFZSL0, KCSL00)"
            " SELECT v.xh, 'JH9006', d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, v.sl, v.dj, d.SCCJZW, 'Y',"
            "        10101, 0, 0"
            "   FROM (VALUES (90011, 2, 1, 9.78), (90012, 2, 2, 9.78), (90013, 2, 0.5, 9.78), (90014, 1, 4.167, 8.5),"
            "                (90015, 34, 1, 3)) AS v(xh, nm, sl, dj)"
            "   JOIN BM_YD0000 d ON d.YPNM00 = v.nm"));
        // Some of these pharmacy and drug pairs may be in stock already, hence the update on
        // conflict. Drug 34 gets pharmacy stock, so it would show in the total if its line were
        // counted.
        db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) VALUES (31, 2, 10), (32, 2, 1),"
                                 " (31, 1, 5), (31, 34, 4.5) ON CONFLICT (YFBMBH, YPNM00) DO UPDATE"
                                 " SET SJKCSL = EXCLUDED.SJKCSL"));
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9006"));
        screen->LoadPlanLines();
        YkQuery *lines = screen->Query;
        QCOMPARE(lines->RecordCount(), 5);
        QStringList figures;
        for (int row = 0; row < lines->RecordCount(); ++row)
            figures << lines->Value(row, QStringLiteral("YPMC00")).toString() + QLatin1Char('|') +
                           lines->Value(row, QStringLiteral("YFZSL0")).toString();
        // 11 / 12 is rounded to 0.917 before summing. The unrounded figures would add up to
        // 2.9583, which reads 2.958.
        QCOMPARE(figures, (QStringList{"头孢呋辛酯片|0.917", "头孢呋辛酯片|0.917", "头孢呋辛酯片|0.917",
                                       "阿莫西林胶囊|0.208", "合 计|2.959"}));
        QCOMPARE(lines->Value(4, QStringLiteral("YPGG00")).toString(), QStringLiteral("4"));
        // 9.78 + 19.56 + 4.89 + 35.42, the last being 4.167 x 8.5 rounded.
        QCOMPARE(lines->Value(4, QStringLiteral("GJJE00")).toString(), QStringLiteral("69.65"));
        QCOMPARE(prompter->texts(), QStringList());
    }

    void drugWindowChoosesItsOwnDrug()
    {
        auto screen = open();
        choosePlan(screen.get(), QStringLiteral("JH9002"));
        std::unique_ptr<QWidget> window(screen->DBGridEh1DblClick());
        // The unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *cx = qobject_cast<TfrmYK_CGJHCX_CX *>(window.get());
        QVERIFY(cx);
        cx->IEdtYPMC->setText(QStringLiteral("硝苯地平缓释片"));
        // Chooses a different drug from the one the window was opened with. The fifth value is the
        // drug number, which has to arrive in Edt_NM and steer the search.
        cx->IEdtYPMC->SelectedValues = {QStringLiteral("硝苯地平缓释片"), QStringLiteral("XY0006"),
                                        QStringLiteral("XBDPHSP"), QString(), QStringLiteral("6")};
        // Leaving the edit takes over the choice and runs the query; the test calls the handler
        // directly in place of moving the focus.
        cx->IEdtYPMCExit();
        QCOMPARE(cx->Edt_NM->text(), QStringLiteral("6"));
        QCOMPARE(cx->Lbl_YPMC->text(), QStringLiteral("硝苯地平缓释片"));
        QCOMPARE(QueryColumn(cx->Query, QStringLiteral("CGJHDH")), QStringList{"JH9001"});
        QCOMPARE(QueryColumn(cx->Query, QStringLiteral("GJJE00")), QStringList{"16.67"});
        QStringList rows;
        SetModalRunner([&rows](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                rows = SheetRows(form->CurrentSheet());
            return int(QDialog::Rejected);
        });
        ClickControl(cx, QStringLiteral("TbtnOutput"));
        const QString all = rows.join(QLatin1Char('\n'));
        for (const QString &s :
             {QStringLiteral("第一医院中心药库药品采购计划单"),
              QStringLiteral("药库:中心药库     统计日期从2026.03.01至2026.03.31    药品名称:硝苯地平缓释片"),
              QStringLiteral("操作员:张三")})
            QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral(" not in ") + all));
        QCOMPARE(prompter->texts(), QStringList());
    }

    void drugDrillDown_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QStringList>("plans");
        // The quantity is the footer sum over the listed lines. For the drug on two plans it is 24
        // + 0.5 + 4.167 = 28.667; the 7 of JH9003 stays out because of its state M, and the 3 of
        // JH9005 because it was entered in February.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("audited");
        // drug 1 twice on JH9002 (24 and 0.5): each line once
        QTest::newRow("twice on a plan") << "JH9001"
                                         << "阿莫西林胶囊" << QStringList{"JH9002", "JH9002", "JH9001"} << "28.667"
                                         << QStringList{"JH9005", "JH9002", "JH9002"};
        QTest::newRow("percent sign") << "JH9002"
                                      << "0.9%氯化钠注射液" << QStringList{"JH9002"} << "100" << QStringList{"JH9002"};
        // The total row stands for no drug, so the window opens empty instead of listing the whole
        // period, and stays empty on the audit date.
        QTest::newRow("total row") << "JH9001"
                                   << "合 计" << QStringList{} << "0" << QStringList{};
    }
    void drugDrillDown()
    {
        QFETCH(QString, plan);
        QFETCH(QString, drug);
        QFETCH(QStringList, plans);
        QFETCH(QString, quantity);
        QFETCH(QStringList, audited);
        db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, YPNM00, YPMC00, JHCGSL, GJDJ00, GHDWNM)"
                                 " VALUES (90008, 'JH9002', 1, '阿莫西林胶囊', 0.5, 8.5, 10101)"));
        // Puts a quote and a percent sign into a stored name on JH9001, the plan that two of the
        // rows open.
        db->admin(QStringLiteral("UPDATE YK_CGJHMX SET YPMC00 = '头孢''呋辛%' WHERE CGMXXH = 90002"));
        auto screen = open();
        choosePlan(screen.get(), plan);
        screen->Query->SetRecNo(RowOf(screen->Query, QStringLiteral("YPMC00"), drug));
        std::unique_ptr<QWidget> window(screen->DBGridEh1DblClick());
        auto *cx = qobject_cast<TfrmYK_CGJHCX_CX *>(window.get());
        QVERIFY(cx);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(QueryColumn(cx->Query, QStringLiteral("CGJHDH")), plans);
        QCOMPARE(cx->IEdtYPMC->text(), drug);
        QCOMPARE(cx->StartDate->date(), QDate(2026, 3, 1));
        QCOMPARE(cx->EndDate->date(), QDate(2026, 3, 31));
        YkGrid *grid = cx->DBGridEh1;
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("JHCGSL"))).toDouble(), quantity.toDouble());
        QCOMPARE(prompter->texts(), QStringList());
        // the window's own refresh, on the audit date
        cx->RadBSHRQ->setChecked(true);
        cx->BtnRefreshClick();
        // On the audit date JH9005 of 2 March comes in and the unaudited JH9001 drops out; JH9002
        // keeps both of its lines.
        QCOMPARE(QueryColumn(cx->Query, QStringLiteral("CGJHDH")), audited);
    }
};

QTEST_MAIN(TestCgjhcx)
#include "tst_cgjhcx.moc"
