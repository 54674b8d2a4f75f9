/*
 * Helpers that screens share for their data grids: collecting selected values, sorting, moving the
 * cell by keyboard, row colours, totals and stored layouts. Most of them work on the query behind
 * the grid, reached through dataSet(). SaveGridLayout and LoadGridLayout are a pair over the table
 * XT_ZDYLXS and use the two colour conversions for its colour columns, so a change to the stored
 * form has to be made on both sides.
 */
#include "foundation/gridroutines.h"
#include "foundation/transaction.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QWidget>
#include <typeinfo>

namespace {

// The system colours (button face, window) that stand for a column without colours of its own.
constexpr qint64 kTitleSystemColor = -2147483633; // button face
constexpr qint64 kCellSystemColor = -2147483643;  // window

// Gives the text used for a selected value; null becomes an empty string.
QString fieldAsString(const YkQuery *q, int row, int field)
{
    const QVariant v = q->Value(row, field);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding noise, so a stored 0.1 + 0.2 reads 0.3
        // and not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::QDateTime:
        return q->DisplayText(row, field);
    default:
        return v.toString();
    }
}

// Appends the separator after each value, the last one included: A and O'B with a comma give
// A,O'B, or in quoted form 'A','O''B', so a caller building an SQL list has to drop the final
// separator. The text is cleared first and stays empty without a data set or a selection; an
// unknown field throws.
void selectedValues(YkGrid *grid, const QString &fieldName, const QString &sep, QString &text, bool quoted)
{
    text.clear();
    YkQuery *q = grid ? grid->dataSet() : nullptr;
    if (!q)
        return;
    const int f = q->FieldIndex(fieldName);
    if (f < 0)
        throw std::runtime_error(("Field '" + fieldName + "' not found").toStdString());
    for (int row : grid->selectedRowNumbers()) {
        QString v = fieldAsString(q, row, f);
        if (quoted) {
            // A quote inside a value is doubled so that the value stays one SQL literal.
            v.replace(QLatin1Char('\''), QStringLiteral("''"));
            v = QLatin1Char('\'') + v + QLatin1Char('\'');
        }
        text += v + sep;
    }
}

} // namespace

// Stores a colour as one decimal number with blue in the highest byte and red in the lowest: red
// 255, green 128, blue 0 gives 128 * 256 + 255 = 33023. An invalid colour means that the column
// has none of its own and is written as the system colour for a title or a cell.
QString ColorToStoredText(const QColor &color, bool title)
{
    if (!color.isValid())
        return QString::number(title ? kTitleSystemColor : kCellSystemColor);
    const qint64 bgr = (qint64(color.blue()) << 16) | (qint64(color.green()) << 8) | qint64(color.red());
    return QString::number(bgr);
}

