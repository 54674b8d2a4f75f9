#pragma once
// Frozen columns of a data grid: the first shown columns stay in place while the
// others scroll sideways beneath them; rows, clicks and selection go with the grid.
#include <QList>

class YkGrid;

// n = 0 lets every column scroll again.
void SetGridFrozenCols(YkGrid *grid, int n);
// The columns that stay in place, in grid order.
QList<int> GridFrozenColumns(const YkGrid *grid);
