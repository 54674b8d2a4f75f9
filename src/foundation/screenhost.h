#pragma once
// What the screens need of the window that hosts them, without knowing that window:
// the status bar's texts, a place to show a new screen, and screens and documents
// opened by their form names. The shell installs its main window here; without one
// (tools, tests of single screens) screens show as separate windows and status
// texts go nowhere.
#include <QList>
#include <QString>

class QWidget;
class TfrmRootModel;

class ScreenHost
{
public:
    virtual ~ScreenHost() = default;

    // The window dialogs are centred on and owned by; nullptr when there is none.
    virtual QWidget *HostWindow() const = 0;
    // The status bar's numbered panels (0 user, 1 store, 2 status, 3 hint, 4 clock).
    virtual QString StatusText(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString &text) = 0;
    // Shows a new screen as a child window.
    virtual void AddScreen(TfrmRootModel *screen) = 0;
    // The open screens, in the order they were opened.
    virtual QList<QWidget *> Screens() const = 0;
    // Brings the open screen of that form name to the front or creates its registered
    // class; a name that cannot be opened is reported to the user and gives nullptr.
    virtual QWidget *OpenScreen(const QString &formName) = 0;
};

// The installed host (not owned); nullptr restores the stand-alone behaviour.
void InstallScreenHost(ScreenHost *host);
ScreenHost *CurrentScreenHost();

// Shorthands that work with or without a host.
QWidget *HostWindow();
QString HostStatusText(int panel);
void SetHostStatusText(int panel, const QString &text);
// The open screen of that form name, nullptr when none is open.
QWidget *FindOpenScreen(const QString &formName);
// Opens the screen of that form name (see ScreenHost::OpenScreen); without a host the
// name is reported as not registered.
QWidget *OpenScreenByName(const QString &formName);
// Opens a stored document in the entry screen of that form name: the screen loads the
// number and, while the document may still be changed, switches to editing. False when
// the screen could not be opened or the document was not found.
bool OpenDocumentInScreen(const QString &formName, const QString &number);

inline const QString NotRegisteredText = QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! ");

class QMdiArea;

// A host over a window with a multi-document area: new screens become child windows
// (document screens maximised, the others centred). Status texts are kept here; a
// window with a status bar overrides the two status routines.
class MdiScreenHost : public ScreenHost
{
public:
    MdiScreenHost(QWidget *window, QMdiArea *area) : m_window(window), m_area(area) {}

    QWidget *HostWindow() const override { return m_window; }
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString &text) override;
    void AddScreen(TfrmRootModel *screen) override;
    QList<QWidget *> Screens() const override;
    QWidget *OpenScreen(const QString &formName) override;

protected:
    QMdiArea *area() const { return m_area; }
    // Whether the screen's child window opens maximised: as the screen asks, here.
    virtual bool OpensMaximized(const TfrmRootModel *screen) const;

private:
    QWidget *m_window;
    QMdiArea *m_area;
    QString m_status[5];
};
