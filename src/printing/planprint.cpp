/*
 * Prints one purchase plan, either through a database template or as a note drawn on the canvas.
 * The entry point at the end tries the template first and builds the canvas note when the slot
 * holds N or the template route returns false. The note reads its lines with one query and hands
 * the records to its base class, which draws them through the overridden methods. One column list,
 * chosen once per note from a parameter and the site, drives the heading, data, filler and total
 * rows, so these stay aligned.
 */
#include "printing/planprint.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasnote.h"
#include "printing/templateroute.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Becomes RowsPerSection of the note; with FillUp set, a short section is made up with the rows
// from FillerRow.
const int PlanRows = 40;

// A column carries its share of the row width and the function that turns a record into its text.
// The remarks column has no database field, so its field name is empty and its function ignores
// the record.
struct PlanColumn {
    QString field;
    QString heading;
    int width;
    QString (*text)(const QSqlRecord &row, const QString &field);
};

QString trimmed(const QSqlRecord &row, const QString &field)
{
    return row.value(field).toString().trimmed();
}
QString plain(const QSqlRecord &row, const QString &field)
{
    return row.value(field).toString();
}
QString pad6(const QSqlRecord &row, const QString &field)
{
    return PadLeft(NumberText(row.value(field)), 6);
}
QString amount(const QSqlRecord &row, const QString &field)
{
    // A null amount gives an empty cell rather than a zero, which keeps the single row of a plan
    // without lines blank.
    return row.value(field).isNull() ? QString() : Money::FromVariant(row.value(field)).Format(8);
}
QString gmp(const QSqlRecord &row, const QString &field)
{
    // A row without a drug name is the blank one made by headOnly. Without this test it would
    // print 否, since a null flag is not Y.
    if (row.value(QStringLiteral("YPMC00")).isNull())
        return QString();
    return row.value(field).toString() == QLatin1String("Y") ? QStringLiteral("是") : QStringLiteral("否");
}
QString empty(const QSqlRecord &, const QString &)
{
    return QString();
}

// Both cases start with the same five columns, 41 width units together. With the purchase amount
// shown, the row comes to 68 units at either kind of site: S4 gives the remarks 8, elsewhere GMP
// takes 3 and the remarks 5. Without it the row comes to 75 units.
QList<PlanColumn> planColumns()
{
    QList<PlanColumn> cols{{QStringLiteral("YPMC00"), QStringLiteral("         品   名"), 20, trimmed},
                           {QStringLiteral("YPGG00"), QStringLiteral("  规 格"), 8, plain},
                           {QStringLiteral("CGDW00"), QStringLiteral("单位"), 3, plain},
                           {QStringLiteral("JHCGSL"), QStringLiteral(" 数量"), 5, pad6},
                           {QStringLiteral("GJDJ00"), QStringLiteral("购进价"), 5, pad6}};
    if (ParamYF_SFXSGJJ == QLatin1String("Y")) {
        cols << PlanColumn{QStringLiteral("C_GJJE"), QStringLiteral("  金 额"), 7, amount}
             << PlanColumn{QStringLiteral("KCSL00"), QStringLiteral("库存数"), 5, pad6}
             << PlanColumn{QStringLiteral("SCCJZW"), QStringLiteral(" 厂  家"), 7, plain};
        if (IsSite(Site::S4))
            cols << PlanColumn{QString(), QStringLiteral(" 备注"), 8, empty};
        else
            cols << PlanColumn{QStringLiteral("GMP000"), QStringLiteral("GMP"), 3, gmp}
                 << PlanColumn{QString(), QStringLiteral(" 备注"), 5, empty};
    } else {
        cols << PlanColumn{QStringLiteral("SCCJZW"), QStringLiteral("        厂    家"), 20, plain}
             << PlanColumn{QStringLiteral("GMP000"), QStringLiteral("GMP"), 3, gmp}
             << PlanColumn{QStringLiteral("ZBXH00"), QStringLiteral(" 中标序号"), 11, plain};
    }
    return cols;
}

