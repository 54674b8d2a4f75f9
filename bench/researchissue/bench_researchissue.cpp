// Issuing research requisitions of 400, 1,600 and 5,000 numbered packages from the
// research store of the demo hospital, stocked with one batch per medication number
// (some 170,000 packages of one trial drug, so that the batch choice meets every package
// of the drug), beside the bare SQL of the same effects in the same run. The program's
// figure is the batch choice plus the issue; the issue is also timed alone.
//
// The reference is the fastest plain SQL for the issue's effects: one statement, the
// triggers off, that issues the head with the server's date and time, each line's
// package whole from its own batch, takes the batches and the store row down, raises
// the pharmacy's stock and writes a ledger row per batch with the store's balance after
// it. It runs on the server's own settings, on a session opened with the program's
// before the first round and warmed by the same rounds, its server process on the
// program's CPU. Before each size, one requisition is issued by the program and by the
// reference in turn from the same stock, each undone after its rows are read, and the
// rows compared (not timed). Beside it each round also times the same effects by plain
// statements with the posting triggers on, on the server's settings (the other way
// measured, slower), and the reference before this one (those statements on a session
// with the program's options), each on a session of its own placed alike. The sides
// take turns to run first. Both sides are known to vary between runs, so the large sizes
// get more rounds and every figure is printed with its spread (min/median/max) and the
// machine's load; beside the ratio of the medians each round's program is set against
// the bare SQL of its own round, and the spread of those ratios printed.
// With YK_BENCH_LOAD (see benchsql.h) the sizes are timed again, or only, with the CPU of
// the server processes shared with as many busy processes (four: the program's session
// and the three bare ones). With YK_BENCH_EXPLAIN the plans of the statements over 2 ms
// are logged and can be read in the server's log. YK_BENCH_SIZES (say "5000" or
// "400:3,5000:5") times only the sizes it names, each with its own rounds where given.
// Prints every round, the spreads and the ratios beside their goal; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "requisition/researchissue.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

// The sizes timed and the rounds of each: at the small size a round's ratio moves most
// with the machine, at the large ones the two sides' spreads decide it (a round of 5,000
// packages took anywhere from 0.8 to 2.1 s on either side in one run, and a run's first
// five rounds of the bare SQL 1.2 s against 0.8 s for the rest, so that size gets the
// most rounds; seven rounds of 1,600 packages gave 1.32 to 1.82 from one run to the next).
struct Size {
    int packages;
    int rounds;
};
const Size AllSizes[] = {{400, 11}, {1600, 11}, {5000, 21}};

// The sizes this run times: all of them, or those YK_BENCH_SIZES names.
QList<Size> SizesAsked()
{
    const QString asked = QString::fromLocal8Bit(qgetenv("YK_BENCH_SIZES")).trimmed();
    if (asked.isEmpty())
        return QList<Size>(std::begin(AllSizes), std::end(AllSizes));
    QList<Size> sizes;
    for (const QString &item : asked.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        const int packages = parts.value(0).toInt();
        int rounds = parts.value(1).toInt();
        for (const Size &size : AllSizes)
            if (size.packages == packages && rounds <= 0)
                rounds = size.rounds;
        if (packages > 0 && rounds > 0)
            sizes << Size{packages, rounds};
    }
    return sizes;
}
const QList<Size> Sizes = SizesAsked();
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

// The old reference: the same effects without the procedures, each line's package issued
// whole from its own batch with the posting triggers on, the lines and head written with
// fixed stamps; on a session opened with the program's options.
void triggeredIssue(QSqlDatabase &c, const QString &no)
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

