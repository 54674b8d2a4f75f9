// The purchase-plan query on the receipt benchmarks' store (30,000 drugs, 200,000 batches,
// 1,000,000 ledger rows) with a year of plans: 3,000 plans of 100 lines each (300,000
// lines), half of them audited into purchase orders (150,000 order lines), and every drug
// stocked in two pharmacies. Each figure beside the bare SQL of the same rows in the same
// run:
//   * a month's plans refreshed on the screen (with the first plan's lines), beside the
//     bare plan list and the bare lines;
//   * the lines of one plan with their total row, beside the bare lines;
//   * one drug's plan lines of the year in the drill-down window, beside the bare join;
//   * ten purchase orders in the interface's layout, beside the bare order lines.
// Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "queries/planquery.h"
#include "queries/yk_cgjhcx.h"
#include "queries/yk_cgjhcx_cx.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

// Each round asks for ten purchase orders of its own, so Plans must be at least 20 * Rounds; five
// rounds go up to plan 100.
const int Rounds = 5;
const int Plans = 3000;
const int LinesPerPlan = 100;

// Fills the year of plans in dependent steps: the plan lines repeat the plan numbers of the first
// insert, and the order lines are read back from both tables, so the order of the inserts matters.
void generatePlans(TestDb &db)
{
    QElapsedTimer t;
    t.start();
    // In this mode PostgreSQL fires no ordinary triggers and checks no foreign keys in the
    // session. That keeps the bulk load quick, but the inserts below must agree with each other by
    // themselves.
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    // plan n entered on day n % 365 of 2024; the even ones audited the day after, with order 900000 + n
    db.admin(
        QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ, JHBZSJ, SFQR00, QRRBH0, QRRQ00,"
                       " CGDBH0)"
                       " SELECT 'P' || lpad(n::text, 9, '0'), 24, 1003, 10101 + n % 3,"
                       " to_char(DATE '2024-01-01' + n % 365, 'YYYYMMDD'), '09:00:00',"
                       " CASE WHEN n % 2 = 0 THEN 'Y' ELSE 'N' END, CASE WHEN n % 2 = 0 THEN 1002 END,"
                       " CASE WHEN n % 2 = 0 THEN to_char(DATE '2024-01-02' + n % 365, 'YYYYMMDD') END,"
                       " CASE WHEN n % 2 = 0 THEN 900000 + n END"
                       " FROM generate_series(1, %1) n")
            .arg(Plans));
    // Every plan gets the same drugs, because the drug depends on i alone: i = 1 gives 1001 + 97 =
    // 1098, i = 100 gives 10701. As 97 shares no factor with 30,000, no drug repeats within a
    // plan. Quantities run from 4.167 (i = 7) to 10.167 (i = 6), and the supplier changes from
    // line to line.
    db.admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL, GJDJ00,"
                            " LSDJ00, SCCJZW, GMP000, GHDWNM, KCSL00, YFZSL0)"
                            " SELECT 'P' || lpad(n::text, 9, '0'), d.YPNM00, d.YPMC00, d.YPGG00, d.KCDW00, d.K2J000,"
                            " 4.167 + i % 7, d.GJJ000, d.LSJ000, '厂家', 'N', 10101 + i % 3, 20, 2.5"
                            " FROM generate_series(1, %1) n CROSS JOIN generate_series(1, %2) i"
                            " JOIN BM_YD0000 d ON d.YPNM00 = 1001 + (i * 97) % %3")
                 .arg(Plans)
                 .arg(LinesPerPlan)
                 .arg(DrugCount));
    // Only the even plans carry an order number, and a NULL fails the comparison, so 1,500 plans
    // of 100 lines give the 150,000 order lines. Drug, quantity and prices are taken over from the
    // plan line.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPCGD0 (CGDBH0, YPNM00, YPMC00, JXMC00, YPGG00, KCDW00, JLDW00, ZHL000, SCCJBH, SCCJMC, YKBMBH,"
        " YKBMMC, ZBJ000, GJJ000, LSJ000, JHSL00, GHDWNM, GHDWMC)"
        " SELECT h.CGDBH0, l.YPNM00, l.YPMC00, '片剂', l.YPGG00, l.CGDW00, '片', l.ZHL000, '000001', '厂家', 24,"
        " '中心药库', l.GJDJ00, l.GJDJ00, l.LSDJ00, l.JHCGSL, l.GHDWNM, '供应商'"
        " FROM YK_YPCGJH h JOIN YK_CGJHMX l ON l.CGJHDH = h.CGJHDH WHERE h.CGDBH0 >= 900000"));
    db.admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, YKKCSL)"
                            " SELECT p, YPNM00, '片', 45.5, 45.5 FROM BM_YD0000, (VALUES (31), (32)) AS v(p)"
                            " WHERE YPNM00 > 1000"));
    // every generated drug in a dosage form, as the catalogue keeps them
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01' WHERE YPNM00 > 1000"));
    // Back to the default, so that triggers and foreign keys work again for whatever this session
    // runs later.
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    // Gives the planner statistics for the freshly loaded tables before anything is timed. VACUUM
    // is refused inside a transaction block, so no transaction may be open here.
    db.admin(QStringLiteral("VACUUM ANALYZE"));
    // The counts cover the whole tables, including rows that were there before the load.
    std::printf("plans: %lld plans, %lld plan lines, %lld order lines, %lld pharmacy stock rows; %.1f s\n",
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCGJH")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_CGJHMX")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCGD0")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YF_YPKCXX")).toLongLong(),
                double(t.elapsed()) / 1000.0);
}

