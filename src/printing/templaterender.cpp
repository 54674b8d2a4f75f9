/*
 * Lays a print template out as page items and, when a sheet is attached, copies titles and grid
 * rows into it. DrawReport sets the paper, starts the page list and draws one record; DrawRecord
 * then draws the statics alone, or the grid page by page or cell by cell, with the statics
 * repeated by DrawGridPage. Items go to the page m_page points at, so BeginReport must run before
 * any drawing. The sheet gets rows only once DrawGridHeader has written the first header, and
 * FinishMirror closes it with the titles below the grid.
 */
#include "printing/templaterender.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace {

// Sheet sizes from template units: row heights were given in twips, widths in 1/256 characters.
double SheetRowHeight(int units)
{
    // 60 units give 337.8, rounded to 338 twips, which is 16.9 points.
    return std::round(units * 5.63) / 20.0;
}

double SheetColumnWidth(int units)
{
    // 200 units give 2766 / 256, about 10.8 characters.
    return std::round(units * 13.83) / 256.0;
}

SheetHAlign SheetAlignOf(int align)
{
    return align == 1 ? SheetHAlign::Right : align == 2 ? SheetHAlign::Centre : SheetHAlign::Left;
}

int HorizontalFlag(int align)
{
    return align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

int VerticalFlag(int align)
{
    // The codes differ from the horizontal ones: here 2 and anything unknown mean centred, there
    // anything unknown means left.
    return align == 0 ? Qt::AlignTop : align == 1 ? Qt::AlignBottom : Qt::AlignVCenter;
}

// The metrics the fitting needs, per font: reports draw thousands of cells in a few fonts.
struct FontMeasure {
    double halfWide = 0; // half the width of a two-byte character
    double line = 0;     // the height of a line
};

// The key holds the properties of a font that change its metrics; colour is left out. The
// reference points into the cache and a later insertion may move the entries, so finish with it
// before measuring another font.
const FontMeasure &Measure(const TxxFont &font)
{
    static QHash<QString, FontMeasure> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(font.name).arg(font.size).arg(font.bold).arg(font.italic);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QFontMetricsF fm(PageFont(font));
        it = cache.insert(key, FontMeasure{fm.horizontalAdvance(QStringLiteral("高")) / 2.0, fm.height()});
    }
    return it.value();
}

// Texts are measured as the printers of the designer did: bytes of the GBK text.
int ByteLength(const QString &text)
{
    // "ab高" counts 4, and 4 half widths make the estimated width of the text.
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 128 ? 1 : 2;
    return n;
}

} // namespace

TTemplateRenderer::TTemplateRenderer(TPrintTemplate &tpl, TemplatePages &pages) : m_tpl(tpl), m_pages(pages) {}

void TTemplateRenderer::SetPaper(int width, int height)
{
    m_pages.width = width;
    m_pages.height = height;
    m_pages.orientation = m_tpl.Orientation;
}

void TTemplateRenderer::BeginReport()
{
    m_headerMirrored = false;
    m_sheetRow = 0;
    m_sheetColumns = 0;
    m_firstDataRow = -1;
    m_titlesBelow.clear();
    m_pages.pages.clear();
    m_pages.pages.append(TemplatePage());
    m_page = &m_pages.pages.last();
}

// PageDone runs before the new page is added, so it gets the number of the page just finished.
void TTemplateRenderer::NewReportPage()
{
    if (PageDone)
        PageDone(m_pages.Count());
    m_pages.pages.append(TemplatePage());
    // Appending may move the pages in memory, so the pointer has to be taken anew each time.
    m_page = &m_pages.pages.last();
}

// Drops empty pages at the end but keeps the first one even when it is empty. The last page is
// reported after that, with its final number.
void TTemplateRenderer::EndReport()
{
    // The record that saw more main rows after it opened a page nobody drew on.
    while (m_pages.Count() > 1 && m_pages.pages.last().items.isEmpty())
        m_pages.pages.removeLast();
    m_page = m_pages.pages.isEmpty() ? nullptr : &m_pages.pages.last();
    if (PageDone)
        PageDone(m_pages.Count());
}

void TTemplateRenderer::DrawReport()
{
    SetPaper(m_tpl.PageWidth, m_tpl.PageHeight);
    BeginReport();
    int column = 0;
    int row = 0;
    try {
        DrawRecord(column, row);
    } catch (...) {
        // A cancelled or failed drawing is tidied as well, so the pages drawn so far stay usable;
        // the exception then goes on to the caller.
        EndReport();
        throw;
    }
    EndReport();
}

