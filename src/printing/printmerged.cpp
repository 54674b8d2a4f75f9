/*
 * Merges several receipts or returns into one print. Each entry point turns its quoted list into
 * comma-joined numbers, which the queries take as one parameter. Receipts and stock returns are
 * first offered to a database template; otherwise a TCanvasNote subclass prints them in sections
 * with running sums, or printFixedPages prints receipts on pages of fixed length. Supplier returns
 * go straight to the fixed pages, for which MergedPageLayout plans the kind of each row before
 * anything is drawn. The SQL rounds per line and gives its columns common names, so the same
 * column code serves different sources.
 */
#include "printing/printmerged.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasnote.h"
#include "printing/printpreview.h"
#include "printing/printsummaries.h"
#include "printing/templateroute.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QSqlQuery>

namespace {

// One bound text such as 1001,1002 is split by the database, so the SQL keeps a single placeholder
// however many documents are merged. The text has to hold bare numbers without quotes or blanks,
// because string_to_array keeps whatever stands between the commas.
const QString InList = QStringLiteral(" = ANY(string_to_array(?, ','))");

QString linesSql(bool wholesaleAsRetail)
{
    // With wholesaleAsRetail the wholesale price and amount come back under the retail names
    // LSDJ00 and LSJE00. The column code then needs no second case, and only the headings change,
    // in TMergedReceiptNote::columns.
    const QString retail = wholesaleAsRetail
                               ? QStringLiteral("X.PFDJ00 AS LSDJ00, ROUND(X.RKSL00*X.PFDJ00,2) AS LSJE00")
                               : QStringLiteral("X.LSDJ00, ROUND(X.RKSL00*X.LSDJ00,2) AS LSJE00");
    // The purchase amount is the original price times the quantity when that price exists, else
    // the stored amount. With wholesaleAsRetail off, 10 units at an original price of 1.25,
    // wholesale 1.50 and retail 2.00 give GJJE00 12.50, PFJE00 15.00, LSJE00 20.00, CJ0000 2.50
    // and JXCJ00 7.50. Each product is rounded to cents before it is subtracted.
    return QStringLiteral(
               "SELECT D.QRRQ00, D.RKDH00, D.ZKJE00, X.SCPH00, X.FPH000, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00,"
               " X.KL0000, COALESCE(X.YGJDJ0,X.FPGJDJ) AS FPGJDJ,"
               " COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS GJJE00, H.CRBMMC, X.ZKJE00 AS MXZKJE,"
               " (SELECT RKLXMC FROM BM_YKRKLX WHERE RKLXBH=D.RKLXBH) AS RKLXMC,"
               " X.PFDJ00, ROUND(X.RKSL00*X.PFDJ00,2) AS PFJE00, ") +
           retail +
           QStringLiteral(
               ", ROUND(X.RKSL00*X.PFDJ00,2)-COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS CJ0000,"
               " ROUND(ROUND(X.RKSL00*X.LSDJ00,2)-COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00),2) AS JXCJ00"
               " FROM YK_YPRKMX X JOIN YK_YPRKD0 D ON X.RKDH00=D.RKDH00 JOIN VW_YK_YPCRKDW H ON D.GHDWNM=H.CRBMNM"
               " WHERE X.RKDH00") +
           InList + QStringLiteral(" ORDER BY X.RKDH00, X.YPRKPC");
}

Money discountOf(const QString &numbers)
{
    // S4 adds up the discounts of the lines, the other sites those of the heads. The head sum must
    // not join the lines: a receipt with five lines would then count its discount five times.
    const QString sql = IsSite(Site::S4) ? QStringLiteral("SELECT SUM(X.ZKJE00) FROM YK_YPRKD0 D JOIN YK_YPRKMX X"
                                                          " ON D.RKDH00=X.RKDH00 WHERE D.RKDH00") +
                                               InList
                                         : QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPRKD0 WHERE RKDH00") + InList;
    QSqlQuery q = His().exec(sql, {numbers});
    // SUM without GROUP BY returns one row even when no receipt matches, with a null in it.
    return q.next() ? Money::FromVariant(q.value(0)) : Money();
}

// How a value becomes text. Amount and Amount8 differ only in the width given to Format, 9 or 8.
// AsStored and Pad6 both start from NumberText, and Pad6 then pads the result to 6.
enum class Cell { Date, Text, Pad5, Pad6, AsStored, Amount, Amount8, TwoDecimals6 };

struct Column {
    QString field;
    QString heading;
    int width;
    Cell kind;
};

QString cellText(const Column &c, const QSqlRecord &row)
{
    const QVariant v = row.value(c.field);
    switch (c.kind) {
    case Cell::Date:
        return DateCell(v);
    case Cell::Text:
        return v.toString().trimmed();
    case Cell::Pad5:
        return PadLeft(v.toString().trimmed(), 5);
    case Cell::Pad6:
        return PadLeft(NumberText(v), 6);
    case Cell::AsStored:
        return NumberText(v);
    case Cell::Amount:
        return Money::FromVariant(v).Format(9);
    case Cell::Amount8:
        return Money::FromVariant(v).Format(8);
    case Cell::TwoDecimals6:
        // A null stays blank instead of printing 0.00; 3.5 prints as 3.50 with two blanks before
        // it.
        return v.isNull() ? QString() : QString::asprintf("%6.2f", v.toDouble());
    }
    // Reached only for a value outside the enum; each kind above returns by itself.
    return QString();
}

// These are summed whatever columns the site shows, and sumRow picks the ones present in its
// column list. A new amount column needs its field here as well as in linesSql, or its subtotal
// cell stays blank.
const QStringList SummedFields{QStringLiteral("GJJE00"), QStringLiteral("LSJE00"), QStringLiteral("JXCJ00"),
                               QStringLiteral("PFJE00"), QStringLiteral("CJ0000"), QStringLiteral("MXZKJE")};

using Sums = QHash<QString, Money>;

void addSums(Sums &sums, const QSqlRecord &row)
{
    // operator[] creates a default Money on the first use of a field, so a cleared hash needs no
    // preparation.
    for (const QString &f : SummedFields)
        sums[f] += Money::FromVariant(row.value(f));
}

// The canvas layout: sections of the store's section length, each with its head, its
// subtotal and its signature; the last one made up with filler rows.
class TMergedReceiptNote : public TCanvasNote
{
public:
    TMergedReceiptNote(const QString &list, bool reprint, Money discount) : m_list(list), m_discount(discount)
    {
        m_title =
            HospitalShortName + SessionDeptName + (reprint ? QStringLiteral("入库单(补打)") : QStringLiteral("入库单"));
        // Columns and date are fixed once per note, so its sections share one layout and one date
        // even when printing runs past midnight.
        m_columns = columns();
        m_printDate = ServerDate();
        Sectioned = true;
        RowsPerSection = ParamYK_RCKTJDDYHS;
        FillUp = true;
        BlankLinesAfterSection = ParamYK_CKDFYJGHS;
    }

protected:
    static QList<Column> columns()
    {
        // These six columns are common to the sites, 37 width units together. S6 adds nine more
        // for a row of 91 units; the other sites reach 79, and S4 85 with its discount column.
        QList<Column> c{{QStringLiteral("QRRQ00"), QStringLiteral("入库日期"), 7, Cell::Date},
                        {QStringLiteral("FPH000"), QStringLiteral("发票号"), 5, Cell::Text},
                        {QStringLiteral("YPMC00"), QStringLiteral("     品    名"), 11, Cell::Text},
                        {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 6, Cell::Text},
                        {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3, Cell::Text},
                        {QStringLiteral("RKSL00"), QStringLiteral(" 数 量"), 5, Cell::Pad6}};
        // S6 returns early because it shows purchase, wholesale and retail prices side by side, so
        // the change of headings below does not concern it.
        if (IsSite(Site::S6))
            return c << Column{QStringLiteral("FPGJDJ"), QStringLiteral("购进价"), 5, Cell::Pad6}
                     << Column{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 7, Cell::Amount}
                     << Column{QStringLiteral("PFDJ00"), QStringLiteral("批发价"), 5, Cell::TwoDecimals6}
                     << Column{QStringLiteral("PFJE00"), QStringLiteral("批发金额"), 7, Cell::Amount8}
                     << Column{QStringLiteral("LSDJ00"), QStringLiteral("零售价"), 5, Cell::Pad6}
                     << Column{QStringLiteral("LSJE00"), QStringLiteral("零售金额"), 8, Cell::Amount}
                     << Column{QStringLiteral("CJ0000"), QStringLiteral("折扣金额"), 6, Cell::Amount8}
                     << Column{QStringLiteral("JXCJ00"), QStringLiteral("进销差价"), 6, Cell::Amount}
                     << Column{QStringLiteral("SCPH00"), QStringLiteral("批 号"), 5, Cell::Text};
        // This changes headings only; the values come from linesSql. The test therefore has to
        // agree with wholesaleAsRetail in PrintReceiptsMerged, and the exclusion of S6 there
        // corresponds to the early return above.
        const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
        c << Column{QStringLiteral("FPGJDJ"), QStringLiteral("购 进 价"), 6, Cell::Pad6}
          << Column{QStringLiteral("KL0000"), QStringLiteral("扣率"), 3, Cell::AsStored}
          << Column{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 7, Cell::Amount}
          << Column{QStringLiteral("LSDJ00"), wholesale ? QStringLiteral("批 发 价") : QStringLiteral("零 售 价"), 6,
                    Cell::Pad6}
          << Column{QStringLiteral("LSJE00"), wholesale ? QStringLiteral("批发金额") : QStringLiteral("零售金额"), 7,
                    Cell::Amount};
        if (IsSite(Site::S4))
            c << Column{QStringLiteral("MXZKJE"), QStringLiteral("折扣金额"), 6, Cell::Amount};
        // The remarks column carries the receipt number, which shows for each merged line the
        // document it came from.
        return c << Column{QStringLiteral("JXCJ00"), QStringLiteral("进销差价"), 6, Cell::Amount}
                 << Column{QStringLiteral("RKDH00"), QStringLiteral(" 备  注"), 7, Cell::Pad5};
    }