class TPurchasePlanNote : public TCanvasNote
{
public:
    explicit TPurchasePlanNote(QString number) : m_number(std::move(number))
    {
        m_columns = planColumns();
        RowsPerSection = PlanRows;
        FillUp = true;
    }

    void Print()
    {
        // Any value but 0 sorts within GHDWNM by the fields of the joined D and E tables; 0 keeps
        // the lines in CGMXXH order.
        const QString order = ParamYK_CGJHDDYPLSX.trimmed() != QLatin1String("0")
                                  ? QStringLiteral("  ORDER BY X.GHDWNM,D.LBBH00,E.SXH000,D.JXBH00,D.YLBH00")
                                  : QStringLiteral("  ORDER BY X.GHDWNM,X.CGMXXH");
        // The amount is rounded per line before it is summed: 3 at 1.234 gives 3.70, so three such
        // lines total 11.10 and not 11.11.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT X.YPMC00, X.YPGG00, X.CGDW00, X.GJDJ00, X.LSDJ00, X.JHCGSL, X.SCCJZW, X.GMP000,"
                           " D.KCSL00 AS KCSL00, D.KCSX00, D.KCXX00, D.ZBXH00, ROUND(X.JHCGSL*X.GJDJ00,2) AS C_GJJE,"
                           " W.GHDWMC, R.JHBZRQ, R.QRRQ00"
                           " FROM YK_CGJHMX X JOIN YK_YPCGJH R ON X.CGJHDH = R.CGJHDH"
                           " JOIN VW_YK_YPKCXX D ON X.YPNM00 = D.YPNM00 AND D.YKBMBH = R.YKBMBH"
                           " JOIN BM_YPJX00 E ON D.LBBH00 = E.LBBH00 AND D.JXBH00 = E.JXBH00"
                           " LEFT JOIN BM_YPGHDW W ON R.GHDWNM = W.GHDWNM"
                           " WHERE X.CGJHDH = ?") +
                order,
            {m_number});
        QList<QSqlRecord> rows = ReadRows(q);
        // q.record() still carries the column names when no row came back, so the blank record
        // answers the same lookups by name as a real line.
        if (rows.isEmpty())
            rows << headOnly(q.record());
        // Has to be set before printing starts, because PrintSignature reads it.
        m_printDate = ServerDate();
        PrintOrPreview(QStringLiteral("药品采购计划单"), rows);
    }

