/*
 * Keeps a row of tabs at the bottom of the main window in step with the open MDI windows and
 * plugin forms. A timer runs SyncWindowTabs, which drops tabs whose window is gone and adds
 * missing ones. Activating an MDI window selects its tab, and a change of tab by the user brings
 * the window forward through ActivateTabWindow. The object name, compared without regard to case,
 * links tab and window. The bar's own changes block the tab signals, so selection and activation
 * do not trigger each other.
 */
#include "shell/windowtabs.h"

#include "foundation/logini.h"
#include "foundation/session.h"
#include "platform/inifile.h"
#include "shell/plugins.h"

#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {
const QString TabSuffix = QStringLiteral("_XTBST");
const QString TabPicture = QStringLiteral("任务栏图标.bmp");

// The name of the content widget counts; the frame's own name is used only when the frame is
// empty.
QString windowNameOf(const QMdiSubWindow *w)
{
    return w->widget() ? w->widget()->objectName() : w->objectName();
}
} // namespace

QString WindowTabName(const QString &windowName)
{
    return windowName + TabSuffix;
}

// Removes every occurrence of the suffix, so a window name must not contain it itself.
QString WindowOfTabName(const QString &tabName)
{
    QString name = tabName;
    return name.remove(TabSuffix);
}

// Only "N" or "n" turns the bar off and gives nullptr, which callers must expect. A missing
// setting or an unreadable file leaves it on. The main window owns the bar.
TWindowTabBar *BuildWindowTabBar(QMainWindow *main, QMdiArea *area)
{
    QString show;
    try {
        show = TIniFile(LoginIniPath()).ReadString(QStringLiteral("other"), QStringLiteral("SFXSGJL"), QString());
    } catch (const IniFileError &) {
        // An unusable Login.INI has been reported by the start-up already.
    }
    if (show.toUpper() == QLatin1String("N"))
        return nullptr;
    return new TWindowTabBar(main, area);
}

