#pragma once
// The writes of the drug attribute screens: each changed row of their grid updates the
// drug's catalogue row (BM_YD0000) in the columns that screen keeps. Widget-free;
// inside the caller's transaction.
#include <QString>

class SqlSession;
class YkQuery;

enum class DrugAttributeSet {
    Other,        // names, maker, supplier, approval and the like; the maximum price where typed
    MaximumPrice, // the maximum price and its remark
    Levels,       // prescription, antibiotic and DDD levels
};

// Writes every changed row of the grid; withPrice adds the maximum price to the
// Other set.
void SaveDrugAttributeEdits(const YkQuery &drugs, DrugAttributeSet set, bool withPrice, SqlSession &db);
