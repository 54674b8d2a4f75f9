/*
 * Turns the summed figures of a prescription sample into footer texts, each paired with the grid
 * field it stands under. Two builders cover the worksheet and the antibiotic grid, and both leave
 * rounding and number layout to the shared text helpers. Nothing is kept between calls.
 */
#include "queries/prescriptionreview.h"

namespace {

Decimal reviewWhole(int n)
{
    return Decimal{n, 0};
}

// One decimal, half away from zero.
QString reviewOneDecimal(Decimal d)
{
    return MoneyText(DoubleOf(Rounded(d, 1)), 1);
}

} // namespace

// A zero whole is answered before the division, so a share of nothing reads "0.0". Otherwise 1 of
// 16 gives 6.25 and reads "6.3"; the caller adds the percent sign.
QString ReviewPercentText(Decimal part, Decimal whole)
{
    if (whole.mantissa == 0)
        return QStringLiteral("0.0");
    return reviewOneDecimal(part * Decimal{100, 0} / whole);
}

QString ReviewPlainNumber(Decimal value)
{
    const Decimal r = Rounded(value, 4);
    QString text = MoneyText(DoubleOf(r), 4);
    if (text.contains(QLatin1Char('.'))) {
        // Zeros are cut only behind a point, otherwise 100 would shrink to 1. "12.5000" becomes
        // "12.5", and "12.0000" becomes "12." and then loses its point.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value can be left as "-0" once its zeros are cut.
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// H and J divide by A, which may be zero even when there are prescriptions. L is a plain mean
// without a percent sign: K 50 over 4 prescriptions reads "12.5".
QList<ReviewFooter> WorksheetIndicatorFooters(const PrescriptionReviewSums &s)
{
    if (s.Prescriptions < 1)
        return {};
    const Decimal n = reviewWhole(s.Prescriptions);
    const QString percent = QStringLiteral("%");
    return {
        {QStringLiteral("ROWNUM"), QStringLiteral("总 计：")},
        {QStringLiteral("CFLSH0"), QStringLiteral("P(O/处方总数)=") + ReviewPercentText(s.O, n) + percent},
        {QStringLiteral("YSXM00"), QStringLiteral("B(A/处方总数)=") + ReviewPercentText(s.A, n) + percent},
        {QStringLiteral("SHDPYS"), QStringLiteral("D(C/处方总数)=") + ReviewPercentText(s.C, n) + percent},
        {QStringLiteral("HDFYYS"), QStringLiteral("F(E/处方总数)=") + ReviewPercentText(s.E, n) + percent},
        {QStringLiteral("GHH000"), QStringLiteral("H(G/A)=") + ReviewPercentText(s.G, s.A) + percent},
        {QStringLiteral("CZWTDM"), QStringLiteral("J(I/A)=") + ReviewPercentText(s.I, s.A) + percent},
        {QStringLiteral("NL0000"), QStringLiteral("L(K/处方总数)=") + reviewOneDecimal(s.K / n)},
    };
}

// The letters in these captions are not those of the sums: caption A shows sum E, C shows sum A, E
// shows sum O, and G is the number of prescriptions.
QList<ReviewFooter> AntibioticIndicatorFooters(const PrescriptionReviewSums &s)
{
    if (s.Prescriptions < 1)
        return {};
    const Decimal n = reviewWhole(s.Prescriptions);
    const QString percent = QStringLiteral("%");
    return {
        {QStringLiteral("XH0000"), QStringLiteral("总 计：")},
        {QStringLiteral("JZRQ00"), QStringLiteral("G(处方总数)=") + QString::number(s.Prescriptions)},
        {QStringLiteral("CFLSH0"), QStringLiteral("A(使用注射剂的处方数)=") + ReviewPlainNumber(s.E)},
        {QStringLiteral("XB0000"), QStringLiteral("C(抗菌药物用药品种总数)=") + ReviewPlainNumber(s.A)},
        {QStringLiteral("NL0000"), QStringLiteral("E(合理处方总数)=") + ReviewPlainNumber(s.O)},
        {QStringLiteral("ZDMC00"), QStringLiteral("B(A/G*100%)=") + ReviewPercentText(s.E, n) + percent},
        {QStringLiteral("YPMC00"), QStringLiteral("D(C/G*100%)=") + ReviewPercentText(s.A, n) + percent},
        {QStringLiteral("YPGG00"), QStringLiteral("F(E/G*100%)=") + ReviewPercentText(s.O, n) + percent},
    };
}
