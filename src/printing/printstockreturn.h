#pragma once
// The return-to-store note (退库单): drugs a department gave back to the store,
// printed in its built-in layout or through the print template the site names for it.
#include <QString>

// Reprint titles the note "退库单(补打)" and previews a template instead of printing it at
// once. Slot: the entry of CustomPrintFlags of this print (2 the note, 23 the receipt
// query's second format).
void PrintStockReturnNote(const QString &RKDH00, bool Reprint, int Slot);