// The same statements with the triggers on, stamped with the server's date and time as
// the program's issue is: one of the two ways of the reference measured.
void triggeredIssueNow(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("BEGIN"));
    run(c,
        QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00 = '1', QRRBH0 = 1004, QRRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'),"
                       " QRSJ00 = to_char(LOCALTIMESTAMP, 'HH24:MI:SS') WHERE YPQLDH = ? AND QLZT00 = '0'"),
        {no});
    run(c,
        QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,"
                       " GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                       " SELECT l.YPQLDH, l.YPQLPC, m.YPRKPC, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000,"
                       " l.QLSL00, m.GJDJ00, l.PFDJ00, COALESCE(m.XXLSDJ, m.LSDJ00), 'Z'"
                       " FROM YK_YPQLMX l JOIN YK_YPRKMX m ON m.BHID00 = l.BHID00 AND m.YPNM00 = l.YPNM00"
                       " AND m.BHID00 <> 999999999 AND m.PCKCSL > 0 WHERE l.YPQLDH = ? ORDER BY l.YPQLPC"),
        {no});
    run(c, QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = QLSL00 WHERE YPQLDH = ?"), {no});
    run(c, QStringLiteral("COMMIT"));
}

// The reference: every effect written by one statement of the session, the triggers
// off (session_replication_role, set when the session opens): the head issued with the
// server's date and time, each line's package issued whole from its own batch, the
// batches and the store row taken down, the pharmacy's stock raised, a ledger row per
// batch with the store's balance after it, the lines' issued quantities.
const char *const PostedIssue =
    "WITH head AS ("
    "  UPDATE YK_YPQLD0 SET QLZT00 = '1', QRRBH0 = 1004, QRRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'),"
    "         QRSJ00 = to_char(LOCALTIMESTAMP, 'HH24:MI:SS')"
    "   WHERE YPQLDH = ? AND QLZT00 = '0'"
    "  RETURNING YPQLDH, YKBMBH, CKLXBH, CKQXBH, QRRQ00, QRSJ00),"
    " named AS ("
    "  SELECT h.*, k.CKLXMC,"
    "         concat_ws(' ', k.CKLXMC, CASE WHEN h.CKLXBH IS DISTINCT FROM '09'"
    "             THEN COALESCE((SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = h.CKQXBH),"
    "                           (SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM = h.CKQXBH))"
    "             ELSE COALESCE((SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM = h.CKQXBH),"
    "                           (SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = h.CKQXBH)) END) AS summary"
    "    FROM head h LEFT JOIN BM_YKCKLX k ON k.CKLXBH = h.CKLXBH),"
    " taken AS ("
    "  SELECT l.YPQLDH, l.YPQLPC, m.YPRKPC, l.YPNM00, l.YPMC00, l.YPGG00, l.QLDW00, l.ZHL000, l.QLSL00,"
    "         m.GJDJ00, l.PFDJ00, COALESCE(m.XXLSDJ, m.LSDJ00) AS LSDJ00, round(l.QLSL00 * l.ZHL000, 3) AS base,"
    "         CASE WHEN round(l.QLSL00 * l.ZHL000, 3) > 0 AND round(l.QLSL00 * l.ZHL000, 3) = m.PCKCSL"
    "              THEN m.PCKCJE ELSE round(l.QLSL00 * COALESCE(m.XXLSDJ, m.LSDJ00), 2) END AS fcje,"
    "         CASE WHEN round(l.QLSL00 * l.ZHL000, 3) > 0 AND round(l.QLSL00 * l.ZHL000, 3) = m.PCKCSL"
    "              THEN m.PCGJJE ELSE round(l.QLSL00 * m.GJDJ00, 2) END AS gjfcje,"
    "         m.SCPH00, m.YPSXRQ, m.PZWH00, m.ZBQNM0, m.YPMC00 AS batch_name,"
    "         h.YKBMBH, h.CKLXBH, h.CKQXBH, h.QRRQ00, h.QRSJ00, h.CKLXMC, h.summary"
    "    FROM named h JOIN YK_YPQLMX l ON l.YPQLDH = h.YPQLDH"
    "    JOIN YK_YPRKMX m ON m.BHID00 = l.BHID00 AND m.YPNM00 = l.YPNM00 AND m.BHID00 <> 999999999"
    "     AND m.PCKCSL > 0),"
    // the issued rows' keys drawn in the lines' order, as the identity draws them
    " numbered AS ("
    "  SELECT t.*, nextval('yk_ypckmx_ypckpc_seq') AS YPCKPC FROM (SELECT * FROM taken ORDER BY YPQLPC) t),"
    " issued AS ("
    "  INSERT INTO YK_YPCKMX (YPCKPC, YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000, CKSL00,"
    "                         GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
    "  SELECT YPCKPC, YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, GJDJ00, PFDJ00,"
    "         LSDJ00, 'Z'"
    "    FROM numbered),"
    " batches AS ("
    "  UPDATE YK_YPRKMX m SET PCKCSL = m.PCKCSL - t.base, PCKCJE = m.PCKCJE - t.fcje, PCGJJE = m.PCGJJE - t.gjfcje"
    "    FROM taken t WHERE m.YPRKPC = t.YPRKPC),"
    " running AS ("
    "  SELECT t.*, s.JLKCSL - sum(t.base) OVER w AS o_base, s.KCJE00 - sum(t.fcje) OVER w AS o_kcje,"
    "         s.KCGJJE - sum(t.gjfcje) OVER w AS o_kcgjje,"
    "         row_number() OVER (PARTITION BY t.YPNM00 ORDER BY t.YPCKPC DESC) AS from_last"
    "    FROM numbered t JOIN YK_YPKCXX s ON s.YKBMBH = t.YKBMBH AND s.YPNM00 = t.YPNM00"
    "  WINDOW w AS (PARTITION BY t.YPNM00 ORDER BY t.YPCKPC ROWS UNBOUNDED PRECEDING)),"
    " stock AS ("
    "  UPDATE YK_YPKCXX s SET JLKCSL = r.o_base, KCSL00 = round(r.o_base / COALESCE(NULLIF(d.K2J000, 0), 1), 3),"
    "         KCJE00 = r.o_kcje, KCGJJE = r.o_kcgjje"
    "    FROM running r LEFT JOIN BM_YD0000 d ON d.YPNM00 = r.YPNM00"
    "   WHERE r.from_last = 1 AND s.YKBMBH = r.YKBMBH AND s.YPNM00 = r.YPNM00),"
    " pharmacy AS ("
    "  INSERT INTO YF_YPKCXX AS y (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL, LSDJ00, PDXH00, ZTBZ00)"
    "  SELECT g.CKQXBH, d.YPNM00, d.KCDW00, g.base, 0, d.LSJ000, d.PDXH00, '0'"
    "    FROM (SELECT CKQXBH, YPNM00, sum(base) AS base FROM taken"
    "           WHERE CKLXBH IS DISTINCT FROM '09'"
    "             AND EXISTS (SELECT 1 FROM BM_BMBM00 b WHERE b.BMBH00 = CKQXBH AND b.BMXZ00 IN ('2', '3'))"
    "           GROUP BY CKQXBH, YPNM00) g"
    "    JOIN BM_YD0000 d ON d.YPNM00 = g.YPNM00"
    "  ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = COALESCE(y.SJKCSL, 0) + EXCLUDED.SJKCSL),"
    " lines AS ("
    "  UPDATE YK_YPQLMX l SET SFSL00 = t.QLSL00 FROM taken t WHERE l.YPQLPC = t.YPQLPC)"
    " INSERT INTO YK_YPMXZ0 (MXZLSH, YKBMBH, YPNM00, YPMC00, YPGG00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC,"
    "        CRBMBH, YPRKPC, YPCKPC, SCPH00, YPSXRQ, PZWH00, ZBQNM0, JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE,"
    "        FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, JCSL00, JCDJ00, JCJE00, JCGJDJ, JCGJJE, ZYJCSL, ZYJCJE, ZYGJJE,"
    "        ZY0000, SFSH00, SFJZ00)"
    " SELECT nextval('SQ_YK_YPMXZ0_MXZLSH'), r.YKBMBH, r.YPNM00, COALESCE(r.YPMC00, r.batch_name), r.YPGG00,"
    "        r.QRRQ00, r.QRSJ00, 'C', r.YPQLDH, r.CKLXBH, r.CKLXMC, r.CKQXBH, r.YPRKPC, r.YPCKPC, r.SCPH00, r.YPSXRQ,"
    "        r.PZWH00, r.ZBQNM0, r.QLDW00, r.ZHL000, 0, 0, 0, 0, r.QLSL00, COALESCE(r.LSDJ00, 0), r.fcje, r.gjfcje,"
    "        r.GJDJ00, b.balance, CASE WHEN b.balance <> 0 THEN round(r.o_kcje / b.balance, 4) ELSE 0 END, r.o_kcje,"
    "        CASE WHEN b.balance <> 0 THEN round(r.o_kcgjje / b.balance, 4) ELSE 0 END, r.o_kcgjje,"
    "        b.balance, r.o_kcje, r.o_kcgjje, r.summary, 'N', 'N'"
    "   FROM running r CROSS JOIN LATERAL (SELECT round(r.o_base / r.ZHL000, 3) AS balance) b"
    "  ORDER BY r.YPCKPC";

