#pragma once
// The walk every canvas note makes over the rows of its one query: section heads,
// framed data rows with the page-break test, subtotals, the signature row that
// closes a section, filler rows up to a section's length, and the closing rows.
#include "printing/canvasjob.h"

#include <QList>
#include <QSqlRecord>

class QSqlQuery;

class TCanvasNote
{
public:
    virtual ~TCanvasNote() = default;

    // Prints the rows on a begun job. Stops at the first row after an abort and then
    // draws nothing more.
    void Run(TCanvasPrintJob &job, const QList<QSqlRecord> &rows);
    // Prints the rows as a job of that name on the selected printer; without a printer
    // the note is shown in the preview, from which it can be saved as a PDF file.
    void PrintOrPreview(const QString &jobName, const QList<QSqlRecord> &rows);

    // How the rows fall into sections; the defaults are the store's document parameters.
    bool Sectioned = false;  // every RowsPerSection rows a new head, subtotal and signature
    int RowsPerSection = 10; // also the rows that filler rows make up
    bool FillUp = true;      // filler rows make the last section up to RowsPerSection
    int BlankLinesAfterSection = 5;

protected:
    // Called before the first row: the preview draws the note more than once.
    virtual void ResetNoteSums() {}
    // Called when a section starts, before its head is printed.
    virtual void ResetSectionSums() = 0;
    // Title, information line and column header.
    virtual void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) = 0;
    virtual CellRow DataRow(const QSqlRecord &row) const = 0;
    virtual void AddSums(const QSqlRecord &row) = 0;
    // Called at each section end and at the last row when the note is long enough to have subtotals.
    virtual void PrintSubtotal(TCanvasPrintJob &job) = 0;
    // The signature row; row is null when the note has no rows.
    virtual void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool afterSection) = 0;
    virtual CellRow FillerRow() const = 0;
    // What follows the filler rows: discount and total rows, a blank line and the signature.
    virtual void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) = 0;

    // Whether the note is long enough to print subtotals.
    virtual bool HasSubtotals(int rowCount) const { return Sectioned && rowCount > RowsPerSection; }
};

// The rows of an executed query, read once.
QList<QSqlRecord> ReadRows(QSqlQuery &query);

// Builds a row from a column list: each column's text from a function of its index.
template <typename Columns, typename TextOf> CellRow BuildRow(const Columns &columns, TextOf textOf)
{
    CellRow row;
    row.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        row.append(PrintCell{textOf(columns.at(i)), columns.at(i).width});
    return row;
}
