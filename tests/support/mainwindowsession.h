#pragma once
// The main window of the demo hospital's central store, for the tests that reach screens
// as a user does: the session's globals as a login leaves them, the session hooks that
// would release the workstation or ask for a logout turned off, and every dialog refused,
// so that nothing waits for a person. A test class derives from it beside QObject, calls
// startSession() in init() and endSession() in cleanup(), and makes the window itself
// (`main = new TfrmMain`) once its own rows are written. openFromMenu() then opens a screen
// as a user does, through the menu bar, and leaves the focus where that leaves it.
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/ykquery.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>

struct MainWindowSession {
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    TfrmMain *main = nullptr;
    TMainSessionHooks savedHooks;

    // employee 0 holds every module
    void startSession(int employee, const QString &employeeName)
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = employee;
        SessionEmployeeName = employeeName;
        SessionDeptId = 24;
        SessionDeptName = QStringLiteral("中心药库");
        DeptHospitalId = QStringLiteral("770001");
        ParamCache = new Tparameter(SystemCode);
        savedHooks = MainSessionHooks();
        MainSessionHooks().ReleaseWorkstation = [] {};
        MainSessionHooks().ShowLogoutDialog = nullptr;
        SetModalRunner([](QDialog *) { return int(QDialog::Rejected); });
    }

    // The menu path of the main window's action, from the menu bar down.
    QList<QMenu *> menusOf(QAction *action) const
    {
        for (QAction *top : main->MMenu->actions()) {
            QMenu *menu = top->menu();
            if (!menu)
                continue;
            if (menu->actions().contains(action))
                return {menu};
            for (QAction *entry : menu->actions())
                if (entry->menu() && entry->menu()->actions().contains(action))
                    return {menu, entry->menu()};
        }
        return {};
    }

    // Opens the screen of the action as a user does: a click on its menu in the menu bar,
    // the entry (and its sub-menu) chosen with the keyboard, Enter. Returns the screen
    // the main window then shows, or nullptr.
    QWidget *openFromMenu(const QString &name)
    {
        auto *action = main->findChild<QAction *>(name);
        if (!action)
            return nullptr;
        const QList<QMenu *> path = menusOf(action);
        const int before = int(main->MdiArea->subWindowList().size());
        if (path.isEmpty()) {
            // An action on no menu is started as another screen or its short-cut would.
            action->trigger();
            return screenAfterOpening(before);
        }
        QMenu *top = path.first();
        QTest::mouseClick(main->MMenu, Qt::LeftButton, {}, main->MMenu->actionGeometry(top->menuAction()).center());
        if (!QTest::qWaitFor([top] { return top->isVisible(); }))
            return nullptr;
        QMenu *current = top;
        for (qsizetype i = 1; i < path.size(); ++i) {
            current->setActiveAction(path.at(i)->menuAction());
            QTest::keyClick(current, Qt::Key_Right);
            current = path.at(i);
            if (!QTest::qWaitFor([current] { return current->isVisible(); }))
                return nullptr;
        }
        current->setActiveAction(action);
        QTest::keyClick(current, Qt::Key_Return);
        return screenAfterOpening(before);
    }

    // The screen the main window shows once the opening is over, or nullptr. Over is what the
    // user then sees, however busy the machine: what the opening left to the event loop has
    // run (a box shown once the screen stands), the menu has given the window back to the main
    // window, the new child window is the active one with the focus inside it where opening
    // put it, and its rows are read.
    QWidget *screenAfterOpening(int before)
    {
        (void)QTest::qWaitFor([this, before] { return main->MdiArea->subWindowList().size() > before; }, 2000);
        QCoreApplication::processEvents();
        (void)QTest::qWaitFor([this] { return openingOver(); });
        QMdiSubWindow *frame = main->MdiArea->activeSubWindow();
        return frame ? frame->widget() : nullptr;
    }

    bool openingOver() const
    {
        QMdiSubWindow *frame = main->MdiArea->activeSubWindow();
        QWidget *focus = QApplication::focusWidget();
        if (QApplication::activeWindow() != main || QApplication::activePopupWidget() || !frame || !focus ||
            (focus != frame && !frame->isAncestorOf(focus)))
            return false;
        const QList<YkQuery *> queries = frame->findChildren<YkQuery *>();
        return std::none_of(queries.begin(), queries.end(), [](const YkQuery *q) { return q->FetchPending(); });
    }

    void endSession()
    {
        delete main;
        main = nullptr;
        SetModalRunner({});
        MainSessionHooks() = savedHooks;
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete prompter;
        prompter = nullptr;
        delete db;
        db = nullptr;
        TerminateRequested = false;
    }
};
