/*
 * Prints the note of one supplier return, either through a custom template or as a note drawn
 * here. PrintSupplierReturn tries the template first and falls back to TSupplierReturnNote when
 * there is none or the template route declines. The note's constructor settles columns and totals
 * from the site and parameters; Print then loads head and batches and passes the rows to the base
 * class, which calls the overrides for heading, rows, sums and closing. The running totals in
 * m_sums connect AddSums with PrintClosing, so they have to be cleared before each drawing.
 */
#include "requisition/supplierreturnnote.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasnote.h"
#include "printing/printpreview.h"
#include "printing/templateroute.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QSqlQuery>

namespace {

// These two names also serve as keys when a row is built: the closing labels go into the drug name
// column and the filler dashes into the quantity column.
const QString DrugNameField = QStringLiteral("YPMC00");
const QString QuantityField = QStringLiteral("CKSL00");

// The head, also printed for a number without issued batches.
const QString ReturnNoteHeadSql =
    QStringLiteral("SELECT D.YPQLDH,D.QRRQ00,D.QRSJ00,D.ZKJE00,H.GHDWMC,"
                   "(SELECT E.ZWXM00 FROM BM_YGBM00 E WHERE E.YGBH00=D.QRRBH0) AS QRR000"
                   " FROM YK_YPQLD0 D LEFT JOIN BM_YPGHDW H ON D.CKQXBH=H.GHDWNM WHERE D.YPQLDH=?");

// One row per issued batch with its return line's invoice and the receipt line it came
// from. The amount expressions are the program's own constants, chosen by the site's
// settings.
QString batchesSql(bool site6, bool wholesale, bool discountInPrice)
{
    // C_SFJE carries the wholesale amount when the wholesale setting is on, and the retail amount
    // otherwise. Site 6 always gets retail here, because its note has PFJE00 as a separate
    // wholesale column.
    const QString retail = (wholesale && !site6) ? QStringLiteral("ROUND(X.CKSL00*X.PFDJ00,2)")
                                                 : QStringLiteral("ROUND(X.CKSL00*X.LSDJ00,2)");
    // KL0000 of the return line is applied as a factor: 10 units at 2.00 with 0.9 give 18.00
    // instead of 20.00.
    const QString purchase = discountInPrice ? QStringLiteral("ROUND(X.CKSL00*X.GJDJ00*Q.KL0000,2)")
                                             : QStringLiteral("ROUND(X.CKSL00*X.GJDJ00,2)");
    // Uses the same factor as the purchase amount, since CJ0000 is the difference of the two. With
    // a wholesale price of 2.50 the example gives 22.50 - 18.00 = 4.50.
    const QString wholesaleAmount = discountInPrice ? QStringLiteral("ROUND(X.CKSL00*X.PFDJ00*Q.KL0000,2)")
                                                    : QStringLiteral("ROUND(X.CKSL00*X.PFDJ00,2)");
    // A return line without a batch matches whatever batch was issued for it, while one naming a
    // batch matches that batch alone. FPH000 is the return's invoice and YFPH00 the one on the
    // receipt. C_JXCJ always uses the purchase amount without the factor, even when C_GJJE
    // includes it.
    return QStringLiteral("SELECT R.FPH000 AS YFPH00,R.SCPH00,R.YPSXRQ,R.KL0000,Q.FPH000,X.BZ0000,X.YPMC00,"
                          "X.YPGG00,X.CKDW00,X.CKSL00,X.GJDJ00,X.LSDJ00,X.PFDJ00,") +
           retail + QStringLiteral(" AS C_SFJE,ROUND(X.CKSL00*X.PFDJ00,2) AS PFJE00,") + purchase +
           QStringLiteral(" AS C_GJJE,") + wholesaleAmount + QLatin1Char('-') + purchase +
           QStringLiteral(" AS CJ0000,ROUND(ROUND(X.CKSL00*X.LSDJ00,2)-ROUND(X.CKSL00*X.GJDJ00,2),2) AS C_JXCJ"
                          " FROM YK_YPCKMX X JOIN YK_YPQLD0 D ON X.YPQLDH=D.YPQLDH"
                          " JOIN YK_YPQLMX Q ON Q.YPQLDH=D.YPQLDH AND X.YPQLPC=Q.YPQLPC AND Q.YPNM00=X.YPNM00"
                          " AND (Q.RKPC00 IS NULL OR Q.RKPC00=X.YPRKPC)"
                          " JOIN YK_YPRKMX R ON X.YPRKPC=R.YPRKPC"
                          " LEFT JOIN BM_YPGHDW H ON D.CKQXBH=H.GHDWNM"
                          " WHERE X.YPQLDH=? ORDER BY X.YPCKPC");
}

// The kinds differ in how a number becomes text: Amount trims the formatted money, whereas Fixed6
// and Fixed8 keep the result of Format(6) and Format(8) untouched.
enum class NoteCellKind { Text, Number, Amount, Fixed6, Fixed8 };

struct NoteColumn {
    QString field;
    QString heading;
    // Shares its unit with the heading rows, whose cells add up to 72. Outside Site 6 the fixed
    // columns take 62, so a drug name width of 10 fills the same 72.
    int width = 0;
    NoteCellKind kind = NoteCellKind::Text;
};

// A null amount gives an empty cell, not a zero, so a missing price can be told from a price of
// nothing.
QString cellText(const NoteColumn &c, const QSqlRecord &row)
{
    const QVariant v = row.value(c.field);
    switch (c.kind) {
    case NoteCellKind::Text:
        return v.toString().trimmed();
    case NoteCellKind::Number:
        return NumberText(v).trimmed();
    case NoteCellKind::Amount:
        return v.isNull() ? QString() : Money::FromVariant(v).Format(9).trimmed();
    case NoteCellKind::Fixed6:
        return v.isNull() ? QString() : Money::FromVariant(v).Format(6);
    case NoteCellKind::Fixed8:
        return v.isNull() ? QString() : Money::FromVariant(v).Format(8);
    }
    // Reached only by a value outside the enumeration; each named kind returns above.
    return QString();
}

class TSupplierReturnNote : public TCanvasNote
{
public:
    // The settings are read once here and kept, so that the query, the columns and the totals of
    // one note follow the same choices.
    explicit TSupplierReturnNote(bool reprint)
    {
        m_site6 = IsSite(Site::S6);
        m_wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
        // On for any value except "N", an empty one included, while the wholesale setting above
        // needs an exact "Y".
        m_discountInPrice = ParamYK_ZRJRCJ != QLatin1String("N");
        m_title =
            HospitalShortName + SessionDeptName + (reprint ? QStringLiteral("退货单(补打)") : QStringLiteral("退货单"));
        m_columns = {{QStringLiteral("FPH000"), QStringLiteral("发票号"), 7},
                     {DrugNameField, QStringLiteral("     品    名"), ParamYK_CRDJPMKD},
                     {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 7},
                     {QStringLiteral("CKDW00"), QStringLiteral("单位"), 3},
                     {QuantityField, QStringLiteral(" 数  量"), 6, NoteCellKind::Number}};
        // Site 6 prints wholesale and retail side by side, with the discount difference and the
        // batch number. The other sites print one of the two, plus the discount rate and the
        // receipt's invoice as remark.
        if (m_site6) {
            m_columns << NoteColumn{QStringLiteral("GJDJ00"), QStringLiteral("购进价"), 5, NoteCellKind::Number}
                      << NoteColumn{QStringLiteral("C_GJJE"), QStringLiteral("购进金额"), 6, NoteCellKind::Amount}
                      << NoteColumn{QStringLiteral("PFDJ00"), QStringLiteral("批发价"), 5, NoteCellKind::Fixed6}
                      << NoteColumn{QStringLiteral("PFJE00"), QStringLiteral("批发金额"), 6, NoteCellKind::Fixed8}
                      << NoteColumn{QStringLiteral("LSDJ00"), QStringLiteral("零售价"), 5, NoteCellKind::Number}
                      << NoteColumn{QStringLiteral("C_SFJE"), QStringLiteral("零售金额"), 6, NoteCellKind::Amount}
                      << NoteColumn{QStringLiteral("CJ0000"), QStringLiteral("折扣金额"), 6, NoteCellKind::Fixed8}
                      << NoteColumn{QStringLiteral("C_JXCJ"), QStringLiteral("进销差价"), 6, NoteCellKind::Amount}
                      << NoteColumn{QStringLiteral("SCPH00"), QStringLiteral("批 号"), 5};
            // Every field summed must be both delivered by batchesSql and present in m_columns, or
            // its total would have no cell to appear in.
            m_sumColumns = {QStringLiteral("C_GJJE"), QStringLiteral("PFJE00"), QStringLiteral("C_SFJE"),
                            QStringLiteral("CJ0000"), QStringLiteral("C_JXCJ")};
        } else {
            m_columns << NoteColumn{QStringLiteral("GJDJ00"), QStringLiteral("购 进 价"), 6, NoteCellKind::Number}
                      << NoteColumn{QStringLiteral("KL0000"), QStringLiteral("扣率"), 4, NoteCellKind::Number}
                      << NoteColumn{QStringLiteral("C_GJJE"), QStringLiteral("购进金额"), 6, NoteCellKind::Amount};
            // Both branches print C_SFJE. Its heading may change here because batchesSql chose the
            // amount by the same setting.
            if (m_wholesale)
                m_columns << NoteColumn{QStringLiteral("PFDJ00"), QStringLiteral("批 发 价"), 6, NoteCellKind::Number}
                          << NoteColumn{QStringLiteral("C_SFJE"), QStringLiteral(" 批发金额"), 6, NoteCellKind::Amount};
            else
                m_columns << NoteColumn{QStringLiteral("LSDJ00"), QStringLiteral("零 售 价"), 6, NoteCellKind::Number}
                          << NoteColumn{QStringLiteral("C_SFJE"), QStringLiteral(" 零售金额"), 6, NoteCellKind::Amount};
            m_columns << NoteColumn{QStringLiteral("C_JXCJ"), QStringLiteral("进销差价"), 6, NoteCellKind::Amount}
                      << NoteColumn{QStringLiteral("YFPH00"), QStringLiteral(" 备  注"), 5};
            m_sumColumns = {QStringLiteral("C_GJJE"), QStringLiteral("C_SFJE"), QStringLiteral("C_JXCJ")};
        }
        // One head, no sections and no subtotals, filler rows up to the note's length.
        Sectioned = false;
        FillUp = true;
        RowsPerSection = ParamYK_RCKTJDDYHS;
    }

