// The drug class filter bar and the store's drug membership on the demo hospital:
// the first category follows the store's name, the class lists follow the
// category, attaching creates empty stock rows, and a detach that stock or an
// unaudited document forbids detaches none of the chosen drugs.
#include "../requisition/entryfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/storemembership.h"
#include "catalogue/yk_lsypwh.h"
#include "classfilterfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <atomic>

// Works on two levels: some cases build a TClassFilterBar or call a function alone, the others
// open the screen and press its buttons. On the screen QueryUpper lists the drugs that can be
// attached and QueryLower those the store holds, and an attach or detach moves the selected rows
// from one to the other. The table YK_YPKCXX decides which side a drug is on, so the cases change
// it through the fixture before open() and count its rows afterwards. Messages to the user are
// collected by the fixture's prompter and compared word for word.
class TestLsypwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_LSYPWH> screen;

    void open() { ShowActiveScreen(screen); }

    // Drugs of the central store with no stock and no ledger row, free to detach.
    QList<int> quietDrugs(int n)
    {
        // A ledger row of any store rules the drug out, because the inner query compares only the
        // drug. The fixed order makes repeated calls return the same drugs as long as the data is
        // unchanged, and a larger n only extends the list.
        QSqlQuery q = His().exec(QStringLiteral("SELECT k.YPNM00 FROM YK_YPKCXX k WHERE k.YKBMBH=24 AND k.KCSL00=0"
                                                " AND NOT EXISTS (SELECT 1 FROM YK_YPMXZ0 m WHERE m.YPNM00=k.YPNM00)"
                                                " ORDER BY k.YPNM00 LIMIT ?"),
                                 {n});
        QList<int> drugs;
        while (q.next())
            drugs << q.value(0).toInt();
        return drugs;
    }

    // Keeps the order of the list, so comparing the result with a list of drugs checks the sorting
    // too.
    static QList<int> listed(YkQuery *q)
    {
        QList<int> drugs;
        for (int row = 0; row < q->RecordCount(); ++row)
            drugs << q->Value(row, QStringLiteral("YPNM00")).toInt();
        return drugs;
    }

    // Selects by drug and not by position. A drug that is not in the grid is passed over silently.
    void select(YkGrid *grid, const QList<int> &drugs)
    {
        YkQuery *q = grid->dataSet();
        for (int row = 0; row < q->RecordCount(); ++row)
            if (drugs.contains(q->Value(row, QStringLiteral("YPNM00")).toInt()))
                grid->selectRowNumber(row);
    }

    // Only integers go in, so the text can be placed in a statement directly. The list must not be
    // empty, since IN () is not valid SQL.
    QString inList(const QList<int> &drugs)
    {
        QStringList s;
        for (int d : drugs)
            s << QString::number(d);
        return s.join(QLatin1Char(','));
    }

    // Counts stock rows of the central store, so the result equals the size of the list when all
    // the drugs are attached and 0 when none is.
    int attached(const QList<int> &drugs)
    {
        return f.count(QStringLiteral("YK_YPKCXX"),
                       QStringLiteral("YKBMBH=24 AND YPNM00 IN (") + inList(drugs) + QLatin1Char(')'));
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        // The screen is destroyed before the fixture it draws its data from.
        screen.reset();
        f.finish();
    }

    void firstCategoryFollowsTheStoreName_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("allFirst");
        QTest::addColumn<QString>("caption");
        QTest::newRow("western") << QStringLiteral("西药库") << false << QStringLiteral("西药");
        QTest::newRow("patent before herbal") << QStringLiteral("中成药库") << false << QStringLiteral("中成药");
        QTest::newRow("herbal") << QStringLiteral("中药库") << false << QStringLiteral("中草药");
        // A name that matches no category falls back to the western one.
        QTest::newRow("none of them") << QStringLiteral("药械仓库") << false << QStringLiteral("西药");
        // The store's name picks a position, not a caption. 西药库 stands for position 0 and 成药库 for
        // position 1; with "<全部>" put in front, these positions show "<全部>" and 西药.
        QTest::newRow("all first, western") << QStringLiteral("西药库") << true << QStringLiteral("<全部>");
        QTest::newRow("all first, patent") << QStringLiteral("成药库") << true << QStringLiteral("西药");
    }
    void firstCategoryFollowsTheStoreName()
    {
        QFETCH(QString, store);
        QFETCH(bool, allFirst);
        QFETCH(QString, caption);
        // The name is a global that FillCategories() reads, so it has to be set before that call.
        SessionDeptName = store;
        using P = TClassFilterBar::AllPlace;
        // The first place is for the category list and the second for the two class lists.
        TClassFilterBar bar(nullptr, allFirst ? P::First : P::Last, P::Last, false);
        QSignalSpy changed(&bar, &TClassFilterBar::Changed);
        bar.FillCategories();
        QCOMPARE(bar.CategoryCaption(), caption);
        // The spy is connected before the filling, so this shows that filling the lists emits no
        // signal. A screen is then not made to query before the user has chosen.
        QCOMPARE(changed.count(), 0);
    }

    // The class lists follow the category; without a category they hold only "<全部>".
    void classListsFollowTheCategory()
    {
        using P = TClassFilterBar::AllPlace;
        TClassFilterBar bar(nullptr, P::Last, P::Last, false);
        SessionDeptName = QStringLiteral("中成药库");
        bar.FillCategories();
        // Two classes of the category and "<全部>", which stands last here and so has index 2.
        QCOMPARE(bar.ECmb_YPYL->count(), 3);
        QCOMPARE(bar.PharmacologyCaption(), QStringLiteral("清热解毒类"));
        QCOMPARE(bar.ECmb_YPYL->itemText(2), QStringLiteral("<全部>"));
        QSignalSpy changed(&bar, &TClassFilterBar::Changed);
        // With "<全部>" placed last, the last index stands for no particular category.
        bar.ECmb_YPLB->SetItemIndex(bar.ECmb_YPLB->count() - 1);
        // Refilling both class lists must not add signals of its own; one choice gives one signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bar.ECmb_YPYL->count(), 1);
        QCOMPARE(bar.ECmb_YPJX->count(), 1);
        // An empty code is how "<全部>" reaches the filter.
        QCOMPARE(bar.PharmacologyCode(), QString());
        bar.SetClassAllPlace(P::First);
        // The new place is seen once the class lists are filled again, which choosing a category
        // brings about.
        bar.ECmb_YPLB->SetItemIndex(0);
        QCOMPARE(bar.PharmacologyCaption(), QStringLiteral("<全部>"));
        // With "<全部>" at index 0, the first real form has moved to index 1.
        QCOMPARE(bar.ECmb_YPJX->itemText(1), QStringLiteral("片剂"));
    }

    // The class filter is a prefix match; "<全部>" as category lists every category.
    void classFilterMatchesByPrefix()
    {
        // The new class 011 starts with the code 01, and drug 1 is moved into it. Drug 2 stays
        // where it was.
        f.db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00,YLBH00,YLMC00) VALUES ('0','011','青霉素类')"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00='011' WHERE YPNM00=1"));
        SessionDeptName = QStringLiteral("西药库");
        open();
        TExpandComboBox *pharmacology = screen->FilterBar->ECmb_YPYL;
        // The entry is looked up by its code, since its position depends on the classes in the
        // data. Setting the index counts as a choice and reloads the lists.
        pharmacology->SetItemIndex(pharmacology->Values().indexOf(QStringLiteral("01")));
        // 01 finds drug 1 as well, because 011 begins with 01; drug 6 lies outside that prefix.
        QVERIFY(listed(screen->QueryLower).contains(1));
        QVERIFY(listed(screen->QueryLower).contains(2));
        QVERIFY(!listed(screen->QueryLower).contains(6));
        pharmacology->SetItemIndex(pharmacology->Values().indexOf(QStringLiteral("011")));
        // The longer code excludes the drugs filed under 01 itself.
        QCOMPARE(listed(screen->QueryLower), QList<int>{1});
        ChooseAllCategories(screen->FilterBar);
        QCOMPARE(screen->QueryLower->RecordCount(), f.count(QStringLiteral("YK_YPKCXX"), QStringLiteral("YKBMBH=24")));
        // The footer of the lower grid must show the same number as the list.
        QCOMPARE(screen->DBGridEh2->footerText(0, 1), QString::number(screen->QueryLower->RecordCount()));
    }

    void attachCreatesEmptyStockRows()
    {
        const QList<int> drugs = quietDrugs(3);
        QCOMPARE(drugs.size(), 3);
        // Removing the stock rows is what makes the drugs available for attaching.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00 IN (") + inList(drugs) + ')');
        // The first drug gets stock limits, while the other two keep whatever they have, so both
        // kinds are copied in one attach.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET KCSX00=50, KCXX00=5 WHERE YPNM00=?"), {drugs.first()});
        open();
        ChooseAllCategories(screen->FilterBar);
        // Only these three may be offered, in ascending order of their keys.
        QCOMPARE(listed(screen->QueryUpper), drugs);
        select(screen->DBGridEh1, drugs);
        screen->TBtnAddClick();
        // A successful attach says nothing; if a message did appear, its text is shown as the
        // reason for the failure.
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        // Quantities and amounts start at zero, while prices, PDXH00 and the limits are taken from
        // the drug. The limits may be null, and IS NOT DISTINCT FROM treats two nulls as equal
        // where a plain = would not.
        QCOMPARE(f.count(QStringLiteral("YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00=k.YPNM00"),
                         QStringLiteral("k.YKBMBH=24 AND k.KCSL00=0 AND k.KCJE00=0 AND k.KCGJJE=0 AND k.ZYJCSL=0"
                                        " AND k.LSJ000=d.LSJ000 AND k.GJJ000=d.GJJ000 AND k.PFJ000=d.PFJ000"
                                        " AND k.PDXH00=d.PDXH00 AND k.KCSX00 IS NOT DISTINCT FROM d.KCSX00"
                                        " AND k.KCXX00 IS NOT DISTINCT FROM d.KCXX00 AND k.YPNM00 IN (") +
                             inList(drugs) + ')'),
                 3);
        // The drugs have to change sides at once, without a refresh by the user.
        QVERIFY(screen->QueryUpper->IsEmpty());
        for (int d : drugs)
            QVERIFY(listed(screen->QueryLower).contains(d));
    }

    void nothingChosenIsTold_data()
    {
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QString>("message");
        QTest::newRow("attach") << true << QStringLiteral("请选择要添加的药品");
        QTest::newRow("detach") << false << QStringLiteral("请选择要移去的药品");
    }
    void nothingChosenIsTold()
    {
        QFETCH(bool, attach);
        QFETCH(QString, message);
        // One drug is made available so that the upper grid is not empty; the message is then
        // about the missing selection.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=?"), {quietDrugs(1).first()});
        open();
        ChooseAllCategories(screen->FilterBar);
        const int rows = f.count(QStringLiteral("YK_YPKCXX"));
        attach ? screen->TBtnAddClick() : screen->TBtnRemoveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // The row count shows that the click changed nothing besides giving the message.
        QCOMPARE(f.count(QStringLiteral("YK_YPKCXX")), rows);
    }

    // Two drugs chosen, one of them still in stock: neither is detached. A row of
    // 0.000 boxes that still holds tablets, or amounts, holds stock too.
    void stockInTheStoreKeepsEveryChosenDrug_data()
    {
        // The setting decides which message is given: Y names the limit of 0.001, N speaks of any
        // quantity. The stock text is the SET part of an update on one of the two drugs.
        QTest::addColumn<QString>("ignoreBelowThousandth");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("message");
        const QString tinyIgnored = QStringLiteral(
            "药品在药库还有库存,库存数量大于或等于0.001可忽略值,无法移去！请在药库系统库存查询菜单查询确认！");
        const QString held = QStringLiteral("药品库存数量大于零，无法移去！请在药库系统库存查询菜单查询确认！");
        // The limit itself already counts as stock: 0.001 is not below a thousandth, so even Y
        // refuses.
        QTest::newRow("Y, a thousandth of a box")
            << QStringLiteral("Y") << QStringLiteral("KCSL00=0.001") << tinyIgnored;
        QTest::newRow("N, a thousandth of a box") << QStringLiteral("N") << QStringLiteral("KCSL00=0.001") << held;
        // KCSL00 stays 0 in this row. A check of that column alone would find nothing and delete a
        // row that still holds two tablets.
        QTest::newRow("Y, two tablets under 0.000 boxes")
            << QStringLiteral("Y") << QStringLiteral("JLKCSL=2, KCJE00=0.07, KCGJJE=0.05") << tinyIgnored;
        QTest::newRow("N, two tablets under 0.000 boxes")
            << QStringLiteral("N") << QStringLiteral("JLKCSL=2, KCJE00=0.07, KCGJJE=0.05") << held;
        // All quantities are zero and the amount is negative, so under N a test for amounts above
        // zero would miss it.
        QTest::newRow("N, amounts left") << QStringLiteral("N") << QStringLiteral("KCJE00=-0.01") << held;
    }
    void stockInTheStoreKeepsEveryChosenDrug()
    {
        QFETCH(QString, ignoreBelowThousandth);
        QFETCH(QString, stock);
        QFETCH(QString, message);
        f.setParam(QStringLiteral("YK_KCTYQFY"), ignoreBelowThousandth);
        const QList<int> drugs = quietDrugs(2);
        // The stock goes to the last of the two drugs. Detaching them one after the other would
        // already have removed the first when the second is refused.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET ") + stock + QStringLiteral(" WHERE YKBMBH=24 AND YPNM00=?"),
                    {drugs.last()});
        open();
        ChooseAllCategories(screen->FilterBar);
        select(screen->DBGridEh2, drugs);
        screen->TBtnRemoveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // Both are still attached, the free one included.
        QCOMPARE(attached(drugs), 2);
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00=0, JLKCSL=0, KCJE00=0, KCGJJE=0"
                                   " WHERE YKBMBH=24 AND YPNM00=?"),
                    {drugs.last()});
        // The rows are not selected again, so the selection must survive the refusal.
        screen->TBtnRemoveClick();
        // Still the one message from before, so the second click passed without any.
        QCOMPARE(f.prompter->texts().size(), 1);
        QCOMPARE(attached(drugs), 0);
        for (int d : drugs)
            QVERIFY(!listed(screen->QueryLower).contains(d));
    }

    void unauditedDocumentKeepsTheDrug()
    {
        const QList<int> drugs = quietDrugs(1);
        // Written after the drug was picked, since a ledger row would keep quietDrugs() from
        // returning it. The stock stays at zero, so the document alone forbids the detach.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH,YPNM00,DJH000,RCLXMC,SFSH00) VALUES"
                                   " (24,?,'RK0000000009','入库','N')"),
                    {drugs.first()});
        open();
        ChooseAllCategories(screen->FilterBar);
        select(screen->DBGridEh2, drugs);
        screen->TBtnRemoveClick();
        // The message names the kind and number of the document, so that the user can find it.
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("药库系统有药品单据未审核(类型:入库,单据号:RK0000000009),无法移去！")});
        QCOMPARE(attached(drugs), 1);
    }

    // A second workstation posting stock to the drug while the detach runs: the detach
    // waits for it and then sees the stock, instead of deleting the row it just filled.
    void detachWaitsForAPostingOnTheRow()
    {
        const QList<int> drugs = quietDrugs(1);
        open();
        ChooseAllCategories(screen->FilterBar);
        select(screen->DBGridEh2, drugs);
        // Written by one thread and polled by the other, hence atomic.
        std::atomic<int> step{0};
        TestDb *db = f.db.get();
        QThread *other = QThread::create([db, &step, drug = drugs.first()] {
            {
                // Qt allows a connection to be used only in the thread that created it, so the
                // second workstation opens its own here.
                QSqlDatabase ws = db->openWorkstation(QStringLiteral("other"));
                QSqlQuery q(ws);
                q.exec(QStringLiteral("BEGIN"));
                // The update stays uncommitted, which keeps the row locked: others still read a
                // stock of 0 but cannot change or delete the row.
                q.exec(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00=5 WHERE YKBMBH=24 AND YPNM00=") +
                       QString::number(drug));
                // Set only after the update, so the main thread knows that the row is locked.
                step = 1;
                // Commit once the detach waits for the row.
                for (int i = 0; i < 3000; ++i) {
                    q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type='Lock'"));
                    if (q.next() && q.value(0).toInt() > 0)
                        break;
                    QThread::msleep(10);
                }
                q.exec(QStringLiteral("COMMIT"));
            }
            // Stands outside the inner block because the query and the connection object must be
            // gone before the connection is removed by name.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        other->start();
        // Without this wait the detach could run before the row is locked, and nothing would be
        // tested.
        while (step == 0)
            QThread::msleep(5);
        screen->TBtnRemoveClick();
        // The thread uses local variables of this function and must have ended before they
        // disappear and before the object is deleted.
        other->wait();
        delete other;
        // A stock check made before the wait would have seen 0. The message proves that the
        // quantity was read after the other side had committed its 5.
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("药品库存数量大于零，无法移去！请在药库系统库存查询菜单查询确认！")});
        QCOMPARE(attached(drugs), 1);
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00=0 WHERE YKBMBH=24 AND YPNM00=?"), {drugs.first()});
    }

    void researchStoresByWholeNumbers_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("stores");
        QTest::addColumn<bool>("research");
        QTest::newRow("listed last") << 15 << QStringLiteral("12,15") << true;
        QTest::newRow("listed first") << 12 << QStringLiteral("12,15") << true;
        // 1 occurs in the text "12,15" but is not one of its numbers, so a plain text search would
        // give the wrong answer.
        QTest::newRow("part of a number") << 1 << QStringLiteral("12,15") << false;
        QTest::newRow("default") << 24 << QStringLiteral("0") << false;
    }
    void researchStoresByWholeNumbers()
    {
        QFETCH(int, store);
        QFETCH(QString, stores);
        QFETCH(bool, research);
        QCOMPARE(IsResearchStore(store, stores), research);
    }

    // A research store lists only research drugs, any other store only the others;
    // a stopped drug is offered no more but stays attached.
    void researchAndStoppedDrugs()
    {
        // The first drug becomes the research drug and loses its stock row; the last one is
        // stopped but stays attached.
        const QList<int> drugs = quietDrugs(2);
        // The demo research store's drugs would be offered too: only the drug made research here is.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET SFKYYY='N' WHERE YKBMBH<>24"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET SFKYYY='Y' WHERE YPNM00=?"), {drugs.first()});
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250601' WHERE YPNM00=?"), {drugs.last()});
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=?"), {drugs.first()});
        open();
        ChooseAllCategories(screen->FilterBar);
        // Store 24 is not a research store yet, so the research drug is not offered although it is
        // unattached.
        QVERIFY(!listed(screen->QueryUpper).contains(drugs.first()));
        QVERIFY(listed(screen->QueryLower).contains(drugs.last()));
        QVERIFY(!listed(screen->QueryUpper).contains(drugs.last()));
        // The setting changes while the screen is open, so the refresh has to evaluate it again.
        ParamYK_KYYKBMBH = QStringLiteral("12,24");
        screen->TBtnRefreshClick();
        QCOMPARE(listed(screen->QueryUpper), QList<int>{drugs.first()});
        // The rule applies to the attached side as well: the ordinary drugs disappear from the
        // list, though their stock rows still exist.
        QVERIFY(screen->QueryLower->IsEmpty());
        // Without its stock row the stopped drug would be offered if it were active.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=?"), {drugs.last()});
        screen->TBtnRefreshClick();
        // Makes 24 an ordinary store again, which leaves the stop date as the reason why the drug
        // is not offered.
        ParamYK_KYYKBMBH = QStringLiteral("0");
        screen->TBtnRefreshClick();
        QVERIFY(!listed(screen->QueryUpper).contains(drugs.last()));
        QVERIFY(!listed(screen->QueryLower).contains(drugs.last()));
    }

    // Enter walks the upper grid from its first column to "库存单位" and on.
    void enterWalksFromTheStockUnit()
    {
        // Two drugs are made available because the walk has to go on from the first row to a
        // second.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00 IN (") + inList(quietDrugs(2)) +
                    ')');
        open();
        ChooseAllCategories(screen->FilterBar);
        YkGrid *grid = screen->DBGridEh1;
        screen->QueryUpper->SetRecNo(0);
        grid->setSelectedIndex(0);
        screen->UpperGridEnter();
        // The columns between the first one and the stock unit are skipped in one step.
        QCOMPARE(grid->column(grid->SelectedIndex()).Title, QStringLiteral("库存单位"));
        // From the last visible column Enter moves to the next row. It lands on the stock unit
        // there and not on the first column, so a user can go on typing row after row.
        grid->setSelectedIndex(grid->visibleColumns().last());
        screen->UpperGridEnter();
        QCOMPARE(screen->QueryUpper->RecNo(), 1);
        QCOMPARE(grid->column(grid->SelectedIndex()).Title, QStringLiteral("库存单位"));
    }
};

// The filter bar and the grids are widgets and cannot exist without a QApplication, which this
// macro creates.
QTEST_MAIN(TestLsypwh)
#include "tst_lsypwh.moc"
