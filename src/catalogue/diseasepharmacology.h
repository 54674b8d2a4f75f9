#pragma once
// The insurance pharmacology classes granted to the special diseases of an insurance
// centre (BM_TSBZYL). Widget-free; inside the caller's transaction.
#include <QString>

class SqlSession;

// Grants ("1") or withdraws ("2") one class of a disease of the centre; the database
// procedure keeps the class tree consistent.
void GrantDiseaseClass(const QString &disease, int cls, const QString &centre, const QString &kind, SqlSession &db);
// The other centres' diseases of the same number take this centre's grants: theirs
// are dropped and this centre's copied.
void CopyDiseaseClassesFromCentre(const QString &centre, SqlSession &db);
