// A grid's rows copied into desktop tables, read back: dBASE through shapelib,
// Paradox through our own reader.
#include "foundation/gridroutines.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/gbk.h"
#include "printing/tableexport.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <shapefil.h>

// Exports the rows of one query to dBASE and Paradox tables and reads the files back to check
// structure, values and messages. Before each test init builds a fresh table t_exp with three
// rows, a temporary program folder and the opened query q. A test then puts a ScriptedPrompter in
// place, calls ExportToParadox and opens the result in that folder. The extension picks the
// format: ".dbf" gives dBASE, ".db" or no extension gives Paradox.
class TestTableExport : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Made anew for each test, so a file left by one data row cannot satisfy or disturb the next.
    QTemporaryDir *dir = nullptr;
    YkQuery *q = nullptr;
    // 17 characters, so it fits varchar(30), which counts characters. In GBK it takes two bytes
    // for each, 34 in all, more than the declared 30.
    const QString longName = QStringLiteral("头孢克肟颗粒（儿童型）超长名称测试");

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so changes to t_exp or to q->SQL do
    // not carry over.
    void init()
    {
        db = new TestDb;
        db->connectMain();
        dir = new QTemporaryDir;
        // Exports are given bare file names and land in the program folder. The path is passed
        // with its closing slash.
        SetProgramFolder(dir->path() + QLatin1Char('/'));
        db->admin(QStringLiteral("CREATE TABLE t_exp (code varchar(10), name varchar(30), amt numeric(14,2),"
                                 " qty integer, big bigint, day date, stamp timestamp, ok boolean, seq int)"));
        // The admin connection creates the table, so the role of the main connection needs rights
        // of its own before q can read it.
        db->admin(QStringLiteral("GRANT ALL ON t_exp TO ") + TestDb::mainRole());
        // The first row fills each column. The second holds NULLs, a negative amount and a false,
        // so that an empty value can be told from a stored one.
        db->admin(
            QStringLiteral("INSERT INTO t_exp VALUES"
                           " ('A01','阿莫西林胶囊',12.35,3,1234567890123,'2024-03-05','2024-03-05 18:30:15',true,1),"
                           " ('B02',NULL,-0.5,NULL,NULL,NULL,NULL,false,2)"));
        // The third row brings the long name, a zero amount, dates on both sides of the year 2000
        // and a NULL boolean.
        db->admin(QStringLiteral("INSERT INTO t_exp VALUES ('C03',?,0,-7,0,'1999-12-31','2000-01-01 00:00:00',NULL,3)"),
                  {longName});
        q = new YkQuery;
        // The sort by seq fixes the record positions the tests rely on. It stands in a piece of
        // its own, so a condition can be appended to the first piece and still come before it.
        q->SQL = {QStringLiteral("select CODE, NAME, AMT, QTY, BIG, DAY, STAMP, OK from t_exp"),
                  QStringLiteral(" order by seq")};
        // A calculated column that must stay out of the file: the exported table is expected to
        // have only the eight selected fields.
        q->AddCalcField(QStringLiteral("C_TWICE"), FieldKind::Float);
        q->OnCalcFields = [](YkQuery &qq, int row) {
            qq.SetCalcValue(row, QStringLiteral("C_TWICE"), qq.Value(row, QStringLiteral("AMT")).toDouble() * 2);
        };
        q->Open();
    }
    void cleanup()
    {
        // The query goes before the database it reads from. Deleting the folder object removes the
        // exported files with it.
        delete q;
        delete dir;
        delete db;
        db = nullptr;
    }

    // Exports from the query directly; paradoxReadsBack takes the way through a grid. The checks
    // go from message to field descriptions, then to values, and last to the raw bytes.
    void dbfReadsBackThroughShapelib()
    {
        ScriptedPrompter p;
        ExportToParadox(q, QStringLiteral("YPRK.dbf"));
        // One record means that the export asked nothing on the way: each character of these rows
        // exists in GBK.
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records.first().caption, QStringLiteral("提示框"));
        QCOMPARE(p.last(), QStringLiteral("数据库转换成功!"));

        const QString path = QDir(dir->path()).filePath(QStringLiteral("YPRK.dbf"));
        DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
        QVERIFY(h);
        // shapelib reports the language driver byte of the table header in this form when no .cpg
        // file lies beside the table.
        QCOMPARE(QString::fromLatin1(DBFGetCodePage(h)), QStringLiteral("LDID/77"));
        QCOMPARE(DBFGetFieldCount(h), 8);
        QCOMPARE(DBFGetRecordCount(h), 3);
        // shapelib asks for at least 12 bytes here: a name of up to 11 characters and its
        // terminator.
        char name[12];
        int width = 0, decimals = 0;
        QCOMPARE(DBFGetFieldInfo(h, 1, name, &width, &decimals), FTString);
        QCOMPARE(QString::fromLatin1(name), QStringLiteral("NAME"));
        // Wider than the declared 30 characters: the name needs 34 GBK bytes.
        QCOMPARE(qsizetype(width), gbk::byteLength(longName));
        QCOMPARE(DBFGetFieldInfo(h, 2, name, &width, &decimals), FTDouble);
        QCOMPARE(decimals, 2);
        DBFGetFieldInfo(h, 3, name, &width, &decimals);
        // shapelib reports a number without decimals as integer or double depending on its width,
        // so the native type is checked instead.
        QCOMPARE(DBFGetNativeFieldType(h, 3), 'N');
        QCOMPARE(decimals, 0);
        QCOMPARE(DBFGetNativeFieldType(h, 5), 'D');
        QCOMPARE(DBFGetNativeFieldType(h, 7), 'L');

        // shapelib returns a pointer into a buffer that its next read reuses. The QByteArray
        // copies the bytes before they are decoded.
        auto text = [&](int row, int field) { return gbk::decode(QByteArray(DBFReadStringAttribute(h, row, field))); };
        QCOMPARE(text(0, 0), QStringLiteral("A01"));
        QCOMPARE(text(0, 1), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(text(2, 1), longName);
        QCOMPARE(DBFReadDoubleAttribute(h, 0, 2), 12.35);
        QCOMPARE(DBFReadDoubleAttribute(h, 1, 2), -0.5);
        QCOMPARE(DBFReadIntegerAttribute(h, 2, 3), -7);
        // Read as a double because 1234567890123 does not fit a 32-bit integer. It is far below
        // 2^53, so the double holds it exactly.
        QCOMPARE(DBFReadDoubleAttribute(h, 0, 4), 1234567890123.0);
        QCOMPARE(text(0, 5), QStringLiteral("20240305"));
        // STAMP keeps only its day in dBASE: 2024-03-05 18:30:15 comes back as 20240305. The
        // Paradox test expects the time as well.
        QCOMPARE(text(0, 6), QStringLiteral("20240305"));
        QCOMPARE(text(0, 7), QStringLiteral("T"));
        // shapelib recognises a null by the content of the field, so NULL text, number and date
        // must each be written in the empty form it knows.
        QVERIFY(DBFIsAttributeNULL(h, 1, 1));
        QVERIFY(DBFIsAttributeNULL(h, 1, 3));
        QVERIFY(DBFIsAttributeNULL(h, 1, 5));
        DBFClose(h);

        // The bytes on disk are compared too, so the check does not rest on decoding alone.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains(gbk::encode(QStringLiteral("阿莫西林胶囊"))));
    }

    // The same rows through a grid bound to q, with a table name that has no extension: the file
    // is expected as YPRK.db.
    void paradoxReadsBack()
    {
        ScriptedPrompter p;
        YkGrid grid;
        grid.setDataSet(q);
        ExportToParadox(&grid, QStringLiteral("YPRK"));
        QCOMPARE(p.last(), QStringLiteral("数据库转换成功!"));
        const ParadoxTable t = ReadParadoxTable(QDir(dir->path()).filePath(QStringLiteral("YPRK.db")));
        QCOMPARE(t.codePage, 936);
        QCOMPARE(t.tableName, QStringLiteral("YPRK.db"));
        QStringList names;
        QList<int> types;
        for (const ParadoxTable::Field &f : t.fields) {
            names << f.name;
            types << f.type;
        }
        QCOMPARE(names, (QStringList{"CODE", "NAME", "AMT", "QTY", "BIG", "DAY", "STAMP", "OK"}));
        // AMT and BIG share one type code and both read back as doubles, while QTY has another and
        // reads back as an integer.
        QCOMPARE(types, (QList<int>{0x01, 0x01, 0x06, 0x04, 0x06, 0x02, 0x15, 0x09}));
        // The field size is counted in GBK bytes, 34 for the long name, and not in characters.
        QCOMPARE(t.fields.at(1).size, int(gbk::byteLength(longName)));
        QCOMPARE(t.rows.size(), 3);
        const QVariantList a = t.rows.at(0);
        QCOMPARE(a.at(0).toString(), QStringLiteral("A01"));
        QCOMPARE(a.at(1).toString(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(a.at(2).toDouble(), 12.35);
        QCOMPARE(a.at(3).toInt(), 3);
        QCOMPARE(a.at(4).toDouble(), 1234567890123.0);
        QCOMPARE(a.at(5).toDate(), QDate(2024, 3, 5));
        QCOMPARE(a.at(6).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)));
        QCOMPARE(a.at(7).toBool(), true);
        const QVariantList b = t.rows.at(1);
        QVERIFY(b.at(1).isNull());
        QCOMPARE(b.at(2).toDouble(), -0.5);
        QVERIFY(b.at(3).isNull());
        QVERIFY(b.at(5).isNull());
        QCOMPARE(b.at(7).toBool(), false);
        const QVariantList c = t.rows.at(2);
        QCOMPARE(c.at(1).toString(), longName);
        QCOMPARE(c.at(2).toDouble(), 0.0);
        QVERIFY(!c.at(2).isNull());
        QCOMPARE(c.at(3).toInt(), -7);
        QCOMPARE(c.at(5).toDate(), QDate(1999, 12, 31));
        QVERIFY(c.at(7).isNull());
    }

    void paradoxRowsSpanBlocks()
    {
        // Each text takes 100 times 2 bytes plus one to three digits. 500 rows make more than
        // 100,000 bytes, which one Paradox block cannot hold.
        q->SQL = {QStringLiteral("select g AS NO, repeat('药', 100) || g AS TXT from generate_series(1, 500) g"),
                  QStringLiteral(" order by g")};
        q->Open();
        ScriptedPrompter p;
        ExportToParadox(q, QStringLiteral("MANY.db"));
        const ParadoxTable t = ReadParadoxTable(QDir(dir->path()).filePath(QStringLiteral("MANY.db")));
        QCOMPARE(t.rows.size(), 500);
        // The last row must still be the last after the rows were spread over blocks.
        QCOMPARE(t.rows.at(499).at(0).toInt(), 500);
        QCOMPARE(t.rows.at(499).at(1).toString(), QString(100, QChar(0x836F)) + QStringLiteral("500"));
    }

    void anExistingTableIsReplaced()
    {
        ScriptedPrompter p;
        ExportToParadox(q, QStringLiteral("SAME.db"));
        // Added to the first piece, so the condition comes before "order by seq". Opening again
        // runs the changed statement and leaves one row.
        q->SQL.first() += QStringLiteral(" where code='B02'");
        q->Open();
        ExportToParadox(q, QStringLiteral("SAME.db"));
        // One row shows that the second export replaced the table; appending would have given
        // four.
        QCOMPARE(ReadParadoxTable(QDir(dir->path()).filePath(QStringLiteral("SAME.db"))).rows.size(), 1);
    }

    // Texts with characters GBK lacks are named by row and field before anything is
    // written; going on writes "?" for them, the euro sign included (never byte 0x80).
    void charactersTheCodePageLacksAreAskedAbout_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("dBASE, stopped") << "LOSSY.dbf" << false;
        QTest::newRow("dBASE, gone on") << "LOSSY.dbf" << true;
        QTest::newRow("Paradox, stopped") << "LOSSY.db" << false;
        QTest::newRow("Paradox, gone on") << "LOSSY.db" << true;
    }
    void charactersTheCodePageLacksAreAskedAbout()
    {
        QFETCH(QString, table);
        QFETCH(bool, goOn);
        // ₂ and ® are missing from GBK while the other characters exist there, so the question has
        // to pick out just these two.
        db->admin(QStringLiteral("UPDATE t_exp SET name = ? WHERE seq = 2"), {QStringLiteral("维生素B₂片®")});
        db->admin(QStringLiteral("UPDATE t_exp SET code = ? WHERE seq = 3"), {QStringLiteral("€12™")});
        // init opened the query before the updates, so it must be read again to see them.
        q->Close();
        q->Open();
        ScriptedPrompter p;
        p.answer({goOn});
        ExportToParadox(q, table);
        QCOMPARE(p.records.first().caption, QStringLiteral("提示框"));
        const QString question = p.records.first().text;
        // Rows are counted from 1 in the question, so seq 2 is named as 第2行, followed by the field
        // and only the characters that are lacking.
        QVERIFY2(question.contains(QStringLiteral("第2行 NAME: ₂®")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("第3行 CODE: €™")), qPrintable(question));
        QVERIFY(!question.contains(QStringLiteral("第1行")));
        const QString path = QDir(dir->path()).filePath(table);
        if (!goOn) {
            QCOMPARE(p.records.size(), 1);
            // A refusal leaves no file at all, not even an empty table.
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(p.last(), QStringLiteral("数据库转换成功!"));
        QString name, code;
        if (table.endsWith(QLatin1String(".dbf"))) {
            DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
            QVERIFY(h);
            name = gbk::decode(QByteArray(DBFReadStringAttribute(h, 1, 1)));
            code = gbk::decode(QByteArray(DBFReadStringAttribute(h, 2, 0)));
            DBFClose(h);
        } else {
            const ParadoxTable t = ReadParadoxTable(path);
            name = t.rows.at(1).at(1).toString();
            code = t.rows.at(2).at(0).toString();
        }
        QCOMPARE(name, QStringLiteral("维生素B?片?"));
        QCOMPARE(code, QStringLiteral("?12?"));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Looks for the question marks in the file itself, so they cannot merely come from
        // decoding.
        QVERIFY(raw.readAll().contains("?12?"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("table");
        QTest::newRow("closed query") << true << "X.dbf";
        QTest::newRow("unknown table type") << false << "X.xls";
    }
    void failuresAreReported()
    {
        QFETCH(bool, closed);
        QFETCH(QString, table);
        if (closed)
            q->Close();
        ScriptedPrompter p;
        ExportToParadox(q, table);
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records.first().caption, QStringLiteral("提示框"));
        // The fixed sentence ends with a carriage return and the reason follows it. The size check
        // below demands that the reason is not empty.
        QVERIFY(p.last().startsWith(QStringLiteral("数据库转换失败，请重试!\r")));
        QVERIFY(p.last().size() > QStringLiteral("数据库转换失败，请重试!\r").size());
    }
};

QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
