#include "printing/gridprint.h"

#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/printdevice.h"
#include "foundation/screenhost.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "printing/abortform.h"
#include "printing/canvasjob.h"
#include "printing/exportcells.h"
#include "printing/printfonts.h"
#include "printing/printpreview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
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
    for (int c = 0; c < columns; ++c) {
        sheet.SetText(headingRow, c, HeadingText(grid, shown.at(c)));
        sheet.SetStyle({headingRow, c, headingRow, c}, heading);
    }
    sheet.SetRowHeight(headingRow, texts.Subtitle.isEmpty() && texts.Heading3.isEmpty() ? 15 : 25);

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
            WriteExportCell(sheet, row, c, text, kinds.at(c), s);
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
    QList<double> x; // left edge of each column, one more for the right edge
    double scale = 1;
    // The columns on the page being drawn: a merged cell (a title) centres on them.
    double bandLeft = 0;
    double bandRight = 1e12;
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

SheetGeometry Geometry(const Sheet &sheet, double pageWidth, double dpi)
{
    SheetGeometry g;
    const double pxPerChar = dpi * 7.0 / 96.0;
    const double total = NaturalWidth(sheet, dpi);
    // Fit to the page width, never enlarge, and never below a readable size: what is still
    // too wide then prints in bands of columns, one after the other.
    g.scale = total > pageWidth && total > 0 ? std::max(pageWidth / total, ReadableScale(sheet)) : 1;
    double x = 0;
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        g.x << x;
        x += sheet.ColumnWidth(c) * pxPerChar * g.scale;
    }
    g.x << x;
    return g;
}

