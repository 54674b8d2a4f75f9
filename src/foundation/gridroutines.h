#pragma once
// Routines the screens apply to their grids and the queries behind them:
// selected values for SQL lists, ordering by the sort marks, Tab movement,
// row colours, sums and counts, column look-up, per-user column layouts
// (XT_ZDYLXS) and the copy of a grid's rows into a desktop table.
#include <QColor>
#include <QString>
#include <Qt>

class QWidget;
class YkGrid;
class YkQuery;

// Row colours (blue-ish lavender and a lighter one), used while UserRowColors is on.
inline QColor GridOddRowColor = QColor(0xC4, 0xC4, 0xFF);
inline QColor GridEvenRowColor = QColor(0xDD, 0xDD, 0xFF);

// Colours are stored as the decimal value of a blue-green-red integer; an invalid
// colour (the grid's default) is stored as the value of the matching system colour.
QString ColorToStoredText(const QColor &color, bool title);
QColor StoredTextToColor(const QString &text);

// The field's text of every selected row (row order), each followed by sep, the last one too.
void GridSelectedValues(YkGrid *grid, const QString &fieldName, const QString &sep, QString &text);
// The same, each value between single quotes ('a','b', with sep ","); callers drop the last sep.
void GridSelectedQuoted(YkGrid *grid, const QString &fieldName, const QString &sep, QString &text);

// Rewrites the last line of the grid's query with " ORDER BY …" from the sort marks (an up mark
// orders descending) or with nothing, then reopens the query. Throws std::bad_cast without a query.
void ApplyGridSort(YkGrid *grid);

// Tab (and Shift+Tab) through the visible cells, wrapping to the next (previous) row. key becomes 0.
void GridMoveCell(QWidget *form, YkGrid *grid, int &key, Qt::KeyboardModifiers shift);

// A list whose rows the user picks, several at a time with Ctrl or Shift: whole rows
// selected, no row added or deleted from the grid.
void SetUpPickList(YkGrid *grid, YkQuery *data);

// Alternating row colours for the screens' cell handler; row from 0.
void GridRowColor(const YkGrid *grid, int row, QColor &color);

// Sum of a field over the query's rows; a failure shows "计算合计金额时出错!" and returns the part summed.
double SumField(YkQuery *query, const QString &fieldName);
// Number of rows; a failure shows "计算记录合计数时出错!".
qint64 CountRecords(YkQuery *query);

// First column bound to the field (case-sensitive), 0 when none.
int GridColumnIndex(const YkGrid *grid, const QString &fieldName);
// First column bound to the field ignoring case, -1 when none.
int FindColumnIndex(const YkGrid *grid, const QString &fieldName);

// Stores the grid's columns: for the session's employee and department when mode is "0",
// else as the default layout (employee 0, department 0). Errors pass to the caller.
void SaveGridLayout(YkGrid *grid, const QString &systemName, const QString &formName, const QString &mode);
// Applies the stored layouts (defaults first, then the user's) to the grids of the form.
void LoadGridLayout(const QString &systemName, QWidget *form);
