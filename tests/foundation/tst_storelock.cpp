// The workstation's early check of the store lock: the flag as stored, trimmed,
// names the lock, and each lock has its one text; any other flag leaves the store free.
#include "foundation/db.h"
#include "foundation/storelock.h"
#include "testdb.h"

#include <QTest>

class TestStoreLock : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

private slots:
    void initTestCase()
    {
        db = new TestDb(true);
        db->connectMain();
    }
    void cleanupTestCase() { delete db; }

    void readsTheLockOfTheStore_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("text");
        QTest::newRow("never locked") << QVariant() << int(StoreLock::Free) << QString();
        QTest::newRow("free") << QVariant(QStringLiteral("0")) << int(StoreLock::Free) << QString();
        QTest::newRow("stock-take") << QVariant(QStringLiteral("3")) << int(StoreLock::StockTake)
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("blank") << QVariant(QStringLiteral(" ")) << int(StoreLock::Free) << QString();
        QTest::newRow("price change") << QVariant(QStringLiteral("5")) << int(StoreLock::PriceChange)
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
        QTest::newRow("another flag") << QVariant(QStringLiteral("4")) << int(StoreLock::Free) << QString();
    }
    void readsTheLockOfTheStore()
    {
        QFETCH(QVariant, flag);
        QFETCH(int, lock);
        QFETCH(QString, text);
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        QCOMPARE(int(StoreLockOf(24)), lock);
        QCOMPARE(StoreLockRefusal(24), text);
        // another store keeps its own flag
        QCOMPARE(int(StoreLockOf(31)), int(StoreLock::Free));
    }
};

QTEST_MAIN(TestStoreLock)
#include "tst_storelock.moc"
