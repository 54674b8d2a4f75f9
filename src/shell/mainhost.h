#pragma once
// The main window as the host of every screen: its status bar with the numbered
// panels, its multi-document area, and screens opened by form name through it.
#include "foundation/screenhost.h"

#include <QStatusBar>

class QLabel;
class TfrmMain;

// The main window's status bar with its numbered panels: 0 user, 1 store, 2 status,
// 3 hint, 4 clock.
class TMainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;
    explicit TMainStatusBar(QWidget *parent = nullptr);
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QLabel *m_panels[PanelCount];
};

// Every screen fills the work area, the first one as the later ones (which the work area
// would maximise anyway while a maximised one is active): a window at its own size cuts a
// wide grid's columns or reaches past the work area. Ctrl+W is the main window's
// 关闭所有子窗口 alone, so a child window's frame does not also close itself on it.
class TMainWindowHost : public MdiScreenHost
{
public:
    TMainWindowHost(TfrmMain *main, QMdiArea *area, TMainStatusBar *bar);
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString &text) override;
    QWidget *OpenScreen(const QString &formName) override;
    void AddScreen(TfrmRootModel *screen) override;

protected:
    bool OpensMaximized(const TfrmRootModel *screen) const override;

private:
    TfrmMain *m_main;
    TMainStatusBar *m_bar;
};
