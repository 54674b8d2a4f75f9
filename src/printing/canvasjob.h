#pragma once
// One print job drawn directly on a paged device, row by row, in cells whose
// widths are tenths of an inch: the ground of every built-in document layout.
#include "foundation/sqlroutines.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QPagedPaintDevice;

class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

using CellRow = QList<PrintCell>;

class TCanvasPrintJob
{
public:
    // A job on the selected printer, with the cancel dialog shown while it runs.
    explicit TCanvasPrintJob(const QString &jobName);
    // A job on a printer device already opened, with the cancel dialog shown while it runs.
    TCanvasPrintJob(std::unique_ptr<QPagedPaintDevice> printer, const QString &jobName);
    // A job drawn onto a device the caller owns (a preview page set): no cancel dialog.
    TCanvasPrintJob(QPagedPaintDevice &device, const QString &jobName);
    // An unfinished job (an error passing through) is aborted, its dialog hidden.
    ~TCanvasPrintJob();
    TCanvasPrintJob(const TCanvasPrintJob &) = delete;
    TCanvasPrintJob &operator=(const TCanvasPrintJob &) = delete;

    // Starts the job: throws PrintError when there is no printer. The first row goes to
    // the height the document parameters give.
    void Begin();
    // Ends the job, unless it was aborted, and hides the cancel dialog.
    void End();
    bool Aborted() const;
    void ProcessMessages();

    // The canvas fonts: a 14-point title, the body and the heading fonts grown by extraPoints.
    void SetStandardFonts(int extraPoints);
    QFont TitleFont;
    QFont BodyFont;
    QFont HeadingFont;

    // Prints a row at Y and moves Y two tenths of an inch down; a row that would run off
    // the page goes to the top of a new one first.
    void PrintRow(const CellRow &cells, bool framed, const QFont &font);
    // A row of one empty cell of no width.
    void PrintBlankLine(const QFont &font);
    // The test made after each data row: when another row would not fit, continue at the
    // top of a new page (no page is started once the job is aborted).
    bool BreakPageIfFull();
    void NewPage();

    int PageHeight() const;
    int PageWidth() const;
    int PageNumber() const { return m_page; }
    QPainter &Painter() { return m_painter; }
    QPagedPaintDevice *Device() const { return m_device; }

    static constexpr int LeftMargin = 80;
    static constexpr int TopAfterPageBreak = 20;
    int Left = LeftMargin;
    int Y = 0;
    // Height of a cell frame: the height of "X" in the canvas's font when the job starts,
    // plus a tenth of an inch.
    int RowBox = 0;
    // Called at the start of every page (page heads and page numbers of layouts that have them).
    std::function<void(TCanvasPrintJob &)> OnPageStart;

private:
    QString m_name;
    std::unique_ptr<QPagedPaintDevice> m_owned;
    QPagedPaintDevice *m_device = nullptr;
    QPainter m_painter;
    bool m_showDialog = false;
    bool m_begun = false;
    bool m_ended = false;
    int m_page = 0;
};

// Texts of number cells as the layouts give them.
// A number field's own text: no trailing zeros, as a float field shows it; empty for null.
QString NumberText(const QVariant &v);
// Padded on the left with blanks to width characters ("%5s").
QString PadLeft(const QString &text, int width);
// Padded on the left with blanks to width GBK bytes, as the documents count their titles ("%50s").
QString PadLeftBytes(const QString &text, int width);
// The date text of a 'YYYYMMDD' field.
QString DateCell(const QVariant &v);

// An exact decimal with four places, for the sums of printed amounts.
class Money
{
public:
    Money() = default;
    static Money FromVariant(const QVariant &v);
    static Money FromUnits(qint64 tenThousandths);
    qint64 Units() const { return m_units; }
    double ToDouble() const { return static_cast<double>(m_units) / 10000.0; }
    // "%width.2f"
    QString Format(int width = 8) const;
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return FromUnits(a.m_units - b.m_units); }
    friend bool operator==(Money a, Money b) { return a.m_units == b.m_units; }

private:
    qint64 m_units = 0;
};
