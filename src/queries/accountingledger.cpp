/*
 * Builds the SQL for the drug list and ledger pages of the store's accounting, and writes the
 * opening ledger rows from stock-takes. The list and page functions run nothing: they return an
 * AccountingStatement whose params must stay in the order of the question marks in its lines. The
 * functions that take a session run their SQL at once. WriteOpeningRows posts rows with status
 * 'J', which the ledger pages read along with audited 'Y' rows, while DrugsWithAuditedRows looks
 * for 'Y' alone.
 */
#include "queries/accountingledger.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

// Each code is a prefix: "01" becomes "01%", and an empty code becomes "%", which matches
// everything. COALESCE lets drugs with a null class or form pass an empty choice, since null LIKE
// '%' is not true. LBBH00 has no such guard, so a row with a null category is left out even when
// no category is chosen.
AccountingStatement AccountingDrugList(int store, const QString &category, const PharmacologyChoice &pharmacology,
                                       const QString &form, const QString &status)
{
    AccountingStatement s;
    s.lines = {QStringLiteral("SELECT YPNM00,YPBM00,YPMC00,YPGG00,KCDW00,PYSM00,WBSM00,TZRQ00,K2J000,YPJCL0,"),
               QStringLiteral("ZYJCSL,GJJ000,LSJ000,ZYJCJE,ZYGJJE,ZYJCJE-ZYGJJE C_KCCJ,YPMLBZ"),
               QStringLiteral("FROM (SELECT * FROM VW_YK_YPZMCX UNION ALL SELECT * FROM VW_YK_YPZMCX01) v"),
               QStringLiteral("WHERE LBBH00 LIKE ? AND COALESCE(YLBH00,'') LIKE ? AND COALESCE(JXBH00,'') LIKE ?"
                              " AND YKBMBH = ?")};
    s.params = {category + QLatin1Char('%'), pharmacology.code + QLatin1Char('%'), form + QLatin1Char('%'), store};
    // Pharmacology codes repeat across the drug classes ("01" of the western and of the
    // patent medicines): a class chosen under "<全部>" is held to its own drug class.
    if (!pharmacology.classChar.isEmpty()) {
        // Optional conditions add their text and their value together, after the four fixed ones,
        // which keeps placeholders and params aligned. They must come before the ORDER BY line.
        s.lines << QStringLiteral(" AND LBBH00 LIKE ?");
        s.params << pharmacology.classChar + QLatin1Char('%');
    }
    if (!pharmacology.secondary.isEmpty()) {
        s.lines << QStringLiteral(" AND CJYLBH LIKE ?");
        s.params << pharmacology.secondary + QLatin1Char('%');
    }
    // Without a pharmacology class: none given, or a code the class list does not hold;
    // codes are compared without trailing blanks.
    if (pharmacology.withoutClass)
        s.lines << QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM BM_YPYL00 y WHERE RTRIM(y.LBBH00) = RTRIM(v.LBBH00)"
                                  " AND RTRIM(y.YLBH00) = RTRIM(v.YLBH00))");
    // "1" keeps drugs without a TZRQ00 date and "2" those with one; any other status adds no
    // condition and lists both.
    if (status == QLatin1String("1"))
        s.lines << QStringLiteral(" AND TZRQ00 IS NULL");
    else if (status == QLatin1String("2"))
        s.lines << QStringLiteral(" AND TZRQ00 IS NOT NULL");
    s.lines << QStringLiteral("ORDER BY YPBM00");
    return s;
}

