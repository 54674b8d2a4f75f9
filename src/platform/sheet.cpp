/*
 * Holds a sheet as rows of cells that grow on demand, where each cell keeps a value and an index
 * into one shared list of styles. Writes to values and styles go through CellAt, which enlarges
 * the sheet first, while reads outside the stored cells give an empty value or the default style.
 * Style setters copy a cell's style, change the copy and look it up in the list, so equal styles
 * share one entry. Merges, widths and page breaks are kept apart from the cells.
 */
#include "platform/sheet.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

Sheet::Sheet(QString name) : m_name(std::move(name))
{
    // Index 0 must be the default style: new cells start with it and StyleIndex returns it for
    // cells that were never stored.
    m_styles.append(SheetStyle());
}

void Sheet::Extend(int rows, int columns)
{
    if (rows > RowCount())
        m_rows.resize(rows);
    if (columns > m_columns)
        m_columns = columns;
}

// The reference holds only until the sheet grows again, since a resize can move the cells.
Sheet::Cell &Sheet::CellAt(int row, int column)
{
    if (row < 0 || column < 0)
        throw std::out_of_range("sheet cell before the first row or column");
    Extend(row + 1, column + 1);
    QVector<Cell> &cells = m_rows[row].cells;
    // Rows are ragged: each one stores cells only up to its last written column, whatever
    // ColumnCount says.
    if (column >= cells.size())
        cells.resize(column + 1);
    return cells[column];
}

void Sheet::SetValue(int row, int column, const QVariant &value)
{
    CellAt(row, column).value = value;
}

QVariant Sheet::Value(int row, int column) const
{
    // The column is tested against this row's own length, after the row itself is known to exist.
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_rows.at(row).cells.size())
        return {};
    return m_rows.at(row).cells.at(column).value;
}

QString Sheet::Text(int row, int column) const
{
    const QVariant v = Value(row, column);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // A fixed number of decimals ("0.00", "#,##0.000") shows them all, after a currency
        // sign ("¥#,##0.00") or as a percentage ("0.00%") when the format says so.
        static const QRegularExpression fixed(QStringLiteral("^(\\x{00A5}?)[#,]*0(?:\\.(0+))?(%?)$"));
        const QRegularExpressionMatch m = fixed.match(Style(row, column).numberFormat);
        if (m.hasMatch()) {
            // With "0.00%", 0.125 becomes 12.5 and shows as "12.50%"; a format without decimals
            // leaves group 2 empty, which gives 0 digits.
            const double value = m.capturedLength(3) > 0 ? v.toDouble() * 100 : v.toDouble();
            QString text = QString::number(value, 'f', int(m.capturedLength(2)));
            // A comma in the format asks for thousands groups: 1234.5 in "#,##0.00" shows as
            // "1,234.50", whatever the system's locale.
            if (Style(row, column).numberFormat.contains(QLatin1Char(',')))
                text = QLocale(QLocale::C).toString(value, 'f', int(m.capturedLength(2)));
            return m.captured(1) + text + m.captured(3);
        }
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

int Sheet::StyleIndex(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_rows.at(row).cells.size())
        return 0;
    return m_rows.at(row).cells.at(column).style;
}

const SheetStyle &Sheet::Style(int row, int column) const
{
    return m_styles.at(StyleIndex(row, column));
}

// Entries are never removed or reordered, so an index stored in a cell stays valid.
int Sheet::Intern(const SheetStyle &style)
{
    // Reports use a handful of styles, so a linear look-up stays cheap.
    const int i = static_cast<int>(m_styles.indexOf(style));
    if (i >= 0)
        return i;
    m_styles.append(style);
    return static_cast<int>(m_styles.size()) - 1;
}

// Creates the cells of the range that don't exist yet; a range with its ends reversed changes
// nothing.
template <typename Change> void Sheet::ChangeStyles(const SheetRange &range, Change change)
{
    int lastFrom = -1;
    int lastTo = -1;
    for (int r = range.top; r <= range.bottom; ++r) {
        for (int c = range.left; c <= range.right; ++c) {
            Cell &cell = CellAt(r, c);
            // Neighbouring cells mostly share a style, so the last translation is reused and the
            // list is searched only when the old index changes.
            if (cell.style != lastFrom) {
                SheetStyle s = m_styles.at(cell.style);
                change(s);
                lastFrom = cell.style;
                lastTo = Intern(s);
            }
            cell.style = lastTo;
        }
    }
}