void TTemplateRenderer::CheckCancel()
{
    // An exception leaves the nested page, grid and row loops at one stroke.
    if (Cancelled && Cancelled())
        throw TemplateCancelled();
}

QSize TTemplateRenderer::CellSize() const
{
    // Counts below 1 are taken as 1, which also keeps the divisions from a zero. Three columns on
    // a 2100 wide page give cells 700 wide.
    const int columns = m_tpl.ModelColCount > 0 ? m_tpl.ModelColCount : 1;
    const int rows = m_tpl.ModelRowCount > 0 ? m_tpl.ModelRowCount : 1;
    return QSize(m_pages.width / columns, m_pages.height / rows);
}

// Draws the main data's current record and leaves that row current; moving on is up to the caller.
// With model 1 the caller keeps cellColumn and cellRow between calls, so the next record goes on
// in the next free cell.
void TTemplateRenderer::DrawRecord(int &cellColumn, int &cellRow)
{
    CheckCancel();
    TemplateDataSet &main = *m_tpl.MainData();
    if (m_tpl.Model != 1) {
        if (m_tpl.Grids.isEmpty())
            DrawStatics(QPoint(0, 0));
        else
            DrawGridPages();
        if (main.Active()) {
            // Next and Prior together only look whether another record follows. On the last row
            // Next stops just behind it and Prior comes back to it.
            main.Next();
            if (!main.Eof())
                NewReportPage();
            main.Prior();
        }
        return;
    }
    if (!m_tpl.Grids.isEmpty()) {
        DrawGridCells(cellColumn, cellRow);
        return;
    }
    const QSize cell = CellSize();
    const int columns = m_tpl.ModelColCount > 0 ? m_tpl.ModelColCount : 1;
    const int rows = m_tpl.ModelRowCount > 0 ? m_tpl.ModelRowCount : 1;
    DrawStatics(QPoint(cellColumn * cell.width(), cellRow * cell.height()));
    // With 3 columns, the record after column 2 starts at column 0 of the next row.
    if (++cellColumn >= columns) {
        cellColumn = 0;
        ++cellRow;
    }
    if (!main.Active())
        return;
    main.Next();
    const bool more = !main.Eof();
    main.Prior();
    // A new page needs both a full page and a further record, so a last page that is exactly full
    // is not followed by a blank one.
    if (more && cellRow >= rows) {
        cellRow = 0;
        NewReportPage();
    }
}

void TTemplateRenderer::AddLine(QPoint a, QPoint b, int color, int width)
{
    PageItem item;
    item.kind = PageItem::Line;
    // A QRect made from two points gives back the same points as its corners, which is how
    // PaintTemplatePage gets both ends of the line.
    item.rect = QRect(a, b);
    item.color = DesignerColor(color);
    item.penWidth = width;
    m_page->items.append(item);
}

void TTemplateRenderer::AddFill(const QRect &rect, int color)
{
    PageItem item;
    item.kind = PageItem::Fill;
    item.rect = rect;
    item.color = DesignerColor(color);
    m_page->items.append(item);
}

void TTemplateRenderer::DrawLine(const TxxLine &line, QPoint origin)
{
    const QPoint a(line.left + origin.x(), line.top + origin.y());
    // Direction 1 runs to the right, any other value downwards.
    const QPoint b = line.direction == 1 ? a + QPoint(line.length, 0) : a + QPoint(0, line.length);
    AddLine(a, b, line.color, 2);
}

void TTemplateRenderer::DrawTextBox(const QString &text, const TxxFont &font, QRect box, int hAlign, int vAlign,
                                    bool disperse)
{
    if (!disperse || text.isEmpty()) {
        PageItem item;
        item.rect = box;
        item.text = text;
        item.font = font;
        item.flags = HorizontalFlag(hAlign) | VerticalFlag(vAlign) | Qt::TextSingleLine;
        m_page->items.append(item);
        return;
    }
    // Each character centred in an equal share of the width.
    const int slot = box.width() / static_cast<int>(text.size());
    // The division drops the remainder: 3 characters in 100 units start at 0, 33 and 66, and 1
    // unit at the right stays free.
    for (int i = 0; i < text.size(); ++i) {
        PageItem item;
        item.rect = QRect(box.left() + i * slot, box.top(), slot, box.height());
        item.text = text.at(i);
        item.font = font;
        item.flags = Qt::AlignHCenter | VerticalFlag(vAlign) | Qt::TextSingleLine;
        m_page->items.append(item);
    }
}

