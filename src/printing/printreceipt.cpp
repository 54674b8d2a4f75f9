/*
 * Prints one stock receipt by its number, as a receipt note or an acceptance note. PrintReceipt
 * first offers the number to a print template; when that route declines, a note object runs its
 * query, reads the rows and draws them on the printer canvas. The two notes share a base that
 * holds the title, the column list and the print date, and each supplies its own information line,
 * sums, closing rows and signatures. Queries, column lists and sum tables are tied together by
 * column name, so an alias renamed in one has to be renamed in the others.
 */
#include "printing/printreceipt.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasnote.h"
#include "printing/templateroute.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// One row per receipt line, with the head's fields repeated on each row. YGJDJ0 takes precedence
// where it is filled: at quantity 10 and YGJDJ0 1.23 GJJE00 becomes 12.30, while a NULL there
// falls back to the stored GJJE00. FPGJJE is computed from the stored FPGJDJ, not from the alias
// of that name. The supplier is an inner join, so a receipt without a match there yields no rows;
// a missing buyer still prints. MXZKJE renames the line's discount to keep it apart from the
// head's ZKJE00.
const QString ReceiptLinesSql = QStringLiteral(
    "SELECT D.QRRQ00, D.QRSJ00, D.RKDH00, D.ZKJE00,"
    "       X.YPSXRQ, X.FPH000, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.GJDJ00, X.PFDJ00, X.KL0000,"
    "       X.LSDJ00, X.BZ0000, X.SCCJZW, X.SCPH00, H.CRBMMC,"
    "       (SELECT L.LBMC00 FROM BM_YPLB00 L WHERE L.LBBH00 = D.LBBH00) AS YPLB00,"
    "       G.ZWXM00 AS CGY000,"
    "       (SELECT Q.ZWXM00 FROM BM_YGBM00 Q WHERE Q.YGBH00 = D.QRRBH0) AS QRR000,"
    "       COALESCE(X.YGJDJ0, X.FPGJDJ) AS FPGJDJ,"
    "       COALESCE(ROUND(X.YGJDJ0 * X.RKSL00, 2), X.GJJE00) AS GJJE00,"
    "       ROUND(X.RKSL00 * X.FPGJDJ, 2) AS FPGJJE,"
    "       X.ZKJE00 AS MXZKJE,"
    "       ROUND(X.RKSL00 * X.LSDJ00, 2) AS LSJE00,"
    "       ROUND(X.RKSL00 * X.PFDJ00, 2) AS PFJE00,"
    "       ROUND(ROUND(X.RKSL00 * X.LSDJ00, 2) - COALESCE(ROUND(X.YGJDJ0 * X.RKSL00, 2), X.GJJE00), 2) AS "
    "JXCJ00,"
    "       ROUND(ROUND(X.RKSL00 * X.PFDJ00, 2) - COALESCE(ROUND(X.YGJDJ0 * X.RKSL00, 2), X.GJJE00), 2) AS "
    "CJ0000,"
    "       ROUND(X.RKSL00 * X.LSDJ00, 2) - ROUND(X.RKSL00 * X.PFDJ00, 2) AS PLCJ00"
    "  FROM YK_YPRKMX X"
    "  JOIN YK_YPRKD0 D ON X.RKDH00 = D.RKDH00"
    "  JOIN VW_YK_YPCRKDW H ON D.GHDWNM = H.CRBMNM"
    "  LEFT JOIN BM_YGBM00 G ON D.CGYBH0 = G.YGBH00"
    " WHERE X.RKDH00 = ?"
    " ORDER BY X.YPRKPC");

