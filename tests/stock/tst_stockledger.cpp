// The store's ledger as the ledger screen reads it: for every period tried the
// opening balance plus the period's movements is the closing balance, a period
// ending now closes every drug at its stock, the all-drug rows close each drug
// with its count and balance; and the check of the stock limits.
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "stock/stockledger.h"
#include "stock/stocklimits.h"
#include "stockfixture.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One ledger balance in three measures: quantity, retail amount and purchase amount. The flag
// tells a drug without a row from a drug whose balance really is zero; closing() needs that
// difference to decide whether to look further back.
struct Balance {
    bool found = false;
    // The zeros serve as the balance of a drug with nothing booked yet, so the opening sum can be
    // worked out without a special case.
    double qty = 0, retail = 0, purchase = 0;
};

// Reads the query to its end and keeps overwriting the result, so the answer depends on the
// statement returning its rows oldest first. Without a row the flag stays false and the figures
// stay zero.
Balance lastRow(QSqlQuery &q)
{
    Balance b;
    while (q.next()) {
        b.found = true;
        b.qty = q.value(QStringLiteral("JCSL00")).toDouble();
        b.retail = q.value(QStringLiteral("JCJE00")).toDouble();
        b.purchase = q.value(QStringLiteral("JCGJJE")).toDouble();
    }
    return b;
}

// The balance at the end of a window, as the single-drug page shows it: its last row,
// else the last row before the window's end.
Balance closing(int drug, const LedgerWindow &w)
{
    // The last argument leaves the opening rows out, as openingRowsOnlyWhenAsked() checks, so the
    // balance comes from a posting. 24 is the store that these tests read.
    LedgerStatement s = SingleDrugLedger(24, drug, w, false);
    QSqlQuery q = His().exec(s.text(), s.params);
    Balance b = lastRow(q);
    // A window without postings still has a balance, the one carried into it. From 21 January to 4
    // February, for example, the figure comes from the last posting before that window.
    if (!b.found) {
        s = LastDrugBalance(24, drug, w, false);
        QSqlQuery last = His().exec(s.text(), s.params);
        b = lastRow(last);
    }
    return b;
}

// The day is asked of the database, not of the machine running the test, so postings and windows
// built on it agree with the database's own idea of today.
QString today()
{
    return QueryValue(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
}

} // namespace

// The tests run the ledger's statements directly, without a screen, on the postings that the
// fixture makes. Most compare two ways to the same figure: a balance carried by a row against a
// sum of movements, or against the stock table.
class TestStockLedger : public QObject
{
    Q_OBJECT
    StockFixture f;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row of one, so the history
    // is posted anew for every window tried.
    void init()
    {
        f.start();
        f.history();
    }
    // Qt Test also calls this after a failed check, so the fixture is finished whichever way the
    // test ends.
    void cleanup() { f.finish(); }

