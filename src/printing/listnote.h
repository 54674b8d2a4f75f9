#pragma once
// A one-section canvas note: the title, the information line and the column header
// once before the rows (also when there are none), framed rows, filler rows up to the
// note's length, the total row under the summed columns, a blank line and the
// signature rows. The return-to-store, loss, transfer and issue notes are such notes.
#include "printing/canvasnote.h"

#include <QHash>
#include <QList>
#include <QString>

enum class ListCell {
    Trimmed, // the text, trimmed
    Empty,
    Number6, // the number's own text padded to 6 ("%6s")
    Number8, // "%8s"
    Amount8, // "%8.2f"
    Amount9, // "%9.2f"
    Amount11 // "%11.2f"
};

struct ListColumn {
    QString field;
    QString heading;
    int width = 0;
    ListCell kind = ListCell::Trimmed;
};

class TListNote : public TCanvasNote
{
public:
    QString Title;
    CellRow InformationLine;
    QList<ListColumn> Columns;
    QStringList SumFields; // summed and printed under their columns in the total row
    int SumWidth = 9;      // the total's width under a column that is not an amount
    QString FillerField;   // the column a filler row marks
    QString FillerText;
    QList<CellRow> SignatureRows;

    // Prints the rows as a job of that name on the selected printer, or shows the preview.
    void Print(const QList<QSqlRecord> &rows);
    // The note's first row, or an empty record (no fields) when there is none.
    static QSqlRecord FirstRow(const QList<QSqlRecord> &rows);

protected:
    void ResetNoteSums() override { m_sums.clear(); }
    void ResetSectionSums() override {}
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override;
    CellRow DataRow(const QSqlRecord &row) const override;
    void AddSums(const QSqlRecord &row) override;
    void PrintSubtotal(TCanvasPrintJob &) override {}
    bool HasSubtotals(int) const override { return false; }
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool afterSection) override;
    CellRow FillerRow() const override;
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override;

private:
    QHash<QString, Money> m_sums;
};

// A cell's text as the list notes print it.
QString ListCellText(const ListColumn &column, const QVariant &value);
