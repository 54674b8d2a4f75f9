/*
 * Points the receipt screens' print calls at the real printing functions, through a table of
 * callables those screens look up.
 */
#include "receipt/receiptprintroutes.h"

#include "printing/documentroutes.h"
#include "printing/printky.h"
#include "printing/printsummaries.h"
#include "receipt/receiptconfirm.h"
#include "receipt/researchreceipt.h"

void InstallReceiptPrintRoutes()
{
    // Held by reference, so the assignments below change the table itself and not a copy.
    ReceiptRoutes &routes = ReceiptScreenRoutes();
    routes.PrintReceiptSummary = [](const QString &numbers) { PrintReceiptSummary(numbers); };
    routes.PrintPaymentNotice = [](const QString &receipts, const QString &returns, const QString &className,
                                   const QString &settlement, const QString &supplier, const QString &receiptNos,
                                   const QString &returnNos) {
        PrintPaymentNotice(receipts, returns, className, settlement, supplier, receiptNos, returnNos);
    };
    InstallDocumentRoutes();
    // PrintResearchReceipt does nothing while this printer is unset.
    SetResearchReceiptPrinter(&PrintKYReceipt);
}
