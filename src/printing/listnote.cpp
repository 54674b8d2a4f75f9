/*
 * Turns database rows into the text rows of one note and draws them on a print job, either on an
 * opened printer or in the preview. Print drives the job, and Run takes the rows through it.
 * AddSums gathers totals in m_sums, which PrintClosing reads, so the sums must be complete by then
 * and cleared before another pass, or they would double.
 */
#include "printing/listnote.h"

#include "foundation/printdevice.h"
#include "printing/printpreview.h"

#include <QPagedPaintDevice>

QString ListCellText(const ListColumn &c, const QVariant &v)
{
    switch (c.kind) {
    case ListCell::Trimmed:
        return v.toString().trimmed();
    case ListCell::Empty:
        return QString();
    case ListCell::Number6:
        return PadLeft(NumberText(v), 6);
    case ListCell::Number8:
        return PadLeft(NumberText(v), 8);
    case ListCell::Amount8:
        return Money::FromVariant(v).Format(8);
    case ListCell::Amount9:
        return Money::FromVariant(v).Format(9);
    case ListCell::Amount11:
        return Money::FromVariant(v).Format(11);
    }
    return QString();
}

QSqlRecord TListNote::FirstRow(const QList<QSqlRecord> &rows)
{
    // Callers can read fields from the empty record without a check: value() then gives an invalid
    // QVariant.
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

void TListNote::Print(const QList<QSqlRecord> &rows)
{
    // One head for the note: the walk prints it at the first row, and here when there is none.
    Sectioned = false;
    // Both targets share this sequence, each with its own job.
    const auto draw = [&](TCanvasPrintJob &job) {
        job.Begin();
        if (rows.isEmpty())
            PrintSectionHead(job, QSqlRecord());
        Run(job, rows);
        job.End();
    };
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(Title)) {
        TCanvasPrintJob job(std::move(printer), Title);
        draw(job);
        return;
    }
    ShowPrintPreview(Title, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, Title);
        draw(job);
    });
}

void TListNote::PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &)
{
    job.PrintRow({PrintCell{PadLeftBytes(Title, 50), 72}}, false, job.TitleFont);
    job.PrintRow(InformationLine, false, job.HeadingFont);
    job.PrintRow(BuildRow(Columns, [](const ListColumn &c) { return c.heading; }), true, job.BodyFont);
}

CellRow TListNote::DataRow(const QSqlRecord &row) const
{
    return BuildRow(Columns, [&](const ListColumn &c) { return ListCellText(c, row.value(c.field)); });
}

void TListNote::AddSums(const QSqlRecord &row)
{
    // A field listed twice in SumFields would be added twice for each row.
    for (const QString &f : SumFields)
        m_sums[f] += Money::FromVariant(row.value(f));
}

CellRow TListNote::FillerRow() const
{
    // If no column has FillerField, the row is made of blank cells.
    return BuildRow(Columns, [&](const ListColumn &c) { return c.field == FillerField ? FillerText : QString(); });
}

void TListNote::PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool)
{
    for (const CellRow &r : SignatureRows)
        job.PrintRow(r, false, job.HeadingFont);
}

void TListNote::PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow)
{
    CellRow total = BuildRow(Columns, [&](const ListColumn &c) {
        if (!SumFields.contains(c.field))
            return QString();
        // An amount column's total takes the width of its own cells so that the figures line up:
        // Amount11 gives 11, while Number6 falls back to SumWidth, 9 by default.
        const int width = c.kind == ListCell::Amount8    ? 8
                          : c.kind == ListCell::Amount9  ? 9
                          : c.kind == ListCell::Amount11 ? 11
                                                         : SumWidth;
        return m_sums.value(c.field).Format(width);
    });
    // The label replaces whatever the first column holds, so a sum there would not show.
    if (!total.isEmpty())
        total.first().text = QStringLiteral("合 计");
    job.PrintRow(total, true, job.BodyFont);
    job.PrintBlankLine(job.BodyFont);
    PrintSignature(job, lastRow, false);
}
