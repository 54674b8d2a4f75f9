// The look-up statements in PostgreSQL: they find the rows a user expects, and a
// failing one leaves the connection usable.
#include "foundation/db.h"
#include "foundation/lookupsql.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// A drug of store 24 with its initials computed by the database.
void addLookupDrug(TestDb &db, int id, const QString &name, const QString &code)
{
    // The name is bound three times because the database computes both kinds of initials from it.
    db.admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, PYSM00, WBSM00) "
                            "VALUES (?, 24, ?, ?, SF_YJ_GETPYSM(?), SF_YJ_GETWBSM(?))"),
             {id, code, name, name, name});
}

// The statement with its (test's own) values written in: EXPLAIN takes no bound values.
QString withValues(const LookupStatement &st)
{
    // Replaces each question mark with the next parameter, from left to right, so it relies on the
    // statement holding question marks as placeholders only, not inside a literal.
    QString sql;
    qsizetype p = 0;
    for (const QChar c : st.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QVariant v = st.params.value(p++);
        // The store number 24 is an int and is written bare. Everything else is quoted, with inner
        // quotes doubled, so D'A would become 'D''A'.
        sql += v.typeId() == QMetaType::Int ? v.toString()
                                            : QLatin1Char('\'') + v.toString().replace("'", "''") + QLatin1Char('\'');
    }
    return sql;
}

} // namespace

