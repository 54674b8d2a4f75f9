// Drugs into clinical-pathway classes and out of them: by drug and by variety, a
// class lists the members of its lower classes too, drugs already classed are not
// offered again, and a failing take-out keeps the ones before it.
#include "../requisition/entryfixture.h"
#include "catalogue/cp_ypfl00.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTreeWidget>

// Runs a drug-class screen on the demo database that the fixture starts for each test. seed lays
// down three classes and picks three drugs, member writes class rows past the screen, and open
// shows the screen on one class; the tests then place a query's cursor and call the button
// handlers directly. Results are checked on the screen, in QueryFLMX for the class's members and
// QueryYD for the drugs on offer, and in the stored rows that members reads back. Seeding comes
// before opening, and the screen goes before the fixture is finished.
class TestCpYpfl00 : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TFrmCP_YPFL00> screen;
    QList<int> drugs; // three active drugs of the demo hospital

    // Classes 1 > 2, and 3 beside them (the demo's classes removed).
    void seed()
    {
        // Member rows go before the classes they name in FLID00, so that no row is left pointing
        // at a class already removed.
        f.db->admin(QStringLiteral("DELETE FROM LJ_YPFLMX"));
        f.db->admin(QStringLiteral("DELETE FROM LJ_YPFL00"));
        // FQID00 carries the tree: class 2 names class 1 there, while 1 and 3 have 0 and stand at
        // the top.
        f.db->admin(QStringLiteral("INSERT INTO LJ_YPFL00(FLID00,FQID00,CC0000,PXH000,BH0000,FLMC00,SFYP00) VALUES "
                                   "(1,0,1,1,'A','心血管','Y'),(2,1,2,1,'A1','降压','Y'),(3,0,1,2,'B','抗感染','Y')"));
        // Drugs with a stop date are left out, and the fixed order makes each run pick the same
        // three.
        QSqlQuery q = His().exec(QStringLiteral(
            "SELECT YPNM00 FROM BM_YD0000 WHERE TZRQ00 IS NULL AND YPMC00 IS NOT NULL ORDER BY YPBM00 LIMIT 3"));
        drugs.clear();
        while (q.next())
            drugs << q.value(0).toInt();
        // The tests index drugs up to at(2), so fewer than three would put them out of range.
        QCOMPARE(drugs.size(), 3);
    }

    // The defaults match what the screen stores for a drug put in by drug: a single blank as
    // variety and mode 0. By variety, the drug's name and mode 1 are passed instead.
    void member(int cls, int drug, const QString &variety = QStringLiteral(" "), const QString &mode = "0")
    {
        f.db->admin(QStringLiteral("INSERT INTO LJ_YPFLMX VALUES (?,?,?,?)"), {cls, drug, variety, mode});
    }

    // The screen over every class of drug and every pharmacy, on the class.
    void open(const QString &cls)
    {
        screen = std::make_unique<TFrmCP_YPFL00>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        // The screen opens on one pharmacy and one category; both are widened first, as otherwise
        // a seeded drug outside them would be missing from QueryYD for the wrong reason.
        screen->ExpComYFBM_FBYX_YF->SetItemIndex(screen->ExpComYFBM_FBYX_YF->count() - 1);
        screen->ECmb_YPLB->SetItemIndex(0);
        QVERIFY(screen->SelectClass(cls));
    }

    // Keeps the order of the rows, so a comparison with a list checks the sorting too.
    static QList<int> numbers(const YkQuery *q)
    {
        QList<int> n;
        for (int r = 0; r < q->RecordCount(); ++r)
            n << q->Value(r, QStringLiteral("YPNM00")).toInt();
        return n;
    }

    // Gives the zero-based row that SetRecNo takes, or -1 when the drug is not listed.
    static int rowOf(const YkQuery *q, int drug) { return int(numbers(q).indexOf(drug)); }

    // One text for the whole member table, as class:drug:variety:mode joined by commas; drug 5 put
    // into class 1 by drug reads "1:5: :0". string_agg gives null over no rows, which coalesce
    // turns into the empty text the tests compare with.
    QString members()
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(FLID00||':'||YPNM00||':'||YPPZBH||':'||WHLB00, ',' "
                                        "ORDER BY FLID00, YPNM00), '') FROM LJ_YPFLMX"))
            .toString();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        // Destroyed while the fixture still runs, since the screen's queries work on its database.
        screen.reset();
        f.finish();
    }

    // The demo hospital's classes at work: the screen opens on 住院药房 and western drugs;
    // the antibacterials list the penicillin of their lower class, and the drugs the
    // pharmacy keeps that no class holds yet are offered.
    void demoClassesShowTheirDrugs()
    {
        // Built here and not through open, which would change the pharmacy and category whose
        // opening values are checked. seed is left out as well, because the demo's own classes are
        // the subject.
        screen = std::make_unique<TFrmCP_YPFL00>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QCOMPARE(screen->ExpComYFBM_FBYX_YF->currentText(), QStringLiteral("住院药房"));
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("西药"));
        QCOMPARE(screen->TreeViewZDYFL->topLevelItemCount(), 2);
        screen->TreeViewZDYFL->setCurrentItem(screen->TreeViewZDYFL->topLevelItem(0));
        screen->BtnRefreshClick();
        QCOMPARE(numbers(screen->QueryFLMX), (QList<int>{1}));
        QCOMPARE(numbers(screen->QueryYD), (QList<int>{9, 11, 22}));
    }

    void putInByDrugThenTakeOut()
    {
        seed();
        open(QStringLiteral("1"));
        const int drug = drugs.at(0);
        QVERIFY(rowOf(screen->QueryYD, drug) >= 0);
        // BtnInClick takes the drug under the cursor, so the cursor is set by looking the drug up.
        screen->QueryYD->SetRecNo(rowOf(screen->QueryYD, drug));
        screen->BtnInClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(members(), QStringLiteral("1:%1: :0").arg(drug));
        QCOMPARE(numbers(screen->QueryFLMX), QList<int>{drug});
        // The drug has to leave the offer as soon as it is classed, without a refresh by hand.
        QCOMPARE(rowOf(screen->QueryYD, drug), -1);
        screen->QueryFLMX->SetRecNo(0);
        screen->BtnOutClick();
        QCOMPARE(members(), QString());
        QVERIFY(rowOf(screen->QueryYD, drug) >= 0);
    }

    // A class lists its lower classes' members; taking one out deletes it there.
    void lowerClassMembersAreListedAndTakenOut()
    {
        seed();
        member(2, drugs.at(1));
        member(3, drugs.at(2));
        open(QStringLiteral("1"));
        // Class 3 stands beside class 1, so its drug must not show up here.
        QCOMPARE(numbers(screen->QueryFLMX), QList<int>{drugs.at(1)});
        screen->QueryFLMX->SetRecNo(0);
        screen->BtnOutClick();
        // The deleted row belonged to class 2 although class 1 was selected; the row of class 3 is
        // untouched.
        QCOMPARE(members(), QStringLiteral("3:%1: :0").arg(drugs.at(2)));
    }

    // byVariety sets both how the member is stored and how the screen lists; several ticks CbDFL,
    // which lets a classed drug be offered again.
    void classedDrugsAreNotOfferedAgain_data()
    {
        QTest::addColumn<bool>("byVariety");
        QTest::addColumn<bool>("several");
        QTest::addColumn<bool>("offered");
        QTest::newRow("by drug") << false << false << false;
        QTest::newRow("by drug, several classes") << false << true << true;
        QTest::newRow("by variety") << true << false << false;
        QTest::newRow("by variety, several classes") << true << true << true;
    }
    void classedDrugsAreNotOfferedAgain()
    {
        QFETCH(bool, byVariety);
        QFETCH(bool, several);
        QFETCH(bool, offered);
        seed();
        const QString name =
            f.db->adminValue(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00=?"), {drugs.at(0)}).toString();
        // The drug goes into class 3 while class 1 is opened, so the rule is tested across
        // classes.
        if (byVariety)
            member(3, drugs.at(0), name, "1");
        else
            member(3, drugs.at(0));
        open(QStringLiteral("1"));
        // Switched after opening and with no refresh call, so the list has to follow both controls
        // by itself.
        screen->RbPZ->setChecked(byVariety);
        screen->CbDFL->setChecked(several);
        QList<QString> names;
        for (int r = 0; r < screen->QueryYD->RecordCount(); ++r)
            names << screen->QueryYD->Value(r, QStringLiteral("YPMC00")).toString();
        // A variety is looked up by its name, a single drug by its number.
        QCOMPARE(byVariety ? names.contains(name) : rowOf(screen->QueryYD, drugs.at(0)) >= 0, offered);
    }

    void putInByVarietyKeepsTheName()
    {
        seed();
        open(QStringLiteral("2"));
        screen->RbPZ->setChecked(true);
        QVERIFY(!screen->ECmb_YPYL->isEnabled());
        QVERIFY(screen->QueryYD->RecordCount() > 0);
        screen->QueryYD->SetRecNo(0);
        // Name and number are read before the put-in, which changes the offered list under the
        // cursor.
        const QString name = screen->QueryYD->FieldValue(QStringLiteral("YPMC00")).toString();
        const int drug = screen->QueryYD->FieldValue(QStringLiteral("YPNM00")).toInt();
        screen->BtnInClick();
        QCOMPARE(members(), QStringLiteral("2:%1:%2:1").arg(drug).arg(name));
        QCOMPARE(screen->QueryFLMX->RecordCount(), 1);
    }

    void withoutAClassNothingHappens()
    {
        seed();
        screen = std::make_unique<TFrmCP_YPFL00>();
        screen->show();
        screen->BtnRefreshClick();
        QVERIFY(!screen->QueryYD->Active());
        screen->BtnInAllClick();
        // Comparing the joined texts shows that the refresh before it said nothing and that the
        // put-in gave exactly one message.
        QCOMPARE(f.prompter->texts().join(QLatin1Char('|')), QStringLiteral("保存错误,请选择分类!"));
        QCOMPARE(members(), QString());
    }

    // The title of the tick column ticks every row and clears them again.
    void tickAllThenPutAllIn()
    {
        seed();
        open(QStringLiteral("3"));
        screen->ECmb_YPLB->SetItemIndex(1);
        const int offered = screen->QueryYD->RecordCount();
        QVERIFY(offered > 0);
        // The title names what the next click does: after ticking it reads 全弃, after clearing 全选.
        screen->TickTitleClick(screen->DBGridYD);
        QCOMPARE(screen->DBGridYD->column(0).Title, QStringLiteral("全弃"));
        screen->TickTitleClick(screen->DBGridYD);
        QCOMPARE(screen->DBGridYD->column(0).Title, QStringLiteral("全选"));
        // With no row ticked, putting all in must add nothing; the third title click then ticks
        // the rows again.
        screen->BtnInAllClick();
        QCOMPARE(screen->QueryFLMX->RecordCount(), 0);
        screen->TickTitleClick(screen->DBGridYD);
        screen->BtnInAllClick();
        QCOMPARE(screen->QueryFLMX->RecordCount(), offered);
        QCOMPARE(screen->QueryYD->RecordCount(), 0);
    }

    // One refused delete among several: the others are still taken out, and the
    // refusal is shown.
    void takeOutKeepsGoingPastARefusal()
    {
        seed();
        for (int d : drugs)
            member(1, d);
        // RETURN OLD lets the other deletes go ahead; in PostgreSQL a null from a BEFORE trigger
        // would skip them silently.
        f.db->admin(QStringLiteral("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "IF OLD.YPNM00 = %1 THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$")
                        .arg(drugs.at(1)));
        f.db->admin(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON LJ_YPFLMX FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse_delete()"));
        open(QStringLiteral("1"));
        screen->TickTitleClick(screen->DBGridFLMX);
        screen->BtnOutAllClick();
        // Just the refused row is left. Had the deletes shared one plain transaction, the error
        // would have undone the other two as well.
        QCOMPARE(members(), QStringLiteral("1:%1: :0").arg(drugs.at(1)));
        QVERIFY2(f.prompter->texts().join('|').contains(QStringLiteral("kept")),
                 qPrintable(f.prompter->texts().join('|')));
    }
};

QTEST_MAIN(TestCpYpfl00)
#include "tst_cpypfl00.moc"
