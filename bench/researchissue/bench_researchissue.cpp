// Issuing research requisitions of 400, 1,600 and 5,000 numbered packages from the
// research store of the demo hospital, stocked with one batch per medication number
// (some 170,000 packages of one trial drug, so that the batch choice meets every package
// of the drug), beside the bare SQL of the same effects in the same run: the issued
// batch rows inserted (posted by the same triggers), the lines' issued quantities and
// the head written. The program's figure is the batch choice plus the issue; the
// issue is also timed alone, beside the same bare SQL. Both sides are known to vary
// between runs, so the large sizes get more rounds and every figure is printed with
// its spread (min/median/max) and the machine's load.
//
// The reference is the bare SQL on one session kept open for the run, as the
// program's session is; the same statements on a session opened afresh every round
// (the earlier reference, which also paid the new session's first plans and catalogue
// reads) are timed beside it in each round and printed, the ratio taken against the
// kept session. The three sides take turns to run first. Beside the ratio of the medians
// each round's program is set against the bare SQL of its own round, and the spread of
// those ratios printed.
// With YK_BENCH_LOAD (see benchsql.h) the sizes are timed again, or only, with the CPU of
// the server processes shared with as many busy processes (three: the program's session,
// the kept one and the fresh one).
// Prints every round, the spreads and the ratios beside their goal; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "requisition/researchissue.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace bench;

// The sizes timed and the rounds of each: at the small size a round's ratio moves most
// with the machine, at the large ones the two sides' spreads decide it (a round of 5,000
// packages took anywhere from 0.8 to 2.1 s on either side in one run, and a run's first
// five rounds of the bare SQL 1.2 s against 0.8 s for the rest, so that size gets the
// most rounds; seven rounds of 1,600 packages gave 1.32 to 1.82 from one run to the next).
const struct {
    int packages;
    int rounds;
} Sizes[] = {{400, 11}, {1600, 11}, {5000, 21}};
const double Goal = 1.5;
const int FirstNumber = 100001;

// Medication numbers of disease kind 11 and one received batch of one box per number.
void stockPackages(TestDb &db, int count)
{
    db.admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000)"
                            " SELECT n, 1, 11, n::text FROM generate_series(?::int, ?::int) n"),
             {FirstNumber, FirstNumber + count - 1});
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00,"
                            " XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01', 0, '0', 1, 11)"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                            " KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ, BHID00, BH0000)"
                            " SELECT ?, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, 1, d.GJJ000 + (n % 7) * 0.13,"
                            " 1, d.GJJ000 + (n % 7) * 0.13, d.LSJ000, 'PH' || (n % 50),"
                            " to_char(date '2027-01-01' + n % 300, 'YYYYMMDD'), n, right(n::text, 6)"
                            " FROM BM_YD0000 d CROSS JOIN generate_series(?::int, ?::int) n WHERE d.YPNM00 = 31"
                            " ORDER BY n"),
             {no, FirstNumber, FirstNumber + count - 1});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
    db.admin(QStringLiteral("ANALYZE"));
}

// A research requisition of the research pharmacy: one box of each of `packages` packages
// from `first`.
QString enterRequisition(TestDb &db, int first, int packages)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00, XMID00,"
                            " GCBZID) VALUES (?, 61, 62, 1004, '05', '20250801', '09:00:00', 1, 11)"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, QLDJ00,"
                            " GJDJ00, PFDJ00, BHID00, BH0000)"
                            " SELECT ?, d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000, 1, d.LSJ000, d.GJJ000,"
                            " d.PFJ000, n, right(n::text, 6)"
                            " FROM BM_YD0000 d CROSS JOIN generate_series(?::int, ?::int) n WHERE d.YPNM00 = 31"
                            " ORDER BY n"),
             {no, first, first + packages - 1});
    return no;
}

// The same effects without the procedures: each line's package issued whole from its
// own batch (the posting triggers on, as for the program), the lines and head written.
void bareIssue(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("BEGIN"));
    run(c, QStringLiteral("SELECT 1 FROM YK_YPQLD0 WHERE YPQLDH = ? FOR UPDATE"), {no});
    run(c,
        QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,"
                       " GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                       " SELECT l.YPQLDH, l.YPQLPC, m.YPRKPC, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000,"
                       " l.QLSL00, m.GJDJ00, l.PFDJ00, m.LSDJ00, 'Z'"
                       " FROM YK_YPQLMX l JOIN YK_YPRKMX m ON m.BHID00 = l.BHID00 AND m.YPNM00 = l.YPNM00"
                       " AND m.BHID00 <> 999999999 AND m.PCKCSL > 0 WHERE l.YPQLDH = ? ORDER BY l.YPQLPC"),
        {no});
    run(c, QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = QLSL00 WHERE YPQLDH = ?"), {no});
    run(c,
        QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00 = '1', QRRBH0 = 1004, QRRQ00 = '20250802', QRSJ00 = '10:00:00'"
                       " WHERE YPQLDH = ? AND QLZT00 = '0'"),
        {no});
    run(c, QStringLiteral("COMMIT"));
}

// The sides of a round, in the order of the round's turn.
enum Side { Program, KeptBare, FreshBare };
const char *const SideNames[] = {"program", "bare", "fresh"};

