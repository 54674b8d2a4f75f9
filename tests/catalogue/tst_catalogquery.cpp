// The two read-only catalogue queries: only the store's drugs mapped for patient
// class 3 at its first centre (every store's at site 13, optionally by import
// date), and the charge items of the active drugs by patient class and centre,
// never of patient class 1.
#include "../requisition/entryfixture.h"
#include "catalogue/mzsf_ybsfxm.h"
#include "catalogue/yk_ydcx.h"
#include "foundation/expandcombobox.h"
#include "foundation/site.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>

// Checks the two query screens by what they list: each test fills the mapping tables, shows a
// screen and compares the rows it holds with the expected ones. Expectations are written as
// indexes into drugs, because the ids are known only after seed() has read them from the database.
// seed() therefore has to run before an index is turned into an id, and before the screen is
// shown. The fixture is started and finished around each data row, so a test may change the tables
// freely.
class TestCatalogQuery : public QObject
{
    Q_OBJECT
    EntryFixture f;
    QList<int> drugs; // four active drugs of the store

    // Centres "20" (first) and "21"; drug 0 mapped at "20" as class "4", drug 1 only at
    // "21", drug 2 not mapped, drug 3 mapped at "20" but kept by another store and
    // imported on 2026-01-05.
    void seed()
    {
        // The order by YPBM00 fixes which drug gets which index, so that the data rows below mean
        // the same drug in each run.
        QSqlQuery q = His().exec(QStringLiteral("SELECT YPNM00 FROM BM_YD0000 WHERE TZRQ00 IS NULL AND YKBMBH=24 AND "
                                                "LBBH00 IS NOT NULL ORDER BY YPBM00 LIMIT 4"));
        drugs.clear();
        while (q.next())
            drugs << q.value(0).toInt();
        // With fewer than four drugs, drugs.at(3) below would reach past the end of the list; the
        // failed check leaves seed() before that.
        QCOMPARE(drugs.size(), 4);
        f.db->admin(QStringLiteral("DELETE FROM BM_BRFBB0"));
        f.db->admin(QStringLiteral("INSERT INTO BM_BRFBB0 VALUES (1,'自费'),(3,'医保'),(4,'公费')"));
        f.db->admin(QStringLiteral("INSERT INTO IC_YBBRLB(YBLB00,FBBH00,YBZXLB,YBMC00) VALUES "
                                   "('20',3,'20','市医保'),('21',3,'21','省医保'),('31',4,'31','公费中心')"));
        // The item code is "X" and the drug's id, so a drug with id 12 gets "X12". The BM_YBSFXM
        // row below uses the same form, which is how it meets the mapping of drug 0.
        auto map = [this](int drug, int cls, const QString &centre, const QString &kind) {
            f.db->admin(QStringLiteral("INSERT INTO BM_YBSFDY(SFXMID,SFYP00,YBZXLB,FBBH00,YBXMBH,YBLB00,ZFBL00) "
                                       "VALUES (?,'Y',?,?,?,?,0.1)"),
                        {drug, centre, cls, QStringLiteral("X%1").arg(drug), kind});
        };
        map(drugs.at(0), 3, "20", "4");
        map(drugs.at(1), 3, "21", "5");
        map(drugs.at(3), 3, "20", "5");
        // These two rows are there to be left out: class 1 would add "0:1" to the charge items,
        // and class 4 at "31" would bring drug 1 into the catalogue query, which expects drug 0
        // alone.
        map(drugs.at(0), 1, "20", "4");
        map(drugs.at(1), 4, "31", "5");
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXM(XMBH00,YBZXLB,FBBH00,BZ0000) VALUES (?,'20',3,'限二级以上')"),
                    {QStringLiteral("X%1").arg(drugs.at(0))});
        // Has to follow the reading of the ids, since that query takes only drugs still kept by
        // store 24.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YKBMBH=25, DRRQ00='20260105' WHERE YPNM00=?"), {drugs.at(3)});
    }

    // Sorted, so the order of the screen's rows doesn't matter. Duplicates are kept: a drug listed
    // twice fails the comparison.
    static QList<int> numbers(const YkQuery *q, const QString &field)
    {
        QList<int> n;
        for (int r = 0; r < q->RecordCount(); ++r)
            n << q->Value(r, field).toInt();
        std::sort(n.begin(), n.end());
        return n;
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void catalogueQuery_data()
    {
        QTest::addColumn<bool>("site13");
        QTest::addColumn<QString>("imported");    // "from-to" ticks the import date
        QTest::addColumn<QList<int>>("expected"); // indexes into drugs
        QTest::newRow("the store's mapped drugs") << false << "" << QList<int>{0};
        QTest::newRow("site 13: every store's") << true << "" << QList<int>{0, 3};
        QTest::newRow("site 13: by import date") << true << "20260101-20260110" << QList<int>{3};
        // The same drug as with the dates in order; the test also checks that the two date fields
        // themselves stand in order after the refresh.
        QTest::newRow("site 13: dates the wrong way round") << true << "20260110-20260101" << QList<int>{3};
        // The range starts on 6 January, one day after drug 3's import date.
        QTest::newRow("site 13: outside the dates") << true << "20260106-20260110" << QList<int>{};
    }
    void catalogueQuery()
    {
        QFETCH(bool, site13);
        QFETCH(QString, imported);
        QFETCH(QList<int>, expected);
        seed();
        if (site13)
            ParamYK_YYGXH = QStringLiteral("13");
        TfrmYK_YDCX screen;
        screen.show();
        screen.ECmb_YPLB->SetItemIndex(screen.ECmb_YPLB->count() - 1); // <全部>
        if (!imported.isEmpty()) {
            screen.CbDRRQ->setChecked(true);
            QVERIFY(screen.DtpFrom->isEnabled());
            screen.DtpFrom->setDate(QDate::fromString(imported.section('-', 0, 0), QStringLiteral("yyyyMMdd")));
            screen.DtpTo->setDate(QDate::fromString(imported.section('-', 1, 1), QStringLiteral("yyyyMMdd")));
            // Only the dated cases click refresh. In the others the rows must already be there
            // from showing the screen and choosing the class.
            screen.TBtnRefreshClick();
            QVERIFY(screen.DtpFrom->date() <= screen.DtpTo->date());
        }
        QList<int> want;
        for (int i : expected)
            want << drugs.at(i);
        std::sort(want.begin(), want.end());
        QCOMPARE(numbers(screen.QueryYD, QStringLiteral("YPNM00")), want);
        // Drug 0 was mapped with "4", which the screen has to give as 甲类药品. The first row is read
        // for this, also when drug 3 is listed with it.
        if (!want.isEmpty() && expected.first() == 0) {
            screen.QueryYD->SetRecNo(0);
            QCOMPARE(screen.QueryYD->FieldValue("YBLB00").toString(), QStringLiteral("甲类药品"));
            QCOMPARE(screen.QueryYD->FieldValue("FLAG00").toString(), QStringLiteral("0"));
        }
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
    }

    void chargeItems_data()
    {
        QTest::addColumn<QString>("patientClass");
        QTest::addColumn<QStringList>("centres");
        QTest::addColumn<QStringList>("rows"); // drug index:patient class
        // Drug 2 has no mapping and so appears nowhere. Drug 3 does appear, although another store
        // keeps it.
        QTest::newRow("no class chosen") << "" << QStringList{} << QStringList{"0:3", "1:3", "1:4", "3:3"};
        // 省医保 is listed first and is centre "21", where only drug 1 is mapped.
        QTest::newRow("医保") << "医保" << QStringList{"省医保", "市医保"} << QStringList{"1:3"};
        QTest::newRow("公费") << "公费" << QStringList{"公费中心"} << QStringList{"1:4"};
    }
    void chargeItems()
    {
        QFETCH(QString, patientClass);
        QFETCH(QStringList, centres);
        QFETCH(QStringList, rows);
        seed();
        TfrmMZSF_YBSFXM screen;
        screen.show();
        QCOMPARE(screen.ComboFB->count(), 2); // never patient class 1
        if (!patientClass.isEmpty()) {
            screen.ComboFB->setCurrentText(patientClass);
            QStringList shown;
            for (int i = 0; i < screen.ComboYBLB->count(); ++i)
                shown << screen.ComboYBLB->itemText(i);
            QCOMPARE(shown, centres);
        }
        screen.TBtnRefreshClick();
        QStringList got;
        // A drug that isn't among the four would get index -1 here and so fail the comparison.
        for (int r = 0; r < screen.QueryXM->RecordCount(); ++r)
            got << QStringLiteral("%1:%2")
                       .arg(drugs.indexOf(screen.QueryXM->Value(r, "SFXMID").toInt()))
                       .arg(screen.QueryXM->Value(r, "FBBH00").toInt());
        got.sort();
        QCOMPARE(got, rows);
    }

    // The remark comes from the centre's charge item, the amount from the drug's price.
    void chargeItemRemarkAndAmount()
    {
        seed();
        TfrmMZSF_YBSFXM screen;
        screen.show();
        screen.ComboFB->setCurrentText(QStringLiteral("医保"));
        screen.ComboYBLB->SetItemIndex(1); // 市医保
        screen.TBtnRefreshClick();
        // Drugs 0 and 3 are mapped at "20" for class 3. Their order isn't assumed, so the next
        // line looks for drug 0's row.
        QCOMPARE(screen.QueryXM->RecordCount(), 2);
        const int row = screen.QueryXM->Value(0, "SFXMID").toInt() == drugs.at(0) ? 0 : 1;
        QCOMPARE(screen.QueryXM->Value(row, "BZ0000").toString(), QStringLiteral("限二级以上"));
        const QVariant price =
            f.db->adminValue(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00=?"), {drugs.at(0)});
        QCOMPARE(screen.QueryXM->Value(row, "XMJE00").toDouble(), price.toDouble());
    }
};

QTEST_MAIN(TestCatalogQuery)
#include "tst_catalogquery.moc"
