#pragma once
// The store's issue document printed under the title "药品领用单": from the
// requisition lines (requested and issued quantity per drug) or from the issued
// batches (one row per batch with its batch number and expiry date). Both print in
// the built-in canvas layout unless the site names a print template for them, and
// write nothing to the database; database and printer errors reach the caller.
#include <QString>

// Flag 1 reprints ("药品领用单(补打)", a template is previewed), 0 prints the first time.
void PrintRequisitionIssue(const QString &YPQLDH, int Flag);
// Slot: the entry of CustomPrintFlags of this print (10 the issue note, 18 its second format).
void PrintIssueNote(const QString &YPQLDH, int Flag, int Slot);