// Like the receipt query, but with the tender period joined in, and without YPLB00, MXZKJE, FPGJJE
// and PLCJ00. The tender join is a left join, so lines that belong to no tender period are still
// printed. Both margins here subtract the stored GJJE00.
const QString AcceptanceLinesSql =
    QStringLiteral("SELECT D.QRRQ00, D.QRSJ00, D.RKDH00, D.ZKJE00,"
                   "       X.YPSXRQ, X.FPH000, X.YPMC00, X.YPGG00, X.RKDW00, X.RKSL00, X.GJDJ00, X.PFDJ00, X.KL0000,"
                   "       X.LSDJ00, X.BZ0000, X.SCCJZW, X.SCPH00, X.ZBXH00, Z.ZBQMC0, H.CRBMMC,"
                   "       G.ZWXM00 AS CGY000,"
                   "       (SELECT Q.ZWXM00 FROM BM_YGBM00 Q WHERE Q.YGBH00 = D.QRRBH0) AS QRR000,"
                   "       COALESCE(X.YGJDJ0, X.FPGJDJ) AS FPGJDJ,"
                   "       COALESCE(ROUND(X.YGJDJ0 * X.RKSL00, 2), X.GJJE00) AS GJJE00,"
                   "       ROUND(X.RKSL00 * X.LSDJ00, 2) AS LSJE00,"
                   "       ROUND(X.RKSL00 * X.PFDJ00, 2) AS PFJE00,"
                   "       ROUND(ROUND(X.RKSL00 * X.LSDJ00, 2) - X.GJJE00, 2) AS JXCJ00,"
                   "       ROUND(ROUND(X.RKSL00 * X.PFDJ00, 2) - X.GJJE00, 2) AS CJ0000"
                   "  FROM YK_YPRKMX X"
                   "  JOIN YK_YPRKD0 D ON X.RKDH00 = D.RKDH00"
                   "  JOIN VW_YK_YPCRKDW H ON D.GHDWNM = H.CRBMNM"
                   "  LEFT JOIN BM_YGBM00 G ON D.CGYBH0 = G.YGBH00"
                   "  LEFT JOIN BM_ZBQZD0 Z ON X.ZBQNM0 = Z.ZBQNM0"
                   " WHERE X.RKDH00 = ?"
                   " ORDER BY X.YPRKPC");

// SumRow puts its label in this column, so a column list without it would print sums with no
// label.
const QString NameColumn = QStringLiteral("YPMC00");

// The kind decides how a value is turned into text; the cell's width is set separately in
// ReceiptColumn. The Pad kinds pad a number on the left to 5, 6 or 7 characters.
enum class CellKind { Trimmed, Text, Number, Pad5, Pad6, Pad7, Amount, Date };

// One column of a note. The same list builds the heading row, the data rows, the filler rows and
// the sum rows, so its order is the order on paper and the rows stay aligned.
struct ReceiptColumn {
    QString field; // the query column the cell shows
    QString heading;
    int width = 0;
    CellKind kind = CellKind::Text;
};

QString CellText(const ReceiptColumn &c, const QSqlRecord &row)
{
    // The lookup is by name: a field that the query does not select gives an invalid variant
    // rather than an error, so a misspelt name does not stop the print.
    const QVariant v = row.value(c.field);
    switch (c.kind) {
    case CellKind::Trimmed:
        return v.toString().trimmed();
    case CellKind::Text:
        return v.toString();
    case CellKind::Number:
        return NumberText(v);
    case CellKind::Pad5:
        return PadLeft(NumberText(v), 5);
    case CellKind::Pad6:
        return PadLeft(NumberText(v), 6);
    case CellKind::Pad7:
        return PadLeft(NumberText(v), 7);
    // SumRow formats with the same 8, so that sums line up under the amounts of their column.
    case CellKind::Amount:
        return Money::FromVariant(v).Format(8);
    case CellKind::Date:
        return DateCell(v);
    }
    // Each enumerator returns above; this line covers a value outside the enum, which would
    // otherwise leave the function without a result.
    return QString();
}

// A row that shows a label in the drug-name column and sums under the named columns.
CellRow SumRow(const QList<ReceiptColumn> &columns, const QString &label, const QHash<QString, Money> &sums)
{
    // Walks the columns rather than the sums, so each sum lands in its own column. A sum whose
    // field is not in the list is dropped silently, and a column without a sum gets an empty cell.
    return BuildRow(columns, [&](const ReceiptColumn &c) {
        if (c.field == NameColumn)
            return label;
        const auto it = sums.constFind(c.field);
        return it == sums.constEnd() ? QString() : it->Format(8);
    });
}

// Gives an empty name when there is no row or when the parameter is exactly "N"; another value,
// even an empty one, prints the name. The signature labels stay on the paper either way.
QString SignatureName(const QSqlRecord *row, const char *field)
{
    if (!row || ParamYK_DJSFDYXM == QLatin1String("N"))
        return QString();
    return row->value(QLatin1String(field)).toString().trimmed();
}

// Changes the heading only; the cells below it show BZ0000 in both cases.
QString RemarkHeading()
{
    return ParamYK_RKDBZSFGCSHDH == QLatin1String("Y") ? QStringLiteral("随货单号") : QStringLiteral(" 备  注");
}

