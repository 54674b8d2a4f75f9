#pragma once
// The cells of an exported list as a spreadsheet program should read them: the values of
// a number column as numbers in the column's format (so that a SUM over them works), dates
// and moments (a date with its time) as dates (so that they sort by date), anything else as
// the text shown. Grids, reports,
// template results and ledgers all write their workbook cells through here.
#include <QList>
#include <QString>
#include <QVariant>

class QSqlField;
class QSqlRecord;
class Sheet;
struct SheetStyle;

struct ExportColumn {
    bool number = false; // the column holds numbers
    // Its fixed number format ("0.00", "#,##0.00"); empty: the decimals each value shows.
    QString format;
    // Its field name: the stored "YYYYMMDD" of a date field ("…RQ…") is a date.
    QString field;
};

// "0" or "0.00" for that many digits after the point; empty when the count is unknown
// (negative) or more than a workbook format usefully shows.
QString DecimalsFormat(int decimals);

// The column of a query's field: numeric types are numbers, shown with the field's scale.
ExportColumn ExportColumnOf(const QSqlField &field);
QList<ExportColumn> ExportColumnsOf(const QSqlRecord &record);

struct ExportCell {
    QVariant value; // a double, a QDate, a QDateTime or a text; null for an empty cell
    QString format; // the workbook number format for it; empty: general
};

// A value the workbook holds as a number: an integer or a double, not its text.
bool IsNumberValue(const QVariant &value);

// One value of the column: a number variant is a number; a text (as a screen or page shows
// it) is a number only in a number column and only when it is a plain decimal number, so
// a label in a totals row or a code with leading zeros is kept as written.
ExportCell ExportCellOf(const QVariant &value, const ExportColumn &column);

// Writes the value into the sheet with style, its number format set from the column.
void WriteExportCell(Sheet &sheet, int row, int column, const QVariant &value, const ExportColumn &kind,
                     const SheetStyle &style);
