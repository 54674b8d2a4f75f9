// Special drug levels of the central store: the "特殊药品" tick, the grades a save
// needs, the keys a grade cell takes, and levels written together or not at all.
#include "../requisition/entryfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/yk_tsypwh.h"
#include "classfilterfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "listprint.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

// Qt Test runs init() before and cleanup() after each test and each data row, so a screen never
// outlives one case. A test prepares rows and parameters first, then calls open(), edits through
// set(), saves, and compares the table by levels() with the screen by QueryDrug.
class TestTsypwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_TSYPWH> screen;

    void open() { ShowActiveScreen(screen); }

    // The position in the result is the row number that set() takes, so drugs.at(1) is the drug
    // edited by set(1, ...). An empty query gives an empty list, on which first() must not be
    // called.
    QList<int> listed() const
    {
        QList<int> drugs;
        for (int row = 0; row < screen->QueryDrug->RecordCount(); ++row)
            drugs << screen->QueryDrug->Value(row, QStringLiteral("YPNM00")).toInt();
        return drugs;
    }

    // Changes only the row held by the query; the table keeps its old value until TBtnSaveClick()
    // succeeds. Rows count from 0.
    void set(int row, const QString &field, const QVariant &value) { screen->QueryDrug->SetValue(row, field, value); }

    QString levels(int drug)
    {
        // concat_ws skips NULL columns without leaving a gap, so the number of parts varies. Five
        // grades of 0 with the rest NULL read "0/0/0/0/0"; KSSJB0 at 3 makes it "0/0/0/0/0/3". A
        // part after the fifth therefore does not show by its place which column it came from.
        return f.db
            ->adminValue(QStringLiteral("SELECT concat_ws('/',CFJB00,GZDJ00,MZDJ00,SJDJ00,DPDJ00,KSSJB0,DDD000,"
                                        "DDD001,ZDJKDJ) FROM BM_YD0000 WHERE YPNM00=?"),
                         {drug})
            .toString();
    }

    // Every grade of the store's drugs set to none.
    void gradesNone()
    {
        // KSSJB0 is left out because init() has already set it to NULL; the two together leave a
        // drug without any level.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CFJB00=0, GZDJ00='0', MZDJ00='0', SJDJ00='0', DPDJ00='0'"));
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // the demo hospital's antibiotics would count as drugs with a level
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET KSSJB0=NULL"));
    }
    void cleanup()
    {
        // The screen reads and saves through the fixture's database, so it is destroyed before the
        // fixture is finished.
        screen.reset();
        f.finish();
    }

    // The list prints with its page numbers counted, not the page macro's own text.
    void printNumbersItsPages()
    {
        open();
        ChooseAllCategories(screen->FilterBar);
        const PrintedList printed = PrintListToPreview(screen.get());
        ExpectCountedPages(printed, QStringLiteral("特殊药品信息"));
        QVERIFY2(Squeezed(printed.text).contains(QStringLiteral("药理类别:")), qPrintable(printed.text));
    }

    // Drug 3 has a grade, drug 5 only an antibiotic level, and drug 6 NULL in all five grades. The
    // tick must keep 3 and 5, so KSSJB0 alone is enough and a NULL grade counts as none, just as
    // '0' does.
    void specialTickListsDrugsWithALevel()
    {
        gradesNone();
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET MZDJ00='1' WHERE YPNM00=3"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET KSSJB0=2 WHERE YPNM00=5"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CFJB00=NULL, GZDJ00=NULL, MZDJ00=NULL, SJDJ00=NULL,"
                                   " DPDJ00=NULL WHERE YPNM00=6"));
        open();
        ChooseAllCategories(screen->FilterBar);
        // Drug 6 has to be listed before the tick, otherwise its absence afterwards would prove
        // nothing about NULL grades.
        QVERIFY(listed().contains(6));
        screen->CkbTSYP->setChecked(true);
        // The list is read right after the tick with no refresh in between, so the tick itself
        // must reload it. The comparison also fixes the order.
        QCOMPARE(listed(), (QList<int>{3, 5}));
    }

    void emptyGradeStopsTheWholeSave_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("prescription") << QStringLiteral("CFJB00") << QStringLiteral("处方等级不能为空!");
        QTest::newRow("valuable") << QStringLiteral("GZDJ00") << QStringLiteral("贵重等级不能为空!");
        QTest::newRow("narcotic") << QStringLiteral("MZDJ00") << QStringLiteral("麻醉等级不能为空!");
        QTest::newRow("psychotropic") << QStringLiteral("SJDJ00") << QStringLiteral("神经等级不能为空!");
        QTest::newRow("poison") << QStringLiteral("DPDJ00") << QStringLiteral("毒品等级不能为空!");
    }
    // Row 0 gets a valid edit and row 3 a blank one. A save that checked and wrote row by row
    // would already have stored row 0 when it met row 3, so the first drug's unchanged levels show
    // that checking comes before writing.
    void emptyGradeStopsTheWholeSave()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        gradesNone();
        open();
        ChooseAllCategories(screen->FilterBar);
        // The test needs at least four listed drugs, since the blank grade goes into row 3.
        const int first = listed().first();
        const QString before = levels(first);
        screen->TBtnEditClick();
        set(0, QStringLiteral("CFJB00"), QStringLiteral("2"));
        set(3, field, QStringLiteral(" "));
        // The blank is a single space, so the check must treat white space as empty.
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // RecNo counts from 0 like set(), so 3 is the row with the blank grade. The cursor also
        // moves to the faulty column, and the screen stays in edit mode for the correction.
        QCOMPARE(screen->QueryDrug->RecNo(), 3);
        QCOMPARE(screen->DBGridEh1->SelectedIndex(), FindColumnIndex(screen->DBGridEh1, field));
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(levels(first), before);
    }

    void levelsAreWrittenTogether()
    {
        gradesNone();
        // The entries must exist before open(), because the column's lists are checked without any
        // reload.
        f.db->admin(QStringLiteral("INSERT INTO BM_TYZD00 (ZDMC00,BH0000,MC0000,YXBZ00) VALUES"
                                   " ('重点监控分类维护','-1','不监控','1'),('重点监控分类维护','1','第一类','1')"));
        open();
        ChooseAllCategories(screen->FilterBar);
        const YkGridColumn &monitoring =
            screen->DBGridEh1->column(FindColumnIndex(screen->DBGridEh1, QStringLiteral("ZDJKDJ")));
        // PickList and KeyList run in parallel: the text at position 0 is shown for the key at
        // position 0. The entry with key '-1' appears in neither, so only 第一类 can be picked.
        QCOMPARE(monitoring.PickList, QStringList{QStringLiteral("第一类")});
        QCOMPARE(monitoring.KeyList, QStringList{QStringLiteral("1")});
        // The drug numbers are noted before editing, so the checks after the save still refer to
        // the drugs that were in rows 0 and 1.
        const QList<int> drugs = listed();
        screen->TBtnEditClick();
        // The category box is locked during editing; otherwise another list could be chosen while
        // edits are unsaved.
        QVERIFY(!screen->FilterBar->ECmb_YPLB->isEnabled());
        set(0, QStringLiteral("MZDJ00"), QStringLiteral("1"));
        set(0, QStringLiteral("DDD000"), QStringLiteral("1.5"));
        set(0, QStringLiteral("ZDJKDJ"), QStringLiteral("1"));
        set(1, QStringLiteral("KSSJB0"), QStringLiteral("3"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(screen->EditMode, 0);
        // The third part is MZDJ00. KSSJB0 and DDD001 are NULL and skipped, so DDD000 follows the
        // five grades directly, read back with four decimals, and ZDJKDJ comes last.
        QCOMPARE(levels(drugs.at(0)), QStringLiteral("0/0/1/0/0/1.5000/1"));
        QCOMPARE(levels(drugs.at(1)), QStringLiteral("0/0/0/0/0/3"));
    }

    // A drug another workstation deleted after the list was read: the save says so and
    // writes none of the rows.
    void aDrugDeletedElsewhereIsNotSaved()
    {
        // This comes before the copy, so the new drug takes over grades of none from drug 1. In
        // the copy the right-hand keys of || win; they are in lower case because PostgreSQL folds
        // unquoted column names, and a key in capitals would match no column.
        gradesNone();
        // A drug of the store with no history, which a second workstation may delete.
        f.db->admin(QStringLiteral("INSERT INTO BM_YD0000 SELECT * FROM jsonb_populate_record(NULL::BM_YD0000,"
                                   " (SELECT to_jsonb(d) || jsonb_build_object('ypnm00', 9001, 'ypbm00', 'XY9001',"
                                   " 'ypmc00', '删去的药') FROM BM_YD0000 d WHERE YPNM00 = 1))"));
        // The stock row is selected from the new drug's own row, so this insert must follow the
        // one above. All its amounts are 0.
        f.db->admin(
            QStringLiteral("INSERT INTO YK_YPKCXX (YPNM00, YKBMBH, PDXH00, PFJ000, LSJ000, GJJ000, KCSX00,"
                           " KCXX00, KCSL00, KCJE00, KCGJJE, ZYJCSL, ZYJCJE, ZYGJJE)"
                           " SELECT YPNM00, 24, PDXH00, PFJ000, LSJ000, GJJ000, KCSX00, KCXX00, 0, 0, 0, 0, 0, 0"
                           " FROM BM_YD0000 WHERE YPNM00 = 9001"));
        open();
        ChooseAllCategories(screen->FilterBar);
        const QList<int> drugs = listed();
        const int gone = int(drugs.indexOf(9001));
        // indexOf() gives -1 for a drug that is not listed, and set() would then get an invalid
        // row.
        QVERIFY(gone >= 0);
        // Picks a listed row other than the deleted drug's: row 1 if that drug is in row 0,
        // otherwise row 0.
        const int kept = gone == 0 ? 1 : 0;
        screen->TBtnEditClick();
        set(kept, QStringLiteral("KSSJB0"), QStringLiteral("3"));
        set(gone, QStringLiteral("MZDJ00"), QStringLiteral("1"));
        QSqlDatabase other = f.db->openWorkstation(QStringLiteral("second"));
        {
            // The inner block ends the query's life before its connection is closed.
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YPNM00=9001")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM BM_YD0000 WHERE YPNM00=9001")));
            QCOMPARE(q.numRowsAffected(), 1);
            // The delete must be committed before the save, since other sessions see the row until
            // then.
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        other.close();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("药品\"删去的药\"已被其他操作员修改或删除,请刷新后重新修改!")});
        QCOMPARE(screen->EditMode, 2);
        // KSSJB0 was set to 3 on this row, so a partial write would have read "0/0/0/0/0/3".
        QCOMPARE(levels(drugs.at(kept)), QStringLiteral("0/0/0/0/0"));
    }

    // A value the database refuses leaves every row as it was, the edits on screen.
    void refusedValueWritesNoRow()
    {
        gradesNone();
        open();
        ChooseAllCategories(screen->FilterBar);
        const QList<int> drugs = listed();
        screen->TBtnEditClick();
        set(0, QStringLiteral("MZDJ00"), QStringLiteral("1"));
        set(1, QStringLiteral("DDD000"), QStringLiteral("1.2.3"));
        screen->TBtnSaveClick();
        // One message for the whole save, not one for each row.
        QCOMPARE(f.prompter->texts().size(), 1);
        QCOMPARE(f.prompter->last(), QStringLiteral("保存数据时出错."));
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(levels(drugs.at(0)), QStringLiteral("0/0/0/0/0"));
        // The table still has 0 while the query keeps the typed 1, so the user can correct the
        // other row and save again.
        QCOMPARE(screen->QueryDrug->Value(0, QStringLiteral("MZDJ00")).toString(), QStringLiteral("1"));
    }

    void gradeCellsTakeDigitsOnly()
    {
        gradesNone();
        open();
        ChooseAllCategories(screen->FilterBar);
        screen->QueryDrug->SetRecNo(0);
        screen->TBtnEditClick();
        YkGrid *grid = screen->DBGridEh1;
        grid->setSelectedIndex(FindColumnIndex(grid, QStringLiteral("MZDJ00")));
        grid->edit(grid->currentIndex());
        // The cell editor is looked up only after edit() has opened it.
        auto *cell = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(cell);
        // With the text selected, an accepted key would replace the 0, so an unchanged "0" means
        // the letter was refused. Selecting again before the digit makes it replace the 0 instead
        // of joining it.
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("a"));
        QCOMPARE(cell->text(), QStringLiteral("0"));
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("1"));
        QCOMPARE(cell->text(), QStringLiteral("1"));
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(screen->QueryDrug->Value(0, QStringLiteral("MZDJ00")).toString(), QStringLiteral("1"));
        // Return stores the cell in the query and moves on to the next grade column.
        QCOMPARE(grid->SelectedIndex(), FindColumnIndex(grid, QStringLiteral("SJDJ00")));
        // Down on the last row adds no row.
        const int rows = screen->QueryDrug->RecordCount();
        screen->QueryDrug->SetRecNo(rows - 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(screen->QueryDrug->RecordCount(), rows);
    }

    void classListsOpenOnAllByParameter_data()
    {
        QTest::addColumn<QString>("allFirst");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<QString>("form");
        QTest::newRow("Y") << QStringLiteral("Y") << QStringLiteral("<全部>") << QStringLiteral("<全部>");
        // With N each list opens on a class of its own instead of the entry for all.
        QTest::newRow("N") << QStringLiteral("N") << QStringLiteral("抗微生物药") << QStringLiteral("片剂");
    }
    void classListsOpenOnAllByParameter()
    {
        QFETCH(QString, allFirst);
        QFETCH(QString, pharmacology);
        QFETCH(QString, form);
        // Parameter and department name are set before open(), because the captions are checked as
        // the screen first shows them. The category follows from the department: 西药库 opens on 西药
        // under either parameter value.
        ParamYK_YLJXSFMRQB = allFirst;
        SessionDeptName = QStringLiteral("西药库");
        open();
        QCOMPARE(screen->FilterBar->CategoryCaption(), QStringLiteral("西药"));
        QCOMPARE(screen->FilterBar->PharmacologyCaption(), pharmacology);
        QCOMPARE(screen->FilterBar->DosageFormCaption(), form);
    }

    void prescriptionTitleByParameter()
    {
        // With Y the CFJB00 column carries the antibiotic title; the parameter must be set before
        // the screen is built.
        ParamZS_CFJBKSSJB = QStringLiteral("Y");
        open();
        QCOMPARE(screen->DBGridEh1->column(FindColumnIndex(screen->DBGridEh1, QStringLiteral("CFJB00"))).Title,
                 QStringLiteral("抗生素级别(C)"));
    }
};

QTEST_MAIN(TestTsypwh)
#include "tst_tsypwh.moc"
