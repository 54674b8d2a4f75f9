/*
 * Opens the device a print job draws on and runs the dialogs that choose where it goes. Three
 * replaceable functions, kept in file-level variables, come first: where one is set, its answer is
 * final and no printer or dialog is created here. A file target is the exception, since it goes
 * straight to a PDF printer without asking the factory.
 */
#include "foundation/printdevice.h"

#include "foundation/modal.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
PrintDeviceFactory g_factory;
PrinterChooser g_chooser;
PrintTargetChooser g_targetChooser;
} // namespace

bool ChoosePrinter(QPagedPaintDevice &device, const QString &jobName)
{
    if (g_chooser)
        return g_chooser(device, jobName);
    // A device that is no QPrinter has no dialog settings, so the job goes ahead. A PDF file
    // opened below is still a QPrinter and does get the dialog.
    auto *printer = dynamic_cast<QPrinter *>(&device);
    if (!printer)
        return true;
    // The dialog works on the caller's own printer, so an accepted choice is already in the device
    // when this returns.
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
    // An empty name and a name no longer installed both end in a null info and so in the default
    // printer.
    QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(jobName);
    return printer;
}

std::unique_ptr<QPagedPaintDevice> OpenPrintDevice(const QString &jobName, const PrintTarget &target)
{
    if (!target.IsFile())
        return OpenPrintDevice(jobName, target.printerName);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Set explicitly so that the file is written as PDF even when its name does not end in .pdf.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(target.outputFile);
    printer->setDocName(jobName);
    return printer;
}

bool ChoosePrintTarget(PrintTarget &target, const QString &caption)
{
    if (g_targetChooser)
        return g_targetChooser(target);
    const QPrinterInfo info = QPrinterInfo::printerInfo(target.printerName);
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info, QPrinter::HighResolution);
    if (target.IsFile())
        printer.setOutputFileName(target.outputFile);
    QPrintDialog dialog(&printer, qApp->activeWindow());
    dialog.setWindowTitle(caption);
    // Cancelling leaves the target as it was passed in.
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    // "Print to file" leaves the printer's name behind and names the file instead.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        target = PrintTarget{QString(), printer.outputFileName()};
    else
        target = PrintTarget{printer.printerName(), QString()};
    return true;
}

void SetPrintTargetChooser(PrintTargetChooser chooser)
{
    g_targetChooser = std::move(chooser);
}

void SetPrintDeviceFactory(PrintDeviceFactory factory)
{
    g_factory = std::move(factory);
}