// The reverse of ColorToStoredText: 33023 gives red 255, green 128, blue 0. The negative system
// colours, text that is no number and values above 0xFFFFFF give an invalid colour, which again
// means no colour of its own.
QColor StoredTextToColor(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return QColor();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void GridSelectedValues(YkGrid *grid, const QString &fieldName, const QString &sep, QString &text)
{
    selectedValues(grid, fieldName, sep, text, false);
}

void GridSelectedQuoted(YkGrid *grid, const QString &fieldName, const QString &sep, QString &text)
{
    selectedValues(grid, fieldName, sep, text, true);
}

// Rebuilds the ORDER BY from the sort marks and runs the query again. An Up mark on A and another
// mark on B give " ORDER BY A Desc,B".
void ApplyGridSort(YkGrid *grid)
{
    YkQuery *q = grid ? grid->dataSet() : nullptr;
    if (!q)
        throw std::bad_cast();
    QString order;
    for (int c : grid->sortMarkedColumns()) {
        const YkGridColumn &col = grid->column(c);
        order += col.FieldName + (col.Marker == SortMarker::Up ? QStringLiteral(" Desc,") : QStringLiteral(","));
    }
    if (!order.isEmpty()) {
        order.chop(1);
        order = QStringLiteral(" ORDER BY ") + order;
    }
    // The last line of the SQL is reserved for the sort clause and is overwritten each time, so a
    // query used here must keep no other text on that line. With no marks left it becomes empty,
    // which removes the earlier sort.
    if (q->SQL.isEmpty())
        q->SQL.append(order);
    else
        q->SQL.last() = order;
    q->Close();
    q->Open();
}

// Moves to the next visible column, or to the previous one with Shift, and wraps to the
// neighbouring record at the row's end. The key is set to 0 before any check, so it counts as used
// even when the focus is outside the grid.
void GridMoveCell(QWidget *form, YkGrid *grid, int &key, Qt::KeyboardModifiers shift)
{
    key = 0;
    if (!form || !grid)
        return;
    QWidget *focus = form->focusWidget();
    // The focus may sit on a child of the grid, such as a cell editor, and that counts as being in
    // the grid.
    if (!(focus == grid || (focus && grid->isAncestorOf(focus))))
        return;
    const QList<int> vis = grid->visibleColumns();
    YkQuery *q = grid->dataSet();
    if (vis.isEmpty() || !q)
        return;
    const int col = grid->SelectedIndex();
    if (!(shift & Qt::ShiftModifier)) {
        if (col == vis.last()) {
            q->SetRecNo(q->RecNo() + 1);
            grid->setSelectedIndex(vis.first());
        } else {
            // Searching by value also works when the current column is hidden: with 0, 2 and 5
            // visible, both 2 and 3 lead to 5.
            const auto next = std::upper_bound(vis.begin(), vis.end(), col);
            grid->setSelectedIndex(next == vis.end() ? vis.first() : *next);
        }
    } else {
        if (col == vis.first()) {
            // On the first record the row stays and only the column wraps to the last one.
            if (q->RecNo() > 0)
                q->SetRecNo(q->RecNo() - 1);
            grid->setSelectedIndex(vis.last());
        } else {
            auto prev = std::lower_bound(vis.begin(), vis.end(), col);
            grid->setSelectedIndex(prev == vis.begin() ? vis.last() : *(prev - 1));
        }
    }
}

// Makes the grid a list to pick from: whole rows, several at a time, with inserting, deleting and
// appending switched off.
void SetUpPickList(YkGrid *grid, YkQuery *data)
{
    grid->setDataSet(data);
    grid->setMultiSelect(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->AllowInsert = false;
    grid->AllowDelete = false;
    grid->AllowAppend = false;
}

// The colour is left as the caller passed it when row colours are off or there are no rows. Row is
// counted from 0, so row 0 takes the odd colour.
void GridRowColor(const YkGrid *grid, int row, QColor &color)
{
    if (!UserRowColors || !grid || !grid->dataSet() || grid->dataSet()->IsEmpty())
        return;
    // Rows are numbered from 1: the first, third, … row is an odd one.
    color = (row + 1) % 2 == 1 ? GridOddRowColor : GridEvenRowColor;
}

// Adds up one field over all records. Nulls and blank texts are skipped, while text that is no
// number stops the sum with a message; the total reached so far is then returned, so 10, 5 and "x"
// give 15.
double SumField(YkQuery *query, const QString &fieldName)
{
    Decimal sum;
    try {
        if (!query || !query->Active())
            throw std::runtime_error("Cannot perform this operation on a closed dataset");
        const int f = query->FieldIndex(fieldName);
        if (f < 0)
            throw std::runtime_error(("Field '" + fieldName + "' not found").toStdString());
        for (int row = 0; row < query->RecordCount(); ++row) {
            const QVariant v = query->Value(row, f);
            if (v.isNull())
                continue;
            bool ok = true;
            double d = 0;
            if (v.typeId() == QMetaType::QString) {
                const QString t = v.toString().trimmed();
                if (!t.isEmpty())
                    ok = ParseDecimal(t, d);
            } else {
                d = v.toDouble(&ok);
            }
            if (!ok)
                throw std::runtime_error("not a number");
            // The sum is kept as a Decimal and turned into a double only at the end, so rounding
            // errors of binary addition do not pile up over many rows.
            sum = sum + DecimalOf(d);
        }
    } catch (const std::exception &) {
        ShowError(QStringLiteral("计算合计金额时出错!"));
    }
    return DoubleOf(sum);
}

// A missing or closed query shows a message and counts as 0, unlike an open query without records,
// which gives 0 silently.
qint64 CountRecords(YkQuery *query)
{
    if (!query || !query->Active()) {
        ShowError(QStringLiteral("计算记录合计数时出错!"));
        return 0;
    }
    return query->RecordCount();
}

// Compares case-sensitively and gives 0 for an unknown field, which cannot be told from the first
// column. Use FindColumnIndex where the difference matters.
int GridColumnIndex(const YkGrid *grid, const QString &fieldName)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).FieldName == fieldName)
            return i;
    return 0;
}