// Gathers the statics into title rows for the sheet, joining texts at nearly the same height. The
// test uses the top of the row's first text, which does not move: 115 joins a row begun at 100,
// while 125 does not. Font size, weight and height come from that first text too, and joined texts
// stand in the order they arrive, labels before edits.
void TTemplateRenderer::AddTitleLine(const QString &text, const TxxFont &font, int top, int height)
{
    for (TitleLine &line : m_titles) {
        if (std::abs(line.top - top) < 20) {
            line.text += QStringLiteral("    ") + text;
            return;
        }
    }
    TitleLine line;
    line.text = text;
    line.fontSize = font.size;
    line.bold = font.bold;
    line.top = top;
    line.height = height;
    line.aboveGrid = !m_tpl.Grids.isEmpty() && top < m_tpl.Grids.first().top;
    m_titles.append(line);
}

void TTemplateRenderer::SortTitleLines()
{
    std::stable_sort(m_titles.begin(), m_titles.end(),
                     [](const TitleLine &a, const TitleLine &b) { return a.top < b.top; });
    // The first title also takes the blank space above it: top 80 and height 50 make a row of 130.
    if (!m_titles.isEmpty() && m_titles.first().aboveGrid)
        m_titles.first().height += m_titles.first().top;
}

// Runs again for each grid page or cell, so the title rows are collected afresh each time. They
// take the tops without the origin, because AddTitleLine compares them with the grid's own top in
// the template.
void TTemplateRenderer::DrawStatics(QPoint origin)
{
    m_titles.clear();
    for (const TxxLine &line : m_tpl.Lines) {
        if (line.visible && line.print)
            DrawLine(line, origin);
    }
    for (const TxxLabel &label : m_tpl.Labels) {
        if (!label.visible || !label.print)
            continue;
        const QString text = m_tpl.GetLabelText(label);
        DrawTextBox(text, label.font, QRect(label.left + origin.x(), label.top + origin.y(), label.width, label.height),
                    label.hAlign, label.vAlign, label.disperse);
        AddTitleLine(text, label.font, label.top, label.height);
    }
    for (const TxxEdit &edit : m_tpl.Edits) {
        if (!edit.visible || !edit.print)
            continue;
        const QString text = m_tpl.GetEditText(edit);
        DrawTextBox(text, edit.font, QRect(edit.left + origin.x(), edit.top + origin.y(), edit.width, edit.height),
                    edit.hAlign, edit.vAlign, edit.disperse);
        AddTitleLine(text, edit.font, edit.top, edit.height);
    }
    SortTitleLines();
}

// Limits the grid's rows to those of the current main row. When the two cannot be tied, because a
// set is closed or the field is missing on either side, the grid keeps its filter and its
// position.
void TTemplateRenderer::ApplyMasterFilter()
{
    if (m_tpl.Grids.isEmpty())
        return;
    const QString field = m_tpl.Grids.first().masterField;
    TemplateDataSet &grid = *m_tpl.GridData();
    TemplateDataSet &main = *m_tpl.MainData();
    if (field.isEmpty() || !main.Active() || !grid.Active() || !grid.HasField(field) || !main.HasField(field))
        return;
    grid.SetFilter(field, main.Value(main.FieldIndex(field)));
    grid.First();
}

void TTemplateRenderer::DrawGridPages()
{
    ApplyMasterFilter();
    TemplateDataSet &grid = *m_tpl.GridData();
    if (!grid.Active() || !m_tpl.Grids.first().visible)
        return;
    TxxGrid &g = m_tpl.Grids.first();
    // Row numbers and the column range start over for each main record.
    g.firstCol = g.lastCol = g.rowNo = g.pageEndRowNo = 0;
    while (!grid.Eof()) {
        DrawGridPage(QPoint(0, 0));
        // A page is opened only while rows are left, so the last grid page has no empty one after
        // it.
        if (!grid.Eof())
            NewReportPage();
    }
}

