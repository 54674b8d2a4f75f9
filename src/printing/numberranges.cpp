/*
 * Joins neighbouring entries with consecutive numbers into printed ranges.
 * CompressMedicationNumbers walks the list once in the given order, without sorting, and asks
 * ContinuesRun about each adjacent pair. A number or quantity that cannot be read there ends the
 * whole call with a NumberRangeError.
 */
#include "printing/numberranges.h"

#include "foundation/decimaltext.h"
#include "foundation/money.h"

namespace {

qint64 WholeNumberOf(const QString &text)
{
    const QString t = text.trimmed();
    // Eighteen digits always fit a qint64, even after the + 1 in ContinuesRun. Signs, inner spaces
    // and non-ASCII digits are refused.
    bool ok = !t.isEmpty() && t.size() <= 18;
    for (const QChar c : t)
        ok = ok && c.isDigit() && c.unicode() < 128;
    const qint64 n = ok ? t.toLongLong(&ok) : 0;
    if (!ok)
        throw NumberRangeError(NotAnIntegerMessage(text));
    return n;
}

double QuantityOf(const QVariant &quantity)
{
    bool ok = quantity.isValid() && !quantity.isNull();
    const double q = ok ? quantity.toDouble(&ok) : 0;
    if (!ok)
        throw NumberRangeError(NotAFloatMessage(quantity.toString()));
    return RoundQuantity(q);
}

bool ContinuesRun(const MedicationNumberEntry &before, const MedicationNumberEntry &after)
{
    // All four values are parsed before any comparison, so a bad one throws even where the
    // prefixes differ.
    const qint64 a = WholeNumberOf(before.number);
    const qint64 b = WholeNumberOf(after.number);
    const double qa = QuantityOf(before.quantity);
    const double qb = QuantityOf(after.quantity);
    return b == a + 1 && qa == qb && before.prefix.trimmed() == after.prefix.trimmed() &&
           before.suffix.trimmed() == after.suffix.trimmed() && before.group == after.group;
}

MedicationNumberRange RangeOf(const QList<MedicationNumberEntry> &entries, int first, int last)
{
    MedicationNumberRange r;
    r.first = first;
    r.quantity = entries.at(first).quantity;
    r.text = first == last ? entries.at(first).printed
                           : entries.at(first).printed + QLatin1Char('-') + entries.at(last).printed;
    return r;
}

} // namespace

QList<MedicationNumberRange> CompressMedicationNumbers(const QList<MedicationNumberEntry> &entries)
{
    QList<MedicationNumberRange> ranges;
    // A lone entry is never parsed, so it cannot throw.
    if (entries.size() == 1)
        ranges << RangeOf(entries, 0, 0);
    if (entries.size() < 2)
        return ranges;
    int start = 0;
    for (int j = 1; j < entries.size(); ++j) {
        if (ContinuesRun(entries.at(j - 1), entries.at(j)))
            continue;
        // Numbers 7, 8, 9, 12, otherwise alike, break at j = 3: entries 0 to 2 become one range
        // and start moves to 3.
        ranges << RangeOf(entries, start, j - 1);
        start = j;
    }
    // No break follows the last run, so it is closed here.
    ranges << RangeOf(entries, start, int(entries.size()) - 1);
    return ranges;
}
