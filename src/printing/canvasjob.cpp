/*
 * Draws a document row by row on a paged device, and holds the exact amounts such documents add
 * up. A job runs from Begin, which readies the device and fixes the row height, through PrintRow,
 * which breaks the page when a row does not fit, to End, which releases the painter. The
 * resolution, the abort flag and the abortable device are globals, so jobs must run one after
 * another.
 */
#include "printing/canvasjob.h"

#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "platform/gbk.h"
#include "printing/abortform.h"
#include "printing/printfonts.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <cmath>
#include <cstdlib>
#include <exception>

TCanvasPrintJob::TCanvasPrintJob(const QString &jobName) : m_name(jobName), m_showDialog(true)
{
    SetStandardFonts(ParamYK_DJZTDXZJS);
}

TCanvasPrintJob::TCanvasPrintJob(std::unique_ptr<QPagedPaintDevice> printer, const QString &jobName)
    : m_name(jobName), m_owned(std::move(printer)), m_device(m_owned.get()), m_showDialog(true)
{
    SetStandardFonts(ParamYK_DJZTDXZJS);
}

TCanvasPrintJob::TCanvasPrintJob(QPagedPaintDevice &device, const QString &jobName) : m_name(jobName), m_device(&device)
{
    SetStandardFonts(ParamYK_DJZTDXZJS);
}

TCanvasPrintJob::~TCanvasPrintJob()
{
    // The abort comes before End, because End releases the painter and takes the device away from
    // AbortPrintJob.
    if (m_begun && !m_ended) {
        // An error left the job half drawn: drop it rather than print half a document.
        if (std::uncaught_exceptions() > 0)
            AbortPrintJob();
        End();
    }
    SetAbortableDevice(nullptr);
}

void TCanvasPrintJob::Begin()
{
    if (!m_device) {
        m_owned = OpenPrintDevice(m_name);
        m_device = m_owned.get();
        if (!m_device)
            throw PrintError(QStringLiteral("没有可用的打印机"));
    }
    // The cells are measured in the resolution of the device actually drawn on.
    PrinterDpiX = m_device->logicalDpiX();
    // Whole dots in a tenth of an inch, rounded down: 203 dots per inch give 20.
    PrinterDpiY10 = m_device->logicalDpiY() / 10;
    // The flag is global and could still be set from an earlier cancelled job.
    PrintAborted = false;
    if (!m_painter.begin(m_device))
        throw PrintError(QStringLiteral("打印机无法开始打印"));
    m_begun = true;
    m_page = 1;
    SetAbortableDevice(m_device);
    if (m_showDialog) {
        AbortDialog().Show();
        AbortDialog().ProcessMessages();
    }
    // A printer canvas starts in an 8-point font; the frames of every row take their height from it.
    const QFont startFont = PrintFont(QString(), 8);
    m_painter.setFont(startFont);
    RowBox = QFontMetrics(startFont, m_device).height() + PrinterDpiY10;
    Y = ParamYK_DJQSGD;
    if (OnPageStart)
        OnPageStart(*this);
}

void TCanvasPrintJob::End()
{
    if (!m_begun || m_ended)
        return;
    m_ended = true;
    if (m_showDialog)
        AbortDialog().Hide();
    // An aborted printer has dropped its job already; the painter is only released.
    m_painter.end();
    SetAbortableDevice(nullptr);
}

bool TCanvasPrintJob::Aborted() const
{
    return PrintAborted;
}

void TCanvasPrintJob::ProcessMessages()
{
    if (m_showDialog)
        AbortDialog().ProcessMessages();
}

void TCanvasPrintJob::SetStandardFonts(int extraPoints)
{
    TitleFont = PrintFont(QStringLiteral("宋体"), 14);
    BodyFont = PrintFont(QStringLiteral("宋体"), 9 + extraPoints);
    HeadingFont = PrintFont(QStringLiteral("宋体"), 11 + extraPoints);
}

void TCanvasPrintJob::PrintRow(const CellRow &cells, bool framed, const QFont &font)
{
    // Rows that would run off the page would be lost on paper.
    if (PageHeight() < Y + RowBox && Y > TopAfterPageBreak)
        NewPage();
    PrintRowCells(m_painter, cells, framed, font, RowBox, Y, Left);
}

void TCanvasPrintJob::PrintBlankLine(const QFont &font)
{
    PrintRow({PrintCell{QString(), 0}}, false, font);
}

bool TCanvasPrintJob::BreakPageIfFull()
{
    if (PageHeight() >= Y + RowBox)
        return false;
    NewPage();
    return true;
}

void TCanvasPrintJob::NewPage()
{
    // Y goes back to the top even after an abort, so a layout's loop can run on without a new page
    // being started.
    Y = TopAfterPageBreak;
    if (Aborted())
        return;
    m_device->newPage();
    ++m_page;
    if (OnPageStart)
        OnPageStart(*this);
}

int TCanvasPrintJob::PageHeight() const
{
    return m_device ? m_device->height() : 0;
}
int TCanvasPrintJob::PageWidth() const
{
    return m_device ? m_device->width() : 0;
}

QString NumberText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    // Fifteen significant digits hide the binary noise of a double: 12.50 is shown as 12.5. Text
    // that is no number is returned as it stands.
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

QString PadLeft(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString PadLeftBytes(const QString &text, int width)
{
    // A Chinese character counts as two bytes in GBK, so 调价单 padded to 10 gets 4 blanks here and 7
    // from PadLeft.
    const qsizetype len = gbk::byteLength(text);
    return len >= width ? text : QString(width - len, QLatin1Char(' ')) + text;
}

QString DateCell(const QVariant &v)
{
    return YMDFieldText(v.toString());
}

Money Money::FromUnits(qint64 tenThousandths)
{
    Money m;
    m.m_units = tenThousandths;
    return m;
}

Money Money::FromVariant(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        // An exact decimal text: keep every digit up to the fourth place.
        QString s = v.toString().trimmed();
        // The sign is taken off first, as the whole part of -0.5 is 0 and would lose it.
        const bool negative = s.startsWith(QLatin1Char('-'));
        if (negative || s.startsWith(QLatin1Char('+')))
            s.remove(0, 1);
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        const QString whole = dot < 0 ? s : s.left(dot);
        QString frac = dot < 0 ? QString() : s.mid(dot + 1);
        bool okWhole = true;
        qint64 units = (whole.isEmpty() ? 0 : whole.toLongLong(&okWhole)) * 10000;
        if (!okWhole)
            return FromUnits(std::llround(v.toDouble() * 10000.0));
        // The fifth place rounds the fourth, half away from zero: 12.34565 gives 120000 + 3456 + 1
        // = 123457 units.
        frac = frac.left(5).leftJustified(5, QLatin1Char('0'));
        units += frac.left(4).toLongLong() + (frac.at(4) >= QLatin1Char('5') ? 1 : 0);
        return FromUnits(negative ? -units : units);
    }
    return FromUnits(std::llround(v.toDouble() * 10000.0));
}

QString Money::Format(int width) const
{
    // Two places, halves away from zero, from the exact four.
    const qint64 a = std::llabs(m_units);
    // 12350 units (1.2350) give 124 cents, printed 1.24, while 12349 give 1.23. Minus 30 units
    // round to 0 cents, so the sign is left off and 0.00 is printed.
    const qint64 cents = (a + 50) / 100;
    QString s = QString::number(cents / 100) + QLatin1Char('.') +
                QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    if (m_units < 0 && cents != 0)
        s.prepend(QLatin1Char('-'));
    return PadLeft(s, width);
}
