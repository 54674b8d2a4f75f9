#pragma once
// The patient chosen for an insurance approval, handed from the approval list and
// the patient picker to the approval editor.
#include <QString>
#include <QStringList>

class QSqlRecord;

struct Tbrxx {
    QString BRID00, BRXM00, BRXB00, FBMC00, BRNL00, BRDH00, BRBLH0, ZYH000, RYRQ00, RYSJ00, ZYID00, MZZYBZ, FBBH00,
        YBZXLB, YBBRLB, YBMC00;
};

inline Tbrxx PatientInfo;

// Sixteen texts in the order of the record's fields; missing ones stay empty.
void SetPatientInfo(const QStringList &texts);
void ClearPatientInfo();
// The patient of a row of the patient views (or an approval record), with the flag given.
void SetPatientInfoFromRecord(const QSqlRecord &record, const QString &flag);
