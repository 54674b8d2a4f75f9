#pragma once
// Small pieces the catalogue's screens build alike: a captioned list in a filter
// row, a list filled from a code table with "<全部>", the total and count footers
// of a drug grid, and the column chooser.
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QWidget;
class TExpandComboBox;
class YkGrid;
class YkQuery;

// A label with the caption (the list's buddy, so "&1" focuses it) and the list.
TExpandComboBox *AddFilterList(QWidget *form, QHBoxLayout *row, const QString &name, const QString &caption);
// The category, pharmacology and dosage-form lists ("类别(&1)", "药理(&2)", "剂型(&3)").
void AddClassFilterLists(QWidget *form, QHBoxLayout *row, TExpandComboBox *&category, TExpandComboBox *&pharmacology,
                         TExpandComboBox *&dosageForm);
// Codes and names from the statement's first two columns, trimmed, with "<全部>" and
// an empty code first or last. Selects nothing.
void FillFilterList(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst);
// "合  计" under one column and the number of rows under another.
void SetTotalAndCountFooters(YkGrid *grid, int totalColumn, int countColumn,
                             const QString &caption = QStringLiteral("合  计"));
// The column chooser of the grid.
void ShowColumnChooser(YkGrid *grid);
// Tab moves cell by cell; Enter runs onEnter (inside the handler frame) while
// enterTaken says so, and is left to the grid otherwise.
void ConnectGridKeys(QWidget *form, YkGrid *grid, std::function<bool()> enterTaken, std::function<void()> onEnter);
// Enter's walk through a row: from the first shown column to firstWalkColumn, then
// the next shown column (one that can be typed into, with skipReadOnly), then the
// next row from firstWalkColumn again.
void WalkFromColumn(YkGrid *grid, YkQuery *rows, int firstWalkColumn, bool skipReadOnly);
// The controls of browse mode (the navigator's buttons among them) enabled while
// browsing, those of edit mode while editing.
void SetModeControls(QWidget *form, bool browse, std::initializer_list<QWidget *> browsing,
                     std::initializer_list<QWidget *> editing);
// Makes the row of the drug (YPNM00) current; false when it is not listed.
bool GoToDrug(YkQuery *rows, int drug);
// The grid printer with a drug class list's page header and footer.
void PrintClassGrid(YkGrid *grid, const QString &title, const QString &pharmacology, const QString &dosageForm);
