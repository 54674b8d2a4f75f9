#include "sourcetree.h"

// The folders are compiled into this file alone (tests/support/CMakeLists.txt): the tests'
// own code names no folder of the machine, so that their objects are the same in every clone
// of the tree and ccache shares them between clones in other folders.
QString sourcePath(const QString &below)
{
    return QStringLiteral(YK_SOURCE_ROOT) + below;
}

QString programFile()
{
    return QStringLiteral(YK_PROGRAM_FILE);
}

QString adminToolFile()
{
    return QStringLiteral(YK_ADMIN_FILE);
}
