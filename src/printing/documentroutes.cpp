/*
 * Keeps one program-wide table of print functions that InstallDocumentRoutes fills.
 * AskCopiesToPrint and PrintStockReturn look into it at the time of the call, so they may run
 * before it is filled.
 */
#include "printing/documentroutes.h"

#include "printing/printcopies.h"
#include "printing/printstockreturn.h"

DocumentRoutes &DocumentScreenRoutes()
{
    static DocumentRoutes routes;
    return routes;
}

void InstallDocumentRoutes()
{
    DocumentScreenRoutes().AskPrintCopies = [] { return AskPrintCopies(); };
    DocumentScreenRoutes().PrintStockReturn = &PrintStockReturnNote;
}

int AskCopiesToPrint()
{
    const auto &ask = DocumentScreenRoutes().AskPrintCopies;
    return ask ? ask() : 1;
}

void PrintStockReturn(const QString &number, bool reprint, int slot)
{
    if (const auto &print = DocumentScreenRoutes().PrintStockReturn)
        print(number, reprint, slot);
}