    // Everything is loaded before drawing begins, since the heading and signature read m_head,
    // m_number and m_printDate.
    void Print(const QString &number)
    {
        m_number = number;
        QSqlQuery h = His().exec(ReturnNoteHeadSql, {number});
        // The result is not tested: without a head row the record has its field names but null
        // values.
        h.next();
        m_head = h.record();
        QSqlQuery q = His().exec(batchesSql(m_site6, m_wholesale, m_discountInPrice), {number});
        const QList<QSqlRecord> rows = ReadRows(q);
        m_printDate = ServerDate();
        // Shared by printer and preview, so both show the same note.
        const auto draw = [&](TCanvasPrintJob &job) {
            job.Begin();
            // With no batches there is no row for Run to begin a section with, so the head is
            // printed here.
            if (rows.isEmpty())
                PrintSectionHead(job, m_head);
            Run(job, rows);
            job.End();
        };
        // A null device leads to the preview instead. When there is one, the job takes ownership
        // of it.
        if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(m_title)) {
            TCanvasPrintJob job(std::move(printer), m_title);
            draw(job);
            return;
        }
        // The callback holds draw and rows by reference, so it may be called only while Print is
        // still running.
        ShowPrintPreview(m_title, [&](QPagedPaintDevice &device) {
            TCanvasPrintJob job(device, m_title);
            draw(job);
        });
    }

protected:
    // Without this a second drawing of the same note would add to the totals of the first.
    void ResetNoteSums() override { m_sums.clear(); }
    void ResetSectionSums() override {}
    // Ignores the row handed in and reads m_head, because every batch of the note belongs to the
    // same return.
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &) override
    {
        job.PrintRow({PrintCell{PadLeftBytes(m_title, 50), 72}}, false, job.TitleFont);
        QString date = QStringLiteral("  日期:") + YMDToDisplay(m_head.value(QStringLiteral("QRRQ00")).toString());
        // Site 2 also prints the time of confirmation.
        if (IsSite(Site::S2))
            date += QLatin1Char(' ') + m_head.value(QStringLiteral("QRSJ00")).toString();
        job.PrintRow({{date, 15},
                      {QStringLiteral("供货单位:") + m_head.value(QStringLiteral("GHDWMC")).toString().trimmed(), 50},
                      {QStringLiteral("№") + m_number, 7}},
                     false, job.HeadingFont);
        // Built from the same column list as the data rows, which keeps headings and values
        // aligned.
        job.PrintRow(BuildRow(m_columns, [](const NoteColumn &c) { return c.heading; }), true, job.BodyFont);
    }
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&](const NoteColumn &c) { return cellText(c, row); });
    }
    // Adds the amounts already rounded per row by the query, so the total follows the printed
    // lines and not a sum of unrounded products. A field's entry is created at its first addition.
    void AddSums(const QSqlRecord &row) override
    {
        for (const QString &f : m_sumColumns)
            m_sums[f] += Money::FromVariant(row.value(f));
    }
    void PrintSubtotal(TCanvasPrintJob &) override {}
    bool HasSubtotals(int) const override { return false; }
    // Marks an unused row with dashes under the quantity and leaves the other cells empty.
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const NoteColumn &c) {
            return c.field == QuantityField ? QStringLiteral("   ---") : QString();
        });
    }
    // Prints the discount line where there is one, then the totals and the signature. The discount
    // comes from the head as one amount for the whole return, so it can only be taken off here and
    // not per row.
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *) override
    {
        // Site 6 gets no discount line, and the zero amount leaves its totals unchanged in the
        // steps below.
        const Money discount = m_site6 ? Money() : Money::FromVariant(m_head.value(QStringLiteral("ZKJE00")));
        if (!m_site6)
            job.PrintRow(BuildRow(m_columns,
                                  [&](const NoteColumn &c) {
                                      if (c.field == DrugNameField)
                                          return QStringLiteral("折扣金额");
                                      return c.field == QLatin1String("C_GJJE") ? discount.Format(8) : QString();
                                  }),
                         true, job.BodyFont);
        // The corrections go into a copy, so the sums of the rows themselves stay as they were
        // added.
        QHash<QString, Money> totals = m_sums;
        // With purchases of 1000.00 and a discount of 50.00 the total shows 950.00.
        totals[QStringLiteral("C_GJJE")] = m_sums.value(QStringLiteral("C_GJJE")) - discount;
        // The rows' margin leaves the discount out, so it is added once here: 200.00 becomes
        // 250.00 with a discount of 50.00.
        if (m_discountInPrice)
            totals[QStringLiteral("C_JXCJ")] = m_sums.value(QStringLiteral("C_JXCJ")) + discount;
        job.PrintRow(BuildRow(m_columns,
                              [&](const NoteColumn &c) {
                                  if (c.field == DrugNameField)
                                      return QStringLiteral("合 计");
                                  // Columns that are not summed, such as unit prices, stay blank.
                                  return m_sumColumns.contains(c.field) ? totals.value(c.field).Format(8) : QString();
                              }),
                     true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, nullptr, false);
    }
    // Uses neither the row nor the flag, which is why PrintClosing may pass a null row. In each
    // layout the cell widths add up to 72, like the heading; changing one cell means adjusting
    // another.
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool) override
    {
        // The name of the employee who confirmed the return, or nothing when the setting is "N".
        // It stands behind 制单人 at Site 2 and behind 仓管员 in the general layout; Site 9 prints no
        // name.
        const QString keeper = ParamYK_DJSFDYXM == QLatin1String("N")
                                   ? QString()
                                   : m_head.value(QStringLiteral("QRR000")).toString().trimmed();
        const QString printed = QStringLiteral("打印日期:") + m_printDate;
        if (IsSite(Site::S2))
            job.PrintRow({{QStringLiteral("药剂科负责人:"), 14},
                          {QStringLiteral("药品会计:"), 12},
                          {QStringLiteral("仓管员:"), 10},
                          {QStringLiteral("制单人:") + keeper, 11},
                          {QStringLiteral("采购员:"), 10},
                          {printed, 15}},
                         false, job.HeadingFont);
        else if (IsSite(Site::S9))
            job.PrintRow({{QStringLiteral("药剂科负责人:"), 24},
                          {QStringLiteral("药品会计:"), 22},
                          {QStringLiteral("采购员:"), 11},
                          {printed, 15}},
                         false, job.HeadingFont);
        else
            job.PrintRow({{QStringLiteral("药剂科负责人:"), 17},
                          {QStringLiteral("药品会计:"), 15},
                          {QStringLiteral("仓管员:") + keeper, 14},
                          {QStringLiteral("采购员:"), 11},
                          {printed, 15}},
                         false, job.HeadingFont);
    }

