#pragma once
// The common frame of every screen: the root form (font, key preview), the child
// window of document and dictionary screens, the child window of query screens,
// and the small channel through which screens tell the main window that they
// were activated or closed.
#include "foundation/firstshow.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// In place of WM_COPYDATA: a text sent synchronously to a window. The main window
// listens for the texts addressed to it.
class CopyDataChannel : public QObject
{
    Q_OBJECT
public:
    static CopyDataChannel &instance();

Q_SIGNALS:
    void copyData(QWidget *window, int wParam, const QString &text);
};

// Sends the text to the window; returns once the window has handled it.
void SendCopyData(int wParam, QWidget *window, const QString &text);

// Sets the status text (panel 2) of the host's status bar.
void ShowStatus(const QString &text);
// The number of screens open in the host.
int MdiChildCount();

// The font every form of the system uses.
void ApplyFormDefaults(QWidget *form);

// Closes a form in its two steps: FormCloseQuery(bool &) may keep it open, and only
// then FormClose() runs. Accepts or ignores the close event; true when the form closes.
template <class Form> bool CloseInTwoSteps(Form &form, QEvent *event)
{
    bool canClose = true;
    form.FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return false;
    }
    form.FormClose();
    event->accept();
    return true;
}

class TfrmRootModel : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmRootModel(QWidget *parent = nullptr);

    // Sees every key pressed in the form before the focused control does. Descendants
    // call the inherited one first; setting key to 0 keeps it from the control.
    virtual void FormKeyDown(int &key, Qt::KeyboardModifiers shift);

    // Activation as a child of the main window, and the two steps of closing.
    virtual void FormActivate() {}
    virtual void FormCloseQuery(bool &canClose) { Q_UNUSED(canClose); }
    virtual void FormClose() {}
    // Child windows of document screens fill the main window.
    virtual bool ShowsMaximized() const { return false; }

protected:
    // The screen's set-up on its first show (column switches from the parameters, the
    // first list, …). The first show event runs it once, inside the error frame.
    virtual void FirstShown() {}
    // Runs FirstShown now unless it has begun already: for a screen whose own set-up a
    // caller may run before showing it.
    void RunFirstShown();
    // Counts the first show as done without running FirstShown: the screen's set-up
    // was run directly, so the first show event leaves it alone.
    void MarkFirstShown();
    // Whether FirstShown has begun, and whether it has returned.
    bool FirstShowBegun() const { return m_firstShow.Begun(); }
    bool FirstShowDone() const { return m_firstShow.Done(); }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstShowStep m_firstShow;
    const QEvent *m_lastKeyEvent = nullptr;
    QPointer<QWidget> m_lastKeyReceiver;
};

// Shows a screen as a child window of the host (a separate window when there is
// none), and lets the screen know when it becomes the active child.
void ShowMdiChild(TfrmRootModel *screen);

// Base of document and dictionary screens.
class TfrmOperateModel : public TfrmRootModel
{
    Q_OBJECT
public:
    explicit TfrmOperateModel(QWidget *parent = nullptr);

    // 0 browsing, 1 adding, 2 editing: closing while adding or editing asks first.
    int EditMode = 0;

    void FormActivate() override;
    void FormCloseQuery(bool &canClose) override;
    void FormClose() override;
    bool ShowsMaximized() const override { return true; }
};

// Base of query and statistics screens.
class TfrmQueryModel : public TfrmRootModel
{
    Q_OBJECT
public:
    explicit TfrmQueryModel(QWidget *parent = nullptr);

    void FormActivate() override;
    void FormClose() override;
    void AclCloseExecute();
};

inline const QString CopyDataActivated = QStringLiteral("YFYKXSXTZBJXNULL");
inline const QString CopyDataClosed = QStringLiteral("YFYKXSXTZBJX");
inline const QString StatusReady = QStringLiteral("系统准备就绪");
