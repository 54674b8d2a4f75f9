#pragma once
// The supplier-return note: one row per issued batch with the supplier's invoice data.
// It writes nothing to the database; database and printer errors reach the caller.
#include <QString>

// Flag 1 reprints ("退货单(补打)"), 0 prints the first time. Slot: the entry of
// CustomPrintFlags of this print (6 the note, 22 the issue query's second format).
void PrintSupplierReturn(const QString &YPQLDH, int Flag, int Slot);
