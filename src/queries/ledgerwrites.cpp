/*
 * Sends each write as SQL with bound values on the session handed in, and neither begins nor
 * commits a transaction itself. Limits, the period row and the adjustment row are changed by plain
 * statements; the balance check and both withdrawals are stored functions called through SELECT.
 */
#include "queries/ledgerwrites.h"

void WritePharmacyLimits(int drug, const QVariant &upper, const QVariant &lower, SqlSession &db)
{
    // The drug alone selects the rows, so the limits go to its row in every pharmacy.
    db.exec(QStringLiteral("UPDATE YF_YPKCXX SET YFKCSX=?::numeric, YFKCXX=?::numeric WHERE YPNM00=?"),
            {upper, lower, drug});
}

void WriteLedgerReportPeriod(int store, const LedgerReportPeriod &period, SqlSession &db)
{
    // The advisory lock works even when no parameter row exists yet, and PostgreSQL releases it
    // when the transaction ends.
    db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('XT_GYBBCS'), hashtext('YK_JCCYB'))"));
    db.exec(QStringLiteral("DELETE FROM XT_GYBBCS WHERE BBDH00='YK_JCCYB'"));
    db.exec(
        QStringLiteral("INSERT INTO XT_GYBBCS (BBCS10,BBDH00,KSRQ00,KSSJ00,JSRQ00,JSSJ00,BBCS20)"
                       " VALUES (?,'YK_JCCYB',?,?,?,?,?)"),
        {QString::number(store), period.startDate, period.startTime, period.endDate, period.endTime, period.tender});
}

void WriteMonthlyAdjustment(int store, const QString &month, const QVariant &name, const QVariantList &amounts,
                            SqlSession &db)
{
    // The placeholders are positional: the name, exactly eight amounts, then store and month.
    QVariantList params{name};
    params << amounts << store << month;
    db.exec(QStringLiteral("UPDATE YK_JXCYB0 SET XMMC00 = ?, XYGJJE = CAST(? AS numeric),"
                           " XYLSJE = CAST(? AS numeric), CYGJJE = CAST(? AS numeric),"
                           " CYLSJE = CAST(? AS numeric), ZYGJJE = CAST(? AS numeric),"
                           " ZYLSJE = CAST(? AS numeric), YXGJJE = CAST(? AS numeric),"
                           " YXLSJE = CAST(? AS numeric)"
                           " WHERE YKBMBH = ? AND JZYF00 = ? AND XMBH00 = '55' AND XH0000 = 5"),
            params);
    db.exec(QStringLiteral("SELECT SP_YK_JCCYBBCHECK(?, ?)"), {store, month});
}

void CancelMonthCarryForward(int store, const QString &month, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_QXKCJZ(?, ?)"), {store, month});
}

void CancelMomentCarryForward(int store, const QString &moment, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_QXKCJZ_GD(?, ?)"), {store, moment});
}
