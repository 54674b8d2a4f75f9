#pragma once
// Enter in the lines grid of a document: the cursor walks the cells of a line that
// are typed in, in the order the screen states, and after the last one goes on to
// the next line (a new one, or the one below). A screen describes its walk once and
// installs it as the grid's key handler; what its own rules add (a site that skips
// a cell, a line limit, the values a new line carries) comes in through the hooks.
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>

class YkGrid;

struct LineWalk {
    // What Enter on the last typed cell of a line does.
    enum class LineEnd {
        NewLine, // the newLine hook, or a line appended at the end and made current
        NextRow, // the line below, none added (on the last line the cursor stays on it)
    };

    // The columns typed in, by field, in Enter order. Empty: every shown column that is
    // not read-only, in grid order, as they are when the key comes.
    QStringList order;
    // Enter in a column outside the order walks on in grid order, through the shown
    // columns that are not read-only (otherwise the elsewhere hook has it).
    bool othersInGridOrder = false;
    // Columns the grid-order walk passes over although they may be typed in.
    QStringList passOver;
    LineEnd lineEnd = LineEnd::NewLine;
    // The cell of the next line the cursor goes to. Empty: the first of the order, or
    // (walking in grid order) the first cell typed in on that line.
    QString lineStart;
    // The keys walk only while a line is current.
    bool needsLine = false;

    // Whether the keys walk now; by default while the grid's lines are open (the entry
    // base adds: while the document is being added or edited).
    std::function<bool()> active;
    // A key the screen takes before the walk; true when it took it.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> before;
    // The cell after this one where the screen's rules decide it; empty for the walk's own.
    std::function<QString(const QString &field)> next;
    // A cell the grid-order walk comes to, before it is asked whether it is typed in
    // (a column that opens when it is reached).
    std::function<void(const QString &field)> reached;
    // The column before which a line ends although more follow; empty: none.
    std::function<QString()> endsBefore;
    // Makes the line the cursor goes on to; false when none was made (the screen has
    // said why and put the cursor where it belongs).
    std::function<bool()> newLine;
    // Enter in a column outside the order; true when taken.
    std::function<bool(const QString &field)> elsewhere;
};

// The walk over one grid. KeyDown is what the grid's key handler calls.
class LineKeyWalk
{
public:
    LineKeyWalk(YkGrid *grid, LineWalk walk);

    // True when the key was taken.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    bool enterInOrder(int position);
    bool walkGridOrder(int from);
    bool goToNextLine();
    bool typedIn(int column) const;
    int columnOf(const QString &field) const;
    QString fieldAt(int column) const;
    void select(const QString &field);

    YkGrid *m_grid;
    LineWalk m_walk;
};

// Makes the walk the grid's key-down handler, inside the error frame; it replaces the
// grid's earlier handler and lives as long as the grid keeps it.
void InstallLineWalk(YkGrid *grid, LineWalk walk);