// Running sums of the amounts as the query delivers them. Where the query rounds per line, the
// total agrees with the printed lines: three lines of 1 at 1.234 print 1.23 each and add up to
// 3.69, not to the 3.70 that rounding at the end would give.
struct ReceiptSums {
    Money purchase;  // GJJE00
    Money retail;    // LSJE00
    Money wholesale; // PFJE00
    Money margin;    // JXCJ00, retail less purchase
    Money wsMargin;  // CJ0000, wholesale less purchase
    Money invoice;   // FPGJJE

    void add(const QSqlRecord &row)
    {
        purchase += Money::FromVariant(row.value(QStringLiteral("GJJE00")));
        retail += Money::FromVariant(row.value(QStringLiteral("LSJE00")));
        wholesale += Money::FromVariant(row.value(QStringLiteral("PFJE00")));
        // Both margins are added up from the query's own columns, not worked out from the other
        // totals.
        margin += Money::FromVariant(row.value(QStringLiteral("JXCJ00")));
        wsMargin += Money::FromVariant(row.value(QStringLiteral("CJ0000")));
        // The acceptance query has no such column, so this sum means something only for the
        // receipt note, which prints it in layout A.
        invoice += Money::FromVariant(row.value(QStringLiteral("FPGJJE")));
    }
    // The difference the note reports: against the wholesale price when it shows wholesale columns.
    Money difference() const { return ParamYK_SFXSPFJ != QLatin1String("N") ? wsMargin : margin; }
};

// Base of both receipt notes: the store's section parameters, the head rows and the job.
class TReceiptCanvasNote : public TCanvasNote
{
public:
    // Expects a query with exactly one placeholder, for the receipt number. The section settings
    // have to be in place before PrintOrPreview, since that call lays out the rows.
    void Print(const QString &sql, const QString &number)
    {
        QSqlQuery q = His().exec(sql, {number});
        // The rows are read into memory before anything is drawn, because a preview draws the
        // document more than once and must not depend on the query's cursor.
        const QList<QSqlRecord> rows = ReadRows(q);
        // Taken from the server once per job, so that repeated drawings carry the same date.
        m_printDate = ServerDate();
        // Only "Y" turns sections on, and likewise the filling up below; an empty parameter leaves
        // them off.
        Sectioned = ParamYK_CKDSFFYDY == QLatin1String("Y");
        RowsPerSection = ParamYK_RCKTJDDYHS;
        FillUp = ParamYK_RCKTJDSFDYKH == QLatin1String("Y");
        BlankLinesAfterSection = ParamYK_CKDFYJGHS;
        PrintOrPreview(m_title, rows);
    }

protected:
    // Prints the title, the information line and the column headings. The head's values can be
    // taken from whichever line is passed in, because the query repeats them on each row.
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        job.PrintRow({PrintCell{PadLeftBytes(m_title, 50), 72}}, false, job.TitleFont);
        job.PrintRow(InformationLine(row), false, job.HeadingFont);
        job.PrintRow(BuildRow(m_columns, [](const ReceiptColumn &c) { return c.heading; }), true, job.BodyFont);
    }
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&row](const ReceiptColumn &c) { return CellText(c, row); });
    }
    // The line between title and column headings, which names the date, the supplier and the
    // receipt number.
    virtual CellRow InformationLine(const QSqlRecord &row) const = 0;

    // The derived constructors fill the title and the columns; Print sets the date. A note printed
    // without them would have an empty title and no columns.
    QString m_title;
    QString m_printDate;
    QList<ReceiptColumn> m_columns;
};

// The receipt note in four layouts. The constructor fixes the layouts and column lists from site
// and parameters, so a parameter changed afterwards takes effect with the next note object.
class TReceiptNote : public TReceiptCanvasNote
{
public:
    // A belongs to site S1. Elsewhere B shows wholesale prices, D shows manufacturer and batch
    // number, and C is the remaining case.
    enum class Layout { A, B, C, D };

    explicit TReceiptNote(bool reprint)
    {
        m_title =
            HospitalShortName + SessionDeptName + (reprint ? QStringLiteral("入库单(补打)") : QStringLiteral("入库单"));
        // At S1 the data rows and the closing follow A while the subtotals follow the switches,
        // hence two layouts and two column lists. At the other sites the two are equal.
        m_layout = IsSite(Site::S1) ? Layout::A : WholesaleLayout();
        m_subtotalLayout = WholesaleLayout();
        m_columns = Columns(m_layout);
        m_subtotalColumns = Columns(m_subtotalLayout);
    }

protected:
    // The layout the wholesale and manufacturer switches choose; subtotals follow it at every site.
    static Layout WholesaleLayout()
    {
        // The wholesale switch is tested first and wins over the manufacturer switch. It counts as
        // on for anything but "N", even when empty, whereas the manufacturer switch needs an exact
        // "Y".
        if (ParamYK_SFXSPFJ != QLatin1String("N"))
            return Layout::B;
        return ParamYK_SFXSCJPH == QLatin1String("Y") ? Layout::D : Layout::C;
    }

