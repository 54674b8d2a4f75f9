// The catalogue list's data side on the demo hospital: the synchronisation into the
// pharmacies, the guards that keep a drug with stock or documents, the check of the
// rows before a save, and the save with its versions and insurance pharmacology.
#include "../requisition/entryfixture.h"
#include "catalogue/druglist.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

// Runs the catalogue functions against a database that is started before and finished after each
// case. Admin statements on the fixture prepare rows and read them back, while the code that
// writes works inside a DbTransaction and must commit before the rows are counted. The editing
// cases share one path: openList() fills a YkQuery, SetValue() changes cells in it, and
// CheckDrugRows() or SaveDrugRows() then works from that same query. Cells are addressed through
// rowOf(), so no case depends on where a drug stands in the list.
class TestDrugList : public QObject
{
    Q_OBJECT
    EntryFixture f;

    // Table and condition are pasted into the statement as they are, so the caller quotes its own
    // literals; the condition "true" counts the whole table.
    int count(const QString &table, const QString &where)
    {
        return f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .toInt();
    }

    // A drug of the central store nobody has used: no stock, no document, no pharmacy row.
    void addDrug(int key, const QString &stopDate = QString())
    {
        // The three placeholders take the key, the code and the stop date. Key 9001 gives code
        // T9001, a purchase price of 2, a markup of 0.15 and a retail price of 2.3, which is 2 *
        // 1.15. An empty stop date is bound as null and not as an empty string, because the active
        // drugs are counted with TZRQ00 IS NULL.
        f.db->admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00,YKBMBH,YPBM00,YPMC00,YPGG00,LBBH00,YLBH00,JXBH00,"
                                   "JLDW00,KCDW00,K2J000,MZFYDW,M2J000,ZYFYDW,Z2J000,GJJ000,LSJ000,YPJCL0,PDXH00,"
                                   "TZRQ00) VALUES (?,24,?,'新药','1g','0','01','01','片','盒',10,'片',1,'片',1,"
                                   "2,2.3,0.15,'1',?)"),
                    {key, QStringLiteral("T") + QString::number(key), stopDate.isEmpty() ? QVariant() : stopDate});
    }

    // Runs a statement as the program does; the database's message, empty when it passed.
    QString tryExec(const QString &sql, const QVariantList &params = {})
    {
        // A refused statement throws before commit() is reached, and the exception's message
        // becomes the result.
        try {
            DbTransaction t;
            His().exec(sql, params);
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

    void synchronise()
    {
        DbTransaction t;
        SynchroniseCatalogue();
        t.commit();
    }

    // The filter is always for store 24, and the default category "0" is the one addDrug() files
    // its drugs under. DrugListStatement() writes both the SQL text and its parameters into the
    // query, so it has to run before Open().
    void openList(YkQuery &q, const QString &category = QStringLiteral("0"))
    {
        DrugListFilter filter;
        filter.store = 24;
        filter.category = category;
        DrugListStatement(filter, q.SQL, q.Params);
        q.Open();
    }

    // Gives -1 for a drug that is not listed. The callers hand the result straight on as a row
    // number, so the key they ask for must belong to the opened category.
    int rowOf(const YkQuery &q, int key)
    {
        for (int row = 0; row < q.RecordCount(); ++row)
            if (q.Value(row, QStringLiteral("YPNM00")).toInt() == key)
                return row;
        return -1;
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // Every pharmacy gets a row for each active drug it lacks, once; rows already held
    // keep their stock and price, and a stopped drug is not handed out.
    void synchronisationAddsOnlyMissingRowsOfActiveDrugs()
    {
        addDrug(9001);
        addDrug(9002, QStringLiteral("20250101"));
        const QString held = QStringLiteral("YFBMBH=32 AND YPNM00=9");
        // Stock, price and unit are joined into one string so that a single comparison after the
        // run covers all three.
        const QString before =
            f.db->adminValue(QStringLiteral("SELECT SJKCSL||'/'||LSDJ00||'/'||KCDW00 FROM YF_YPKCXX WHERE ") + held)
                .toString();
        synchronise();
        const int pharmacies = count(QStringLiteral("BM_BMBM00"), QStringLiteral("BMXZ00 IN ('2','3')"));
        const int active = count(QStringLiteral("BM_YD0000"), QStringLiteral("TZRQ00 IS NULL"));
        const int rows = count(QStringLiteral("YF_YPKCXX"), QStringLiteral("true"));
        // The product fits one row for each pair of pharmacy and active drug. With 3 pharmacies
        // and 12 active drugs it would be 36; a row for a stopped drug or a doubled row would push
        // the total above it.
        QCOMPARE(rows, pharmacies * active);
        // The new rows start with no stock and take price and unit from the drug, here 2.3 and 盒
        // as addDrug() wrote them.
        QCOMPARE(count(QStringLiteral("YF_YPKCXX"), QStringLiteral("YPNM00=9001 AND SJKCSL=0 AND YKKCSL=0 AND "
                                                                   "LSDJ00=2.3 AND KCDW00='盒' AND ZTBZ00='0'")),
                 pharmacies);
        QCOMPARE(count(QStringLiteral("YF_YPKCXX"), QStringLiteral("YPNM00=9002")), 0);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT SJKCSL||'/'||LSDJ00||'/'||KCDW00 FROM YF_YPKCXX WHERE ") + held)
                .toString(),
            before);
        // A second run over complete data must add nothing, so the total stays where the first run
        // left it.
        synchronise();
        QCOMPARE(count(QStringLiteral("YF_YPKCXX"), QStringLiteral("true")), rows);
    }

    // The setup statement runs after drug 9001 has been added, so it can refer to that drug. Drugs
    // 1 and 3 need no setup because the demo data already holds what blocks them.
    void deletingRefusesDrugsWithStockOrDocuments_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::newRow("stock in the store") << 1 << ""
                                            << "药品\"阿莫西林胶囊\"已有药库库存,不能删除!";
        QTest::newRow("receipt not confirmed") << 3 << ""
                                               << "药品\"左氧氟沙星片\"已有入库单,不能删除!";
        QTest::newRow("stock in a pharmacy")
            << 9001 << "INSERT INTO YF_YPKCXX (YFBMBH,YPNM00,KCDW00,SJKCSL) VALUES (31,9001,'片',5)"
            << "药品\"新药\"已有药房库存,不能删除!";
        QTest::newRow("never used") << 9001 << ""
                                    << "";
    }
    void deletingRefusesDrugsWithStockOrDocuments()
    {
        QFETCH(int, key);
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        addDrug(9001);
        if (!setup.isEmpty())
            f.db->admin(setup);
        // DrugHeldBy() and the delete have to agree: it is empty exactly when the delete goes
        // through. The delete is sent as a plain statement, so the refusal text comes from
        // executing it and not from a prior call of DrugHeldBy().
        QCOMPARE(DrugHeldBy(key).isEmpty(), refusal.isEmpty());
        QCOMPARE(tryExec(QStringLiteral("delete from BM_YD0000 where YPNM00=?"), {key}), refusal);
        // A refused delete must leave the row in place, a passed one must remove it.
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00=") + QString::number(key)),
                 refusal.isEmpty() ? 0 : 1);
    }

    // Each entry changes one cell of one drug; an empty message means that the check must find
    // nothing.
    void checkStopsAtTheFirstFaultyRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("code twice in the list") << 2 << "YPBM00"
                                                << "XY0001"
                                                << "编码\"XY0001\"重复!";
        QTest::newRow("code of another category") << 2 << "YPBM00"
                                                  << "ZC0001"
                                                  << "编码\"ZC0001\"重复!";
        QTest::newRow("no name") << 5 << "YPMC00"
                                 << ""
                                 << "药品名称不能为空!";
        QTest::newRow("no stock unit") << 5 << "KCDW00"
                                       << ""
                                       << "库存单位不能为空!";
        QTest::newRow("factor zero") << 5 << "K2J000"
                                     << "0"
                                     << "K/J转换率不能为负数或零!";
        QTest::newRow("negative factor") << 5 << "M2J000"
                                         << "-1"
                                         << "M/J转换率不能为负数或零!";
        QTest::newRow("negative retail") << 5 << "LSJ000"
                                         << "-1"
                                         << "零售价不能为负数!";
        // This text passes IsDialogNumber(), which accepts repeated points, so the row check has
        // to catch it. It gets its own message, apart from the one for a negative price.
        QTest::newRow("retail not a number") << 5 << "LSJ000"
                                             << "1..2"
                                             << "输入的零售价无效!";
        QTest::newRow("no purchase price") << 5 << "GJJ000"
                                           << ""
                                           << "购进价不能为空!";
        // The counterpart to the duplicate codes: changing a code is allowed as long as nobody
        // else has it.
        QTest::newRow("new code") << 5 << "YPBM00"
                                  << "XY9999"
                                  << "";
    }
    void checkStopsAtTheFirstFaultyRow()
    {
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        YkQuery q;
        openList(q);
        const int row = rowOf(q, key);
        q.SetValue(row, field, value);
        // The check reads the edited values from the query; nothing has been saved at this point.
        const std::optional<DrugRowProblem> problem = CheckDrugRows(q, DrugRowRules{});
        QCOMPARE(problem.has_value(), !message.isEmpty());
        if (problem) {
            QCOMPARE(problem->message, message);
            // Row and field must point at the cell that was changed. For the code used twice this
            // means the edited row is reported, not the row that had the code before.
            QCOMPARE(problem->row, row);
            QCOMPARE(problem->field, field);
        }
    }

    // Two workstations change the same drug: the second save stops and writes nothing.
    void secondWorkstationDoesNotOverwriteTheFirst()
    {
        YkQuery first, second;
        // Both lists are opened before either is saved, so both start from the same state of drug
        // 2.
        openList(first);
        openList(second);
        first.SetValue(rowOf(first, 2), QStringLiteral("YPGG00"), QStringLiteral("0.25g*10片"));
        {
            // The block ends the first transaction before the second workstation begins its own.
            DbTransaction t;
            SaveDrugRows(first, DrugSaveContext{});
            t.commit();
        }
        second.SetValue(rowOf(second, 2), QStringLiteral("YPGG00"), QStringLiteral("0.5g*6片"));
        // Drug 4 was touched by nobody else and could be saved on its own. It is changed here to
        // show that the conflict on drug 2 stops it as well.
        second.SetValue(rowOf(second, 4), QStringLiteral("YPGG00"), QStringLiteral("0.5g*3片"));
        bool conflict = false;
        try {
            DbTransaction t;
            SaveDrugRows(second, DrugSaveContext{});
            t.commit();
        } catch (const StateConflictError &e) {
            // The exception leaves the block before commit(), and its text must tell the user that
            // another operator changed the drug.
            conflict = e.message().contains(QStringLiteral("已被其他操作员修改"));
        }
        QVERIFY(conflict);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00=2 AND YPGG00='0.25g*10片'")), 1);
        // 0.25g*6片 is the value drug 4 had before, so nothing of the second save has remained.
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00=4 AND YPGG00='0.25g*6片'")), 1);
        // The first workstation goes on with its own saved row.
        first.SetValue(rowOf(first, 2), QStringLiteral("YPGG00"), QStringLiteral("0.25g*20片"));
        DbTransaction t;
        // The list is not reopened between the two saves. The first save must therefore leave its
        // query in step with the stored row, or this one would be taken for a conflict with
        // itself.
        SaveDrugRows(first, DrugSaveContext{});
        t.commit();
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00=2 AND YPGG00='0.25g*20片'")), 1);
    }

    // Chosen classes replace the drug's rows; a drug whose classes were not chosen
    // again keeps its rows however long its list is.
    void insurancePharmacologyIsRewrittenOnlyWhenChosen()
    {
        f.db->admin(QStringLiteral("INSERT INTO BM_YBYLZD (YLID00,FLID00,CC0000,PXH000,YLMC00) VALUES"
                                   " (1,NULL,1,1,'抗感染药'),(2,1,2,1,'青霉素类'),(3,1,2,2,'头孢类')"));
        // Drug 1 starts with class 2 and drug 4 with class 1.
        f.db->admin(QStringLiteral("INSERT INTO BM_YDYBYL (YPNM00,YLID00) VALUES (1,2),(4,1)"));
        YkQuery q;
        openList(q);
        QCOMPARE(q.Value(rowOf(q, 1), QStringLiteral("YBYLID")).toString(), QStringLiteral("2"));
        QCOMPARE(q.Value(rowOf(q, 1), QStringLiteral("YBYLMC")).toString(), QStringLiteral("青霉素类"));
        // YBYLXG set to 1 marks the classes as chosen. Drug 4 is changed below without the mark,
        // so its row is saved but its classes must stay.
        q.SetValue(rowOf(q, 1), QStringLiteral("YBYLXG"), QStringLiteral("1"));
        q.SetValue(rowOf(q, 1), QStringLiteral("YBYLID"), QStringLiteral("1,3"));
        q.SetValue(rowOf(q, 4), QStringLiteral("YPGG00"), QStringLiteral("0.25g*3片"));
        {
            DbTransaction t;
            SaveDrugRows(q, DrugSaveContext{});
            t.commit();
        }
        // The old class 2 is gone and not merged with the new choice, which would give 1,2,3.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT SF_YK_GetYBYLID(1)")).toString(), QStringLiteral("1,3"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT SF_YK_GetYBYLMC('1,3')")).toString(),
                 QStringLiteral("抗感染药/头孢类"));
        QCOMPARE(count(QStringLiteral("BM_YDYBYL"), QStringLiteral("YPNM00=4 AND YLID00=1")), 1);
        q.SetValue(rowOf(q, 1), QStringLiteral("YBYLXG"), QStringLiteral("1"));
        // With the mark set, an empty list is a choice too and removes the drug's rows. Only the
        // missing mark means that the classes are to be left alone.
        q.SetValue(rowOf(q, 1), QStringLiteral("YBYLID"), QString());
        DbTransaction t;
        SaveDrugRows(q, DrugSaveContext{});
        t.commit();
        QCOMPARE(count(QStringLiteral("BM_YDYBYL"), QStringLiteral("YPNM00=1")), 0);
    }
};

// No widget is used here, so a QCoreApplication is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDrugList)
#include "tst_druglist.moc"
