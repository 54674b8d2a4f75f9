/*
 * Formats medication numbers and resolves a typed number to its id in KY_YYBH00. The overloads
 * with a session run inside the caller's session; the one without uses His().
 */
#include "foundation/medicationnumber.h"

#include "foundation/db.h"

#include <QSqlQuery>

QString MedicationNumberText(qint64 n, const QString &first)
{
    const QString digits = QString::number(n);
    const int width = int(first.size());
    // A negative number is returned unpadded, since zeros would land before its sign.
    if (n < 0 || digits.size() >= width)
        return digits;
    return QString(width - digits.size(), QLatin1Char('0')) + digits;
}

QVariant FindMedicationNumberId(int project, int disease, const QString &text, SqlSession &db)
{
    // If several rows share a number, the lowest id wins, so repeated look-ups agree.
    QSqlQuery q = db.exec(QStringLiteral("SELECT BHID00 FROM KY_YYBH00 WHERE trim(BH0000) = ? AND XMID00 = ?"
                                         " AND GCBZID = ? ORDER BY BHID00 LIMIT 1"),
                          {text.trimmed(), project, disease});
    return q.next() ? q.value(0) : QVariant();
}

QVariant FindMedicationNumberId(int project, int disease, const QString &text)
{
    return FindMedicationNumberId(project, disease, text, His());
}

QVariant LineMedicationNumberId(int project, int disease, const QString &text, SqlSession &db)
{
    // Checked before the query so that a null result means a number was typed but not found.
    if (text.trimmed().isEmpty())
        return MedicationNumberNone;
    return FindMedicationNumberId(project, disease, text, db);
}

QString PrintedMedicationNumber(const QString &prefix, const QString &number, const QString &suffix)
{
    return prefix.trimmed() + number.trimmed() + suffix.trimmed();
}
