/*
 * Builds the SQL text, sort order and bound values for reading a store's drug ledger, and runs
 * none of it. Each statement function fills params in the order of the ? marks in sql, so a
 * condition and its value must move together. The window's bounds compare date and time joined as
 * text, and no function here normalises the window, so that is up to the caller. The statement for
 * all drugs returns formatted text through the small helpers, while the spreadsheet statement
 * converts units in its own SQL and pairs by position with the caption list.
 */
#include "stock/stockledger.h"

namespace {

// The opening rows of a carry-forward, shown only when the site wants them.
const QString OpeningRow = QStringLiteral("SFSH00 = 'J' AND ZY0000 LIKE '初期数%'");

// Both values go in with one arg call, so the inserted expression is not scanned again for place
// markers. expr becomes part of the SQL itself: pass column expressions, not typed input.
QString fmt(const QString &expr, const char *pattern)
{
    return QStringLiteral("rtrim(btrim(to_char(%1, '%2')), '.')").arg(expr, QLatin1String(pattern));
}
QString qty(const QString &e)
{
    return fmt(e, "FM9999990.009");
}
QString money(const QString &e)
{
    return fmt(e, "FM9999990.00");
}
QString price(const QString &e)
{
    return fmt(e, "FM9999990.0099");
}

// A ledger row keeps its quantities and unit prices in its own unit (ZHL000 base
// units each); the pages show every row in the drug's stock unit (K2J000).
QString inStockUnits(const QString &quantity)
{
    // With ZHL 10 and K2J 100, 50 row units are 50 * 10 / 100 = 5 stock units. The text names the
    // aliases w and d, so the statement must have both, with zero factors already replaced.
    return QStringLiteral("round(%1 * w.ZHL / d.K2J, 3)").arg(quantity);
}
QString perStockUnit(const QString &unitPrice)
{
    // The inverse factor keeps the amount unchanged: 2.00 per row unit becomes 2.00 * 100 / 10 =
    // 20.00 per stock unit, and 50 * 2.00 equals 5 * 20.00.
    return QStringLiteral("round(%1 * d.K2J / w.ZHL, 4)").arg(unitPrice);
}

} // namespace

void LedgerWindow::Normalise()
{
    // Text comparison gives calendar order because YYYYMMDD has a fixed width. A single day from
    // 10:00:00 to 08:00:00 is left alone and matches no row.
    if (endDate < startDate)
        std::swap(startDate, endDate);
}

// Joins the optional opening rows (JB0000 '0') and the ordinary rows ('1') with UNION ALL. For the
// ordinary rows the joined date and time trims the edge days: with an end of 20240131 17:00:00, a
// row of that day at 18:00:00 passes the date test but fails the joined one.
LedgerStatement SingleDrugLedger(int store, int drug, const LedgerWindow &w, bool showOpening)
{
    LedgerStatement s;
    QStringList parts;
    if (showOpening) {
        // The trailing A. qualifies the first column of OpeningRow; the second resolves by itself
        // because this select reads a single view. There is no end time test here, so five values
        // are bound against six below.
        parts << QStringLiteral(
                     "SELECT A.*, '0' AS JB0000 FROM VW_YK_YPFLMXZDYPCX A WHERE A.YPNM00 = ? AND A.YKBMBH = ?"
                     " AND A.JZRQ00 >= ? AND A.JZRQ00 <= ? AND A.JZRQ00 || A.JZSJ00 >= ? AND A.") +
                     OpeningRow;
        s.params << drug << store << w.startDate << w.endDate << w.st1();
    }
    parts << QStringLiteral("SELECT B.*, '1' AS JB0000 FROM VW_YK_YPFLMXZDYPCX B WHERE B.YPNM00 = ? AND B.YKBMBH = ?"
                            " AND B.JZRQ00 >= ? AND B.JZRQ00 <= ? AND B.JZRQ00 || B.JZSJ00 >= ?"
                            " AND B.JZRQ00 || B.JZSJ00 <= ? AND B.SFSH00 <> 'J'");
    s.params << drug << store << w.startDate << w.endDate << w.st1() << w.st2();
    // The union is wrapped as D because PostgreSQL lets an ORDER BY directly on a union name only
    // result columns, not an expression such as JZRQ00 || JZSJ00.
    s.sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") D");
    s.order = QStringLiteral(" ORDER BY JZRQ00 || JZSJ00, MXZLSH");
    return s;
}

