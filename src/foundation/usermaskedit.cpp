/*
 * Filters what is typed into a line edit by character kind and drops a calendar under it when it
 * is a date box. Keys and input-method text both pass through FilterChar, which refuses a
 * character or changes its case, before QLineEdit sees them. The calendar works by hiding: however
 * it closes, hideEvent emits closeUp, and PickerCloseUp writes the selected date into the box.
 */
#include "foundation/usermaskedit.h"

#include "foundation/session.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

TDatePickerPopup::TDatePickerPopup(QWidget *parent) : QCalendarWidget(parent)
{
    // As a popup the calendar is a window of its own despite its parent, so the small edit does
    // not clip it, and a click elsewhere closes it.
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("DatePicker"));
    connect(this, &QCalendarWidget::clicked, this, &QWidget::hide);
    connect(this, &QCalendarWidget::activated, this, &QWidget::hide);
}

void TDatePickerPopup::hideEvent(QHideEvent *event)
{
    QCalendarWidget::hideEvent(event);
    Q_EMIT closeUp();
}

TUserMaskEdit::TUserMaskEdit(QWidget *parent) : QLineEdit(parent), m_picker(new TDatePickerPopup(this))
{
    m_picker->hide();
    connect(m_picker, &TDatePickerPopup::closeUp, this, &TUserMaskEdit::PickerCloseUp);
}

void TUserMaskEdit::SetUserMaskType(TUserMaskValues value)
{
    if (value != m_maskType) {
        // Only the kinds just added decide what must go. From uvDate, asking for uvDate and uvInt
        // adds uvInt, which removes the date; from uvInt the same request adds uvDate, which
        // leaves nothing but the date.
        const TUserMaskValues added = value & ~m_maskType;
        if (added & (uvInt | uvMinusInt | uvFloat | uvMinusFloat))
            value &= ~TUserMaskValues(uvDate);
        if (added & uvDate)
            value = uvDate;
        if (added & uvLetter)
            value &= ~(uvUperLetter | uvLowerLetter | uvDate);
        if (added & uvLowerLetter)
            value &= ~(uvUperLetter | uvLetter | uvDate);
        if (added & uvUperLetter)
            value &= ~(uvLowerLetter | uvLetter | uvDate);
        m_maskType = value;
    }
    setInputMask(IsDateBox() ? QStringLiteral("0000-00-00;_") : QString());
}

void TUserMaskEdit::SetMaxLength(int length)
{
    m_maxLength = length;
    // 32767 is QLineEdit's own default limit, so 0 restores it.
    QLineEdit::setMaxLength(length > 0 ? length : 32767);
}

bool TUserMaskEdit::FilterChar(QChar &ch) const
{
    if (!m_maskType)
        return true;
    const ushort c = ch.unicode();
    const bool backspace = c == 8;
    // A date box is exempt because its input mask fixes the length.
    if (!IsDateBox() && m_maxLength != 0 && text().size() >= m_maxLength && !backspace)
        return false;
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    bool admitted = backspace;
    if (m_maskType & (uvInt | uvMinusInt | uvFloat | uvMinusFloat | uvDate))
        admitted = admitted || digit;
    if (m_maskType & (uvMinusInt | uvMinusFloat))
        admitted = admitted || c == '-';
    if (m_maskType & (uvFloat | uvMinusFloat))
        admitted = admitted || c == '.';
    if (m_maskType & (uvLetter | uvLowerLetter | uvUperLetter))
        admitted = admitted || upper || lower;
    if (!admitted)
        return false;
    // The cases lie 32 apart in ASCII: 'Q' is 81 and goes on as 81 + 32 = 113, 'q'.
    if (m_maskType.testFlag(uvLowerLetter) && upper)
        ch = QChar(c + ('a' - 'A'));
    if (m_maskType.testFlag(uvUperLetter) && lower)
        ch = QChar(c - ('a' - 'A'));
    return true;
}

void TUserMaskEdit::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT KeyDown(event->key(), event->modifiers());
    if (!m_maskType) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Copying, cutting and pasting by keyboard come as control characters, which no kind admits.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QString text = event->text();
    if (event->key() == Qt::Key_Backspace)
        text = QString(QChar(8));
    if (text.isEmpty()) {
        // Keys without a character (arrows, Delete, Home) are no input.
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar ch = text.at(0);
    if (text.size() != 1 || !FilterChar(ch)) {
        // Enter and Esc still reach the form; the box itself does nothing with them.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
            event->ignore();
        else
            event->accept();
        return;
    }
    if (ch.unicode() == 8 || ch == text.at(0)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The text of a key event cannot be changed, so a letter whose case changed travels in a new
    // event; its accepted state is copied back, or the caller would judge the key by the old one.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(ch), event->isAutoRepeat(),
                      ushort(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TUserMaskEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_maskType || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QString kept;
    for (QChar ch : event->commitString()) {
        if (FilterChar(ch))
            kept += ch;
    }
    // The text still being composed, its attributes and the replaced range pass unchanged; only
    // the committed characters are filtered.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void TUserMaskEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // No word selection and no double-click handler: only a date box reacts.
    event->accept();
    if (event->button() == Qt::LeftButton && IsDateBox())
        DoDblClick();
}

void TUserMaskEdit::DoDblClick()
{
    if (!IsDateBox())
        return;
    // The mask shows unfilled places as underscores. Places 4 and 7, where yyyy-MM-dd has its
    // separators, are overwritten with DateSeparator so the text can match ShortDateFormat; an
    // incomplete date fails to parse and leaves the calendar's selection as it was.
    QString t = displayText();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (t.size() >= 8) {
        t[4] = DateSeparator;
        t[7] = DateSeparator;
    }
    const QDate d = QDate::fromString(t, ShortDateFormat);
    if (d.isValid())
        m_picker->setSelectedDate(d);
    setFrame(false);
    m_picker->move(mapToGlobal(QPoint(0, height())));
    m_picker->show();
}

void TUserMaskEdit::PickerCloseUp()
{
    // Runs however the calendar was closed, so leaving it without a click also writes its selected
    // date.
    setText(m_picker->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    setFrame(true);
    if (m_picker->isVisible())
        m_picker->hide();
    setFocus();
}