    // A row with a label in the drug-name column and sums under the summed columns.
    CellRow sumRow(const QString &label, const Sums &sums) const
    {
        return BuildRow(m_columns, [&](const Column &c) {
            if (c.field == QLatin1String("YPMC00"))
                return label;
            if (!SummedFields.contains(c.field) || (c.field == QLatin1String("PFJE00") && !IsSite(Site::S6)))
                return QString();
            return sums.value(c.field).Format(8);
        });
    }

    // Section and note sums are cleared through separate hooks while AddSums feeds both from the
    // same row, so a new section does not disturb the total.
    void ResetNoteSums() override { m_total.clear(); }
    void ResetSectionSums() override { m_section.clear(); }
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        job.PrintRow({{PadLeftBytes(m_title, 50), 72}}, false, job.TitleFont);
        // The supplier is read from the row handed in, so that row speaks for the whole section.
        CellRow info{{QStringLiteral("供货单位:") + row.value(QStringLiteral("CRBMMC")).toString(), 25}};
        if (IsSite(Site::S4))
            info << PrintCell{QStringLiteral("入库类型:") + row.value(QStringLiteral("RKLXMC")).toString(), 16}
                 << PrintCell{QStringLiteral("单号：") + m_list, 60};
        job.PrintRow(info, false, job.HeadingFont);
        job.PrintRow(BuildRow(m_columns, [](const Column &c) { return c.heading; }), true, job.BodyFont);
    }
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&row](const Column &c) { return cellText(c, row); });
    }
    void AddSums(const QSqlRecord &row) override
    {
        addSums(m_section, row);
        addSums(m_total, row);
    }
    bool HasSubtotals(int) const override { return true; }
    void PrintSubtotal(TCanvasPrintJob &job) override
    {
        job.PrintRow(sumRow(QStringLiteral("小 计"), m_section), true, job.BodyFont);
    }
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool) override
    {
        job.PrintRow({{QStringLiteral("药剂科负责人:"), 17},
                      {QStringLiteral("药品会计:"), 15},
                      {QStringLiteral("仓管员:"), 14},
                      {QStringLiteral("采购员:"), 11},
                      {QStringLiteral("打印日期:") + m_printDate, 17}},
                     false, job.HeadingFont);
    }
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const Column &c) {
            // The dashes mark a filler row, which would otherwise look like a data row with
            // missing values.
            return c.field == QLatin1String("RKSL00") ? QStringLiteral("   ---") : QString();
        });
    }
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        // S4 and S6 go without this extra row, as their columns already include one headed 折扣金额.
        if (!IsSite(Site::S6) && !IsSite(Site::S4))
            job.PrintRow(BuildRow(m_columns,
                                  [&](const Column &c) {
                                      if (c.field == QLatin1String("YPMC00"))
                                          return QStringLiteral("折扣金额");
                                      return c.field == QLatin1String("GJJE00") ? m_discount.Format(8) : QString();
                                  }),
                         true, job.BodyFont);
        // The discount is applied to a copy, which leaves m_total as the plain sum of the lines.
        // Purchases of 1000.00 with a discount of 50.00 close at 950.00. A price difference of
        // 200.00 becomes 250.00, since a lower purchase cost widens it, unless ParamYK_ZRJRCJ is
        // N.
        Sums total = m_total;
        total[QStringLiteral("GJJE00")] = m_total.value(QStringLiteral("GJJE00")) - m_discount;
        if (ParamYK_ZRJRCJ != QLatin1String("N"))
            total[QStringLiteral("JXCJ00")] = m_total.value(QStringLiteral("JXCJ00")) + m_discount;
        job.PrintRow(sumRow(QStringLiteral("合 计"), total), true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    QString m_list;
    QString m_title;
    QString m_printDate;
    Money m_discount;
    QList<Column> m_columns;
    Sums m_section;
    Sums m_total;
};

