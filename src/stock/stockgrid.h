#pragma once
// The read-only list grids of the stock screens, built from a table of columns, and
// the controls the stock query screens build alike.
#include "foundation/gridcolumns.h"

#include <QList>
#include <QMap>
#include <QString>
#include <Qt>
#include <tuple>

class QDateEdit;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QVariant;
class QWidget;
class TDBgridEhAgent;
class TDbGridEhFilter;
class YkGrid;
class YkQuery;

// A column of a stock grid: a row of a constant table (foundation/gridcolumns.h).
using StockColumn = GridColumnDef;

// A grid over the query with the columns, one footer row, sort marks and row colours.
YkGrid *MakeStockGrid(QWidget *form, const QString &name, YkQuery *query, const QList<StockColumn> &columns);
// While the grid has the focus the wheel steps its cursor a row at a time, wherever the
// mouse is, so that what the screen shows below the list follows the row reached.
void WheelStepsRows(YkGrid *grid);
// Shows or hides a column by its field name.
void ShowStockColumn(YkGrid *grid, const QString &field, bool visible);
// The pharmacy stock of a drug in stock units (the stock query and the alert).
void OpenPharmacyStock(YkQuery *query, const QVariant &drug, bool onlyListedPharmacies);
// "YYYYMMDD" shown as a date.
void ShowAsDate(YkQuery *query, const QString &field);

// The tool bar's disabled help button and stretch; the bar goes onto the page.
void FinishStockToolBar(QWidget *form, QHBoxLayout *bar, QVBoxLayout *page);
// The stock lists' tool bar on the page: 查找, 刷新, 选项, 打印, 输出, 退出 in that order.
std::tuple<QToolButton *, QToolButton *, QToolButton *, QToolButton *, QToolButton *, QToolButton *>
AddStockListToolBar(QWidget *form, QVBoxLayout *page);
// The find dialog and the column chooser over the grid.
void AttachGridTools(QWidget *form, YkGrid *grid, TDbGridEhFilter *&filter, TDBgridEhAgent *&agent);
// The row whose field holds the value becomes current (after a refresh keeps the user's place).
void SelectRowWith(YkQuery *query, const QString &field, const QVariant &value);
// A date box with its pop-up calendar, shown as "yyyy-MM-dd".
QDateEdit *NewStockDateEdit(QWidget *form, const char *name);
// Alt with a digit focuses the control the screen gives that key; a key taken is set to 0.
void FocusOnAltKey(int &key, Qt::KeyboardModifiers shift, const QMap<int, QWidget *> &targets);
