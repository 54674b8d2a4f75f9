#pragma once
// Several receipt notes printed as one document (入库单合并打印): on the printer canvas
// in sections of the store's section length, or, where the store asks for it, in
// fixed pages of ten lines (thirty at site "6") with page subtotals.
#include <QList>
#include <QString>

// List: the receipt numbers, quoted and comma-separated. Reprint titles the document
// "入库单(补打)" and previews a template. Kind 1 at site "13" orders a template's lines by
// confirmation time. An empty list is refused with the system's words.
void PrintReceiptsMerged(const QString &List, bool Reprint, int Kind);

// Several return-to-store notes (receipts of kind "06") printed as one: List their
// numbers quoted and comma-separated; Slot the entry of CustomPrintFlags whose template
// takes them, printed at once when Direct, else previewed. Without numbers nothing prints.
void PrintStockReturnsMerged(const QString &List, bool Direct, int Slot);

// Several returns to suppliers (their numbers quoted and comma-separated) in the fixed
// pages of ten lines, titled "退货单", the heads' discount taken off the closing total.
void PrintSupplierReturnsMerged(const QString &List);

// The rows of the fixed-page layout: data rows in blocks of rowsPerPage - 1 closed by a
// subtotal; after the data, filler rows up to the block's end, then (closingSubtotal)
// a subtotal at the block's last-but-one row, and the total row at its last.
struct MergedPageRow {
    enum Kind { Data, Subtotal, Filler, Total };
    Kind kind = Filler;
    int data = -1; // index of the data row
};
QList<MergedPageRow> MergedPageLayout(int dataRows, int rowsPerPage, bool closingSubtotal);