// Times `rounds` rounds of three requisitions of `packages` packages from number `next`
// on (the program's, the bare SQL's on the kept session and on a fresh one); prints each
// round and the medians, and returns the ratio of the medians against the kept session.
double timeSize(TestDb &db, QSqlDatabase &kept, int packages, int rounds, int &next, const BusyLoad &load)
{
    std::printf("%d-package research requisition, %s\n%-6s %-8s %10s %10s %10s %10s %12s\n", packages,
                qPrintable(load.describe()), "round", "first", "choice", "issue", "program", "bare SQL", "fresh bare");
    QList<double> chosen, issued, program, bare, fresh;
    // each round's program against the bare SQL of the same round, seconds apart:
    // a spell of the machine's that slows a few rounds slows both sides of them
    QList<double> paired;
    for (int round = 0; round < rounds; ++round) {
        const QString a = enterRequisition(db, next, packages);
        const QString b = enterRequisition(db, next + packages, packages);
        const QString f = enterRequisition(db, next + 2 * packages, packages);
        next += 3 * packages;
        const auto viaProcedures = [&] {
            QElapsedTimer t;
            t.start();
            {
                DbTransaction tx;
                ChooseResearchBatches(1, 61, a, His());
                tx.commit();
            }
            chosen << ms(t);
            QElapsedTimer u;
            u.start();
            {
                DbTransaction tx;
                ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?, 1, 1004)"), {a});
                tx.commit();
            }
            issued << ms(u);
            program << ms(t);
        };
        const auto onKept = [&] {
            QElapsedTimer t;
            t.start();
            bareIssue(kept, b);
            bare << ms(t);
        };
        // The earlier reference: the session opened (not timed) just before its round.
        const QString freshName = QStringLiteral("fresh_%1_%2").arg(packages).arg(round);
        const auto onFresh = [&] {
            {
                QSqlDatabase c = openBare(db, freshName);
                PlaceSession(c);
                QElapsedTimer t;
                t.start();
                bareIssue(c, f);
                fresh << ms(t);
                c.close();
            }
            QSqlDatabase::removeDatabase(freshName);
        };
        const Side first = Side(round % 3);
        for (int k = 0; k < 3; ++k) {
            switch (Side((first + k) % 3)) {
            case Program:
                viaProcedures();
                break;
            case KeptBare:
                onKept();
                break;
            case FreshBare:
                onFresh();
                break;
            }
        }
        std::printf("%-6d %-8s %10.1f %10.1f %10.1f %10.1f %12.1f\n", round + 1, SideNames[first], chosen.last(),
                    issued.last(), program.last(), bare.last(), fresh.last());
        paired << program.last() / bare.last();
    }
    const double ratio = median(program) / median(bare);
    std::printf("%d packages, min/median/max of %d rounds, ms: choice %s, issue %s, program %s, bare SQL %s,"
                " bare SQL on a fresh session %s\n",
                packages, rounds, qPrintable(spread(chosen)), qPrintable(spread(issued)), qPrintable(spread(program)),
                qPrintable(spread(bare)), qPrintable(spread(fresh)));
    std::printf("%d packages: ratio %.2f (goal <= %.1f) against the bare SQL on the kept session, %s, load %s; %.2f"
                " against it on a fresh session; the issue alone %.2f of the kept session's\n",
                packages, ratio, Goal, qPrintable(load.describe()), qPrintable(LoadAverage()),
                median(program) / median(fresh), median(issued) / median(bare));
    std::printf("%d packages: round by round, the program against the bare SQL of its round: %s (min/median/max)\n\n",
                packages, qPrintable(spread(paired, 2)));
    printLoad("now");
    return ratio;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    int stocked = 0;
    for (const auto &size : Sizes)
        stocked += 3 * size.rounds * size.packages * int(LoadModes().size());
    stockPackages(db, stocked);
    // The program's server process and the bare sessions are kept on one CPU.
    PlaceSession(His().database());
    // The bare SQL's kept session, opened as the program's is, on the program's CPU.
    QSqlDatabase kept = openBareAsProgram(db);
    PlaceSession(kept);
    printLoad("before");
    int next = FirstNumber;
    QStringList ratios;
    for (const Load mode : LoadModes()) {
        const BusyLoad load(mode, 3);
        QStringList these;
        for (const auto &size : Sizes)
            these << QStringLiteral("%1 packages %2")
                         .arg(size.packages)
                         .arg(timeSize(db, kept, size.packages, size.rounds, next, load), 0, 'f', 2);
        ratios << load.describe() + QStringLiteral(": ") + these.join(QStringLiteral(", ")) +
                      QStringLiteral(" (load %1)").arg(LoadAverage());
    }
    const int rows = db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX c JOIN YK_YPQLD0 h"
                                                  " ON h.YPQLDH = c.YPQLDH WHERE h.YKBMBH = 61"))
                         .toInt();
    std::printf("issued batch rows: %d (expected %d)\n", rows, stocked);
    const QString diff = db.stockLedgerDifferences();
    std::printf("stock = ledger: %s\n", diff.isEmpty() ? "yes" : qPrintable(diff));
    printLoad("after");
    std::printf("ratios (program / bare SQL on the kept session, goal <= %.1f): %s\n", Goal,
                qPrintable(ratios.join(QStringLiteral("; "))));
    return 0;
}
