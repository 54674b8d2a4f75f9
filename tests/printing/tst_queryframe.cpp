// The frame of the query screens, on a small screen over a table of its own: the
// tool bar's order, the period whose end comes before its start, title sorting on
// the statement's last line, the class lists refilled before the refresh, the
// filter cleared by a refresh, the stored layout coming back, the focus keys and
// the print that does nothing on an empty grid.
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pdfcapture.h"
#include "printing/queryframe.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Runs a concrete query screen against a small table and checks what a user would see after
// clicking, typing or printing. The probe screen supplies columns, a bookmark field and a
// three-line statement, while its base class supplies the controls and the refresh. Each test sets
// the controls, triggers a refresh and compares the codes left in the query, the statement text or
// the captured PDF. The database, prompter and screen are made anew before each test and data row,
// so no test relies on rows or a layout left by another.
class TfrmFrameProbe : public TfrmQueryFrame
{
public:
    TfrmFrameProbe() : TfrmQueryFrame(QStringLiteral("frmFrameProbe"), QStringLiteral("框架测试"))
    {
        // The digits are the Alt keys for start date, start time, end date and end time, in that
        // order; altDigitMovesTheFocus presses the same four.
        AddPeriod(true, {2, 3, 4, 5});
        AddClassLists(true);
        Query->setObjectName(QStringLiteral("QueryProbe"));
        DBGridEh1->addColumn(QStringLiteral("CODE"), QStringLiteral("编码"), 60);
        DBGridEh1->addColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 80);
        DBGridEh1->addColumn(QStringLiteral("AMT"), QStringLiteral("金额"), 80);
        DBGridEh1->columnsChanged();
        // CODE is unique in the test rows, so it can identify the current row again after a
        // refresh has fetched everything anew.
        BookmarkFields = {QStringLiteral("CODE")};
    }
    // Counts built statements, so a test can tell one refresh from two caused by the same click.
    int refreshes = 0;
    // Keeps the list's text as it was while the statement was being built; reading the control
    // afterwards would not show whether it was refilled before or after.
    QString pharmacologyAtRefresh;

protected:
    QStringList BuildStatement(QVariantList &params) override
    {
        ++refreshes;
        pharmacologyAtRefresh = ECmb_YPYL->currentText();
        const QueryPeriod p = ReadPeriod();
        // The order must follow the question marks in the WHERE line. An empty class value leaves
        // just '%', which matches every LB, while '0' gives '0%'.
        params = {p.StartDate, p.EndDate, p.T1(), p.T2(), ECmb_YPLB->CurrentValue() + QLatin1Char('%')};
        return {QStringLiteral("SELECT CODE,RQ,AMT FROM t_probe"),
                QStringLiteral("WHERE RQ>=? AND RQ<=? AND RQ||SJ>=? AND RQ||SJ<=? AND LB LIKE ?"),
                QStringLiteral("ORDER BY CODE")};
    }
};

// Gives the codes in row order, so comparing the list checks the sorting as well as the selection.
QStringList Codes(YkQuery *q)
{
    QStringList codes;
    for (int r = 0; r < q->RecordCount(); ++r)
        codes << q->Value(r, QStringLiteral("CODE")).toString();
    return codes;
}

} // namespace