void postedIssue(QSqlDatabase &c, const QString &no)
{
    run(c, QStringLiteral("BEGIN"));
    run(c, QString::fromLatin1(PostedIssue), {no});
    run(c, QStringLiteral("COMMIT"));
}

// The rows a document's issue leaves, as text to compare: its head (but the time of
// day), its lines, its issued batch rows in their order, their batches, its ledger rows
// in their order, the store's and the pharmacy's stock of its drugs; keys drawn from
// sequences are left out, the rows being matched by their order.
const char *const IssueEffects =
    "SELECT string_agg(x, E'\\n' ORDER BY k, x) FROM ("
    " SELECT 1 AS k, (to_jsonb(h) - 'qrsj00')::text AS x FROM YK_YPQLD0 h WHERE h.YPQLDH = :no"
    " UNION ALL SELECT 2, to_jsonb(l)::text FROM YK_YPQLMX l WHERE l.YPQLDH = :no"
    " UNION ALL SELECT 3, (jsonb_build_object('n', row_number() OVER (ORDER BY c.YPCKPC)) || (to_jsonb(c) - "
    "'ypckpc'))::text"
    "   FROM YK_YPCKMX c WHERE c.YPQLDH = :no"
    " UNION ALL SELECT 4, to_jsonb(m)::text FROM YK_YPRKMX m"
    "   WHERE m.YPRKPC IN (SELECT c.YPRKPC FROM YK_YPCKMX c WHERE c.YPQLDH = :no)"
    " UNION ALL SELECT 5, (jsonb_build_object('n', row_number() OVER (ORDER BY z.MXZLSH), 'row', r.n)"
    "                      || (to_jsonb(z) - 'mxzlsh' - 'ypckpc' - 'jzsj00'))::text"
    "   FROM YK_YPMXZ0 z JOIN (SELECT c.YPCKPC, row_number() OVER (ORDER BY c.YPCKPC) AS n FROM YK_YPCKMX c"
    "                           WHERE c.YPQLDH = :no) r ON r.YPCKPC = z.YPCKPC"
    "  WHERE z.DJH000 = :no AND z.JZXZ00 = 'C'"
    " UNION ALL SELECT 6, to_jsonb(s)::text FROM YK_YPKCXX s"
    "   WHERE (s.YKBMBH, s.YPNM00) IN (SELECT h.YKBMBH, l.YPNM00 FROM YK_YPQLD0 h JOIN YK_YPQLMX l"
    "                                   ON l.YPQLDH = h.YPQLDH WHERE h.YPQLDH = :no)"
    " UNION ALL SELECT 7, to_jsonb(y)::text FROM YF_YPKCXX y"
    "   WHERE (y.YFBMBH, y.YPNM00) IN (SELECT h.CKQXBH, l.YPNM00 FROM YK_YPQLD0 h JOIN YK_YPQLMX l"
    "                                   ON l.YPQLDH = h.YPQLDH WHERE h.YPQLDH = :no)) e";

