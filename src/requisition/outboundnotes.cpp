#include "requisition/outboundnotes.h"

// Placeholder bodies until the notes are drawn.
void PrintLossNote(const QString &, bool) {}
void PrintTransfer(const QString &, bool) {}
void PrintIssue(const QString &, bool) {}