// The fixed-page layout (ten lines a page, thirty at site "6"), with the page head
// and foot on every page.
void printFixedPages(const QList<QSqlRecord> &rows, Money discount, const QString &documentWord, bool site6)
{
    // The page length counts the closing row as well: 10 data rows and one subtotal or total make
    // 11, and at site 6 30 and one make 31.
    const int perPage = site6 ? 31 : 11;
    QList<Column> cols{{QStringLiteral("QRRQ00"), QStringLiteral("入库日期"), 7, Cell::Date},
                       {QStringLiteral("FPH000"), QStringLiteral("发票号"), 6, Cell::Text},
                       {QStringLiteral("YPMC00"), QStringLiteral("品    名"), 11, Cell::Text},
                       {QStringLiteral("YPGG00"), QStringLiteral("规格"), 6, Cell::Text},
                       {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3, Cell::Text},
                       {QStringLiteral("RKSL00"), QStringLiteral("数量"), 5, Cell::AsStored},
                       {QStringLiteral("FPGJDJ"), QStringLiteral("购进价"), 5, Cell::AsStored}};
    if (site6)
        cols << Column{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("PFDJ00"), QStringLiteral("批发价"), 5, Cell::AsStored}
             << Column{QStringLiteral("PFJE00"), QStringLiteral("批发金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("LSDJ00"), QStringLiteral("零售价"), 5, Cell::AsStored}
             << Column{QStringLiteral("LSJE00"), QStringLiteral("零售金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("CJ0000"), QStringLiteral("折扣金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("JXCJ00"), QStringLiteral("进销差价"), 6, Cell::Amount8}
             << Column{QStringLiteral("RKDH00"), QStringLiteral("单据号"), 8, Cell::Text};
    else
        cols << Column{QStringLiteral("KL0000"), QStringLiteral("扣率"), 3, Cell::AsStored}
             << Column{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("LSDJ00"), QStringLiteral("零售价"), 5, Cell::AsStored}
             << Column{QStringLiteral("LSJE00"), QStringLiteral("零售金额"), 6, Cell::Amount8}
             << Column{QStringLiteral("JXCJ00"), QStringLiteral("进销差价"), 6, Cell::Amount8}
             << Column{QStringLiteral("RKDH00"), QStringLiteral("备 注"), 8, Cell::Text};
    // The fields to add up in this layout. Each needs a column in cols, or its sum would have no
    // cell to appear in.
    const QStringList summed =
        site6 ? QStringList{QStringLiteral("GJJE00"), QStringLiteral("PFJE00"), QStringLiteral("LSJE00"),
                            QStringLiteral("CJ0000"), QStringLiteral("JXCJ00")}
              : QStringList{QStringLiteral("GJJE00"), QStringLiteral("LSJE00"), QStringLiteral("JXCJ00")};
    const QString title = HospitalShortName + SessionDeptName + documentWord;
    // The head of every page names the supplier of the first row. Without rows the name is empty,
    // and the layout still yields one page.
    const QString supplier = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("CRBMMC")).toString();
    const QString today = ServerDate();
    // The plan depends on the row count alone, so it is made once, outside draw. Site 6 does
    // without the subtotal just before the total.
    const QList<MergedPageRow> layout = MergedPageLayout(int(rows.size()), perPage, !site6);

    const auto draw = [&](TCanvasPrintJob &job) {
        // Both sums belong to one run of draw, so drawing the document again starts from zero
        // instead of doubling the totals.
        Sums page, grand;
        const auto head = [&] {
            job.PrintRow({{PadLeftBytes(title, 50), 72}}, false, job.TitleFont);
            job.PrintRow({{QStringLiteral("供货单位：") + supplier, 72}}, false, job.HeadingFont);
            job.PrintRow(BuildRow(cols, [](const Column &c) { return c.heading; }), true, job.BodyFont);
        };
        const auto foot = [&] {
            job.PrintBlankLine(job.BodyFont);
            job.PrintRow({{QStringLiteral("药剂科负责人："), 16},
                          {QStringLiteral("药品会计："), 14},
                          {QStringLiteral("仓管员："), 14},
                          {QStringLiteral("采购员:"), 12},
                          {QStringLiteral("制表日期：") + today, 18}},
                         false, job.HeadingFont);
        };
        // The label's column is a parameter because it moves: a subtotal has it under the drug
        // name, the total under the date at site 6 and under the purchase price elsewhere.
        const auto sums = [&](const QString &label, const QString &labelField, const Sums &s) {
            return BuildRow(cols, [&](const Column &c) {
                if (c.field == labelField)
                    return label;
                return summed.contains(c.field) ? s.value(c.field).Format(8) : QString();
            });
        };
        head();
        // Aborted is asked before each row, so a cancelled job stops where it is, without drawing
        // the rest of the page or its foot.
        for (int i = 0; i < layout.size() && !job.Aborted(); ++i) {
            const MergedPageRow &r = layout.at(i);
            CellRow cells;
            switch (r.kind) {
            case MergedPageRow::Data: {
                const QSqlRecord &row = rows.at(r.data);
                cells = BuildRow(cols, [&](const Column &c) {
                    // In this layout a drug name is cut to its first 8 characters; the other
                    // fields print whole.
                    const QString text = cellText(c, row);
                    return c.field == QLatin1String("YPMC00") ? text.left(8) : text;
                });
                // The sums are taken from the record and not from the cell text, so cutting or
                // formatting a cell does not affect them.
                for (const QString &f : summed) {
                    page[f] += Money::FromVariant(row.value(f));
                    grand[f] += Money::FromVariant(row.value(f));
                }
                break;
            }
            case MergedPageRow::Subtotal:
                cells = sums(QStringLiteral("小 计"), QStringLiteral("YPMC00"), page);
                // Cleared after printing, so that the next subtotal counts the rows of its own
                // page alone, while grand runs on to the end.
                page.clear();
                break;
            case MergedPageRow::Filler:
                cells = BuildRow(cols, [](const Column &c) {
                    return c.field == QLatin1String("RKSL00") ? QStringLiteral("---") : QString();
                });
                break;
            case MergedPageRow::Total:
                if (site6) {
                    cells = sums(QStringLiteral("合 计"), QStringLiteral("QRRQ00"), grand);
                } else {
                    // The copy takes the discount off the purchase amount, so 1000.00 with a
                    // discount of 50.00 closes at 950.00. The page subtotals above it remain sums
                    // before discount.
                    Sums closing = grand;
                    closing[QStringLiteral("GJJE00")] = grand.value(QStringLiteral("GJJE00")) - discount;
                    cells = sums(QStringLiteral("合 计"), QStringLiteral("FPGJDJ"), closing);
                    // With the label under the purchase price, the first two cells are free for
                    // the discount and its amount. This relies on cols starting with the date and
                    // the invoice number, neither of which is summed.
                    cells[0].text = QStringLiteral("折扣金额");
                    cells[1].text = discount.Format(8);
                }
                break;
            }
            job.PrintRow(cells, true, job.BodyFont);
            // The plan's length is a multiple of perPage, so the last row also completes a page
            // and gets a foot. The inner test keeps an empty page from following it.
            if ((i + 1) % perPage == 0) {
                foot();
                if (i + 1 < layout.size()) {
                    job.NewPage();
                    head();
                }
            }
        }
    };
    // This layout is always previewed first; the user prints from the preview.
    const QString jobName = QStringLiteral("入库单合并打印");
    // Each call of the lambda makes a new job on the device it is given and draws the document
    // from its first page.
    ShowPrintPreview(jobName, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, jobName);
        job.Begin();
        draw(job);
        job.End();
    });
}

