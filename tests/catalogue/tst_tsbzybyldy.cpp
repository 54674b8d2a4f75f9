// Special diseases and their insurance pharmacology classes: ticking a branch
// grants each class of it, a class granted twice is left alone, and the chosen
// centre's grants are copied to the other centres' diseases of the same code.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_tsbzybyldy.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QTreeWidget>

class TestTsbzybyldy : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TFrmYK_TSBZYBYLDY> screen;

    // Two centres "12" and "13" (a member kind "121" of "12" is no centre), their
    // diseases, and the classes 1 > 2 > 3 and 4.
    // The centres are the fixture's own: the demo hospital's are taken away.
    void noCentres() { f.db->admin(QStringLiteral("DELETE FROM IC_YBBRLB")); }

    void seed()
    {
        noCentres();
        f.db->admin(QStringLiteral("INSERT INTO IC_YBBRLB(YBLB00,FBBH00,YBZXLB,YBMC00) VALUES "
                                   "('12',3,'12','市医保'),('13',3,'13','省医保'),('121',3,'12','市职工')"));
        f.db->admin(
            QStringLiteral("INSERT INTO BM_TSBZB0(BH0000,YBZXLB,TSBZMC) VALUES "
                           "('M01','12','高血压'),('M02','12','糖尿病'),('M01','13','高血压'),('M03','13','肿瘤')"));
        f.db->admin(
            QStringLiteral("INSERT INTO BM_YBYLZD(YLID00,FLID00,CC0000,PXH000,YLMC00,YXBZ00) VALUES "
                           "(1,0,1,1,'心血管','1'),(2,1,2,1,'降压','1'),(3,2,3,1,'利尿','1'),(4,0,1,2,'降糖','1')"));
    }

    void grant(const QString &disease, const QString &centre, int cls)
    {
        f.db->admin(QStringLiteral("INSERT INTO BM_TSBZYL VALUES (nextval('SQ_BM_TSBZYL_ID0000'),?,?,?)"),
                    {disease, centre, cls});
    }

    // The classes granted to a disease of a centre, "1,2,2".
    QString grants(const QString &disease, const QString &centre)
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(YLID00::text, ',' ORDER BY YLID00),'') "
                                        "FROM BM_TSBZYL WHERE BH0000=? AND YBZXLB=?"),
                         {disease, centre})
            .toString();
    }

    void open()
    {
        screen = std::make_unique<TFrmYK_TSBZYBYLDY>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
    }

    bool ticked(int cls) { return screen->NodeOf(cls)->checkState(0) == Qt::Checked; }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        screen.reset();
        f.finish();
    }

    void opensOnTheFirstCentreAndDisease()
    {
        seed();
        grant("M01", "12", 4);
        open();
        QCOMPARE(screen->CmbYBZX->count(), 2);
        QCOMPARE(screen->CmbYBZX->CurrentValue(), QStringLiteral("12"));
        QCOMPARE(screen->QueryTSBZ->RecordCount(), 2);
        QCOMPARE(screen->QueryTSBZ->FieldValue("TSBZMC").toString(), QStringLiteral("高血压"));
        QCOMPARE(screen->QueryTSBZ->FieldValue("YBZXMC").toString(), QStringLiteral("市医保"));
        QTreeWidgetItem *root = screen->TreeViewYBYL->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部"));
        QCOMPARE(screen->NodeOf(3)->parent(), screen->NodeOf(2));
        QCOMPARE(screen->NodeOf(3)->text(0), QStringLiteral("1.1.1.利尿"));
        QVERIFY(ticked(4));
        QVERIFY(!ticked(1));
        // Another disease shows its own ticks.
        screen->QueryTSBZ->SetRecNo(1);
        QVERIFY(!ticked(4));
    }

    // Ticking a class ticks its branch; each class is granted apart, and a class no
    // longer ticked is revoked.
    void saveGrantsTheBranchAndRevokes()
    {
        seed();
        grant("M01", "12", 4);
        open();
        screen->TreeNodeClick(screen->NodeOf(1)); // browsing: no effect
        QVERIFY(!ticked(1));
        screen->BtnAddClick();
        screen->TreeNodeClick(screen->NodeOf(1));
        QVERIFY(ticked(2) && ticked(3));
        screen->TreeNodeClick(screen->NodeOf(4));
        screen->TreeNodeClick(screen->TreeViewYBYL->topLevelItem(0)); // the root is not a class
        screen->BtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(grants("M01", "12"), QStringLiteral("1,2,3"));
        QCOMPARE(grants("M02", "12"), QString());
        QVERIFY(!screen->Editing);
        QVERIFY(ticked(3));
    }

    void classGrantedTwiceIsLeftAlone_data()
    {
        QTest::addColumn<bool>("untick");
        QTest::newRow("unticked") << true;
        QTest::newRow("left ticked") << false;
    }
    void classGrantedTwiceIsLeftAlone()
    {
        QFETCH(bool, untick);
        seed();
        grant("M01", "12", 2);
        grant("M01", "12", 2);
        open();
        screen->BtnAddClick();
        if (untick)
            screen->TreeNodeClick(screen->NodeOf(2));
        screen->BtnSaveClick();
        QCOMPARE(grants("M01", "12"), QStringLiteral("2,2"));
    }

    void cancelDropsTicks()
    {
        seed();
        open();
        screen->BtnAddClick();
        screen->TreeNodeClick(screen->NodeOf(4));
        screen->BtnCancelClick();
        QVERIFY(!ticked(4));
        QCOMPARE(grants("M01", "12"), QString());
    }

    // The other centres' diseases of the same code receive exactly the chosen
    // centre's grants; a disease without a counterpart keeps its own.
    void syncCopiesToOtherCentres()
    {
        seed();
        grant("M01", "12", 1);
        grant("M01", "12", 2);
        grant("M01", "13", 4);
        grant("M03", "13", 4);
        open();
        screen->BtnSyncClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(grants("M01", "13"), QStringLiteral("1,2"));
        QCOMPARE(grants("M03", "13"), QStringLiteral("4"));
        QCOMPARE(grants("M01", "12"), QStringLiteral("1,2"));
    }

    void changingTheCentreRefreshes()
    {
        seed();
        open();
        screen->CmbYBZX->SetItemIndex(1);
        QCOMPARE(screen->QueryTSBZ->RecordCount(), 2);
        QCOMPARE(screen->QueryTSBZ->FieldValue("YBZXLB").toString(), QStringLiteral("13"));
    }

    void noCentreLeavesTheScreenEmpty()
    {
        noCentres();
        open();
        QCOMPARE(screen->CmbYBZX->count(), 0);
        QCOMPARE(screen->QueryTSBZ->RecordCount(), 0);
        QCOMPARE(screen->TreeViewYBYL->topLevelItemCount(), 0);
        QVERIFY(f.prompter->texts().isEmpty());
    }
};

QTEST_MAIN(TestTsbzybyldy)
#include "tst_tsbzybyldy.moc"
