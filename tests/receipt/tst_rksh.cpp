// The receipt audit screen: the confirmed notes awaiting their audit, choosing
// them by selection or by ticks, the heads and receipt ledger rows marked with the
// auditor and the workstation's date and time, the payment notice, and a note
// that another workstation audits at the same time.
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printpreview.h"
#include "receipt/receiptconfirm.h"
#include "receipt/yk_rksh.h"
#include "screenfixture.h"
#include "tst_rkqr_fixture.h"

#include <QPagedPaintDevice>

#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

// Each test enters its notes in the database first, then opens the screen, chooses rows, scripts
// the answers to the prompts and clicks. Results are read back with SQL from the note head and the
// ledger, so a check does not depend on what the grid still shows. init and cleanup give every
// test and every data row its own fixture, clock and form, while the helpers between them turn an
// audit into one short string that can be compared.
class TestReceiptAudit : public QObject
{
    Q_OBJECT
    // Records what would be previewed, drawing it once as a window would.
    struct RecordingPreview : IPrintPreview {
        QStringList titles;
        void Preview(const QString &title, const DocumentRenderer &render) override
        {
            titles << title;
            // The writer is declared after the directory and so is destroyed first: the PDF is
            // closed before the directory holding it is removed.
            QTemporaryDir dir;
            QPdfWriter writer(dir.filePath(QStringLiteral("preview.pdf")));
            render(writer);
        }
    };
    ReceiptFixture fx;
    // A QPointer turns null once the form is destroyed, so cleanup can delete it even if a test
    // opened no screen, and a test can check that the screen is still alive.
    QPointer<TfrmYK_RKSH> form;

