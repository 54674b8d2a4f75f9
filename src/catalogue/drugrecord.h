#pragma once
// The drug row of the catalogue (BM_YD0000) as every screen that creates or
// changes a drug derives it: its key and proposed code, prices from a base price
// and markup, and the units and factors asked for in the single-drug dialogs.
#include <QString>
#include <QVariant>
#include <optional>

// A fresh internal drug number from the catalogue's sequence.
qint64 NextDrugKey();

// The last active code of the store in the given classes (prefixes; empty takes all).
QString LastDrugCodeInClasses(const QString &category, const QString &pharmacology, const QString &dosageForm,
                              int store);

// Retail from a base price and markup. rounding: round to nearest, else truncate;
// fourDecimals: the site that keeps retail prices with 4 decimals.
double RetailFromBase(double base, double markup, bool purchaseBase, bool fourDecimals, bool rounding);
// The markup a typed retail price gives over the base; none when the base is not above 0.
std::optional<double> MarkupFromRetail(double retail, double base);

// Round to nearest with ties to even, as the catalogue's rounding of prices and factors.
double RoundHalfEven(double value);
// A typed price brought to 4 decimals.
double PriceTo4(double value);

// The factors of the drug row from the dialogs' package factor (measuring units per
// package) and measuring factor (dose units per measuring unit).
struct DrugFactors {
    double K2ZJJL = 0;
    double ZJJL2J = 0;
    double K2J000 = 0;
    double Z2J000 = 0;
    double M2J000 = 0;
};
DrugFactors FactorsFromDialog(double packageFactor, double measureFactor, bool editDialog);
// The package factor the edit dialog shows for a stored drug.
double PackageFactorOf(double k2j, double z2j);

// The dialogs' number check: every character a digit or "."; empty passes.
bool IsDialogNumber(const QString &text);
