#include "foundation/money.h"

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

Wide power10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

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

} // namespace

// Half away from zero to at most places decimals.
Decimal Rounded(Decimal d, int places)
{
    if (d.scale <= places)
        return d;
    const Wide unit = power10(d.scale - places);
    Wide q = d.mantissa / unit;
    const Wide r = d.mantissa % unit;
    if (2 * magnitude(r) >= unit)
        q += d.mantissa < 0 ? -1 : 1;
    return {q, places};
}

static Decimal withScale(Decimal d, int scale)
{
    if (scale <= d.scale)
        return Rounded(d, scale);
    if (digitCount(d.mantissa) + scale - d.scale > MaxProductDigits)
        throw std::domain_error("amount out of range");
    return {d.mantissa * power10(scale - d.scale), scale};
}

// The decimal a double stands for: its shortest text that reads back as the same double.
Decimal DecimalOf(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1e20)
        throw std::domain_error("not a number");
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

double DoubleOf(Decimal d)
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
        Decimal &finer = a.scale >= b.scale ? a : b;
        if (finer.scale == 0)
            throw std::domain_error("amount out of range");
        finer = Rounded(finer, finer.scale - 1);
    }
    return Rounded({a.mantissa * b.mantissa, a.scale + b.scale}, WorkingScale);
}

Decimal operator/(Decimal a, Decimal b)
{
    if (b.mantissa == 0)
        throw std::domain_error("division by zero");
    // a / b at the working scale: (a.m x 10^shift) / b.m, rounded half away from zero.
    int shift = WorkingScale + b.scale - a.scale;
    while (shift > 0 && digitCount(a.mantissa) + shift > MaxProductDigits)
        --shift;
    Wide numerator = a.mantissa;
    Wide denominator = b.mantissa;
    if (shift >= 0)
        numerator *= power10(shift);
    else
        denominator *= power10(-shift);
    const int scale = shift + a.scale - b.scale;
    Wide q = numerator / denominator;
    const Wide r = numerator % denominator;
    if (2 * magnitude(r) >= magnitude(denominator))
        q += (numerator < 0) != (denominator < 0) ? -1 : 1;
    return {q, scale};
}

double RoundHalfAway(double v, int places)
{
    return DoubleOf(Rounded(DecimalOf(v), places));
}

double SumAmounts(const QList<double> &amounts)
{
    Decimal sum;
    for (double a : amounts)
        sum = sum + DecimalOf(a);
    return DoubleOf(Rounded(sum, 2));
}

double AmountOf(double quantity, double price, int places)
{
    return DoubleOf(Rounded(DecimalOf(quantity) * DecimalOf(price), places));
}

QString MoneyText(double v, int places)
{
    if (!std::isfinite(v))
        return QString();
    return QString::number(RoundHalfAway(v, places), 'f', places);
}
