/*
 * Carries the screen host's calls over to the main window. Status text is read from and written to
 * a row of labels in the status bar, and a form is opened by the main window and then looked up by
 * name. A screen being added goes through the base class first, and then its frame's system menu
 * loses the one key that the main window needs.
 */
#include "shell/mainhost.h"
#include "foundation/basescreens.h"
#include "shell/frmmain.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>

TMainStatusBar::TMainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("SBar"));
    // Minimum widths only: the third panel alone has a stretch factor, so it takes the spare width
    // when the window grows.
    static const int widths[PanelCount] = {60, 100, 380, 150, 50};
    static const char *texts[PanelCount] = {"用户名", "部门", "", "", ""};
    for (int i = 0; i < PanelCount; ++i) {
        m_panels[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        m_panels[i]->setObjectName(QStringLiteral("SBarPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // Permanent widgets stay in place when a temporary message is shown.
        addPermanentWidget(m_panels[i], i == 2 ? 1 : 0);
    }
}

QString TMainStatusBar::panelText(int index) const
{
    // An index outside 0 to 4 reads as an empty string, which a caller cannot tell from an empty
    // panel.
    return index >= 0 && index < PanelCount ? m_panels[index]->text() : QString();
}

void TMainStatusBar::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < PanelCount)
        m_panels[index]->setText(text);
}

TMainWindowHost::TMainWindowHost(TfrmMain *main, QMdiArea *area, TMainStatusBar *bar)
    : MdiScreenHost(main, area), m_main(main), m_bar(bar)
{}

QString TMainWindowHost::StatusText(int panel) const
{
    return m_bar->panelText(panel);
}

void TMainWindowHost::SetStatusText(int panel, const QString &text)
{
    m_bar->setPanelText(panel, text);
}

QWidget *TMainWindowHost::OpenScreen(const QString &formName)
{
    m_main->ShowChildForm(formName);
    // The result comes from a lookup made after the form is shown, so the order of these two calls
    // matters.
    return FindOpenScreen(formName);
}

bool TMainWindowHost::OpensMaximized(const TfrmRootModel *) const
{
    return true;
}

void TMainWindowHost::AddScreen(TfrmRootModel *screen)
{
    MdiScreenHost::AddScreen(screen);
    // A screen whose parent is not a QMdiSubWindow has no frame menu, and its keys are left alone.
    auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    QMenu *menu = frame ? frame->systemMenu() : nullptr;
    if (!menu)
        return;
    // The frame's own close (Qt's standard Close keys) would make Ctrl+W ambiguous, and
    // an ambiguous key runs neither; its other keys stay.
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    for (QAction *a : menu->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeAll(ctrlW) > 0)
            a->setShortcuts(keys);
    }
}