protected:
    // A plan without lines still prints its head: one empty row stands for the lines.
    QSqlRecord headOnly(QSqlRecord record) const
    {
        // Every field is made null first, so that only the three head fields filled in below can
        // print. If the head is not found either, the whole row stays null.
        for (int i = 0; i < record.count(); ++i)
            record.setNull(i);
        QSqlQuery h = His().exec(QStringLiteral("SELECT W.GHDWMC, R.JHBZRQ, R.QRRQ00 FROM YK_YPCGJH R"
                                                " LEFT JOIN BM_YPGHDW W ON R.GHDWNM = W.GHDWNM WHERE R.CGJHDH = ?"),
                                 {m_number});
        if (h.next())
            for (const char *f : {"GHDWMC", "JHBZRQ", "QRRQ00"})
                record.setValue(QLatin1String(f), h.value(QLatin1String(f)));
        return record;
    }

    void ResetNoteSums() override { m_sum = {}; }
    void ResetSectionSums() override {}
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override
    {
        job.PrintRow({PrintCell{PadLeftBytes(HospitalShortName + QStringLiteral("药品采购计划单"), 50), 72}}, false,
                     job.TitleFont);
        job.PrintBlankLine(job.BodyFont);
        job.PrintRow({{QStringLiteral("  日期:") + row.value(QStringLiteral("QRRQ00")).toString(), 13},
                      {QStringLiteral("药库:") + SessionDeptName, 10},
                      {QStringLiteral("供货单位:") + row.value(QStringLiteral("GHDWMC")).toString(), 44},
                      {QStringLiteral("№") + m_number, 8}},
                     false, job.HeadingFont);
        job.PrintRow(BuildRow(m_columns, [](const PlanColumn &c) { return c.heading; }), true, job.BodyFont);
    }
    CellRow DataRow(const QSqlRecord &row) const override
    {
        return BuildRow(m_columns, [&row](const PlanColumn &c) { return c.text(row, c.field); });
    }
    // The sum is kept even when planColumns left the amount column out.
    void AddSums(const QSqlRecord &row) override { m_sum += Money::FromVariant(row.value(QStringLiteral("C_GJJE"))); }
    void PrintSubtotal(TCanvasPrintJob &) override {}
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *, bool) override
    {
        const QString date = QStringLiteral("打印日期:") + m_printDate;
        // Both variants are 67 units wide; S2 makes room for 制单人 by narrowing the cells of the
        // other names.
        if (IsSite(Site::S2))
            job.PrintRow({{QStringLiteral("院领导:"), 11},
                          {QStringLiteral("科主管:"), 11},
                          {QStringLiteral("仓管员:"), 10},
                          {QStringLiteral("制单人:"), 10},
                          {QStringLiteral("采购员:"), 10},
                          {date, 15}},
                         false, job.HeadingFont);
        else
            job.PrintRow({{QStringLiteral("院领导:"), 13},
                          {QStringLiteral("科主管:"), 13},
                          {QStringLiteral("仓管员:"), 13},
                          {QStringLiteral("采购员:"), 13},
                          {date, 15}},
                         false, job.HeadingFont);
    }
    CellRow FillerRow() const override
    {
        return BuildRow(m_columns, [](const PlanColumn &) { return QString(); });
    }
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override
    {
        // The label goes under the drug name and the sum under C_GJJE. When ParamYF_SFXSGJJ is not
        // Y there is no such column, and the row carries the label alone.
        job.PrintRow(BuildRow(m_columns,
                              [this](const PlanColumn &c) {
                                  if (c.field == QLatin1String("YPMC00"))
                                      return QStringLiteral("合 计");
                                  if (c.field == QLatin1String("C_GJJE"))
                                      return m_sum.Format(8);
                                  return QString();
                              }),
                     true, job.BodyFont);
        job.PrintBlankLine(job.BodyFont);
        PrintSignature(job, lastRow, false);
    }

private:
    QString m_number;
    QList<PlanColumn> m_columns;
    QString m_printDate;
    Money m_sum;
};

} // namespace

void PrintPurchasePlan(const QString &CGJHDH, bool Flag)
{
    const QString slot = CustomPrintSlot(0);
    // N switches the template off; any other value is passed on as the template's id.
    if (slot != QLatin1String("N")) {
        // The detail query counts its row numbers over the same order as its final sort, so No0000
        // runs 1, 2, 3 down the page.
        TemplatePrintRequest request;
        request.masterSql = QStringLiteral("SELECT * FROM VW_YK_CGJHDZDYDJ_MSQL WHERE CGJHDH = ?");
        // Only the lines of a plan of this store.
        request.detailSql = QStringLiteral("SELECT a.*, row_number() OVER (ORDER BY a.GHDWNM, a.CGMXXH) AS No0000"
                                           " FROM VW_YK_CGJHDZDYDJ_DSQL a WHERE a.CGJHDH = ? AND a.YKBMBH = ?"
                                           " ORDER BY a.GHDWNM, a.CGMXXH");
        request.params = {CGJHDH};
        // The detail query has a second placeholder, for the store, so it needs a parameter list
        // of its own.
        request.detailParams = {CGJHDH, StoreDeptId};
        request.mode = Flag ? QStringLiteral("1") : QStringLiteral("0");
        request.templateId = slot;
        // True ends the job here; false falls through to the built-in layout.
        if (PrintThroughTemplate(request))
            return;
    }
    TPurchasePlanNote(CGJHDH.trimmed()).Print();
}
