#pragma once
// The writes of the manufacturer's pharmacology tree (BM_CJYLBM): a code added under
// its class and pharmacology, changed, a branch removed, and the flag that marks a
// code without children. Widget-free; inside the caller's transaction.
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlSession;

struct PharmacologyCode {
    QString code; // CJYLBH: two characters a level
    QString name;
    QString initials;   // PYSM00
    QString fiveStroke; // WBSM00
    // Whether the user typed them; initials not typed are the database's drawing.
    bool initialsTyped = false;   // PYSMSR
    bool fiveStrokeTyped = false; // WBSMSR
};

// A new leaf of the class and pharmacology; its key (LSH000).
QVariant AddPharmacologyCode(const QString &cls, const QString &pharmacology, const PharmacologyCode &c,
                             SqlSession &db);
// StateConflictError when the row is no longer there.
void ChangePharmacologyCode(int key, const PharmacologyCode &c, SqlSession &db);
// A code typed for the class's row of that key (invalid: a new row) under the parent's
// code: two digits after the parent's, and no other row of the class holds it.
// StateConflictError in the user's words otherwise.
void CheckPharmacologyCode(const QVariant &key, const QString &cls, const QString &parentCode, const QString &code,
                           SqlSession &db);
// The code and every code below it (its prefix compared as text) of the class;
// StateConflictError, naming how many, while drugs are filed under any of them.
void DeletePharmacologyBranch(const QString &cls, const QString &code, SqlSession &db);
// The parent's FLAG00: "0" when codes lie below it, "1" when none does; with children
// only the first is written, without them only the second.
void MarkPharmacologyParent(const QString &parentCode, const QString &cls, const QString &pharmacology,
                            bool hasChildren, SqlSession &db);
// Files the drugs (their YPNM00 keys) under the manufacturer's pharmacology code of the
// class and pharmacology (each matched as a prefix; the pharmacology may be empty).
void FileDrugsUnderPharmacology(const QString &cls, const QString &pharmacology, const QString &code,
                                const QStringList &drugs, SqlSession &db);
