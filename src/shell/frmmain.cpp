/*
 * Builds the program's main window and runs the session in it. Tables of definitions become
 * actions, then menus and a tool bar, and an action's name leads through ExecuteAction to its
 * command, while screens open as MDI children found by class name. On showing, FormShow calls
 * InitSession, which checks the department and database triggers, loads parameters and shows the
 * permitted actions; S_ZXExecute calls it again after a new login. An application-wide event
 * filter and a one-second timer share IdleSeconds to open the logout dialog after a quiet time.
 * Closing asks first, then needs every screen to have closed.
 */
#include "shell/frmmain.h"

#include "foundation/basescreens.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/identitycheck.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/sqlroutines.h"
#include "foundation/syslogin.h"
#include "foundation/transaction.h"
#include "foundation/usersettings.h"
#include "printing/frmtpl_preview.h"
#include "printing/templateroute.h"
#include "shell/changepasswd.h"
#include "shell/lock.h"
#include "shell/logout.h"
#include "shell/mainactions.h"
#include "shell/mainhost.h"
#include "shell/screenkeys.h"
#include "shell/screenregistry.h"
#include "shell/sessionlog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFont>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>

// One table for the whole program, filled with the real dialogs on first use. It is returned by
// reference, so an entry can be replaced or emptied, and callers test an entry before calling it.
TMainSessionHooks &MainSessionHooks()
{
    static TMainSessionHooks hooks = [] {
        TMainSessionHooks h;
        h.ShowLogoutDialog = [](int mode) { return ShowLogoutDialog(mode); };
        h.ShowLockScreen = [] { ShowLockScreen(); };
        h.ShowChangePassword = [] { ShowChangePassword(); };
        h.ReleaseWorkstation = [] { ReleaseWorkstation(); };
        h.CheckUserIdentity = [](const QString &caption, const QString &label, const QString &dept, int &no) {
            // The hook has no place for the name that CheckUserIdentity gives back, so it is
            // dropped here.
            QString name;
            return CheckUserIdentity(caption, label, dept, no, name);
        };
        return h;
    }();
    return hooks;
}

// Returns field n, counted from 1; a number out of range gives the last field. With "a,b,c" and a
// comma, 2 gives "b" while 0 and 9 give "c". A closing separator adds no field, so "a,b," has two,
// and an empty text gives an empty string.
QString GetDelimitedField(const QString &text, const QString &separator, int n)
{
    QString t = text.trimmed();
    if (!t.endsWith(separator))
        t += separator;
    QStringList fields = t.split(separator);
    fields.removeLast(); // the empty rest after the closing separator
    if (fields.isEmpty())
        return QString();
    return n >= 1 && n <= fields.size() ? fields.at(n - 1) : fields.last();
}

namespace {

const QString NotRegistered = QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! ");

// The default also stands in while there is no parameter cache.
QString cs(const QString &name, const QString &def)
{
    return ParamCache ? ParamCache->GetCS(name, def) : def;
}

// The menu caption without its access key: "入库管理(&I)" gives "入库管理".
QString categoryOf(const QString &menuCaption)
{
    const qsizetype paren = menuCaption.indexOf(QLatin1Char('('));
    return paren < 0 ? menuCaption : menuCaption.left(paren);
}

// The bracketed key goes first: "退出(&X)" becomes "退出". Removing every "&" first would leave "(X)"
// behind, which the pattern no longer matches.
QString plainCaption(const QString &caption)
{
    QString c = caption;
    c.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    c.remove(QLatin1Char('&'));
    return c;
}

// Each name gets two leading blanks. No rows give an empty string, which checkTriggers takes to
// mean that nothing is switched off.
QString triggerNames(QSqlQuery &q)
{
    QString names;
    while (q.next())
        names += QStringLiteral("  ") + q.value(0).toString().trimmed();
    return names;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("药库管理系统"));
    // Where no window manager maximises it, the window takes the screen's room itself.
    if (const QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // Set early, so that code called by the rest of the constructor can already reach the window.
    frmMain = this;

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    SBar = new TMainStatusBar(this);
    setStatusBar(SBar);
    // The window owns the host and the global registration only borrows it, which is why the
    // destructor has to withdraw it.
    m_host = std::make_unique<TMainWindowHost>(this, MdiArea, SBar);
    InstallScreenHost(m_host.get());
    // Documents whose print slot names a template print through the template engine.
    InstallTemplateEngine();

    ActLst = new QObject(this);
    ActLst->setObjectName(QStringLiteral("ActLst"));
    // Actions come first, since menus and tool bar look them up by name.
    createActions();
    createMenus();
    createToolBar();

    tmrZDZX = new QTimer(this);
    tmrZDZX->setObjectName(QStringLiteral("tmrZDZX"));
    tmrZDZX->setInterval(1000);
    connect(tmrZDZX, &QTimer::timeout, this, &TfrmMain::tmrZDZXTimer);
    tmrZDZX->start();

    m_clock = new QTimer(this);
    m_clock->setInterval(500);
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::ShowClock);
    m_clock->start();

