// The month-end carry-forward over the receipt benchmarks' store (30,000 drugs,
// 200,000 batches, 1,000,000 ledger rows, none carried yet), beside the bare
// set-based SQL of the same three effects in the same run: the report rows
// (INSERT ... SELECT), one carry row per drug, and the marks on every ledger row
// (UPDATE). Each round starts from the same books: the program's carry-forward is
// cancelled and the bare one rolled back, then the ledger is vacuumed. The check that
// follows a carry-forward is also timed on its own, once more after the carry-forward,
// beside a read of the carry-forward's carry rows by their moment. Prints every round,
// the share of the ledger's updates that were heap-only (HOT), the medians in
// milliseconds and their ratios; never fails.
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "receiptvolume.h"
#include "stock/monthend.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace receiptvolume;

const int Rounds = 3;

// The ledger's updates in the open transaction, and how many of them were heap-only.
struct UpdateCount {
    qint64 updated = 0, hot = 0;
    double share() const { return updated ? 100.0 * double(hot) / double(updated) : 0; }
};

UpdateCount updatesOf(QSqlQuery &&q)
{
    UpdateCount c;
    if (q.next()) {
        c.updated = q.value(0).toLongLong();
        c.hot = q.value(1).toLongLong();
    }
    return c;
}

const QString UpdatesInTransaction = QStringLiteral("SELECT pg_stat_get_xact_tuples_updated('yk_ypmxz0'::regclass),"
                                                    " pg_stat_get_xact_tuples_hot_updated('yk_ypmxz0'::regclass)");

