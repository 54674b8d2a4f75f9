#include "printing/gridprint.h"

#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/printdevice.h"
#include "foundation/screenhost.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "platform/workbook.h"
#include "printing/abortform.h"
#include "printing/canvasjob.h"
#include "printing/exportcells.h"
#include "printing/printfonts.h"
#include "printing/printpreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// Grid pixels per sheet character of width.
constexpr double PixelsPerCharacter = 7.0;
// The height of a line of the 9-point bold column titles, in points.
constexpr double TitleLinePoints = 12.0;

SheetStyle LineStyle(double size, bool bold, SheetHAlign align)
{
    SheetStyle s;
    s.font.size = size;
    s.font.bold = bold;
    s.hAlign = align;
    s.vAlign = SheetVAlign::Centre;
    s.wrap = true;
    return s;
}

// A line of text over the sheet's whole width, its height grown for the lines it needs.
void WriteLine(Sheet &sheet, int row, int columns, const QString &text, const SheetStyle &style, double lineHeight,
               double widthTotal)
{
    sheet.SetText(row, 0, text);
    const SheetRange range{row, 0, row, std::max(0, columns - 1)};
    if (columns > 1)
        sheet.Merge(range);
    sheet.SetStyle(range, style);
    // About two bytes of a Chinese text per character of column width.
    const double perLine = std::max(1.0, widthTotal * 2);
    const int lines = 1 + int(text.toLocal8Bit().size() / perLine);
    sheet.SetRowHeight(row, lineHeight * lines);
}

// The workbook format a number column shows with: the grid's own fixed pattern
// ("0.00", "#,##0.00"), else the decimals the field holds (NUMERIC(14,2): "0.00").
QString numberFormatOf(const YkGridColumn &column, const YkField &field)
{
    static const QRegularExpression fixed(QStringLiteral("^[#,]*0(\\.0+)?$"));
    if (!column.DisplayFormat.isEmpty())
        return fixed.match(column.DisplayFormat).hasMatch() ? column.DisplayFormat : QString();
    if ((field.kind == FieldKind::Float || field.kind == FieldKind::Currency) && field.precision > 0)
        return DecimalsFormat(field.precision);
    return QString();
}

// How the workbook holds a grid column: a number field's values as numbers in the
// column's format; a pick-list column shows texts, whatever its field holds.
ExportColumn exportColumnOf(const YkGrid &grid, int column)
{
    ExportColumn kind;
    const int f = grid.fieldIndexOf(column);
    const YkQuery *ds = grid.dataSet();
    if (f < 0 || !ds || !grid.column(column).PickList.isEmpty())
        return kind;
    const YkField &field = ds->Field(f);
    kind.field = field.name;
    kind.number = IsNumberKind(field.kind);
    if (kind.number)
        kind.format = numberFormatOf(grid.column(column), field);
    return kind;
}

// What a cell holds in the workbook: the text the grid shows, or the number itself where a
// column of texts holds a number in that row (a total row's count of rows under a name).
QVariant exportValueOf(const YkGrid &grid, int row, int column, const ExportColumn &kind)
{
    const QString text = grid.cellText(row, column).trimmed();
    const YkGridColumn &c = grid.column(column);
    const int f = grid.fieldIndexOf(column);
    if (kind.number || f < 0 || !c.PickList.isEmpty() || c.Checkboxes)
        return text;
    const QVariant value = grid.dataSet()->Value(row, f);
    return IsNumberValue(value) ? value : QVariant(text);
}

QString HeadingText(const YkGrid &grid, int column)
{
    const QStringList parts = grid.titleParts(column);
    return parts.isEmpty() ? grid.column(column).Title : parts.join(QLatin1Char('\n'));
}

} // namespace

