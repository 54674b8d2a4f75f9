/*
 * Compares a requested drug quantity with stock rows read over the main connection, and records
 * window state changes. The checks do the unit conversion on doubles, then hand the numbers back
 * as texts that the SQL casts to NUMERIC, so the final subtraction runs in the database. The two
 * pharmacy checks share one column list and one row test, which keeps their parameter order and
 * tolerance alike; the store check has its own query and no tolerance. The log write stands apart,
 * with its own transaction.
 */
#include "foundation/stockchecks.h"
#include "foundation/transaction.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"

#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

QString FloatText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 times 3 is held as 0.30000000000000004 and
    // comes out as "0.3".
    return QString::number(value, 'g', 15);
}

double TextToFloat(const QString &text)
{
    double v = 0;
    if (!ParseDecimal(text, v))
        throw std::runtime_error(NotAFloatMessage(text).toStdString());
    return v;
}

namespace {

// The number of base units in one stock unit; 0 when the drug has none.
double StockUnitFactor(const QString &ypnm)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00=?"), {ypnm});
    return q.next() ? q.value(0).toDouble() : 0.0;
}

// Enough when the remainder is not negative, or the shortage in stock units is below a thousandth.
bool PharmacyRowEnough(QSqlQuery &q)
{
    // The first column is stock minus quantity, the second the shortage divided by K2J000. With
    // 9.995 in stock, 10 wanted and a factor of 10 they are -0.005 and 0.0005, which still passes.
    if (!q.next())
        return false;
    return q.value(0).toDouble() >= 0 || q.value(1).toDouble() <= 0.001;
}

// The five placeholders take conversion, quantity, quantity, conversion and factor, in that order.
// A caller binds these first and the values of its own WHERE clause after them.
QString PharmacyStockColumns()
{
    // The amounts stay decimal inside the database, as they were written.
    return QStringLiteral(
        "SELECT ROUND(COALESCE(SJKCSL,0)/CAST(? AS NUMERIC),6)-CAST(? AS NUMERIC) AS SJKCSL,"
        "(CAST(? AS NUMERIC)-ROUND(COALESCE(SJKCSL,0)/CAST(? AS NUMERIC),6))/CAST(? AS NUMERIC) AS jdKCSL");
}

// Prices per stock unit, rounded to cents with halves to the even neighbour.
QString PricePerStockUnit(const QString &price, const QString &conversion, double k)
{
    // Dividing by the conversion gives the price of a base unit, and k scales it up: "2.5" with
    // conversion 10 and k 100 becomes 25.
    const double v = TextToFloat(price) / TextToFloat(conversion) * k;
    // Rounding works on whole cents: 0.125 becomes 12.5, then 12, and is returned as "0.12".
    return FloatText(std::nearbyint(v * 100) / 100);
}

} // namespace

bool IsStoreStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                        const QString &storeDept)
{
    // Both sides are compared in base units: 3 units with conversion 10 ask for "30", and half a
    // stock unit with K2J000 100 holds 50, leaving 20.
    const QString wanted = FloatText(TextToFloat(quantity) * TextToFloat(conversion));
    QSqlQuery q = His().exec(QStringLiteral("SELECT COALESCE(a.KCSL00,0)*b.K2J000-CAST(? AS NUMERIC) AS KCSL00"
                                            " FROM YK_YPKCXX a JOIN BM_YD0000 b ON b.YPNM00=a.YPNM00"
                                            " WHERE a.YPNM00=? AND a.YKBMBH=?"),
                             {wanted, ypnm, storeDept});
    // A missing row on either side of the join yields no result, which counts as a rest of zero
    // and so as enough.
    const double rest = q.next() ? q.value(0).toDouble() : 0.0;
    return rest >= 0;
}

bool IsPharmacyStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                           const QString &pharmacyDept)
{
    const QString k = FloatText(StockUnitFactor(ypnm));
    QSqlQuery q = His().exec(PharmacyStockColumns() + QStringLiteral(" FROM YF_YPKCXX WHERE YFBMBH=? AND YPNM00=?"),
                             {conversion, quantity, quantity, conversion, k, pharmacyDept, ypnm});
    return PharmacyRowEnough(q);
}

bool IsPharmacyBatchStockEnough(const QString &ypnm, const QString &quantity, const QString &conversion,
                                const QString &batchNo, const QString &retailPrice, const QString &purchasePrice,
                                const QString &pharmacyDept)
{
    const double k = StockUnitFactor(ypnm);
    // LSDJ00 and GJDJ00 are matched per stock unit and to the cent, so the caller's prices must be
    // converted before they can select the batch row.
    const QString retail = PricePerStockUnit(retailPrice, conversion, k);
    const QString purchase = PricePerStockUnit(purchasePrice, conversion, k);
    QSqlQuery q = His().exec(
        PharmacyStockColumns() + QStringLiteral(" FROM YF_PCKCMX WHERE YFBMBH=? AND YPNM00=?"
                                                " AND SCPH00=? AND ROUND(LSDJ00,2)=CAST(? AS NUMERIC)"
                                                " AND ROUND(GJDJ00,2)=CAST(? AS NUMERIC)"),
        {conversion, quantity, quantity, conversion, FloatText(k), pharmacyDept, ypnm, batchNo, retail, purchase});
    return PharmacyRowEnough(q);
}

void WriteOperationLog(const QString &windowNo, const QString &oldState, const QString &newState)
{
    const QString text = QStringLiteral("XTDM:") + SystemCode + QStringLiteral(" 操作员:") + SessionEmployeeName +
                         QStringLiteral(" 操作员机器ip:") + WorkstationIp + QStringLiteral(" 操作内容：窗口") +
                         windowNo + QStringLiteral("状态") + oldState + QStringLiteral("->") + newState;
    // The transaction opens inside the try, so a failure to begin, insert or commit ends in the
    // same catch.
    try {
        DbTransaction tx;
        ExecSql(QStringLiteral("insert into XT_XTCZRZ(CZID00,CZTable,CZLX00,CZRYBM,CZNR00,DATAID)"
                               " values(nextval('SQ_XT_XTCZRZ_ID0000'),'BM_CKBM00',1,?,?,?)"),
                {SessionEmployeeId, text, windowNo});
        tx.commit();
    } catch (...) {
        // The log is a record of what happened; the window change itself stands.
    }
}