    // The window a message is meant for comes as an argument, so those for other windows are
    // passed over.
    connect(&CopyDataChannel::instance(), &CopyDataChannel::copyData, this,
            [this](QWidget *window, int wParam, const QString &text) {
                if (window == this)
                    WMCopyData(wParam, text);
            });
    // The mouse wheel over grids and the idle observer see every event of the program.
    qApp->installEventFilter(this);
    // Qt asks the filter installed last first, so TScreenKeysFirst sees an event before this
    // window's own filter does.
    qApp->installEventFilter(new TScreenKeysFirst(MdiArea, ActLst, this));
}

// The globals must not outlive what they point to: m_host dies with this object. Host and frmMain
// are cleared only if they are still this window's, so a successor's entries stay.
TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    if (CurrentScreenHost() == m_host.get())
        InstallScreenHost(nullptr);
    SetTemplateEngine(nullptr);
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::ShowClock()
{
    SBar->setPanelText(4, WorkstationNow().toString(ShortDateFormat + QLatin1Char(' ') + ShortTimeFormat));
}

// Makes one action per table row, owned by ActLst. The handler captures the action's name and
// passes it to ExecuteAction, so a new command needs a row and a branch there, not a new
// connection.
void TfrmMain::createActions()
{
    for (const MainActionDef &def : MainActionDefs()) {
        auto *action = new QAction(QString::fromUtf8(def.caption), ActLst);
        const QString name = QString::fromLatin1(def.name);
        action->setObjectName(name);
        if (*def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        // The menu with the same letter gives the action its category, the caption without the
        // key. An action on no menu gets none.
        for (const MainMenuDef &menu : MainMenuDefs())
            if (menu.letter == def.menu)
                action->setProperty("category", categoryOf(QString::fromUtf8(menu.caption)));
        action->setToolTip(plainCaption(action->text()));
        action->setStatusTip(plainCaption(action->text()));
        connect(action, &QAction::triggered, this, [this, name] { ExecuteAction(name); });
    }
    // Action returns null for an unknown name, so the names used directly here must be in the
    // table.
    QAction *toolbar = Action(QStringLiteral("S_XSGJL"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    // Tool buttons show the icon text and menus the normal text, so the short caption changes the
    // button alone.
    Action(QStringLiteral("S_XGKL"))->setIconText(QStringLiteral("改密(&P)"));
    // Alt+H is the 帮助 menu's: the button beside it names the key without taking it,
    // else neither would open.
    Action(QStringLiteral("H_XTBZ"))->setIconText(QStringLiteral("帮助(H)"));
}

// Walks the action table once for each menu, so the order of the rows is the order of the entries.
void TfrmMain::createMenus()
{
    MMenu = menuBar();
    MMenu->setObjectName(QStringLiteral("MMenu"));
    for (const MainMenuDef &menuDef : MainMenuDefs()) {
        QMenu *menu = MMenu->addMenu(QString::fromUtf8(menuDef.caption));
        menu->setObjectName(QString::fromLatin1(menuDef.objectName));
        for (const MainActionDef &def : MainActionDefs()) {
            if (def.menu != menuDef.letter)
                continue;
            QAction *action = Action(QString::fromLatin1(def.name));
            if (action->objectName() == QLatin1String("S_ZX")) {
                // This entry is put just before S_ZX. It belongs to the menu and not to ActLst, so
                // Actions() does not return it.
                mnuLockSystem = menu->addAction(QStringLiteral("锁定系统"));
                mnuLockSystem->setObjectName(QStringLiteral("mnuLockSystem"));
                connect(mnuLockSystem, &QAction::triggered, this, [] {
                    if (MainSessionHooks().ShowLockScreen)
                        MainSessionHooks().ShowLockScreen();
                });
            }
            if (!def.submenu) {
                menu->addAction(action);
                continue;
            }
            const QString title = QString::fromUtf8(def.submenu);
            // The first action naming a submenu creates it, and later ones find it again by its
            // object name, which is the title. Only direct children are searched, so an equal
            // title deeper down is not picked up.
            QMenu *sub = menu->findChild<QMenu *>(title, Qt::FindDirectChildrenOnly);
            if (!sub) {
                sub = menu->addMenu(title);
                sub->setObjectName(title);
            }
            sub->addAction(action);
        }
        if (menuDef.letter == 'W') {
            m_windowMenu = menu;
            // The list of open windows changes all the time, so it is rebuilt whenever the menu is
            // about to open.
            connect(menu, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);
        }
    }
    // Actions on no menu still answer their short-cuts.
    for (const MainActionDef &def : MainActionDefs())
        if (!def.menu)
            addAction(Action(QString::fromLatin1(def.name)));
}

void TfrmMain::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->setFloatable(false);
    // Seventeen captions side by side: in the usual 12-pixel font the last ones (帮助, 退出) would
    // fall off a 1366-pixel screen into the overflow menu, where nobody looks for them.
    QFont captions = ToolBar1->font();
    captions.setPixelSize(11);
    ToolBar1->setFont(captions);
    // A second name for the same tool bar, used by W_CloseAllWins.
    ClBar = ToolBar1;
    // An empty name in the list stands for a separator.
    for (const QString &name : MainToolBarActions()) {
        if (name.isEmpty())
            ToolBar1->addSeparator();
        else
            ToolBar1->addAction(Action(name));
    }
}

void TfrmMain::clearWindowList()
{
    for (QAction *a : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(a);
        // Taken off the menu at once but deleted later, since an action may still be in the middle
        // of its own signal.
        a->deleteLater();
    }
    m_windowListActions.clear();
}

// The window menu lists the open child windows after its own command.
void TfrmMain::fillWindowMenu()
{
    // Without this, each opening of the menu would add the same windows again.
    clearWindowList();
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListActions << m_windowMenu->addSeparator();
    for (QMdiSubWindow *w : windows) {
        QAction *a = m_windowMenu->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == MdiArea->activeSubWindow());
        // The window can close while its entry still exists; the guarded pointer then turns null
        // and the entry does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                MdiArea->setActiveSubWindow(target);
        });
        m_windowListActions << a;
    }
}

