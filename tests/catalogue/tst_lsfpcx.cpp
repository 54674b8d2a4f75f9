// Which stores and pharmacies keep a drug: the whole catalogue is listed, stopped
// drugs and other stores' drugs included, and the holders follow the current drug.
#include "../requisition/entryfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/importdaterow.h"
#include "catalogue/yk_lsfpcx.h"
#include "classfilterfixture.h"
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/modal.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "listprint.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QTabWidget>

// Operates the real screen and reads its queries and widgets back. Rows are prepared through the
// fixture before open(), and the drug list stays closed until a category is chosen, which is why
// the cases call ChooseAllCategories() first. From then on the current record of QueryDrug decides
// what QueryStore and QueryPharmacy hold, so moving the record with goTo() is enough to reload
// both.
class TestLsfpcx : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_LSFPCX> screen;

    void open() { ShowActiveScreen(screen); }

    // Moves the query's current record and leaves the detail queries to follow by themselves. An
    // unlisted drug fails the case.
    void goTo(int drug)
    {
        YkQuery *q = screen->QueryDrug;
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, QStringLiteral("YPNM00")).toInt() == drug) {
                q->SetRecNo(row);
                return;
            }
        QFAIL("drug not listed");
    }

    static QStringList names(YkQuery *q)
    {
        QStringList s;
        for (int row = 0; row < q->RecordCount(); ++row)
            s << q->Value(row, QStringLiteral("BMMC00")).toString();
        // Sorting makes the comparison independent of the order in the query. Expected lists must
        // be written in the same order, by character code: 住 comes before 门.
        s.sort();
        return s;
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        // The screen goes first, while the database its queries use is still there.
        screen.reset();
        f.finish();
    }

    // The list prints with its page numbers counted, not the page macro's own text.
    void printNumbersItsPages()
    {
        open();
        ChooseAllCategories(screen->FilterBar);
        const PrintedList printed = PrintListToPreview(screen.get());
        ExpectCountedPages(printed, QStringLiteral("药品总库存信息"));
    }

    void holdersFollowTheDrug()
    {
        // Drug 2 gets a row in two pharmacies and keeps its row in the store.
        f.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH,YPNM00) VALUES (31,2),(32,2)"));
        // Drug 3 loses its empty store row, so that it is held nowhere.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YPNM00=3 AND KCSL00=0"));
        // Drug 4 is stopped and assigned to another store, yet its stock row in the central store
        // stays. It must still be listed, and its holder must come from the stock row.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250601', YKBMBH=31 WHERE YPNM00=4"));
        open();
        QVERIFY(!screen->QueryDrug->Active());
        QCOMPARE(screen->PageDetails->currentWidget(), screen->TabPharmacy);
        ChooseAllCategories(screen->FilterBar);
        QCOMPARE(screen->QueryDrug->RecordCount(), f.count(QStringLiteral("BM_YD0000")));
        goTo(2);
        QCOMPARE(names(screen->QueryPharmacy), (QStringList{QStringLiteral("住院药房"), QStringLiteral("门诊药房")}));
        QCOMPARE(names(screen->QueryStore), QStringList{QStringLiteral("中心药库")});
        goTo(3);
        // A drug without holders has to clear both lists; the names of drug 2 must not remain.
        QVERIFY(screen->QueryStore->IsEmpty());
        QVERIFY(screen->QueryPharmacy->IsEmpty());
        goTo(4);
        QCOMPARE(names(screen->QueryStore), QStringList{QStringLiteral("中心药库")});
        // The signal is emitted directly in place of a mouse double-click. It switches from the
        // pharmacy page, which was in front, to the store page.
        Q_EMIT screen->DBGridEh1->cellDblClick(0, 0);
        QCOMPARE(screen->PageDetails->currentWidget(), screen->TabStore);
    }

    void importDateNarrowsTheList()
    {
        // The date comes from the same clock helper that is used for the range below.
        const QString today = WorkstationNow().date().toString(QStringLiteral("yyyyMMdd"));
        // All drugs get an old date first, so that the two set to today are the only ones in the
        // range.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET DRRQ00='20200101'"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET DRRQ00=? WHERE YPNM00 IN (5,7)"), {today});
        open();
        ChooseAllCategories(screen->FilterBar);
        // The dates can be edited only while the box is ticked; the list itself is reloaded by the
        // refresh.
        QVERIFY(!screen->ImportDates->StartDate->isEnabled());
        screen->ImportDates->CheckBox->setChecked(true);
        QVERIFY(screen->ImportDates->StartDate->isEnabled());
        screen->TBtnRefreshClick();
        QCOMPARE(screen->QueryDrug->RecordCount(), 2);
        // The end before the start: the two are swapped.
        screen->ImportDates->StartDate->setDate(WorkstationNow().date().addDays(1));
        // The start is tomorrow and the end is in 2019, so read as given the range is empty.
        // Swapped, it runs from 20191231 to tomorrow and covers both 20200101 and today, hence the
        // full count.
        screen->ImportDates->EndDate->setDate(QDate(2019, 12, 31));
        screen->TBtnRefreshClick();
        QCOMPARE(screen->QueryDrug->RecordCount(), f.count(QStringLiteral("BM_YD0000")));
    }

    void codeTitleSortsBothWays()
    {
        open();
        ChooseAllCategories(screen->FilterBar);
        YkQuery *q = screen->QueryDrug;
        const QString first = q->Value(0, QStringLiteral("YPBM00")).toString();
        const QString last = q->Value(q->RecordCount() - 1, QStringLiteral("YPBM00")).toString();
        // The list must arrive in ascending order with different codes at its ends, or the clicks
        // below would prove nothing.
        QVERIFY(first < last);
        // The first click sorts ascending, which leaves the order as it was; the second one turns
        // it round.
        screen->DBGridEh1->clickTitle(0);
        QCOMPARE(q->Value(0, QStringLiteral("YPBM00")).toString(), first);
        screen->DBGridEh1->clickTitle(0);
        QCOMPARE(q->Value(0, QStringLiteral("YPBM00")).toString(), last);
        // A click on the next column's title must not sort, so the descending order stays.
        screen->DBGridEh1->clickTitle(1);
        QCOMPARE(q->Value(0, QStringLiteral("YPBM00")).toString(), last);
    }
};

// The screen consists of widgets, so a full QApplication is needed.
QTEST_MAIN(TestLsfpcx)
#include "tst_lsfpcx.moc"