void Sheet::SetStyle(const SheetRange &range, const SheetStyle &style)
{
    ChangeStyles(range, [&style](SheetStyle &s) { s = style; });
}

void Sheet::SetFont(const SheetRange &range, const SheetFont &font)
{
    ChangeStyles(range, [&font](SheetStyle &s) { s.font = font; });
}

void Sheet::SetAlignment(const SheetRange &range, SheetHAlign hAlign, SheetVAlign vAlign)
{
    ChangeStyles(range, [=](SheetStyle &s) {
        s.hAlign = hAlign;
        s.vAlign = vAlign;
    });
}

void Sheet::SetWrap(const SheetRange &range, bool wrap)
{
    ChangeStyles(range, [=](SheetStyle &s) { s.wrap = wrap; });
}

void Sheet::SetNumberFormat(const SheetRange &range, const QString &format)
{
    ChangeStyles(range, [=](SheetStyle &s) { s.numberFormat = format; });
}

// In a 2 by 2 range the top left cell has outer = 1 + 2 = 3, so Inner gives it 15 & ~3 = 12, its
// right and bottom sides.
void Sheet::SetLines(const SheetRange &range, Lines lines)
{
    for (int r = range.top; r <= range.bottom; ++r) {
        for (int c = range.left; c <= range.right; ++c) {
            int outer = 0;
            outer |= c == range.left ? EdgeLeft : 0;
            outer |= r == range.top ? EdgeTop : 0;
            outer |= c == range.right ? EdgeRight : 0;
            outer |= r == range.bottom ? EdgeBottom : 0;
            const int edges = lines == Lines::All     ? int(EdgeAll)
                              : lines == Lines::Outer ? outer
                              : lines == Lines::Inner ? EdgeAll & ~outer
                                                      : 0;
            ChangeStyles({r, c, r, c}, [edges](SheetStyle &s) {
                // Four sides are stored as border with edges 0, so a full frame has one form and
                // Intern finds it again.
                s.border = edges == EdgeAll;
                s.edges = edges == EdgeAll ? 0 : edges;
            });
        }
    }
}

// Leaves edges alone, so lines on single sides show again once border is off.
void Sheet::SetBorder(const SheetRange &range, bool border)
{
    ChangeStyles(range, [=](SheetStyle &s) { s.border = border; });
}

void Sheet::Merge(const SheetRange &range)
{
    if (range.bottom < range.top || range.right < range.left || range.top < 0 || range.left < 0)
        throw std::invalid_argument("empty merge range");
    for (const SheetRange &m : m_merges) {
        // Both ends are included, so sharing one cell is an overlap, while rows 0-1 and rows 2-3
        // may be merged separately.
        if (range.left <= m.right && m.left <= range.right && range.top <= m.bottom && m.top <= range.bottom)
            throw std::invalid_argument("merge ranges overlap");
    }
    Extend(range.bottom + 1, range.right + 1);
    m_merges.append(range);
}

// The pointer leads into the merge list, so a later Merge can invalidate it.
const SheetRange *Sheet::MergeAt(int row, int column) const
{
    for (const SheetRange &m : m_merges) {
        if (m.Contains(row, column))
            return &m;
    }
    return nullptr;
}

void Sheet::SetColumnWidth(int column, double characters)
{
    if (column < 0)
        return;
    Extend(0, column + 1);
    // Columns skipped by the resize get width 0, which ColumnWidth reads as the default.
    if (column >= m_widths.size())
        m_widths.resize(column + 1);
    m_widths[column] = characters;
}

double Sheet::ColumnWidth(int column) const
{
    if (column >= 0 && column < m_widths.size() && m_widths.at(column) > 0)
        return m_widths.at(column);
    return DefaultColumnWidth;
}

void Sheet::SetRowHeight(int row, double points)
{
    if (row < 0)
        return;
    Extend(row + 1, 0);
    m_rows[row].height = points;
}

double Sheet::RowHeight(int row) const
{
    if (row >= 0 && row < RowCount() && m_rows.at(row).height > 0)
        return m_rows.at(row).height;
    return DefaultRowHeight;
}

// Breaks stay in the order they were added, not sorted by row; a repeated or negative row is
// ignored.
void Sheet::AddPageBreak(int afterRow)
{
    if (afterRow >= 0 && !m_breaks.contains(afterRow))
        m_breaks.append(afterRow);
}
