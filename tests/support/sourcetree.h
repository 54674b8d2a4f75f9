#pragma once
// Where the tests find the files of the tree they were built from: the database's scripts
// and files, the report layouts, the fixtures, and the programs of the build.
#include <QString>

// The source tree's root followed by below ("/scripts/db" gives "<root>/scripts/db").
QString sourcePath(const QString &below = {});
// The program and its administration tool, as this build made them.
QString programFile();
QString adminToolFile();
