/*
 * Lays out the difference list of a stock-take as ruled rows of fixed width and draws it on the
 * printer or in the preview. Print reads the rows once and hands them to the base class's Run,
 * which works through the overrides here. These share m_slots, the count of rows on the current
 * sheet, and two running sums, m_page and m_total. AddSums fills both sums, the subtotal empties
 * the page's, and PrintClosing goes by the slots to place the grand total and pad the sheet.
 */
#include "stocktake/differenceprint.h"

#include "foundation/db.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "printing/printpreview.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QSqlQuery>

namespace {

struct Column {
    const char *field;
    int width; // tenths of an inch
};

// The widths add up to 85, the 8.5 inches that the title, the headings and the footer span too. A
// changed width has to be matched in both heading rows; the upper one joins a quantity and its
// amount into one cell of 6 + 7 = 13.
const Column Columns[] = {{"PDXH00", 3}, {"YPBM00", 7}, {"YPMC00", 14}, {"YPGG00", 8}, {"PDDW00", 3},
                          {"PDDJ00", 6}, {"ZMSL00", 6}, {"ZMJE00", 7},  {"SJSL00", 6}, {"SJJE00", 7},
                          {"YKSL00", 6}, {"YKJE00", 7}, {"BZ0000", 5}};
// Positions in Columns, counted from 0, where sumRow puts its label and amounts; they have to move
// with the columns.
constexpr int CodeColumn = 1;
constexpr int BookAmount = 7;
constexpr int CountedAmount = 9;
constexpr int DifferenceAmount = 11;

int rowStep()
{
    return 2 * PrinterDpiY10;
}

QString amountText(Money m)
{
    return NumberText(m.ToDouble());
}

} // namespace

TfrmYK_YPPDDY::TfrmYK_YPPDDY(const QString &store, const QString &number, const QString &date)
    : Title(HospitalFullName + QStringLiteral("药品盘点信息")), m_store(store), m_number(number), m_date(date)
{
    Sectioned = true;
    // One of the 27 rows is kept for the subtotal, so a full page holds 26 lines.
    RowsPerSection = RowsPerPage - 1;
    // The empty rows are ruled by PrintClosing, after the grand total has taken its place.
    FillUp = false;
    BlankLinesAfterSection = 0;
}

// The take number only selects the rows; the heading shows the texts given to the constructor, so
// both have to name the same take. A take without rows prints nothing and opens no preview.
void TfrmYK_YPPDDY::Print(qint64 take)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT * FROM VW_YK_YPPDCX WHERE YPPDPC=? ORDER BY YPBM00"), {take});
    const QList<QSqlRecord> rows = ReadRows(q);
    if (rows.isEmpty())
        return;
    // pageFooter prints this date, so it is read before anything is drawn.
    m_printDate = ServerDate();
    const auto draw = [&](TCanvasPrintJob &job) {
        // the summary is printed on its own paper, whatever the printer holds
        job.Device()->setPageSize(QPageSize(QSizeF(225, 280), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        job.Device()->setPageOrientation(QPageLayout::Portrait);
        job.Begin();
        Run(job, rows);
        job.End();
    };
    if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(Title)) {
        TCanvasPrintJob job(std::move(printer), Title);
        draw(job);
        return;
    }
    ShowPrintPreview(Title, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, Title);
        draw(job);
    });
}

void TfrmYK_YPPDDY::ResetNoteSums()
{
    m_total = {};
    m_page = {};
    m_slots = 0;
}

// A section is the lines of one page; the page's sums start afresh in the subtotal.
void TfrmYK_YPPDDY::ResetSectionSums() {}

void TfrmYK_YPPDDY::PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &)
{
    job.PrintRow({PrintCell{PadLeftBytes(Title, 60), 85}}, false, job.TitleFont);
    job.PrintRow({{QStringLiteral("盘点科室：") + m_store + QStringLiteral(" 盘点批次：") + m_number, 40},
                  {QStringLiteral("盘点日期:") + m_date, 30},
                  {QStringLiteral("    第") + QString::number(job.PageNumber()) + QStringLiteral("页"), 15}},
                 false, job.HeadingFont);
    const auto cell = [](const char *text, int width) { return PrintCell{QString::fromUtf8(text), width}; };
    job.PrintRow({cell("序号", 3), cell("药品编码", 7), cell("药品名称", 14), cell("规格", 8), cell("单位", 3),
                  cell("单价", 6), cell("账面数", 13), cell("实存数", 13), cell("盈亏数", 13), cell("备注", 5)},
                 true, job.BodyFont);
    job.PrintRow({cell("", 3), cell("", 7), cell("", 14), cell("", 8), cell("", 3), cell("", 6), cell("数量", 6),
                  cell("金额", 7), cell("数量", 6), cell("金额", 7), cell("数量", 6), cell("金额", 7), cell("", 5)},
                 true, job.BodyFont);
}