private:
    bool m_site6 = false;
    bool m_wholesale = false;
    bool m_discountInPrice = true;
    QString m_number;
    QString m_title;
    QString m_printDate;
    QSqlRecord m_head;
    QList<NoteColumn> m_columns;
    QStringList m_sumColumns;
    // Keyed by field name, the same names as in m_sumColumns.
    QHash<QString, Money> m_sums;
};

} // namespace

// The number is trimmed once, so both routes look up and print the same text.
void PrintSupplierReturn(const QString &YPQLDH, int Flag, int Slot)
{
    const QString number = YPQLDH.trimmed();
    const QString templateId = CustomPrintSlot(Slot);
    // "N" stands for no custom template. Without an engine the drawn note is used even if a
    // template is set.
    if (templateId != QLatin1String("N") && HasTemplateEngine()) {
        TemplatePrintRequest request;
        request.masterSql = QStringLiteral("SELECT * FROM VW_YK_YPTHZDYDJ_MSQL WHERE YPQLDH=?");
        // The row number follows the same key as the final order, so the lines count 1, 2, 3 down
        // the page.
        request.detailSql = QStringLiteral("SELECT a.*,row_number() OVER (ORDER BY YPCKPC) AS No0000"
                                           " FROM VW_YK_YPTHZDYDJ_DSQL a WHERE YPQLDH=? ORDER BY YPCKPC");
        // One value serves both statements, each having a single placeholder for the number.
        request.params = {number};
        // The template route always previews.
        request.mode = QStringLiteral("0");
        request.templateId = templateId;
        // Ends here only if the template route reports success; otherwise the drawn note below is
        // printed instead.
        if (PrintThroughTemplate(request))
            return;
    }
    // Only a Flag of 1 gives the reprint title. The template request above does not receive the
    // flag.
    TSupplierReturnNote note(Flag == 1);
    note.Print(number);
}
