// Find and filter on a grid column, its dialog and description, and the Enter
// and arrow-key navigation of forms.
#include "foundation/clock.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/formkey.h"
#include "foundation/modal.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Runs grid filtering against a table of five rows, with a form, query and grid built anew by init
// for each test. A filter test picks row and column with onRow, then adds a condition directly
// through AppendGridFilter or by way of ShowGridFilterDialog. No dialog waits for a user: the
// function given to SetModalRunner fills the fields, calls a button's handler and returns the
// result. The outcome is read from the rows left in the query and from GridFilterText. Conditions
// outlive a single test, so cleanup clears them while the grid still exists. The last two tests
// use TFormKey on a page of their own.
class TestGridFilter : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Parent of q and grid, so deleting the form frees both.
    QWidget *form = nullptr;
    YkQuery *q = nullptr;
    YkGrid *grid = nullptr;

    // The values are used as column indexes, so their order must match the addColumn calls in
    // init; Stamp is 4 because it is added fifth.
    enum Col { Name, Amt, Qty, Big, Stamp, Day, Raw };

    // Walks only the rows that pass the filter, in the query's order. The names are trimmed
    // because two of them are stored with blanks at one end.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, QStringLiteral("NAME")).toString().trimmed();
        return out;
    }
    // Rows count from 0: row 2 is 头孢, the third record. The selected column decides which field a
    // condition is for, and the current row supplies the values a dialog starts with.
    void onRow(int row, int column)
    {
        q->SetRecNo(row);
        grid->setSelectedIndex(column);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Conditions live as long as the process; each test starts from none.
        GridFilterConditions().clear();
    }
    void init()
    {
        db = new TestDb;
        db->connectMain();
        db->admin(QStringLiteral("CREATE TABLE t_rows (name varchar(30), amt numeric(14,2), qty integer, big bigint,"
                                 " stamp timestamp, day date, raw bytea, seq int)"));
        // The query reads through the main connection, whose role needs rights on a table created
        // by the admin side.
        db->admin(QStringLiteral("GRANT ALL ON t_rows TO ") + TestDb::mainRole());
        // The values sit on the edges the filters have to get right: mixed case, blanks at either
        // end, and times both at midnight and later on the same day.
        db->admin(QStringLiteral(
            "INSERT INTO t_rows VALUES ('Abc阿司匹林 ',1.00,1,10,'2024-03-01 00:00:00','2024-03-01',NULL,1),"
            " ('  abc布洛芬',3.00,3,30,'2024-03-05 00:00:00','2024-03-05',NULL,2),"
            " ('头孢',5.00,5,50,'2024-03-05 18:30:00','2024-03-05',NULL,3),"
            " ('阿莫西林',7.50,7,70,'2024-03-06 00:00:00','2024-03-06',NULL,4),"
            " ('维生素',9.00,9,90,'2024-03-06 10:00:00','2024-03-06',NULL,5)"));
        form = new QWidget;
        form->setObjectName(QStringLiteral("frmYK_PROBE"));
        q = new YkQuery(form);
        q->setObjectName(QStringLiteral("QueryRows"));
        // Sorting by seq gives names() a fixed order to compare; seq itself is not selected.
        q->SQL = {QStringLiteral("select NAME, AMT, QTY, BIG, STAMP, DAY, RAW from t_rows"),
                  QStringLiteral(" order by seq")};
        q->Open();
        grid = new YkGrid(form);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->setDataSet(q);
        grid->addColumn(QStringLiteral("NAME"), QStringLiteral("药品名称"));
        grid->addColumn(QStringLiteral("AMT"), QStringLiteral("金额"));
        grid->addColumn(QStringLiteral("QTY"), QStringLiteral("数量"));
        grid->addColumn(QStringLiteral("BIG"), QStringLiteral("序号"));
        grid->addColumn(QStringLiteral("STAMP"), QStringLiteral("入库时间"));
        grid->addColumn(QStringLiteral("DAY"), QStringLiteral("日期"));
        grid->addColumn(QStringLiteral("RAW"), QStringLiteral("图片"));
    }
    void cleanup()
    {
        // The runner holds references to locals of the finished test, so it goes first. The filter
        // is cleared next because that needs the grid, and the database goes last, after the query
        // that uses it.
        SetModalRunner({});
        ClearGridFilter(grid);
        delete form;
        form = nullptr;
        delete db;
        db = nullptr;
    }

    void conditions_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QStringList>("kept");
        // On a text column the condition means "contains": 阿 is in the middle of Abc阿司匹林 and at
        // the start of 阿莫西林.
        QTest::newRow("one Chinese character") << int(Name) << "阿"
                                               << "阿" << QStringList{"Abc阿司匹林", "阿莫西林"};
        QTest::newRow("text ignores case and blanks") << int(Name) << "ABC"
                                                      << "ABC" << QStringList{"Abc阿司匹林", "abc布洛芬"};
        // Both bounds belong to the range: 3.00 and 7.50 stay, 1.00 and 9.00 go.
        QTest::newRow("number range") << int(Amt) << "3"
                                      << "7.5" << QStringList{"abc布洛芬", "头孢", "阿莫西林"};
        QTest::newRow("integer range") << int(Qty) << "5"
                                       << "5" << QStringList{"头孢"};
        QTest::newRow("large integer range") << int(Big) << "30"
                                             << "50" << QStringList{"abc布洛芬", "头孢"};
        // Up to the 5th: a value with a time of day counts up to the end of that day.
        QTest::newRow("date range") << int(Stamp) << "2024.03.01"
                                    << "2024.03.05" << QStringList{"Abc阿司匹林", "abc布洛芬", "头孢"};
        // The same day as both bounds covers all of it, so the rows at 00:00 and at 10:00 are both
        // kept.
        QTest::newRow("date range of one day") << int(Stamp) << "2024.03.06"
                                               << "2024.03.06" << QStringList{"阿莫西林", "维生素"};
        QTest::newRow("blank adds nothing")
            << int(Name) << "  "
            << "  " << QStringList{"Abc阿司匹林", "abc布洛芬", "头孢", "阿莫西林", "维生素"};
        // GiveUpFlag in place of the lower value means that no condition is to be added, so all
        // five rows remain.
        QTest::newRow("given up") << int(Name) << GiveUpFlag << ""
                                  << QStringList{"Abc阿司匹林", "abc布洛芬", "头孢", "阿莫西林", "维生素"};
    }
    void conditions()
    {
        QFETCH(int, column);
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QStringList, kept);
        // Has to come before AppendGridFilter, which is given no column and goes by the selected
        // one.
        onRow(0, column);
        AppendGridFilter(grid, low, high);
        QCOMPARE(names(), kept);
    }

    void conditionsAddUpAndDescribeThemselves()
    {
        onRow(0, Name);
        // Leaves two rows, with quantities 1 and 7; the range 3 to 7 added next then drops the
        // first of them.
        AppendGridFilter(grid, QStringLiteral("阿"), QStringLiteral("阿"));
        onRow(0, Qty);
        AppendGridFilter(grid, QStringLiteral("3"), QStringLiteral("7"));
        QCOMPARE(names(), QStringList{QStringLiteral("阿莫西林")});
        // The description has one part per condition, in the order they were added, each under its
        // column's title.
        QCOMPARE(GridFilterText(grid), QStringLiteral("\"药品名称\"含有\"阿\" ,\"数量\"介于3和7之间"));

        TDbGridEhFilter filter;
        filter.DbGridEh = grid;
        // The object works on the same conditions as the free functions, so it removes what
        // AppendGridFilter added.
        filter.ClearFilter();
        QCOMPARE(q->RecordCount(), 5);
        // Filled beforehand to show that GetFilterText overwrites the string even when there is
        // nothing to describe.
        QString text = QStringLiteral("stale");
        filter.GetFilterText(text);
        QCOMPARE(text, QString());
        QVERIFY(!q->Filtered());
    }

    void conditionsStayWithTheirGrid()
    {
        auto *q2 = new YkQuery(form);
        // Both queries carry the same object name on the same form, so that name cannot be what
        // tells their conditions apart.
        q2->setObjectName(QStringLiteral("QueryRows"));
        q2->SQL = q->SQL;
        q2->Open();
        auto *grid2 = new YkGrid(form);
        grid2->setDataSet(q2);
        grid2->addColumn(QStringLiteral("NAME"), QStringLiteral("药品名称"));
        onRow(0, Name);
        AppendGridFilter(grid, QStringLiteral("阿"), QStringLiteral("阿"));
        QCOMPARE(q2->RecordCount(), 5);
        QCOMPARE(GridFilterText(grid2), QString());
        // Clearing the second grid must leave the first one's condition, and its two rows, in
        // place.
        ClearGridFilter(grid2);
        QCOMPARE(q->RecordCount(), 2);
        // A dataset that goes away takes its conditions with it.
        delete q;
        q = nullptr;
        // cleanup clears the filter of whatever grid points to, so it is given the one whose query
        // still exists. The old grid is freed with the form.
        grid = grid2;
        QCOMPARE(GridFilterText(grid2), QString());
    }

    void textDialog()
    {
        // Row 2 holds 头孢, which the dialog is expected to offer as its starting text.
        onRow(2, Name);
        QString label, initial;
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            label = dlg->Lblstring->text();
            initial = dlg->EdtString->text();
            dlg->EdtString->setText(QStringLiteral("西"));
            // Calling the handler sets the dialog's result directly, so no event loop has to run.
            dlg->BtnOKClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QCOMPARE(label, QStringLiteral("输入在\"药品名称\"字段中查找的关键字符:"));
        QCOMPARE(initial, QStringLiteral("头孢"));
        QCOMPARE(names(), QStringList{QStringLiteral("阿莫西林")});
        QCOMPARE(GridFilterText(grid), QStringLiteral("\"药品名称\"含有\"西\""));
    }

    void rangeDialog_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        // The bounds are put in order first: 5 and 1 become 1 to 5, which keeps 1.00, 3.00 and
        // 5.00.
        QTest::newRow("typed the wrong way round") << int(Amt) << "5"
                                                   << "1"
                                                   << "\"金额\"介于1和5之间" << 3;
        // With equal bounds the description changes from 介于 to 含有; one row has quantity 3.
        QTest::newRow("equal bounds read as contained") << int(Qty) << "3"
                                                        << "3"
                                                        << "\"数量\"含有\"3\"" << 1;
        // One empty bound drops the whole condition, not just that end of the range.
        QTest::newRow("empty second value gives up") << int(Qty) << "3"
                                                     << ""
                                                     << "" << 5;
    }
    void rangeDialog()
    {
        QFETCH(int, column);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, text);
        QFETCH(int, kept);
        onRow(0, column);
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            dlg->EdtNotString1->setText(first);
            dlg->EdtNotString2->setText(second);
            dlg->BtnOKClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QCOMPARE(GridFilterText(grid), text);
        QCOMPARE(q->RecordCount(), kept);
    }

    void wrongNumberKeepsTheDialogOpen()
    {
        // Must exist before the dialog opens, as it records the message the dialog raises.
        ScriptedPrompter prompter;
        onRow(0, Qty);
        bool stillOpen = false;
        QString label, initial;
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            label = dlg->LblNotString->text();
            initial = dlg->EdtNotString1->text();
            // QTY is an integer column, so 1.5 does not fit although 4 does; the message quotes
            // both values and the field name.
            dlg->EdtNotString1->setText(QStringLiteral("1.5"));
            dlg->EdtNotString2->setText(QStringLiteral("4"));
            dlg->BtnOKClick();
            // A result of 0 is also what a rejected dialog has, so the recorded message is needed
            // to show that OK was handled. It is read before Cancel, which sets a result of its
            // own.
            stillOpen = d->result() == 0 && !prompter.records.isEmpty();
            dlg->BtnCancelClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QCOMPARE(label, QStringLiteral("请输入您要查找的  数量  范围:"));
        QCOMPARE(initial, QStringLiteral("1"));
        QVERIFY(stillOpen);
        QCOMPARE(prompter.last(), QStringLiteral("[1.5] 或 [4]不符合 QTY 数据类型！"));
        QCOMPARE(GridFilterText(grid), QString());
        QCOMPARE(q->RecordCount(), 5);
    }

    // nan and inf are no bounds of a range: the dialog says so and stays open.
    void rangeBoundsMustBePlainNumbers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("nan") << "nan";
        QTest::newRow("infinity") << "-inf";
        // Number parsers commonly take 1e1 as 10, but a bound has to be written in plain digits.
        QTest::newRow("exponent") << "1e1";
    }
    void rangeBoundsMustBePlainNumbers()
    {
        QFETCH(QString, first);
        ScriptedPrompter prompter;
        onRow(0, Amt);
        bool stillOpen = false;
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            dlg->EdtNotString1->setText(first);
            dlg->EdtNotString2->setText(QStringLiteral("5"));
            dlg->BtnOKClick();
            stillOpen = d->result() == 0;
            dlg->BtnCancelClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QVERIFY(stillOpen);
        // Comparing the whole list also proves that the message came exactly once.
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("[%1] 或 [5]不符合 AMT 数据类型！").arg(first)});
        QCOMPARE(GridFilterText(grid), QString());
        QCOMPARE(q->RecordCount(), 5);
    }

    void dateDialog()
    {
        // This row's time is 2024-03-05 18:30; both pickers start on its date.
        onRow(2, Stamp);
        QDate shown1, shown2;
        bool editsHidden = false;
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            shown1 = dlg->DtPck1->date();
            shown2 = dlg->DtPck2->date();
            // isVisibleTo asks whether a field would show along with the dialog, so it gives the
            // right answer even when the dialog itself is not on screen.
            editsHidden = !dlg->EdtNotString1->isVisibleTo(dlg) && dlg->DtPck1->isVisibleTo(dlg);
            // Entered the wrong way round, so the range becomes the 5th to the 6th. The end day
            // counts in full, which keeps the row at 10:00 on the 6th; only the row of the 1st
            // drops out.
            dlg->DtPck1->setDate(QDate(2024, 3, 6));
            dlg->DtPck2->setDate(QDate(2024, 3, 5));
            dlg->BtnOKClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QVERIFY(editsHidden);
        QCOMPARE(shown1, QDate(2024, 3, 5));
        QCOMPARE(shown2, QDate(2024, 3, 5));
        QCOMPARE(GridFilterText(grid), QStringLiteral("\"入库时间\"介于2024.03.05和2024.03.06之间"));
        QCOMPARE(names(), (QStringList{"abc布洛芬", "头孢", "阿莫西林", "维生素"}));
    }

    // Without a time on the current row the range offers the last thirty days of the workstation clock.
    void dateDialogStartsFromTheWorkstationClock()
    {
        db->admin(QStringLiteral("INSERT INTO t_rows VALUES ('空',0,0,0,NULL,NULL,NULL,6)"));
        // The query was opened in init, before this row existed; reopening it makes the new row
        // number 5.
        q->Open();
        // A fixed clock makes the dates predictable: thirty days back from 2025-01-20 is
        // 2024-12-21, across the turn of the year.
        SetClockSource([] { return QDateTime(QDate(2025, 1, 20), QTime(9, 0)); });
        onRow(5, Stamp);
        QDate shown1, shown2;
        SetModalRunner([&](QDialog *d) {
            auto *dlg = static_cast<TFrmLookFor_GridEh *>(d);
            shown1 = dlg->DtPck1->date();
            shown2 = dlg->DtPck2->date();
            dlg->BtnCancelClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        // The clock source is shared beyond this test, so it is put back before the comparisons,
        // which would leave the function on a failure.
        SetClockSource({});
        QCOMPARE(shown1, QDate(2024, 12, 21));
        QCOMPARE(shown2, QDate(2025, 1, 20));
    }

    void noDialogForDateOnlyOrBinaryColumns_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("date only") << int(Day);
        QTest::newRow("binary") << int(Raw);
    }
    void noDialogForDateOnlyOrBinaryColumns()
    {
        QFETCH(int, column);
        onRow(0, column);
        bool shown = false;
        // Only notes that a dialog was about to run; for these two column types that must not
        // happen.
        SetModalRunner([&](QDialog *) {
            shown = true;
            return 0;
        });
        ShowGridFilterDialog(grid);
        QVERIFY(!shown);
    }

    void cancelAddsNothing()
    {
        onRow(0, Name);
        SetModalRunner([&](QDialog *d) {
            static_cast<TFrmLookFor_GridEh *>(d)->BtnCancelClick();
            return d->result();
        });
        ShowGridFilterDialog(grid);
        QCOMPARE(q->RecordCount(), 5);
        // Cancelling leaves the query without any filter, not merely with one that lets all rows
        // through.
        QVERIFY(!q->Filtered());
    }

    void enterMovesThroughTheForm()
    {
        QWidget page;
        auto *e1 = new QLineEdit(&page);
        auto *e2 = new QLineEdit(&page);
        auto *e3 = new QLineEdit(&page);
        page.setTabOrder(e1, e2);
        page.setTabOrder(e2, e3);
        // Declared after the page, so it is destroyed first, while the page it is attached to
        // still exists.
        TFormKey keys(&page);
        keys.Active = true;
        keys.Options = moEnter;
        page.show();
        // Keyboard focus can be checked only once the window is really up.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy returned(e1, &QLineEdit::returnPressed);
        e1->setFocus();
        QTest::keyClick(e1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e2);
        // Enter moves the focus and still reaches the edit, so handlers of returnPressed keep
        // working.
        QCOMPARE(returned.count(), 1);
        // With moEnter alone the arrow keys move nothing; the same key moves on once moUpDn is
        // added.
        QTest::keyClick(e2, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), e2);
        keys.Options = moEnter | moUpDn;
        QTest::keyClick(e2, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), e3);
        QTest::keyClick(e3, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), e2);
        // Switching Active off stops the navigation although Options still holds both flags.
        keys.Active = false;
        QTest::keyClick(e2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e2);
    }

    void oneFormKeyPerForm()
    {
        QWidget page;
        TFormKey first(&page);
        try {
            TFormKey second(&page);
            // Reached only if the constructor did not throw; QFAIL then records the failure and
            // returns.
            QFAIL("a second TFormKey was accepted");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("TFormKey can have only one instance per form"));
        }
    }
};

QTEST_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
