// The drug catalogue screen on the demo hospital, as a store keeper uses it: the
// filters, a drug entered in the grid with its initials and prices, the save's
// refusals, the rights of view-only users, stopping, deleting and re-enabling,
// synchronising, and the insurance pharmacology and mapping of a drug.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_cyjlwh.h"
#include "catalogue/yk_ybylxz.h"
#include "catalogue/yk_ydwh.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "wireproxy.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// Scenario tests of the catalogue screen on a live database. init() starts the fixture, a test
// prepares rows and parameters, and show() then opens the screen on them. The test sets filters,
// moves the cursor and mostly calls the button handlers directly. Results are read from three
// places: the list behind the grid, the texts the prompter recorded, and the tables, queried
// through f.db. Questions are answered from answers queued beforehand, and modal dialogs are
// driven by a runner installed beforehand, so both must be in place before the action that raises
// them.
class TestYdwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Owned by the test: made by show(), deleted by cleanup(), null in between.
    TfrmYK_YDWH *screen = nullptr;

    // Call it once per test, since a second call would drop the pointer to the first screen
    // without deleting it. Table changes and parameters that the opening list or layout depends on
    // must come before it.
    TfrmYK_YDWH *show()
    {
        screen = new TfrmYK_YDWH;
        screen->show();
        // Several tests compare QApplication::focusWidget(), which is set only while a window of
        // the application is active.
        QApplication::setActiveWindow(screen);
        // Runs the events already pending from showing and activating the window, so that the test
        // starts on a settled screen.
        QTest::qWait(0);
        return screen;
    }

    // The condition is pasted into the SQL as it stands, so the caller supplies the quotes round
    // text values; TRUE counts the whole table. The query does not go through the screen's list,
    // so it shows what was really written, and it still answers while the main connection is lost.
    int count(const QString &table, const QString &where)
    {
        return f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .toInt();
    }

    // Selecting an item also runs the screen's reaction to it: the tests read the new list
    // straight after picking a category, with no refresh. A missing text fails the test, but
    // QVERIFY2 returns only from this helper, so the calling test carries on with the old choice.
    static void pick(TExpandComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->SetItemIndex(i);
    }

    YkQuery *list() { return screen->QueryYD; }

    // Writes to the current record, so goTo() or Add must have chosen the row first. No key event
    // is sent, yet dependent fields such as the initials and the retail price are expected to
    // follow.
    void type(const QString &field, const QVariant &value) { list()->SetFieldValue(field, value); }

    // Finds the drug among the rows now listed, so the filters must already let it through. If the
    // code is missing the cursor stays where it was and the failure is recorded, but the calling
    // test runs on.
    void goTo(const QString &code)
    {
        for (int row = 0; row < list()->RecordCount(); ++row)
            if (list()->Value(row, QStringLiteral("YPBM00")).toString() == code) {
                list()->SetRecNo(row);
                return;
            }
        QFAIL(qPrintable(code));
    }

    // Keeps the order of the list, so comparing the result with a list of codes checks the sorting
    // as well as the contents.
    QStringList codes()
    {
        QStringList c;
        for (int row = 0; row < list()->RecordCount(); ++row)
            c << list()->Value(row, QStringLiteral("YPBM00")).toString();
        return c;
    }

    // The units, factors and classes a new drug of the grid needs besides its code, name
    // and prices.
    void typeTheRestOfANewDrug()
    {
        // One unit serves for all four, which is why every factor typed below can be 1.
        // drugEnteredInTheGrid() later expects MZKFDW to be 袋 and F2J000 to be 1, although neither
        // is typed here.
        for (const char *unit : {"KCDW00", "JLDW00", "ZYFYDW", "MZFYDW"})
            type(QString::fromLatin1(unit), QStringLiteral("袋"));
        for (const char *factor : {"K2J000", "Z2J000", "M2J000"})
            type(QString::fromLatin1(factor), QStringLiteral("1"));
        type(QStringLiteral("YLBH00"), QStringLiteral("01"));
        type(QStringLiteral("JXBH00"), QStringLiteral("01"));
    }

    // The first western drug in edit mode, the cursor on its cell of the field.
    YkGrid *editWesternDrugCell(const QString &field)
    {
        // The order matters: the category brings the drug into the list, goTo() needs it there,
        // and Edit acts on the drug under the cursor. The column is looked up by field name, so
        // the tests do not depend on the column order.
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0001"));
        screen->TBtnEditClick();
        YkGrid *grid = screen->DBGridEh1;
        // Focus starts on the grid, so a test that later finds it on a look-up knows that the key
        // moved it there.
        grid->setFocus();
        grid->setSelectedIndex(FindColumnIndex(grid, field));
        return grid;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the changes of the one before.
    void init() { f.start(); }
    // Runs after a failed test too, so it cannot count on how far the test got.
    void cleanup()
    {
        // The runners capture local variables of the test by reference. Those are gone by now, so
        // the runner is removed before anything else can open a dialog.
        SetModalRunner({});
        // The screen goes before the fixture is finished, because it works on the fixture's
        // database.
        delete screen;
        // Without this, a following test that failed before show() would have its cleanup delete
        // the same screen twice.
        screen = nullptr;
        f.finish();
    }

    // The catalogue opens with its rows, before any 刷新.
    void opensWithItsRows()
    {
        show();
        QVERIFY(list()->RecordCount() > 0);
    }

    // The expected codes take into account that the test stops XY0002 first. It is itself an
    // antimicrobial tablet, so that row lists only XY0003 to XY0005, and XY0002 turns up in the
    // two rows for stopped drugs.
    void filtersNarrowTheList_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("herbs") << "中草药"
                               << "全部"
                               << "<全部>"
                               << "正常" << QStringList{"ZY0001"};
        QTest::newRow("antimicrobial tablets") << "西药"
                                               << "抗微生物药"
                                               << "片剂"
                                               << "正常" << QStringList{"XY0003", "XY0004", "XY0005"};
        QTest::newRow("stopped") << "西药"
                                 << "全部"
                                 << "<全部>"
                                 << "停用" << QStringList{"XY0002"};
        QTest::newRow("every category, stopped") << "<全部>"
                                                 << "全部"
                                                 << "<全部>"
                                                 << "停用" << QStringList{"XY0002"};
    }
    void filtersNarrowTheList()
    {
        QFETCH(QString, category);
        QFETCH(QString, pharmacology);
        QFETCH(QString, form);
        QFETCH(QString, state);
        QFETCH(QStringList, expected);
        // Key 2 is XY0002. The stop date is what moves a drug from 正常 to 停用.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250101' WHERE YPNM00=2"));
        show();
        pick(screen->ECmb_YPLB, category);
        pick(screen->TCMB_YPYL, pharmacology);
        pick(screen->ECmb_YPJX, form);
        pick(screen->ECmb_YPZT, state);
        screen->TBtnRefreshClick();
        QCOMPARE(codes(), expected);
        // The footer carries the number of drugs listed, for example 3 for the antimicrobial
        // tablets.
        QCOMPARE(screen->DBGridEh1->footerText(0, 1), QString::number(expected.size()));
        // Among stopped drugs nothing can be added or edited, and the stop button turns into the
        // one that re-enables. The captions are compared whole, with their shortcut letter.
        const bool stopped = state == QStringLiteral("停用");
        QCOMPARE(screen->TBtnAdd->isEnabled(), !stopped);
        QCOMPARE(screen->TBtnEdit->isEnabled(), !stopped);
        QCOMPARE(screen->TBtnStop->text(), stopped ? QStringLiteral("启用(&D)") : QStringLiteral("停用(&D)"));
    }

    // At site 13 the class look-ups stand in for the two lists: locked and empty while
    // every category is listed, searching the chosen category, Enter moving on, and
    // the chosen classes narrowing the list.
    // A class or secondary class saved without a name shows its code.
    void pharmacologyListHoldsNoBlankItem()
    {
        // One class has no name at all and the next has a name of two spaces; both belong to
        // category 0, the western drugs picked below. Each has to appear under its code, so a
        // check for NULL alone would not be enough.
        f.db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00, YLBH00, YLMC00) VALUES ('0', '98', NULL)"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00, YLBH00, YLMC00) VALUES ('0', '99', '  ')"));
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        QStringList items;
        for (int i = 0; i < screen->TCMB_YPYL->count(); ++i)
            items << screen->TCMB_YPYL->itemText(i);
        // An empty QString equals a null one, so this catches an item left blank for either
        // reason. The two checks after it make sure that the classes were not simply left out.
        QVERIFY2(!items.contains(QString()), qPrintable(items.join(QLatin1Char('|'))));
        QVERIFY(items.contains(QStringLiteral("98")));
        QVERIFY(items.contains(QStringLiteral("99")));
    }

    // Goes through the look-ups from the widest list to the narrowest, then changes the category
    // to see them cleared.
    void classLookupsNarrowTheList()
    {
        // Set before show(), because the test expects the two lists to be hidden as soon as the
        // screen is open.
        ParamYK_YYGXH = QStringLiteral("13");
        show();
        QVERIFY(!screen->TCMB_YPYL->isVisible());
        QVERIFY(!screen->ECmb_YPJX->isVisible());
        pick(screen->ECmb_YPLB, QStringLiteral("<全部>"));
        QVERIFY(screen->IEdtYL->isReadOnly());
        QVERIFY(screen->IEdtJX->isReadOnly());
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        QVERIFY(!screen->IEdtYL->isReadOnly());
        // No refresh is called here: picking the category has already reloaded the list with all
        // 26 western drugs.
        QCOMPARE(codes().size(), 26);
        // The look-up is searched by initials: kwsw are the first four of 抗微生物药.
        ChooseInLookup(screen->IEdtYL, QStringLiteral("kwsw"));
        QCOMPARE(screen->IEdtYL->text(), QStringLiteral("抗微生物药"));
        QCOMPARE(QApplication::focusWidget(), screen->IEdtJX);
        QCOMPARE(codes(), (QStringList{"XY0001", "XY0002", "XY0003", "XY0004", "XY0005", "XY0024"}));
        // pj stands for 片剂. The form is applied on top of the pharmacology, so of the six drugs
        // above XY0001 and XY0024 drop out.
        ChooseInLookup(screen->IEdtJX, QStringLiteral("pj"));
        QCOMPARE(codes(), (QStringList{"XY0002", "XY0003", "XY0004", "XY0005"}));
        // Classes belong to a category, so a new category has to empty both look-ups. If the
        // antimicrobial class stayed in force, the three drugs expected below could not be relied
        // on to appear.
        pick(screen->ECmb_YPLB, QStringLiteral("中成药"));
        QVERIFY(screen->IEdtYL->text().isEmpty());
        QVERIFY(screen->IEdtJX->text().isEmpty());
        QCOMPARE(codes(), (QStringList{"ZC0001", "ZC0002", "ZC0003"}));
    }

    // A letter typed into a class cell opens that class's look-up over the cell, with the
    // letter; the chosen class's name and code go into the drug, Enter returns to the
    // grid on the dosage form, and Save writes the code.
    void classCellLookupWritesTheCode()
    {
        // L_YPYL shows the name of the class, while the drug row stores its code in YLBH00. The
        // test follows both, the name in the list and the code in the table.
        YkGrid *grid = editWesternDrugCell(QStringLiteral("L_YPYL"));
        QTest::keyClick(grid, 'x');
        QCOMPARE(QApplication::focusWidget(), screen->edt_YL);
        QCOMPARE(screen->edt_YL->text(), QStringLiteral("x"));
        // The look-up is limited to the category of the drug in the row, 0 for a western drug, so
        // a class of another category cannot be chosen.
        QCOMPARE(screen->edt_YL->QueryOption().FilterParams, QVariantList{QStringLiteral("0")});
        ChooseInLookup(screen->edt_YL, QStringLiteral("xgx"));
        QVERIFY(!screen->edt_YL->isVisible());
        QCOMPARE(grid->SelectedIndex(), FindColumnIndex(grid, QStringLiteral("L_YPJX")));
        QCOMPARE(list()->FieldValue(QStringLiteral("L_YPYL")).toString(), QStringLiteral("心血管系统用药"));
        screen->TBtnSaveClick();
        // A refused save would leave the mode at 2, so 0 shows that the save went through before
        // the table is read.
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT YLBH00 FROM BM_YD0000 WHERE YPBM00='XY0001'")).toString(),
                 QStringLiteral("02"));
    }

    // Space on a unit cell drops the unit list open on the cell's unit; the unit chosen
    // there is the one Save writes.
    void unitListOverTheUnitCell()
    {
        // MZFYDW is one of the unit columns; XY0001 has 粒 there to begin with.
        YkGrid *grid = editWesternDrugCell(QStringLiteral("MZFYDW"));
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(screen->CmbDW->isVisible());
        QCOMPARE(screen->CmbDW->currentText(), QStringLiteral("粒"));
        // Nothing confirms the choice before Save, neither a key nor a click. Save alone is
        // expected to leave the list closed and 盒 in the table.
        screen->CmbDW->setCurrentIndex(screen->CmbDW->findText(QStringLiteral("盒")));
        screen->TBtnSaveClick();
        QVERIFY(!screen->CmbDW->isVisible());
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT MZFYDW FROM BM_YD0000 WHERE YPBM00='XY0001'")).toString(),
                 QStringLiteral("盒"));
    }

    // A drug typed into the grid: proposed code, initials, the category's defaults,
    // retail from the purchase price and the markup from a typed retail price.
    void drugEnteredInTheGrid()
    {
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("中成药"));
        screen->TBtnAddClick();
        // EditMode is 0 while browsing, 1 while adding and 2 while editing.
        QCOMPARE(screen->EditMode, 1);
        // The three drugs of the category and the appended row.
        QCOMPARE(list()->RecordCount(), 4);
        // The new row has its key as soon as it is added, before any save.
        QVERIFY(!list()->FieldValue(QStringLiteral("YPNM00")).toString().isEmpty());
        type(QStringLiteral("YPBM00"), QStringLiteral("ZC0004"));
        type(QStringLiteral("YPMC00"), QStringLiteral("板蓝根颗粒"));
        // One letter for each character of the name, filled in as the name is set.
        QCOMPARE(list()->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("BLGKL"));
        // The category comes from the filter picked above: 中成药 is 1.
        QCOMPARE(list()->FieldValue(QStringLiteral("LBBH00")).toString(), QStringLiteral("1"));
        QCOMPARE(list()->FieldValue(QStringLiteral("PDXH00")).toString(), QStringLiteral("1"));
        type(QStringLiteral("GJJ000"), QStringLiteral("10"));
        // The retail price follows from the purchase price with a markup of 15 per cent: 10 x 1.15
        // = 11.5.
        QCOMPARE(list()->FieldValue(QStringLiteral("LSJ000")).toDouble(), 11.5);
        type(QStringLiteral("LSJ000"), QStringLiteral("11"));
        // The calculation now runs the other way. The typed retail price stands and the markup is
        // worked out from it: 11 / 10 - 1 = 0.1. The price must not be worked out again from the
        // old markup, as the saved row is checked for 11.
        QCOMPARE(list()->FieldValue(QStringLiteral("YPJCL0")).toDouble(), 0.1);
        typeTheRestOfANewDrug();
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(screen->EditMode, 0);
        // Besides the typed values the condition covers fields the test never sets, such as
        // GJPJDJ, which equals the purchase price, and GWYPFL, QZFS00 and SFKYYY. They have to be
        // filled by the screen or the save.
        QCOMPARE(count(QStringLiteral("BM_YD0000"),
                       QStringLiteral("YPBM00='ZC0004' AND YPMC00='板蓝根颗粒' AND PYSM00='BLGKL' AND YKBMBH=24"
                                      " AND GJJ000=10 AND LSJ000=11 AND YPJCL0=0.1 AND GJPJDJ=10 AND GJZSL0=1"
                                      " AND MZKFDW='袋' AND F2J000=1 AND GWYPFL='0' AND YZYYP0<>YPNM00"
                                      " AND QZFS00='2' AND SFKYYY='N'")),
                 1);
        // The store keeps the new drug at once, so its look-ups (the receipt's) find it.
        QCOMPARE(count(QStringLiteral("VW_YK_YPKCXX"), QStringLiteral("YPBM00='ZC0004' AND YKBMBH=24 AND KCSL00=0")),
                 1);
    }

    // The grid shows the initials it drew as the name was typed; a change of the word
    // tables committed before the save has the drug take the initials its name draws
    // now, recorded as drawn (the user typed none), and the grid shows them.
    void initialsFollowAWordChangeMadeBeforeTheSave_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new drug
        QTest::newRow("new drug") << QString();
        QTest::newRow("renamed drug") << QStringLiteral("ZC0002");
    }
    void initialsFollowAWordChangeMadeBeforeTheSave()
    {
        QFETCH(QString, code);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("中成药"));
        // The empty code of the first data row only marks the case; the real code is put in below
        // and used for all later look-ups.
        const bool added = code.isEmpty();
        if (added) {
            code = QStringLiteral("ZC0004");
            screen->TBtnAddClick();
            type(QStringLiteral("YPBM00"), code);
        } else {
            goTo(code);
            screen->TBtnEditClick();
        }
        // Both cases meet here: setting the name draws the initials, whether the row is new or
        // already saved.
        type(QStringLiteral("YPMC00"), QStringLiteral("尼群地平缓释片"));
        if (added) {
            type(QStringLiteral("GJJ000"), QStringLiteral("10"));
            typeTheRestOfANewDrug();
        }
        QCOMPARE(list()->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("NQDPHSP"));
        // This has to come after the name is typed and before Save. Earlier, the grid would draw
        // the new initials at once and the test would show nothing.
        f.db->admin(QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'QT')"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        // The name is now split round the new word: 尼群地平 gives NQDP, 缓释 gives QT instead of HS,
        // and 片 gives P, so NQDPHSP becomes NQDPQTP. The two flags stay false because neither kind
        // of initials was typed by hand.
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT PYSM00 || ' ' || PYSMSR::text || ' ' || WBSMSR::text FROM BM_YD0000"
                                            " WHERE YPBM00 = ?"),
                             {code})
                .toString(),
            QStringLiteral("NQDPQTP false false"));
        // Finds the drug again by code, so the check does not depend on where the save leaves the
        // cursor.
        goTo(code);
        QCOMPARE(list()->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("NQDPQTP"));
    }

    // Each row breaks one rule and names the one message expected. XY0001 is a western drug while
    // the list shows 中成药, so the check for a repeated code has to look beyond the rows on the
    // screen.
    void saveRefusesAndWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("code of a drug of another category") << "YPBM00"
                                                            << "XY0001"
                                                            << "编码\"XY0001\"重复!";
        QTest::newRow("factor zero") << "K2J000"
                                     << "0"
                                     << "K/J转换率不能为负数或零!";
        QTest::newRow("price below zero") << "LSJ000"
                                          << "-2"
                                          << "零售价不能为负数!";
    }
    void saveRefusesAndWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("中成药"));
        goTo(QStringLiteral("ZC0002"));
        screen->TBtnEditClick();
        // A harmless change typed beside the bad one. If any part of the row were written in spite
        // of the refusal, the count at the end would find it.
        type(QStringLiteral("YPGG00"), QStringLiteral("changed"));
        type(field, value);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // The refusal leaves the screen in edit mode, so the user can correct the value and save
        // again.
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPGG00='changed'")), 0);
    }

    // The connection is lost before a save (the server ended the session, or stopped): the
    // save says so in the system's words, not as a duplicate, and the typed value stays on
    // the screen, to be saved once the server is back.
    void lostConnectionKeepsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("serverStopped");
        QTest::newRow("server session ended") << false;
        QTest::newRow("server stopped") << true;
    }
    void lostConnectionKeepsWhatWasTyped()
    {
        QFETCH(bool, serverStopped);
        WireProxy proxy;
        // The main connection has to run through the proxy before the screen opens, so that it can
        // be cut later under a screen already in use.
        ConnectMainThrough(proxy, *f.db);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("中成药"));
        goTo(QStringLiteral("ZC0002"));
        screen->TBtnEditClick();
        type(QStringLiteral("YPGG00"), QStringLiteral("0.5g*24粒"));
        // Cut only after the value is typed, so that Save is the first action of the test to meet
        // the lost connection.
        QVERIFY(LoseMainConnection(proxy, *f.db, serverStopped));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QCOMPARE(f.prompter->texts(), QStringList{LostConnectionText});
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(list()->FieldValue(QStringLiteral("YPGG00")).toString(), QStringLiteral("0.5g*24粒"));
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPGG00='0.5g*24粒'")), 0);

        // Only the way to the server is opened again. The test does not reconnect by itself, so
        // the next save has to succeed through a new connection made by the program.
        proxy.setRefusing(false);
        // Drops the text of the first save, so that the check below sees only what the second one
        // says.
        f.prompter->clear();
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPGG00='0.5g*24粒'")), 1);
    }

    // An appended row left empty is dropped; Add needs a category.
    void emptyRowsAndCategoryForAdd()
    {
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("<全部>"));
        // A new drug takes its category from the filter, and <全部> names none, so Add refuses and
        // the mode stays 0.
        screen->TBtnAddClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("请选择一药品类别！")});
        QCOMPARE(screen->EditMode, 0);
        pick(screen->ECmb_YPLB, QStringLiteral("中草药"));
        screen->TBtnAddClick();
        // The one herb of the catalogue and the appended row.
        QCOMPARE(list()->RecordCount(), 2);
        // The last code of the list (ZY0001) is taken: Add offers the next free one.
        QCOMPARE(list()->FieldValue(QStringLiteral("YPBM00")).toString(), QStringLiteral("ZY0002"));
        // Only the proposed code is in the row, and that does not count as something entered.
        screen->TBtnSaveClick();
        // The one text is still the refusal from the first Add: the prompter was not cleared, and
        // dropping the empty row adds no message.
        QCOMPARE(f.prompter->texts().size(), 1);
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("LBBH00='2'")), 1);
    }

    // The parameter holds user codes separated by commas. It is set before show(), so the rights
    // are in force from the opening of the screen.
    void viewOnlyUserChangesNothing()
    {
        f.setParam(QStringLiteral("YK_YPMLWHCKQXSZ"), QStringLiteral("1001,1002"));
        show();
        // Refresh also sets the buttons according to the state filter, and for 正常 it would enable
        // Add and Edit. The restriction has to outlast that.
        screen->TBtnRefreshClick();
        for (QToolButton *b :
             {screen->TBtnAdd, screen->TBtnStop, screen->TBtnEdit, screen->TBtnSync, screen->TBtnExport})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QToolButton *b : {screen->TBtnRefresh, screen->TBtnLocate, screen->TBtnPrint})
            QVERIFY(b->isEnabled());
        QVERIFY(!list()->IsEmpty());
    }

    // The answers are given in the order of the questions, the first always being whether to stop
    // the drug at all. A row with a single answer is refused straight after it. The last column
    // but one is the final text shown, whether a refusal or a question.
    void stoppingADrug_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tinyIsNone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("after"); // "active", "stopped" or "deleted"
        const QString storeStock = QStringLiteral("该药品在药库还有库存,不能停用!请在药库系统库存查询菜单查询确认!");
        QTest::newRow("stock in the store") << ""
                                            << "N"
                                            << "XY0001" << QList<bool>{true} << storeStock << "active";
        // The parameter changes the wording, not the outcome: the stock of XY0001 is not small
        // enough to be ignored.
        QTest::newRow("stock in the store, tiny stock ignored")
            << ""
            << "Y"
            << "XY0001" << QList<bool>{true}
            << "药品在药库还有库存,库存数量大于或等于0.001可忽略值,不能停用!请在药库系统库存查询菜单查询确认!"
            << "active";
        // XY0002 passes the check of the store, so the three tablets put into pharmacy 31 are what
        // stops it.
        QTest::newRow("stock in a pharmacy")
            << "INSERT INTO YF_YPKCXX (YFBMBH,YPNM00,KCDW00,SJKCSL) VALUES (31,2,'片',3)"
            << "N"
            << "XY0002" << QList<bool>{true}
            << "该药品在药房还有库存,不能停用!请在药库系统药房药品库存查询菜单查询确认!"
            << "active";
        // Three questions in turn: whether to stop, whether to go on although dependents are not
        // stopped, and whether to go on although the code has been used. The next row declines the
        // second of them.
        QTest::newRow("used, no pharmacy row") << ""
                                               << "N"
                                               << "XY0002" << QList<bool>{true, true, true}
                                               << "该药品代码已经被使用,如果停用,系统将停止该药品的使用.\n是否继续?"
                                               << "stopped";
        QTest::newRow("used, declined") << ""
                                        << "N"
                                        << "XY0002" << QList<bool>{true, false} << "该药品还有隶属未停用,是否继续停用?"
                                        << "active";
        // Without a first-use date in QYRQ00 the drug counts as never used, and stopping it
        // removes its row instead of dating it.
        QTest::newRow("never used") << "UPDATE BM_YD0000 SET QYRQ00=NULL WHERE YPNM00=2"
                                    << "N"
                                    << "XY0002" << QList<bool>{true, true}
                                    << "该药品未被使用过，停用将直接删除药品编码，是否继续？"
                                    << "deleted";
        // Stock is checked before the first-use date. Otherwise this drug would be offered for
        // deletion while the store still holds it.
        QTest::newRow("no first-use date but stock") << "UPDATE BM_YD0000 SET QYRQ00=NULL WHERE YPNM00=1"
                                                     << "N"
                                                     << "XY0001" << QList<bool>{true} << storeStock << "active";
    }
    void stoppingADrug()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tinyIsNone);
        QFETCH(QString, code);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, last);
        QFETCH(QString, after);
        if (!setup.isEmpty())
            f.db->admin(setup);
        // The setup and the parameter come before show(), so the screen opens on the prepared
        // stock and dates.
        f.setParam(QStringLiteral("YK_KCTYQFY"), tinyIsNone);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(code);
        for (bool a : answers)
            f.prompter->answers << a;
        screen->TBtnStopClick();
        QCOMPARE(f.prompter->records.first().text, QStringLiteral("真的要停用该药品编码吗?"));
        QCOMPARE(f.prompter->last(), last);
        const QString where = QStringLiteral("YPBM00='") + code + QLatin1Char('\'');
        // The two counts tell the outcomes apart: active gives 1 row and 0 with a stop date,
        // stopped gives 1 and 1, deleted gives 0 and 0.
        QCOMPARE(count(QStringLiteral("BM_YD0000"), where), after == QLatin1String("deleted") ? 0 : 1);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), where + QStringLiteral(" AND TZRQ00 IS NOT NULL")),
                 after == QLatin1String("stopped") ? 1 : 0);
        // A stopped drug and a deleted one both leave the list, so only the tables can tell them
        // apart.
        QCOMPARE(codes().contains(code), after == QLatin1String("active"));
    }

    // A store row of 0.000 boxes that still holds tablets and their amounts keeps the drug.
    void tabletsUnderAThousandthOfABoxKeepTheDrug()
    {
        // The quantity in boxes rounds to 0.000, yet 3 tablets and both amounts remain. A check of
        // KCSL00 alone would let the drug be stopped.
        const QString stock = QStringLiteral("KCSL00=0, JLKCSL=3, KCJE00=0.11, KCGJJE=0.09");
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET ") + stock + QStringLiteral(" WHERE YPNM00=2 AND YKBMBH=24"));
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0002"));
        f.prompter->answers << true;
        screen->TBtnStopClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该药品在药库还有库存,不能停用!请在药库系统库存查询菜单查询确认!"));
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPBM00='XY0002' AND TZRQ00 IS NULL")), 1);
        // The row as the postings left it, for the stock and ledger check.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCSL00=0, JLKCSL=0, KCJE00=0, KCGJJE=0"
                                   " WHERE YPNM00=2 AND YKBMBH=24"));
    }

    // Re-enabling gives the drug its store row back only when no store holds it.
    void reenablingADrug_data()
    {
        // Both cases end with one row, for different reasons: in the first the existing row must
        // not be doubled, in the second a new one with zero stock must be made.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("storeRows");
        QTest::newRow("store row kept") << "" << 1;
        QTest::newRow("no store row") << "DELETE FROM YK_YPKCXX WHERE YPNM00=2" << 1;
    }
    void reenablingADrug()
    {
        QFETCH(QString, setup);
        QFETCH(int, storeRows);
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250101' WHERE YPNM00=2"));
        if (!setup.isEmpty())
            f.db->admin(setup);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        // With stopped drugs listed, the stop button's handler re-enables instead. No goTo() is
        // needed, since XY0002 is the only stopped drug.
        pick(screen->ECmb_YPZT, QStringLiteral("停用"));
        f.prompter->answer({true});
        screen->TBtnStopClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("真的要启用该药品编码吗?")});
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00=2 AND TZRQ00 IS NULL")), 1);
        QCOMPARE(count(QStringLiteral("YK_YPKCXX"), QStringLiteral("YPNM00=2 AND YKBMBH=24 AND KCSL00=0")), storeRows);
        // The re-enabled drug no longer fits the 停用 filter, and it was the only row.
        QVERIFY(list()->IsEmpty());
    }

    void f5OpensTheCommonDosage_data()
    {
        QTest::addColumn<int>("grid");
        QTest::newRow("first grid") << 1;
        QTest::newRow("second grid") << 2;
    }
    // F5 released in either of the first two grids opens the common dosage of the
    // current drug, modally; closing it refreshes the list.
    void f5OpensTheCommonDosage()
    {
        QFETCH(int, grid);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0001"));
        const QString name = list()->FieldValue(QStringLiteral("YPMC00")).toString().trimmed();
        QString shownName, shownUnit;
        bool shownModally = false;
        // Called in place of running the dialog, so the dosage screen is inspected and closed
        // here. A dialog without a dosage screen in it is answered with 0 and leaves shownModally
        // false, which fails the test.
        SetModalRunner([&](QDialog *dialog) {
            auto *dosage = dialog->findChild<TfrmYK_CYJLWH *>();
            if (!dosage)
                return 0;
            // The labels are copied while the screen exists; after the close and the flush below
            // it may be gone.
            shownName = dosage->LblYPMC->text();
            shownUnit = dosage->LblDW->text();
            shownModally = true;
            // Turns the page behind the open dialog, so that finding page 0 again at the end shows
            // that closing the dosage did reset the catalogue.
            screen->PageControl1->setCurrentIndex(1);
            dosage->close();
            // deleteLater() normally waits for an event loop to come round. None runs inside the
            // runner, so pending deletions are carried out here before the result is read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog->result();
        });
        QTest::keyRelease(grid == 1 ? screen->DBGridEh1 : screen->DBGridEh2, Qt::Key_F5);
        QVERIFY(shownModally);
        QCOMPARE(shownName, name);
        QCOMPARE(shownUnit, list()->FieldValue(QStringLiteral("JLDW00")).toString().trimmed());
        QCOMPARE(screen->PageControl1->currentIndex(), 0);
    }

    // F5 while a drug is added or edited asks before the typed work goes; a drug never
    // saved gets no dosage row.
    void f5WhileEditingAsksFirst_data()
    {
        // Adding or editing, each with both answers, as the outcome differs in all four: for
        // example only a dropped edit goes on to open the dosage.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("answer");
        QTest::newRow("adding, kept") << true << false;
        QTest::newRow("adding, dropped") << true << true;
        QTest::newRow("editing, kept") << false << false;
        QTest::newRow("editing, dropped") << false << true;
    }
    void f5WhileEditingAsksFirst()
    {
        QFETCH(bool, adding);
        QFETCH(bool, answer);
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0001"));
        if (adding) {
            screen->TBtnAddClick();
            type(QStringLiteral("YPBM00"), QStringLiteral("XY0999"));
            type(QStringLiteral("YPMC00"), QStringLiteral("测试新药胶囊"));
        } else {
            screen->TBtnEditClick();
            type(QStringLiteral("YPMC00"), QStringLiteral("改过的名称"));
        }
        // Read before F5, because a dropped new row takes its key with it and the dosage table is
        // searched for that key below.
        const QVariant key = list()->FieldValue(QStringLiteral("YPNM00"));
        bool shown = false;
        SetModalRunner([&](QDialog *dialog) {
            auto *dosage = dialog->findChild<TfrmYK_CYJLWH *>();
            if (!dosage)
                return 0;
            shown = true;
            dosage->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog->result();
        });
        f.prompter->answer({answer});
        QTest::keyRelease(screen->DBGridEh1, Qt::Key_F5);
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("还未保存,打开常用剂量将放弃所做的修改,您真的要继续吗？")});
        if (!answer) {
            QVERIFY(!shown);
            // Answering no leaves everything as it was: the same mode and the typed name still in
            // the row.
            QCOMPARE(screen->EditMode, adding ? 1 : 2);
            QCOMPARE(list()->FieldValue(QStringLiteral("YPMC00")).toString(),
                     adding ? QStringLiteral("测试新药胶囊") : QStringLiteral("改过的名称"));
            return;
        }
        // A dropped edit leaves a saved drug whose dosage can be shown. A dropped new drug was
        // never saved, so there is nothing to open the dosage for.
        QCOMPARE(shown, !adding);
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(count(QStringLiteral("BM_YPCYJL"), QStringLiteral("YPNM00='") + key.toString() + QLatin1Char('\'')),
                 0);
        // Neither typed name may have reached the table, whichever way the work was dropped.
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPMC00 IN ('测试新药胶囊','改过的名称')")), 0);
    }

    void synchronisingReportsAndKeepsTheRows()
    {
        show();
        screen->TBtnSyncClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("药品基本信息同步成功!")});
        // After synchronising, pharmacy 31 has as many rows as the catalogue has drugs. The
        // condition TRUE counts every drug, stopped ones included.
        QCOMPARE(count(QStringLiteral("YF_YPKCXX"), QStringLiteral("YFBMBH=31")),
                 count(QStringLiteral("BM_YD0000"), QStringLiteral("TRUE")));
    }

    // The chooser ticks the drug's classes; what the user ticks is saved with the drug.
    void insurancePharmacologyChosenAndSaved()
    {
        // A small tree: class 1 at the top with 2, 3 and 4 below it, FLID00 naming the parent and
        // PXH000 the place among its siblings. Class 4 has YXBZ00 at 0 and must not be offered.
        f.db->admin(QStringLiteral("INSERT INTO BM_YBYLZD (YLID00,FLID00,CC0000,PXH000,YLMC00,YXBZ00) VALUES"
                                   " (1,NULL,1,1,'抗感染药','1'),(2,1,2,1,'青霉素类','1'),(3,1,2,2,'头孢类','1'),"
                                   " (4,1,2,3,'停用类','0')"));
        // Drug 1 is XY0001; it starts with class 2, 青霉素类.
        f.db->admin(QStringLiteral("INSERT INTO BM_YDYBYL (YPNM00,YLID00) VALUES (1,2)"));
        QStringList shown, ticked;
        SetModalRunner([&](QDialog *d) {
            auto *chooser = qobject_cast<TFrmYK_YBYLXZ *>(d);
            if (!chooser)
                return 0;
            // The runner takes the place of showing the dialog, so the handler that would run on
            // showing is called by hand before the tree is read.
            chooser->FormShow();
            for (QTreeWidgetItemIterator it(chooser->TreeView1); *it; ++it) {
                shown << (*it)->text(0);
                // The tick is noted before the click below changes it, so ticked holds the state
                // in which the chooser opened.
                if ((*it)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked)
                    ticked << (*it)->text(0);
                // A click turns the tick over. Both lower classes end in 类, so 青霉素类 loses its tick
                // and 头孢类 gains one, while the root and 抗感染药 are left alone.
                if ((*it)->text(0).endsWith(QStringLiteral("类")))
                    chooser->TreeView1Click(*it);
            }
            chooser->BtnOKClick();
            return int(QDialog::Accepted);
        });
        show();
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0001"));
        screen->TBtnEditClick();
        screen->ChooseInsurancePharmacology();
        // The numbers come from the places in the tree, so 头孢类, second under the first class, is
        // 1.2.
        QCOMPARE(shown, (QStringList{"全部", "1.抗感染药", "1.1.青霉素类", "1.2.头孢类"}));
        QCOMPARE(ticked, QStringList{"1.1.青霉素类"});
        QCOMPARE(list()->FieldValue(QStringLiteral("YBYLMC")).toString(), QStringLiteral("头孢类"));
        screen->TBtnSaveClick();
        // Class 3 is 头孢类: the saved choice has replaced class 2 rather than been added to it.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT SF_YK_GetYBYLID(1)")).toString(), QStringLiteral("3"));
    }

    // The mapping page: a mapped drug cleared becomes self-paid with the "其他费" items;
    // an unmapped drug given an item takes the item's terms.
    void insuranceMapping()
    {
        // The rows build on one another: patient kind 3 belongs to centre 21, which has the
        // invoice items 01 and 99 and the insurance item Y001. Drug 1 is already mapped to Y001
        // and drug 2 is left without a mapping.
        f.db->admin(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00,FBMC00) VALUES (3,'医保病人')"));
        f.db->admin(
            QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00,FBBH00,YBZXLB,YBMC00) VALUES ('21',3,'21','市医保')"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YBFPXM (BH0000,FBBH00,YBZXLB,XMMC00) VALUES"
                                   " ('01',3,'21','西药费'),('99',3,'21','其他费')"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YBLB00 (YBLB00,YBLBMC) VALUES ('5','乙类药品')"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXM (XMBH00,YBZXLB,FBBH00,XMMC00,YPJX00,MZFPXM,YBLB00,SFYBXM,"
                                   "ZFBL00) VALUES ('Y001','21',3,'头孢呋辛酯','片剂','01','5','Y',0.1)"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID,SFYP00,YBZXLB,FBBH00,YBXMBH,YBLB00,SFYBXM,YBBRLB,"
                                   "YBMZFP,YBZYFP,ZFBL00) VALUES (1,'Y','21',3,'Y001','5','Y','1','01','01',0.1)"));
        // Set before show(), as the mapping page is expected to be in front when the screen opens.
        ParamYK_YDWHXSYBYBDY = QStringLiteral("Y");
        show();
        QCOMPARE(screen->InsuranceCentreCode, QStringLiteral("21"));
        QCOMPARE(screen->PageControl1->currentIndex(), 2);
        pick(screen->ECmb_YPLB, QStringLiteral("西药"));
        goTo(QStringLiteral("XY0001"));
        QCOMPARE(list()->FieldValue(QStringLiteral("XMMC00")).toString(), QStringLiteral("头孢呋辛酯"));
        QCOMPARE(list()->FieldValue(QStringLiteral("YBLB")).toString(), QStringLiteral("乙类药品"));
        screen->TBtnEditClick();
        // An empty item number clears the mapping of the current drug.
        screen->ApplyInsuranceItem(QString());
        // Moving to another drug keeps the pending change of the first, so a single save has to
        // write both.
        goTo(QStringLiteral("XY0002"));
        screen->ApplyInsuranceItem(QStringLiteral("Y001"));
        // The names appear at once, before the save: invoice item 01 of Y001 is shown as 西药费.
        QCOMPARE(list()->FieldValue(QStringLiteral("ZYFPMC")).toString(), QStringLiteral("西药费"));
        QCOMPARE(list()->FieldValue(QStringLiteral("SFXM00")).toString(), QStringLiteral("医保项目"));
        screen->TBtnSaveClick();
        // If the save did prompt, the failure message gives the details and text of the first
        // prompt.
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->records.value(0).details + QStringLiteral("|") +
                                                           f.prompter->records.value(0).text));
        // The cleared drug keeps its mapping row. Its share of 0.1 becomes 1, the invoice items
        // change from 01 to 99, which is 其他费, and the insurance class from 5 to 7.
        QCOMPARE(count(QStringLiteral("BM_YBSFDY"),
                       QStringLiteral("SFXMID=1 AND YBXMBH IS NULL AND YBBRLB='0' AND YBMZFP='99' AND YBZYFP='99'"
                                      " AND ZFBL00=1 AND YBLB00='7' AND SFYBXM='N'")),
                 1);
        // The second drug had no row, so the save inserts one, with the share 0.1, class 5 and
        // invoice item 01 copied from Y001.
        QCOMPARE(count(QStringLiteral("BM_YBSFDY"),
                       QStringLiteral("SFXMID=2 AND YBZXLB='21' AND FBBH00=3 AND YBXMBH='Y001' AND YBMZFP='01'"
                                      " AND ZFBL00=0.1 AND YBLB00='5' AND SFYBXM='Y'")),
                 1);
        // Neither insured nor uninsured ticked lists the same as both.
        const int all = list()->RecordCount();
        // setChecked() does not emit clicked(), so the filter's click handler is called by hand
        // once both boxes are changed.
        screen->ChkYBYP->setChecked(false);
        screen->ChkFYBYP->setChecked(false);
        screen->InsuranceFilterClick();
        QCOMPARE(list()->RecordCount(), all);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestYdwh)
#include "tst_ydwh.moc"
