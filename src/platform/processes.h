#pragma once
// The programs running on this workstation, from the process table.
#include <QString>

// True when a process runs the program of that file name (or full path), case ignored.
bool IsProcessRunning(const QString &exeName);