TWindowTabBar::TWindowTabBar(QMainWindow *main, QMdiArea *area) : QObject(main), m_main(main), m_area(area)
{
    setObjectName(QStringLiteral("WindowTabBar"));
    WindowTabPanel = new QToolBar(main);
    WindowTabPanel->setObjectName(QStringLiteral("WindowTabPanel"));
    WindowTabPanel->setMovable(false);
    WindowTabPanel->setFloatable(false);
    WindowTabPanel->setFixedHeight(23 + 4);
    // Takes the toolbar's entry out of the main window's context menu, where the user could
    // otherwise hide the bar.
    WindowTabPanel->toggleViewAction()->setVisible(false);
    main->addToolBar(Qt::BottomToolBarArea, WindowTabPanel);

    WindowTabs = new QTabBar(WindowTabPanel);
    WindowTabs->setObjectName(QStringLiteral("WindowTabs"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    WindowTabs->setFont(font);
    WindowTabs->setDrawBase(false);
    WindowTabs->setExpanding(false);
    WindowTabs->setDocumentMode(true);
    WindowTabs->setShape(QTabBar::RoundedSouth);
    WindowTabPanel->addWidget(WindowTabs);
    WindowTabs->installEventFilter(this);
    connect(WindowTabs, &QTabBar::currentChanged, this, &TWindowTabBar::ActivateTabWindow);

    const QString picture = ProgramFolder() + TabPicture;
    m_hasImage = QFileInfo::exists(picture);
    // The icon is built once and kept as a property, from which SelectOrAddWindowTab takes it for
    // each new tab.
    if (m_hasImage)
        WindowTabs->setProperty("tabImage", QIcon(picture));

    TabMenu = new QMenu(WindowTabs);
    TabMenu->setObjectName(QStringLiteral("WindowTabMenu"));
    QAction *close = TabMenu->addAction(QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, &TWindowTabBar::CloseTabWindow);

    // The signal's window is ignored, as it may be null; SelectActiveWindowTab asks the area
    // itself.
    connect(area, &QMdiArea::subWindowActivated, this, [this] { SelectActiveWindowTab(); });

    WindowTabTimer = new QTimer(this);
    WindowTabTimer->setObjectName(QStringLiteral("WindowTabTimer"));
    WindowTabTimer->setInterval(200);
    connect(WindowTabTimer, &QTimer::timeout, this, &TWindowTabBar::SyncWindowTabs);
    WindowTabTimer->start();
}

// Searched afresh on each call, since tab indexes shift whenever a tab is removed. Gives -1 when
// no tab has the name.
int TWindowTabBar::tabOf(const QString &windowName) const
{
    for (int i = 0; i < WindowTabs->count(); ++i)
        if (WindowOfTabName(WindowTabs->tabData(i).toString()).compare(windowName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TWindowTabBar::TabWindowNames() const
{
    QStringList names;
    for (int i = 0; i < WindowTabs->count(); ++i)
        names << WindowOfTabName(WindowTabs->tabData(i).toString());
    return names;
}

// With select set it only moves the selection, ignores the caption and does nothing for an unknown
// name. Otherwise it appends a tab and makes it current without looking for a duplicate, so the
// caller must have checked with tabOf.
void TWindowTabBar::SelectOrAddWindowTab(const QString &windowName, const QString &caption, bool select)
{
    // Only a click on a tab brings its window forward; the bar's own changes do not.
    const QSignalBlocker quiet(WindowTabs);
    if (select) {
        const int i = tabOf(windowName);
        if (i >= 0)
            WindowTabs->setCurrentIndex(i);
        return;
    }
    const int i = m_hasImage ? WindowTabs->addTab(WindowTabs->property("tabImage").value<QIcon>(), caption)
                             : WindowTabs->addTab(caption);
    WindowTabs->setTabData(i, WindowTabName(windowName));
    WindowTabs->setCurrentIndex(i);
}

void TWindowTabBar::SyncWindowTabs()
{
    const TListDataArray plugins = PluginManager().ListPluginForms();
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    auto isWindow = [&windows](const QString &name) {
        for (const QMdiSubWindow *w : windows)
            if (windowNameOf(w).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto isPlugin = [&plugins](const QString &name) {
        for (const Tlistdata &f : plugins)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    {
        // Removing the current tab makes Qt select a neighbour; unblocked, that would bring
        // another window forward through ActivateTabWindow.
        const QSignalBlocker quiet(WindowTabs);
        // Runs backwards because removeTab shifts the later tabs down, and a forward loop would
        // skip the one that moves up.
        for (int i = WindowTabs->count() - 1; i >= 0; --i) {
            const QString name = WindowOfTabName(WindowTabs->tabData(i).toString());
            if (!isWindow(name) && !isPlugin(name))
                WindowTabs->removeTab(i);
        }
    }
    for (const QMdiSubWindow *w : windows)
        if (tabOf(windowNameOf(w)) < 0)
            SelectOrAddWindowTab(windowNameOf(w), w->windowTitle(), false);
    // tabOf is asked again after the windows were added, so a name found in both lists gets one
    // tab.
    for (const Tlistdata &f : plugins)
        if (tabOf(f.name) < 0)
            SelectOrAddWindowTab(f.name, f.caption, false);
}

void TWindowTabBar::SelectActiveWindowTab()
{
    if (QMdiSubWindow *active = m_area->activeSubWindow())
        SelectOrAddWindowTab(windowNameOf(active), QString(), true);
}

void TWindowTabBar::ActivateTabWindow(int index)
{
    // Qt reports -1 when no tab is current.
    if (index < 0)
        return;
    const QString name = WindowOfTabName(WindowTabs->tabData(index).toString());
    for (QMdiSubWindow *w : m_area->subWindowList()) {
        if (windowNameOf(w).compare(name, Qt::CaseInsensitive) == 0) {
            // Activating alone would leave a minimized window minimized.
            if (w->isMinimized())
                w->showNormal();
            w->show();
            m_area->setActiveSubWindow(w);
            return;
        }
    }
    // Reached only when no MDI window has the name, so the tab is taken to be a plugin form's.
    PluginManager().OperatePluginForm(name, TpxDllUtilityManager::Show);
}

// Runs on a press of any button and remembers the tab for CloseTabWindow, which is called later
// from the menu. The context menu policy serves as a flag that eventFilter reads.
void TWindowTabBar::WindowTabMouseDown(const QPoint &pos)
{
    PressedTabName.clear();
    const int i = WindowTabs->tabAt(pos);
    if (i >= 0) {
        PressedTabName = WindowOfTabName(WindowTabs->tabData(i).toString());
        WindowTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    } else {
        // Pressing beside the tabs offers no menu.
        WindowTabs->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

// Leaves the tab alone: the next SyncWindowTabs removes it once the window is gone, so a window
// that refuses to close keeps its tab. Both loops run, so a window and a plugin form of the same
// name are both asked to close.
void TWindowTabBar::CloseTabWindow()
{
    const QList<QMdiSubWindow *> windows = m_area->subWindowList();
    // The list is in creation order, so of several windows with the same name the newest is
    // closed.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (windowNameOf(*it).compare(PressedTabName, Qt::CaseInsensitive) == 0) {
            // The window's own close checks apply (unsaved work may keep it open).
            (*it)->close();
            break;
        }
    }
    for (const Tlistdata &f : PluginManager().ListPluginForms()) {
        if (f.name.compare(PressedTabName, Qt::CaseInsensitive) == 0) {
            PluginManager().OperatePluginForm(f.name, TpxDllUtilityManager::Close);
            break;
        }
    }
}

bool TWindowTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == WindowTabs) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The press is only noted, not consumed, so the tab bar still switches tabs on it.
            WindowTabMouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::ContextMenu) {
            if (WindowTabs->contextMenuPolicy() == Qt::CustomContextMenu && !PressedTabName.isEmpty())
                TabMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            // Consumed even when no menu opens, so the event does not travel on to the toolbar and
            // main window.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
