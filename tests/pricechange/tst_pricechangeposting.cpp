// Putting a price change into force: for every department the change reaches, the
// stock's value at the old prices plus the booked gain equals its value at the new
// prices to the cent; a change confirmed from two workstations is applied once; no
// document posts in the store while the change runs; a failure half-way leaves
// every price as it was; a scheduled change waits for its moment. After every test
// the stock per batch and per drug must equal the ledger.
#include "foundation/clock.h"
#include "pricefixture.h"
#include "sourcetree.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

using namespace pricefixture;

namespace {

// Value of the sheet's drugs in a department: the store's batches at what they are
// worth, a pharmacy's stock rows at their retail price.
const QString StoreRetail =
    QStringLiteral("SELECT COALESCE(sum(m.PCKCJE), 0)::text FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00"
                   " WHERE h.YKBMBH = 24 AND h.RKZT00 <> '0' AND m.CXRKPC IS NULL AND m.YPNM00 IN (1, 9, 22)");
// The same batches as in StoreRetail, at their purchase value. Like the other value queries it
// returns numeric as text, so that comparisons are exact and no double comes between; with no
// batches it gives 0.
const QString StorePurchase =
    QStringLiteral("SELECT COALESCE(sum(m.PCGJJE), 0)::text FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00"
                   " WHERE h.YKBMBH = 24 AND h.RKZT00 <> '0' AND m.CXRKPC IS NULL AND m.YPNM00 IN (1, 9, 22)");
// The same stock priced afresh at the catalogue's (new) prices.
const QString StoreAtCatalogue =
    QStringLiteral("SELECT COALESCE(sum(round(m.PCKCSL / d.K2J000 * d.LSJ000, 2)), 0)::text FROM YK_YPRKMX m"
                   " JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00 JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
                   " WHERE h.YKBMBH = 24 AND h.RKZT00 <> '0' AND m.CXRKPC IS NULL AND m.YPNM00 IN (1, 9, 22)");
// Each stock row is rounded to the cent before the rows are added. The base units are first turned
// into boxes: 37 units at 24 to the box and 9.78 a box are worth 37 / 24 * 9.78 = 15.0775, counted
// as 15.08. Rounding only the total could differ by cents.
const QString PharmacyRetail =
    QStringLiteral("SELECT COALESCE(sum(round(y.SJKCSL / d.K2J000 * y.LSDJ00, 2)), 0)::text FROM YF_YPKCXX y"
                   " JOIN BM_YD0000 d ON d.YPNM00 = y.YPNM00 WHERE y.YFBMBH = ? AND y.YPNM00 IN (1, 9, 22)");

} // namespace

