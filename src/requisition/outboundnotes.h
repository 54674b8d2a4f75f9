#pragma once
// The canvas notes of the store's other issue documents: the loss note, the transfer
// note and the issue note of any other kind, one document per call. The loss and
// transfer notes go to a print template when the site names one for them. They write
// nothing to the database; database and printer errors reach the caller.
#include <QString>

// Reprint changes the title to the reprint form.
void PrintLossNote(const QString &YPQLDH, bool Reprint);
void PrintTransfer(const QString &YPQLDH, bool Reprint);
void PrintIssue(const QString &YPQLDH, bool Reprint);
// The transfer through the print template the site names in its template-only slot;
// nothing when the slot keeps the built-in layout.
void PrintTransferByTemplate(const QString &YPQLDH);
