// The monthly in/out/stock report of a store of 5,000 drugs: a month of receipts of
// three types and issues of three types (60,000 ledger rows) carried forward, then the
// report screen opened and refreshed, beside the bare SELECT of the month's report rows
// in the same run: the time until the first rows are painted and until every row and
// the footers are there. Prints every round and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_jccybnew.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

const int Drugs = 5000;
const int Rounds = 5;

// Each drug: one batch of 100 boxes of 10, received in March 2024 as a purchase (01), a
// transfer in (04) and a price-difference receipt (10, amounts only), issued to the
// pharmacies (05), as a loss (06) and as a transfer out (21), twice each. Classes 0-2.
void generate(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral(
                 "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, YPGG00, LBBH00,"
                 " JLDW00, KCDW00, K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000)"
                 " SELECT 1000 + g, 24, 'B' || lpad(g::text, 6, '0'), '测试药品' || g, '测试药品' || g, 'CSYP' || g,"
                 " 'IBAK' || g, '10片', (g % 3)::text, '片', '盒', 10, '片', 1, '片', 1, 5 + g % 50, 6 + g % 50,"
                 " 5.5 + g % 50 FROM generate_series(1, %1) g")
                 .arg(Drugs));
    db.admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000)"
                            " SELECT 24, YPNM00, LSJ000, PFJ000, GJJ000 FROM BM_YD0000 WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, CZYBH0, JHRQ00, JHSJ00, RKZT00,"
                            " SFSH00, QRRQ00, QRSJ00, QRRBH0, SHRQ00, SHSJ00, SHRBH0)"
                            " SELECT 'M' || lpad(n::text, 11, '0'), 24, '01', 10101, 1002, '20240305', '08:00:00',"
                            " '1', 'Y', '20240305', '08:00:00', 1002, '20240305', '08:00:00', 1002"
                            " FROM generate_series(1, %1) n")
                 .arg(Drugs / 50));
    db.admin(QStringLiteral(
                 "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, PCKCSL, PCKCJE, PCGJJE,"
                 " GJDJ00, FPGJDJ, LSDJ00, XXLSDJ, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
                 " SELECT 'M' || lpad((1 + (g - 1) / 50)::text, 11, '0'), 1000 + g, '测试药品', '盒', 10, 100, 0, 0, 0,"
                 " 5, 5, 6, 6, 500, 'P' || g, '20270101', 'Z' FROM generate_series(1, %1) g")
                 .arg(Drugs));
    // receipts: 60 boxes as 01, 40 as 04, and a price difference of 0.35 in purchase
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH,"
        " YPRKPC, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE, GJDJ00, SFSH00, SHRQ00,"
        " SHSJ00, SFJZ00)"
        " SELECT 24, m.YPNM00, m.YPMC00, '2024031' || t.n, '08:00:00', 'R', m.RKDH00, t.type, t.name, 10101,"
        " m.YPRKPC, '盒', 10, t.boxes, 6, t.boxes * 6, t.purchase, 0, 0, 0, 5, 'Y', '2024031' || t.n, '08:00:00', 'N'"
        " FROM YK_YPRKMX m, (VALUES (1, '01', '正式入库', 60, 300.00), (2, '04', '调入', 40, 200.00),"
        " (3, '10', '冲账', 0, 0.35)) AS t (n, type, name, boxes, purchase) WHERE m.RKDH00 LIKE 'M%'"));
    // issues: 2 x 15 boxes to the pharmacies, 2 x 1 box lost, 2 x 12.5 boxes transferred out
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH,"
        " YPRKPC, JZDW00, ZHL000, SLSL00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, SFSH00, SFJZ00)"
        " SELECT 24, m.YPNM00, m.YPMC00, '2024032' || t.n, '09:00:00', 'C', 'Q' || m.YPRKPC || '-' || t.n, t.type,"
        " t.name, 31, m.YPRKPC, '盒', 10, 0, 0, 0, t.boxes, 6, t.boxes * 6, t.boxes * 5, 5, 'Y', 'N'"
        " FROM YK_YPRKMX m, (VALUES (1, '05', '申领', 15.0), (2, '05', '申领', 15.0), (3, '06', '报损', 1.0),"
        " (4, '06', '报损', 1.0), (5, '21', '调拨', 12.5), (6, '21', '调拨', 12.5)) AS t (n, type, name, boxes)"
        " WHERE m.RKDH00 LIKE 'M%'"));
    db.admin(QStringLiteral("UPDATE YK_YPKCXX k SET JLKCSL = 430, KCSL00 = 43, KCJE00 = 258, KCGJJE = 215.35"
                            " WHERE k.YKBMBH = 24 AND k.YPNM00 > 1000"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    SessionDeptId = 24;
    SessionDeptName = QStringLiteral("西药库");
    generate(db);
    QElapsedTimer t;
    t.start();
    {
        // the store's first carry-forward, once March has ended, carries March
        DbTransaction tx;
        His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20240401', '08:00:00')"));
        His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20240401', '08:00:00')"));
        tx.commit();
    }
    const QString month =
        db.adminValue(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = 24")).toString();
    std::printf("store: %d drugs, %lld ledger rows; month %s carried in %.1f ms into %lld report rows\n", Drugs,
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0")).toLongLong(), qPrintable(month),
                bench::ms(t),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_JXCYB0 WHERE YKBMBH = 24")).toLongLong());

    const QString bare = QStringLiteral("SELECT * FROM YK_JXCYB0 WHERE YKBMBH = ? AND JZYF00 = ?"
                                        " ORDER BY JZRQ00, JZSJ00, XH0000, XMBH00");
    QList<double> first, all, refresh, plain;
    std::printf("\n%-6s %6s %14s %12s %12s %12s\n", "round", "rows", "first rows ms", "all rows ms", "refresh ms",
                "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        t.restart();
        // opening: the screen finds the last carried month and runs its refresh
        auto *form = new TfrmYK_JCCYBnew;
        form->show();
        QApplication::processEvents();
        form->DBGridEh1->viewport()->repaint();
        first << bench::ms(t);
        const int rows = form->Query->RecordCount();
        form->DBGridEh1->footerText(0, 1);
        all << bench::ms(t);
        t.restart();
        form->BtnRefreshClick();
        form->DBGridEh1->viewport()->repaint();
        refresh << bench::ms(t);
        delete form;
        t.restart();
        QSqlQuery q = His().exec(bare, {24, month});
        while (q.next())
            q.value(0);
        plain << bench::ms(t);
        std::printf("%-6d %6d %14.1f %12.1f %12.1f %12.1f\n", round + 1, rows, first.last(), all.last(), refresh.last(),
                    plain.last());
    }
    std::printf("monthly report of %d drugs, median of %d: opening to first rows %.1f ms, to all rows %.1f ms,"
                " refresh %.1f ms; bare SELECT %.1f ms\n",
                Drugs, Rounds, bench::median(first), bench::median(all), bench::median(refresh), bench::median(plain));
    return 0;
}