class TestQueryFrame : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages the screen raises; an empty texts() list proves that an action ran
    // silently.
    ScriptedPrompter *prompter = nullptr;
    std::unique_ptr<TfrmFrameProbe> screen;

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        SessionEmployeeId = 1;
        SessionDeptId = 24;
        db->admin(QStringLiteral("CREATE TABLE t_probe (CODE varchar(4), RQ char(8), SJ char(8), LB varchar(2),"
                                 " AMT numeric(14,2))"));
        // The table is created through the admin connection, while the screen queries as the main
        // role, which needs its own rights.
        db->admin(QStringLiteral("GRANT ALL ON t_probe TO ") + TestDb::mainRole());
        // The rows sit on the edges: A and C on the first and last day of the usual period, C
        // exactly at midnight, E and D one day outside. The amounts run in a different order from
        // the codes, so a sort by AMT is visible.
        db->admin(QStringLiteral("INSERT INTO t_probe VALUES ('A','20260301','08:00:00','0',10.50),"
                                 " ('B','20260302','23:59:59','1',-2.25), ('C','20260303','00:00:00','0',0.125),"
                                 " ('D','20260304','12:00:00','2',7.00), ('E','20260228','12:00:00','0',1.00)"));
        ShowActiveScreen(screen);
    }
    void cleanup()
    {
        // A runner set by a test captures that test's state, so it is dropped before the screen it
        // refers to is destroyed. The screen in turn goes before the database its query reads.
        SetModalRunner({});
        screen.reset();
        delete prompter;
        delete db;
    }

    void toolBarKeepsItsOrder()
    {
        QStringList names;
        auto *bar = FindControl<QWidget>(screen.get(), QStringLiteral("TlBar"));
        // The button is added after the screen is built, and the expected list shows it landing
        // before the exit button instead of at the end.
        screen->InsertToolButton(QStringLiteral("TBtnSum"), QStringLiteral("汇总(&H)"));
        for (int i = 0; i < bar->layout()->count(); ++i)
            if (QWidget *w = bar->layout()->itemAt(i)->widget())
                names << w->objectName() + QLatin1Char('=') + static_cast<QToolButton *>(w)->text();
        QCOMPARE(names,
                 (QStringList{"TBtnLocate=查找(&L)", "BtnRefresh=刷新(&R)", "BtnSelect=选项(&O)", "BtnPrint=打印(&P)",
                              "TbtnOutput=导出", "TBtnSum=汇总(&H)", "BtnExit=退出(&X)", "BtnHelp=帮助(&H)"}));
    }

    void periodEndBeforeStartExchangesTheDates_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<QTime>("endTime");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("in order") << QDate(2026, 3, 1) << QDate(2026, 3, 3) << QTime(0, 0) << QTime(23, 59, 59)
                                  << QStringList{"A", "B", "C"};
        // Only the dates change places. Had the times moved with them, the period would start on 1
        // March at 23:59:59 and lose A, which is at 08:00:00.
        QTest::newRow("exchanged") << QDate(2026, 3, 3) << QDate(2026, 3, 1) << QTime(0, 0) << QTime(23, 59, 59)
                                   << QStringList{"A", "B", "C"};
        // The times stay where they are: 23:59:59 remains the end of the last day.
        QTest::newRow("exchanged, times kept")
            << QDate(2026, 3, 3) << QDate(2026, 3, 1) << QTime(8, 0, 1) << QTime(23, 59, 58) << QStringList{"B", "C"};
        QTest::newRow("one day") << QDate(2026, 2, 28) << QDate(2026, 2, 28) << QTime(0, 0) << QTime(23, 59, 59)
                                 << QStringList{"E"};
    }
    void periodEndBeforeStartExchangesTheDates()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QTime, startTime);
        QFETCH(QTime, endTime);
        QFETCH(QStringList, codes);
        FindControl<QDateEdit>(screen.get(), QStringLiteral("StartDate"))->setDate(start);
        FindControl<QDateEdit>(screen.get(), QStringLiteral("EndDate"))->setDate(end);
        screen->StartTime->setTime(startTime);
        screen->EndTime->setTime(endTime);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(Codes(screen->Query), codes);
        // The exchange happens without a message to the user.
        QCOMPARE(prompter->texts(), QStringList());
    }

    void titleClicksRewriteTheLastLine()
    {
        screen->StartDate->setDate(QDate(2026, 2, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        QCOMPARE(Codes(screen->Query), (QStringList{"A", "B", "C", "D", "E"}));
        YkGrid *grid = screen->DBGridEh1;
        // By amount the order is B -2.25, C about 0.13, E 1.00, D 7.00, A 10.50.
        grid->clickTitle(2); // 金额 ascending
        QCOMPARE(screen->Query->SQL.last().trimmed(), QStringLiteral("ORDER BY AMT"));
        QCOMPARE(Codes(screen->Query), (QStringList{"B", "C", "E", "D", "A"}));
        grid->clickTitle(2); // descending
        QCOMPARE(Codes(screen->Query), (QStringList{"A", "D", "E", "C", "B"}));
        QCOMPARE(screen->Query->SQL.size(), 3);
        grid->clickTitle(0, Qt::ControlModifier); // 编码 added after 金额
        QCOMPARE(screen->Query->SQL.last().trimmed(), QStringLiteral("ORDER BY AMT Desc,CODE"));
        // Each title cycles through ascending, descending and unmarked. AMT is already descending,
        // so one click clears it; CODE is ascending and needs two.
        grid->clickTitle(2, Qt::ControlModifier); // 金额 unmarked
        grid->clickTitle(0, Qt::ControlModifier);
        grid->clickTitle(0, Qt::ControlModifier); // 编码 unmarked
        QCOMPARE(grid->sortMarkedColumns(), QList<int>());
        QCOMPARE(screen->Query->SQL.last().trimmed(), QString());
        // With no column marked the last line stays as an empty one. If it were removed, the next
        // sort would overwrite the WHERE line.
        QCOMPARE(screen->Query->SQL.size(), 3);
    }

    void categoryRefillsTheListsBeforeTheRefresh()
    {
        TExpandComboBox *lb = screen->ECmb_YPLB;
        QCOMPARE(lb->currentText(), AllEntry);
        QCOMPARE(lb->itemText(1), QStringLiteral("西药"));
        screen->ECmb_YPYL->setCurrentIndex(0);
        // Taken after the pharmacology list is set, so a refresh caused by that step is not
        // counted.
        const int before = screen->refreshes;
        lb->setCurrentIndex(2); // 中成药
        // Exactly one more: refilling the two dependent lists must not start refreshes of its own.
        QCOMPARE(screen->refreshes, before + 1);
        QCOMPARE(screen->pharmacologyAtRefresh, AllEntry);
        QCOMPARE(screen->ECmb_YPYL->count(), 3); // <全部> and the two classes of 中成药
        QCOMPARE(screen->ECmb_YPJX->count(), 4);
        QCOMPARE(screen->ECmb_YPJX->currentText(), AllEntry);
        screen->ECmb_YPJX->setCurrentIndex(1);
        QCOMPARE(screen->refreshes, before + 2);
    }

    void refreshClearsTheFilterAndKeepsTheRow()
    {
        screen->StartDate->setDate(QDate(2026, 2, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        // Record numbers start at 0, so 3 is the fourth row.
        screen->Query->SetRecNo(3); // D
        // The filter works on the selected column, here CODE, and the range D to D leaves one row.
        screen->DBGridEh1->setSelectedIndex(0);
        AppendGridFilter(screen->DBGridEh1, QStringLiteral("D"), QStringLiteral("D"));
        QCOMPARE(screen->Query->RecordCount(), 1);
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 5);
        // Under the filter D was record 0, and after the refresh it is record 3. Going back by
        // number would land on A, so the row has to be found by its bookmark field.
        QCOMPARE(screen->Query->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("D"));
    }

    void chosenLayoutComesBack()
    {
        // The runner stands in for the dialog's modal loop, which would otherwise wait for a user.
        // It must be set before the click that opens the dialog.
        SetModalRunner([this](QDialog *d) {
            TDBgridEhAgent *agent = screen->DBgridEhAgent1;
            agent->LstShown->clearSelection();
            agent->LstShown->findItems(QStringLiteral("日期"), Qt::MatchExactly).first()->setSelected(true);
            agent->BtnRemoveClick();
            agent->BtnOKClick();
            return d->result();
        });
        ClickControl(screen.get(), QStringLiteral("BtnSelect"));
        QVERIFY(!screen->DBGridEh1->isColumnVisible(1));
        // Shows the screen again, so the hidden date column must now come from what was stored.
        // Column 2 is checked too, to show that only the chosen column went.
        ShowActiveScreen(screen);
        QVERIFY(!screen->DBGridEh1->isColumnVisible(1));
        QVERIFY(screen->DBGridEh1->isColumnVisible(2));
    }

    void altDigitMovesTheFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::newRow("2") << int(Qt::Key_2) << "StartDate";
        QTest::newRow("3") << int(Qt::Key_3) << "StartTime";
        QTest::newRow("4") << int(Qt::Key_4) << "EndDate";
        QTest::newRow("5") << int(Qt::Key_5) << "EndTime";
    }
    void altDigitMovesTheFocus()
    {
        QFETCH(int, key);
        QFETCH(QString, control);
        // Focus starts on the grid, so the test cannot pass because the control already had it.
        screen->DBGridEh1->setFocus();
        int k = key;
        screen->FormKeyDown(k, Qt::AltModifier);
        // The key is passed by reference and set to 0 once handled, which marks it as used up.
        QCOMPARE(k, 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), control);
    }

    void printNeedsRows()
    {
        PdfCapture pdf;
        PreviewCapture preview;
        HospitalFullName = QStringLiteral("第一医院");
        SessionEmployeeName = QStringLiteral("张三");
        // No test row lies in 2030, so the grid is empty and both print and export must produce no
        // PDF.
        screen->StartDate->setDate(QDate(2030, 1, 1));
        screen->EndDate->setDate(QDate(2030, 1, 1));
        screen->BtnRefreshClick();
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        ClickControl(screen.get(), QStringLiteral("TbtnOutput"));
        QCOMPARE(pdf.files.size(), 0);
        // This period holds A and B; the -2.25 looked for below is B's amount.
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 2));
        screen->BtnRefreshClick();
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(pdf.files.size(), 1);
        const QString text = pdf.lastText();
        QVERIFY2(text.contains(QStringLiteral("第一医院框架测试")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("操作员:张三")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("-2.25")), qPrintable(text));
        QCOMPARE(prompter->texts(), QStringList());
    }
};

// Supplies main with the QApplication that widgets need.
QTEST_MAIN(TestQueryFrame)
#include "tst_queryframe.moc"