// Steps through the whole result so that the time covers every row and not just the first; the
// column values are not read.
int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// Runs f once and to its end before returning, which is why the callers may capture locals by
// reference and collect results through them.
double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return ms(t);
}

// The screen, its own statement run bare (every row read, no grid), and the plain SELECT
// of the same rows.
void report(const char *name, const QList<double> &screen, const QList<double> &own, const QList<double> &bare)
{
    // The floor of 0.001 ms keeps the ratios finite if a plain SELECT measures as zero.
    std::printf("%s, median of %d: screen %.1f ms, its statement bare %.1f ms, plain SELECT %.1f ms;"
                " screen / plain %.2f, statement / plain %.2f\n",
                name, Rounds, median(screen), median(own), median(bare), median(screen) / qMax(median(bare), 0.001),
                median(own) / qMax(median(bare), 0.001));
}

// Runs again whatever statement and parameters the query holds at that moment, so it must be
// called after the screen action it is compared with and before the next one changes the query.
double ownStatement(const YkQuery *query)
{
    return timed([query] { readAll(query->SQL.join(QLatin1Char('\n')), query->Params); });
}

// Parameters are the store, the first day and the last day. The dates are yyyymmdd text of equal
// length, so BETWEEN on text follows the calendar.
const QString BarePlans =
    QStringLiteral("SELECT R.*, Y.ZWXM00, W.GHDWMC FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON Y.YGBH00 = R.CZYBH0"
                   " LEFT JOIN BM_YPGHDW W ON W.GHDWNM = R.GHDWNM WHERE R.YKBMBH = ? AND R.JHBZRQ BETWEEN ? AND ?"
                   " AND R.SFQR00 IN ('N','Y','2') ORDER BY R.CGJHDH DESC");
// Parameters are the store and the plan number. The join to the stock table is an inner one: a
// line whose drug the store does not stock is left out.
const QString BareLines = QStringLiteral("SELECT C.*, D.ZBXH00, D.YPBM00 FROM YK_CGJHMX C JOIN YK_YPKCXX K"
                                         " ON K.YPNM00 = C.YPNM00 AND K.YKBMBH = ? JOIN BM_YD0000 D"
                                         " ON D.YPNM00 = C.YPNM00 WHERE C.CGJHDH = ? ORDER BY C.GHDWNM, C.CGMXXH");
const QString BareDrug = QStringLiteral("SELECT R.CGJHDH, R.JHBZRQ, C.* FROM YK_YPCGJH R JOIN YK_CGJHMX C"
                                        " ON C.CGJHDH = R.CGJHDH WHERE R.YKBMBH = ? AND R.JHBZRQ BETWEEN ? AND ?"
                                        " AND C.YPNM00 = ? ORDER BY R.CGJHDH DESC");
