#include "receipt/receiptamounts.h"

#include "foundation/params.h"
#include "foundation/site.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using Wide = __int128;

// Digits kept after the point in intermediate results: far beyond any column's scale,
// so that only the final rounding decides.
constexpr int WorkingScale = 24;
// A product of two mantissas stays below 10^38, inside the 128-bit range.
constexpr int MaxProductDigits = 38;

// n may be at most 38, the largest power of ten a signed 128-bit integer holds.
Wide power10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Zero counts as one digit.
int digitCount(Wide m)
{
    if (m < 0)
        m = -m;
    int n = 1;
    while (m >= 10) {
        m /= 10;
        ++n;
    }
    return n;
}

Wide magnitude(Wide m)
{
    return m < 0 ? -m : m;
}

// mantissa x 10^-scale, exactly.
struct Decimal {
    // 12.34 is mantissa 1234 with scale 2; the sign lives in the mantissa.
    Wide mantissa = 0;
    int scale = 0;
};

// Half away from zero to at most places decimals.
Decimal rounded(Decimal d, int places)
{
    if (d.scale <= places)
        return d;
    // Division truncates towards zero and the remainder keeps the sign, hence the magnitude below:
    // -2.345 to two places gives q -234 and r -5, and 2 x 5 reaches the unit of 10, so q becomes
    // -235.
    const Wide unit = power10(d.scale - places);
    Wide q = d.mantissa / unit;
    const Wide r = d.mantissa % unit;
    if (2 * magnitude(r) >= unit)
        q += d.mantissa < 0 ? -1 : 1;
    return {q, places};
}

Decimal withScale(Decimal d, int scale)
{
    if (scale <= d.scale)
        return rounded(d, scale);
    // Padding with zeros is exact but lengthens the mantissa; beyond 38 digits it would overflow
    // silently, so it is refused first.
    if (digitCount(d.mantissa) + scale - d.scale > MaxProductDigits)
        throw std::domain_error("amount out of range");
    return {d.mantissa * power10(scale - d.scale), scale};
}

