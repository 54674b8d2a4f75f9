#pragma once
// Date boxes in the system's one date form (yyyy.MM.dd), wide enough to show every digit.
#include <QString>

class QBoxLayout;
class QDate;
class QDateEdit;
class QRadioButton;
class QTimeEdit;
class QWidget;

// Gives an existing date box the system's date form, its calendar, the width of all its
// digits and the typing of FitTimeEdit below: a date is typed as "20260305", "2026.3.5",
// "2026/3/5" or "2026-3-5" whether the box was tabbed into, clicked or selected whole.
void FitDateEdit(QDateEdit *edit);
// The box's least width for the widest date of its own display format: called again
// after a screen gives the box a longer format than the short date.
void FitDateEditWidth(QDateEdit *edit);
// A new date box as FitDateEdit leaves it, named for tests and people.
QDateEdit *NewDateEdit(QWidget *parent, const QString &name);
QDateEdit *NewDateEdit(QWidget *parent, const QString &name, const QDate &date);

// A time box takes a time typed as "14:35": a click selects the part under the cursor, so
// the digits typed replace it, and the ":" (or Tab) typed after two digits that already
// moved the box on to the minutes is not taken as a second move (to the seconds). A digit
// the box refuses where the cursor stands replaces the part there (the first part when the
// whole text is selected); any other separator typed ends the part as the box's own does.
void FitTimeEdit(QTimeEdit *edit);

// The date bases of the document queries, added to the row in this order: 输入日期
// (checked), 确认日期 and 审核日期, named RadBSRRQ, RadBQRRQ and RadBSHRQ.
void AddDateBasisButtons(QWidget *parent, QBoxLayout *row, QRadioButton *&input, QRadioButton *&confirm,
                         QRadioButton *&audit);
