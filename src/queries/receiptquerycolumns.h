#pragma once
// The columns of the receipt query's list. The research store's receipt query shows the
// same list with its own columns, stated as the differences from these. The designed
// order matters: the view switches address columns by their positions.
#include "foundation/gridcolumns.h"

class YkQuery;

QList<GridColumnDef> ReceiptQueryColumns();
QList<GridColumnDef> ResearchReceiptQueryColumns();

// The distinct values of a field over the rows that pass the filter, nulls left out.
int CountDistinct(YkQuery *query, const QString &field);

// The drugs the rows name, each counted once (the footer's 品种数 after a filter). The
// walk leaves the last row current.
int CountListedDrugs(YkQuery *query);