void DrawRow(QPainter &p, const Sheet &sheet, int row, double y, double height, const SheetGeometry &g, double dpi)
{
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        const SheetRange *merge = sheet.MergeAt(row, c);
        if (merge && (merge->left != c || merge->top != row))
            continue;
        const int right = merge ? merge->right : c;
        QRectF r(g.x.at(c), y, g.x.at(right + 1) - g.x.at(c), height);
        if (merge)
            r = r.intersected(QRectF(g.bandLeft, y, g.bandRight - g.bandLeft, height));
        if (r.width() < 1)
            continue;
        const SheetStyle &style = sheet.Style(row, c);
        const QString text = sheet.Text(row, c);
        if (!text.isEmpty()) {
            QFont font = PrintFont(style.font.name, 9, style.font.bold);
            font.setPointSizeF(std::max(1.0, style.font.size * std::max(g.scale, 0.5)));
            font.setItalic(style.font.italic);
            p.setFont(font);
            Qt::Alignment a = style.hAlign == SheetHAlign::Right    ? Qt::AlignRight
                              : style.hAlign == SheetHAlign::Centre ? Qt::AlignHCenter
                                                                    : Qt::AlignLeft;
            a |= style.vAlign == SheetVAlign::Top      ? Qt::AlignTop
                 : style.vAlign == SheetVAlign::Centre ? Qt::AlignVCenter
                                                       : Qt::AlignBottom;
            QTextOption option(a);
            option.setWrapMode(style.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            p.save();
            p.setClipRect(r);
            const double gap = dpi / 96.0 * 2;
            p.drawText(r.adjusted(gap, 0, -gap, 0), text, option);
            p.restore();
        }
        if (style.border) {
            p.setPen(QPen(Qt::black, std::max(1.0, dpi / 150.0)));
            p.drawRect(r);
        }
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

// The bands of columns that each fit the page width: the first column of each, and the end.
static QList<int> ColumnBands(const SheetGeometry &g, double pageWidth)
{
    QList<int> starts{0};
    const int columns = int(g.x.size()) - 1;
    for (int c = 0; c < columns; ++c)
        if (g.x.at(c + 1) - g.x.at(starts.last()) > pageWidth + 0.5 && c > starts.last())
            starts << c;
    starts << columns;
    return starts;
}

void DrawSheet(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool withAbortDialog)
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
    SheetGeometry g = Geometry(sheet, device.width(), dpi);
    auto heightOf = [&](int row) { return sheet.RowHeight(row) * dpi / 72.0 * std::max(g.scale, 0.5); };
    const double footer = dpi / 3;
    const double pageWidth = device.width();
    const QList<int> bands = ColumnBands(g, pageWidth);
    int page = 1;
    double y = 0;
    auto pageNumber = [&] {
        p.save();
        p.resetTransform();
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
    for (int band = 0; band + 1 < bands.size(); ++band) {
        // A band shows its own columns: the others are moved off the page and clipped.
        const double left = g.x.at(bands.at(band));
        const double right = g.x.at(bands.at(band + 1));
        g.bandLeft = left;
        g.bandRight = right;
        if (band > 0 && !nextPage(0))
            return;
        p.resetTransform();
        p.translate(-left, 0);
        p.setClipRect(QRectF(left, 0, right - left, pageHeight - footer));
        for (int row = 0; row < sheet.RowCount(); ++row) {
            const double h = heightOf(row);
            if (y + h > pageHeight - footer && y > 0) {
                if (!nextPage(row))
                    return;
                p.setClipRect(QRectF(left, 0, right - left, pageHeight - footer));
                // The column headings head every page.
                if (row > headingRow) {
                    DrawRow(p, sheet, headingRow, y, heightOf(headingRow), g, dpi);
                    y += heightOf(headingRow);
                }
            }
            DrawRow(p, sheet, row, y, h, g, dpi);
            y += h;
        }
    }
    pageNumber();
}

class TfrmPrintGrid::SheetModel : public QAbstractTableModel
{
public:
    explicit SheetModel(const Sheet &sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet) {}
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_sheet.RowCount(); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_sheet.ColumnCount(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_sheet.Text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) {
            const SheetStyle &s = m_sheet.Style(index.row(), index.column());
            return int((s.hAlign == SheetHAlign::Right    ? Qt::AlignRight
                        : s.hAlign == SheetHAlign::Centre ? Qt::AlignHCenter
                                                          : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        }
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(m_sheet.Style(index.row(), index.column()).font.bold);
            return f;
        }
        return {};
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const Sheet &m_sheet;
};

TfrmPrintGrid::TfrmPrintGrid(YkGrid *grid, GridPrintTexts texts, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("frmPrintGrid"));
    setWindowTitle(m_texts.Title);
    m_model = new SheetModel(m_sheet, this);
    F1Book = new QTableView(this);
    F1Book->setObjectName(QStringLiteral("F1Book"));
    F1Book->setModel(m_model);
    BtnPrint = new QPushButton(QStringLiteral("打印"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnSave = new QPushButton(QStringLiteral("保存文件"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnRebuild = new QPushButton(QStringLiteral("重新统计"), this);
    BtnRebuild->setObjectName(QStringLiteral("BtnRebuild"));
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {BtnPrint, BtnSave, BtnRebuild, BtnExit})
        bar->addWidget(b);
    bar->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(F1Book, 1);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnPrintClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnSaveClick(); }); });
    connect(BtnRebuild, &QPushButton::clicked, this, [this] { RunHandler([this] { BuildSheet(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    BuildSheet();
}

TfrmPrintGrid::~TfrmPrintGrid() = default;

void TfrmPrintGrid::BuildSheet()
{
    if (!m_grid)
        return;
    m_sheet = BuildGridSheet(*m_grid, m_texts, &m_headingRow);
    m_model->Reset();
    for (const SheetRange &m : m_sheet.Merges())
        F1Book->setSpan(m.top, m.left, m.bottom - m.top + 1, m.right - m.left + 1);
    for (int c = 0; c < m_sheet.ColumnCount(); ++c)
        F1Book->setColumnWidth(c, int(m_sheet.ColumnWidth(c) * PixelsPerCharacter));
    const YkQuery *ds = m_grid->dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        ShowError(QStringLiteral("没有您要的统计结果！"));
}

void TfrmPrintGrid::BtnPrintClick()
{
    const QString job = m_texts.Title.isEmpty() ? QStringLiteral("打印") : m_texts.Title;
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(job)) {
        // A list wider than the page is offered in landscape; the user still chooses.
        FitPageToSheet(m_sheet, *printer);
        if (!ChoosePrinter(*printer, job))
            return;
        DrawSheet(m_sheet, m_headingRow, *printer, true);
        return;
    }
    ShowPrintPreview(job, [this](QPagedPaintDevice &device) {
        FitPageToSheet(m_sheet, device);
        DrawSheet(m_sheet, m_headingRow, device, false);
    });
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
