// The summaries and the special attribute statistics on the receipt benchmarks' store
// (30,000 drugs, 200,000 batches, 1,000,000 ledger rows), the rows spread over one
// month, each screen's refresh beside the bare SQL of the same figures in the same run:
//   * the special attribute statistics of 500 drugs (receipts of the month);
//   * the department issue summary and the supplier payment summary of the month;
//   * the receipt summary table's documents of the month.
// Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "queries/branchsummaries.h"
#include "queries/yk_rkdhz.h"
#include "queries/yk_tssxtj.h"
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

// Odd, so the shared median, which takes the sorted value at index size / 2, lands on the true
// middle: index 2 of five. An even count would give the upper of the two middle values.
const int Rounds = 5;

// The whole ledger in March 2024, the receipts from three suppliers, the issues to the
// two pharmacies; the receipt notes confirmed over the month; 500 drugs of one attribute.
void spreadOverOneMonth(TestDb &db)
{
    // Dates, partners and texts come from remainders of MXZLSH, so every run gets the same data. A
    // receipt with MXZLSH 100 gets 20240308 (100 % 31 = 7), partner 10102 (100 % 3 = 1) and a text
    // ending in 供应商1,批2.
    db.admin(QStringLiteral(
        "UPDATE YK_YPMXZ0 SET JZRQ00 = to_char(DATE '2024-03-01' + (MXZLSH % 31)::int, 'YYYYMMDD'),"
        " CRBMBH = CASE WHEN JZXZ00 = 'R' THEN 10101 + (MXZLSH % 3)::int ELSE 31 + (MXZLSH % 2)::int END,"
        " ZY0000 = CASE WHEN JZXZ00 = 'R' THEN '正式入库 供应商' || (MXZLSH % 3) || ',批' || (MXZLSH % 7)"
        " ELSE '申领 药房' || (MXZLSH % 2) END"));
    // hashtext can be negative; the mask brings it to 0..31 and the remainder folds 31 onto 0, so
    // no date falls past 31 March.
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = to_char(DATE '2024-03-01' + (hashtext(RKDH00) & 31) % 31,"
                            " 'YYYYMMDD')"));
    db.admin(QStringLiteral("INSERT INTO BM_YPSX00 (SXBH00, SXMC00) VALUES ('99', '测试属性')"));
    // One drug in 60 gets the attribute, 500 out of 30,000 consecutive numbers. The division is
    // exact here: 1020 gets XH0000 17.
    db.admin(QStringLiteral("INSERT INTO BM_YDTSSX (YPNM00, SXBH00, XH0000)"
                            " SELECT YPNM00, '99', (YPNM00 / 60)::text FROM BM_YD0000 WHERE YPNM00 > 1000"
                            " AND YPNM00 % 60 = 0"));
    // The updates left a dead version of each row they rewrote and outdated statistics; without
    // this step both sides would be timed on bloated tables with plans made for the old dates.
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPMXZ0"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPRKD0"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YDTSSX"));
}

// Fetches to the last row, so the bare time includes reading the result as well as executing it.
int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// refresh: makes a screen, refreshes it and returns its row count.
void compare(const char *name, const std::function<int()> &refresh, const QString &bare, const QVariantList &params)
{
    QList<double> screen, reference;
    std::printf("\n%s\n%-6s %6s %12s %12s\n", name, "round", "rows", "screen ms", "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        // The time covers the form's whole life: the callbacks build it, show it, refresh it and
        // destroy it before they return.
        const int rows = refresh();
        screen << ms(t);
        t.restart();
        readAll(bare, params);
        reference << ms(t);
        std::printf("%-6d %6d %12.1f %12.1f\n", round + 1, rows, screen.last(), reference.last());
    }
    // The ratio divides the two medians, which may come from different rounds.
    std::printf("%s, median of %d: screen %.1f ms, bare %.1f ms, ratio %.2f\n", name, Rounds, median(screen),
                median(reference), median(screen) / median(reference));
}

// Fits forms that have StartDate, EndDate, BtnRefreshClick and Query. The dates are set after the
// pending show events have run, so nothing done there can replace them.
template <class Screen> int refreshOver(Screen *form, const QDate &from, const QDate &to)
{
    form->show();
    QApplication::processEvents();
    form->StartDate->setDate(from);
    form->EndDate->setDate(to);
    form->BtnRefreshClick();
    return form->Query->RecordCount();
}