// Takes the highest MXZLSH up to the window's end as the last row and reads it through the view.
// With no such row max is null, the comparison fails and the result is empty. The window's start
// plays no part.
LedgerStatement LastDrugBalance(int store, int drug, const LedgerWindow &w, bool showOpening)
{
    LedgerStatement s;
    // The SFSH00 test has its own parentheses so that the optional OR cannot bypass the drug, time
    // and store conditions. The OR adds no ? mark, so the same three values fit both forms.
    s.sql = QStringLiteral("SELECT * FROM VW_YK_YPFLMXZDYPCX WHERE MXZLSH = (SELECT max(MXZLSH) FROM YK_YPMXZ0"
                           " WHERE YPNM00 = ? AND JZRQ00 || JZSJ00 <= ? AND YKBMBH = ? AND (SFSH00 <> 'J'") +
            (showOpening ? QStringLiteral(" OR (") + OpeningRow + QLatin1Char(')') : QString()) + QStringLiteral("))");
    s.order = QStringLiteral(" ORDER BY MXZLSH");
    s.params << drug << w.st2() << store;
    return s;
}

// w holds the window's rows and d one row per drug that passes the filter. Both halves of the
// union join the two, so a drug filtered out or missing from BM_YD0000 loses its detail and
// summary rows together. The halves pair columns by position: a column added to one needs the same
// place in the other. JZXZ00 'R' fills the receipt columns and 'C' the issue columns; the balance
// columns do not depend on it.
LedgerStatement AllDrugLedger(int store, int drug, const LedgerWindow &w, const DrugFilter &filter,
                              const QString &status)
{
    LedgerStatement s;
    // Bound twice, as the LIKE pattern and for the comparison with '-1'. A filter of 12 becomes
    // 12%, which drops drugs without a BM_CJYLBM match; an empty one becomes -1, which switches
    // the test off and keeps them.
    const QString secondary = filter.secondary.isEmpty() ? QStringLiteral("-1") : filter.secondary + QLatin1Char('%');
    // The window's rows are read once; each drug is grouped once (its row count, its
    // last row, which closes the drug as its summary) and only then looked up in the
    // catalogue, so the drug look-ups and filters cost one probe per drug, not per row.
    // d stays materialised: the row estimate of the window is poor, and inlined the
    // planner probes the catalogue for every ledger row again. The summary rows join the
    // window to each drug's last row, so the joined rows are never held a second time.
    s.sql = QStringLiteral(
                "WITH w AS (SELECT a.MXZLSH, a.YPNM00, a.YPMC00, a.YPGG00, a.JZRQ00, a.JZSJ00, a.JZXZ00,"
                " a.DJH000, a.RCLXMC, a.ZY0000, a.SFSH00, a.JZDW00, a.YPRKPC, a.SLSL00, a.SLDJ00, a.SLJE00,"
                " a.GJSLJE, a.FCSL00, a.FCDJ00, a.FCJE00, a.GJFCJE, a.GJDJ00, a.JCSL00, a.JCDJ00, a.JCJE00,"
                " a.JCGJDJ, a.JCGJJE, a.SCPH00, a.YPSXRQ, a.PZWH00, a.ZBQNM0, COALESCE(NULLIF(a.ZHL000, 0), 1) AS ZHL"
                " FROM YK_YPMXZ0 a"
                " WHERE a.YKBMBH = ? AND a.JZRQ00 BETWEEN ? AND ? AND a.JZRQ00 || a.JZSJ00 BETWEEN ? AND ?"
                " AND (a.SFSH00 <> 'J' OR ((SELECT YK_PARAM('YK_YPZYSFDYNCQS')) = 'Y' AND a.ZY0000 LIKE '初期数%'"
                " AND a.SFSH00 = 'J'))"
                " AND (a.YPNM00 = ? OR ? = -1)),"
                " d AS MATERIALIZED (SELECT n.YPNM00, n.ROWCNT, n.LASTROW, b.YPBM00, g.GHDWMC, b.ZBXH00, z.ZBQMC0,"
                " COALESCE(NULLIF(b.K2J000, 0), 1) AS K2J, b.KCDW00"
                " FROM (SELECT YPNM00, count(*) AS ROWCNT, max(MXZLSH) AS LASTROW FROM w GROUP BY YPNM00) n"
                " JOIN BM_YD0000 b ON b.YPNM00 = n.YPNM00"
                " LEFT JOIN BM_CJYLBM c ON c.LSH000 = b.CYLLSH LEFT JOIN BM_YPGHDW g ON g.GHDWNM = b.GHDWNM"
                " LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = b.ZBQNM0"
                " WHERE b.LBBH00 LIKE ? AND b.YLBH00 LIKE ? AND b.JXBH00 LIKE ?"
                " AND (c.CJYLBH LIKE ? OR ? = '-1')"
                " AND (? = '-1' OR (? = '0' AND b.TZRQ00 IS NULL) OR (? = '1' AND b.TZRQ00 IS NOT NULL)))"
                " SELECT X.* FROM ("
                // summary rows: each drug's last row of the window
                "SELECT d.YPBM00, '2' AS JB0000, d.ROWCNT || '条账目' AS JZRQ00, '' AS JZSJ00, w.MXZLSH,"
                " '  结余：' AS RCLXMC, '到截止日期库存量:' || %1 AS YPMC00, '金额:' || %2 AS YPGG00,"
                " NULL::text AS SLSL00, NULL::text AS SLGJDJ, NULL::text AS SLDJ00, NULL::text AS GJSLJE,"
                " NULL::text AS SLJE00, NULL::text AS FCSL00, NULL::text AS FCGJDJ, NULL::text AS FCDJ00,"
                " NULL::text AS GJFCJE, NULL::text AS FCJE00, NULL::text AS JCSL00, NULL::text AS JCGJDJ,"
                " NULL::text AS JCDJ00, NULL::text AS JCGJJE, NULL::text AS JCJE00, NULL::text AS JZDW00,"
                " NULL::text AS DJH000, NULL::text AS ZY0000, NULL::text AS SFSH00,"
                " d.GHDWMC, m.SCCJZW, d.ZBQMC0, d.ZBXH00::text AS ZBXH00, w.YPSXRQ::text AS YPSXRQ,"
                " w.PZWH00, w.SCPH00, m.FPH000 AS RKFPH0, m.FPRQ00::text AS RKFPRQ, w.YPNM00"
                " FROM w JOIN d ON d.LASTROW = w.MXZLSH LEFT JOIN YK_YPRKMX m ON m.YPRKPC = w.YPRKPC"
                " UNION ALL "
                // detail rows
                "SELECT d.YPBM00, '1', w.JZRQ00, w.JZSJ00, w.MXZLSH, w.RCLXMC, w.YPMC00, w.YPGG00,"
                " CASE WHEN w.JZXZ00 = 'R' THEN %3 END, CASE WHEN w.JZXZ00 = 'R' THEN %4 END,"
                " CASE WHEN w.JZXZ00 = 'R' THEN %5 END, CASE WHEN w.JZXZ00 = 'R' THEN %6 END,"
                " CASE WHEN w.JZXZ00 = 'R' THEN %7 END,"
                " CASE WHEN w.JZXZ00 = 'C' THEN %8 END, CASE WHEN w.JZXZ00 = 'C' THEN %4 END,"
                " CASE WHEN w.JZXZ00 = 'C' THEN %9 END, CASE WHEN w.JZXZ00 = 'C' THEN %10 END,"
                " CASE WHEN w.JZXZ00 = 'C' THEN %11 END,"
                " %1, %12, %13, %14, %2, COALESCE(d.KCDW00, w.JZDW00), w.DJH000, w.ZY0000, w.SFSH00,"
                " d.GHDWMC, m.SCCJZW, z.ZBQMC0, m.ZBXH00::text, w.YPSXRQ::text, w.PZWH00, w.SCPH00,"
                " m.FPH000, m.FPRQ00::text, w.YPNM00"
                " FROM w JOIN d ON d.YPNM00 = w.YPNM00 LEFT JOIN YK_YPRKMX m ON m.YPRKPC = w.YPRKPC"
                " LEFT JOIN BM_ZBQZD0 z ON z.ZBQNM0 = w.ZBQNM0"
                ") X")
                .arg(qty(inStockUnits(QStringLiteral("w.JCSL00"))), money(QStringLiteral("w.JCJE00")),
                     qty(inStockUnits(QStringLiteral("w.SLSL00"))), price(perStockUnit(QStringLiteral("w.GJDJ00"))),
                     price(perStockUnit(QStringLiteral("w.SLDJ00"))), money(QStringLiteral("w.GJSLJE")),
                     money(QStringLiteral("w.SLJE00")), qty(inStockUnits(QStringLiteral("w.FCSL00"))),
                     price(perStockUnit(QStringLiteral("w.FCDJ00"))))
                .arg(money(QStringLiteral("w.GJFCJE")), money(QStringLiteral("w.FCJE00")),
                     price(perStockUnit(QStringLiteral("w.JCGJDJ"))), price(perStockUnit(QStringLiteral("w.JCDJ00"))),
                     money(QStringLiteral("w.JCGJJE")));
    // JB0000 must sort before the date because a summary row carries its row count, such as 3条账目,
    // in JZRQ00. Detail rows have '1' and the summary '2', so the summary closes the drug.
    s.order = QStringLiteral(" ORDER BY YPBM00, JB0000, JZRQ00 || JZSJ00, MXZLSH");
    // Seven values belong to w and eight to d. An empty class, pharmacology or dosage code becomes
    // a bare %, which matches any code but not a null one.
    s.params << store << w.startDate << w.endDate << w.st1() << w.st2() << drug << drug
             << filter.classCode + QLatin1Char('%') << filter.pharmRoot + QLatin1Char('%')
             << filter.dosageForm + QLatin1Char('%') << secondary << secondary << status << status << status;
    return s;
}