bool printThroughTemplate(const QString &numbers, bool reprint, int kind)
{
    const QString templateId = CustomPrintSlot(13);
    // False sends the caller on to the built-in layouts. That happens when the slot holds N and
    // also when there is no template engine.
    if (templateId == QLatin1String("N") || !HasTemplateEngine())
        return false;
    TemplatePrintRequest request;
    // LIMIT 1 gives the template a single head row for the whole merged print. The heads of the
    // other receipts reach it through the detail rows, each of which is joined to its own head.
    request.masterSql =
        QStringLiteral("SELECT * FROM VW_YK_YPRKDZDYDJ_MSQL WHERE RKDH00") + InList + QStringLiteral(" LIMIT 1");
    // The same text goes into the row_number window and the final sort, so No0000 counts in
    // printing order. At S13 with kind 1 the date and time fields come before the receipt number;
    // YPRKPC orders the lines within a receipt in both cases.
    const QString order = IsSite(Site::S13) && kind == 1
                              ? QStringLiteral(" ORDER BY M.QRRQ00, M.QRSJ00, M.RKDH00, D.YPRKPC")
                              : QStringLiteral(" ORDER BY M.RKDH00, D.YPRKPC");
    // The lines first, then their note's head (its confirmation date, supplier, people), as
    // the template may print either; where both name a column the line's value is read.
    request.detailSql = QStringLiteral("SELECT D.*, M.*, row_number() OVER (") + order +
                        QStringLiteral(") AS No0000 FROM VW_YK_YPRKDZDYDJ_DSQL D JOIN VW_YK_YPRKDZDYDJ_MSQL M"
                                       " ON D.RKDH00 = M.RKDH00 WHERE D.RKDH00") +
                        InList + order;
    request.params = {numbers};
    // Here a first print goes straight to the printer with 1, while a reprint opens as a preview
    // with 0.
    request.mode = reprint ? QStringLiteral("0") : QStringLiteral("1");
    request.templateId = templateId;
    return PrintThroughTemplate(request);
}

