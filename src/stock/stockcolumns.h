#pragma once
// The columns of the stock query's drug and batch lists. The research store's stock
// query shows the same lists with its own columns and captions, stated as the
// differences from these.
#include "stock/stockgrid.h"

QList<StockColumn> DrugStockColumns();
QList<StockColumn> BatchStockColumns();
QList<StockColumn> ResearchDrugStockColumns();
QList<StockColumn> ResearchBatchStockColumns();