// Amounts at purchase price use the row's own unit, since the unit factors cancel in quantity
// times price: 50 * 2.00 = 100.00, and a retail amount of 120.00 leaves a difference of 20.00.
// KL0000 is retail over purchase price, 2.40 / 2.00 = 1.20, or 0 when the purchase price is null
// or zero, which avoids a division by zero.
LedgerStatement LedgerSheetRows(int store, const LedgerWindow &w, const DrugFilter &filter)
{
    LedgerStatement s;
    s.sql = QStringLiteral(
        // quantities and unit prices in the drug's stock unit, as on the ledger pages
        "SELECT YPMC00, YPGG00, DJH000, JZRQ00, RCLXMC, ZY0000, round(SLSL00 * u.zhl / u.k2j, 3) AS SLSL00,"
        " CASE WHEN JZXZ00 = 'R' THEN round(GJDJ00 * u.k2j / u.zhl, 4) END AS SLGJDJ,"
        " CASE WHEN JZXZ00 = 'R' THEN CASE WHEN COALESCE(GJDJ00, 0) = 0 THEN 0 ELSE round(SLDJ00 / GJDJ00, 2) END"
        " END AS KL0000, round(SLDJ00 * u.k2j / u.zhl, 4) AS SLDJ00,"
        " CASE WHEN JZXZ00 = 'R' THEN round(SLSL00 * GJDJ00, 2) END AS SLJZJE, SLJE00,"
        " CASE WHEN JZXZ00 = 'R' THEN SLJE00 - round(SLSL00 * GJDJ00, 2) END AS SLCJ00,"
        " round(FCSL00 * u.zhl / u.k2j, 3) AS FCSL00,"
        " CASE WHEN JZXZ00 = 'C' THEN round(GJDJ00 * u.k2j / u.zhl, 4) END AS FCGJDJ,"
        " round(FCDJ00 * u.k2j / u.zhl, 4) AS FCDJ00,"
        " CASE WHEN JZXZ00 = 'C' THEN round(GJDJ00 * FCSL00, 2) END AS FCJJJE, FCJE00,"
        " CASE WHEN JZXZ00 = 'C' THEN FCJE00 - round(GJDJ00 * FCSL00, 2) END AS FCCJ00,"
        " round(JCSL00 * u.zhl / u.k2j, 3) AS JCSL00, round(JCGJDJ * u.k2j / u.zhl, 4) AS JCGJDJ,"
        " round(JCDJ00 * u.k2j / u.zhl, 4) AS JCDJ00, JCGJJE, JCJE00, JCJE00 - JCGJJE AS JCCJ00"
        // The store's own rows only: another store's rows carry that store's balances.
        " FROM YK_YPMXZ0 CROSS JOIN LATERAL (SELECT COALESCE(NULLIF(YK_YPMXZ0.ZHL000, 0), 1) AS zhl,"
        " COALESCE((SELECT NULLIF(d.K2J000, 0) FROM BM_YD0000 d WHERE d.YPNM00 = YK_YPMXZ0.YPNM00), 1) AS k2j) u"
        " WHERE YKBMBH = ? AND JZRQ00 >= ? AND JZRQ00 <= ? AND JZRQ00 || JZSJ00 >= ?"
        " AND JZRQ00 || JZSJ00 <= ? AND SFSH00 <> 'J' AND YPNM00 IN (SELECT YPNM00 FROM VW_YK_YPZMCX WHERE 1 = 1");
    s.params << store << w.startDate << w.endDate << w.st1() << w.st2();
    // DrugFilterConditions takes params to add its own values, so it must run after the window's
    // five values are in and before the store of the closing condition is added.
    s.sql += DrugFilterConditions(filter, s.params);
    s.sql += QStringLiteral(" AND YKBMBH = ? AND TZRQ00 IS NULL)");
    s.order = QStringLiteral(" ORDER BY YPNM00, MXZLSH");
    s.params << store;
    return s;
}

