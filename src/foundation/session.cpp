/*
 * Supplies the program folder with a trailing slash: the one set, or the executable's own
 * directory when none is set.
 */
#include "foundation/session.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_programFolder;
}

QString ProgramFolder()
{
    QString f = g_programFolder;
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

void SetProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}
