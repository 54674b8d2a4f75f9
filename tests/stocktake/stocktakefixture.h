#pragma once
// Stock in part boxes for the stock-take tests: drug 2 in boxes of 24 tablets,
// received tablet by tablet in batches at different prices and confirmed, so the
// store's book holds a quantity that no whole number of boxes gives.
#include "../receipt/tst_rkqr_fixture.h"

struct TabletBatch {
    double tablets;
    double retail;   // per tablet
    double purchase; // per tablet
};

inline const int PartBoxDrug = 2;

// Drug 2 becomes a box of 24 tablets; the batches are received in tablets on one
// confirmed note. Returns the note.
inline QString ReceiveTablets(ReceiptFixture &fx, const QList<TabletBatch> &batches)
{
    fx.db->admin(QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 24, YPGG00 = '0.25g*24片' WHERE YPNM00 = ?"),
                 {PartBoxDrug});
    const QString no = fx.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString();
    fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                " LBBH00) VALUES (?, 24, 1002, 1003, 10101, '01', '01', 0, '0')"),
                 {no});
    int n = 0;
    for (const TabletBatch &b : batches)
        fx.db->admin(
            QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                           " FPGJDJ, YGJDJ0, KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ, CXBZ00)"
                           " SELECT ?, YPNM00, YPMC00, YPGG00, JLDW00, 1, ?, ?, ?, 1, round(?::numeric * ?, 2),"
                           " ?, ?, ?, ?, 'Z' FROM BM_YD0000 WHERE YPNM00 = ?"),
            {no, b.tablets, b.purchase, b.purchase, b.purchase, b.tablets, b.retail, b.retail,
             QStringLiteral("P%1").arg(++n), QString::number(2026 + n) + QStringLiteral("1231"), PartBoxDrug});
    fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
    return no;
}

// The drug's store stock in tablets.
inline double StockInTablets(ReceiptFixture &fx, int drug = PartBoxDrug)
{
    return fx.number(QStringLiteral("SELECT COALESCE(sum(JLKCSL), 0) FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?"),
                     {drug});
}
