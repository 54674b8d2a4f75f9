// Confirming a price change of 1,000 drugs held by the store (100,000 batches) and
// by 10 pharmacies, beside the bare set-based SQL that writes the same rows in the
// same run (revalued batches, store rows, ledger rows, pharmacy rows, gain rows,
// catalogue prices, lines and head). Prints every run and the medians in
// milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "pricechange/pricechangesheet.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

const int Drugs = 1000;
// Also the number of receipt notes: each note carries one line for every drug, so 100 notes of
// 1,000 lines make the 100,000 batches.
const int BatchesPerDrug = 100;
const int Pharmacies = 10;
// Each round confirms two new sheets, one per side, so 10 sheets are saved in all.
const int Rounds = 5;

// The drugs 1001.. with their store rows and batches, and ten pharmacies keeping
// every drug; generated set-based with the triggers off.
void generate(TestDb &db)
{
    // In replica mode ordinary triggers do not fire, so the inserts below must supply the totals
    // themselves and keep store rows and batches in agreement.
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    AddPharmacies(db, Pharmacies);
    // Drug g gets number 1000 + g, which is why later statements pick the generated drugs with
    // YPNM00 > 1000. Prices repeat every 50 drugs: drug 1001 has purchase price 6, retail price 7
    // and trade price 6.5.
    db.admin(QStringLiteral(
                 "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, YPGG00, LBBH00,"
                 " JLDW00, KCDW00, K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000, YPJCL0)"
                 " SELECT 1000 + g, 24, 'T' || lpad(g::text, 6, '0'), '调价药品' || g, '调价药品' || g, 'TJYP' || g,"
                 " 'YWAK' || g, '10片', '0', '片', '盒', 10, '片', 1, '片', 1, 5 + g % 50, 6 + g % 50, 5.5 + g % 50,"
                 " 0.15 FROM generate_series(1, %1) g")
                 .arg(Drugs));
    // The store totals must equal the sum of the batches inserted below: 100 batches of 20 boxes
    // are 2,000 boxes, or 20,000 base units at 10 per box. For drug 1001 at 7.00 that is
    // 14,000.00, matching 100 batches of 140.00.
    db.admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000, JLKCSL, KCSL00, KCJE00,"
                            " KCGJJE) SELECT 24, YPNM00, LSJ000, PFJ000, GJJ000, 200 * %1, 20 * %1,"
                            " 20 * %1 * LSJ000, 20 * %1 * GJJ000 FROM BM_YD0000 WHERE YPNM00 > 1000")
                 .arg(BatchesPerDrug));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, CZYBH0, JHRQ00, JHSJ00, RKZT00,"
                            " SFSH00, QRRQ00, QRSJ00) SELECT 'P' || lpad(n::text, 11, '0'), 24, '01', 10101, 1002,"
                            " '20240101', '08:00:00', '1', 'Y', '20240101', '08:00:00'"
                            " FROM generate_series(1, %1) n")
                 .arg(BatchesPerDrug));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, PCKCSL, PCKCJE,"
                            " PCGJJE, GJDJ00, FPGJDJ, LSDJ00, XXLSDJ, SCPH00, YPSXRQ, CXBZ00)"
                            " SELECT 'P' || lpad(n::text, 11, '0'), d.YPNM00, d.YPMC00, '盒', 10, 20, 200,"
                            " 20 * d.LSJ000, 20 * d.GJJ000, d.GJJ000, d.GJJ000, d.LSJ000, d.LSJ000, 'P' || n,"
                            " '20281231', 'Z' FROM generate_series(1, %1) n, BM_YD0000 d WHERE d.YPNM00 > 1000")
                 .arg(BatchesPerDrug));
    // A pharmacy row already present for a drug is kept as it is. The new ones start at the
    // catalogue's retail price, the same starting point as the store.
    db.admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, LSDJ00)"
                            " SELECT b.BMBH00, d.YPNM00, '盒', 37, d.LSJ000 FROM BM_BMBM00 b, BM_YD0000 d"
                            " WHERE b.BMXZ00 IN ('2', '3') AND d.YPNM00 > 1000"
                            " ON CONFLICT (YFBMBH, YPNM00) DO NOTHING"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    // Runs after the bulk load so that the planner has statistics for the filled tables before
    // anything is timed.
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// A saved sheet of every generated drug, the retail price up by `step`.
QString sheet(double step)
{
    QList<PriceChangeLine> lines;
    // Old prices come from the catalogue, which a confirmation updates, so each round's steps
    // build on the prices the previous round left.
    QSqlQuery q = His().exec(QStringLiteral("SELECT YPNM00, YPMC00, LSJ000, GJJ000 FROM BM_YD0000"
                                            " WHERE YPNM00 > 1000 ORDER BY YPNM00"));
    while (q.next()) {
        PriceChangeLine l;
        l.YPNM00 = q.value(0).toInt();
        l.YPMC00 = q.value(1).toString();
        l.ZHL000 = 10;
        l.YLSDJ0 = q.value(2).toDouble();
        // The YPFDJ0 and XPFDJ0 pair carries the purchase price GJJ000 here, and bareConfirm
        // writes XPFDJ0 back to GJJ000. It rises by half the retail step.
        l.YPFDJ0 = q.value(3).toDouble();
        l.XLSDJ0 = l.YLSDJ0 + step;
        l.XPFDJ0 = l.YPFDJ0 + step / 2;
        l.SJKC00 = 0;
        lines << l;
    }
    PriceChangeHead head;
    head.YKBMBH = 24;
    head.CZYBH0 = 1002;
    DbTransaction t;
    const QString no = SavePriceChange(head, lines, His());
    // The sheet must be committed before bareConfirm can use it, because that runs on another
    // connection.
    t.commit();
    return no;
}

