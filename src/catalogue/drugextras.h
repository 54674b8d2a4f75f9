#pragma once
// The writes of what a drug carries besides its catalogue row: its aliases (BM_YPBM00),
// its dosage range (BM_YPCYJL) and its special attributes (BM_YDTSSX). Widget-free;
// inside the caller's transaction.
#include <QString>
#include <QVariant>

class SqlSession;
class YkQuery;

// The alias rows as edited in their grid (YPNM00, BMMC00, PYSM00, WBSM00, whether the
// user typed those (PYSMSR, WBSMSR), and the
// stored key OLD_YPNM00, OLD_BMMC00): new rows added, changed rows rewritten by the
// stored key. A blank alias goes as no alias at all, which the table refuses.
void SaveDrugAliasEdits(const YkQuery &aliases, SqlSession &db);
void DeleteDrugAlias(const QVariant &drug, const QVariant &alias, SqlSession &db);

// A drug's usual dosage: judged by age ("0") or by weight ("1"), the least and most
// with their units, and the text of the dose.
struct DosageRange {
    QString judgedBy;
    QString least, leastUnit, most, mostUnit;
    QString dose;
};
// Written over the drug's range, or as its first.
void SaveDosageRange(const QString &drug, const DosageRange &range, SqlSession &db);

// The special attribute rows as edited in their grid (YPNM00, SXBH00, the period
// QSRQ00 QSSJ00 TZRQ00 TZSJ00, the order XH0000): removed rows deleted, new rows added,
// a changed row keeps its new order.
void SaveSpecialAttributeEdits(const YkQuery &held, SqlSession &db);
