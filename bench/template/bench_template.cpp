// The preview of a template report over 10,000 rows: the time to its first page
// and to the whole document (reading the rows, laying out every page and the
// spreadsheet copy), beside the bare SELECT of the same rows read in the same
// run; and the export of that copy to .xlsx.
//
// Runs on a database copied from the demo template (same environment as the
// tests). Prints every round and the medians in milliseconds, the ratio on the
// last line; never fails.
#include "foundation/db.h"
#include "foundation/session.h"
#include "printing/abortform.h"
#include "printing/frmtpl_preview.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Builds a template report over generated rows and times its preview against a plain read of the
// same rows. setUp fills the table and stores the template, grid and columns that LoadTemplate
// later finds by system code and number. Each round then runs the bare SELECT, draws a fresh
// preview form and exports its sheet, adding one figure to each of four lists. The medians of
// those lists give the closing lines.
const int Rows = 10000;
const int Rounds = 5;
const int TemplateId = 950;
// Shared by bareSelect and the template's grid, so both sides of the ratio read the same columns
// in the same order.
const char *const RowsSql = "SELECT NO, YPMC, YPGG, DW, SL, DJ, JE, PH FROM bench_rows ORDER BY NO";

// Stands in for the progress dialog with empty methods, so no window work enters the timings.
class SilentAbort : public IAbortDialog
{
public:
    void Show() override {}
    void ProcessMessages() override {}
    void Hide() override {}
};

void setUp(TestDb &db)
{
    // The values follow from g, so every run measures the same data: row 100 gets SL 3.5 (100 % 97
    // + 0.5), JE 11.38 (3.5 * 3.25 rounded) and PH B100.
    db.admin(QStringLiteral("CREATE TABLE bench_rows AS SELECT g AS NO, '阿莫西林胶囊' || g AS YPMC,"
                            " '0.25g*24粒' AS YPGG, '盒' AS DW, (g % 97) + 0.5 AS SL, 3.25 AS DJ,"
                            " round(((g % 97) + 0.5) * 3.25, 2) AS JE, 'B' || (g % 1000) AS PH"
                            " FROM generate_series(1, ?) g"),
             {Rows});
    // The table is created over the admin connection, so the main role needs this grant to read
    // it.
    db.admin(QStringLiteral("GRANT SELECT ON bench_rows TO ") + TestDb::mainRole());
    db.admin(QStringLiteral("INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_NAMECN, F_WIDTH, F_HEIGHT, F_DATASRC,"
                            " F_MENUSHOW, F_MODEL) VALUES ('3', ?, '药品明细', 2100, 2970, 0, 1, 0)"),
             {TemplateId});
    db.admin(QStringLiteral("INSERT INTO T_CTLLABEL (F_SYSID, F_TEMPID, F_SEQUENCE, F_CAPTION, F_FIELD, F_LEFT,"
                            " F_TOP, F_WIDTH, F_HEIGHT, F_FONTSIZE, F_FONTSTYLE, F_HALIGN, F_PRINT, F_VISUAL) VALUES"
                            " ('3', ?, 1, '药品明细表', '', 100, 80, 1900, 100, 16, '10', '2', '1', '1'),"
                            " ('3', ?, 2, '', 'XT_PAGE', 900, 2800, 300, 50, 9, '00', '2', '1', '1')"),
             {TemplateId, TemplateId});
    // The SELECT is bound as a parameter and stored as text in F_SQL.
    db.admin(QStringLiteral("INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_SQL, F_LEFT, F_TOP, F_WIDTH,"
                            " F_HEIGHT, F_FIXROWS, F_FIXHEIGHT, F_DETAILHEIGHT, F_FONTSIZE1, F_FONTSIZE2,"
                            " F_FIXCOLOR, F_PRINTHEADER, F_PRINTDETAIL, F_PRINTHLINE, F_PRINTVLINE, F_VISUAL)"
                            " VALUES ('3', ?, 1, ?, 100, 250, 1900, 2450, 1, 70, 50, 10, 9, 15329769,"
                            " '1', '1', '1', '1', '1')"),
             {TemplateId, QString::fromLatin1(RowsSql)});
    // Each entry is caption|field|width|alignment|data type. The widths add up to 1900, the grid's
    // own F_WIDTH, so a changed column needs another to make up the difference.
    const QStringList cols{"序号|NO|150|2|0", "药品名称|YPMC|450|0|0", "规格|YPGG|250|0|0", "单位|DW|100|2|0",
                           "数量|SL|200|1|2", "单价|DJ|200|1|0",       "金额|JE|300|1|2",   "批号|PH|250|0|0"};
    for (int i = 0; i < cols.size(); ++i) {
        const QStringList c = cols.at(i).split(u'|');
        db.admin(QStringLiteral("INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION,"
                                " F_COLFIELD, F_COLWIDTH, F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME,"
                                " F_COLPRINT, F_COLVISUAL) VALUES ('3', ?, 1, ?, ?, ?, ?, ?, ?, 2, ?, '1', '1')"),
                 {TemplateId, i, c.at(0), c.at(1), c.at(2).toInt(), c.at(3).toInt(), c.at(4).toInt(),
                  i == 1 ? QStringLiteral("小计|合计") : QString()});
    }
}