CellRow TfrmYK_YPPDDY::DataRow(const QSqlRecord &row) const
{
    CellRow cells;
    for (const Column &c : Columns) {
        const QVariant v = row.value(QLatin1String(c.field));
        const bool number = v.typeId() != QMetaType::QString;
        cells << PrintCell{number ? NumberText(v) : v.toString().trimmed(), c.width};
    }
    return cells;
}

void TfrmYK_YPPDDY::AddSums(const QSqlRecord &row)
{
    const Money book = Money::FromVariant(row.value(QStringLiteral("ZMJE00")));
    const Money counted = Money::FromVariant(row.value(QStringLiteral("SJJE00")));
    const Money difference = Money::FromVariant(row.value(QStringLiteral("YKJE00")));
    for (Sums *s : {&m_page, &m_total}) {
        s->book += book;
        s->counted += counted;
        s->difference += difference;
    }
    // Each line takes one slot of the page; subtotal, total and empty rows count theirs where they
    // are printed.
    ++m_slots;
}

CellRow TfrmYK_YPPDDY::sumRow(const QString &label, const Sums &sums) const
{
    CellRow cells;
    for (const Column &c : Columns)
        cells << PrintCell{QString(), c.width};
    cells[CodeColumn].text = label;
    cells[BookAmount].text = amountText(sums.book);
    cells[CountedAmount].text = amountText(sums.counted);
    cells[DifferenceAmount].text = amountText(sums.difference);
    return cells;
}

// A full page always closes with its subtotal; the last, shorter one only when its
// lines carry an amount.
void TfrmYK_YPPDDY::PrintSubtotal(TCanvasPrintJob &job)
{
    if (m_slots < RowsPerSection && m_page.IsZero())
        return;
    job.PrintRow(sumRow(QStringLiteral("小计："), m_page), true, job.BodyFont);
    ++m_slots;
    // The next page's sum starts from zero here, while m_total runs on to the closing.
    m_page = {};
}

void TfrmYK_YPPDDY::pageFooter(TCanvasPrintJob &job)
{
    // the footer stands at the foot of the page, under a dashed line
    job.Y = qMax(job.Y, job.PageHeight() - 3 * rowStep());
    QPainter &p = job.Painter();
    // The dashed pen is undone again, so that rows ruled later keep their own.
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    const int y = job.Y + rowStep() / 2;
    p.drawLine(job.Left, y, job.Left + PrinterDpiX * 85 / 10, y);
    p.restore();
    job.Y += rowStep();
    job.PrintRow({{QStringLiteral("仓管员："), 20},
                  {QStringLiteral("科室负责人："), 20},
                  {QStringLiteral("药品会计："), 20},
                  {QStringLiteral("打印日期：") + m_printDate, 25}},
                 false, job.HeadingFont);
}

void TfrmYK_YPPDDY::nextPage(TCanvasPrintJob &job)
{
    pageFooter(job);
    job.NewPage();
    m_slots = 0;
}

// No signature is printed: the hook closes the sheet with its footer and goes on to a new one.
void TfrmYK_YPPDDY::PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool)
{
    nextPage(job);
}

CellRow TfrmYK_YPPDDY::FillerRow() const
{
    CellRow cells;
    for (const Column &c : Columns)
        cells << PrintCell{QString(), c.width};
    return cells;
}

// A last page of 26 lines and its subtotal has all 27 slots taken, so the grand total moves to a
// new sheet under a repeated heading, with 26 empty rows below it. On a page of 8 lines, subtotal
// and total make 10 slots and 17 empty rows follow. A total whose three amounts are all zero is
// left out.
void TfrmYK_YPPDDY::PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow)
{
    if (!m_total.IsZero()) {
        if (m_slots >= RowsPerPage) {
            nextPage(job);
            PrintSectionHead(job, *lastRow);
        }
        job.PrintRow(sumRow(QStringLiteral("合计："), m_total), true, job.BodyFont);
        ++m_slots;
    }
    for (; m_slots < RowsPerPage; ++m_slots)
        job.PrintRow(FillerRow(), true, job.BodyFont);
    pageFooter(job);
}