// As in linesSql, the original purchase price is preferred where there is one. PLCJ00 is retail
// minus wholesale and JXCJ00 is retail minus purchase: 10 units at retail 2.00, wholesale 1.50 and
// an original price of 1.25 give 5.00 and 7.50. Both are selected every time, so the note can
// switch between them without a second query.
const QString StockReturnLinesSql = QStringLiteral(
    "SELECT D.QRRQ00, D.QRSJ00, D.RKDH00, D.ZKJE00, X.FPH000, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.KL0000,"
    " X.LSDJ00, X.PFDJ00, H.CRBMMC, COALESCE(X.YGJDJ0,X.GJDJ00) AS FPGJDJ,"
    " COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS GJJE00, ROUND(X.RKSL00*X.LSDJ00,2) AS LSJE00,"
    " ROUND(X.RKSL00*X.PFDJ00,2) AS PFJE00, ROUND(X.RKSL00*X.LSDJ00,2)-ROUND(X.RKSL00*X.PFDJ00,2) AS PLCJ00,"
    " (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00=D.QRRBH0) AS QRR000,"
    " ROUND(ROUND(X.RKSL00*X.LSDJ00,2)-COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00),2) AS JXCJ00"
    " FROM YK_YPRKMX X JOIN YK_YPRKD0 D ON X.RKDH00=D.RKDH00 JOIN VW_YK_YPCRKDW H ON D.GHDWNM=H.CRBMNM"
    " WHERE X.RKDH00 = ANY(string_to_array(?, ',')) ORDER BY X.RKDH00, X.YPRKPC");

