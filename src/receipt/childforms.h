#pragma once
// Screens of this folder open screens of other folders by their form names through
// the main window, which lives above them and installs its own routine here.
#include <QString>
#include <functional>

// Shows the open child window of that form name or creates its registered screen;
// an unknown name is reported as not registered.
void OpenChildForm(const QString &formName);
// The main window's routine; an empty function leaves only the report.
void SetChildFormOpener(std::function<void(const QString &formName)> opener);
