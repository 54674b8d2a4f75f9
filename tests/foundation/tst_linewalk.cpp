// Enter in a lines grid: the walk over the typed cells of a line in the order a
// screen states, what the end of a line does, and the hooks screens add their rules by.
#include "foundation/linewalk.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// Columns A to F: B read-only, D hidden, the rest typed in.
enum WalkKind {
    WalkGrid,
    WalkGridPassOverC,
    WalkGridNextRow,
    WalkGridEndsBeforeE,
    WalkFixed,
    WalkFixedJumpAtoE,
    WalkInactive,
    WalkRefusedLine,
    WalkBeforeCtrlDelete,
    WalkFixedElsewhere,
};

// Builds the walk for one row of walk_data(). A kind without a case of its own, WalkGrid, gets a
// LineWalk left as constructed, so its rows check the defaults. The counter is captured by
// reference in a hook and must outlive the keys sent to the grid.
LineWalk LineWalkOf(int kind, int &elsewhereCalls)
{
    LineWalk w;
    switch (kind) {
    case WalkGridPassOverC:
        // With C passed over, B read-only and D hidden, Enter in A lands on E. The line start B is
        // read-only, yet a new line is expected to begin there: a given start wins over the first
        // typed cell.
        w.passOver = {QStringLiteral("C")};
        w.lineStart = QStringLiteral("B");
        break;
    case WalkGridNextRow:
        w.lineEnd = LineWalk::LineEnd::NextRow;
        break;
    case WalkGridEndsBeforeE:
        // Enter in C would go on to E, so the line ends at C: the expected cell is A of a new
        // line.
        w.endsBefore = [] { return QStringLiteral("E"); };
        break;
    case WalkFixed:
        // Deliberately not the grid's order, so following the columns from left to right would
        // fail the rows. B, D and F are outside it.
        w.order = {QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("C")};
        break;
    case WalkFixedJumpAtoE:
        w.order = {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")};
        // An empty answer leaves the step to the order: A jumps over C to E, while C still goes to
        // E as the next in the order.
        w.next = [](const QString &from) { return from == QLatin1String("A") ? QStringLiteral("E") : QString(); };
        break;
    case WalkInactive:
        w.active = [] { return false; };
        break;
    case WalkRefusedLine:
        w.newLine = [] { return false; };
        break;
    case WalkBeforeCtrlDelete:
        // Takes Ctrl+Delete alone; for another key the hook answers false and the walk sees it.
        w.before = [](int key, Qt::KeyboardModifiers m) { return key == Qt::Key_Delete && (m & Qt::ControlModifier); };
        break;
    case WalkFixedElsewhere:
        w.order = {QStringLiteral("A"), QStringLiteral("C")};
        // Asked for a cell outside the order, here F. Answering true makes the key count as taken
        // although the cursor does not move.
        w.elsewhere = [&elsewhereCalls](const QString &) {
            ++elsewhereCalls;
            return true;
        };
        break;
    default:
        break;
    }
    return w;
}

} // namespace

