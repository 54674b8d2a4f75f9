#pragma once
// Finds a screen's controls by their object names, the way a person finds them by
// their captions: tests drive screens through these instead of reaching into the
// screens' members. A missing control ends the test binary with its name.
#include "foundation/ykgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QtGlobal>
#include <memory>

template <class Control = QWidget> Control *FindControl(const QObject *screen, const QString &name)
{
    Control *c = screen ? screen->findChild<Control *>(name) : nullptr;
    if (!c)
        qFatal("no control %s of type %s", qPrintable(name), Control::staticMetaObject.className());
    return c;
}

// Clicks the button as the mouse would: through its signal, so the screen's handler
// runs inside the same frame as for a person.
inline void ClickControl(const QObject *screen, const QString &name)
{
    FindControl<QAbstractButton>(screen, name)->click();
}

inline void TypeInto(const QObject *screen, const QString &name, const QString &text)
{
    QLineEdit *edit = FindControl<QLineEdit>(screen, name);
    edit->setFocus();
    edit->setText(text);
}

// Types the initials into a look-up edit key by key, as a person does (the look-up's
// list takes the keys after the first), and takes the first row the list offers.
inline void ChooseInLookup(QLineEdit *edit, const QString &initials)
{
    edit->setFocus();
    for (QChar c : initials) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCoreApplication::processEvents();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A key pressed in a grid, as the screen's key handler sees it before the grid's own
// keys: true when the screen took it.
inline bool GridKeyDown(YkGrid *grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, modifiers);
    return grid->OnKeyDown && grid->OnKeyDown(&e);
}

// The columns a person sees, left to right: each shown column's title and width on the
// screen (hidden columns left out).
inline QStringList ShownColumns(const YkGrid *grid)
{
    QStringList shown;
    const QHeaderView *header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            shown << grid->column(c).Title + QLatin1Char(' ') + QString::number(grid->columnWidth(c));
    }
    return shown;
}

// A new screen of the class, shown as the active window and given its first showing.
template <class Screen> void ShowActiveScreen(std::unique_ptr<Screen> &screen)
{
    screen = std::make_unique<Screen>();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    QTest::qWait(0);
}
