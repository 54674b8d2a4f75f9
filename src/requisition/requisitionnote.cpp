/*
 * Prints a store's issue document by its number, through the site's template where one applies and
 * otherwise on a canvas laid out here. Two note classes share a base that reads the head and the
 * rows and draws them on a printer or, when none opens, in a preview. Column lists drive the
 * layout: headings, data, filler and sum rows all come from m_columns. The constructors read the
 * site parameters first, because columns, sums and query depend on them. Print must load m_head
 * before the job runs, since headings, rows and signatures read it.
 */
#include "requisition/requisitionnote.h"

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
#include <functional>

namespace {

// Sites the notes know only by their code.
bool siteCode(const char *code)
{
    // Compares the whole text, so "14" does not match "014" or a value with a trailing blank.
    return ParamYK_YYGXH == QLatin1String(code);
}

// Amounts use the issued quantity SFSL00, not the requested one. Both amounts are rounded before
// they are subtracted, so the printed difference agrees with the printed amounts: 3 pieces at
// 1.115 and 1.004 give 3.35 - 3.01 = 0.34, where rounding only at the end would give 0.33. NULLIF
// turns a zero ZHL000 into a null stock figure instead of a division error. PFDJ00 is delivered as
// PFJ000, the name the column list asks for.
const QString RequisitionLinesPrintSql =
    QStringLiteral("SELECT X.YPMC00,X.YPGG00,X.QLDW00,X.GJDJ00,X.QLDJ00,X.SFSL00,X.QLSL00,X.PFDJ00 AS PFJ000,"
                   "round(Y.KCSL00/NULLIF(X.ZHL000,0),3) AS KCSL00,Y.PDXH00,"
                   "round(X.SFSL00*X.QLDJ00,2) AS C_QLJE,round(X.SFSL00*X.GJDJ00,2) AS C_GJJE,"
                   "round(X.SFSL00*X.PFDJ00,2) AS C_PFJE,"
                   "round(X.SFSL00*X.QLDJ00,2)-round(X.SFSL00*X.PFDJ00,2) AS C_PLCJ,"
                   "round(X.SFSL00*X.QLDJ00,2)-round(X.SFSL00*X.GJDJ00,2) AS C_JXCJ"
                   " FROM YK_YPQLMX X JOIN YK_YPQLD0 R ON R.YPQLDH=X.YPQLDH"
                   " JOIN BM_YD0000 Y ON Y.YPNM00=X.YPNM00"
                   " WHERE R.YPQLDH=? ORDER BY X.YPQLPC");

// The head of any issue document: dates, store, receiving department and the people.
const QString HeadSql =
    QStringLiteral("SELECT R.QLZT00,R.QLRQ00,R.QRRQ00,R.QRSJ00,R.YPQLDH,M.BMMC00,H.BMMC00 AS CKQXMC,G.ZWXM00,"
                   "(SELECT Q.ZWXM00 FROM BM_YGBM00 Q WHERE Q.YGBH00=R.QRRBH0) AS QRR000,"
                   "(SELECT C.ZWXM00 FROM BM_YGBM00 C WHERE C.YGBH00=R.CZYBH0) AS LRR000"
                   " FROM YK_YPQLD0 R LEFT JOIN BM_BMBM00 M ON R.YKBMBH=M.BMBH00"
                   " LEFT JOIN BM_BMBM00 H ON R.CKQXBH=H.BMBH00 LEFT JOIN BM_YGBM00 G ON R.LYRBH0=G.YGBH00"
                   " WHERE R.YPQLDH=?");

// Batch number and expiry date come from the receipt line. The inner join means that an issued
// batch without its receipt line does not appear on the note.
const QString IssuedBatchesSql =
    QStringLiteral("SELECT X.YPCKPC,X.BZ0000,X.YPMC00,X.YPGG00,X.CKDW00,X.CKSL00,X.GJDJ00,X.LSDJ00,R.SCPH00,R.YPSXRQ,"
                   "round(X.CKSL00*X.GJDJ00,2) AS C_GJJE,round(X.CKSL00*X.LSDJ00,2) AS C_SFJE,"
                   "round(round(X.CKSL00*X.LSDJ00,2)-round(X.CKSL00*X.GJDJ00,2),2) AS C_JXCJ"
                   " FROM YK_YPCKMX X JOIN YK_YPRKMX R ON X.YPRKPC=R.YPRKPC WHERE X.YPQLDH=? ORDER BY X.YPCKPC");

// With wholesale columns: the receipt line's wholesale price gives the amount, its batch number the remark.
const QString IssuedBatchesWholesaleSql =
    QStringLiteral("SELECT X.YPCKPC,X.YPMC00,X.YPGG00,X.CKDW00,X.CKSL00,X.PFDJ00,X.LSDJ00,R.SCPH00 AS BZ0000,"
                   "round(X.CKSL00*R.PFDJ00,2) AS C_PFJE,round(X.CKSL00*X.LSDJ00,2) AS C_SFJE,"
                   "round(X.CKSL00*X.LSDJ00,2)-round(X.CKSL00*R.PFDJ00,2) AS C_PLCJ"
                   " FROM YK_YPCKMX X JOIN YK_YPRKMX R ON X.YPRKPC=R.YPRKPC WHERE X.YPQLDH=? ORDER BY X.YPCKPC");

// sumRow puts its label in the column with this field, so a column list without it would print
// totals with no label.
const QString NameField = QStringLiteral("YPMC00");

// Selects the text format in cellText. Issued has a second role: the base FillerRow puts its
// dashes in columns of this kind.
enum class CellKind { Trimmed, Empty, Price, Amount, Pad6, Issued, Asked };

// The member order is the order of the braces in the column lists; kind stands last so that plain
// text columns can leave it out.
struct Column {
    QString field;
    QString heading;
    int width = 0;
    CellKind kind = CellKind::Trimmed;
};

// Pads on the left but never cuts: 12.5 at width 8 becomes three blanks and 12.50. A null would
// print as 0.00, so callers test for null first.
QString fixed(const QVariant &v, int width)
{
    return QString::asprintf("%*.2f", width, v.toDouble());
}

QString cellText(const Column &c, const QSqlRecord &row, bool issued)
{
    // A field the query does not deliver gives an invalid variant, which prints as blank for text,
    // price and quantity kinds.
    const QVariant v = row.value(c.field);
    switch (c.kind) {
    case CellKind::Trimmed:
        return v.toString().trimmed();
    // Keeps the column's width and heading while its cells stay blank. The requisition note needs
    // this for BZ0000, which its query does not select.
    case CellKind::Empty:
        return QString();
    case CellKind::Price:
        return v.isNull() ? QString() : fixed(v, 8);
    case CellKind::Amount:
        return Money::FromVariant(v).Format(9);
    case CellKind::Pad6:
        // Text is trimmed before padding, because blanks delivered with the value would otherwise
        // count toward the six places.
        return PadLeft(v.typeId() == QMetaType::QString ? v.toString().trimmed() : NumberText(v), 6);
    case CellKind::Issued:
        // Nothing is issued while the document is still entered.
        return !issued || v.isNull() ? QString() : fixed(v, 6);
    // Same format as Issued without the state test, so the requested quantity also shows while the
    // document is at state 0.
    case CellKind::Asked:
        return v.isNull() ? QString() : fixed(v, 6);
    }
    // Each listed kind has returned above; this only gives a value outside the enum a defined
    // result.
    return QString();
}

// A row with a label in the drug-name column and sums under the named columns.
CellRow sumRow(const QList<Column> &columns, const QString &label, const QHash<QString, Money> &sums, int width)
{
    // Walks the columns, not the sums, so the row keeps the table's order and widths, and a sum
    // whose field has no column is left out silently.
    return BuildRow(columns, [&](const Column &c) {
        if (c.field == NameField)
            return label;
        // Tells a missing sum from a zero one: a missing sum leaves the cell blank, a zero sum is
        // formatted and printed.
        const auto it = sums.constFind(c.field);
        return it == sums.constEnd() ? QString() : it->Format(width);
    });
}

QString signatureName(const QSqlRecord &head, const QString &field)
{
    // Only the exact value N suppresses the names; the label beside them is still printed, leaving
    // room for a signature by hand.
    return ParamYK_DJSFDYXM == QLatin1String("N") ? QString() : head.value(field).toString().trimmed();
}

// The head record of the document; an empty record with the number when it is gone.
QSqlRecord readHead(const QString &number)
{
    // The result of next() is not tested: without a matching row the record holds no values, and
    // the texts taken from it are blank.
    QSqlQuery q = His().exec(HeadSql, {number});
    q.next();
    return q.record();
}

// Base of both notes: one head record, the title, the signature row and the job, with
// the head printed before the rows even when the document has none.
class TIssueCanvasNote : public TCanvasNote
{
public:
    // Reads head and rows completely before a device is opened, so a database error surfaces
    // before any page is begun and drawing never depends on an open cursor.
    void Print(const QString &number, const QString &linesSql)
    {
        m_number = number;
        m_head = readHead(number);
        QSqlQuery q = His().exec(linesSql, {number});
        const QList<QSqlRecord> rows = ReadRows(q);
        m_printDate = ServerDate();
        // One drawing routine serves printer and preview, so both show the same note.
        const auto draw = [&](TCanvasPrintJob &job) {
            job.Begin();
            // m_head can stand in for a line here because both InformationLine overrides ignore
            // their argument and read m_head.
            if (rows.isEmpty())
                PrintSectionHead(job, m_head);
            Run(job, rows);
            job.End();
        };
        // An empty pointer means no printer and falls through to the preview. Otherwise the job
        // takes over the device, and printer must not be used after the move.
        if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(m_title)) {
            TCanvasPrintJob job(std::move(printer), m_title);
            draw(job);
            return;
        }
        // Here the device belongs to the preview, and the job only borrows it by reference.
        ShowPrintPreview(m_title, [&](QPagedPaintDevice &device) {
            TCanvasPrintJob job(device, m_title);
            draw(job);
        });
    }

protected:
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        // The title cell is 72 wide, the full line: the information line adds up to 30 + 30 + 12
        // and the signature row to 18 * 4 or 14 + 12 + 14 + 14 + 18. Keep these sums equal when
        // changing a width.
        job.PrintRow({PrintCell{PadLeftBytes(m_title, 50), 72}}, false, job.TitleFont);
        job.PrintRow(InformationLine(row), false, job.HeadingFont);
        // Headings come from the same list as DataRow, which keeps them above their values.
        job.PrintRow(BuildRow(m_columns, [](const Column &c) { return c.heading; }), true, job.BodyFont);
    }
    // Together with Receiver, the wording each note supplies for the shared head and signature
    // row.
    virtual CellRow InformationLine(const QSqlRecord &row) const = 0;
    virtual QString Receiver() const = 0;

    CellRow DataRow(const QSqlRecord &row) const override
    {
        // Any state other than 0 counts as issued, a blank one included. Only columns of kind
        // Issued react to it, so the batch note, which has none, is unaffected.
        const bool issued = m_head.value(QStringLiteral("QLZT00")).toString().trimmed() != QLatin1String("0");
        return BuildRow(m_columns, [&](const Column &c) { return cellText(c, row, issued); });
    }
    CellRow FillerRow() const override
    {
        // Three blanks and three dashes make six places, the same width as an issued quantity
        // printed by cellText.
        return BuildRow(m_columns, [](const Column &c) {
            return c.kind == CellKind::Issued ? QStringLiteral("   ---") : QString();
        });
    }
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool) override
    {
        // At site S2 this name goes behind 制单人 and 仓管员 stays open; elsewhere it goes behind 仓管员.
        const QString keeper = signatureName(m_head, QStringLiteral("QRR000"));
        // The parameter is tested before the call, so Receiver runs only when names may be
        // printed.
        const QString receiver = ParamYK_DJSFDYXM == QLatin1String("N") ? QString() : Receiver();
        const QString printed = QStringLiteral("打印日期:") + m_printDate;
        if (IsSite(Site::S2))
            job.PrintRow({{QStringLiteral("  药品会计:"), 14},
                          {QStringLiteral("仓管员:"), 12},
                          {QStringLiteral("制单人:") + keeper, 14},
                          {QStringLiteral("经领:") + receiver, 14},
                          {printed, 18}},
                         false, job.HeadingFont);
        else
            job.PrintRow({{QStringLiteral("  药品会计:"), 18},
                          {QStringLiteral("仓管员:") + keeper, 18},
                          {QStringLiteral("经领:") + receiver, 18},
                          {printed, 18}},
                         false, job.HeadingFont);
    }

    QString m_number;
    // Must be set before the base Print runs, which uses it for the device, the job and the page
    // head. One note sets it in its constructor, the other in its own Print.
    QString m_title;
    // Taken from the server once per Print, so all signature rows of a note carry the same date.
    QString m_printDate;
    QSqlRecord m_head;
    // Filled by the derived constructor and only read afterwards.
    QList<Column> m_columns;
};

