#include "shell/screenkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

QKeySequence sequenceOf(const QKeyEvent *key)
{
    return QKeySequence(key->keyCombination());
}

// The one visible, enabled button of the screen whose mnemonic or short-cut is the key;
// nullptr when none or several claim it (several: Qt's own cycling of focus applies).
QAbstractButton *buttonFor(QWidget *screen, const QKeySequence &seq)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || b->window() != screen->window())
            continue;
        if (QKeySequence::mnemonic(b->text()) != seq && b->shortcut() != seq)
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

// A short-cut bound to a widget (a look-up list's own keys) holds only with the focus in it.
bool inContext(const QAction *a, const QWidget *focus)
{
    const Qt::ShortcutContext context = a->shortcutContext();
    if (context != Qt::WidgetShortcut && context != Qt::WidgetWithChildrenShortcut)
        return true;
    for (QObject *o : a->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && (w == focus || (context == Qt::WidgetWithChildrenShortcut && w->isAncestorOf(focus))))
            return true;
    }
    return false;
}

QAction *actionFor(QWidget *screen, const QWidget *focus, const QKeySequence &seq)
{
    for (QAction *a : screen->findChildren<QAction *>()) {
        if (a->isEnabled() && a->shortcuts().contains(seq) && inContext(a, focus))
            return a;
    }
    return nullptr;
}

// F2 on an editable cell of a grid that edits on that key.
bool gridEditsOn(QWidget *focus, const QKeyEvent *key)
{
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    auto *view = qobject_cast<QAbstractItemView *>(focus);
    if (!view && focus->parentWidget())
        view = qobject_cast<QAbstractItemView *>(focus->parentWidget());
    if (!view || !(view->editTriggers() & QAbstractItemView::EditKeyPressed))
        return false;
    const QModelIndex current = view->currentIndex();
    return current.isValid() && (current.flags() & Qt::ItemIsEditable);
}

} // namespace

TScreenKeysFirst::TScreenKeysFirst(QMdiArea *area, const QObject *menuActions, QObject *parent)
    : QObject(parent), m_area(area), m_menuActions(menuActions)
{}

QWidget *TScreenKeysFirst::screenOf(QWidget *w) const
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        auto *frame = qobject_cast<QMdiSubWindow *>(w);
        if (frame && frame->mdiArea() == m_area)
            return frame == m_area->activeSubWindow() || !m_area->activeSubWindow() ? frame->widget() : nullptr;
    }
    return nullptr;
}

bool TScreenKeysFirst::claimForScreen(QWidget *screen, QWidget *focus, const QKeyEvent *key)
{
    const QKeySequence seq = sequenceOf(key);
    if (QAbstractButton *button = buttonFor(screen, seq)) {
        // As a mnemonic does: the button takes the focus (an open grid editor commits), then clicks.
        if (button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
        return true;
    }
    if (QAction *action = actionFor(screen, focus, seq)) {
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        return true;
    }
    return gridEditsOn(focus, key);
}

QAction *TScreenKeysFirst::menuActionFor(const QKeySequence &seq) const
{
    // A hidden or disabled action's short-cut is off: the key stays the control's.
    for (QAction *a : m_menuActions->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (a->isVisible() && a->isEnabled() && a->shortcuts().contains(seq))
            return a;
    return nullptr;
}

bool TScreenKeysFirst::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && m_swallowKey) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool same = key->key() == m_swallowKey && key->modifiers() == m_swallowModifiers;
        m_swallowKey = 0;
        return same;
    }
    if (type != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    // The override travels up from the focus widget to its parents: look once, at the first;
    // a key left to the menu is refused by the parents too (an editable box asks its text box).
    if (QApplication::focusWidget() && watched != QApplication::focusWidget()) {
        if (event != m_menuOverride)
            return false;
        event->ignore();
        return true;
    }
    m_menuOverride = nullptr;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *focus = static_cast<QWidget *>(watched);
    if (key->key() == Qt::Key_unknown)
        return false;
    QWidget *screen = screenOf(focus);
    if (!screen || !claimForScreen(screen, focus, key)) {
        if (focus->window() != m_area->window() || !menuActionFor(sequenceOf(key)))
            return false;
        // Left unclaimed, the key goes to the main window's short-cut.
        m_menuOverride = event;
        event->ignore();
        return true;
    }
    event->accept();
    // A mnemonic the screen took is not also typed into the focused control; F2 goes on to the grid.
    if (!gridEditsOn(focus, key)) {
        m_swallowKey = key->key();
        m_swallowModifiers = key->modifiers();
    }
    return true;
}
