#pragma once
// How much a database column holds, so that an edit bound to it takes no more: a
// text's length in characters, a number's digits before and after the point
// (NUMERIC(14,3): eleven and three). Amounts, prices and quantities are refused by
// the database past these; the edit stops the user at the last digit that fits.
#include <QString>

enum class FieldKind;

struct ColumnLimit {
    enum Kind { None, Text, Number };
    Kind kind = None;
    int length = 0;   // characters of a text; every digit of a number
    int decimals = 0; // digits after the point of a number

    int wholeDigits() const { return length - decimals; }
    bool operator==(const ColumnLimit &o) const = default;
};

// The limit of a field of a loaded statement (its declared size and decimals, as the
// driver reports them); None for a field whose size is unknown (an expression).
ColumnLimit FieldColumnLimit(FieldKind kind, int size, int precision);
// The limit of a table's or view's column as the database declares it; None for a
// column of no limited type or one that does not exist. Read once per column.
ColumnLimit TableColumnLimit(const QString &table, const QString &column);
