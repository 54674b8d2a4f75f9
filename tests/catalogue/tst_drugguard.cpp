// What the database holds to for every drug row and dictionary row, whoever
// writes it: initials drawn from the name, factors above zero, no negative
// price, classes that exist.
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString InsertDrug = QStringLiteral(
    "INSERT INTO BM_YD0000 (YPNM00,YKBMBH,YPBM00,YPMC00,LBBH00,YLBH00,JXBH00,K2J000,Z2J000,M2J000,LSJ000,GJJ000)"
    " VALUES (?,24,?,?,?,?,?,?,?,?,?,?)");

} // namespace

class TestDrugGuard : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Runs a statement as a workstation does; the server's message, empty when it passed.
    static QString run(QSqlDatabase &w, const QString &sql, const QVariantList &params)
    {
        QSqlQuery q(w);
        if (params.isEmpty())
            return q.exec(sql) ? QString() : q.lastError().databaseText();
        q.prepare(sql);
        for (const QVariant &v : params)
            q.addBindValue(v);
        return q.exec() ? QString() : q.lastError().databaseText();
    }

    QVariantList drug(int key, const QString &code) const
    {
        return {key,
                code,
                QStringLiteral("测试胶囊"),
                QStringLiteral("0"),
                QStringLiteral("01"),
                QStringLiteral("02"),
                10,
                1,
                1,
                2.5,
                2.0};
    }

    int count(const QString &where)
    {
        return db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YD0000 WHERE ") + where).toInt();
    }

private Q_SLOTS:
    void init() { db = std::make_unique<TestDb>(true); }
    void cleanup() { db.reset(); }

    void drawsInitialsForEveryNameSaved()
    {
        QSqlDatabase w = db->openWorkstation(QStringLiteral("w1"));
        QVariantList p = drug(9001, QStringLiteral("T9001"));
        p[2] = QStringLiteral("阿莫西林");
        QCOMPARE(run(w, InsertDrug, p), QString());
        QCOMPARE(
            db->adminValue(QStringLiteral("SELECT PYSM00||'/'||WBSM00 FROM BM_YD0000 WHERE YPNM00=9001")).toString(),
            QStringLiteral("AMXL/BASS"));
        // A typed initial does not survive: the name decides.
        QCOMPARE(run(w, QStringLiteral("UPDATE BM_YD0000 SET YPMC00='维生素', PYSM00='X' WHERE YPNM00=9001"), {}),
                 QString());
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00=9001")).toString(),
                 db->adminValue(QStringLiteral("SELECT SF_YJ_GETPYSM('维生素')")).toString());
        // A dictionary row: cut to its column's width.
        QCOMPARE(run(w, QStringLiteral("INSERT INTO BM_YPDW00 (YPDWBH,YPDWMC) VALUES ('99','阿莫西林胶囊')"), {}),
                 QString());
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YPDW00 WHERE YPDWBH='99'")).toString(),
                 QStringLiteral("AMXLJN"));
        w.close();
    }

    void refusesBadRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock factor zero") << 6 << QVariant(0) << "K/J转换率不能为负数或零!";
        QTest::newRow("inpatient factor negative") << 7 << QVariant(-1) << "Z/J转换率不能为负数或零!";
        QTest::newRow("outpatient factor zero") << 8 << QVariant(0) << "M/J转换率不能为负数或零!";
        QTest::newRow("retail below zero") << 9 << QVariant(-0.01) << "零售价不能为负数!";
        QTest::newRow("purchase below zero") << 10 << QVariant(-2) << "购进价不能为负数!";
        QTest::newRow("no such category") << 3 << QVariant(QStringLiteral("9")) << "药品类别\"9\"不存在!";
        QTest::newRow("no such pharmacology") << 4 << QVariant(QStringLiteral("77")) << "药理\"77\"不存在!";
        QTest::newRow("no such dosage form") << 5 << QVariant(QStringLiteral("77")) << "剂型\"77\"不存在!";
        QTest::newRow("code too long") << 1 << QVariant(QStringLiteral("1234567890123456")) << "too long";
    }
    void refusesBadRows()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QSqlDatabase w = db->openWorkstation(QStringLiteral("w1"));
        QVariantList p = drug(9002, QStringLiteral("T9002"));
        p[column] = value;
        const QString error = run(w, InsertDrug, p);
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(count(QStringLiteral("YPNM00=9002")), 0);
        // The same value written over a good row is refused the same way and changes nothing.
        QCOMPARE(run(w, InsertDrug, drug(9002, QStringLiteral("T9002"))), QString());
        static const QStringList columns = {
            QStringLiteral("YPNM00"), QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("LBBH00"),
            QStringLiteral("YLBH00"), QStringLiteral("JXBH00"), QStringLiteral("K2J000"), QStringLiteral("Z2J000"),
            QStringLiteral("M2J000"), QStringLiteral("LSJ000"), QStringLiteral("GJJ000")};
        const QString update =
            QStringLiteral("UPDATE BM_YD0000 SET ") + columns.at(column) + QStringLiteral("=? WHERE YPNM00=9002");
        QVERIFY(run(w, update, {value}).contains(message));
        QCOMPARE(count(QStringLiteral("YPNM00=9002 AND YPBM00='T9002' AND LBBH00='0' AND YLBH00='01' AND JXBH00='02'"
                                      " AND K2J000=10 AND Z2J000=1 AND M2J000=1 AND LSJ000=2.5 AND GJJ000=2")),
                 1);
        w.close();
    }
};

QTEST_GUILESS_MAIN(TestDrugGuard)
#include "tst_drugguard.moc"
