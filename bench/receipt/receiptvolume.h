#pragma once
// The store the receipt benchmarks run on: 30,000 drugs whose ledger holds 1,000,000
// rows, generated set-based with the triggers off, and the timing helpers they share.
#include "benchsql.h"
#include "foundation/session.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <cstdio>

namespace receiptvolume {

inline constexpr int DrugCount = 30000;
inline constexpr int HistoryNotes = 4000; // 50 batches each: 200,000 batches
inline constexpr int IssuesPerBatch = 4;  // 200,000 receipt rows + 800,000 issue rows = 1,000,000 ledger rows
inline constexpr int LinesPerNote = 200;

using bench::median;
using bench::ms;
using bench::spread;

// The values a receipt line takes from the user's typing and the drug look-up, drug
// YPNM00 through invoice FPH000, for line `i` of round `seed`: the benches that fill or
// save the entry grid add the columns of their own after them.
inline QVariantList EnteredLine(int seed, int i)
{
    const int drug = 1001 + (seed * 7919 + i * 149) % DrugCount;
    const double price = 5 + drug % 50;
    return {drug,
            QStringLiteral("测试药品%1").arg(drug - 1000),
            QStringLiteral("10片"),
            QStringLiteral("盒"),
            10.0,
            12.0,
            price,
            1.0,
            price * 12,
            price + 1,
            price + 0.5,
            QStringLiteral("N%1").arg(seed),
            QStringLiteral("20281231"),
            QStringLiteral("测试药厂"),
            QStringLiteral("N"),
            QString(),
            QStringLiteral("FP%1").arg(seed)};
}

// Set-based history with the triggers off: every batch received 100 boxes of 10
// (worth 600 at retail, 500 at purchase prices) and issued 4 x 20 boxes, and each
// drug's store stock is what its batches hold.
inline void generate(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral(
                 "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, YPGG00, LBBH00, "
                 "JLDW00, KCDW00,"
                 " K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000)"
                 " SELECT 1000 + g, 24, 'B' || lpad(g::text, 6, '0'), '测试药品' || g, '测试药品' || g, 'CSYP' || g,"
                 " 'IBAK' || g, '10片', '0', '片', '盒', 10, '片', 1, '片', 1, 5 + g % 50, 6 + g % 50, 5.5 + g % 50"
                 " FROM generate_series(1, %1) g")
                 .arg(DrugCount));
    db.admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000)"
                            " SELECT 24, YPNM00, LSJ000, PFJ000, GJJ000 FROM BM_YD0000 WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, CZYBH0, JHRQ00, JHSJ00, RKZT00,"
                            " SFSH00, QRRQ00, QRSJ00, QRRBH0, SHRQ00, SHSJ00, SHRBH0)"
                            " SELECT 'H' || lpad(n::text, 11, '0'), 24, '01', 10101, 1002, '20240101', '08:00:00',"
                            " '1', 'Y', '20240101', '08:00:00', 1002, '20240101', '08:00:00', 1002"
                            " FROM generate_series(1, %1) n")
                 .arg(HistoryNotes));
    db.admin(
        QStringLiteral(
            "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, PCKCSL, PCKCJE, PCGJJE, GJDJ00,"
            " FPGJDJ, LSDJ00, XXLSDJ, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
            " SELECT 'H' || lpad(n::text, 11, '0'), 1001 + (n * 50 + i) % %1, '测试药品', '盒', 10, 100, 200, 120, 100,"
            " 5, 5, 6, 6, 500, 'P' || n, to_char(DATE '2027-01-01' + (n % 700), 'YYYYMMDD'), 'Z'"
            " FROM generate_series(1, %2) n, generate_series(1, 50) i")
            .arg(DrugCount)
            .arg(HistoryNotes));
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, CRBMBH, YPRKPC,"
        " JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE, GJDJ00, SFSH00, SHRQ00, SHSJ00, "
        "SFJZ00)"
        " SELECT 24, YPNM00, YPMC00, '20240101', '08:00:00', 'R', RKDH00, '01', 10101, YPRKPC, '盒', 10, 100, 6,"
        " 600, 500, 0, 0, 0, 5, 'Y', '20240101', '08:00:00', 'N' FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%'"));
    db.admin(
        QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, CRBMBH, YPRKPC,"
            " JZDW00, ZHL000, SLSL00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, SFSH00, SFJZ00)"
            " SELECT 24, m.YPNM00, m.YPMC00, '20240201', '09:00:00', 'C', 'Q' || m.YPRKPC || '-' || k, '05', 31,"
            " m.YPRKPC, '盒', 10, 0, 0, 0, 20, 6, 120, 100, 5, 'Y', 'N'"
            " FROM YK_YPRKMX m, generate_series(1, %1) k WHERE m.RKDH00 LIKE 'H%'")
            .arg(IssuesPerBatch));
    db.admin(QStringLiteral("UPDATE YK_YPKCXX k SET JLKCSL = s.base, KCSL00 = s.base / 10, KCJE00 = s.base / 10 * 6,"
                            " KCGJJE = s.base / 10 * 5"
                            " FROM (SELECT YPNM00, sum(PCKCSL) AS base FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%'"
                            " GROUP BY YPNM00) s WHERE k.YKBMBH = 24 AND k.YPNM00 = s.YPNM00"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// The session the benchmarks work in, and the generated store, with what it holds.
inline void PrepareStore(TestDb &db)
{
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    SessionLogSerialCopy = 1;

    QElapsedTimer load;
    load.start();
    generate(db);
    std::printf("store: %d drugs, %lld ledger rows, %lld batches; generated and analysed in %.1f s\n", DrugCount,
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toLongLong(),
                double(load.elapsed()) / 1000.0);
}

} // namespace receiptvolume
