// The loss registration screen on the demo hospital: entering losses with their
// reasons, the reason list, the checks before a save, documents of other kinds typed
// into the number box, and a loss confirmed meanwhile at another workstation.
#include "../printing/pdfcapture.h"
#include "entryscreenfixture.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/yk_ypbsdj.h"
#include "screenfixture.h"

#include <QApplication>
#include <QComboBox>

// Drives one loss screen per test. The fixture base supplies the screen, its database and
// prompter, and helpers such as type and pickDrug. Tests enter a document through enter, press the
// buttons by calling their click methods, then compare the last message and the stored rows.
// QObject has to stay the first base, as moc requires.
class TestYpbsdj : public QObject, EntryScreenFixture<TfrmYK_YPBSDJ>
{
    Q_OBJECT

    struct Loss {
        int drug;
        QString reason;
        QString quantity;
    };
    // Starts a new document and fills one grid line per loss. The line being filled is the current
    // one, so RecNo is read again for each cell and no row index is kept here.
    void enter(const QList<Loss> &losses)
    {
        screen->TBtnAddClick();
        for (int i = 0; i < losses.size(); ++i) {
            // The first line is there once a document is added. Each further one comes from
            // pressing Enter on the quantity of the line before, so two losses need one such step.
            if (i > 0)
                enterOnQuantity();
            pickDrug(losses.at(i).drug);
            type(lines()->RecNo(), QStringLiteral("BZ0000"), losses.at(i).reason);
            type(lines()->RecNo(), QStringLiteral("QLSL00"), losses.at(i).quantity);
        }
    }

