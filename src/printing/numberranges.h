#pragma once
// The medication numbers of a research document printed as ranges: consecutive
// numbers of the same drug and batch with the same quantity become one row
// "first-last" carrying that quantity, so that a receipt of two hundred packages
// prints as a few rows.
#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>

// One line of the document, in the order the rows print (by printed number).
struct MedicationNumberEntry {
    QString printed; // prefix, number and suffix as printed
    QString number;  // the number itself, compared as a whole number
    QString prefix;  // two numbers continue a run only under the same prefix and suffix
    QString suffix;
    QVariant quantity; // the line's quantity; a run keeps one quantity
    QString group;     // drug and batch of the line: a run never spans two
};

struct MedicationNumberRange {
    QString text;      // the number alone, or the first and the last number joined by "-"
    QVariant quantity; // the quantity of each number of the run
    int first = 0;     // the entry the run starts with
};

// A number text or a quantity that cannot be compared.
class NumberRangeError : public std::runtime_error
{
public:
    explicit NumberRangeError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One range per maximal run, in the entries' order. A single entry is its own range
// whatever its text; with two or more, a number that is no whole number (an empty one
// too) or a missing quantity throws NumberRangeError.
QList<MedicationNumberRange> CompressMedicationNumbers(const QList<MedicationNumberEntry> &entries);
