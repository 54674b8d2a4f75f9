// Arrival notes as the store uses them: an open purchase order, the arrived lines
// typed or imported from a supplier's workbook, the confirmation with goods sent
// back, the conversion into a receipt note that the receipt screens confirm, and
// two workstations that must not confirm or convert one note twice.
#include "../receipt/tst_rkqr_fixture.h"
#include "arrivalsheet.h"
#include "filedialogstubs.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "progressrecorder.h"
#include "purchase/arrivalnote.h"
#include "purchase/yk_cgddhqr.h"
#include "purchase/yk_cgdhzrk.h"
#include "purchase/yk_dhbhgcx.h"
#include "purchase/yk_dhdzrk.h"
#include "receipt/yk_rkqr.h"
#include "receipt/yk_yprk.h"
#include "screenfixture.h"
#include "shell/screenregistry.h"
#include "sourcetree.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Drives the arrival screens against a test database, from the purchase order to the stock of the
// store. makeOrder writes an order, typedNote enters and saves a note for it, confirmationOf opens
// that note for confirmation, and TfrmYK_DHDZRK turns confirmed notes into receipts. The steps are
// linked by the order and note numbers, by which the tests also read the tables. A note has to be
// confirmed before the conversion lists it. The tests share the fixture fx with its recorded
// prompts and the list of screens that cleanup deletes.
struct OrderLine {
    // The drug's number, looked up as YPNM00 in BM_YD0000.
    int drug;
    // Written both as the ordered quantity and as the quantity still to come.
    double ordered;
};

} // namespace

