// The plan screens as the store's staff use them: a plan proposed by the database
// and saved, a plan typed by hand with the checks of its save, and the audit that
// turns the demo's entered plan into a purchase order.
#include "../receipt/tst_rkqr_fixture.h"
#include "filedialogstubs.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/prompter.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "purchase/iecombobox.h"
#include "purchase/planfilterdialog.h"
#include "purchase/yk_cgdjh.h"
#include "purchase/yk_cgjh.h"
#include "purchase/yk_cgjhsh.h"
#include "screenfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Runs work that shows one message box through the program's own QMessageBox prompter,
// closes the box with its button once it is up, and returns the box's text. A box that
// never comes up or never returns fails the test instead of hanging it.
QString ShownThroughRealMessageBox(const std::function<void()> &work)
{
    // Written by the test's thread and read by the watchdog's, so it has to be atomic; a plain
    // flag would be a data race.
    std::atomic<bool> done{false};
    // The watchdog needs a thread of its own, because a box that never returns keeps the test's
    // thread inside work(). It polls 300 times at 100 ms, which makes the 30 seconds, and sees
    // done within about 100 ms, so a normal run hardly waits at join().
    std::thread watchdog([&done] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fputs("FAIL! the message box hung for 30 seconds\n", stderr);
            // The test's thread is stuck at this point and can't report a failure itself, so the
            // process ends here, without destructors, and exit code 1 marks the run as failed.
            std::_Exit(1);
        }
    });
    QString text;
    int ticks = 0;
    QTimer closer;
    // The timer is started before work() because work() doesn't return until the box is closed:
    // its ticks are delivered by the event loop the box runs itself.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        ++ticks;
        // Until a message box is the active modal widget a tick does nothing but count. Ticks come
        // only while some event loop runs, so with 20 ms between them the fifth one, the first
        // that may close the box, arrives after about 100 ms of served events.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // a few rounds of the box's own loop first: it must go on serving events
            if (ticks < 5)
                return;
            // The text is read before the box closes. If work() shows several boxes one after
            // another, the text of the last one is returned.
            text = box->text();
            // A box without an OK button is rejected instead, so that work() returns in that case
            // too.
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
    });
    // The fixture's scripted prompter would answer without showing anything. It is remembered,
    // replaced by the program's own for the time of work() and put back afterwards, since the rest
    // of the test reads its messages from it.
    IPrompter *scripted = &Prompter();
    SetPrompter(nullptr);
    closer.start();
    work();
    closer.stop();
    SetPrompter(scripted);
    // This must come before join(): with the flag still false the watchdog would run out its 30
    // seconds and end the process.
    done = true;
    watchdog.join();
    return text;
}

} // namespace

// Each slot, and each data row of it, runs between its own init() and cleanup(), so it starts with
// a freshly set up fixture and a new plan screen. Most tests call the screen's handlers directly
// and then compare three things: the messages the prompter collected, the screen's state and the
// rows in the database. EditMode is 0 while no plan is being edited, 1 for a new plan and 2 for a
// stored one that was reopened for editing.
class TestCgjh : public QObject
{
    Q_OBJECT
    ReceiptFixture f;
    // Owned by the test: created in init() and deleted in cleanup() before the fixture is torn
    // down.
    TfrmYK_CGJH *screen = nullptr;

