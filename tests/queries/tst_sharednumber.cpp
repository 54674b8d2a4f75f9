// A receipt note and a price sheet of one number, as the month's first note and first
// sheet always are: the receipt statistics, the monthly report's drill-down, the in/out
// detail statistics and the receipt detail ledger count each document's own figures,
// the sheet's rows borrowing nothing from the note's lines or head.
#include "../stock/stockfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/money.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "queries/ledgerstatistics.h"
#include "queries/yk_crmxtj.h"
#include "queries/yk_jccybnew.h"
#include "queries/yk_rkmxcx.h"
#include "queries/yk_rktj.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <tuple>
#include <utility>

namespace {

const QString Shared = QStringLiteral("202505000001");

QString Money(const QVariant &v)
{
    return MoneyText(v.toDouble());
}

} // namespace

class TestSharedNumber : public QObject
{
    Q_OBJECT
    StockFixture f;

    // A confirmed note of the store from supplier 10101, audited half an hour later.
    // Each line: drug, unit, factor, quantity, purchase price, retail price.
    using Line = std::tuple<int, QString, int, QString, QString, QString>;
    void receive(const QString &no, const QString &date, const QString &discount, const QList<Line> &lines)
    {
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                   " ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00, BZ0000) VALUES (?, 24, 1002, 1003,"
                                   " 10101, '01', '01', ?::numeric, '0', ?, '08:00:00', 1002, '随货单FH0505')"),
                    {no, discount, date});
        for (const Line &l : lines)
            f.db->admin(
                QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                               " FPGJDJ, YGJDJ0, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                               " SELECT ?, YPNM00, YPMC00, YPGG00, ?, ?, ?::numeric, ?::numeric, ?::numeric, 1,"
                               " round(?::numeric * ?::numeric, 2), ?::numeric, PFJ000, 0, ?, '20351231', ?"
                               " FROM BM_YD0000 WHERE YPNM00 = ?"),
                {no, std::get<1>(l), std::get<2>(l), std::get<3>(l), std::get<4>(l), std::get<4>(l), std::get<3>(l),
                 std::get<4>(l), std::get<5>(l), no + std::get<1>(l), date, std::get<0>(l)});
        f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = ?, QRSJ00 = '09:00:00',"
                                   " QRRBH0 = 1002, SHRQ00 = ?, SHSJ00 = '09:30:00' WHERE RKDH00 = ?"),
                    {date, date, no});
    }

    // 硝苯地平缓释片 (drug 6, boxes of 30) in store in four batches at three prices: the
    // demo's 50 boxes at 15.30, 2 boxes at 14.85 in April, and in May note 202505000001,
    // 5.00 off: 1 box at 15.30 and 45 tablets at 0.5133, with 4.5 boxes of 阿莫西林胶囊
    // (boxes of 24) at 8.33. The same day price sheet 202505000001 takes 硝苯地平缓释片 to
    // 18.15 a box, bought at 15.96.
    void post()
    {
        receive(QStringLiteral("202504000009"), QStringLiteral("20250420"), QStringLiteral("0"),
                {{6, QStringLiteral("盒"), 30, QStringLiteral("2"), QStringLiteral("14.85"), QStringLiteral("17.60")}});
        receive(Shared, QStringLiteral("20250505"), QStringLiteral("5.00"),
                {{6, QStringLiteral("盒"), 30, QStringLiteral("1"), QStringLiteral("15.30"), QStringLiteral("17.60")},
                 {6, QStringLiteral("片"), 1, QStringLiteral("45"), QStringLiteral("0.5133"), QStringLiteral("0.5867")},
                 {1, QStringLiteral("盒"), 24, QStringLiteral("4.5"), QStringLiteral("8.33"), QStringLiteral("9.78")}});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00)"
                                   " VALUES (?, 24, '20250505', 1002, 'N')"),
                    {Shared});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000,"
                                   " YLSDJ0, XLSDJ0, YPFDJ0, XPFDJ0, SFQR00)"
                                   " SELECT ?, YPNM00, 24, YPMC00, YPGG00, KCDW00, K2J000, LSJ000, 18.15, GJJ000,"
                                   " 15.96, 'N' FROM BM_YD0000 WHERE YPNM00 = 6"),
                    {Shared});
        DbTransaction t;
        His().exec(QStringLiteral("SELECT YK_APPLY_PRICE_CHANGE(?, 1002, 24, false, '2025-05-05 10:00:00')"), {Shared});
        t.commit();
    }

    // The sheet's own figures, straight from its ledger rows.
    QString sheetFigure(const QString &column)
    {
        return f.db
            ->adminValue(
                QStringLiteral("SELECT sum(%1)::text FROM YK_YPMXZ0 WHERE DJH000 = ? AND RCLXBH = 'TJ'").arg(column),
                {Shared})
            .toString();
    }

    static std::unique_ptr<TfrmLedgerStatistics> openedStatistics()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<TfrmLedgerStatistics *>(w))
                return std::unique_ptr<TfrmLedgerStatistics>(s);
        return {};
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        SessionDeptId = 24;
        post();
    }
    void cleanup() { f.finish(); }

    // The sheet revalued its four batches: what the rows below are checked against.
    void sheetPostedItsOwnRows()
    {
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND RCLXBH = 'TJ'"),
                                  {Shared})
                     .toInt(),
                 4);
        QCOMPARE(sheetFigure(QStringLiteral("SLJE00")), QStringLiteral("29.98"));
        QCOMPARE(sheetFigure(QStringLiteral("GJSLJE")), QStringLiteral("36.72"));
    }

    // May, every type: the note with its 5.00 off, the sheet with its own gains and no
    // discount; the discount once in the total. Sites 4 and 5 take the discount off the
    // note's purchase figure, not off the sheet's.
    void receiptStatistics_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("site 0") << "0"
                                << QStringList{"24|调价|29.98|36.72|0.00",
                                               "10101|正式入库 澄岭康泰医药有限公司|88.01|75.89|5.00",
                                               "9999999|进合计|117.99|112.61|5.00"};
        QTest::newRow("site 4") << "4"
                                << QStringList{"24|调价|29.98|36.72|0.00",
                                               "10101|正式入库 澄岭康泰医药有限公司|88.01|70.89|5.00",
                                               "9999999|进合计|117.99|107.61|5.00"};
    }
    void receiptStatistics()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, lines);
        ParamYK_YYGXH = site;
        std::unique_ptr<TfrmYK_RKTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2025, 5, 1));
        screen->EndDate->setDate(QDate(2025, 5, 31));
        screen->ECmbType->SetItemIndex(0);
        screen->BtnRefreshClick();
        QStringList shown;
        YkQuery *q = screen->Query;
        for (int r = 0; r < q->RecordCount(); ++r)
            shown << QStringList{q->Value(r, QStringLiteral("CRBMBH")).toString(),
                                 q->Value(r, QStringLiteral("TJXMMC")).toString(),
                                 Money(q->Value(r, QStringLiteral("C_LSHJ"))),
                                 Money(q->Value(r, QStringLiteral("C_GJHJ"))),
                                 Money(q->Value(r, QStringLiteral("C_ZKHJ")))}
                         .join(QLatin1Char('|'));
        QCOMPARE(shown, lines);
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    // The month's report and the statistics its rows open agree, the sheet's row too.
    void monthReportDrillsIntoTheSameFigures_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("purchase");
        QTest::newRow("the note's type") << "正式入库"
                                         << "75.89";
        QTest::newRow("the price change") << "调价"
                                          << "36.72";
    }
    void monthReportDrillsIntoTheSameFigures()
    {
        QFETCH(QString, type);
        QFETCH(QString, purchase);
        {
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250601', '08:00:00')"));
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250601', '08:00:00')"));
            t.commit();
        }
        std::unique_ptr<TfrmYK_JCCYBnew> report;
        ShowActiveScreen(report);
        report->StartDate->setDate(QDate(2025, 5, 1));
        report->BtnRefreshClick();
        YkQuery *q = report->Query;
        int row = -1;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->Value(r, QStringLiteral("XH0000")).toInt() == 1 &&
                q->Value(r, QStringLiteral("XMMC00")).toString().trimmed() == type)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(Money(q->Value(row, QStringLiteral("C_GJHJ"))), purchase);
        q->SetRecNo(row);
        report->DBGridEh1DblClick();
        const std::unique_ptr<TfrmLedgerStatistics> drilled = openedStatistics();
        QVERIFY(drilled);
        const int total = drilled->Query->RecordCount() - 1;
        QCOMPARE(drilled->Query->Value(total, QStringLiteral("TJXMMC")).toString(), QStringLiteral("进合计"));
        QCOMPARE(Money(drilled->Query->Value(total, QStringLiteral("C_GJHJ"))), purchase);
    }

    // Per batch over a day (the lines looked up row by row) and over the month (the lines
    // joined, in one process or in workers): each batch of 硝苯地平缓释片 with what its note
    // bought and what the sheet revalued it by (the box of 15.30 by 0.66, not by the
    // note line's 15.30 again), 阿莫西林胶囊 as bought.
    void detailStatistics_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<double>("parallelRowsPerDrug");
        QTest::newRow("the day") << QDate(2025, 5, 5) << 0.0;
        QTest::newRow("the month, one process") << QDate(2025, 5, 31) << 1e9;
        QTest::newRow("the month, workers") << QDate(2025, 5, 31) << 0.0;
    }
    void detailStatistics()
    {
        QFETCH(QDate, end);
        QFETCH(double, parallelRowsPerDrug);
        const double before = std::exchange(TfrmYK_CRMXTJ::ParallelRowsPerDrug, parallelRowsPerDrug);
        const auto restore = qScopeGuard([before] { TfrmYK_CRMXTJ::ParallelRowsPerDrug = before; });
        ParamYK_CRMXTJSFASCPHTJ = QStringLiteral("Y");
        std::unique_ptr<TfrmYK_CRMXTJ> screen;
        ShowActiveScreen(screen);
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->StartDate->setDate(QDate(2025, 5, 5));
        screen->EndDate->setDate(end);
        screen->Query->FirstPageRows = 0;
        screen->BtnRefreshClick();
        QStringList shown;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            shown << screen->Query->Value(r, QStringLiteral("YPBM00")).toString() + QLatin1Char('|') +
                         screen->Query->Value(r, QStringLiteral("SCPH00")).toString() + QLatin1Char('|') +
                         Money(screen->Query->Value(r, QStringLiteral("SLJE00"))) + QLatin1Char('|') +
                         Money(screen->Query->Value(r, QStringLiteral("GJSLJE")));
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, (QStringList{"XY0001|202505000001盒|44.01|37.49", "XY0006|202504000009盒|1.10|2.22",
                                     "XY0006|202505000001片|27.23|23.94", "XY0006|202505000001盒|18.15|15.96",
                                     "XY0006|N240315|27.50|33.00"}));
    }

    // The receipt detail ledger shows on each of the sheet's rows its own purchase amount
    // and price and no remark of the note's.
    void receiptLedgerRows()
    {
        std::unique_ptr<TfrmYK_RKMXCX> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2025, 5, 1));
        screen->EndDate->setDate(QDate(2025, 5, 31));
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        QStringList shown;
        for (int r = 0; r < q->RecordCount(); ++r)
            shown << QStringList{q->Value(r, QStringLiteral("RCLXMC")).toString(),
                                 q->Value(r, QStringLiteral("RKDH00")).toString(),
                                 Money(q->Value(r, QStringLiteral("GJJE00"))),
                                 QString::number(q->Value(r, QStringLiteral("SLGJDJ")).toDouble(), 'f', 4),
                                 q->Value(r, QStringLiteral("LSDJH0")).toString()}
                         .join(QLatin1Char('|'));
        QCOMPARE(shown, (QStringList{
                            "正式入库|202505000001|15.30|15.3000|随货单FH0505",
                            "正式入库|202505000001|23.10|0.5133|随货单FH0505",
                            "正式入库|202505000001|37.49|8.3300|随货单FH0505",
                            "调价|202505000001|33.00|15.9600|",
                            "调价|202505000001|2.22|15.9600|",
                            "调价|202505000001|0.66|15.9600|",
                            "调价|202505000001|0.84|0.5320|",
                        }));
    }
};

QTEST_MAIN(TestSharedNumber)
#include "tst_sharednumber.moc"