const QDate First(2024, 3, 1);
const QDate Last(2024, 3, 31);
// The same days as First and Last, as text: zero-padded YYYYMMDD sorts like the date, so BETWEEN
// works. Change all three together with the dates in spreadOverOneMonth.
const QVariantList Month = {QStringLiteral("20240301"), QStringLiteral("20240331")};

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    // Has to come before the spreading, which only updates and selects from rows already there.
    PrepareStore(db);
    spreadOverOneMonth(db);
    bench::printLoad("before");

    compare(
        "special attribute statistics, receipts of the month",
        [] {
            auto form = std::make_unique<TfrmYK_TSSXTJ>();
            form->show();
            QApplication::processEvents();
            // Selects by the position of code 99, the attribute added in spreadOverOneMonth,
            // before the refresh reads the choice.
            form->ECmb_TSSX->SetItemIndex(int(form->ECmb_TSSX->Values().indexOf(QStringLiteral("99"))));
            return refreshOver(form.get(), First, Last);
        },
        QStringLiteral(
            "SELECT t.YPNM00, d.YPBM00, sum(l.SLSL00) FROM BM_YDTSSX t JOIN BM_YD0000 d ON d.YPNM00 = t.YPNM00"
            " LEFT JOIN YK_YPMXZ0 l ON l.YPNM00 = t.YPNM00 AND l.JZXZ00 = 'R' AND l.RCLXBH IN ('01','02')"
            " AND l.JZRQ00 BETWEEN ? AND ? WHERE t.SXBH00 = '99' GROUP BY t.YPNM00, d.YPBM00"
            " ORDER BY d.YPBM00"),
        Month);
    compare(
        "department issue summary of the month",
        [] {
            auto form = std::make_unique<TfrmYK_KSLYFLCX>();
            return refreshOver(form.get(), First, Last);
        },
        QStringLiteral("SELECT l.CRBMBH, l.ZY0000, d.LBBH00, sum(l.FCJE00), sum(round(l.FCSL00 * l.GJDJ00, 2))"
                       " FROM YK_YPMXZ0 l JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00 WHERE l.JZXZ00 = 'C'"
                       " AND l.RCLXBH = '05' AND l.JZRQ00 BETWEEN ? AND ? GROUP BY l.CRBMBH, l.ZY0000, d.LBBH00"),
        Month);
    // The bare SQL groups on the text before the comma, so the 21 supplier and batch combinations
    // fall into three suppliers.
    compare(
        "supplier payment summary of the month",
        [] {
            auto form = std::make_unique<TfrmYK_ZFYPKHZCX>();
            return refreshOver(form.get(), First, Last);
        },
        QStringLiteral(
            "SELECT split_part(l.ZY0000, ',', 1), d.LBBH00, sum(l.SLJE00), sum(round(l.SLSL00 * l.GJDJ00, 2))"
            " FROM YK_YPMXZ0 l JOIN BM_YD0000 d ON d.YPNM00 = l.YPNM00 WHERE l.JZXZ00 = 'R'"
            " AND l.RCLXBH IN ('01','02','10') AND l.JZRQ00 BETWEEN ? AND ? GROUP BY 1, 2"),
        Month);
    // This form names its refresh handler and query differently, so it repeats the steps of
    // refreshOver.
    compare(
        "receipt summary table, documents of the month",
        [] {
            auto form = std::make_unique<TfrmYK_RKDHZ>();
            form->show();
            QApplication::processEvents();
            form->StartDate->setDate(First);
            form->EndDate->setDate(Last);
            form->TBtnRefreshClick();
            return form->QueryYPRKD->RecordCount();
        },
        QStringLiteral("SELECT RKDH00, JHRQ00 FROM YK_YPRKD0 WHERE YKBMBH = 24 AND RKZT00 <> '0'"
                       " AND QRRQ00 BETWEEN ? AND ? AND RKLXBH <> '06' ORDER BY GHDWNM, RKDH00"),
        Month);
    bench::printLoad("after");
    return 0;
}
