/*
 * Turns a report layout and its data sets into pages and draws them on a paged device. LayOut
 * walks the bands of a report page and records which band stands where, with the rows it may refer
 * to. Prepare then expands the memo texts in a second pass, once the total number of pages is
 * known. Draw only paints that result, so a preview can call it repeatedly without a new layout.
 * ReadReportDataSet fills a data set from a query, and both it and Draw can be stopped through the
 * shared flag PrintAborted.
 */
#include "printing/reportprint.h"

#include "foundation/clock.h"
#include "foundation/printdevice.h"
#include "foundation/sqlroutines.h"
#include "printing/abortform.h"
#include "printing/canvasjob.h"
#include "printing/printfonts.h"
#include "printing/printpreview.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextOption>

namespace {

// Names match without regard to case, and the first match wins. The pointer leads into the list
// passed in and holds only while that list is unchanged.
const ReportDataSet *dataSetNamed(const QList<ReportDataSet> &sets, const QString &name)
{
    for (const ReportDataSet &ds : sets)
        if (ds.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ds;
    return nullptr;
}

// Gives the index of the first band of a kind, or -1. Further titles, page headers, page footers
// or summaries on the same page are therefore not placed.
int firstBand(const ReportPage &page, ReportBand::Kind kind)
{
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands.at(i).kind == kind)
            return i;
    return -1;
}

// The result is in millimetres as the paper lies: 210 x 297 with landscape set becomes 297 x 210,
// while a size already stored as 297 x 210 is left alone.
QSizeF paperSize(const ReportPage &page)
{
    QSizeF size(page.paperWidth, page.paperHeight);
    if (page.landscape && size.width() < size.height())
        size.transpose();
    return size;
}

// The lowest byte is red and the third one blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor colorOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The page the device prints on, without the device's own margins: the file places
// everything from the paper's edge.
void SetUpDevice(QPagedPaintDevice &device, const ReportPage &page)
{
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    device.setPageLayout(QPageLayout(QPageSize(paperSize(page), QPageSize::Millimeter),
                                     page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// Memo text keeps a small gap to its frame.
constexpr double GapX = 2;
constexpr double GapY = 1;

// Draws one object in a fixed order: fill, text, frame, so that the fill covers neither of the
// others. Positions are report units times scale, measured from the band's origin. Lines and
// pictures return early and get no fill, text or frame.
void DrawObject(QPainter &p, const ReportObject &o, const QString &text, double scale, QPointF origin)
{
    const QRectF r(origin.x() + o.left * scale, origin.y() + o.top * scale, o.width * scale, o.height * scale);
    if (o.kind == ReportObject::Line) {
        // A line is the diagonal of its rectangle, so zero height makes it horizontal and zero
        // width vertical. The pen is at least one device unit wide, which keeps thin lines visible
        // at low resolution.
        p.setPen(QPen(Qt::black, std::max(1.0, o.frameWidth * scale)));
        p.drawLine(r.topLeft(), r.bottomRight());
        return;
    }
    if (o.kind == ReportObject::Picture) {
        QImage image;
        if (image.loadFromData(o.picture)) {
            // The picture keeps its proportions and sits at the top left: 200 x 100 pixels in a
            // 100 x 100 box are drawn 100 x 50. Data that cannot be decoded leaves the place
            // blank.
            const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), fitted), image);
        }
        return;
    }
    if (o.fillColor >= 0)
        p.fillRect(r, colorOf(quint32(o.fillColor)));
    if (!text.isEmpty()) {
        QFont font = PrintFont(o.font.name, 10, o.font.bold);
        // Replaces the 10 passed to PrintFont with the object's own size, which may be fractional.
        // Qt does not accept point sizes of zero or less, hence the fallback of 1.
        font.setPointSizeF(o.font.points > 0 ? o.font.points : 1);
        font.setItalic(o.font.italic);
        font.setUnderline(o.font.underline);
        font.setStrikeOut(o.font.strikeOut);
        p.setFont(font);
        p.setPen(colorOf(o.font.color));
        Qt::Alignment align = o.hAlign == ReportObject::Right    ? Qt::AlignRight
                              : o.hAlign == ReportObject::Center ? Qt::AlignHCenter
                              : o.hAlign == ReportObject::Block  ? Qt::AlignJustify
                                                                 : Qt::AlignLeft;
        align |= o.vAlign == ReportObject::Bottom   ? Qt::AlignBottom
                 : o.vAlign == ReportObject::Middle ? Qt::AlignVCenter
                                                    : Qt::AlignTop;
        QTextOption option(align);
        option.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        const QRectF inner = r.adjusted(GapX * scale, GapY * scale, -GapX * scale, -GapY * scale);
        p.save();
        // Text is cut at the outer rectangle, not at the inner one. The restore has to come before
        // the frame, or the clip would take away the outer half of its lines and go on affecting
        // later objects.
        p.setClipRect(r);
        p.drawText(inner, text, option);
        p.restore();
    }
    if (o.frameSides) {
        p.setPen(QPen(Qt::black, std::max(1.0, o.frameWidth * scale)));
        // The sides are bits: 1 left, 2 right, 4 top, 8 bottom. A value of 12 draws top and
        // bottom, 15 the full box.
        if (o.frameSides & 1)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frameSides & 2)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frameSides & 4)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frameSides & 8)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

} // namespace

