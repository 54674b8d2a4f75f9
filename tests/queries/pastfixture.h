#pragma once
// Stock movements of the central store (24) around January and February 2030, posted
// as the confirmations post them: drug 1 (boxes of 24 capsules) received as 100 loose
// capsules and as 4.5 boxes at another price, issued from both batches at the same
// moment, a price-difference receipt with a negative purchase amount, a carry-forward
// on 1 February, and further receipts and issues in February; drug 27 (a patent
// medicine, boxes of 20) half a box; drug 30 (a herb kept in kg of 1000 g) 0.75 kg.
#include "../stock/stockfixture.h"
#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QString>

struct PastStockFixture {
    StockFixture &f;

    // A receipt of one line in the given unit and factor at its own prices, confirmed
    // (and audited when the audit date is given) at the date and time.
    void receive(const QString &no, const QString &date, const QString &time, int drug, const QString &unit, int factor,
                 const QString &qty, const QString &purchase, const QString &retail,
                 const QString &type = QStringLiteral("01"), const QString &audited = QString())
    {
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                   " ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00) VALUES (?, 24, 1002, 1003, 10101, ?,"
                                   " '01', 0, '0', ?, ?, 1002)"),
                    {no, type, date, time});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, KL0000, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                                   " SELECT ?, YPNM00, YPMC00, YPGG00, ?, ?, ?::numeric, ?::numeric, 1,"
                                   " ?::numeric, PFJ000, 0, ?, '20351231', ? FROM BM_YD0000 WHERE YPNM00 = ?"),
                    {no, unit, factor, qty, purchase, retail, no, date, drug});
        if (audited.isEmpty())
            f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = ?, QRSJ00 = ?, QRRBH0 = 1002"
                                       " WHERE RKDH00 = ?"),
                        {date, time, no});
        else
            f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = ?, QRSJ00 = ?,"
                                       " QRRBH0 = 1002, SHRQ00 = ?, SHSJ00 = '10:00:00' WHERE RKDH00 = ?"),
                        {date, time, audited, no});
    }

    void carry(const QString &date)
    {
        DbTransaction t;
        His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, ?, '08:00:00')"), {date});
        His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, '08:00:00')"), {date});
        t.commit();
    }

    void post()
    {
        receive(QStringLiteral("P1"), QStringLiteral("20300110"), QStringLiteral("10:00:00"), 1, QStringLiteral("粒"),
                1, QStringLiteral("100"), QStringLiteral("0.3542"), QStringLiteral("0.4075"));
        receive(QStringLiteral("P2"), QStringLiteral("20300115"), QStringLiteral("09:00:00"), 1, QStringLiteral("盒"),
                24, QStringLiteral("4.5"), QStringLiteral("8.33"), QStringLiteral("9.78"), QStringLiteral("01"),
                QStringLiteral("20300116"));
        receive(QStringLiteral("P3"), QStringLiteral("20300115"), QStringLiteral("09:00:00"), 27, QStringLiteral("盒"),
                20, QStringLiteral("0.5"), QStringLiteral("12.01"), QStringLiteral("13.81"));
        // 1.5 boxes and 37 capsules leave at the same moment
        f.issue(QStringLiteral("Q1"), QStringLiteral("20300120"), QStringLiteral("14:00:00"), QStringLiteral("P2"),
                {{1, 1.5}});
        f.issue(QStringLiteral("Q2"), QStringLiteral("20300120"), QStringLiteral("14:00:00"), QStringLiteral("P1"),
                {{1, 37}});
        receive(QStringLiteral("P4"), QStringLiteral("20300125"), QStringLiteral("11:00:00"), 1, QStringLiteral("盒"),
                24, QStringLiteral("3"), QStringLiteral("-0.335"), QStringLiteral("0"), QStringLiteral("10"));
        carry(QStringLiteral("20300201"));
        receive(QStringLiteral("P5"), QStringLiteral("20300210"), QStringLiteral("08:30:00"), 1, QStringLiteral("盒"),
                24, QStringLiteral("2"), QStringLiteral("8.4167"), QStringLiteral("9.99"), QStringLiteral("01"),
                QStringLiteral("20300301"));
        receive(QStringLiteral("P6"), QStringLiteral("20300211"), QStringLiteral("16:00:00"), 30, QStringLiteral("kg"),
                1000, QStringLiteral("0.75"), QStringLiteral("68.005"), QStringLiteral("85.015"));
        f.issue(QStringLiteral("Q3"), QStringLiteral("20300212"), QStringLiteral("10:00:00"), QStringLiteral("P1"),
                {{1, 10}});
        f.issue(QStringLiteral("Q4"), QStringLiteral("20300228"), QStringLiteral("23:59:59"), QStringLiteral("P3"),
                {{27, 0.5}});
    }
};
