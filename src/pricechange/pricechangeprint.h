#pragma once
// The price change note (药品调价单) of one sheet for one department: its lines with
// old and new prices, the differences, the stock and the gain or loss, drawn on the
// printer canvas (a preview when there is no printer).
#include <QString>

// Flag does not change the note. Says "调价药品库存为空!" and prints nothing when the
// department has no lines on the sheet.
void PrintPriceChange(const QString &number, const QString &department, const QString &deptName, bool flag);
