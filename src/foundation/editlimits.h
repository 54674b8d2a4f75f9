#pragma once
// One-line edits that take no more than the database column they are bound to holds:
// a text edit no more characters, a number edit no more digits before or after the
// point. The grid gives its cell editors the limits of their fields; a screen binds
// a plain edit by naming the column it is saved to.
#include "foundation/columnlimits.h"

class QLineEdit;

// A text limit becomes the edit's maximum length (unless an input mask sets its
// own). A number limit becomes its validator, in place of any it had: a digit past
// the limit is refused as it is typed; any other character is left to the number
// parser, which names the text when the value is taken.
void ApplyColumnLimit(QLineEdit *edit, const ColumnLimit &limit);
// ApplyColumnLimit with the limit of a table's or view's column.
void LimitEditToColumn(QLineEdit *edit, const QString &table, const QString &column);
