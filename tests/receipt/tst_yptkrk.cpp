// The return-to-store entry screen: a pharmacy's return saved as a note of type
// "06", the quantities refused before anything is written (not a number, three
// decimals at most, nothing or less, more than the pharmacy holds — its lines of a
// drug together), a ward's return saved without a stock check, the batch taken
// from the pharmacy's requisition batches, a note confirmed elsewhere, the
// navigator over the lines, where Enter in the head boxes leads and where it leads
// on a line.
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "lookupfixture.h"
#include "receipt/receiptnote.h"
#include "receipt/storereturn.h"
#include "receipt/yk_yptkrk.h"
#include "screenfixture.h"
#include "tst_rkqr_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QSqlRecord>

// Drives the return entry form by calling its handlers directly, then reads the outcome from the
// form's line query, from the recorded prompts and from the database. A typical test goes through
// pharmacyHolds(), open(), addNote(), line() and TBtnSaveClick(), in that order, because saving
// checks the typed lines against the stock held at that moment. The helpers share the one form and
// work on its current line, so the record position left by one call is where the next one writes.
// Tests of focus and Enter start from openThreeLineReturn() instead, since they need a stored note
// and an active window.
class TestStoreReturnEntry : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // QPointer turns null when the form is destroyed, so cleanup() can test it even for a test
    // that never called open().
    QPointer<TfrmYK_YPTKRK> form;
    // Number of type "06" notes found by the last open(); returns() subtracts it, so notes already
    // stored by then do not count.
    int m_returnsBefore = 0;

    // Sets the stock of pharmacy 31 rather than adding to it: on a repeated call the conflict
    // clause overwrites SJKCSL. The units are multiplied by the drug's K2J000, so with a factor of
    // 24, 10 units would be stored as 240. Returns typed on the form are in these larger units.
    void pharmacyHolds(int drug, double units)
    {
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL)"
                                    " SELECT 31, YPNM00, KCDW00, K2J000 * ? FROM BM_YD0000 WHERE YPNM00 = ?"
                                    " ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = EXCLUDED.SJKCSL"),
                     {units, drug});
    }
    void open()
    {
        // Counted before the form exists, so whatever the test saves through it shows up as a
        // difference in returns(). Notes a test enters before open() are part of this baseline.
        m_returnsBefore = fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH = '06'"));
        form = new TfrmYK_YPTKRK;
        form->FormShow();
    }
    // The department as its look-up hands it over.
    void chooseDepartment(int dept)
    {
        // The row has to be in the box before Enter is sent, because the key handler takes the
        // department from what the look-up left there.
        HandOverLookupRow(form->IEdtGHDW, QStringLiteral("BMBH00=?"), {dept});
        form->IEdtGHDWKeyDown(Qt::Key_Return, Qt::NoModifier);
    }
    // The drug as its look-up hands it over, filled into the current line.
    void fillDrug(int drug)
    {
        // The column order matters: the values are handed to the form as a plain list without
        // names, so a column moved or inserted here would land in another field of the line. The
        // name comes first because it is also the text shown in the box.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT YPMC00,YPGG00,YPBM00,PYSM00,WBSM00,YPNM00,KCDW00,K2J000,LSJ000,Z2J000,M2J000,"
                           "GJJ000,YKBMBH,KCSL00,SPM000,PFJ000,SCCJZW,YPMLBZ,PZWH00"
                           " FROM VW_YK_YPSRTS WHERE YPNM00=? AND YKBMBH=24"),
            {drug});
        // A failed QVERIFY leaves just this helper; the failure is recorded, but the calling test
        // goes on.
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << LookupValueText(q.value(i)).trimmed();
        form->IEdtYPMC1->setText(values.first());
        form->IEdtYPMC1->SelectedValues = values;
        // The old batch is cleared before the new drug is filled in, so that batch fields of the
        // previous drug do not stay on the line. requisitionBatchConvertsPrices() relies on this
        // when it puts a second drug on the same line.
        form->ClearLineBatch();
        form->FillLineFromDrug();
    }
    // Writes through the grid's model with the edit role, as an editor would, so the checks on
    // typed text run; writing to the query directly would pass them by. The result tells whether
    // the cell took the text. The record is moved to the row first, so that the query's current
    // line and the edited cell agree.
    bool type(int row, const QString &field, const QString &text)
    {
        form->QueryYPRKMX->SetRecNo(row);
        const QModelIndex cell = form->DBGridEh1->model()->index(row, FindColumnIndex(form->DBGridEh1, field));
        return form->DBGridEh1->model()->setData(cell, text, Qt::EditRole);
    }
    // A line of the drug with the quantity typed and a batch typed (batches typed, not picked).
    void line(int drug, const QString &quantity, const QString &batch = QStringLiteral("A1"))
    {
        // A current line without a drug name is reused, otherwise a new one is appended and made
        // current. RecNo() is tested first because a negative value means there is no line to
        // read. With quantities 6 and 5, the second call finds the first line filled and so works
        // on row 1.
        if (form->QueryYPRKMX->RecNo() < 0 ||
            !form->QueryYPRKMX->FieldValue(QStringLiteral("YPMC00")).toString().trimmed().isEmpty())
            form->QueryYPRKMX->SetRecNo(form->QueryYPRKMX->AppendRow());
        const int row = form->QueryYPRKMX->RecNo();
        fillDrug(drug);
        // The result is ignored on purpose, as some tests type quantities the grid refuses; the
        // batch below must be accepted.
        type(row, QStringLiteral("RKSL00"), quantity);
        QVERIFY(type(row, QStringLiteral("SCPH00"), batch));
    }
    void addNote(int dept)
    {
        // Adding comes first because it ticks the box that is then unticked. setChecked() does not
        // emit clicked(), so the click handler is called by hand to let the form follow the
        // change. With the box off, batches can be typed without a requisition behind them.
        form->TBtnAddClick();
        form->CheBSFQLTK->setChecked(false);
        form->CheBSFQLTKClick();
        chooseDepartment(dept);
    }
    // Returns written since the screen was opened (the demo hospital has one of its own).
    int returns()
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH = '06'")) - m_returnsBefore;
    }
    // A stored return of three lines, opened on the shown screen.
    QString openThreeLineReturn()
    {
        // The pairs are drug and quantity. The note is stored before open(), so it belongs to the
        // baseline of returns().
        const QString no = fx.enterReceipt(41, {{1, 1}, {3, 2}, {6, 3}}, StoreReturnType);
        open();
        // open() does not show the form. Showing and activating it is needed here because
        // QApplication::focusWidget() has nothing to report while no window of the program is
        // active.
        form->show();
        QApplication::setActiveWindow(form);
        // Warnings stand in for QVERIFY, whose bare return does not compile in a function that
        // returns a value. The tests notice a failed opening through their own checks on the
        // lines.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the return screen did not become active");
        if (!form->OpenByNumber(no))
            qWarning("the return %s did not open", qPrintable(no));
        return no;
    }
    QString drugName(int drug)
    {
        return fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug});
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so rows do not see
    // one another's notes.
    void init()
    {
        fx.setUp();
        HospitalId = QStringLiteral("770001");
    }
    // A test may stop in the middle of an edit, so the form is put out of edit mode before it is
    // destroyed. It goes before fx.tearDown(), while what it was opened on is still there.
    void cleanup()
    {
        if (form)
            form->EditMode = 0;
        delete form;
        fx.tearDown();
    }

    void savesPharmacyReturn()
    {
        pharmacyHolds(1, 10);
        open();
        addNote(31);
        line(1, QStringLiteral("4"));
        form->TBtnSaveClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("保存成功!")), qPrintable(fx.prompter->texts().join('|')));
        const QString no = form->NoteNumber();
        QVERIFY(!no.isEmpty());
        // EditMode is 0 when nothing is being edited, 1 while a new note is added and 2 while a
        // stored one is changed. A successful save has to bring it back to 0.
        QCOMPARE(form->EditMode, 0);
        // concat_ws leaves out nulls, so a column that was not filled shortens the text and fails
        // the comparison instead of passing unnoticed.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKLXBH, GHDWNM, TKRY00, RKZT00, YKBMBH, CZYBH0)"
                                        " FROM YK_YPRKD0 WHERE RKDH00 = ?"),
                         {no}),
                 QStringLiteral("06/31/-1/0/24/1002"));
        // PostgreSQL writes a true comparison as "t". The amount is checked against the
        // catalogue's GJJ000 times the 4 units typed, rounded to two places, so the test does not
        // depend on the drug's actual price.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', m.RKSL00, m.GJJE00 = round(d.GJJ000 * 4, 2), m.SCPH00)"
                                        " FROM YK_YPRKMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00 WHERE m.RKDH00 = ?"),
                         {no}),
                 QStringLiteral("4.000/t/A1"));
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 1);
    }

    // Refused at saving with the system's words, the cursor on the quantity, nothing written.
    void refusesQuantities_data()
    {
        // "row" is the zero-based line the cursor must stand on after the refusal. A message
        // containing %1 gets the drug's name put in by the test.
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        const QString over = QStringLiteral("%1库存不足无法出库");
        QTest::newRow("nothing") << QStringList{"0"} << "数量超过有效范围!" << 0;
        QTest::newRow("negative") << QStringList{"-2"} << "数量超过有效范围!" << 0;
        // The grid does not take this text, so the field stays null and saving complains of a
        // missing quantity, not of a wrong one. The same holds for the four decimals below.
        QTest::newRow("not a number") << QStringList{"abc"} << "数量不能为空!" << 0;
        QTest::newRow("four decimals") << QStringList{"1.2345"} << "数量不能为空!" << 0;
        QTest::newRow("above held") << QStringList{"11"} << over << 0;
        // Either line alone fits into the 10 held, but 6 + 5 = 11 does not. The refusal points at
        // the first line of the drug, not at the one that went over.
        QTest::newRow("two lines above held") << QStringList{"6", "5"} << over << 0;
        // The first line is in order, so the check has to go on past it and leave the cursor on
        // row 1.
        QTest::newRow("second line wrong") << QStringList{"2", "0"} << "数量超过有效范围!" << 1;
    }
    void refusesQuantities()
    {
        QFETCH(QStringList, quantities);
        QFETCH(QString, message);
        QFETCH(int, row);
        pharmacyHolds(1, 10);
        open();
        addNote(31);
        for (int i = 0; i < quantities.size(); ++i)
            line(1, quantities.at(i), QStringLiteral("B%1").arg(i));
        // Typing a refused quantity has already raised prompts of its own; they are dropped so
        // that what follows comes from saving.
        fx.prompter->clear();
        form->TBtnSaveClick();
        // arg() is applied just where there is a placeholder, since Qt prints a warning when it
        // finds none to replace.
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(drugName(1)) : message;
        QVERIFY2(fx.prompter->shown(expected), qPrintable(fx.prompter->texts().join('|')));
        QVERIFY(!fx.prompter->shown(QStringLiteral("保存成功!")));
        // The note is still being added, so the user can correct the quantity and save again.
        QCOMPARE(form->EditMode, 1);
        QCOMPARE(form->QueryYPRKMX->RecNo(), row);
        QCOMPARE(form->DBGridEh1->column(form->DBGridEh1->SelectedIndex()).FieldName, QStringLiteral("RKSL00"));
        QCOMPARE(returns(), 0);
    }

    // Checks the moment of typing, before any save. "1e3" is listed because common number
    // conversions read it as 1000, while the grid must refuse it. An empty message means that some
    // prompt is required but its wording is left open.
    void typedQuantityMustBeANumberWithThreeDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc" << QString();
        QTest::newRow("exponent") << "1e3" << QString();
        QTest::newRow("four decimals") << "1.2345"
                                       << "小数点后只能输入三位小数！";
    }
    void typedQuantityMustBeANumberWithThreeDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        addNote(41);
        line(1, typed);
        // Refused text must leave the field null, not zero or a rounded value: 1.2345 does not
        // become 1.235 or 1.234.
        QVERIFY(form->QueryYPRKMX->FieldValue(QStringLiteral("RKSL00")).isNull());
        if (!message.isEmpty())
            QVERIFY(fx.prompter->shown(message));
        else
            QVERIFY(!fx.prompter->texts().isEmpty());
    }

    // A ward keeps no stock the store knows of: its return is not checked.
    void wardReturnSavesWithoutStockCheck()
    {
        open();
        addNote(41);
        // No stock is set up for this return, and 50 is saved all the same.
        line(1, QStringLiteral("50"));
        form->TBtnSaveClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("保存成功!")), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(returns(), 1);
    }

    // A letter typed in the first column would start the search for a drug. Without a department
    // the handler returns true and asks for the department instead.
    void keyBeforeDepartmentOpensNothing()
    {
        open();
        form->TBtnAddClick();
        form->DBGridEh1->setSelectedIndex(0);
        QVERIFY(form->DBGridEh1KeyPress(QLatin1Char('a')));
        QVERIFY(fx.prompter->shown(QStringLiteral("请先选择退库单位！")));
        QVERIFY(!form->IEdtYPMC1->isVisible());
    }

    // 24 per box of 20, on a line in a unit of 10 base units: 12.00 per line unit.
    void requisitionBatchConvertsPrices()
    {
        open();
        addNote(31);
        fillDrug(1);
        // Overrides the factor fillDrug() brought, so that the line's unit (10) differs from the
        // batch's box (20) and a price copied without conversion would be noticed.
        form->QueryYPRKMX->SetFieldValue(QStringLiteral("ZHL000"), 10.0);
        type(0, QStringLiteral("RKSL00"), QStringLiteral("3"));
        form->IEdtSCPH->setText(QStringLiteral("P1"));
        // The list is read by position: second is the retail price per box (24), ninth the
        // purchase price per box (16), last the base units in a box (20). The third and fifth end
        // up in SCPH00 and YPTHPC.
        form->IEdtSCPH->SelectedValues = {QStringLiteral("药"),       QStringLiteral("24"),  QStringLiteral("P1"),
                                          QStringLiteral("20291231"), QStringLiteral("777"), QStringLiteral("C1"),
                                          QStringLiteral("厂"),       QStringLiteral("QL1"), QStringLiteral("16"),
                                          QStringLiteral("5"),        QStringLiteral("18"),  QStringLiteral("20")};
        form->FillLineFromRequisitionBatch();
        YkQuery *q = form->QueryYPRKMX;
        QCOMPARE(q->FieldValue(QStringLiteral("LSDJ00")).toDouble(), 12.0);
        QCOMPARE(q->FieldValue(QStringLiteral("XXLSDJ")).toDouble(), 12.0);
        // Purchase price by the same rule: 16 / 20 * 10 = 8.00 per line unit. The amount below is
        // 3 * 8.00 = 24.00, which is why the quantity is typed before the batch is taken.
        QCOMPARE(q->FieldValue(QStringLiteral("FPGJDJ")).toDouble(), 8.0);
        QCOMPARE(q->FieldValue(QStringLiteral("GJJE00")).toDouble(), 24.0);
        QCOMPARE(q->FieldValue(QStringLiteral("YPTHPC")).toString(), QStringLiteral("777"));
        QCOMPARE(q->FieldValue(QStringLiteral("SCPH00")).toString(), QStringLiteral("P1"));
        // Another drug on the line empties what the batch brought.
        fillDrug(6);
        QVERIFY(q->FieldValue(QStringLiteral("YPTHPC")).isNull());
        QVERIFY(q->FieldValue(QStringLiteral("SCPH00")).isNull());
    }

    // F5 on a line puts its prices, its retail copy and its purchase amount in the new
    // unit at once: a batch's prices rescaled, the catalogue's otherwise (2 boxes of 24
    // tablets become 2 tablets worth 2 tablets).
    void unitSwitchRecomputesPricesAndAmount_data()
    {
        QTest::addColumn<bool>("batchPicked");
        QTest::addColumn<double>("purchase");
        QTest::addColumn<double>("retail");
        QTest::addColumn<double>("amount");
        // After the switch to single tablets: 16 / 20 = 0.80 purchase, 24 / 20 = 1.20 retail, and
        // 2 * 0.80 = 1.60 for the line.
        QTest::newRow("requisition batch, 19.20 a box") << true << 0.8 << 1.2 << 1.6;
        // 8.50 / 24 = 0.35417, kept to four places as 0.3542; twice that is 0.7083, or 0.71 as an
        // amount.
        QTest::newRow("catalogue prices, 8.50 a box") << false << 0.3542 << 0.4075 << 0.71;
    }
    void unitSwitchRecomputesPricesAndAmount()
    {
        QFETCH(bool, batchPicked);
        QFETCH(double, purchase);
        QFETCH(double, retail);
        QFETCH(double, amount);
        open();
        // addNote() is not used because it would untick CheBSFQLTK, which stays here as adding
        // leaves it.
        form->TBtnAddClick();
        chooseDepartment(31);
        fillDrug(1);
        type(0, QStringLiteral("RKSL00"), QStringLiteral("2"));
        YkQuery *q = form->QueryYPRKMX;
        if (batchPicked) {
            form->IEdtSCPH->setText(QStringLiteral("P1"));
            form->IEdtSCPH->SelectedValues = {QStringLiteral("药"),       QStringLiteral("24"),  QStringLiteral("P1"),
                                              QStringLiteral("20291231"), QStringLiteral("777"), QStringLiteral("C1"),
                                              QStringLiteral("厂"),       QStringLiteral("QL1"), QStringLiteral("16"),
                                              QStringLiteral("5"),        QStringLiteral("18"),  QStringLiteral("20")};
            form->FillLineFromRequisitionBatch();
            // The line is in units of 24 while the batch's box holds 20, so the price is 16 / 20 *
            // 24 = 19.20 and two units come to 38.40.
            QCOMPARE(q->FieldValue(QStringLiteral("GJJE00")).toDouble(), 38.4);
        }
        QCOMPARE(q->FieldValue(QStringLiteral("ZHL000")).toDouble(), 24.0);
        // The switch is made on key release. It takes the factor from 24 to 1 but leaves the typed
        // 2 as it is, not turned into 48, so the prices and the amount must all be worked out
        // anew.
        QVERIFY(form->DBGridEh1KeyUp(Qt::Key_F5, Qt::NoModifier));
        QCOMPARE(q->FieldValue(QStringLiteral("ZHL000")).toDouble(), 1.0);
        QCOMPARE(q->FieldValue(QStringLiteral("RKSL00")).toDouble(), 2.0);
        QCOMPARE(q->FieldValue(QStringLiteral("FPGJDJ")).toDouble(), purchase);
        QCOMPARE(q->FieldValue(QStringLiteral("LSDJ00")).toDouble(), retail);
        QCOMPARE(q->FieldValue(QStringLiteral("XXLSDJ")).toDouble(), retail);
        QCOMPARE(q->FieldValue(QStringLiteral("GJJE00")).toDouble(), amount);
    }

    // With "按请领单退库" ticked a batch typed into the look-up that finds no requisition
    // batch is not dropped without a word.
    void aTypedBatchWithoutRequisitionIsNamed()
    {
        open();
        form->TBtnAddClick();
        QVERIFY(form->CheBSFQLTK->isChecked());
        chooseDepartment(31);
        fillDrug(1);
        form->IEdtSCPH->setText(QStringLiteral("ZZ-09"));
        // Text in the box with no selected values is the state after typing a batch without
        // picking a row.
        form->IEdtSCPH->SelectedValues.clear();
        fx.prompter->clear();
        // Leaving the box must give exactly one prompt, with the typed batch quoted in it, and
        // leave the line's batch null.
        form->IEdtSCPHExit();
        QCOMPARE(fx.prompter->texts().size(), 1);
        QVERIFY2(fx.prompter->last().contains(QStringLiteral("\"ZZ-09\"")), qPrintable(fx.prompter->last()));
        QVERIFY(form->QueryYPRKMX->FieldValue(QStringLiteral("SCPH00")).isNull());
    }

    void confirmedElsewhereIsNotEdited()
    {
        pharmacyHolds(1, 10);
        open();
        addNote(31);
        line(1, QStringLiteral("2"));
        form->TBtnSaveClick();
        const QString no = form->NoteNumber();
        StoreReturnConfirmation c;
        c.number = no;
        c.employee = 1003;
        {
            // Confirms the note behind the form's back in a transaction of its own. The commit
            // makes the new state visible to the form, which still shows the note as it was saved.
            DbTransaction tx;
            ConfirmStoreReturn(c);
            tx.commit();
        }
        form->TBtnEditClick();
        QVERIFY(fx.prompter->shown(NoteConfirmedEditText));
        QCOMPARE(form->EditMode, 0);
        // A yes is queued for the question before deleting, so the note has to survive because of
        // its state and not because the user declined.
        fx.prompter->answer({true});
        form->TBtnDeleteClick();
        QCOMPARE(fx.state(no), QStringLiteral("1"));
    }

    // Editing the demo's waiting return: a changed quantity is stored with its purchase
    // amount; removing every line removes the whole note without a question.
    void editsAndEmptiesAStoredReturn()
    {
        // Picks the stored return that is still unconfirmed (state "0"); a confirmed one could not
        // be opened for editing.
        const QString no = fx.text(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH = '06' AND RKZT00 = '0'"));
        open();
        QVERIFY(form->OpenByNumber(no));
        form->TBtnEditClick();
        QCOMPARE(form->EditMode, 2);
        QVERIFY(type(0, QStringLiteral("RKSL00"), QStringLiteral("3")));
        form->TBtnSaveClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("保存成功!")), qPrintable(fx.prompter->texts().join('|')));
        // Both comparisons must come out true: the amount follows the new quantity at the line's
        // own purchase price, and YGJDJ0 equals that price.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKSL00, GJJE00 = round(3 * FPGJDJ, 2), YGJDJ0 = FPGJDJ)"
                                        " FROM YK_YPRKMX WHERE RKDH00 = ?"),
                         {no}),
                 QStringLiteral("3.000/t/t"));
        // The department box was not touched during the edit, so saving has to write back the
        // department the note was opened with.
        QCOMPARE(fx.text(QStringLiteral("SELECT GHDWNM FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}), QStringLiteral("32"));

        form->TBtnEditClick();
        form->QueryYPRKMX->DeleteRow(0);
        fx.prompter->clear();
        form->TBtnSaveClick();
        // Not even the usual success message appears when the emptied note is removed. Head and
        // lines must both be gone, as the two counts below check.
        QVERIFY(fx.prompter->texts().isEmpty());
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKDH00 = ?"), {no}), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}), 0);
        QCOMPARE(form->EditMode, 0);
    }

    void opensOnlyEnteredReturnsOfTheStore()
    {
        const QString entered = fx.enterReceipt(41, {{1, 1}}, StoreReturnType);
        // Entered without the return type, so this number exists in the same table but is an
        // ordinary receipt. Opening it must fail with the "missing" text rather than show it as a
        // return.
        const QString receipt = fx.enterReceipt(10101, {{1, 1}});
        open();
        QVERIFY(form->OpenByNumber(entered));
        QCOMPARE(form->IEdtGHDW->text(), QStringLiteral("内科病区"));
        // The box shows the department's name while ReturningDept() gives its number; both have to
        // be restored on opening.
        QCOMPARE(form->ReturningDept(), QStringLiteral("41"));
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 1);
        QVERIFY(!form->OpenByNumber(receipt));
        QVERIFY(fx.prompter->shown(StoreReturnMissingText));
    }
    void lineNavigatorMoves_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("row");
        QTest::newRow("last") << QStringList{"NavLast"} << 2;
        QTest::newRow("back to the first") << QStringList{"NavLast", "NavFirst"} << 0;
        QTest::newRow("one back from the last") << QStringList{"NavLast", "NavPrior"} << 1;
        // From row 0 the three clicks lead to 1, 2 and again 2: the navigator stops at the end and
        // does not wrap round.
        QTest::newRow("next stops at the last") << QStringList{"NavNext", "NavNext", "NavNext"} << 2;
        QTest::newRow("prior stops at the first") << QStringList{"NavPrior"} << 0;
    }
    void lineNavigatorMoves()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, row);
        openThreeLineReturn();
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 3);
        QCOMPARE(form->QueryYPRKMX->RecNo(), 0);
        for (const QString &name : clicks)
            ClickControl(form, name);
        QCOMPARE(form->QueryYPRKMX->RecNo(), row);
        // The query's record and the grid's current row are separate positions, and the navigator
        // must move both.
        QCOMPARE(form->DBGridEh1->currentRow(), row);
    }

    void lineNavigatorWithoutLinesStaysPut()
    {
        open();
        for (const char *name : {"NavFirst", "NavPrior", "NavNext", "NavLast"})
            ClickControl(form, QLatin1String(name));
        // -1 is the position without any line; the four buttons must neither change it nor raise a
        // prompt.
        QCOMPARE(form->QueryYPRKMX->RecNo(), -1);
        QVERIFY(fx.prompter->texts().isEmpty());
    }

    // Enter in a head box while a note is typed: site 13 takes an edited note up at
    // its last line's remark, every other case goes on as the head is typed.
    void enterInHeadBoxes_data()
    {
        // An empty "field" means the focus stays among the head boxes, so the grid's column is not
        // compared. Row 2 is the last of the note's three lines.
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::newRow("number, editing, site 13") << "13" << false << "UMEdtRKDH"
                                                  << "DBGridEh1" << 2 << "BZ0000";
        QTest::newRow("number, editing, other site") << "0" << false << "UMEdtRKDH"
                                                     << "IEdtGHDW" << 0 << "";
        QTest::newRow("number, adding, site 13") << "13" << true << "UMEdtRKDH"
                                                 << "IEdtGHDW" << 0 << "";
        QTest::newRow("department, editing, site 13") << "13" << false << "IEdtGHDW"
                                                      << "DBGridEh1" << 2 << "BZ0000";
        QTest::newRow("department, editing, other site") << "0" << false << "IEdtGHDW"
                                                         << "DBGridEh1" << 0 << "YPMC00";
    }
    void enterInHeadBoxes()
    {
        QFETCH(QString, site);
        QFETCH(bool, adding);
        QFETCH(QString, box);
        QFETCH(QString, focus);
        QFETCH(int, row);
        QFETCH(QString, field);
        // Set before the form is opened, so that opening it and the later Enter handling see the
        // same site.
        ParamYK_YYGXH = site;
        openThreeLineReturn();
        if (adding) {
            form->TBtnAddClick();
            QCOMPARE(form->EditMode, 1);
        } else {
            form->TBtnEditClick();
            QCOMPARE(form->EditMode, 2);
        }
        QWidget *start = FindControl(form, box);
        start->setFocus();
        // Sends a real key event to the box instead of calling its handler, so the wiring between
        // the two is tested as well.
        QTest::keyClick(start, Qt::Key_Return);
        // Lets pending events run, so that a focus change still queued has taken effect before it
        // is read.
        QCoreApplication::processEvents();
        QVERIFY2(fx.prompter->texts().isEmpty(), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(QApplication::focusWidget(), FindControl(form, focus));
        QCOMPARE(form->QueryYPRKMX->RecNo(), row);
        if (!field.isEmpty())
            QCOMPARE(form->DBGridEh1->column(form->DBGridEh1->SelectedIndex()).FieldName, field);
        // A new note has no number until it is saved, so its box stays empty; while editing it
        // keeps the note's number.
        QCOMPARE(form->UMEdtRKDH->text(), adding ? QString() : form->NoteNumber());
    }
    // Enter on a line: drug, quantity, batch, expiry, maker, remark, then the drug of the
    // next line (a new one while adding); from another column on in grid order through
    // the cells typed in, past the drug.
    void enterWalksTheLine_data()
    {
        // "mode" is the EditMode to walk in, and "lines" the number of lines afterwards, which
        // shows whether Enter appended one.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("lines");
        QTest::newRow("drug to quantity") << 2 << 0 << "YPMC00" << 0 << "RKSL00" << 3;
        QTest::newRow("quantity to batch") << 2 << 0 << "RKSL00" << 0 << "SCPH00" << 3;
        QTest::newRow("batch to expiry") << 2 << 0 << "SCPH00" << 0 << "YPSXRQ" << 3;
        QTest::newRow("expiry to maker") << 2 << 0 << "YPSXRQ" << 0 << "SCCJZW" << 3;
        QTest::newRow("maker past the place to the remark") << 2 << 0 << "SCCJZW" << 0 << "BZ0000" << 3;
        QTest::newRow("remark to the next line's drug") << 2 << 0 << "BZ0000" << 1 << "YPMC00" << 3;
        QTest::newRow("remark of the last line while editing") << 2 << 2 << "BZ0000" << 2 << "YPMC00" << 3;
        // Adding differs from editing just here: Enter on the last remark appends a fourth line
        // and goes to its drug, where editing stays on row 2 and returns to that line's drug.
        QTest::newRow("remark of the last line while adding") << 1 << 2 << "BZ0000" << 3 << "YPMC00" << 4;
        QTest::newRow("from a read-only cell") << 2 << 0 << "YPGG00" << 0 << "RKSL00" << 3;
        QTest::newRow("the place to the remark") << 2 << 0 << "CFWZMC" << 0 << "BZ0000" << 3;
        // Leaving the last column goes on to the next row but skips YPMC00, so the first stop is
        // RKSL00. The remark, by contrast, leads to the next line's drug.
        QTest::newRow("last column: the next line, past its drug") << 2 << 0 << "PZWH00" << 1 << "RKSL00" << 3;
    }
    void enterWalksTheLine()
    {
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(QString, from);
        QFETCH(int, toRow);
        QFETCH(QString, to);
        QFETCH(int, lines);
        openThreeLineReturn();
        form->TBtnEditClick();
        QCOMPARE(form->EditMode, 2);
        // Changes the mode on the loaded note. Starting with TBtnAddClick() would give a new note
        // without the three lines that the walk while adding needs.
        form->SetEditMode(mode);
        // Line and column are both set before the key is sent, since the next stop depends on the
        // two together.
        form->QueryYPRKMX->SetRecNo(row);
        form->DBGridEh1->setSelectedIndex(FindColumnIndex(form->DBGridEh1, from));
        QVERIFY(GridKeyDown(form->DBGridEh1, Qt::Key_Return));
        QCOMPARE(form->QueryYPRKMX->RecNo(), toRow);
        QCOMPARE(form->DBGridEh1->column(form->DBGridEh1->SelectedIndex()).FieldName, to);
        QCOMPARE(form->QueryYPRKMX->RecordCount(), lines);
    }
};

// QTEST_MAIN supplies a main() with a QApplication, which the widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStoreReturnEntry)
#include "tst_yptkrk.moc"
