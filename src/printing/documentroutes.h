#pragma once
// The print-copies dialog and the return-to-store print as the confirmation screens of
// every part of the program reach them (receipts, returns to store, requisitions and
// returns to suppliers). The program installs both at start; until then a confirmed
// document prints once and a return note is not printed.
#include <QString>
#include <functional>

struct DocumentRoutes {
    // How many copies of a confirmed document to print; 0 when the dialog is cancelled.
    std::function<int()> AskPrintCopies;
    // The return-to-store note: its number, reprint, the template slot.
    std::function<void(const QString &number, bool reprint, int slot)> PrintStockReturn;
};
DocumentRoutes &DocumentScreenRoutes();
// Installs the copies dialog and the return-to-store note of this library.
void InstallDocumentRoutes();

// The copies the installed dialog gives; 1 while there is none.
int AskCopiesToPrint();
// Prints the return-to-store note through the installed routine, when there is one.
void PrintStockReturn(const QString &number, bool reprint, int slot);
