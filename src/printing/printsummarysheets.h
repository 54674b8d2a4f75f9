#pragma once
// The summary sheets (汇总表) of chosen documents: one page with their purchase, retail
// (or wholesale) and difference totals in figures and in capital figures, the list of
// their numbers and the signature captions, drawn on the printer canvas.
#include <QString>

// List: the chosen numbers, each quoted and followed by a comma ("'a','b',"). Period
// and Dept are shown on the sheet. Kind 0 sums issue documents (issued batches, or the
// document lines at wholesale when the store shows wholesale prices), Kind 1 titles
// the same sums as supplier returns. An empty list is refused with the system's words.
void PrintIssueSummary(const QString &List, const QString &Period, const QString &Dept, int Kind);
// The same for return-to-store notes (Kind 0) or receipts (Kind 1), summed from their lines.
void PrintStockReturnSummary(const QString &List, const QString &Period, const QString &Dept, int Kind);
