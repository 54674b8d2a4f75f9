// Stock-takes in the database, with several workstations: a take copies whole
// documents or none, nothing posts while it runs, two starts give one take, the
// cancel frees only its own store, and a confirmed take leaves every batch and drug
// holding what was counted, as the ledger says.
#include "../requisition/requisitionfixture.h"
#include "foundation/transaction.h"
#include "requisition/requisitionissue.h"
#include "stock/stockledger.h"
#include "stocktake/stocktake.h"
#include "stocktakefixture.h"

#include <vector>

class TestStockTake : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    const QString takeRunning = QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");

    qint64 start(TakeKind kind, const TakeScope &scope = {})
    {
        DbTransaction t;
        const qint64 take = StartStockTake(kind, scope, {}, 24, 1002, His());
        t.commit();
        return take;
    }
    QString confirmReceipt(const QString &note, SqlSession &s)
    {
        try {
            s.StartTransaction();
            s.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1', SFSH00='Y' WHERE RKDH00=?"), {note});
            s.exec(QStringLiteral("Commit"));
        } catch (const DbError &e) {
            s.Rollback();
            return e.message();
        }
        return QString();
    }
    QString lock(int store = 24)
    {
        return fx.text(QStringLiteral("SELECT btrim(FYBZ00) FROM BM_BMBM00 WHERE BMBH00 = ?"), {store});
    }
    double bookOf(qint64 take, int drug)
    {
        return fx.number(QStringLiteral("SELECT sum(ZMSL00) FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = ?"),
                         {take, drug});
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // A take that starts while another workstation is confirming a receipt waits for
    // it: its book quantities hold the whole receipt, and the lock is set after it.
    void aTakeStartedDuringAPostingWaitsForIt()
    {
        const QString note = fx.enterReceipt(10101, {{1, 40}, {9, 25}});
        const double before1 = fx.storeStock(1), before9 = fx.storeStock(9);
        std::atomic<int> stage{0};
        QString error;
        std::thread other = fx.otherWorkstation(
            [&](SqlSession &s) {
                s.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1', SFSH00='Y' WHERE RKDH00=?"), {note});
            },
            stage, error);
        const qint64 take = start(TakeKind::Total);
        other.join();
        QCOMPARE(error, QString());
        QCOMPARE(bookOf(take, 1), before1 + 40);
        QCOMPARE(bookOf(take, 9), before9 + 25);
        QCOMPARE(lock(), QStringLiteral("3"));
    }

    // While the take runs every posting refuses with the system's words and posts
    // nothing; once it is cancelled they post.
    void nothingPostsWhileATakeRuns()
    {
        const QString note = fx.enterReceipt(10101, {{1, 5}});
        const QString requisition = requisitionfixture::enter(*fx.db, {{9, 2}});
        {
            DbTransaction t;
            ChooseRequisitionBatches(77, 24, requisition, His());
            t.commit();
        }
        start(TakeKind::Batch);
        {
            QSqlDatabase c = fx.db->openWorkstation(QStringLiteral("ws2"));
            SqlSession s(QStringLiteral("ws2"));
            QCOMPARE(confirmReceipt(note, s), takeRunning);
            try {
                DbTransaction t(s);
                ConfirmRequisition(requisition, 77, 1002, s);
                QFAIL("issued during a stock-take");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), takeRunning);
            }
            QCOMPARE(fx.ledgerRows(note) + fx.ledgerRows(requisition), 0);
            {
                DbTransaction t;
                QVERIFY(CancelStockTake(24, His()));
                t.commit();
            }
            QCOMPARE(confirmReceipt(note, s), QString());
            {
                DbTransaction t(s);
                ConfirmRequisition(requisition, 77, 1002, s);
                t.commit();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ws2"));
        // A receipt and a requisition may carry the same number (two counters): each is
        // counted by its own direction.
        const QString rows = QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = ?");
        QCOMPARE(fx.count(rows, {note, QStringLiteral("R")}), 1);
        QCOMPARE(fx.count(rows, {requisition, QStringLiteral("C")}), 1);
    }

    // Two workstations start at the same moment: one take, one lock; the other is told
    // the store is already taking stock and writes nothing.
    void twoWorkstationsStartAtOnce()
    {
        const QString server = fx.db->serverName();
        std::atomic<int> ready{0};
        std::vector<QString> errors(2);
        std::vector<std::thread> stations;
        for (int w = 0; w < 2; ++w)
            stations.emplace_back([&, w] {
                const QString name = QStringLiteral("start_%1").arg(w);
                {
                    QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                    SqlSession s(name);
                    ++ready;
                    while (ready < 2)
                        std::this_thread::yield();
                    try {
                        DbTransaction t(s);
                        StartStockTake(w ? TakeKind::Batch : TakeKind::Total, {}, {}, 24, 1002, s);
                        t.commit();
                    } catch (const StateConflictError &e) {
                        errors[w] = e.message();
                    } catch (const DbError &e) {
                        errors[w] = QStringLiteral("unexpected: ") + e.message();
                    }
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        for (std::thread &t : stations)
            t.join();
        QCOMPARE(int(errors[0].isEmpty()) + int(errors[1].isEmpty()), 1);
        QCOMPARE(errors[0] + errors[1], takeRunning);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00")), 1);
        QCOMPARE(lock(), QStringLiteral("3"));
    }

    // The cancel frees the store that set the lock and deletes its open take only; a
    // store whose lock a price change holds keeps it.
    void theCancelFreesOnlyItsOwnStore()
    {
        fx.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00)"
                                    " VALUES (25, '0025', '西药库', '6', '1', '1', '3'),"
                                    " (26, '0026', '中药库', '6', '1', '1', '5')"));
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPPD00 (YPPDPC, YKBMBH, PDLB00) VALUES (-25, 25, '0')"));
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, ZMSL00) VALUES (-25, 1, 3)"));
        const qint64 take = start(TakeKind::Batch);
        {
            DbTransaction t;
            QVERIFY(!CancelStockTake(26, His()));
            QVERIFY(CancelStockTake(24, His()));
            t.commit();
        }
        QCOMPARE(lock(24), QStringLiteral("0"));
        QCOMPARE(lock(25), QStringLiteral("3"));
        QCOMPARE(lock(26), QStringLiteral("5"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00 WHERE YKBMBH = 24")), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPCPD WHERE YPPDPC = ?"), {take}), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE YPPDPC = -25")), 1);
    }

    // Every line counted, some more and some less than the book, some nothing: after
    // the confirmation each batch (batch take) and each drug holds what was counted,
    // the ledger says so (checked at cleanup), and the store is free again.
    void aConfirmedTakeLeavesWhatWasCounted_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::newRow("batch take") << true;
        QTest::newRow("total take") << false;
    }
    void aConfirmedTakeLeavesWhatWasCounted()
    {
        QFETCH(bool, batches);
        fx.enterReceipt(10101, {{1, 30}, {11, 7}});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1', SFSH00='Y' WHERE RKZT00='0' AND GHDWNM=10101"));
        ExecSql(QStringLiteral("Commit"));
        const qint64 take = start(batches ? TakeKind::Batch : TakeKind::Total);
        const QString table = batches ? QStringLiteral("YK_YPPCPD") : QStringLiteral("YK_YPPDMX");
        const QString key = batches ? QStringLiteral("YPRKPC") : QStringLiteral("YPNM00");
        // counts: book + 3, book - 2 (never below 0), 0, in turn
        fx.db->admin(QStringLiteral("UPDATE %1 T SET SJSL00 = CASE N.I % 3 WHEN 0 THEN T.ZMSL00 + 3"
                                    " WHEN 1 THEN greatest(T.ZMSL00 - 2, 0) ELSE 0 END"
                                    " FROM (SELECT %2 AS K, row_number() OVER (ORDER BY %2) AS I FROM %1"
                                    " WHERE YPPDPC = $1) N WHERE T.YPPDPC = $1 AND T.%2 = N.K")
                         .arg(table, key),
                     {take});
        // a drug line of a batch take carries the sum of its batches' counts
        fx.db->admin(QStringLiteral("UPDATE YK_YPPDMX M SET SJSL00 = COALESCE((SELECT sum(P.SJSL00) FROM YK_YPPCPD P"
                                    " WHERE P.YPPDPC = M.YPPDPC AND P.YPNM00 = M.YPNM00), 0)"
                                    " WHERE M.YPPDPC = ? AND ?"),
                     {take, batches});
        {
            DbTransaction t;
            if (batches)
                ConfirmBatchTake(take, 1002, His());
            else
                ConfirmTotalTake(take, 1002, false, His());
            t.commit();
        }
        if (batches)
            QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPCPD P JOIN YK_YPRKMX M USING (YPRKPC)"
                                             " WHERE P.YPPDPC = ? AND M.PCKCSL <> P.SJSL00"),
                              {take}),
                     0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM (SELECT YPNM00, sum(round(SJSL00 * ZHL000, 3)) AS C"
                                         " FROM YK_YPPDMX WHERE YPPDPC = ? GROUP BY YPNM00) L"
                                         " JOIN YK_YPKCXX K ON K.YKBMBH = 24 AND K.YPNM00 = L.YPNM00"
                                         " WHERE K.JLKCSL <> L.C"),
                          {take}),
                 0);
        QVERIFY(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {QString::number(take)}) >
                0);
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPPD00 WHERE YPPDPC = ?"), {take}), QStringLiteral("Y"));
        QCOMPARE(lock(), QStringLiteral("0"));
        // confirmed once only
        try {
            DbTransaction t;
            ConfirmTotalTake(take, 1002, false, His());
            QFAIL("confirmed twice");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), TakeConfirmedText);
        }
        // the confirmation is the take's audit: its gains and losses are audited rows of the
        // month they were posted in, and the month's carry-forward takes them in
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND (SFSH00 <> 'Y'"
                                         " OR SHRQ00 IS DISTINCT FROM JZRQ00 OR SHSJ00 IS DISTINCT FROM JZSJ00)"),
                          {QString::number(take)}),
                 0);
        {
            // the store's first carry-forward, once the take's month has ended, carries that month
            const QVariantList moment{
                fx.text(QStringLiteral("SELECT to_char(date_trunc('month', LOCALTIMESTAMP) + interval '1 month',"
                                       " 'YYYYMMDD')")),
                QStringLiteral("08:00:00")};
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, ?, ?)"), moment);
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, ?)"), moment);
            t.commit();
        }
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SFJZ00 <> 'Y'"),
                          {QString::number(take)}),
                 0);
    }

    // Typed lines in other units and at another price become the counts of the take's
    // lines; a drug typed twice adds up; a drug of the take not typed stays uncounted
    // and keeps its stock.
    void typedLinesBecomeTheCounts()
    {
        const qint64 take = start(TakeKind::Input);
        // drug 1: 24 base units a box; typed as 2 boxes and 36 base units
        fx.db->admin(
            QStringLiteral("INSERT INTO YK_YPPDMX_TEMP (YPPDPC, YPNM00, PDDW00, ZHL000, SJSL00, PDDJ00)"
                           " SELECT ?::bigint, YPNM00, KCDW00, K2J000, 2, LSJ000 FROM BM_YD0000 WHERE YPNM00 = 1"
                           " UNION ALL SELECT ?::bigint, YPNM00, JLDW00, 1, 36, round(LSJ000 / K2J000, 4)"
                           " FROM BM_YD0000 WHERE YPNM00 = 1"),
            {take, take});
        {
            DbTransaction t;
            ProcessInputTake(take, 24, His());
            t.commit();
        }
        const double k2j = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = 1"));
        QCOMPARE(fx.number(QStringLiteral("SELECT SJSL00 FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 1"), {take}),
                 std::round((2 * k2j + 36) / k2j * 1000) / 1000);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 9"
                                         " AND SJSL00 IS NULL"),
                          {take}),
                 1);
        const double book9 = fx.storeStock(9);
        {
            DbTransaction t;
            ConfirmTotalTake(take, 1002, false, His());
            t.commit();
        }
        QCOMPARE(fx.number(QStringLiteral("SELECT JLKCSL FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1")),
                 2 * k2j + 36);
        QCOMPARE(fx.storeStock(9), book9);
    }

    // Drug 2 in boxes of 24: 100 tablets received in tablets, then 5 boxes in boxes;
    // a total take counts 7 boxes, a loss of 52 tablets written in tablets. The ledger
    // page and the all-drug page show every row in boxes: received 9.167, issued
    // 2.167, and the balance after the last row is the stock, 7 boxes.
    void theLedgerPagesShowEveryRowInStockUnits()
    {
        ReceiveTablets(fx, {{100, 0.9, 0.75}});
        const QString note = fx.enterReceipt(10101, {{PartBoxDrug, 5}});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1', SFSH00='Y' WHERE RKDH00=?"), {note});
        ExecSql(QStringLiteral("Commit"));
        const qint64 take = start(TakeKind::Total);
        fx.db->admin(
            QStringLiteral("UPDATE YK_YPPDMX SET SJSL00 = 7, YKSL00 = 7 - ZMSL00 WHERE YPPDPC = ? AND YPNM00 = ?"),
            {take, PartBoxDrug});
        {
            DbTransaction t;
            ConfirmTotalTake(take, 1002, false, His());
            t.commit();
        }
        QCOMPARE(StockInTablets(fx), 168.0);
        const QString today = fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
        const LedgerWindow window{today, QStringLiteral("00:00:00"), today, QStringLiteral("23:59:59")};

        const LedgerStatement page = SingleDrugLedger(24, PartBoxDrug, window, false);
        QSqlQuery q = His().exec(page.text(), page.params);
        double in = 0, out = 0, balance = -1;
        QStringList units;
        while (q.next()) {
            in += q.value(QStringLiteral("SLSL00")).toDouble();
            out += q.value(QStringLiteral("FCSL00")).toDouble();
            balance = q.value(QStringLiteral("JCSL00")).toDouble();
            units << q.value(QStringLiteral("JZDW00")).toString();
        }
        QCOMPARE(units, QStringList(3, QStringLiteral("盒")));
        QCOMPARE(in, 9.167);
        QCOMPARE(out, 2.167);
        QCOMPARE(balance, 7.0);
        QCOMPARE(fx.storeStock(PartBoxDrug), 7.0);

        const LedgerStatement all = AllDrugLedger(24, PartBoxDrug, window, DrugFilter{}, QStringLiteral("-1"));
        QSqlQuery rows = His().exec(all.text(), all.params);
        QStringList shown;
        QString summary;
        while (rows.next()) {
            shown << QStringList{rows.value(QStringLiteral("SLSL00")).toString(),
                                 rows.value(QStringLiteral("FCSL00")).toString(),
                                 rows.value(QStringLiteral("JCSL00")).toString()}
                         .join(QLatin1Char('|'));
            summary = rows.value(QStringLiteral("YPMC00")).toString();
        }
        QCOMPARE(shown, (QStringList{"4.167||4.167", "5.00||9.167", "|2.167|7.00", "||"}));
        QCOMPARE(summary, QStringLiteral("到截止日期库存量:7.00"));

        const LedgerStatement sheet = LedgerSheetRows(24, window, DrugFilter{});
        QSqlQuery sheetRows = His().exec(sheet.text(), sheet.params);
        QStringList written;
        while (sheetRows.next())
            if (sheetRows.value(QStringLiteral("YPMC00")).toString() ==
                fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {PartBoxDrug}))
                written << QStringLiteral("%1|%2|%3")
                               .arg(sheetRows.value(QStringLiteral("SLSL00")).toDouble())
                               .arg(sheetRows.value(QStringLiteral("FCSL00")).toDouble())
                               .arg(sheetRows.value(QStringLiteral("JCSL00")).toDouble());
        QCOMPARE(written, (QStringList{"4.167|0|4.167", "5|0|9.167", "0|2.167|7"}));
    }

    // A take copies each drug's purchase price per stock unit from its latest batch in
    // the store: drug 2 in boxes of 24, received in tablets at 0.3125 and then 0.4167 a
    // tablet, is taken at 10.0008 a box. A later receipt at 0.5125 a tablet (12.30 a
    // box) counts once it is confirmed, and only in its own store.
    void aTakeCopiesThePurchasePriceOfTheLatestBatch_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<int>("laterStore");
        QTest::addColumn<bool>("laterConfirmed");
        QTest::addColumn<double>("price");
        for (bool batches : {false, true}) {
            const char *kind = batches ? "batch take, " : "total take, ";
            QTest::newRow(QByteArray(kind).append("later receipt confirmed")) << batches << 24 << true << 12.3;
            QTest::newRow(QByteArray(kind).append("later receipt not confirmed")) << batches << 24 << false << 10.0008;
            QTest::newRow(QByteArray(kind).append("later receipt of another store"))
                << batches << 25 << true << 10.0008;
        }
    }
    void aTakeCopiesThePurchasePriceOfTheLatestBatch()
    {
        QFETCH(bool, batches);
        QFETCH(int, laterStore);
        QFETCH(bool, laterConfirmed);
        QFETCH(double, price);
        ReceiveTablets(fx, {{100, 0.45, 0.3125}, {30, 0.5, 0.4167}});
        fx.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00)"
                                    " VALUES (25, '0025', '西药库', '6', '1', '1', '0')"));
        const QString later = fx.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString();
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                    " ZKJE00, LBBH00) VALUES (?, ?, 1002, 1003, 10101, '01', '01', 0, '0')"),
                     {later, laterStore});
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                    " FPGJDJ, YGJDJ0, KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ, CXBZ00)"
                                    " SELECT ?, YPNM00, YPMC00, YPGG00, JLDW00, 1, 20, 0.5125, 0.5125, 1, 10.25,"
                                    " 0.6, 0.6, 'P9', '20291231', 'Z' FROM BM_YD0000 WHERE YPNM00 = ?"),
                     {later, PartBoxDrug});
        if (laterConfirmed)
            fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {later});
        const qint64 take = start(batches ? TakeKind::Batch : TakeKind::Total);
        QCOMPARE(fx.number(QStringLiteral("SELECT GJJ000 FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = ?"),
                           {take, PartBoxDrug}),
                 price);
    }

    // A batch line of another store's batch is refused and nothing is posted.
    void anotherStoresBatchIsRefused()
    {
        const qint64 take = start(TakeKind::Batch);
        const qint64 batch =
            fx.value(QStringLiteral("SELECT min(YPRKPC) FROM YK_YPPCPD WHERE YPPDPC = ?"), {take}).toLongLong();
        fx.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00)"
                                    " VALUES (25, '0025', '西药库', '6', '1', '1', '0')"));
        fx.db->admin(QStringLiteral("UPDATE YK_YPPD00 SET YKBMBH = 25 WHERE YPPDPC = ?"), {take});
        fx.db->admin(QStringLiteral("UPDATE YK_YPPCPD SET SJSL00 = 1 WHERE YPPDPC = ? AND YPRKPC = ?"), {take, batch});
        try {
            DbTransaction t;
            ConfirmBatchTake(take, 1002, His());
            QFAIL("posted into another store's batch");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("不是本药库已确认的入库批次")), qPrintable(e.message()));
        }
        QCOMPARE(fx.ledgerRows(QString::number(take)), 0);
    }
};

QTEST_GUILESS_MAIN(TestStockTake)
#include "tst_stocktake.moc"
