/*
 * Lets a running print job be cancelled from a small non-modal window. The job registers its
 * device, shows the dialog through AbortDialog and keeps calling ProcessMessages, since without
 * that a click on the button is not handled while the job draws. The click sets the global
 * PrintAborted, which the job has to test itself, and aborts the device when it is a printer.
 */
#include "printing/abortform.h"

#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <memory>

namespace {

QPagedPaintDevice *g_device = nullptr;
IAbortDialog *g_dialog = nullptr;

class TAbortFormDialog : public IAbortDialog
{
public:
    void Show() override
    {
        // A host window that owns the form may delete it; the QPointer then turns null and the
        // next Show builds a new one.
        if (!m_form)
            m_form = new TAbortForm(HostWindow());
        m_form->show();
        m_form->raise();
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void Progress(int done, int total) override
    {
        if (m_form)
            m_form->lblProgress->setText(total > 0 ? QStringLiteral("%1 / %2").arg(done).arg(total)
                                                   : QString::number(done));
    }
    void Hide() override
    {
        if (m_form)
            m_form->hide();
    }

private:
    QPointer<TAbortForm> m_form;
};

} // namespace

void SetAbortableDevice(QPagedPaintDevice *device)
{
    g_device = device;
}

void AbortPrintJob()
{
    PrintAborted = true;
    // The cast also gives null for no device or one that is not a printer, and then the flag alone
    // stops the job.
    if (auto *printer = dynamic_cast<QPrinter *>(g_device))
        printer->abort();
}

TAbortForm::TAbortForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AbortForm"));
    setWindowTitle(QStringLiteral("取消打印"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    bbtnAbort = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消打印"), this);
    bbtnAbort->setObjectName(QStringLiteral("bbtnAbort"));
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(lblProgress);
    lay->addWidget(bbtnAbort);
    connect(bbtnAbort, &QPushButton::clicked, this, &TAbortForm::bbtnAbortClick);
}

void TAbortForm::bbtnAbortClick()
{
    AbortPrintJob();
    close();
}

IAbortDialog &AbortDialog()
{
    static TAbortFormDialog widgetDialog;
    return g_dialog ? *g_dialog : widgetDialog;
}

void SetAbortDialog(IAbortDialog *dialog)
{
    g_dialog = dialog;
}