// Each test follows one path: a fresh database with odd stock, a sheet saved through pricefixture,
// the change confirmed by hand or by the job, then queries on what it left behind. The queries go
// through TestDb's admin calls, while the confirmation runs in an SqlSession of its own.
class TestPriceChangePosting : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // A NULL or a missing value comes back as an empty string, which is why some tests below
    // compare an aggregate over no rows with QString().
    QString text(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params).toString(); }
    int count(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params).toInt(); }
    // The gain booked for a department: retail by default, or purchase with GJSYJE. It adds up the
    // bookings of all sheets in the database, so a test that uses it should confirm only one. The
    // column name is pasted into the statement because a name cannot be bound as a parameter.
    QString gain(int department, const QString &column = QStringLiteral("LSSYJE"))
    {
        return text(QStringLiteral("SELECT COALESCE(sum(%1), 0)::text FROM YK_YPTJSY WHERE BMBH00 = ?").arg(column),
                    {department});
    }
    // The database adds the two amounts as numeric, exactly and with their decimals kept: 12.30
    // and 0 give 12.30, not 12.3. The result can then be compared as text with a value read
    // straight from a query.
    QString sum(const QString &a, const QString &b)
    {
        return text(QStringLiteral("SELECT (?::numeric + ?::numeric)::text"), {a, b});
    }
    // Confirms the sheet as operator 1002 for store 24 and returns the error's message, or a null
    // string on success. The commit is reached only if ConfirmPriceChange returns normally. The
    // transaction object lives inside the try block, so it is already gone when the message is
    // returned and nothing of it is left open for the next step.
    QString confirm(const QString &no, SqlSession &s)
    {
        try {
            DbTransaction t(s);
            ConfirmPriceChange(no, 1002, 24, s);
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    // A snapshot of what a change may touch, as one string: catalogue prices with the store's
    // stock values, the pharmacies' prices, and the value of each batch. The ORDER BY clauses make
    // two snapshots comparable. Joining with || gives NULL if one piece is NULL, so the pharmacies
    // and batches must hold rows, which init sees to.
    QString prices()
    {
        return text(QStringLiteral(
            "SELECT string_agg(concat_ws('/', d.YPNM00, d.LSJ000, d.GJJ000, k.LSJ000, k.KCJE00, k.KCGJJE), ';'"
            " ORDER BY d.YPNM00) || '|' || (SELECT string_agg(concat_ws('/', YFBMBH, YPNM00, LSDJ00), ';'"
            " ORDER BY YFBMBH, YPNM00) FROM YF_YPKCXX) || '|' || (SELECT string_agg(concat_ws('/', YPRKPC, PCKCJE,"
            " PCGJJE, XXLSDJ), ';' ORDER BY YPRKPC) FROM YK_YPRKMX)"
            " FROM BM_YD0000 d JOIN YK_YPKCXX k ON k.YPNM00 = d.YPNM00 AND k.YKBMBH = 24"));
    }

private Q_SLOTS:
    // Every test starts from a new database. The main connection is opened here because save and
    // the HIS_DB sessions work on it.
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        stockEverywhere(*db);
    }

    // The order matters. A transaction left open by a failed test is rolled back first, the ledger
    // is compared while the database still exists, and the verdict comes last, because a failing
    // QVERIFY2 returns at once and would skip the delete.
    void cleanup()
    {
        if (db) {
            RollbackQuietly();
            const QString diff = db->stockLedgerDifferences();
            delete db;
            db = nullptr;
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
        }
    }

    void valueAtOldPricesPlusGainIsValueAtNewPrices_data()
    {
        // Retail and purchase are steps added to each drug's present prices, not prices
        // themselves. The small steps with four decimals make the rounding to cents matter. Mode N
        // reaches the store and the pharmacies, T the store only and Y the pharmacies only.
        QTest::addColumn<double>("retail");
        QTest::addColumn<double>("purchase");
        QTest::addColumn<QString>("mode");
        QTest::newRow("up, all departments") << 1.2345 << 0.3333 << "N";
        QTest::newRow("down, all departments") << -0.0049 << -0.0051 << "N";
        QTest::newRow("retail only, store only") << 0.0001 << 0.0 << "T";
        QTest::newRow("pharmacies only") << 2.5 << 0.0 << "Y";
    }
    void valueAtOldPricesPlusGainIsValueAtNewPrices()
    {
        QFETCH(double, retail);
        QFETCH(double, purchase);
        QFETCH(QString, mode);
        QList<PriceChangeLine> lines;
        for (int drug : Drugs) {
            // This first line is built only to read the drug's present prices; its zero new prices
            // are never saved.
            const PriceChangeLine old = line(*db, drug, 0, 0);
            lines << line(*db, drug, old.YLSDJ0 + retail, old.YPFDJ0 + purchase);
        }
        const QString no = save(lines, mode);
        // The old values have to be read before the confirmation, since the queries always show
        // the present state.
        const QString store = text(StoreRetail), storeBuy = text(StorePurchase);
        const QString p31 = text(PharmacyRetail, {31}), p32 = text(PharmacyRetail, {32});

        SqlSession main(QStringLiteral("HIS_DB"));
        QCOMPARE(confirm(no, main), QString());

        // The central rule, checked for each department on its own: old value plus booked gain is
        // the new value to the cent. If a stock row goes from 15.08 to 16.98, exactly 1.90 has to
        // be booked.
        QCOMPARE(sum(store, gain(24)), text(StoreRetail));
        QCOMPARE(sum(storeBuy, gain(24, QStringLiteral("GJSYJE"))), text(StorePurchase));
        QCOMPARE(sum(p31, gain(31)), text(PharmacyRetail, {31}));
        QCOMPARE(sum(p32, gain(32)), text(PharmacyRetail, {32}));
        // In this mode the store must keep its value and have no booking at all; a row with a gain
        // of zero would fail the count as well.
        if (mode == QLatin1String("Y")) {
            QCOMPARE(text(StoreRetail), store);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPTJSY WHERE BMBH00 = 24")), 0);
        } else {
            // the store's stock is now worth what it holds at the catalogue's new prices
            QCOMPARE(text(StoreRetail), text(StoreAtCatalogue));
            // Without this check a confirmation that did nothing would pass, since an unchanged
            // value plus no gain is still the same value.
            QVERIFY(text(StoreRetail) != store || retail == 0);
        }
        // The same guard for the pharmacies: untouched when the change is for the store only, and
        // really repriced in the other modes.
        if (mode == QLatin1String("T"))
            QCOMPARE(text(PharmacyRetail, {31}), p31);
        else
            QVERIFY(text(PharmacyRetail, {31}) != p31);
        // Afterwards the sheet is marked as confirmed, and the store's flag, which is 5 while a
        // change runs, is back at 0.
        QCOMPARE(text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}), QStringLiteral("Y"));
        QCOMPARE(text(QStringLiteral("SELECT FYBZ00 FROM BM_BMBM00 WHERE BMBH00 = 24")), QStringLiteral("0"));
    }

    // Both workstations press confirm at once: one changes the prices, the other is
    // told the sheet is confirmed already, and the gains are booked once.
    void confirmedTwiceAppliesOnce()
    {
        QList<PriceChangeLine> lines;
        for (int drug : Drugs)
            lines << line(*db, drug, 50, 40);
        const QString no = save(lines);
        // Read before the threads start, so that neither of them has to use the test's own db
        // object.
        const QString server = db->serverName();
        // A small barrier: each station counts itself in once its connection is open and then
        // waits for the other, so that slow connecting does not put the two confirmations one
        // after the other.
        std::atomic<int> ready{0};
        QString errors[2];
        std::thread stations[2];
        for (int w = 0; w < 2; ++w)
            stations[w] = std::thread([&, w] {
                const QString name = QStringLiteral("ws_%1").arg(w);
                {
                    // Qt allows a connection to be used only in the thread that created it, so
                    // each station opens its own under its own name. The inner block ends the
                    // handle and the session before removeDatabase, which must not find the
                    // connection still in use.
                    QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                    SqlSession s(name);
                    ++ready;
                    while (ready < 2)
                        std::this_thread::yield();
                    // Each thread writes only its own slot, and the slots are read after the join,
                    // so the array needs no lock.
                    errors[w] = confirm(no, s);
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        // Both threads are joined before the first check. A failing check returns from the
        // function, and destroying a thread that is still joinable would end the whole program.
        for (std::thread &t : stations)
            t.join();
        // Exactly one station succeeds. Its message is empty, so the two strings put together are
        // just the other station's refusal, whichever of them lost.
        QCOMPARE(int(errors[0].isEmpty()) + int(errors[1].isEmpty()), 1);
        QCOMPARE(errors[0] + errors[1], QStringLiteral("调价单%1已确认,不能重复确认.").arg(no));
        // three drugs in the store and in each pharmacy that keeps them
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPTJSY WHERE YPTJPC = ?"), {no}),
                 count(QStringLiteral("SELECT count(*) FROM YK_YPTJMX WHERE YPTJPC = ?"), {no}));
        // Had the change been applied twice, the batches would no longer agree with the
        // catalogue's prices or the bookings would be doubled, which the count above compares with
        // the sheet's lines.
        QCOMPARE(text(StoreRetail), text(StoreAtCatalogue));
    }

    // While one workstation's change runs, the store carries "5" and a posting on
    // another workstation waits for it instead of posting at the old prices.
    void noPostingWhileTheChangeRuns()
    {
        const QString no = save({line(*db, 1, 20, 15)});
        // The receipt is entered in full but not yet posted. Posting is the update of RKZT00 to 1
        // further down, so that single statement is what has to wait.
        const QString receipt = text(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).trimmed();
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                 " LBBH00) VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
                  {receipt});
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                                 " KL0000, LSDJ00, SCPH00, YPSXRQ) VALUES (?, 1, 'x', '盒', 24, 2, 8.5, 1, 9.78,"
                                 " 'B', '20291231')"),
                  {receipt});

        SqlSession main(QStringLiteral("HIS_DB"));
        // The change is carried out but deliberately left uncommitted, so its locks stay held
        // while the other workstation tries to post.
        DbTransaction running(main);
        ConfirmPriceChange(no, 1002, 24, main);

        {
            QSqlDatabase c =
                OpenConnection(QStringLiteral("other"), db->serverName(), TestDb::mainRole(), TestDb::mainPassword());
            SqlSession other(QStringLiteral("other"));
            // Both sessions run in this one thread, so a wait without limit would never end: the
            // commit it waits for comes later in the same function. The timeout turns the wait
            // into an error after 300 ms.
            other.exec(QStringLiteral("SET lock_timeout = '300ms'"));
            QString refused;
            try {
                other.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1' WHERE RKDH00 = ?"), {receipt});
            } catch (const DbError &e) {
                // The report is used and not the message because both texts are checked: it has to
                // begin with the wording for the user and also contain the server's mention of the
                // lock.
                refused = e.report();
            }
            QVERIFY2(refused.startsWith(QStringLiteral("数据正被其他用户修改，请稍后重试！")), qPrintable(refused));
            QVERIFY2(refused.contains(QStringLiteral("lock")), qPrintable(refused));
            // After the commit the very same update has to succeed, which shows that it was
            // refused because of the running change and not because of the receipt itself.
            running.commit();
            other.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1' WHERE RKDH00 = ?"), {receipt});
            // The posting has to be committed before its connection closes, or it would be lost
            // and the status read below would not be 1.
            other.Commit();
            c.close();
        }
        // Placed after the block so that the handle and the session are gone by the time the
        // connection's name is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // once the change has committed the receipt posts, and the store is free again
        QCOMPARE(text(QStringLiteral("SELECT FYBZ00 FROM BM_BMBM00 WHERE BMBH00 = 24")), QStringLiteral("0"));
        QCOMPARE(text(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {receipt}), QStringLiteral("1"));
    }

    // Flag 3 on the store stands for a stock-take and 5 for a running price change. Each has its
    // own message, and neither lets a confirmation through.
    void refusedWhileTheStoreIsLocked_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << "3"
                                    << "药库正在盘点状态,不能进行调价操作.";
        QTest::newRow("another price change") << "5"
                                              << "药库正在调价状态,不能进行任何出入库操作.";
    }
    void refusedWhileTheStoreIsLocked()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = save({line(*db, 1, 20, 15)});
        const QString before = prices();
        // The flag is set after the sheet has been saved, so it is the confirmation alone that
        // meets it.
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        SqlSession main(QStringLiteral("HIS_DB"));
        QCOMPARE(confirm(no, main), message);
        QCOMPARE(prices(), before);
        // The flag must be left as it was found. It belongs to the other operation, and resetting
        // it to 0 on refusal would open the store in the middle of that work.
        QCOMPARE(text(QStringLiteral("SELECT FYBZ00 FROM BM_BMBM00 WHERE BMBH00 = 24")), flag);
    }

    // The pharmacies' step fails after the store has been revalued: nothing stays.
    void failureHalfWayLeavesEveryPrice()
    {
        QList<PriceChangeLine> lines;
        for (int drug : Drugs)
            lines << line(*db, drug, 30, 20);
        const QString no = save(lines);
        const QString before = prices();
        db->admin(QStringLiteral("CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$ BEGIN RAISE EXCEPTION 'pharmacy refused'; END $$"));
        // Created after init has stocked the pharmacies and after the sheet is saved, so the first
        // update it stops is the one made by the confirmation.
        db->admin(QStringLiteral("CREATE TRIGGER tst_refuse BEFORE UPDATE ON YF_YPKCXX"
                                 " FOR EACH ROW EXECUTE FUNCTION tst_refuse()"));
        SqlSession main(QStringLiteral("HIS_DB"));
        QCOMPARE(confirm(no, main), QStringLiteral("pharmacy refused"));
        // Everything the change writes has to be gone together: prices and values, booked gains,
        // ledger rows, the sheet's confirmed mark and the store's flag. The gains are counted
        // without a sheet number because nothing else in this test books one.
        QCOMPARE(prices(), before);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPTJSY")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 0);
        QCOMPARE(text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}), QStringLiteral("N"));
        QCOMPARE(text(QStringLiteral("SELECT FYBZ00 FROM BM_BMBM00 WHERE BMBH00 = 24")), QStringLiteral("0"));
    }

    // An audited scheduled sheet is put into force by the database's job when its
    // moment has come, not before, recorded as confirmed by its auditor at that
    // moment, also at site 13; one whose moment lies ahead cannot be confirmed by
    // hand, and a sheet not audited waits.
    void scheduledChangeWaitsForItsMoment()
    {
        // Any existing row is deleted first, so that the parameter has just the one value, 13, for
        // this test.
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YK_YYGXH'"));
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00)"
                                 " VALUES ('YK_YYGXH', '13', '0', '999')"));
        // Both days are taken from the database's clock, the one the schedule is compared with,
        // and not from the machine running the test.
        const QString today = text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
        const QString tomorrow = text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP + interval '1 day', 'YYYYMMDD')"));
        const QString due = save({line(*db, 1, 20, 15)}, QStringLiteral("N"), today, QStringLiteral("00:00:01"));
        const QString later = save({line(*db, 9, 20, 15)}, QStringLiteral("N"), tomorrow, QStringLiteral("08:00:00"));
        // Scheduled for the same second as the first sheet, so the missing audit is the only thing
        // that can hold it back.
        const QString unaudited = save({line(*db, 22, 20, 15)}, QStringLiteral("N"), today, QStringLiteral("00:00:01"));
        db->admin(QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ = 'Y', YYSHY0 = 1001 WHERE YPTJPC <> ?"), {unaudited});
        // Runs the job as if it were the given moment and returns the numbers of the sheets it
        // applied, joined by commas, or an empty string for none. Day and time are joined without
        // a space, as the format expects: 20260301 and 08:00:00 become 2026030108:00:00.
        const auto runJob = [&](const QString &day, const QString &time) {
            return text(QStringLiteral("SELECT array_to_string(YK_APPLY_DUE_PRICE_CHANGES(to_timestamp(?,"
                                       " 'YYYYMMDDHH24:MI:SS')::timestamp), ',')"),
                        {day + time});
        };

        // The boundary is tested to the second: at 00:00:00 nothing is due and the old price
        // stands, while at 00:00:01 the sheet set for that second is applied. The unaudited sheet
        // is missing from the result.
        QCOMPARE(runJob(today, QStringLiteral("00:00:00")), QString());
        QCOMPARE(text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 1")), QStringLiteral("9.7800"));
        QCOMPARE(runJob(today, QStringLiteral("00:00:01")), due);
        QCOMPARE(text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 1")),
                 QStringLiteral("20.0000"));
        // The sheet is recorded under 1001, its auditor, and at the moment handed to the job, not
        // at the time the test happens to run.
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('/', SFQR00, QRRBH0, QRRQ00, QRSJ00) FROM YK_YPTJ00"
                                     " WHERE YPTJPC = ?"),
                      {due}),
                 QStringLiteral("Y/1001/%1/00:00:01").arg(today));

        SqlSession main(QStringLiteral("HIS_DB"));
        // By hand the real clock counts, and tomorrow at 08:00 is still ahead, so the refusal
        // names the sheet and its moment and leaves it open.
        QCOMPARE(confirm(later, main),
                 QStringLiteral("调价单%1预约于%2 08:00:00调价,未到调价时间.").arg(later, tomorrow));
        QCOMPARE(text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {later}), QStringLiteral("N"));

        // the job's moment, not the clock's, decides
        QCOMPARE(runJob(tomorrow, QStringLiteral("08:00:00")), later);
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('/', SFQR00, QRRBH0, QRRQ00, QRSJ00) FROM YK_YPTJ00"
                                     " WHERE YPTJPC = ?"),
                      {later}),
                 QStringLiteral("Y/1001/%1/08:00:00").arg(tomorrow));
        // Two runs of the job have passed this sheet's moment by now, and it is still waiting for
        // its audit.
        QCOMPARE(text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {unaudited}),
                 QStringLiteral("N"));
    }

    // Each ledger row of a change carries the drug's balance after that row, as a
    // receipt writes it: the stock (which a change leaves as it is) in the row's own
    // unit, and the value with the batches revalued so far.
    void ledgerRowsCarryTheRunningBalance()
    {
        // Two batches of the same drug in different units, 3 boxes and 17 base units, so the
        // ledger rows of one change have to state the same stock in two ways.
        receiveAt(*db, 1, 3, true, 8.50);
        receiveAt(*db, 1, 17, false, 8.30);
        // The opening balance in a fixed order: retail value, purchase value, then the stock in
        // base units. The split below relies on this order.
        const QString before = text(QStringLiteral("SELECT concat_ws('/', KCJE00, KCGJJE, JLKCSL) FROM YK_YPKCXX"
                                                   " WHERE YKBMBH = 24 AND YPNM00 = 1"));
        const QString no = save({line(*db, 1, 12.37, 9.05)});
        SqlSession main(QStringLiteral("HIS_DB"));
        QCOMPARE(confirm(no, main), QString());
        const QStringList old = before.split(QLatin1Char('/'));
        // Works out the balance each row should carry: the opening value plus the changes of all
        // rows up to and including it. From an opening 100.00, changes of 5.00 and 2.50 give
        // 105.00 and then 107.50. The two opening values and the sheet number are bound in that
        // order wherever this text is inserted.
        const QString rows = QStringLiteral(
            "SELECT x.*, ?::numeric + sum(x.SLJE00) OVER w AS kcje, ?::numeric + sum(x.GJSLJE) OVER w AS kcgjje"
            " FROM YK_YPMXZ0 x WHERE x.DJH000 = ? AND x.YPNM00 = 1"
            " WINDOW w AS (ORDER BY x.MXZLSH ROWS UNBOUNDED PRECEDING)");
        // one row per batch, in boxes and in tablets
        QCOMPARE(
            count(QStringLiteral("SELECT count(DISTINCT ZHL000) FROM YK_YPMXZ0 WHERE DJH000 = ? AND YPNM00 = 1"), {no}),
            2);
        // At least three batches have to appear: the one from init and the two received here. This
        // also keeps the next check from passing merely because there are no rows to look at.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM (%1) r").arg(rows), {old.at(0), old.at(1), no}) >= 3);
        // Collects only rows that break a rule, so an empty result means that all agree, and a
        // failure prints the offending rows. The stock is held against the row's own unit: 100
        // base units in a row counted in boxes of 24 have to read 4.167. The stock is bound last
        // because its placeholder comes after the inserted query.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat_ws('/', MXZLSH, JCSL00, JCJE00, JCGJJE), ';')"
                                     " FROM (%1) r WHERE JCSL00 <> round(?::numeric / ZHL000, 3)"
                                     " OR JCJE00 <> kcje OR JCGJJE <> kcgjje"
                                     " OR JCDJ00 <> round(kcje / JCSL00, 4) OR ZYJCJE <> kcje")
                          .arg(rows),
                      {old.at(0), old.at(1), no, old.at(2)}),
                 QString());
        // the last row's balance is the store's
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('/', JCJE00, JCGJJE) FROM YK_YPMXZ0 WHERE DJH000 = ?"
                                     " AND YPNM00 = 1 ORDER BY MXZLSH DESC LIMIT 1"),
                      {no}),
                 text(QStringLiteral("SELECT concat_ws('/', KCJE00, KCGJJE) FROM YK_YPKCXX"
                                     " WHERE YKBMBH = 24 AND YPNM00 = 1")));
    }

    // A sheet that cannot be put into force now stays open and does not hold up the others.
    void scheduledJobGoesOnPastARefusedSheet()
    {
        const QString today = text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
        const QString refused = save({line(*db, 1, 20, 15)}, QStringLiteral("N"), today, QStringLiteral("00:00:01"));
        const QString good = save({line(*db, 9, 20, 15)}, QStringLiteral("N"), today, QStringLiteral("00:00:02"));
        db->admin(QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ = 'Y', YYSHY0 = 1001"));
        // The retail price is set to 0 only after the sheet was saved and audited, so it is the
        // job that meets the bad price. This sheet's moment is a second earlier than the good
        // one's.
        db->admin(QStringLiteral("UPDATE YK_YPTJMX SET XLSDJ0 = 0 WHERE YPTJPC = ?"), {refused});
        // Only the good sheet is returned: the refused one neither appears in the list nor keeps
        // the other from being applied.
        QCOMPARE(text(QStringLiteral("SELECT array_to_string(YK_APPLY_DUE_PRICE_CHANGES(LOCALTIMESTAMP), ',')")), good);
        QCOMPARE(text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {refused}), QStringLiteral("N"));
    }

    // scripts/db schedules the job in the server, in the database it is given, as
    // the main role; only scheduled, never run here (its moments are tested above).
    void jobIsScheduledInItsDatabase()
    {
        const QString host = qEnvironmentVariable("YK_TEST_PGHOST");
        const QString port = qEnvironmentVariable("YK_TEST_PGPORT", QStringLiteral("5432"));
        QProcess schedule;
        // The script is given the directory above the server's host path, along with the port and
        // the name of this test's database.
        schedule.start(sourcePath(QStringLiteral("/scripts/db")),
                       {QStringLiteral("schedule"), QFileInfo(host).path(), port, db->name()});
        // This is false as well when the script could not be started, so the exit code is looked
        // at only after a real run.
        QVERIFY(schedule.waitForFinished(60000));
        QVERIFY2(schedule.exitCode() == 0, schedule.readAllStandardError().constData());
        {
            // The job table is read in the postgres database and as its administrator, so a
            // separate connection is needed. It and its query live in this block so that both are
            // gone before the connection is removed.
            QSqlDatabase cron = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cron"));
            cron.setHostName(host);
            cron.setPort(port.toInt());
            cron.setUserName(QStringLiteral("postgres"));
            cron.setDatabaseName(QStringLiteral("postgres"));
            QVERIFY2(cron.open(), qPrintable(cron.lastError().text()));
            QSqlQuery q(cron);
            QVERIFY(q.exec(QStringLiteral("SELECT concat_ws('|', schedule, command, database, username, active)"
                                          " FROM cron.job WHERE jobname = 'yk_price_changes_' || '%1'")
                               .arg(db->name())));
            // One row and no second: the job is registered exactly once for this database.
            QVERIFY(q.next());
            // Five stars mean every minute. The moment is cut to whole seconds, the precision in
            // which a sheet's time is given, and the entry has to name this test's database and
            // the main role and be active.
            QCOMPARE(q.value(0).toString(),
                     QStringLiteral("* * * * *|SELECT YK_APPLY_DUE_PRICE_CHANGES(date_trunc('second', LOCALTIMESTAMP))|"
                                    "%1|%2|t")
                         .arg(db->name(), TestDb::mainRole()));
            QVERIFY(!q.next());
            // The job's entry would outlive the test's database, so it is taken out of the
            // server's list again.
            QVERIFY(q.exec(QStringLiteral("SELECT cron.unschedule(jobid) FROM cron.job"
                                          " WHERE jobname = 'yk_price_changes_' || '%1'")
                               .arg(db->name())));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cron"));
    }

    void scheduleCheck_data()
    {
        // An empty fault means that the schedule is accepted. The days count from the fixed day
        // used in the test, so -1 is the day before it.
        QTest::addColumn<bool>("dateTicked");
        QTest::addColumn<bool>("timeTicked");
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<QString>("fault");
        QTest::newRow("today") << true << true << 0 << "";
        QTest::newRow("tomorrow, no time") << true << false << 1 << "";
        QTest::newRow("yesterday") << true << true << -1 << "预约调价日期小于今天,请重新确认！";
        // The date is checked even when neither box is ticked, so a past date is refused in that
        // case too.
        QTest::newRow("yesterday, unticked") << false << false << -1 << "预约调价日期小于今天,请重新确认！";
        QTest::newRow("time without a date") << false << true << 0 << "选中预约调价时间时必须同时给予调价日期！";
    }
    void scheduleCheck()
    {
        QFETCH(bool, dateTicked);
        QFETCH(bool, timeTicked);
        QFETCH(int, daysFromToday);
        QFETCH(QString, fault);
        // The day is passed in and not read from the clock, so the results never change with the
        // calendar. One day earlier is 28 February, which takes the check across the end of a
        // month.
        const QDate today(2026, 3, 1);
        // CheckSchedule returns no value when there is no fault; value_or turns that into the
        // empty string the table uses.
        QCOMPARE(CheckSchedule(dateTicked, timeTicked, today.addDays(daysFromToday), today).value_or(QString()), fault);
    }
};

// Needs only a QCoreApplication and an event loop for database and processes, not a display.
QTEST_GUILESS_MAIN(TestPriceChangePosting)
#include "tst_pricechangeposting.moc"
