#pragma once
// The columns of the receipt query's list. The research store's receipt query shows the
// same list with its own columns, stated as the differences from these. The designed
// order matters: the view switches address columns by their positions.
#include "foundation/gridcolumns.h"

QList<GridColumnDef> ReceiptQueryColumns();
QList<GridColumnDef> ResearchReceiptQueryColumns();
