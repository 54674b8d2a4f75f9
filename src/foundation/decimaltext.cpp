/*
 * Turns typed text into numbers and numbers into text, and words the messages for text that fails.
 * Both parsers trim, let isPlainDecimal check the form, and only then convert with Qt, whose own
 * parser accepts more forms, such as exponents. On failure they return false and leave the
 * caller's value untouched.
 */
#include "foundation/decimaltext.h"

#include <QLocale>
#include <cmath>

namespace {

// Sign, digits, point and digits, with at least one digit; the number part without its blanks.
bool isPlainDecimal(const QString &t, bool allowPoint)
{
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.') && allowPoint && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Rejects an empty text, a lone sign and a lone point.
    return digits > 0;
}

} // namespace

bool ParseDecimal(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (!isPlainDecimal(t, true))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A very long row of digits has the right form but can exceed the range of a double.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseWholeNumber(const QString &text, qint64 &value)
{
    const QString t = text.trimmed();
    if (!isPlainDecimal(t, false))
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

QString DecimalText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString NotAFloatMessage(const QString &text)
{
    return QStringLiteral("\"%1\"不是有效数字!").arg(text);
}

QString NotAnIntegerMessage(const QString &text)
{
    return QStringLiteral("\"%1\"不是有效整数!").arg(text);
}

QString AtRowAndColumn(int row, const QString &column, const QString &message)
{
    // The message is appended after the arg calls, so a "%1" inside it is not replaced.
    return QStringLiteral("第%1行%2").arg(row).arg(column) + message;
}