// One row per requisition line with requested and issued quantity, in one of three layouts: retail
// only, with purchase price, or with wholesale price.
class TRequisitionIssueNote : public TIssueCanvasNote
{
public:
    explicit TRequisitionIssueNote(bool reprint)
    {
        m_reprint = reprint;
        m_purchase = ParamYF_SFXSGJJ == QLatin1String("Y");
        // Purchase wins when both parameters are Y, so at most one flag is true. The plain else
        // branches below rely on this and take "not purchase" to mean wholesale.
        m_wholesale = !m_purchase && ParamYK_SFXSPFJ == QLatin1String("Y");
        const int name = ParamYK_CRDJPMKD;
        if (!m_purchase && !m_wholesale) {
            // Without cost columns the widths add up to the name width + 59, so a name parameter
            // of 13 gives 13 + 3 + 56 = 72, the full line.
            m_columns = {{NameField, QStringLiteral("     品    名"), name + 3},
                         {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 10},
                         {QStringLiteral("QLDW00"), QStringLiteral("单位"), 5},
                         {QStringLiteral("SFSL00"), QStringLiteral(" 实发数"), 7, CellKind::Issued},
                         {QStringLiteral("QLDJ00"), QStringLiteral("零 售 价"), 8, CellKind::Price},
                         {QStringLiteral("C_QLJE"), QStringLiteral(" 零售金额"), 9, CellKind::Amount},
                         {QStringLiteral("QLSL00"), QStringLiteral(" 请领数"), 7, CellKind::Asked},
                         {QStringLiteral("BZ0000"), QStringLiteral("  备   注"), 10, CellKind::Empty}};
        } else {
            // The cost columns need room, so the shared columns are narrower here: the widths add
            // up to the name width + 63, or + 61 at site S6.
            m_columns = {{NameField, QStringLiteral("     品    名"), name},
                         {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 7},
                         {QStringLiteral("QLDW00"), QStringLiteral("单位"), 3},
                         {QStringLiteral("SFSL00"), QStringLiteral(" 实发数"), 5, CellKind::Issued}};
            if (m_purchase)
                m_columns << Column{QStringLiteral("GJDJ00"), QStringLiteral(" 购进价"), 6, CellKind::Price}
                          << Column{QStringLiteral("C_GJJE"), QStringLiteral("  金  额"), 7, CellKind::Amount};
            else
                m_columns << Column{QStringLiteral("PFJ000"), QStringLiteral(" 批发价"), 6, CellKind::Price}
                          << Column{QStringLiteral("C_PFJE"), QStringLiteral(" 批发金额"), 7, CellKind::Amount};
            // Added between the cost pair and the difference, so the row reads cost, retail,
            // difference.
            m_columns << Column{QStringLiteral("QLDJ00"), QStringLiteral("零 售 价"), 6, CellKind::Price}
                      << Column{QStringLiteral("C_QLJE"), QStringLiteral(" 零售金额"), 7, CellKind::Amount};
            if (m_purchase)
                m_columns << Column{QStringLiteral("C_JXCJ"), QStringLiteral(" 进销差价"), 7, CellKind::Amount};
            else
                m_columns << Column{QStringLiteral("C_PLCJ"), QStringLiteral(" 批零差价"), 7, CellKind::Amount};
            m_columns << Column{QStringLiteral("QLSL00"), QStringLiteral(" 请领数"), 5, CellKind::Asked};
            // S6 prints stock and KCSL00's neighbour PDXH00 in the place where other sites get the
            // blank remark column.
            if (IsSite(Site::S6))
                m_columns << Column{QStringLiteral("KCSL00"), QStringLiteral("库存"), 4, CellKind::Pad6}
                          << Column{QStringLiteral("PDXH00"), QStringLiteral("序号"), 4};
            else
                m_columns << Column{QStringLiteral("BZ0000"), QStringLiteral("  备   注"), 10, CellKind::Empty};
        }
        // One head, no sections and no subtotals, filler rows up to the note's length.
        Sectioned = false;
        FillUp = true;
        RowsPerSection = ParamYK_RCKTJDDYHS;
    }