// The return-to-store note's columns and floating sums, one section for every line.
class TMergedStockReturnNote : public TCanvasNote
{
public:
    TMergedStockReturnNote()
    {
        // Has to be set before m_columns, because m_purchase() and m_difference() read it to name
        // their fields. Any value other than N selects the wholesale figures.
        m_wholesale = ParamYK_SFXSPFJ != QLatin1String("N");
        m_printDate = ServerDate();
        const int w = ParamYK_CRDJPMKD + 1;
        // PRICE and BZ0000 are not fields of the query. The method text() maps the first to PFDJ00
        // or FPGJDJ and prints the second blank.
        m_columns = {{QStringLiteral("YPMC00"), QStringLiteral("     品    名"), w},
                     {QStringLiteral("YPGG00"), QStringLiteral("    规  格"), 7},
                     {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3},
                     {QStringLiteral("RKSL00"), QStringLiteral(" 数 量"), 6},
                     {QStringLiteral("PRICE"), m_wholesale ? QStringLiteral(" 批发价") : QStringLiteral(" 购进价"), 6},
                     {m_purchase(), m_wholesale ? QStringLiteral(" 批发金额") : QStringLiteral("  金   额"), 8},
                     {QStringLiteral("LSDJ00"), QStringLiteral("零 售 价"), 6},
                     {QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 8},
                     {m_difference(), m_wholesale ? QStringLiteral("  批零差价") : QStringLiteral("  进销差价"), 8},
                     {QStringLiteral("BZ0000"), QStringLiteral("  备   注"), 7}};
        Sectioned = false;
        RowsPerSection = ParamYK_RCKTJDDYHS;
        FillUp = true;
    }

protected:
    struct Col {
        QString field;
        QString heading;
        int width;
    };
    QString m_purchase() const { return m_wholesale ? QStringLiteral("PFJE00") : QStringLiteral("GJJE00"); }
    QString m_difference() const { return m_wholesale ? QStringLiteral("PLCJ00") : QStringLiteral("JXCJ00"); }

    QString text(const Col &c, const QSqlRecord &row) const
    {
        const QVariant v = row.value(c.field == QLatin1String("PRICE")
                                         ? (m_wholesale ? QStringLiteral("PFDJ00") : QStringLiteral("FPGJDJ"))
                                         : c.field);
        if (c.field == QLatin1String("YPMC00") || c.field == QLatin1String("YPGG00") ||
            c.field == QLatin1String("RKDW00"))
            return v.toString().trimmed();
        if (c.field == QLatin1String("BZ0000"))
            return QString();
        // In purchase mode the three amounts print with two decimals in 11 places, so 1234.5
        // becomes 1234.50 after four blanks. In wholesale mode only LSJE00 is printed this way, by
        // the second test.
        const bool amount = c.field == QLatin1String("LSJE00") || c.field == m_purchase() || c.field == m_difference();
        if (amount && !m_wholesale)
            return QString::asprintf("%11.2f", v.toDouble());
        if (amount && c.field == QLatin1String("LSJE00"))
            return QString::asprintf("%11.2f", v.toDouble());
        // Left for this line are the quantity and the prices, and in wholesale mode also PFJE00
        // and PLCJ00. Quantity and retail price are padded to 8 in both modes; the price under
        // PRICE gets 8 in purchase mode and 6 in wholesale mode, as do the two wholesale amounts.
        return PadLeft(NumberText(v),
                       m_wholesale && c.field != QLatin1String("RKSL00") && c.field != QLatin1String("LSDJ00") ? 6 : 8);
    }

