#pragma once
// A month of ledger rows of the demo store (24), written straight into the ledger as
// the posting leaves them: receipts from two suppliers in boxes of 24, a return from
// the outpatient pharmacy, an offsetting receipt, issues to both pharmacies at two
// prices, a return to a supplier and one audited row. The queries only read the
// ledger, so no stock rows go with them.
#include "testdb.h"

#include <QString>

inline void WriteLedgerMonth(TestDb &db)
{
    // the demo's own documents would mix into the month
    db.admin(QStringLiteral("DELETE FROM YK_YPMXZ0"));
    // drug 1 is a western drug, drug 12 (looked up) a patent medicine
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH, ZHL000,"
        " SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, ZY0000, SFSH00, SHRQ00, SHSJ00)"
        " SELECT 24, v.drug, v.d, v.t, v.kind, v.doc, v.type, v.tname, v.cp, 24,"
        "        v.sl, v.sldj, v.slje, v.gjsl, v.fc, v.fcdj, v.fcje, v.gjfc, v.gjdj, v.zy, v.sh, v.shrq, v.shsj"
        "   FROM (VALUES"
        "   (1, '20260301', '09:00:00', 'R', 'RK01', '01', '正式入库', 10101, 4.167, 9.78, 40.75, 35.42, 0, 0, 0, 0,"
        "    8.50, '正式入库 澄岭康泰医药有限公司', 'Y', '20260302', '10:00:00'),"
        "   ((SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1'), '20260301', '09:00:00', 'R', 'RK01', '01',"
        "    '正式入库', 10101, 0.5, 33.33, 16.67, 12.5, 0, 0, 0, 0, 25.00, '正式入库 澄岭康泰医药有限公司,加急',"
        "    'Y', '20260302', '10:00:00'),"
        "   (1, '20260302', '14:00:00', 'R', 'RK02', '01', '正式入库', 10102, 100, 9.78, 978.00, 850.00, 0, 0, 0, 0,"
        "    8.50, '正式入库 澄岭恒安医药有限公司', 'N', NULL, NULL),"
        "   (1, '20260303', '08:00:00', 'R', 'RK03', '06', '退货', 31, 2, 9.78, 19.56, 17.00, 0, 0, 0, 0, 8.50,"
        "    '退货 门诊药房', 'N', NULL, NULL),"
        "   (1, '20260303', '09:00:00', 'R', 'RK04', '10', '冲账', 10101, 0, 0, 0, -0.5, 0, 0, 0, 0, 0,"
        "    '冲账 澄岭康泰医药有限公司', 'N', NULL, NULL),"
        "   (1, '20260304', '11:00:00', 'C', 'CK01', '05', '申领', 31, 0, 0, 0, 0, 24, 9.78, 234.72, 204.00, 8.50,"
        "    '申领 门诊药房', 'N', NULL, NULL),"
        "   (1, '20260305', '11:00:00', 'C', 'CK02', '05', '申领', 32, 0, 0, 0, 0, -1.5, 9.78, -14.67, -12.75, 8.50,"
        "    '申领 住院药房', 'N', NULL, NULL),"
        "   (1, '20260306', '23:59:59', 'C', 'CK03', '09', '退供货单位', 10102, 0, 0, 0, 0, 10, 9.78, 97.80, 85.00,"
        "    8.50, '退供货单位 澄岭恒安医药有限公司', 'N', NULL, NULL)"
        "  ) AS v(drug, d, t, kind, doc, type, tname, cp, sl, sldj, slje, gjsl, fc, fcdj, fcje, gjfc, gjdj, zy, sh,"
        "         shrq, shsj)"));
}
