// The process-wide set-up (declared with the session): it reads the default printer,
// so it lives with the widgets rather than with the data units.
#include "foundation/session.h"

#include "platform/filesweep.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

void InitGlobals()
{
    // Local temporary tables left by the table exports.
    DeleteFilesByType(ProgramFolder(), QStringLiteral("*.db;*.mb"));
    QCoreApplication::setApplicationName(QStringLiteral("药库管理系统"));
    SystemCode = QStringLiteral("3");
    ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    DateSeparator = QLatin1Char('.');
    TimeSeparator = QLatin1Char(':');
    ShortTimeFormat = QStringLiteral("HH:mm:ss");
    // No printer installed leaves both at 0.
    PrinterDpiX = 0;
    PrinterDpiY10 = 0;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        PrinterDpiX = printer.logicalDpiX();
        PrinterDpiY10 = printer.logicalDpiY() / 10;
    }
}