void TTemplateRenderer::DrawGridCells(int &cellColumn, int &cellRow)
{
    ApplyMasterFilter();
    TemplateDataSet &grid = *m_tpl.GridData();
    if (!grid.Active() || !m_tpl.Grids.first().visible)
        return;
    TxxGrid &g = m_tpl.Grids.first();
    g.firstCol = g.lastCol = g.rowNo = g.pageEndRowNo = 0;
    const QSize cell = CellSize();
    const int columns = m_tpl.ModelColCount > 0 ? m_tpl.ModelColCount : 1;
    const int rows = m_tpl.ModelRowCount > 0 ? m_tpl.ModelRowCount : 1;
    while (!grid.Eof()) {
        // The step to the next row or page is made before drawing, not after it, so a page is
        // opened only when a cell is really needed. A column left past the end is put right here
        // on the next call.
        if (cellColumn >= columns) {
            cellColumn = 0;
            ++cellRow;
        }
        if (cellRow >= rows) {
            cellRow = 0;
            NewReportPage();
        }
        DrawGridPage(QPoint(cellColumn * cell.width(), cellRow * cell.height()));
        ++cellColumn;
    }
}

void TTemplateRenderer::DrawGridPage(QPoint origin)
{
    TxxGrid &g = m_tpl.Grids.first();
    TemplateDataSet &grid = *m_tpl.GridData();
    DrawStatics(origin);
    FitGridColumns();
    int depth = 1;
    for (const TxxGridCol &c : g.cols)
        depth = std::max(depth, static_cast<int>(c.heads.size()));
    if (g.printHeader)
        depth = DrawGridHeader(origin);
    if (g.printDetail) {
        DrawGridRows(origin, depth);
    } else {
        // Without detail the rows are still used up; the callers loop until the grid data end and
        // would otherwise not stop.
        while (!grid.Eof())
            grid.Next();
    }
    // A grid wider than its area shows its columns a range at a time.
    const int count = static_cast<int>(g.cols.size());
    // With 8 columns and lastCol 3 the next page starts at column 4; after column 7 it starts at 0
    // again.
    g.firstCol = g.lastCol < count - 1 ? g.lastCol + 1 : 0;
}

// Sets lastCol to the last column that still fits, counted from firstCol. In a grid 1000 wide with
// columns of 400, the third brings the sum to 1200, so columns 0 and 1 show now and column 2
// begins the next range.
void TTemplateRenderer::FitGridColumns()
{
    TxxGrid &g = m_tpl.Grids.first();
    const int count = static_cast<int>(g.cols.size());
    if (g.firstCol >= count)
        g.firstCol = 0;
    int sum = 0;
    g.lastCol = count - 1;
    for (int i = 0; i < count; ++i) {
        const TxxGridCol &c = g.cols.at(i);
        // Fixed columns before the range still take up width, because Shown repeats them; hidden
        // and unprinted ones take none.
        if (!c.visible || !c.print || (!c.fixed && i < g.firstCol))
            continue;
        sum += c.width;
        if (sum > g.width) {
            g.lastCol = i - 1;
            break;
        }
    }
    // A column wider than the whole grid still shows, cut at the grid's edge.
    if (g.lastCol < g.firstCol)
        g.lastCol = g.firstCol;
}

// Header, rows, row heights, totals and sheet rows all ask this one test, which keeps their
// columns in line.
bool TTemplateRenderer::Shown(int column) const
{
    const TxxGrid &g = m_tpl.Grids.first();
    const TxxGridCol &c = g.cols.at(column);
    return c.visible && c.print && (c.fixed || (column >= g.firstCol && column <= g.lastCol));
}

