// The single-drug dialogs on the demo hospital: the proposed code, the checks,
// the drug row derived from the package / measuring / dose form, and the edit
// of a drug in use or changed meanwhile by another workstation.
#include "../requisition/entryfixture.h"
#include "catalogue/drugdialogdata.h"
#include "catalogue/yk_dgydwh.h"
#include "catalogue/yk_dgydxg.h"
#include "foundation/expandcombobox.h"
#include "heldwordchange.h"
#include "screenfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlError>

// Drives the new-drug and edit dialogs by calling their handlers directly and checks what a save
// says and what it stores. A test opens a dialog through newDialog or editDialog, writes into its
// fields, calls TBtnSaveClick and then looks in two places: the messages collected by the
// fixture's prompter, and the rows read back through count or adminValue. The fixture f is shared
// by these steps and is started and finished around each test and each data row. Rows that a
// dialog is meant to see have to be changed before it is opened.
class TestDrugDialogs : public QObject
{
    Q_OBJECT
    EntryFixture f;

    std::unique_ptr<TfrmYK_DGYDWH> newDialog(const QString &category, const QString &pharmacology, const QString &form)
    {
        auto d = std::make_unique<TfrmYK_DGYDWH>();
        // The three class texts go in before FormShow, because the tests read the proposed code
        // from Edit_BM as soon as this helper returns.
        d->CategoryText = category;
        d->PharmacologyText = pharmacology;
        d->DosageFormText = form;
        d->FormShow();
        return d;
    }

    std::unique_ptr<TfrmYK_DGYDXG> editDialog(const QString &code)
    {
        auto d = std::make_unique<TfrmYK_DGYDXG>();
        // The code box doubles as the key of the drug to load, so it is filled before FormShow;
        // the callers read the loaded fields straight afterwards.
        d->Edit_BM->setText(code);
        d->FormShow();
        return d;
    }

    // A complete new drug: package 盒 of 10 measuring units 支 of 0.5 dose units g.
    static void fill(TfrmDrugForm *d)
    {
        // This replaces the code the dialog proposed, so the tests that call fill save under Y0101
        // unless they write Edit_BM again afterwards.
        d->Edit_BM->setText(QStringLiteral("Y0101"));
        d->Edit_SPM->setText(QStringLiteral("阿莫西林颗粒"));
        d->Edit_TYMC->setText(QStringLiteral("阿莫西林"));
        // The specification is plain text here. Its 0.125 does not reach the factors: the row
        // expected after the save has 10 and 0.5, the values of the two factor boxes below.
        d->Edit_GG->setText(QStringLiteral("0.125g*10袋"));
        d->Ecmb_BZDW->setCurrentText(QStringLiteral("盒"));
        d->Ecmb_JLDW->setCurrentText(QStringLiteral("g"));
        d->Ecmb_ZJJLDW->setCurrentText(QStringLiteral("支"));
        // Ten units of 0.5 g make 5 g in a package, which is the K2J000=5 that
        // savesNewDrugForTheStore looks for. No wholesale price is filled in, and that test
        // expects it stored as 0.
        d->Edit_BZXS->setText(QStringLiteral("10"));
        d->Edit_JLXS->setText(QStringLiteral("0.5"));
        d->Edit_LSJ->setText(QStringLiteral("11.5"));
        d->Edit_GJJ->setText(QStringLiteral("10"));
    }

    int count(const QString &table, const QString &where)
    {
        // Table and condition are pasted into the statement as they come, so callers pass complete
        // SQL with its own quotes; the condition "true" counts the whole table.
        return f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .toInt();
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row too, not just once per test function.
    // The price rows rely on that: each of them saves Y0101, which the duplicate check would
    // refuse if the drug of the row before were still stored.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void proposesTheFirstCodeOfEmptyClasses_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("code");
        // The expected code is built from its classes: category 0, pharmacology 06, form 04, then
        // the serial 001. Giving the drugs of that class a TZRQ00 date is what makes it count as
        // empty, so the serial starts again at 001.
        QTest::newRow("classes")
            << "UPDATE BM_YD0000 SET TZRQ00='20250101' WHERE LBBH00='0' AND YLBH00='06' AND JXBH00='04'"
            << "西药"
            << "呼吸系统用药"
            << "口服溶液剂"
            << "00604001";
        // With only the category chosen, the code is the category digit 2 followed by the serial
        // 001; no pharmacology or form digits are put in between.
        QTest::newRow("all pharmacology and forms") << "UPDATE BM_YD0000 SET TZRQ00='20250101' WHERE LBBH00='2'"
                                                    << "中草药"
                                                    << ""
                                                    << ""
                                                    << "2001";
        // substr from the third character drops the first two, so a code of the form ZY0003 turns
        // into Z0003. The proposal then has to go on from the highest code, keeping its letter and
        // its four digits: Z0004.
        QTest::newRow("after the last active code")
            << "UPDATE BM_YD0000 SET YPBM00='Z'||substr(YPBM00,3) WHERE LBBH00='1' AND YKBMBH=24"
            << "中成药"
            << ""
            << ""
            << "Z0004";
    }
    void proposesTheFirstCodeOfEmptyClasses()
    {
        QFETCH(QString, setup);
        QFETCH(QString, category);
        QFETCH(QString, pharmacology);
        QFETCH(QString, form);
        QFETCH(QString, code);
        // The setup has to be in place before the dialog opens, since the code is proposed while
        // FormShow runs.
        f.db->admin(setup);
        auto d = newDialog(category, pharmacology, form);
        QCOMPARE(d->Edit_BM->text(), code);
    }