    // Starts with five columns common to the layouts, adds those of the layout, and ends with the
    // site's extra column. A column added here that should carry a sum also needs an entry where
    // the sums for SumRow are built.
    static QList<ReceiptColumn> Columns(Layout layout)
    {
        // Swaps headings from purchase to wholesale wording; the fields and values behind them
        // stay the same.
        const bool wholesaleAsPurchase = ParamYK_SFGWPFJ == QLatin1String("Y");
        QList<ReceiptColumn> cols{
            {QStringLiteral("FPH000"), QStringLiteral("发票号"), 7, CellKind::Trimmed},
            {QStringLiteral("YPMC00"), QStringLiteral("     品    名"), ParamYK_CRDJPMKD, CellKind::Trimmed},
            IsSite(Site::S1)
                ? ReceiptColumn{QStringLiteral("YPGG00"), QStringLiteral(" 规  格"), 6, CellKind::Trimmed}
                : ReceiptColumn{QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 9, CellKind::Trimmed},
            {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3, CellKind::Trimmed},
            {QStringLiteral("RKSL00"), QStringLiteral("数 量"), 4, CellKind::Pad5},
        };
        // Shared by B, C and D. FPGJDJ is the query's alias, so it shows YGJDJ0 where that is
        // filled.
        const ReceiptColumn purchasePrice{QStringLiteral("FPGJDJ"),
                                          wholesaleAsPurchase ? QStringLiteral(" 批发价") : QStringLiteral(" 购进价"),
                                          5, CellKind::Pad6};
        switch (layout) {
        case Layout::A:
            // In this layout the purchase price comes from GJDJ00, and FPGJDJ stands under the
            // wholesale heading. That is why the closing row prints the invoice sum as the
            // wholesale total.
            cols << ReceiptColumn{QStringLiteral("GJDJ00"), QStringLiteral(" 购进价"), 5, CellKind::Pad7}
                 << ReceiptColumn{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 6, CellKind::Amount}
                 << ReceiptColumn{QStringLiteral("FPGJDJ"), QStringLiteral(" 批发价"), 5, CellKind::Pad6}
                 << ReceiptColumn{QStringLiteral("LSDJ00"), QStringLiteral(" 零售价"), 5, CellKind::Pad6}
                 << ReceiptColumn{QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 6, CellKind::Amount}
                 << ReceiptColumn{QStringLiteral("SCCJZW"), QStringLiteral("生产厂家"), 6, CellKind::Text}
                 << ReceiptColumn{QStringLiteral("YPSXRQ"), QStringLiteral("有效期"), 7, CellKind::Date}
                 << ReceiptColumn{QStringLiteral("SCPH00"), QStringLiteral("批  号"), 5, CellKind::Text};
            break;
        case Layout::B:
            cols << purchasePrice
                 << ReceiptColumn{QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 6, CellKind::Amount}
                 << ReceiptColumn{QStringLiteral("PFDJ00"), QStringLiteral(" 批发价"), 5, CellKind::Pad6}
                 << ReceiptColumn{QStringLiteral("PFJE00"), QStringLiteral(" 批发金额"), 7, CellKind::Amount};
            // S6 shows retail beside wholesale, with both margins. WholesaleSums branches on the
            // same site, so the two have to change together.
            if (IsSite(Site::S6))
                cols << ReceiptColumn{QStringLiteral("LSDJ00"), QStringLiteral(" 零售价"), 5, CellKind::Pad6}
                     << ReceiptColumn{QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 7, CellKind::Amount}
                     << ReceiptColumn{QStringLiteral("CJ0000"), QStringLiteral("折扣金额"), 6, CellKind::Amount}
                     << ReceiptColumn{QStringLiteral("JXCJ00"), QStringLiteral("进销差价"), 6, CellKind::Amount}
                     << ReceiptColumn{QStringLiteral("SCPH00"), QStringLiteral(" 批  号"), 5, CellKind::Text};
            else
                cols << ReceiptColumn{QStringLiteral("CJ0000"), QStringLiteral(" 差   价"), 6, CellKind::Amount}
                     << ReceiptColumn{QStringLiteral("SCPH00"), QStringLiteral(" 批  号"), 5, CellKind::Text}
                     << ReceiptColumn{QStringLiteral("BZ0000"), RemarkHeading(), 6, CellKind::Text};
            break;
        case Layout::C:
        case Layout::D:
            cols << purchasePrice
                 << ReceiptColumn{QStringLiteral("KL0000"), QStringLiteral(" 扣率"), 4, CellKind::Number}
                 << ReceiptColumn{QStringLiteral("GJJE00"),
                                  wholesaleAsPurchase ? QStringLiteral("批发金额") : QStringLiteral("购进金额"), 6,
                                  CellKind::Amount}
                 << ReceiptColumn{QStringLiteral("LSDJ00"), QStringLiteral(" 零售价"), 5, CellKind::Pad6};
            // C and D share the columns up to the retail price. C goes on with retail amount and
            // margin, D with manufacturer, batch number and remark.
            if (layout == Layout::C) {
                cols << ReceiptColumn{QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 7, CellKind::Amount}
                     << ReceiptColumn{QStringLiteral("JXCJ00"),
                                      wholesaleAsPurchase ? QStringLiteral(" 批零差价") : QStringLiteral(" 进销差价"),
                                      7, CellKind::Amount};
                // Manufacturer and remark compete for the last place in C: unless the parameter is
                // "N", the manufacturer replaces the remark.
                if (ParamYK_RKDSFCJTHBZ != QLatin1String("N"))
                    cols << ReceiptColumn{QStringLiteral("SCCJZW"), QStringLiteral("  生产厂家"), 8, CellKind::Text};
                else
                    cols << ReceiptColumn{QStringLiteral("BZ0000"), RemarkHeading(), 6, CellKind::Text};
            } else {
                if (ParamYK_YF_LSJSFDLGL == QLatin1String("Y"))
                    cols << ReceiptColumn{QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 7, CellKind::Amount};
                cols << ReceiptColumn{QStringLiteral("SCCJZW"), QStringLiteral("  生产厂家"), 8, CellKind::Text}
                     << ReceiptColumn{QStringLiteral("SCPH00"), QStringLiteral("  批  号"), 6, CellKind::Text}
                     << ReceiptColumn{QStringLiteral("BZ0000"), RemarkHeading(), 6, CellKind::Text};
            }
            break;
        }
        // Appended to whatever layout was built. The sum tables hold no MXZKJE, so the cell stays
        // empty in subtotal and total rows.
        if (IsSite(Site::S4))
            cols << ReceiptColumn{QStringLiteral("MXZKJE"), QStringLiteral("折扣金额"), 6, CellKind::Amount};
        return cols;
    }

