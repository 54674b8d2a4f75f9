#pragma once
// Every message box, question and error dialog of the program goes through the
// prompter, so that tests can answer in order and record what was shown.
#include <QString>

#include <functional>

class IPrompter
{
public:
    virtual ~IPrompter() = default;
    // kind: 0 warning, 1 error, 2 information, anything else no icon. One OK button.
    virtual void message(const QString &caption, const QString &text, int kind) = 0;
    // Yes/No question; true only for Yes. Enter takes Yes when defaultYes is set, else No.
    virtual bool askYesNo(const QString &caption, const QString &text, bool defaultYes) = 0;
    // The detailed error dialog.
    virtual void errorDetail(const QString &caption, const QString &summary, const QString &details,
                             bool showDetails) = 0;
    // The self-closing box; returns at once.
    virtual void timedMessage(const QString &text, const QString &position, int seconds) = 0;
    // A notice with one button that stays while stillWaiting() holds (an upgrade of the
    // database), asking it again every second; true once it no longer holds, false when the
    // user pressed the button (or closed the notice) first.
    virtual bool waitWhile(const QString &caption, const QString &text, const QString &button,
                           const std::function<bool()> &stillWaiting) = 0;
};

IPrompter &Prompter();
// Installs a prompter (not owned); nullptr restores the widget prompter.
void SetPrompter(IPrompter *p);