    void ResetNoteSums() override { m_sums.clear(); }
    void ResetSectionSums() override {}
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        job.PrintRow({{PadLeftBytes(HospitalShortName + SessionDeptName + QStringLiteral("退库单合并打印"), 50), 72}},
                     false, job.TitleFont);
        job.PrintRow({{QStringLiteral("退库部门:") + row.value(QStringLiteral("CRBMMC")).toString(), 52},
                      {QStringLiteral("打印日期:") + m_printDate, 18}},
                     false, job.HeadingFont);
        job.PrintRow(BuildRow(m_columns, [](const Col &c) { return c.heading; }), true, job.BodyFont);
    }
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&](const Col &c) { return text(c, row); });
    }
    void AddSums(const QSqlRecord &row) override
    {
        // The sums are keyed by the columns' own field names, which is how PrintClosing finds the
        // sum for a column. The fields of the mode not in use are not added up.
        for (const QString &f : {m_purchase(), QStringLiteral("LSJE00"), m_difference()})
            m_sums[f] += row.value(f).toDouble();
    }
    void PrintSubtotal(TCanvasPrintJob &) override {}
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool) override
    {
        // The name comes from the row handed in; PrintClosing passes the last line of the print. A
        // null row or a parameter of N leaves it out. S2 puts it beside 制单人, the other sites
        // beside 仓管员.
        const QString name = row && ParamYK_DJSFDYXM != QLatin1String("N")
                                 ? row->value(QStringLiteral("QRR000")).toString().trimmed()
                                 : QString();
        if (IsSite(Site::S2))
            job.PrintRow({{QStringLiteral("  药品会计:"), 14},
                          {QStringLiteral("仓管员:"), 12},
                          {QStringLiteral("制单人:") + name, 14},
                          {QStringLiteral("经办:"), 14}},
                         false, job.HeadingFont);
        else
            job.PrintRow({{QStringLiteral("  药品会计:"), 18},
                          {QStringLiteral("仓管员:") + name, 18},
                          {QStringLiteral("经办:"), 18}},
                         false, job.HeadingFont);
    }
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const Col &c) {
            return c.field == QLatin1String("RKSL00") ? QStringLiteral("   ---") : QString();
        });
    }
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        job.PrintRow(BuildRow(m_columns,
                              [&](const Col &c) {
                                  if (c.field == QLatin1String("YPMC00"))
                                      return QStringLiteral("合 计");
                                  // constFind tells a column without a sum from one whose sum is
                                  // 0: the first prints blank, the second 0.00.
                                  const auto it = m_sums.constFind(c.field);
                                  return it == m_sums.constEnd() ? QString() : QString::asprintf("%11.2f", *it);
                              }),
                     true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    bool m_wholesale = false;
    QString m_printDate;
    QList<Col> m_columns;
    QHash<QString, double> m_sums;
};

} // namespace

void PrintStockReturnsMerged(const QString &List, bool Direct, int Slot)
{
    // When the list yields no numbers the call ends without a message, unlike PrintReceiptsMerged,
    // which tells the user to select receipts.
    const QString numbers = NumbersOfQuotedList(List).join(QLatin1Char(','));
    if (numbers.isEmpty())
        return;
    const QString templateId = CustomPrintSlot(Slot);
    if (templateId != QLatin1String("N") && HasTemplateEngine()) {
        TemplatePrintRequest request;
        request.masterSql =
            QStringLiteral("SELECT * FROM VW_YK_YPTKZDYDJ_MSQL WHERE RKDH00") + InList + QStringLiteral(" LIMIT 1");
        request.detailSql = QStringLiteral("SELECT D.*, M.*, row_number() OVER (ORDER BY M.RKDH00) AS No0000"
                                           " FROM VW_YK_YPTKZDYDJ_DSQL D JOIN VW_YK_YPTKZDYDJ_MSQL M"
                                           " ON D.RKDH00 = M.RKDH00 WHERE D.RKDH00") +
                            InList + QStringLiteral(" ORDER BY M.RKDH00");
        request.params = {numbers};
        request.mode = Direct ? QStringLiteral("1") : QStringLiteral("0");
        request.templateId = templateId;
        // As with receipts, false leads on to the canvas note, so the built-in layout serves both
        // sites without a template and a template route that declined.
        if (PrintThroughTemplate(request))
            return;
    }
    QSqlQuery q = His().exec(StockReturnLinesSql, {numbers});
    const QList<QSqlRecord> rows = ReadRows(q);
    TMergedStockReturnNote note;
    note.PrintOrPreview(QStringLiteral("退库单合并打印"), rows);
}

// The returns' issued batches as the fixed pages read receipt lines.
const QString SupplierReturnLinesSql = QStringLiteral(
    "SELECT B.FPH000, B.YPQLDH AS RKDH00, D.QRRQ00, D.ZKJE00, substr(X.YPMC00, 1, 8) AS YPMC00, X.YPGG00,"
    " X.CKDW00 AS RKDW00, X.CKSL00 AS RKSL00, X.GJDJ00 AS FPGJDJ, B.KL0000, G.GHDWMC AS CRBMMC, G.GHDWMC,"
    " X.GJDJ00, X.LSDJ00, ROUND(X.CKSL00 * X.GJDJ00, 2) AS GJJE00, ROUND(X.CKSL00 * X.LSDJ00, 2) AS LSJE00,"
    " ROUND(ROUND(X.CKSL00 * X.LSDJ00, 2) - ROUND(X.CKSL00 * X.GJDJ00, 2), 2) AS JXCJ00"
    " FROM YK_YPQLMX B"
    " JOIN YK_YPCKMX X ON X.YPQLDH = B.YPQLDH AND X.YPQLPC = B.YPQLPC AND X.YPNM00 = B.YPNM00"
    "  AND (B.RKPC00 IS NULL OR B.RKPC00 = X.YPRKPC)"
    " JOIN YK_YPQLD0 D ON D.YPQLDH = B.YPQLDH"
    " LEFT JOIN BM_YPGHDW G ON G.GHDWNM = D.CKQXBH"
    " WHERE B.YPQLDH = ANY(string_to_array(?, ',')) ORDER BY B.YPQLDH, X.YPCKPC");