// Draws the caption boxes and returns the number of header levels. Equal captions are joined
// downwards first and then across neighbouring columns: columns headed Stock/Count and Stock/Price
// give one Stock box over both, with Count and Price below it.
int TTemplateRenderer::DrawGridHeader(QPoint origin)
{
    TxxGrid &g = m_tpl.Grids.first();
    QVector<int> shown;
    for (int i = 0; i < g.cols.size(); ++i) {
        // The marks live in the template and are left over from the previous page; uncleared, the
        // joined captions would be skipped.
        for (TGridHead &h : g.cols[i].heads)
            h.merged = false;
        if (Shown(i))
            shown << i;
    }
    const int top = g.top + origin.y();
    int x = g.left + origin.x();
    int depth = 1;
    struct MirrorCell {
        int top, left, bottom, right;
        QString caption;
    };
    QList<MirrorCell> cells;
    for (int si = 0; si < shown.size(); ++si) {
        TxxGridCol &col = g.cols[shown.at(si)];
        const int levels = static_cast<int>(col.heads.size());
        depth = std::max(depth, levels);
        for (int k = 0; k < levels; ++k) {
            if (col.heads.at(k).merged)
                continue;
            const QString caption = col.heads.at(k).caption;
            int n = k + 1;
            // After this, n is one past the last level of the box.
            while (n < levels && col.heads.at(n).caption == caption && !col.heads.at(n).merged)
                ++n;
            int width = col.width;
            int sj = si + 1;
            for (; sj < shown.size(); ++sj) {
                TxxGridCol &other = g.cols[shown.at(sj)];
                bool same = true;
                // A neighbour joins only if it has the same free caption on all levels from k to n
                // - 1, so that the box stays a rectangle.
                for (int m = k; m < n && same; ++m)
                    same = m < other.heads.size() && other.heads.at(m).caption == caption && !other.heads.at(m).merged;
                if (!same)
                    break;
                // Marked so that the neighbour's own turn skips the levels this box already
                // covers.
                for (int m = k; m < n; ++m)
                    other.heads[m].merged = true;
                width += other.width;
            }
            const QRect box(x, top + g.fixHeight * k, width, g.fixHeight * (n - k));
            // The fill stays inside the box so that it does not cover the lines drawn around it.
            AddFill(box.adjusted(4, 4, -2, -2), g.fixColor);
            DrawFittedText(caption, box, g.headFont, g.printVLine ? 2 : col.align);
            // QRect counts its last unit as inside: a box at 100 with width 50 has its right at
            // 149, so one more is added to reach the true edge at 150.
            if (g.printVLine)
                AddLine(box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 1), g.lineColor, 1);
            if (g.printHLine)
                AddLine(box.bottomLeft() + QPoint(0, 1), box.bottomRight() + QPoint(1, 1), g.lineColor, 1);
            // Both ends are inclusive. Levels serve as sheet rows and places among the shown
            // columns as sheet columns.
            cells.append({k, si, n - 1, sj - 1, caption});
            // The loop's own step then goes on to n, the first level below the box.
            k = n - 1;
        }
        // Only this column's width, even under a wider box, since the neighbours take their own
        // turn in the loop.
        x += col.width;
    }
    const int height = g.fixHeight * depth;
    const int left = g.left + origin.x();
    const int border = g.borderWidth + 1;
    if (g.printVLine) {
        AddLine(QPoint(left, top), QPoint(left, top + height), g.borderColor, border);
        AddLine(QPoint(x, top), QPoint(x, top + height), g.borderColor, border);
    }
    // A hidden column whose first caption contains this mark asks for lines between groups. The
    // header then gets its top and bottom line even when horizontal lines are off.
    const bool groupLines = std::any_of(g.cols.cbegin(), g.cols.cend(), [](const TxxGridCol &c) {
        return !c.visible && c.heads.value(0).caption.contains(QStringLiteral("打印横线"));
    });
    if (g.printHLine || groupLines)
        AddLine(QPoint(left, top), QPoint(x, top), g.borderColor, border);
    if (groupLines)
        AddLine(QPoint(left, top + height), QPoint(x, top + height), g.borderColor, border);

    // Only the first header drawn goes to the sheet; headers repeated on later pages would break
    // up its rows.
    if (m_sheet && !m_headerMirrored) {
        m_headerMirrored = true;
        // Set before the titles are written, because WriteTitleRow merges across this many
        // columns.
        m_sheetColumns = static_cast<int>(shown.size());
        for (const TitleLine &t : std::as_const(m_titles)) {
            if (t.aboveGrid)
                WriteTitleRow(t);
            else
                m_titlesBelow << t;
        }
        const int first = m_sheetRow;
        for (const MirrorCell &c : cells) {
            const SheetRange range{first + c.top, c.left, first + c.bottom, c.right};
            m_sheet->SetText(range.top, range.left, c.caption);
            if (range.bottom > range.top || range.right > range.left)
                m_sheet->Merge(range);
        }
        SheetStyle style;
        style.font = SheetFont{g.headFont.name, static_cast<double>(g.headFont.size), g.headFont.bold, false};
        style.hAlign = SheetHAlign::Centre;
        style.vAlign = SheetVAlign::Centre;
        style.wrap = true;
        style.border = true;
        if (m_sheetColumns > 0)
            m_sheet->SetStyle({first, 0, first + depth - 1, m_sheetColumns - 1}, style);
        for (int level = 0; level < depth; ++level)
            m_sheet->SetRowHeight(first + level, SheetRowHeight(g.fixHeight));
        for (int si = 0; si < shown.size(); ++si)
            m_sheet->SetColumnWidth(si, SheetColumnWidth(g.cols.at(shown.at(si)).width));
        // From here on m_sheetRow is the next free row, and MirrorRow appends to it.
        m_sheetRow = first + depth;
        m_firstDataRow = m_sheetRow;
    }
    return depth;
}

