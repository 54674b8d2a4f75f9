// Per-user column layouts in XT_ZDYLXS and the column chooser.
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "testdb.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// Checks that a grid's column layout is stored per user in XT_ZDYLXS, comes back on a newly built
// form, and can be changed through the column chooser. SaveGridLayout writes the rows and
// LoadGridLayout applies them; buildForm in between replaces the form, so what a test finds
// afterwards came from the table and not from the old grid. Rows belong to an employee and a store
// as well as to system, form and grid, so login must come before saving and loading. In the
// chooser tests TDBgridEhAgent works on its Source, and the function given to SetModalRunner plays
// the user.
const QString kSystem = QStringLiteral("药库管理系统");
const QString kForm = QStringLiteral("frmYK_PROBE");
} // namespace

// Each test starts with a new database, employee 1001 of store 24 logged in, and a form with five
// visible columns. form and grid are replaced by every buildForm, so a column reference or grid
// pointer taken earlier must not be used after it.
class TestGridLayout : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    QWidget *form = nullptr;
    YkGrid *grid = nullptr;

    // May be called repeatedly: the old form goes first, and its grid with it. The column order
    // fixes the indexes the tests use, CODE at 0 to NOTE at 4.
    void buildForm()
    {
        delete form;
        form = new QWidget;
        form->setObjectName(kForm);
        grid = new YkGrid(form);
        // The name is stored with the layout in DBGRIN, so a rebuilt grid needs the same one to
        // find its rows.
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->addColumn(QStringLiteral("CODE"), QStringLiteral("编码"), 60);
        grid->addColumn(QStringLiteral("NAME"), QStringLiteral("药品名称"), 120);
        grid->addColumn(QStringLiteral("AMT"), QStringLiteral("购进价|金额"), 80);
        grid->addColumn(QStringLiteral("QTY"), QStringLiteral("数量"), 70);
        grid->addColumn(QStringLiteral("NOTE"), QStringLiteral("备注"), 90);
    }
    // Only sets the two session globals that saving and loading go by; 0 and 0 stand for nobody
    // being logged in.
    void login(int employee, int dept)
    {
        SessionEmployeeId = employee;
        SessionDeptId = dept;
    }
    // Lists hidden columns too, so it shows the order of all columns whatever their visibility.
    QStringList fields() const
    {
        QStringList out;
        for (int i = 0; i < grid->columnCount(); ++i)
            out << grid->column(i).FieldName;
        return out;
    }
    QStringList shownCaptions() const
    {
        QStringList out;
        for (int i = 0; i < grid->columnCount(); ++i)
            if (grid->isColumnVisible(i))
                out << grid->column(i).Title;
        return out;
    }
    // Counts over all stores and forms. Employee 0 gives the rows of the default layout.
    int layoutRows(int employee)
    {
        return db->adminValue(QStringLiteral("select count(*) from XT_ZDYLXS where YGBH00=?"), {employee}).toInt();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        login(1001, 24);
        buildForm();
    }
    void cleanup()
    {
        SetModalRunner({});
        delete form;
        form = nullptr;
        delete db;
        db = nullptr;
    }

    void layoutSurvivesReopeningAndANewLogin()
    {
        // NAME goes to the end, which makes the order CODE, AMT, QTY, NOTE, NAME. The next two
        // lines therefore widen AMT and hide QTY.
        grid->moveColumn(1, 4);
        grid->setColumnWidthPx(1, 140);
        grid->setColumnVisible(2, false);
        grid->column(0).TitleColor = QColor(0x12, 0x34, 0x56);
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("0"));
        // One row is stored per column, hidden ones included.
        QCOMPARE(layoutRows(1001), 5);
        // LS0000 is the column's position from 0, so 1 finds AMT after the move. The last value is
        // the one written for a column with no title colour of its own, and loading turns it back
        // into an invalid colour.
        QCOMPARE(db->adminValue(QStringLiteral("select concat(FLDNME,'/',SFXS00,'/',WIDTH00,'/',CPTNNE,'/',BTBJYS)"
                                               " from XT_ZDYLXS where YGBH00=1001 and BMBH00=24 and LS0000=1"
                                               " and DLXTMC=? and CTMC00=? and DBGRIN='DBGridEh1'"),
                                {kSystem, kForm})
                     .toString(),
                 QStringLiteral("AMT/Y/140/购进价|金额/-2147483633"));
        // The colour is stored with blue in the high byte and red in the low one, so red 0x12,
        // green 0x34, blue 0x56 becomes 0x563412.
        QCOMPARE(db->adminValue(QStringLiteral("select BTBJYS from XT_ZDYLXS where LS0000=0")).toString(),
                 QString::number(0x563412));

        // The screen closes; the user logs out and in again on a new connection.
        delete form;
        form = nullptr;
        login(0, 0);
        // Closing the connection and opening a new one leaves the table as the only place the
        // layout can come from.
        QSqlDatabase::database(TfrmDB::HisName, false).close();
        db->connectMain();
        login(1001, 24);
        buildForm();
        // The new form has its built order before loading, so the order checked next is the work
        // of LoadGridLayout.
        QCOMPARE(fields(), (QStringList{"CODE", "NAME", "AMT", "QTY", "NOTE"}));

        LoadGridLayout(kSystem, form);
        QCOMPARE(fields(), (QStringList{"CODE", "AMT", "QTY", "NOTE", "NAME"}));
        QCOMPARE(grid->columnWidthPx(1), 140);
        QCOMPARE(grid->columnWidth(1), 140);
        QVERIFY(!grid->isColumnVisible(2));
        QVERIFY(grid->isColumnHidden(2));
        QVERIFY(grid->isColumnVisible(4));
        QCOMPARE(grid->column(0).TitleColor, QColor(0x12, 0x34, 0x56));
        QVERIFY(!grid->column(1).TitleColor.isValid());
    }

    void savingTwiceKeepsOneSet()
    {
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("0"));
        grid->setColumnVisible(4, false);
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("0"));
        QCOMPARE(layoutRows(1001), 5);
        // Exactly one N shows that the second save replaced the first set instead of adding to it
        // or leaving it as it was.
        QCOMPARE(db->adminValue(QStringLiteral("select count(*) from XT_ZDYLXS where SFXS00='N'")).toInt(), 1);
    }

    void defaultLayoutAndTheUsersOwn_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<int>("dept");
        QTest::addColumn<QStringList>("shown");
        // The default hides the quantity; employee 1001 of store 24 hides the remark instead.
        QTest::newRow("own layout wins") << 1001 << 24 << QStringList{"编码", "药品名称", "购进价|金额", "数量"};
        QTest::newRow("no own layout: the default")
            << 1002 << 24 << QStringList{"编码", "药品名称", "购进价|金额", "备注"};
        // A layout belongs to employee and store together: what 1001 saved in store 24 does not
        // count in store 25, so the default applies.
        QTest::newRow("own layout of another store")
            << 1001 << 25 << QStringList{"编码", "药品名称", "购进价|金额", "备注"};
    }
    void defaultLayoutAndTheUsersOwn()
    {
        QFETCH(int, employee);
        QFETCH(int, dept);
        QFETCH(QStringList, shown);
        grid->setColumnVisible(3, false);
        // The last argument chooses the kind of layout: "1" stores the default, here with QTY
        // hidden, and "0" the user's own.
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("1"));
        // QTY is shown again and NOTE hidden, so the two layouts differ and the captions tell
        // which one was loaded.
        grid->setColumnVisible(3, true);
        grid->setColumnVisible(4, false);
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("0"));
        // The default is kept under employee 0, apart from the rows of 1001.
        QCOMPARE(layoutRows(0), 5);

        login(employee, dept);
        buildForm();
        LoadGridLayout(kSystem, form);
        QCOMPARE(shownCaptions(), shown);
    }

    void rowsOfVanishedColumnsAreSkipped()
    {
        SaveGridLayout(grid, kSystem, kForm, QStringLiteral("0"));
        // Position 0 is CODE's row. Renamed, it matches no column, so its N must hide nothing and
        // CODE stays visible.
        db->admin(QStringLiteral("update XT_ZDYLXS set FLDNME='GONE', SFXS00='N' where LS0000=0"));
        // Position 99 lies beyond the last column: NOTE stays at index 4, and its stored width of
        // 111 is still applied.
        db->admin(QStringLiteral("update XT_ZDYLXS set LS0000=99 where FLDNME='NOTE'"));
        db->admin(QStringLiteral("update XT_ZDYLXS set WIDTH00=111 where FLDNME='NOTE'"));
        buildForm();
        LoadGridLayout(kSystem, form);
        QVERIFY(grid->isColumnVisible(0));
        QCOMPARE(grid->column(4).FieldName, QStringLiteral("NOTE"));
        QCOMPARE(grid->columnWidthPx(4), 111);
    }

    void chooserShowsBothLists()
    {
        grid->setColumnVisible(1, false);
        grid->setColumnVisible(3, false);
        TDBgridEhAgent agent;
        agent.Source = grid;
        agent.AgentCreate();
        QVERIFY(agent.Ready());
        QStringList hidden, shown;
        // Qt reports -1 for no current row, so -2 would show that the runner was never called.
        int current = -2;
        QString title;
        SetModalRunner([&](QDialog *d) {
            title = d->windowTitle();
            for (int i = 0; i < agent.LstHidden->count(); ++i)
                hidden << agent.LstHidden->item(i)->text();
            for (int i = 0; i < agent.LstShown->count(); ++i)
                shown << agent.LstShown->item(i)->text();
            current = agent.LstHidden->currentRow();
            agent.BtnCancelClick();
            return d->result();
        });
        agent.AgentShow();
        QCOMPARE(title, QStringLiteral("设置选项"));
        QCOMPARE(hidden, (QStringList{"药品名称", "数量"}));
        QCOMPARE(shown, (QStringList{"编码", "购进价|金额", "备注"}));
        QCOMPARE(current, 0);
        // AgentShow ends by giving up the dialog, so the lists may be read only inside the runner.
        QVERIFY(!agent.Ready());
        QVERIFY(!agent.Dialog);
    }

    // Every button shows its whole caption, the moving ones between the two lists.
    void chooserButtonsShowTheirCaptions()
    {
        TDBgridEhAgent agent;
        agent.Source = grid;
        agent.AgentCreate();
        for (QPushButton *b :
             {agent.BtnAdd, agent.BtnAddAll, agent.BtnRemove, agent.BtnRemoveAll, agent.BtnOK, agent.BtnCancel}) {
            // A button at least as large as its size hint has room for its caption; the next check
            // keeps it inside the dialog.
            QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(),
                     qPrintable(b->text()));
            QVERIFY2(agent.Dialog->rect().contains(b->geometry()), qPrintable(b->text()));
        }
        for (QPushButton *b : {agent.BtnAdd, agent.BtnAddAll, agent.BtnRemove, agent.BtnRemoveAll}) {
            // geometry() is relative to the parent widget, so these comparisons hold only while
            // buttons and lists share one parent.
            QVERIFY2(b->geometry().left() > agent.LstHidden->geometry().right(), qPrintable(b->text()));
            QVERIFY2(b->geometry().right() < agent.LstShown->geometry().left(), qPrintable(b->text()));
        }
    }

    void chooserChangesVisibility_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("shown");
        // Steps: "+x" selects x in the hidden list, "-x" in the shown list; ">", ">>", "<", "<<" the buttons;
        // "ok" or "cancel" ends. Column 数量 starts hidden.
        QTest::newRow("show one") << "+数量 > ok" << QStringList{"编码", "药品名称", "购进价|金额", "数量", "备注"};
        QTest::newRow("hide two") << "-编码 -备注 < ok" << QStringList{"药品名称", "购进价|金额"};
        QTest::newRow("show all") << ">> ok" << QStringList{"编码", "药品名称", "购进价|金额", "数量", "备注"};
        // With every column taken out, OK leaves the grid as it was: 数量 stays hidden and the other
        // four stay shown.
        QTest::newRow("nothing shown changes nothing")
            << "<< ok" << QStringList{"编码", "药品名称", "购进价|金额", "备注"};
        QTest::newRow("cancel") << "<< cancel" << QStringList{"编码", "药品名称", "购进价|金额", "备注"};
    }
    void chooserChangesVisibility()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, shown);
        grid->setColumnVisible(3, false);
        TDBgridEhAgent agent;
        agent.Source = grid;
        agent.AgentCreate();
        SetModalRunner([&](QDialog *d) {
            // The chooser opens with the first hidden entry current; clearing both lists makes
            // sure that a step moves only what it selected itself.
            agent.LstHidden->clearSelection();
            agent.LstShown->clearSelection();
            for (const QString &s : steps.split(QLatin1Char(' '))) {
                if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) {
                    QListWidget *l = s.startsWith(QLatin1Char('+')) ? agent.LstHidden : agent.LstShown;
                    // first() needs a match, so a step may name only a caption that is in that
                    // list at that moment. Selections add up, which lets "-编码 -备注 <" move two at
                    // once.
                    l->findItems(s.mid(1), Qt::MatchExactly).first()->setSelected(true);
                } else if (s == QLatin1String(">")) {
                    agent.BtnAddClick();
                } else if (s == QLatin1String(">>")) {
                    agent.BtnAddAllClick();
                } else if (s == QLatin1String("<")) {
                    agent.BtnRemoveClick();
                } else if (s == QLatin1String("<<")) {
                    agent.BtnRemoveAllClick();
                } else if (s == QLatin1String("ok")) {
                    agent.BtnOKClick();
                } else {
                    agent.BtnCancelClick();
                }
            }
            return d->result();
        });
        agent.AgentShow();
        QCOMPARE(shownCaptions(), shown);
        // Only visibility changes: order and widths stay.
        QCOMPARE(fields(), (QStringList{"CODE", "NAME", "AMT", "QTY", "NOTE"}));
        QCOMPARE(grid->columnWidthPx(1), 120);
    }

    void movingKeepsListsInStep()
    {
        TDBgridEhAgent agent;
        agent.Source = grid;
        // Hiding all five columns puts them all in the hidden list, so list rows equal column
        // indexes.
        for (int i = 0; i < 5; ++i)
            grid->setColumnVisible(i, false);
        QStringList shown, hidden;
        int hiddenCurrent = -2;
        SetModalRunner([&](QDialog *d) {
            agent.LstHidden->clearSelection();
            // Rows 1 and 3 are 药品名称 and 数量, with a gap between them, so taking one out shifts the
            // row of the other unless the moves run from the end.
            agent.LstHidden->item(1)->setSelected(true);
            agent.LstHidden->item(3)->setSelected(true);
            agent.BtnAddClick();
            hiddenCurrent = agent.LstHidden->currentRow();
            for (int i = 0; i < agent.LstShown->count(); ++i)
                shown << agent.LstShown->item(i)->text();
            for (int i = 0; i < agent.LstHidden->count(); ++i)
                hidden << agent.LstHidden->item(i)->text();
            agent.BtnOKClick();
            return d->result();
        });
        // AgentCreate was not called here; AgentShow makes the dialog itself when there is none.
        agent.AgentShow();
        // Taken from the last selected to the first; the hidden list goes on before the lowest taken.
        QCOMPARE(shown, (QStringList{"数量", "药品名称"}));
        QCOMPARE(hidden, (QStringList{"编码", "购进价|金额", "备注"}));
        // The lowest row taken was 1, so the current row becomes 0.
        QCOMPARE(hiddenCurrent, 0);
        // The grid keeps its own column order, although the shown list had 数量 first.
        QCOMPARE(shownCaptions(), (QStringList{"药品名称", "数量"}));
    }

    void sameCaptionShowsTheFirstColumn()
    {
        // Columns 0 and 4 now share one caption, and a list entry shows nothing but the caption.
        grid->column(4).Title = QStringLiteral("编码");
        grid->setColumnVisible(0, false);
        grid->setColumnVisible(4, false);
        TDBgridEhAgent agent;
        agent.Source = grid;
        SetModalRunner([&](QDialog *d) {
            // Both entries move across, but each is matched to the first column with that caption,
            // so column 0 appears and column 4 stays hidden.
            agent.BtnAddAllClick();
            agent.BtnOKClick();
            return d->result();
        });
        agent.AgentShow();
        QVERIFY(grid->isColumnVisible(0));
        QVERIFY(!grid->isColumnVisible(4));
    }

    void chosenColumnsAreStored()
    {
        TDBgridEhAgent agent;
        agent.Source = grid;
        agent.AgentCreate();
        SetModalRunner([&](QDialog *d) {
            agent.LstShown->findItems(QStringLiteral("备注"), Qt::MatchExactly).first()->setSelected(true);
            agent.BtnRemoveClick();
            agent.BtnOKClick();
            return d->result();
        });
        agent.AgentShow();
        // OK changes only the grid; the choice reaches the table through this separate call, which
        // is given the grid the agent worked on.
        SaveGridLayout(agent.Source, kSystem, kForm, QStringLiteral("0"));
        buildForm();
        LoadGridLayout(kSystem, form);
        QVERIFY(!grid->isColumnVisible(4));
        // NOTE is the only column missing, so the other four came back visible.
        QCOMPARE(shownCaptions().size(), 4);
    }

    void gridWithoutColumnsShowsNothing()
    {
        YkGrid empty;
        TDBgridEhAgent agent;
        agent.Source = &empty;
        bool shown = false;
        SetModalRunner([&](QDialog *) {
            shown = true;
            return 0;
        });
        // With no columns to choose from, AgentShow returns without running a dialog.
        agent.AgentShow();
        QVERIFY(!shown);
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