// The tests share one connection and one set of rows. Whatever a test changes on them, a session
// setting or a row, it must put back before it ends.
class TestLookupQuery : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDb> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDb>();
        m_db->connectMain();
        addLookupDrug(*m_db, 1, "阿莫西林胶囊", "A001");
        addLookupDrug(*m_db, 2, "阿莫西林克拉维酸钾片", "A002");
        addLookupDrug(*m_db, 3, "50%葡萄糖注射液", "G050");
        // The next three rows serve the digit search. For 50, two names begin with those digits,
        // while 5%葡萄糖注射液 is found through its code 5005.
        addLookupDrug(*m_db, 4, "5%葡萄糖注射液", "5005");
        addLookupDrug(*m_db, 5, "505葡萄糖", "G505");
        addLookupDrug(*m_db, 6, "葡萄糖酸钙片", "G001");
        addLookupDrug(*m_db, 7, "维生素_B1片", "W001");
        addLookupDrug(*m_db, 8, "维生素AB1片", "W002");
        addLookupDrug(*m_db, 9, "D'Amico软膏", "D001");
        addLookupDrug(*m_db, 10, "青霉素钠", "Q001");
        addLookupDrug(*m_db, 11, "other store", "A003");
        // The insert helper uses store 24, so this row is moved out afterwards and falls outside
        // the filter the searches bind.
        m_db->admin("UPDATE BM_YD0000 SET YKBMBH = 31 WHERE YPNM00 = 11");
    }
    void cleanupTestCase() { m_db.reset(); }

    // The statements run in PostgreSQL and find the rows a user expects.
    void rowsFound_data()
    {
        // The switches travel as ints, which QTest can carry without registering the enums, and
        // are cast back in rowsFound().
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("ppfx");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("typed lower-case pinyin finds upper-case initials")
            << int(svPYM) << int(pvXHPP) << "amx" << QStringList{"阿莫西林胶囊", "阿莫西林克拉维酸钾片"};
        // Both names begin with BASS in wubi. They come in the opposite order to the pinyin row
        // above because each search sorts by its own initials.
        QTest::newRow("wubi initials") << int(svWBM) << int(pvXHPP) << "bass"
                                       << QStringList{"阿莫西林克拉维酸钾片", "阿莫西林胶囊"};
        // The order follows the codes 5005, G050 and G505, not the names.
        QTest::newRow("digits also search the code, ordered by code")
            << int(svPYM) << int(pvXHPP) << "50" << QStringList{"5%葡萄糖注射液", "50%葡萄糖注射液", "505葡萄糖"};
        // 葡萄糖 starts at character 1, then 3, then 4 in the last two names, which are then ordered
        // by name.
        QTest::newRow("name contains: earlier occurrence first")
            << int(svMC) << int(pvQHPP) << "葡萄糖"
            << QStringList{"葡萄糖酸钙片", "5%葡萄糖注射液", "50%葡萄糖注射液", "505葡萄糖"};
        QTest::newRow("characters in order")
            << int(svMC) << int(pvWQPP) << "阿钾" << QStringList{"阿莫西林克拉维酸钾片"};
        QTest::newRow("percent typed is a percent sign")
            << int(svMC) << int(pvXHPP) << "50%" << QStringList{"50%葡萄糖注射液"};
        QTest::newRow("underscore typed is an underscore")
            << int(svMC) << int(pvQHPP) << "素_" << QStringList{"维生素_B1片"};
        QTest::newRow("quote typed is a quote") << int(svMC) << int(pvQHPP) << "D'A" << QStringList{"D'Amico软膏"};
        // The result is ordered by pinyin, not by code: W002 comes before W001.
        QTest::newRow("all: code, pinyin or wubi")
            << int(svALL) << int(pvXHPP) << "w" << QStringList{"维生素AB1片", "维生素_B1片"};
    }
    void rowsFound()
    {
        QFETCH(int, field);
        QFETCH(int, ppfx);
        QFETCH(QString, text);
        QFETCH(QStringList, names);

        TQueryOption o;
        o.TableName = "BM_YD0000";
        o.FieldNumber = 2;
        o.FieldList = QStringList{"YPMC00", "名称", "120", "是", "YPBM00", "编码", "60", "是"};
        o.InputFieldBM = "YPBM00";
        o.InputFieldMC = "YPMC00";
        o.InputFieldPYM = "PYSM00";
        o.InputFieldWBM = "WBSM00";
        o.FilterStr = "YKBMBH=?";
        o.FilterParams = {24};
        LookupSettings s;
        s.InputFieldIndex = TSRMValue(field);
        s.PPFX = TPPFXValue(ppfx);
        const LookupRows r = RunLookupStatement(TfrmDB::HisName, BuildLookupStatement(o, s, text, LookupKind::Popup));
        QStringList found;
        for (const QVariantList &row : r.rows)
            found << row.value(0).toString();
        QCOMPARE(found, names);
        // PostgreSQL turns unquoted names into lower case, so the columns come back as ypmc00
        // although the option says YPMC00.
        QCOMPARE(r.columns, (QStringList{"ypmc00", "ypbm00"}));
    }

    // A prefix search on initials reads its first rows in order from an index: with
    // thousands of drugs behind one letter, sorting every match cost more than the 30 shown.
    void initialsPrefixReadsInIndexOrder_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("pinyin") << int(svPYM);
        QTest::newRow("wubi") << int(svWBM);
    }
    void initialsPrefixReadsInIndexOrder()
    {
        QFETCH(int, field);
        TQueryOption o;
        o.TableName = "BM_YD0000";
        o.FieldNumber = 2;
        o.FieldList = QStringList{"YPMC00", "名称", "120", "是", "YPBM00", "编码", "60", "是"};
        o.InputFieldBM = "YPBM00";
        o.InputFieldMC = "YPMC00";
        o.InputFieldPYM = "PYSM00";
        o.InputFieldWBM = "WBSM00";
        o.FilterStr = "YKBMBH=?";
        o.FilterParams = {24};
        LookupSettings s;
        s.InputFieldIndex = TSRMValue(field);
        const LookupStatement st = BuildLookupStatement(o, s, "a", LookupKind::Popup);
        // A handful of rows would rather be sorted; forbidding the sort shows whether any index gives the order.
        His().exec("SET enable_sort = off");
        // EXPLAIN plans the statement without running it, so the rows read here are lines of the
        // plan.
        QSqlQuery q = His().exec("EXPLAIN (COSTS OFF) " + withValues(st));
        QStringList plan;
        while (q.next())
            plan << q.value(0).toString();
        // The setting belongs to the session and would last into the next test on the same
        // connection. It is reset before the check, since a failing QVERIFY2 returns at once.
        His().exec("RESET enable_sort");
        // Looking for the bare word Sort also catches an Incremental Sort, which would mean that
        // the index gives only part of the order.
        QVERIFY2(!plan.join('\n').contains("Sort"), qPrintable(plan.join('\n')));
    }

    // A failing look-up reports to its caller and leaves the connection, and a
    // transaction a screen holds open, usable.
    void failingLookupLeavesTransactionUsable()
    {
        // The same broken statement is run twice, first with no transaction open, where it must
        // not leave one behind, then inside a pending update. PostgreSQL refuses further
        // statements in a transaction after an error until a rollback, at least to a savepoint, so
        // the look-up has to protect the caller's work.
        TQueryOption o;
        o.TableName = "NO_SUCH_VIEW";
        o.FieldNumber = 1;
        o.FieldList = QStringList{"YPMC00", "名称", "120", "是"};
        o.InputFieldBM = "YPBM00";
        const LookupStatement broken = BuildLookupStatement(o, LookupSettings(), "q", LookupKind::Popup);
        QVERIFY_THROWS_EXCEPTION(DbError, RunLookupStatement(TfrmDB::HisName, broken));
        QVERIFY(!His().InTransaction());

        His().exec("UPDATE BM_YD0000 SET BZ0000 = 'pending' WHERE YPNM00 = 10");
        QVERIFY(His().InTransaction());
        QVERIFY_THROWS_EXCEPTION(DbError, RunLookupStatement(TfrmDB::HisName, broken));
        QVERIFY(His().InTransaction());
        // The option now names a real table and reads BZ0000. The default settings search by code,
        // so Q001 finds drug 10, and the text pending proves that the uncommitted update outlived
        // the failure.
        o.TableName = "BM_YD0000";
        o.FieldList = QStringList{"BZ0000", "备注", "120", "是"};
        const LookupRows r =
            RunLookupStatement(TfrmDB::HisName, BuildLookupStatement(o, LookupSettings(), "Q001", LookupKind::Popup));
        QCOMPARE(r.rows.value(0).value(0).toString(), QString("pending"));
        // Takes back the update, so the shared rows are as initTestCase() left them.
        His().Rollback();
    }
};

QTEST_GUILESS_MAIN(TestLookupQuery)
#include "tst_lookupquery.moc"