    // The widths add up to 72 in both forms, the width of the title cell: 15 + 30 + 15 + 12 with
    // the category at S9, 15 + 50 + 7 elsewhere. A wider cell has to take its room from another.
    CellRow InformationLine(const QSqlRecord &row) const override
    {
        const QString date = QStringLiteral("  日期:") + YMDToDisplay(row.value(QStringLiteral("QRRQ00")).toString());
        const QString supplier = QStringLiteral("供货单位:") + row.value(QStringLiteral("CRBMMC")).toString();
        const QString number = QStringLiteral("№") + row.value(QStringLiteral("RKDH00")).toString();
        if (IsSite(Site::S9))
            return {{date, 15},
                    {supplier, 30},
                    {QStringLiteral("类别:") + row.value(QStringLiteral("YPLB00")).toString(), 15},
                    {number, 12}};
        return {{date, 15}, {supplier, 50}, {number, 7}};
    }

    // If the same object draws twice, as for a preview and then the printer, sums left standing
    // would double: a note of 100.00 would close with 200.00.
    void ResetNoteSums() override { m_document = {}; }
    void ResetSectionSums() override { m_section = {}; }
    // Each row goes into both sums, so the closing total does not depend on whether subtotals are
    // printed.
    void AddSums(const QSqlRecord &row) override
    {
        m_section.add(row);
        m_document.add(row);
    }

