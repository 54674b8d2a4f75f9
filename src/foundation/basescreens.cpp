#include "foundation/basescreens.h"

#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/screenhost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTextDocument>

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

void ShowStatus(const QString &text)
{
    SetHostStatusText(2, text);
}

int MdiChildCount()
{
    ScreenHost *host = CurrentScreenHost();
    return host ? int(host->Screens().size()) : 0;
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

// A label's "&" marks its key letter; a label without a buddy would print the "&" itself
// ("领用部门(&1)"): such labels show their caption without it ("领用部门(1)"); the screen's
// own key handler takes the key.
static void HideUnboundLabelMarks(QWidget *form)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        const QString text = label->text();
        if (label->buddy() || !text.contains(QLatin1Char('&')) || Qt::mightBeRichText(text))
            continue;
        QString shown;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                shown += text.at(i);
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                shown += text.at(++i);
        }
        label->setText(shown);
    }
}

bool TfrmRootModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == this && !property("yk_labelsShown").toBool()) {
        setProperty("yk_labelsShown", true);
        HideUnboundLabelMarks(this);
    }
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

void TfrmRootModel::RunFirstShown()
{
    m_firstShow.Run([this] { FirstShown(); });
}

void TfrmRootModel::MarkFirstShown()
{
    m_firstShow.Mark();
}

void TfrmRootModel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow.Begun())
        RunHandler([this] { RunFirstShown(); });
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
    HideUnboundLabelMarks(screen);
    if (ScreenHost *host = CurrentScreenHost())
        host->AddScreen(screen);
    else
        screen->show();
}

// ---------------------------------------------------------------------------

TfrmOperateModel::TfrmOperateModel(QWidget *parent) : TfrmRootModel(parent)
{
    setWindowTitle(QStringLiteral("子窗体模板--业务类"));
}

void TfrmOperateModel::FormActivate()
{
    SendCopyData(0, HostWindow(), CopyDataActivated);
}

void TfrmOperateModel::FormCloseQuery(bool &canClose)
{
    if (EditMode == 1 || EditMode == 2)
        canClose = AskYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"));
}

// Sent before the screen goes, so the main window still counts it among its children.
void TfrmOperateModel::FormClose()
{
    SendCopyData(0, HostWindow(), CopyDataClosed);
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
