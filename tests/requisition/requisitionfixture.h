#pragma once
// Requisitions of the demo hospital's central store (24) for the tests of their
// confirmation and audit: entered as the entry screen saves them, with a second,
// later-expiring batch of some drugs so that the batch choice has an order to keep.
#include "testdb.h"

#include <QList>
#include <QPair>
#include <QString>

namespace requisitionfixture {

// A requisition line: the drug, in its stock unit, and the quantity asked.
using Ask = QPair<int, double>;

// An entered requisition of the department (31 the outpatient pharmacy) with one line
// per ask, in the given order; the lines' prices follow the catalogue.
inline QString enter(TestDb &db, const QList<Ask> &asks, int department = 31)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, CKLXBH, QLRQ00, QLSJ00)"
                            " VALUES (?, 24, ?, 1002, 1003, '05', '20240101', '08:00:00')"),
             {no, department});
    for (const Ask &a : asks)
        db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                " QLDJ00, GJDJ00, PFDJ00)"
                                " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, LSJ000, GJJ000, PFJ000"
                                " FROM BM_YD0000 WHERE YPNM00 = ?"),
                 {no, a.second, a.first});
    return no;
}

// A confirmed receipt of one later-expiring batch per drug (quantity in stock units).
inline void receiveLaterBatches(TestDb &db, const QList<Ask> &batches)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                            " VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
             {no});
    for (const Ask &b : batches)
        db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                " FPGJDJ, KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ)"
                                " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, GJJ000, 1,"
                                " round(GJJ000 * ?, 2), LSJ000, 'LATE' || YPNM00, '20291231'"
                                " FROM BM_YD0000 WHERE YPNM00 = ?"),
                 {no, b.second, b.second, b.first});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
}

} // namespace requisitionfixture