    void Print(const QString &number)
    {
        // The title needs the store's name before the base Print opens the device, so the head is
        // read here and once more there. BMMC00 is the store's department; the receiving one is
        // CKQXMC.
        m_title = HospitalShortName + readHead(number).value(QStringLiteral("BMMC00")).toString().trimmed() +
                  (m_reprint ? QStringLiteral("药品领用单(补打)") : QStringLiteral("药品领用单"));
        // The qualified name is required: this class's one-argument Print hides the base overload.
        TIssueCanvasNote::Print(number, RequisitionLinesPrintSql);
    }

protected:
    CellRow InformationLine(const QSqlRecord &) const override
    {
        return {{QStringLiteral("  日期:") + YMDToDisplay(m_head.value(QStringLiteral("QRRQ00")).toString()), 30},
                {QStringLiteral("领用部门:") + m_head.value(QStringLiteral("CKQXMC")).toString().trimmed(), 30},
                {QStringLiteral("№") + m_number, 12}};
    }
    QString Receiver() const override { return m_head.value(QStringLiteral("ZWXM00")).toString().trimmed(); }

    // Without this, drawing the same note object again would add to the totals of the earlier
    // pass.
    void ResetNoteSums() override { m_sums.clear(); }
    void ResetSectionSums() override {}
    void AddSums(const QSqlRecord &row) override
    {
        // Adds up all five fields whatever the layout; PrintClosing then picks those that belong
        // to it. A field's first use starts from a default Money.
        for (const char *f : {"C_GJJE", "C_PFJE", "C_QLJE", "C_JXCJ", "C_PLCJ"})
            m_sums[QLatin1String(f)] += Money::FromVariant(row.value(QLatin1String(f)));
    }
    void PrintSubtotal(TCanvasPrintJob &) override {}
    bool HasSubtotals(int) const override { return false; }
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        // Retail is totalled in each layout. value() gives a default Money when the document had
        // no rows, so the cell is still filled.
        QHash<QString, Money> sums{{QStringLiteral("C_QLJE"), m_sums.value(QStringLiteral("C_QLJE"))}};
        if (m_purchase) {
            sums.insert(QStringLiteral("C_GJJE"), m_sums.value(QStringLiteral("C_GJJE")));
            sums.insert(QStringLiteral("C_JXCJ"), m_sums.value(QStringLiteral("C_JXCJ")));
        } else if (m_wholesale) {
            sums.insert(QStringLiteral("C_PFJE"), m_sums.value(QStringLiteral("C_PFJE")));
            sums.insert(QStringLiteral("C_PLCJ"), m_sums.value(QStringLiteral("C_PLCJ")));
        }
        // Width 9 is the one cellText uses for amounts, so totals line up with the figures above
        // them.
        job.PrintRow(sumRow(m_columns, QStringLiteral("合 计"), sums, 9), true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    bool m_reprint = false;
    bool m_purchase = true;
    bool m_wholesale = false;
    QHash<QString, Money> m_sums;
};

// One row per issued batch, with subtotals as well as a total. The constructor fixes the two field
// names that differ between the wholesale and purchase layouts, so the summing code needs no
// branch.
class TIssueNote : public TIssueCanvasNote
{
public:
    explicit TIssueNote(bool reprint)
    {
        // Unlike the requisition note, this one does not consult ParamYF_SFXSGJJ: anything but Y
        // here means purchase prices.
        m_wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
        // The store's name comes from the session, so the title is ready without reading the head.
        m_title = HospitalShortName + SessionDeptName +
                  (reprint ? QStringLiteral("药品领用单(补打)") : QStringLiteral("药品领用单"));
        // These names must exist in the query that Print selects by the same flag.
        m_amount = m_wholesale ? QStringLiteral("C_PFJE") : QStringLiteral("C_GJJE");
        m_difference = m_wholesale ? QStringLiteral("C_PLCJ") : QStringLiteral("C_JXCJ");
        m_columns = {{NameField, QStringLiteral("     品    名"), ParamYK_CRDJPMKD},
                     {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 7},
                     {QStringLiteral("CKDW00"), QStringLiteral("单位"), 3},
                     {QStringLiteral("CKSL00"), QStringLiteral(" 实发数"), 5, CellKind::Pad6},
                     m_wholesale ? Column{QStringLiteral("PFDJ00"), QStringLiteral(" 批发价"), 6, CellKind::Pad6}
                                 : Column{QStringLiteral("GJDJ00"), QStringLiteral(" 购进价"), 6, CellKind::Pad6},
                     {m_amount, QStringLiteral("  金  额"), 7, CellKind::Amount},
                     {QStringLiteral("LSDJ00"), QStringLiteral("零 售 价"), 6, CellKind::Pad6},
                     {QStringLiteral("C_SFJE"), QStringLiteral(" 零售金额"), 7, CellKind::Amount}};
        // In the wholesale layout BZ0000 carries the batch number, since its query selects SCPH00
        // under that name; in the purchase layout it is the issue line's own remark.
        if (m_wholesale)
            m_columns << Column{m_difference, QStringLiteral(" 批零差价"), 7, CellKind::Amount}
                      << Column{QStringLiteral("BZ0000"), QStringLiteral("  批   号"), 12};
        else
            m_columns << Column{m_difference, QStringLiteral(" 进销差价"), 7, CellKind::Amount}
                      << Column{QStringLiteral("SCPH00"), QStringLiteral("批 号"), 5}
                      << Column{QStringLiteral("YPSXRQ"), QStringLiteral("有效期"), 6, CellKind::Pad6}
                      << Column{QStringLiteral("BZ0000"), QStringLiteral("备  注"), 4};
        Sectioned = ParamYK_CKDSFFYDY == QLatin1String("Y");
        RowsPerSection = ParamYK_RCKTJDDYHS;
        FillUp = ParamYK_RCKTJDSFDYKH == QLatin1String("Y");
        BlankLinesAfterSection = ParamYK_CKDFYJGHS;
    }

