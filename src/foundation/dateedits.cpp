#include "foundation/dateedits.h"

#include "foundation/session.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>
#include <tuple>

namespace {

// Typing into a date or time box as a person types a date: the box alone takes a digit
// only where its part has room and a separator only when it is the box's own ("年", ":"),
// so a click into a full part, a selection of the whole text, or "2026.1.5" left the
// digits unread.
class SectionTyping : public QObject
{
public:
    explicit SectionTyping(QDateTimeEdit *edit) : QObject(edit), m_edit(edit), m_line(edit->findChild<QLineEdit *>())
    {
        m_edit->installEventFilter(this);
        if (m_line)
            m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::KeyPress && !m_delivering)
            return KeyPress(static_cast<QKeyEvent *>(event));
        if (watched == m_edit && event->type() == QEvent::FocusIn)
            m_digitSection = -1;
        // A click leaves the cursor inside a part, where a digit cannot go: select the part.
        if (watched == m_line && event->type() == QEvent::MouseButtonRelease && !m_line->hasSelectedText())
            m_edit->setSelectedSection(m_edit->currentSection());
        return false;
    }

private:
    // True to swallow the key.
    bool KeyPress(QKeyEvent *e)
    {
        const int digitSection = m_digitSection;
        m_digitSection = -1;
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // The digit before filled its part and the box moved on by itself: a separator or
        // Tab typed now only confirms that move.
        const bool moved = digitSection >= 0 && m_edit->currentSectionIndex() != digitSection;
        if (e->key() == Qt::Key_Tab)
            return moved;
        const QString text = e->text();
        if (text.size() != 1)
            return false;
        const QChar c = text.at(0);
        if (c.isDigit()) {
            TypeDigit(e);
            return true;
        }
        // Letters, and keys that type no character (Backspace, Return, Escape), are the
        // box's or its dialog's.
        if (c.isLetterOrNumber() || !c.isPrint())
            return false;
        if (moved)
            return true;
        // Any other separator ("2026.1.5", "2026/1/5", "2026-1-5") ends the part as the
        // box's own one does; the box's own is left to the box.
        const int next = m_edit->currentSectionIndex() + 1;
        if (next >= m_edit->sectionCount() || IsOwnSeparator(c))
            return false;
        m_edit->setCurrentSectionIndex(next);
        m_edit->setSelectedSection(m_edit->currentSection());
        return true;
    }

    // The digit goes where the box takes it; refused (a full part under the cursor, the
    // whole text selected), it replaces the part, the first one when more than one is selected.
    void TypeDigit(QKeyEvent *e)
    {
        m_digitSection = m_edit->currentSectionIndex();
        if (!m_line) {
            Deliver(e);
            return;
        }
        const auto state = [this] {
            return std::tuple(m_line->text(), m_line->cursorPosition(), m_line->selectionStart(),
                              m_line->selectedText(), m_edit->currentSectionIndex());
        };
        const auto before = state();
        Deliver(e);
        if (state() != before)
            return;
        if (m_line->selectedText().size() > m_edit->sectionText(m_edit->currentSection()).size())
            m_edit->setCurrentSectionIndex(0);
        m_digitSection = m_edit->currentSectionIndex();
        m_edit->setSelectedSection(m_edit->currentSection());
        Deliver(e);
    }

    void Deliver(QKeyEvent *e)
    {
        m_delivering = true;
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(m_edit, &copy);
        m_delivering = false;
    }

    bool IsOwnSeparator(QChar c) const
    {
        const QString format = m_edit->displayFormat();
        return !c.isSpace() && format.contains(c);
    }

    QDateTimeEdit *m_edit;
    QLineEdit *m_line;
    int m_digitSection = -1; // the part the last key, a digit, was typed into
    bool m_delivering = false;
};

} // namespace

void FitDateEdit(QDateEdit *edit)
{
    edit->setDisplayFormat(ShortDateFormat);
    edit->setCalendarPopup(true);
    FitDateEditWidth(edit);
    new SectionTyping(edit);
}

void FitDateEditWidth(QDateEdit *edit)
{
    // With its calendar the box is drawn as a combo box, whose arrow is wider than the spin
    // buttons its size hint counts: laid out at that hint it showed "026.12.14". Its least
    // width is the widest date of the form in the edit field of such a combo box.
    const QFontMetrics metrics(edit->font());
    const QString widest = QDate(2888, 12, 28).toString(edit->displayFormat()) + QStringLiteral("  ");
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

void FitTimeEdit(QTimeEdit *edit)
{
    new SectionTyping(edit);
}

void AddDateBasisButtons(QWidget *parent, QBoxLayout *row, QRadioButton *&input, QRadioButton *&confirm,
                         QRadioButton *&audit)
{
    auto button = [parent, row](const QString &caption, const char *name) {
        auto *b = new QRadioButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    input = button(QStringLiteral("输入日期"), "RadBSRRQ");
    input->setChecked(true);
    confirm = button(QStringLiteral("确认日期"), "RadBQRRQ");
    audit = button(QStringLiteral("审核日期"), "RadBSHRQ");
}
