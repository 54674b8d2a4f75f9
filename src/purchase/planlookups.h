#pragma once
// The look-ups of the plan screens' heads and lines: suppliers, drugs of the store,
// manufacturers.
#include "foundation/inputeditbde.h"
#include "foundation/linewalk.h"

#include <QList>
#include <QVariant>
#include <optional>

class QLabel;
class QWidget;
class YkGrid;
class YkQuery;
struct EntryFault;

// The plan's supplier on VW_YK_GHDWXZ: name, number, code, initials.
void ConfigurePlanSupplierLookup(TInputEditBDE *edit);

// A quantity or price of a plan line: nullopt when blank or no number.
std::optional<double> PlanNumber(const QVariant &v);

struct PlanLineColumn {
    const char *field;
    const char *title;
    int width;
    bool readOnly;
    bool visible;
};
// The lines grid of a plan screen: the amount column computed from quantity and price,
// the given columns, and the footer with the line count and the amount's sum.
void BuildPlanLinesGrid(YkQuery *query, YkGrid *grid, const QList<PlanLineColumn> &columns);
// Enter on a plan line: the drug, the quantity, the price, the maker, the supplier, then
// a new line (at the sites that plan by quantity alone, straight after the quantity).
LineWalk PlanLinesWalk();

// The three hidden look-ups laid over the lines, created on the owner: drug (VW_YK_YPSRTS),
// manufacturer (VW_YK_SCCJXZ) and line supplier (VW_YK_GHDWXZ).
void CreatePlanLineLookups(QWidget *owner, TInputEditBDE *&drug, TInputEditBDE *&maker, TInputEditBDE *&supplier);
// Starts the look-up of the grid's current column with the typed text, on a new line when
// the grid has none; false when the column has no look-up.
bool StartPlanCellLookup(YkQuery *lines, YkGrid *grid, TInputEditBDE *drug, TInputEditBDE *maker,
                         TInputEditBDE *supplier, const QString &text);
// The chosen manufacturer or supplier into the current line; the look-up is hidden and cleared.
void TakePlanLineMaker(TInputEditBDE *maker, YkQuery *lines);
void TakePlanLineSupplier(TInputEditBDE *supplier, YkQuery *lines);
// "Y" when the drug carries the GMP property, else "N".
QString PlanDrugGmp(const QVariant &drug);

// The plan's big title over the head.
QLabel *NewPlanTitle(QWidget *owner);
// The head's supplier look-up showing the loaded plan's supplier.
void ShowPlanSupplier(TInputEditBDE *edit, YkQuery *head);
// The head's supplier number: 0 when none is chosen.
int PlanSupplierNumber(const TInputEditBDE *edit);
// Before saving: the unfinished last line and every line planned at "0" go.
void DropUnfilledPlanLines(YkQuery *lines);
// The lines as the plan's insert takes them, one map of PlanLineColumns() a line.
QList<QVariantMap> PlanLinesToInsert(YkQuery *lines);
// The fault's line and column selected, then its text shown.
void ShowPlanFault(const EntryFault &fault, YkQuery *lines, YkGrid *grid);
// The printed grid's second line: store, supplier and plan number.
QString PlanPrintHead(const QString &supplier, const QString &number);
