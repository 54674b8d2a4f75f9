#pragma once
// The frame around every handler a person starts (a button, a key, a menu item):
// whatever goes wrong inside is shown in the system's words and the program goes
// on. Nothing thrown may reach the event loop, which would end the program and
// lose the work open in other screens.
#include <QToolButton>
#include <functional>

// Runs the handler; an error it throws is shown (a database error with its text,
// anything else as a system error). True when the handler ran to its end.
bool RunHandler(const std::function<void()> &handler);

// Connects the button's click to the handler, inside the frame, for as long as the
// context (the screen) lives.
void ConnectFramed(QAbstractButton *button, QObject *context, std::function<void()> handler);

// Connects the button's click to a handler of the screen, inside the frame.
template <class Screen> void ConnectHandler(QAbstractButton *button, Screen *screen, void (Screen::*handler)())
{
    ConnectFramed(button, screen, [screen, handler] { (screen->*handler)(); });
}
