/*
 * Composes the SQL fragments from which the ledgers and statistics build their statements. The
 * period, prefix and attribute functions also append the values for their "?" marks to the
 * caller's list, so the caller must join the texts in the order of the calls. The figure functions
 * return plain expressions over one ledger row without bound values, and ClassSums wraps such an
 * expression into four sums.
 */
#include "queries/ledgerfigures.h"

LedgerViews LedgerViewsFor(bool returnsMerged)
{
    if (returnsMerged)
        return {QStringLiteral("VW_YK_RKJZCX"), QStringLiteral("VW_YK_CKJZCX")};
    return {QStringLiteral("VW_YK_RKJZ00"), QStringLiteral("VW_YK_CKJZ00")};
}

QString PeriodCondition(DateBasis basis, const QString &startDate, const QString &endDate, const QString &startTime,
                        const QString &endTime, QVariantList &params)
{
    const bool audit = basis == DateBasis::Audit;
    const QString d = audit ? QStringLiteral("SHRQ00") : QStringLiteral("JZRQ00");
    const QString t = audit ? QStringLiteral("SHSJ00") : QStringLiteral("JZSJ00");
    // The first two values answer the plain date range. A start of 08:00:00 then appends the start
    // date again with the time, in the order of the marks added below.
    params << startDate << endDate;
    QString text = QStringLiteral(" AND %1>=? AND %1<=? AND %2 IS NOT NULL").arg(d, t);
    // A moment bound at the edge of its day holds for every time of that day: only the
    // bounds inside a day are written, so that the planner sees the plain date range.
    if (startTime > QLatin1String("00:00:00")) {
        text += QStringLiteral(" AND (%1,%2)>=(?,?)").arg(d, t);
        params << startDate << startTime;
    }
    if (endTime < QLatin1String("23:59:59")) {
        text += QStringLiteral(" AND (%1,%2)<=(?,?)").arg(d, t);
        params << endDate << endTime;
    }
    return text;
}

QString PrefixCondition(const QString &column, const QString &code, QVariantList &params)
{
    if (code.isEmpty())
        return QStringLiteral(" AND ") + column + QStringLiteral(" IS NOT NULL");
    // The match is by prefix, so the code "1" also takes "10" and "12".
    params << code + QLatin1Char('%');
    return QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?");
}

namespace {

const QString PriceDifferenceApart =
    QStringLiteral("EXISTS(SELECT 1 FROM XT_XTCS00 WHERE NAME00='YK_CJJESFDLGL' AND trim(VALUE0)='Y')");

} // namespace

QString ReceiptRetailFigure(bool wholesale)
{
    return wholesale ? QStringLiteral("ROUND(SLSL00*PFDJ00,2)") : QStringLiteral("SLJE00");
}

QString ReceiptPurchaseFigure(PriceDifference rule)
{
    // A recorded purchase amount wins; otherwise it is derived from the quantity. SLJE00 120.00 at
    // SLDJ00 12 gives 10 units, which at GJDJ00 9 make 90.00. A missing or zero SLDJ00 gives 0
    // instead of a division error.
    const QString ordinary = QStringLiteral("COALESCE(YGJJE0,GJJE00,CASE WHEN COALESCE(SLDJ00,0)=0 THEN 0 "
                                            "ELSE ROUND(SLJE00/SLDJ00*GJDJ00,2) END,0)");
    const QString offset = rule == PriceDifference::Included
                               ? QStringLiteral("COALESCE(YGJJE0,GJJE00)")
                               : QStringLiteral("CASE WHEN ") + PriceDifferenceApart +
                                     QStringLiteral(" THEN 0 ELSE COALESCE(YGJJE0,GJJE00) END");
    return QStringLiteral("(CASE WHEN RCLXBH='10' THEN ") + offset + QStringLiteral(" ELSE ") + ordinary +
           QStringLiteral(" END)");
}

QString ReceiptPriceDifferenceFigure()
{
    // This mirrors the AsParameter rule of ReceiptPurchaseFigure: the amount put here is the one
    // that reads 0 there, so a row is not counted twice.
    return QStringLiteral("(CASE WHEN RCLXBH='10' AND ") + PriceDifferenceApart +
           QStringLiteral(" THEN COALESCE(YGJJE0,GJJE00) ELSE 0 END)");
}

QString IssueRetailFigure(bool wholesale)
{
    return wholesale ? QStringLiteral("ROUND(FCSL00*PFDJ00,2)") : QStringLiteral("FCJE00");
}

QString IssuePurchaseFigure()
{
    return QStringLiteral("COALESCE(GJFCJE,CASE WHEN COALESCE(FCDJ00,0)=0 THEN 0 "
                          "ELSE ROUND(FCJE00/FCDJ00*GJDJ00,2) END)");
}

QString ClassSums(const QString &figure, const QString &suffix)
{
    QStringList sums;
    // The position in ClassPrefixes is the LBBH00 code itself, so reordering that list would move
    // the figures to other columns.
    for (int c = 0; c < ClassPrefixes.size(); ++c)
        // A period without rows still gives the totals row: its sums read 0, as its
        // differences do, rather than nothing.
        sums << QStringLiteral("COALESCE(SUM(CASE WHEN LBBH00='%1' THEN %2 ELSE 0 END),0) AS %3%4")
                    .arg(QString::number(c), figure, ClassPrefixes.at(c), suffix);
    return sums.join(QStringLiteral(", "));
}

QString AttributeConditions(const AttributeFilters &filters, QVariantList &params)
{
    QString text;
    auto add = [&](const QString &value, const char *column) {
        if (value.isEmpty())
            return;
        // A row without a mark counts as "N", so the "N" filter finds it too.
        text += QStringLiteral(" AND COALESCE(%1,'N')=?").arg(QLatin1String(column));
        params << value;
    };
    add(filters.tender, "SFZBYP");
    add(filters.primaryCare, "SFJCYY");
    add(filters.government, "SFZFDJ");
    return text;
}