    void Print(const QString &number)
    {
        // Query and columns must follow the same flag: C_PFJE and C_PLCJ exist only in the
        // wholesale query, C_GJJE and C_JXCJ only in the other.
        TIssueCanvasNote::Print(number, m_wholesale ? IssuedBatchesWholesaleSql : IssuedBatchesSql);
    }

protected:
    CellRow InformationLine(const QSqlRecord &) const override
    {
        QString date = QStringLiteral("  日期:") + YMDToDisplay(m_head.value(QStringLiteral("QRRQ00")).toString());
        if (IsSite(Site::S2))
            date += QLatin1Char(' ') + m_head.value(QStringLiteral("QRSJ00")).toString();
        return {{date, 30},
                {QStringLiteral("领用部门:") + m_head.value(QStringLiteral("CKQXMC")).toString().trimmed(), 30},
                {QStringLiteral("№") + m_number, 12}};
    }
    QString Receiver() const override
    {
        // The wholesale layout leaves the receiver open for a signature, even where names are
        // printed.
        if (m_wholesale)
            return QString();
        // Site code 14 names the person behind CZYBH0, other sites the one behind LYRBH0.
        return m_head.value(siteCode("14") ? QStringLiteral("LRR000") : QStringLiteral("ZWXM00")).toString().trimmed();
    }
    // The issue note's rows are batches: the issued quantity column is the filler's.
    CellRow FillerRow() const override
    {
        // CKSL00 has kind Pad6, not Issued, so the base version would leave this row without
        // dashes.
        return BuildRow(m_columns, [](const Column &c) {
            return c.field == QLatin1String("CKSL00") ? QStringLiteral("   ---") : QString();
        });
    }

