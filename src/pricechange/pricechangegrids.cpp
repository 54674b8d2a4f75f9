/*
 * Configures grids and queries that the calling screens own: field display texts, columns, footers
 * and row colours. Nothing is remembered here; all state lives in the widgets passed in or handed
 * back. Order matters because footers are written into columns that already exist:
 * SetUpPriceSheets adds its columns before it touches them, and FinishPriceLinesGrid runs after
 * the caller has added the lines' columns. Both end with columnsChanged() once their direct edits
 * are done.
 */
#include "pricechange/pricechangegrids.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void ShowSheetsAndLines(YkGrid *sheets, YkQuery *sheetQuery, YkGrid *lines, YkQuery *lineQuery)
{
    sheets->setDataSet(sheetQuery);
    lines->setDataSet(lineQuery);
}

// Reads the displayed cell instead of the query's current record, so the result is what stands on
// the screen. A closed or empty query, no current row, a row past the model's end, or a missing or
// hidden number column gives an empty string.
QString ShownSheetNumber(const YkGrid *sheets)
{
    const YkQuery *q = sheets->dataSet();
    if (!q || !q->Active() || q->IsEmpty())
        return QString();
    const int row = sheets->currentRow();
    const int column = FindColumnIndex(sheets, QStringLiteral("YPTJPC"));
    if (row < 0 || row >= sheets->model()->rowCount() || column < 0 || !sheets->isColumnVisible(column))
        return QString();
    return sheets->cellText(row, column).trimmed();
}

void SetUpPriceSheets(YkQuery *sheets, YkGrid *g, bool withExecution)
{
    for (const char *f : {"TJRQ00", "SWRQ00", "QRRQ00", "YYTJRQ", "YYSHRQ", "QXSHRQ"})
        if (withExecution || QLatin1String(f) != QLatin1String("QRRQ00"))
            sheets->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    QList<PriceChangeColumn> columns = {
        {"YPTJPC", QStringLiteral("调价单号"), 130}, {"TJRQ00", QStringLiteral("输入日期"), 80},
        {"BZ0000", QStringLiteral("调价依据"), 150}, {"ZWXM00", QStringLiteral("操作员"), 70},
        {"YYTJRQ", QStringLiteral("预约日期"), 80},  {"YYTJSJ", QStringLiteral("预约时间"), 70},
        {"YYSHY0", QStringLiteral("审核人"), 70},    {"YYSHRQ", QStringLiteral("审核日期"), 80},
        {"YYSHSJ", QStringLiteral("审核时间"), 70},  {"QXSHY0", QStringLiteral("取消人"), 70},
        {"QXSHRQ", QStringLiteral("取消日期"), 80},  {"QXSHSJ", QStringLiteral("取消时间"), 70}};
    if (withExecution) {
        // Both inserts use index 2, so the one written second lands in front: number, input date,
        // execution date, execution time, basis.
        columns.insert(2, {"QRSJ00", QStringLiteral("执行时间"), 70});
        columns.insert(2, {"QRRQ00", QStringLiteral("执行日期"), 80});
    }
    g->setReadOnly(true);
    for (const PriceChangeColumn &c : columns)
        g->addColumn(QLatin1String(c.field), c.title, c.width);
    g->setFooterRowCount(1);
    // Columns 0 and 1 are the sheet number and input date only if the grid had no columns before
    // this call.
    g->column(0).Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    g->column(1).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
}

// The label, combo box, query and grid are children of the form, which deletes them; the returned
// struct only points at them. The query has no SQL yet, so the caller must supply it before the
// grid can show lines.
PharmacyLines AddPharmacyLines(QWidget *form, QVBoxLayout *layout)
{
    PharmacyLines p;
    auto *row = new QHBoxLayout;
    p.label = new QLabel(QStringLiteral("影响药房(&1)"), form);
    p.label->setObjectName(QStringLiteral("Label1"));
    p.pharmacy = new TExpandComboBox(form);
    p.pharmacy->setObjectName(QStringLiteral("ECmbYF"));
    p.label->setBuddy(p.pharmacy);
    row->addWidget(p.label);
    row->addWidget(p.pharmacy);
    row->addStretch(1);
    layout->addLayout(row);
    p.query = new YkQuery(form);
    p.query->setObjectName(QStringLiteral("QueryTJMX_YF"));
    p.grid = new YkGrid(form);
    p.grid->setObjectName(QStringLiteral("DBGridEh2"));
    p.grid->setDataSet(p.query);
    layout->addWidget(p.grid, 1);
    return p;
}

void FinishPriceLinesGrid(YkGrid *grid, const QString &totalField)
{
    for (const char *f : {"C_GJSY", "C_TJSY"}) {
        // Taken by reference, so the changes reach the grid's own column. Both gain fields, YPGG00
        // and the total field must already be columns here.
        YkGridColumn &c = grid->column(FindColumnIndex(grid, QLatin1String(f)));
        c.DisplayFormat = QStringLiteral("0.00");
        c.Footers = {YkGridFooter{YkGridFooter::Sum, {}, {}, {}, {}}};
    }
    grid->setFooterRowCount(1);
    grid->column(FindColumnIndex(grid, totalField)).Footers = {
        YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    grid->column(FindColumnIndex(grid, QStringLiteral("YPGG00"))).Footers = {
        YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    grid->columnsChanged();
}

void ShadePriceChangeRows(YkGrid *sheets, YkGrid *lines)
{
    // Captures nothing and gets the grid as an argument, so one function serves both grids.
    const auto colour = [](YkGrid &grid, int r, int, YkCellParams &p) { GridRowColor(&grid, r, p.background); };
    sheets->OnGetCellParams = colour;
    lines->OnGetCellParams = colour;
}
