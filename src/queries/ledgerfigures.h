#pragma once
// The rules the in/out ledgers and statistics share: which pair of ledger views a
// session reads, the period on the posting or the audit date, and the money figures
// taken from a ledger row (retail or wholesale, purchase, price difference), split
// into the four drug-class columns. Statements are built from these fragments and
// the program's own constants; every value a user chose is a bound "?" value.
#include <QString>
#include <QStringList>
#include <QVariant>

struct LedgerViews {
    QString receipts;
    QString issues;
};
// VW_YK_RKJZCX / VW_YK_CKJZCX when the returns are merged into the in/out figures
// (the parameter YK_TKTHSFHBCRK is "Y"), else VW_YK_RKJZ00 / VW_YK_CKJZ00.
LedgerViews LedgerViewsFor(bool returnsMerged);

enum class DateBasis { Posting, Audit };

// The period on the basis's date and time columns, with its values appended to params
// (dates "YYYYMMDD", times "HH:MM:SS"): the date between the two dates, and the moment
// (date followed by time) between start date + start time and end date + end time. The
// moment is compared column by column, which gives the rows of comparing the joined
// texts; a moment bound at the edge of its day (00:00:00, 23:59:59) is left out, as
// the date bound already holds it, so that the planner sees the plain date range.
QString PeriodCondition(DateBasis basis, const QString &startDate, const QString &endDate, const QString &startTime,
                        const QString &endTime, QVariantList &params);

// " AND column LIKE ?" with the code followed by "%", or, for an empty code, the same
// rows as " AND column IS NOT NULL" without a pattern to estimate.
QString PrefixCondition(const QString &column, const QString &code, QVariantList &params);

// How a receipt row's price-difference receipt (type "10") enters the purchase figure.
enum class PriceDifference {
    AsParameter, // apart when the database parameter YK_CJJESFDLGL is "Y", else in the purchase figure
    Included     // always in the purchase figure
};

// Figures of one ledger row, as SQL expressions over the view's columns.
QString ReceiptRetailFigure(bool wholesale);
QString ReceiptPurchaseFigure(PriceDifference rule);
QString ReceiptPriceDifferenceFigure();
QString IssueRetailFigure(bool wholesale);
QString IssuePurchaseFigure();

// The class prefixes of LBBH00 "0" to "3".
inline const QStringList ClassPrefixes = {QStringLiteral("XY"), QStringLiteral("CY"), QStringLiteral("ZY"),
                                          QStringLiteral("YX")};
// "SUM(CASE WHEN LBBH00='0' THEN figure ELSE 0 END) AS XY<suffix>, …" for the four classes.
QString ClassSums(const QString &figure, const QString &suffix);

// The drug attribute filters: "" (all), "Y" or "N".
struct AttributeFilters {
    QString tender;      // SFZBYP
    QString primaryCare; // SFJCYY
    QString government;  // SFZFDJ
};
QString AttributeConditions(const AttributeFilters &filters, QVariantList &params);
