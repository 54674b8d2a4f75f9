// The issue query and the price change information query on the receipt benchmarks'
// store (30,000 drugs, 200,000 batches, 1,000,000 ledger rows), with the issue
// documents behind its 800,000 issue rows (40,000 documents of 20 lines, one issued
// batch per line, over March 2024) and 2,000 confirmed price changes of 50 drugs for
// the store and two pharmacies (300,000 lines, over the same month). Each figure
// beside the bare SELECT of the same rows in the same run:
//   * the issue query's documents of one day (main refresh) and its issued batches of
//     one day (line refresh), refreshed on the screen;
//   * the price change query of one day, refreshed on the screen with its pharmacies.
// Each screen is timed to its first rows painted, then to every row read. Prints every run
// and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "queries/yk_ypckcx.h"
#include "queries/yk_yptjxxcx.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

const int Rounds = 5;
const int Documents = 40000;

void generateDocuments(TestDb &db)
{
    QElapsedTimer t;
    t.start();
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, LYRBH0, CZYBH0, QLRQ00, QLSJ00,"
                            " QLZT00, QRRBH0, QRRQ00, QRSJ00, SFSH00)"
                            " SELECT 'Q' || lpad(n::text, 11, '0'), 24, CASE WHEN n % 10 = 0 THEN '21' ELSE '05' END,"
                            " 31 + n % 2, 1002, 1002, to_char(DATE '2024-03-01' + (n % 31), 'YYYYMMDD'), '08:00:00',"
                            " '1', 1002, to_char(DATE '2024-03-01' + (n % 31), 'YYYYMMDD'), '09:00:00', 'N'"
                            " FROM generate_series(1, %1) n")
                 .arg(Documents));
    // one line per issued batch: batch b's k-th issue goes to document (4b + k) mod 40,000
    db.admin(
        QStringLiteral("INSERT INTO YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, SFSL00,"
                       " QLDJ00, GJDJ00, PFDJ00, RKPC00)"
                       " SELECT m.YPRKPC * 4 + k, 'Q' || lpad((1 + (m.YPRKPC * 4 + k) % %1)::text, 11, '0'), m.YPNM00,"
                       " m.YPMC00, '10片', '盒', 10, 20, 20, 6, 5, 5.5, m.YPRKPC"
                       " FROM YK_YPRKMX m, generate_series(0, 3) k WHERE m.RKDH00 LIKE 'H%'")
            .arg(Documents));
    db.admin(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000,"
                            " CKSL00, GJDJ00, PFDJ00, LSDJ00)"
                            " SELECT YPQLDH, YPQLPC, RKPC00, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, SFSL00, GJDJ00,"
                            " PFDJ00, QLDJ00 FROM YK_YPQLMX WHERE YPQLDH LIKE 'Q%'"));
    db.admin(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00, QRRBH0, QRRQ00, QRSJ00)"
                            " SELECT 'T' || lpad(n::text, 11, '0'), 24, to_char(DATE '2024-03-01' + (n % 31),"
                            " 'YYYYMMDD'), 1002, 'Y', 1002, to_char(DATE '2024-03-01' + (n % 31), 'YYYYMMDD'),"
                            " '10:00:00' FROM generate_series(1, 2000) n"));
    db.admin(
        QStringLiteral(
            "INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000, YLSDJ0, XLSDJ0, YPFDJ0,"
            " XPFDJ0, ZMKC00, SJKC00, SFQR00, QRRQ00, QRSJ00)"
            " SELECT t.YPTJPC, 1001 + (n * 50 + i) % %1, d.dept, '测试药品', '10片', '盒', 10, 6, 6.5, 5, 5.4, 12.5,"
            " 12.5, 'Y', t.QRRQ00, t.QRSJ00"
            " FROM generate_series(1, 2000) n, generate_series(0, 49) i, (VALUES (24), (31), (32)) d(dept),"
            " YK_YPTJ00 t WHERE t.YPTJPC = 'T' || lpad(n::text, 11, '0')")
            .arg(DrugCount));
    // every generated drug in a pharmacology class and a dosage form, as the catalogue keeps them
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01' WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
    std::printf("issue documents: %lld heads, %lld lines, %lld issued batches; price change lines: %lld;"
                " generated in %.1f s\n",
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPQLD0")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPQLMX")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPTJMX")).toLongLong(), ms(t) / 1000.0);
}