// Takes a copy, so sorting leaves the caller's rounds in order. Five values give index 2, the
// middle one; an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double bareSelect()
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = His().exec(QString::fromLatin1(RowsSql));
    qint64 touched = 0;
    // Turning every value into text makes the baseline pay for fetching and converting, not just
    // for running the statement.
    while (q.next())
        for (int i = 0; i < 8; ++i)
            touched += q.value(i).toString().size();
    if (touched == 0)
        qFatal("no rows");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept. The variable must be set before QApplication is
    // constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    // Must equal the F_SYSID '3' that setUp writes, since LoadTemplate is given this code.
    SystemCode = QStringLiteral("3");
    setUp(db);
    SilentAbort silent;
    SetAbortDialog(&silent);
    QTemporaryDir dir;

    std::vector<double> bare, first, whole, exported;
    int pages = 0;
    std::printf("%-6s %10s %12s %12s %12s\n", "round", "bare SQL", "first page", "whole", "xlsx export");
    for (int round = 0; round < Rounds; ++round) {
        bare.push_back(bareSelect());
        QElapsedTimer t;
        // Started before the form exists, so its construction and the template load count towards
        // both the first page and the whole.
        t.start();
        double firstMs = -1;
        TFrm_Tpl_Preview form;
        // The callback may run for many pages; the -1 start value lets only the first call store a
        // time.
        form.SetPageDone([&](int) {
            if (firstMs < 0)
                firstMs = t.nsecsElapsed() / 1e6;
        });
        form.LoadTemplate({}, SystemCode, TemplateId);
        form.SetExportable(true);
        form.DrawReport();
        whole.push_back(t.nsecsElapsed() / 1e6);
        first.push_back(firstMs);
        pages = form.Pages().Count();
        t.restart();
        // Each round writes its own file, b0.xlsx to b4.xlsx, so none overwrites an earlier one.
        SaveSheetAsXlsx(form.Mirror(), dir.filePath(QStringLiteral("b%1.xlsx").arg(round)));
        exported.push_back(t.nsecsElapsed() / 1e6);
        std::printf("%-6d %10.1f %12.1f %12.1f %12.1f\n", round + 1, bare.back(), first.back(), whole.back(),
                    exported.back());
    }
    // Unregisters the dialog before the local object it points to goes out of scope.
    SetAbortDialog(nullptr);
    const double b = median(bare);
    std::printf("\n%d rows, %d pages; medians: bare SQL %.1f ms, first page %.1f ms, whole document %.1f ms,"
                " xlsx export %.1f ms\n",
                Rows, pages, b, median(first), median(whole), median(exported));
    std::printf("targets: first page < 1000 ms; whole document within 5x of the bare SQL plus layout\n");
    std::printf("ratio whole document / bare SQL: %.2f\n", b > 0 ? median(whole) / b : 0.0);
    return 0;
}
