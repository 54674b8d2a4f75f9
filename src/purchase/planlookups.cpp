/*
 * Shared parts for editing purchase plan lines: the lookups, the grid, and the clean-up and
 * collection of the lines. CreatePlanLineLookups makes three hidden edit boxes,
 * StartPlanCellLookup opens the one that fits the current cell, and the TakePlanLine routines copy
 * a chosen maker or supplier into the current line. SelectedValues holds the chosen row in the
 * order in which the lookup columns were added, so the configuring routines and the readers of
 * those values must change together.
 */
#include "purchase/planlookups.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/documententry.h"
#include "foundation/gridroutines.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "purchase/purchaseplan.h"

#include <QLabel>
#include <QSqlQuery>

// The name is added first and GHDWNM second; PlanSupplierNumber reads position 1 and
// ShowPlanSupplier fills the same two positions, so these two columns must stay in front.
void ConfigurePlanSupplierLookup(TInputEditBDE *edit)
{
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 220, true);
    AddLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 50, false);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    edit->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    edit->setDataBaseName(TfrmDB::HisName);
}

static void ConfigurePlanLineLookups(TInputEditBDE *drug, TInputEditBDE *maker, TInputEditBDE *supplier)
{
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    // These columns are not displayed, but they still take a position in the chosen row like the
    // visible ones.
    for (const char *hidden : {"YPNM00", "KCDW00", "K2J000", "Z2J000", "M2J000", "LSJ000", "KCSX00", "KCXX00"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    AddLookupColumn(f, "KCSL00", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "GJJ000", QStringLiteral("GJJ000"), 40, false);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    for (const char *hidden :
         {"ZBXH00", "SCCJZW", "GHDWNM", "GHDWMC", "SCCJBH", "YPTYM0", "ZBQMC0", "SFZBYP", "MRCGSL", "YPMLBZ"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    drug->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    drug->setDispWinWidth(450);
    // One list serves all three lookups in turn; without clearing it the maker lookup would also
    // carry the drug columns.
    f.clear();
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    maker->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));
    f.clear();
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "GHDWMC", QStringLiteral("名称"), 200, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    // GHDWNM comes last here, at position 4, unlike in ConfigurePlanSupplierLookup.
    // TakePlanLineSupplier relies on this position.
    AddLookupColumn(f, "GHDWNM", QStringLiteral("GHDWNM"), 40, false);
    supplier->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
}

// Keeps "no number" apart from zero: blank or unreadable text gives nullopt, while "0" gives 0.
std::optional<double> PlanNumber(const QVariant &v)
{
    const QString text = v.toString().trimmed();
    double d = 0;
    if (text.isEmpty() || !ParseDecimal(text, d))
        return std::nullopt;
    return d;
}

LineWalk PlanLinesWalk()
{
    LineWalk walk;
    walk.order = {QStringLiteral("YPMC00"), QStringLiteral("JHCGSL"), QStringLiteral("GJDJ00"),
                  QStringLiteral("SCCJZW"), QStringLiteral("GHDWMC")};
    // A function rather than a fixed value, so the site is looked up each time it is called. It
    // names GJDJ00 at S15 and nothing elsewhere.
    walk.endsBefore = [] { return IsSite(Site::S15) ? QStringLiteral("GJDJ00") : QString(); };
    return walk;
}

// The column list must contain C_GJJE, YPMC00 and YPGG00, because their positions are looked up
// and used without a further test.
void BuildPlanLinesGrid(YkQuery *query, YkGrid *g, const QList<PlanLineColumn> &columns)
{
    query->AddCalcField(QStringLiteral("C_GJJE"), FieldKind::Float);
    query->OnCalcFields = [](YkQuery &q, int row) {
        const auto quantity = PlanNumber(q.Value(row, QStringLiteral("JHCGSL")));
        const auto price = PlanNumber(q.Value(row, QStringLiteral("GJDJ00")));
        // The amount is set only when both numbers can be read; a line with a quantity but no
        // price gets none.
        if (quantity && price)
            q.SetCalcValue(row, QStringLiteral("C_GJJE"), AmountOf(*quantity, *price));
    };
    g->setDataSet(query);
    for (const PlanLineColumn &c : columns) {
        const int i = g->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = c.readOnly;
        g->column(i).Visible = c.visible;
    }
    g->column(GridColumnIndex(g, QStringLiteral("C_GJJE"))).DisplayFormat = QStringLiteral("0.00");
    // The footer row has to exist before Footers[0] of a column is written.
    g->setFooterRowCount(1);
    g->column(GridColumnIndex(g, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->column(GridColumnIndex(g, QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    g->column(GridColumnIndex(g, QStringLiteral("C_GJJE"))).Footers[0].kind = YkGridFooter::Sum;
    // Comes last, after the formats and footers have been written straight into the columns.
    g->columnsChanged();
}

void CreatePlanLineLookups(QWidget *owner, TInputEditBDE *&drug, TInputEditBDE *&maker, TInputEditBDE *&supplier)
{
    // Takes the pointer by reference, so the new box lands in the caller's own variable. The boxes
    // stay hidden until a lookup starts.
    auto make = [owner](TInputEditBDE *&edit, const char *name) {
        edit = new TInputEditBDE(owner);
        edit->setObjectName(QLatin1String(name));
        edit->setDataBaseName(TfrmDB::HisName);
        edit->setVisible(false);
    };
    make(drug, "IEdtYPMC");
    make(maker, "IEdtCJ");
    make(supplier, "IEdtGHDWX");
    ConfigurePlanLineLookups(drug, maker, supplier);
}

bool StartPlanCellLookup(YkQuery *lines, YkGrid *grid, TInputEditBDE *drug, TInputEditBDE *maker,
                         TInputEditBDE *supplier, const QString &text)
{
    // Without a current line a new one is appended and made current, so that a later choice has a
    // row to go into. This happens before the column is tested, so a call that returns false may
    // have added a row too.
    if (lines->RecNo() < 0)
        lines->SetRecNo(lines->AppendRow());
    const QString field = grid->column(grid->SelectedIndex()).FieldName;
    if (field == QLatin1String("YPMC00")) {
        // Clears the previous choice; otherwise its leftover values could pass for a new one. The
        // maker and supplier branches do the same, as their TakePlanLine routines judge a choice
        // by the number of values.
        drug->SelectedValues.clear();
        StartDrugLookup(drug, grid, text);
    } else if (field == QLatin1String("SCCJZW")) {
        maker->SelectedValues.clear();
        StartLookup(maker, grid, text);
    } else if (field == QLatin1String("GHDWMC")) {
        supplier->SelectedValues.clear();
        StartLookup(supplier, grid, text);
    } else {
        return false;
    }
    return true;
}

void TakePlanLineMaker(TInputEditBDE *maker, YkQuery *lines)
{
    const int row = lines->RecNo();
    // More than 3 values means that all four maker columns are there, so a row was really chosen.
    // Position 1 is SCCJBH. The box is hidden and emptied in either case.
    if (maker->SelectedValues.size() > 3 && row >= 0) {
        lines->SetValue(row, QStringLiteral("SCCJZW"), maker->text());
        lines->SetValue(row, QStringLiteral("SCCJBH"), maker->SelectedValues.value(1));
    }
    maker->setVisible(false);
    maker->clear();
}

void TakePlanLineSupplier(TInputEditBDE *supplier, YkQuery *lines)
{
    const int row = lines->RecNo();
    // Five columns were configured, so position 4 must exist before it is read. From the values
    // {b, n, p, w, 7}, n goes to GHDWMC and 7 to GHDWNM.
    if (supplier->SelectedValues.size() > 4 && row >= 0) {
        lines->SetValue(row, QStringLiteral("GHDWMC"), supplier->SelectedValues.value(1));
        lines->SetValue(row, QStringLiteral("GHDWNM"), supplier->SelectedValues.value(4));
    }
    supplier->setVisible(false);
    supplier->clear();
}

// One matching attribute row is enough for "Y"; a count of 0 or a query without a row gives "N".
QString PlanDrugGmp(const QVariant &drug)
{
    QSqlQuery gmp = His().exec(QStringLiteral("SELECT count(1) FROM BM_YDTSSX T JOIN BM_YPSX00 S"
                                              " ON T.SXBH00 = S.SXBH00 WHERE S.SXMC00 = 'GMP' AND T.YPNM00 = ?"),
                               {drug});
    return gmp.next() && gmp.value(0).toInt() >= 1 ? QStringLiteral("Y") : QStringLiteral("N");
}

QLabel *NewPlanTitle(QWidget *owner)
{
    auto *title = new QLabel(QStringLiteral("药品采购计划单"), owner);
    title->setObjectName(QStringLiteral("Panel4"));
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

// Rebuilds by hand the first two values a real choice would leave, so PlanSupplierNumber also
// works for a plan loaded from row 0 of the head query.
void ShowPlanSupplier(TInputEditBDE *edit, YkQuery *head)
{
    edit->setText(head->Value(0, QStringLiteral("GHDWMC")).toString());
    edit->SelectedValues = QStringList{head->Value(0, QStringLiteral("GHDWMC")).toString(),
                                       head->Value(0, QStringLiteral("GHDWNM")).toString()};
}

int PlanSupplierNumber(const TInputEditBDE *edit)
{
    // The visible text decides first: once the box has been emptied, a number remembered from an
    // earlier choice no longer counts. A missing or unreadable number gives 0 as well.
    return edit->text().trimmed().isEmpty() ? 0 : edit->SelectedValues.value(1).toInt();
}

// Only the last line is dropped for a blank drug name, while lines with quantity "0" go wherever
// they stand.
void DropUnfilledPlanLines(YkQuery *q)
{
    const int last = q->RecordCount() - 1;
    if (last >= 0 && q->Value(last, QStringLiteral("YPMC00")).toString().trimmed().isEmpty())
        q->DeleteRow(last);
    // Deleting moves the following rows up, so the index advances only past a kept row. With
    // quantities 5, 0, 0, 3, row 1 is deleted twice and then holds the 3.
    for (int row = 0; row < q->RecordCount();) {
        if (q->Value(row, QStringLiteral("JHCGSL")).toString().trimmed() == QLatin1String("0"))
            q->DeleteRow(row);
        else
            ++row;
    }
}

// Takes the rows as they stand, so unfilled lines have to be dropped before this call. Each map is
// keyed by column name and holds the names from PlanLineColumns.
QList<QVariantMap> PlanLinesToInsert(YkQuery *q)
{
    QList<QVariantMap> lines;
    for (int row = 0; row < q->RecordCount(); ++row) {
        QVariantMap m;
        for (const QString &column : PlanLineColumns())
            m.insert(column, q->Value(row, column));
        lines << m;
    }
    return lines;
}

void ShowPlanFault(const EntryFault &fault, YkQuery *lines, YkGrid *grid)
{
    // A negative row marks a fault that belongs to no single line; then only the text is shown.
    // Otherwise the cell is selected first, so the cursor is already there when the warning
    // appears.
    if (fault.row >= 0) {
        lines->SetRecNo(fault.row);
        grid->setSelectedIndex(GridColumnIndex(grid, fault.field));
    }
    ShowWarning(fault.text);
}

// The gaps are fixed runs of 10 and 13 spaces, so a longer store or supplier name pushes the
// number further right.
QString PlanPrintHead(const QString &supplier, const QString &number)
{
    return QStringLiteral("药库:") + SessionDeptName + QString(10, QLatin1Char(' ')) + QStringLiteral("供货单位:") +
           supplier + QString(13, QLatin1Char(' ')) + QStringLiteral("№:") + number;
}