// Gives the height a row needs for its longest text, at least the detail height. A column 110 wide
// has room for 100; an estimate of 250 needs 3 lines, and at 40 a line the row becomes 124 high.
int TTemplateRenderer::RowHeightFor(const QStringList &texts) const
{
    const TxxGrid &g = m_tpl.Grids.first();
    const FontMeasure &m = Measure(g.rowFont);
    int height = g.detailHeight;
    int i = 0;
    for (int c = 0; c < g.cols.size(); ++c) {
        if (!Shown(c))
            continue;
        const int room = g.cols.at(c).width - 10;
        // The texts cover the shown columns only, so they have an index of their own beside the
        // column number.
        const double estimate = ByteLength(texts.at(i++)) * m.halfWide;
        if (room > 0 && estimate > room)
            height = std::max(height, static_cast<int>(std::ceil(estimate / room) * m.line) + 4);
    }
    return height;
}

// Draws rows from the grid's current one until the area is full or the data end, adding up the
// totals on the way. At least one row is taken before the room is tested, so even a row taller
// than the area moves the report forward.
void TTemplateRenderer::DrawGridRows(QPoint origin, int depth)
{
    TxxGrid &g = m_tpl.Grids.first();
    TemplateDataSet &grid = *m_tpl.GridData();
    const int bottom = g.top + g.height + origin.y();
    const int areaTop = g.top + origin.y() + (g.printHeader ? depth * g.fixHeight : 0);
    const int left = g.left + origin.x();
    int y = areaTop;
    int groupColumn = -1;
    QVector<int> shown;
    for (int c = 0; c < g.cols.size(); ++c) {
        const TxxGridCol &col = g.cols.at(c);
        // The first hidden column with the mark decides the groups; its value is compared but not
        // printed.
        if (groupColumn < 0 && !col.visible && col.heads.value(0).caption.contains(QStringLiteral("打印横线")))
            groupColumn = c;
        if (Shown(c))
            shown << c;
    }
    int right = left;
    for (int c : shown)
        right += g.cols.at(c).width;
    // An interval of 5 draws a line after rows 5, 10 and so on of this page; 0 or less draws one
    // after each row.
    const auto hLineDue = [&g](int rowsOnPage) {
        return g.printHLine && (g.interval <= 0 || rowsOnPage % g.interval == 0);
    };
    int rowsOnPage = 0;
    while (!grid.Eof()) {
        CheckCancel();
        QStringList texts;
        for (int c : shown)
            texts << m_tpl.GetCellText(g.cols[c]);
        // The floor of 1 lets y advance and keeps the division for the blank rows from a zero.
        const int rowHeight = std::max(1, RowHeightFor(texts));
        // Read before Next, since the group line below compares it with the value of the following
        // row.
        const QString group = groupColumn >= 0 ? m_tpl.GetCellText(g.cols[groupColumn]) : QString();
        int x = left;
        for (int i = 0; i < shown.size(); ++i) {
            TxxGridCol &col = g.cols[shown.at(i)];
            DrawFittedText(texts.at(i), QRect(x + 5, y, col.width - 10, rowHeight), g.rowFont, col.align);
            if (col.valueKind == 1) {
                ++col.page.count;
                ++col.report.count;
            } else if (col.valueKind == 2) {
                // Adds the number read from the printed text, not the raw field, so a total
                // follows the figures as they are shown.
                const double v = ExprNumber(texts.at(i), 0);
                col.page.sum += v;
                col.report.sum += v;
            }
            x += col.width;
            if (g.printVLine)
                AddLine(QPoint(x, y), QPoint(x, y + rowHeight), g.lineColor, 1);
        }
        MirrorRow(texts, rowHeight);
        grid.Next();
        y += rowHeight;
        ++rowsOnPage;
        ++g.rowNo;
        if (groupColumn >= 0 && !grid.Eof() && m_tpl.GetCellText(g.cols[groupColumn]) != group)
            AddLine(QPoint(left, y), QPoint(right, y), g.lineColor, 1);
        if (hLineDue(rowsOnPage))
            AddLine(QPoint(left, y), QPoint(right, y), g.lineColor, 1);
        const bool ended = grid.Eof();
        // Page totals come when the data end or when less than reservedRows times this row's
        // height is left. DrawTotalRow moves y down, so the test for a further row counts the
        // totals in.
        if (ended || bottom - y < g.reservedRows * rowHeight) {
            if (g.fillAll && ended) {
                // 330 units left at a row height of 50 make 6 blank rows, with 30 units unused.
                // They go to the sheet as well.
                const int empty = (bottom - y) / rowHeight;
                for (int e = 0; e < empty; ++e) {
                    int ex = left;
                    for (int c : shown) {
                        ex += g.cols.at(c).width;
                        if (g.printVLine)
                            AddLine(QPoint(ex, y), QPoint(ex, y + rowHeight), g.lineColor, 1);
                    }
                    MirrorRow(QStringList(shown.size(), QString()), rowHeight);
                    y += rowHeight;
                    if (g.printHLine)
                        AddLine(QPoint(left, y), QPoint(right, y), g.lineColor, 1);
                }
            }
            DrawTotalRow(origin, y, TotalSetKind::Page);
        }
        if (y + rowHeight > bottom)
            break;
    }
    g.pageEndRowNo = g.rowNo;
    // Report totals follow only the last row of the data, below the page totals.
    if (grid.Eof())
        DrawTotalRow(origin, y, TotalSetKind::Report);
    if (m_sheet && m_sheetRow > 0)
        m_sheet->AddPageBreak(m_sheetRow - 1);
    const int border = g.borderWidth + 1;
    if (g.printVLine) {
        AddLine(QPoint(left, areaTop), QPoint(left, y), g.borderColor, border);
        AddLine(QPoint(right, areaTop), QPoint(right, y), g.borderColor, border);
    }
    // A printed header has already drawn the line at its own top.
    if (g.printHLine && !g.printHeader)
        AddLine(QPoint(left, areaTop), QPoint(right, areaTop), g.borderColor, border);
    if (g.printHLine || groupColumn >= 0)
        AddLine(QPoint(left, y), QPoint(right, y), g.borderColor, border);
}

