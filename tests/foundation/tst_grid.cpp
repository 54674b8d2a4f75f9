// The data grid and the grid routines over a query of a small table: stacked
// titles, footers, sorting by titles, cells, editing keys, selection, Tab
// movement, row colours, sums and column look-ups.
#include "foundation/editlimits.h"
#include "foundation/gridfrozen.h"
#include "foundation/gridroutines.h"
#include "foundation/params.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <typeinfo>

// Drives a real YkGrid, bound to a YkQuery on a throwaway test database, through mouse clicks, key
// presses and direct model calls, then reads the results back from the grid, the query and the
// recorded messages. Qt Test calls init before and cleanup after every test function and data row,
// so each starts from the same three lines A, B and C and the same eight columns. Expected totals,
// orders and row numbers are worked out from those lines, so a change to them in init reaches many
// tests. Tests that click, type or check layout first show the form and wait until it is exposed,
// since Qt lays out and paints a window only then. Functions ending in _data supply the rows that
// the function of the same name fetches with QFETCH.
class TestGrid : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Parent of the query and the grid, so deleting it deletes both. The database and the prompter
    // are not its children and are deleted separately in cleanup.
    QWidget *form = nullptr;
    YkQuery *q = nullptr;
    YkGrid *grid = nullptr;
    // Records the messages the code under test would show the user. Tests compare texts() with
    // what they expect, and an empty list proves that nothing was said.
    ScriptedPrompter *prompter = nullptr;

    // Clicks the middle of a column's title, four pixels above the header's lower edge. In the
    // two-level header that point falls on the lower title, so column 3 is hit at 数量 and not at
    // the 购进价 it shares with column 2. The position is relative to the header's viewport, which is
    // the widget that takes the mouse events.
    void clickTitle(int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QHeaderView *h = grid->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
    }
    // Clicks the row's cell in column 0, so that column must be visible and the row must be
    // scrolled into view; otherwise the rectangle holds no point that a click could hit.
    void clickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    }
    // The CODE values in the order the query now holds its rows, which makes sorting, inserting
    // and deleting visible as one short list.
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, QStringLiteral("CODE")).toString();
        return out;
    }

    // Keys for Latin text; Chinese text comes committed by the input method, a character at a time.
    static void typeInto(QWidget *edit, const QString &text)
    {
        // The loop goes by UTF-16 units. Below 0x80 a unit is ASCII and can be sent as a key; the
        // Chinese characters the tests type lie in the basic plane, one unit each, so none is
        // split in two.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(edit, QString(c));
            } else {
                // Sending one commit per character lets a length limit act in the middle of the
                // text: of the ten characters 复方丹参滴丸薄膜衣片 a varchar(8) cell takes the first eight
                // and refuses the ninth and tenth. sendEvent delivers at once, so the edit has
                // handled one character before the next arrives.
                QInputMethodEvent e;
                e.setCommitString(QString(c));
                QApplication::sendEvent(edit, &e);
            }
        }
    }

