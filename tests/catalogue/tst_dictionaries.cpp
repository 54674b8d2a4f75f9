// The one-table code dictionaries on the demo hospital: codes proposed by Add
// and Enter, initials drawn for a typed name, the checks that stop a save, the
// single transaction that writes the cached rows, and the reduced screens.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_dictionaries.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "wireproxy.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

// Works the code-dictionary screens through their toolbar buttons and grid, then checks the tables
// behind them. show builds one screen, and the helpers reach its cached rows in Query1 through the
// base class, with Member naming the table and its code and name fields, so the same steps serve
// several dictionaries. EditMode is followed throughout: 0 while browsing, 1 after Add, 2 after
// Edit, back to 0 once a save succeeds and unchanged when it is refused. Stored rows are read
// through the fixture's own connection, so a change that is still cached does not count as saved.
class TestDictionaries : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Owned by the test. show overwrites it without deleting, so a test that shows a second screen
    // deletes the first one itself.
    TfrmCodeDictionary *screen = nullptr;

    // Sets the shared pointer and also returns the concrete type. The zero wait handles pending
    // events once, so that work queued by showing is done before the test goes on.
    template <class Screen> Screen *show()
    {
        auto *s = new Screen;
        screen = s;
        s->show();
        QApplication::setActiveWindow(s);
        QTest::qWait(0);
        return s;
    }

    // Puts the cursor on the last shown column of the current row.
    void toLastColumn() { screen->DBGridEh1->setSelectedIndex(screen->DBGridEh1->visibleColumns().last()); }

    // Writes to the current row in whichever field the screen uses for names, so the cursor must
    // already be on the row meant.
    void typeName(const QString &name)
    {
        YkQuery *q = screen->Query1;
        q->SetValue(q->RecNo(), screen->Member().nameField, name);
    }

    // The condition is pasted into the SQL as it stands, so texts in it need their own quotes;
    // left out, it counts the whole table.
    int count(const QString &table, const QString &where = QStringLiteral("true"))
    {
        return f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + where)
            .toInt();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        // Gone before the fixture is finished, and nulled because the next test may show no
        // screen, as the one for store names does; deleting null does nothing.
        delete screen;
        screen = nullptr;
        f.finish();
    }

    // setup is SQL run before the screen reads its list. On empty lists the width shows: two
    // digits for units, four for suppliers; 0009 goes to 0010 with the width kept.
    void addProposesTheNextCode_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty unit list") << "DW"
                                         << "DELETE FROM BM_YPDW00"
                                         << "01";
        QTest::newRow("empty supplier list") << "GHDW"
                                             << "DELETE FROM BM_YPGHDW"
                                             << "0001";
        QTest::newRow("after 0009") << "GHDW"
                                    << "UPDATE BM_YPGHDW SET GHDWBH='0009' WHERE GHDWNM=10103"
                                    << "0010";
        QTest::newRow("after the demo units") << "DW"
                                              << ""
                                              << "010";
    }
    void addProposesTheNextCode()
    {
        QFETCH(QString, form);
        QFETCH(QString, setup);
        QFETCH(QString, code);
        // Runs before the screen is shown, because the proposal must follow from the list as
        // changed. The row without a setup keeps the demo data.
        if (!setup.isEmpty())
            f.db->admin(setup);
        if (form == QLatin1String("DW"))
            show<TfrmYK_DW>();
        else
            show<TfrmYK_GHDW>();
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        QCOMPARE(screen->EditMode, 1);
        YkQuery *q = screen->Query1;
        QCOMPARE(q->FieldValue(screen->Member().codeField).toString(), code);
        // A new supplier starts with ZFBZ00 at 0 before anything is typed.
        if (form == QLatin1String("GHDW"))
            QCOMPARE(q->FieldValue(QStringLiteral("ZFBZ00")).toString(), QStringLiteral("0"));
    }

    // Enter on the last column of a new row saves it and offers the next code; the
    // database draws the initials of the name.
    void enterSavesRowAfterRow()
    {
        show<TfrmYK_DW>();
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        // Typed over the proposed 010, which the length check would refuse.
        screen->Query1->SetFieldValue(QStringLiteral("YPDWBH"), QStringLiteral("10"));
        typeName(QStringLiteral("安瓿"));
        // The initials are there as soon as the name is typed, before any save.
        QCOMPARE(screen->Query1->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("AB"));
        // Enter saves from the last column, so the cursor has to be there first.
        toLastColumn();
        screen->GridEnter();
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWBH='10' AND YPDWMC='安瓿' AND PYSM00='AB'")),
                 1);
        // The cursor has moved to a fresh row whose code follows the one just saved, 10 to 11.
        QCOMPARE(screen->Query1->FieldValue(QStringLiteral("YPDWBH")).toString(), QStringLiteral("11"));
        // The next row left without a name is dropped by Save instead of failing the check.
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(screen->EditMode, 0);
        // Nine demo units and the one saved; the unnamed row was not written.
        QCOMPARE(count(QStringLiteral("BM_YPDW00")), 10);
    }

    // Each row breaks one rule and gives the message for it. The code "01 " collides with the
    // demo's 01 once the blank is ignored, and the message shows it without the blank.
    void checksStopTheSave_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "10"
                                    << ""
                                    << "名称不能为空!";
        QTest::newRow("empty code") << ""
                                    << "安瓿"
                                    << "编号不能为空!";
        QTest::newRow("code twice, one with a blank") << "01 "
                                                      << "安瓿"
                                                      << "编码\"01\"重复!";
        // The code Add proposes after the demo units does not fit the two-character column.
        QTest::newRow("code too long") << "010"
                                       << "安瓿"
                                       << "编号长度不能超过2位!";
    }
    void checksStopTheSave()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        show<TfrmYK_DW>();
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        YkQuery *q = screen->Query1;
        q->SetValue(q->RecNo(), QStringLiteral("YPDWBH"), code);
        typeName(name);
        q->SetValue(q->RecNo(), QStringLiteral("YPDWMC"), name);
        // A second, blank row after it, so that the row checked is not the one Save drops.
        toLastColumn();
        if (!name.isEmpty()) {
            // The added row has a free code and a name, so it passes the checks and the complaint
            // can come from the tested row alone.
            q->AppendRow();
            q->SetValue(q->RecordCount() - 1, QStringLiteral("YPDWBH"), QStringLiteral("12"));
            q->SetValue(q->RecordCount() - 1, QStringLiteral("YPDWMC"), QStringLiteral("丸"));
            // Back to the tested row, now the last but one, so that Enter works on it and not on
            // the row just added.
            q->SetRecNo(q->RecordCount() - 2);
            toLastColumn();
        }
        screen->GridEnter();
        QCOMPARE(f.prompter->last(), message);
        // The count is still the nine demo units, so the valid second row was not written either:
        // one bad row stops the whole save.
        QCOMPARE(count(QStringLiteral("BM_YPDW00")), 9);
        QCOMPARE(screen->EditMode, 1);
    }

    // A code another workstation saved after the list was read: the database
    // refuses, nothing is written, the rows stay for another try.
    void databaseRefusalKeepsTheRows_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("saved meanwhile") << "10";
    }
    void databaseRefusalKeepsTheRows()
    {
        QFETCH(QString, code);
        show<TfrmYK_DW>();
        // Inserted after the screen has read its list. The screen's own check for duplicates
        // cannot see this 10, so the refusal has to come from the database.
        f.db->admin(QStringLiteral("INSERT INTO BM_YPDW00 (YPDWBH,YPDWMC) VALUES ('10','管')"));
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        YkQuery *q = screen->Query1;
        q->SetValue(q->RecNo(), QStringLiteral("YPDWBH"), code);
        typeName(QStringLiteral("安瓿"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(f.prompter->last(), QStringLiteral("数据出错,可能是数据重复."));
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWMC='安瓿'")), 0);
        QCOMPARE(screen->EditMode, 1);
        // Code and name stay in the cached row and the mode stays at adding, so the user can
        // change the code and save again.
        QCOMPARE(q->FieldValue(QStringLiteral("YPDWMC")).toString(), QStringLiteral("安瓿"));
    }

    void editRewritesInitialsAndCode()
    {
        show<TfrmYK_DW>();
        // Row 0 holds code 01, as the last count in this test relies on; typeName needs the cursor
        // there too.
        screen->Query1->SetRecNo(0);
        ClickControl(screen, QStringLiteral("TBtnEdit"));
        QCOMPARE(screen->EditMode, 2);
        YkQuery *q = screen->Query1;
        // The code itself changes, so the save has to find the stored row by its old code.
        q->SetValue(0, QStringLiteral("YPDWBH"), QStringLiteral("20"));
        typeName(QStringLiteral("胶囊"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWBH='20' AND YPDWMC='胶囊' AND PYSM00='JN'")),
                 1);
        // No row is left under 01: the unit was re-coded in place and not added a second time
        // under 20.
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWBH='01'")), 0);
        QCOMPARE(screen->EditMode, 0);
    }

    void newSupplierNumberComesFromTheDepartmentSequence()
    {
        show<TfrmYK_GHDW>();
        // Read before the save, which draws the next value. A last value of 103, for example,
        // gives 104 and so the supplier number 10104.
        const int next = f.db->adminValue(QStringLiteral("SELECT last_value FROM SQ_BM_BMBM00_BMBH00")).toInt() + 1;
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        typeName(QStringLiteral("澄岭医药公司"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPGHDW"), QStringLiteral("GHDWBH='00004' AND GHDWNM=") +
                                                        QString::number(10000 + next) +
                                                        QStringLiteral(" AND ZFBZ00='0'")),
                 1);
        // The cached row must carry the number as well, since later saves find the supplier by it.
        YkQuery *q = screen->Query1;
        QCOMPARE(q->Value(q->RecordCount() - 1, QStringLiteral("GHDWNM")).toInt(), 10000 + next);
    }

    // A supplier saved with Enter carries the number the database gave it, so that a
    // correction in the same session updates that row.
    void supplierCorrectedAfterEnter()
    {
        show<TfrmYK_GHDW>();
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        typeName(QStringLiteral("澄岭医药公司"));
        toLastColumn();
        screen->GridEnter();
        YkQuery *q = screen->Query1;
        // Enter has appended an empty row, so the supplier just saved is the last but one.
        const int saved = q->RecordCount() - 2;
        const int number = f.db->adminValue(QStringLiteral("SELECT GHDWNM FROM BM_YPGHDW WHERE GHDWMC=?"),
                                            {QStringLiteral("澄岭医药公司")})
                               .toInt();
        QCOMPARE(q->Value(saved, QStringLiteral("GHDWNM")).toInt(), number);
        // Changed in the cached row while the screen is still adding; the save must recognise the
        // row as one already stored.
        q->SetValue(saved, QStringLiteral("GHDWDH"), QStringLiteral("0571-8800999"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPGHDW"), QStringLiteral("GHDWNM=") + QString::number(number) +
                                                        QStringLiteral(" AND GHDWDH='0571-8800999'")),
                 1);
        // One row under this name: the correction updated it and did not insert the supplier
        // again.
        QCOMPARE(count(QStringLiteral("BM_YPGHDW"), QStringLiteral("GHDWMC='澄岭医药公司'")), 1);
    }

    // A row another workstation deleted after the list was read: the change is not
    // "saved" into nothing; the user is told and the screen stays in its mode.
    void rowDeletedElsewhereIsNotSaved()
    {
        show<TfrmYK_DW>();
        // Row 2 is the unit with code 03, the one the second connection deletes below.
        screen->Query1->SetRecNo(2);
        ClickControl(screen, QStringLiteral("TBtnEdit"));
        typeName(QStringLiteral("支装"));
        // The delete comes after the name was typed and over its own connection, so the screen
        // learns of it only when its update finds no row.
        QSqlDatabase other = f.db->openWorkstation(QStringLiteral("second"));
        QSqlQuery gone(other);
        QVERIFY(gone.exec(QStringLiteral("DELETE FROM BM_YPDW00 WHERE YPDWBH='03'")));
        QCOMPARE(gone.numRowsAffected(), 1);
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QCOMPARE(f.prompter->last(), QStringLiteral("编码\"03\"已被其他操作员修改或删除,请刷新后重新修改!"));
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWMC='支装'")), 0);
        // The query lets go of its result before the connection it was made on is closed.
        gone = QSqlQuery();
        other.close();
    }

    // A code that drugs use is neither deleted nor re-coded; the message says how many
    // drugs use it. recode empty: delete.
    void codeInUseStays_data()
    {
        // users is the condition that finds the drugs using the code. Dosage forms and
        // pharmacology are numbered within a category, so theirs names LBBH00 too; manufacturers
        // have no category.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("recode");
        QTest::addColumn<QString>("users");
        QTest::newRow("dosage form deleted") << "JX"
                                             << "05"
                                             << ""
                                             << "LBBH00='0' AND JXBH00='05'";
        QTest::newRow("dosage form re-coded") << "JX"
                                              << "01"
                                              << "19"
                                              << "LBBH00='0' AND JXBH00='01'";
        QTest::newRow("pharmacology deleted") << "YL"
                                              << "02"
                                              << ""
                                              << "LBBH00='0' AND YLBH00='02'";
        QTest::newRow("pharmacology re-coded") << "YL"
                                               << "08"
                                               << "88"
                                               << "LBBH00='0' AND YLBH00='08'";
        QTest::newRow("manufacturer re-coded") << "SCCJ"
                                               << "000001"
                                               << "000091"
                                               << "SCCJBH='000001'";
    }
    void codeInUseStays()
    {
        QFETCH(QString, form);
        QFETCH(QString, code);
        QFETCH(QString, recode);
        QFETCH(QString, users);
        if (form == QLatin1String("JX"))
            show<TfrmYK_YPJXWH>();
        else if (form == QLatin1String("YL"))
            show<TfrmYK_YPYLWH>();
        else
            show<TfrmYK_SCCJ>();
        // Screens without a category have no such box, hence the null test. Index 0 is the
        // category 0 named in the conditions.
        if (screen->ECmb_YPLB)
            screen->ECmb_YPLB->SetItemIndex(0);
        // Counted from the data and not written down, so the expected message follows the demo
        // drugs. With no user the refusal would not be tested at all, so that is ruled out.
        const int used = count(QStringLiteral("BM_YD0000"), users);
        QVERIFY(used > 0);
        YkQuery *q = screen->Query1;
        const QString field = screen->Member().codeField;
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, field).toString() == code)
                q->SetRecNo(row);
        // Proves that the loop found the code; otherwise the cursor would still be on some other
        // row and the wrong code would be deleted or changed.
        QCOMPARE(q->FieldValue(field).toString(), code);
        const int rows = count(screen->Member().table);
        if (recode.isEmpty()) {
            // The answer is queued first, because deleting asks for confirmation; the refusal must
            // come even after a yes.
            f.prompter->answer({true});
            ClickControl(screen, QStringLiteral("TBtnDelete"));
        } else {
            ClickControl(screen, QStringLiteral("TBtnEdit"));
            q->SetValue(q->RecNo(), field, recode);
            ClickControl(screen, QStringLiteral("TBtnSave"));
        }
        // With three users, deleting 05 would read 编码"05"已有3种药品使用,不能删除!; re-coding ends in 修改编码!
        // instead.
        QCOMPARE(f.prompter->last(), QStringLiteral("编码\"") + code + QStringLiteral("\"已有") +
                                         QString::number(used) + QStringLiteral("种药品使用,不能") +
                                         (recode.isEmpty() ? QStringLiteral("删除!") : QStringLiteral("修改编码!")));
        QCOMPARE(count(screen->Member().table), rows);
        QCOMPARE(count(QStringLiteral("BM_YD0000"), users), used);
    }

    // A code no drug uses may still be re-coded and deleted.
    void unusedCodeGoes()
    {
        show<TfrmYK_YPJXWH>();
        screen->ECmb_YPLB->SetItemIndex(0);
        YkQuery *q = screen->Query1;
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, QStringLiteral("JXBH00")).toString() == QLatin1String("06"))
                q->SetRecNo(row);
        // Moves the users of 06 to 01 behind the screen's back, so 06 is free by the time the save
        // looks for users.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET JXBH00='01' WHERE LBBH00='0' AND JXBH00='06'"));
        ClickControl(screen, QStringLiteral("TBtnEdit"));
        q->SetValue(q->RecNo(), QStringLiteral("JXBH00"), QStringLiteral("16"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPJX00"), QStringLiteral("LBBH00='0' AND JXBH00='16'")), 1);
        // The row is looked up again under its new code, so the delete does not depend on where
        // the save left the cursor.
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, QStringLiteral("JXBH00")).toString() == QLatin1String("16"))
                q->SetRecNo(row);
        f.prompter->answer({true});
        ClickControl(screen, QStringLiteral("TBtnDelete"));
        QCOMPARE(count(QStringLiteral("BM_YPJX00"), QStringLiteral("LBBH00='0' AND JXBH00='16'")), 0);
    }

    void deleteAsksFirst()
    {
        show<TfrmYK_DW>();
        // Row 8 is the ninth and last demo unit, code 09.
        screen->Query1->SetRecNo(8);
        f.prompter->answer({false});
        // Answered no, so the count stays at nine. The second click follows without moving the
        // cursor, so the same row is then deleted.
        ClickControl(screen, QStringLiteral("TBtnDelete"));
        QCOMPARE(f.prompter->last(), QStringLiteral("真的要删除吗?"));
        QCOMPARE(count(QStringLiteral("BM_YPDW00")), 9);
        f.prompter->answer({true});
        ClickControl(screen, QStringLiteral("TBtnDelete"));
        QCOMPARE(count(QStringLiteral("BM_YPDW00"), QStringLiteral("YPDWBH='09'")), 0);
        QCOMPARE(count(QStringLiteral("BM_YPDW00")), 8);
    }

    void pharmacologyOfTheChosenCategory()
    {
        show<TfrmYK_YPYLWH>();
        QCOMPARE(screen->Query1->RecordCount(), 10);
        // Choosing a category refills the list at once, from ten rows to two.
        screen->ECmb_YPLB->SetItemIndex(1);
        QCOMPARE(screen->Query1->RecordCount(), 2);
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        // Codes run within the category: two rows here give 03, although the category before it
        // has ten. The saved row must carry LBBH00 1 from the box, as nothing else in the test
        // sets it.
        QCOMPARE(screen->Query1->FieldValue(QStringLiteral("YLBH00")).toString(), QStringLiteral("03"));
        typeName(QStringLiteral("理气药"));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPYL00"), QStringLiteral("LBBH00='1' AND YLBH00='03' AND YLMC00='理气药'")),
                 1);
    }

    // 中成药库 also contains 中 but must give 1, so the longer match has to win over the bare 中, which
    // gives 2. A plain 药库 falls back to 0.
    void dosageFormCategoryFromTheStoreName_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("index");
        QTest::newRow("western") << "西药库" << 0;
        QTest::newRow("patent") << "中成药库" << 1;
        QTest::newRow("herbal") << "草药房" << 2;
        QTest::newRow("chinese only") << "中药库" << 2;
        QTest::newRow("none") << "中心药库" << 2;
        QTest::newRow("other") << "药库" << 0;
    }
    void dosageFormCategoryFromTheStoreName()
    {
        QFETCH(QString, store);
        QFETCH(int, index);
        // The rule is a static function, so no screen is built for it.
        QCOMPARE(TfrmYK_YPJXWH::CategoryIndexForStore(store), index);
    }

    // The dosage-form screen stores the user's columns after the chooser closes and
    // applies them when it is shown again.
    void dosageFormKeepsTheUsersLayout()
    {
        show<TfrmYK_YPJXWH>();
        // Stands in for the blocking run of a dialog, which would wait for a user. It must be set
        // before the option button opens the chooser; it selects the column by its title, removes
        // it and confirms, and hands back the result that the OK button left.
        SetModalRunner([](QDialog *d) {
            QListWidget *shown = d->findChild<QListWidget *>(QStringLiteral("LstShown"));
            for (int i = 0; i < shown->count(); ++i)
                if (shown->item(i)->text() == QStringLiteral("五笔首码"))
                    shown->setCurrentRow(i);
            d->findChild<QPushButton *>(QStringLiteral("BtnRemove"))->click();
            d->findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
            return d->result();
        });
        screen->TBtnOptionClick();
        // Taken out again at once, so that later dialogs are not worked by this function.
        SetModalRunner({});
        QCOMPARE(count(QStringLiteral("XT_ZDYLXS"),
                       QStringLiteral("CTMC00='frmYK_YPJXWH' AND DLXTMC='药库管理系统' AND FLDNME='WBSM00' AND "
                                      "SFXS00='N'")),
                 1);
        // The second screen must be built from the stored layout, and show would lose the pointer
        // to the first.
        delete screen;
        show<TfrmYK_YPJXWH>();
        const int wb = FindColumnIndex(screen->DBGridEh1, QStringLiteral("WBSM00"));
        QVERIFY(wb >= 0);
        QVERIFY(!screen->DBGridEh1->column(wb).Visible);
        // A neighbouring column is still visible, so the layout hid just the one that was removed.
        QVERIFY(screen->DBGridEh1->column(FindColumnIndex(screen->DBGridEh1, QStringLiteral("PYSM00"))).Visible);
    }

    void categoryMarkupOnly()
    {
        show<TfrmYK_YPLBWH>();
        QVERIFY(!FindControl<QWidget>(screen, QStringLiteral("TBtnAdd"))->isVisible());
        YkQuery *q = screen->Query1;
        // No edit button is pressed first: on this screen a value can be changed and saved
        // straight away. Row 2 is the category with code 2.
        q->SetValue(2, QStringLiteral("MRJCL0"), 0.3);
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QVERIFY(f.prompter->texts().isEmpty());
        QCOMPARE(count(QStringLiteral("BM_YPLB00"), QStringLiteral("LBBH00='2' AND MRJCL0=0.3 AND LBMC00='中草药'")),
                 1);
        // Still three categories, so the markup was written into the existing row.
        QCOMPARE(count(QStringLiteral("BM_YPLB00")), 3);
    }

    // The connection is lost before a save (the server ended the session, or stopped):
    // the save says so in the system's words, and what was typed stays on the screen,
    // to be saved once the server is back.
    void lostConnectionKeepsWhatWasTyped_data()
    {
        // Two ways to lose the connection times two kinds of save: an update on the reduced
        // category screen and an insert on the unit screen.
        QTest::addColumn<bool>("serverStopped");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("category markup, server session ended") << false << true;
        QTest::newRow("category markup, server stopped") << true << true;
        QTest::newRow("new unit, server session ended") << false << false;
        QTest::newRow("new unit, server stopped") << true << false;
    }
    void lostConnectionKeepsWhatWasTyped()
    {
        QFETCH(bool, serverStopped);
        QFETCH(bool, reduced);
        WireProxy proxy;
        // Comes before the screen is shown, so that its reads and saves already run through the
        // proxy that will be cut.
        ConnectMainThrough(proxy, *f.db);
        const QString field = reduced ? QStringLiteral("MRJCL0") : QStringLiteral("YPDWMC");
        const QVariant typed = reduced ? QVariant(0.3) : QVariant(QStringLiteral("安瓿"));
        // The text after FROM, condition included, that finds the typed value once it is stored;
        // it is counted before and after the server is back.
        const QString saved = reduced ? QStringLiteral("BM_YPLB00 WHERE LBBH00 = '2' AND MRJCL0 = 0.3")
                                      : QStringLiteral("BM_YPDW00 WHERE YPDWMC = '安瓿'");
        if (reduced) {
            show<TfrmYK_YPLBWH>();
            screen->Query1->SetValue(2, field, typed);
        } else {
            show<TfrmYK_DW>();
            ClickControl(screen, QStringLiteral("TBtnAdd"));
            // A code the demo units do not use, so the later save cannot fail as a duplicate.
            screen->Query1->SetValue(screen->Query1->RecNo(), QStringLiteral("YPDWBH"), QStringLiteral("Z9"));
            typeName(typed.toString());
        }
        // Noted before the connection goes, to show that the failed save neither drops nor moves
        // the typed row.
        const int rows = screen->Query1->RecordCount();
        const int row = screen->Query1->RecNo();
        QVERIFY(LoseMainConnection(proxy, *f.db, serverStopped));
        ClickControl(screen, QStringLiteral("TBtnSave"));
        // Exactly one message is allowed: a save that fails in several statements must not report
        // each of them.
        QCOMPARE(f.prompter->texts(), QStringList{LostConnectionText});
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        // beneath the words, what the connection was lost with
        QVERIFY2(!f.prompter->records.last().details.section(QStringLiteral("\r\n"), 1).trimmed().isEmpty(),
                 qPrintable(f.prompter->records.last().details));
        QCOMPARE(screen->Query1->RecordCount(), rows);
        QCOMPARE(screen->Query1->Value(reduced ? 2 : row, field), typed);
        // Asked through the fixture, which still answers while the main connection is down:
        // nothing was half written.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + saved).toInt(), 0);

        // New connections are let through again. Nothing is retyped, so the second save has to
        // reconnect and write the rows kept in the cache.
        proxy.setRefusing(false);
        // Cleared, as otherwise the message of the first save would still be in the list compared
        // next.
        f.prompter->clear();
        ClickControl(screen, QStringLiteral("TBtnSave"));
        QCOMPARE(f.prompter->texts(), QStringList{});
        // One row and not two, so the failed attempt left nothing behind that the retry doubled.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + saved).toInt(), 1);
    }

    void closingWhileAddingAsks()
    {
        show<TfrmYK_DW>();
        ClickControl(screen, QStringLiteral("TBtnAdd"));
        // The refusal is queued before close, which asks on the spot. A no must keep the window
        // open, so close returns false; deleting the screen in cleanup sends no close event and
        // does not ask again.
        f.prompter->answer({false});
        QVERIFY(!screen->close());
        QCOMPARE(f.prompter->last(), QStringLiteral("还未保存,您真的要退出吗？"));
    }
};

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
