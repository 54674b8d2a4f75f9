#pragma once
// Where print jobs go: the selected printer in the program, a PDF file in tests.
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;

// Where the user sent the jobs of a window: a printer by name (empty: the default
// printer), or a PDF file chosen as the printer dialog's "print to file".
struct PrintTarget {
    QString printerName;
    QString outputFile;
    bool IsFile() const { return !outputFile.isEmpty(); }
};

// printerName: the printer the user chose for the job, empty for the default printer.
using PrintDeviceFactory =
    std::function<std::unique_ptr<QPagedPaintDevice>(const QString &jobName, const QString &printerName)>;

// A device for a new print job on the named printer (the default printer when the name is
// empty or names no printer any more); nullptr when there is no printer at all.
std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName, const QString &printerName = {});
// The same for a target: a file target writes that PDF file, also where no printer is
// installed (and in tests, whose factory stands for the printers only).
std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName, const PrintTarget &target);
void SetPrintDeviceFactory(PrintDeviceFactory factory);

// The printer set-up dialog of a window that keeps its own target: shows the printers
// with the target selected and puts the chosen printer or file there; false when the
// user cancels. Tests install their own.
using PrintTargetChooser = std::function<bool(PrintTarget &target)>;
bool ChoosePrintTarget(PrintTarget &target, const QString &caption);
void SetPrintTargetChooser(PrintTargetChooser chooser);

// Before a job on a printer the user chooses the printer, the orientation and the copies;
// false when the user cancels. The program shows the printer dialog for a printer (other
// devices pass unasked); tests install their own chooser.
using PrinterChooser = std::function<bool(QPagedPaintDevice &device, const QString &jobName)>;
bool ChoosePrinter(QPagedPaintDevice &device, const QString &jobName);
void SetPrinterChooser(PrinterChooser chooser);