int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// Times the screen's refresh beside the bare statement (its first page and all its rows).
template <class Screen>
void timeScreen(const char *name, const std::function<void(Screen *)> &refresh, const QString &bare,
                const QVariantList &params)
{
    QList<double> first, screen, statement, page, whole;
    std::printf("\n%s\n%-6s %6s %14s %12s %14s %14s %12s\n", name, "round", "rows", "first rows ms", "screen ms",
                "statement ms", "bare page ms", "bare all ms");
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new Screen;
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(QDate(2024, 3, 10));
        form->EndDate->setDate(QDate(2024, 3, 10));
        QElapsedTimer t;
        t.start();
        // the first rows, painted
        refresh(form);
        form->repaint();
        first << ms(t);
        // every row, as the footers, print and export take them
        QApplication::processEvents();
        form->Query->FetchAll();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        // the screen's own statement, read without the screen
        const QString own = form->Query->SQL.join(QLatin1Char('\n'));
        const QVariantList ownParams = form->Query->Params;
        if (round == 0 && qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN")) {
            QSqlQuery plan = His().exec(QStringLiteral("EXPLAIN (ANALYZE) ") + own, ownParams);
            while (plan.next())
                std::printf("  %s\n", qPrintable(plan.value(0).toString()));
        }
        delete form;
        t.restart();
        readAll(own, ownParams);
        statement << ms(t);
        t.restart();
        readAll(bare + QStringLiteral(" LIMIT 40"), params);
        page << ms(t);
        t.restart();
        readAll(bare, params);
        whole << ms(t);
        std::printf("%-6d %6d %14.1f %12.1f %14.1f %14.1f %12.1f\n", round + 1, rows, first.last(), screen.last(),
                    statement.last(), page.last(), whole.last());
    }
    std::printf("%s, median of %d: screen first rows %.1f ms, all rows %.1f ms, its statement alone %.1f ms, bare"
                " first page %.1f ms, bare all rows %.1f ms; first rows to bare all %.2f, statement to bare %.2f\n",
                name, Rounds, median(first), median(screen), median(statement), median(page), median(whole),
                median(first) / median(whole), median(statement) / median(whole));
}

const QString BareDocuments = QStringLiteral(
    "SELECT r.*, (SELECT sum(round(c.CKSL00 * c.GJDJ00, 2)) FROM YK_YPCKMX c WHERE c.YPQLDH = r.YPQLDH),"
    " (SELECT sum(round(c.CKSL00 * c.LSDJ00, 2)) FROM YK_YPCKMX c WHERE c.YPQLDH = r.YPQLDH)"
    " FROM YK_YPQLD0 r WHERE r.YKBMBH = ? AND r.QRRQ00 >= ? AND r.QRRQ00 <= ? ORDER BY r.CKQXBH, r.YPQLDH");
// The same rows with what they show from the line, the batch, the drug and the head.
const QString BareBatches = QStringLiteral(
    "SELECT c.*, m.QLSL00, m.FPH000, k.SCPH00, k.YPSXRQ, d.YPBM00, d.PYSM00, r.QRRQ00, r.QLZT00, g.ZWXM00"
    " FROM YK_YPQLD0 r JOIN YK_YPCKMX c ON c.YPQLDH = r.YPQLDH"
    " JOIN BM_YD0000 d ON d.YPNM00 = c.YPNM00 LEFT JOIN YK_YPQLMX m ON m.YPQLPC = c.YPQLPC"
    " LEFT JOIN YK_YPRKMX k ON k.YPRKPC = c.YPRKPC LEFT JOIN BM_YGBM00 g ON g.YGBH00 = r.QRRBH0"
    " WHERE r.YKBMBH = ? AND r.QRRQ00 >= ? AND r.QRRQ00 <= ?"
    " AND d.LBBH00 LIKE '%' ORDER BY r.CKQXBH, r.YPQLDH, c.YPCKPC");
const QString BarePriceChanges = QStringLiteral(
    "SELECT x.*, d.YPBM00, d.PYSM00 FROM YK_YPTJMX x JOIN YK_YPTJ00 t ON t.YPTJPC = x.YPTJPC"
    " JOIN BM_YD0000 d ON d.YPNM00 = x.YPNM00 WHERE x.SFQR00 = 'Y' AND t.YKBMBH = ? AND x.YXBMBH = t.YKBMBH"
    " AND x.QRRQ00 >= ? AND x.QRRQ00 <= ? ORDER BY x.QRRQ00, x.YPTJPC, x.YPNM00");

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    generateDocuments(db);
    SessionDeptName = QStringLiteral("西药库");
    const QVariantList day = {StoreDeptId, QStringLiteral("20240310"), QStringLiteral("20240310")};
    timeScreen<TfrmYK_YPCKCX>(
        "issue query, documents of one day", [](TfrmYK_YPCKCX *s) { s->BtnRefreshZClick(); }, BareDocuments, day);
    timeScreen<TfrmYK_YPCKCX>(
        "issue query, issued batches of one day",
        [](TfrmYK_YPCKCX *s) {
            s->ECmb_YPLB->SetItemIndex(s->ECmb_YPLB->count() - 1); // refreshes with every category
        },
        BareBatches, day);
    timeScreen<TfrmYK_YPTJXXCX>(
        "price change information, one day", [](TfrmYK_YPTJXXCX *s) { s->BtnRefreshClick(); }, BarePriceChanges, day);
    return 0;
}
