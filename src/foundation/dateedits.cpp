#include "foundation/dateedits.h"

#include "foundation/session.h"

#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

void FitDateEdit(QDateEdit *edit)
{
    edit->setDisplayFormat(ShortDateFormat);
    edit->setCalendarPopup(true);
    // With its calendar the box is drawn as a combo box, whose arrow is wider than the spin
    // buttons its size hint counts: laid out at that hint it showed "026.12.14". Its least
    // width is the widest date of the form in the edit field of such a combo box.
    const QFontMetrics metrics(edit->font());
    const QString widest = QDate(2888, 12, 28).toString(ShortDateFormat) + QStringLiteral("  ");
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.frame = true;
    const QSize text(metrics.horizontalAdvance(widest), metrics.height());
    const int width = edit->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, edit).width();
    edit->setMinimumWidth(qMax(edit->minimumWidth(), width));
}

QDateEdit *NewDateEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    FitDateEdit(edit);
    return edit;
}

QDateEdit *NewDateEdit(QWidget *parent, const QString &name, const QDate &date)
{
    QDateEdit *edit = NewDateEdit(parent, name);
    edit->setDate(date);
    return edit;
}