QString effectsQuery(const QString &no)
{
    return QString::fromLatin1(IssueEffects).replace(QStringLiteral(":no"), QLatin1Char('\'') + no + QLatin1Char('\''));
}

QString bareValue(QSqlDatabase &c, const QString &sql)
{
    QSqlQuery q(c);
    if (!q.exec(sql) || !q.next())
        qFatal("bare SQL failed: %s", qPrintable(q.lastError().text()));
    return q.value(0).toString();
}

// Whether the reference leaves the rows the program's issue leaves: one requisition of
// `packages` packages issued by each side in turn from the same stock, each undone
// after its rows are read (not timed). Prints the first row that differs.
bool sameEffects(TestDb &db, QSqlDatabase &reference, int packages, int &next)
{
    const QString no = enterRequisition(db, next, packages);
    next += packages;
    QString program;
    {
        DbTransaction tx;
        ChooseResearchBatches(1, 61, no, His());
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?, 1, 1004)"), {no});
        program = QueryValue(effectsQuery(no));
        tx.rollback();
    }
    run(reference, QStringLiteral("BEGIN"));
    run(reference, QString::fromLatin1(PostedIssue), {no});
    const QString bare = bareValue(reference, effectsQuery(no));
    run(reference, QStringLiteral("ROLLBACK"));
    const QStringList a = program.split(QLatin1Char('\n')), b = bare.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i)) {
            std::printf(
                "%d packages: the reference's rows differ from the program's:\n  program   %s\n  reference %s\n",
                packages, qPrintable(a.value(i)), qPrintable(b.value(i)));
            return false;
        }
    std::printf("%d packages: the reference leaves the program's rows (%lld rows compared)\n", packages,
                qlonglong(a.size()));
    return true;
}

