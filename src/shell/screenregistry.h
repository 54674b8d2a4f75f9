#pragma once
// The screen classes the main window creates by their class names.
#include <QString>

class TfrmRootModel;

using ScreenFactory = TfrmRootModel *(*)();
template <class T> TfrmRootModel *CreateScreen()
{
    return new T;
}

// byName: ShowChildForm finds the class by "T" + form name; classes that an action
// creates anew each time need not be found that way.
void RegisterScreenClass(const QString &className, ScreenFactory factory, bool byName = true);
void UnregisterScreenClass(const QString &className);
// A class registered by name (case ignored); nullptr when there is none.
ScreenFactory FindScreenClass(const QString &className);
// Any class the program can create (case ignored); nullptr when there is none.
ScreenFactory FindScreenFactory(const QString &className);

// Registers every screen class of the program that exists (the main window's first show).
void RegisterMainScreenClasses();
// The class names the main window opens by name, whether their screens exist yet or not.
const QStringList &MainScreenClassNames();
