// Stock-takes on a store of 30,000 drugs and 100,000 batches, each figure beside the
// bare set-based SQL that writes the same rows in the same run:
//   * a total take started (the drug lines copied) and confirmed with every line
//     counted, half of them more and half less than the book;
//   * a batch take started (drug and batch lines) and confirmed the same way.
// Each figure and its reference are a pair: the round decides which of the two runs
// first, alternately, so that neither always meets the pages the other left warm.
// Prints every run and, over the pairs, the medians in milliseconds and the median of
// the pairs' ratios, with the machine's load; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "receiptvolume.h"
#include "stocktake/stocktake.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

using receiptvolume::ms;

const int Drugs = 30000;
const int Notes = 2000; // 50 batches each
const int Rounds = 6;   // as many pairs with the program first as with the reference first

// The middle of the figures; with an even count, the mean of the two middle ones.
double middle(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// Milliseconds the step took.
double timed(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    return ms(t);
}

// Runs the program's step and its reference, in the order of the round.
void pair(bool programFirst, const std::function<void()> &program, const std::function<void()> &reference)
{
    if (programFirst) {
        program();
        reference();
    } else {
        reference();
        program();
    }
}

// Every batch received 100 boxes of 10 and still holds them; the store rows hold
// what the batches hold and the ledger has the receipts.
void generate(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, PYSM00, YPGG00, LBBH00, YLBH00,"
                            " JXBH00, JLDW00, KCDW00, K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000,"
                            " PDXH00, QYRQ00)"
                            " SELECT 1000 + g, 24, 'B' || lpad(g::text, 6, '0'), '测试药品' || g, 'CSYP' || g, '10片',"
                            " '0', '01', '01', '片', '盒', 10, '片', 1, '片', 1, 5, 6, 5.5, lpad(g::text, 6, '0'),"
                            " '20240101' FROM generate_series(1, %1) g")
                 .arg(Drugs));
    db.admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000)"
                            " SELECT 24, YPNM00, LSJ000, PFJ000, GJJ000 FROM BM_YD0000 WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, CZYBH0, JHRQ00, JHSJ00, RKZT00,"
                            " SFSH00, QRRQ00, QRSJ00) SELECT 'H' || lpad(n::text, 11, '0'), 24, '01', 10101, 1002,"
                            " '20240101', '08:00:00', '1', 'Y', '20240101', '08:00:00' FROM generate_series(1, %1) n")
                 .arg(Notes));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, PCKCSL, PCKCJE,"
                            " PCGJJE, GJDJ00, FPGJDJ, LSDJ00, XXLSDJ, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
                            " SELECT 'H' || lpad(n::text, 11, '0'), 1001 + (n * 50 + i) % %1, '测试药品', '盒', 10,"
                            " 100, 1000, 600, 500, 5, 5, 6, 6, 500, 'P' || n,"
                            " to_char(DATE '2027-01-01' + (n % 700), 'YYYYMMDD'), 'Z'"
                            " FROM generate_series(1, %2) n, generate_series(1, 50) i")
                 .arg(Drugs)
                 .arg(Notes));
    db.admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                            " CRBMBH, YPRKPC, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE,"
                            " GJDJ00, SFSH00, SFJZ00) SELECT 24, YPNM00, YPMC00, '20240101', '08:00:00', 'R', RKDH00,"
                            " '01', 10101, YPRKPC, '盒', 10, 100, 6, 600, 500, 0, 0, 0, 5, 'Y', 'N' FROM YK_YPRKMX"
                            " WHERE RKDH00 LIKE 'H%'"));
    db.admin(QStringLiteral("UPDATE YK_YPKCXX k SET JLKCSL = s.base, KCSL00 = s.base / 10, KCJE00 = s.retail,"
                            " KCGJJE = s.purchase FROM (SELECT YPNM00, sum(PCKCSL) AS base, sum(PCKCJE) AS retail,"
                            " sum(PCGJJE) AS purchase FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%' GROUP BY YPNM00) s"
                            " WHERE k.YKBMBH = 24 AND k.YPNM00 = s.YPNM00"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// The statements in one transaction, timed, then undone.
double bare(QSqlDatabase &c, const QStringList &statements)
{
    QSqlQuery q(c);
    q.exec(QStringLiteral("BEGIN"));
    QElapsedTimer t;
    t.start();
    for (const QString &sql : statements)
        if (!q.exec(sql))
            qFatal("bare SQL failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    const double elapsed = ms(t);
    q.exec(QStringLiteral("ROLLBACK"));
    return elapsed;
}

// The lines a start writes, straight from the tables. BareDrugLines copies the purchase
// price kept on the store row; a start copies the price of each drug's latest batch
// instead, which BarePricedDrugLines looks up the plain way: both are reported.
const QString BareDrugLines = QStringLiteral(
    "INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, PFJ000, GJJ000, GJPJDJ, ZHL000,"
    " ZMSL00, PDXH00) SELECT -1, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, k.LSJ000, k.PFJ000, k.GJJ000,"
    " d.GJPJDJ, d.K2J000, k.KCSL00, k.PDXH00 FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00"
    " WHERE k.YKBMBH = 24");
const QString BarePricedDrugLines = QStringLiteral(
    "INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, PFJ000, GJJ000, GJPJDJ, ZHL000,"
    " ZMSL00, PDXH00) SELECT -1, d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, k.LSJ000, k.PFJ000,"
    " COALESCE(round(b.GJDJ00 * d.K2J000 / b.ZHL000, 4), k.GJJ000), d.GJPJDJ, d.K2J000, k.KCSL00, k.PDXH00"
    " FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00"
    " LEFT JOIN (SELECT DISTINCT ON (m.YPNM00) m.YPNM00, m.GJDJ00, m.ZHL000 FROM YK_YPRKMX m"
    " JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00 WHERE h.YKBMBH = 24 AND h.RKZT00 <> '0' AND m.CXRKPC IS NULL"
    " ORDER BY m.YPNM00, m.YPRKPC DESC) b ON b.YPNM00 = k.YPNM00"
    " WHERE k.YKBMBH = 24");
const QString BareBatchLines = QStringLiteral(
    "INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, ZHL000, ZMSL00, GJJ000,"
    " PFJ000) SELECT -1, m.YPRKPC, m.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, d.KCDW00, m.LSDJ00, 1, m.PCKCSL, m.GJDJ00,"
    " d.PFJ000 FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00 JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
    " WHERE h.YKBMBH = 24 AND m.PCKCSL > 0");
// What a confirmation writes: n movements of batches, the drugs' store rows and n ledger rows.
QStringList bareConfirm(const QString &movedBatches)
{
    return {QStringLiteral("UPDATE YK_YPRKMX m SET PCKCSL = PCKCSL + 1, PCKCJE = PCKCJE + 0.6, PCGJJE = PCGJJE + 0.5"
                           " WHERE m.YPRKPC IN (") +
                movedBatches + QStringLiteral(")"),
            QStringLiteral("UPDATE YK_YPKCXX SET JLKCSL = JLKCSL + 1, KCSL00 = round((JLKCSL + 1) / 10, 3),"
                           " KCJE00 = KCJE00 + 0.6, KCGJJE = KCGJJE + 0.5 WHERE YKBMBH = 24"),
            QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH,"
                           " CRBMBH, YPRKPC, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE,"
                           " GJDJ00, JCSL00, JCJE00, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE, ZY0000, SFSH00, SFJZ00)"
                           " SELECT 24, m.YPNM00, m.YPMC00, '20250101', '08:00:00', 'R', '-1', '08', 24, m.YPRKPC,"
                           " '片', 1, 1, 0.6, 0.6, 0.5, 0, 0, 0, 0.5, m.PCKCSL, 0, 0, m.PCKCSL, 0, 0, '盘盈', 'N', 'N'"
                           " FROM YK_YPRKMX m WHERE m.YPRKPC IN (") +
                movedBatches + QStringLiteral(") ORDER BY m.YPRKPC")};
}

qint64 start(TakeKind kind)
{
    DbTransaction t;
    const qint64 take = StartStockTake(kind, {}, {}, 24, 1002, His());
    t.commit();
    return take;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).split(QLatin1Char(' ')).mid(0, 3).join(QLatin1Char(' '));
}

void report(const char *what, const QList<double> &ours, const QList<double> &reference)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < ours.size() && i < reference.size(); ++i)
        if (reference.at(i) > 0)
            ratios << ours.at(i) / reference.at(i);
    const double a = middle(ours), b = middle(reference);
    std::printf("%-34s %9.1f ms   bare SQL %9.1f ms   ratio %.2f   median of the %d pairs' ratios %.2f\n", what, a, b,
                b > 0 ? a / b : 0.0, int(ratios.size()), middle(ratios));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    QElapsedTimer load;
    load.start();
    generate(db);
    std::printf("load average %s\n", qPrintable(loadAverage()));
    std::printf("store: %d drugs, %lld batches; generated in %.1f s\n", Drugs,
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toLongLong(),
                double(load.elapsed()) / 1000.0);
    QSqlDatabase c = openBare(db);
    QList<double> totalStart, totalStartBare, totalStartPriced, totalConfirm, totalConfirmBare;
    QList<double> batchStart, batchStartBare, batchStartPriced, batchConfirm, batchConfirmBare;
    for (int round = 0; round < Rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        qint64 take = 0;
        // total take: every drug counted, one base unit more or less than the book
        pair(
            programFirst, [&] { totalStart << timed([&] { take = start(TakeKind::Total); }); },
            [&] {
                totalStartBare << bare(c, {BareDrugLines});
                totalStartPriced << bare(c, {BarePricedDrugLines});
            });
        db.admin(
            QStringLiteral(
                "UPDATE YK_YPPDMX SET SJSL00 = ZMSL00 + CASE WHEN YPNM00 % 2 = 0 OR ZMSL00 < 0.1 THEN 0.1 ELSE -0.1"
                " END WHERE YPPDPC = ?"),
            {take});
        db.admin(QStringLiteral("ANALYZE YK_YPPDMX"));
        const QString newestBatches =
            QStringLiteral("SELECT max(YPRKPC) FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%' GROUP BY YPNM00");
        pair(
            programFirst,
            [&] {
                totalConfirm << timed([&] {
                    DbTransaction tr;
                    ConfirmTotalTake(take, 1002, false, His());
                    tr.commit();
                });
            },
            [&] { totalConfirmBare << bare(c, bareConfirm(newestBatches)); });
        // batch take: every batch counted, one base unit more or less
        pair(
            programFirst, [&] { batchStart << timed([&] { take = start(TakeKind::Batch); }); },
            [&] {
                batchStartBare << bare(c, {BareDrugLines, BareBatchLines});
                batchStartPriced << bare(c, {BarePricedDrugLines, BareBatchLines});
            });
        db.admin(QStringLiteral(
                     "UPDATE YK_YPPCPD SET SJSL00 = ZMSL00 + CASE WHEN YPRKPC % 2 = 0 OR ZMSL00 < 1 THEN 1 ELSE -1 END"
                     " WHERE YPPDPC = ?"),
                 {take});
        db.admin(QStringLiteral("ANALYZE YK_YPPCPD"));
        pair(
            programFirst,
            [&] {
                batchConfirm << timed([&] {
                    DbTransaction tr;
                    ConfirmBatchTake(take, 1002, His());
                    tr.commit();
                });
            },
            [&] {
                batchConfirmBare << bare(
                    c, bareConfirm(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%'")));
            });
        std::printf("round %d, %s first: total start %.1f / %.1f / %.1f, confirm %.1f / %.1f; batch start %.1f /"
                    " %.1f / %.1f, confirm %.1f / %.1f ms (ours / bare / bare with the latest-price look-up);"
                    " load %s\n",
                    round + 1, programFirst ? "program" : "bare SQL", totalStart.last(), totalStartBare.last(),
                    totalStartPriced.last(), totalConfirm.last(), totalConfirmBare.last(), batchStart.last(),
                    batchStartBare.last(), batchStartPriced.last(), batchConfirm.last(), batchConfirmBare.last(),
                    qPrintable(loadAverage()));
    }
    const QString diff = db.stockLedgerDifferences();
    std::printf("stock against ledger after the takes: %s\n", diff.isEmpty() ? "equal" : qPrintable(diff.left(200)));
    std::printf("load average %s\n", qPrintable(loadAverage()));
    report("total take start (30,000 lines)", totalStart, totalStartBare);
    report("  beside the bare SQL with the look-up", totalStart, totalStartPriced);
    report("total take confirm (30,000 moves)", totalConfirm, totalConfirmBare);
    report("batch take start (130,000 lines)", batchStart, batchStartBare);
    report("  beside the bare SQL with the look-up", batchStart, batchStartPriced);
    report("batch take confirm (100,000 moves)", batchConfirm, batchConfirmBare);
    c.close();
    return 0;
}