    // Start and end are written as a date, one blank and a time; the test cuts them apart by
    // position. The rows put the window's edges before, at, between and after postings, because an
    // edge is where a posting could be counted twice or not at all.
    void openingPlusMovementsIsClosing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("January") << "20250101 00:00:00"
                                 << "20250131 23:59:59";
        QTest::newRow("February") << "20250201 00:00:00"
                                  << "20250228 23:59:59";
        QTest::newRow("across the months") << "20250115 00:00:00"
                                           << "20250210 23:59:59";
        QTest::newRow("no movement") << "20250121 00:00:00"
                                     << "20250204 23:59:59";
        QTest::newRow("starts at a posting") << "20250120 09:00:00"
                                             << "20250215 15:30:00";
        // Together with the row above this moves the end by one second, from 15:30:00 to 15:29:59.
        // A posting at 15:30:00 changes sides between the two, and the sum has to come out in
        // both.
        QTest::newRow("ends before a posting") << "20250110 10:00:01"
                                               << "20250215 15:29:59";
        QTest::newRow("dates given backwards") << "20250228 00:00:00"
                                               << "20250101 23:59:59";
        // Where neither window finds a row, both balances are the default zeros and the check
        // reads 0 + 0 - 0 = 0.
        QTest::newRow("before any movement") << "20200101 00:00:00"
                                             << "20200201 23:59:59";
        QTest::newRow("everything") << "20000101 00:00:00"
                                    << "20991231 23:59:59";
    }
    // For each drug the opening balance, plus what came in, less what went out, must equal the
    // closing balance in quantity, retail amount and purchase amount. Opening and closing come
    // from the balance columns, the movements from the in and out columns, so the two sets of
    // columns check each other.
    void openingPlusMovementsIsClosing()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Position 8 is the blank, so "20250120 09:00:00" becomes the date "20250120" and the time
        // "09:00:00".
        LedgerWindow w{start.left(8), start.mid(9), end.left(8), end.mid(9)};
        // Has to run before the start is read below: the opening balance must be taken at the
        // start the ledger will use, which matters for the dates given backwards.
        w.Normalise();
        // The opening balance is the closing one of the window that ends just before.
        const QDateTime from = QDateTime::fromString(w.st1(), QStringLiteral("yyyyMMddHH:mm:ss"));
        // One second is the step of the ledger's times, so no whole second lies between the two
        // windows and none lies in both. The subtraction carries over days and years: 20250101
        // 00:00:00 gives 20241231 23:59:59.
        const QDateTime before = from.addSecs(-1);
        const LedgerWindow previous{QStringLiteral("19000101"), QStringLiteral("00:00:00"),
                                    before.toString(QStringLiteral("yyyyMMdd")),
                                    before.toString(QStringLiteral("HH:mm:ss"))};
        // The drugs come from the ledger, not from the stock table, so each one tried has at least
        // one row there, inside the window or outside it.
        QSqlQuery drugs = His().exec(QStringLiteral("SELECT DISTINCT YPNM00 FROM YK_YPMXZ0 WHERE YKBMBH = 24"));
        int tried = 0;
        while (drugs.next()) {
            const int drug = drugs.value(0).toInt();
            const Balance open = closing(drug, previous);
            const Balance close = closing(drug, w);
            double in = 0, out = 0, inRetail = 0, outRetail = 0, inPurchase = 0, outPurchase = 0;
            // The same statement that closing() reads its last row from, run again to add up its
            // movements. If it returns nothing the sums stay zero, and the closing balance has to
            // equal the opening one.
            const LedgerStatement s = SingleDrugLedger(24, drug, w, false);
            QSqlQuery rows = His().exec(s.text(), s.params);
            while (rows.next()) {
                in += rows.value(QStringLiteral("SLSL00")).toDouble();
                out += rows.value(QStringLiteral("FCSL00")).toDouble();
                // The amounts are converted by way of text; an empty one counts as 0, so a receipt
                // adds nothing to the issued side.
                inRetail += rows.value(QStringLiteral("SLJE00")).toString().toDouble();
                outRetail += rows.value(QStringLiteral("FCJE00")).toString().toDouble();
                inPurchase += rows.value(QStringLiteral("GJSLJE")).toString().toDouble();
                outPurchase += rows.value(QStringLiteral("GJFCJE")).toString().toDouble();
            }
            const QByteArray what = QByteArray::number(drug);
            // The tolerances are half of the third decimal for quantities and half of the second
            // for amounts. They absorb the rounding of binary sums but not a difference of one
            // last digit.
            QVERIFY2(qAbs(open.qty + in - out - close.qty) < 0.0005, what);
            QVERIFY2(qAbs(open.retail + inRetail - outRetail - close.retail) < 0.005, what);
            QVERIFY2(qAbs(open.purchase + inPurchase - outPurchase - close.purchase) < 0.005, what);
            ++tried;
        }
        // Without this the test would also pass if the query found no drugs and the loop never
        // ran.
        QVERIFY(tried >= 2);
    }

    // The history's figures themselves, so that the sums above are not all zero.
    void historyBalances_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("drug");
        QTest::addColumn<double>("qty");
        // Drug 2 receives 100 and issues 30 in January, which leaves 70; in February 40 come in
        // and 25 and 5 go out, which leaves 80.
        QTest::newRow("drug 2 after January") << "20250131" << 2 << 70.0;
        QTest::newRow("drug 2 after February") << "20250228" << 2 << 80.0;
        QTest::newRow("drug 4 after January") << "20250131" << 4 << 90.0;
    }
    void historyBalances()
    {
        QFETCH(QString, end);
        QFETCH(int, drug);
        QFETCH(double, qty);
        const Balance b =
            closing(drug, {QStringLiteral("20250101"), QStringLiteral("00:00:00"), end, QStringLiteral("23:59:59")});
        QVERIFY(b.found);
        QCOMPARE(b.qty, qty);
    }

    // The ledger and the stock table are kept side by side, so a window that reaches the end of
    // today must close on the figures the stock table holds now.
    void periodEndingNowClosesAtTheStock()
    {
        // a posting today as well, beside the demo's receipt of today
        f.issue(QStringLiteral("HC2604"), today(), QStringLiteral("00:00:01"), QStringLiteral("HR2502"), {{2, 1}});
        const LedgerWindow w{QStringLiteral("20250101"), QStringLiteral("00:00:00"), today(),
                             QStringLiteral("23:59:59")};
        // A drug with stock but no ledger row has no balance to find and would fail the check
        // below, so the EXISTS keeps it out.
        QSqlQuery stock = His().exec(
            QStringLiteral("SELECT k.YPNM00, k.KCSL00, k.KCJE00, k.KCGJJE FROM YK_YPKCXX k WHERE k.YKBMBH = 24"
                           " AND EXISTS (SELECT 1 FROM YK_YPMXZ0 z WHERE z.YKBMBH = 24 AND z.YPNM00 = k.YPNM00)"));
        int tried = 0;
        while (stock.next()) {
            const int drug = stock.value(0).toInt();
            const Balance b = closing(drug, w);
            const QByteArray what = QByteArray::number(drug);
            QVERIFY2(b.found, what);
            QVERIFY2(qAbs(b.qty - stock.value(1).toDouble()) < 0.0005, what);
            QVERIFY2(qAbs(b.retail - stock.value(2).toDouble()) < 0.005, what);
            QVERIFY2(qAbs(b.purchase - stock.value(3).toDouble()) < 0.005, what);
            ++tried;
        }
        QVERIFY(tried >= 5);

        // The all-drug rows close every drug with the same balance.
        const LedgerStatement all = AllDrugLedger(24, -1, w, DrugFilter(), QStringLiteral("-1"));
        QSqlQuery rows = His().exec(all.text(), all.params);
        // Counts the closing rows, to be held against the number of drugs compared above.
        int summaries = 0;
        while (rows.next()) {
            // Kind "2" marks a drug's closing row and "1" a posting; the postings are passed over
            // here.
            if (rows.value(QStringLiteral("JB0000")).toString() != QLatin1String("2"))
                continue;
            const int drug = rows.value(QStringLiteral("YPNM00")).toInt();
            // The database formats the quantity, with at least two decimals and a third only when
            // it is not zero: 80 becomes "80.00" and 4.167 stays "4.167".
            const QString stockQty =
                QueryValue(QStringLiteral("SELECT rtrim(to_char(KCSL00, 'FM9999990.009'), '.') FROM YK_YPKCXX"
                                          " WHERE YKBMBH = 24 AND YPNM00 = ?"),
                           {drug});
            QCOMPARE(rows.value(QStringLiteral("YPMC00")).toString(), QStringLiteral("到截止日期库存量:") + stockQty);
            ++summaries;
        }
        // The loop can't notice a drug whose closing row is absent; the count does.
        QCOMPARE(summaries, tried);
    }

    // The closing row uses the columns of a posting for other things: the date column holds the
    // number of entries, the name column the balance and the specification column the amount.
    void allDrugRowsCloseEachDrugWithItsSummary()
    {
        const LedgerWindow w{QStringLiteral("20250101"), QStringLiteral("00:00:00"), QStringLiteral("20250228"),
                             QStringLiteral("23:59:59")};
        DrugFilter only;
        const LedgerStatement s = AllDrugLedger(24, 2, w, only, QStringLiteral("0"));
        QSqlQuery q = His().exec(s.text(), s.params);
        QStringList kinds, dates;
        QString summary, amount;
        while (q.next()) {
            kinds << q.value(QStringLiteral("JB0000")).toString();
            dates << q.value(QStringLiteral("JZRQ00")).toString();
            if (kinds.last() == QLatin1String("2")) {
                summary = q.value(QStringLiteral("YPMC00")).toString();
                amount = q.value(QStringLiteral("YPGG00")).toString();
            }
        }
        // Five postings of drug 2 in January and February, then its closing row. This order also
        // makes the last date read the closing row's text, which the next check relies on.
        QCOMPARE(kinds, QStringList({"1", "1", "1", "1", "1", "2"}));
        QCOMPARE(dates.last(), QStringLiteral("5条账目"));
        QCOMPARE(summary, QStringLiteral("到截止日期库存量:80.00"));
        // The expected amount is the balance on the latest ledger row up to the end date, found by
        // the highest running number.
        const QString retail = QueryValue(
            QStringLiteral("SELECT rtrim(to_char(JCJE00, 'FM9999990.00'), '.') FROM YK_YPMXZ0 WHERE YPNM00 = 2"
                           " AND JZRQ00 <= '20250228' ORDER BY MXZLSH DESC LIMIT 1"));
        QCOMPARE(amount, QStringLiteral("金额:") + retail);
    }

    // The same window is read twice, without and with the flag for opening rows. Drug 2 has no
    // posting on 31 January, so the added row alone makes the difference between 0 and 1.
    void openingRowsOnlyWhenAsked()
    {
        f.db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, ZY0000, SFSH00,"
                                   " JCSL00, JCJE00, JCGJJE) VALUES (24, 2, '20250131', '23:59:59', 'R',"
                                   " '初期数', 'J', 70, 0, 0)"));
        // The window ends at noon and the added row stands at 23:59:59 of that day, so the row can
        // be found by its date but not by its time.
        const LedgerWindow w{QStringLiteral("20250131"), QStringLiteral("00:00:00"), QStringLiteral("20250131"),
                             QStringLiteral("12:00:00")};
        for (bool opening : {false, true}) {
            const LedgerStatement s = SingleDrugLedger(24, 2, w, opening);
            QSqlQuery q = His().exec(s.text(), s.params);
            int rows = 0;
            while (q.next())
                ++rows;
            // the opening row lies after the window's end time, on its end date
            QCOMPARE(rows, opening ? 1 : 0);
        }
        f.db->admin(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE SFSH00 = 'J'"));
    }

    void sheetRowsAreTheStoresOwn()
    {
        // another store's posting of the same drug in the window
        f.db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, SFSH00,"
                                   " SLSL00, JCSL00) VALUES (25, 2, '20250112', '08:00:00', 'R', 'OTHER', 'N', 5, 5)"));
        const LedgerStatement s = LedgerSheetRows(24,
                                                  {QStringLiteral("20250101"), QStringLiteral("00:00:00"),
                                                   QStringLiteral("20250131"), QStringLiteral("23:59:59")},
                                                  DrugFilter());
        QSqlQuery q = His().exec(s.text(), s.params);
        QStringList numbers;
        while (q.next())
            numbers << q.value(QStringLiteral("DJH000")).toString();
        // Deleted before the comparison, because a failing QCOMPARE leaves the function at once
        // and the other store's row would stay behind.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE YKBMBH = 25"));
        // The two January notes appear once for each of two drugs, one drug's postings after the
        // other's. "OTHER" must not be among them.
        QCOMPARE(numbers, QStringList({"HR2501", "HC2501", "HR2501", "HC2501"}));
    }

    // A drug without a factor neither fails the list nor lies between its limits.
    void betweenLimitsWithoutFactor()
    {
        // a drug row kept from before its factors had to be above zero: the guard writes no such row now
        f.db->admin(QStringLiteral("ALTER TABLE BM_YD0000 DISABLE TRIGGER TR_BM_YD0000_GUARD"));
        // The update and the count run inside one transaction, so the count sees the zero factor
        // and the rollback takes it away again.
        DbTransaction t;
        ExecSql(QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 0 WHERE YPNM00 = 6"));
        // LimitCondition() returns text that continues a WHERE clause, so it is appended after the
        // first condition. A division by the zero factor would make the statement fail instead of
        // giving a count.
        const QString n = QueryValue(QStringLiteral("SELECT count(*) FROM VW_YK_YPZMCX WHERE YKBMBH = 24") +
                                     LimitCondition(QStringLiteral("2")) + QStringLiteral(" AND YPNM00 = 6"));
        // The rollback comes first, so the factor is back to its old value by the time the guard
        // is switched on.
        t.rollback();
        f.db->admin(QStringLiteral("ALTER TABLE BM_YD0000 ENABLE TRIGGER TR_BM_YD0000_GUARD"));
        QCOMPARE(n, QStringLiteral("0"));
    }

    // Each row names the field that should be reported and the exact message; a pair that passes
    // reports no field and an empty message.
    void limitCheck_data()
    {
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        // An invalid QVariant stands for a cell left empty, which is not the same as 0.
        const QVariant none;
        QTest::newRow("equal") << QVariant(10) << QVariant(10) << int(LimitField::None) << QString();
        QTest::newRow("negative lower") << QVariant(10) << QVariant(-5) << int(LimitField::None) << QString();
        QTest::newRow("no upper") << none << QVariant(1) << int(LimitField::Upper) << QStringLiteral("不能为空!");
        QTest::newRow("no lower") << QVariant(1) << none << int(LimitField::Lower)
                                  << QStringLiteral("库存下限不能为空!");
        QTest::newRow("lower above upper")
            << QVariant(1) << QVariant(2) << int(LimitField::Lower) << QStringLiteral("库存下限不能大于库存上限!");
        // One step outside the range: -1000000000 against a lowest value of -999999999. The next
        // row does the same at the upper end.
        QTest::newRow("lower too small") << QVariant(1) << QVariant(-1000000000.0) << int(LimitField::Lower)
                                         << QStringLiteral("库存下限超过有效范围[-999999999..999999999]!");
        QTest::newRow("upper too large") << QVariant(1000000000.0) << QVariant(0) << int(LimitField::Upper)
                                         << QStringLiteral("库存上限超过有效范围[0..999999999]!");
        // The lower limit is below the upper one here, so the order is right and what remains to
        // report is the upper limit's range, which starts at 0 while the lower limit may be
        // negative.
        QTest::newRow("upper negative") << QVariant(-1) << QVariant(-2) << int(LimitField::Upper)
                                        << QStringLiteral("库存上限超过有效范围[0..999999999]!");
    }
    void limitCheck()
    {
        QFETCH(QVariant, upper);
        QFETCH(QVariant, lower);
        QFETCH(int, field);
        QFETCH(QString, message);
        QString said;
        // The enum is compared as int because the data column holds it as int.
        QCOMPARE(int(CheckLimitRow(upper, lower, said)), field);
        QCOMPARE(said, message);
    }

    void limitConditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("listed");
        QTest::newRow("全部") << "0" << true;
        QTest::newRow("大于上限") << "1" << false;
        QTest::newRow("上下限之间") << "2" << false;
        QTest::newRow("小于下限") << "3" << false;
    }
    void limitConditions()
    {
        QFETCH(QString, condition);
        QFETCH(bool, listed);
        // factor 10, stock 50, limits 100 and 10: 50 / 10 is below the lower limit
        DbTransaction t;
        ExecSql(QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 10 WHERE YPNM00 = 6"));
        ExecSql(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00 = 50, KCSX00 = 100, KCXX00 = 10"
                               " WHERE YKBMBH = 24 AND YPNM00 = 6"));
        // Store and drug together pick one row of the view, so the count is 1 when the condition
        // lets the drug through and 0 when it does not.
        const QString n = QueryValue(QStringLiteral("SELECT count(*) FROM VW_YK_YPZMCX WHERE YPNM00 = 6") +
                                     LimitCondition(condition) + QStringLiteral(" AND YKBMBH = 24"));
        // Undone before the comparison, which may leave the function, so the next data row starts
        // from the old limits.
        t.rollback();
        QCOMPARE(n, listed ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

// No widgets are used here, so the program gets along with a core application and needs no
// display.
QTEST_GUILESS_MAIN(TestStockLedger)
#include "tst_stockledger.moc"
