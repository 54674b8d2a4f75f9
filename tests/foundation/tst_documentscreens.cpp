// The entry and list bases every document family builds on: the order of the steps,
// the edit modes, and the frame that keeps any error inside its handler.
#include "foundation/documententry.h"
#include "foundation/documentlist.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// A family of one field, kept in memory: the steps record what the base asked of them.
class ToyEntry : public TfrmDocumentEntry
{
public:
    // EditMode starts at Browsing, which is 0 in the numbers the tests compare; 1 is a new
    // document and 2 a stored one opened for editing.
    ToyEntry()
    {
        setObjectName(QStringLiteral("frmToy"));
        auto *page = new QVBoxLayout(this);
        page->addLayout(ToolBarRow());
        SetEditMode(Browsing);
    }
    QStringList steps;
    std::optional<EntryFault> fault;
    bool throwOnSave = false;
    QStringList stored{QStringLiteral("T1")};
    QString loaded;

protected:
    void NewDocument() override { steps << QStringLiteral("new"); }
    // Only numbers in stored are found. T9 is not there, so loaded becomes empty and the result is
    // false, which must leave the screen browsing.
    bool LoadDocument(const QString &number) override
    {
        steps << QStringLiteral("load ") + number;
        loaded = stored.contains(number) ? number : QString();
        return !loaded.isEmpty();
    }
    void PrepareSave() override { steps << QStringLiteral("prepare"); }
    std::optional<EntryFault> ValidateDocument() override
    {
        steps << QStringLiteral("validate");
        return fault;
    }
    // The step is recorded before the throw, so a failed save still shows that it was reached. The
    // return to Browsing is made here, by the override, and a throw skips it.
    bool SaveDocument() override
    {
        steps << QStringLiteral("save");
        if (throwOnSave)
            throw std::runtime_error("磁盘已满");
        SetEditMode(Browsing);
        return true;
    }
    void RemoveDocument() override { steps << QStringLiteral("remove"); }
    DocumentRows SavedRows() const override { return {}; }
    void CancelEdits() override { steps << QStringLiteral("cancel"); }
    // A logic_error, where the save throws a runtime_error: the two share only std::exception, so
    // the frame has to catch by that base or wider.
    void PrintDocument() override { throw std::logic_error("没有可用的打印机"); }
};

// A list over three fixed notes. Its Refresh needs a database connection but no table, and its
// LoadLines only counts the calls.
class ToyList : public TfrmDocumentList
{
public:
    ToyList()
    {
        auto *page = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        AddSummaryButton(bar);
        AddPrintButton(bar);
        page->addLayout(bar);
        // GridNotes and QueryNotes are used straight after this call, which is given their names,
        // so it has to come first.
        BuildNotesOverLines(page, QStringLiteral("QueryNotes"), QStringLiteral("QueryLines"),
                            QStringLiteral("GridNotes"), QStringLiteral("GridLines"));
        GridNotes->setDataSet(QueryNotes);
        GridNotes->setMultiSelect(true);
        GridNotes->addColumn(QStringLiteral("DJH000"), QStringLiteral("单据号"), 100);
        GridNotes->columnsChanged();
    }
    int lineLoads = 0;

protected:
    QString NumberField() const override { return QStringLiteral("DJH000"); }
    void Refresh() override
    {
        // ORDER BY makes A1, A2 and A3 rows 0, 1 and 2, which the clicks by row number in
        // listSelection count on.
        QueryNotes->SQL = QStringList{QStringLiteral("SELECT * FROM (VALUES ('A1'), ('A2'), ('A3')) T(DJH000)"),
                                      QStringLiteral(" ORDER BY 1")};
        QueryNotes->Open();
    }
    void LoadLines() override { ++lineLoads; }
    void PrintNote(const QString &) override { throw std::runtime_error("打印机无法开始打印"); }
};

} // namespace

class TestDocumentScreens : public QObject
{
    Q_OBJECT

    ScriptedPrompter *prompter = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each data row, so the records and queued answers of one row never
    // reach the next.
    void init() { prompter = new ScriptedPrompter; }
    void cleanup()
    {
        delete prompter;
        prompter = nullptr;
    }

    void saveRunsItsStepsInOrder_data()
    {
        QTest::addColumn<bool>("faulty");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("valid") << false << QStringList{"new", "prepare", "validate", "save"} << 0;
        // The fault ends the run after validate: no save is recorded and the mode stays 1, so the
        // user can still correct the document.
        QTest::newRow("a fault stops before the save") << true << QStringList{"new", "prepare", "validate"} << 1;
    }
    void saveRunsItsStepsInOrder()
    {
        QFETCH(bool, faulty);
        QFETCH(QStringList, steps);
        QFETCH(int, modeAfter);
        ToyEntry screen;
        if (faulty)
            screen.fault = EntryFault{2, QStringLiteral("SL0000"), QStringLiteral("数量不能为空!")};
        ClickControl(&screen, QStringLiteral("TBtnAdd"));
        QCOMPARE(screen.EditMode, 1);
        QVERIFY(!FindControl<QToolButton>(&screen, QStringLiteral("TBtnAdd"))->isEnabled());
        QVERIFY(FindControl<QToolButton>(&screen, QStringLiteral("TBtnSave"))->isEnabled());
        ClickControl(&screen, QStringLiteral("TBtnSave"));
        QCOMPARE(screen.steps, steps);
        QCOMPARE(screen.EditMode, modeAfter);
        QCOMPARE(prompter->texts(), faulty ? QStringList{QStringLiteral("数量不能为空!")} : QStringList());
    }