// The order numbers arrive as one array literal such as {900002,900004}, so the statement has two
// placeholders however many orders are asked for.
const QString BareOrders = QStringLiteral("SELECT A.* FROM YK_YPCGD0 A WHERE A.CGDBH0 = ANY(CAST(? AS bigint[]))"
                                          " AND A.YKBMBH = ? ORDER BY A.GHDWNM, A.CGDLSH");

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed; offscreen
    // lets the forms open without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering shows each round as it finishes, even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    // Must come before the plans: their lines join BM_YD0000, and a drug missing there would give
    // no line and no error.
    PrepareStore(db);
    generatePlans(db);
    SessionDeptName = QStringLiteral("西药库");
    {
        QFile f(QStringLiteral("/proc/loadavg"));
        if (f.open(QIODevice::ReadOnly))
            std::printf("load average at the start: %s", f.readAll().constData());
    }

    QList<double> screen, barePlans, lines, bareLines, drug, bareDrug, orders, bareOrders;
    // The orders have no list here, since what is timed for them is already the bare statement.
    QList<double> ownPlans, ownLines, ownDrug;
    QString firstPlan;
    // A new form each round keeps state of an earlier form out of the figures; the server's caches
    // do carry over.
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_CGJHCX;
        form->show();
        // Lets the pending show and paint events run before the timer starts.
        QApplication::processEvents();
        form->StartDate->setDate(QDate(2024, 3, 1));
        form->EndDate->setDate(QDate(2024, 3, 31));
        screen << timed([form] { form->BtnRefreshClick(); });
        const int plans = form->QueryYPCKD->RecordCount();
        // A refresh loads both the plan list and the first plan's lines, so the two statements are
        // added, as they are for the bare figure below.
        ownPlans << ownStatement(form->QueryYPCKD) + ownStatement(form->Query);
        // Taken from the row the list stands on after the refresh, so that the bare lines are read
        // for the same plan.
        firstPlan = form->QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString();
        barePlans << timed([] {
                         readAll(BarePlans, {StoreDeptId, QStringLiteral("20240301"), QStringLiteral("20240331")});
                     }) + timed([&firstPlan] {
                         readAll(BareLines, {StoreDeptId, firstPlan});
                     });
        lines << timed([form] { form->LoadPlanLines(); });
        const int lineRows = form->Query->RecordCount();
        ownLines << ownStatement(form->Query);
        bareLines << timed([&firstPlan] { readAll(BareLines, {StoreDeptId, firstPlan}); });

        // The drug is looked up from the current line, so the query is first set to a fixed
        // record.
        form->Query->SetRecNo(0);
        // BareDrug needs the drug's number, found here by its name and outside the timers.
        const QVariant drugNo = db.adminValue(QStringLiteral("SELECT YPNM00 FROM BM_YD0000 WHERE YPMC00 = ?"),
                                              {form->Query->FieldValue(QStringLiteral("YPMC00"))});
        // The whole year takes in all generated plans, which run from 1 January to 30 December; a
        // generated drug has one line in each of the 3,000.
        form->StartDate->setDate(QDate(2024, 1, 1));
        form->EndDate->setDate(QDate(2024, 12, 31));
        QWidget *window = nullptr;
        drug << timed([form, &window] { window = form->DBGridEh1DblClick(); });
        const int drugRows = static_cast<TfrmYK_CGJHCX_CX *>(window)->Query->RecordCount();
        ownDrug << ownStatement(static_cast<TfrmYK_CGJHCX_CX *>(window)->Query);
        // The window goes only after its row count and its statement have been read from its
        // query.
        delete window;
        bareDrug << timed([&drugNo] {
            readAll(BareDrug, {StoreDeptId, QStringLiteral("20240101"), QStringLiteral("20241231"), drugNo});
        });

        // Ten even numbers, as only even plans have orders, and different ones each round: round 0
        // takes 900002 to 900020, round 4 takes 900082 to 900100.
        QStringList numbers;
        for (int i = 0; i < 10; ++i)
            numbers << QString::number(900000 + 2 * (round * 10 + i + 1));
        QVariantList params;
        // Fills params as well as returning the text, so it runs before the timed read, and
        // building the statement is not part of the time.
        const QStringList sql = InterfaceStatement(numbers, StoreDeptId, false, params);
        int orderRows = 0;
        orders << timed([&] { orderRows = readAll(sql.join(QLatin1Char('\n')), params); });
        bareOrders << timed([&] {
            readAll(BareOrders, {QStringLiteral("{%1}").arg(numbers.join(QLatin1Char(','))), StoreDeptId});
        });
        delete form;
        std::printf("round %d: %d plans %.1f ms (bare %.1f); %d lines %.1f ms (bare %.1f); drug %d rows %.1f ms"
                    " (bare %.1f); %d order lines %.1f ms (bare %.1f)\n",
                    round + 1, plans, screen.last(), barePlans.last(), lineRows, lines.last(), bareLines.last(),
                    drugRows, drug.last(), bareDrug.last(), orderRows, orders.last(), bareOrders.last());
    }
    report("plans of a month with the first plan's lines", screen, ownPlans, barePlans);
    report("lines of one plan with the total row", lines, ownLines, bareLines);
    report("one drug's plan lines of a year", drug, ownDrug, bareDrug);
    // The same list stands for screen and statement, so both ratios come out equal.
    report("ten purchase orders in the interface layout (statement only)", orders, orders, bareOrders);
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average at the end: %s", f.readAll().constData());
    return 0;
}
