#include "pricechange/pricechangegrids.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void AddPriceSheetColumns(YkGrid *g, const QList<PriceChangeColumn> &columns)
{
    g->setReadOnly(true);
    for (const PriceChangeColumn &c : columns)
        g->addColumn(QLatin1String(c.field), c.title, c.width);
    g->setFooterRowCount(1);
    g->column(0).Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    g->column(1).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
}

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
    const auto colour = [](YkGrid &grid, int r, int, YkCellParams &p) { GridRowColor(&grid, r, p.background); };
    sheets->OnGetCellParams = colour;
    lines->OnGetCellParams = colour;
}