// The same rows as plain set-based statements with the triggers off, stock rows
// locked first in key order.
void bareConfirm(QSqlDatabase &c, const QString &no)
{
    // The sheet's lines for the store only; pharmacy lines carry their own YXBMBH. The text holds
    // a placeholder, so every statement that embeds it must bind the sheet number.
    const QString line =
        QStringLiteral("(SELECT YPNM00, XLSDJ0, XPFDJ0 FROM YK_YPTJMX WHERE YPTJPC = ? AND YXBMBH = 24)");
    run(c, QStringLiteral("BEGIN"));
    run(c, QStringLiteral("SET LOCAL session_replication_role = replica"));
    run(c, QStringLiteral("SELECT 1 FROM YK_YPTJ00 WHERE YPTJPC = ? FOR UPDATE"), {no});
    // Set to '5' here and back to '0' before the commit, so other sessions never see the '5'; they
    // only wait if they want to change this row.
    run(c, QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '5' WHERE BMBH00 = 24 AND FYBZ00 = '0'"));
    run(c, QStringLiteral("SELECT 1 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 > 1000 ORDER BY YPNM00 FOR UPDATE"));
    run(c, QStringLiteral("SELECT 1 FROM YK_YPRKMX WHERE RKDH00 LIKE 'P%' ORDER BY YPRKPC FOR UPDATE"));
    // Dropping at commit lets the next round create the table again on the same connection.
    run(c, QStringLiteral("CREATE TEMP TABLE b (YPRKPC bigint, YPNM00 integer, gain numeric, pgain numeric,"
                          " XLSDJ0 numeric, XPFDJ0 numeric) ON COMMIT DROP"));
    // The gain is the new value less the value the batch carries now, so this must run before the
    // batches are updated. A batch of 200 units worth 140.00, repriced to 7.07, becomes 20 * 7.07
    // = 141.40, a gain of 1.40. A price cut gives a negative gain.
    run(c,
        QStringLiteral("INSERT INTO b SELECT m.YPRKPC, m.YPNM00, round(m.PCKCSL / 10 * l.XLSDJ0, 2) - m.PCKCJE,"
                       " round(m.PCKCSL / 10 * l.XPFDJ0, 2) - m.PCGJJE, l.XLSDJ0, l.XPFDJ0"
                       " FROM YK_YPRKMX m JOIN ") +
            line + QStringLiteral(" l ON l.YPNM00 = m.YPNM00"),
        {no});
    run(c, QStringLiteral("UPDATE YK_YPRKMX m SET PCKCJE = PCKCJE + b.gain, PCGJJE = PCGJJE + b.pgain,"
                          " XXLSDJ = b.XLSDJ0, GJDJ00 = b.XPFDJ0 FROM b WHERE m.YPRKPC = b.YPRKPC"));
    // Adding the summed batch gains, instead of revaluing the total, keeps the store amount equal
    // to its rounded batches. Every row of a drug in b has the same new price, so max() merely
    // picks it.
    run(c, QStringLiteral("UPDATE YK_YPKCXX k SET LSJ000 = s.XLSDJ0, GJJ000 = s.XPFDJ0, KCJE00 = KCJE00 + s.gain,"
                          " KCGJJE = KCGJJE + s.pgain FROM (SELECT YPNM00, max(XLSDJ0) AS XLSDJ0,"
                          " max(XPFDJ0) AS XPFDJ0, sum(gain) AS gain, sum(pgain) AS pgain FROM b GROUP BY YPNM00) s"
                          " WHERE k.YKBMBH = 24 AND k.YPNM00 = s.YPNM00"));
    // The store row already holds the new amounts, so the old ones are recovered by subtracting
    // the gain; run before the update above, both columns would be wrong.
    run(c,
        QStringLiteral("INSERT INTO YK_YPTJSY (YPTJPC, BMBH00, YPNM00, KCSL00, YLSJE0, XLSJE0, LSSYJE, YGJJE0,"
                       " XGJJE0, GJSYJE) SELECT ?, 24, k.YPNM00, k.KCSL00, k.KCJE00 - s.gain, k.KCJE00, s.gain,"
                       " k.KCGJJE - s.pgain, k.KCGJJE, s.pgain FROM YK_YPKCXX k JOIN (SELECT YPNM00, sum(gain)"
                       " AS gain, sum(pgain) AS pgain FROM b GROUP BY YPNM00) s ON s.YPNM00 = k.YPNM00"
                       " WHERE k.YKBMBH = 24"),
        {no});
    // One ledger row per batch with zero quantity, since only the value changes. The balance
    // columns take the drug's final stock amounts, so all 100 rows of a drug show the same
    // balance.
    run(c,
        QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC,"
                       " YPRKPC, SLSL00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE, JCJE00, JCGJJE, ZY0000, SFSH00)"
                       " SELECT 24, b.YPNM00, '20250101', '10:00:00', 'R', ?, 'TJ', '调价', b.YPRKPC, 0, b.gain,"
                       " b.pgain, 0, 0, 0, k.KCJE00, k.KCGJJE, '调价', 'Y' FROM b"
                       " JOIN YK_YPKCXX k ON k.YKBMBH = 24 AND k.YPNM00 = b.YPNM00 ORDER BY b.YPRKPC"),
        {no});
    // OF y restricts the locks to the pharmacy stock rows and leaves the joined sheet lines
    // unlocked.
    run(c,
        QStringLiteral("SELECT 1 FROM YF_YPKCXX y JOIN YK_YPTJMX x ON x.YXBMBH = y.YFBMBH AND x.YPNM00 = y.YPNM00"
                       " WHERE x.YPTJPC = ? ORDER BY y.YFBMBH, y.YPNM00 FOR UPDATE OF y"),
        {no});
    // Must precede the price update below, because the old value is computed from the LSDJ00 still
    // in the row. The gain is the difference of the two rounded values, so the three columns
    // always add up.
    run(c,
        QStringLiteral("INSERT INTO YK_YPTJSY (YPTJPC, BMBH00, YPNM00, KCSL00, YLSJE0, XLSJE0, LSSYJE, YGJJE0,"
                       " XGJJE0, GJSYJE) SELECT x.YPTJPC, y.YFBMBH, y.YPNM00, y.SJKCSL / 10,"
                       " round(y.SJKCSL / 10 * y.LSDJ00, 2), round(y.SJKCSL / 10 * x.XLSDJ0, 2),"
                       " round(y.SJKCSL / 10 * x.XLSDJ0, 2) - round(y.SJKCSL / 10 * y.LSDJ00, 2), 0, 0, 0"
                       " FROM YF_YPKCXX y JOIN YK_YPTJMX x ON x.YXBMBH = y.YFBMBH AND x.YPNM00 = y.YPNM00"
                       " WHERE x.YPTJPC = ?"),
        {no});
    run(c,
        QStringLiteral("UPDATE YF_YPKCXX y SET LSDJ00 = x.XLSDJ0 FROM YK_YPTJMX x"
                       " WHERE x.YPTJPC = ? AND x.YXBMBH = y.YFBMBH AND x.YPNM00 = y.YPNM00"),
        {no});
    run(c,
        QStringLiteral("UPDATE BM_YD0000 d SET LSJ000 = l.XLSDJ0, GJJ000 = l.XPFDJ0 FROM ") + line +
            QStringLiteral(" l WHERE d.YPNM00 = l.YPNM00"),
        {no});
    run(c,
        QStringLiteral("UPDATE YK_YPTJMX SET SFQR00 = 'Y', QRRQ00 = '20250101', QRSJ00 = '10:00:00'"
                       " WHERE YPTJPC = ?"),
        {no});
    run(c, QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24 AND FYBZ00 = '5'"));
    // The SFQR00 = 'N' condition leaves a head that is already confirmed untouched.
    run(c,
        QStringLiteral("UPDATE YK_YPTJ00 SET SFQR00 = 'Y', QRRBH0 = 1002, QRRQ00 = '20250101',"
                       " QRSJ00 = '10:00:00' WHERE YPTJPC = ? AND SFQR00 = 'N'"),
        {no});
    run(c, QStringLiteral("COMMIT"));
}

} // namespace

