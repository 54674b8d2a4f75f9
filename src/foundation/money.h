#pragma once
// Money, unit prices and quantities, computed as the database computes them.
// Every value is taken as the decimal it stands for (a price of 1.005 is 1.005,
// not the binary fraction below it), the arithmetic is exact decimal arithmetic,
// and rounding is half away from zero, as ROUND does on NUMERIC: an amount the
// client shows, prints or exports equals the one the database computes and
// stores. This is the one place that rounds an amount; every other unit calls it.
// The routines throw std::domain_error for a value that is no number, out of
// range, or a division by zero.
#include <QList>
#include <QString>

// mantissa x 10^-scale, exactly.
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;
};

// The decimal a double stands for: its shortest text that reads back as the same double.
Decimal DecimalOf(double v);
double DoubleOf(Decimal d);
// Half away from zero to at most places decimals.
Decimal Rounded(Decimal d, int places);
Decimal operator+(Decimal a, Decimal b);
Decimal operator-(Decimal a, Decimal b);
Decimal operator*(Decimal a, Decimal b);
Decimal operator/(Decimal a, Decimal b);

// v rounded half away from zero to the given number of decimals.
double RoundHalfAway(double v, int places);
// Money (2 decimals), unit prices (4 decimals) and quantities (3 decimals).
inline double RoundAmount(double v)
{
    return RoundHalfAway(v, 2);
}
inline double RoundUnitPrice(double v)
{
    return RoundHalfAway(v, 4);
}
inline double RoundQuantity(double v)
{
    return RoundHalfAway(v, 3);
}
// The exact sum of amounts, rounded to money.
double SumAmounts(const QList<double> &amounts);
// A quantity times a price, exactly, rounded once to the given decimals (money by default).
double AmountOf(double quantity, double price, int places = 2);
// An amount as text with its fixed decimals (1207.50), never with float noise;
// empty for a value that is no number.
QString MoneyText(double v, int places = 2);