    // Gives the stored lines as one string in YPQLPC order, drug:quantity:reason joined by commas,
    // for example "1:500.000:失效,6:2.000:鼠咬". A null reason shows as "-". Quantities carry the
    // three decimals of the database's text form, so expected values must be written that way too.
    QString lineText(const QString &number) const
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT string_agg(YPNM00||':'||QLSL00||':'||COALESCE(BZ0000,'-'),',' ORDER BY"
                                        " YPQLPC) FROM YK_YPQLMX WHERE YPQLDH=?"),
                         {number})
            .toString();
    }

    // An entered document of that kind with one line of drug 1 lost as "破损".
    QString document(const QString &kind, int dest, const QString &state = QStringLiteral("0"))
    {
        return enteredDocument(kind, dest, state, QStringLiteral("破损"));
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // This is a static member that outlives the screen, so it is set back before the next
        // screen is shown and no test depends on what an earlier one left there.
        TfrmYK_YPBSDJ::UnitCycleIndex = 0;
        show();
    }
    void cleanup() { closeAndFinish(); }

    // A reason typed by hand is kept as typed; a loss may be larger than the stock.
    void savesReopensEditsAndDeletes()
    {
        enter({{1, QStringLiteral("失效"), QStringLiteral("500")}, {6, QStringLiteral("鼠咬"), QStringLiteral("2")}});
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = screen->UMEdtBSDH->text().trimmed();
        QVERIFY(!number.isEmpty());
        // The head must be of kind 06 and in state 0, the state in which a document can still be
        // edited and deleted. Otherwise the second half of this test could not run.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"),
                         QStringLiteral("YPQLDH='") + number +
                             QStringLiteral("' AND YKBMBH=24 AND CKQXBH=88888 AND QLZT00='0' AND CKLXBH='06'"
                                            " AND CZYBH0=1002")),
                 1);
        QCOMPARE(lineText(number), QStringLiteral("1:500.000:失效,6:2.000:鼠咬"));

        // Adding and cancelling takes the saved document off the screen, so the two lines counted
        // below are the ones open has read back.
        screen->TBtnAddClick();
        screen->TBtnCancelClick();
        open(number);
        QCOMPARE(lines()->RecordCount(), 2);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // Rows count from 0, so this changes the second line, drug 6. The first line must come
        // through the save unchanged.
        type(1, QStringLiteral("BZ0000"), QStringLiteral("破损"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(lineText(number), QStringLiteral("1:500.000:失效,6:2.000:破损"));

        // The answer is queued before the click, because the question is asked and answered while
        // TBtnDeleteClick runs.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
        // Head and lines are separate tables, so both are checked; lines left without a head would
        // not show in the first count.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
    }

    void theReasonList()
    {
        enter({{1, QString(), QStringLiteral("1")}});
        screen->DBGridEh1->setSelectedIndex(FindColumnIndex(screen->DBGridEh1, QStringLiteral("BZ0000")));
        screen->ShowReasonList();
        QVERIFY(screen->CmbBSYY->isVisible());
        QCOMPARE(screen->CmbBSYY->count(), 5);
        // Choosing an entry is only half of it. The reason is looked for after CmbBSYYExit, which
        // also hides the list; index 2 is the third of five entries, "破损".
        screen->CmbBSYY->setCurrentIndex(2);
        screen->CmbBSYYExit();
        QVERIFY(!screen->CmbBSYY->isVisible());
        QCOMPARE(lines()->Value(0, QStringLiteral("BZ0000")).toString(), QStringLiteral("破损"));
        // Opened and left without a choice: the reason goes.
        screen->ShowReasonList();
        screen->CmbBSYYExit();
        // The line held "破损" from the first pass, so an empty value here proves that leaving the
        // list cleared it.
        QVERIFY(lines()->Value(0, QStringLiteral("BZ0000")).toString().isEmpty());
    }

    void aLastLineWithoutADrugIsDropped()
    {
        enter({{1, QStringLiteral("失效"), QStringLiteral("1")}});
        enterOnQuantity();
        // The second line gets a quantity but neither drug nor reason. The save still succeeds and
        // stores the first line alone, so a last line without a drug is left out and not refused
        // for its empty reason.
        type(1, QStringLiteral("QLSL00"), QStringLiteral("3"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(lineText(screen->UMEdtBSDH->text().trimmed()), QStringLiteral("1:1.000:失效"));
    }

    // The three lists run in parallel: entry i of each makes up line i. The column is the one the
    // grid must stand on after the refusal, and an empty name skips that check.
    void refusals_data()
    {
        QTest::addColumn<QList<int>>("drugs");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::newRow("no reason") << QList<int>{1} << QStringList{""} << QStringList{"5"}
                                   << QStringLiteral("报损原因不能为空!") << QStringLiteral("BZ0000");
        QTest::newRow("no quantity") << QList<int>{1} << QStringList{"失效"} << QStringList{""}
                                     << QStringLiteral("数量不能为空!") << QStringLiteral("QLSL00");
        // Zero and negative quantities share one message, while an empty quantity has its own.
        QTest::newRow("zero") << QList<int>{1} << QStringList{"失效"} << QStringList{"0"}
                              << QStringLiteral("数量为无效数据!") << QStringLiteral("QLSL00");
        QTest::newRow("negative") << QList<int>{1} << QStringList{"失效"} << QStringList{"-2"}
                                  << QStringLiteral("数量为无效数据!") << QStringLiteral("QLSL00");
        // Reasons and quantities differ, so the repeated drug alone causes the refusal. Two lines
        // just meet the limit of 2 set in the test, so the limit does not answer first.
        QTest::newRow("a drug twice") << QList<int>{1, 1} << QStringList{"失效", "破损"} << QStringList{"1", "2"}
                                      << QStringLiteral("药品\"阿莫西林胶囊\"重复输入!") << QStringLiteral("YPMC00");
        // Three different drugs, each line valid by itself, exceed the limit of 2 by one. No
        // single cell is at fault, so no column is given.
        QTest::newRow("more lines than the limit, limit off or not")
            << QList<int>{1, 6, 9} << QStringList{"失效", "失效", "失效"} << QStringList{"1", "1", "1"}
            << QStringLiteral("一张单据最多允许输入2条药品!") << QString();
    }
    void refusals()
    {
        QFETCH(QList<int>, drugs);
        QFETCH(QStringList, reasons);
        QFETCH(QStringList, quantities);
        QFETCH(QString, message);
        QFETCH(QString, column);
        // Both parameters are globals and are set before anything is entered. Even with the second
        // at "N", the row with three lines has to be refused.
        ParamYK_RCKTJDDYHS = 2;
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("N");
        // Counted before the entry, so that checkNothingSaved can compare with the rows the demo
        // data already holds.
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int lineRows = f.count(QStringLiteral("YK_YPQLMX"));
        QList<Loss> losses;
        for (int i = 0; i < drugs.size(); ++i)
            losses.append({drugs.at(i), reasons.at(i), quantities.at(i)});
        enter(losses);
        // Messages raised during entry are dropped, so last can only find one that the save itself
        // gave.
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        if (!column.isEmpty())
            QCOMPARE(screen->DBGridEh1->SelectedIndex(), FindColumnIndex(screen->DBGridEh1, column));
        checkNothingSaved(heads, lineRows);
    }

    // The first two rows are in the editable state 0 but of another kind; the third is a loss in
    // state 1. All three get the same answer as a number that does not exist.
    void otherDocumentsAreNotOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::newRow("a requisition") << QStringLiteral("05") << QStringLiteral("0");
        QTest::newRow("a transfer") << QStringLiteral("21") << QStringLiteral("0");
        QTest::newRow("a confirmed loss") << QStringLiteral("06") << QStringLiteral("1");
    }
    void otherDocumentsAreNotOpened()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        const QString number = document(kind, 31, state);
        open(number);
        QCOMPARE(f.prompter->last(), QStringLiteral("该报损单不存在！"));
        QCOMPARE(lines()->RecordCount(), 0);
        // With nothing opened, Edit must leave the screen in mode 0 and not enter mode 2.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 0);
    }

    void aLossConfirmedMeanwhileStaysAsItIs()
    {
        const QString number = document(QStringLiteral("06"), 88888);
        open(number);
        screen->TBtnEditClick();
        // The state changes in the database only, after editing has begun. The screen still shows
        // an open document, so the save can notice the change only by looking at the database
        // again.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='1' WHERE YPQLDH=?"), {number});
        type(0, QStringLiteral("QLSL00"), QStringLiteral("9"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该报损单不存在！"));
        // The typed 9 was not stored; the line keeps its quantity of 4 from before.
        QCOMPARE(lineText(number), QStringLiteral("1:4.000:破损"));
        // The screen is left and a delete tried with a yes waiting for a question. The confirmed
        // document's line must survive that as well.
        f.prompter->answer({true});
        screen->TBtnCancelClick();
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 1);
    }

    // Only site "3" is offered the loss note after a save.
    void site3PrintsTheNoteAfterASave()
    {
        ParamYK_YYGXH = QStringLiteral("3");
        // The capture has to exist before the save, since the note is printed within TBtnSaveClick
        // once the question is answered with yes.
        PdfCapture pdf;
        enter({{1, QStringLiteral("失效"), QStringLiteral("2")}});
        f.prompter->answer({true});
        screen->TBtnSaveClick();
        QVERIFY(f.prompter->shown(QStringLiteral("是否打印?")));
        QCOMPARE(pdf.files.size(), 1);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("药品报损单")), qPrintable(text));
        // The printed number is compared with the one on the screen, which ties the note to the
        // document just saved.
        QVERIFY(text.contains(QStringLiteral("№") + screen->UMEdtBSDH->text().trimmed()));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestYpbsdj)
#include "tst_ypbsdj.moc"
