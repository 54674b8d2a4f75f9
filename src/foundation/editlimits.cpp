#include "foundation/editlimits.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Counts only digits, each side of the first point: what is not a number at all is
// left to the number parser, which names it when the value is taken.
class DigitLimitValidator : public QValidator
{
public:
    DigitLimitValidator(const ColumnLimit &limit, QObject *parent) : QValidator(parent), m_limit(limit) {}

    State validate(QString &input, int &) const override
    {
        int whole = 0, decimals = 0;
        bool afterPoint = false;
        for (const QChar c : std::as_const(input)) {
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c.isDigit())
                ++(afterPoint ? decimals : whole);
        }
        // One leading zero does not count: "0.25" fits a column of no whole digits.
        const QString trimmed = input.trimmed();
        if (whole > 0 && (trimmed.startsWith(QLatin1String("0")) || trimmed.startsWith(QLatin1String("-0"))))
            whole -= 1;
        return whole > m_limit.wholeDigits() || decimals > m_limit.decimals ? Invalid : Acceptable;
    }

private:
    ColumnLimit m_limit;
};

} // namespace

void ApplyColumnLimit(QLineEdit *edit, const ColumnLimit &limit)
{
    if (!edit || !edit->inputMask().isEmpty())
        return;
    if (limit.kind == ColumnLimit::Text)
        edit->setMaxLength(limit.length);
    else if (limit.kind == ColumnLimit::Number)
        edit->setValidator(new DigitLimitValidator(limit, edit));
}

void LimitEditToColumn(QLineEdit *edit, const QString &table, const QString &column)
{
    ApplyColumnLimit(edit, TableColumnLimit(table, column));
}
