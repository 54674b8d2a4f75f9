// Returns to store in the database: a confirmed return posts the store's stock and
// ledger and takes the drugs out of the returning pharmacy, never more than it
// holds, all in one transaction; two workstations cannot post a return twice or
// return the same pharmacy stock twice; the state a confirmed return waits in.
#include "foundation/transaction.h"
#include "receipt/storereturn.h"
#include "receipt/storereturncheck.h"
#include "tst_rkqr_fixture.h"

class TestStoreReturn : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    static constexpr int Pharmacy = 31;
    static constexpr int Ward = 41;

    // The pharmacy holds `units` stock units of the drug.
    void pharmacyHolds(int drug, double units, int pharmacy = Pharmacy)
    {
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL)"
                                    " SELECT ?, YPNM00, KCDW00, K2J000 * ? FROM BM_YD0000 WHERE YPNM00 = ?"
                                    " ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = EXCLUDED.SJKCSL"),
                     {pharmacy, units, drug});
    }
    double pharmacyUnits(int drug, int pharmacy = Pharmacy)
    {
        return fx.number(QStringLiteral("SELECT COALESCE((SELECT y.SJKCSL / d.K2J000 FROM YF_YPKCXX y"
                                        " JOIN BM_YD0000 d ON d.YPNM00 = y.YPNM00"
                                        " WHERE y.YFBMBH = ? AND y.YPNM00 = ?), 0)"),
                         {pharmacy, drug});
    }
    QString enterReturn(int dept, const QList<ReceiptLine> &lines)
    {
        return fx.enterReceipt(dept, lines, StoreReturnType);
    }
    // Confirms on the main connection in one transaction; the error text, empty on success.
    QString confirm(StoreReturnConfirmation &c)
    {
        try {
            DbTransaction tx;
            ConfirmStoreReturn(c);
            tx.commit();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    StoreReturnConfirmation confirmation(const QString &number)
    {
        StoreReturnConfirmation c;
        c.number = number;
        c.employee = 1002;
        c.auditLedgerNow = true;
        return c;
    }

private slots:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void confirmPostsStoreLedgerAndPharmacy()
    {
        pharmacyHolds(1, 10);
        const double before = fx.storeStock(1);
        const QString no = enterReturn(Pharmacy, {{1, 4}});
        StoreReturnConfirmation c = confirmation(no);
        QCOMPARE(confirm(c), QString());
        QCOMPARE(c.state, QStringLiteral("1"));
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        QCOMPARE(fx.storeStock(1), before + 4);
        QCOMPARE(fx.ledgerRows(no), 1);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SFSH00 = 'Y'"), {no}), 1);
        QCOMPARE(pharmacyUnits(1), 6.0);
    }

    // Issue documents count from 1 every month as receipt notes do: a return audited at
    // once audits its own ledger row, not those of the issue that carries its number.
    void auditsOnlyItsOwnLedgerRows()
    {
        pharmacyHolds(1, 10);
        const QString no = enterReturn(Pharmacy, {{1, 2.5}});
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                                    " QLZT00, QRRQ00, QRSJ00, QRRBH0) VALUES (?, 24, 32, 1002, '05',"
                                    " to_char(LOCALTIMESTAMP, 'YYYYMMDD'), '08:00:00', '1',"
                                    " to_char(LOCALTIMESTAMP, 'YYYYMMDD'), '08:00:00', 1002)"),
                     {no});
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000,"
                                    " CKSL00, GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                                    " SELECT ?, m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00, m.RKDW00, m.ZHL000, 1.5,"
                                    " m.GJDJ00, m.PFDJ00, m.LSDJ00, 'Z' FROM YK_YPRKMX m"
                                    " JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00 AND h.RKZT00 = '1'"
                                    " WHERE m.YPNM00 = 1 ORDER BY m.YPRKPC LIMIT 1"),
                     {no});
        StoreReturnConfirmation c = confirmation(no);
        QCOMPARE(confirm(c), QString());
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', JZXZ00, RCLXBH, SFSH00), ';'"
                                        " ORDER BY MXZLSH) FROM YK_YPMXZ0 WHERE DJH000 = ?"),
                         {no}),
                 QStringLiteral("C/05/N;R/06/Y"));
        QCOMPARE(pharmacyUnits(1), 7.5);
    }

    // A pharmacy that holds too little of a drug for the note (its lines together)
    // refuses the whole confirmation: no state, no store stock, no ledger, no pharmacy change.
    void shortageRefusesWholeConfirmation_data()
    {
        QTest::addColumn<QList<ReceiptLine>>("lines");
        QTest::addColumn<QString>("drugName");
        QTest::newRow("two lines of one drug over") << QList<ReceiptLine>{{1, 3}, {1, 3}} << QStringLiteral("1");
        QTest::newRow("second drug short") << QList<ReceiptLine>{{1, 2}, {6, 4}} << QStringLiteral("6");
        QTest::newRow("drug it never had") << QList<ReceiptLine>{{9, 1}} << QStringLiteral("9");
    }
    void shortageRefusesWholeConfirmation()
    {
        QFETCH(QList<ReceiptLine>, lines);
        QFETCH(QString, drugName);
        pharmacyHolds(1, 5);
        pharmacyHolds(6, 3);
        const double store1 = fx.storeStock(1), store6 = fx.storeStock(6);
        const QString no = enterReturn(Pharmacy, lines);
        StoreReturnConfirmation c = confirmation(no);
        const QString error = confirm(c);
        const QString name =
            fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drugName.toInt()});
        QCOMPARE(error, name + QStringLiteral("库存不足无法出库"));
        QCOMPARE(fx.state(no), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(no), 0);
        QCOMPARE(fx.storeStock(1), store1);
        QCOMPARE(fx.storeStock(6), store6);
        QCOMPARE(pharmacyUnits(1), 5.0);
        QCOMPARE(pharmacyUnits(6), 3.0);
    }

    void twoWorkstationsConfirmOneReturnOnce()
    {
        pharmacyHolds(1, 10);
        const double before = fx.storeStock(1);
        const QString no = enterReturn(Pharmacy, {{1, 4}});
        std::atomic<int> stage{0};
        QString otherError;
        std::thread other = fx.otherWorkstation(
            [no](SqlSession &s) {
                StoreReturnConfirmation c;
                c.number = no;
                c.employee = 1003;
                ConfirmStoreReturn(c, s);
            },
            stage, otherError);
        StoreReturnConfirmation c = confirmation(no);
        const QString error = confirm(c);
        other.join();
        QCOMPARE(otherError, QString());
        QCOMPARE(error, QStringLiteral("入库单%1已确认,不能重复确认.").arg(no));
        QCOMPARE(fx.ledgerRows(no), 1);
        QCOMPARE(fx.storeStock(1), before + 4);
        QCOMPARE(pharmacyUnits(1), 6.0);
        QCOMPARE(fx.text(QStringLiteral("SELECT QRRBH0 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}),
                 QStringLiteral("1003"));
    }

    // Two returns of the same pharmacy, each within its stock but not both: the one
    // confirmed second finds what the first took out and is refused.
    void twoWorkstationsCannotReturnTheSameStockTwice()
    {
        pharmacyHolds(1, 5);
        const QString first = enterReturn(Pharmacy, {{1, 4}});
        const QString second = enterReturn(Pharmacy, {{1, 3}});
        std::atomic<int> stage{0};
        QString otherError;
        std::thread other = fx.otherWorkstation(
            [first](SqlSession &s) {
                StoreReturnConfirmation c;
                c.number = first;
                c.employee = 1003;
                ConfirmStoreReturn(c, s);
            },
            stage, otherError);
        StoreReturnConfirmation c = confirmation(second);
        const QString error = confirm(c);
        other.join();
        QCOMPARE(otherError, QString());
        QVERIFY2(error.endsWith(QStringLiteral("库存不足无法出库")), qPrintable(error));
        QCOMPARE(fx.state(first), QStringLiteral("1"));
        QCOMPARE(fx.state(second), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(second), 0);
        QCOMPARE(pharmacyUnits(1), 1.0);
    }

    // Where a confirmed return waits. A return the confirmation has audited already is
    // not left in "2" (waiting for an audit no screen would offer it for).
    void confirmedState_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QString>("separateAudit");
        QTest::addColumn<bool>("waitForPharmacy");
        QTest::addColumn<bool>("pharmacyConfirmed");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("audited");
        QTest::newRow("ward, audited at once") << Ward << "N" << false << false << "1"
                                               << "Y";
        QTest::newRow("ward, separate audit") << Ward << "Y" << false << false << "2"
                                              << "N";
        QTest::newRow("pharmacy, audited at once") << Pharmacy << "N" << false << false << "1"
                                                   << "Y";
        QTest::newRow("pharmacy, separate audit") << Pharmacy << "Y" << false << false << "3"
                                                  << "N";
        QTest::newRow("pharmacy side open") << Pharmacy << "Y" << true << false << "3"
                                            << "N";
        QTest::newRow("pharmacy side confirmed") << Pharmacy << "Y" << true << true << "2"
                                                 << "N";
        QTest::newRow("pharmacy side confirmed, audited at once") << Pharmacy << "N" << true << true << "1"
                                                                  << "Y";
    }
    void confirmedState()
    {
        QFETCH(int, dept);
        QFETCH(QString, separateAudit);
        QFETCH(bool, waitForPharmacy);
        QFETCH(bool, pharmacyConfirmed);
        QFETCH(QString, state);
        QFETCH(QString, audited);
        pharmacyHolds(1, 10);
        const QString no = enterReturn(dept, {{1, 2}});
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPCKD0 (BZ0000, CKZT00) VALUES (?, ?)"),
                     {no + QStringLiteral("  "), pharmacyConfirmed ? QStringLiteral("1") : QStringLiteral("0")});
        StoreReturnConfirmation c = confirmation(no);
        c.separateAudit = separateAudit == QLatin1String("Y");
        c.auditLedgerNow = separateAudit == QLatin1String("N");
        c.waitForPharmacy = waitForPharmacy;
        QCOMPARE(confirm(c), QString());
        QCOMPARE(fx.state(no), state);
        QCOMPARE(c.state, state);
        QCOMPARE(fx.text(QStringLiteral("SELECT SFSH00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}), audited);
        QCOMPARE(fx.text(QStringLiteral("SELECT min(SFSH00) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), audited);
        QCOMPARE(pharmacyUnits(1), dept == Pharmacy ? 8.0 : 10.0);
    }

    // A pharmacy that keeps its stock per batch gives a confirmed return up from the
    // returned batch too: its batches keep adding up to its total, per drug and per batch,
    // the batch row at the line's price first. A batch that holds less refuses it all.
    void confirmLowersThePharmacysBatches_data()
    {
        QTest::addColumn<double>("batchA");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<double>>("left"); // stock units of rows 90, 91 (A) and 92 (B)
        QTest::newRow("within the batches") << 2.5 << QString() << QList<double>{1, 0.5, 0.75};
        QTest::newRow("batch A short") << 4.5 << QStringLiteral("[A] 批次库存不足无法出库") << QList<double>{1, 3, 2};
    }
    void confirmLowersThePharmacysBatches()
    {
        QFETCH(double, batchA);
        QFETCH(QString, error);
        QFETCH(QList<double>, left);
        pharmacyHolds(1, 6);
        const double k = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = 1"));
        const double retail = fx.number(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00 = 1"));
        fx.db->admin(QStringLiteral("INSERT INTO YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, GJDJ00, LSDJ00, SJKCSL)"
                                    " VALUES ('90', 31, 1, 'A', 8, ? + 1.5, ?), ('91', 31, 1, 'A', 8, ?, ?),"
                                    " ('92', 31, 1, 'B', 7.5, ?, ?)"),
                     {retail, 1 * k, retail, 3 * k, retail, 2 * k});
        const QString no = enterReturn(Pharmacy, {{1, batchA}, {1, 1.25}});
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET SCPH00 = CASE WHEN RKSL00 = 1.25 THEN 'B' ELSE 'A' END"
                                    " WHERE RKDH00 = ?"),
                     {no});
        StoreReturnConfirmation c = confirmation(no);
        const QString said = confirm(c);
        QVERIFY2(error.isEmpty() ? said.isEmpty() : said.endsWith(error), qPrintable(said));
        QCOMPARE(fx.state(no), error.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fx.number(QStringLiteral("SELECT SJKCSL / ? FROM YF_PCKCMX WHERE KCLSH0 = ?"),
                               {k, QString::number(90 + i)}),
                     left.at(i));
        QCOMPARE(pharmacyUnits(1), error.isEmpty() ? 6 - batchA - 1.25 : 6.0);
        // the batches add up to the drug's total
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(SJKCSL) FROM YF_PCKCMX WHERE YFBMBH = 31 AND YPNM00 = 1")),
                 fx.number(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 31 AND YPNM00 = 1")));
    }

    // The save check: a drug's lines are checked with their sum, or (pharmacy prices)
    // each batch at its price with the lines of that batch and price.
    void saveCheckSumsLines_data()
    {
        QTest::addColumn<bool>("batchPrices");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<int>("shortRow");
        QTest::newRow("one drug within") << false << QList<double>{3, 2} << QStringList{"A", "B"} << -1;
        QTest::newRow("one drug over") << false << QList<double>{3, 3} << QStringList{"A", "B"} << 0;
        QTest::newRow("two batches within") << true << QList<double>{3, 3} << QStringList{"A", "B"} << -1;
        QTest::newRow("one batch over") << true << QList<double>{2, 2} << QStringList{"A", "A"} << 0;
        QTest::newRow("second batch over") << true << QList<double>{1, 4} << QStringList{"A", "B"} << 1;
    }
    void saveCheckSumsLines()
    {
        QFETCH(bool, batchPrices);
        QFETCH(QList<double>, quantities);
        QFETCH(QStringList, batches);
        QFETCH(int, shortRow);
        pharmacyHolds(1, 5);
        const double k = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = 1"));
        for (const QString &b : {QStringLiteral("A"), QStringLiteral("B")})
            fx.db->admin(QStringLiteral("INSERT INTO YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, GJDJ00, LSDJ00, SJKCSL)"
                                        " VALUES (?, 31, 1, ?, 8, 10, ?)"),
                         {QStringLiteral("9") + b.at(0).unicode(), b, 3 * k});
        // Prices per line unit, here the stock unit, as the pharmacy keeps its batches.
        QList<ReturnedLine> lines;
        for (int i = 0; i < quantities.size(); ++i)
            lines << ReturnedLine{i, QStringLiteral("1"), QStringLiteral("药"), quantities.at(i), k, batches.at(i), 10,
                                  8};
        const auto shortage = FindReturnShortage(lines, Pharmacy, batchPrices);
        QCOMPARE(shortage ? shortage->row : -1, shortRow);
        if (shortage)
            QCOMPARE(shortage->text, batchPrices
                                         ? QStringLiteral("药 [%1] 批次库存不足无法出库").arg(batches.at(shortRow))
                                         : QStringLiteral("药库存不足无法出库"));
    }
};

QTEST_MAIN(TestStoreReturn)
#include "tst_storereturn.moc"