// Looks the action up by object name, ignoring case, and returns null when there is none.
QAction *TfrmMain::Action(const QString &name) const
{
    for (QAction *a : ActLst->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

QList<QAction *> TfrmMain::Actions() const
{
    return ActLst->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------------------
// Screens

bool TfrmMain::IsChildFormOpen(const QString &formName) const
{
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (w->widget() && w->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keeps one instance per form: an open one is brought to the front, otherwise the class named by
// "T" plus the form name is built. "frmYK_YPKQYJ" thus needs a registered "TfrmYK_YPKQYJ".
void TfrmMain::ShowChildForm(const QString &formName)
{
    for (QMdiSubWindow *w : MdiArea->subWindowList()) {
        if (w->widget() && w->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0) {
            w->show();
            MdiArea->setActiveSubWindow(w);
            return;
        }
    }
    ScreenFactory create = FindScreenClass(QLatin1Char('T') + formName);
    if (!create) {
        ShowError(formName + NotRegistered);
        return;
    }
    try {
        TfrmRootModel *screen = create();
        // The search above compares object names, so a screen left without one would not be found
        // and a second copy would open.
        if (screen->objectName().isEmpty())
            screen->setObjectName(formName);
        ShowMdiChild(screen);
    } catch (const std::exception &e) {
        // A registered screen that fails while it is built says why, not that it is missing.
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

// Unlike ShowChildForm, this builds another instance on each call. It takes the class name, and
// the message drops the leading letter to show the form name.
void TfrmMain::ShowNewScreen(const QString &className)
{
    ScreenFactory create = FindScreenFactory(className);
    if (!create) {
        ShowError(className.mid(1) + NotRegistered);
        return;
    }
    try {
        ShowMdiChild(create());
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

void TfrmMain::WMCopyData(int, const QString &text)
{
    if (text.compare(CopyDataClosed, Qt::CaseInsensitive) == 0) {
        // A count of one is taken to be the closing window itself, still in the list, so the ready
        // text returns with the last screen.
        if (MdiArea->subWindowList().size() == 1)
            ShowStatus(StatusReady);
    } else if (text.compare(CopyDataActivated, Qt::CaseInsensitive) == 0) {
        ShowStatus(QString());
    }
}

// ---------------------------------------------------------------------------
// Session start

bool TfrmMain::refuseSession(const QString &detail)
{
    // The result is always false, so a failing check can end with a return of this call and
    // InitSession stops too.
    ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("系统错误,请与系统管理员联系."), detail, false);
    RequestTerminate();
    return false;
}

// The posting triggers must all be there and switched on. PostgreSQL keeps no invalid
// trigger (dropping its function drops it or is refused), so a present trigger is a valid one.
bool TfrmMain::checkTriggers()
{
    // Lists the user-made triggers of the current schema. Each query below appends further
    // conditions, so the text must end inside the where clause. Names are compared in upper case
    // because PostgreSQL folds unquoted names to lower case.
    const QString base = QStringLiteral(
        "select upper(t.tgname) from pg_trigger t join pg_class c on c.oid = t.tgrelid"
        " join pg_namespace n on n.oid = c.relnamespace where not t.tgisinternal and n.nspname = current_schema()");
    QSqlQuery yk = His().exec(QStringLiteral("select count(*) from (") + base +
                              QStringLiteral(" and upper(t.tgname) like 'TR_YK_%') x"));
    // Exactly nine are required, so one too many is refused like one missing.
    if (!yk.next() || yk.value(0).toInt() != 9)
        return refuseSession(QStringLiteral("系统缺少必要的触发器"));
    QSqlQuery bm = His().exec(QStringLiteral("select count(*) from (") + base +
                              QStringLiteral(" and upper(t.tgname) = 'TR_BM_YD0000_BFUPDDET') x"));
    if (!bm.next() || bm.value(0).toInt() == 0)
        return refuseSession(QStringLiteral("触发器TR_BM_YD0000_BFUPDDET缺少或已经失效"));
    // A "D" in tgenabled marks a disabled trigger. The names are fetched, not just counted, so
    // that the message can list them.
    QSqlQuery off = His().exec(base + QStringLiteral(" and upper(t.tgname) like 'TR_YK_%' and t.tgenabled = 'D'"
                                                     " order by 1"));
    const QString names = triggerNames(off);
    if (!names.isEmpty())
        return refuseSession(QStringLiteral("系统如下触发器不可用:") + names + QLatin1Char('.'));
    QSqlQuery bmOn = His().exec(QStringLiteral("select count(*) from (") + base +
                                QStringLiteral(" and upper(t.tgname) = 'TR_BM_YD0000_BFUPDDET'"
                                               " and t.tgenabled <> 'D') x"));
    if (!bmOn.next() || bmOn.value(0).toInt() == 0)
        return refuseSession(QStringLiteral("触发器TR_BM_YD0000_BFUPDDET不可用"));
    return true;
}

// Runs after each login, not only at the start, so every step must bear repeating and replace what
// the user before left. Where it returns false, the end of the program has already been requested.
bool TfrmMain::InitSession()
{
    SessionLogSerialCopy = SessionLogSerial;
    StoreDeptId = SessionDeptId;

    QSqlQuery kind = His().exec(QStringLiteral("SELECT BMXZ00 FROM BM_BMBM00 WHERE BMBH00=?"), {StoreDeptId});
    // A department without a row is refused in the same way as one of another kind.
    if (!kind.next() || kind.value(0).toString().trimmed() != QLatin1String("6")) {
        ShowWarning(QStringLiteral("您选择的部门无登录该系统的权限!"));
        RequestTerminate();
        return false;
    }
    if (!checkTriggers())
        return false;

    // The parameters have to be loaded before the Param values below are cut into flags.
    LoadSystemParams();
    CustomPrintFlags = FlagSlots(ParamYK_DJSFSYZDYGS, 26);
    SupplierDisplayFlags = FlagSlots(ParamYK_GHDWSFXSCXLK, 3);

    SBar->setPanelText(0, SessionEmployeeName);
    SBar->setPanelText(1, SessionDeptName);

    // BuildModuleMenu works on the enabled state of the actions, and the two loops after it hide
    // what is disabled. They go one level deep, so a submenu counts as a single item.
    BuildModuleMenu(Actions());
    for (QAction *top : MMenu->actions())
        if (QMenu *menu = top->menu())
            for (QAction *item : menu->actions())
                item->setVisible(item->isEnabled());
    for (QAction *button : ToolBar1->actions())
        button->setVisible(button->isEnabled());

    // Must follow the loops above, which would make an enabled action visible again.
    if (ParamYK_SFQYHHCGGN == QLatin1String("N"))
        for (const char *name : {"K_CGZRKCL", "K_CGDDHQR", "T_DHBHGQKCX"})
            Action(QString::fromLatin1(name))->setVisible(false);
    // Set after BuildModuleMenu, so these two end up enabled whatever it decided.
    Action(QStringLiteral("S_XSGJL"))->setEnabled(true);
    Action(QStringLiteral("S_ZX"))->setEnabled(true);

    QSqlQuery herb = His().exec(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 where LBBH00='3'"));
    // Without such a category the name is empty, which also clears one left from an earlier login.
    HerbCategoryName = herb.next() ? herb.value(0).toString().trimmed() : QString();
    return true;
}

void TfrmMain::FormShow()
{
    m_firstShow.Mark();
    try {
        if (!InitSession())
            return;
        // The reminders below may open screens by name, and ShowChildForm needs the classes
        // registered by then.
        RegisterMainScreenClasses();

        // Only users who may open the matching action are warned. The query stops at the first
        // row, since it matters just whether one exists.
        if (Action(QStringLiteral("K_YPKCYJ"))->isEnabled()) {
            QSqlQuery low = His().exec(
                QStringLiteral("SELECT 'X' FROM VW_YK_YPKCXX WHERE YKBMBH=? AND KCSL00<KCXX00 LIMIT 1"), {StoreDeptId});
            if (low.next()) {
                ShowWarning(QStringLiteral("有些药品库存不足!"));
                if (AskYesNo(QStringLiteral("是否显示库存不足药品信息?"), QStringLiteral("询问")))
                    ShowChildForm(QStringLiteral("frmYK_YPKQYJ"));
            }
        }
        if (cs(QStringLiteral("YK_SFTSXQGLXX"), QStringLiteral("N")) == QLatin1String("Y") &&
            AskYesNo(QStringLiteral("是否打开有效期管理?"), QStringLiteral("询问")))
            ShowChildForm(QStringLiteral("frmYK_YPYXQGL"));

        IdleLogoutMinutes = QueryValue(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'SF_XTZDZXSJJG'"));
        if (IdleLogoutMinutes.trimmed().isEmpty())
            IdleLogoutMinutes = QStringLiteral(",,,,,,,,,,,");
        // The seventh field holds the minutes: "0,0,0,0,0,0,30" gives "30". A shorter list such as
        // "10,20" gives its last field, "20", and an empty field becomes "-1", which leaves the
        // idle logout off.
        IdleLogoutMinutes = GetDelimitedField(IdleLogoutMinutes, QStringLiteral(","), 7);
        if (IdleLogoutMinutes.trimmed().isEmpty())
            IdleLogoutMinutes = QStringLiteral("-1");
        if (idleLogoutOn())
            m_idleObserver = true;

        applyBackground();

        if (cs(QStringLiteral("YK_JZJSGXYDDWCJ"), QStringLiteral("N")) == QLatin1String("Y")) {
            DbTransaction t;
            ChangeUserSetting(SessionEmployeeId, QStringLiteral("YK_GXGHDW"), QStringLiteral("N"));
            t.commit();
            // The copy in memory follows the commit, so it does not run ahead of the database if
            // the write fails.
            UserYK_GXGHDW = QStringLiteral("N");
        }
    } catch (const std::exception &e) {
        // A failure in these start-up steps is shown and the window stays open; the steps after it
        // are skipped.
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::FormActivate()
{
    applyBackground();
    // Coming back from a message box or a dialog over a screen leaves that screen's text standing.
    if (MdiArea->subWindowList().isEmpty())
        ShowStatus(StatusReady);
}

// ---------------------------------------------------------------------------
// Idle logout

int TfrmMain::idleLogoutMinutesValue() const
{
    // "30" gives 30, while "7.5", text that is no number and values over 100000 give 0. The
    // ceiling also keeps the seconds worked out in tmrZDZXTimer at 6,000,000 or less, well inside
    // an int.
    double v = 0;
    const bool ok = ParseDecimal(IdleLogoutMinutes, v);
    // A fractional interval names no whole number of minutes: the logout stays off.
    if (!ok || v != std::floor(v) || v > 100000)
        return 0;
    return int(v);
}

bool TfrmMain::idleLogoutOn() const
{
    return idleLogoutMinutesValue() > 0;
}

// One tick is one second. With one minute the limit is 60: ticks count IdleSeconds from 0 up to
// 61, and the next one opens the logout dialog.
void TfrmMain::tmrZDZXTimer()
{
    if (!idleLogoutOn())
        return;
    const int limit = idleLogoutMinutesValue() * 60;
    if (limit >= IdleSeconds) {
        ++IdleSeconds;
        return;
    }
    if (m_logoutDialogOpen || !MainSessionHooks().ShowLogoutDialog)
        return;
    // The timer rests while the dialog is open, and the next key or mouse movement seen by
    // eventFilter starts it again. The flag keeps such a restart from opening a second dialog.
    tmrZDZX->stop();
    m_logoutDialogOpen = true;
    MainSessionHooks().ShowLogoutDialog(0);
    m_logoutDialogOpen = false;
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // This filter sits on the application, so input in any window of the program, dialogs
    // included, sets the idle count back.
    if (m_idleObserver && (type == QEvent::KeyPress || type == QEvent::MouseMove)) {
        IdleSeconds = 0;
        tmrZDZX->start();
    }
    if (type == QEvent::Wheel && watched->isWidgetType()) {
        // The wheel over a grid moves its current row, one row a notch.
        auto *w = static_cast<QWidget *>(watched);
        // Wheel events usually arrive at the grid's viewport, so the parent is tried too. The test
        // further down lets only the grid or its viewport through and leaves other children, such
        // as headers, alone.
        auto *grid = qobject_cast<QTableView *>(w);
        if (!grid)
            grid = qobject_cast<QTableView *>(w->parentWidget());
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (grid && (w == grid || w == grid->viewport()) && dy != 0) {
            // A positive value, as from a wheel turned away from the user, moves up. A purely
            // sideways movement has dy 0 and takes the normal path.
            const int key = dy < 0 ? Qt::Key_Down : Qt::Key_Up;
            // The event queue takes ownership of posted events. Returning true swallows the wheel,
            // otherwise the grid would scroll as well.
            QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Window events and closing

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_firstShow.Run([this] { FormShow(); });
}

bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // QMainWindow would show the tip as a temporary message across the status bar; here it
        // goes into panel 3 and the event ends.
        SBar->setPanelText(3, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

// Asks each screen to close, from the end of the list, and a screen may refuse. Callers therefore
// look at the window list afterwards, as S_ZXExecute and FormCloseQuery do.
void TfrmMain::W_CloseAllWins()
{
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QPointer<QMdiSubWindow> w(windows.at(i));
        if (w)
            w->close();
    }
    ClBar->setVisible(true);
}

void TfrmMain::S_ZXExecute()
{
    if (!MainSessionHooks().ShowLogoutDialog)
        return;
    // A screen works for the user and store it was opened for: the screens settle and close
    // before anyone logs in, and one that stays (its user chose to, or it shows a save found
    // kept) keeps its user logged in.
    W_CloseAllWins();
    if (!MdiArea->subWindowList().isEmpty())
        return;
    // Keeps the idle timer from opening a second logout dialog over this one.
    m_logoutDialogOpen = true;
    MainSessionHooks().ShowLogoutDialog(1);
    m_logoutDialogOpen = false;
    // Department, parameters and permitted actions are loaded again, since another user may have
    // logged in. The result is not needed, because a refusal has already requested the end of the
    // program.
    InitSession();
}

void TfrmMain::S_ExitExecute()
{
    try {
        close();
    } catch (...) {
        RequestTerminate();
    }
}

// The question comes before any screen is closed, so a no leaves everything as it was. After a
// yes, screens that did close stay closed even if another one keeps the program open.
void TfrmMain::FormCloseQuery(bool &canClose)
{
    canClose = AskYesNo(QStringLiteral("您真的要退出本系统吗？"), QStringLiteral("询问"));
    if (!canClose)
        return;
    W_CloseAllWins();
    // A screen that kept its unsaved edits keeps the program open with it.
    canClose = MdiArea->subWindowList().isEmpty();
}

// Releasing the workstation is attempted first, but an error there must not stop the program from
// ending, so it is swallowed.
void TfrmMain::FormClose()
{
    try {
        if (MainSessionHooks().ReleaseWorkstation)
            MainSessionHooks().ReleaseWorkstation();
    } catch (...) {
    }
    RequestTerminate();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    CloseInTwoSteps(*this, event);
}
