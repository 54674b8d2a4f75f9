/*
 * Supplies the catalogue's drug keys, code lookup, price arithmetic and unit factors. The two
 * lookups read through His(); the rest is arithmetic or text checking without state. Prices and
 * factors are scaled up, brought to a whole number and scaled back, mostly through RoundHalfEven.
 */
#include "catalogue/drugrecord.h"

#include "foundation/db.h"

#include <QSqlQuery>
#include <cmath>

qint64 NextDrugKey()
{
    // A rollback does not return a drawn number, so keys can have gaps.
    QSqlQuery q = His().exec(QStringLiteral("SELECT nextval('SQ_BM_YD0000_YPNM00') AS YPNM00"));
    q.next();
    return q.value(0).toLongLong();
}

QString LastDrugCodeInClasses(const QString &category, const QString &pharmacology, const QString &dosageForm,
                              int store)
{
    // The classes are prefixes typed into LIKE: their own wildcards must match only themselves.
    auto prefix = [](const QString &code) {
        QString t = code.trimmed();
        // Backslashes are doubled first; done later, this would also double those added for % and
        // _. "A_" becomes "A\_%".
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
        t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        return t + QLatin1Char('%');
    };
    QSqlQuery q = His().exec(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE LBBH00 LIKE ?"
                                            " AND YLBH00 LIKE ? AND JXBH00 LIKE ?"
                                            " AND YKBMBH=? AND TZRQ00 IS NULL ORDER BY YPBM00 DESC LIMIT 1"),
                             {prefix(category), prefix(pharmacology), prefix(dosageForm), store});
    return q.next() ? q.value(0).toString() : QString();
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

double PriceTo4(double value)
{
    return RoundHalfEven(value * 10000) / 10000;
}

double RetailFromBase(double base, double markup, bool purchaseBase, bool fourDecimals, bool rounding)
{
    const double scale = fourDecimals ? 10000 : 100;
    // Binary products can fall just short: 1 * 1.15 * 100 gives 114.99999999999999, which
    // truncates to 1.14 without the guard and 1.15 with it. When rounding, it also lifts exact
    // halves upward.
    const double guard = (purchaseBase && fourDecimals) ? 0.0000449 : 0.0000499;
    const double x = base * (1 + markup) * scale + guard;
    return (rounding ? RoundHalfEven(x) : std::trunc(x)) / scale;
}

std::optional<double> MarkupFromRetail(double retail, double base)
{
    if (!(base > 0))
        return std::nullopt;
    return (RoundHalfEven(retail * 10000) / base - 10000) / 10000;
}

DrugFactors FactorsFromDialog(double packageFactor, double measureFactor, bool editDialog)
{
    const double guard = 0.0000499;
    DrugFactors f;
    f.K2ZJJL = RoundHalfEven(packageFactor * 100) / 100;
    f.ZJJL2J = RoundHalfEven(measureFactor * 100) / 100;
    f.K2J000 = RoundHalfEven(measureFactor * packageFactor * 1000 + guard) / 1000;
    f.Z2J000 = RoundHalfEven(measureFactor * 1000 + guard) / 1000;
    // Only the edit dialog lifts ties here: 0.0625 gives 0.063 with the guard, 0.062 without.
    // Z2J000 is 0.063 either way.
    f.M2J000 = RoundHalfEven(measureFactor * 1000 + (editDialog ? guard : 0)) / 1000;
    return f;
}

double PackageFactorOf(double k2j, double z2j)
{
    // Avoids a division by zero.
    if (z2j == 0)
        return 0;
    return RoundHalfEven(k2j / z2j * 1000 + 0.0000499) / 1000;
}

bool IsDialogNumber(const QString &text)
{
    for (QChar c : text)
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    return true;
}
