// The requisition entry screen on the demo hospital: entering, saving, reopening,
// editing, deleting and printing a requisition, the checks before a save, the
// unit switch, and what a second workstation's issue does to an open document.
#include "../printing/pdfcapture.h"
#include "entryscreenfixture.h"
#include "foundation/decimaltext.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/yk_ypsrdsr.h"
#include "screenfixture.h"

#include <QApplication>
#include <QLineEdit>

// Each test drives the requisition entry screen through its own button handlers, then checks the
// grid, the messages and the rows in the database. The fixture f supplies the demo data and the
// prompter that records messages and gives the queued answers. A document runs from Add or an
// opened number through the lines to Save or Delete, and the screen's EditMode tells which stage
// it is in. Several tests change the database behind the open screen, so they depend on the
// handlers checking the stored state and not the loaded one. init and cleanup give each test its
// own start and close.
class TestYpsrdsr : public QObject, EntryScreenFixture<TfrmYK_YPSRDSR>
{
    Q_OBJECT

    void chooseDepartment(int dept)
    {
        // The exit handler is called directly after the choice, so the screen takes in the
        // department as it does when the user leaves the box.
        EntryFixture::choose(screen->IEdtLYBM, QStringLiteral("BMBH00=?"), {dept});
        screen->IEdtLYBMExit();
    }

    // Add, a department, and lines of (drug, quantity).
    void enter(int dept, const QList<QPair<int, QString>> &drugs)
    {
        // Add must come first, as it starts the new document that the department and lines go
        // into.
        screen->TBtnAddClick();
        chooseDepartment(dept);
        for (int i = 0; i < drugs.size(); ++i) {
            // Enter on the quantity appends the next line, so three drugs need two of them and the
            // first goes in without one. This works only below the line limit; refusals inserts
            // its rows itself for that reason.
            if (i > 0)
                enterOnQuantity();
            pickDrug(drugs.at(i).first);
            // The row is read after the drug is picked, so the quantity lands on the line just
            // filled.
            type(lines()->RecNo(), QStringLiteral("QLSL00"), drugs.at(i).second);
        }
    }

    // The box holds a number only after a successful save or an open; aFailedSaveWritesNothing
    // relies on it staying empty.
    QString savedNumber() const { return screen->UMEdtSLDH->text().trimmed(); }

private Q_SLOTS:
    void init()
    {
        f.start();
        // The index is static and outlives the screen. Without the reset a test would go on from
        // where the last one stopped, for example at 3 after unitSwitchSkipsAUnitWithoutAFactor.
        TfrmYK_YPSRDSR::UnitCycleIndex = 0;
        show();
    }
    void cleanup() { closeAndFinish(); }

