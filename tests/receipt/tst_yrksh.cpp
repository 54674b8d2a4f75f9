// Provisional receipt notes from arrival to audit: confirmed on the provisional
// confirmation screen to wait for their invoices (posted at once), given their
// invoices and made formal, then audited; a failing step or a second workstation
// must leave the books as they were.
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptprovisional.h"
#include "receipt/yk_yrksh.h"
#include "receipt/yk_yrkzzsrk.h"
#include "tst_rkqr_fixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

// Runs provisional notes through the confirmation screen, the formal screen and the audit, and
// checks the database rows behind each step. A note's RKZT00 goes from 0 (entered) to 3
// (confirmed, waiting for invoices), 2 (made formal) and 1 (audited). Tests of a later step get
// their note from confirmedProvisionalNote, which skips the confirmation screen. Clicks and
// questions are answered by the scripted prompter, so answers must be queued before the click that
// needs them.
class TestProvisionalReceipts : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // QPointer turns null when its screen is destroyed, so cleanup can delete both pointers
    // whichever screens a test opened.
    QPointer<TfrmYK_YRKSH> confirmation;
    QPointer<TfrmYK_YRKZZSRK> formal;

    // FormShow is called directly and the window is never shown. Tests on this screen therefore
    // ask isHidden, which reads the widget's own flag; isVisible would be false for every child.
    // Notes must be entered before this call to be in the lists.
    TfrmYK_YRKSH *openConfirmation()
    {
        confirmation = new TfrmYK_YRKSH;
        confirmation->FormShow();
        return confirmation;
    }
    TfrmYK_YRKZZSRK *openFormal()
    {
        formal = new TfrmYK_YRKZZSRK;
        formal->FormShow();
        return formal;
    }
    // Keeps the query's row order and repeats, so comparing with a one-element list also proves
    // that no second note is listed.
    static QStringList numbersOf(const YkQuery *q)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, QStringLiteral("RKDH00")).toString();
        return out;
    }
    // A provisional note of supplier 10103: 3 bottles of drug 5, 2 boxes of drug 7.
    QString provisionalNote() { return fx.enterReceipt(10103, {{5, 3}, {7, 2}}, QStringLiteral("02")); }
    // Confirms through the routine itself, in a transaction of its own that is committed before
    // the number is returned, so a screen opened afterwards finds the note in state 3.
    QString confirmedProvisionalNote()
    {
        const QString note = provisionalNote();
        ReceiptConfirmation c;
        c.RKDH00 = note;
        c.employee = 1002;
        c.store = 24;
        DbTransaction tx;
        ConfirmProvisionalReceipt(c);
        tx.commit();
        return note;
    }
    // Writes to the line query directly, past the grid and its cell editor. Rows count from 0, and
    // nothing reaches the database until the save button is used.
    void typeInvoice(int row, const QString &number)
    {
        formal->QueryYPRKMX->SetValue(row, QStringLiteral("FPH000"), number);
    }

    // The store starts without the demo's open requisitions.
    void withoutDemoRequisitions()
    {
        // Lines go before their heads, so no line is left without a head in between. The issue
        // tests look at all requisitions of the store, and demo rows would spoil their counts.
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX"));
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPQLD0"));
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        // The screens work on the fixture's database, so they go before tearDown. The routes are
        // shared by the whole process and are put back to their defaults, so that one test's
        // routes don't reach the next.
        delete confirmation;
        delete formal;
        ReceiptScreenRoutes() = ReceiptRoutes();
        fx.tearDown();
    }

    void onlyEnteredProvisionalNotesAreListed()
    {
        const QString note = provisionalNote();
        // Same supplier, other types: only the 02 note may be listed, and the supplier must still
        // appear just once in the box.
        fx.enterReceipt(10103, {{5, 1}}, QStringLiteral("01"));
        fx.enterReceipt(10103, {{5, 1}}, QStringLiteral("06"));
        openConfirmation();
        QCOMPARE(confirmation->CmbGHDW->Values(), QStringList{QStringLiteral("10103")});
        QCOMPARE(numbersOf(confirmation->QueryYPRKD), QStringList{note});
        QCOMPARE(confirmation->QueryYPRKMX->RecordCount(), 2);
        QVERIFY(confirmation->LblLYBM->isHidden());
    }

    void confirmingPostsTheNoteToWaitForItsInvoices_data()
    {
        QTest::addColumn<QString>("separateAudit");
        QTest::newRow("audit at once elsewhere") << "N";
        QTest::newRow("separate audit") << "Y";
    }
    void confirmingPostsTheNoteToWaitForItsInvoices()
    {
        QFETCH(QString, separateAudit);
        // Both data rows are held to the same results below, which proves that this parameter has
        // no influence on confirming a provisional note.
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), separateAudit);
        const QString note = provisionalNote();
        // An old receipt date makes the later comparison with the confirmation date meaningful: a
        // note entered today would have equal dates even if confirming left them alone.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET JHRQ00 = '20200101', JHSJ00 = '08:00:00' WHERE RKDH00 = ?"),
                     {note});
        openConfirmation();
        // The answers are used in order: yes to the confirmation question, no to printing. The
        // success message between them takes no answer.
        fx.prompter->answer({true, false});
        confirmation->TBtnConfirm->click();

        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该预入库单将被确认,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        // always waiting in "3", never audited here; the receipt date becomes the confirmation's
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKZT00, SFSH00, QRRBH0, SHRBH0, RKLXBH,"
                                        " JHRQ00 = QRRQ00 AND JHSJ00 = QRSJ00,"
                                        " QRRQ00 = to_char(LOCALTIMESTAMP, 'YYYYMMDD'))"
                                        " FROM YK_YPRKD0 WHERE RKDH00 = ?"),
                         {note}),
                 QStringLiteral("3/N/1002/02/t/t"));
        // A null on either side would drop the line from the count, so 2 means that both lines
        // have the two prices filled and equal.
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ? AND XXLSDJ = LSDJ00"), {note}), 2);
        QCOMPARE(fx.storeStock(5), 3.0);
        // One ledger row for each of the two lines, still unaudited and under type 02. The formal
        // step later changes that type at some sites.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'R'"
                                         " AND RCLXBH = '02' AND SFSH00 = 'N'"),
                          {note}),
                 2);
        // The screen reloads after a confirmation. This was the only waiting note, so the supplier
        // box is emptied as well.
        QVERIFY(confirmation->QueryYPRKD->IsEmpty());
        QCOMPARE(confirmation->CmbGHDW->Values(), QStringList{});
    }

    void aFailingIssueLeavesNothingHalfPosted()
    {
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        // The trigger makes the database refuse the issue lines, so the failure comes up with a
        // message of its own that the test can recognise in the error shown.
        fx.db->admin(QStringLiteral("CREATE FUNCTION tst_refuse_issue() RETURNS trigger LANGUAGE plpgsql AS $$"
                                    " BEGIN RAISE EXCEPTION '出库批次写入失败'; END $$"));
        fx.db->admin(QStringLiteral("CREATE TRIGGER tst_refuse_issue BEFORE INSERT ON YK_YPCKMX"
                                    " FOR EACH ROW EXECUTE FUNCTION tst_refuse_issue()"));
        withoutDemoRequisitions();
        const QString note = provisionalNote();
        openConfirmation();
        QVERIFY(!confirmation->IEdtLYBM->isHidden());
        confirmation->IEdtLYBM->setText(QStringLiteral("门诊药房"));
        // Stands in for a pick from the look-up, in its field order. The closing 31 is the
        // department number found in CKQXBH when the issue succeeds.
        confirmation->IEdtLYBM->SelectedValues =
            QStringList{QStringLiteral("门诊药房"), QStringLiteral("0031"), QStringLiteral("MZYF"),
                        QStringLiteral("MZYF"), QStringLiteral("31")};
        fx.prompter->answer({true, false});
        confirmation->TBtnConfirmClick();

        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->records.last().caption, QStringLiteral("错误"));
        QVERIFY2(fx.prompter->last().contains(QStringLiteral("出库批次写入失败")), qPrintable(fx.prompter->last()));
        // neither the confirmation nor the issue document stays
        QCOMPARE(fx.state(note), QStringLiteral("0"));
        QCOMPARE(fx.text(QStringLiteral("SELECT CKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(note), 0);
        QCOMPARE(fx.storeStock(5), 0.0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0")), 0);
        // The note is still offered, so the user can confirm it again once the cause is gone.
        QCOMPARE(numbersOf(confirmation->QueryYPRKD), QStringList{note});
    }

    void issuedOnToADepartmentWithTheConfirmation()
    {
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        fx.setParam(QStringLiteral("YK_RKQRSFSCQLD"), QStringLiteral("Y")); // no requisition here all the same
        withoutDemoRequisitions();
        const QString note = provisionalNote();
        openConfirmation();
        confirmation->IEdtLYBM->setText(QStringLiteral("门诊药房"));
        confirmation->IEdtLYBM->SelectedValues =
            QStringList{QStringLiteral("门诊药房"), QStringLiteral("0031"), QStringLiteral("MZYF"),
                        QStringLiteral("MZYF"), QStringLiteral("31")};
        fx.prompter->answer({true, false});
        confirmation->TBtnConfirmClick();

        QVERIFY(fx.prompter->shown(QStringLiteral("确认成功!")));
        // string_agg joins every document of the store with a semicolon, so this exact text also
        // proves there is only one: to department 31, in state 1, of type 05.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', CKQXBH, QLZT00, CKLXBH), ';')"
                                        " FROM YK_YPQLD0 WHERE YKBMBH = 24")),
                 QStringLiteral("31/1/05"));
        // This 31 is two states side by side, RKZT00 3 and CKZT00 1, and not the department
        // number.
        QCOMPARE(fx.text(QStringLiteral("SELECT RKZT00 || CKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}),
                 QStringLiteral("31"));
        // The 3 bottles came in and went out within one confirmation, which leaves 0. The states
        // above tell this apart from a note that was never posted.
        QCOMPARE(fx.storeStock(5), 0.0);
    }

    void twoWorkstationsConfirmTheSameNoteOnce()
    {
        const QString note = provisionalNote();
        openConfirmation();
        std::atomic<int> stage{0};
        QString otherError;
        ReceiptConfirmation c;
        c.RKDH00 = note;
        // A different employee from the one at the screen, so QRRBH0 shows afterwards which of the
        // two confirmations won.
        c.employee = 1003;
        c.store = 24;
        std::thread other =
            fx.otherWorkstation([&c](SqlSession &s) { ConfirmProvisionalReceipt(c, s); }, stage, otherError);
        fx.prompter->answer({true, false});
        confirmation->TBtnConfirmClick(); // waits for the other workstation, then finds the note confirmed
        // The join comes before any check: a failing check returns from the test, and destroying a
        // thread that is still joinable ends the program. It also makes otherError ready to read.
        other.join();

        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.prompter->last(), QStringLiteral("入库单%1已确认,不能重复确认.").arg(note));
        QCOMPARE(fx.text(QStringLiteral("SELECT QRRBH0 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}),
                 QStringLiteral("1003"));
        // A second posting would show here as 4 ledger rows and 6 bottles in stock.
        QCOMPARE(fx.ledgerRows(note), 2);
        QCOMPARE(fx.storeStock(5), 3.0);
    }

    void otherNotesAreNotConfirmedAsProvisional_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("error");
        QTest::newRow("formal note") << "01"
                                     << "不是预入库单";
        QTest::newRow("provisional note confirmed already") << "02"
                                                            << "已确认,不能重复确认";
    }
    void otherNotesAreNotConfirmedAsProvisional()
    {
        QFETCH(QString, type);
        QFETCH(QString, error);
        const QString note =
            type == QLatin1String("02") ? confirmedProvisionalNote() : fx.enterReceipt(10103, {{5, 1}}, type);
        // Taken before the attempt because the two cases start differently: the confirmed note
        // already has its ledger rows. Only a change counts as a fault.
        const int ledger = fx.ledgerRows(note);
        ReceiptConfirmation c;
        c.RKDH00 = note;
        c.employee = 1002;
        c.store = 24;
        // Stays empty when nothing is thrown, and then the check for the expected words fails. An
        // accepted confirmation can't pass unnoticed.
        QString shown;
        try {
            DbTransaction tx;
            ConfirmProvisionalReceipt(c);
            tx.commit();
        } catch (const StateConflictError &e) {
            shown = e.message();
        }
        QVERIFY2(shown.contains(error), qPrintable(shown));
        QCOMPARE(fx.ledgerRows(note), ledger);
    }

    void invoicesAreSavedAndTheNoteMadeFormal_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("type");
        QTest::newRow("any site: keeps its type") << "0"
                                                  << "02";
        QTest::newRow("site 6: becomes formal receipt") << "6"
                                                        << "01";
        QTest::newRow("site 9: becomes formal receipt") << "9"
                                                        << "01";
    }
    void invoicesAreSavedAndTheNoteMadeFormal()
    {
        QFETCH(QString, site);
        QFETCH(QString, type);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        const QString note = confirmedProvisionalNote();
        openFormal();
        QCOMPARE(numbersOf(formal->QueryYPRKD), QStringList{note});
        QCOMPARE(formal->State(), TfrmYK_YRKZZSRK::Browsing);
        QVERIFY(formal->DBGridEhYRKMX->isReadOnly());

        formal->TBtnEdit->click();
        QCOMPARE(formal->State(), TfrmYK_YRKZZSRK::Editing);
        // Invoices typed but not yet saved can't be made formal: the button is off until the edit
        // ends.
        QVERIFY(!formal->TBtnConfirm->isEnabled());
        typeInvoice(0, QStringLiteral("FP001"));
        // the price shown is the copy price; a new invoice price goes with its amount
        formal->QueryYPRKMX->SetValue(1, QStringLiteral("FPGJDJ"), 10.0);
        formal->QueryYPRKMX->SetValue(1, QStringLiteral("GJJE00"), 20.0);
        typeInvoice(1, QStringLiteral("FP002"));
        formal->TBtnSave->click();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(formal->State(), TfrmYK_YRKZZSRK::Browsing);
        // Only FPGJDJ and GJJE00 were typed, yet GJDJ00 is 10 too: saving carries the invoice
        // price into the purchase price. The amount fits, 2 boxes at 10.00 being 20.00.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', FPH000, FPGJDJ, GJJE00, GJDJ00), ';'"
                                        " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00 = ? AND YPNM00 = 7"),
                         {note}),
                 QStringLiteral("FP002/10.0000/20.00/10.0000"));
        // the provisional ledger rows take the line's purchase price over
        QCOMPARE(fx.number(QStringLiteral("SELECT GJDJ00 FROM YK_YPMXZ0 WHERE DJH000 = ? AND YPNM00 = 7"), {note}),
                 10.0);

        fx.prompter->clear();
        // A single answer is enough, for the print question, since making a note formal asks
        // nothing beforehand.
        fx.prompter->answer({false});
        formal->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        QCOMPARE(fx.text(QStringLiteral("SELECT RKZT00 || '/' || RKLXBH FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}),
                 QStringLiteral("2/") + type);
        // DISTINCT folds equal types into one. If only some ledger rows had followed the note, the
        // result would be a list such as 01,02.
        QCOMPARE(
            fx.text(QStringLiteral("SELECT string_agg(DISTINCT RCLXBH, ',') FROM YK_YPMXZ0 WHERE DJH000 = ?"), {note}),
            type);
        QVERIFY(formal->QueryYPRKD->IsEmpty());

        // the audit takes it from there
        DbTransaction tx;
        AuditReceipts({note}, 1002, {QStringLiteral("20260101"), QStringLiteral("10:00:00")});
        tx.commit();
        QCOMPARE(fx.text(QStringLiteral("SELECT RKZT00 || SFSH00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}),
                 QStringLiteral("1Y"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SFSH00 = 'Y'"), {note}),
                 2);
    }

    // Saving the invoices writes the price the screen shows: the copy price where the line
    // has one, except at site "16", which shows and keeps the line's own invoice price.
    void theCopyPriceIsWrittenExceptAtSite16_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("saved"); // FPGJDJ/GJJE00 of the bottle line (3 at 12.345, copy 11.875)
        QTest::newRow("site 16 keeps the invoice price") << "16"
                                                         << "12.3450/37.04";
        // No price is typed in this test, so the change comes from saving alone: 3 times 11.875 is
        // 35.625, rounded to 35.63. At site 16 the stored 37.04 stays, which is 3 times 12.345
        // rounded.
        QTest::newRow("other sites take the copy price") << "0"
                                                         << "11.8750/35.63";
    }
    void theCopyPriceIsWrittenExceptAtSite16()
    {
        QFETCH(QString, site);
        QFETCH(QString, saved);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        const QString note = confirmedProvisionalNote();
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET FPGJDJ = 12.345, GJJE00 = 37.04, YGJDJ0 = 11.875"
                                    " WHERE RKDH00 = ? AND YPNM00 = 5"),
                     {note});
        openFormal();
        formal->TBtnEdit->click();
        typeInvoice(0, QStringLiteral("FP001"));
        typeInvoice(1, QStringLiteral("FP002"));
        formal->TBtnSave->click();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', FPGJDJ, GJJE00) FROM YK_YPRKMX"
                                        " WHERE RKDH00 = ? AND YPNM00 = 5"),
                         {note}),
                 saved);
    }

    // Typing on the invoice kind while editing opens its look-up over the cell; the chosen
    // kind's name goes into the line.
    void theInvoiceKindIsPickedFromItsLookup()
    {
        fx.setParam(QStringLiteral("YK_RKDSRSFXSSWSBZD"), QStringLiteral("Y"));
        confirmedProvisionalNote();
        openFormal();
        // The look-up is tested with isVisible below, which needs a parent window that is really
        // shown.
        formal->show();
        YkGrid *g = formal->DBGridEhYRKMX;
        const int kind = FindColumnIndex(g, QStringLiteral("FPZLMC"));
        QVERIFY(g->isColumnVisible(kind));
        QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
        g->setSelectedIndex(kind);
        QVERIFY(!formal->LinesKeyPress(&z)); // browsing: the key is the grid's
        formal->TBtnEdit->click();
        g->setSelectedIndex(kind);
        // True means the key was taken: it opens the look-up and becomes its first text, while the
        // line keeps its single blank until a kind is chosen.
        QVERIFY(formal->LinesKeyPress(&z));
        QVERIFY(formal->IEdtFPZLMC->isVisible());
        QCOMPARE(formal->IEdtFPZLMC->text(), QStringLiteral("z"));
        QCOMPARE(formal->QueryYPRKMX->Value(0, QStringLiteral("FPZLMC")).toString(), QStringLiteral(" "));
        QSqlQuery q = His().exec(QStringLiteral("SELECT * FROM VW_WZ_FPZL00 WHERE BH0000 = '02'"));
        QVERIFY(q.next());
        QStringList values;
        const QStringList &fields = formal->IEdtFPZLMC->QueryOption().FieldList;
        // FieldList holds four entries for each field, the column name first, so steps of four
        // collect the values in the order the look-up would hand them over.
        for (qsizetype i = 0; i < fields.size(); i += 4)
            values << q.value(fields.at(i)).toString().trimmed();
        formal->IEdtFPZLMC->SelectedValues = values;
        // Leaving the box is what writes the chosen name into the line and hides the box, so
        // SelectedValues has to be set first.
        formal->IEdtFPZLMCExit();
        QVERIFY(!formal->IEdtFPZLMC->isVisible());
        QCOMPARE(formal->QueryYPRKMX->Value(0, QStringLiteral("FPZLMC")).toString(), QStringLiteral("普通发票"));
    }

    void aLineWithoutInvoiceRefusesTheStep_data()
    {
        QTest::addColumn<QString>("invoice");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
    }
    void aLineWithoutInvoiceRefusesTheStep()
    {
        QFETCH(QString, invoice);
        const QString note = confirmedProvisionalNote();
        // Drug 5 gets an invoice and drug 7 gets null or blanks, so one line without a number is
        // enough to refuse the whole note.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET FPH000 = CASE WHEN YPNM00 = 5 THEN 'FP9' ELSE ? END"
                                    " WHERE RKDH00 = ?"),
                     {invoice.isEmpty() ? QVariant() : QVariant(invoice), note});
        openFormal();
        formal->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("还有发票未输完,不能确认.")});
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("message"));
        QCOMPARE(fx.state(note), QStringLiteral("3"));
    }

    void theAmountFollowsAnEnteredPriceAtSite13_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<double>("amount");
        // 3 bottles of drug 5 at the copy price 4.20
        QTest::newRow("site 13") << "13" << 31.5;
        // Here the amount stays at 3 times 4.20, which is 12.60, and the user enters a new one. At
        // site 13 it is worked out again from the typed price: 3 times 10.50 is 31.50.
        QTest::newRow("other sites") << "0" << 12.6;
    }
    void theAmountFollowsAnEnteredPriceAtSite13()
    {
        QFETCH(QString, site);
        QFETCH(double, amount);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        confirmedProvisionalNote();
        openFormal();
        formal->TBtnEditClick();
        formal->QueryYPRKMX->SetValue(0, QStringLiteral("FPGJDJ"), 10.5);
        QCOMPARE(formal->QueryYPRKMX->Value(0, QStringLiteral("GJJE00")).toDouble(), amount);
    }

    void cancellingDropsTheInvoiceEdits()
    {
        const QString note = confirmedProvisionalNote();
        openFormal();
        formal->TBtnEditClick();
        typeInvoice(0, QStringLiteral("FP001"));
        formal->TBtnCancel->click();
        QCOMPARE(formal->State(), TfrmYK_YRKZZSRK::Browsing);
        QVERIFY(formal->QueryYPRKMX->Value(0, QStringLiteral("FPH000")).toString().isEmpty());
        // count(FPH000) skips nulls, so 0 means that neither line has an invoice number in the
        // database.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(FPH000) FROM YK_YPRKMX WHERE RKDH00 = ?"), {note}), 0);
    }

    void aNoteMadeFormalMeanwhileIsNotMadeFormalAgain()
    {
        const QString note = confirmedProvisionalNote();
        // Every line gets an invoice, otherwise the check for missing invoices would stop the step
        // before the note's state matters.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET FPH000 = 'FP1' WHERE RKDH00 = ?"), {note});
        openFormal();
        // Changed after the screen has loaded its list, as another workstation would do it. The
        // screen still offers the note, so the refusal has to come from the state in the database.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '2' WHERE RKDH00 = ?"), {note});
        formal->TBtnConfirmClick();
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.state(note), QStringLiteral("2"));
    }
};

// The test class is declared in a .cpp, so its generated moc code has to be included below.
QTEST_MAIN(TestProvisionalReceipts)
#include "tst_yrksh.moc"