// The sides of a round, in the order of the round's turn: the program; the reference
// (one statement, the triggers off, on the server's own settings); the same effects by
// the old reference's statements with the triggers on, on the server's own settings;
// the old reference (triggers on, the program's session options).
enum Side { Program, Posted, Triggered, Old, SideCount };
const char *const SideNames[] = {"program", "bare", "triggers", "old"};

struct Sessions {
    QSqlDatabase posted, triggered, old;
};

// Times `rounds` rounds of requisitions of `packages` packages from number `next` on, one
// for each side; prints each round and the medians, and returns the ratio of the medians
// against the reference.
double timeSize(TestDb &db, Sessions &s, int packages, int rounds, int &next, const BusyLoad &load)
{
    sameEffects(db, s.posted, packages, next);
    std::printf("%d-package research requisition, %s\n%-6s %-8s %10s %10s %10s %10s %10s %10s\n", packages,
                qPrintable(load.describe()), "round", "first", "choice", "issue", "program", "bare SQL", "triggers",
                "old ref");
    QList<double> chosen, issued, program, bare, triggered, old;
    // each round's program against the bare SQL of the same round, seconds apart:
    // a spell of the machine's that slows a few rounds slows both sides of them
    QList<double> paired;
    for (int round = 0; round < rounds; ++round) {
        QString docs[SideCount];
        for (QString &no : docs) {
            no = enterRequisition(db, next, packages);
            next += packages;
        }
        const auto timed = [](QList<double> &into, const std::function<void()> &work) {
            QElapsedTimer t;
            t.start();
            work();
            into << ms(t);
        };
        const Side first = Side(round % SideCount);
        for (int k = 0; k < SideCount; ++k) {
            switch (Side((first + k) % SideCount)) {
            case Program: {
                QElapsedTimer t;
                t.start();
                // each transaction opened by its first statement, as the screen's are
                {
                    DbTransaction tx(His(), DbTransaction::OpenedByFirstWrite);
                    ChooseResearchBatches(1, 61, docs[Program], His());
                    tx.commit();
                }
                chosen << ms(t);
                QElapsedTimer u;
                u.start();
                {
                    DbTransaction tx(His(), DbTransaction::OpenedByFirstWrite);
                    ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?, 1, 1004)"), {docs[Program]});
                    tx.commit();
                }
                issued << ms(u);
                program << ms(t);
                break;
            }
            case Posted:
                timed(bare, [&] { postedIssue(s.posted, docs[Posted]); });
                break;
            case Triggered:
                timed(triggered, [&] { triggeredIssueNow(s.triggered, docs[Triggered]); });
                break;
            case Old:
                timed(old, [&] { triggeredIssue(s.old, docs[Old]); });
                break;
            case SideCount:
                break;
            }
        }
        std::printf("%-6d %-8s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", round + 1, SideNames[first], chosen.last(),
                    issued.last(), program.last(), bare.last(), triggered.last(), old.last());
        paired << program.last() / bare.last();
    }
    const double ratio = median(program) / median(bare);
    std::printf("%d packages, min/median/max of %d rounds, ms: choice %s, issue %s, program %s, bare SQL %s,"
                " the same with the triggers on %s, the old reference %s\n",
                packages, rounds, qPrintable(spread(chosen)), qPrintable(spread(issued)), qPrintable(spread(program)),
                qPrintable(spread(bare)), qPrintable(spread(triggered)), qPrintable(spread(old)));
    std::printf("%d packages: ratio %.2f (goal <= %.1f) against the bare SQL, %s, load %s; %.2f against the triggers'"
                " way, %.2f against the old reference; the issue alone %.2f of the bare SQL\n",
                packages, ratio, Goal, qPrintable(load.describe()), qPrintable(LoadAverage()),
                median(program) / median(triggered), median(program) / median(old), median(issued) / median(bare));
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
    if (LogPlansAsRun(db, 2))
        std::printf("the plans of statements over 2 ms are logged\n");
    db.connectMain();
    int stocked = 0;
    for (const auto &size : Sizes)
        stocked += (SideCount * size.rounds + 1) * size.packages * int(LoadModes().size());
    stockPackages(db, stocked);
    // The program's server process and the bare sessions are kept on one CPU, each bare
    // session opened as the program's is, before the first round.
    PlaceSession(His().database());
    Sessions sessions{openBare(db, QStringLiteral("posted")), openBare(db, QStringLiteral("triggered")),
                      openBareAsProgram(db, QStringLiteral("old"))};
    run(sessions.posted, QStringLiteral("SET session_replication_role = replica"));
    for (const QSqlDatabase &c : {sessions.posted, sessions.triggered, sessions.old})
        PlaceSession(c);
    printLoad("before");
    int next = FirstNumber;
    QStringList ratios;
    for (const Load mode : LoadModes()) {
        const BusyLoad load(mode, SideCount);
        QStringList these;
        for (const auto &size : Sizes)
            these << QStringLiteral("%1 packages %2")
                         .arg(size.packages)
                         .arg(timeSize(db, sessions, size.packages, size.rounds, next, load), 0, 'f', 2);
        ratios << load.describe() + QStringLiteral(": ") + these.join(QStringLiteral(", ")) +
                      QStringLiteral(" (load %1)").arg(LoadAverage());
    }
    const int rows = db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX c JOIN YK_YPQLD0 h"
                                                  " ON h.YPQLDH = c.YPQLDH WHERE h.YKBMBH = 61"))
                         .toInt();
    int compared = 0;
    for (const auto &size : Sizes)
        compared += size.packages * int(LoadModes().size());
    std::printf("issued batch rows: %d (expected %d)\n", rows, stocked - compared);
    const QString diff = db.stockLedgerDifferences();
    std::printf("stock = ledger: %s\n", diff.isEmpty() ? "yes" : qPrintable(diff));
    printLoad("after");
    std::printf("ratios (program / bare SQL, goal <= %.1f): %s\n", Goal, qPrintable(ratios.join(QStringLiteral("; "))));
    return 0;
}