    void savesReopensEditsAndDeletes()
    {
        // The demo data may already hold requisitions, so the test looks for growth by exactly
        // one.
        const int before = f.count(QStringLiteral("YK_YPQLD0"));
        enter(31, {{1, QStringLiteral("5")}, {6, QStringLiteral("3")}});
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = savedNumber();
        QVERIFY(!number.isEmpty());
        // EditMode is 0 when nothing is being edited, 1 while a new document is entered and 2
        // after Edit on an existing one.
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number +
                                                          QStringLiteral("' AND YKBMBH=24 AND CKQXBH=31 AND QLZT00='0'"
                                                                         " AND CKLXBH='05' AND CZYBH0=1002")),
                 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), before + 1);
        // All lines are joined into one string, so a missing, extra or misordered line, a wrong
        // unit or a wrong factor fails the same comparison.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(YPNM00||':'||QLSL00||':'||QLDW00||':'||ZHL000,',' "
                                                 "ORDER BY YPQLPC) FROM YK_YPQLMX WHERE YPQLDH=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1:5.000:盒:24.0000,6:3.000:盒:30.0000"));

        // Reopened through the number box: lines and department come back.
        screen->TBtnAddClick();
        // Add and Cancel leave the saved document behind, so the lines and department checked next
        // come from the open.
        screen->TBtnCancelClick();
        open(number);
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(screen->IEdtLYBM->text(), QStringLiteral("门诊药房"));

        // Edited: one quantity changed, one line gone, one drug added.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        type(0, QStringLiteral("QLSL00"), QStringLiteral("7"));
        // This removes drug 6; the later check on the stored lines shows that its row is gone from
        // the table too.
        lines()->DeleteRow(1);
        lines()->SetRecNo(0);
        // Enter while editing moves on and appends nothing.
        enterOnQuantity();
        QCOMPARE(lines()->RecordCount(), 1);
        // The row is appended by hand because Enter does not do so in edit mode.
        lines()->AppendRow();
        pickDrug(9);
        type(lines()->RecNo(), QStringLiteral("QLSL00"), QStringLiteral("2"));
        chooseDepartment(32);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(YPNM00||':'||QLSL00,',' ORDER BY YPQLPC)"
                                                 " FROM YK_YPQLMX WHERE YPQLDH=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1:7.000,9:2.000"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKQXBH FROM YK_YPQLD0 WHERE YPQLDH=?"), {number}).toInt(), 32);

        // Deleted after the question.
        f.prompter->answer({true});
        // The answer is queued before the click because the question comes while the handler runs.
        // Head and lines are counted separately, so lines left without a head would show.
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
    }

    // An edited document saved with no lines left is removed, head and lines, instead of being
    // stored empty.
    void savingAnEditedDocumentWithoutLinesDeletesIt()
    {
        const QString number = f.demoRequisition(31);
        open(number);
        screen->TBtnEditClick();
        // Deleted from the last row up: taking row 0 first would move the other line to row 0 and
        // leave no row 1.
        lines()->DeleteRow(1);
        lines()->DeleteRow(0);
        screen->TBtnSaveClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
    }

    // Each row carries one fault. Department 0 means none is chosen, and the limit of 10 keeps the
    // line count out of every case but the last.
    void refusals_data()
    {
        QTest::addColumn<int>("dept");
        QTest::addColumn<QList<int>>("drugs");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no department") << 0 << QList<int>{1} << QStringList{"5"} << 10
                                       << QStringLiteral("领用部门不能为空!");
        QTest::newRow("no quantity") << 31 << QList<int>{1} << QStringList{""} << 10 << QStringLiteral("数量不能为空!");
        QTest::newRow("zero") << 31 << QList<int>{1} << QStringList{"0"} << 10 << QStringLiteral("数量为无效数据!");
        QTest::newRow("too large") << 31 << QList<int>{1} << QStringList{"1000000000"} << 10
                                   << QStringLiteral("数量为无效数据!");
        QTest::newRow("more than the store holds")
            << 31 << QList<int>{1} << QStringList{"101"} << 10 << QStringLiteral("阿莫西林胶囊库存不足无法出库");
        // The same drug on two lines is refused, not added up to 3.
        QTest::newRow("a drug twice") << 31 << QList<int>{1, 1} << QStringList{"1", "2"} << 10
                                      << QStringLiteral("药品\"阿莫西林胶囊\"重复输入!");
        QTest::newRow("more lines than the limit") << 31 << QList<int>{1, 6, 9} << QStringList{"1", "1", "1"} << 2
                                                   << QStringLiteral("一张单据最多允许输入2条药品!");
    }
    void refusals()
    {
        QFETCH(int, dept);
        QFETCH(QList<int>, drugs);
        QFETCH(QStringList, quantities);
        QFETCH(int, limit);
        QFETCH(QString, message);
        ParamYK_RCKTJDDYHS = limit;
        // Counted before anything is entered, so that checkNothingSaved can compare both tables
        // after the refused save.
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int lineRows = f.count(QStringLiteral("YK_YPQLMX"));
        screen->TBtnAddClick();
        if (dept)
            chooseDepartment(dept);
        for (int i = 0; i < drugs.size(); ++i) {
            if (i > 0) {
                // Past the limit a line comes only with Ins, after the warning.
                f.prompter->clear();
                // The row goes in after the last one and is made current, since the drug and
                // quantity are entered on the current row.
                lines()->InsertRow(lines()->RecordCount());
                lines()->SetRecNo(lines()->RecordCount() - 1);
            }
            pickDrug(drugs.at(i));
            type(lines()->RecNo(), QStringLiteral("QLSL00"), quantities.at(i));
        }
        // Messages from entering the lines are dropped, so the one compared below can only come
        // from the save.
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        checkNothingSaved(heads, lineRows);
    }

    // The limit already holds while typing, not just at the save. The second half keeps the limit
    // at 2 and only turns the check off, so the same key now gives a third line.
    void enterStopsAtTheLineLimit()
    {
        ParamYK_RCKTJDDYHS = 2;
        enter(31, {{1, QStringLiteral("1")}, {6, QStringLiteral("1")}});
        f.prompter->clear();
        enterOnQuantity();
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(f.prompter->last(), QStringLiteral("一张单据最多允许输入2条药品!"));
        // With the limit off, Enter appends.
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("N");
        enterOnQuantity();
        QCOMPARE(lines()->RecordCount(), 3);
    }

    // A C-style parser such as strtod accepts nan, inf, 1e5 and 0x1A and reads 12 out of 12abc;
    // the quantity cell must refuse them all.
    void typedQuantityMustBeANumber_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"nan", "inf", "-inf", "1e5", "12abc", "0x1A"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void typedQuantityMustBeANumber()
    {
        QFETCH(QString, text);
        enter(31, {{1, QStringLiteral("4")}});
        f.prompter->clear();
        QVERIFY(!type(0, QStringLiteral("QLSL00"), text));
        // Named by its row and the column's title, in the user's words.
        const QString title =
            screen->DBGridEh1->column(FindColumnIndex(screen->DBGridEh1, QStringLiteral("QLSL00"))).Title;
        // Grid rows count from 0 and the message from 1, so row 0 is reported as 1. The bar in the
        // column title is left out of the message.
        QVERIFY(f.prompter->shown(AtRowAndColumn(1, QString(title).remove(QLatin1Char('|')), NotAFloatMessage(text))));
        // The refused text leaves the earlier quantity in place.
        QCOMPARE(lines()->Value(0, QStringLiteral("QLSL00")).toDouble(), 4.0);
    }

    // This is a notice and not a refusal: type still returns true for 1.2345, unlike the texts in
    // typedQuantityMustBeANumber.
    void moreThanThreeDecimalsAreTold()
    {
        enter(31, {{1, QStringLiteral("1.5")}});
        QVERIFY(!f.prompter->shown(QStringLiteral("小数点后只能输入两位小数！")));
        QVERIFY(type(0, QStringLiteral("QLSL00"), QStringLiteral("1.2345")));
        QVERIFY(f.prompter->shown(QStringLiteral("小数点后只能输入两位小数！")));
    }

    // One index serves all lines and moves a step, modulo four, for each unit read. The first
    // switch goes from 0 to 1, the second takes two steps to 3, and the third takes five, 3 + 5 =
    // 8, which is 0 again.
    void unitSwitchCyclesThroughTheDrugsUnits()
    {
        enter(31, {{1, QStringLiteral("2")}, {6, QStringLiteral("1")}, {22, QStringLiteral("3")}});
        // The first line takes the inpatient unit and its prices.
        lines()->SetRecNo(0);
        screen->SwitchUnit();
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDW00")).toString(), QStringLiteral("粒"));
        QCOMPARE(lines()->Value(0, QStringLiteral("ZHL000")).toDouble(), 1.0);
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDJ00")).toDouble(), 0.4075); // 9.78 / 24
        // Only unit, factor and price change. The quantity is not converted, so 2 盒 become 2 粒 and
        // not 48.
        QCOMPARE(lines()->Value(0, QStringLiteral("QLSL00")).toDouble(), 2.0);
        QCOMPARE(TfrmYK_YPSRDSR::UnitCycleIndex, 1);
        // The next line goes on from the stock unit: equal to its own, so the base unit.
        lines()->SetRecNo(1);
        screen->SwitchUnit();
        QCOMPARE(lines()->Value(1, QStringLiteral("QLDW00")).toString(), QStringLiteral("片"));
        QCOMPARE(TfrmYK_YPSRDSR::UnitCycleIndex, 3);
        // A drug with one unit under all four names stays as it is after five reads.
        lines()->SetRecNo(2);
        screen->SwitchUnit();
        QCOMPARE(lines()->Value(2, QStringLiteral("QLDW00")).toString(), QStringLiteral("瓶"));
        QCOMPARE(lines()->Value(2, QStringLiteral("QLDJ00")).toDouble(), 2.42);
        QCOMPARE(TfrmYK_YPSRDSR::UnitCycleIndex, 0);
    }

    // The inpatient unit the catalogue gives drug 1 is no unit to count in: F5 passes it
    // and the stock unit (the line's own) and takes the base unit. The transfer and loss
    // entries share this switch.
    void unitSwitchSkipsAUnitWithoutAFactor_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("factor");
        QTest::newRow("blank, factor 0") << QStringLiteral(" ") << QStringLiteral("0");
        QTest::newRow("none at all") << QString() << QString();
        QTest::newRow("named, factor 0") << QStringLiteral("袋") << QStringLiteral("0");
        QTest::newRow("named, negative half") << QStringLiteral("袋") << QStringLiteral("-0.5");
    }
    void unitSwitchSkipsAUnitWithoutAFactor()
    {
        QFETCH(QString, unit);
        QFETCH(QString, factor);
        // a row kept from before the catalogue checked its factors
        f.db->admin(QStringLiteral("ALTER TABLE BM_YD0000 DISABLE TRIGGER USER"));
        // A null QString is bound as SQL NULL, while the single blank stays a text, so both forms
        // of a missing unit are covered. The factor is bound as text and needs the cast.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET ZYFYDW = ?, Z2J000 = ?::numeric WHERE YPNM00 = 1"),
                    {unit.isNull() ? QVariant() : QVariant(unit), factor.isNull() ? QVariant() : QVariant(factor)});
        // The triggers are back on before the screen is used, so the entry itself runs under the
        // normal rules.
        f.db->admin(QStringLiteral("ALTER TABLE BM_YD0000 ENABLE TRIGGER USER"));
        enter(31, {{1, QStringLiteral("2")}});
        lines()->SetRecNo(0);
        screen->SwitchUnit();
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDW00")).toString(), QStringLiteral("粒"));
        QCOMPARE(lines()->Value(0, QStringLiteral("ZHL000")).toDouble(), 1.0);
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDJ00")).toDouble(), 0.4075); // 9.78 / 24
        // Three steps from 0: the unusable inpatient unit, the line's own stock unit, then the
        // base unit.
        QCOMPARE(TfrmYK_YPSRDSR::UnitCycleIndex, 3);
    }

    void aFailedSaveWritesNothing()
    {
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        enter(31, {{1, QStringLiteral("1")}, {6, QStringLiteral("1")}});
        // The second line's remark is longer than the column holds: its insert fails.
        lines()->SetValue(1, QStringLiteral("BZ0000"), QString(300, QLatin1Char('x')));
        // The head and the first line are valid by themselves, so the unchanged count of heads
        // shows that the failed second line takes the head back with it.
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), heads);
        // The document stays open as a new one, still without a number.
        QCOMPARE(screen->EditMode, 1);
        QVERIFY(savedNumber().isEmpty());
    }

    // The confirmation on another workstation issues or sends back the requisition while it is open here.
    void aDocumentMovedOnIsNeitherChangedNorDeleted_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("issued") << QStringLiteral("1");
        QTest::newRow("sent back") << QStringLiteral("3");
    }
    void aDocumentMovedOnIsNeitherChangedNorDeleted()
    {
        QFETCH(QString, state);
        const QString number = f.demoRequisition(31);
        open(number);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // The state changes after Edit, so the screen still holds the document as it was in state
        // "0". Only a check against the database at the save can notice.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00=? WHERE YPQLDH=?"), {state, number});
        type(0, QStringLiteral("QLSL00"), QStringLiteral("9"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该申领单不存在！"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number}).toString(),
                 state);
        // The demo lines hold at least 10, so a written 9 would bring the minimum down to 9.
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT min(QLSL00) FROM YK_YPQLMX WHERE YPQLDH=?"), {number}).toDouble(),
            10.0);

        // Emptied and saved: the document stays whole.
        lines()->DeleteRow(1);
        // Saving without lines normally deletes the document, so this path needs the same state
        // check as an ordinary save.
        lines()->DeleteRow(0);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该申领单不存在！"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 2);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 1);
    }

    // Delete is refused even though the question is answered with yes, because the stored state no
    // longer allows it. Both lines must survive.
    void deleteRefusesADocumentSentBackMeanwhile()
    {
        const QString number = f.demoRequisition(31);
        open(number);
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='3' WHERE YPQLDH=?"), {number});
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该申领单不存在！"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 2);
    }

    // An issued requisition is refused at the open already. With nothing loaded, Edit has no
    // effect and the mode stays 0.
    void anIssuedNumberIsNotOpened()
    {
        const QString number = f.demoRequisition(32);
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='1' WHERE YPQLDH=?"), {number});
        open(number);
        QCOMPARE(f.prompter->last(), QStringLiteral("该申领单不存在！"));
        QCOMPARE(lines()->RecordCount(), 0);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 0);
    }

    void printsTheRequisitionWhenTheSiteAsks()
    {
        PdfCapture pdf;
        const QString number = f.demoRequisition(31);
        open(number);
        screen->TBtnPrintClick();
        QCOMPARE(pdf.files.size(), 0);
        // The parameter changes while the screen stays open, so the second click must follow the
        // new value without a reopening.
        f.setParam(QStringLiteral("YK_YPSLDSRSFDY"), QStringLiteral("Y"));
        screen->TBtnPrintClick();
        QCOMPARE(pdf.files.size(), 1);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("中心药库药品领用单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("领用部门:门诊药房")));
        QVERIFY(text.contains(QStringLiteral("阿莫西林胶囊")));
        QVERIFY(text.contains(QStringLiteral("№") + number));
    }
};

QTEST_MAIN(TestYpsrdsr)
#include "tst_ypsrdsr.moc"