// Generates the store, then times both sides in each round and prints the medians. Session values
// are set first, and store 24 must match the number written into the SQL above.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    TestDb db(true);
    QElapsedTimer load;
    load.start();
    generate(db);
    db.connectMain();
    std::printf("store: %d drugs, %lld batches, %lld pharmacy rows; generated in %.1f s\n", Drugs,
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YF_YPKCXX")).toLongLong(),
                double(load.elapsed()) / 1000.0);

    QList<double> program, bare;
    std::printf("\n%-6s %14s %10s\n", "round", "confirmation", "bare SQL");
    // One connection serves all rounds and is opened outside the timings.
    QSqlDatabase c = openBare(db);
    for (int round = 0; round < Rounds; ++round) {
        // Both sheets are saved before either is timed. Their steps differ, so the second
        // confirmation still has prices to change: in the first round drug 1001 goes to 7.11 and
        // then to 7.07.
        const QString a = sheet(0.11 * (round + 1));
        const QString b = sheet(0.07 * (round + 1));
        // The timing covers the whole transaction including its commit, as the bare side's does.
        auto confirm = [&] {
            QElapsedTimer t;
            t.start();
            DbTransaction tx;
            ConfirmPriceChange(a, 1002, 24, His());
            tx.commit();
            program << ms(t);
        };
        auto plain = [&] {
            QElapsedTimer t;
            t.start();
            bareConfirm(c, b);
            bare << ms(t);
        };
        // Alternating the order keeps either side from always running on pages the other has just
        // read into cache.
        if (round % 2 == 0) {
            confirm();
            plain();
        } else {
            plain();
            confirm();
        }
        std::printf("%-6d %14.1f %10.1f\n", round + 1, program.last(), bare.last());
        // Each side rewrites every batch row, leaving dead row versions; clearing them between
        // rounds, untimed, keeps later rounds from slowing down.
        db.admin(QStringLiteral("VACUUM ANALYZE YK_YPRKMX"));
    }
    c.close();
    // The lines are counted and averaged over the 10 saved sheets, while the ledger figure is
    // computed from the constants, not read back.
    std::printf("lines per sheet: %lld (1 store, %d pharmacies); ledger rows per confirmation: %d\n",
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPTJMX")).toLongLong() / (2 * Rounds), Pharmacies,
                Drugs * BatchesPerDrug);
    // The target is only printed; missing it does not change the exit code.
    std::printf("1,000 drugs, 100,000 batches, median of %d: confirmation %.1f ms, bare SQL %.1f ms, ratio %.2f"
                " (target: within 3x)\n",
                Rounds, median(program), median(bare), median(program) / median(bare));
    return 0;
}
