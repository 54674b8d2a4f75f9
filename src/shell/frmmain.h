#pragma once
// The main window: the multi-document frame of every screen, its menu and tool bar
// built from the user's rights, the session start, and the way out.
#include "foundation/firstshow.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class TMainStatusBar;
class TMainWindowHost;

// Routines of the login side that the main window calls: bound to the program's own
// routines; tests replace them.
struct TMainSessionHooks {
    std::function<int(int mode)> ShowLogoutDialog; // 1 switch user, 0 lock after idling
    std::function<void()> ShowLockScreen;
    std::function<void()> ShowChangePassword;
    std::function<void()> ReleaseWorkstation;
    // Asks a person for login name and password; true with the employee number.
    std::function<bool(const QString &caption, const QString &label, const QString &dept, int &employeeNo)>
        CheckUserIdentity;
};
TMainSessionHooks &MainSessionHooks();

// The N-th field (from 1) of a separated list, or the last field when there are fewer.
QString GetDelimitedField(const QString &text, const QString &separator, int n);

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QMenuBar *MMenu;
    QObject *ActLst;
    QToolBar *ToolBar1;
    QToolBar *ClBar; // the bar that holds the tool buttons (the tool bar itself here)
    TMainStatusBar *SBar;
    QMdiArea *MdiArea;
    QTimer *tmrZDZX;
    QAction *mnuLockSystem;

    QPixmap BackgroundBitmap;
    int IdleSeconds = 0;
    QString IdleLogoutMinutes = QStringLiteral("-1");

    QAction *Action(const QString &name) const;
    QList<QAction *> Actions() const;

    // Opens a screen by its form name, or brings the open one to the front.
    void ShowChildForm(const QString &formName);
    bool IsChildFormOpen(const QString &formName) const;
    // Creates a new screen of the class each time (the statistics that may be open twice).
    void ShowNewScreen(const QString &className);

    // The session start: false when a check failed and the program ends.
    bool InitSession();
    // The first show: session start, screen classes, prompts, idle logout.
    void FormShow();
    void FormActivate();
    void FormCloseQuery(bool &canClose);
    void FormClose();
    // The texts screens send when they are activated and when they close.
    void WMCopyData(int wParam, const QString &text);

    // The module menu: enables the granted actions and hides what is disabled.
    void BuildModuleMenu(const QList<QAction *> &actions);
    // The internal names of the modules this system grants the session's employee.
    QStringList GrantedModuleNames() const;
    QStringList GrantedReportCaptions() const;
    bool IsModuleGranted(const QString &actionName) const;

    // Runs an action's handler after checking the right again.
    void ExecuteAction(const QString &name);

    void tmrZDZXTimer();
    // The date and time in the last panel of the status bar.
    void ShowClock();
    void W_CloseAllWins();
    void S_ZXExecute();
    void S_ExitExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void runHandler(const QString &name);
    bool runPendingCheck(const QString &name);
    void runIdentityChecks();
    void applyBackground();
    void rollUpMenus();
    void addIntegratedReports();
    void addHelpItems();
    void addPublicModules();
    QMenu *topMenuInsertedBeforeLastTwo(const QString &caption);
    void applyMenuVisibility();
    bool checkTriggers();
    bool refuseSession(const QString &detail);
    void fillWindowMenu();
    void clearWindowList();
    // Removes what the last session added to the menus after its user's rights.
    void dropSessionItems();
    QString researchVariant(const QString &formName) const;
    bool idleLogoutOn() const;
    int idleLogoutMinutesValue() const;

    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    // The report and public-module items, separators and menus this session added.
    QList<QPointer<QAction>> m_sessionItems;
    FirstShowStep m_firstShow;
    bool m_idleObserver = false;
    bool m_logoutDialogOpen = false;
    QTimer *m_clock = nullptr;
    std::unique_ptr<TMainWindowHost> m_host;
};

// The one main window while it exists.
inline QWidget *frmMain = nullptr;
