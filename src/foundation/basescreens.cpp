#include "foundation/basescreens.h"

#include "foundation/messages.h"
#include "foundation/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

CopyDataChannel &CopyDataChannel::instance()
{
    static CopyDataChannel channel;
    return channel;
}

void SendCopyData(int wParam, QWidget *window, const QString &text)
{
    Q_EMIT CopyDataChannel::instance().copyData(window, wParam, text);
}

// ---------------------------------------------------------------------------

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

void ShowStatus(const QString &text)
{
    if (!frmMain)
        return;
    if (auto *bar = frmMain->findChild<TMainStatusBar *>(QStringLiteral("SBar")))
        bar->setPanelText(2, text);
}

QMdiArea *MainMdiArea()
{
    return frmMain ? frmMain->findChild<QMdiArea *>() : nullptr;
}

int MdiChildCount()
{
    QMdiArea *area = MainMdiArea();
    return area ? int(area->subWindowList().size()) : 0;
}

void ApplyFormDefaults(QWidget *form)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    form->setFont(f);
}

// ---------------------------------------------------------------------------

TfrmRootModel::TfrmRootModel(QWidget *parent) : QWidget(parent)
{
    ApplyFormDefaults(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Key preview: the form sees the keys of its controls before they do.
    qApp->installEventFilter(this);
}

void TfrmRootModel::FormKeyDown(int &, Qt::KeyboardModifiers) {}

bool TfrmRootModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    if (w != this && !isAncestorOf(w))
        return false;
    // A key the control leaves alone travels up to its parents: preview it once only.
    if (event == m_lastKeyEvent && m_lastKeyReceiver && w != m_lastKeyReceiver && w->isAncestorOf(m_lastKeyReceiver))
        return false;
    m_lastKeyEvent = event;
    m_lastKeyReceiver = w;
    auto *ke = static_cast<QKeyEvent *>(event);
    int key = ke->key();
    FormKeyDown(key, ke->modifiers());
    return key == 0;
}

void TfrmRootModel::closeEvent(QCloseEvent *event)
{
    if (!CloseInTwoSteps(*this, event))
        return;
    // The child window frame goes with the screen; while it closes itself this returns at once.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
}

void ShowMdiChild(TfrmRootModel *screen)
{
    QMdiArea *area = MainMdiArea();
    if (!area) {
        screen->show();
        return;
    }
    QMdiSubWindow *frame = area->addSubWindow(screen);
    QObject::connect(area, &QMdiArea::subWindowActivated, screen, [screen, frame](QMdiSubWindow *active) {
        if (active == frame)
            screen->FormActivate();
    });
    if (screen->ShowsMaximized()) {
        frame->showMaximized();
    } else {
        frame->resize(frame->sizeHint());
        frame->move(qMax(0, (area->width() - frame->width()) / 2), qMax(0, (area->height() - frame->height()) / 2));
        frame->show();
    }
    area->setActiveSubWindow(frame);
}

// ---------------------------------------------------------------------------

TfrmOperateModel::TfrmOperateModel(QWidget *parent) : TfrmRootModel(parent)
{
    setWindowTitle(QStringLiteral("子窗体模板--业务类"));
}

void TfrmOperateModel::FormActivate()
{
    SendCopyData(0, frmMain, CopyDataActivated);
}

void TfrmOperateModel::FormCloseQuery(bool &canClose)
{
    if (EditMode == 1 || EditMode == 2)
        canClose = AskYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"));
}

// Sent before the screen goes, so the main window still counts it among its children.
void TfrmOperateModel::FormClose()
{
    SendCopyData(0, frmMain, CopyDataClosed);
}

TfrmQueryModel::TfrmQueryModel(QWidget *parent) : TfrmRootModel(parent)
{
    setWindowTitle(QStringLiteral("子窗体模板--查询统计类"));
}

void TfrmQueryModel::FormActivate()
{
    ShowStatus(QString());
}

void TfrmQueryModel::FormClose()
{
    if (MdiChildCount() == 1)
        ShowStatus(StatusReady);
}

void TfrmQueryModel::AclCloseExecute()
{
    close();
}
