// Confirming a 200-line receipt note on a store of 30,000 drugs whose ledger holds
// 1,000,000 rows, side by side with the bare SQL that writes the same stock and
// ledger rows.  The first confirmation on a new connection pays for compiling the
// posting's functions and planning their statements, so it is measured apart from
// the steady state: each round opens new connections for both sides.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints every run and the medians in milliseconds, the ratios on the last line;
// never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "receipt/receiptconfirm.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

using namespace receiptvolume;

const int Rounds = 7;         // each on new connections: one first confirmation ...
const int SteadyPerRound = 4; // ... and then these in the steady state

// An entered note of 200 different drugs, saved as the entry screen saves it.
QString enterNote(int seed)
{
    const QString no = frmDB->SF_YK_GETLSH(QStringLiteral("YKRKDH"));
    ExecSql(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                           " LBBH00) VALUES (?, 24, 1002, 1003, 10101, '01', '01', 0, '0')"),
            {no});
    ExecSql(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                           " KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ, CXBZ00)"
                           " SELECT ?, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, 12, d.GJJ000, 1,"
                           " round(d.GJJ000 * 12, 2), d.LSJ000, d.PFJ000, 'N1', '20281231', 'Z'"
                           " FROM generate_series(0, ? - 1) i JOIN BM_YD0000 d ON d.YPNM00 = 1001 + (? + i * 149) % ?"),
            {no, LinesPerNote, seed * 7919, DrugCount});
    ExecSql(QStringLiteral("Commit"));
    return no;
}

// The same stock and ledger rows the database's posting writes, as plain set-based
// statements with the triggers off.
void bareSql(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("BEGIN"));
    run(c, QStringLiteral("SET LOCAL session_replication_role = replica"));
    run(c,
        QStringLiteral("UPDATE YK_YPRKMX SET XXLSDJ = LSDJ00, GJDJ00 = FPGJDJ, PCKCSL = round(RKSL00 * ZHL000, 3),"
                       " PCKCJE = round(RKSL00 * LSDJ00, 2), PCGJJE = GJJE00 WHERE RKDH00 = ?"),
        {no});
    run(c,
        QStringLiteral("UPDATE YK_YPRKD0 SET SFSH00 = 'Y', RKZT00 = '1', SHRBH0 = 1002, SHRQ00 = '20250101',"
                       " SHSJ00 = '10:00:00', QRRQ00 = '20250101', QRSJ00 = '10:00:00', QRRBH0 = 1002"
                       " WHERE RKZT00 = '0' AND RKDH00 = ?"),
        {no});
    run(c,
        QStringLiteral("UPDATE YK_YPKCXX k SET JLKCSL = k.JLKCSL + round(m.RKSL00 * m.ZHL000, 3),"
                       " KCSL00 = round((k.JLKCSL + round(m.RKSL00 * m.ZHL000, 3)) / d.K2J000, 3),"
                       " KCJE00 = k.KCJE00 + round(m.RKSL00 * m.LSDJ00, 2), KCGJJE = k.KCGJJE + m.GJJE00"
                       " FROM YK_YPRKMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
                       " WHERE m.RKDH00 = ? AND k.YKBMBH = 24 AND k.YPNM00 = m.YPNM00"),
        {no});
    run(c,
        QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC,"
            " CRBMBH, YPRKPC, SCPH00, YPSXRQ, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00,"
            " GJFCJE, GJDJ00, JCSL00, JCJE00, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE, ZY0000, SFSH00, SHRQ00, SHSJ00, SFJZ00)"
            " SELECT 24, m.YPNM00, m.YPMC00, m.YPGG00, '20250101', '10:00:00', 'R', m.RKDH00, '01', '正式入库', 10101,"
            " m.YPRKPC, m.SCPH00, m.YPSXRQ, m.RKDW00, m.ZHL000, m.RKSL00, m.LSDJ00, round(m.RKSL00 * m.LSDJ00, 2),"
            " m.GJJE00, 0, 0, 0, 0, m.GJDJ00, k.KCSL00, k.KCJE00, k.KCGJJE, k.KCSL00, k.KCJE00, k.KCGJJE,"
            " '正式入库 澄岭康泰医药有限公司', 'Y', '20250101', '10:00:00', 'N'"
            " FROM YK_YPRKMX m JOIN YK_YPKCXX k ON k.YKBMBH = 24 AND k.YPNM00 = m.YPNM00 WHERE m.RKDH00 = ?"),
        {no});
    run(c, QStringLiteral("COMMIT"));
}