    // The saved drug is derived from the dialog's form, takes its category's markup,
    // belongs to the store at once and is found by the receipt's drug look-up.
    void savesNewDrugForTheStore()
    {
        auto d = newDialog(QStringLiteral("西药"), QStringLiteral("抗微生物药"), QStringLiteral("颗粒剂"));
        // The dialog was opened for 颗粒剂 and is switched to 散剂 here, so the later check on this box
        // shows that a save keeps the form last chosen and does not fall back to the opening one.
        // fill comes after the switch, so its Y0101 stands whatever the switch does to the code
        // box.
        d->ECmb_YPJX->SetItemIndex(d->ECmb_YPJX->findText(QStringLiteral("散剂")));
        fill(d.get());
        // The code is read before the save, because a successful save moves the box on to the next
        // code.
        const QString code = d->Edit_BM->text();
        d->TBtnSaveClick();
        // A new drug is saved without any message, unlike an edit, which reports 修改成功. Any text
        // collected here is therefore a refusal, and it is printed when the check fails.
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        // The derived columns are the point of this condition. K2J000 is 10 × 0.5 = 5; both
        // dispensing units are the measuring unit 支, so Z2J000 and M2J000 are both 0.5. YZYYP0 has
        // to equal the row's own key, and the initials AMXLKL come from the name 阿莫西林颗粒.
        QCOMPARE(count(QStringLiteral("BM_YD0000"),
                       QStringLiteral("YPBM00='") + code +
                           QStringLiteral("' AND YKBMBH=24 AND YZYYP0=YPNM00 AND YPMC00='阿莫西林颗粒'"
                                          " AND PYSM00='AMXLKL' AND KCDW00='盒' AND JLDW00='g' AND ZJJLDW='支'"
                                          " AND ZYFYDW='支' AND MZFYDW='支' AND K2ZJJL=10 AND ZJJL2J=0.5"
                                          " AND K2J000=5 AND Z2J000=0.5 AND M2J000=0.5 AND LSJ000=11.5"
                                          " AND GJJ000=10 AND PFJ000=0 AND YPJCL0=0.15 AND LBBH00='0'"
                                          " AND YLBH00='01' AND JXBH00='06' AND GHDWNM=0 AND SCCJBH IS NULL"
                                          " AND PDXH00='1' AND SFZBYP='N' AND QZFS00='2' AND BYFL00='0'")),
                 1);
        // The view must already list the drug with a stock of 0; otherwise a receipt could not
        // pick a drug that has never been delivered.
        QCOMPARE(count(QStringLiteral("VW_YK_YPSRTS"),
                       QStringLiteral("YKBMBH=24 AND YPBM00='") + code + QStringLiteral("' AND KCSL00=0")),
                 1);
        // Ready for the next drug of the same classes.
        QCOMPARE(d->ECmb_YPJX->currentText(), QStringLiteral("散剂"));
        QCOMPARE(d->Edit_BM->text(), QStringLiteral("Y0102"));
        QVERIFY(d->Edit_SPM->text().isEmpty());
    }

