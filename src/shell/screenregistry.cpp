/*
 * Keeps one program-wide table from upper-cased class names to screen factories, with a flag that
 * hides some of them from the lookup by name.
 */
#include "shell/screenregistry.h"

#include <QHash>
#include <QStringList>

namespace {
struct Entry {
    ScreenFactory factory = nullptr;
    bool byName = true;
};
QHash<QString, Entry> &registry()
{
    static QHash<QString, Entry> r;
    return r;
}
} // namespace

void RegisterScreenClass(const QString &className, ScreenFactory factory, bool byName)
{
    // Replaces an entry that has the same upper-cased name, so the last registration counts.
    registry().insert(className.toUpper(), Entry{factory, byName});
}

void UnregisterScreenClass(const QString &className)
{
    registry().remove(className.toUpper());
}

ScreenFactory FindScreenClass(const QString &className)
{
    const auto it = registry().constFind(className.toUpper());
    return it != registry().constEnd() && it->byName ? it->factory : nullptr;
}

ScreenFactory FindScreenFactory(const QString &className)
{
    // Leaves byName out of account.
    const auto it = registry().constFind(className.toUpper());
    return it != registry().constEnd() ? it->factory : nullptr;
}
