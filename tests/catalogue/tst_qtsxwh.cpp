// Other attributes and maximum prices of the drugs the store created: which drugs
// are listed, the manufacturer look-up over the grid, the generic name's initials,
// and edits written together or not at all.
#include "../requisition/entryfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/classlookups.h"
#include "catalogue/importdaterow.h"
#include "catalogue/yk_qtsxwh.h"
#include "catalogue/yk_zgdjwh.h"
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>

// Drives two drug-maintenance screens against the fixture's database and checks both sides: what
// the screen's QueryDrug holds and what the stored row holds. Each test first sets its parameters,
// clock or changed rows, then calls open, which shows one screen and picks its last category.
// Drugs are named by number and turned into rows through rowOf, because a row depends on the
// current listing. Edits run through the screen's own handlers, from TBtnEditClick to
// TBtnSaveClick or TBtnCancelClick, and column reads the result straight from the table.
class TestQtsxwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Held by the base type so that either screen fits. It is the only owner: the pointer open
    // returns is good until the next reset.
    std::unique_ptr<TfrmOperateModel> screen;

    template <class Screen> Screen *open()
    {
        auto *s = new Screen;
        screen.reset(s);
        s->show();
        // QApplication::focusWidget() answers only for the active window, and the look-up tests
        // depend on it.
        QApplication::setActiveWindow(s);
        QTest::qWait(0);
        TExpandComboBox *box = s->FilterBar->ECmb_YPLB;
        // The last entry lists every category, and count() - 1 finds it however many there are.
        box->SetItemIndex(box->count() - 1);
        return s;
    }

    // Keeps the rows' order, so comparing the result with a list checks the sorting as well as the
    // choice of drugs.
    static QList<int> listed(YkQuery *q)
    {
        QList<int> drugs;
        for (int row = 0; row < q->RecordCount(); ++row)
            drugs << q->Value(row, QStringLiteral("YPNM00")).toInt();
        return drugs;
    }

    // Gives -1 for a drug that isn't listed, so ask only for one the current filter shows.
    static int rowOf(YkQuery *q, int drug) { return int(listed(q).indexOf(drug)); }

    QString column(int drug, const QString &field)
    {
        // A column name can't be bound as a parameter, hence the joined text; callers pass
        // literals only. The cast to text keeps a price's stored decimals, so 12.5 reads back as
        // "12.5000".
        return f.db
            ->adminValue(QStringLiteral("SELECT ") + field + QStringLiteral("::text FROM BM_YD0000 WHERE YPNM00=?"),
                         {drug})
            .toString();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        screen.reset();
        // Drops a fixed clock so that its date doesn't carry over into the next test.
        SetClockSource({});
        f.finish();
    }

    void stoppedAndOtherStoresDrugsAreNotListed_data()
    {
        QTest::addColumn<bool>("maximumPrices");
        QTest::newRow("other attributes") << false;
        QTest::newRow("maximum prices") << true;
    }
    void stoppedAndOtherStoresDrugsAreNotListed()
    {
        QFETCH(bool, maximumPrices);
        // Drug 3 gets a stop date and drug 4 moves to another store. The count below is taken
        // afterwards and so already lacks drug 4; only drug 3 has to be subtracted. With ten drugs
        // at first, the count gives nine and the list must show eight.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250601' WHERE YPNM00=3"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YKBMBH=31 WHERE YPNM00=4"));
        YkQuery *q = maximumPrices ? open<TfrmYK_ZGDJWH>()->QueryDrug : open<TfrmYK_QTSXWH>()->QueryDrug;
        // the store's own drugs, less the stopped one
        QCOMPARE(q->RecordCount(), f.count(QStringLiteral("BM_YD0000"), QStringLiteral("YKBMBH=24")) - 1);
        QVERIFY(!listed(q).contains(3));
        QVERIFY(!listed(q).contains(4));
    }

    // Typing into the maker's cell opens its look-up with the letter; the chosen maker's
    // name and code go into the row and Save writes the code.
    void makerLookupWritesTheCode()
    {
        auto *s = open<TfrmYK_QTSXWH>();
        YkGrid *grid = s->DBGridEh1;
        s->QueryDrug->SetRecNo(rowOf(s->QueryDrug, 1));
        s->TBtnEditClick();
        grid->setSelectedIndex(FindColumnIndex(grid, QStringLiteral("SCCJZW")));
        grid->setFocus();
        // Press and release are sent apart because the press moves the focus: the release must go
        // to the look-up, as it would from a real keyboard.
        QTest::keyPress(grid, 'l');
        QCOMPARE(QApplication::focusWidget(), s->IEdtSCCJ);
        QCOMPARE(s->IEdtSCCJ->text(), QStringLiteral("l"));
        // While the look-up is open the cell holds a single space, not the typed letter.
        QCOMPARE(s->QueryDrug->FieldValue(QStringLiteral("SCCJZW")).toString(), QStringLiteral(" "));
        QTest::keyRelease(QApplication::focusWidget(), 'l');
        QCoreApplication::processEvents();
        // Together with the first "l" this makes "lcyy", the initials of 蓝川药业.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cyy"));
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!s->IEdtSCCJ->isVisible());
        QCOMPARE(s->QueryDrug->FieldValue(QStringLiteral("SCCJZW")).toString(), QStringLiteral("蓝川药业股份有限公司"));
        s->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(s->EditMode, 0);
        // The grid shows the name, but the table must receive the maker's code.
        QCOMPARE(column(1, QStringLiteral("SCCJBH")), QStringLiteral("000006"));
    }

    void lookupLeftWithoutChoiceKeepsTheCode()
    {
        auto *s = open<TfrmYK_QTSXWH>();
        s->QueryDrug->SetRecNo(rowOf(s->QueryDrug, 1));
        s->TBtnEditClick();
        s->DBGridEh1->setSelectedIndex(FindColumnIndex(s->DBGridEh1, QStringLiteral("SCCJZW")));
        s->DBGridEh1->setFocus();
        QTest::keyClick(s->DBGridEh1, Qt::Key_H);
        QCOMPARE(QApplication::focusWidget(), s->IEdtSCCJ);
        // Called directly to stand for the focus leaving the look-up. The typed H was only a
        // search letter, so Save must leave the code as it was.
        s->LookupExit(s->IEdtSCCJ);
        s->TBtnSaveClick();
        QCOMPARE(column(1, QStringLiteral("SCCJBH")), QStringLiteral("000001"));
    }

    // Cancel keeps what was typed on screen; the next Save writes it, with the
    // generic name's initials.
    void cancelKeepsTheTypedValues()
    {
        auto *s = open<TfrmYK_QTSXWH>();
        const int row = rowOf(s->QueryDrug, 2);
        s->TBtnEditClick();
        s->QueryDrug->SetValue(row, QStringLiteral("EYPMC0"), QStringLiteral("Cefuroxime"));
        s->QueryDrug->SetValue(row, QStringLiteral("YPTYM0"), QStringLiteral("头孢呋辛"));
        // The initials follow as soon as the generic name is set, before any Save: 头孢呋辛 gives
        // TBFX.
        QCOMPARE(s->QueryDrug->Value(row, QStringLiteral("PYSMTY")).toString(), QStringLiteral("TBFX"));
        s->TBtnCancelClick();
        QCOMPARE(s->EditMode, 0);
        QCOMPARE(s->QueryDrug->Value(row, QStringLiteral("EYPMC0")).toString(), QStringLiteral("Cefuroxime"));
        // The screen still shows the typed name here while the table has none, so Cancel has
        // neither written it nor dropped it.
        QCOMPARE(column(2, QStringLiteral("EYPMC0")), QString());
        // Nothing is typed again: this second Edit and Save must still find the earlier values as
        // changes.
        s->TBtnEditClick();
        s->TBtnSaveClick();
        QCOMPARE(column(2, QStringLiteral("EYPMC0")), QStringLiteral("Cefuroxime"));
        QCOMPARE(column(2, QStringLiteral("PYSMTY")), QStringLiteral("TBFX"));
    }

    void typedPriceIsKeptWhereTheScreenOffersIt_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("stored");
        QTest::newRow("offered") << QStringLiteral("Y") << QStringLiteral("12.5000");
        // The empty result means that nothing is stored, although the test sets the same 12.5 in
        // both runs.
        QTest::newRow("not offered") << QStringLiteral("N") << QString();
    }
    void typedPriceIsKeptWhereTheScreenOffersIt()
    {
        QFETCH(QString, offered);
        QFETCH(QString, stored);
        ParamYK_QTSXSFWHDJ = offered;
        auto *s = open<TfrmYK_QTSXWH>();
        QCOMPARE(s->DBGridEh1->column(FindColumnIndex(s->DBGridEh1, QStringLiteral("ZFZGDJ"))).ReadOnly,
                 offered == QStringLiteral("N"));
        s->TBtnEditClick();
        // Goes to the query directly and so gets past the read-only grid column. With "N" it is
        // therefore Save that must leave the price out.
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 5), QStringLiteral("ZFZGDJ"), 12.5);
        s->TBtnSaveClick();
        QCOMPARE(column(5, QStringLiteral("ZFZGDJ")), stored);
    }

    void maximumPricesAreWrittenTogether()
    {
        auto *s = open<TfrmYK_ZGDJWH>();
        s->TBtnEditClick();
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 5), QStringLiteral("ZFZGDJ"), 6.2);
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 5), QStringLiteral("BZ0000"), QStringLiteral("限价"));
        // Not a number, so this row makes the whole Save fail, including the valid price of drug
        // 5.
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 6), QStringLiteral("ZFZGDJ"), QStringLiteral("x1"));
        s->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("数据出错.")});
        // Still in edit mode after the refusal, so the user can correct the entry and save again.
        QCOMPARE(s->EditMode, 2);
        QCOMPARE(column(5, QStringLiteral("ZFZGDJ")), QString());
        // Only drug 6 is corrected. Drug 5's price and remark are not set again and must have
        // outlasted the failed Save.
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 6), QStringLiteral("ZFZGDJ"), 30);
        s->TBtnSaveClick();
        QCOMPARE(s->EditMode, 0);
        QCOMPARE(column(5, QStringLiteral("ZFZGDJ")) + QLatin1Char('/') + column(5, QStringLiteral("BZ0000")),
                 QStringLiteral("6.2000/限价"));
        QCOMPARE(column(6, QStringLiteral("ZFZGDJ")), QStringLiteral("30.0000"));
        // Cancel drops what was typed.
        s->TBtnEditClick();
        s->QueryDrug->SetValue(rowOf(s->QueryDrug, 5), QStringLiteral("BZ0000"), QStringLiteral("改"));
        s->TBtnCancelClick();
        // Back to the saved remark, unlike the other screen, where Cancel leaves the typed values
        // in place.
        QCOMPARE(s->QueryDrug->Value(rowOf(s->QueryDrug, 5), QStringLiteral("BZ0000")).toString(),
                 QStringLiteral("限价"));
    }

    // At site 13 the class look-ups stand in for the lists: locked while every category
    // is listed; with a category and no class chosen the whole category is listed.
    void classLookupsAtSite13()
    {
        // Set before open, since the look-ups must already exist on the filter bar once the screen
        // is built.
        ParamYK_YYGXH = QStringLiteral("13");
        auto *s = open<TfrmYK_QTSXWH>();
        TClassLookups *lookups = s->FilterBar->Lookups;
        QVERIFY(lookups);
        QVERIFY(!s->FilterBar->ECmb_YPYL->isVisible());
        QVERIFY(lookups->IEdtYL->isReadOnly());
        QVERIFY(lookups->IEdtJX->isReadOnly());
        // The first entry is the category with LBBH00 '0', as the count below shows; choosing it
        // unlocks the look-ups.
        s->FilterBar->ECmb_YPLB->SetItemIndex(0);
        QVERIFY(!lookups->IEdtYL->isReadOnly());
        QCOMPARE(s->QueryDrug->RecordCount(),
                 f.count(QStringLiteral("BM_YD0000"), QStringLiteral("YKBMBH=24 AND LBBH00='0' AND TZRQ00 IS NULL")));
        // The initials of 抗微生物, which lead to the class checked below.
        ChooseInLookup(lookups->IEdtYL, QStringLiteral("kwsw"));
        QCOMPARE(listed(s->QueryDrug), (QList<int>{1, 2, 3, 4, 5, 24}));
        QCOMPARE(s->FilterBar->PharmacologyCaption(), QStringLiteral("抗微生物药"));
        // Going back to the entry for all categories must both clear the chosen class and lock its
        // look-up again.
        s->FilterBar->ECmb_YPLB->SetItemIndex(s->FilterBar->ECmb_YPLB->count() - 1);
        QVERIFY(lookups->IEdtYL->text().isEmpty());
        QVERIFY(lookups->IEdtYL->isReadOnly());
    }

    void importDatesAreSwappedWhenReversed()
    {
        ParamYK_YYGXH = QStringLiteral("13");
        SetClockSource([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET DRRQ00='20260101'"));
        // Every drug was imported on 1 January except 2 and 3, on 1 March. The dates entered below
        // run from 5 March back to 1 February; swapped, they span 1 February to 5 March and take
        // in just these two. Taken as entered, no date could match.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET DRRQ00='20260301' WHERE YPNM00 IN (2,3)"));
        auto *s = open<TfrmYK_QTSXWH>();
        QVERIFY(s->ImportDates->isVisible());
        s->ImportDates->CheckBox->setChecked(true);
        s->ImportDates->StartDate->setDate(QDate(2026, 3, 5));
        s->ImportDates->EndDate->setDate(QDate(2026, 2, 1));
        s->TBtnRefreshClick();
        QCOMPARE(listed(s->QueryDrug), (QList<int>{2, 3}));
        // The footer's count must follow the filtered list, not the whole store.
        QCOMPARE(s->DBGridEh1->footerText(0, 3), QStringLiteral("2"));
    }
};

// Supplies the main function with the QApplication that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestQtsxwh)
#include "tst_qtsxwh.moc"
