#pragma once
// The bar of open windows along the bottom of the main window: one tab per child
// window and per plug-in form, kept in step by polling every 200 ms; a click brings
// the window to the front, "关闭" on a tab's menu closes it.
#include <QObject>
#include <QString>

class QMainWindow;
class QMdiArea;
class QMenu;
class QTabBar;
class QTimer;
class QToolBar;

class TWindowTabBar : public QObject
{
    Q_OBJECT
public:
    TWindowTabBar(QMainWindow *main, QMdiArea *area);

    QToolBar *WindowTabPanel = nullptr;
    QTabBar *WindowTabs = nullptr;
    QTimer *WindowTabTimer = nullptr;
    QMenu *TabMenu = nullptr;
    QString PressedTabName;

    // Selects the tab of that window (Select true) or adds one for it and selects it.
    void SelectOrAddWindowTab(const QString &windowName, const QString &caption, bool select);
    // The window names of the tabs, in tab order.
    QStringList TabWindowNames() const;

    void SyncWindowTabs();
    void ActivateTabWindow(int index);
    void WindowTabMouseDown(const QPoint &pos);
    void CloseTabWindow();
    void SelectActiveWindowTab();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int tabOf(const QString &windowName) const;
    QMainWindow *m_main;
    QMdiArea *m_area;
    bool m_hasImage = false;
};

// The tab's name for a window, and the window's name from a tab's name.
QString WindowTabName(const QString &windowName);
QString WindowOfTabName(const QString &tabName);

// Builds the bar unless Login.INI [other] SFXSGJL is "N"; nullptr then.
TWindowTabBar *BuildWindowTabBar(QMainWindow *main, QMdiArea *area);
