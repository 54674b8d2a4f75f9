#pragma once
// Checks that a drug store or a pharmacy holds enough of a drug before stock
// leaves it, and the operation log of dispensing-window state changes.
// Quantities are decimal texts; a conversion is the number of base units in one
// unit of the quantity passed. Database errors pass to the caller.
#include <QString>

// The workstation's address as the session found it at login.

// Store stock (stock units times K2J000) minus Quantity x Conversion is not negative.
// A drug without a stock row in the store counts as enough.
bool IsStoreStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                        const QString &storeDept);
// The pharmacy's stock, in units of the quantity, covers it, or the shortage divided by
// K2J000 is at most a thousandth. False without a stock row.
bool IsPharmacyStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                           const QString &pharmacyDept);
// The same for one batch at the given prices (per unit of the quantity).
bool IsPharmacyBatchStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                                const QString &batchNo, const QString &retailPrice, const QString &purchasePrice,
                                const QString &pharmacyDept);

// Records a state change of a dispensing window and commits it; never fails the caller.
void WriteOperationLog(const QString &windowNo, const QString &oldState, const QString &newState);

// A decimal text the way the program writes floating numbers into its statements.
QString FloatText(double value);
// Reads a decimal text; throws std::runtime_error when it is not one.
double TextToFloat(const QString &text);