    // Follows the subtotal layout and its own column list, not those of the data rows. A never
    // arrives here, because WholesaleLayout does not return it; the default branch serves C.
    void PrintSubtotal(TCanvasPrintJob &job) override
    {
        const QString label = QStringLiteral("小 计");
        const ReceiptSums &s = m_section;
        switch (m_subtotalLayout) {
        case Layout::B:
            job.PrintRow(SumRow(m_subtotalColumns, label, WholesaleSums(s)), true, job.BodyFont);
            break;
        case Layout::D:
            // D has no margin column, and its retail amount column is optional, so the sums are
            // written as one line of text instead of standing under columns.
            job.PrintRow({{QStringLiteral("      购进金额小计:") + s.purchase.Format() +
                               QStringLiteral("            零售金额小计:") + s.retail.Format() +
                               QStringLiteral("            进售差价小计:") + s.difference().Format(),
                           ParamYK_YF_LSJSFDLGL != QLatin1String("N") ? 79 : 72}},
                         true, job.BodyFont);
            break;
        default:
            // C is chosen only when the wholesale switch is "N", and difference() then gives
            // retail less purchase, which is what the JXCJ00 column shows.
            job.PrintRow(SumRow(m_subtotalColumns, label,
                                {{QStringLiteral("GJJE00"), s.purchase},
                                 {QStringLiteral("LSJE00"), s.retail},
                                 {QStringLiteral("JXCJ00"), s.difference()}}),
                         true, job.BodyFont);
            break;
        }
    }

    // Used for both the subtotal and the closing total of layout B. With purchase 80.00, wholesale
    // 100.00 and retail 115.00, CJ0000 gets 20.00, and at S6 JXCJ00 gets 35.00 as well.
    static QHash<QString, Money> WholesaleSums(const ReceiptSums &s)
    {
        QHash<QString, Money> sums{{QStringLiteral("GJJE00"), s.purchase}, {QStringLiteral("PFJE00"), s.wholesale}};
        if (IsSite(Site::S6)) {
            sums.insert(QStringLiteral("LSJE00"), s.retail);
            sums.insert(QStringLiteral("CJ0000"), s.wsMargin);
            sums.insert(QStringLiteral("JXCJ00"), s.margin);
        } else {
            sums.insert(QStringLiteral("CJ0000"), s.wsMargin);
        }
        return sums;
    }

    // Keeps the full set of cells, with a dash mark under the quantity and the others empty.
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const ReceiptColumn &c) {
            return c.field == QLatin1String("RKSL00") ? QStringLiteral("  ---") : QString();
        });
    }

    // Follows the layout of the data rows. A and B print the plain sums; C and D first take off
    // the head's discount. The row may be null, which gives no discount and no names.
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        const ReceiptSums &s = m_document;
        const QString total = QStringLiteral("合 计");
        switch (m_layout) {
        case Layout::A:
            job.PrintRow(
                {{QStringLiteral("  购进金额合计:") + s.purchase.Format() + QStringLiteral("     零售金额合计:") +
                      s.retail.Format() + QStringLiteral("     进售差价合计:") + s.margin.Format() +
                      QStringLiteral("     批发金额合计:") + s.invoice.Format(),
                  ParamYK_CRDJPMKD + 63}},
                true, job.BodyFont);
            break;
        case Layout::B:
            job.PrintRow(SumRow(m_columns, total, WholesaleSums(s)), true, job.BodyFont);
            break;
        case Layout::C:
        case Layout::D: {
            // The discount belongs to the head and is repeated on each row, so it is read once
            // from the last row. Adding it up over three lines would turn 5.00 into 15.00.
            const Money discount = lastRow ? Money::FromVariant(lastRow->value(QStringLiteral("ZKJE00"))) : Money();
            job.PrintRow(SumRow(m_columns, QStringLiteral("折扣金额"), {{QStringLiteral("GJJE00"), discount}}), true,
                         job.BodyFont);
            const Money purchase = s.purchase - discount;
            // With purchase 100.00, retail 130.00 and a discount of 5.00, purchase closes at
            // 95.00. The margin becomes 35.00 when the switch is not "N", which matches 130.00 -
            // 95.00, and stays at 30.00 when it is "N".
            const Money difference = ParamYK_ZRJRCJ != QLatin1String("N") ? s.margin + discount : s.margin;
            if (m_layout == Layout::C)
                job.PrintRow(SumRow(m_columns, total,
                                    {{QStringLiteral("GJJE00"), purchase},
                                     {QStringLiteral("LSJE00"), s.retail},
                                     {QStringLiteral("JXCJ00"), difference}}),
                             true, job.BodyFont);
            else
                job.PrintRow({{QStringLiteral("      购进金额合计:") + purchase.Format() +
                                   QStringLiteral("            零售金额合计:") + s.retail.Format() +
                                   QStringLiteral("            进售差价合计:") + difference.Format(),
                               ParamYK_CRDJPMKD + (ParamYK_YF_LSJSFDLGL != QLatin1String("N") ? 67 : 60)}},
                             true, job.BodyFont);
            break;
        }
        }
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

    // The two forms shift 2 units between the first and the fourth cell, so the row keeps its
    // width: 72, or 79 when the retail switch is "Y" and the date cell grows from 15 to 22.
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool afterSection) override
    {
        job.PrintRow(
            {{QStringLiteral("主管:"), afterSection ? 17 : 15},
             {QStringLiteral("药品会计:"), 15},
             {QStringLiteral("仓管员:") + SignatureName(row, "QRR000"), 14},
             {QStringLiteral("采购员:") + SignatureName(row, "CGY000"), afterSection ? 11 : 13},
             {QStringLiteral("打印日期:") + m_printDate, ParamYK_YF_LSJSFDLGL == QLatin1String("Y") ? 22 : 15}},
            false, job.HeadingFont);
    }

