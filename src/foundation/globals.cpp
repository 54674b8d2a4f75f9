// The process-wide set-up (declared with the session).
#include "foundation/session.h"

#include "platform/filesweep.h"

#include <QCoreApplication>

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
    // The printer resolution is read by each print job from the device it draws on, so
    // the printing system is not loaded before the login form.
    PrinterDpiX = 0;
    PrinterDpiY10 = 0;
}
