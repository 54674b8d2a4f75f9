#pragma once
// The amounts and derived prices of a receipt line, computed in one place for
// every screen: the receipts' own and those that issue what a receipt brought
// in. Each value is taken as the decimal it stands for (a price of 1.005 is
// 1.005, not the binary fraction below it), the arithmetic is exact
// decimal arithmetic, and rounding is half away from zero, as the database's
// ROUND does on NUMERIC: an amount shown or printed equals the one the database
// computes and stores. Every routine throws std::domain_error for a value that
// is no number or a division by zero; the screens leave the field as it was.
#include "foundation/money.h"

#include <QString>
#include <optional>

// A line's values as the grid holds them.
struct ReceiptLineValues {
    double quantity = 0;       // Q, RKSL00, in line units
    double invoicePrice = 0;   // P, FPGJDJ
    double rate = 1;           // K, KL0000
    double retailPrice = 0;    // L, LSDJ00
    double wholesalePrice = 0; // W, PFDJ00
    double markupRate = 0;     // J, YPJCL0
    double markupFactor = 1;   // M, the last drug's markup rate plus 1
    double purchaseAmount = 0; // GJJE00 as the line holds it
    QString supplierFlag;      // SFKLYX of the note's supplier
};

// How the system parameters and the site shape a line's amounts.
struct ReceiptAmountRules {
    bool rateInPurchase = false;          // YK_ZRJRCJ "Y": the purchase amount is after the rate
    bool perUnitRounding = false;         // YK_RKZKJESFXSSWR "Y": rounded per unit, then times Q
    bool supplierChoosesRounding = false; // site "2": the supplier's flag "1" rounds per unit
    bool retailFollowsPurchase = false;   // YK_YF_LSJSFDLGL "Y"
    bool retailFromLineMarkup = false;    // site "2": L from the line's markup rate
    QString retailRule;                   // YK_RKLSJSF: "1" P x M, "2" P x K x (M + 1 - K)
    int retailPlaces = 2;                 // the entry screen's retail amount: 4 decimals on site "18"

    // The rules of the parameters in force (the session's copies); defined beside
    // the parameters, so that this unit stays free of them.
    static ReceiptAmountRules FromParams();
};

// What was typed into a line.
enum class LineEntry { Quantity, Price, Rate };

// What follows from a typed quantity, price or rate; an empty value stays as it was.
struct TypedLineAmounts {
    std::optional<double> purchaseAmount; // GJJE00
    double discountAmount = 0;            // ZKJE00
    std::optional<double> retailPrice;    // LSDJ00
};
TypedLineAmounts AmountsAfterTyping(const ReceiptAmountRules &rules, const ReceiptLineValues &line, LineEntry typed);

// GJJE00 of a line just filled from the catalogue.
double PickedPurchaseAmount(const ReceiptAmountRules &rules, const ReceiptLineValues &line);
// GJJE00 once the note's supplier is chosen on site "2": per unit for a supplier flagged "1".
double SupplierPurchaseAmount(const ReceiptLineValues &line);

// The amounts a line shows beside its stored ones.
struct ShownLineAmounts {
    double retail = 0;    // LSJE00 = Q x L
    double margin = 0;    // JXCJ00 = LSJE00 - GJJE00
    double wholesale = 0; // C_PFJE = Q x W
};
ShownLineAmounts LineShownAmounts(const ReceiptLineValues &line, int retailPlaces = 2);

// The markup factor M of a markup rate: J + 1.
double MarkupFactorOf(double markupRate);
// Prices derived from other prices of the line.
double RetailFromMarkupRate(double price, double markupRate);     // R4((J + 1) x P)
double RetailFromMarkupFactor(double price, double markupFactor); // R4(P x M)
double WholesaleFromRetail(double retail, double markupFactor);   // R2(L / M)
double MarkupRateOf(double retail, double price);                 // R2((L - P) / P)
