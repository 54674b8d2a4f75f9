/*
 * Tells whether a program is running by comparing its name with the target of the exe link of each
 * process under /proc.
 */
#include "platform/processes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool IsProcessRunning(const QString &exeName)
{
    const QString wanted = exeName.trimmed();
    if (wanted.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        // Only directories named by a number stand for processes.
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        const QString path = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        // The target is empty when the link cannot be read, as for kernel threads; such a process
        // is passed over.
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).fileName().compare(wanted, Qt::CaseInsensitive) == 0 ||
            path.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
