#pragma once
// The keys of the active screen come before the main window's: a screen's button
// mnemonic (打印(&P)) or action, and F2 in an editable grid, reach the screen even
// where the main window's menu, tool bar or actions hold the same key.
#include <QObject>
#include <Qt>

class QAbstractButton;
class QKeyEvent;
class QMdiArea;
class QWidget;

class TScreenKeysFirst : public QObject
{
public:
    TScreenKeysFirst(QMdiArea *area, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The screen of the active child window that holds the widget, or nullptr.
    QWidget *screenOf(QWidget *w) const;
    bool claimForScreen(QWidget *screen, QWidget *focus, const QKeyEvent *key);

    QMdiArea *m_area;
    int m_swallowKey = 0;
    Qt::KeyboardModifiers m_swallowModifiers;
};