    // The dataset behind the screen's grid. Its rows count from 0, in RecNo as well as in Value
    // and SetValue.
    YkQuery *lines() const { return screen->QueryCGJHMX; }
    // The values the drug look-up hands over for the drug's row; empty when none.
    static QStringList drugLookupRow(TInputEditBDE *edit, int drug)
    {
        // The view is narrowed to store 24, the store whose plans these tests insert and whose
        // stock they change. A drug it doesn't list gives an empty result, which callers check
        // before they use the values.
        QSqlQuery q = His().exec(QStringLiteral("SELECT * FROM VW_YK_YPSRTS WHERE YPNM00 = ? AND YKBMBH = 24"), {drug});
        QStringList values;
        if (!q.next())
            return values;
        // FieldList is read in groups of four with the field's name first, hence the step: a list
        // of eight entries gives the values of entries 0 and 4. The result keeps the order of the
        // list, as SelectedValues needs it.
        const QStringList &fields = edit->QueryOption().FieldList;
        for (qsizetype i = 0; i < fields.size(); i += 4)
            values << LookupValueText(q.value(fields.at(i))).trimmed();
        return values;
    }
    void fillDrug(int drug)
    {
        // Plays a finished look-up: the editor gets the text and the row of values that a pick
        // would leave, and FillLineFromDrug() then carries them into the current line. The QVERIFY
        // returns from this helper only; the calling test goes on, though it is already marked as
        // failed.
        const QStringList values = drugLookupRow(screen->IEdtYPMC, drug);
        QVERIFY(!values.isEmpty());
        screen->IEdtYPMC->setText(values.first());
        screen->IEdtYPMC->SelectedValues = values;
        screen->FillLineFromDrug();
    }
    void addLine(int drug, const QString &quantity)
    {
        // The new row must be the current one before the drug is filled in, because the fill goes
        // to the current line. The quantity is written last, straight into the dataset and not
        // through the cell's editor. Price and supplier are never given here; they come with the
        // drug.
        lines()->SetRecNo(lines()->AppendRow());
        fillDrug(drug);
        lines()->SetValue(lines()->RecNo(), QStringLiteral("JHCGSL"), quantity);
    }
    QString currentField() const { return screen->DBGridEh1->column(screen->DBGridEh1->SelectedIndex()).FieldName; }
    // Latin letters come as key presses, Chinese characters committed by the input method.
    static void typeInto(QWidget *w, const QString &text)
    {
        // The first character decides which way the whole text goes, so the text must not be
        // empty. For a Latin letter the key code is counted from Key_A: 'x' becomes 'X', 23 places
        // after 'A', which is Key_X, while the event's text keeps the small letter. sendEvent
        // delivers at once, so the widget has reacted when this returns.
        if (text.at(0).unicode() < 0x80) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A + text.at(0).toUpper().unicode() - 'A', Qt::NoModifier, text);
            QApplication::sendEvent(w, &e);
        } else {
            QInputMethodEvent e;
            e.setCommitString(text);
            QApplication::sendEvent(w, &e);
        }
    }
    // Counts plan headers in one state. The default 'N' is a plan entered but not yet audited; the
    // audit test below sees it turn into 'Y'.
    int plans(const QString &state = QStringLiteral("N"))
    {
        return f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH WHERE SFQR00 = ?"), {state});
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first, as the screen works on its database. The store's name decides
        // the class the pick-up filter starts on, and it appears in the subtitle of the printed
        // plans.
        f.setUp();
        SessionDeptName = QStringLiteral("中心药库");
        screen = new TfrmYK_CGJH;
        screen->show();
    }
    void cleanup()
    {
        // The tests install runners that capture their own local variables by reference. Those are
        // gone by now, so a runner left in place would reach into dead variables the next time a
        // dialog opens. This also runs after a failed test.
        SetModalRunner({});
        delete screen;
        f.tearDown();
    }

    // The store named "中心药库" starts the filter on the third class (herbs), which
    // needs nothing; on western drugs the database proposes drug 1, and saving the
    // proposal writes it as a plan of its own and drops the one the database wrote.
    void pickupProposesAndSaveReplacesTheProposal()
    {
        // Only drug 1 is below its lower limit.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = NULL"));
        // This has to follow the update that clears the stock of all rows, which would otherwise
        // wipe drug 1's figures again. With 150 in stock and KCSX00 at 400 the database is
        // expected to propose 300.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 150, KCSX00 = 400 WHERE YKBMBH = 24 AND YPNM00 = 1"));
        QString firstClass;
        // The runner stands in for the user at the filter dialog: it notes the class shown at the
        // start and accepts the filter as it is.
        SetModalRunner([&](QDialog *d) {
            auto *dialog = qobject_cast<TfrmYK_CGJHSC *>(d);
            firstClass = dialog->ECmb_YPLB->currentText();
            return int(QDialog::Accepted);
        });
        screen->TBtnPickupClick();
        QCOMPARE(firstClass, QStringLiteral("中草药"));
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("库存充足,无须采购.")});
        // With nothing to propose the screen doesn't go into editing, so no empty plan is left
        // open.
        QCOMPARE(screen->EditMode, 0);

        // The second runner picks the first item in each of the three filters, which is where the
        // western drugs are.
        SetModalRunner([&](QDialog *d) {
            auto *dialog = qobject_cast<TfrmYK_CGJHSC *>(d);
            dialog->ECmb_YPLB->SetItemIndex(0);
            dialog->ECmb_YPYL->SetItemIndex(0);
            dialog->ECmb_YPJX->SetItemIndex(0);
            return int(QDialog::Accepted);
        });
        // Drops the message about sufficient stock, so that the save's own message is the only one
        // counted below.
        f.prompter->clear();
        screen->TBtnPickupClick();
        // Copied now, because after the save the screen shows another number, and this one is
        // needed to check that the database's own plan is gone.
        const QString picked = screen->PickedPlanNo;
        QVERIFY(!picked.isEmpty());
        // A proposal is edited as a new plan (1), not as a change to a stored one (2). That is why
        // its save hands out a number of its own.
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(lines()->RecordCount(), 1);
        QCOMPARE(lines()->Value(0, QStringLiteral("JHCGSL")).toDouble(), 300.0);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts().size(), 1);
        // Only the beginning is compared, as the new number follows it; the collected messages are
        // printed if the check fails.
        QVERIFY2(f.prompter->texts().first().startsWith(QStringLiteral("保存成功!生成如下计划单：")),
                 qPrintable(f.prompter->texts().join('|')));
        const QString saved = screen->UMEdtSLDH->text();
        QVERIFY(saved != picked);
        // Both halves of the replacement are checked: the header under the picked number no longer
        // exists, and the proposed quantity is stored under the new number.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH WHERE CGJHDH = ?"), {picked}), 0);
        QCOMPARE(f.number(QStringLiteral("SELECT JHCGSL FROM YK_CGJHMX WHERE CGJHDH = ?"), {saved}), 300.0);
        QCOMPARE(screen->EditMode, 0);
    }

    void handEntryIsSavedAndReopened()
    {
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("12"));
        addLine(3, QStringLiteral("8"));
        // Cleared right before the save, so that the comparison sees just what the save says.
        f.prompter->clear();
        screen->TBtnSaveClick();
        // The number exists only after the save, which shows it in this box; the expected message
        // is built from it.
        const QString no = screen->UMEdtSLDH->text();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!生成如下计划单：") + no});
        // The plan's lines are folded into one string, ordered by drug so that the order of
        // storing doesn't matter. The cast to float8 drops trailing zeros, so a stored 12.000
        // reads 12. The prices 8.5 and 12.4 and the suppliers 10101 and 10102 were not typed by
        // the test; they prove that the look-up's values reach the table.
        QCOMPARE(f.text(QStringLiteral("SELECT string_agg(YPNM00 || ':' || JHCGSL::float8 || ':' || GJDJ00::float8"
                                       " || ':' || GHDWNM, ' ' ORDER BY YPNM00) FROM YK_CGJHMX WHERE CGJHDH = ?"),
                        {no}),
                 QStringLiteral("1:12:8.5:10101 3:8:12.4:10102"));
        // opened again, changed and saved in place
        screen->UMEdtSLDH->setText(no);
        // Return in the number box opens the plan with that number and loads its lines again from
        // the database.
        screen->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(lines()->RecordCount(), 2);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        lines()->SetValue(0, QStringLiteral("JHCGSL"), QStringLiteral("20"));
        // Drug 3's line goes from the dataset only; the check after the save shows that its stored
        // row goes with it.
        lines()->DeleteRow(1);
        f.prompter->clear();
        screen->TBtnSaveClick();
        // Saving in place keeps the number, so unlike the first save the message names none.
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(f.text(QStringLiteral("SELECT string_agg(YPNM00 || ':' || JHCGSL::float8, ' ') FROM YK_CGJHMX"
                                       " WHERE CGJHDH = ?"),
                        {no}),
                 QStringLiteral("1:20"));
        // Only the beginning of the header's remark is compared; what follows it is left open.
        QVERIFY(f.text(QStringLiteral("SELECT BZ0000 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}).startsWith("王库管  "));
    }

    void refusedSaves_data()
    {
        // The variant names the single thing that is wrong in an otherwise acceptable plan. The
        // message must match exactly and be the only one, so the save has to stop at its first
        // refusal.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank quantity") << "blank"
                                        << "计划采购数量无效!";
        QTest::newRow("no number") << "text"
                                   << "计划采购数量无效!";
        QTest::newRow("negative price") << "price"
                                        << "购进价无效!";
        QTest::newRow("the same drug twice") << "twice"
                                             << "药品\"阿莫西林胶囊\"重复输入!";
        QTest::newRow("more lines than a plan holds") << "eleven"
                                                      << "一张单据最多允许输入10条药品!";
    }
    void refusedSaves()
    {
        QFETCH(QString, variant);
        QFETCH(QString, message);
        const int before = plans();
        screen->TBtnAddClick();
        // The first line is always drug 1. Its quantity is empty for the blank variant and a valid
        // 5 for the others, so that the quantity check doesn't answer in place of the check under
        // test.
        addLine(1, variant == QLatin1String("blank") ? QString() : QStringLiteral("5"));
        // A usual conversion to double would read "1e3" as 1000; the save is expected to refuse
        // this notation all the same.
        if (variant == QLatin1String("text"))
            lines()->SetValue(0, QStringLiteral("JHCGSL"), QStringLiteral("1e3"));
        if (variant == QLatin1String("price"))
            lines()->SetValue(0, QStringLiteral("GJDJ00"), QStringLiteral("-1"));
        if (variant == QLatin1String("twice"))
            addLine(1, QStringLiteral("3"));
        // Drugs 2 to 11 on top of drug 1 make 11 lines, one more than the limit of 10. They are
        // all different, so the check for repeated drugs can't answer first.
        if (variant == QLatin1String("eleven"))
            for (int drug = 2; drug <= 11; ++drug)
                addLine(drug, QStringLiteral("1"));
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // The plan stays open as a new one, so the user can correct it, and no header was written
        // on the way.
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(plans(), before);
    }

    void zeroLinesGoAndAnEmptyPlanIsDeleted()
    {
        screen->TBtnAddClick();
        // Of the three rows built here only drug 3's is worth storing: this one has quantity 0,
        // and the one appended last has no drug at all. The save is expected to leave both out
        // without refusing the plan.
        addLine(1, QStringLiteral("0"));
        addLine(3, QStringLiteral("5"));
        lines()->AppendRow();
        f.prompter->clear();
        // Counted before the save; the plan raises it by one, and at the end of the test the count
        // must be back at this value.
        const int before = plans();
        screen->TBtnSaveClick();
        const QString no = screen->UMEdtSLDH->text();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!生成如下计划单：") + no});
        QCOMPARE(plans(), before + 1);
        QCOMPARE(f.text(QStringLiteral("SELECT string_agg(YPNM00::text, ',') FROM YK_CGJHMX WHERE CGJHDH = ?"), {no}),
                 QStringLiteral("3"));
        // every line removed: the stored plan goes, without a word
        screen->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        // The number box still holds the number of the save, so Return alone has opened the plan
        // again. Editing must be switched on before the line is removed.
        screen->TBtnEditClick();
        lines()->DeleteRow(0);
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{});
        // Equal to the count before the first save, so the header went too and not just the lines.
        QCOMPARE(plans(), before);
        QCOMPARE(screen->EditMode, 0);
    }

    // A plan whose every typed line has quantity 0 is not dropped without a word: the
    // save says why and the lines stay for the user to correct.
    void aPlanOfZeroQuantitiesSaysWhy_data()
    {
        // Three lines check that the message comes once for the plan and not once per line.
        QTest::addColumn<QStringList>("quantities");
        QTest::newRow("one line") << QStringList{"0"};
        QTest::newRow("three lines") << QStringList{"0", "0", "0"};
    }
    void aPlanOfZeroQuantitiesSaysWhy()
    {
        QFETCH(QStringList, quantities);
        screen->TBtnAddClick();
        // The index gives drugs 1, 3 and 5 in turn. Being different, they can't set off the
        // message for a repeated drug.
        for (int i = 0; i < quantities.size(); ++i)
            addLine(1 + 2 * i, quantities.at(i));
        // The row the user would type next, without a drug. The refused save must keep it as well,
        // which is why the expected count is the number of quantities plus one.
        lines()->AppendRow();
        const int before = plans();
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("计划采购数量无效!")});
        QCOMPARE(plans(), before);
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(lines()->RecordCount(), int(quantities.size()) + 1);
        // The refusal leads the user to the place to correct: the quantity cell of the first line,
        // even with three lines at fault.
        QCOMPARE(currentField(), QStringLiteral("JHCGSL"));
        QCOMPARE(lines()->RecNo(), 0);
        // corrected, the plan saves
        for (int row = 0; row < quantities.size(); ++row)
            lines()->SetValue(row, QStringLiteral("JHCGSL"), QStringLiteral("50"));
        f.prompter->clear();
        screen->TBtnSaveClick();
        // The row without a drug is still there and doesn't prevent the save; the sum shows that
        // the corrected lines were stored, 3 times 50 giving 150.
        QCOMPARE(plans(), before + 1);
        QCOMPARE(
            f.number(QStringLiteral("SELECT sum(JHCGSL) FROM YK_CGJHMX WHERE CGJHDH = ?"), {screen->UMEdtSLDH->text()}),
            50.0 * quantities.size());
    }

    // A quantity still in its cell editor when 保存 is pressed is the one saved.
    void theQuantityStillInItsCellIsSaved()
    {
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("500"));
        YkGrid *g = screen->DBGridEh1;
        // The column is looked up by its field name, so the test doesn't depend on the order of
        // the grid's columns.
        const QModelIndex cell = g->model()->index(0, GridColumnIndex(g, QStringLiteral("JHCGSL")));
        g->setCurrentIndex(cell);
        // The editor is opened and filled, but no Return is sent and the focus isn't moved, so the
        // dataset still holds 500. The save itself has to bring the open cell's 37.5 into the
        // line; if it read the dataset first, 500 would be stored.
        g->edit(cell);
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        editor->setText(QStringLiteral("37.5"));
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts().size(), 1);
        QCOMPARE(f.number(QStringLiteral("SELECT JHCGSL FROM YK_CGJHMX WHERE CGJHDH = ?"), {screen->UMEdtSLDH->text()}),
                 37.5);
    }

    // After a pick-up abandoned with 取消, the picked plan may be deleted or confirmed
    // elsewhere; a new plan typed afterwards still saves.
    void anAbandonedPickLeavesLaterSavesAlone_data()
    {
        // Each row carries the statement that is run on the picked plan behind the screen's back;
        // its one placeholder takes the plan's number.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("picked plan deleted") << "DELETE FROM YK_YPCGJH WHERE CGJHDH = ?";
        QTest::newRow("picked plan confirmed") << "UPDATE YK_YPCGJH SET SFQR00 = 'M' WHERE CGJHDH = ?";
    }
    void anAbandonedPickLeavesLaterSavesAlone()
    {
        QFETCH(QString, meanwhile);
        // The same stock figures as in the pick-up test above, so that the database has drug 1 to
        // propose.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = NULL"));
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 150, KCSX00 = 400 WHERE YKBMBH = 24 AND YPNM00 = 1"));
        // This runner stays installed during the later saves, so it sets the filter only when the
        // dialog really is the filter and accepts whatever else may open.
        SetModalRunner([&](QDialog *d) {
            if (auto *dialog = qobject_cast<TfrmYK_CGJHSC *>(d)) {
                dialog->ECmb_YPLB->SetItemIndex(0);
                dialog->ECmb_YPYL->SetItemIndex(0);
                dialog->ECmb_YPJX->SetItemIndex(0);
            }
            return int(QDialog::Accepted);
        });
        screen->TBtnPickupClick();
        // Remembered before the cancel, since the statements below need the number of the
        // abandoned plan.
        const QString picked = screen->PickedPlanNo;
        QVERIFY(!picked.isEmpty());
        screen->TBtnCancelClick();
        // The lines are deleted before their header, so that none are left pointing to a plan that
        // no longer exists. The statement for the confirmed plan touches the header alone.
        if (meanwhile.startsWith(QLatin1String("DELETE")))
            f.db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE CGJHDH = ?"), {picked});
        f.db->admin(meanwhile, {picked});
        // Two rounds, because a picked number that is still remembered could disturb the first
        // save after the cancel or the one after that. Each round must end with the ordinary
        // message for a new plan.
        for (int round = 0; round < 2; ++round) {
            screen->TBtnAddClick();
            addLine(3, QStringLiteral("7.5"));
            f.prompter->clear();
            screen->TBtnSaveClick();
            QCOMPARE(f.prompter->texts(),
                     QStringList{QStringLiteral("保存成功!生成如下计划单：") + screen->UMEdtSLDH->text()});
            QCOMPARE(screen->EditMode, 0);
        }
        // The confirmed plan must still be there: the later saves may not drop it the way a saved
        // proposal drops the plan it came from.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH WHERE CGJHDH = ?"), {picked}),
                 meanwhile.startsWith(QLatin1String("DELETE")) ? 0 : 1);
    }

    // The line limit's warning over the plan screen through the real message box, for a
    // plan typed by hand and one the pick-up proposed: it answers its button and returns;
    // a box that hangs fails the test.
    void theLineLimitWarningShowsThroughTheRealMessageBox_data()
    {
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("fitted"); // the lines fit the grid only without its footer
        QTest::newRow("typed") << false << false;
        QTest::newRow("proposed by the pick-up") << true << false;
        QTest::newRow("proposed, filling the grid down to its footer") << true << true;
    }
    void theLineLimitWarningShowsThroughTheRealMessageBox()
    {
        QFETCH(bool, generated);
        QFETCH(bool, fitted);
        // The fitted variant measures the grid, so the window has to be on the screen with its
        // layout done.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        if (generated) {
            // The figures are set for the whole of store 24, so that the pick-up has many drugs to
            // propose; the check after it makes sure that there are more than ten.
            f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 100000, KCSX00 = 200000 WHERE YKBMBH = 24"));
            SetModalRunner([&](QDialog *d) {
                if (auto *dialog = qobject_cast<TfrmYK_CGJHSC *>(d)) {
                    // Only the class is chosen. The other two filters have no item selected and
                    // the check box is cleared, which leaves the proposal wide enough to pass the
                    // limit.
                    dialog->ECmb_YPLB->SetItemIndex(0);
                    dialog->ECmb_YPYL->SetItemIndex(-1);
                    dialog->ECmb_YPJX->SetItemIndex(-1);
                    dialog->CheckBox1->setChecked(false);
                }
                return int(QDialog::Accepted);
            });
            screen->TBtnPickupClick();
            // The message box below opens through the same seam: it must really show.
            SetModalRunner({});
            QVERIFY2(lines()->RecordCount() > 10, qPrintable(f.prompter->texts().join('|')));
            // Plain valid quantities, so that the line limit is the check that answers and not the
            // one on quantities.
            for (int row = 0; row < lines()->RecordCount(); ++row)
                lines()->SetValue(row, QStringLiteral("JHCGSL"), QStringLiteral("5"));
        } else {
            screen->TBtnAddClick();
            for (int drug = 1; drug <= 11; ++drug)
                addLine(drug, QStringLiteral("1"));
        }
        if (fitted) {
            YkGrid *g = screen->DBGridEh1;
            const QWidget *footer = g->findChild<QWidget *>(QStringLiteral("Footer"));
            QVERIFY(footer);
            // The height the grid needs for its header, its lines and its frame, without the
            // footer.
            const int rows = g->verticalHeader()->length() + g->horizontalHeader()->height() + 2 * g->frameWidth();
            // wide enough for every column, and as high as the lines and half the footer
            const int columns = g->horizontalHeader()->length() + 2 * g->frameWidth() + 60;
            // The grid's size follows from the window's, so the window is changed by the
            // difference between the wanted and the present size. If rows is 300, the footer 20
            // high and the grid 250, the window grows by 60. The lines then fit without the footer
            // but not with it. The width is only ever increased.
            screen->resize(screen->width() + qMax(0, columns - g->width()),
                           screen->height() + rows + footer->height() / 2 - g->height());
            // Lets the new size reach the grid before the save opens the box.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        const int mode = screen->EditMode;
        // The whole save runs inside the helper, because the click handler doesn't return until
        // the box has been closed.
        const QString text = ShownThroughRealMessageBox([this] { screen->TBtnSaveClick(); });
        QCOMPARE(text, QStringLiteral("一张单据最多允许输入10条药品!"));
        // The refused save leaves the plan open in the mode it had, whether it was typed or
        // proposed.
        QCOMPARE(screen->EditMode, mode);
    }

    // The demo's entered plan audited from the audit screen becomes a purchase order.
    void auditTurnsTheDemoPlanIntoAnOrder()
    {
        // The fixture's data is expected to hold one entered plan, the one the audit screen opens
        // on by itself.
        const QString no = f.text(QStringLiteral("SELECT CGJHDH FROM YK_YPCGJH WHERE SFQR00 = 'N'"));
        auto *audit = new TfrmYK_CGJHSH;
        audit->show();
        QCOMPARE(audit->CurrentNumber(), no);
        QCOMPARE(audit->QueryLines->RecordCount(), 4);
        // The first answer agrees to the audit and the second declines the printing. The success
        // message between the two questions takes no answer.
        f.prompter->answer({true, false});
        f.prompter->clear();
        audit->TBtnConfirmClick();
        QCOMPARE(f.prompter->texts(),
                 (QStringList{QStringLiteral("以下单据号将被审核:") + no + QStringLiteral(",是否继续?"),
                              QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        QCOMPARE(f.text(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}), QStringLiteral("Y"));
        // The audit writes the order's number back into the plan's header; through it the order's
        // rows are found, one for each of the plan's four lines.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGD0 WHERE CGDBH0 ="
                                        " (SELECT CGDBH0 FROM YK_YPCGJH WHERE CGJHDH = ?)"),
                         {no}),
                 4);
        QVERIFY(!audit->HasNotes());
        delete audit;
    }
    // The drugs chosen in the review's lines come marked in the plan screen, which opens
    // the plan on the first of them; a new plan drops the marks.
    void reviewMarksDrugsForThePlanScreen()
    {
        const QString no = f.text(QStringLiteral("SELECT CGJHDH FROM YK_YPCGJH WHERE SFQR00 = 'N'"));
        auto *audit = new TfrmYK_CGJHSH;
        audit->show();
        QCOMPARE(audit->CurrentNumber(), no);
        QCOMPARE(audit->QueryLines->RecordCount(), 4);
        // The third and fourth lines are chosen, not the first, so that opening on a marked drug
        // can't be confused with simply opening on the first row.
        audit->GridLines->selectRowNumber(2);
        audit->GridLines->selectRowNumber(3);
        // The drugs are remembered by their key and not by their row, as the plan screen may list
        // the lines in another order.
        const QStringList chosen{audit->QueryLines->Value(2, QStringLiteral("YPNM00")).toString(),
                                 audit->QueryLines->Value(3, QStringLiteral("YPNM00")).toString()};
        // The marks have to outlive the audit screen: it is deleted before the plan screen opens
        // the plan.
        audit->TBtnEditClick();
        delete audit;

        screen->UMEdtSLDH->setText(no);
        screen->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(lines()->RecordCount(), 4);
        // FieldValue reads the current row, so this checks where the screen put its cursor after
        // loading.
        QVERIFY(chosen.contains(lines()->FieldValue(QStringLiteral("YPNM00")).toString()));
        // Asks the grid's own cell hook for the colours of the row's first column, so nothing has
        // to be painted. A marked line has a pure blue background.
        const auto marked = [this](int row) {
            YkCellParams p;
            screen->DBGridEh1->OnGetCellParams(*screen->DBGridEh1, row, 0, p);
            return p.background == QColor(0, 0, 0xFF);
        };
        // Compared in both directions: the chosen drugs are blue and the other lines are not.
        for (int row = 0; row < lines()->RecordCount(); ++row)
            QCOMPARE(marked(row), chosen.contains(lines()->Value(row, QStringLiteral("YPNM00")).toString()));

        // Starting a new plan is enough to drop the marks, even if it is cancelled at once. The
        // same plan opened again must come up without them.
        screen->TBtnAddClick();
        screen->TBtnCancelClick();
        screen->UMEdtSLDH->setText(no);
        screen->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        for (int row = 0; row < lines()->RecordCount(); ++row)
            QVERIFY(!marked(row));
    }

    // The printed plan saved as a workbook keeps its figures as numbers with the decimals
    // the screen showed (prices 4, quantities and stock 3, amounts 2); the statement's own
    // total row counts the plan's three lines, and so does the footer under it.
    void reviewExportKeepsFiguresAsNumbers()
    {
        // Switches on the statement's own total row. The setting is global, so it is set back to
        // "N" after the printing.
        ParamYK_CGJHSHDYNRSFZJHJ = QStringLiteral("Y");
        f.db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, GHDWNM, JHBZRQ)"
                                   " VALUES ('209912000001', 24, 'N', 10101, '20991201')"));
        // Each tuple holds line number, drug, quantity and price. The figures need rounding: 2.5
        // at 0.3333 is 0.83325 and 4.167 at 12.125 is 50.524875, shown as 0.83 and 50.52.
        f.db->admin(
            QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, CGMXXH, YPNM00, YPMC00, YPGG00, JHCGSL, GJDJ00,"
                           " GHDWNM) SELECT '209912000001', v.n, d.YPNM00, d.YPMC00, d.YPGG00, v.q, v.p, 10101"
                           " FROM (VALUES (99001, 1, 200, 8.5), (99002, 2, 2.5, 0.3333), (99003, 3, 4.167, 12.125))"
                           " AS v(n, drug, q, p) JOIN BM_YD0000 d ON d.YPNM00 = v.drug"));
        // The workbook lives in this directory, which is removed at the end of the test, so the
        // file has to be read before that.
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("plan.xlsx"));
        // The stub answers the save dialog with the prepared path. It is a local object, so the
        // program must let go of it again before the test returns.
        SetFileDialogs(&files);
        Sheet shown;
        // Stands in for the user at the print preview: it copies the sheet, because the preview no
        // longer exists when the print call returns, saves the workbook and closes without
        // printing.
        SetModalRunner([&shown](QDialog *d) {
            if (auto *w = qobject_cast<TfrmPrintGrid *>(d)) {
                shown = w->CurrentSheet();
                w->BtnSaveClick();
            }
            return int(QDialog::Rejected);
        });
        auto *audit = new TfrmYK_CGJHSH;
        audit->show();
        // The demo has an entered plan too; the test depends on the audit screen starting with
        // this one.
        QCOMPARE(audit->CurrentNumber(), QStringLiteral("209912000001"));
        audit->TBtnPrintClick();
        SetFileDialogs(nullptr);
        delete audit;
        ParamYK_CGJHSHDYNRSFZJHJ = QStringLiteral("N");

        // what the sheet shows, row by row from the first line, and what the workbook holds
        const WorkbookSheet book = ReadFirstSheet(files.path);
        int first = -1;
        // The first line stands directly below the row whose first cell is the heading of the drug
        // names. Searching for it keeps the test independent of the number of title rows above.
        for (int r = 0; r < shown.RowCount() && first < 0; ++r)
            if (shown.Text(r, 0) == QStringLiteral("药品名称"))
                first = r + 1;
        QVERIFY(first > 0);
        // Joins a row's cells into one string, with the text from the sheet on the screen and a
        // "#" where the workbook's cell at the same place holds a number. A cell missing in the
        // workbook comes back empty and gets no mark, so a figure stored as text or lost shows as
        // a difference.
        const auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < shown.ColumnCount(); ++c) {
                const WorkbookCell cell = book.rows.value(r).value(c);
                cells << (cell.kind == WorkbookCell::Number ? QStringLiteral("#") : QString()) + shown.Text(r, c);
            }
            return cells.join(QLatin1Char('|'));
        };
        // The total is the sum of the rounded amounts: 1700.00 + 0.83 + 50.52 = 1751.35, while the
        // unrounded products would give 1751.36. The last two rows differ by one blank in their
        // caption: the statement's own total row carries the count and the amount, the footer
        // below it just the count.
        const QStringList expected{
            QStringLiteral(
                "阿莫西林胶囊|0.25g*24粒|阿莫西林胶囊||#8.5000|#200.000|#1700.00||澄岭康泰医药有限公司|#100.000|||"
                "#500.000|#20.000|"),
            QStringLiteral("头孢呋辛酯片|0.25g*12片|头孢呋辛酯片||#0.3333|#2.500|#0.83||澄岭康泰医药有限公司|#0.000|||"
                           "#500.000|#20.000|"),
            QStringLiteral("左氧氟沙星片|0.5g*4片|左氧氟沙星片||#12.1250|#4.167|#50.52||澄岭康泰医药有限公司|#0.000|||"
                           "#500.000|#20.000|"),
            QStringLiteral("合 计|#3|||||#1751.35||||||||"), QStringLiteral("合  计|#3|||||||||||||")};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row(first + i), expected.at(i));
    }

    // A master plan keeps each line's remaining quantity equal to its planned one, and
    // its confirmation supersedes the store's valid master plan only.
    void masterPlanRemainingQuantityAndConfirmation()
    {
        // Two master plans already in state '4', valid: 'A' belongs to this store and 'X' to
        // another one.
        f.db->admin(
            QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00) VALUES ('A', 24, '4'), ('X', 99, '4')"));
        auto *master = new TfrmYK_CGDJH;
        master->show();
        master->TBtnAddClick();
        YkQuery *q = master->QueryCGJHMX;
        // addLine() works on the plan screen only, so the same steps are repeated here for the
        // master plan: a new current row, the drug's values, then the quantity.
        q->SetRecNo(q->AppendRow());
        const QStringList values = drugLookupRow(master->IEdtYPMC, 1);
        QVERIFY(!values.isEmpty());
        master->IEdtYPMC->SelectedValues = values;
        master->FillMasterLineFromDrug();
        q->SetValue(q->RecNo(), QStringLiteral("JHCGSL"), QStringLiteral("120"));
        f.prompter->clear();
        master->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        // The message of this screen names no number, so it is taken from the screen's own field.
        const QString no = master->MasterPlanNo;
        // A saved but unconfirmed master plan has state '3'. The test never sets JHSYSL, so its
        // 120 must come from the save.
        QCOMPARE(f.text(QStringLiteral("SELECT h.SFQR00 || ':' || m.JHCGSL::float8 || ':' || m.JHSYSL::float8"
                                       " FROM YK_YPCGJH h JOIN YK_CGJHMX m ON m.CGJHDH = h.CGJHDH WHERE h.CGJHDH = ?"),
                        {no}),
                 QStringLiteral("3:120:120"));
        // The planned quantity changes from 120 to 80, and the remaining one has to follow and not
        // keep its first value.
        master->TBtnEditClick();
        q->SetValue(0, QStringLiteral("JHCGSL"), QStringLiteral("80"));
        master->TBtnSaveClick();
        QCOMPARE(f.number(QStringLiteral("SELECT JHSYSL FROM YK_CGJHMX WHERE CGJHDH = ?"), {no}), 80.0);
        f.prompter->answer({true});
        f.prompter->clear();
        master->TBtnConfirmClick();
        QCOMPARE(f.prompter->texts(), (QStringList{QStringLiteral("该大计划单将确认,成为有效大计划单,是否继续?"),
                                                   QStringLiteral("确认成功!")}));
        // The confirmed plan becomes '4', the store's former valid plan goes to '5' and the other
        // store's stays at '4'. The new number starts with a digit and so sorts before the
        // letters.
        QCOMPARE(f.text(QStringLiteral("SELECT string_agg(CGJHDH || SFQR00, ' ' ORDER BY CGJHDH) FROM YK_YPCGJH"
                                       " WHERE CGJHDH IN ('A', 'X', ?)"),
                        {no}),
                 no + QStringLiteral("4 A5 X4"));
        delete master;
    }
    // The plan's 计划数量 retyped with the keys: the typed number replaces the one there.
    void aRetypedQuantityReplacesTheOldOne_data()
    {
        // The cell holds 500 before the keys are typed, so a first key that was added to the old
        // number instead of replacing it would show, for instance as 500300.
        QTest::addColumn<QString>("keys"); // "\b" stands for Backspace
        QTest::addColumn<double>("stored");
        QTest::newRow("300 over 500") << "300" << 300.0;
        QTest::newRow("Backspace, then 12.5") << "\b12.5" << 12.5;
        // 47, one Backspace and 2 leave 42: once the editor is open, Backspace takes away a single
        // character and not the whole number.
        QTest::newRow("a typo mended") << "47\b2" << 42.0;
    }
    void aRetypedQuantityReplacesTheOldOne()
    {
        QFETCH(QString, keys);
        QFETCH(double, stored);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("500"));
        YkGrid *g = screen->DBGridEh1;
        g->setFocus();
        g->setSelectedIndex(GridColumnIndex(g, QStringLiteral("JHCGSL")));
        // The editor is looked for again before each key. The first key goes to the grid, which
        // opens the editor, and the following ones have to go to that editor, as the keyboard
        // focus would take them.
        for (const QChar ch : keys) {
            QWidget *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
            QWidget *target = editor && editor->isVisible() ? editor : static_cast<QWidget *>(g);
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClicks(target, QString(ch));
        }
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        // Return stores the number and moves on to the price, which the last check confirms.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(lines()->Value(0, QStringLiteral("JHCGSL")).toDouble(), stored);
        QCOMPARE(currentField(), QStringLiteral("GJDJ00"));
    }

    // On the master plan 增加 leaves the focus on the drug cell; Enter after the drug's
    // look-up goes to 计划数量, and the digits typed there are the quantity, not a look-up.
    void masterPlanDrugThenQuantity()
    {
        auto *master = new TfrmYK_CGDJH;
        master->show();
        QVERIFY(QTest::qWaitForWindowExposed(master));
        master->TBtnAddClick();
        YkGrid *g = master->DBGridEh1;
        QCOMPARE(master->focusWidget(), static_cast<QWidget *>(g));
        QCOMPARE(g->column(g->SelectedIndex()).FieldName, QStringLiteral("YPMC00"));
        YkQuery *q = master->QueryCGJHMX;
        // The key is sent to the grid, but on the drug cell it opens the look-up instead of a
        // plain cell editor.
        QTest::keyClicks(g, QStringLiteral("a"));
        QVERIFY(master->IEdtYPMC->isVisible());
        // The new master plan started without a line, as the walking test below shows with its
        // eleven appended rows; typing the drug has created exactly one.
        QCOMPARE(q->RecordCount(), 1);
        const QStringList values = drugLookupRow(master->IEdtYPMC, 3);
        QVERIFY(!values.isEmpty());
        master->IEdtYPMC->SelectedValues = values;
        // The Return that ends the look-up is played by the signal, and the fill by a direct call.
        // Together they must leave the cursor on the quantity.
        Q_EMIT master->IEdtYPMC->KeyDown(Qt::Key_Return, Qt::NoModifier);
        master->FillMasterLineFromDrug();
        QCOMPARE(g->column(g->SelectedIndex()).FieldName, QStringLiteral("JHCGSL"));
        const QString name = q->Value(0, QStringLiteral("YPMC00")).toString();
        QVERIFY(!name.trimmed().isEmpty());
        // The first digit goes to the grid and opens the cell's editor, the rest goes into that
        // editor: "5" and "0.5" together are 50.5. If the look-up caught the digits, it would be
        // visible and the drug's name could change.
        QTest::keyClicks(g, QStringLiteral("5"));
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("0.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!master->IEdtYPMC->isVisible());
        QCOMPARE(q->Value(0, QStringLiteral("JHCGSL")).toDouble(), 50.5);
        QCOMPARE(q->Value(0, QStringLiteral("YPMC00")).toString(), name);
        QCOMPARE(g->column(g->SelectedIndex()).FieldName, QStringLiteral("GJDJ00"));
        delete master;
    }

    // After 增加, Enter on the drug cell of a line without its drug stays there: the
    // letters typed next look the drug up instead of being refused as a quantity.
    void masterPlanEnterWithoutADrugStaysOnTheDrug()
    {
        auto *master = new TfrmYK_CGDJH;
        master->show();
        // Key presses depend on the keyboard focus, which a window has only while it is active, so
        // the test waits for that.
        QApplication::setActiveWindow(master);
        QVERIFY(QTest::qWaitForWindowActive(master));
        master->TBtnAddClick();
        YkGrid *g = master->DBGridEh1;
        // No drug has been looked up yet, so Return may not move on to the quantity, where the
        // next letter would be refused with a message.
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->column(g->SelectedIndex()).FieldName, QStringLiteral("YPMC00"));
        QTest::keyClicks(g, QStringLiteral("a"));
        QVERIFY(master->IEdtYPMC->isVisible());
        QCOMPARE(f.prompter->texts(), QStringList{});
        delete master;
    }

    // Keys typed on the drug cell of a line that has its drug start a new look-up; a
    // look-up that finds nothing, or one given up, leaves the line's drug as it was.
    void masterPlanLineKeepsItsDrugWhenTheLookupFindsNothing_data()
    {
        // The typed keys cover a look-up without a match, by digits and by letters, and one that
        // does match but is given up.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ending"); // the key that ends the look-up
        QTest::newRow("digits, then Enter on the empty list") << "95" << int(Qt::Key_Return);
        QTest::newRow("letters of no drug, then Enter") << "zqx" << int(Qt::Key_Return);
        QTest::newRow("letters of no drug, then Escape") << "zqx" << int(Qt::Key_Escape);
        QTest::newRow("a drug's letters, then Escape") << "a" << int(Qt::Key_Escape);
    }
    void masterPlanLineKeepsItsDrugWhenTheLookupFindsNothing()
    {
        QFETCH(QString, typed);
        QFETCH(int, ending);
        auto *master = new TfrmYK_CGDJH;
        master->show();
        QApplication::setActiveWindow(master);
        QVERIFY(QTest::qWaitForWindowActive(master));
        master->TBtnAddClick();
        YkGrid *g = master->DBGridEh1;
        YkQuery *q = master->QueryCGJHMX;
        q->SetRecNo(q->AppendRow());
        // The line starts out complete with drug 3 and a quantity, so anything the look-up wrongly
        // clears or overwrites can be seen.
        master->IEdtYPMC->SelectedValues = drugLookupRow(master->IEdtYPMC, 3);
        master->FillMasterLineFromDrug();
        q->SetValue(0, QStringLiteral("JHCGSL"), QStringLiteral("12.5"));
        const QStringList fields{QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"),
                                 QStringLiteral("CGDW00"), QStringLiteral("GJDJ00"), QStringLiteral("JHCGSL")};
        // Takes the line's figures as text, for comparing the line before and after the look-up.
        auto line = [&] {
            QStringList values;
            for (const QString &field : fields)
                values << q->Value(0, field).toString();
            return values;
        };
        const QStringList before = line();
        // Makes sure the line really had a drug; two empty lines would compare as equal too.
        QVERIFY(!before.first().isEmpty());

        g->setSelectedIndex(GridColumnIndex(g, QStringLiteral("YPMC00")));
        g->setFocus();
        for (const QChar ch : typed) {
            // The first key moves the focus from the grid to the look-up, so each key goes to
            // whichever widget has the focus by then. Serving the events in between lets that
            // change take place.
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
        // The look-up must really have started, in its editor or its list; otherwise the unchanged
        // line below would prove nothing.
        QVERIFY(master->IEdtYPMC->isVisible() || master->IEdtYPMC->popup()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(ending));
        QCoreApplication::processEvents();
        // whatever still holds the keyboard gives it up, as a click elsewhere would
        if (master->IEdtYPMC->popup()->isVisible()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        // Taking the focus back makes the look-up close, and this moment too must not write into
        // the line.
        g->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!master->IEdtYPMC->isVisible());
        QCOMPARE(q->RecordCount(), 1);
        QCOMPARE(line(), before);
        delete master;
    }

    // Enter walks a master plan line as it walks a plan line, without a line limit.
    void masterPlanEnterWalksTheLine_data()
    {
        // The screen starts with eleven lines, already more than the ten a plan may hold. An Enter
        // that moves within the line leaves 11, one that starts a new line gives 12.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("drug to quantity") << "0"
                                          << "YPMC00"
                                          << "JHCGSL" << 11;
        QTest::newRow("quantity to price") << "0"
                                           << "JHCGSL"
                                           << "GJDJ00" << 11;
        QTest::newRow("price to maker") << "0"
                                        << "GJDJ00"
                                        << "SCCJZW" << 11;
        QTest::newRow("maker to supplier") << "0"
                                           << "SCCJZW"
                                           << "GHDWMC" << 11;
        QTest::newRow("supplier starts a line past any limit") << "0"
                                                               << "GHDWMC"
                                                               << "YPMC00" << 12;
        // At this site the quantity is the last stop of a line: Enter there goes straight to the
        // drug cell of a new one.
        QTest::newRow("site 15 appends from the quantity") << "15"
                                                           << "JHCGSL"
                                                           << "YPMC00" << 12;
    }
    void masterPlanEnterWalksTheLine()
    {
        QFETCH(QString, site);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, linesAfter);
        ParamYK_YYGXH = site;
        auto *master = new TfrmYK_CGDJH;
        master->show();
        master->TBtnAddClick();
        YkQuery *q = master->QueryCGJHMX;
        for (int i = 0; i < 11; ++i) {
            q->SetRecNo(q->AppendRow());
            // A name alone is enough here: with it the line counts as having its drug, so Enter
            // may leave the drug cell.
            q->SetValue(i, QStringLiteral("YPMC00"), QStringLiteral("药%1").arg(i));
        }
        YkGrid *g = master->DBGridEh1;
        g->setSelectedIndex(GridColumnIndex(g, from));
        f.prompter->clear();
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->column(g->SelectedIndex()).FieldName, to);
        QCOMPARE(q->RecordCount(), linesAfter);
        // The current row is the last one in both cases: the eleventh line, or the twelfth just
        // appended.
        QCOMPARE(q->RecNo(), linesAfter - 1);
        QCOMPARE(f.prompter->texts(), QStringList{});
        delete master;
    }

    // Without a print template the plans print as grid sheets; the master plan exports
    // the whole plan, or one sheet per supplier and one for the lines without a supplier,
    // and then shows the whole plan again.
    void plansPrintAndExportAsGridSheets()
    {
        // The printed titles begin with this name, so it is fixed before the first sheet is made.
        HospitalFullName = QStringLiteral("澄岭省人民医院");
        f.db->admin(QStringLiteral(
            "INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00, GHDWNM) VALUES ('209901000001', 24, '3', 10101)"));
        // Drugs 1 and 2 go to one supplier, drug 3 to another and drug 4 to none, so the export by
        // supplier must give three sheets with 2, 1 and 1 lines.
        f.db->admin(
            QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, JHCGSL, GJDJ00, GHDWNM)"
                           " SELECT '209901000001', d.YPNM00, d.YPMC00, 5, 1, v.s FROM (VALUES (1, 10101), (2, 10101),"
                           " (3, 10102), (4, NULL)) AS v(n, s) JOIN BM_YD0000 d ON d.YPNM00 = v.n"));
        struct Printed {
            QString title, subtitle;
            int rows;
        };
        QList<Printed> printed;
        auto *master = new TfrmYK_CGDJH;
        master->show();
        // Notes each sheet while its preview is open. The number of lines is read from the
        // screen's dataset at that moment, when the export has narrowed it to one supplier, and
        // the preview is closed without printing.
        SetModalRunner([&](QDialog *d) {
            auto *w = qobject_cast<TfrmPrintGrid *>(d);
            if (w)
                printed.append(
                    {w->CurrentSheet().Text(0, 0), w->CurrentSheet().Text(1, 0), master->QueryCGJHMX->RecordCount()});
            return int(QDialog::Rejected);
        });
        QVERIFY(master->OpenByNumber(QStringLiteral("209901000001")));
        master->TBtnAllOutPutClick();
        const QString by = QStringLiteral("澄岭省人民医院分单位药品采购大计划单");
        const QString store =
            QStringLiteral("药库:中心药库") + QString(29, QLatin1Char(' ')) + QStringLiteral("供货单位:");
        const QString tail = QString(25, QLatin1Char(' ')) + QStringLiteral("采购单号:209901000001");
        QCOMPARE(printed.size(), 3);
        QCOMPARE(printed.at(0).title, by);
        QCOMPARE(printed.at(0).subtitle, store + QStringLiteral("澄岭恒安医药有限公司") + tail);
        QCOMPARE(printed.at(0).rows, 1);
        QCOMPARE(printed.at(1).subtitle, store + QStringLiteral("澄岭康泰医药有限公司") + tail);
        QCOMPARE(printed.at(1).rows, 2);
        // The lines without a supplier get a sheet of their own, with 35 blanks where the
        // supplier's name would stand.
        QCOMPARE(printed.at(2).subtitle, store + QString(35, QLatin1Char(' ')) + tail);
        QCOMPARE(printed.at(2).rows, 1);
        // The export narrowed the dataset for each sheet; afterwards the four lines must be back.
        QCOMPARE(master->QueryCGJHMX->RecordCount(), 4);
        printed.clear();
        // The same runner collects both sheets: first the export of the whole plan, under the
        // master plan's title, then the printout under the plain plan's title. The printout's
        // subtitle names the supplier of the plan's header.
        master->TBtnOutputClick();
        master->TBtnPrintClick();
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed.at(0).title, QStringLiteral("澄岭省人民医院药品采购大计划单"));
        QCOMPARE(printed.at(0).rows, 4);
        QCOMPARE(printed.at(1).title, QStringLiteral("药品采购计划单"));
        QCOMPARE(printed.at(1).subtitle, QStringLiteral("药库:中心药库") + QString(10, QLatin1Char(' ')) +
                                             QStringLiteral("供货单位:澄岭康泰医药有限公司") +
                                             QString(13, QLatin1Char(' ')) + QStringLiteral("№:209901000001"));
        printed.clear();
        screen->TBtnPrintClick();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.at(0).title, QStringLiteral("药品采购计划单"));
        delete master;
    }

    // Enter walks a line drug, quantity, price, maker, supplier and then starts a new line,
    // unless the plan already holds as many lines as one plan may.
    void enterWalksTheLine_data()
    {
        // Here lines is the number of lines before Enter and linesAfter the number after it; shown
        // holds the messages expected on the way.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("limitOn");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<QStringList>("shown");
        const QStringList none;
        QTest::newRow("drug to quantity") << "0"
                                          << "YPMC00" << 1 << true << "JHCGSL" << 1 << none;
        QTest::newRow("quantity to price") << "0"
                                           << "JHCGSL" << 1 << true << "GJDJ00" << 1 << none;
        QTest::newRow("price to maker") << "0"
                                        << "GJDJ00" << 1 << true << "SCCJZW" << 1 << none;
        QTest::newRow("maker to supplier") << "0"
                                           << "SCCJZW" << 1 << true << "GHDWMC" << 1 << none;
        QTest::newRow("supplier starts a line") << "0"
                                                << "GHDWMC" << 2 << true << "YPMC00" << 3 << none;
        // With the limit set to 3, the third line's supplier cell is the end: the cursor stays
        // there and a message says why.
        QTest::newRow("a full plan takes no line")
            << "0"
            << "GHDWMC" << 3 << true << "GHDWMC" << 3 << QStringList{"一张单据最多允许输入3条药品!"};
        QTest::newRow("no limit without the switch") << "0"
                                                     << "GHDWMC" << 3 << false << "YPMC00" << 4 << none;
        // Three lines and the limit switched on, yet the fourth line is appended: on this site's
        // way from the quantity the limit is not applied.
        QTest::newRow("site 15 appends from the quantity") << "15"
                                                           << "JHCGSL" << 3 << true << "YPMC00" << 4 << none;
    }
    void enterWalksTheLine()
    {
        QFETCH(QString, site);
        QFETCH(QString, from);
        QFETCH(int, lines);
        QFETCH(bool, limitOn);
        QFETCH(QString, to);
        QFETCH(int, linesAfter);
        QFETCH(QStringList, shown);
        ParamYK_YYGXH = site;
        // A limit of 3 keeps the plans of this test short. It is also the number the message must
        // show.
        ParamYK_CGJHDSRHS = 3;
        ParamYK_RCKTJDSFKZSRHS = limitOn ? QStringLiteral("Y") : QStringLiteral("N");
        screen->TBtnAddClick();
        for (int drug = 1; drug <= lines; ++drug)
            addLine(drug, QStringLiteral("2"));
        screen->DBGridEh1->setSelectedIndex(GridColumnIndex(screen->DBGridEh1, from));
        f.prompter->clear();
        QTest::keyClick(screen->DBGridEh1, Qt::Key_Return);
        QCOMPARE(currentField(), to);
        // The fetched number named lines hides the method of the same name, hence the explicit
        // this.
        QCOMPARE(this->lines()->RecordCount(), linesAfter);
        QCOMPARE(this->lines()->RecNo(), linesAfter - 1);
        QCOMPARE(f.prompter->texts(), shown);
    }

    // A plan the database proposed keeps its figures when edits of picked-up plans are
    // restricted: price, maker, supplier and the other figures are locked, the quantity is
    // not, and Ctrl+Del removes no line.
    void pickedUpPlanKeepsItsFigures_data()
    {
        QTest::addColumn<int>("pickedUp");
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<bool>("locked");
        QTest::newRow("picked up, restricted") << 1 << "Y" << true;
        QTest::newRow("picked up, not restricted") << 1 << "N" << false;
        QTest::newRow("typed by hand") << 0 << "Y" << false;
    }
    void pickedUpPlanKeepsItsFigures()
    {
        QFETCH(int, pickedUp);
        QFETCH(QString, restriction);
        QFETCH(bool, locked);
        ParamYK_YPCGJHTQSFBYXXG = restriction;
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("2"));
        addLine(3, QStringLiteral("4"));
        // The mark is set directly, after two lines typed by hand, so the test needs no proposal
        // from the database. The restriction alone or the mark alone must not lock anything.
        screen->PlanPickedUp = pickedUp;
        YkGrid *g = screen->DBGridEh1;
        g->setSelectedIndex(GridColumnIndex(g, QStringLiteral("JHCGSL")));
        // Ctrl+Del takes away the current line unless the plan is locked: two lines remain when it
        // is, one when it isn't.
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(lines()->RecordCount(), locked ? 2 : 1);
        for (const char *field : {"GJDJ00", "CGCKSL"})
            QCOMPARE(g->column(GridColumnIndex(g, QLatin1String(field))).ReadOnly, locked);
        // The quantity stays open; columns the look-ups fill or the program computes stay closed.
        QVERIFY(!g->column(GridColumnIndex(g, QStringLiteral("JHCGSL"))).ReadOnly);
        // These columns are closed whether the plan is locked or not, so the lock must not be what
        // is tested through them.
        for (const char *field : {"C_GJJE", "SCCJZW", "GHDWMC"})
            QVERIFY(g->column(GridColumnIndex(g, QLatin1String(field))).ReadOnly);
    }

    // The urgency combo completes a typed character from its items and leaves the rest selected.
    void urgencyComboCompletes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("raised");
        // The typed 一 completes to 一般: the caret stands after the typed character and the added 般
        // is selected, so typing on would replace it.
        QTest::newRow("empty box, first character of an item") << "" << 0 << 0 << "一"
                                                               << "一般" << 1 << "般" << true;
        // No item begins with this character, so the box keeps just what was typed and gives no
        // signal.
        QTest::newRow("empty box, no item") << "" << 0 << 0 << "x"
                                            << "x" << 1 << "" << false;
        QTest::newRow("whole text selected is replaced") << "一般" << 0 << 2 << "加"
                                                         << "加急" << 1 << "急" << true;
        // A character typed in front of existing text is inserted there and not completed.
        QTest::newRow("caret at the start keeps the text") << "ab" << 0 << 0 << "x"
                                                           << "xab" << 1 << "" << false;
    }
    void urgencyComboCompletes()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, caret);
        QFETCH(QString, selected);
        QFETCH(bool, raised);
        // The box isn't shown; the events are sent straight to it, so neither window nor focus is
        // needed.
        TIEComboBox box;
        box.addItems({QStringLiteral("加急"), QStringLiteral("一般")});
        box.setEditText(text);
        // A row without a selection still needs its caret placed, hence the separate call for
        // length 0.
        box.lineEdit()->setSelection(selStart, selLength);
        if (selLength == 0)
            box.lineEdit()->setCursorPosition(selStart);
        // The trailing underscore is needed because signals is a macro of Qt.
        int signals_ = 0;
        connect(&box, &TIEComboBox::OnSmartInputed, [&signals_] { ++signals_; });
        typeInto(&box, typed);
        QCOMPARE(box.currentText(), result);
        QCOMPARE(box.lineEdit()->selectedText(), selected);
        // While text is selected the cursor may stand at either end of the selection, so the start
        // of the selection is compared instead: 1 for 一般 with 般 selected.
        QCOMPARE(selected.isEmpty() ? box.lineEdit()->cursorPosition() : box.lineEdit()->selectionStart(), caret);
        QCOMPARE(signals_, raised ? 1 : 0);
    }

    // A double click on the remark cell opens the urgency combo; leaving it writes the line.
    void urgencyIsWrittenIntoTheLine()
    {
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("2"));
        const int column = GridColumnIndex(screen->DBGridEh1, QStringLiteral("BZ0000"));
        // The handler is called directly with row and column, as the grid would do on a double
        // click on the remark cell of the first line.
        screen->DBGridEh1DblClick(0, column);
        QVERIFY(screen->IECBoxBZ->isVisible());
        // One character is enough: the combo completes it, and the whole word 加急 has to arrive in
        // the line.
        typeInto(screen->IECBoxBZ, QStringLiteral("加"));
        screen->IECBoxBZExit();
        QCOMPARE(lines()->Value(0, QStringLiteral("BZ0000")).toString(), QStringLiteral("加急"));
        QVERIFY(!screen->IECBoxBZ->isVisible());
        // The combo is emptied on leaving, so that the next line doesn't open with this line's
        // remark.
        QCOMPARE(screen->IECBoxBZ->currentText(), QString());
    }

    // The pharmacies' stock and their issues of the period, in the panel and in the usage column.
    void pharmacyPanelAndUsage_data()
    {
        // For a drug with nothing in the pharmacies both parts of the panel say 空; with usage
        // switched off its part is missing altogether and the column stays 0.
        QTest::addColumn<int>("drug");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<double>("column");
        QTest::newRow("stock and usage") << 1 << "Y"
                                         << " 【药房库存】门诊药房:6  住院药房:2.5   【药房使用量】门诊药房:3  " << 3.0;
        QTest::newRow("stock only") << 1 << "N"
                                    << " 【药房库存】门诊药房:6  住院药房:2.5  " << 0.0;
        QTest::newRow("nothing in the pharmacies") << 3 << "Y"
                                                   << " 【药房库存】空 【药房使用量】空" << 0.0;
    }
    void pharmacyPanelAndUsage()
    {
        QFETCH(int, drug);
        QFETCH(QString, usage);
        QFETCH(QString, panel);
        QFETCH(double, column);
        ParamYK_SFXSGYFKC = QStringLiteral("Y");
        ParamYK_SFXSGYFSYL = usage;
        // The dates are taken from the screen's own period, so the test doesn't depend on the day
        // it runs.
        const QString today = screen->EndDate->date().toString(QStringLiteral("yyyyMMdd"));
        const QString before = screen->StartDate->date().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        f.db->admin(QStringLiteral("DELETE FROM YF_YPKCXX WHERE YPNM00 IN (1, 3)"));
        // The stored stock is the wanted figure times the drug's K2J000, and the panel is expected
        // to show the figure itself: 6 for the first pharmacy and 2.5 for the second.
        f.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, LSDJ00)"
                                   " SELECT p, YPNM00, KCDW00, K2J000 * q, LSJ000 FROM BM_YD0000,"
                                   " (VALUES (31, 6), (32, 2.5)) v(p, q) WHERE YPNM00 = 1"));
        // Issues of the period count, an issue the day before it does not.
        f.db->admin(QStringLiteral("DELETE FROM YF_YPMXZ0"));
        // An issue of 3 on the last day of the period and one of 7 on the day before its first:
        // the usage must be 3 and not 10.
        f.db->admin(QStringLiteral("INSERT INTO YF_YPMXZ0 (YFBMBH, YPNM00, JZRQ00, JZXZ00, ZHL000, FCSL00)"
                                   " SELECT 31, YPNM00, d, 'C', 1, K2J000 * q FROM BM_YD0000,"
                                   " (VALUES ('%1', 3), ('%2', 7)) v(d, q) WHERE YPNM00 = 1")
                        .arg(today, before));
        screen->TBtnAddClick();
        addLine(drug, QStringLiteral("2"));
        const QString name = lines()->Value(0, QStringLiteral("YPMC00")).toString();
        // The panel is already filled when the drug has been put into the line, before anything is
        // saved.
        QCOMPARE(screen->LblYFXX->text(), name + QLatin1Char(':') + panel);
        screen->TBtnSaveClick();
        screen->UMEdtSLDH->setText(screen->UMEdtSLDH->text());
        // The usage column is checked on the plan read back from the database, so the plan is
        // saved and opened again first.
        screen->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(lines()->RecordCount(), 1);
        QCOMPARE(lines()->Value(0, QStringLiteral("YFSYL0")).toDouble(), column);
    }

    // Site "13" lists the drug's remaining quantities in the valid master plans of every store.
    void masterPlanMenu_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("site 13") << "13" << QStringList{"[ 35 ] 澄岭康泰医药有限公司", "[ 12.5 ] 澄岭恒安医药有限公司"};
        QTest::newRow("other sites") << "0" << QStringList{};
    }
    void masterPlanMenu()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, items);
        ParamYK_YYGXH = site;
        // Plans 'A' and 'B' are valid, in two different stores, while 'C' is a superseded one of
        // this store and must not be listed.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, SFQR00) VALUES"
                                   " ('A', 24, '4'), ('B', 99, '4'), ('C', 24, '5')"));
        // Of these lines only 35 and 12.5 belong to drug 1 in a valid plan. The 99 lies in the
        // superseded plan and the 7 belongs to drug 3, so neither may appear.
        f.db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGMXXH, CGJHDH, YPNM00, GHDWNM, JHSYSL) VALUES"
                                   " (nextval('SQ_YK_CGJHMX_CGMXXH'), 'A', 1, 10101, 35),"
                                   " (nextval('SQ_YK_CGJHMX_CGMXXH'), 'B', 1, 10102, 12.5),"
                                   " (nextval('SQ_YK_CGJHMX_CGMXXH'), 'C', 1, 10101, 99),"
                                   " (nextval('SQ_YK_CGJHMX_CGMXXH'), 'A', 3, 10101, 7)"));
        screen->TBtnAddClick();
        addLine(1, QStringLiteral("2"));
        // Calls the handler that fills the menu before it opens, so no menu has to be shown; it
        // works for the drug of the current line.
        screen->PopupMenu1Popup();
        QStringList shown;
        // Hidden entries are passed over, since the user wouldn't see them.
        for (QAction *a : screen->MasterPlanItems)
            if (a->isVisible())
                shown << a->text();
        // Both lists are sorted, because the order of the entries is not what is tested here.
        shown.sort();
        items.sort();
        QCOMPARE(shown, items);
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the test class, with its Q_OBJECT, is defined in this source and not in a header.
QTEST_MAIN(TestCgjh)
#include "tst_cgjh.moc"