// The query above gives issue lines the names of receipt lines, such as CKSL00 as RKSL00 and
// YPQLDH as RKDH00, which lets printFixedPages draw them unchanged. There is no template route.
// The last argument is false, so the pages of 11 rows with a discount in the total apply at every
// site, S6 included.
void PrintSupplierReturnsMerged(const QString &List)
{
    const QString numbers = NumbersOfQuotedList(List).join(QLatin1Char(','));
    if (numbers.isEmpty())
        return;
    try {
        QSqlQuery q = His().exec(SupplierReturnLinesSql, {numbers});
        const QList<QSqlRecord> rows = ReadRows(q);
        // Summed over the heads by a query of its own, because the joined lines would count a
        // head's discount once per line.
        QSqlQuery d = His().exec(QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPQLD0 WHERE YPQLDH") + InList, {numbers});
        const Money discount = d.next() ? Money::FromVariant(d.value(0)) : Money();
        printFixedPages(rows, discount, QStringLiteral("退货单"), false);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"), 1);
    }
}

// Plans the print row by row: block is the position within the page, running the position in the
// whole print. With 11 rows a page and a closing subtotal, 12 data rows give 10 data rows and a
// subtotal, then 2 data rows, 7 fillers, a subtotal and the total: 22 rows on two pages. Each data
// row appears once and in order, and the total comes last. rowsPerPage has to be greater than 0,
// since it is used as a divisor.
QList<MergedPageRow> MergedPageLayout(int dataRows, int rowsPerPage, bool closingSubtotal)
{
    QList<MergedPageRow> out;
    int next = 0;
    int block = 0;
    for (int running = 1;; ++running) {
        const bool atEnd = next >= dataRows;
        // Ends only where a page is complete. The last condition serves an empty print: at running
        // 1 the remainder is already 0, and without it the plan would be empty instead of one full
        // page of fillers closed by the total.
        if (atEnd && (running - 1) % rowsPerPage == 0 && running > rowsPerPage)
            break;
        ++block;
        if (atEnd) {
            // Once the data is used up, the last row of the page is the total. Data that exactly
            // fills the page, 10 rows out of 11, is followed by the total directly, with no
            // subtotal row on that page.
            if (block == rowsPerPage) {
                out << MergedPageRow{MergedPageRow::Total, -1};
                block = 0;
            } else if (closingSubtotal && block == rowsPerPage - 1) {
                out << MergedPageRow{MergedPageRow::Subtotal, -1};
            } else {
                out << MergedPageRow{MergedPageRow::Filler, -1};
            }
        } else if (block == rowsPerPage) {
            // Data is still waiting, so the subtotal takes the last row of this page. next is not
            // advanced, and the waiting row opens the following page.
            out << MergedPageRow{MergedPageRow::Subtotal, -1};
            block = 0;
        } else {
            out << MergedPageRow{MergedPageRow::Data, next++};
        }
    }
    return out;
}

void PrintReceiptsMerged(const QString &List, bool Reprint, int Kind)
{
    const QString numbers = NumbersOfQuotedList(List).join(QLatin1Char(','));
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的入库单号."));
        return;
    }
    // The template is tried first; true means the job is done and neither built-in layout is used.
    if (printThroughTemplate(numbers, Reprint, Kind))
        return;
    // S6 is excluded because its layout shows wholesale in columns of its own, so LSDJ00 has to
    // keep the retail price there.
    const bool wholesaleAsRetail = ParamYK_SFXSPFJ == QLatin1String("Y") && !IsSite(Site::S6);
    // Only the value 1 selects the fixed pages; other values, an empty setting too, lead to the
    // canvas note. An exception on the canvas route passes to the caller, while the fixed pages
    // below report a standard one in a message box.
    if (ParamYK_RKHBDYFS != QLatin1String("1")) {
        QSqlQuery q = His().exec(linesSql(wholesaleAsRetail), {numbers});
        const QList<QSqlRecord> rows = ReadRows(q);
        TMergedReceiptNote note(List, Reprint, discountOf(numbers));
        note.PrintOrPreview(QStringLiteral("入库单合并打印"), rows);
        return;
    }
    try {
        // The fixed pages head LSDJ00 as the retail price at every site, so the query is asked for
        // the real retail figures whatever the wholesale parameter says.
        QSqlQuery q = His().exec(linesSql(false), {numbers});
        const QList<QSqlRecord> rows = ReadRows(q);
        // The heads' discount closes the print (not at site "6", whose layout has none).
        printFixedPages(rows, IsSite(Site::S6) ? Money() : discountOf(numbers), QStringLiteral("入库单"),
                        IsSite(Site::S6));
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"), 1);
    }
}