private:
    Layout m_layout = Layout::C;
    Layout m_subtotalLayout = Layout::C;
    QList<ReceiptColumn> m_subtotalColumns;
    ReceiptSums m_section;
    ReceiptSums m_document;
};

// The acceptance note has one fixed set of columns for all sites. Its subtotals and totals are
// lines of text, so SumRow is not used here.
class TReceiptAcceptanceNote : public TReceiptCanvasNote
{
public:
    TReceiptAcceptanceNote()
    {
        m_title = HospitalShortName + SessionDeptName + QStringLiteral("入库验收单");
        m_columns = {
            {QStringLiteral("YPMC00"), QStringLiteral("     品    名"), ParamYK_CRDJPMKD, CellKind::Trimmed},
            {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 6, CellKind::Trimmed},
            {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3, CellKind::Trimmed},
            {QStringLiteral("RKSL00"), QStringLiteral("数 量"), 4, CellKind::Pad5},
            {QStringLiteral("FPGJDJ"), QStringLiteral(" 购进价"), 5, CellKind::Pad7},
            {QStringLiteral("GJJE00"), QStringLiteral("购进金额"), 6, CellKind::Amount},
            {QStringLiteral("LSDJ00"), QStringLiteral(" 零售价"), 5, CellKind::Pad7},
            {QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 7, CellKind::Amount},
            {QStringLiteral("SCPH00"), QStringLiteral("批  号"), 5, CellKind::Text},
            {QStringLiteral("YPSXRQ"), QStringLiteral("有效期"), 7, CellKind::Date},
            {QStringLiteral("SCCJZW"), QStringLiteral("生产厂家"), 8, CellKind::Text},
            {QStringLiteral("BZ0000"), QStringLiteral(" 备注"), 4, CellKind::Text},
            {QStringLiteral("ZBQMC0"), QStringLiteral("中标期"), 5, CellKind::Text},
        };
    }

protected:
    // Also shows QRSJ00 after the date, for which the first cell is wider than on the receipt
    // note; the widths again add up to 72.
    CellRow InformationLine(const QSqlRecord &row) const override
    {
        return {{QStringLiteral("  日期:") + YMDToDisplay(row.value(QStringLiteral("QRRQ00")).toString()) +
                     QLatin1Char(' ') + row.value(QStringLiteral("QRSJ00")).toString(),
                 25},
                {QStringLiteral("供货单位:") + row.value(QStringLiteral("CRBMMC")).toString(), 35},
                {QStringLiteral("№") + row.value(QStringLiteral("RKDH00")).toString(), 12}};
    }

    void ResetNoteSums() override { m_document = {}; }
    void ResetSectionSums() override { m_section = {}; }
    void AddSums(const QSqlRecord &row) override
    {
        m_section.add(row);
        m_document.add(row);
    }

