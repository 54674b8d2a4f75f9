/*
 * Fills the shared PatientInfo from a list of texts or from a database row, and empties it. The
 * row path collects sixteen texts by field name and hands them to the list path, so both rely on
 * one order.
 */
#include "catalogue/patientinfo.h"

#include <QSqlRecord>
#include <QVariant>

namespace {

// Must keep the order of the members in fieldAt: the index alone links the two lists.
const char *const FieldNames[] = {"BRID00", "BRXM00", "BRXB00", "FBMC00", "BRNL00", "BRDH00", "BRBLH0", "ZYH000",
                                  "RYRQ00", "RYSJ00", "ZYID00", "MZZYBZ", "FBBH00", "YBZXLB", "YBBRLB", "YBMC00"};

QString *fieldAt(Tbrxx &p, int i)
{
    QString *const fields[] = {&p.BRID00, &p.BRXM00, &p.BRXB00, &p.FBMC00, &p.BRNL00, &p.BRDH00, &p.BRBLH0, &p.ZYH000,
                               &p.RYRQ00, &p.RYSJ00, &p.ZYID00, &p.MZZYBZ, &p.FBBH00, &p.YBZXLB, &p.YBBRLB, &p.YBMC00};
    return fields[i];
}

} // namespace

void SetPatientInfo(const QStringList &texts)
{
    for (int i = 0; i < 16; ++i)
        *fieldAt(PatientInfo, i) = i < texts.size() ? texts.at(i) : QString();
}

void ClearPatientInfo()
{
    PatientInfo = Tbrxx();
}

void SetPatientInfoFromRecord(const QSqlRecord &record, const QString &flag)
{
    QStringList texts;
    for (const char *name : FieldNames) {
        const int i = record.indexOf(QString::fromLatin1(name));
        texts << (i < 0 ? QString() : record.value(i).toString().trimmed());
    }
    // Index 11 is MZZYBZ, so the caller's flag replaces what the row held there.
    texts[11] = flag;
    SetPatientInfo(texts);
}
