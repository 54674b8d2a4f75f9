/*
 * Creates and deletes the stock rows in YK_YPKCXX that make a drug part of a store. The drugs go
 * to the database as one array value, so a single statement handles the whole list, and new rows
 * copy their prices and limits from BM_YD0000. AttachDrugsToStore and DetachDrugsFromStore open
 * their own transaction, while GiveDrugsTheirStoreRow works inside the caller's.
 */
#include "catalogue/storemembership.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// The drugs as one bound array value.
QString drugArray(const QList<int> &drugs)
{
    // Builds a PostgreSQL array literal: 12 and 15 become "{12,15}", and an empty list becomes
    // "{}", which matches no row.
    QStringList numbers;
    for (int drug : drugs)
        numbers << QString::number(drug);
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

bool IsResearchStore(int store, const QString &researchStores)
{
    // Commas around both sides make the match exact: store 1 is sought as ",1,", which ",12,31,"
    // does not contain. The list must hold no blanks, since "12, 1" would not match 1.
    const QString list = QLatin1Char(',') + researchStores + QLatin1Char(',');
    return list.contains(QLatin1Char(',') + QString::number(store) + QLatin1Char(','));
}

QString StockHeldCondition(bool tinyIsNone)
{
    // The tolerant form also leaves out the amounts KCJE00 and KCGJJE, so a row with 0.0004 in
    // stock and some money left counts as empty there but not in the strict form.
    return tinyIsNone ? QStringLiteral("(ABS(KCSL00)>=0.001 OR ABS(JLKCSL)>=0.001)")
                      : QStringLiteral("(KCSL00<>0 OR JLKCSL<>0 OR KCJE00<>0 OR KCGJJE<>0)");
}

void AttachDrugsToStore(int store, const QList<int> &drugs)
{
    DbTransaction transaction;
    // There is no conflict clause here, so one row the database refuses fails the whole statement
    // and the commit is not reached.
    His().exec(QStringLiteral("INSERT INTO YK_YPKCXX (YPNM00,YKBMBH,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,"
                              "KCXX00,KCSL00,KCJE00,KCGJJE,ZYJCSL,ZYJCJE,ZYGJJE) "
                              "(SELECT YPNM00,?,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,KCXX00,0,0,0,0,0,0"
                              " FROM BM_YD0000 WHERE YPNM00 = ANY(CAST(? AS integer[])))"),
               {store, drugArray(drugs)});
    transaction.commit();
}

void GiveDrugsTheirStoreRow(const QList<int> &drugs)
{
    RequireTransaction(His());
    if (drugs.isEmpty())
        return;
    // The store comes from the drug's own YKBMBH, and drugs without one are passed over. Rows
    // already present are skipped, so a repeated call changes nothing.
    His().exec(QStringLiteral("INSERT INTO YK_YPKCXX (YPNM00,YKBMBH,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,KCXX00,"
                              "KCSL00,KCJE00,KCGJJE,ZYJCSL,ZYJCJE,ZYGJJE)"
                              " SELECT YPNM00,YKBMBH,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,KCXX00,0,0,0,0,0,0"
                              " FROM BM_YD0000 WHERE YPNM00 = ANY(CAST(? AS integer[])) AND YKBMBH IS NOT NULL"
                              " ON CONFLICT DO NOTHING"),
               {drugArray(drugs)});
}

QString DetachDrugsFromStore(int store, const QList<int> &drugs, bool ignoreBelowThousandth)
{
    const QVariantList params{store, drugArray(drugs)};
    DbTransaction transaction;
    // The locks are taken in key order, so two detachments with drugs in common wait for one
    // another instead of deadlocking.
    His().exec(QStringLiteral("SELECT YPNM00 FROM YK_YPKCXX WHERE YKBMBH=? AND YPNM00 = ANY(CAST(? AS integer[]))"
                              " ORDER BY YPNM00 FOR UPDATE"),
               params);
    QSqlQuery stock = His().exec(
        QStringLiteral("SELECT COUNT(1) COUNT0 FROM YK_YPKCXX WHERE YKBMBH=? AND YPNM00 = ANY(CAST(? AS integer[]))") +
            QStringLiteral(" AND ") + StockHeldCondition(ignoreBelowThousandth),
        params);
    // Both refusals return before the commit, when nothing has been written yet.
    if (stock.next() && stock.value(0).toInt() > 0)
        return ignoreBelowThousandth
                   ? QStringLiteral(
                         "药品在药库还有库存,库存数量大于或等于0.001可忽略值,无法移去！请在药库系统库存查询菜单查"
                         "询确认！")
                   : QStringLiteral("药品库存数量大于零，无法移去！请在药库系统库存查询菜单查询确认！");
    // One unaudited row is enough to refuse; the one with the lowest MXZLSH is named in the
    // message.
    QSqlQuery ledger = His().exec(QStringLiteral("SELECT RCLXMC, DJH000 FROM YK_YPMXZ0 WHERE YKBMBH=?"
                                                 " AND YPNM00 = ANY(CAST(? AS integer[])) AND SFSH00='N'"
                                                 " ORDER BY MXZLSH LIMIT 1"),
                                  params);
    if (ledger.next())
        return QStringLiteral("药库系统有药品单据未审核(类型:") + ledger.value(0).toString() +
               QStringLiteral(",单据号:") + ledger.value(1).toString() + QStringLiteral("),无法移去！");
    His().exec(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=? AND YPNM00 = ANY(CAST(? AS integer[]))"), params);
    transaction.commit();
    return QString();
}
