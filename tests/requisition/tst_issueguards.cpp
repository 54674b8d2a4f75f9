// Values the issue procedures refuse whoever calls them: a return to the supplier or
// an issue at a negative price, and an issued quantity that is no finite number, is
// negative or does not fit a quantity. A refused call leaves the batch, its value and
// the session's batch choice as they were; the stock equals the ledger after each test.
#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "requisitionfixture.h"
#include "supplierreturnfixture.h"

#include <QTest>

class TestIssueGuards : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    QVariant value(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params); }
    double number(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toDouble(); }

    // Runs one call on the main connection and commits it; the refusal's text, or empty.
    QString call(const QString &sql, const QVariantList &params)
    {
        try {
            DbTransaction t;
            ExecSql(sql, params);
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

    // A confirmed batch of drug 1 (boxes of 24 capsules): 10 boxes bought at 8.50.
    qint64 tenBoxesAt850()
    {
        const QString no = value(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                 " LBBH00) VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
                  {no});
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                 " FPGJDJ, KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ)"
                                 " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 10, 8.5, 1, 85, 12.35, 9.6,"
                                 " 'RET850', '20301231' FROM BM_YD0000 WHERE YPNM00 = 1"),
                  {no});
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
        return value(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}).toLongLong();
    }
    // The batch as "boxes left/purchase value/retail value".
    QString batch(qint64 key)
    {
        return value(QStringLiteral("SELECT concat(round(PCKCSL / ZHL000, 3), '/', PCGJJE, '/', PCKCJE)"
                                    " FROM YK_YPRKMX WHERE YPRKPC = ?"),
                     {key})
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
    }
    void cleanup()
    {
        RollbackQuietly();
        const QString diff = db->stockLedgerDifferences();
        delete db;
        db = nullptr;
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
    }

    // 2 of the 10 boxes go back to the supplier, one price of the line changed first.
    void aSupplierReturnAtANegativePrice_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("left");
        QTest::newRow("purchase -5") << QStringLiteral("GJDJ00") << QStringLiteral("-5") << QStringLiteral("购进价")
                                     << QStringLiteral("10.000/85.00/123.50");
        QTest::newRow("purchase -0.005") << QStringLiteral("GJDJ00") << QStringLiteral("-0.005")
                                         << QStringLiteral("购进价") << QStringLiteral("10.000/85.00/123.50");
        QTest::newRow("retail -12.35") << QStringLiteral("QLDJ00") << QStringLiteral("-12.35")
                                       << QStringLiteral("零售价") << QStringLiteral("10.000/85.00/123.50");
        QTest::newRow("wholesale -0.5") << QStringLiteral("PFDJ00") << QStringLiteral("-0.5")
                                        << QStringLiteral("批发价") << QStringLiteral("10.000/85.00/123.50");
        QTest::newRow("purchase 8.50 is taken")
            << QStringLiteral("GJDJ00") << QStringLiteral("8.5") << QString() << QStringLiteral("8.000/68.00/98.80");
    }
    void aSupplierReturnAtANegativePrice()
    {
        QFETCH(QString, column);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        QFETCH(QString, left);
        const qint64 key = tenBoxesAt850();
        const QString no = supplierreturnfixture::enter(*db, {{key, 2}});
        db->admin(QStringLiteral("UPDATE YK_YPQLMX SET GJDJ00 = 8.5, QLDJ00 = 12.35, PFDJ00 = 9.6 WHERE YPQLDH = ?"),
                  {no});
        db->admin(QStringLiteral("UPDATE YK_YPQLMX SET %1 = ?::numeric WHERE YPQLDH = ?").arg(column), {price, no});
        const QString error = call(QStringLiteral("SELECT SP_YK_YPTHQR(?, 1002)"), {no});
        if (refusal.isEmpty()) {
            QCOMPARE(error, QString());
            QCOMPARE(supplierreturnfixture::state(*db, no), QStringLiteral("1"));
        } else {
            QVERIFY2(error.contains(refusal + QStringLiteral("不能为负")), qPrintable(error));
            QCOMPARE(supplierreturnfixture::state(*db, no), QStringLiteral("0"));
            QCOMPARE(supplierreturnfixture::issuedRows(*db, no), 0);
        }
        QCOMPARE(batch(key), left);
    }

    // An issue whose batch choice carries a negative price goes no further.
    void anIssueAtANegativePrice_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("purchase of the batch")
            << QStringLiteral("UPDATE YK_YPQLMX_TEMP SET GJDJ00 = -0.01") << QStringLiteral("购进价");
        QTest::newRow("retail of the batch")
            << QStringLiteral("UPDATE YK_YPQLMX_TEMP SET QLDJ00 = -1.5") << QStringLiteral("零售价");
        QTest::newRow("wholesale of the line")
            << QStringLiteral("UPDATE YK_YPQLMX SET PFDJ00 = -2") << QStringLiteral("批发价");
        // a batch row without a price of its own takes the line's
        QTest::newRow("purchase of the line, none of the batch")
            << QStringLiteral("WITH c AS (UPDATE YK_YPQLMX_TEMP SET GJDJ00 = NULL) UPDATE YK_YPQLMX SET GJDJ00 = -8.5")
            << QStringLiteral("购进价");
        QTest::newRow("retail of the line, none of the batch")
            << QStringLiteral("WITH c AS (UPDATE YK_YPQLMX_TEMP SET QLDJ00 = NULL) UPDATE YK_YPQLMX SET QLDJ00 = -0.5")
            << QStringLiteral("零售价");
    }
    void anIssueAtANegativePrice()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        const QString no = requisitionfixture::enter(*db, {{1, 2.5}});
        QCOMPARE(call(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(51, 24, ?, '05')"), {no}), QString());
        db->admin(change);
        const double stock = number(QStringLiteral("SELECT JLKCSL FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1"));
        const QString error = call(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 51, 1002)"), {no});
        QVERIFY2(error.contains(refusal + QStringLiteral("不能为负")), qPrintable(error));
        QCOMPARE(value(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(number(QStringLiteral("SELECT JLKCSL FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 1")), stock);
    }

    // Drug 1's line asks 5 boxes; the store holds 100 in its earliest batch. A quantity
    // typed for the line that is no number the line can hold is refused and the choice
    // stays at 5; one it can hold is spread.
    void anIssuedQuantityTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("chosen");
        QTest::newRow("NaN") << QStringLiteral("NaN") << true << 5.0;
        QTest::newRow("Infinity") << QStringLiteral("Infinity") << true << 5.0;
        QTest::newRow("-Infinity") << QStringLiteral("-Infinity") << true << 5.0;
        QTest::newRow("negative half") << QStringLiteral("-0.5") << true << 5.0;
        QTest::newRow("beyond a quantity") << QStringLiteral("100000000000") << true << 5.0;
        QTest::newRow("part box") << QStringLiteral("4.167") << false << 4.167;
        QTest::newRow("nothing") << QStringLiteral("0") << false << 0.0;
    }
    void anIssuedQuantityTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(double, chosen);
        const QString no = requisitionfixture::enter(*db, {{1, 5}});
        const qint64 line = value(QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}).toLongLong();
        QCOMPARE(call(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(52, 24, ?, '05')"), {no}), QString());
        const QString error =
            call(QStringLiteral("SELECT SP_YK_YPCKLSSJDSC(52, 24, ?, '05', 1, ?::numeric, ?)"), {no, typed, line});
        QCOMPARE(error, refused ? QStringLiteral("实发数为无效数据!") : QString());
        QCOMPARE(number(QStringLiteral("SELECT COALESCE(sum(PCLYSL), 0) FROM YK_YPQLMX_TEMP WHERE SYSPID = 52")),
                 chosen);
    }
};

QTEST_GUILESS_MAIN(TestIssueGuards)
#include "tst_issueguards.moc"