    void ResetNoteSums() override { m_note = {}; }
    void ResetSectionSums() override { m_section = {}; }
    void AddSums(const QSqlRecord &row) override
    {
        // Each row goes into both sums at once, so resetting the section after a subtotal does not
        // touch the note's total.
        for (const QString &f : {m_amount, QStringLiteral("C_SFJE"), m_difference}) {
            const Money m = Money::FromVariant(row.value(f));
            m_section[f] += m;
            m_note[f] += m;
        }
    }
    void PrintSubtotal(TCanvasPrintJob &job) override
    {
        job.PrintRow(sumRow(m_columns, QStringLiteral("小 计"), m_section, 8), true, job.BodyFont);
    }
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        // Prints m_note, which covers the whole document, not the section that ended last.
        job.PrintRow(sumRow(m_columns, QStringLiteral("合 计"), m_note, 9), true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    bool m_wholesale = false;
    QString m_amount;
    QString m_difference;
    // Holds only the rows since the last ResetSectionSums; m_note runs on through the sections.
    QHash<QString, Money> m_section;
    QHash<QString, Money> m_note;
};

// The template route; false when the slot keeps the built-in layout or no engine is installed.
bool printByTemplate(int slot, const QString &master, const QString &detail, const QString &number, int flag)
{
    const QString templateId = CustomPrintSlot(slot);
    // An empty id is not N and still takes the template route when an engine is installed.
    if (templateId == QLatin1String("N") || !HasTemplateEngine())
        return false;
    TemplatePrintRequest request;
    request.masterSql = master;
    request.detailSql = detail;
    request.params = {number};
    // Flag 1, the reprint, sends mode 0; any other flag sends 1.
    request.mode = flag == 1 ? QStringLiteral("0") : QStringLiteral("1");
    request.templateId = templateId;
    // A false result here also makes the caller print the built-in layout.
    return PrintThroughTemplate(request);
}

} // namespace

void PrintRequisitionIssue(const QString &YPQLDH, int Flag)
{
    // Trimmed once, so template and canvas look up the same number; the queries compare it for
    // equality.
    const QString number = YPQLDH.trimmed();
    if (printByTemplate(
            3, QStringLiteral("SELECT * FROM VW_YK_ZDYSLD_MSQL WHERE YPQLDH=?"),
            QStringLiteral("SELECT a.*,row_number() OVER () AS No0000 FROM VW_YK_ZDYSLD_DSQL a WHERE YPQLDH=?"), number,
            Flag))
        return;
    // Reached only when the template route returned false, so the document is not printed twice.
    TRequisitionIssueNote note(Flag == 1);
    note.Print(number);
}

void PrintIssueNote(const QString &YPQLDH, int Flag, int Slot)
{
    const QString number = YPQLDH.trimmed();
    // The row number uses the same order as the outer sort, so No0000 counts 1, 2, 3 down the
    // printed rows.
    if (printByTemplate(Slot, QStringLiteral("SELECT * FROM VW_YK_CKDDYMX_MSQL WHERE YPQLDH=?"),
                        QStringLiteral("SELECT a.*,row_number() OVER (ORDER BY YPCKPC) AS No0000"
                                       " FROM VW_YK_CKDDYMX a WHERE YPQLDH=? ORDER BY YPCKPC"),
                        number, Flag))
        return;
    TIssueNote note(Flag == 1);
    note.Print(number);
}