    // The 65 is the sum of the column widths other than the drug name's, so the cell spans the
    // whole table. A changed column width has to be carried over here and in PrintClosing.
    void PrintSubtotal(TCanvasPrintJob &job) override
    {
        job.PrintRow({{QStringLiteral("      购进金额小计:") + m_section.purchase.Format() +
                           QStringLiteral("            零售金额小计:") + m_section.retail.Format() +
                           QStringLiteral("            进售差价小计:") + m_section.margin.Format(),
                       ParamYK_CRDJPMKD + 65}},
                     true, job.BodyFont);
    }

    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const ReceiptColumn &c) {
            return c.field == QLatin1String("RKSL00") ? QStringLiteral(" --") : QString();
        });
    }

    // The purchase total is the plain sum of the lines; the head's discount is not taken off on
    // this note.
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        job.PrintRow({{QStringLiteral("      购进金额合计:") + m_document.purchase.Format() +
                           QStringLiteral("            零售金额合计:") + m_document.retail.Format() +
                           QStringLiteral("            进售差价合计:") + m_document.margin.Format(),
                       ParamYK_CRDJPMKD + 65}},
                     true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

    // The section flag is ignored, so the row looks the same after a section and at the end.
    // QRR000 is printed as the maker of the document here, whereas the receipt note prints it as
    // the storekeeper; the storekeeper's place stays blank for signing.
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool) override
    {
        job.PrintRow({{QStringLiteral("验收:"), ParamYK_CRDJPMKD},
                      {QStringLiteral("仓管员:"), 15},
                      {QStringLiteral("制单人:") + SignatureName(row, "QRR000"), 15},
                      {QStringLiteral("采购员:") + SignatureName(row, "CGY000"), 15},
                      {QStringLiteral("打印日期:") + m_printDate, 20}},
                     false, job.HeadingFont);
    }

private:
    ReceiptSums m_section;
    ReceiptSums m_document;
};

// The template route; false when no template engine is installed, so that the
// built-in layout prints instead.
bool PrintReceiptByTemplate(const QString &number, bool reprint, const QString &templateId)
{
    if (!HasTemplateEngine())
        return false;
    TemplatePrintRequest request;
    request.masterSql = QStringLiteral("SELECT * FROM VW_YK_YPRKDZDYDJ_MSQL WHERE RKDH00=?");
    // The numbering is applied after the WHERE clause, so it counts within this receipt: seven
    // lines get 1 to 7.
    request.detailSql =
        QStringLiteral("SELECT a.*, row_number() OVER () AS No0000 FROM VW_YK_YPRKDZDYDJ_DSQL a WHERE RKDH00=?");
    request.params = {number};
    // The parameter is switch and template id in one: "N" turns the special form off, another
    // value names the template.
    if (IsSite(Site::S15) && ParamYK_MJYPRKZDYDJ != QLatin1String("N")) {
        // Narcotic, toxic and psychotropic drugs go on the form the law asks for, always previewed.
        QSqlQuery q = His().exec(QStringLiteral("SELECT 1 FROM YK_YPRKMX X JOIN BM_YD0000 D ON X.YPNM00 = D.YPNM00"
                                                " WHERE X.RKDH00 = ?"
                                                "   AND (D.MZDJ00 = '1' OR D.DPDJ00 = '1' OR D.SJDJ00 = '1')"
                                                " LIMIT 1"),
                                 {number});
        // A single matching line is enough to send the whole receipt to this form, in place of the
        // template of the caller's slot.
        if (q.next()) {
            request.mode = QStringLiteral("0");
            request.templateId = ParamYK_MJYPRKZDYDJ;
            // The result is passed on unchanged; a false makes PrintReceipt go on to the built-in
            // note.
            return PrintThroughTemplate(request);
        }
    }
    // A reprint gets the same mode as the previewed form above.
    request.mode = reprint ? QStringLiteral("0") : QStringLiteral("1");
    request.templateId = templateId;
    return PrintThroughTemplate(request);
}

} // namespace

// Tries the routes in order: the slot's template, the acceptance note at S2, the built-in receipt
// note.
void PrintReceipt(const QString &RKDH00, bool Reprint, int Slot)
{
    const QString templateId = CustomPrintSlot(Slot);
    // "N" in the slot means no template, and the test comes first so that the template route is
    // not entered at all. When that route returns false, the built-in note prints instead, so the
    // receipt is not lost.
    if (templateId != QLatin1String("N") && PrintReceiptByTemplate(RKDH00, Reprint, templateId))
        return;
    // S2 uses the acceptance note as its receipt, after a template has had its chance.
    if (IsSite(Site::S2)) {
        PrintReceiptAcceptance(RKDH00, Reprint);
        return;
    }
    TReceiptNote note(Reprint);
    note.Print(ReceiptLinesSql, RKDH00);
}

// The reprint flag has no effect: the title is the same for a first print and a reprint. This
// entry also never tries a template.
void PrintReceiptAcceptance(const QString &RKDH00, bool)
{
    TReceiptAcceptanceNote note;
    note.Print(AcceptanceLinesSql, RKDH00);
}
