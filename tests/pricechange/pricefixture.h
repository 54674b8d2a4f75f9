#pragma once
// Price changes of the demo hospital's central store (24) for the tests: stock in
// odd quantities (batches received in the base unit, so their stock is a fraction
// of a stock unit) in the store and in both pharmacies (31, 32), and a sheet saved
// as the entry screen saves it.
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "pricechange/pricechangesheet.h"
#include "testdb.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace pricefixture {

const QList<int> Drugs{1, 9, 22};

// A confirmed receipt into the store of one batch per drug in the base unit.
inline void receiveInBaseUnits(TestDb &db, int drug, double baseUnits)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                            " VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                            " FPGJDJ, KL0000, LSDJ00, SCPH00, YPSXRQ)"
                            " SELECT ?, YPNM00, YPMC00, YPGG00, JLDW00, 1, ?, round(GJJ000 / K2J000, 4), 1,"
                            " round(LSJ000 / K2J000, 4), 'ODD' || YPNM00, '20291231'"
                            " FROM BM_YD0000 WHERE YPNM00 = ?"),
             {no, baseUnits, drug});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
}

// A confirmed receipt into the store of one batch of the drug bought at the given
// price per box: in boxes, or in the base unit (a part box) at that price per unit.
inline void receiveAt(TestDb &db, int drug, double quantity, bool inBoxes, double boxPrice)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                            " VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                            " FPGJDJ, KL0000, LSDJ00, SCPH00, YPSXRQ)"
                            " SELECT ?, YPNM00, YPMC00, YPGG00, CASE WHEN ? THEN KCDW00 ELSE JLDW00 END,"
                            " CASE WHEN ? THEN K2J000 ELSE 1 END, ?,"
                            " CASE WHEN ? THEN ?::numeric ELSE round(?::numeric / K2J000, 4) END, 1,"
                            " CASE WHEN ? THEN LSJ000 ELSE round(LSJ000 / K2J000, 4) END, 'AT' || ?, '20291231'"
                            " FROM BM_YD0000 WHERE YPNM00 = ?"),
             {no, inBoxes, inBoxes, quantity, inBoxes, boxPrice, boxPrice, inBoxes, boxPrice, drug});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
}

// Odd stock everywhere the sheet reaches.
inline void stockEverywhere(TestDb &db)
{
    receiveInBaseUnits(db, 1, 7);
    receiveInBaseUnits(db, 9, 5);
    receiveInBaseUnits(db, 22, 13);
    db.admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, LSDJ00)"
                            " SELECT 31, YPNM00, KCDW00, 37, LSJ000 FROM BM_YD0000 WHERE YPNM00 IN (1, 9, 22)"
                            " ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = 37"));
    db.admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 19 WHERE YFBMBH = 32 AND YPNM00 IN (1, 22)"));
}

// The catalogue's line of a drug, with new prices.
inline PriceChangeLine line(TestDb &db, int drug, double retail, double purchase)
{
    PriceChangeLine l;
    l.YPNM00 = drug;
    l.YPMC00 = db.adminValue(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug}).toString();
    l.TJDW00 = db.adminValue(QStringLiteral("SELECT KCDW00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug}).toString();
    l.ZHL000 = db.adminValue(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug}).toDouble();
    l.YLSDJ0 = db.adminValue(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug}).toDouble();
    l.YPFDJ0 = db.adminValue(QStringLiteral("SELECT GJJ000 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug}).toDouble();
    l.GJPJDJ = l.YPFDJ0;
    l.XLSDJ0 = retail;
    l.XPFDJ0 = purchase;
    l.SJKC00 = 0;
    return l;
}

// A sheet of the store saved on the main connection.
inline QString save(QList<PriceChangeLine> lines, const QString &mode = QStringLiteral("N"),
                    const QString &date = QString(), const QString &time = QString())
{
    PriceChangeHead head;
    head.YKBMBH = 24;
    head.CZYBH0 = 1002;
    head.ZTYFJG = mode;
    head.YYTJRQ = date;
    head.YYTJSJ = time;
    DbTransaction t;
    const QString no = SavePriceChange(head, lines, His());
    t.commit();
    return no;
}

} // namespace pricefixture
