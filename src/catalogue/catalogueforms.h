#pragma once
// Small pieces the catalogue's screens build alike: a captioned list in a filter
// row, a list filled from a code table with "<全部>", the total and count footers
// of a drug grid, and the column chooser.
#include <QString>
#include <QVariantList>

class QHBoxLayout;
class QWidget;
class TExpandComboBox;
class YkGrid;

// A label with the caption (the list's buddy, so "&1" focuses it) and the list.
TExpandComboBox *AddFilterList(QWidget *form, QHBoxLayout *row, const QString &name, const QString &caption);
// Codes and names from the statement's first two columns, trimmed, with "<全部>" and
// an empty code first or last. Selects nothing.
void FillFilterList(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst);
// "合  计" under one column and the number of rows under another.
void SetTotalAndCountFooters(YkGrid *grid, int totalColumn, int countColumn);
// The column chooser of the grid.
void ShowColumnChooser(YkGrid *grid);
