/*
 * Shows a sheet in a table view and prints the same sheet through a canvas job. On the screen the
 * model answers the view's questions cell by cell from the sheet it points to, while merges and
 * sizes are not part of the model and are pushed into the view by ShowSheet. FitWrappedCells then
 * enlarges what ShowSheet set, so it has to run after it. Printing bypasses the model and the zoom
 * and reads the sheet directly, one printed row per sheet row.
 */
#include "printing/sheetview.h"

#include "printing/canvasjob.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <cmath>

namespace {

QFont FontOf(const SheetFont &f)
{
    QFont font(f.name);
    // A size of zero or less becomes 9 points, since Qt refuses such sizes; the zoom in data()
    // also needs a positive point size to multiply.
    font.setPointSizeF(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

Qt::Alignment AlignmentOf(const SheetStyle &s)
{
    Qt::Alignment a;
    switch (s.hAlign) {
    case SheetHAlign::Centre:
        a = Qt::AlignHCenter;
        break;
    case SheetHAlign::Right:
        a = Qt::AlignRight;
        break;
    default:
        a = Qt::AlignLeft;
        break;
    }
    switch (s.vAlign) {
    case SheetVAlign::Top:
        return a | Qt::AlignTop;
    case SheetVAlign::Centre:
        return a | Qt::AlignVCenter;
    case SheetVAlign::Bottom:
        break;
    }
    return a | Qt::AlignBottom;
}

// A column width in characters as tenths of an inch on paper (a character of the
// default 9-point font is about 0.07 inch).
int WidthTenths(double characters)
{
    // 10 characters give 7 tenths; 0.5 would round to 0 and is raised to 1, so no cell is printed
    // without width.
    return std::max(1, static_cast<int>(std::lround(characters * 0.7)));
}

} // namespace

// The model keeps only the pointer, so the sheet must outlive it or be replaced through SetSheet.
// Null is allowed and shows as an empty table.
SheetTableModel::SheetTableModel(const Sheet *sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet) {}

void SheetTableModel::SetSheet(const Sheet *sheet)
{
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

void SheetTableModel::CellsChanged()
{
    // An empty table has no valid corner indexes to report.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void SheetTableModel::SetZoom(double zoom)
{
    m_zoom = zoom > 0 ? zoom : 1;
    CellsChanged();
}

int SheetTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has to answer 0.
    return parent.isValid() || !m_sheet ? 0 : m_sheet->RowCount();
}

int SheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->ColumnCount();
}

QVariant SheetTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid())
        return {};
    const SheetStyle &s = m_sheet->Style(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_sheet->Text(index.row(), index.column());
    case Qt::FontRole: {
        QFont font = FontOf(s.font);
        // A 9-point font at zoom 1.5 is shown at 13.5 points.
        font.setPointSizeF(font.pointSizeF() * m_zoom);
        return font;
    }
    case Qt::TextAlignmentRole:
        return static_cast<int>(AlignmentOf(s));
    default:
        return {};
    }
}

void ShowSheet(QTableView *view, SheetTableModel *model)
{
    view->setModel(model);
    // Spans belong to the view and would otherwise remain from the sheet shown before.
    view->clearSpans();
    const Sheet *sheet = model->GetSheet();
    if (!sheet)
        return;
    // Ranges include both ends: top 2 and bottom 4 span 3 rows.
    for (const SheetRange &m : sheet->Merges())
        view->setSpan(m.top, m.left, m.bottom - m.top + 1, m.right - m.left + 1);
    const QFontMetrics fm(view->font());
    // Widths are in characters: 10 characters with a 7-pixel zero give 70 pixels, plus 5 to spare.
    const int charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < sheet->ColumnCount(); ++c)
        view->setColumnWidth(c, static_cast<int>(sheet->ColumnWidth(c) * charWidth) + 5);
    // Row heights are in points: at 96 dpi a 15-point row becomes 20 pixels.
    const double pixelsPerPoint = view->logicalDpiY() / 72.0;
    for (int r = 0; r < sheet->RowCount(); ++r)
        view->setRowHeight(r, static_cast<int>(sheet->RowHeight(r) * pixelsPerPoint));
}

void FitWrappedCells(QTableView *view, const Sheet &sheet)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QScreen *screen = view->screen();
    // A 1920-pixel screen allows 960 pixels; with no screen the limit is 640, and it never falls
    // below 200.
    const int widest = std::max(200, (screen ? screen->availableGeometry().width() : 1280) / 2);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.features = QStyleOptionViewItem::WrapText;
    // The great height leaves the width as the only limit on the text.
    option.rect = QRect(0, 0, widest, 1 << 20);
    // The view draws a cell one grid line smaller than its row and column.
    const int grid = view->showGrid() ? 1 : 0;
    for (int r = 0; r < sheet.RowCount() && r < model->rowCount(); ++r)
        for (int c = 0; c < sheet.ColumnCount() && c < model->columnCount(); ++c) {
            if (!sheet.Style(r, c).wrap || sheet.MergeAt(r, c) || sheet.Text(r, c).isEmpty())
                continue;
            const QModelIndex index = model->index(r, c);
            const QSize need = view->itemDelegateForIndex(index)->sizeHint(option, index);
            if (view->columnWidth(c) < need.width() + grid)
                view->setColumnWidth(c, need.width() + grid);
            if (view->rowHeight(r) < need.height() + grid)
                view->setRowHeight(r, need.height() + grid);
        }
}

void PrintSheet(const Sheet &sheet, TCanvasPrintJob &job)
{
    const QList<int> &breaks = sheet.PageBreaks();
    for (int r = 0; r < sheet.RowCount() && !job.Aborted(); ++r) {
        CellRow cells;
        bool framed = false;
        for (int c = 0; c < sheet.ColumnCount(); ++c) {
            const SheetRange *m = sheet.MergeAt(r, c);
            int last = c;
            if (m) {
                // The merge was already added as one cell at its left column.
                if (m->left != c)
                    continue;
                last = m->right;
            }
            double width = 0;
            for (int k = c; k <= last; ++k)
                width += sheet.ColumnWidth(k);
            // Lower rows of a merge print an empty cell of the same width, which keeps the later
            // columns in place.
            const bool topOfCell = !m || m->top == r;
            cells.append(PrintCell{topOfCell ? sheet.Text(r, c) : QString(), WidthTenths(width)});
            framed = framed || sheet.Style(r, c).border;
        }
        job.PrintRow(cells, framed, FontOf(sheet.Style(r, 0).font));
        // A break at row r falls after that row, and none follows the last row.
        if (breaks.contains(r) && r + 1 < sheet.RowCount())
            job.NewPage();
    }
}

void PrintSheet(const Sheet &sheet, const QString &jobName)
{
    TCanvasPrintJob job(jobName);
    job.Begin();
    PrintSheet(sheet, job);
    job.End();
}
