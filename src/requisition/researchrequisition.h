#pragma once
// The research store's requisition (药品申领单 of the research pharmacy): an ordinary
// requisition (requisitiondocument.h) whose head names the trial project and the
// observed disease kind, and whose lines are made from a range of medication numbers,
// one line per numbered package of a trial drug (medicationrange.h). Widget-free; none
// of the routines commits: the entry screen saves inside one DbTransaction, so that a
// refused or failed save leaves nothing written.
#include "foundation/medicationrange.h"
#include "foundation/transaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class YkQuery;

// The head of an entered requisition of the store ("05", state "0") with its receiving
// department's name, its receiver, project and disease kind; "?" takes the number, then the store.
QString ResearchRequisitionHeadSql();
// The lines with their catalogue code, disease kind name and generic name; "?" takes the number.
QStringList ResearchRequisitionLinesSql();

// The lines a range appends: one per number and per row of VW_YK_KYRKMX for the disease
// kind, project and trial drug, in the drug's stock unit at the catalogue prices, each
// with the number text (BH0000) and its id (BHID00: empty when the project has no such
// number, "999999999" for a line without numbers). Throws DbError.
QList<QVariantMap> ResearchRequisitionLines(const RangeEntry &e, const MedicationRange &range, SqlSession &db);

// The project and disease kind a stored requisition names (0 for none).
struct ResearchRequisitionKeys {
    int project = 0;
    int disease = 0;
};
ResearchRequisitionKeys ResearchRequisitionKeysOf(const QString &number, SqlSession &db);
// The disease kind and drug name of a stored requisition's first line (null disease for none).
struct ResearchRequisitionFirstLine {
    QVariant disease;
    QString drugName;
};
ResearchRequisitionFirstLine ResearchRequisitionFirstLineOf(const QString &number, SqlSession &db);

// "以下用药编号(…)不存在与相对应科研用药编号!…" for the numbers listed (each followed by ",").
QString UnknownRequisitionNumbersRefusal(const QString &numbers);

// Refuses, naming them, the numbers that stand on two lines, those the store does not
// hold in stock and a number the store holds as another drug than its line's (naming
// that drug); the numbers are locked first (in key order). Throws StateConflictError.
void CheckRequisitionNumbers(const YkQuery &lines, int store, SqlSession &db);
// The numbers checked, then the cached line edits written with their number id and text.
void SaveResearchRequisitionLines(YkQuery &lines, const QString &number, int store, SqlSession &db);
