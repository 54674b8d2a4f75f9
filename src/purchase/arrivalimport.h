#pragma once
// The arrival import: a supplier's workbook, one arrived line a row under a row of
// titles, in the fixed column order of the arrival sheet, becomes one new arrival
// note. Every cell is checked before anything is written: a row with a cell that is
// not what its column holds refuses the whole workbook, naming the row and column.
#include "platform/workbook.h"

#include <QList>
#include <QMap>
#include <QString>

class SqlSession;

// A refused workbook; the message names the sheet row (counted as the spreadsheet
// counts them, titles in row 1) and the column.
class ArrivalImportError : public std::runtime_error
{
public:
    explicit ArrivalImportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One checked row: the arrival line's column values as the text the database reads
// them from (numbers in plain decimals, dates "YYYYMMDD"), absent when empty.
struct ArrivalImportLine {
    int sheetRow = 0;
    QMap<QString, QString> values;
};

// The data rows of the sheet, checked. Throws ArrivalImportError.
QList<ArrivalImportLine> CheckArrivalSheet(const WorkbookSheet &sheet);

// Inserts the lines as one new arrival note entered by the employee, inside the
// session's open transaction (the caller commits); returns the note's number.
qint64 InsertArrivalLines(const QList<ArrivalImportLine> &lines, int employee, SqlSession &db);

// The date forms a workbook holds, as "YYYYMMDD": a date cell, a day number, or the
// texts "YYYYMMDD", "YYYY-MM-DD", "YYYY/MM/DD" and "YYYY.MM.DD" (month and day may
// have one digit when separated). False when the cell is no date.
bool WorkbookDateText(const WorkbookCell &cell, QString &ymd);
