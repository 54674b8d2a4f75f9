#pragma once
// The grids the price-change query and audit screens lay out alike: the sheets over
// their store lines, and the pharmacies' lines under a pharmacy choice.
#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;
class TExpandComboBox;
class YkGrid;
class YkQuery;

struct PriceChangeColumn {
    const char *field;
    QString title;
    int width;
};

// The sheets' grid and the lines' grid show their queries (the grids the list base
// lays out are bare).
void ShowSheetsAndLines(YkGrid *sheets, YkQuery *sheetQuery, YkGrid *lines, YkQuery *lineQuery);
// The number of the sheet the user sees as current in the sheets' grid (the text of its
// YPTJPC cell), empty when the grid shows none: what a confirmation may act on.
QString ShownSheetNumber(const YkGrid *sheets);

// The sheets' dates shown as dates and their columns, read-only, with the count of
// sheets under the first two; with the execution date and time when withExecution.
void SetUpPriceSheets(YkQuery *sheets, YkGrid *grid, bool withExecution);

struct PharmacyLines {
    QLabel *label;
    TExpandComboBox *pharmacy;
    YkQuery *query;
    YkGrid *grid;
};
// The "影响药房" choice and the grid of the chosen pharmacy's lines below it.
PharmacyLines AddPharmacyLines(QWidget *form, QVBoxLayout *layout);

// After a lines grid's columns: the gains summed as money, "合  计" under the given
// field and the count of lines under the pack-size column (规格).
void FinishPriceLinesGrid(YkGrid *grid, const QString &totalField);
// Every other row shaded, in the sheets and the store lines.
void ShadePriceChangeRows(YkGrid *sheets, YkGrid *lines);
