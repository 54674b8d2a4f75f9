/*
 * Removes the files of one folder that match a list of wildcard patterns, carrying on after one
 * that cannot be removed.
 */
#include "platform/filesweep.h"

#include <QDir>

bool DeleteFilesByType(const QString &folder, const QString &patterns)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    QStringList filters;
    for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters << p.trimmed();
    // QDir takes an empty filter list as "everything", so without this return a blank pattern
    // would delete all files.
    if (filters.isEmpty())
        return true;
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    bool ok = true;
    // The removal stands before "&& ok" so that an earlier failure does not skip it.
    for (const QString &name : dir.entryList())
        ok = dir.remove(name) && ok;
    return ok;
}
