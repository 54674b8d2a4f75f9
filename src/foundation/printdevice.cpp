#include "foundation/printdevice.h"

#include "foundation/modal.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintDeviceFactory g_factory;
PrinterChooser g_chooser;
} // namespace

bool ChoosePrinter(QPagedPaintDevice &device, const QString &jobName)
{
    if (g_chooser)
        return g_chooser(device, jobName);
    auto *printer = dynamic_cast<QPrinter *>(&device);
    if (!printer)
        return true;
    QPrintDialog dialog(printer, qApp->activeWindow());
    dialog.setWindowTitle(jobName);
    return ShowModal(&dialog) == QDialog::Accepted;
}

void SetPrinterChooser(PrinterChooser chooser)
{
    g_chooser = std::move(chooser);
}

std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName)
{
    if (g_factory)
        return g_factory(jobName);
    if (QPrinterInfo::defaultPrinter().isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    return printer;
}

void SetPrintDeviceFactory(PrintDeviceFactory factory)
{
    g_factory = std::move(factory);
}
