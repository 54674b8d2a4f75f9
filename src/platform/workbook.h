#pragma once
// The cells of a workbook as the imports read them (suppliers' arrival sheets, the
// drug catalogue, price lists, the insurance centre's catalogue): one sheet, row by
// row, each cell empty, a text, a number or a date. Two readers sit behind one
// interface, one for .xlsx and one for the older .xls; which one reads a file is
// decided by the file's first bytes, never by its name.
//
// A calculated cell reads as the value the workbook last computed and stored with
// it; only a calculated cell without a stored value is a Formula cell, which the
// imports refuse. Rows hold their cells up to the last one that holds a value, so a
// sheet whose used range reaches far costs what its values cost.
#include <QDate>
#include <QList>
#include <QString>
#include <stdexcept>

struct WorkbookCell {
    // Formula: a calculated cell whose workbook stored no value for it.
    enum Kind { Empty, Text, Number, Date, Formula };
    Kind kind = Empty;
    QString text;      // a Text cell (a boolean reads as "TRUE" or "FALSE")
    double number = 0; // a Number cell, always finite
    QDate date;        // a Date cell (a number the workbook formats as a date)
};
using WorkbookRow = QList<WorkbookCell>;

struct WorkbookSheet {
    QString name;            // the name of the sheet that was read
    QStringList sheetNames;  // every sheet of the workbook, in order
    QList<WorkbookRow> rows; // rows[0] is the sheet's first row; a row may be shorter than another
};

// A file that is no workbook, or one the reader cannot read; the message is shown.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class WorkbookReader
{
public:
    virtual ~WorkbookReader() = default;
    // The first sheet of the workbook at path. Throws WorkbookError.
    WorkbookSheet FirstSheet(const QString &path) const { return SheetNamedOrFirst(path, QString()); }
    // The sheet of that name, or the first sheet when the workbook has none of that name.
    virtual WorkbookSheet SheetNamedOrFirst(const QString &path, const QString &name) const = 0;
};

const WorkbookReader &XlsxReader();
const WorkbookReader &XlsReader();

// The reader for the file by its first bytes (a zip package, or an OLE compound
// file); WorkbookError for any other file.
const WorkbookReader &ReaderForFile(const QString &path);
// The first sheet of the workbook at path, read by the reader its content asks for.
WorkbookSheet ReadFirstSheet(const QString &path);
// The sheet of that name, else the first sheet, read as ReadFirstSheet reads.
WorkbookSheet ReadSheetNamedOrFirst(const QString &path, const QString &name);

// True when a number format shows its number as a date: one of the workbook's
// built-in date formats, or a format code with a day, month or year part.
bool IsDateFormat(int builtinId, const QString &code);
// A workbook's day number as a date (days since 1899-12-30, the 1900 date system).
QDate SerialToDate(double serial);
// A number cell, or a Text cell with the number's own digits when the number is
// beyond what a cell can hold ("1e309"), so the import names it as it names any
// text that is not a number.
WorkbookCell NumberCell(double value, const QString &written);
// "A", "B", … "Z", "AA": a column's letter as the workbook shows it (column from 0).
QString WorkbookColumnLetter(int column);
// A note for an import that found nothing on the sheet it read, naming that sheet
// when the workbook has several (the data may be on another one).
QString WorkbookSheetNote(const WorkbookSheet &sheet);