// Draws one totals row at y and moves y below it. Without a column to total, nothing is drawn, y
// stays and the result is false; the counters are cleared in both cases.
bool TTemplateRenderer::DrawTotalRow(QPoint origin, int &y, TotalSetKind set)
{
    TxxGrid &g = m_tpl.Grids.first();
    const bool page = set == TotalSetKind::Page;
    int x = g.left + origin.x();
    bool any = false;
    QStringList texts;
    QVector<int> lines;
    for (int c = 0; c < g.cols.size(); ++c) {
        if (!Shown(c))
            continue;
        const TxxGridCol &col = g.cols.at(c);
        const TotalSet &s = page ? col.page : col.report;
        // Kind 0 totals per page, 1 for the report and 2 for both.
        const bool kind =
            page ? (col.totalKind == 0 || col.totalKind == 2) : (col.totalKind == 1 || col.totalKind == 2);
        QString text;
        if (kind && (!s.text.isEmpty() || col.valueKind == 1 || col.valueKind == 2)) {
            text = TotalValue(col, set);
            // A column that neither counts nor sums and whose total text is its own field gets
            // that text evaluated as an expression instead.
            if (col.valueKind == 0 && s.text == col.field)
                text = EvaluateTotalExpr(g, s.text, set);
            DrawFittedText(text, QRect(x + 5, y, col.width - 10, g.detailHeight), g.rowFont, col.align);
            any = true;
        }
        // Columns without a total add an empty text, since MirrorRow matches texts to columns by
        // their place.
        texts << text;
        x += col.width;
        lines << x;
    }
    // Cleared only after all columns are worked out, because the expression is given the whole
    // grid. Clearing the page set leaves the report set running.
    for (TxxGridCol &col : g.cols) {
        TotalSet &s = page ? col.page : col.report;
        s.count = 0;
        s.sum = 0;
    }
    if (!any)
        return false;
    if (g.printVLine) {
        for (int lx : lines)
            AddLine(QPoint(lx, y), QPoint(lx, y + g.detailHeight), g.lineColor, 1);
    }
    MirrorRow(texts, g.detailHeight, true);
    y += g.detailHeight;
    if (g.printHLine)
        AddLine(QPoint(g.left + origin.x(), y), QPoint(x, y), g.lineColor, 1);
    return true;
}