    void saveWhileBrowsingDoesNothing()
    {
        ToyEntry screen;
        // Called directly and not through the button, so the handler's own check of the mode is
        // tested, whatever the button's state.
        screen.TBtnSaveClick();
        QVERIFY(screen.steps.isEmpty());
    }

    // An error thrown inside a handler is shown in the system's words; the click returns.
    void errorsStayInsideTheirHandler_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << "TBtnSave"
                              << "磁盘已满";
        QTest::newRow("print") << "TBtnPrint"
                               << "没有可用的打印机";
    }
    void errorsStayInsideTheirHandler()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        ToyEntry screen;
        screen.throwOnSave = true;
        // Saving while browsing does nothing, so without a new document the throwing step would
        // never be reached. Printing needs no such start.
        if (button == QLatin1String("TBtnSave"))
            screen.TBtnAddClick();
        ClickControl(&screen, button);
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].kind, QStringLiteral("error"));
        QCOMPARE(prompter->records[0].caption, QStringLiteral("错误"));
        QVERIFY(prompter->records[0].details.contains(text));
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("Yes") << true << QStringList{"remove"};
        QTest::newRow("No") << false << QStringList();
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, steps);
        ToyEntry screen;
        // Queued before the click, because the question is asked and answered while the click is
        // still being handled.
        prompter->answer({answer});
        ClickControl(&screen, QStringLiteral("TBtnDelete"));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("您真的要删除当前单据吗？")});
        QCOMPARE(screen.steps, steps);
    }

    // Another screen hands a document over: it opens for editing, and unsaved work here
    // is dropped only when the user agrees.
    void openForEditing_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("stored") << false << false << "T1" << true << 2;
        QTest::newRow("unknown") << false << false << "T9" << false << 0;
        // With the answer No the new document stays: OpenForEditing returns false and the mode
        // remains 1. With Yes, in the next row, T1 is loaded and the mode becomes 2.
        QTest::newRow("busy, kept") << true << false << "T1" << false << 1;
        QTest::newRow("busy, dropped") << true << true << "T1" << true << 2;
    }
    void openForEditing()
    {
        QFETCH(bool, busy);
        QFETCH(bool, answer);
        QFETCH(QString, number);
        QFETCH(bool, opened);
        QFETCH(int, modeAfter);
        ToyEntry screen;
        if (busy)
            screen.TBtnAddClick();
        prompter->answer({answer});
        QCOMPARE(screen.OpenForEditing(number), opened);
        QCOMPARE(screen.EditMode, modeAfter);
        // Only a busy screen asks. In the other rows the queued answer is left over and no text
        // may appear.
        QCOMPARE(prompter->texts(), busy ? QStringList{QStringLiteral("还未保存,您真的要退出吗？")} : QStringList());
    }

    // A plain click on a row chooses that row; Ctrl adds rows to the choice.
    void listSelection()
    {
        TestDb db;
        db.connectMain();
        ToyList list;
        list.resize(500, 400);
        list.show();
        // Row positions and mouse clicks depend on a laid-out window, so the test waits until it
        // is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Before any click the first row already counts as chosen, so an action on a fresh list
        // has a note to work on.
        QCOMPARE(list.SelectedNumbers(), QStringList{QStringLiteral("A1")});
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            // visualRect gives viewport coordinates, so the click has to go to the viewport and
            // not to the grid itself.
            const QRect cell = list.GridNotes->visualRect(list.GridNotes->model()->index(row, 0));
            QTest::mouseClick(list.GridNotes->viewport(), Qt::LeftButton, mods, cell.center());
        };
        click(1, Qt::NoModifier);
        QCOMPARE(list.SelectedNumbers(), QStringList{QStringLiteral("A2")});
        click(2, Qt::ControlModifier);
        // A1 is gone since the plain click on row 1, and A3 joins A2, in row order.
        QCOMPARE(list.SelectedNumbers(), (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));
        QVERIFY(list.lineLoads > 0);

        // The summary print is not there yet: the button says so instead of doing nothing.
        ClickControl(&list, QStringLiteral("TBtnHZDY"));
        QCOMPARE(prompter->last(), QStringLiteral("汇总打印暂未提供."));
        // A print that fails is shown, and the screen stays.
        ClickControl(&list, QStringLiteral("TBtnPrint"));
        QCOMPARE(prompter->records.last().kind, QStringLiteral("error"));
        QVERIFY(list.isVisible());
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestDocumentScreens)
#include "tst_documentscreens.moc"
