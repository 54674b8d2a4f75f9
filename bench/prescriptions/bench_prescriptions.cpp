// The prescription review worksheet over 100,000 outpatient prescriptions of one month
// (about 300,000 lines, a third of the prescriptions with an antibiotic), each figure
// beside the bare SQL of the same figures in the same run:
//   * a sample of 100 prescriptions of the month, refreshed on the screen with its
//     indicators, beside the bare aggregate of the same 100;
//   * the whole month: the first rows painted, then every row read and the indicators
//     shown, beside the bare aggregate of the month;
//   * the whole month in the antibiotic mode (both grids), the first rows painted.
// Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/frm_cfdpgzb.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

namespace {

using bench::median;
using bench::ms;

const int Rounds = 5;
const int Prescriptions = 100000;

// 100,000 prescriptions of March 2024 at the two pharmacies, one to five lines each
// from the demo drugs (3 and 5 antibiotics, 22 to 25 injections).
void generate(TestDb &db)
{
    QElapsedTimer load;
    load.start();
    db.admin(QStringLiteral("DELETE FROM YF_MZCFMX"));
    db.admin(QStringLiteral("DELETE FROM YF_MZCF00"));
    db.admin(
        QStringLiteral(
            "INSERT INTO YF_MZCF00 (CFLSH0, GHH000, JZRQ00, SRRQ00, XB0000, NL0000, ZDMC00, YSGZH0, SSKS00,"
            " YFBMBH, CFZJE0, SHDPYS, HDFYYS, SFHL00, CZWTDM)"
            " SELECT 'B' || lpad(i::text, 9, '0'), 'G' || i, to_char(DATE '2024-03-01' + (i % 31), 'YYYYMMDD'),"
            " to_char(DATE '2024-03-01' + (i % 31), 'YYYYMMDD'), CASE WHEN i % 2 = 0 THEN '男' ELSE '女' END,"
            " (i % 90)::text || '岁', '诊断' || (i % 50), 1002 + i % 2, 41, 31 + i % 2,"
            " round(((i * 37) % 20000) / 100.0 - 20, 2), '药师甲', '药师乙', CASE WHEN i % 7 = 0 THEN 0 ELSE 1 END,"
            " CASE WHEN i % 7 = 0 THEN '1-9' END FROM generate_series(1, ?) AS i"),
        {Prescriptions});
    db.admin(QStringLiteral("INSERT INTO YF_MZCFMX (CFLSH0, YPMC00, YFYL00, YPNM00)"
                            " SELECT 'B' || lpad(i::text, 9, '0'), CASE WHEN k = 1 THEN '商品名' ELSE d.YPTYM0 END,"
                            " 'tid', d.YPNM00 FROM generate_series(1, ?) AS i"
                            " CROSS JOIN LATERAL generate_series(1, 1 + i % 5) AS k"
                            " JOIN BM_YD0000 d ON d.YPNM00 = 1 + (i * 7 + k * 11) % 30"),
             {Prescriptions});
    db.admin(QStringLiteral("VACUUM ANALYZE YF_MZCF00"));
    db.admin(QStringLiteral("VACUUM ANALYZE YF_MZCFMX"));
    std::printf("prescriptions: %lld, lines %lld, with an antibiotic %lld; generated and analysed in %.1f s\n",
                db.adminValue(QStringLiteral("SELECT count(*) FROM YF_MZCF00")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YF_MZCFMX")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(DISTINCT m.CFLSH0) FROM YF_MZCFMX m JOIN BM_YD0000 d"
                                             " ON d.YPNM00 = m.YPNM00 WHERE d.KSSJB0 > 0"))
                    .toLongLong(),
                double(load.elapsed()) / 1000.0);
}

// The figures A, C, E, G, I of the prescriptions h, straight from the lines.
const QString Figures = QStringLiteral(
    " CROSS JOIN LATERAL (SELECT count(DISTINCT m.YPNM00) a, max(CASE WHEN d.KSSJB0 > 0 THEN 1 ELSE 0 END) c,"
    " max(CASE WHEN j.JXMC00 LIKE '%注射%' THEN 1 ELSE 0 END) e,"
    " count(DISTINCT m.YPNM00) FILTER (WHERE d.YPXZ00 = 1) g,"
    " count(DISTINCT m.YPNM00) FILTER (WHERE trim(m.YPMC00) = trim(d.YPTYM0)) i"
    " FROM YF_MZCFMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
    " LEFT JOIN BM_YPJX00 j ON j.LBBH00 = d.LBBH00 AND j.JXBH00 = d.JXBH00 WHERE m.CFLSH0 = h.CFLSH0) l");
const QString Sums = QStringLiteral("SELECT count(*), sum(l.a), sum(l.c), sum(l.e), sum(l.g), sum(l.i),"
                                    " sum(h.CFZJE0), sum(h.SFHL00) FROM ");