private Q_SLOTS:
    // Builds the fixture in order of dependence: the database and its connection, the table and
    // its rows, then the query that reads them, then the grid that shows the query.
    void init()
    {
        db = new TestDb;
        db->connectMain();
        prompter = new ScriptedPrompter;
        db->admin(QStringLiteral("CREATE TABLE t_lines (code varchar(10), name varchar(30), amt numeric(14,2),"
                                 " qty integer, flag char(1), cert char(1), note varchar(20), day8 char(8))"));
        // The table is created through the admin connection while the query runs as the main role,
        // so without this grant Open below would be refused.
        db->admin(QStringLiteral("GRANT ALL ON t_lines TO ") + TestDb::mainRole());
        // Tests count on these values: the amounts add up to 10.50 + 2.25 + 7.00 = 19.75 and the
        // quantities to 3 + 1 + 5 = 9. The remarks 1.5, NULL and abc let a sum start, pass over a
        // null and then meet something that is no number.
        db->admin(QStringLiteral("INSERT INTO t_lines VALUES ('A','阿莫西林',10.50,3,'Y','0','1.5','20240105'),"
                                 " ('B','布洛芬',2.25,1,'N','1',NULL,NULL), ('C','头孢',7.00,5,'Y','0','abc',NULL)"));
        form = new QWidget;
        form->setObjectName(QStringLiteral("frmProbe"));
        form->resize(900, 400);
        q = new YkQuery(form);
        q->setObjectName(QStringLiteral("QueryLines"));
        // The statement is kept as two lines because ApplyGridSort replaces the last one with its
        // own ORDER BY and leaves the first alone. rowColours relies on the same split when it
        // appends a WHERE clause to the first line.
        q->SQL = {QStringLiteral("select CODE, NAME, AMT, QTY, FLAG, CERT, NOTE, DAY8 from t_lines"),
                  QStringLiteral(" order by CODE")};
        q->Open();
        grid = new YkGrid(form);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        grid->resize(880, 380);
        grid->setDataSet(q);
        grid->addColumn(QStringLiteral("CODE"), QStringLiteral("编码"));
        // 120 is the width given to this column, more than its names need.
        // columnsFitTheirTitlesAndTexts checks that fitting the columns leaves it at that.
        grid->addColumn(QStringLiteral("NAME"), QStringLiteral("药品名称"), 120);
        // The bar splits a title into levels. This column and the next both begin with 购进价, so the
        // header is two levels high.
        grid->addColumn(QStringLiteral("AMT"), QStringLiteral("购进价|金额"));
        grid->addColumn(QStringLiteral("QTY"), QStringLiteral("购进价|数量"));
        grid->addColumn(QStringLiteral("FLAG"), QStringLiteral("招标药"));
        grid->addColumn(QStringLiteral("CERT"), QStringLiteral("有无合格证"));
        grid->addColumn(QStringLiteral("NOTE"), QStringLiteral("备注"));
        grid->addColumn(QStringLiteral("DAY8"), QStringLiteral("有效期"));
        grid->column(2).DisplayFormat = QStringLiteral("0.00");
        grid->column(4).Checkboxes = true;
        // PickList and KeyList are paired by position: 有 stands for the stored 0 and 无 for the
        // stored 1. The cell shows the first and the dataset keeps the second, so the two lists
        // must stay equally long and in the same order.
        grid->column(5).PickList = {QStringLiteral("有"), QStringLiteral("无")};
        grid->column(5).KeyList = {QStringLiteral("0"), QStringLiteral("1")};
        // Eight digits are shown with dots between them and stored without: 20240105 appears as
        // 2024.01.05. The underscore after the semicolon is the mask's blank character.
        grid->column(7).EditMask = QStringLiteral("9999.99.99;_");
        // The settings above are written straight into the columns, so the grid is told of them
        // once, after the last of them.
        grid->columnsChanged();
        // This is a global that outlives a test, and rowColours switches it off. Setting it here
        // gives each test the same start even if an earlier one failed before putting it back.
        UserRowColors = true;
    }
    // Runs after a failed test too. The form goes first, taking the grid and the query with it
    // while the prompter and the database they may still use exist.
    void cleanup()
    {
        delete form;
        form = nullptr;
        delete prompter;
        prompter = nullptr;
        delete db;
        db = nullptr;
    }

    // The header's depth comes from the column with the most title parts. One stacked title makes
    // it two levels for the whole grid, while a column with a plain title such as 药品名称 still has a
    // single part.
    void stackedTitles()
    {
        QCOMPARE(grid->titleLevels(), 2);
        QCOMPARE(grid->titleParts(2), (QStringList{QStringLiteral("购进价"), QStringLiteral("金额")}));
        QCOMPARE(grid->titleParts(1), QStringList{QStringLiteral("药品名称")});
        YkGrid flat;
        flat.addColumn(QStringLiteral("CODE"), QStringLiteral("编码"));
        // A second grid with one unstacked title gives the height of one level in the current
        // font, so the check holds whatever font the machine uses.
        QCOMPARE(grid->horizontalHeader()->sizeHint().height(), 2 * flat.horizontalHeader()->sizeHint().height());
    }

    // Traces the sum footer through three states: 10.50 + 2.25 + 7.00 = 19.75 at the start, 1.00 +
    // 2.25 + 7.00 = 10.25 once line A is changed to 1.0, and 1.00 + 7.00 = 8.00 once the filter
    // hides line B. Footers therefore follow edits and count the rows shown, not the rows read.
    void footersFollowTheRows()
    {
        grid->setFooterRowCount(1);
        grid->column(1).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
        grid->column(2).Footers[0].kind = YkGridFooter::Sum;
        grid->column(3).Footers[0].kind = YkGridFooter::Count;
        // Column 6 has no footer kind of its own here, so its text is set from outside and has to
        // show up beside the computed ones.
        grid->setFooterValue(0, 6, QStringLiteral("另计"));
        QCOMPARE(grid->footerText(0, 1), QStringLiteral("合  计"));
        QCOMPARE(grid->footerText(0, 2), QStringLiteral("19.75"));
        QCOMPARE(grid->footerText(0, 3), QStringLiteral("3"));
        QCOMPARE(grid->footerText(0, 6), QStringLiteral("另计"));

        q->SetValue(0, QStringLiteral("AMT"), 1.0);
        QCOMPARE(grid->footerText(0, 2), QStringLiteral("10.25"));
        // The predicate returns true for a row to keep. It gets the row as a list of values, so
        // the position of CODE has to be asked of the query. SetFiltered switches the filter on.
        q->SetRecordFilter([](const YkQuery &qq, const QVariantList &v) {
            return v.at(qq.FieldIndex(QStringLiteral("CODE"))).toString() != QLatin1String("B");
        });
        q->SetFiltered(true);
        QCOMPARE(grid->footerText(0, 2), QStringLiteral("8.00"));
        QCOMPARE(grid->footerText(0, 3), QStringLiteral("2"));
    }

    // Lines filled in one by one (an import, lines taken over from another document) read
    // the rows for a count or sum footer once the filling is over, not at each value: the
    // fill grows with its lines. The footers' columns still widen to the totals.
    void footersReadTheRowsOnceAFillIsOver()
    {
        grid->setFooterRowCount(1);
        grid->column(2).Footers[0].kind = YkGridFooter::Sum;
        grid->column(3).Footers[0].kind = YkGridFooter::Count;
        int looked = 0;
        // Called when a footer asks whether a row counts, so the number of calls measures how
        // often the rows are read. Returning true leaves every row in the totals.
        grid->CountsRow = [&looked](int) {
            ++looked;
            return true;
        };
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const int widthBefore = grid->columnWidthPx(2);
        // Showing the form has already made the footers read the rows, so the count starts again
        // here and covers the fill alone.
        looked = 0;
        const int lines = 300;
        for (int i = 0; i < lines; ++i) {
            const int row = q->AppendRow();
            q->SetValue(row, QStringLiteral("CODE"), QStringLiteral("N%1").arg(i));
            q->SetValue(row, QStringLiteral("AMT"), 33333333.33);
            q->SetValue(row, QStringLiteral("QTY"), 7);
        }
        // No event has been processed since the fill began, so zero shows that the reading waits
        // for the event loop and is not done inside SetValue. With a reading per value, 300 lines
        // of three values would read the growing set of rows about 900 times.
        QCOMPARE(looked, 0);
        QApplication::processEvents();
        // the fill's rows read once for the fitting, once more at most for the footer's paint
        QVERIFY2(looked <= 2 * (lines + 3), qPrintable(QString::number(looked)));
        QCOMPARE(grid->footerText(0, 3), QString::number(lines + 3));
        QCOMPARE(grid->footerText(0, 2), QStringLiteral("10000000018.75"));
        QVERIFY(grid->columnWidthPx(2) > widthBefore);
        QVERIFY(grid->columnWidthPx(2) > grid->fontMetrics().horizontalAdvance(grid->footerText(0, 2)));
    }

    // Follows the marks through four clicks. A first click on CODE marks it Down, which sorts
    // ascending, and a second marks it Up, which sorts descending. A click with Ctrl adds QTY to
    // the order, and a plain click on AMT drops both and starts afresh.
    void titleClicksMarkAndOrder()
    {
        grid->setSortMarking(true, true);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QSignalSpy marked(grid, &YkGrid::sortMarkingChanged);
        // Marking a title does not itself sort; the grid announces the change and the listener
        // sorts. With the grid as the context object, the connection ends when the grid is
        // deleted.
        connect(grid, &YkGrid::sortMarkingChanged, grid, [this] { ApplyGridSort(grid); });

        clickTitle(0);
        QCOMPARE(grid->column(0).Marker, SortMarker::Down);
        QCOMPARE(q->SQL.last(), QStringLiteral(" ORDER BY CODE"));
        clickTitle(0);
        QCOMPARE(grid->column(0).Marker, SortMarker::Up);
        QCOMPARE(codes(), (QStringList{"C", "B", "A"}));

        // Columns are ordered by the sequence they were marked in, and CODE keeps its descending
        // mark, which gives CODE Desc,QTY. The first line of the statement must come through
        // unchanged.
        clickTitle(3, Qt::ControlModifier);
        QCOMPARE(grid->sortMarkedColumns(), (QList<int>{0, 3}));
        QCOMPARE(q->SQL.last(), QStringLiteral(" ORDER BY CODE Desc,QTY"));
        QCOMPARE(q->SQL.first(), QStringLiteral("select CODE, NAME, AMT, QTY, FLAG, CERT, NOTE, DAY8 from t_lines"));

        // Ascending amounts are 2.25, 7.00 and 10.50, hence B, C, A. The four clicks so far must
        // have sent four signals, one each.
        clickTitle(2);
        QCOMPARE(grid->sortMarkedColumns(), QList<int>{2});
        QCOMPARE(codes(), (QStringList{"B", "C", "A"}));
        QCOMPARE(marked.count(), 4);

        // With no marks left the last line is emptied, not removed, so the statement keeps its two
        // lines and the next sort still has a line of its own to replace.
        grid->clearSortMarks();
        ApplyGridSort(grid);
        QCOMPARE(q->SQL.last(), QString());
        QCOMPARE(q->RecordCount(), 3);
    }

    // The first shown columns stay where they are while the grid scrolls sideways;
    // down the rows, and for clicks and selection, they go with the grid.
    void frozenColumnsStayInPlace_data()
    {
        QTest::addColumn<int>("frozen");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << 0 << -1 << QList<int>{};
        QTest::newRow("two") << 2 << -1 << QList<int>{0, 1};
        QTest::newRow("two shown, past a hidden one") << 2 << 1 << QList<int>{0, 2};
    }
    // The frozen columns are drawn by a second table view, the child named FrozenColumns, laid
    // over the left of the grid. The test checks that it shows exactly the expected columns,
    // matches the grid in widths, header height and vertical position, and passes its clicks on to
    // the grid.
    void frozenColumnsStayInPlace()
    {
        QFETCH(int, frozen);
        QFETCH(int, hidden);
        QFETCH(QList<int>, expected);
        // Sixty more rows in a grid of 360 by 240 give both scroll bars a range; without one the
        // scrolling checks below would have nothing to move.
        for (int i = 0; i < 60; ++i)
            q->AppendRow();
        grid->resize(360, 240);
        grid->setFooterRowCount(1);
        if (hidden >= 0)
            grid->setColumnVisible(hidden, false);
        SetGridFrozenCols(grid, frozen);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(GridFrozenColumns(grid), expected);
        auto *part = grid->findChild<QTableView *>(QStringLiteral("FrozenColumns"));
        if (expected.isEmpty()) {
            // With nothing frozen, the child view may be absent or merely hidden; either satisfies
            // the test.
            QVERIFY(!part || !part->isVisible());
            return;
        }
        QVERIFY(part && part->isVisible());
        QList<int> shown;
        int width = 0;
        // Columns keep the same numbers in both views and the frozen view hides those it does not
        // show. The widths of the others add up to the width the view must have, with no gap or
        // overhang.
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (part->isColumnHidden(c))
                continue;
            shown << c;
            QCOMPARE(part->columnWidth(c), grid->columnWidth(c));
            width += grid->columnWidth(c);
        }
        QCOMPARE(shown, expected);
        QCOMPARE(part->width(), width);
        QCOMPARE(part->horizontalHeader()->height(), grid->horizontalHeader()->height());

        // sideways: the grid scrolls, the frozen part stays at the left
        QScrollBar *across = grid->horizontalScrollBar();
        QVERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        QCoreApplication::processEvents();
        // The view's position is measured in the grid and its first cell in its own viewport. Both
        // are checked, because the view could stay in place while its contents scrolled.
        QCOMPARE(part->geometry().left(), grid->viewport()->geometry().left());
        QCOMPARE(part->visualRect(part->model()->index(0, expected.first())).left(), 0);
        // a scrolling column chosen again comes out from under the frozen ones
        const int next = grid->visibleColumns().at(expected.size());
        grid->setSelectedIndex(next);
        QCOMPARE(grid->columnViewportPosition(next), width);

        // down: the same rows side by side
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(part->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
        const int row = q->RecordCount() - 1;
        QCOMPARE(part->visualRect(part->model()->index(row, expected.first())).top(),
                 grid->visualRect(grid->model()->index(row, next)).top());

        // a click on a frozen cell moves the grid's current row
        grid->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const QRect cell = part->visualRect(part->model()->index(2, expected.first()));
        QTest::mouseClick(part->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(q->RecNo(), 2);
    }

    // A grid without a dataset has no statement to sort. ApplyGridSort reports that by throwing
    // std::bad_cast, so callers must not expect it to return quietly.
    void sortingNeedsAQuery()
    {
        YkGrid bare;
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, ApplyGridSort(&bare));
    }

    // Reads one cell for each way of turning a stored value into what is shown: 10.5 by the
    // column's format as 10.50, the code 1 by the pick list as 无, a null as empty text, and Y or N
    // as a checked or unchecked box.
    void cellTexts()
    {
        QAbstractItemModel *m = grid->model();
        QCOMPARE(grid->cellText(0, 2), QStringLiteral("10.50"));
        QCOMPARE(grid->cellText(1, 5), QStringLiteral("无"));
        QCOMPARE(grid->cellText(1, 6), QString());
        QCOMPARE(m->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("阿莫西林"));
        // The alignment role can also carry a vertical flag, so the horizontal part is masked out
        // before comparing.
        QCOMPARE(m->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    }

    // Each row edits line A. A refused input expects the value from init back, 10.5 or 3, together
    // with the message, which names the line counted from 1 and the column by its title with the
    // bar removed: 购进价|金额 becomes 购进价金额.
    void editing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("said"); // what the user is told at once about a refused text
        QTest::newRow("number") << 2 << int(Qt::EditRole) << QVariant("3.5") << true << QVariant(3.5) << "";
        QTest::newRow("not a number") << 2 << int(Qt::EditRole) << QVariant("abc") << false << QVariant(10.5)
                                      << "第1行购进价金额\"abc\"不是有效数字!";
        // Common C and Qt conversions read nan, -inf and 1e3 as numbers, so these rows hold the
        // grid to plain decimal notation. The hexadecimal row further down does the same for whole
        // numbers.
        QTest::newRow("nan") << 2 << int(Qt::EditRole) << QVariant("nan") << false << QVariant(10.5)
                             << "第1行购进价金额\"nan\"不是有效数字!";
        QTest::newRow("infinity") << 2 << int(Qt::EditRole) << QVariant("-inf") << false << QVariant(10.5)
                                  << "第1行购进价金额\"-inf\"不是有效数字!";
        QTest::newRow("exponent") << 2 << int(Qt::EditRole) << QVariant("1e3") << false << QVariant(10.5)
                                  << "第1行购进价金额\"1e3\"不是有效数字!";
        QTest::newRow("whole number") << 3 << int(Qt::EditRole) << QVariant(" 12 ") << true << QVariant(12) << "";
        QTest::newRow("fraction in a whole number") << 3 << int(Qt::EditRole) << QVariant("1.5") << false << QVariant(3)
                                                    << "第1行购进价数量\"1.5\"不是有效整数!";
        QTest::newRow("hexadecimal whole number") << 3 << int(Qt::EditRole) << QVariant("0x10") << false << QVariant(3)
                                                  << "第1行购进价数量\"0x10\"不是有效整数!";
        QTest::newRow("pick list stores the code")
            << 5 << int(Qt::EditRole) << QVariant("无") << true << QVariant("1") << "";
        QTest::newRow("check box cleared")
            << 4 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked)) << true << QVariant("N") << "";
        QTest::newRow("mask literals dropped")
            << 7 << int(Qt::EditRole) << QVariant("2025.12.31") << true << QVariant("20251231") << "";
        // Only the mask's own dots are left when the user empties such a cell. That has to be
        // stored as null and not as a text of two dots.
        QTest::newRow("empty mask stores nothing")
            << 7 << int(Qt::EditRole) << QVariant("..") << true << QVariant() << "";
    }
    // Goes through the model's setData, the same door an editor or a check box uses, but without
    // opening an editor.
    void editing()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, input);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        QFETCH(QString, said);
        QCOMPARE(grid->model()->setData(grid->model()->index(0, column), input, role), accepted);
        const QVariant v = q->Value(0, grid->column(column).FieldName);
        // Nullness is compared before the text, because a null and an empty string both turn into
        // the same empty text and would pass for each other.
        QCOMPARE(v.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(v.toString().trimmed(), stored.toString());
        // A refused input must leave the row Unchanged. A row marked Modified would count as
        // edited although its value is the old one.
        QCOMPARE(q->State(0), accepted ? YkQuery::Modified : YkQuery::Unchanged);
        QCOMPARE(prompter->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        if (!said.isEmpty())
            QCOMPARE(prompter->records.first().icon, 1);
    }

    // A refused text stays in its cell for the user to put right; Enter does not move on.
    void refusedTextKeepsTheCell()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        bool enterSeen = false;
        // Notes whether the screen's key handler saw Enter. It must not while the text is refused,
        // since a screen may use that key to move on to the next cell.
        grid->OnKeyDown = [&](QKeyEvent *e) {
            enterSeen = enterSeen || e->key() == Qt::Key_Return;
            return false;
        };
        grid->setFocus();
        grid->setSelectedIndex(2);
        grid->edit(grid->currentIndex());
        auto *edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("12abc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("第1行购进价金额\"12abc\"不是有效数字!")});
        QVERIFY(!enterSeen);
        // Compares pointers, so it shows that the very same editor is still open and not that it
        // was closed and opened again.
        QCOMPARE(grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit")), edit);
        QCOMPARE(edit->text(), QStringLiteral("12abc"));
        QCOMPARE(q->Value(0, QStringLiteral("AMT")).toDouble(), 10.5);
        // The user's correction: the same Enter now posts 12 and reaches the screen's handler as
        // well.
        edit->setText(QStringLiteral("12"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(enterSeen);
        QCOMPARE(q->Value(0, QStringLiteral("AMT")).toDouble(), 12.0);
    }

    // An amount shows its two decimals in any grid; a quantity keeps its own digits.
    void moneyShowsItsFixedDecimals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("quantityText");
        QTest::newRow("half") << "1207.5"
                              << "4.167"
                              << "1207.50"
                              << "4.167";
        QTest::newRow("whole") << "7"
                               << "100"
                               << "7.00"
                               << "100";
        QTest::newRow("negative half") << "-0.5"
                                       << "-2.5"
                                       << "-0.50"
                                       << "-2.5";
        QTest::newRow("rounded by the column") << "0.125"
                                               << "0.0005"
                                               << "0.13"
                                               << "0.001";
    }
    // Reads the text from a query of its own with no grid and no DisplayFormat, so the two
    // decimals come from the query itself and not from a column's setting.
    void moneyShowsItsFixedDecimals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, quantity);
        db->admin(QStringLiteral("ALTER TABLE t_lines ADD COLUMN sl numeric(14,3)"));
        // The casts are there because the values are bound as text and the columns are numeric.
        db->admin(QStringLiteral("UPDATE t_lines SET amt=?::numeric, sl=?::numeric WHERE code='B'"),
                  {amount, quantity});
        YkQuery lines;
        lines.SQL = {QStringLiteral("select AMT, SL from t_lines where code='B'")};
        lines.Open();
        QTEST(lines.DisplayText(0, lines.FieldIndex(QStringLiteral("AMT"))), "amountText");
        QTEST(lines.DisplayText(0, lines.FieldIndex(QStringLiteral("SL"))), "quantityText");
    }

    // Columns grow to show their titles and texts whole, and never shrink below the width given them.
    void columnsFitTheirTitlesAndTexts()
    {
        const int note = 6;
        const QString longNote = QStringLiteral("2027.07.31 到期，批号 B2501");
        // The remark has 22 characters and the column was made for 20, so without widening it the
        // update would fail.
        db->admin(QStringLiteral("ALTER TABLE t_lines ALTER note TYPE varchar(60)"));
        db->admin(QStringLiteral("UPDATE t_lines SET note=? WHERE code='A'"), {longNote});
        q->Open();
        const QFontMetrics cells(grid->font());
        // The 6 pixels are room beside the text that a cell needs before it shows whole. The font
        // is the grid's own, so the check does not depend on the machine's fonts.
        QVERIFY2(grid->columnWidth(note) >= cells.horizontalAdvance(longNote) + 6,
                 qPrintable(QString::number(grid->columnWidth(note))));
        QCOMPARE(grid->columnWidthPx(note), grid->columnWidth(note));
        // A value typed later widens its column too.
        const QString longer = longNote + QStringLiteral("，外包装完整无破损");
        q->SetValue(1, QStringLiteral("NOTE"), longer);
        QVERIFY(grid->columnWidth(note) >= cells.horizontalAdvance(longer) + 6);
        // A title wider than its cells.
        const QString title = QStringLiteral("进口药品注册证号");
        // The width of 20 is far less than the eight characters of the title need, so the title
        // alone has to widen this column; its cells hold a single Y or N.
        const int flag = grid->addColumn(QStringLiteral("FLAG"), title, 20);
        QVERIFY(grid->columnWidth(flag) >= grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 4);
        // The name column was given more than its names need and keeps it.
        QCOMPARE(grid->columnWidth(1), 120);
    }

    // A held grid fits its columns once, when the last hold ends, to the rows it then shows:
    // a text typed into a row that is read again meanwhile is never measured.
    void heldFittingFitsTheRowsShownWhenReleased()
    {
        const int note = 6;
        const QFontMetrics cells(grid->font());
        const QString typed = QStringLiteral("输入后又被重新读出的一段很长很长很长的备注文字");
        const QString stored = QStringLiteral("2027.07.31 到期，批号 B2501");
        db->admin(QStringLiteral("ALTER TABLE t_lines ALTER note TYPE varchar(60)"));
        db->admin(QStringLiteral("UPDATE t_lines SET note=? WHERE code='A'"), {stored});
        const int before = grid->columnWidth(note);
        // Checks the starting point: if the column were already wide enough for the stored remark,
        // the checks after the release would prove nothing.
        QVERIFY(before < cells.horizontalAdvance(stored) + 6);
        {
            const GridFitHold outer(grid);
            {
                const GridFitHold inner(grid);
                q->SetValue(0, QStringLiteral("NOTE"), typed);
                // Another change made to the grid under both holds. The end of the inner one just
                // after it must not fit the columns, as the outer one still stands.
                grid->setReadOnly(true);
            }
            q->Open();
            QCOMPARE(grid->columnWidth(note), before);
        }
        QVERIFY(grid->columnWidth(note) >= cells.horizontalAdvance(stored) + 6);
        // The upper bound shows that the typed text was not measured. It works because that text
        // is wider than the stored remark, so fitting it would have gone past this limit.
        QVERIFY(grid->columnWidth(note) < cells.horizontalAdvance(typed) + 6);
        // Unheld, the grid fits as each change comes.
        q->SetValue(0, QStringLiteral("NOTE"), typed);
        QVERIFY(grid->columnWidth(note) >= cells.horizontalAdvance(typed) + 6);
    }

    // One value written into several rows at once changes each of them as SetValue does and
    // tells the dataset's listeners of each, while the grid sees one change of the rows.
    void valueWrittenIntoSeveralRows()
    {
        const int note = q->FieldIndex(QStringLiteral("NOTE"));
        const QString longer = QStringLiteral("2027.07.31 到期，外包装完整无破损");
        QSignalSpy rowsChanged(grid->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy fieldsChanged(q, &YkQuery::fieldChanged);
        q->SetValues({0, 2}, note, longer);
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(fieldsChanged.count(), 2);
        // The second signal's first argument is its row, so listeners are told of the rows in the
        // order given, 0 and then 2.
        QCOMPARE(fieldsChanged.at(1).at(0).toInt(), 2);
        QCOMPARE(q->Value(0, note).toString(), longer);
        QCOMPARE(q->Value(1, note).toString(), QString());
        QCOMPARE(q->Value(2, note).toString(), longer);
        QCOMPARE(q->State(0), YkQuery::Modified);
        QCOMPARE(q->State(1), YkQuery::Unchanged);
        QCOMPARE(q->State(2), YkQuery::Modified);
        QVERIFY(grid->columnWidth(6) >= QFontMetrics(grid->font()).horizontalAdvance(longer) + 6);
    }

    // Texts whose whole width can differ from the sum of their characters' widths: kerned pairs
    // move together, an accent given as a separate mark sits on the letter before it, and a
    // character beyond the basic plane takes two QChars.
    void columnsFitTextsOfEveryScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits and a point") << QStringLiteral("1234567.891");
        QTest::newRow("Chinese and Latin") << QStringLiteral("阿莫西林胶囊 0.25g*24粒");
        QTest::newRow("pairs a font kerns") << QStringLiteral("AVAWAYTo LT VA");
        QTest::newRow("combining accents") << QStringLiteral("Cafe\u0301 de\u0301ja\u0300 vu");
        QTest::newRow("beyond the basic plane") << QStringLiteral("𠀀𠀁 药品 😀");
    }

    // Whatever its script, a cell's text fits in its column: the grid's measure of it never
    // comes out narrower than the text drawn.
    void columnsFitTextsOfEveryScript()
    {
        QFETCH(QString, text);
        const int note = 6;
        db->admin(QStringLiteral("ALTER TABLE t_lines ALTER note TYPE varchar(60)"));
        db->admin(QStringLiteral("UPDATE t_lines SET note=? WHERE code='A'"), {text});
        q->Open();
        const QFontMetrics cells(grid->font());
        QVERIFY2(
            grid->columnWidth(note) >= cells.horizontalAdvance(text) + 6,
            qPrintable(QStringLiteral("%1 < %2").arg(grid->columnWidth(note)).arg(cells.horizontalAdvance(text) + 6)));
    }

    // Follows an edit from the keys to the dataset, first in a masked cell and then in a pick
    // list. The dataset must hold the new value when the screen's own Enter handler runs, since
    // such a handler may calculate from it.
    void typingIntoCells()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QString seenByEnterHandler;
        grid->OnKeyDown = [&](QKeyEvent *e) {
            if (e->key() == Qt::Key_Return)
                seenByEnterHandler = q->Value(0, QStringLiteral("DAY8")).toString();
            return false;
        };
        grid->setFocus();
        grid->setSelectedIndex(7);
        grid->edit(grid->currentIndex());
        auto *edit = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("2024.01.05"));
        edit->clear();
        // Only digits are typed; the mask puts in the dots, so the editor shows 2026.11.30 while
        // 20261130 is stored.
        QTest::keyClicks(edit, QStringLiteral("20261130"));
        QCOMPARE(edit->text(), QStringLiteral("2026.11.30"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(q->Value(0, QStringLiteral("DAY8")).toString(), QStringLiteral("20261130"));
        // The line's value is posted before the screen's Enter handler runs.
        QCOMPARE(seenByEnterHandler, QStringLiteral("20261130"));
        // Qt disposes of a closed editor with deleteLater, which waits for an event loop that this
        // test does not return to. Sending those deletions now clears the first editor away before
        // the next cell is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        grid->setSelectedIndex(5);
        grid->edit(grid->currentIndex());
        auto *pick = grid->findChild<QComboBox *>(QStringLiteral("PickList"));
        QVERIFY(pick);
        QCOMPARE(pick->currentText(), QStringLiteral("有"));
        pick->setCurrentIndex(1);
        QTest::keyClick(pick, Qt::Key_Return);
        QCOMPARE(q->Value(0, QStringLiteral("CERT")).toString(), QStringLiteral("1"));
    }

    // Typing into a cell that holds a value replaces it, as in every grid: the editor opens
    // with its text selected, Backspace clears it, and a screen key handler that repaints
    // the grid on every key (as the plan screens do) changes nothing of what is typed.
    void typingReplacesTheValue_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys"); // "\b" stands for Backspace
        QTest::addColumn<bool>("repaintingHandler");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << 2 << "300" << false << "300";
        QTest::newRow("number, screen repaints") << 2 << "300" << true << "300";
        QTest::newRow("number, Backspace first") << 2 << "\b-0.5" << true << "-0.5";
        QTest::newRow("number, typo mended") << 2 << "37\b4.25" << true << "34.25";
        QTest::newRow("whole number, screen repaints") << 3 << "24" << true << "24";
        QTest::newRow("text, screen repaints") << 6 << "ab" << true << "ab";
        QTest::newRow("date in its mask, screen repaints") << 7 << "20261130" << true << "20261130";
    }
    void typingReplacesTheValue()
    {
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(bool, repaintingHandler);
        QFETCH(QString, stored);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Imitates a screen that resets the grid on each key. If the grid answered by reloading
        // its open editor from the dataset, what had been typed so far would be lost.
        if (repaintingHandler)
            grid->OnKeyDown = [this](QKeyEvent *) {
                grid->setReadOnly(false);
                grid->columnsChanged();
                return false;
            };
        grid->setFocus();
        grid->setSelectedIndex(column);
        for (const QChar ch : keys) {
            // The editor is looked up again for every key. The first key finds none and goes to
            // the grid, which opens one; the later keys must go into that editor, as a user's
            // would.
            QWidget *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
            QWidget *target = editor && editor->isVisible() ? editor : static_cast<QWidget *>(grid);
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClicks(target, QString(ch));
        }
        auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // No message may appear on the way: a half-typed number such as a lone minus sign must not
        // be judged before Enter posts the whole text.
        QCOMPARE(prompter->texts(), QStringList{});
        QCOMPARE(q->Value(0, grid->column(column).FieldName).toString().trimmed(), stored);
    }

    // A pick-list cell chosen by its first letter keeps the choice while the screen repaints.
    void pickListChoiceSurvivesARepaint()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        grid->setFocus();
        grid->setSelectedIndex(5);
        grid->edit(grid->currentIndex());
        auto *pick = grid->findChild<QComboBox *>(QStringLiteral("PickList"));
        QVERIFY(pick);
        pick->setCurrentIndex(1);
        grid->columnsChanged();
        QCOMPARE(pick->currentText(), QStringLiteral("无"));
        QTest::keyClick(pick, Qt::Key_Return);
        QCOMPARE(q->Value(0, QStringLiteral("CERT")).toString(), QStringLiteral("1"));
    }

    // The value still in a cell editor is posted by CommitCellEditors (what saves call first);
    // a refused text is said and stops the caller.
    void openEditorsAreCommittedBeforeASave_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("price") << 2 << "-12.345" << true << "-12.345";
        QTest::newRow("expiry in its mask") << 7 << "20270229" << true << "20270229";
        QTest::newRow("refused number") << 3 << "2.5" << false << "3";
    }
    void openEditorsAreCommittedBeforeASave()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, posted);
        QFETCH(QString, stored);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // With no editor open there is nothing to post and the answer is true, so a save can call
        // this without asking first whether a cell is being edited.
        QVERIFY(CommitCellEditors(form)); // nothing open
        grid->setSelectedIndex(column);
        grid->edit(grid->currentIndex());
        auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        // setText puts the text in without key events and leaves the editor open, so posting it is
        // left to CommitCellEditors.
        editor->setText(typed);
        QCOMPARE(CommitCellEditors(form), posted);
        QCOMPARE(q->Value(0, grid->column(column).FieldName).toString().trimmed(), stored);
        QCOMPARE(prompter->texts().size(), posted ? 0 : 1);
    }

    // A cell takes no more than its column holds: a text no more characters, a number no
    // more digits each side of the point (NUMERIC(14,3) eleven and three). A field the
    // statement computes has no column and no limit; what is no number at all is still
    // named by the parser when it is posted.
    void cellsTakeWhatTheirColumnsHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("code of six") << "CODE"
                                     << "ZY00012"
                                     << "ZY0001"
                                     << "";
        QTest::newRow("Chinese name of eight") << "NAME"
                                               << "复方丹参滴丸薄膜衣片"
                                               << "复方丹参滴丸薄膜"
                                               << "";
        QTest::newRow("quantity, three decimals") << "QTY"
                                                  << "100.2504"
                                                  << "100.25"
                                                  << "";
        QTest::newRow("quantity, eleven whole digits") << "QTY"
                                                       << "123456789012"
                                                       << "12345678901"
                                                       << "";
        QTest::newRow("negative half a quantity") << "QTY"
                                                  << "-0.5"
                                                  << "-0.5"
                                                  << "";
        QTest::newRow("price, four decimals") << "PRICE"
                                              << "0.416666"
                                              << "0.4166"
                                              << "";
        QTest::newRow("amount, two decimals") << "AMT"
                                              << "-1207.505"
                                              << "-1207.5"
                                              << "";
        QTest::newRow("amount, twelve whole digits") << "AMT"
                                                     << "9999999999999.99"
                                                     << "999999999999.99"
                                                     << "";
        QTest::newRow("a computed field") << "TWICE"
                                          << "1.23456"
                                          << "1.23456"
                                          << "";
        QTest::newRow("letters left to the parser") << "AMT"
                                                    << "12abc"
                                                    << ""
                                                    << "第1行AMT\"12abc\"不是有效数字!";
    }
    // Builds a table, query and grid of its own, because the columns in t_lines have other types
    // and sizes. The second query and grid are children of the form as well, so cleanup deletes
    // them.
    void cellsTakeWhatTheirColumnsHold()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        db->admin(QStringLiteral("CREATE TABLE t_limits (code varchar(6), name varchar(8), qty numeric(14,3),"
                                 " price numeric(14,4), amt numeric(14,2))"));
        db->admin(QStringLiteral("GRANT ALL ON t_limits TO ") + TestDb::mainRole());
        // A single row of nulls lets each editor open empty, so what is stored comes from the
        // typed keys alone.
        db->admin(QStringLiteral("INSERT INTO t_limits VALUES (NULL, NULL, NULL, NULL, NULL)"));
        auto *lines = new YkQuery(form);
        lines->SQL = {QStringLiteral("select CODE, NAME, QTY, PRICE, AMT, QTY * 2 AS TWICE from t_limits")};
        lines->Open();
        auto *g = new YkGrid(form);
        g->setObjectName(QStringLiteral("DBGridEh2"));
        g->setGeometry(0, 0, 880, 200);
        g->setDataSet(lines);
        // The titles are the bare field names, which is why the refusal expected for AMT names the
        // column as AMT.
        for (const char *f : {"CODE", "NAME", "QTY", "PRICE", "AMT", "TWICE"})
            g->addColumn(QLatin1String(f), QLatin1String(f));
        g->columnsChanged();
        form->show();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        g->setFocus();
        g->setSelectedIndex(FindColumnIndex(g, field));
        g->edit(g->currentIndex());
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        typeInto(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(prompter->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        // After a refusal the editor still holds the text and nothing was posted, so there is a
        // stored value to compare only where nothing was said.
        if (said.isEmpty())
            QCOMPARE(lines->Value(0, field).toString(), stored);
    }

    // A plain edit bound to a column by its table and name takes the same limits; a
    // column of no limited type, or none at all, leaves the edit as it was.
    void plainEditsTakeTheirColumnsLimits_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a note's remark") << "YK_YPRKD0"
                                         << "BZ0000" << QString(210, QLatin1Char('x'))
                                         << QString(200, QLatin1Char('x'));
        QTest::newRow("a date of eight") << "YK_YPRKD0"
                                         << "JHRQ00"
                                         << "2026121412"
                                         << "20261214";
        QTest::newRow("a discount amount") << "YK_YPRKD0"
                                           << "ZKJE00"
                                           << "-1207.505"
                                           << "-1207.50";
        QTest::newRow("a quantity") << "YK_YPRKMX"
                                    << "RKSL00"
                                    << "100.25049"
                                    << "100.250";
        // The view's column takes four decimals, so the limit is found through a view and not just
        // through a table.
        QTest::newRow("a column through a view, upper case") << "VW_YK_YPSRTS"
                                                             << "GJJ000"
                                                             << "8.123456"
                                                             << "8.1234";
        QTest::newRow("an integer column") << "YK_YPRKD0"
                                           << "GHDWNM"
                                           << "12345678901234"
                                           << "12345678901234";
        QTest::newRow("no such column") << "YK_YPRKD0"
                                        << "NOSUCH"
                                        << "123.456789"
                                        << "123.456789";
    }
    // The limit has to be set before typing, since it works by refusing keys as they come. The
    // edit has no parent and is never shown; the events are sent to it directly.
    void plainEditsTakeTheirColumnsLimits()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QLineEdit edit;
        LimitEditToColumn(&edit, table, column);
        typeInto(&edit, keys);
        QCOMPARE(edit.text(), shown);
    }

    void footerSitsUnderTheRows()
    {
        grid->setFooterRowCount(2);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *footer = grid->findChild<QWidget *>(QStringLiteral("Footer"));
        QVERIFY(footer && footer->isVisible());
        // QRect::bottom() is the last pixel row inside the rectangle, so one more is the first row
        // below the viewport: the footer touches the rows without covering any.
        QCOMPARE(footer->geometry().top(), grid->viewport()->geometry().bottom() + 1);
        QCOMPARE(footer->width(), grid->viewport()->width());
        QVERIFY(footer->geometry().bottom() < grid->height());
        // The last of many rows can be scrolled into view above the footer.
        for (int i = 0; i < 60; ++i)
            q->AppendRow();
        // The view brings its layout and scroll range up to date through posted events. Without
        // this, maximum() could still be the range from before the sixty rows were added.
        QCoreApplication::processEvents();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        const QRect last = grid->visualRect(grid->model()->index(q->RecordCount() - 1, 0));
        QVERIFY(last.bottom() <= grid->viewport()->height());
        QVERIFY(last.top() >= 0);
    }

    // Rows that fit the grid only without the footer's band: the grid settles with its
    // scroll bar shown, instead of showing and hiding it in turn for ever (which kept a
    // message box over the screen from ever being painted).
    void theGridSettlesAtEveryHeight_data()
    {
        QTest::addColumn<int>("footerRows");
        QTest::addColumn<int>("width");
        QTest::newRow("one footer row") << 1 << 880;
        QTest::newRow("two footer rows") << 2 << 880;
        QTest::newRow("a horizontal scroll bar too") << 1 << 300;
    }
    // Steps the grid pixel by pixel through the heights where a vertical scroll bar could come and
    // go. At each one it lets the layout settle and then requires a further pass of the event loop
    // to bring the grid no more layout work.
    void theGridSettlesAtEveryHeight()
    {
        QFETCH(int, footerRows);
        QFETCH(int, width);
        // Counts the events by which a grid that keeps changing its layout would give itself away:
        // layout requests and queued calls. It returns false, so the grid still receives them and
        // behaves as usual.
        struct Counter : QObject {
            int events = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::MetaCall)
                    ++events;
                return false;
            }
        } counter;
        grid->setFooterRowCount(footerRows);
        for (int i = 0; i < 20; ++i)
            q->AppendRow();
        form->resize(width + 20, 1000);
        grid->resize(width, 300);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        grid->installEventFilter(&counter);
        // The height that just holds the title, the rows and the frame with no footer. The trouble
        // zone starts here and ends one footer higher, so the loop begins 10 pixels below and
        // allows 40 for each footer row plus 40 more.
        const int rows = grid->verticalHeader()->length() + grid->horizontalHeader()->height() + 2 * grid->frameWidth();
        for (int height = rows - 10; height <= rows + footerRows * 40 + 40; ++height) {
            grid->resize(width, height);
            // The first pass takes up the resize and is not counted; the second must find nothing
            // to do. The limit of 50 milliseconds keeps a grid that never settles from hanging the
            // test, so it fails with its height named instead.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            counter.events = 0;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QVERIFY2(counter.events == 0, qPrintable(QStringLiteral("still busy at height %1").arg(height)));
            // every row can still be brought into view above the footer
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            const QRect last = grid->visualRect(grid->model()->index(q->RecordCount() - 1, 0));
            QVERIFY2(last.bottom() <= grid->viewport()->height(), qPrintable(QString::number(height)));
        }
    }

    // A read-only column refuses its own cells, and a read-only grid refuses the others too, the
    // check boxes included. The Insert key must not add a row either, so the count stays at 3.
    void readOnlyRefusesEdits()
    {
        grid->column(1).ReadOnly = true;
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("x"), Qt::EditRole));
        grid->setReadOnly(true);
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("1"), Qt::EditRole));
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 4)) & Qt::ItemIsUserCheckable));
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(q->RecordCount(), 3);
    }

    // Insert puts the new row at the current place, so it becomes row 1 and B moves down to 2.
    // Down on the last row appends one, which takes the current row from 2 to 3.
    void gridKeysInsertDeleteAppend()
    {
        grid->setFocus();
        q->SetRecNo(1);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(q->RecordCount(), 4);
        QCOMPARE(q->RecNo(), 1);
        QCOMPARE(q->State(1), YkQuery::Inserted);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(codes(), (QStringList{"A", "B", "C"}));
        // A row inserted and deleted again was never in the database, so it leaves no trace among
        // the deleted rows.
        QVERIFY(q->DeletedRows().isEmpty());
        q->SetRecNo(2);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(q->RecordCount(), 4);
        QCOMPARE(q->RecNo(), 3);
        q->SetRecNo(0);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // Line A came from the database, so its values are kept for a later delete there. Its
        // first value is CODE, the first field of the statement.
        QCOMPARE(q->DeletedRows().size(), 1);
        QCOMPARE(q->DeletedRows().first().first().toString(), QStringLiteral("A"));
    }

    // The lists come in row order and not in the order of the clicks: row 2 is clicked before row
    // 0, yet A comes before C. The separator follows the last value as well, so a caller that puts
    // the list into a statement has to allow for the trailing comma.
    void selectedRowsForSql()
    {
        grid->setMultiSelect(true);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Starts from a leftover text to show that the routine replaces it even when no row is
        // selected, and does not append to it.
        QString text = QStringLiteral("stale");
        GridSelectedQuoted(grid, QStringLiteral("CODE"), QStringLiteral(","), text);
        QCOMPARE(text, QString());
        clickRow(2, Qt::ControlModifier);
        clickRow(0, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowNumbers(), (QList<int>{0, 2}));
        GridSelectedQuoted(grid, QStringLiteral("CODE"), QStringLiteral(","), text);
        QCOMPARE(text, QStringLiteral("'A','C',"));
        GridSelectedValues(grid, QStringLiteral("QTY"), QStringLiteral(";"), text);
        QCOMPARE(text, QStringLiteral("3;5;"));
        // A quote inside a value is doubled, O'K becoming 'O''K', so that it does not end the SQL
        // literal early.
        q->SetValue(0, QStringLiteral("CODE"), QStringLiteral("O'K"));
        GridSelectedQuoted(grid, QStringLiteral("CODE"), QStringLiteral(","), text);
        QCOMPARE(text, QStringLiteral("'O''K','C',"));
        // A plain click chooses the row it highlights, and only that row.
        clickRow(1);
        QCOMPARE(grid->selectedRowNumbers(), QList<int>{1});
        QCOMPARE(q->RecNo(), 1);
    }

    // The visible columns are 0, 1, 2, 3, 5 and 6. Movement wraps from the last to the first and
    // back, changing the row with it, but the row stops at the ends: Tab in the last cell of row 2
    // goes to column 0 of the same row.
    void tabMovesThroughVisibleCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        // Column 7 is hidden below: column 6 is the last visible one.
        QTest::newRow("next column") << 0 << 0 << false << 0 << 1;
        QTest::newRow("over a hidden column") << 0 << 3 << false << 0 << 5;
        QTest::newRow("last column wraps to next row") << 0 << 6 << false << 1 << 0;
        QTest::newRow("last row stays") << 2 << 6 << false << 2 << 0;
        QTest::newRow("previous column") << 1 << 2 << true << 1 << 1;
        QTest::newRow("first column wraps back") << 1 << 0 << true << 0 << 6;
        QTest::newRow("first cell stays on its row") << 0 << 0 << true << 0 << 6;
    }
    void tabMovesThroughVisibleCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, shift);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        grid->setColumnVisible(4, false);
        grid->setColumnVisible(7, false);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        grid->setFocus();
        q->SetRecNo(row);
        grid->setSelectedIndex(column);
        int key = Qt::Key_Tab;
        // The key is passed by reference and comes back as 0, the sign that it has been used up
        // and that the caller should do nothing more with it.
        GridMoveCell(form, grid, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(key, 0);
        QCOMPARE(q->RecNo(), toRow);
        // The grid keeps a selected index of its own beside Qt's current cell. Both are checked,
        // as the next movement or edit would start from the wrong cell if they drifted apart.
        QCOMPARE(grid->SelectedIndex(), toColumn);
        QCOMPARE(grid->currentIndex().column(), toColumn);
    }

    // With the focus in another control the grid's cell stays where it was, yet the key is still
    // set to 0.
    void tabIgnoredWhenGridHasNoFocus()
    {
        auto *other = new QLineEdit(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        other->setFocus();
        int key = Qt::Key_Tab;
        GridMoveCell(form, grid, key, Qt::NoModifier);
        QCOMPARE(key, 0);
        QCOMPARE(grid->SelectedIndex(), 0);
    }

    // Rows are numbered from 0 in the code but named from 1 for the user, so row 0 is the first
    // and takes the odd colour.
    void rowColours_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("expected");
        const QColor unchanged(Qt::white);
        QTest::newRow("first row is odd") << true << false << 0 << GridOddRowColor;
        QTest::newRow("second row is even") << true << false << 1 << GridEvenRowColor;
        QTest::newRow("third row is odd") << true << false << 2 << GridOddRowColor;
        QTest::newRow("option off") << false << false << 0 << unchanged;
        QTest::newRow("empty dataset") << true << true << 0 << unchanged;
    }
    // GridRowColor writes the colour only when it has one to give. White goes in, and white must
    // come out when the option is off or the dataset has no rows.
    void rowColours()
    {
        QFETCH(bool, on);
        QFETCH(bool, empty);
        QFETCH(int, row);
        QFETCH(QColor, expected);
        UserRowColors = on;
        if (empty) {
            // The condition goes on the first line, ahead of the ORDER BY in the second, which
            // keeps the statement valid while it returns no row.
            q->SQL.first() += QStringLiteral(" where 1=0");
            q->Open();
        }
        QColor c(Qt::white);
        GridRowColor(grid, row, c);
        QCOMPARE(c, expected);
        UserRowColors = true;
    }

    // Shows the path a screen uses: its handler sets the background in the cell's parameters, and
    // the model hands that colour to the view through the background role.
    void cellHandlerColoursCells()
    {
        grid->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
        QCOMPARE(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), GridOddRowColor);
        QCOMPARE(grid->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), GridEvenRowColor);
    }

    void sumsAndCounts()
    {
        // The messages of this test arrive at this local prompter, so the checks read p and not
        // the member.
        ScriptedPrompter p;
        QCOMPARE(SumField(q, QStringLiteral("AMT")), 19.75);
        QCOMPARE(SumField(q, QStringLiteral("QTY")), 9.0);
        QVERIFY(p.records.isEmpty());
        // The remarks hold 1.5, nothing and "abc": the walk stops at "abc" with what it has.
        QCOMPARE(SumField(q, QStringLiteral("NOTE")), 1.5);
        QCOMPARE(p.last(), QStringLiteral("计算合计金额时出错!"));
        QCOMPARE(CountRecords(q), qint64(3));
        // Counting a closed query gives 0 together with a message, so the number alone does not
        // tell it from an empty result.
        q->Close();
        QCOMPARE(CountRecords(q), qint64(0));
        QCOMPARE(p.last(), QStringLiteral("计算记录合计数时出错!"));
    }

    // A remark that C would read as a number is no number to a sum.
    void sumsTakePlainNumbersOnly_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("nan") << "nan";
        QTest::newRow("infinity") << "inf";
        QTest::newRow("exponent") << "1e3";
    }
    void sumsTakePlainNumbersOnly()
    {
        QFETCH(QString, note);
        db->admin(QStringLiteral("UPDATE t_lines SET note=? WHERE code='C'"), {note});
        q->Open();
        // The query's own Sum throws and says nothing. SumField turns the same failure into one
        // message and the part summed so far, 1.5, so a caller that must not go on with a partial
        // total needs Sum.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, q->Sum(QStringLiteral("NOTE")));
        QCOMPARE(SumField(q, QStringLiteral("NOTE")), 1.5);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("计算合计金额时出错!")});
    }

    // A calculated field that fails says so once for what the user did, however many rows it fails
    // on; the rows themselves stay.
    void failingCalculationIsReportedOnce()
    {
        int calls = 0;
        q->OnCalcFields = [&calls](YkQuery &, int) {
            ++calls;
            throw std::runtime_error("Floating point division by zero");
        };
        q->AddCalcField(QStringLiteral("C_RATE"), FieldKind::Float);
        // The handler ran for all three rows although the first had already thrown, so one failing
        // row does not keep the others from being calculated.
        QCOMPARE(calls, 3);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Floating point division by zero")});
        QCOMPARE(prompter->records.first().icon, 1);
        prompter->clear();
        q->Open();
        QCOMPARE(q->RecordCount(), 3);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Floating point division by zero")});
        prompter->clear();
        q->SetValue(1, QStringLiteral("AMT"), 4.0);
        // The new amount is kept even though the calculation it set off failed.
        QCOMPARE(q->Value(1, QStringLiteral("AMT")).toDouble(), 4.0);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Floating point division by zero")});
        prompter->clear();
        // Appending a row also calculates, and with a handler that works nothing is said: an
        // earlier failure does not linger.
        q->OnCalcFields = [](YkQuery &qq, int row) { qq.SetCalcValue(row, QStringLiteral("C_RATE"), 1.0); };
        q->AppendRow();
        QVERIFY(prompter->records.isEmpty());
    }

    // The two look-ups differ in two ways. GridColumnIndex minds upper and lower case and answers
    // 0 for a field it does not find, the same as for the first column; FindColumnIndex ignores
    // case and answers -1.
    void columnLookups()
    {
        QCOMPARE(GridColumnIndex(grid, QStringLiteral("AMT")), 2);
        QCOMPARE(GridColumnIndex(grid, QStringLiteral("amt")), 0);
        QCOMPARE(GridColumnIndex(grid, QStringLiteral("NOPE")), 0);
        QCOMPARE(FindColumnIndex(grid, QStringLiteral("amt")), 2);
        QCOMPARE(FindColumnIndex(grid, QStringLiteral("NOPE")), -1);
    }

    // Moving column 1 to place 4 shifts those between down by one: CODE, AMT, QTY, FLAG, NAME.
    // Width and visibility must travel with their columns, so the 150 pixels are now at 4 and the
    // hidden QTY at 2.
    void movedColumnsKeepTheirGeometry()
    {
        grid->setColumnWidthPx(1, 150);
        grid->setColumnVisible(3, false);
        grid->moveColumn(1, 4);
        QCOMPARE(grid->column(4).FieldName, QStringLiteral("NAME"));
        QCOMPARE(grid->columnWidth(4), 150);
        QCOMPARE(grid->column(2).FieldName, QStringLiteral("QTY"));
        QVERIFY(grid->isColumnHidden(2));
        // Reading the query again fits the columns anew, and that must not undo a width or a
        // hiding set earlier.
        q->Open();
        QCOMPARE(grid->columnWidth(4), 150);
        QVERIFY(grid->isColumnHidden(2));
        QCOMPARE(grid->cellText(0, 4), QStringLiteral("阿莫西林"));
    }
};

// Creates a QApplication, without which widgets cannot be made, so this test needs a Qt platform
// plugin to run on.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
