#pragma once
// Medication numbers of the research store: every numbered package of a trial drug
// has a row in KY_YYBH00 (prefix, number, suffix) under its project and disease
// kind, and the receipt and requisition lines name it by its id (BHID00). A line
// without a number carries the id 999999999. The rules here are the ones every
// research screen and print shares: how a typed range names its numbers, how a
// number text finds its id, and how a number is printed.
#include <QString>
#include <QVariant>

class SqlSession;

// The id a line without a medication number carries.
inline constexpr qint64 MedicationNumberNone = 999999999;
inline const QString MedicationNumberNoneText = QStringLiteral("999999999");

// The number text of n in a range whose first number was typed as `first`: n in
// decimal, padded on the left with "0" to the width of `first` as typed ("001" to
// "120" gives "001", "002" ... "120"). A number wider than `first` keeps all its
// digits: cutting it to the width would name another package.
QString MedicationNumberText(qint64 n, const QString &first);

// The id of the number `text` of the project and disease kind: the first row of
// KY_YYBH00 whose trimmed number equals the trimmed text (prefix and suffix play no
// part). Null when the project has no such number. Throws DbError.
QVariant FindMedicationNumberId(int project, int disease, const QString &text, SqlSession &db);
QVariant FindMedicationNumberId(int project, int disease, const QString &text);

// The id a line carries: the number's id, or MedicationNumberNone for a line
// entered without a number (empty text).
QVariant LineMedicationNumberId(int project, int disease, const QString &text, SqlSession &db);

// The printed form of a number: prefix, number and suffix, each trimmed, in this order.
QString PrintedMedicationNumber(const QString &prefix, const QString &number, const QString &suffix);
