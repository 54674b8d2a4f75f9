#pragma once
// The look-ups of the plan screens' heads and lines: suppliers, drugs of the store,
// manufacturers.
#include "foundation/inputeditbde.h"

#include <QList>
#include <QVariant>
#include <optional>

class YkGrid;
class YkQuery;

// The plan's supplier on VW_YK_GHDWXZ: name, number, code, initials.
void ConfigurePlanSupplierLookup(TInputEditBDE *edit);
// The drug (VW_YK_YPSRTS), manufacturer (VW_YK_SCCJXZ) and line supplier (VW_YK_GHDWXZ)
// look-ups laid over the lines.
void ConfigurePlanLineLookups(TInputEditBDE *drug, TInputEditBDE *maker, TInputEditBDE *supplier);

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
