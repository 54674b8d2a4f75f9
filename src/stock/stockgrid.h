#pragma once
// The read-only list grids of the stock screens, built from a table of columns.
#include <QList>
#include <QString>

class QWidget;
class YkGrid;
class YkQuery;

struct StockColumn {
    const char *field;
    QString title;
    int width = 80;
    QString format = QString();
    enum Footer { None, Sum, Count, Text } footer = None;
    QString footerText = QString();
};

// A grid over the query with the columns, one footer row, sort marks and row colours.
YkGrid *MakeStockGrid(QWidget *form, const QString &name, YkQuery *query, const QList<StockColumn> &columns);
// Shows or hides a column by its field name.
void ShowStockColumn(YkGrid *grid, const QString &field, bool visible);
// The pharmacy stock of a drug in stock units (the stock query and the alert).
void OpenPharmacyStock(YkQuery *query, const QVariant &drug, bool onlyListedPharmacies);
// "YYYYMMDD" shown as a date.
void ShowAsDate(YkQuery *query, const QString &field);
