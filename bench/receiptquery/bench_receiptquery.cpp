// The receipt query on the receipt benchmarks' store (30,000 drugs, 200,000 batches,
// 1,000,000 ledger rows), its 4,000 notes spread over the year 2024:
//   * the notes of a month ("主刷新") and the lines of a month and of a day ("细刷新"),
//     refreshed on the screen, each beside the bare SELECT of the same rows (its first
//     page and all of them) in the same run. The screen is timed to its first rows
//     painted, then to every row read.
// Prints every run, the medians in milliseconds and the machine's load; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/ykquery.h"
#include "queries/yk_yprkcx.h"
#include "receiptvolume.h"
#include "testdb.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>

namespace {

using namespace receiptvolume;
using bench::median;
using bench::ms;

const int Rounds = 5;

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

// The generated notes one a day through 2024, entered, confirmed and audited that day.
void spreadOverTheYear(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET LBBH00 = '0',"
                            " JHRQ00 = to_char(DATE '2024-01-01' + (substr(RKDH00, 2)::int % 366), 'YYYYMMDD'),"
                            " QRRQ00 = to_char(DATE '2024-01-01' + (substr(RKDH00, 2)::int % 366), 'YYYYMMDD'),"
                            " SHRQ00 = to_char(DATE '2024-01-01' + (substr(RKDH00, 2)::int % 366), 'YYYYMMDD')"
                            " WHERE RKDH00 LIKE 'H%'"));
    db.admin(QStringLiteral("UPDATE YK_YPRKMX SET SFZBYP = CASE WHEN YPRKPC % 3 = 0 THEN 'Y' ELSE 'N' END,"
                            " KL0000 = 1 WHERE RKDH00 LIKE 'H%'"));
    db.admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '01', JXBH00 = '01' WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPRKD0"));
    db.admin(QStringLiteral("VACUUM ANALYZE YK_YPRKMX"));
    db.admin(QStringLiteral("VACUUM ANALYZE BM_YD0000"));
}

// Every value of every row, as a grid that shows them must take them.
int readAll(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++n;
    }
    return n;
}

void run(const char *name, const QDate &start, const QDate &end, const std::function<void(TfrmYK_YPRKCX *)> &refresh,
         const QString &bare)
{
    QList<double> first, screen, statement, page, whole;
    std::printf("\n%s\n%-6s %6s %14s %12s %14s %14s %12s %8s\n", name, "round", "rows", "first rows ms", "screen ms",
                "statement ms", "bare page ms", "bare all ms", "load");
    const QVariantList params = {StoreDeptId, start.toString(QStringLiteral("yyyyMMdd")),
                                 end.toString(QStringLiteral("yyyyMMdd"))};
    for (int round = 0; round < Rounds; ++round) {
        auto *form = new TfrmYK_YPRKCX;
        form->show();
        QApplication::processEvents();
        form->StartDate->setDate(start);
        form->EndDate->setDate(end);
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
        // the screen's statement alone, reopened as it stands
        t.restart();
        form->Query->Close();
        form->Query->Open();
        statement << ms(t);
        if (round == 0 && qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN")) {
            QSqlQuery plan =
                His().exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + form->Query->SQL.join(QLatin1Char('\n')),
                           form->Query->Params);
            while (plan.next())
                std::printf("  %s\n", qPrintable(plan.value(0).toString()));
        }
        delete form;
        t.restart();
        readAll(bare + QStringLiteral(" LIMIT 40"), params);
        page << ms(t);
        t.restart();
        readAll(bare, params);
        whole << ms(t);
        std::printf("%-6d %6d %14.1f %12.1f %14.1f %14.1f %12.1f %8s\n", round + 1, rows, first.last(), screen.last(),
                    statement.last(), page.last(), whole.last(), qPrintable(load()));
    }
    std::printf("%s, median of %d: screen first rows %.1f ms, all rows %.1f ms, its statement %.1f ms, bare first"
                " page %.1f ms, bare all rows %.1f ms; first rows to bare all %.2f, statement to bare all %.2f\n",
                name, Rounds, median(first), median(screen), median(statement), median(page), median(whole),
                median(first) / median(whole), median(statement) / median(whole));
}

// The bare statements: the same rows straight from the tables.
const QString BareNotes = QStringLiteral(
    "SELECT h.*, (SELECT sum(x.GJJE00) FROM YK_YPRKMX x WHERE x.RKDH00 = h.RKDH00) FROM YK_YPRKD0 h"
    " WHERE h.YKBMBH = ? AND h.LBBH00 LIKE '0%' AND h.JHRQ00 BETWEEN ? AND ? ORDER BY h.RKLXBH, h.RKZT00, h.RKDH00");
const QString BareLines =
    QStringLiteral("SELECT h.RKDH00, h.RKZT00, h.JHRQ00, h.QRRQ00, m.*, d.YPBM00, d.PYSM00 FROM YK_YPRKD0 h"
                   " JOIN YK_YPRKMX m ON m.RKDH00 = h.RKDH00 JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
                   " WHERE h.YKBMBH = ? AND h.JHRQ00 BETWEEN ? AND ? AND d.LBBH00 LIKE '0%'"
                   " ORDER BY h.RKLXBH, h.RKZT00, h.RKDH00, m.YPRKPC");

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    PrepareStore(db);
    spreadOverTheYear(db);
    SessionDeptName = QStringLiteral("西药库");
    std::printf("load before the runs: %s\n", qPrintable(load()));
    const QDate m1(2024, 3, 1), m31(2024, 3, 31), d10(2024, 3, 10);
    run(
        "receipt notes of a month", m1, m31, [](TfrmYK_YPRKCX *f) { f->BtnRefreshMClick(); }, BareNotes);
    run(
        "receipt lines of a day", d10, d10, [](TfrmYK_YPRKCX *f) { f->BtnRefreshClick(); }, BareLines);
    run(
        "receipt lines of a month", m1, m31, [](TfrmYK_YPRKCX *f) { f->BtnRefreshClick(); }, BareLines);
    return 0;
}
