#include "foundation/printdevice.h"

#include "foundation/modal.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintDeviceFactory g_factory;
PrinterChooser g_chooser;
PrinterNameChooser g_nameChooser;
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

std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName, const QString &printerName)
{
    if (g_factory)
        return g_factory(jobName, printerName);
    QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(jobName);
    return printer;
}

bool ChoosePrinterName(QString &printerName, const QString &caption)
{
    if (g_nameChooser)
        return g_nameChooser(printerName);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    QPrintDialog dialog(&printer, qApp->activeWindow());
    dialog.setWindowTitle(caption);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    printerName = printer.printerName();
    return true;
}

void SetPrinterNameChooser(PrinterNameChooser chooser)
{
    g_nameChooser = std::move(chooser);
}

void SetPrintDeviceFactory(PrintDeviceFactory factory)
{
    g_factory = std::move(factory);
}