// The same effects written plainly: the report's figures per row group and class, one
// carry row per drug, the marks. No lock, no opening balances, no checks.
const QStringList BareCarry = {
    QStringLiteral(
        "INSERT INTO YK_JXCYB0 (YKBMBH, JZYF00, JZRQ00, JZSJ00, CZYBH0, XH0000, XMBH00, XMMC00, XYLSJE, XYGJJE,"
        " CYLSJE, CYGJJE, ZYLSJE, ZYGJJE, YXLSJE, YXGJJE)"
        " SELECT 24, '209901', '20990201', '08:00:00', 1002, CASE WHEN z.JZXZ00 = 'C' THEN 3 ELSE 1 END, z.RCLXBH,"
        " max(z.RCLXMC),"
        " sum(z.SLJE00 - z.FCJE00) FILTER (WHERE d.LBBH00 = '0'), sum(z.GJSLJE - z.GJFCJE) FILTER (WHERE d.LBBH00 = "
        "'0'),"
        " sum(z.SLJE00 - z.FCJE00) FILTER (WHERE d.LBBH00 = '1'), sum(z.GJSLJE - z.GJFCJE) FILTER (WHERE d.LBBH00 = "
        "'1'),"
        " sum(z.SLJE00 - z.FCJE00) FILTER (WHERE d.LBBH00 = '2'), sum(z.GJSLJE - z.GJFCJE) FILTER (WHERE d.LBBH00 = "
        "'2'),"
        " sum(z.SLJE00 - z.FCJE00) FILTER (WHERE d.LBBH00 = '3'), sum(z.GJSLJE - z.GJFCJE) FILTER (WHERE d.LBBH00 = "
        "'3')"
        " FROM YK_YPMXZ0 z JOIN BM_YD0000 d ON d.YPNM00 = z.YPNM00"
        " WHERE z.YKBMBH = 24 AND z.SFJZ00 = 'N' AND z.SFSH00 IN ('N', 'Y')"
        " GROUP BY CASE WHEN z.JZXZ00 = 'C' THEN 3 ELSE 1 END, z.RCLXBH"),
    QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, ZHL000, SLSL00, FCSL00, SLJE00, FCJE00, GJSLJE,"
        " GJFCJE, ZYJCSL, ZYJCJE, ZYGJJE, SFSH00, SFJZ00, YJZRQ0, YJZSJ0)"
        " SELECT 24, YPNM00, '20990201', '08:00:00', 1, 0, 0, 0, 0, 0, 0,"
        " sum(round(SLSL00 * ZHL000, 3) - round(FCSL00 * ZHL000, 3)), sum(SLJE00 - FCJE00), sum(GJSLJE - GJFCJE),"
        " 'J', 'Y', '20990201', '08:00:00'"
        " FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFJZ00 = 'N' AND SFSH00 IN ('N', 'Y') GROUP BY YPNM00"),
    QStringLiteral("UPDATE YK_YPMXZ0 SET SFJZ00 = 'Y', YJZRQ0 = '20990201', YJZSJ0 = '08:00:00'"
                   " WHERE YKBMBH = 24 AND SFJZ00 = 'N' AND SFSH00 IN ('N', 'Y')"),
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    QSqlDatabase bare = bench::openBare(db);
    std::printf(
        "ledger: %s pages for %lld rows (fillfactor 50)\n",
        qPrintable(
            db.adminValue(QStringLiteral("SELECT relpages FROM pg_class WHERE relname = 'yk_ypmxz0'")).toString()),
        db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0")).toLongLong());

    QList<double> program, plain, check, carryRows;
    std::printf("\n%-6s %12s %10s %12s %10s %10s %10s %16s\n", "round", "program ms", "HOT %", "bare SQL ms", "HOT %",
                "marked", "check ms", "carry rows ms");
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        UpdateCount ours, theirs;
        {
            DbTransaction tx;
            t.start();
            RunMonthCarry(24, 1002, QStringLiteral("0"), His());
            ours = updatesOf(His().exec(UpdatesInTransaction));
            tx.commit();
            program << bench::ms(t);
        }
        const QString month =
            db.adminValue(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = 24")).toString();
        {
            QSqlQuery moment = His().exec(QStringLiteral("SELECT JZRQ00, JZSJ00 FROM YK_JXCYB0 WHERE YKBMBH = 24"
                                                         " ORDER BY JZRQ00 DESC, JZSJ00 DESC LIMIT 1"));
            moment.next();
            const QVariantList at = {moment.value(0).toString(), moment.value(1).toString()};
            t.restart();
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, ?)"), at);
            check << bench::ms(t);
            t.restart();
            His().exec(QStringLiteral("SELECT count(*), sum(ZYJCJE), sum(ZYGJJE) FROM YK_YPMXZ0"
                                      " WHERE YKBMBH = 24 AND JZRQ00 = CAST(? AS char(8))"
                                      " AND JZSJ00 = CAST(? AS char(8)) AND SFSH00 = 'J' AND SFJZ00 = 'Y'"),
                       at);
            carryRows << bench::ms(t);
        }
        {
            DbTransaction tx;
            CancelMonthCarry(24, month, His());
            tx.commit();
        }
        db.admin(QStringLiteral("VACUUM YK_YPMXZ0"));

        bench::run(bare, QStringLiteral("BEGIN"));
        t.restart();
        for (const QString &sql : BareCarry)
            bench::run(bare, sql);
        QSqlQuery q(bare);
        q.exec(UpdatesInTransaction);
        theirs = updatesOf(std::move(q));
        bench::run(bare, QStringLiteral("COMMIT"));
        plain << bench::ms(t);
        db.admin(QStringLiteral("DELETE FROM YK_JXCYB0 WHERE JZRQ00 = '20990201'"));
        db.admin(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE JZRQ00 = '20990201' AND SFSH00 = 'J'"));
        db.admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFJZ00 = 'N', YJZRQ0 = NULL, YJZSJ0 = NULL"
                                " WHERE YJZRQ0 = '20990201'"));
        db.admin(QStringLiteral("VACUUM YK_YPMXZ0"));
        std::printf("%-6d %12.1f %10.1f %12.1f %10.1f %10lld %10.1f %16.1f\n", round + 1, program.last(), ours.share(),
                    plain.last(), theirs.share(), ours.updated, check.last(), carryRows.last());
    }
    std::printf("carry-forward of 1,000,000 ledger rows, median of %d: program %.1f ms, bare SQL %.1f ms,"
                " ratio %.2f\n",
                Rounds, bench::median(program), bench::median(plain), bench::median(program) / bench::median(plain));
    std::printf("the check after it, median of %d: %.1f ms, the carry rows read by their moment %.1f ms, ratio %.2f\n",
                Rounds, bench::median(check), bench::median(carryRows),
                bench::median(check) / bench::median(carryRows));
    return 0;
}
