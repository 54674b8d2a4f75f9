#pragma once
// The one way a text typed by a person becomes a number. Only plain decimal
// numbers pass: an optional sign, digits, and an optional point with digits
// ("12", "-0.5", ".9", "3."); blanks around the number are ignored. Words the
// C library would also read as numbers ("nan", "inf", "1e5", "0x1A") and
// thousands separators or blanks inside the number do not pass, so nothing
// that is not finite ever reaches a quantity, price or amount.
#include <QString>

// True with the value when the text is a plain decimal number.
bool ParseDecimal(const QString &text, double &value);
// The same for whole numbers (no point), within the range of 64-bit integers.
bool ParseWholeNumber(const QString &text, qint64 &value);

// A number as plain decimal text, as short as reads back the same and never with an exponent,
// so that it passes ParseDecimal again (0.00001, not 1e-05).
QString DecimalText(double value);

// What the program says about a typed text that is no number of the field's kind, in the
// user's words ("24盒"不是有效数字!); a caller that knows the row and column puts them before it.
QString NotAFloatMessage(const QString &text);
QString NotAnIntegerMessage(const QString &text);
// Such a message with the row (from 1) and the column where the text stands, so that the
// user finds it: 第3行库存转剂量"24盒"不是有效数字!
QString AtRowAndColumn(int row, const QString &column, const QString &message);
