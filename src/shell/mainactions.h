#pragma once
// The main window's actions: their names (the module names of the rights), captions,
// short-cuts, menus and what each opens.
#include <QList>
#include <QString>
#include <functional>

enum class ActionKind {
    Plain,    // opens its form
    Research, // opens its form, or the form + "_KY" in a research store
    NewEach,  // creates a new screen of its class each time
    Custom,   // a check or a switch before the screen, or a window command
    External, // a handler bound by another part of the program
    None,     // no handler: nothing happens
};

struct MainActionDef {
    const char *name;
    const char *caption;
    const char *shortcut;
    char menu;           // the letter of its menu; 0 for an action on no menu
    const char *submenu; // caption of the submenu that holds it, or nullptr
    const char *target;  // form name, or class name for NewEach
    ActionKind kind;
};

struct MainMenuDef {
    char letter;
    const char *caption;
    const char *objectName;
};

const QList<MainActionDef> &MainActionDefs();
const MainActionDef *FindMainActionDef(const QString &name);
const QList<MainMenuDef> &MainMenuDefs();
// The tool bar: action names in order, an empty name for a separator.
const QStringList &MainToolBarActions();

// Handlers bound by the parts of the program that own them (stock-take, price
// change, carry-forward). An action without one does nothing.
void SetMainActionHandler(const QString &name, std::function<void()> handler);
std::function<void()> MainActionHandler(const QString &name);

inline const QString NoMenuRightText = QStringLiteral("对不起，您没有该菜单的使用权限！");
