/*
 * Computes the amounts and derived prices of a receipt line from the values passed in, keeping no
 * state between calls. Doubles are turned into Decimal before any arithmetic and back only at the
 * end. AmountsAfterTyping works out the purchase amount, the discount and then the retail price,
 * leaving an optional empty where the typed entry does not change that value.
 */
#include "foundation/receiptamounts.h"

namespace {

Decimal dec(double v)
{
    return DecimalOf(v);
}

Decimal one()
{
    return {1, 0};
}

double money(Decimal d)
{
    return DoubleOf(Rounded(d, 2));
}

double unitPrice(Decimal d)
{
    return DoubleOf(Rounded(d, 4));
}

// P x K x Q, rounded once, or per unit first when asked.
double discountedPurchase(const ReceiptLineValues &l, bool perUnit)
{
    // With P 1.25, K 0.9 and Q 10 the unit is 1.125: rounded per unit it gives 1.13 x 10 = 11.30,
    // rounded once 11.25.
    const Decimal unit = dec(l.invoicePrice) * dec(l.rate);
    return perUnit ? money(Rounded(unit, 2) * dec(l.quantity)) : money(unit * dec(l.quantity));
}

} // namespace

TypedLineAmounts AmountsAfterTyping(const ReceiptAmountRules &rules, const ReceiptLineValues &l, LineEntry typed)
{
    TypedLineAmounts out;
    // Without the rate in the purchase amount, P x Q does not depend on K, so typing a rate leaves
    // the amount empty.
    if (!rules.rateInPurchase) {
        if (typed != LineEntry::Rate)
            out.purchaseAmount = money(dec(l.invoicePrice) * dec(l.quantity));
    } else {
        // When the supplier chooses, perUnitRounding is not consulted here. At rate 1 the price is
        // not rounded first: 0.125 x 10 stays 1.25 instead of becoming 1.30.
        const bool perUnit =
            rules.supplierChoosesRounding ? l.supplierFlag == QLatin1String("1") && l.rate != 1 : rules.perUnitRounding;
        out.purchaseAmount = discountedPurchase(l, perUnit);
    }
    // Rounded apart from the purchase amount, so the two need not add up to P x Q.
    const Decimal unitDiscount = (one() - dec(l.rate)) * dec(l.invoicePrice);
    out.discountAmount = rules.perUnitRounding ? money(Rounded(unitDiscount, 2) * dec(l.quantity))
                                               : money(unitDiscount * dec(l.quantity));
    if (!rules.retailFollowsPurchase)
        return out;
    const Decimal P = dec(l.invoicePrice);
    const Decimal K = dec(l.rate);
    const Decimal M = dec(l.markupFactor);
    const bool rateRule = rules.retailRule == QLatin1String("2");
    if (typed == LineEntry::Price) {
        // The line's own markup takes precedence over retailRule; with neither in force the retail
        // price stays empty.
        if (rules.retailFromLineMarkup)
            out.retailPrice = unitPrice((dec(l.markupRate) + one()) * P);
        else if (rules.retailRule == QLatin1String("1"))
            out.retailPrice = unitPrice(P * M);
        else if (rateRule)
            out.retailPrice = unitPrice(P * K * (M + one() - K));
    } else if (typed == LineEntry::Rate && rateRule) {
        // Only this rule contains K, so only here does a typed rate change the price. P 10, K 0.9
        // and M 1.15 give 9 x 1.25 = 11.25.
        out.retailPrice = unitPrice(P * K * (M + one() - K));
    }
    return out;
}

double PickedPurchaseAmount(const ReceiptAmountRules &rules, const ReceiptLineValues &l)
{
    if (!rules.rateInPurchase)
        return money(dec(l.quantity) * dec(l.invoicePrice));
    return discountedPurchase(l, false);
}

double SupplierPurchaseAmount(const ReceiptLineValues &l)
{
    return discountedPurchase(l, l.supplierFlag == QLatin1String("1"));
}

ShownLineAmounts LineShownAmounts(const ReceiptLineValues &l, int retailPlaces)
{
    ShownLineAmounts out;
    // The margin starts from this rounded amount, so it agrees with the retail amount shown beside
    // it.
    const Decimal retail = Rounded(dec(l.quantity) * dec(l.retailPrice), retailPlaces);
    out.retail = DoubleOf(retail);
    out.margin = DoubleOf(retail - dec(l.purchaseAmount));
    out.wholesale = money(dec(l.quantity) * dec(l.wholesalePrice));
    return out;
}

double MarkupFactorOf(double markupRate)
{
    return DoubleOf(dec(markupRate) + one());
}

double RetailFromMarkupRate(double price, double markupRate)
{
    return unitPrice((dec(markupRate) + one()) * dec(price));
}

double RetailFromMarkupFactor(double price, double markupFactor)
{
    return unitPrice(dec(price) * dec(markupFactor));
}

double WholesaleFromRetail(double retail, double markupFactor)
{
    return money(dec(retail) / dec(markupFactor));
}

double MarkupRateOf(double retail, double price)
{
    const Decimal P = dec(price);
    // Two decimals lose detail: 11.56 over 10 gives 0.16, from which RetailFromMarkupRate returns
    // 11.60.
    return money((dec(retail) - P) / P);
}
