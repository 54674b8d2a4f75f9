#pragma once
// The keys of the active screen come before the main window's: a screen's button
// mnemonic (打印(&P)) or action, and F2 in an editable grid, reach the screen even
// where the main window's menu, tool bar or actions hold the same key. The keys the
// menu shows come next, before the controls': a text box's Ctrl+Z undo does not keep
// 注销 from the user.
#include <QObject>
#include <Qt>

class QAbstractButton;
class QAction;
class QEvent;
class QKeyEvent;
class QKeySequence;
class QMdiArea;
class QWidget;

class TScreenKeysFirst : public QObject
{
public:
    // menuActions holds the main window's actions.
    TScreenKeysFirst(QMdiArea *area, const QObject *menuActions, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The screen of the active child window that holds the widget, or nullptr.
    QWidget *screenOf(QWidget *w) const;
    bool claimForScreen(QWidget *screen, QWidget *focus, const QKeyEvent *key);
    // The main window's action that answers the key, or nullptr.
    QAction *menuActionFor(const QKeySequence &seq) const;

    QMdiArea *m_area;
    const QObject *m_menuActions;
    // The override of a key left to the menu, on its way up from the focus widget.
    const QEvent *m_menuOverride = nullptr;
    int m_swallowKey = 0;
    Qt::KeyboardModifiers m_swallowModifiers;
};