TReportDocument::TReportDocument(ReportFile report, QList<ReportDataSet> dataSets)
    : m_report(std::move(report)), m_dataSets(std::move(dataSets))
{}

// Fills pages from top to bottom for one report page and appends them to m_pages. Nothing is drawn
// and no text is expanded here; each placed band only keeps its position and copies of the row
// numbers it needs.
void TReportDocument::LayOut(const ReportPage &page, int pageIndex)
{
    const double usable = (paperSize(page).height() - page.topMargin - page.bottomMargin) * ReportUnitsPerMm;
    const int title = firstBand(page, ReportBand::ReportTitle);
    const int pageHeader = firstBand(page, ReportBand::PageHeader);
    const int pageFooter = firstBand(page, ReportBand::PageFooter);
    const int summary = firstBand(page, ReportBand::ReportSummary);
    // The page footer's height is set aside on each page. With 1000 units usable and a footer of
    // 40, other bands end at 960.
    const double limit = usable - (pageFooter >= 0 ? page.bands.at(pageFooter).height : 0);
    double y = 0;
    double contentTop = 0; // below the page head: a band that does not fit there goes on regardless
    int reprintHeader = -1;
    QHash<QString, int> lastRows;

    // Takes the current y and then moves it on by the band's height. The rows are copied because
    // lastRows changes with the next data row. Line is 0 for everything but data bands.
    auto place = [&](int band, const QHash<QString, int> &rows, const QHash<QString, QList<int>> &totals, int line) {
        Placed placed;
        placed.band = band;
        placed.y = y;
        placed.rows = rows;
        placed.totals = totals;
        placed.line = line;
        m_pages.last().bands.append(placed);
        y += page.bands.at(band).height;
    };
    // The report title appears on the first page only, before or after the page header as the
    // layout says. On later pages a remembered header band follows the page header.
    auto startPage = [&](bool first) {
        Page p;
        p.reportPage = pageIndex;
        m_pages.append(p);
        y = 0;
        if (first && title >= 0 && page.titleBeforeHeader)
            place(title, lastRows, {}, 0);
        if (pageHeader >= 0 && (!first || page.bands.at(pageHeader).printOnFirstPage))
            place(pageHeader, lastRows, {}, 0);
        if (first && title >= 0 && !page.titleBeforeHeader)
            place(title, lastRows, {}, 0);
        contentTop = y;
        if (!first && reprintHeader >= 0)
            place(reprintHeader, lastRows, {}, 0);
    };
    // Puts the footer at the limit however short the page is. Its totals are the rows recorded on
    // this page alone, which gives page sums.
    auto endPage = [&]() {
        if (pageFooter < 0)
            return;
        y = limit;
        place(pageFooter, lastRows, m_pages.last().rowsOnPage, 0);
    };
    // Breaks the page at most once and does not test again. With a limit of 960, a band of 20 fits
    // at y 940 but moves on from 950. Testing y against contentTop keeps a band taller than the
    // page from producing empty pages without end.
    auto ensureRoom = [&](double height) {
        if (y + height > limit && y > contentTop) {
            endPage();
            startPage(false);
        }
    };

    startPage(true);
    QHash<QString, QList<int>> allRows;
    QString lastMaster;
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand &band = page.bands.at(b);
        if (band.kind == ReportBand::Header) {
            ensureRoom(band.height);
            place(b, lastRows, {}, 0);
            // Remembered for as long as the data band that follows is running, so a page break
            // within the rows repeats the header. The data band clears it when done, and another
            // header band replaces it.
            reprintHeader = band.reprintOnNewPage ? b : -1;
        } else if (band.kind == ReportBand::MasterData) {
            const ReportDataSet *ds = dataSetNamed(m_dataSets, band.dataSet);
            const QString key = band.dataSet.toLower();
            // A band that names no data set is repeated rowCount times. One that names a missing
            // data set gives no rows at all.
            const int count = ds ? int(ds->rows.size()) : (band.dataSet.isEmpty() ? band.rowCount : 0);
            // A reference into allRows, so no other key may be added to that hash while the loop
            // runs.
            QList<int> &walked = allRows[key];
            for (int r = 0; r < count; ++r) {
                // The room is checked before the row is recorded. If row 40 does not fit, the old
                // page's footer still sees row 39 as current and sums rows up to 39, and row 40
                // counts for the new page.
                ensureRoom(band.height);
                lastRows[key] = r;
                walked.append(r);
                m_pages.last().rowsOnPage[key].append(r);
                // A data band's totals hold just its own row, and its line number starts at 1.
                place(b, lastRows, {{key, {r}}}, r + 1);
            }
            lastMaster = key;
            reprintHeader = -1;
        } else if (band.kind == ReportBand::Footer) {
            ensureRoom(band.height);
            QHash<QString, QList<int>> totals;
            // Totals cover all rows of the last data band before this footer, across page breaks.
            // Before any data band there are none.
            if (!lastMaster.isNull())
                totals.insert(lastMaster, allRows.value(lastMaster));
            place(b, lastRows, totals, 0);
        }
    }
    if (summary >= 0) {
        ensureRoom(page.bands.at(summary).height);
        // The summary gets the rows of all data sets, so it can total any of them.
        place(summary, lastRows, allRows, 0);
    }
    endPage();
}