namespace {

// Writes the numbers as a PostgreSQL array literal, 3 and 7 giving {3,7}, so a list of any length
// binds to a single question mark. An empty list gives {}, which matches no row.
QString IntArray(const QList<int> &values)
{
    QStringList keys;
    for (int v : values)
        keys << QString::number(v);
    return QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// A list of one drug gives the same statement without the leading sort by drug.
AccountingStatement AccountingLedgerPage(int store, int drug, const QString &start, const QString &end)
{
    return AccountingLedgerPages(store, {drug}, start, end);
}

// Narrows the list to drugs with at least one audited row in the period, both dates included.
// Carry rows with status 'J' do not count, so a drug having only those is dropped even though its
// page would show them.
QList<int> DrugsWithAuditedRows(int store, const QList<int> &drugs, const QString &start, const QString &end,
                                SqlSession &session)
{
    // Adding 0 to YKBMBH turns it into an expression, so a plain index on that column is not used
    // for this condition.
    QSqlQuery q =
        session.exec(QStringLiteral("SELECT DISTINCT YPNM00 FROM YK_YPMXZ0 WHERE YPNM00 = ANY (CAST(? AS integer[]))"
                                    " AND YKBMBH + 0 = ? AND JZRQ00 >= ? AND JZRQ00 <= ? AND SFSH00 IN ('Y')"),
                     {IntArray(drugs), store, start, end});
    QSet<int> found;
    while (q.next())
        found.insert(q.value(0).toInt());
    // Walks the caller's list instead of the query result, which has no defined order, so the
    // drugs come back in the order given.
    QList<int> kept;
    for (int d : drugs)
        if (found.contains(d))
            kept << d;
    return kept;
}

// Builds one statement for the ledger rows of one or more drugs. Receipt columns are filled only
// where JZXZ00 is 'R' and issue columns only where it is 'C'; on other rows they are null.
AccountingStatement AccountingLedgerPages(int store, const QList<int> &drugs, const QString &start, const QString &end)
{
    // P: the price-difference switch; the rows of receipts "10" then show their purchase
    // amount apart. Purchase amounts are the booked ones.
    const QString receiptPurchase =
        QStringLiteral("CASE WHEN RCLXBH = '10' AND p.P = 'Y' THEN 0 ELSE COALESCE(GJSLJE, 0) END");
    // Example for a type "10" receipt with SLJE00 120 and GJSLJE 100: with the switch at 'Y',
    // SLJZJE is 0, SLCJ00 is 120 and C_CJGJJE is 100; otherwise they are 100, 20 and 0.
    AccountingStatement s;
    // Balances go through the base unit. A balance of 5 posted with ZHL000 20 is 100 base units;
    // with K2J000 10 the page shows 10, and a ZYGJJE of 250 gives an average of 250 * 10 / 100 =
    // 25.00. A zero or null K2J000 divides as 1, and a zero balance gives an average of 0 instead
    // of a division error. A row whose drug is not in BM_YD0000 drops out of the join.
    s.lines = {
        QStringLiteral("SELECT MXZLSH,YKBMBH,YPRKPC,YPCKPC,YPNM00,YPMC00,YPGG00,JZRQ00,JZSJ00,CRBMBH,ZY0000,JZDW00,"
                       "ZHL000,GJDJ00,SLDJ00,SLSL00,SLJE00,FCDJ00,FCSL00,FCJE00,RCLXBH,RCLXMC,JZXZ00,SCPH00,YPSXRQ,"
                       "DJH000,SFSH00,ZYJCSL,ZYJCJE,ZYGJJE,GJSLJE,GJFCJE,YJZRQ0,SHRQ00,SHSJ00,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'R' THEN GJDJ00 END AS SLGJDJ,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'R' THEN ") + receiptPurchase + QStringLiteral(" END AS SLJZJE,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'R' THEN COALESCE(SLJE00, 0) - ") + receiptPurchase +
            QStringLiteral(" END AS SLCJ00,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'R' AND RCLXBH = '10' THEN CASE WHEN p.P = 'Y' THEN GJSLJE ELSE 0 END END"
                       " AS C_CJGJJE,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'R' THEN CASE WHEN COALESCE(GJDJ00, 0) = 0 THEN 0"
                       " ELSE round(SLDJ00 / GJDJ00, 2) END END AS KL0000,"),
        QStringLiteral("CASE WHEN JZXZ00 = 'C' THEN GJDJ00 END AS FCGJDJ,"
                       "CASE WHEN JZXZ00 = 'C' THEN GJFCJE END AS FCJJJE,"
                       "CASE WHEN JZXZ00 = 'C' THEN COALESCE(FCJE00, 0) - COALESCE(GJFCJE, 0) END AS FCCJ00,"),
        // The balance of every row in the drug's stock unit: a row keeps its balance in
        // the unit it was posted in (a carry row in the base unit, a receipt in boxes), so
        // the page would switch units and averages from row to row.
        QStringLiteral("round(u.BASE / u.K2J, 3) AS JCSL00,u.KCDW AS JCDW00,"
                       "CASE WHEN COALESCE(u.BASE, 0) = 0 THEN 0 ELSE round(ZYGJJE * u.K2J / u.BASE, 2) END AS JCGJDJ,"
                       "CASE WHEN COALESCE(u.BASE, 0) = 0 THEN 0 ELSE round(ZYJCJE * u.K2J / u.BASE, 2) END AS JCDJ00,"
                       "ZYGJJE AS JCGJJE,ZYJCJE AS JCJE00,ZYJCJE - ZYGJJE AS JCCJ00"),
        QStringLiteral("FROM YK_YPMXZ0 CROSS JOIN (SELECT YK_PARAM('YK_CJJESFDLGL') AS P) p"),
        QStringLiteral("CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(d.K2J000, 0), 1) AS K2J, d.KCDW00 AS KCDW,"
                       " YK_YPMXZ0.ZYJCSL * COALESCE(YK_YPMXZ0.ZHL000, d.K2J000, 1) AS BASE"
                       " FROM BM_YD0000 d WHERE d.YPNM00 = YK_YPMXZ0.YPNM00) u"),
        QStringLiteral("WHERE YPNM00 = ANY (CAST(? AS integer[])) AND YKBMBH + 0 = ? AND JZRQ00 >= ?"
                       " AND JZRQ00 <= ? AND SFSH00 IN ('Y', 'J')"),
        // audited rows not yet carried forward come after all others
        QStringLiteral("ORDER BY ") + (drugs.size() > 1 ? QStringLiteral("YPNM00,") : QString()) +
            QStringLiteral("CASE WHEN SFSH00 = 'Y' AND YJZRQ0 IS NULL THEN '99999999' ELSE SHRQ00 END,"
                           "SHRQ00,substr(JZRQ00,1,6),SHSJ00,MXZLSH")};
    s.params = {IntArray(drugs), store, start, end};
    return s;
}

// Reads a comma-separated list of stock-take numbers, all or nothing: "12, 15" gives 12 and 15,
// while "12,,15", "12,a" and empty text give nullopt. The limit of 18 digits keeps each number
// within qint64, so toLongLong cannot overflow.
std::optional<QList<qint64>> StockTakeNumbers(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,18}$"));
    QList<qint64> takes;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString n = part.trimmed();
        if (!number.match(n).hasMatch())
            return std::nullopt;
        takes << n.toLongLong();
    }
    return takes;
}