// Pairs by position with the select list of LedgerSheetRows: the ninth caption, 收入数|单价|加成率, heads
// KL0000. A column added or moved there needs the same change here; the bars separate heading
// levels.
QStringList LedgerSheetColumns()
{
    return {QStringLiteral("药品名称"),
            QStringLiteral("规格"),
            QStringLiteral("单据号"),
            QStringLiteral("日期"),
            QStringLiteral("出入库分类"),
            QStringLiteral("摘要"),
            QStringLiteral("收入数|数量"),
            QStringLiteral("收入数|单价|进价"),
            QStringLiteral("收入数|单价|加成率"),
            QStringLiteral("收入数|单价|零价"),
            QStringLiteral("收入数|金额|进价"),
            QStringLiteral("收入数|金额|零价"),
            QStringLiteral("收入数|金额|差价"),
            QStringLiteral("付出数|数量"),
            QStringLiteral("付出数|单价|进价"),
            QStringLiteral("付出数|单价|零价"),
            QStringLiteral("付出数|金额|进价"),
            QStringLiteral("付出数|金额|零价"),
            QStringLiteral("付出数|金额|差价"),
            QStringLiteral("结存数|数量"),
            QStringLiteral("结存数|单价|进价"),
            QStringLiteral("结存数|单价|零价"),
            QStringLiteral("结存数|金额|进价"),
            QStringLiteral("结存数|金额|零价"),
            QStringLiteral("结存数|金额|差价")};
}