// Ignores case and gives -1 for an unknown field, which LoadGridLayout relies on to skip stored
// columns the grid no longer has.
int FindColumnIndex(const YkGrid *grid, const QString &fieldName)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Mode "0" stores the layout for the current employee and department; any other mode stores it
// under 0 and 0, which LoadGridLayout reads for everybody. The grid is identified by its object
// name, so that name has to be distinct within the form. Deleting and inserting share one
// transaction, so the old layout is replaced as a whole.
void SaveGridLayout(YkGrid *grid, const QString &systemName, const QString &formName, const QString &mode)
{
    const int employee = mode == QLatin1String("0") ? SessionEmployeeId : 0;
    const int dept = mode == QLatin1String("0") ? SessionDeptId : 0;
    const QString sys = systemName.trimmed(), form = formName.trimmed(), name = grid->objectName().trimmed();
    DbTransaction tx;
    {
        His().exec(QStringLiteral("delete from XT_ZDYLXS where YGBH00=? and BMBH00=?"
                                  " and DLXTMC=? and CTMC00=? and DBGRIN=?"),
                   {employee, dept, sys, form, name});
        for (int n = 0; n < grid->columnCount(); ++n) {
            const YkGridColumn &c = grid->column(n);
            His().exec(QStringLiteral("insert into XT_ZDYLXS(YGBH00,BMBH00,DLXTMC,CTMC00,DBGRIN,LS0000,SFXS00,"
                                      "FLDNME,CPTNNE,WIDTH00,BTBJYS,WGBJYS)"
                                      " values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {employee, dept, sys, form, name, n, c.Visible ? QStringLiteral("Y") : QStringLiteral("N"),
                        c.FieldName, c.Title, c.Width, ColorToStoredText(c.TitleColor, true),
                        ColorToStoredText(c.Color, false)});
        }
    }
    tx.commit();
}

// Applies the stored layouts to the grids of the form, including nested ones. Ordering by employee
// puts the shared layout, number 0, first and the employee's own after it, so personal settings
// win where both exist.
void LoadGridLayout(const QString &systemName, QWidget *form)
{
    if (!form)
        return;
    const QString sys = systemName.trimmed(), formName = form->objectName().trimmed();
    QSqlQuery grids = His().exec(QStringLiteral("select distinct DBGRIN,YGBH00 from XT_ZDYLXS"
                                                " where (YGBH00=0 or YGBH00=?) and (BMBH00=0 or BMBH00=?)"
                                                " and DLXTMC=? and CTMC00=? order by YGBH00"),
                                 {SessionEmployeeId, SessionDeptId, sys, formName});
    QList<QPair<QString, int>> layouts;
    while (grids.next())
        layouts.append({grids.value(0).toString().trimmed(), grids.value(1).toInt()});
    for (const auto &[gridName, employee] : layouts) {
        for (YkGrid *grid : form->findChildren<YkGrid *>()) {
            if (grid->objectName() != gridName)
                continue;
            QSqlQuery cols =
                His().exec(QStringLiteral("select LS0000,SFXS00,FLDNME,CPTNNE,WIDTH00,BTBJYS,WGBJYS from XT_ZDYLXS"
                                          " where YGBH00=? and (BMBH00=0 or BMBH00=?)"
                                          " and DLXTMC=? and CTMC00=? and DBGRIN=? order by LS0000"),
                           {employee, SessionDeptId, sys, formName, gridName});
            while (cols.next()) {
                const QString field = cols.value(2).toString().trimmed();
                if (field.isEmpty())
                    continue;
                const int from = FindColumnIndex(grid, field);
                if (from < 0)
                    continue;
                // The stored position is held within the grid, so position 7 in a grid of five
                // columns becomes 4. Columns are placed in ascending position: with A, B, C and
                // the stored order C, A, B, moving C to 0 gives C, A, B and the other two already
                // fit.
                const int to = qBound(0, cols.value(0).toInt(), grid->columnCount() - 1);
                grid->moveColumn(from, to);
                // A null width keeps the width the screen gave the column.
                if (!cols.value(4).isNull())
                    grid->setColumnWidthPx(to, cols.value(4).toInt());
                // Only "N" hides a column; an empty or null value shows it.
                grid->setColumnVisible(to, cols.value(1).toString().trimmed() != QLatin1String("N"));
                YkGridColumn &c = grid->column(to);
                const QString title = cols.value(5).toString().trimmed();
                const QString cell = cols.value(6).toString().trimmed();
                if (!title.isEmpty())
                    c.TitleColor = StoredTextToColor(title);
                // The footers take the cell colour too, so a coloured column looks the same down
                // to its totals. An empty stored colour leaves both as they are.
                if (!cell.isEmpty()) {
                    c.Color = StoredTextToColor(cell);
                    for (YkGridFooter &ft : c.Footers)
                        ft.color = c.Color;
                }
            }
            grid->columnsChanged();
        }
    }
}
