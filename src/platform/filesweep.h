#pragma once
// Deletes the temporary tables that exports leave in the program folder.
#include <QString>

// Deletes every file directly in folder whose name matches one of the
// ';'-separated wildcard patterns (case-insensitive). Returns false when the
// folder does not exist or a matching file could not be removed.
bool DeleteFilesByType(const QString &folder, const QString &patterns);
