/*
 * Reads one department's lines of a price change and draws them as a table with section subtotals
 * and a closing total. PrintPriceChange runs the query and hands the rows to a TPriceChangeNote,
 * whose constructor chooses columns and section layout from the parameters. Print then picks
 * printer or preview and starts the inherited Run; the overrides supply the heads, rows, sums and
 * signature. One column list builds headings, data, filler and sum rows, so their cells stay
 * aligned.
 */
#include "pricechange/pricechangeprint.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/printdevice.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasnote.h"
#include "printing/printpreview.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QSqlQuery>

namespace {

// The gains of a confirmed line are the ones its confirmation booked (every batch at
// its own price); a line not yet confirmed shows the estimate from its real stock.
const QString LinesSql =
    QStringLiteral("SELECT T.YPTJPC,X.YPMC00,X.YPGG00,X.TJDW00,X.ZMKC00,X.SJKC00,X.KL0000,X.YPFDJ0,X.XPFDJ0,X.GJPJDJ,"
                   "X.YLSDJ0,X.XLSDJ0,X.QRRQ00,X.QRSJ00,X.BZ0000 AS MXBZ00,T.BZ0000,D.YPJCL0+1 AS YPJCL0,"
                   "X.XLSDJ0-X.YLSDJ0 AS C_LSCJ,X.XPFDJ0-X.YPFDJ0 AS C_GJCJ,X.SY_GJSY AS C_GJSY,X.SY_TJSY AS C_TJSY"
                   " FROM YK_YPTJ00 T JOIN VW_YK_YPTJMX_SY X ON T.YPTJPC=X.YPTJPC JOIN BM_YD0000 D ON X.YPNM00=D.YPNM00"
                   " WHERE T.YPTJPC=? AND X.YXBMBH=?%1 ORDER BY X.TJMXPC");

// One table column. The field name is both the key into the query's record and the key under which
// a sum is looked up, so it must match an alias in LinesSql.
struct Column {
    QString field;
    QString heading;
    int width;
    int pad; // "%Ns" of a number cell; 0 a plain text, -1 an amount "%8.2f"
};

// Sum rows put their label in this column, so it must stay in the column list.
const QString NameField = QStringLiteral("YPMC00");

class TPriceChangeNote : public TCanvasNote
{
public:
    TPriceChangeNote(const QString &number, const QString &deptName) : m_number(number), m_deptName(deptName)
    {
        // The parameter changes only three headings between wholesale and purchase wording; the
        // fields read are the same.
        const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
        m_columns = {{NameField, QStringLiteral("     品    名"), 11, 0},
                     {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 6, 0},
                     {QStringLiteral("TJDW00"), QStringLiteral("单位"), 3, 0},
                     {QStringLiteral("YPFDJ0"), wholesale ? QStringLiteral("原批价") : QStringLiteral("原进价"), 5, 6},
                     {QStringLiteral("XPFDJ0"), wholesale ? QStringLiteral("现批价") : QStringLiteral("现进价"), 5, 6},
                     {QStringLiteral("C_GJCJ"), wholesale ? QStringLiteral("批差价") : QStringLiteral("进差价"), 4, 6},
                     {QStringLiteral("YLSDJ0"), QStringLiteral("原零价"), 5, 6},
                     {QStringLiteral("XLSDJ0"), QStringLiteral("现零价"), 5, 6},
                     {QStringLiteral("C_LSCJ"), QStringLiteral("零差价"), 5, 6},
                     {QStringLiteral("ZMKC00"), QStringLiteral("库  存"), 4, 7},
                     {QStringLiteral("C_GJSY"), QStringLiteral("进价损益"), 6, -1},
                     {QStringLiteral("C_TJSY"), QStringLiteral("零价损益"), 6, -1},
                     {QStringLiteral("YPJCL0"), QStringLiteral("加成率"), 4, 0}};
        // The rate column needs both parameters. Its width 3 and the narrowed remark's 4 replace
        // the plain remark's 7, so the table is 76 wide either way.
        if (ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2"))
            m_columns << Column{QStringLiteral("KL0000"), QStringLiteral("扣率"), 3, 0}
                      << Column{QStringLiteral("MXBZ00"), QStringLiteral(" 备 注"), 4, 0};
        else
            m_columns << Column{QStringLiteral("MXBZ00"), QStringLiteral(" 备 注"), 7, 0};
        Sectioned = ParamYK_CKDSFFYDY == QLatin1String("Y");
        RowsPerSection = ParamYK_RCKTJDDYHS;
        BlankLinesAfterSection = ParamYK_CKDFYJGHS;
    }

    void Print(const QList<QSqlRecord> &rows)
    {
        // Decided here because the constructor does not know the row count. With RowsPerSection
        // 10, four lines can be filled up while ten cannot.
        FillUp = ParamYK_RCKTJDSFDYKH == QLatin1String("Y") && rows.size() < RowsPerSection;
        // Read once before any drawing, so each pass over the same note carries the same print
        // date.
        m_printDate = ServerDate();
        m_title = HospitalShortName + QStringLiteral("药品调价单");
        // Shared by printer and preview so that both draw the same note. It refers to rows by
        // reference and is valid only while Print runs.
        const auto draw = [&](TCanvasPrintJob &job) {
            job.Begin();
            Run(job, rows);
            job.End();
        };
        if (std::unique_ptr<QPagedPaintDevice> printer = OpenPrintDevice(m_title)) {
            // The job takes over the opened printer here, whereas the preview below only lends its
            // device to the job.
            TCanvasPrintJob job(std::move(printer), m_title);
            draw(job);
            return;
        }
        ShowPrintPreview(m_title, [&](QPagedPaintDevice &device) {
            TCanvasPrintJob job(device, m_title);
            draw(job);
        });
    }

protected:
    // Clearing removes the keys instead of setting zeros, so a sum row with nothing added shows
    // blanks in the gain columns.
    void ResetNoteSums() override { m_note.clear(); }
    void ResetSectionSums() override { m_section.clear(); }
    // The date and time come from the line passed in, not from the sheet's head record or the
    // print date.
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        job.PrintRow({PrintCell{PadLeftBytes(m_title, 50), 72}}, false, job.TitleFont);
        job.PrintRow({{QStringLiteral("  日期:") + YMDToDisplay(row.value(QStringLiteral("QRRQ00")).toString()) +
                           QStringLiteral("  ") + row.value(QStringLiteral("QRSJ00")).toString().trimmed(),
                       30},
                      {QStringLiteral("部门:") + m_deptName, 30},
                      {QStringLiteral("№") + m_number, 12}},
                     false, job.HeadingFont);
        job.PrintRow(BuildRow(m_columns, [](const Column &c) { return c.heading; }), true, job.BodyFont);
    }
    // The pad picks the format: negative for an amount 8 wide, positive for a number filled up
    // from the left, zero for trimmed text. With pad 6, the text 3.5 gets three blanks in front.
    // The markup and rate columns have pad 0 and print as they come from the database.
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&](const Column &c) {
            const QVariant v = row.value(c.field);
            if (c.pad < 0)
                return Money::FromVariant(v).Format(8);
            if (c.pad > 0)
                return PadLeft(NumberText(v), c.pad);
            return v.toString().trimmed();
        });
    }
    // Each row goes into both sums, so clearing the section's sum leaves the note's total whole.
    // Money is added instead of double so that the totals are summed in the type they are printed
    // in.
    void AddSums(const QSqlRecord &row) override
    {
        for (const char *f : {"C_GJSY", "C_TJSY"}) {
            const Money m = Money::FromVariant(row.value(QLatin1String(f)));
            m_section[QLatin1String(f)] += m;
            m_note[QLatin1String(f)] += m;
        }
    }
    // A column without an entry in the sums stays blank; only the two gain fields are ever added.
    CellRow sumRow(const QString &label, const QHash<QString, Money> &sums) const
    {
        return BuildRow(m_columns, [&](const Column &c) {
            if (c.field == NameField)
                return label;
            const auto it = sums.constFind(c.field);
            return it == sums.constEnd() ? QString() : it->Format(8);
        });
    }
    void PrintSubtotal(TCanvasPrintJob &job) override
    {
        job.PrintRow(sumRow(QStringLiteral("小 计"), m_section), true, job.BodyFont);
    }
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool) override
    {
        job.PrintRow({{QStringLiteral("药剂科负责人:"), 20},
                      {QStringLiteral("药品会计:"), 18},
                      {QStringLiteral("经办:"), 16},
                      {QStringLiteral("打印日期:") + m_printDate, 16}},
                     false, job.HeadingFont);
    }
    // Marks an unused row with dashes in the old price column and leaves the other cells empty.
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const Column &c) {
            return c.field == QLatin1String("YPFDJ0") ? QStringLiteral("   ---") : QString();
        });
    }
    // The basis belongs to the sheet's head and is joined to every line, so the last row is as
    // good as another; without a row it prints empty.
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        job.PrintRow(sumRow(QStringLiteral("合 计"), m_note), true, job.BodyFont);
        const QString basis = lastRow ? lastRow->value(QStringLiteral("BZ0000")).toString().trimmed() : QString();
        // 11 matches the width of the name column and 65 the rest of the table, which keeps the
        // outer borders in line.
        job.PrintRow({{QStringLiteral("调价依据"), 11}, {basis, 65}}, true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    QString m_number;
    QString m_deptName;
    QString m_title;
    QString m_printDate;
    QList<Column> m_columns;
    QHash<QString, Money> m_section;
    QHash<QString, Money> m_note;
};

} // namespace

// At site S15 the %1 in the SQL becomes a condition that drops lines without positive book stock,
// so a sheet that has lines can still end in the warning. At other sites it becomes nothing.
void PrintPriceChange(const QString &number, const QString &department, const QString &deptName, bool)
{
    QSqlQuery q = His().exec(LinesSql.arg(IsSite(Site::S15) ? QStringLiteral(" AND X.ZMKC00>0") : QString()),
                             {number, department.toInt()});
    const QList<QSqlRecord> rows = ReadRows(q);
    if (rows.isEmpty()) {
        ShowWarning(QStringLiteral("调价药品库存为空!"));
        return;
    }
    TPriceChangeNote note(number, deptName);
    note.Print(rows);
}