Sheet BuildGridSheet(const YkGrid &grid, const GridPrintTexts &texts, int *headingRowOut)
{
    Sheet sheet;
    // The columns the grid hides are left out; the others follow one another.
    QList<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.isColumnVisible(c))
            shown << c;
    const int columns = int(shown.size());
    double widthTotal = 0;
    for (int c = 0; c < columns; ++c) {
        const double width = grid.columnWidthPx(shown.at(c)) / PixelsPerCharacter;
        sheet.SetColumnWidth(c, width);
        widthTotal += width;
    }
    int row = 0;
    if (!texts.Title.isEmpty()) {
        WriteLine(sheet, row, columns, texts.Title, LineStyle(16, true, SheetHAlign::Centre), 30, widthTotal);
        ++row;
    }
    if (!texts.Subtitle.isEmpty())
        WriteLine(sheet, row++, columns, texts.Subtitle, LineStyle(11, false, SheetHAlign::Left), 20, widthTotal);
    if (!texts.Heading3.isEmpty())
        WriteLine(sheet, row++, columns, texts.Heading3, LineStyle(11, false, SheetHAlign::Left), 20, widthTotal);
    const int headingRow = row++;
    if (headingRowOut)
        *headingRowOut = headingRow;
    SheetStyle heading = LineStyle(9, true, SheetHAlign::Centre);
    heading.border = true;
    // A grouped title ("西药|零售金额") stands on lines of its own: the row takes them all and
    // each column the widest of its lines, so that no title is cut short.
    const QFontMetricsF titleMetrics(PrintFont(heading.font.name, int(heading.font.size), true));
    int titleLines = 1;
    for (int c = 0; c < columns; ++c) {
        const QString title = HeadingText(grid, shown.at(c));
        sheet.SetText(headingRow, c, title);
        sheet.SetStyle({headingRow, c, headingRow, c}, heading);
        const QStringList lines = title.split(QLatin1Char('\n'));
        titleLines = std::max(titleLines, int(lines.size()));
        double widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, titleMetrics.horizontalAdvance(line));
        const double width = widest / PixelsPerCharacter + 1;
        if (width > sheet.ColumnWidth(c)) {
            widthTotal += width - sheet.ColumnWidth(c);
            sheet.SetColumnWidth(c, width);
        }
    }
    const double headingHeight = texts.Subtitle.isEmpty() && texts.Heading3.isEmpty() ? 15 : 25;
    sheet.SetRowHeight(headingRow, std::max(headingHeight, titleLines * TitleLinePoints + 3));

    SheetStyle cell = LineStyle(9, false, SheetHAlign::Left);
    cell.wrap = false;
    cell.border = true;
    const YkQuery *ds = grid.dataSet();
    const int records = ds && ds->Active() ? ds->RecordCount() : 0;
    QList<ExportColumn> kinds;
    for (int c = 0; c < columns; ++c)
        kinds << exportColumnOf(grid, shown.at(c));
    for (int r = 0; r < records; ++r, ++row) {
        for (int c = 0; c < columns; ++c) {
            const QString text = grid.cellText(r, shown.at(c)).trimmed();
            SheetStyle s = cell;
            // Numbers stand to the right, as the grid shows them.
            s.hAlign = IsNumericText(text) ? SheetHAlign::Right : SheetHAlign::Left;
            WriteExportCell(sheet, row, c, exportValueOf(grid, r, shown.at(c), kinds.at(c)), kinds.at(c), s);
        }
        sheet.SetRowHeight(row, 15);
    }
    // The grid's footer totals, then the two footer lines.
    for (int f = 0; f < grid.footerRowCount(); ++f, ++row) {
        for (int c = 0; c < columns; ++c) {
            SheetStyle s = cell;
            s.hAlign = SheetHAlign::Right;
            // A count of rows is a number whatever its column holds (a date, a name).
            ExportColumn kind = kinds.at(c);
            const QList<YkGridFooter> &footers = grid.column(shown.at(c)).Footers;
            if (f < footers.size() && footers.at(f).kind == YkGridFooter::Count) {
                kind.number = true;
                kind.format = DecimalsFormat(0);
            }
            WriteExportCell(sheet, row, c, grid.footerText(f, shown.at(c)), kind, s);
        }
    }
    if (!texts.Footer1.trimmed().isEmpty())
        WriteLine(sheet, row++, columns, texts.Footer1, LineStyle(11, false, SheetHAlign::Left), 15, widthTotal);
    if (!texts.Footer2.trimmed().isEmpty())
        WriteLine(sheet, row++, columns, texts.Footer2, LineStyle(11, false, SheetHAlign::Left), 15, widthTotal);
    sheet.Extend(row, columns);
    return sheet;
}

