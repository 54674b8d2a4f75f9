#include "requisition/supplierreturnnote.h"

// Placeholder body until the note is drawn.
void PrintSupplierReturn(const QString &, int, int) {}