// Can be called again: the pages are rebuilt from nothing. The time is taken once, so all pages
// carry the same date and time even if drawing takes long.
void TReportDocument::Prepare()
{
    m_pages.clear();
    const QDateTime now = WorkstationNow();
    m_date = now.toString(QStringLiteral("yyyy-MM-dd"));
    m_time = now.toString(QStringLiteral("HH:mm:ss"));
    for (int i = 0; i < m_report.pages.size(); ++i)
        LayOut(m_report.pages.at(i), i);
    // Each report page yields at least one page, so this means that the report has none. Draw
    // relies on it when it takes the first page.
    if (m_pages.isEmpty())
        throw ReportFileError(QStringLiteral("报表文件没有可打印的页面"));
    // A separate pass, because the page total in the scope is final only after the last report
    // page has been laid out.
    for (int i = 0; i < m_pages.size(); ++i) {
        Page &page = m_pages[i];
        const ReportPage &layout = m_report.pages.at(page.reportPage);
        for (Placed &placed : page.bands) {
            ReportScope scope;
            scope.dataSets = &m_dataSets;
            scope.currentRow = placed.rows;
            scope.totalRows = placed.totals;
            scope.page = i + 1;
            scope.totalPages = int(m_pages.size());
            scope.line = placed.line;
            scope.date = m_date;
            scope.time = m_time;
            // Objects that are not memos get an empty entry, so texts and objects share one index.
            // Draw depends on that.
            for (const ReportObject &o : layout.bands.at(placed.band).objects)
                placed.texts << (o.kind == ReportObject::Memo ? ExpandMemoText(o, scope) : QString());
        }
    }
    m_prepared = true;
}

// Gives the texts that are not empty, in band and object order. Before Prepare, or for a page
// number out of range, the list is empty.
QStringList TReportDocument::PageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= m_pages.size())
        return out;
    for (const Placed &placed : m_pages.at(page).bands)
        for (const QString &t : placed.texts)
            if (!t.isEmpty())
                out << t;
    return out;
}

