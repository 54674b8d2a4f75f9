#include "foundation/screenhost.h"

#include "foundation/basescreens.h"
#include "foundation/documententry.h"
#include "foundation/messages.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
ScreenHost *g_host = nullptr;

// Qt hands a child window's keys (its buttons' Alt+letters) only to the child window that
// holds the focus. A screen opened from the menu finds the focus nowhere, so its keys would
// reach it only after a click into it: unless the screen placed the focus itself, its first
// typing place takes it (a button only when it has nothing else).
void FocusIntoScreen(QMdiSubWindow *frame)
{
    QWidget *screen = frame->widget();
    QWidget *focus = frame->window()->focusWidget();
    if (!screen || (focus && frame->isAncestorOf(focus)))
        return;
    QWidget *first = nullptr;
    for (QWidget *w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (!screen->isAncestorOf(w) || !w->isVisibleTo(screen) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!qobject_cast<QAbstractButton *>(w)) {
            first = w;
            break;
        }
        if (!first)
            first = w;
    }
    (first ? first : static_cast<QWidget *>(frame))->setFocus(Qt::OtherFocusReason);
}
} // namespace

void InstallScreenHost(ScreenHost *host)
{
    g_host = host;
}

ScreenHost *CurrentScreenHost()
{
    return g_host;
}

QWidget *HostWindow()
{
    return g_host ? g_host->HostWindow() : nullptr;
}

QString HostStatusText(int panel)
{
    return g_host ? g_host->StatusText(panel) : QString();
}

void SetHostStatusText(int panel, const QString &text)
{
    if (g_host)
        g_host->SetStatusText(panel, text);
}

QWidget *FindOpenScreen(const QString &formName)
{
    if (!g_host)
        return nullptr;
    for (QWidget *w : g_host->Screens())
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QWidget *OpenScreenByName(const QString &formName)
{
    if (g_host)
        return g_host->OpenScreen(formName);
    ShowError(formName + NotRegisteredText);
    return nullptr;
}

bool OpenDocumentInScreen(const QString &formName, const QString &number)
{
    auto *entry = qobject_cast<TfrmDocumentEntry *>(OpenScreenByName(formName));
    if (!entry || number.trimmed().isEmpty())
        return false;
    return entry->OpenForEditing(number);
}

// ---------------------------------------------------------------------------

QString MdiScreenHost::StatusText(int panel) const
{
    return panel >= 0 && panel < 5 ? m_status[panel] : QString();
}

void MdiScreenHost::SetStatusText(int panel, const QString &text)
{
    if (panel >= 0 && panel < 5)
        m_status[panel] = text;
}

void MdiScreenHost::AddScreen(TfrmRootModel *screen)
{
    QMdiSubWindow *frame = m_area->addSubWindow(screen);
    QObject::connect(m_area, &QMdiArea::subWindowActivated, screen, [screen, frame](QMdiSubWindow *active) {
        if (active != frame)
            return;
        FocusIntoScreen(frame);
        screen->FormActivate();
    });
    if (OpensMaximized(screen)) {
        frame->showMaximized();
    } else {
        // A screen that chose its size (a wide query's columns) opens at it; the others
        // as their contents ask.
        QSize size = frame->sizeHint();
        if (screen->testAttribute(Qt::WA_Resized))
            size = size.expandedTo(screen->size() + (frame->sizeHint() - screen->sizeHint()).expandedTo({0, 0}));
        frame->resize(size);
        frame->move(qMax(0, (m_area->width() - frame->width()) / 2), qMax(0, (m_area->height() - frame->height()) / 2));
        frame->show();
    }
    m_area->setActiveSubWindow(frame);
    FocusIntoScreen(frame);
}

bool MdiScreenHost::OpensMaximized(const TfrmRootModel *screen) const
{
    return screen->ShowsMaximized();
}

QList<QWidget *> MdiScreenHost::Screens() const
{
    QList<QWidget *> screens;
    for (QMdiSubWindow *w : m_area->subWindowList())
        if (w->widget())
            screens << w->widget();
    return screens;
}

QWidget *MdiScreenHost::OpenScreen(const QString &formName)
{
    for (QMdiSubWindow *w : m_area->subWindowList()) {
        if (w->widget() && w->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0) {
            w->show();
            m_area->setActiveSubWindow(w);
            return w->widget();
        }
    }
    ShowError(formName + NotRegisteredText);
    return nullptr;
}
