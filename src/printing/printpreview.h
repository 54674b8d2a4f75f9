#pragma once
// The on-screen preview of a document, from which the user prints. The document
// draws itself onto whatever paged device the preview hands it, as often as the
// preview needs (once for the screen, once more for the printer).
#include <QString>
#include <functional>

class QPagedPaintDevice;

using DocumentRenderer = std::function<void(QPagedPaintDevice &device)>;

class IPrintPreview
{
public:
    virtual ~IPrintPreview() = default;
    // Shows the pages modally.
    virtual void Preview(const QString &title, const DocumentRenderer &render) = 0;
};

void ShowPrintPreview(const QString &title, const DocumentRenderer &render);
// Installs a preview (not owned); nullptr restores the preview window.
void SetPrintPreview(IPrintPreview *preview);