// Paints the prepared pages, preparing them first if that has not been done. When the user aborts,
// it stops before the next page, closes the painter and returns normally, without an exception.
void TReportDocument::Draw(QPagedPaintDevice &device, bool withAbortDialog)
{
    if (!m_prepared)
        Prepare();
    // The paper has to be set before the painter begins, as the first page takes its size from
    // that moment.
    SetUpDevice(device, m_report.pages.at(m_pages.first().reportPage));
    // The flag is shared with other jobs, so an earlier cancellation must not stop this one.
    PrintAborted = false;
    QPainter painter;
    if (!painter.begin(&device))
        throw PrintError(QStringLiteral("打印机无法开始打印"));
    SetAbortableDevice(&device);
    if (withAbortDialog)
        AbortDialog().Show();
    // Positions are stored at 96 units per inch: a device of 600 dpi gives a scale of 6.25.
    const double scale = device.logicalDpiX() / 96.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (withAbortDialog) {
            AbortDialog().Progress(i, int(m_pages.size()));
            // Lets the dialog react to a click; the flag is tested right after it.
            AbortDialog().ProcessMessages();
        }
        if (PrintAborted)
            break;
        const Page &page = m_pages.at(i);
        const ReportPage &layout = m_report.pages.at(page.reportPage);
        if (i > 0) {
            // A new paper size applies to the page started next, so it is set before newPage.
            if (page.reportPage != m_pages.at(i - 1).reportPage)
                SetUpDevice(device, layout);
            device.newPage();
        }
        const QPointF margin(layout.leftMargin * ReportUnitsPerMm * scale, layout.topMargin * ReportUnitsPerMm * scale);
        for (const Placed &placed : page.bands) {
            const ReportBand &band = layout.bands.at(placed.band);
            const QPointF origin = margin + QPointF(0, placed.y * scale);
            for (int k = 0; k < band.objects.size(); ++k)
                DrawObject(painter, band.objects.at(k), placed.texts.value(k), scale, origin);
        }
    }
    painter.end();
    if (withAbortDialog)
        AbortDialog().Hide();
    // The device may be destroyed as soon as the caller goes on, so the registered pointer must
    // not outlive this call.
    SetAbortableDevice(nullptr);
}

// Reads the rows of an already executed query from its present position to the end. On
// cancellation it throws PrintCancelled, so a caller does not get a partly filled set.
ReportDataSet ReadReportDataSet(const QString &name, QSqlQuery &query, bool withAbortDialog)
{
    ReportDataSet ds;
    ds.name = name;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        ds.fields << record.fieldName(i);
        // Only fields of type double carry a precision; -1 marks the others.
        ds.decimals << (record.field(i).metaType().id() == QMetaType::Double ? record.field(i).precision() : -1);
    }
    const int total = query.size();
    PrintAborted = false;
    if (withAbortDialog)
        AbortDialog().Show();
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        ds.rows.append(std::move(row));
        // The dialog is served every 500 rows: with 1200 rows that is after 500 and 1000. A
        // shorter result is read without a check for cancellation.
        if (withAbortDialog && ds.rows.size() % 500 == 0) {
            AbortDialog().Progress(int(ds.rows.size()), total);
            AbortDialog().ProcessMessages();
            if (PrintAborted) {
                AbortDialog().Hide();
                throw PrintCancelled();
            }
        }
    }
    if (withAbortDialog)
        AbortDialog().Hide();
    return ds;
}

// Preparing first lets a layout error surface before the preview opens. The document is captured
// by reference and must live as long as the preview may draw.
void PreviewReport(TReportDocument &document, const QString &title)
{
    document.Prepare();
    ShowPrintPreview(title, [&document](QPagedPaintDevice &device) { document.Draw(device, false); });
}

// The pages are prepared before the device is opened, so a report without pages fails without
// starting a job. This way of printing shows the abort dialog, while the preview does not.
void PrintReportNow(TReportDocument &document, const QString &jobName)
{
    document.Prepare();
    std::unique_ptr<QPagedPaintDevice> device = OpenPrintDevice(jobName);
    if (!device)
        throw PrintError(QStringLiteral("没有可用的打印机"));
    document.Draw(*device, true);
}
