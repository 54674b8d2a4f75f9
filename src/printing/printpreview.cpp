#include "printing/printpreview.h"

#include "foundation/screenhost.h"
#include "foundation/session.h"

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
    (g_preview ? *g_preview : static_cast<IPrintPreview &>(window)).Preview(title, render);
}

void SetPrintPreview(IPrintPreview *preview)
{
    g_preview = preview;
}
