#include "foundation/dateedits.h"

#include "foundation/session.h"

#include <QBoxLayout>
#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimeEdit>

namespace {

class TimeTyping : public QObject
{
public:
    explicit TimeTyping(QTimeEdit *edit) : QObject(edit), m_edit(edit), m_line(edit->findChild<QLineEdit *>())
    {
        m_edit->installEventFilter(this);
        if (m_line)
            m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::KeyPress)
            return KeyPress(static_cast<QKeyEvent *>(event)->text());
        // A click leaves the cursor inside a part, where a digit cannot go: select the part.
        if (watched == m_line && event->type() == QEvent::MouseButtonRelease && !m_line->hasSelectedText())
            m_edit->setSelectedSection(m_edit->currentSection());
        return false;
    }

private:
    // True to swallow the key.
    bool KeyPress(const QString &text)
    {
        const int digitSection = m_digitSection;
        m_digitSection = -1;
        if (text.size() != 1)
            return false;
        const QChar c = text.at(0);
        if (c.isDigit()) {
            m_digitSection = m_edit->currentSectionIndex();
            return false;
        }
        // The digit before filled its part and the box moved on by itself: this separator
        // only confirms that move.
        return !c.isLetterOrNumber() && !c.isSpace() && digitSection >= 0 &&
               m_edit->currentSectionIndex() != digitSection;
    }

    QTimeEdit *m_edit;
    QLineEdit *m_line;
    int m_digitSection = -1; // the part the last key, a digit, was typed into
};

} // namespace

void FitDateEdit(QDateEdit *edit)
{
    edit->setDisplayFormat(ShortDateFormat);
    edit->setCalendarPopup(true);
    FitDateEditWidth(edit);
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
    new TimeTyping(edit);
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