// Each data row starts from a fresh two-line query shown in a six-column grid. A test installs a
// walk, puts the cursor on a cell and sends a key, then checks whether the key was taken, where
// the cursor is and how many lines there are. Most of this goes straight through GridKeyDown();
// throughTheGridsKeys() sends real key events to the widget instead.
class TestLineWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Parent of the query and the grid, which are held below as plain pointers and are gone once
    // the form is reset.
    std::unique_ptr<QWidget> form;
    YkQuery *q = nullptr;
    YkGrid *grid = nullptr;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>();
        db->connectMain();
        form = std::make_unique<QWidget>();
        q = new YkQuery(form.get());
        // The two lines hold the same values, so the tests tell them apart by record number, 0 and
        // 1.
        q->SQL = {QStringLiteral("SELECT * FROM (VALUES ('1','2','3','4','5','6'), ('1','2','3','4','5','6'))"
                                 " v(A, B, C, D, E, F)")};
        q->Open();
        grid = new YkGrid(form.get());
        grid->setDataSet(q);
        for (const char *f : {"A", "B", "C", "D", "E", "F"})
            grid->addColumn(QLatin1String(f), QLatin1String(f), 40);
        // Columns count from 0 with the hidden ones included: 1 is B and 3 is D.
        grid->column(1).ReadOnly = true;
        grid->columnsChanged();
        grid->setColumnVisible(3, false);
    }
    void cleanup()
    {
        // The form goes first, so that the query is destroyed while its database is still there.
        form.reset();
        db.reset();
    }

    // Rows and lines count from the two lines init() opens: a walk that adds one ends on row 2
    // with 3 lines, one that adds none keeps 2.
    void walk_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("lines");
        const int none = Qt::NoModifier;
        const int ret = Qt::Key_Return;
        // Grid order: the shown columns that are not read-only.
        QTest::newRow("past a read-only cell") << int(WalkGrid) << 0 << "A" << ret << none << true << 0 << "C" << 2;
        // Qt reports the keypad's Enter as another key than Return and with a modifier set; both
        // must walk alike.
        QTest::newRow("keypad Enter past a hidden one")
            << int(WalkGrid) << 0 << "C" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 0 << "E" << 2;
        QTest::newRow("from a read-only cell") << int(WalkGrid) << 1 << "B" << ret << none << true << 1 << "C" << 2;
        QTest::newRow("last cell: a new line, its first typed cell")
            << int(WalkGrid) << 0 << "F" << ret << none << true << 2 << "A" << 3;
        QTest::newRow("Tab is the grid's")
            << int(WalkGrid) << 0 << "A" << int(Qt::Key_Tab) << none << false << 0 << "A" << 2;
        QTest::newRow("passed over") << int(WalkGridPassOverC) << 0 << "A" << ret << none << true << 0 << "E" << 2;
        QTest::newRow("next line starts at its given cell")
            << int(WalkGridPassOverC) << 1 << "F" << ret << none << true << 2 << "B" << 3;
        QTest::newRow("next row, none added")
            << int(WalkGridNextRow) << 0 << "F" << ret << none << true << 1 << "A" << 2;
        // The key is still taken and the cursor goes back to A, so toRow equals row while the cell
        // changes.
        QTest::newRow("on the last row the cursor stays on it")
            << int(WalkGridNextRow) << 1 << "F" << ret << none << true << 1 << "A" << 2;
        QTest::newRow("the line ends before a column")
            << int(WalkGridEndsBeforeE) << 0 << "C" << ret << none << true << 2 << "A" << 3;
        // The refusal does not hand the key back to the grid: it is taken, with cell and line
        // count unchanged.
        QTest::newRow("refused new line: the cursor stays")
            << int(WalkRefusedLine) << 0 << "F" << ret << none << true << 0 << "F" << 2;
        // The screen's own order.
        QTest::newRow("order: first to second") << int(WalkFixed) << 0 << "E" << ret << none << true << 0 << "A" << 2;
        QTest::newRow("order: backwards in the grid")
            << int(WalkFixed) << 0 << "A" << ret << none << true << 0 << "C" << 2;
        QTest::newRow("order: last makes a line, first of the order")
            << int(WalkFixed) << 1 << "C" << ret << none << true << 2 << "E" << 3;
        QTest::newRow("order: a column outside is not taken")
            << int(WalkFixed) << 0 << "F" << ret << none << false << 0 << "F" << 2;
        QTest::newRow("order: the screen's next cell")
            << int(WalkFixedJumpAtoE) << 0 << "A" << ret << none << true << 0 << "E" << 2;
        QTest::newRow("order: after the jump the order goes on")
            << int(WalkFixedJumpAtoE) << 0 << "C" << ret << none << true << 0 << "E" << 2;
        QTest::newRow("order: elsewhere hook")
            << int(WalkFixedElsewhere) << 0 << "F" << ret << none << true << 0 << "F" << 2;
        // Hooks before the walk.
        QTest::newRow("inactive: nothing") << int(WalkInactive) << 0 << "A" << ret << none << false << 0 << "A" << 2;
        QTest::newRow("taken before the walk") << int(WalkBeforeCtrlDelete) << 0 << "A" << int(Qt::Key_Delete)
                                               << int(Qt::ControlModifier) << true << 0 << "A" << 2;
        QTest::newRow("not taken before: Enter walks")
            << int(WalkBeforeCtrlDelete) << 0 << "A" << ret << none << true << 0 << "C" << 2;
    }

    void walk()
    {
        QFETCH(int, kind);
        QFETCH(int, row);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(int, toRow);
        QFETCH(QString, to);
        QFETCH(int, lines);
        int elsewhereCalls = 0;
        InstallLineWalk(grid, LineWalkOf(kind, elsewhereCalls));
        q->SetRecNo(row);
        // The field names are the letters in column order, so the position in the string is the
        // column index: "C" gives 2.
        grid->setSelectedIndex(QStringLiteral("ABCDEF").indexOf(from));
        QCOMPARE(GridKeyDown(grid, key, Qt::KeyboardModifiers(modifiers)), taken);
        QCOMPARE(q->RecNo(), toRow);
        QCOMPARE(grid->column(grid->SelectedIndex()).FieldName, to);
        QCOMPARE(q->RecordCount(), lines);
        // The hook has to run exactly once in its own row; the other kinds never install it.
        QCOMPARE(elsewhereCalls, kind == WalkFixedElsewhere ? 1 : 0);
    }

    // Only while a line is current, when the walk says so.
    void needsALine_data()
    {
        QTest::addColumn<bool>("needsLine");
        QTest::addColumn<bool>("taken");
        QTest::newRow("needs a line") << true << false;
        QTest::newRow("walks without") << false << true;
    }
    void needsALine()
    {
        QFETCH(bool, needsLine);
        QFETCH(bool, taken);
        // The false condition keeps the six columns but returns no line, so no record is current
        // and RecNo() is -1.
        q->SQL = {QStringLiteral("SELECT * FROM (VALUES ('1','2','3','4','5','6')) v(A, B, C, D, E, F) WHERE false")};
        q->Open();
        QCOMPARE(q->RecNo(), -1);
        LineWalk w;
        w.needsLine = needsLine;
        w.lineEnd = LineWalk::LineEnd::NextRow;
        InstallLineWalk(grid, w);
        grid->setSelectedIndex(0);
        QCOMPARE(GridKeyDown(grid, Qt::Key_Return), taken);
    }

    // A key pressed in the grid reaches the walk; an error of a hook is shown, and the
    // key goes no further.
    void throughTheGridsKeys()
    {
        ScriptedPrompter prompter;
        LineWalk w;
        // The return type is spelled out because a body that just throws would be deduced as void,
        // which does not fit a hook answering bool.
        w.newLine = []() -> bool { throw std::runtime_error("no line"); };
        InstallLineWalk(grid, w);
        q->SetRecNo(0);
        grid->setSelectedIndex(0);
        QTest::keyClick(grid, Qt::Key_Return);
        // From A at 0 to C at 2, past the read-only B: the pressed key went through the walk.
        QCOMPARE(grid->SelectedIndex(), 2);
        // F is the last typed cell, so the next Enter asks for a new line and the hook throws. The
        // text must be shown once and the two lines stay.
        grid->setSelectedIndex(5);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("no line")});
        QCOMPARE(q->RecordCount(), 2);
    }
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLineWalk)
#include "tst_linewalk.moc"
