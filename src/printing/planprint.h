#pragma once
// The purchase plan (药品采购计划单): printed in its built-in layout on the printer
// canvas, or through the database template a site names for it (slot 0).
#include <QString>

// Flag: on the template route true prints at once and false previews; the canvas
// ignores it.
void PrintPurchasePlan(const QString &CGJHDH, bool Flag);