// Tells whether the store already has opening rows, which WriteOpeningRows would replace.
bool HasOpeningRows(int store, SqlSession &session)
{
    QSqlQuery q = session.exec(QStringLiteral("SELECT 1 FROM YK_YPMXZ0 WHERE ZY0000 = ? AND YKBMBH = ? LIMIT 1"),
                               {OpeningSummary, store});
    return q.next();
}

// Replaces all opening rows of the store with the lines of the given stock-takes. The caller must
// hold a transaction: a failure between the delete and the insert would otherwise leave the store
// without opening rows. An empty list only deletes.
void WriteOpeningRows(int store, const QList<qint64> &takes, SqlSession &session)
{
    RequireTransaction(session);
    QStringList keys;
    for (qint64 t : takes)
        keys << QString::number(t);
    const QString list = QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
    session.exec(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE ZY0000 = ? AND YKBMBH = ?"), {OpeningSummary, store});
    // Each stock-take line becomes one row with no movement, just a balance: 12 counted at a
    // PDDJ00 of 2.35 gives ZYJCJE 28.20. JZRQ00 keeps the confirmation date, while SHRQ00 is the
    // following day, computed as a real date so that month ends roll over. A drug present in two
    // of the takes gets two rows.
    session.exec(
        QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, ZY0000, JZDW00, ZHL000,"
            " SLSL00, SLJE00, FCSL00, FCJE00, SFJZ00, SHRQ00, SHSJ00, SFSH00, ZYJCSL, ZYJCJE, ZYGJJE)"
            " SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), ?, a.YPNM00, a.YPMC00, a.YPGG00, b.QRRQ00, b.QRSJ00, ?,"
            " a.PDDW00, a.ZHL000, 0, 0.00, 0, 0.00, 'Z',"
            " to_char(to_date(b.QRRQ00, 'YYYYMMDD') + 1, 'YYYYMMDD'), b.QRSJ00, 'J',"
            " a.SJSL00, round(a.SJSL00 * a.PDDJ00, 2), round(a.SJSL00 * a.GJJ000, 2)"
            " FROM YK_YPPDMX a JOIN YK_YPPD00 b ON a.YPPDPC = b.YPPDPC WHERE a.YPPDPC = ANY (CAST(? AS bigint[]))"
            " ORDER BY a.YPPDPC, a.YPNM00"),
        {store, OpeningSummary, list});
}