    // A note confirmed to wait for its audit ("3"), or made formal from a provisional one ("2").
    QString awaitingAudit(int supplier, const QList<ReceiptLine> &lines, const QString &state = QStringLiteral("3"),
                          const QString &type = QStringLiteral("01"))
    {
        const QString no = fx.enterReceipt(supplier, lines, type);
        // Confirmation is written straight into the head, and only while the note is still in
        // state "0". Its date, 20250101, is a day before the clock set in init, so a confirmation
        // stamp cannot be mistaken for an audit stamp.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = ?, QRRBH0 = 1002, QRRQ00 = '20250101',"
                               " QRSJ00 = '10:00:00' WHERE RKDH00 = ? AND RKZT00 = '0'"),
                {state, no});
        // Other database sessions see the note only once it is committed; the tests with a second
        // workstation depend on that.
        ExecSql(QStringLiteral("Commit"));
        return no;
    }
    TfrmYK_RKSH *openScreen()
    {
        form = new TfrmYK_RKSH;
        form->FormShow();
        return form;
    }
    QStringList listedNotes() const
    {
        // Reads the rows the screen has loaded, in their order, not the table itself, so a stale
        // list shows up as stale.
        QStringList out;
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            out << form->QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString();
        return out;
    }
    // Gives -1 for a note that is not listed. The number holds only until the list is loaded
    // again.
    int rowOf(const QString &note) const { return int(listedNotes().indexOf(note)); }
    QString auditOf(const QString &note)
    {
        // concat_ws leaves out NULLs, so a waiting note reads "3/N" and an audited one
        // "1/Y/1002/20250102/08:09:10".
        return fx.text(QStringLiteral("SELECT concat_ws('/', RKZT00, SFSH00, SHRBH0, SHRQ00, SHSJ00) FROM YK_YPRKD0"
                                      " WHERE RKDH00 = ?"),
                       {note});
    }
    QString ledgerAuditOf(const QString &note)
    {
        // DISTINCT folds rows with equal marks into one entry: a note with two ledger rows gives a
        // single "Y/20250102/08:09:10" only if both were marked alike, and a half-marked one gives
        // two entries joined by ";". The 'R' filter keeps out ledger rows of another kind under
        // the same document number.
        return fx.text(QStringLiteral("SELECT string_agg(DISTINCT concat_ws('/', SFSH00, SHRQ00, SHSJ00), ';')"
                                      " FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'R'"),
                       {note});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // A fixed clock makes the expected audit stamp exact: 20250102 and 08:09:10.
        SetClockSource([] { return QDateTime(QDate(2025, 1, 2), QTime(8, 9, 10)); });
    }
    void cleanup()
    {
        delete form;
        SetClockSource({});
        // The routes outlive a test, and the payment notice test puts a lambda there that refers
        // to one of its local variables, so they are reset before the next test.
        ReceiptScreenRoutes() = ReceiptRoutes();
        fx.tearDown();
    }

    void listsTheNotesAwaitingTheAudit_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::newRow("suppliers in a combo box") << true;
        QTest::newRow("supplier look-up") << false;
    }
    void listsTheNotesAwaitingTheAudit()
    {
        QFETCH(bool, combo);
        // The first flag decides between combo box and look-up, and is set before the screen
        // opens.
        SupplierDisplayFlags = QStringList{combo ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N")};
        const QString a = awaitingAudit(10101, {{1, 5}});
        const QString b = awaitingAudit(10102, {{3, 2}}, QStringLiteral("2"));
        awaitingAudit(10103, {{5, 1}}, QStringLiteral("3"), QStringLiteral("06")); // a return: its own screen
        openScreen();
        QCOMPARE(form->LookupMode(), !combo);
        // isHidden reports the control's own state; isVisible would also be false whenever the
        // window around it is not shown.
        QCOMPARE(form->CmbGHDW->isHidden(), !combo);
        QCOMPARE(form->edt_GHDW->isHidden(), combo);
        if (combo) {
            // Supplier 10103 has only the return and is therefore missing. The first supplier is
            // preselected, so only its note is listed until the index changes.
            QCOMPARE(form->CmbGHDW->Values(), (QStringList{QStringLiteral("10101"), QStringLiteral("10102")}));
            QCOMPARE(listedNotes(), QStringList{a});
            form->CmbGHDW->SetItemIndex(1);
            QCOMPARE(listedNotes(), QStringList{b});
        } else {
            // no supplier chosen: the notes of every supplier
            QCOMPARE(listedNotes(), (QStringList{a, b}));
            QCOMPARE(form->edt_GHDW->QueryOption().FilterParams, QVariantList{24});
        }
        // Row 0 is b in the combo case, after the switch to the second supplier, and a in the
        // look-up case; both carry the same values here and have one line each.
        QCOMPARE(form->QueryYPRKD->Value(0, QStringLiteral("CGYXM0")).toString(), QStringLiteral("李采购"));
        QCOMPARE(form->QueryYPRKD->Value(0, QStringLiteral("QRRQ00")).toString(), QStringLiteral("20250101"));
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 1);
    }

    void auditMarksTheChosenNotes_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("tickShown");
        QTest::newRow("selected rows") << "0" << false;
        QTest::newRow("ticked rows, selection ignored") << "1" << true;
    }
    void auditMarksTheChosenNotes()
    {
        QFETCH(QString, choice);
        QFETCH(bool, tickShown);
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), choice);
        // Two lines on this note, so that the ledger check covers more than one row.
        const QString a = awaitingAudit(10101, {{1, 5}, {6, 1}});
        const QString b = awaitingAudit(10102, {{3, 2}}, QStringLiteral("2"));
        const QString c = awaitingAudit(10102, {{4, 2}});
        openScreen();
        QCOMPARE(form->DBGridEhYRKD->isColumnVisible(0), tickShown);
        // Each branch also marks c in the way that does not count: selected when ticks decide,
        // ticked when the selection decides. If the screen mixed the two, c would be audited as
        // well.
        if (choice == QLatin1String("1")) {
            form->QueryYPRKD->SetValue(rowOf(a), QStringLiteral("FLAG00"), QStringLiteral("1"));
            form->QueryYPRKD->SetValue(rowOf(b), QStringLiteral("FLAG00"), QStringLiteral("1"));
            form->DBGridEhYRKD->selectRowNumber(rowOf(c));
        } else {
            form->QueryYPRKD->SetValue(rowOf(c), QStringLiteral("FLAG00"), QStringLiteral("1"));
            form->DBGridEhYRKD->selectRowNumber(rowOf(a));
            form->DBGridEhYRKD->selectRowNumber(rowOf(b));
        }
        fx.prompter->answer({true, false});
        form->TBtnConfirm->click();

        QCOMPARE(fx.prompter->texts().value(0), QStringLiteral("以下单据号将被审核:'%1','%2',是否继续?").arg(a, b));
        QCOMPARE(fx.prompter->texts().value(1), QStringLiteral("确认成功!"));
        for (const QString &n : {a, b}) {
            QCOMPARE(auditOf(n), QStringLiteral("1/Y/1002/20250102/08:09:10"));
            QCOMPARE(ledgerAuditOf(n), QStringLiteral("Y/20250102/08:09:10"));
        }
        QCOMPARE(auditOf(c), QStringLiteral("3/N"));
        QCOMPARE(ledgerAuditOf(c), QStringLiteral("N"));
        // The list was loaded again after the audit, and only the untouched note is left.
        QCOMPARE(listedNotes(), QStringList{c});
    }

    void nothingChosenAuditsNothing()
    {
        const QString a = awaitingAudit(10101, {{1, 5}});
        openScreen();
        form->TBtnConfirmClick();
        // The one message shows that the screen stops before it asks whether to audit.
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请选择单据后再审核.")});
        QCOMPARE(auditOf(a), QStringLiteral("3/N"));
    }

    // With no printer installed the note is still there to be seen: the print button
    // shows the preview and the screen goes on.
    void printWithoutAPrinterShowsThePreview()
    {
        const QString a = awaitingAudit(10101, {{1, 5}});
        openScreen();
        // A factory that returns no device stands for a workstation without a printer.
        SetPrintDeviceFactory([](const QString &, const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        RecordingPreview preview;
        SetPrintPreview(&preview);
        ClickControl(form, QStringLiteral("TBtnPrint"));
        // The preview is a local object, and a failing check returns from the test at once, so the
        // pointer is cleared before the first check.
        SetPrintPreview(nullptr);
        QCOMPARE(fx.prompter->texts(), QStringList());
        QCOMPARE(preview.titles.size(), 1);
        QVERIFY(preview.titles[0].endsWith(QStringLiteral("入库单(补打)")));
        QVERIFY(form);
        Q_UNUSED(a);
    }

    void summaryPrintIsNeverSilent_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing chosen") << false << QStringLiteral("请先选择需要打印的入库单号.");
        QTest::newRow("no summary print yet") << true << QStringLiteral("汇总打印暂未提供.");
    }
    void summaryPrintIsNeverSilent()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, text);
        awaitingAudit(10101, {{1, 5}});
        openScreen();
        if (chosen)
            form->DBGridEhYRKD->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnHZDY"));
        QCOMPARE(fx.prompter->texts(), QStringList{text});
    }

    void paymentNoticeAfterATickedAudit()
    {
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        const QString a = awaitingAudit(10101, {{1, 5}});
        QStringList args;
        // The stub stores its arguments in the order they are passed, for comparison as one list.
        ReceiptScreenRoutes().PrintPaymentNotice =
            [&args](const QString &quoted, const QString &returns, const QString &className, const QString &settlement,
                    const QString &supplier, const QString &plain, const QString &extra) {
                args = QStringList{quoted, returns, className, settlement, supplier, plain, extra};
            };
        openScreen();
        form->QueryYPRKD->SetValue(0, QStringLiteral("FLAG00"), QStringLiteral("1"));
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("以下单据号将被审核:'%1',是否继续?").arg(a), QStringLiteral("确认成功!"),
                              QStringLiteral("是否打印付款通知书?")}));
        // The note number arrives twice, once in quotes and once plain, and the supplier is "0"
        // although the note belongs to 10101.
        QCOMPARE(args, (QStringList{"'" + a + "'", QString(), QStringLiteral("西药"), QStringLiteral("转账"),
                                    QStringLiteral("0"), a, QString()}));
    }

    void twoWorkstationsAuditTheSameNote()
    {
        const QString a = awaitingAudit(10101, {{1, 5}});
        openScreen();
        form->DBGridEhYRKD->selectRowNumber(0);
        std::atomic<int> stage{0};
        QString otherError;
        // The thread uses a, stage and otherError by reference, so it must be joined before they
        // go out of scope. No check may stand between here and the join: a failing one would
        // return and destroy a joinable thread, which ends the whole program.
        std::thread other = fx.otherWorkstation(
            [&a](SqlSession &s) {
                AuditReceipts({a}, 1003, {QStringLiteral("20250102"), QStringLiteral("07:00:00")}, s);
            },
            stage, otherError);
        fx.prompter->answer({true});
        form->TBtnConfirmClick(); // waits for the other workstation's audit, then finds it done
        other.join();

        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("入库单%1已审核,不能重复审核.").arg(a));
        // Employee 1003 and 07:00:00 come from the other workstation; a second audit from this
        // screen would have left 1002 and 08:09:10.
        QCOMPARE(auditOf(a), QStringLiteral("1/Y/1003/20250102/07:00:00"));
        QCOMPARE(ledgerAuditOf(a), QStringLiteral("Y/20250102/07:00:00"));
    }

    void oneNoteAuditedElsewhereKeepsTheOthersWaiting()
    {
        const QString a = awaitingAudit(10101, {{1, 5}});
        const QString b = awaitingAudit(10101, {{2, 3}});
        openScreen();
        form->DBGridEhYRKD->selectRowNumber(rowOf(a));
        form->DBGridEhYRKD->selectRowNumber(rowOf(b));
        // another workstation audits b while this list still shows it
        fx.db->openWorkstation(QStringLiteral("ws_stale"));
        SqlSession other(QStringLiteral("ws_stale"));
        other.StartTransaction();
        AuditReceipts({b}, 1003, {QStringLiteral("20250102"), QStringLiteral("07:00:00")}, other);
        // Committed before the click, so here the screen meets a finished audit and has no lock to
        // wait for.
        other.Commit();

        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("入库单%1已审核,不能重复审核.").arg(b));
        // a was chosen too and was itself still waiting, yet it stays unaudited: one refused note
        // stops the audit of all those chosen.
        QCOMPARE(auditOf(a), QStringLiteral("3/N"));
        QCOMPARE(ledgerAuditOf(a), QStringLiteral("N"));
        QCOMPARE(auditOf(b), QStringLiteral("1/Y/1003/20250102/07:00:00"));
    }

    void aFailingUpdateRollsTheAuditBack()
    {
        const QString a = awaitingAudit(10101, {{1, 5}});
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse_ledger() RETURNS trigger LANGUAGE plpgsql AS $$"
                                    " BEGIN RAISE EXCEPTION '明细账不能修改'; END $$"));
        // The trigger fires on UPDATE only, so it refuses the marking of ledger rows but not their
        // insertion.
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse_ledger BEFORE UPDATE ON YK_YPMXZ0"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse_ledger()"));
        openScreen();
        form->DBGridEhYRKD->selectRowNumber(0);
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->records.last().caption, QStringLiteral("错误"));
        // Only part of the text is compared, since the database's message may come wrapped in
        // further wording.
        QVERIFY(fx.prompter->last().contains(QStringLiteral("明细账不能修改")));
        // The head is unmarked although only the ledger update was refused, so both belong to one
        // transaction.
        QCOMPARE(auditOf(a), QStringLiteral("3/N"));
        QCOMPARE(listedNotes(), QStringList{a});
    }
};

QTEST_MAIN(TestReceiptAudit)
#include "tst_rksh.moc"
