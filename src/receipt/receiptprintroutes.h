#pragma once
// Hands the receipt screens the prints and the copies dialog they call.
void InstallReceiptPrintRoutes();