namespace {

struct SheetGeometry {
    QList<double> width; // of each column, scaled to the page
    double scale = 1;
};

// The columns one page of a band shows, left to right, and where each starts.
struct PageBand {
    QList<int> columns;
    QList<double> x;
    double Width(const SheetGeometry &g) const { return columns.isEmpty() ? 0 : x.last() + g.width.at(columns.last()); }
};

// The least print size of a glyph: a wide list is not shrunk below it.
constexpr double ReadablePoints = 7.0;

double NaturalWidth(const Sheet &sheet, double dpi)
{
    double total = 0;
    for (int c = 0; c < sheet.ColumnCount(); ++c)
        total += sheet.ColumnWidth(c) * dpi * 7.0 / 96.0;
    return total;
}

// The least scale at which the sheet's smallest text still prints at a readable size.
double ReadableScale(const Sheet &sheet)
{
    double smallest = 0;
    for (int r = 0; r < sheet.RowCount(); ++r)
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            if (!sheet.Text(r, c).isEmpty() && sheet.Style(r, c).font.size > 0 &&
                (smallest == 0 || sheet.Style(r, c).font.size < smallest))
                smallest = sheet.Style(r, c).font.size;
    return smallest > 0 ? std::min(1.0, ReadablePoints / smallest) : 1.0;
}

SheetGeometry Geometry(const Sheet &sheet, double pageWidth, double dpi, bool fitToWidth)
{
    SheetGeometry g;
    const double pxPerChar = dpi * 7.0 / 96.0;
    const double total = NaturalWidth(sheet, dpi);
    // Fit to the page width, never enlarge, and never below a readable size: what is still
    // too wide then prints in bands of columns, one after the other.
    g.scale = total > pageWidth && total > 0
                  ? (fitToWidth ? pageWidth / total : std::max(pageWidth / total, ReadableScale(sheet)))
                  : 1;
    for (int c = 0; c < sheet.ColumnCount(); ++c)
        g.width << sheet.ColumnWidth(c) * pxPerChar * g.scale;
    return g;
}

// A column of texts (a code, a name) rather than of figures: below the headings it holds
// some text and no number.
bool IsTextColumn(const Sheet &sheet, int headingRow, int column)
{
    bool any = false;
    for (int r = headingRow + 1; r < sheet.RowCount(); ++r) {
        if (sheet.MergeAt(r, column))
            continue;
        const QVariant v = sheet.Value(r, column);
        if (v.isNull())
            continue;
        if (v.typeId() != QMetaType::QString)
            return false;
        any = any || !v.toString().trimmed().isEmpty();
    }
    return any;
}

// Splits the columns from first on into the fewest slices that each fit room, as evenly
// as those few allow, so that no page is left with one stray column.
QList<QList<int>> Slices(const SheetGeometry &g, int first, double room)
{
    const int columns = int(g.width.size());
    const auto split = [&](double cap) {
        QList<QList<int>> out;
        double used = 0;
        for (int c = first; c < columns; ++c) {
            if (out.isEmpty() || (used + g.width.at(c) > cap + 0.5 && !out.last().isEmpty())) {
                out.append(QList<int>());
                used = 0;
            }
            out.last() << c;
            used += g.width.at(c);
        }
        return out;
    };
    const QList<QList<int>> fewest = split(room);
    if (fewest.size() < 2)
        return fewest;
    // The narrowest page width that still needs no more slices.
    double low = 0;
    double high = room;
    for (int c = first; c < columns; ++c)
        low = std::max(low, g.width.at(c));
    for (int i = 0; i < 40 && high - low > 0.5; ++i) {
        const double mid = (low + high) / 2;
        if (split(mid).size() <= fewest.size())
            high = mid;
        else
            low = mid;
    }
    return split(high);
}

// A column that shows nothing below its headings: hidden, or empty in every row.
bool IsBlankColumn(const Sheet &sheet, int headingRow, const SheetGeometry &g, int column)
{
    if (g.width.at(column) < 1)
        return true;
    for (int r = headingRow + 1; r < sheet.RowCount(); ++r)
        if (!sheet.MergeAt(r, column) && !sheet.Text(r, column).trimmed().isEmpty())
            return false;
    return true;
}

// The pages' bands: a list too wide for the page runs on in further bands, each of which
// repeats the list's leading code and name columns so that its rows can be told apart. A
// leading column that shows nothing (an id most drugs lack) does not tell rows apart: the
// code and name are looked for after it, and it keeps its place before them.
QList<PageBand> Bands(const Sheet &sheet, int headingRow, const SheetGeometry &g, double pageWidth)
{
    const int columns = int(g.width.size());
    double total = 0;
    for (double w : g.width)
        total += w;
    int keys = 0;
    double keyWidth = 0;
    if (total > pageWidth + 0.5) {
        int found = 0;
        double width = 0;
        for (int c = 0; c < columns && found < 2; ++c) {
            const bool blank = IsBlankColumn(sheet, headingRow, g, c);
            if ((!blank && !IsTextColumn(sheet, headingRow, c)) || width + g.width.at(c) > pageWidth / 3)
                break;
            width += g.width.at(c);
            if (!blank) {
                ++found;
                keys = c + 1;
                keyWidth = width;
            }
        }
    }
    QList<PageBand> bands;
    for (const QList<int> &slice : Slices(g, keys, pageWidth - keyWidth)) {
        PageBand band;
        double x = 0;
        for (int c = 0; c < keys; ++c) {
            band.columns << c;
            band.x << x;
            x += g.width.at(c);
        }
        for (int c : slice) {
            band.columns << c;
            band.x << x;
            x += g.width.at(c);
        }
        bands << band;
    }
    if (bands.isEmpty())
        bands << PageBand();
    return bands;
}

void DrawCell(QPainter &p, const Sheet &sheet, int row, int column, const QRectF &r, const SheetGeometry &g, double dpi)
{
    const SheetStyle &style = sheet.Style(row, column);
    const QString text = sheet.Text(row, column);
    if (!text.isEmpty()) {
        QFont font = PrintFont(style.font.name, 9, style.font.bold);
        font.setPointSizeF(std::max(1.0, style.font.size * std::max(g.scale, 0.5)));
        font.setItalic(style.font.italic);
        font.setUnderline(style.font.underline);
        font.setStrikeOut(style.font.strikeOut);
        p.setFont(font);
        Qt::Alignment a = style.hAlign == SheetHAlign::Right    ? Qt::AlignRight
                          : style.hAlign == SheetHAlign::Centre ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
        a |= style.vAlign == SheetVAlign::Top      ? Qt::AlignTop
             : style.vAlign == SheetVAlign::Centre ? Qt::AlignVCenter
                                                   : Qt::AlignBottom;
        QTextOption option(a);
        option.setWrapMode(style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // A text longer than its cell ends at the cell's edge, never in its neighbour.
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        const double gap = dpi / 96.0 * 2;
        p.drawText(r.adjusted(gap, 0, -gap, 0), text, option);
        p.restore();
    }
    const int edges = style.Edges();
    if (edges) {
        p.setPen(QPen(Qt::black, std::max(1.0, dpi / 150.0)));
        if (edges == EdgeAll) {
            p.drawRect(r);
        } else {
            if (edges & EdgeLeft)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (edges & EdgeTop)
                p.drawLine(r.topLeft(), r.topRight());
            if (edges & EdgeRight)
                p.drawLine(r.topRight(), r.bottomRight());
            if (edges & EdgeBottom)
                p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
}

// One sheet row across the band's columns. A merged line (a title, a condition line, a
// footer) spans all of the band's columns it covers, so its text is laid out on the page
// as a whole rather than cut where the band's columns end.
void DrawRow(QPainter &p, const Sheet &sheet, int row, double y, double height, const PageBand &band,
             const SheetGeometry &g, double dpi)
{
    for (int i = 0; i < band.columns.size(); ++i) {
        const int c = band.columns.at(i);
        const SheetRange *merge = sheet.MergeAt(row, c);
        if (merge && merge->top != row)
            continue;
        int last = i;
        if (merge) {
            while (last + 1 < band.columns.size() && merge->Contains(row, band.columns.at(last + 1)))
                ++last;
        }
        const QRectF r(band.x.at(i), y, band.x.at(last) + g.width.at(band.columns.at(last)) - band.x.at(i), height);
        if (r.width() >= 1)
            DrawCell(p, sheet, merge ? merge->top : row, merge ? merge->left : c, r, g, dpi);
        i = last;
    }
}

} // namespace

// Turns a portrait page to landscape when the sheet is wider than the page.
static void FitPageToSheet(const Sheet &sheet, QPagedPaintDevice &device)
{
    const double dpi = device.logicalDpiX();
    if (NaturalWidth(sheet, dpi) <= device.width())
        return;
    const QPageLayout layout = device.pageLayout();
    if (layout.orientation() == QPageLayout::Portrait)
        device.setPageOrientation(QPageLayout::Landscape);
}

void DrawSheetFitted(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool fitToWidth)
{
    FitPageToSheet(sheet, device);
    DrawSheet(sheet, headingRow, device, false, fitToWidth);
}

void DrawSheet(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool withAbortDialog, bool fitToWidth)
{
    QPainter p;
    PrintAborted = false;
    if (!p.begin(&device))
        throw PrintError(QStringLiteral("打印机无法开始打印"));
    SetAbortableDevice(&device);
    if (withAbortDialog)
        AbortDialog().Show();
    struct Finish {
        QPainter &p;
        bool dialog;
        ~Finish()
        {
            if (p.isActive())
                p.end();
            if (dialog)
                AbortDialog().Hide();
            SetAbortableDevice(nullptr);
        }
    } finish{p, withAbortDialog};
    const double dpi = device.logicalDpiY();
    const double pageHeight = device.height();
    const SheetGeometry g = Geometry(sheet, device.width(), dpi, fitToWidth);
    auto heightOf = [&](int row) { return sheet.RowHeight(row) * dpi / 72.0 * std::max(g.scale, 0.5); };
    const double footer = dpi / 3;
    const double pageWidth = device.width();
    const QList<PageBand> bands = Bands(sheet, headingRow, g, pageWidth);
    int page = 1;
    double y = 0;
    auto pageNumber = [&] {
        p.save();
        p.setClipping(false);
        p.setFont(PrintFont(QString(), 9));
        p.drawText(QRectF(0, pageHeight - footer, pageWidth, footer), Qt::AlignCenter,
                   QStringLiteral("第%1页").arg(page));
        p.restore();
    };
    auto nextPage = [&](int row) {
        pageNumber();
        if (withAbortDialog) {
            AbortDialog().Progress(row, sheet.RowCount());
            AbortDialog().ProcessMessages();
        }
        if (PrintAborted)
            return false;
        device.newPage();
        ++page;
        y = 0;
        return true;
    };
    for (int b = 0; b < bands.size(); ++b) {
        const PageBand &band = bands.at(b);
        if (b > 0 && !nextPage(0))
            return;
        // Nothing of a band reaches past its own columns or into the page foot.
        const QRectF area(0, 0, std::min(pageWidth, band.Width(g)), pageHeight - footer);
        p.setClipRect(area);
        for (int row = 0; row < sheet.RowCount(); ++row) {
            const double h = heightOf(row);
            if (y + h > pageHeight - footer && y > 0) {
                if (!nextPage(row))
                    return;
                p.setClipRect(area);
                // The column headings head every page.
                if (headingRow >= 0 && row > headingRow) {
                    DrawRow(p, sheet, headingRow, y, heightOf(headingRow), band, g, dpi);
                    y += heightOf(headingRow);
                }
            }
            DrawRow(p, sheet, row, y, h, band, g, dpi);
            y += h;
        }
    }
    pageNumber();
}

// Number formats of the window's commands, in the workbook's own codes.
namespace {
const QString CurrencyFormat = QStringLiteral("\u00A5#,##0.00");
const QString ThousandsFormat = QStringLiteral("#,##0.00");
const QString PercentFormat = QStringLiteral("0.00%");

// A workbook's first sheet as the window's sheet: its values, in the default look.
Sheet SheetOfWorkbook(const WorkbookSheet &book)
{
    Sheet sheet(book.name.isEmpty() ? QStringLiteral("Sheet1") : book.name);
    int columns = 0;
    for (int r = 0; r < book.rows.size(); ++r) {
        const WorkbookRow &row = book.rows.at(r);
        columns = std::max(columns, int(row.size()));
        for (int c = 0; c < row.size(); ++c) {
            const WorkbookCell &cell = row.at(c);
            switch (cell.kind) {
            case WorkbookCell::Text:
                sheet.SetText(r, c, cell.text);
                break;
            case WorkbookCell::Number:
                sheet.SetValue(r, c, cell.number);
                break;
            case WorkbookCell::Date:
                sheet.SetValue(r, c, cell.date);
                break;
            default:
                break;
            }
        }
    }
    sheet.Extend(int(book.rows.size()), columns);
    return sheet;
}
} // namespace

TfrmPrintGrid::TfrmPrintGrid(YkGrid *grid, GridPrintTexts texts, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("frmPrintGrid"));
    setWindowTitle(m_texts.Title);
    m_model = new SheetTableModel(&m_sheet, this);
    F1Book = new QTableView(this);
    F1Book->setObjectName(QStringLiteral("F1Book"));
    F1Book->setModel(m_model);
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto *open = button("BtnOpen", QStringLiteral("打开文件"));
    BtnSave = button("BtnSave", QStringLiteral("保存文件"));
    BtnRebuild = button("BtnRebuild", QStringLiteral("重新统计"));
    auto *setup = button("BtnPrintSetup", QStringLiteral("打印设置"));
    BtnPrint = button("BtnPrint", QStringLiteral("打印"));
    BtnExit = button("BtnExit", QStringLiteral("退出"));
    auto *font = button("BtnFont", QStringLiteral("设置字体"));
    auto *select = button("BtnSelect", QStringLiteral("选择"));
    auto *left = button("BtnLeft", QStringLiteral("左对齐"));
    auto *centre = button("BtnCentre", QStringLiteral("居中"));
    auto *right = button("BtnRight", QStringLiteral("右对齐"));
    auto *noLines = button("BtnNoLines", QStringLiteral("清除边框"));
    auto *allLines = button("BtnAllLines", QStringLiteral("生成内外边框"));
    auto *outer = button("BtnOuterLines", QStringLiteral("生成外边框"));
    auto *inner = button("BtnInnerLines", QStringLiteral("生成内边框"));
    CmbZoom = new QComboBox(this);
    CmbZoom->setObjectName(QStringLiteral("CmbZoom"));
    for (int percent : {10, 25, 50, 75, 100, 150, 200, 400})
        CmbZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    CmbZoom->setCurrentIndex(CmbZoom->findData(100));

    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {open, BtnSave, BtnRebuild, setup, BtnPrint, BtnExit})
        bar->addWidget(b);
    bar->addWidget(new QLabel(QStringLiteral("显示比例："), this));
    bar->addWidget(CmbZoom);
    for (QPushButton *b : {font, select, left, centre, right, noLines, allLines, outer, inner})
        bar->addWidget(b);
    bar->addStretch();

    // The menus run the same handlers as the buttons.
    auto *menu = new QMenuBar(this);
    const auto item = [this](QMenu *m, const QString &caption, auto handler) {
        connect(m->addAction(caption), &QAction::triggered, this, [this, handler] { RunHandler(handler); });
    };
    QMenu *file = menu->addMenu(QStringLiteral("文件(&F)"));
    item(file, QStringLiteral("打开(&O)"), [this] { BtnOpenClick(); });
    item(file, QStringLiteral("保存(&S)"), [this] { BtnSaveClick(); });
    file->addSeparator();
    item(file, QStringLiteral("退出(&X)"), [this] { reject(); });
    QMenu *format = menu->addMenu(QStringLiteral("格式(&O)"));
    item(format, QStringLiteral("字体(&F)..."), [this] { BtnFontClick(); });
    QMenu *horizontal = format->addMenu(QStringLiteral("水平对齐方式(&H)"));
    item(horizontal, QStringLiteral("左对齐(&L)"), [this] { AlignHorizontally(SheetHAlign::Left); });
    item(horizontal, QStringLiteral("居中(&M)"), [this] { AlignHorizontally(SheetHAlign::Centre); });
    item(horizontal, QStringLiteral("右对齐(&R)"), [this] { AlignHorizontally(SheetHAlign::Right); });
    QMenu *vertical = format->addMenu(QStringLiteral("垂直对齐方式(&V)"));
    item(vertical, QStringLiteral("上对齐(&T)"), [this] { AlignVertically(SheetVAlign::Top); });
    item(vertical, QStringLiteral("居中(&M)"), [this] { AlignVertically(SheetVAlign::Centre); });
    item(vertical, QStringLiteral("下对齐(&B)"), [this] { AlignVertically(SheetVAlign::Bottom); });
    QMenu *numbers = format->addMenu(QStringLiteral("数字格式(&N)"));
    item(numbers, QStringLiteral("普通格式(G)"), [this] { SetNumberFormat(QString()); });
    item(numbers, QStringLiteral("货币格式(&C)"), [this] { SetNumberFormat(CurrencyFormat); });
    item(numbers, QStringLiteral("千位分隔符(&S)"), [this] { SetNumberFormat(ThousandsFormat); });
    item(numbers, QStringLiteral("百分数(&P)"), [this] { SetNumberFormat(PercentFormat); });

    auto *lay = new QVBoxLayout(this);
    lay->setMenuBar(menu);
    lay->addLayout(bar);
    lay->addWidget(F1Book, 1);
    const auto onClick = [this](QPushButton *b, auto handler) {
        connect(b, &QPushButton::clicked, this, [this, handler] { RunHandler(handler); });
    };
    onClick(open, [this] { BtnOpenClick(); });
    onClick(BtnSave, [this] { BtnSaveClick(); });
    onClick(BtnRebuild, [this] { BuildSheet(); });
    onClick(setup, [this] { BtnPrintSetupClick(); });
    onClick(BtnPrint, [this] { BtnPrintClick(); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    onClick(font, [this] { BtnFontClick(); });
    onClick(select, [this] { SelectAllClick(); });
    onClick(left, [this] { AlignOnToolBar(SheetHAlign::Left); });
    onClick(centre, [this] { AlignOnToolBar(SheetHAlign::Centre); });
    onClick(right, [this] { AlignOnToolBar(SheetHAlign::Right); });
    onClick(noLines, [this] { SetLines(Sheet::Lines::None); });
    onClick(allLines, [this] { SetLines(Sheet::Lines::All); });
    onClick(outer, [this] { SetLines(Sheet::Lines::Outer); });
    onClick(inner, [this] { SetLines(Sheet::Lines::Inner); });
    connect(CmbZoom, &QComboBox::activated, this, [this](int index) { SetZoom(CmbZoom->itemData(index).toInt()); });
    BuildSheet();
}

TfrmPrintGrid::~TfrmPrintGrid() = default;

void TfrmPrintGrid::ShowCurrentSheet()
{
    m_model->SetSheet(&m_sheet);
    m_model->SetZoom(m_zoom / 100.0);
    ShowSheet(F1Book, m_model);
    const double zoom = m_zoom / 100.0;
    for (int c = 0; c < m_sheet.ColumnCount(); ++c)
        F1Book->setColumnWidth(c, std::max(1, int(m_sheet.ColumnWidth(c) * PixelsPerCharacter * zoom)));
    for (int r = 0; r < m_sheet.RowCount(); ++r)
        F1Book->setRowHeight(r, std::max(1, int(F1Book->rowHeight(r) * zoom)));
    FitWrappedCells(F1Book, m_sheet);
}

void TfrmPrintGrid::BuildSheet()
{
    if (!m_grid)
        return;
    m_sheet = BuildGridSheet(*m_grid, m_texts, &m_headingRow);
    ShowCurrentSheet();
    const YkQuery *ds = m_grid->dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        ShowError(QStringLiteral("没有您要的统计结果！"));
}

void TfrmPrintGrid::BtnOpenClick()
{
    const QString path = FileDialogs().getOpenFileName(this, QStringLiteral("打开文件"), QString(),
                                                       QStringLiteral("Excel 工作簿 (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    // A file that cannot be read leaves the sheet as it was, without a word.
    try {
        m_sheet = SheetOfWorkbook(ReadFirstSheet(path));
    } catch (const std::exception &) {
        return;
    }
    // The opened sheet has no heading row of this list to repeat.
    m_headingRow = -1;
    ShowCurrentSheet();
}

void TfrmPrintGrid::BtnPrintSetupClick()
{
    PrintTarget target = m_target;
    if (ChoosePrintTarget(target, QStringLiteral("打印设置")))
        m_target = target;
}

void TfrmPrintGrid::SetZoom(int percent)
{
    m_zoom = std::clamp(percent, 10, 400);
    const int at = CmbZoom->findData(m_zoom);
    if (at >= 0)
        CmbZoom->setCurrentIndex(at);
    ShowCurrentSheet();
}

QList<SheetRange> TfrmPrintGrid::Selection() const
{
    QList<SheetRange> out;
    if (!F1Book->selectionModel())
        return out;
    for (const QItemSelectionRange &r : F1Book->selectionModel()->selection())
        out << SheetRange{r.top(), r.left(), r.bottom(), r.right()};
    if (out.isEmpty() && F1Book->currentIndex().isValid()) {
        const QModelIndex at = F1Book->currentIndex();
        out << SheetRange{at.row(), at.column(), at.row(), at.column()};
    }
    return out;
}

template <typename Change> void TfrmPrintGrid::ChangeSelection(Change change)
{
    for (const SheetRange &range : Selection())
        change(range);
    m_model->CellsChanged();
    FitWrappedCells(F1Book, m_sheet);
}

void TfrmPrintGrid::BtnFontClick()
{
    const QList<SheetRange> ranges = Selection();
    if (ranges.isEmpty())
        return;
    const SheetFont &now = m_sheet.Style(ranges.first().top, ranges.first().left).font;
    QFont initial(now.name);
    initial.setPointSizeF(now.size > 0 ? now.size : 9);
    QFontDialog dialog(initial, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    SheetFont font;
    font.name = chosen.family();
    font.size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : now.size;
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    font.underline = chosen.underline();
    font.strikeOut = chosen.strikeOut();
    ChangeSelection([&](const SheetRange &r) { m_sheet.SetFont(r, font); });
}

void TfrmPrintGrid::SelectAllClick()
{
    F1Book->selectAll();
}

void TfrmPrintGrid::AlignOnToolBar(SheetHAlign align)
{
    ChangeSelection([&](const SheetRange &r) {
        m_sheet.SetAlignment(r, align, SheetVAlign::Bottom);
        m_sheet.SetWrap(r, true);
    });
}

void TfrmPrintGrid::AlignHorizontally(SheetHAlign align)
{
    ChangeSelection([&](const SheetRange &range) {
        for (int r = range.top; r <= range.bottom; ++r)
            for (int c = range.left; c <= range.right; ++c)
                m_sheet.SetAlignment({r, c, r, c}, align, m_sheet.Style(r, c).vAlign);
    });
}

void TfrmPrintGrid::AlignVertically(SheetVAlign align)
{
    ChangeSelection([&](const SheetRange &range) {
        for (int r = range.top; r <= range.bottom; ++r)
            for (int c = range.left; c <= range.right; ++c)
                m_sheet.SetAlignment({r, c, r, c}, m_sheet.Style(r, c).hAlign, align);
    });
}

void TfrmPrintGrid::SetNumberFormat(const QString &format)
{
    ChangeSelection([&](const SheetRange &r) { m_sheet.SetNumberFormat(r, format); });
}

void TfrmPrintGrid::SetLines(Sheet::Lines lines)
{
    ChangeSelection([&](const SheetRange &r) { m_sheet.SetLines(r, lines); });
}

void TfrmPrintGrid::BtnPrintClick()
{
    const QString job = m_texts.Title.isEmpty() ? QStringLiteral("打印") : m_texts.Title;
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(job, m_target)) {
        // A list wider than the page is offered in landscape; the user still chooses.
        FitPageToSheet(m_sheet, *printer);
        if (!ChoosePrinter(*printer, job))
            return;
        DrawSheet(m_sheet, m_headingRow, *printer, true);
        return;
    }
    ShowPrintPreview(job, [this](QPagedPaintDevice &device) { DrawSheetFitted(m_sheet, m_headingRow, device); });
}

void TfrmPrintGrid::BtnSaveClick()
{
    QString path = FileDialogs().getSaveFileName(this, QStringLiteral("保存文件"), QString(),
                                                 QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    path = SaveNameWithExtension(path, QStringLiteral(".xlsx"));
    PrintAborted = false;
    bool saved = false;
    {
        AbortDialog().Show();
        struct Hide {
            ~Hide() { AbortDialog().Hide(); }
        } hide;
        try {
            saved = SaveSheetAsXlsx(m_sheet, path, [](int done, int total) {
                AbortDialog().Progress(done, total);
                AbortDialog().ProcessMessages();
                return !PrintAborted;
            });
        } catch (const std::exception &e) {
            ShowError(
                QStringLiteral("文件%1保存失败: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
            return;
        }
    }
    if (saved)
        TellSavedAt(path);
}

void PrintGrid(YkGrid *Grid, const QString &Title, const QString &Subtitle, const QString &Footer1,
               const QString &Footer2, const QString &Heading3, const QString &Text4)
{
    if (!Grid)
        return;
    TfrmPrintGrid form(Grid, {Title, Subtitle, Footer1, Footer2, Heading3, Text4}, HostWindow());
    form.setWindowState(Qt::WindowMaximized);
    ShowModal(&form);
}
