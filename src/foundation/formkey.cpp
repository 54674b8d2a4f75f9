#include "foundation/formkey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <stdexcept>

namespace {

bool takesTabFocus(QWidget *form, QWidget *w)
{
    return w && form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

void moveFocus(QWidget *form, QWidget *from, bool forward)
{
    QWidget *w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w && w != from && !takesTabFocus(form, w));
    if (w && w != from)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace

TFormKey::TFormKey(QWidget *form) : QObject(form), m_form(form)
{
    if (!form)
        throw std::invalid_argument("TFormKey needs a form");
    for (TFormKey *other : form->findChildren<TFormKey *>(Qt::FindDirectChildrenOnly))
        if (other != this)
            throw std::logic_error("TFormKey can have only one instance per form");
    setObjectName(QStringLiteral("FormKey"));
    // The form sees every key of its controls first, as a form with key preview does.
    qApp->installEventFilter(this);
}

TFormKey::~TFormKey()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TFormKey::eventFilter(QObject *watched, QEvent *event)
{
    if (!Active || event->type() != QEvent::KeyPress)
        return false;
    QWidget *focus = m_form->focusWidget();
    if (!focus || watched != focus || !m_form->isAncestorOf(focus))
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (((Options & moUpDn) && ke->key() == Qt::Key_Down) || ((Options & moEnter) && enter))
        moveFocus(m_form, focus, true);
    else if ((Options & moUpDn) && ke->key() == Qt::Key_Up)
        moveFocus(m_form, focus, false);
    // The key itself still reaches the control that had the focus.
    return false;
}
