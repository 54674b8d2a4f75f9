#pragma once
// Grid columns written as constant tables, the one builder that puts such a table onto a
// grid, and the few edits that derive one list from another, so that a screen which
// shows a variant of another screen's list states only how its list differs.
#include <QList>

#include <initializer_list>
#include <span>

class YkGrid;

struct GridColumnDef {
    enum Footer { None, Sum, Count, Text, Value };
    const char *field;
    const char *title; // UTF-8; "A|B" puts B under a title A that neighbouring "A|…" columns share; "" none
    int width = 80;    // 0: as wide as the title needs
    const char *format = nullptr; // display format
    Footer footer = None;         // in the first footer row
    const char *footerText = nullptr;
};

// Appends the columns to the grid and applies them. Every column gets a footer per footer
// row of the grid; a column's footer goes into the first one (made when the grid has none).
void AddGridColumns(YkGrid *grid, std::span<const GridColumnDef> columns);

// A list to derive from: a copy of the table.
QList<GridColumnDef> GridColumnList(std::span<const GridColumnDef> columns);
// The first column of the field (case-sensitive), nullptr when there is none.
GridColumnDef *FindGridColumn(QList<GridColumnDef> &columns, const char *field);
// Removes the first column of each field.
void DropGridColumns(QList<GridColumnDef> &columns, std::initializer_list<const char *> fields);
// Inserts the columns after the first column of the field (at the end when there is none),
// or in front when after is nullptr.
void InsertGridColumns(QList<GridColumnDef> &columns, const char *after, std::initializer_list<GridColumnDef> added);
// Moves the first column of the field behind the first column of after.
void MoveGridColumn(QList<GridColumnDef> &columns, const char *field, const char *after);
// Gives the first column of the field another title, and another width unless width is negative.
void RetitleGridColumn(QList<GridColumnDef> &columns, const char *field, const char *title, int width = -1);
