// How long the receipt screens take to open on the demo hospital, from the
// constructor to the first list on screen, each beside the bare SELECT of the rows
// that screen lists, in the same run.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "receipt/yk_rkcx.h"
#include "receipt/yk_rkqr.h"
#include "receipt/yk_rksh.h"
#include "receipt/yk_yprk.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

const int Runs = 15;

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

template <class Screen> double openScreen()
{
    return timed([] {
        auto *screen = new Screen;
        screen->show();
        QApplication::processEvents();
        screen->EditMode = 0;
        delete screen;
    });
}

// The rows the screen lists when it opens, read through the same connection.
double bareSelect(const QString &sql)
{
    return timed([&sql] {
        QSqlQuery q(frmDB->dbHis());
        q.exec(sql);
        while (q.next()) {
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDb db(true);
    db.prepareProgramFolder();
    db.connectMain();
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    SessionDeptId = StoreDeptId = 24;
    SessionBadgeNo = QStringLiteral("kg01");
    LoadSystemParams();

    struct Row {
        const char *name;
        std::function<double()> open;
        QString sql;
    };
    const QList<Row> rows{
        {"receipt entry", &openScreen<TfrmYK_YPRK>, QStringLiteral("SELECT * FROM BM_YKRKLX")},
        {"receipt confirmation", &openScreen<TfrmYK_RKQR>,
         QStringLiteral(
             "SELECT A.*, M.* FROM YK_YPRKD0 A JOIN YK_YPRKMX M ON M.RKDH00 = A.RKDH00 WHERE A.RKZT00 = '0'")},
        {"receipt audit", &openScreen<TfrmYK_RKSH>,
         QStringLiteral("SELECT A.*, M.* FROM YK_YPRKD0 A JOIN YK_YPRKMX M ON M.RKDH00 = A.RKDH00"
                        " WHERE A.RKZT00 IN ('2', '3')")},
        {"receipt reversal", &openScreen<TfrmYK_RKCX>, QStringLiteral("SELECT * FROM BM_YKRKLX")},
    };
    std::printf("opening a screen: constructor to first list shown, ms (median of %d)\n", Runs);
    std::printf("%-22s %10s %10s %8s\n", "screen", "open", "bare SQL", "ratio");
    double worst = 0;
    const char *worstName = "";
    for (const Row &r : rows) {
        r.open(); // the first opening warms the statement cache, as a session's first use does
        QList<double> open, bare;
        for (int i = 0; i < Runs; ++i) {
            open << r.open();
            bare << bareSelect(r.sql);
        }
        const double o = median(open), b = median(bare);
        std::printf("%-22s %10.1f %10.2f %8.1f\n", r.name, o, b, b > 0 ? o / b : 0.0);
        if (o > worst) {
            worst = o;
            worstName = r.name;
        }
    }
    std::printf("\ntarget: every screen opens under 200 ms\n");
    std::printf("slowest: %s %.1f ms\n", worstName, worst);
    return 0;
}
