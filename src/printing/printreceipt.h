#pragma once
// The receipt note (入库单): printed in its built-in layout on the printer canvas,
// or through the database template a site names for it.
#include <QString>

// Slot: the entry of CustomPrintFlags of this print (1 the receipt note, 17 the second
// format of the receipt query). Reprint titles the note "入库单(补打)" and previews a template.
void PrintReceipt(const QString &RKDH00, bool Reprint, int Slot);
// The receipt acceptance note (入库验收单), which takes the receipt note's place at site "2".
void PrintReceiptAcceptance(const QString &RKDH00, bool Reprint);
