#pragma once
// Report files printed on the same paged devices as the canvas documents. The whole
// report is laid out and every text worked out before the first stroke, so a fault in
// the file or the data stops it with nothing printed.
#include "platform/reportfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QPagedPaintDevice;
class QSqlQuery;

// The user stopped a long read or print with the cancel button.
class PrintCancelled : public std::runtime_error
{
public:
    PrintCancelled() : std::runtime_error("cancelled") {}
};

class TReportDocument
{
public:
    TReportDocument(ReportFile report, QList<ReportDataSet> dataSets);

    // Lays the pages out and works out every text; throws ReportFileError.
    void Prepare();
    int PageCount() const { return int(m_pages.size()); }
    // The texts a page prints, in drawing order (what a preview shows; tests read them).
    QStringList PageTexts(int page) const;
    // Draws the prepared pages. With the cancel dialog the user can stop between pages
    // and a printer then drops the job.
    void Draw(QPagedPaintDevice &device, bool withAbortDialog);

    ReportFile &Report() { return m_report; }

private:
    // A band placed on a page, with the rows its expressions read and its texts worked out.
    struct Placed {
        int band = 0;
        double y = 0;
        QHash<QString, int> rows;
        QHash<QString, QList<int>> totals;
        int line = 0;
        QStringList texts; // one per object of the band; empty for lines and pictures
    };
    struct Page {
        int reportPage = 0;
        QList<Placed> bands;
        QHash<QString, QList<int>> rowsOnPage;
    };
    void LayOut(const ReportPage &page, int pageIndex);
    QList<Page> m_pages;
    ReportFile m_report;
    QList<ReportDataSet> m_dataSets;
    QString m_date, m_time;
    bool m_prepared = false;
};

// The rows of an executed query as a report data set. Long reads show the cancel dialog's
// progress; a cancel throws PrintCancelled.
ReportDataSet ReadReportDataSet(const QString &name, QSqlQuery &query, bool withAbortDialog = false);

// Shows the document in the preview (mode "1") or prints it at once on the selected
// printer without a dialog; throws PrintError when there is no printer.
void PreviewReport(TReportDocument &document, const QString &title);
void PrintReportNow(TReportDocument &document, const QString &jobName);
