#pragma once
// Where print jobs go: the selected printer in the program, a PDF file in tests.
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;

// printerName: the printer the user chose for the job, empty for the default printer.
using PrintDeviceFactory =
    std::function<std::unique_ptr<QPagedPaintDevice>(const QString &jobName, const QString &printerName)>;

// A device for a new print job on the named printer (the default printer when the name is
// empty or names no printer any more); nullptr when there is no printer at all.
std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName, const QString &printerName = {});
void SetPrintDeviceFactory(PrintDeviceFactory factory);

// The printer set-up dialog of a window that keeps its own printer: shows the printers
// with printerName selected and puts the chosen one there; false when the user cancels.
// Tests install their own.
using PrinterNameChooser = std::function<bool(QString &printerName)>;
bool ChoosePrinterName(QString &printerName, const QString &caption);
void SetPrinterNameChooser(PrinterNameChooser chooser);

// Before a job on a printer the user chooses the printer, the orientation and the copies;
// false when the user cancels. The program shows the printer dialog for a printer (other
// devices pass unasked); tests install their own chooser.
using PrinterChooser = std::function<bool(QPagedPaintDevice &device, const QString &jobName)>;
bool ChoosePrinter(QPagedPaintDevice &device, const QString &jobName);
void SetPrinterChooser(PrinterChooser chooser);