    void checksRefuseAndWriteNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The test body moves XY0001 to store 25 first, so this row passes only if the duplicate
        // check looks beyond the dialog's own store.
        QTest::newRow("code of another store's drug") << "Edit_BM"
                                                      << "XY0001"
                                                      << "编码不能重复!";
        QTest::newRow("no name") << "Edit_SPM"
                                 << ""
                                 << "药品名称不能为空!";
        QTest::newRow("factor zero") << "Edit_JLXS"
                                     << "0"
                                     << "输入的计量系数无效!";
        // Written as 0.0 so that the check has to compare the number; comparing the text with "0"
        // would let it through.
        QTest::newRow("package factor zero") << "Edit_BZXS"
                                             << "0.0"
                                             << "输入的包装系数无效!";
        QTest::newRow("negative retail") << "Edit_LSJ"
                                         << "-1"
                                         << "输入的零售价无效!";
        QTest::newRow("category all") << "ECmb_YPLB"
                                      << "<全部>"
                                      << "药品类别不能为<全部>!";
        QTest::newRow("pharmacology all") << "ECmb_YPYL"
                                          << "<全部>"
                                          << "药理不能为<全部>!";
        // This text is no number at all, so it ends in a different message from the out-of-range
        // price above.
        QTest::newRow("two points") << "Edit_LSJ"
                                    << "1..2"
                                    << "数据出错";
    }
    void checksRefuseAndWriteNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YKBMBH=25 WHERE YPBM00='XY0001'"));
        auto d = newDialog(QStringLiteral("西药"), QStringLiteral("抗微生物药"), QStringLiteral("片剂"));
        fill(d.get());
        // The whole table is counted, so a row stored under any other code would be noticed as
        // well.
        const int before = count(QStringLiteral("BM_YD0000"), QStringLiteral("true"));
        // The field name in the data decides the kind of control: a combo box of that name gets
        // the item with the given text, anything else is taken as a line edit. setText is not held
        // back by a validator, so even 1..2 reaches the check made on saving.
        if (auto *box = d->findChild<QComboBox *>(field))
            box->setCurrentIndex(box->findText(value));
        else
            FindControl<QLineEdit>(d.get(), field)->setText(value);
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("true")), before);
        // A stock row whose YPNM00 has no drug would mean that the save had written one half of
        // its work before it was refused.
        QCOMPARE(count(QStringLiteral("YK_YPKCXX"), QStringLiteral("YPNM00 NOT IN (SELECT YPNM00 FROM BM_YD0000)")), 0);
    }

    // A price typed with more whole digits than the catalogue holds stops at the
    // last digit that fits, so the save books the shown price instead of failing
    // in the database.
    void typedPricesStopAtTheColumnsDigits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::newRow("retail") << "Edit_LSJ"
                                << "LSJ000";
        QTest::newRow("wholesale") << "Edit_PFJ"
                                   << "PFJ000";
        QTest::newRow("purchase") << "Edit_GJJ"
                                  << "GJJ000";
    }
    void typedPricesStopAtTheColumnsDigits()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        auto d = newDialog(QStringLiteral("西药"), QStringLiteral("抗微生物药"), QStringLiteral("片剂"));
        fill(d.get());
        auto *edit = FindControl<QLineEdit>(d.get(), field);
        // fill has already put prices into two of these boxes; without clearing, the keys would be
        // added to the old text.
        edit->clear();
        // The keys are sent one by one, because the limit works while typing. Of the twelve whole
        // digits the first ten stay and the 1 and 2 after them are dropped; the point is still
        // accepted, then four decimals 5050, and the last 5 is dropped.
        QTest::keyClicks(edit, QStringLiteral("123456789012.50505"));
        QCOMPARE(edit->text(), QStringLiteral("1234567890.5050"));
        const QString code = d->Edit_BM->text();
        d->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPBM00='") + code + QStringLiteral("' AND ") +
                                                        column + QStringLiteral("=1234567890.505")),
                 1);
    }

    // A drug in use keeps its factors: the shown package factor is rounded, and
    // writing it back would change what every stock figure of the drug means.
    void usedDrugKeepsItsFactors()
    {
        // The numbers are chosen so that the package factor does not come out even: 10 / 3 is
        // shown as 3.333, and multiplying back gives 9.999 instead of 10. The outpatient unit 盒
        // differs from what a fresh derivation would store, so a recalculated unit would show up
        // too.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET K2J000=10, Z2J000=3, M2J000=3, MZFYDW='盒' WHERE YPNM00=1"));
        auto d = editDialog(QStringLiteral("XY0001"));
        QVERIFY(d->Stored().used);
        QVERIFY(!d->Edit_JLXS->isEnabled());
        QVERIFY(!d->Edit_LSJ->isEnabled());
        QCOMPARE(d->Edit_BZXS->text(), QStringLiteral("3.333"));
        // The purchase price is changed while the factor and the retail price are locked, so the
        // save has one real change to write and the condition below can tell it from the columns
        // that must stay.
        d->Edit_GJJ->setText(QStringLiteral("8.8"));
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("修改成功"));
        QCOMPARE(count(QStringLiteral("BM_YD0000"),
                       QStringLiteral("YPNM00=1 AND GJJ000=8.8 AND K2J000=10 AND Z2J000=3 AND M2J000=3 AND "
                                      "MZFYDW='盒'")),
                 1);
    }

    void unusedDrugTakesTheMeasuringUnitForBothDispensingUnits()
    {
        // Clearing QYRQ00 is what makes the drug count as unused and opens its factor fields. The
        // unit 盒 and the factor 24 are there to be replaced: after the save both dispensing units
        // are 粒 with M2J000=1, and K2J000 is 12 × 1 = 12.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET QYRQ00=NULL, MZFYDW='盒', M2J000=24 WHERE YPNM00=1"));
        auto d = editDialog(QStringLiteral("XY0001"));
        QVERIFY(d->Edit_JLXS->isEnabled());
        d->Edit_BZXS->setText(QStringLiteral("12"));
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("修改成功"));
        QCOMPARE(count(QStringLiteral("BM_YD0000"),
                       QStringLiteral("YPNM00=1 AND MZFYDW='粒' AND ZYFYDW='粒' AND K2J000=12 AND M2J000=1")),
                 1);
    }

    // A drug saved while an administrator's change of the word tables is open waits for
    // it and takes the initials its name draws once the change is in, recorded as drawn:
    // the dialog has no initials to type.
    void savedDuringAWordChangeTakesTheNewInitials_data()
    {
        QTest::addColumn<QString>("code"); // empty: a new drug
        QTest::newRow("new drug") << QString();
        QTest::newRow("drug edited") << QStringLiteral("XY0002");
    }
    void savedDuringAWordChangeTakesTheNewInitials()
    {
        QFETCH(QString, code);
        // Both dialogs are declared outside the branches because save captures them by reference
        // and runs only after the branch has ended.
        std::unique_ptr<TfrmYK_DGYDWH> added;
        std::unique_ptr<TfrmYK_DGYDXG> edited;
        std::function<void()> save;
        if (code.isEmpty()) {
            added = newDialog(QStringLiteral("西药"), QStringLiteral("抗微生物药"), QStringLiteral("颗粒剂"));
            added->ECmb_YPJX->SetItemIndex(added->ECmb_YPJX->findText(QStringLiteral("片剂")));
            fill(added.get());
            // The fetched code is overwritten for the new drug, so the query at the end finds the
            // row in both cases.
            code = added->Edit_BM->text();
            // fill wrote another name, so the one containing 缓释 has to be set after it.
            added->Edit_SPM->setText(QStringLiteral("吲达帕胺缓释片"));
            save = [&] { added->TBtnSaveClick(); };
        } else {
            edited = editDialog(code);
            edited->Edit_SPM->setText(QStringLiteral("吲达帕胺缓释片"));
            save = [&] { edited->TBtnSaveClick(); };
        }
        // The helper is given the change of the word table and the save to run while that change
        // is open; it returns a description of what went wrong, or an empty text. The inserted
        // word makes 缓释 read as QS, a reading it would not have otherwise, so the result shows
        // which state of the table was used.
        const QString failed = SaveWhileAWordChangeIsOpen(
            *f.db, QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'QS')"), save);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(f.prompter->texts().isEmpty() || f.prompter->last() == QStringLiteral("修改成功"),
                 qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        // YDPAQSP is YDPA for 吲达帕胺, QS for 缓释 and P for 片. With HS in the middle the save would
        // have used the words as they were before the change. PYSMSR false marks the initials as
        // drawn and not typed.
        QCOMPARE(f.db->adminValue(
                         QStringLiteral("SELECT PYSM00 || ' ' || PYSMSR::text FROM BM_YD0000 WHERE YPBM00 = ?"), {code})
                     .toString(),
                 QStringLiteral("YDPAQSP false"));
    }

    // Another workstation changed the drug after the dialog read it: the save is refused
    // with a message instead of overwriting that change.
    void secondSaveDoesNotOverwriteTheFirst()
    {
        auto d = editDialog(QStringLiteral("XY0002"));
        // The second connection is used only after the dialog has read the drug; changed earlier,
        // the price 20 would simply be loaded and there would be no conflict to refuse.
        QSqlDatabase w2 = f.db->openWorkstation(QStringLiteral("w2"));
        QSqlQuery q(w2);
        QVERIFY(q.exec(QStringLiteral("UPDATE BM_YD0000 SET GJJ000=20 WHERE YPBM00='XY0002'")));
        d->Edit_GJJ->setText(QStringLiteral("19"));
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), DrugChangedElsewhereMessage());
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPBM00='XY0002' AND GJJ000=20")), 1);
        // Read again, the change goes in.
        d->LoadDrug();
        // The box showing 20 proves that LoadDrug fetched the other workstation's price, so the
        // next save starts from the current row and is accepted.
        QCOMPARE(d->Edit_GJJ->text(), QStringLiteral("20"));
        d->Edit_GJJ->setText(QStringLiteral("19"));
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("修改成功"));
        QCOMPARE(count(QStringLiteral("BM_YD0000"), QStringLiteral("YPBM00='XY0002' AND GJJ000=19")), 1);
        w2.close();
    }
};

// The dialogs are widgets, so this main has to create a QApplication. The moc file is included
// below because the Q_OBJECT class is defined in this source file itself.
QTEST_MAIN(TestDrugDialogs)
#include "tst_drugdialogs.moc"
