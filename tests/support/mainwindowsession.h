#pragma once
// The main window of the demo hospital's central store, for the tests that reach screens
// as a user does: the session's globals as a login leaves them, the session hooks that
// would release the workstation or ask for a logout turned off, and every dialog refused,
// so that nothing waits for a person. A test class derives from it beside QObject, calls
// startSession() in init() and endSession() in cleanup(), and makes the window itself
// (`main = new TfrmMain`) once its own rows are written.
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "testdb.h"

#include <QDialog>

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
