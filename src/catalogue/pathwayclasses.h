#pragma once
// The drugs of the self-defined clinical-pathway classes (LJ_YPFLMX). Widget-free;
// inside the caller's transaction.
#include <QString>

class SqlSession;

// A drug into a class, by variety (its name) or alone (variety " "), under the
// upkeep kind WHLB00.
void AddPathwayClassDrug(int cls, int drug, const QString &variety, const QString &kind, SqlSession &db);
void RemovePathwayClassDrug(int cls, int drug, const QString &variety, SqlSession &db);
