// What the database holds to for every drug row and dictionary row, whoever
// writes it: initials drawn from the name, factors above zero, no negative
// price, classes that exist.
#include "testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Eleven values are bound, in the order in which drug() lists them. The store is fixed at 24
// inside the statement, so from the code onwards a value's position in that list is one less than
// its column's position here.
const QString InsertDrug = QStringLiteral(
    "INSERT INTO BM_YD0000 (YPNM00,YKBMBH,YPBM00,YPMC00,LBBH00,YLBH00,JXBH00,K2J000,Z2J000,M2J000,LSJ000,GJJ000)"
    " VALUES (?,24,?,?,?,?,?,?,?,?,?,?)");

} // namespace

// Sends plain SQL to the database, past any dialog, and checks what its own rules store or refuse.
// Each test gets a new TestDb; most statements under test go through run on a workstation
// connection, which hands back the server's message, while setup and reading back go through the
// administrator's access. drug() supplies a row that passes the rules, and a test replaces single
// positions in it. The drawing of initials is checked both on stored rows and by calling the
// database function itself.
class TestDrugGuard : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Runs a statement as a workstation does; the server's message, empty when it passed.
    static QString run(QSqlDatabase &w, const QString &sql, const QVariantList &params)
    {
        QSqlQuery q(w);
        // Without values the text is executed directly, so the update statements put together from
        // table and column names need no placeholders. An empty result means that the statement
        // passed, which is why the tests compare with QString().
        if (params.isEmpty())
            return q.exec(sql) ? QString() : q.lastError().databaseText();
        q.prepare(sql);
        // Values are bound by position only; a list in another order than the placeholders would
        // fill the wrong columns.
        for (const QVariant &v : params)
            q.addBindValue(v);
        return q.exec() ? QString() : q.lastError().databaseText();
    }

    QVariantList drug(int key, const QString &code) const
    {
        // The positions matter to refusesBadRows, which addresses them by number: 0 key, 1 code, 2
        // name, 3 category, 4 pharmacology, 5 form, 6 to 8 the stock, inpatient and outpatient
        // factors, 9 the retail and 10 the purchase price.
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
    // A new database for each test and each data row lets the rows of refusesBadRows all use key
    // 9002 and code T9002.
    void init() { db = std::make_unique<TestDb>(true); }
    // The tests close their workstation connection as their last step, so it is gone before the
    // database object is destroyed here.
    void cleanup() { db.reset(); }

    void drawsInitialsForEveryNameSaved()
    {
        QSqlDatabase w = db->openWorkstation(QStringLiteral("w1"));
        QVariantList p = drug(9001, QStringLiteral("T9001"));
        // Position 2 is the name. The insert names neither PYSM00 nor WBSM00, so the AMXL/BASS
        // read back below can only have come from the database.
        p[2] = QStringLiteral("阿莫西林");
        QCOMPARE(run(w, InsertDrug, p), QString());
        QCOMPARE(
            db->adminValue(QStringLiteral("SELECT PYSM00||'/'||WBSM00 FROM BM_YD0000 WHERE YPNM00=9001")).toString(),
            QStringLiteral("AMXL/BASS"));
        // A typed initial does not survive: the name decides.
        QCOMPARE(run(w, QStringLiteral("UPDATE BM_YD0000 SET YPMC00='维生素', PYSM00='X' WHERE YPNM00=9001"), {}),
                 QString());
        // The expected value is asked from the same function that the next test checks name by
        // name; here it only matters that the stored X was replaced by what the new name draws.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPNM00=9001")).toString(),
                 db->adminValue(QStringLiteral("SELECT SF_YJ_GETPYSM('维生素')")).toString());
        // A dictionary row: cut to its column's width.
        QCOMPARE(run(w, QStringLiteral("INSERT INTO BM_YPDW00 (YPDWBH,YPDWMC) VALUES ('99','阿莫西林胶囊')"), {}),
                 QString());
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YPDW00 WHERE YPDWBH='99'")).toString(),
                 QStringLiteral("AMXLJN"));
        w.close();
    }

    // Real drug names with the initials a pharmacist types for them: herb words and
    // 重酒石酸 read as in the pharmacy, whatever a general phrase list says.
    void pharmacistInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The name serves as row label too, so a failing row is reported by its drug. Here 参 has
        // to read as S (shen); its common reading can would give C.
        QTest::newRow("参麦注射液") << QStringLiteral("参麦注射液") << QStringLiteral("SMZSY");
        QTest::newRow("芪参益气颗粒") << QStringLiteral("芪参益气颗粒") << QStringLiteral("QSYQKL");
        // In 重酒石酸 the first character gives C (chong), not the Z of zhong: CJSS, then JQA for 间羟胺
        // and ZSY for 注射液.
        QTest::newRow("重酒石酸间羟胺注射液") << QStringLiteral("重酒石酸间羟胺注射液") << QStringLiteral("CJSSJQAZSY");
        QTest::newRow("复方丹参滴丸") << QStringLiteral("复方丹参滴丸") << QStringLiteral("FFDSDW");
        QTest::newRow("参松养心胶囊") << QStringLiteral("参松养心胶囊") << QStringLiteral("SSYXJN");
        QTest::newRow("参附注射液") << QStringLiteral("参附注射液") << QStringLiteral("SFZSY");
        QTest::newRow("参芪扶正注射液") << QStringLiteral("参芪扶正注射液") << QStringLiteral("SQFZZSY");
        // 术 gives Z (zhu) in the herb name 白术 even inside a longer name, so the result is
        // S-L-B-Z-S; the usual reading shu would give SLBSS.
        QTest::newRow("参苓白术散") << QStringLiteral("参苓白术散") << QStringLiteral("SLBZS");
        QTest::newRow("人参归脾丸") << QStringLiteral("人参归脾丸") << QStringLiteral("RSGPW");
        QTest::newRow("西洋参") << QStringLiteral("西洋参") << QStringLiteral("XYS");
        QTest::newRow("阿莫西林胶囊") << QStringLiteral("阿莫西林胶囊") << QStringLiteral("AMXLJN");
        QTest::newRow("头孢呋辛酯片") << QStringLiteral("头孢呋辛酯片") << QStringLiteral("TBFXZP");
        QTest::newRow("盐酸二甲双胍片") << QStringLiteral("盐酸二甲双胍片") << QStringLiteral("YSEJSGP");
        QTest::newRow("硝苯地平缓释片") << QStringLiteral("硝苯地平缓释片") << QStringLiteral("XBDPHSP");
        QTest::newRow("氯化钠注射液") << QStringLiteral("氯化钠注射液") << QStringLiteral("LHNZSY");
        QTest::newRow("葡萄糖注射液") << QStringLiteral("葡萄糖注射液") << QStringLiteral("PTTZSY");
        // Another word in which 重 gives C, this time 重组, so the reading cannot hang on 重酒石酸 alone.
        QTest::newRow("重组人胰岛素注射液") << QStringLiteral("重组人胰岛素注射液") << QStringLiteral("CZRYDSZSY");
        QTest::newRow("六味地黄丸") << QStringLiteral("六味地黄丸") << QStringLiteral("LWDHW");
        QTest::newRow("藿香正气水") << QStringLiteral("藿香正气水") << QStringLiteral("HXZQS");
        QTest::newRow("银翘解毒片") << QStringLiteral("银翘解毒片") << QStringLiteral("YQJDP");
        QTest::newRow("板蓝根颗粒") << QStringLiteral("板蓝根颗粒") << QStringLiteral("BLGKL");
        QTest::newRow("复方甘草片") << QStringLiteral("复方甘草片") << QStringLiteral("FFGCP");
        QTest::newRow("血塞通注射液") << QStringLiteral("血塞通注射液") << QStringLiteral("XSTZSY");
        QTest::newRow("地塞米松磷酸钠注射液") << QStringLiteral("地塞米松磷酸钠注射液") << QStringLiteral("DSMSLSNZSY");
        QTest::newRow("硫酸阿托品注射液") << QStringLiteral("硫酸阿托品注射液") << QStringLiteral("LSATPZSY");
        QTest::newRow("苯磺酸氨氯地平片") << QStringLiteral("苯磺酸氨氯地平片") << QStringLiteral("BHSALDPP");
        QTest::newRow("盐酸左氧氟沙星注射液") << QStringLiteral("盐酸左氧氟沙星注射液") << QStringLiteral("YSZYFSXZSY");
        // Latin letters and digits are taken over as they stand: WSS for 维生素, then B6, then P.
        QTest::newRow("维生素B6片") << QStringLiteral("维生素B6片") << QStringLiteral("WSSB6P");
        QTest::newRow("华法林钠片") << QStringLiteral("华法林钠片") << QStringLiteral("HFLNP");
        QTest::newRow("阿司匹林肠溶片") << QStringLiteral("阿司匹林肠溶片") << QStringLiteral("ASPLCRP");
        QTest::newRow("单硝酸异山梨酯片") << QStringLiteral("单硝酸异山梨酯片") << QStringLiteral("DXSYSLZP");
        QTest::newRow("银杏叶片") << QStringLiteral("银杏叶片") << QStringLiteral("YXYP");
        QTest::newRow("脑心通胶囊") << QStringLiteral("脑心通胶囊") << QStringLiteral("NXTJN");
        // The shortest herb names stand alone here, so the reading must not depend on characters
        // that follow the word.
        QTest::newRow("白术") << QStringLiteral("白术") << QStringLiteral("BZ");
        QTest::newRow("苍术") << QStringLiteral("苍术") << QStringLiteral("CZ");
        QTest::newRow("葛根芩连片") << QStringLiteral("葛根芩连片") << QStringLiteral("GGQLP");
        // 蛤 reads as G (ge) in 蛤蚧; its other reading ha would give H.
        QTest::newRow("蛤蚧定喘丸") << QStringLiteral("蛤蚧定喘丸") << QStringLiteral("GJDCW");
        QTest::newRow("小儿氨酚黄那敏颗粒") << QStringLiteral("小儿氨酚黄那敏颗粒") << QStringLiteral("XEAFHNMKL");
        QTest::newRow("盐酸氨溴索口服溶液") << QStringLiteral("盐酸氨溴索口服溶液") << QStringLiteral("YSAXSKFRY");
        QTest::newRow("党参") << QStringLiteral("党参") << QStringLiteral("DS");
        QTest::newRow("丹参注射液") << QStringLiteral("丹参注射液") << QStringLiteral("DSZSY");
        QTest::newRow("玄参") << QStringLiteral("玄参") << QStringLiteral("XS");
        QTest::newRow("沙参") << QStringLiteral("沙参") << QStringLiteral("SS");
        QTest::newRow("红参") << QStringLiteral("红参") << QStringLiteral("HS");
        QTest::newRow("生晒参") << QStringLiteral("生晒参") << QStringLiteral("SSS");
        QTest::newRow("参芎葡萄糖注射液") << QStringLiteral("参芎葡萄糖注射液") << QStringLiteral("SXPTTZSY");
        QTest::newRow("参精止渴丸") << QStringLiteral("参精止渴丸") << QStringLiteral("SJZKW");
        QTest::newRow("参茸固本片") << QStringLiteral("参茸固本片") << QStringLiteral("SRGBP");
        QTest::newRow("参桂胶囊") << QStringLiteral("参桂胶囊") << QStringLiteral("SGJN");
        QTest::newRow("益心舒胶囊") << QStringLiteral("益心舒胶囊") << QStringLiteral("YXSJN");
        QTest::newRow("乳酸左氧氟沙星片") << QStringLiteral("乳酸左氧氟沙星片") << QStringLiteral("RSZYFSXP");
        // The longest name in the list: thirteen characters give thirteen letters, with nothing
        // cut off by the function.
        QTest::newRow("重酒石酸去甲肾上腺素注射液")
            << QStringLiteral("重酒石酸去甲肾上腺素注射液") << QStringLiteral("CJSSQJSSXSZSY");
        QTest::newRow("重酒石酸卡巴拉汀胶囊") << QStringLiteral("重酒石酸卡巴拉汀胶囊") << QStringLiteral("CJSSKBLTJN");
        QTest::newRow("厚朴") << QStringLiteral("厚朴") << QStringLiteral("HP");
        QTest::newRow("苦参片") << QStringLiteral("苦参片") << QStringLiteral("KSP");
        QTest::newRow("太子参") << QStringLiteral("太子参") << QStringLiteral("TZS");
    }
    void pharmacistInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        // The function is asked directly and no drug is saved, so a wrong letter here points to
        // the reading of the name and not to the way a row is stored.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT SF_YJ_GETPYSM(?)"), {name}).toString(), initials);
    }

    // The demo catalogue's own drugs are stored with those initials.
    void demoDrugsStoredWithPharmacistInitials()
    {
        // This reads the stored column instead of calling the function, so it would catch
        // catalogue rows that were loaded with other initials than the function gives today.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPMC00='芪参益气颗粒'")).toString(),
                 QStringLiteral("QSYQKL"));
        QCOMPARE(db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPMC00='复方丹参滴丸'")).toString(),
                 QStringLiteral("FFDSDW"));
    }

    // Initials typed over the computed ones stay until the name changes; emptied ones
    // are drawn again. One row of each table whose initials the database draws.
    void typedInitialsStayUntilTheNameChanges_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setup");
        // Rows with this empty setup rely on a record that the database already holds. The
        // attribute and the statistic type bring an INSERT of their own, because the updates in
        // the test need a row to work on.
        const QString none;
        QTest::newRow("drug") << "BM_YD0000"
                              << "YPNM00=1"
                              << "YPMC00" << none;
        QTest::newRow("supplier") << "BM_YPGHDW"
                                  << "GHDWNM=10101"
                                  << "GHDWMC" << none;
        QTest::newRow("pharmacology") << "BM_YPYL00"
                                      << "LBBH00='0' AND YLBH00='01'"
                                      << "YLMC00" << none;
        QTest::newRow("dosage form") << "BM_YPJX00"
                                     << "LBBH00='0' AND JXBH00='01'"
                                     << "JXMC00" << none;
        QTest::newRow("manufacturer") << "BM_YPSCCJ"
                                      << "SCCJBH='000001'"
                                      << "SCCJZW" << none;
        QTest::newRow("storage place") << "BM_YPCFWZ"
                                       << "BMBH00=24 AND CFWZBH='01'"
                                       << "CFWZMC" << none;
        QTest::newRow("unit") << "BM_YPDW00"
                              << "YPDWBH='03'"
                              << "YPDWMC" << none;
        QTest::newRow("attribute") << "BM_YPSX00"
                                   << "SXBH00='98'"
                                   << "SXMC00"
                                   << "INSERT INTO BM_YPSX00 (SXBH00,SXMC00) VALUES ('98','贵重药品')";
        QTest::newRow("statistic type") << "BM_YPTJLX"
                                        << "TJLXBH='98'"
                                        << "TJLXMC"
                                        << "INSERT INTO BM_YPTJLX (TJLXBH,TJLXMC) VALUES ('98','基本药物')";
    }
    void typedInitialsStayUntilTheNameChanges()
    {
        QFETCH(QString, table);
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, setup);
        // The row has to exist before its drawn initials are read below, as they are the value
        // expected at the end.
        if (!setup.isEmpty())
            db->admin(setup);
        QSqlDatabase w = db->openWorkstation(QStringLiteral("w1"));
        // Both initials are read as one text. In SQL a NULL on either side of || makes the whole
        // result NULL, so a single comparison also notices when just one of them is missing.
        const QString initials =
            QStringLiteral("SELECT PYSM00||'/'||WBSM00 FROM ") + table + QStringLiteral(" WHERE ") + row;
        // Kept from before any typing, so the last check needs no fixed letters for each table.
        const QString drawn = db->adminValue(initials).toString();
        // The flags PYSMSR and WBSMSR are set together with the letters and mark them as typed. ZH
        // and QQ are arbitrary letters, recognisable because the names in the list do not draw
        // them.
        QCOMPARE(run(w,
                     QStringLiteral("UPDATE ") + table +
                         QStringLiteral(" SET PYSM00='ZH', WBSM00='QQ', PYSMSR=true, WBSMSR=true WHERE ") + row,
                     {}),
                 QString());
        QCOMPARE(db->adminValue(initials).toString(), QStringLiteral("ZH/QQ"));
        // The same name saved again keeps them.
        QCOMPARE(run(w,
                     QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + name + QLatin1Char('=') + name +
                         QStringLiteral(" WHERE ") + row,
                     {}),
                 QString());
        // The update set the name column to its own value. The letters must survive that: the rule
        // depends on the name really changing, not on the column being mentioned in an UPDATE.
        QCOMPARE(db->adminValue(initials).toString(), QStringLiteral("ZH/QQ"));
        // Emptied initials are drawn from the name again.
        QCOMPARE(
            run(w, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET PYSM00=NULL, WBSM00=' ' WHERE ") + row, {}),
            QString());
        // PYSM00 was emptied with NULL and WBSM00 with a single blank, and both must count as
        // empty. The flags were still true from the first update, so being empty outweighs being
        // marked as typed.
        QCOMPARE(db->adminValue(initials).toString(), drawn);
        w.close();
    }

    void refusesBadRows_data()
    {
        // The number is a position in the list from drug(), not in the table; 6, for example, is
        // the stock factor K2J000. The value is a QVariant so that numbers and texts can share one
        // data column.
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock factor zero") << 6 << QVariant(0) << "K/J转换率不能为负数或零!";
        QTest::newRow("inpatient factor negative") << 7 << QVariant(-1) << "Z/J转换率不能为负数或零!";
        QTest::newRow("outpatient factor zero") << 8 << QVariant(0) << "M/J转换率不能为负数或零!";
        // Just one hundredth below zero, so a check that rounds to whole numbers first would miss
        // it.
        QTest::newRow("retail below zero") << 9 << QVariant(-0.01) << "零售价不能为负数!";
        QTest::newRow("purchase below zero") << 10 << QVariant(-2) << "购进价不能为负数!";
        QTest::newRow("no such category") << 3 << QVariant(QStringLiteral("9")) << "药品类别\"9\"不存在!";
        // The other classes of the row stay valid, so the message has to name the one class that
        // is wrong, with its value in quotes.
        QTest::newRow("no such pharmacology") << 4 << QVariant(QStringLiteral("77")) << "药理\"77\"不存在!";
        QTest::newRow("no such dosage form") << 5 << QVariant(QStringLiteral("77")) << "剂型\"77\"不存在!";
        // Sixteen characters are more than the code column takes. This refusal comes from the
        // column type and not from a rule with its own wording, so only a part of the server's
        // text is expected.
        QTest::newRow("code too long") << 1 << QVariant(QStringLiteral("1234567890123456")) << "too long";
    }
    void refusesBadRows()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        QSqlDatabase w = db->openWorkstation(QStringLiteral("w1"));
        QVariantList p = drug(9002, QStringLiteral("T9002"));
        // Just one position is spoiled, so a refusal can only be due to that value.
        p[column] = value;
        const QString error = run(w, InsertDrug, p);
        // The server may wrap the message in text of its own, so it is searched for and not
        // compared as a whole.
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(count(QStringLiteral("YPNM00=9002")), 0);
        // The same value written over a good row is refused the same way and changes nothing.
        QCOMPARE(run(w, InsertDrug, drug(9002, QStringLiteral("T9002"))), QString());
        // Same order as drug(), so one number picks both the value and its column. YKBMBH is left
        // out because InsertDrug fixes it and the list has no place for it.
        static const QStringList columns = {
            QStringLiteral("YPNM00"), QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("LBBH00"),
            QStringLiteral("YLBH00"), QStringLiteral("JXBH00"), QStringLiteral("K2J000"), QStringLiteral("Z2J000"),
            QStringLiteral("M2J000"), QStringLiteral("LSJ000"), QStringLiteral("GJJ000")};
        // A column name cannot be bound as a value, so it is pasted in from the fixed list above;
        // the bad value itself is bound.
        const QString update =
            QStringLiteral("UPDATE BM_YD0000 SET ") + columns.at(column) + QStringLiteral("=? WHERE YPNM00=9002");
        QVERIFY(run(w, update, {value}).contains(message));
        // All the rule-bound columns are compared with the values from drug(), so an update that
        // was refused but still altered another column would be noticed.
        QCOMPARE(count(QStringLiteral("YPNM00=9002 AND YPBM00='T9002' AND LBBH00='0' AND YLBH00='01' AND JXBH00='02'"
                                      " AND K2J000=10 AND Z2J000=1 AND M2J000=1 AND LSJ000=2.5 AND GJJ000=2")),
                 1);
        w.close();
    }
};

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestDrugGuard)
#include "tst_drugguard.moc"