// Shrinks the font until the text fits the box, first by the height of one line, then by the
// estimated number of wrapped lines. In a box 100 wide and 80 high, an estimate of 250 needs 3
// lines; at 30 each they make 90, so the size drops by one and is measured again. Shrinking goes
// no lower than size 6, and a text still too long keeps its full wording.
void TTemplateRenderer::DrawFittedText(const QString &text, QRect box, const TxxFont &font, int alignment)
{
    if (text.isEmpty())
        return;
    TxxFont f = font;
    while (box.height() < Measure(f).line && f.size > 6)
        --f.size;
    const int bytes = ByteLength(text);
    for (;;) {
        const FontMeasure &m = Measure(f);
        const double estimate = bytes * m.halfWide;
        if (box.width() > 0 && estimate > box.width()) {
            const int lines = static_cast<int>(std::ceil(estimate / box.width()));
            if (lines * m.line > box.height() && f.size >= 7) {
                --f.size;
                continue;
            }
            // Centres the lines by lowering the top: 3 lines of 26 in a height of 80 move it down
            // by 1. The item is therefore aligned to the top.
            if (lines * m.line < box.height())
                box.setTop(box.top() + static_cast<int>((box.height() - lines * m.line) / 2));
        } else if (m.line < box.height()) {
            box.setTop(box.top() + static_cast<int>((box.height() - m.line) / 2));
        }
        break;
    }
    PageItem item;
    item.rect = box;
    item.text = text;
    item.font = f;
    item.flags = HorizontalFlag(alignment) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    m_page->items.append(item);
}

// Adds one row to the sheet, with one text for each shown column in order. Nothing is written
// before the header, which fixes where the data start, so a grid printed without a header has no
// rows in the sheet.
void TTemplateRenderer::MirrorRow(const QStringList &texts, int height, bool totals)
{
    if (!m_sheet || !m_headerMirrored)
        return;
    const TxxGrid &g = m_tpl.Grids.first();
    SheetStyle style;
    style.font = SheetFont{g.rowFont.name, static_cast<double>(g.rowFont.size), g.rowFont.bold, false};
    style.vAlign = SheetVAlign::Centre;
    style.wrap = true;
    style.border = true;
    int i = 0;
    for (int c = 0; c < g.cols.size() && i < texts.size(); ++c) {
        if (!Shown(c))
            continue;
        const TxxGridCol &col = g.cols.at(c);
        style.hAlign = SheetAlignOf(col.align);
        WriteExportCell(*m_sheet, m_sheetRow, i, texts.at(i), MirrorColumn(col, totals), style);
        ++i;
    }
    m_sheet->SetRowHeight(m_sheetRow, SheetRowHeight(height));
    ++m_sheetRow;
}

ExportColumn TTemplateRenderer::MirrorColumn(const TxxGridCol &column, bool totals) const
{
    // A column that shows a number field of the grid's rows or sums them holds numbers,
    // and a count is one in the totals rows.
    ExportColumn kind;
    kind.field = column.field;
    const TemplateDataSet *data = m_tpl.GridData();
    // A field the data do not have gives -1; such a column holds numbers only if it sums, or
    // counts in a totals row.
    const int f = data ? data->FieldIndex(column.field) : -1;
    kind.number = column.valueKind == 2 || (totals && column.valueKind == 1) || (f >= 0 && !data->IsTextField(f));
    return kind;
}

// Writes a title across the width of the grid, bold ones centred and others at the left. At least
// one column is assumed, so the range stays valid for a grid that shows none.
void TTemplateRenderer::WriteTitleRow(const TitleLine &title)
{
    const int columns = std::max(1, m_sheetColumns);
    SheetStyle style;
    style.font = SheetFont{QStringLiteral("宋体"), static_cast<double>(title.fontSize), title.bold, false};
    style.hAlign = title.bold ? SheetHAlign::Centre : SheetHAlign::Left;
    style.vAlign = SheetVAlign::Centre;
    style.wrap = true;
    const SheetRange range{m_sheetRow, 0, m_sheetRow, columns - 1};
    m_sheet->SetText(m_sheetRow, 0, title.text);
    m_sheet->SetStyle(range, style);
    if (columns > 1)
        m_sheet->Merge(range);
    m_sheet->SetRowHeight(m_sheetRow, SheetRowHeight(title.height));
    ++m_sheetRow;
}

// Call it after the last page is drawn, as it appends below the rows written so far. The list is
// emptied afterwards, so a second call adds nothing.
void TTemplateRenderer::FinishMirror()
{
    if (!m_sheet || !m_headerMirrored)
        return;
    for (const TitleLine &t : std::as_const(m_titlesBelow))
        WriteTitleRow(t);
    m_titlesBelow.clear();
}