// The decimal a double stands for: its shortest text that reads back as the same double.
Decimal fromDouble(double v)
{
    // Below 1e20 the whole part has at most 20 digits, which leaves the mantissa built below well
    // inside 128 bits.
    if (!std::isfinite(v) || std::fabs(v) >= 1e20)
        throw std::domain_error("not a number");
    // Fixed notation writes a tiny double with more than 300 zeros after the point, hence the
    // generous buffer.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    if (ec != std::errc())
        throw std::domain_error("not a number");
    Decimal d;
    bool negative = false;
    bool afterPoint = false;
    bool roundUp = false;
    for (const char *c = text; c != end; ++c) {
        if (*c == '-') {
            negative = true;
        } else if (*c == '.') {
            afterPoint = true;
        } else if (afterPoint && d.scale == WorkingScale) {
            // Half away from zero needs only the first digit dropped.
            roundUp = *c >= '5';
            break;
        } else {
            d.mantissa = d.mantissa * 10 + (*c - '0');
            if (afterPoint)
                ++d.scale;
        }
    }
    if (roundUp)
        ++d.mantissa;
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

// Goes through decimal text so that the result is the double nearest to the exact value. Mantissa
// 5 with scale 2 is padded to "005" and becomes "0.05".
double toDouble(Decimal d)
{
    std::string digits;
    Wide m = magnitude(d.mantissa);
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    while (int(digits.size()) <= d.scale)
        digits.insert(digits.begin(), '0');
    if (d.scale > 0)
        digits.insert(digits.end() - d.scale, '.');
    if (d.mantissa < 0)
        digits.insert(digits.begin(), '-');
    double v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

Decimal operator+(Decimal a, Decimal b)
{
    // The finer of the two scales, so that neither operand is rounded.
    const int scale = std::max(a.scale, b.scale);
    a = withScale(a, scale);
    b = withScale(b, scale);
    return {a.mantissa + b.mantissa, scale};
}

Decimal operator-(Decimal a, Decimal b)
{
    b.mantissa = -b.mantissa;
    return a + b;
}

Decimal operator*(Decimal a, Decimal b)
{
    // Digits beyond the working scale go first, from the finer factor.
    while (digitCount(a.mantissa) + digitCount(b.mantissa) > MaxProductDigits) {
        // Dropping a digit from the factor with more decimals costs the least. If even that one
        // has none, both are whole numbers and the product cannot be made to fit.
        Decimal &finer = a.scale >= b.scale ? a : b;
        if (finer.scale == 0)
            throw std::domain_error("amount out of range");
        finer = rounded(finer, finer.scale - 1);
    }
    return rounded({a.mantissa * b.mantissa, a.scale + b.scale}, WorkingScale);
}

Decimal operator/(Decimal a, Decimal b)
{
    if (b.mantissa == 0)
        throw std::domain_error("division by zero");
    // a / b at the working scale: (a.m x 10^shift) / b.m, rounded half away from zero.
    int shift = WorkingScale + b.scale - a.scale;
    // A long numerator gives up decimals of the quotient rather than overflow.
    while (shift > 0 && digitCount(a.mantissa) + shift > MaxProductDigits)
        --shift;
    Wide numerator = a.mantissa;
    Wide denominator = b.mantissa;
    if (shift >= 0)
        numerator *= power10(shift);
    else
        denominator *= power10(-shift);
    // Follows the shift really used. For 2.5 / 10 the shift is 23, and 23 + 1 - 0 gives 24
    // decimals.
    const int scale = shift + a.scale - b.scale;
    Wide q = numerator / denominator;
    const Wide r = numerator % denominator;
    // The sign comes from the operands because a truncated quotient of zero has none.
    if (2 * magnitude(r) >= magnitude(denominator))
        q += (numerator < 0) != (denominator < 0) ? -1 : 1;
    return {q, scale};
}

Decimal dec(double v)
{
    return fromDouble(v);
}

Decimal one()
{
    return {1, 0};
}

double money(Decimal d)
{
    return toDouble(rounded(d, 2));
}

double unitPrice(Decimal d)
{
    return toDouble(rounded(d, 4));
}

// P x K x Q, rounded once, or per unit first when asked.
double discountedPurchase(const ReceiptLineValues &l, bool perUnit)
{
    // With price 1.25, rate 0.85 and quantity 100 the unit is 1.0625: rounded per unit it gives
    // 1.06 x 100 = 106.00, rounded once 106.25.
    const Decimal unit = dec(l.invoicePrice) * dec(l.rate);
    return perUnit ? money(rounded(unit, 2) * dec(l.quantity)) : money(unit * dec(l.quantity));
}

} // namespace

// 1.005 to two places gives 1.01, although the double itself lies slightly below 1.005.
double RoundHalfAway(double v, int places)
{
    return toDouble(rounded(fromDouble(v), places));
}

// Adds exactly and rounds the total once; an empty list gives 0.
double SumAmounts(const QList<double> &amounts)
{
    Decimal sum;
    for (double a : amounts)
        sum = sum + dec(a);
    return money(sum);
}

ReceiptAmountRules ReceiptAmountRules::FromParams()
{
    ReceiptAmountRules r;
    r.rateInPurchase = ParamYK_ZRJRCJ == QLatin1String("Y");
    r.perUnitRounding = ParamYK_RKZKJESFXSSWR == QLatin1String("Y");
    // Where this is set, the supplier's flag replaces perUnitRounding for the purchase amount, but
    // not for the discount.
    r.supplierChoosesRounding = IsSite(Site::S2);
    r.retailFollowsPurchase = ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
    r.retailFromLineMarkup = IsSite(Site::S2);
    r.retailRule = ParamYK_RKLSJSF;
    r.retailPlaces = IsSite(Site::S18) ? 4 : 2;
    return r;
}

// Recalculates what one typed entry changes. A result not assigned here stays as TypedLineAmounts
// starts out.
TypedLineAmounts AmountsAfterTyping(const ReceiptAmountRules &rules, const ReceiptLineValues &l, LineEntry typed)
{
    TypedLineAmounts out;
    if (!rules.rateInPurchase) {
        // The rate has no part in this amount, so typing a rate leaves it alone.
        if (typed != LineEntry::Rate)
            out.purchaseAmount = money(dec(l.invoicePrice) * dec(l.quantity));
    } else {
        const bool perUnit =
            rules.supplierChoosesRounding ? l.supplierFlag == QLatin1String("1") && l.rate != 1 : rules.perUnitRounding;
        out.purchaseAmount = discountedPurchase(l, perUnit);
    }
    // The part of the price the rate takes off: price 1.25 at rate 0.85 leaves 0.1875 a unit, so
    // 100 units give 19.00 per unit or 18.75 rounded once.
    const Decimal unitDiscount = (one() - dec(l.rate)) * dec(l.invoicePrice);
    out.discountAmount = rules.perUnitRounding ? money(rounded(unitDiscount, 2) * dec(l.quantity))
                                               : money(unitDiscount * dec(l.quantity));
    if (!rules.retailFollowsPurchase)
        return out;
    const Decimal P = dec(l.invoicePrice);
    const Decimal K = dec(l.rate);
    const Decimal M = dec(l.markupFactor);
    // Rule "2" brings the rate into the retail price, so it reacts to a typed rate as well as a
    // typed price. With P 10, K 0.9 and M 1.15 it gives 9 x 1.25 = 11.25; at K 1 it is simply P x
    // M.
    const bool rateRule = rules.retailRule == QLatin1String("2");
    if (typed == LineEntry::Price) {
        if (rules.retailFromLineMarkup)
            out.retailPrice = unitPrice((dec(l.markupRate) + one()) * P);
        else if (rules.retailRule == QLatin1String("1"))
            out.retailPrice = unitPrice(P * M);
        else if (rateRule)
            out.retailPrice = unitPrice(P * K * (M + one() - K));
    } else if (typed == LineEntry::Rate && rateRule) {
        out.retailPrice = unitPrice(P * K * (M + one() - K));
    }
    return out;
}

// Rounds once, whatever the rules say about rounding per unit.
double PickedPurchaseAmount(const ReceiptAmountRules &rules, const ReceiptLineValues &l)
{
    if (!rules.rateInPurchase)
        return money(dec(l.quantity) * dec(l.invoicePrice));
    return discountedPurchase(l, false);
}

// Applies the rate without asking the rules; the supplier's flag alone decides the rounding.
double SupplierPurchaseAmount(const ReceiptLineValues &l)
{
    return discountedPurchase(l, l.supplierFlag == QLatin1String("1"));
}

ShownLineAmounts LineShownAmounts(const ReceiptLineValues &l, int retailPlaces)
{
    ShownLineAmounts out;
    // Rounded before the margin is taken, so that the shown retail less the purchase amount equals
    // the shown margin: 3 x 3.335 shows 10.01, and with a purchase amount of 8 the margin is 2.01.
    const Decimal retail = rounded(dec(l.quantity) * dec(l.retailPrice), retailPlaces);
    out.retail = toDouble(retail);
    out.margin = toDouble(retail - dec(l.purchaseAmount));
    out.wholesale = money(dec(l.quantity) * dec(l.wholesalePrice));
    return out;
}

double MarkupFactorOf(double markupRate)
{
    return toDouble(dec(markupRate) + one());
}

double RetailFromMarkupRate(double price, double markupRate)
{
    return unitPrice((dec(markupRate) + one()) * dec(price));
}

double RetailFromMarkupFactor(double price, double markupFactor)
{
    return unitPrice(dec(price) * dec(markupFactor));
}

// A markup factor of zero throws from the division.
double WholesaleFromRetail(double retail, double markupFactor)
{
    return money(dec(retail) / dec(markupFactor));
}

double MarkupRateOf(double retail, double price)
{
    // Retail 12.5 over price 10 gives 0.25, kept to two places. A price of zero throws, so it must
    // be ruled out beforehand.
    const Decimal P = dec(price);
    return money((dec(retail) - P) / P);
}