struct Timings {
    QList<double> confirmed, bare;
};

void report(const char *what, const Timings &t)
{
    const double c = median(t.confirmed), b = median(t.bare);
    std::printf("%s, median of %lld: confirmation %.1f ms, bare SQL %.1f ms, ratio %.2f\n", what,
                qlonglong(t.confirmed.size()), c, b, b > 0 ? c / b : 0.0);
}

double ratio(const Timings &t)
{
    const double b = median(t.bare);
    return b > 0 ? median(t.confirmed) / b : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);

    Timings first, steady;
    QStringList notes;
    int seed = 0;
    std::printf("\n%-6s %-7s %14s %10s\n", "round", "run", "confirmation", "bare SQL");
    for (int round = 0; round < Rounds; ++round) {
        QStringList entered;
        for (int i = 0; i <= 2 * SteadyPerRound + 1; ++i)
            entered << enterNote(++seed);
        notes << entered;
        db.connectMain(); // a new connection for the program ...
        const QString bareName = QStringLiteral("bare%1").arg(round);
        {
            QSqlDatabase bare = openBare(db, bareName); // ... and one for the bare SQL
            for (int run = 0; run <= SteadyPerRound; ++run) {
                Timings &into = run == 0 ? first : steady;
                const QString a = entered.at(2 * run);
                const QString b = entered.at(2 * run + 1);
                auto confirm = [&] {
                    ReceiptConfirmation c;
                    c.RKDH00 = a;
                    c.employee = SessionEmployeeId;
                    c.store = StoreDeptId;
                    c.sessionSerial = SessionLogSerialCopy;
                    QElapsedTimer t;
                    t.start();
                    DbTransaction tx;
                    ConfirmReceipt(c);
                    tx.commit();
                    into.confirmed << ms(t);
                };
                auto plain = [&] {
                    QElapsedTimer t;
                    t.start();
                    bareSql(bare, b);
                    into.bare << ms(t);
                };
                // Alternate which goes first, so that neither always finds the other's pages in cache.
                if ((round + run) % 2 == 0) {
                    confirm();
                    plain();
                } else {
                    plain();
                    confirm();
                }
                std::printf("%-6d %-7s %14.1f %10.1f\n", round + 1,
                            run == 0 ? "first" : qPrintable(QString::number(run)), into.confirmed.last(),
                            into.bare.last());
            }
            bare.close();
        }
        QSqlDatabase::removeDatabase(bareName);
    }
    std::printf("\n%d lines, 200 stock rows and %d ledger rows per note; target: within 2x of the bare SQL\n",
                LinesPerNote, LinesPerNote);
    std::printf(
        "ledger rows written for the %lld notes: %lld; stock rows differing from the ledger: %lld\n",
        qlonglong(notes.size()),
        db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ANY (string_to_array(?, ','))"),
                      {notes.join(QLatin1Char(','))})
            .toLongLong(),
        db.adminValue(QStringLiteral("SELECT count(*) FROM YK_CHECK_STOCK_LEDGER()")).toLongLong());
    report("first confirmation on a new connection", first);
    report("steady state", steady);
    std::printf("ratio: steady state %.2f, first on a new connection %.2f\n", ratio(steady), ratio(first));
    return 0;
}
