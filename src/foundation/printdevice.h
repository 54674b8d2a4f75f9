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

// Before a job on a printer the user chooses the printer, the orientation and the copies;
// false when the user cancels. The program shows the printer dialog for a printer (other
// devices pass unasked); tests install their own chooser.
using PrinterChooser = std::function<bool(QPagedPaintDevice &device, const QString &jobName)>;
bool ChoosePrinter(QPagedPaintDevice &device, const QString &jobName);
void SetPrinterChooser(PrinterChooser chooser);
