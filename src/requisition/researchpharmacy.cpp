/*
 * Turns the parameter's comma list into distinct department numbers and such numbers into array
 * text.
 */
#include "requisition/researchpharmacy.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"

#include <QSqlQuery>
#include <QStringList>
#include <limits>

QList<int> ResearchPharmacyList(const QString &list)
{
    QList<int> out;
    for (const QString &entry : list.split(QLatin1Char(','))) {
        qint64 number = 0;
        // The range is tested on 64 bits before the cast, so 2147483648 is skipped, not wrapped;
        // "7, 7,-1" gives just 7.
        if (ParseWholeNumber(entry.trimmed(), number) && number >= 0 && number <= std::numeric_limits<int>::max() &&
            !out.contains(int(number)))
            out << int(number);
    }
    return out;
}

QList<int> ResearchPharmacies(SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'YF_KYYFBMBH' LIMIT 1"));
    return q.next() ? ResearchPharmacyList(q.value(0).toString()) : QList<int>();
}

QString IntArrayValue(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    // An empty list becomes {}, which matches no row under = ANY.
    return QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}');
}
