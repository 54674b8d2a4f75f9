#include "printing/printpreview.h"

#include "foundation/screenhost.h"
#include "foundation/session.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

class TPreviewWindow : public IPrintPreview
{
public:
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        QPrintPreviewDialog dlg(&printer, HostWindow());
        dlg.setObjectName(QStringLiteral("PrintPreview"));
        dlg.setWindowTitle(title);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&render](QPrinter *p) { render(*p); });
        dlg.exec();
    }
};

IPrintPreview *g_preview = nullptr;

} // namespace

void ShowPrintPreview(const QString &title, const DocumentRenderer &render)
{
    static TPreviewWindow window;
    // Drawing many pages takes a while, for the preview and again for the printer: the
    // cursor says so. The windows are not repainted meanwhile, because the preview's own
    // pages are being replaced while they are drawn.
    const DocumentRenderer busy = [&render](QPagedPaintDevice &device) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        render(device);
    };
    (g_preview ? *g_preview : static_cast<IPrintPreview &>(window)).Preview(title, busy);
}

void SetPrintPreview(IPrintPreview *preview)
{
    g_preview = preview;
}