class TestArrival : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // One folder for the whole class, not one for each test; a workbook written under the same
    // name replaces the earlier one.
    QTemporaryDir dir;
    // Answers the file dialogs with the path in its file member, which a test sets before it
    // clicks the import.
    ChosenFileDialogs chosen;
    // Guarded pointers: a screen that was deleted during a test reads as null here, and cleanup
    // does not delete it a second time.
    QList<QPointer<QWidget>> screens;

    // Creates a screen and hands it to cleanup for deletion. The caller gets a plain pointer that
    // it must not delete.
    template <class Screen> Screen *open()
    {
        auto *s = new Screen;
        screens << s;
        // Decided at compile time: a screen class without FormShow can be opened too, because the
        // call is then not compiled.
        if constexpr (requires { s->FormShow(); })
            s->FormShow();
        return s;
    }

    // A purchase order of the central store, open, as the plan audit writes it.
    qint64 makeOrder(int supplier, const QList<OrderLine> &lines)
    {
        // One number from the sequence is shared by all lines of the order.
        const qint64 no = fx.value(QStringLiteral("SELECT nextval('SQ_YK_YPCGD0_CGDBH0')")).toLongLong();
        // Name, unit, maker and prices are copied from the drug and supplier tables. A drug or
        // supplier number that is missing there inserts no row and raises no error. The quantity
        // is bound twice, for JHSL00 and BCGRSL, and SGSL00 starts at 0: a new order of 100 has
        // 100 ordered, 100 outstanding and 0 received.
        for (const OrderLine &l : lines)
            fx.db->admin(QStringLiteral("INSERT INTO YK_YPCGD0 (CGDBH0,YPNM00,YPMC00,YPGG00,KCDW00,JLDW00,ZHL000,"
                                        "SCCJBH,SCCJMC,YKBMBH,YKBMMC,GJJ000,LSJ000,JHSL00,BCGRSL,GHDWNM,GHDWMC,CGHBR0,"
                                        "JHHBRQ,JHGBSJ,SGSL00,CGDZT0)"
                                        " SELECT ?,d.YPNM00,d.YPMC00,d.YPGG00,d.KCDW00,d.KCDW00,1,d.SCCJBH,d.SCCJZW,24,"
                                        "'中心药库',d.GJJ000,d.LSJ000,?,?,g.GHDWNM,g.GHDWMC,1002,'20260102','08:00:00',"
                                        "0,'0' FROM BM_YD0000 d, BM_YPGHDW g WHERE d.YPNM00=? AND g.GHDWNM=?"),
                         {no, l.ordered, l.ordered, l.drug, supplier});
        return no;
    }

    // Compares the values as trimmed text, so numbers and padded character fields can both be
    // searched. Without a match the current row stays where it was.
    static bool goTo(YkQuery *q, const QString &field, const QVariant &value)
    {
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->Value(r, field).toString().trimmed() == value.toString()) {
                // Moving the row is what a user does by clicking another line, and it starts the
                // screen's own handling, such as the question about unsaved lines. The true below
                // says that a row matched, not that the screen agreed to stay on it.
                q->SetRecNo(r);
                return true;
            }
        return false;
    }

    // Types one line on the generation screen: the drug chosen in the look-up, then
    // the quantity, batch, expiry and invoice.
    void typeLine(TfrmYK_CGDDHQR *s, qint64 order, int drug, double arrived, const QString &batch)
    {
        // Column 3 is the drug name. The key typed there opens the look-up for the line.
        s->DBGridEh1->setSelectedIndex(3);
        QVERIFY(s->DBGridEh1KeyPress(QLatin1Char('a')));
        // This text marks a line whose drug has not been chosen yet.
        // aLineLeftWithoutADrugIsDroppedOnSave finds it again after leaving the look-up empty.
        QCOMPARE(s->QueryYPCKMX->FieldValue(QStringLiteral("YPMC00")).toString(), QStringLiteral(" xcv"));
        QStringList fields;
        const QStringList &list = s->IEdtYPMC->QueryOption().FieldList;
        // The look-up describes each column with four entries, the field name first, so every
        // fourth entry from 0 is a name.
        for (int i = 0; i < list.size(); i += 4)
            fields << list.at(i);
        // Reads the look-up's own view with the same columns in the same order. The chosen values
        // then stand at the positions where the screen expects them.
        QSqlQuery q = His().exec(QStringLiteral("SELECT ") + fields.join(QLatin1Char(',')) +
                                     QStringLiteral(" FROM VW_YK_DHDYPXZ WHERE CGDBH0=? AND YPNM00=?"),
                                 {order, drug});
        // Fails when the order has no such drug to offer in the view.
        QVERIFY(q.next());
        s->IEdtYPMC->SelectedValues.clear();
        for (int i = 0; i < fields.size(); ++i)
            s->IEdtYPMC->SelectedValues << q.value(i).toString();
        // Leaving the look-up carries the chosen values over to the line.
        s->IEdtYPMCExit();
        s->QueryYPCKMX->SetFieldValue(QStringLiteral("DHSL00"), arrived);
        s->QueryYPCKMX->SetFieldValue(QStringLiteral("SCPH00"), batch);
        s->QueryYPCKMX->SetFieldValue(QStringLiteral("YPSXRQ"), QStringLiteral("20280531"));
        // Only an empty invoice is filled in, because a line appended with Enter takes the invoice
        // number of the line before it. Overwriting it would hide whether that works.
        if (s->QueryYPCKMX->FieldValue(QStringLiteral("FPH000")).toString().isEmpty())
            s->QueryYPCKMX->SetFieldValue(QStringLiteral("FPH000"), QStringLiteral("FP8001"));
    }

    // An entered note of the order, typed and saved on the generation screen.
    qint64 typedNote(qint64 order, const QList<QPair<int, double>> &lines)
    {
        // The screen stays open after the note is saved and goes away only in cleanup, so a test
        // may have several screens on the same order.
        auto *s = open<TfrmYK_CGDDHQR>();
        // 0 tells the caller that the order is not listed, for example because it is closed or
        // fully received.
        if (!goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order))
            return 0;
        for (int i = 0; i < lines.size(); ++i) {
            // The first line needs no Enter. Each further one is appended by pressing Enter in
            // column 9, the expiry date.
            if (i > 0) {
                s->DBGridEh1->setSelectedIndex(9);
                GridKeyDown(s->DBGridEh1, Qt::Key_Return);
            }
            // The batches are numbered from B1 in the order of the lines.
            typeLine(s, order, lines.at(i).first, lines.at(i).second, QStringLiteral("B%1").arg(i + 1));
        }
        s->TBtnConfirmClick();
        return s->NoteNumber();
    }

    // The note on the confirmation screen, with the rejected quantities by drug.
    TfrmYK_CGDHZRK *confirmationOf(qint64 note, const QMap<int, double> &rejected = {})
    {
        // Opens the note and fills in the rejected quantities but does not confirm it, so a test
        // can change more or let another workstation go first.
        auto *s = open<TfrmYK_CGDHZRK>();
        // An unlisted note, such as one that is confirmed already, gives a null pointer.
        if (!goTo(s->QueryYPCKD, QStringLiteral("DHDBH0"), note))
            return nullptr;
        // Drugs missing from the map keep their rejected quantity, and a drug that is not on the
        // note is passed over without a failure.
        for (auto it = rejected.cbegin(); it != rejected.cend(); ++it)
            if (goTo(s->QueryYPCKMX, QStringLiteral("YPNM00"), it.key()))
                s->QueryYPCKMX->SetFieldValue(QStringLiteral("THSL00"), it.value());
        return s;
    }

    // What the order counts as received for the drug. Confirming a note adds the arrived quantity
    // less the part sent back: 10 - 2 = 8.
    double received(qint64 order, int drug)
    {
        return fx.number(QStringLiteral("SELECT SGSL00 FROM YK_YPCGD0 WHERE CGDBH0=? AND YPNM00=?"), {order, drug});
    }
    // The counterpart of received: after 8 of 100 were kept, 92 are still to come.
    double outstanding(qint64 order, int drug)
    {
        return fx.number(QStringLiteral("SELECT BCGRSL FROM YK_YPCGD0 WHERE CGDBH0=? AND YPNM00=?"), {order, drug});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Set for each test, since theSiteThatBuysForSeveralStores changes this global value.
        SessionBadgeNo = QStringLiteral("kg01");
        SetFileDialogs(&chosen);
    }
    void cleanup()
    {
        // The screens hold queries on the test database, so they have to go before the fixture is
        // torn down.
        for (const QPointer<QWidget> &s : screens)
            delete s.data();
        screens.clear();
        SetFileDialogs(nullptr);
        // The runner set by anArrivalReachesTheStoreThroughItsReceipt refers to local variables of
        // that test and must not be called after it ends.
        SetModalRunner({});
        // This hook and the next are installed by RegisterMainScreenClasses. Clearing them keeps
        // tests that do not call it independent of the order in which they run.
        SetArrivalConversion({});
        SetConvertedLineRule({});
        fx.tearDown();
    }

    // An order is listed while its state is open and less was received than ordered. Three orders
    // cover this: one waiting, one fully received and one closed.
    void onlyOpenOrdersWithGoodsStillToComeAreListed()
    {
        const qint64 waiting = makeOrder(10101, {{1, 100}});
        const qint64 received = makeOrder(10101, {{6, 50}});
        const qint64 closed = makeOrder(10102, {{9, 30}});
        // Received equals ordered while the state stays open, so only the quantities can keep this
        // order off the list.
        fx.db->admin(QStringLiteral("UPDATE YK_YPCGD0 SET SGSL00=JHSL00 WHERE CGDBH0=?"), {received});
        fx.db->admin(QStringLiteral("UPDATE YK_YPCGD0 SET CGDZT0='1' WHERE CGDBH0=?"), {closed});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), waiting));
        QVERIFY(!goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), received));
        QVERIFY(!goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), closed));
        QCOMPARE(s->QueryYPCKD->FieldValue(QStringLiteral("ZWXM00")).toString().isEmpty(), false);
        // The print button is reserved for the site setting 13, which
        // theSiteThatBuysForSeveralStores switches on.
        QVERIFY(!s->TBtnPrint->isVisibleTo(s));
    }

    void typedLinesShareTheNoteNumberAndTheStamp()
    {
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order));
        // The note has its number as soon as the order is selected, before anything is saved. The
        // saved lines are looked up by it below.
        const qint64 note = s->NoteNumber();
        QVERIFY(note > 0);
        typeLine(s, order, 1, 10, QStringLiteral("B1"));
        // Enter on 有效期 appends a line that keeps the invoice of the one left.
        s->DBGridEh1->setSelectedIndex(9);
        QVERIFY(GridKeyDown(s->DBGridEh1, Qt::Key_Return));
        QCOMPARE(s->QueryYPCKMX->RecordCount(), 2);
        QCOMPARE(s->QueryYPCKMX->FieldValue(QStringLiteral("FPH000")).toString(), QStringLiteral("FP8001"));
        // After the new line is appended the cursor is back in the first column.
        QCOMPARE(s->DBGridEh1->SelectedIndex(), 0);
        typeLine(s, order, 6, 5, QStringLiteral("B2"));
        QVERIFY(s->Modified());
        s->TBtnConfirmClick();

        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        // Puts each saved line into one text, in the order of DHDLSH. The sixth part compares the
        // two units and prints t when they are equal. concat_ws leaves out NULLs, so a missing
        // value would shorten the text and fail the comparison.
        QCOMPARE(
            fx.text(
                QStringLiteral("SELECT string_agg(concat_ws('/', YPNM00, DHSL00::float8, SCPH00, FPH000, ZHL000::int,"
                               " JLDW00 = KCDW00, DHSRR0, DHDZT0, YKBMBH, GHDWNM, JHHBRQ), ';' ORDER BY DHDLSH)"
                               " FROM YK_YPDHD0 WHERE DHDBH0=?"),
                {note}),
            QStringLiteral("1/10/B1/FP8001/1/t/1002/0/24/10101/20260102;6/5/B2/FP8001/1/t/1002/0/24/10101/20260102"));
        // Date and time are joined and counted as distinct values: 1 means that the two lines were
        // stamped with the same moment.
        QCOMPARE(fx.count(QStringLiteral(
                              "SELECT count(DISTINCT concat(DHRQ00, DHSJ00)) FROM YK_YPDHD0"
                              " WHERE DHDBH0=? AND DHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD') AND DHSJ00 IS NOT NULL"),
                          {note}),
                 1);
        QVERIFY(!s->Modified());
    }

    void aLineLeftWithoutADrugIsDroppedOnSave()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order));
        typeLine(s, order, 1, 10, QStringLiteral("B1"));
        // Appends a second line, whose look-up is then opened and left without a choice.
        s->DBGridEh1->setSelectedIndex(9);
        GridKeyDown(s->DBGridEh1, Qt::Key_Return);
        s->DBGridEh1->setSelectedIndex(3);
        s->DBGridEh1KeyPress(QLatin1Char('a'));
        s->IEdtYPMCExit(); // left without a choice
        QCOMPARE(s->QueryYPCKMX->FieldValue(QStringLiteral("YPMC00")).toString(), QStringLiteral(" xcv"));
        s->TBtnConfirmClick();
        // Only the line with a drug was written; the other neither reached the table nor stopped
        // the save.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE CGDBH0=?"), {order}), 1);
    }

    // No keeps the screen exactly as it is, while Yes saves and then refreshes. On a move to
    // another order No has a different effect, see movingToAnotherOrderWithNoDropsTheLines.
    void refreshWithUnsavedLinesAsksFirst()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order));
        typeLine(s, order, 1, 10, QStringLiteral("B1"));
        fx.prompter->answer({false});
        s->BtnRefreshClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("是否保存已做修改?")});
        QCOMPARE(s->QueryYPCKMX->RecordCount(), 1); // nothing happened at all
        // The lines are still unsaved after the first answer, so the second refresh asks again.
        fx.prompter->answer({true});
        s->BtnRefreshClick();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE CGDBH0=?"), {order}), 1);
    }

    // Here No lets the move go ahead and gives up the typed lines, since they belong to the order
    // being left.
    void movingToAnotherOrderWithNoDropsTheLines()
    {
        const qint64 first = makeOrder(10101, {{1, 100}});
        const qint64 second = makeOrder(10102, {{6, 50}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), first));
        typeLine(s, first, 1, 10, QStringLiteral("B1"));
        fx.prompter->clear();
        fx.prompter->answer({false});
        // The question appears during this move, so its answer has to be ready beforehand.
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), second));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("是否保存已做修改?")});
        QVERIFY(!s->Modified());
        // The second order has no note yet, so its line list is empty; the line typed for the
        // first order must not show up there.
        QVERIFY(s->QueryYPCKMX->IsEmpty());
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0")), 0);
    }

    void theSiteThatBuysForSeveralStores()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("13"));
        const qint64 order = makeOrder(10101, {{1, 100}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(s->TBtnPrint->isVisibleTo(s));
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order));
        // With this setting the order list depends on the badge number: an unknown one leaves it
        // empty after a refresh, although an open order exists.
        SessionBadgeNo = QStringLiteral("nobody");
        s->BtnRefreshClick();
        QVERIFY(s->QueryYPCKD->IsEmpty());
    }

    void anImportedWorkbookBecomesOneNote_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void anImportedWorkbookBecomesOneNote()
    {
        QFETCH(QString, kind);
        // Holds the five drugs that the written workbook delivers.
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}, {9, 30}, {11, 20}, {22, 10}});
        // The stored .xls file has two lines; the .xlsx written below has five.
        int expected = 2;
        if (kind == QLatin1String("xlsx")) {
            QList<QVariantList> rows;
            int batch = 0;
            for (int drug : {1, 6, 9, 11, 22})
                rows << arrivalsheet::Line(order, drug, 5, QStringLiteral("X%1").arg(++batch));
            chosen.file = dir.filePath(QStringLiteral("arrival.xlsx"));
            QVERIFY(arrivalsheet::Write(chosen.file, rows));
            expected = 5;
        } else {
            chosen.file = sourcePath(QStringLiteral("/tests/purchase/fixtures/arrival.xls"));
        }
        // Remembers the last note number given out, so that notes with a higher one are those of
        // the import.
        const qint64 before = fx.value(QStringLiteral("SELECT last_value FROM SQ_YK_YPDHD0_DHDBH0")).toLongLong();
        auto *s = open<TfrmYK_CGDDHQR>();
        s->TBtnInputClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("导入成功!"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE DHDBH0>?"), {before}), expected);
        // Counts the notes among the lines that meet all conditions, and expects one. Unlike typed
        // lines, imported ones have neither an arrival time nor the plan date JHHBRQ.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(DISTINCT DHDBH0) FROM YK_YPDHD0 WHERE DHDBH0>? AND ZHL000=1"
                                         " AND JLDW00=KCDW00 AND KCDW00='盒' AND DHSRR0=1002 AND DHSJ00 IS NULL"
                                         " AND JHHBRQ IS NULL AND DHDZT0='0' AND THSL00=0"),
                          {before}),
                 1);
    }

    // The import shows its progress; cancelled while it only reads, it writes nothing;
    // the cancel is no longer offered once it writes.
    void importShowsProgressAndCancelsBeforeWriting_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("steps");
        // -1 stands for a run that is not cancelled. The recorded steps show reading, then
        // writing, then the end.
        QTest::newRow("runs through") << -1 << 2 << QStringList{"导入到货单", "1", "写入", "2", "完"};
        // Cancelled at the first step, the import ends without the writing step and no line is
        // stored.
        QTest::newRow("cancelled after reading") << 1 << 0 << QStringList{"导入到货单", "1", "完"};
    }
    void importShowsProgressAndCancelsBeforeWriting()
    {
        QFETCH(int, cancelAt);
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        chosen.file = dir.filePath(QStringLiteral("arrival.xlsx"));
        QVERIFY(arrivalsheet::Write(chosen.file, {arrivalsheet::Line(order, 1, 5, QStringLiteral("X1")),
                                                  arrivalsheet::Line(order, 6, 5, QStringLiteral("X2"))}));
        auto *s = open<TfrmYK_CGDDHQR>();
        // Has to exist before the import starts, because it records the steps and gives the answer
        // to a cancel.
        ProgressRecorder progress;
        progress.cancelAt = cancelAt;
        s->TBtnInputClick();
        // QTEST compares with the column of that name in the current data row.
        QTEST(progress.steps, "steps");
        QTEST(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0")), "written");
        QCOMPARE(fx.prompter->texts().contains(QStringLiteral("导入成功!")), cancelAt < 0);
    }

    void aWorkbookWithABadRowWritesNothing()
    {
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}, {9, 30}});
        QVariantList bad = arrivalsheet::Line(order, 9, 5, QStringLiteral("X3"));
        // A text that is no number in the price column of the third line.
        bad[arrivalsheet::GJJ000] = QStringLiteral("十二");
        chosen.file = dir.filePath(QStringLiteral("bad.xlsx"));
        QVERIFY(arrivalsheet::Write(chosen.file, {arrivalsheet::Line(order, 1, 5, QStringLiteral("X1")),
                                                  arrivalsheet::Line(order, 6, 5, QStringLiteral("X2")), bad}));
        auto *s = open<TfrmYK_CGDDHQR>();
        s->TBtnInputClick();
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->records.last().text, QStringLiteral("导入出错"));
        // The title row is row 1, so the third line is sheet row 4. The price is column 13 counted
        // from 0, which the sheet shows as N.
        QVERIFY(fx.prompter->records.last().details.endsWith(QStringLiteral("\r\n第4行第N列(购进价): 不是数字: 十二")));
        // The two good lines before the bad one are not stored either: a workbook is imported as a
        // whole or not at all.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0")), 0);
        // A file that is no workbook says so the same way.
        chosen.file = dir.filePath(QStringLiteral("notes.xlsx"));
        // Plain text under the name of a workbook, so the import has to look at the content and
        // not only at the extension.
        QFile f(chosen.file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("CGDBH0;YPNM00\n");
        f.close();
        s->TBtnInputClick();
        QVERIFY(fx.prompter->records.last().details.contains(QStringLiteral("不是Excel工作簿")));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0")), 0);
    }

    // 10 of drug 1 arrive and 2 go back, so the order of 100 has 8 received and 92 to come. Of
    // drug 6 all 5 are kept, which leaves 45 of 50.
    void confirmingKeepsWhatWasNotSentBack()
    {
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        auto *s = confirmationOf(note, {{1, 2}});
        QVERIFY(s);
        // Saving the note already recorded a message. It is cleared so that the list below holds
        // only those of the confirmation.
        fx.prompter->clear();
        s->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(received(order, 1), 8.0);
        QCOMPARE(outstanding(order, 1), 92.0);
        QCOMPARE(received(order, 6), 5.0);
        QCOMPARE(outstanding(order, 6), 45.0);
        // Both lines take the confirmed state together, with the confirming operator and the date
        // and time of the confirmation.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE DHDBH0=? AND DHDZT0='1' AND DHDQRR=1002"
                                         " AND QRRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD') AND QRSJ00 IS NOT NULL"),
                          {note}),
                 2);
        // A confirmed note leaves the list of this screen at once, without a refresh by the user.
        QVERIFY(!goTo(s->QueryYPCKD, QStringLiteral("DHDBH0"), note));
    }

    // The arrived quantity can still be corrected while confirming. 12 instead of the typed 10 is
    // stored, and with 2 sent back the order receives 12 - 2 = 10.
    void aChangedArrivedQuantityIsStoredAndCounted()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        const qint64 note = typedNote(order, {{1, 10}});
        auto *s = confirmationOf(note, {{1, 2}});
        s->QueryYPCKMX->SetFieldValue(QStringLiteral("DHSL00"), 12);
        s->TBtnConfirmClick();
        QCOMPARE(fx.number(QStringLiteral("SELECT DHSL00 FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}), 12.0);
        QCOMPARE(received(order, 1), 10.0);
    }

    void moreSentBackThanArrivedIsRefused()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        const qint64 note = typedNote(order, {{1, 2}});
        // Only 2 arrived, so the 3 to be sent back would leave a negative quantity.
        auto *s = confirmationOf(note, {{1, 3}});
        fx.prompter->clear();
        s->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("退回数量不能大于到货数量，请修改!")});
        // Joins state and rejected quantity: "00" means still unconfirmed and nothing sent back,
        // so the refused value was not stored.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(DHDZT0, THSL00::float8) FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}),
                 QStringLiteral("00"));
        QCOMPARE(received(order, 1), 0.0);
    }

    // Two workstations on one note: the one that comes second finds it confirmed,
    // and the order counts the goods once.
    // Saving while the expiry is still being typed in its cell: the typed date is stored.
    void theExpiryStillInItsCellIsSaved()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        auto *s = open<TfrmYK_CGDDHQR>();
        // The screen is shown because this test works with a real cell editor in the grid, not
        // with the data set alone.
        s->show();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), order));
        typeLine(s, order, 1, 10, QStringLiteral("B1"));
        // Removes the expiry that typeLine entered, so the date found later can only come from the
        // cell.
        s->QueryYPCKMX->SetFieldValue(QStringLiteral("YPSXRQ"), QVariant());
        YkGrid *g = s->DBGridEh1;
        const QModelIndex cell = g->model()->index(s->QueryYPCKMX->RecNo(), 9);
        g->setCurrentIndex(cell);
        g->edit(cell);
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        // The text is only in the editor at this point; nothing has left the cell or pressed
        // Enter. Saving has to take it over first.
        editor->setText(QStringLiteral("20290228"));
        fx.prompter->clear();
        s->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        // Without that the column would be empty, since the data set itself had no expiry.
        QCOMPARE(fx.text(QStringLiteral("SELECT YPSXRQ FROM YK_YPDHD0 WHERE CGDBH0=?"), {order}),
                 QStringLiteral("20290228"));
    }

    // Lines typed on a note that another workstation confirmed meanwhile cannot be saved
    // there: moving to another order says why and keeps them on their order.
    void linesOfANoteConfirmedElsewhereAreKept()
    {
        const qint64 first = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 second = makeOrder(10102, {{6, 50}});
        const qint64 note = typedNote(first, {{1, 10}});
        auto *s = open<TfrmYK_CGDDHQR>();
        QVERIFY(goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), first));
        // A new screen continues the order's unconfirmed note under its number instead of starting
        // another.
        QCOMPARE(s->NoteNumber(), note);
        s->DBGridEh1->setSelectedIndex(9);
        GridKeyDown(s->DBGridEh1, Qt::Key_Return);
        typeLine(s, first, 6, 4, QStringLiteral("B2"));
        // Confirms the note behind the back of the open screen, which still shows it as editable.
        fx.db->admin(QStringLiteral("UPDATE YK_YPDHD0 SET DHDZT0='1' WHERE DHDBH0=?"), {note});
        fx.prompter->clear();
        // Answers Yes, so the move first tries to save, and the save is refused.
        fx.prompter->answer({true});
        // The result of goTo is not used: the row is found, but the screen goes back to the first
        // order, as checked below.
        goTo(s->QueryYPCKD, QStringLiteral("CGDBH0"), second);
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("是否保存已做修改?"), QStringLiteral("当前到货单已确认,不能修改!")}));
        QCOMPARE(s->QueryYPCKD->FieldValue(QStringLiteral("CGDBH0")).toLongLong(), first);
        // The stored line and the newly typed one are both still on the screen, so the user loses
        // nothing.
        QCOMPARE(s->QueryYPCKMX->RecordCount(), 2);
        QCOMPARE(s->QueryYPCKMX->Value(1, QStringLiteral("SCPH00")).toString(), QStringLiteral("B2"));
        QVERIFY(s->Modified());
        // Only the line from before the confirmation is in the table.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}), 1);
    }

    // A confirmed line the receipt entry would refuse (no expiry, no invoice number) is
    // not converted: the conversion names it and writes no receipt.
    void aLineTheReceiptWouldRefuseIsNotConverted_data()
    {
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<QString>("said");
        QTest::newRow("no expiry") << "YPSXRQ"
                                   << "失效日期不能为空!";
        QTest::newRow("no invoice number") << "FPH000"
                                           << "发票号不能为空!";
        QTest::newRow("no batch") << "SCPH00"
                                  << "批号不能为空!";
    }
    void aLineTheReceiptWouldRefuseIsNotConverted()
    {
        QFETCH(QString, cleared);
        QFETCH(QString, said);
        RegisterMainScreenClasses(); // installs the receipt entry's line rule
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        // The note must be confirmed first, because the conversion lists confirmed notes only.
        confirmationOf(note, {{1, 2}})->TBtnConfirmClick();
        // The value is emptied directly in the table after the confirmation. The column name is
        // joined into the statement because a name cannot be bound as a parameter.
        fx.db->admin(QStringLiteral("UPDATE YK_YPDHD0 SET ") + cleared +
                         QStringLiteral("=NULL WHERE DHDBH0=? AND YPNM00=6"),
                     {note});
        // Counted beforehand, so receipts that the test data already contains do not matter.
        const int receipts = fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0"));
        auto *d = new TfrmYK_DHDZRK;
        screens << d;
        d->BtnRefreshClick();
        QVERIFY(goTo(d->QueryYPCKD, QStringLiteral("DHDBH0"), note));
        fx.prompter->clear();
        d->TBtnConfirmClick();
        QCOMPARE(d->Done, 0);
        QVERIFY2(fx.prompter->last().endsWith(said), qPrintable(fx.prompter->last()));
        // The message has to name the drug concerned. Only drug 6 lacks a value, yet the complete
        // line of drug 1 is not converted either.
        QVERIFY2(fx.prompter->last().contains(fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00=6"))),
                 qPrintable(fx.prompter->last()));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0")), receipts);
        // Neither line carries a receipt number, so the note can be converted later once the value
        // is filled in.
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE DHDBH0=? AND RKDH00 IS NOT NULL"), {note}),
            0);
    }

    void aNoteConfirmedElsewhereIsNotCountedTwice()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        const qint64 note = typedNote(order, {{1, 10}});
        // The screen reads the note while it is unconfirmed. What follows happens without its
        // knowledge.
        auto *s = confirmationOf(note);
        {
            // A second connection plays the other workstation. The block ends its life before
            // removeDatabase below, which requires that nothing uses the connection any more.
            QSqlDatabase other = fx.db->openWorkstation(QStringLiteral("ws2"));
            SqlSession ws(QStringLiteral("ws2"));
            DbTransaction tx(ws);
            // Confirms through the same function, but in the other session and as operator 1003,
            // with all 10 kept.
            ConfirmArrival(
                note,
                {{fx.value(QStringLiteral("SELECT DHDLSH FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}).toLongLong(), 10, 0,
                  QVariant()}},
                1003, ws);
            // The first screen can see the confirmation only once it is committed.
            tx.commit();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ws2"));
        fx.prompter->clear();
        s->TBtnConfirmClick();
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("当前到货单已确认,不能重复确认!"));
        // Counted twice it would be 20.
        QCOMPARE(received(order, 1), 10.0);
        // The late attempt has not replaced the operator who confirmed first.
        QCOMPARE(fx.text(QStringLiteral("SELECT DISTINCT DHDQRR FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}),
                 QStringLiteral("1003"));
    }

    void deletingANote_data()
    {
        QTest::addColumn<bool>("confirmedElsewhere");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("entered") << false << "保存成功!" << 0;
        QTest::newRow("confirmed meanwhile") << true << "当前单句已确认，无发删除!" << 2;
    }
    // Asks first, then deletes only if the note is still unconfirmed in the table. What the screen
    // loaded earlier does not decide.
    void deletingANote()
    {
        QFETCH(bool, confirmedElsewhere);
        QFETCH(QString, said);
        QFETCH(int, linesLeft);
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        auto *s = confirmationOf(note);
        // Confirmed after the screen was opened, so the screen still offers the deletion. Both
        // lines must survive it.
        if (confirmedElsewhere)
            fx.db->admin(QStringLiteral("UPDATE YK_YPDHD0 SET DHDZT0='1' WHERE DHDBH0=?"), {note});
        fx.prompter->clear();
        fx.prompter->answer({true});
        s->TBtnDeleteClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("您真的要删除当前单据吗？"), said}));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPDHD0 WHERE DHDBH0=?"), {note}), linesLeft);
    }

    // The whole way: order, typed arrival, confirmation with goods sent back, the
    // receipt entry's "转入库" with its dialog, and the receipt confirmation screen.
    void anArrivalReachesTheStoreThroughItsReceipt()
    {
        RegisterMainScreenClasses(); // installs the conversion dialog for "转入库"
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        confirmationOf(note, {{1, 2}})->TBtnConfirmClick();
        // The stock is read before the receipt exists. The end of the test compares the increase,
        // not the absolute amount.
        const double stock1 = fx.storeStock(1);
        const double stock6 = fx.storeStock(6);

        QString shownNote;
        // Runs in place of showing a modal dialog, so the test does not wait for a user. It works
        // on the conversion dialog and returns its result; another kind of dialog is rejected.
        SetModalRunner([&](QDialog *d) {
            auto *dialog = qobject_cast<TfrmYK_DHDZRK *>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->BtnRefreshClick();
            // Without the note in the list the dialog is left unconfirmed and shownNote stays
            // empty, which the check after the click reports.
            if (goTo(dialog->QueryYPCKD, QStringLiteral("DHDBH0"), note)) {
                shownNote = dialog->QueryYPCKD->FieldValue(QStringLiteral("DHDBH0")).toString();
                dialog->TBtnConfirmClick();
            }
            return dialog->result();
        });
        auto *entry = new TfrmYK_YPRK;
        screens << entry;
        entry->show();
        fx.prompter->clear();
        // Opens the conversion dialog through the hook installed above and returns when the runner
        // is done.
        entry->TBtnInputClick();
        QCOMPARE(shownNote, QString::number(note));
        // DISTINCT over the note's lines: they are expected to carry one receipt number.
        const QString receipt = fx.text(QStringLiteral("SELECT DISTINCT RKDH00 FROM YK_YPDHD0 WHERE DHDBH0=?"), {note});
        QVERIFY(!receipt.isEmpty());
        QCOMPARE(fx.prompter->texts().value(0), QStringLiteral("转入库成功！单据号分别为：") + receipt);
        // The entry screen goes on with the new receipt without the user looking for it.
        QCOMPARE(entry->UMEdtRKDH->text(), receipt);
        entry->EditMode = 0;
        // The new receipt is still unconfirmed and takes over the supplier and the store of the
        // note.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKZT00, GHDWNM, YKBMBH, CZYBH0) FROM YK_YPRKD0"
                                        " WHERE RKDH00=?"),
                         {receipt}),
                 QStringLiteral("0/10101/24/1002"));
        // Compares the receipt's lines with values worked out from the note: the quantity is
        // arrived less sent back, 10 - 2 = 8 for drug 1, and the amount is price times that
        // quantity, rounded to two decimals. Both sides are sorted by their line numbers, so the
        // order of the lines has to be kept as well.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', YPNM00, RKSL00::float8, FPGJDJ::float8,"
                                        " GJJE00::float8, SCPH00, YPSXRQ, FPH000), ';' ORDER BY YPRKPC)"
                                        " FROM YK_YPRKMX WHERE RKDH00=?"),
                         {receipt}),
                 fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', a.YPNM00, (a.DHSL00-a.THSL00)::float8,"
                                        " a.GJJ000::float8, round(a.GJJ000*(a.DHSL00-a.THSL00),2)::float8, a.SCPH00,"
                                        " a.YPSXRQ, a.FPH000), ';' ORDER BY a.DHDLSH) FROM YK_YPDHD0 a WHERE DHDBH0=?"),
                         {note}));

        auto *confirm = new TfrmYK_RKQR;
        screens << confirm;
        confirm->FormShow();
        // The combo box is set by position, so the position of supplier 10101 is looked up among
        // its values first.
        const int i = int(confirm->CmbGHDW->Values().indexOf(QStringLiteral("10101")));
        QVERIFY(i >= 0);
        confirm->CmbGHDW->SetItemIndex(i);
        QVERIFY(goTo(confirm->QueryYPRKD, QStringLiteral("RKDH00"), receipt));
        fx.prompter->clear();
        // Two questions are answered: the first with Yes to confirm, a later one with No.
        fx.prompter->answer({true, false});
        confirm->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts().value(1), QStringLiteral("确认成功!"));
        // Only now does the stock change, by what was kept: 8 of the 10 and all 5.
        QCOMPARE(fx.storeStock(1) - stock1, 8.0);
        QCOMPARE(fx.storeStock(6) - stock6, 5.0);
    }

    // A converted note leaves the list, and converting it again (a second workstation,
    // or a list shown before the first conversion) makes no second receipt.
    void aNoteIsConvertedOnce()
    {
        const qint64 order = makeOrder(10101, {{1, 100}});
        const qint64 note = typedNote(order, {{1, 10}});
        confirmationOf(note)->TBtnConfirmClick();
        auto *first = new TfrmYK_DHDZRK;
        screens << first;
        first->BtnRefreshClick();
        auto *second = new TfrmYK_DHDZRK;
        screens << second;
        // Both lists are read before the first conversion, so the second still offers the note
        // after it has been converted.
        second->BtnRefreshClick();
        QVERIFY(goTo(first->QueryYPCKD, QStringLiteral("DHDBH0"), note));
        QVERIFY(goTo(second->QueryYPCKD, QStringLiteral("DHDBH0"), note));
        first->TBtnConfirmClick();
        QCOMPARE(first->Done, 1);
        // For a single note the message holds just the receipt number.
        QCOMPARE(first->Message, first->ReceiptNumber);
        fx.prompter->clear();
        second->TBtnConfirmClick();
        QCOMPARE(second->Done, 0);
        QCOMPARE(fx.prompter->last(), QStringLiteral("到货单%1已转入库,不能重复转入库.").arg(note));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKDH00 IN"
                                         " (SELECT RKDH00 FROM YK_YPDHD0 WHERE DHDBH0=?)"),
                          {note}),
                 1);
        // The receipt lines in total must be those that belong to no arrival note plus the single
        // line of this one. A second conversion would raise the total even if its receipt number
        // were not noted anywhere.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")),
                 fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 NOT IN"
                                         " (SELECT RKDH00 FROM YK_YPDHD0 WHERE RKDH00 IS NOT NULL)")) +
                     1);
        // A fresh list leaves the converted note out.
        second->BtnRefreshClick();
        QVERIFY(!goTo(second->QueryYPCKD, QStringLiteral("DHDBH0"), note));
    }

    void theConversionListsConfirmedNotesOfThePeriod_data()
    {
        QTest::addColumn<int>("sentBack");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("swapDates");
        QTest::addColumn<bool>("listed");
        QTest::newRow("kept goods, confirmed today") << 2 << 0 << false << true;
        // Start and end are exchanged when given the wrong way round, so the result is the same as
        // in the case before.
        QTest::newRow("the period given backwards") << 2 << 0 << true << true;
        // 10 of 10 sent back leave nothing to receive, so the note is not offered although it is
        // confirmed.
        QTest::newRow("everything sent back") << 10 << 0 << false << false;
        QTest::newRow("confirmed before the period") << 0 << 3 << false << false;
    }
    void theConversionListsConfirmedNotesOfThePeriod()
    {
        QFETCH(int, sentBack);
        QFETCH(int, daysAgo);
        QFETCH(bool, swapDates);
        QFETCH(bool, listed);
        const qint64 order = makeOrder(10101, {{1, 100}});
        const qint64 note = typedNote(order, {{1, 10}});
        confirmationOf(note, {{1, sentBack}})->TBtnConfirmClick();
        // Moves the confirmation date back in the table. With 0 days it stays today.
        fx.db->admin(QStringLiteral("UPDATE YK_YPDHD0 SET QRRQ00=to_char(LOCALTIMESTAMP - ? * interval '1 day',"
                                    "'YYYYMMDD') WHERE DHDBH0=?"),
                     {daysAgo, note});
        auto *d = new TfrmYK_DHDZRK;
        screens << d;
        // Takes the day from the database server, which also stamps the confirmation, so a
        // different clock on the test machine does not matter.
        const QDate today = QDate::fromString(fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP,'YYYYMMDD')")),
                                              QStringLiteral("yyyyMMdd"));
        // The period is yesterday to today, so a confirmation three days old lies before it.
        d->StartDate->setDate(swapDates ? today : today.addDays(-1));
        d->EndDate->setDate(swapDates ? today.addDays(-1) : today);
        d->BtnRefreshClick();
        QCOMPARE(goTo(d->QueryYPCKD, QStringLiteral("DHDBH0"), note), listed);
        // The dialog shows the kept quantity under DHSL00: 10 - 2 = 8.
        if (listed)
            QCOMPARE(d->QueryYPCKMX->Value(0, QStringLiteral("DHSL00")).toDouble(), 10.0 - sentBack);
        // With nothing listed "转入库(&I)" does nothing.
        if (!listed) {
            d->TBtnConfirmClick();
            QCOMPARE(d->Done, 0);
        }
    }

    void theSiteThatWatchesPricesNamesChangedOnes()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("21"));
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        // Raises the price of one line only, before it is confirmed, so it differs from the price
        // of the drug.
        fx.db->admin(QStringLiteral("UPDATE YK_YPDHD0 SET GJJ000=GJJ000+2 WHERE DHDBH0=? AND YPNM00=1"), {note});
        confirmationOf(note)->TBtnConfirmClick();
        auto *d = new TfrmYK_DHDZRK;
        screens << d;
        d->BtnRefreshClick();
        QVERIFY(goTo(d->QueryYPCKD, QStringLiteral("DHDBH0"), note));
        fx.prompter->clear();
        d->TBtnConfirmClick();
        // Names only the drug whose price differs. Drug 6 is unchanged and does not appear.
        QCOMPARE(fx.prompter->texts(),
                 QStringList{QStringLiteral("以下药品购进价有所改动:") +
                             fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00=1"))});
        // The message informs but does not stop the conversion.
        QCOMPARE(d->Done, 1);
    }

    void theRejectedArrivalsOfASupplier()
    {
        const qint64 order = makeOrder(10101, {{1, 100}, {6, 50}});
        const qint64 note = typedNote(order, {{1, 10}, {6, 5}});
        confirmationOf(note, {{1, 2}})->TBtnConfirmClick();
        auto *q = open<TfrmYK_DHBHGCX>();
        fx.prompter->clear();
        // Without a supplier the search asks for one instead of listing the rejects of all
        // suppliers.
        q->BtnRefreshClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("供货单位不能为空!"));
        q->IEdtGHDW->setText(QStringLiteral("澄岭康泰"));
        // The text alone is not a choice: the look-up also keeps the selected values, here the
        // name and then the number.
        q->IEdtGHDW->SelectedValues = QStringList{QStringLiteral("澄岭康泰"), QStringLiteral("10101")};
        const QDate today = QDate::fromString(fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP,'YYYYMMDD')")),
                                              QStringLiteral("yyyyMMdd"));
        q->StartDate->setDate(today.addDays(1));
        q->EndDate->setDate(today.addDays(-1)); // searched as the swapped period
        q->BtnRefreshClick();
        // Drug 6 was kept in full, so only the line of drug 1 is listed, with the 2 that went
        // back.
        QCOMPARE(q->QueryYPCKMX->RecordCount(), 1);
        QCOMPARE(q->QueryYPCKMX->Value(0, QStringLiteral("YPNM00")).toInt(), 1);
        QCOMPARE(q->QueryYPCKMX->Value(0, QStringLiteral("THSL00")).toDouble(), 2.0);
    }
};

// Starts a full GUI application, which the screens and their cell editors need.
QTEST_MAIN(TestArrival)
#include "tst_arrival.moc"