const QString BareSample = Sums +
                           QStringLiteral("(SELECT * FROM YF_MZCF00 WHERE JZRQ00 BETWEEN ? AND ?"
                                          " ORDER BY JZRQ00, CFLSH0 LIMIT 100) h") +
                           Figures;
const QString BareMonth =
    Sums + QStringLiteral("YF_MZCF00 h") + Figures + QStringLiteral(" WHERE h.JZRQ00 BETWEEN ? AND ?");

double bare(const QString &sql)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = His().exec(sql, {QStringLiteral("20240301"), QStringLiteral("20240331")});
    q.next();
    return ms(t);
}

// The screen's own statement, every row read, without the screen.
double statementAlone(const YkQuery *query)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = His().exec(query->SQL.join(QLatin1Char('\n')), query->Params);
    while (q.next()) {
    }
    return ms(t);
}

// With YK_BENCH_EXPLAIN set, the plan of the screen's statement.
void explain(const YkQuery *query)
{
    if (!qEnvironmentVariableIsSet("YK_BENCH_EXPLAIN"))
        return;
    QSqlQuery q =
        His().exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + query->SQL.join(QLatin1Char('\n')), query->Params);
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(0).toString()));
}

std::unique_ptr<Tfrm_CFDPGZB> openScreen(bool antibiotics, const QString &count)
{
    auto form = std::make_unique<Tfrm_CFDPGZB>();
    form->show();
    QApplication::processEvents();
    form->dtp_KSRQ->setDate(QDate(2024, 3, 1));
    form->dtp_JSRQ->setDate(QDate(2024, 3, 31));
    form->edt_CFZS->setText(count);
    form->chk_KJYP->setChecked(antibiotics);
    return form;
}

void sample()
{
    QList<double> screen, alone, reference;
    std::printf("\nsample of 100 prescriptions of the month, with the indicators\n%-6s %6s %12s %16s %12s\n", "round",
                "rows", "screen ms", "statement ms", "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        auto form = openScreen(false, QStringLiteral("100"));
        QElapsedTimer t;
        t.start();
        form->BtnRefreshClick();
        form->Query->FetchAll();
        form->dbgrdh_CFDP->viewport()->repaint();
        screen << ms(t);
        const int rows = form->Query->RecordCount();
        alone << statementAlone(form->Query);
        if (round == 0)
            explain(form->Query);
        form.reset();
        reference << bare(BareSample);
        std::printf("%-6d %6d %12.1f %16.1f %12.1f\n", round + 1, rows, screen.last(), alone.last(), reference.last());
    }
    std::printf("sample of 100, median of %d: screen %.1f ms, its statement alone %.1f ms, bare aggregate %.1f ms, "
                "ratio screen / bare %.2f\n",
                Rounds, median(screen), median(alone), median(reference), median(screen) / median(reference));
}

void month(bool antibiotics)
{
    QList<double> first, whole, alone, reference;
    const char *name = antibiotics ? "whole month, antibiotic mode" : "whole month";
    std::printf("\n%s\n%-6s %6s %8s %14s %12s %12s\n", name, "round", "shown", "rows", "first rows ms", "all rows ms",
                "bare ms");
    for (int round = 0; round < Rounds; ++round) {
        auto form = openScreen(antibiotics, QString());
        QElapsedTimer t;
        t.start();
        // the first rows, painted
        form->BtnRefreshClick();
        form->dbgrdh_CFDP->viewport()->repaint();
        first << ms(t);
        const int shown = form->Query->LoadedCount();
        // every row, and the indicators over them
        form->Query->FetchAll();
        whole << ms(t);
        const int rows = form->Query->RecordCount();
        alone << statementAlone(form->Query);
        if (round == 0)
            explain(form->Query);
        form.reset();
        reference << bare(BareMonth);
        std::printf("%-6d %6d %8d %14.1f %12.1f %16.1f %12.1f\n", round + 1, shown, rows, first.last(), whole.last(),
                    alone.last(), reference.last());
    }
    std::printf("%s, median of %d: first rows %.1f ms, all rows with the indicators %.1f ms, the statement alone "
                "%.1f ms, bare aggregate %.1f ms; first rows / bare %.2f, all rows / bare %.2f\n",
                name, Rounds, median(first), median(whole), median(alone), median(reference),
                median(first) / median(reference), median(whole) / median(reference));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestDb db(true);
    db.connectMain();
    ResetSystemParamsForTest();
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    HospitalId = QStringLiteral("770001");
    ParamCache = new Tparameter(SystemCode);
    generate(db);
    // An argument runs only the figures whose names hold it ("sample", "month", "antibiotic").
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto wanted = [&only](const char *name) { return only.isEmpty() || QLatin1String(name).contains(only); };
    if (wanted("sample"))
        sample();
    if (wanted("whole month"))
        month(false);
    if (wanted("whole month antibiotic"))
        month(true);
    delete ParamCache;
    ParamCache = nullptr;
    return 0;
}
