/*
 * Prints a note from query rows: ReadRows collects them, PrintOrPreview sets up a job on the
 * opened printer or, without one, in the preview, and Run walks the rows, leaving heads, cells,
 * sums and closing rows to the virtual methods. Run needs a job that has begun, and its caller
 * ends that job.
 */
#include "printing/canvasnote.h"

#include "foundation/printdevice.h"
#include "printing/printpreview.h"

#include <QPagedPaintDevice>
#include <QSqlQuery>

void TCanvasNote::Run(TCanvasPrintJob &job, const QList<QSqlRecord> &rows)
{
    // A parameter of 0 rows per section would make every row a section of its own and more.
    const int per = RowsPerSection > 0 ? RowsPerSection : 1;
    const int count = static_cast<int>(rows.size());
    int sinceSectionStart = 0;
    ResetNoteSums();
    // With 23 rows in sections of 10, heads come before rows 1, 11 and 21, signatures follow rows
    // 10 and 20, and 7 filler rows join the last 3. Counting from 1 makes i % per equal 0 at a
    // section's end.
    for (int i = 1; i <= count; ++i) {
        if (job.Aborted())
            break;
        const QSqlRecord &row = rows.at(i - 1);
        if (i == 1 || (Sectioned && i % per == 1)) {
            ResetSectionSums();
            sinceSectionStart = 0;
            PrintSectionHead(job, row);
        }
        ++sinceSectionStart;
        job.ProcessMessages();
        job.PrintRow(DataRow(row), true, job.BodyFont);
        job.BreakPageIfFull();
        AddSums(row);
        const bool sectionEnd = i % per == 0;
        if ((sectionEnd || i == count) && HasSubtotals(count))
            PrintSubtotal(job);
        if (sectionEnd && i != count && Sectioned) {
            job.PrintBlankLine(job.BodyFont);
            PrintSignature(job, &row, true);
            for (int k = 0; k < BlankLinesAfterSection; ++k)
                job.PrintBlankLine(job.BodyFont);
        }
    }
    if (job.Aborted())
        return;
    if (sinceSectionStart < per && FillUp) {
        const CellRow filler = FillerRow();
        for (int k = sinceSectionStart; k < per; ++k)
            job.PrintRow(filler, true, job.BodyFont);
    }
    // A note without rows gets here with no head printed and passes a null row.
    PrintClosing(job, count > 0 ? &rows.last() : nullptr);
}

void TCanvasNote::PrintOrPreview(const QString &jobName, const QList<QSqlRecord> &rows)
{
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(jobName)) {
        TCanvasPrintJob job(std::move(printer), jobName);
        job.Begin();
        Run(job, rows);
        job.End();
        return;
    }
    ShowPrintPreview(jobName, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, jobName);
        job.Begin();
        Run(job, rows);
        job.End();
    });
}

QList<QSqlRecord> ReadRows(QSqlQuery &query)
{
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    return rows;
}
