#include "foundation/printdevice.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintDeviceFactory g_factory;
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
