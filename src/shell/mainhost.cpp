#include "shell/mainhost.h"

#include "shell/frmmain.h"

#include <QLabel>

TMainStatusBar::TMainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("SBar"));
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
    return FindOpenScreen(formName);
}
