#pragma once
// Where print jobs go: the selected printer in the program, a PDF file in tests.
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;

using PrintDeviceFactory = std::function<std::unique_ptr<QPagedPaintDevice>(const QString &jobName)>;

// A device for a new print job on the selected printer; nullptr when there is none.
std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName);
void SetPrintDeviceFactory(PrintDeviceFactory factory);
