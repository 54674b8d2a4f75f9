/*
 * Turns constant column tables into real grid columns and edits copies of such tables. A screen
 * typically copies a table with GridColumnList, changes the copy with the drop, insert, move and
 * retitle functions, and passes it to AddGridColumns. The edits find a column by its field name
 * through GridColumnAt and act on the first match.
 */
#include "foundation/gridcolumns.h"

#include "foundation/ykgrid.h"

#include <cstring>

void AddGridColumns(YkGrid *grid, std::span<const GridColumnDef> columns)
{
    for (const GridColumnDef &c : columns) {
        const int i = grid->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        YkGridColumn &col = grid->column(i);
        // A column listed without a title (a tick box) shows none, not its field's name.
        if (!*c.title)
            col.Title.clear();
        if (c.format)
            col.DisplayFormat = QString::fromUtf8(c.format);
        // Fills up to one footer per footer row, so that a column without a total still has an
        // entry in each row.
        while (col.Footers.size() < grid->footerRowCount())
            col.Footers.append(YkGridFooter());
        if (c.footer == GridColumnDef::None)
            continue;
        if (col.Footers.isEmpty())
            col.Footers.append(YkGridFooter());
        if (c.footer == GridColumnDef::Sum)
            col.Footers[0].kind = YkGridFooter::Sum;
        else if (c.footer == GridColumnDef::Count)
            col.Footers[0].kind = YkGridFooter::Count;
        else if (c.footer == GridColumnDef::Value)
            col.Footers[0].kind = YkGridFooter::Value;
        else
            col.Footers[0] = {YkGridFooter::Text, QString::fromUtf8(c.footerText), {}, {}, {}};
    }
    // Called once after the loop, so the grid applies all new columns together.
    grid->columnsChanged();
}

// The copy is shallow: texts are still pointers into the source, so they must outlive the list, as
// string literals do.
QList<GridColumnDef> GridColumnList(std::span<const GridColumnDef> columns)
{
    return QList<GridColumnDef>(columns.begin(), columns.end());
}

namespace {

qsizetype GridColumnAt(const QList<GridColumnDef> &columns, const char *field)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (std::strcmp(columns.at(i).field, field) == 0)
            return i;
    return -1;
}

} // namespace

// The pointer refers into the list and is only good until columns are next inserted or removed.
GridColumnDef *FindGridColumn(QList<GridColumnDef> &columns, const char *field)
{
    const qsizetype i = GridColumnAt(columns, field);
    return i < 0 ? nullptr : &columns[i];
}

// Unknown fields are skipped. Naming a field twice removes its second column too.
void DropGridColumns(QList<GridColumnDef> &columns, std::initializer_list<const char *> fields)
{
    for (const char *field : fields) {
        const qsizetype i = GridColumnAt(columns, field);
        if (i >= 0)
            columns.removeAt(i);
    }
}

void InsertGridColumns(QList<GridColumnDef> &columns, const char *after, std::initializer_list<GridColumnDef> added)
{
    // A missing field gives -1 + 1 = 0, while a found one gives at least 1, so 0 with a non-null
    // after means not found.
    qsizetype at = after ? GridColumnAt(columns, after) + 1 : 0;
    if (after && at == 0)
        at = columns.size();
    for (const GridColumnDef &c : added)
        columns.insert(at++, c);
}

// The column is taken out before the target is looked up, so the position fits the shortened list:
// moving A behind C in A, B, C leaves B, C, finds C at 1 and inserts at 2, giving B, C, A. An
// unknown target puts the column at the end.
void MoveGridColumn(QList<GridColumnDef> &columns, const char *field, const char *after)
{
    const qsizetype from = GridColumnAt(columns, field);
    if (from < 0)
        return;
    const GridColumnDef moved = columns.takeAt(from);
    InsertGridColumns(columns, after, {moved});
}

// Only the title pointer is stored, so its text must outlive the list. Width 0 has a meaning of
// its own, hence a negative number for "keep".
void RetitleGridColumn(QList<GridColumnDef> &columns, const char *field, const char *title, int width)
{
    if (GridColumnDef *c = FindGridColumn(columns, field)) {
        c->title = title;
        if (width >= 0)
            c->width = width;
    }
}
