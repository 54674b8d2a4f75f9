// The price change entry and audit screens: a sheet typed, checked and saved with
// the pharmacies it reaches; the line checks refusing what may not be saved; the
// sheet deleted; confirmed on the audit screen with its note printed; a scheduled
// sheet audited and refused an edit; a sheet generated from a drug class.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/modal.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_tjbsc.h"
#include "pricechange/yk_yptj.h"
#include "pricechange/yk_yptjsh.h"
#include "screenfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

// Drives the entry screen, the generation dialog and the audit screen through their own handlers,
// then compares the prompts shown, the screen state and the rows in the database. Each test starts
// from a fresh fixture set up in init, opens the entry form, and fills lines with typeLine or
// generates them with pickUp. Prompts are answered from a queue that must be filled before the
// click that asks. The form is deleted in cleanup before the fixture is torn down.
class TestPriceChangeScreens : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Set by openEntry and deleted in cleanup; as a QPointer it turns null if the form is
    // destroyed earlier.
    QPointer<TfrmYK_YPTJ> form;

    // A line as the drug look-up fills it, then the typed new purchase price.
    void typeLine(int row, int drug, const QVariant &purchase)
    {
        YkQuery *q = form->QueryTJMX;
        QSqlQuery d = His().exec(QStringLiteral("SELECT YPMC00, KCDW00, K2J000, LSJ000, GJJ000, YPJCL0"
                                                " FROM BM_YD0000 WHERE YPNM00 = ?"),
                                 {drug});
        QVERIFY(d.next());
        q->SetValue(row, QStringLiteral("YPNM00"), drug);
        q->SetValue(row, QStringLiteral("YPMC00"), d.value(0));
        q->SetValue(row, QStringLiteral("TJDW00"), d.value(1));
        q->SetValue(row, QStringLiteral("ZHL000"), d.value(2));
        q->SetValue(row, QStringLiteral("YLSDJ0"), d.value(3));
        // Starts as the old retail price; setting the purchase price below replaces it.
        q->SetValue(row, QStringLiteral("XLSDJ0"), d.value(3));
        q->SetValue(row, QStringLiteral("YPFDJ0"), d.value(4));
        q->SetValue(row, QStringLiteral("GJPJDJ"), d.value(4));
        q->SetValue(row, QStringLiteral("YPJCL0"), d.value(5));
        q->SetValue(row, QStringLiteral("ZMKC00"), 100);
        q->SetValue(row, QStringLiteral("SJKC00"), 100);
        q->SetValue(row, QStringLiteral("KL0000"), 1);
        // Must stay last: setting the new purchase price makes the screen work out XLSDJ0 from the
        // markup YPJCL0 filled in above. A test that wants another retail price sets it after this
        // call.
        q->SetValue(row, QStringLiteral("XPFDJ0"), purchase);
    }
    void openEntry()
    {
        form = new TfrmYK_YPTJ;
        form->show();
    }
    // Counts the sheet heads of the whole table, which is enough because a test begins with none.
    int heads() { return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPTJ00")); }

    // 提取 with the generation dialog answered by choosing the given codes (or cancelled);
    // returns how often the dialog was shown.
    int pickUp(const QString &cls, const QString &pharmacology, const QString &form_, bool accept)
    {
        int shown = 0;
        // The runner answers the dialog in place of a user. It is called while the 提取 click is
        // being handled, so the count is final once the click returns.
        SetModalRunner([&](QDialog *d) {
            // Counted before the type is checked, so an unexpected dialog also shows up in the
            // result, though it is rejected.
            ++shown;
            auto *dlg = qobject_cast<TfrmYK_TJBSC *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // The position of a code in Values() is its item index; a code that is not listed
            // gives -1.
            dlg->ECmb_YPLB->SetItemIndex(int(dlg->ECmb_YPLB->Values().indexOf(cls)));
            dlg->ECmb_YPYL->SetItemIndex(int(dlg->ECmb_YPYL->Values().indexOf(pharmacology)));
            dlg->ECmb_YPJX->SetItemIndex(int(dlg->ECmb_YPJX->Values().indexOf(form_)));
            // The dialog's own button handler sets the result that is returned next.
            ClickControl(d, accept ? QStringLiteral("BtnConfirm") : QStringLiteral("BtnCancel"));
            return d->result();
        });
        ClickControl(form, QStringLiteral("TBtnPickup"));
        // The runner captures local variables by reference, so it must be removed before they go
        // out of scope.
        SetModalRunner({});
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // With 24 tablets to a box, 48 tablets make the 2 boxes the pharmacy list is expected to
        // show.
        fx.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 48 WHERE YFBMBH = 32 AND YPNM00 = 1"));
        // Sets the price ceiling the tests rely on: 11.5 is saved, 12.01 is refused.
        fx.db->admin(QStringLiteral("UPDATE BM_YD0000 SET ZFZGDJ = 12 WHERE YPNM00 = 1"));
    }
    void cleanup()
    {
        // The form goes first because its queries work on the fixture's database.
        delete form;
        fx.tearDown();
    }

    // The retail price follows the typed purchase price by the drug's markup; the
    // save stores the sheet and shows the pharmacies that keep the drug.
    void savesTheSheetWithItsPharmacies()
    {
        openEntry();
        form->TBtnAddClick();
        typeLine(0, 1, 9.0);
        const double markup = fx.number(QStringLiteral("SELECT YPJCL0 FROM BM_YD0000 WHERE YPNM00 = 1"));
        // Rounds to 4 decimals: a markup of 0.15 would give 1.15 * 9 = 10.35. By default nearbyint
        // takes an exact half to the even neighbour; the tiny addend lifts it over the half so
        // that it goes up.
        QCOMPARE(form->QueryTJMX->Value(0, QStringLiteral("XLSDJ0")).toDouble(),
                 std::nearbyint((markup + 1) * 9.0 * 10000 + 0.0000449) / 10000);
        // Replaces the calculated price, so the stored 11.5000 shows that a price typed by hand
        // survives the save.
        form->QueryTJMX->SetValue(0, QStringLiteral("XLSDJ0"), 11.5);
        // The new line is made current, as it would be for a user typing in it.
        form->QueryTJMX->SetRecNo(form->QueryTJMX->AppendRow());
        typeLine(1, 9, 12.0);
        form->EdtBZ->setText(QStringLiteral("  省物价局文件  "));
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        const QString no = form->CurrentPriceChangeNo;
        QVERIFY(!no.isEmpty());
        // concat_ws leaves out nulls together with their separator. Six columns are asked for and
        // five come back, so YYTJRQ is null for a sheet without a schedule. The remark comes back
        // without the blanks typed around it.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', YKBMBH, CZYBH0, BZ0000, ZTYFJG, SFQR00, YYTJRQ)"
                                        " FROM YK_YPTJ00 WHERE YPTJPC = ?"),
                         {no}),
                 QStringLiteral("24/1002/省物价局文件/N/N"));
        // The save writes one line for the store (24) and one for the pharmacy (32) that keeps the
        // drug, both with the new price and the ceiling.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', YXBMBH, YPNM00, XLSDJ0, ZFZGDJ), ';'"
                                        " ORDER BY YXBMBH, YPNM00) FROM YK_YPTJMX WHERE YPTJPC = ? AND YPNM00 = 1"),
                         {no}),
                 QStringLiteral("24/1/11.5000/12.0000;32/1/11.5000/12.0000"));
        // drug 9 is kept by the inpatient pharmacy too
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(YXBMBH::text, ';' ORDER BY YXBMBH) FROM YK_YPTJMX"
                                        " WHERE YPTJPC = ? AND YPNM00 = 9"),
                         {no}),
                 QStringLiteral("24;32"));
        QCOMPARE(form->EditMode, int(TfrmDocumentEntry::Browsing));
        // Both drugs are kept by pharmacy 32, which is still listed only once.
        QCOMPARE(form->ECmbYF->count(), 1);
        QCOMPARE(form->ECmbYF->CurrentValue(), QStringLiteral("32"));
        // One line for each of the two drugs in the selected pharmacy.
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 2);
        QCOMPARE(form->QueryTJMX_YF->Value(0, QStringLiteral("SJKC00")).toDouble(), 2.0); // 48 of 24 a box
    }

    void lineChecksRefuse_data()
    {
        QTest::addColumn<QVariant>("retail");
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<int>("secondDrug");
        QTest::addColumn<QString>("message");
        // An empty price and a price of 0 are told apart and have different messages. Each case
        // has a single thing wrong, so the result does not depend on the order of the checks.
        QTest::newRow("no new retail price") << QVariant() << QVariant(5) << 9 << "零售价|现价不能为空!";
        QTest::newRow("new retail price 0") << QVariant(0.0) << QVariant(5) << 9 << "零售价|现价为无效数据!";
        QTest::newRow("above the ceiling") << QVariant(12.01) << QVariant(5) << 9 << "零售价|现价不能高于政府最高定价!";
        QTest::newRow("negative stock") << QVariant(11.0) << QVariant(-1) << 9 << "实际库存为无效数据!";
        // The retail price equals the ceiling of 12, and the message must be about the repeated
        // drug, not the ceiling.
        QTest::newRow("a drug twice") << QVariant(12.0) << QVariant(5) << 1 << "药品\"阿莫西林胶囊\"重复输入!";
    }
    void lineChecksRefuse()
    {
        QFETCH(QVariant, retail);
        QFETCH(QVariant, stock);
        QFETCH(int, secondDrug);
        QFETCH(QString, message);
        openEntry();
        form->TBtnAddClick();
        typeLine(0, 1, 8.5);
        // Set after typeLine, since the purchase price typed there has just recalculated this
        // column.
        form->QueryTJMX->SetValue(0, QStringLiteral("XLSDJ0"), retail);
        form->QueryTJMX->SetValue(0, QStringLiteral("SJKC00"), stock);
        form->QueryTJMX->SetRecNo(form->QueryTJMX->AppendRow());
        typeLine(1, secondDrug, 8.0);
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts(), QStringList{message});
        QCOMPARE(heads(), 0);
        QCOMPARE(form->EditMode, int(TfrmDocumentEntry::Adding));
        QCOMPARE(form->QueryTJMX->RecNo(), 0);
    }

    void deletesTheWholeSheet()
    {
        openEntry();
        form->TBtnAddClick();
        typeLine(0, 1, 9.0);
        form->TBtnSaveClick();
        QCOMPARE(heads(), 1);
        // Queued ahead because the question is asked during the click.
        fx.prompter->answer({true});
        form->TBtnDeleteClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("真的要整张调教单删除吗?"));
        QCOMPARE(heads(), 0);
        // The lines must go with the head.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPTJMX")), 0);
        QVERIFY(form->CurrentPriceChangeNo.isEmpty());
    }

    // A scheduled sheet shows the audit button; once audited it cannot be edited.
    void scheduledSheetAuditedIsNotEdited()
    {
        openEntry();
        form->TBtnAddClick();
        typeLine(0, 1, 9.0);
        form->CheckYYTJ->setChecked(true);
        // Counted from today, so the schedule lies in the future whenever the test runs.
        form->DateYYTJ->setDate(QDate::currentDate().addDays(3));
        form->TBtnSaveClick();
        QVERIFY(form->TBtnConfirm->isVisible());
        QCOMPARE(form->TBtnConfirm->text(), QStringLiteral("审核(&Q)"));
        // The same button switches the audit on here and off again further down.
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("单据审核成功!"));
        // Joins the audit flag Y and the auditor 1002. A null in either would make the whole text
        // null and fail the comparison.
        QCOMPARE(fx.text(QStringLiteral("SELECT YYSHBZ || YYSHY0 FROM YK_YPTJ00")), QStringLiteral("Y1002"));
        form->TBtnEditClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("已经审核的预约调价单不能修改,请先取消审核！"));
        QCOMPARE(form->EditMode, int(TfrmDocumentEntry::Browsing));
        // Cancelling the audit is what makes the sheet editable again.
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("单据取消审核成功!"));
        form->TBtnEditClick();
        QCOMPARE(form->EditMode, int(TfrmDocumentEntry::Editing));
    }

    // The audit screen confirms the current sheet and prints its note for the store.
    void auditConfirmsAndPrints()
    {
        openEntry();
        form->TBtnAddClick();
        typeLine(0, 1, 9.0);
        form->QueryTJMX->SetValue(0, QStringLiteral("XLSDJ0"), 11.5);
        form->TBtnSaveClick();
        const QString no = form->CurrentPriceChangeNo;
        // Drops the message of the save so that the list compared below holds the audit screen's
        // prompts alone.
        fx.prompter->clear();
        QPointer<TfrmYK_YPTJSH> audit = new TfrmYK_YPTJSH;
        // Called directly to load the waiting sheets, without showing the window.
        audit->FormShow();
        QCOMPARE(audit->QueryYPTJD->RecordCount(), 1);
        // The sheet also has a line for pharmacy 32, but this list shows just the store's.
        QCOMPARE(audit->QueryTJMX->RecordCount(), 1);
        QCOMPARE(audit->ECmbYF->count(), // every pharmacy
                 fx.count(QStringLiteral("SELECT count(*) FROM BM_BMBM00 WHERE BMXZ00 IN ('2','3') AND FLAG00='1'")));
        // Answers the three questions in order: confirm yes, print the note yes, print the
        // pharmacy note no. The success message between them uses up no answer.
        fx.prompter->answer({true, true, false});
        audit->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("该调价单将被确认,是否继续?"), QStringLiteral("调价确认成功!"),
                              QStringLiteral("是否打印调价单?"), QStringLiteral("是否打印影响药房调价单?")}));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 || QRRBH0 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}),
                 QStringLiteral("Y1002"));
        // Confirming carries the new price into the drug's master record; the text form shows all
        // 4 decimals.
        QCOMPARE(fx.text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 1")),
                 QStringLiteral("11.5000"));
        // A confirmed sheet leaves the list of those waiting.
        QCOMPARE(audit->QueryYPTJD->RecordCount(), 0);
        // One file, because the pharmacy note was declined.
        QCOMPARE(fx.printed->files.size(), 1);
        const QString note = fx.printed->lastText();
        QVERIFY2(note.contains(QStringLiteral("药品调价单")) && note.contains(QStringLiteral("№") + no),
                 qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("11.5")), qPrintable(note));
        delete audit;
    }

    // The sheet holds every drug of the store within the chosen class, pharmacology
    // and dosage form ("<全部>": any), and opens for editing.
    void pickUpGeneratesTheChosenDrugs_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("pharmacology");
        QTest::addColumn<QString>("dosageForm");
        QTest::addColumn<QString>("drugs");
        // Expected class, pharmacology, dosage form and TJLB00 joined by slashes. TJLB00 is 1 in
        // the cases that choose at least a class and 0 when everything is taken.
        QTest::addColumn<QString>("head");
        QTest::newRow("class, pharmacology and form") << "0"
                                                      << "01"
                                                      << "02"
                                                      << "1"
                                                      << "0/01/02/1";
        QTest::newRow("class and pharmacology") << "0"
                                                << "01"
                                                << ""
                                                << "1,2,3,4,5,24"
                                                << "0/01//1";
        QTest::newRow("class only") << "1"
                                    << ""
                                    << ""
                                    << "27,28,29"
                                    << "1///1";
        QTest::newRow("all") << ""
                             << ""
                             << ""
                             << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,"
                                "23,24,25,26,27,28,29,30"
                             << "///0";
    }
    void pickUpGeneratesTheChosenDrugs()
    {
        QFETCH(QString, cls);
        QFETCH(QString, pharmacology);
        QFETCH(QString, dosageForm);
        QFETCH(QString, drugs);
        QFETCH(QString, head);
        // a second store keeping drug 1 gives no line
        fx.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00,"
                                    " PXXH00, YYID00) VALUES (25, '0025', '西药库', '6', '1', '1', '0', 5, '770001')"));
        // Store 25 keeps drug 1 as well. If generation did not limit itself to store 24, the drug
        // could appear twice in the list or as a line for another department.
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000, KCSL00)"
                                    " SELECT 25, YPNM00, LSJ000, PFJ000, GJJ000, 0 FROM BM_YD0000 WHERE YPNM00 = 1"));
        openEntry();
        QCOMPARE(pickUp(cls, pharmacology, dosageForm, true), 1);
        // The screen is browsing, so no question comes before the dialog.
        QCOMPARE(fx.prompter->texts(), QStringList());
        const QString no = form->CurrentPriceChangeNo;
        QVERIFY(!no.isEmpty());
        QCOMPARE(form->UMEdtTJDH->text(), no);
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(YPNM00::text, ',' ORDER BY YPNM00) FROM YK_YPTJMX"
                                        " WHERE YPTJPC = ? AND YXBMBH = 24"),
                         {no}),
                 drugs);
        // Generation writes the store's own lines only; a pharmacy's lines come with a save.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPTJMX WHERE YPTJPC = ? AND YXBMBH <> 24"), {no}), 0);
        // COALESCE keeps an unset choice as an empty field, which concat_ws would otherwise drop:
        // class 1 alone reads 1///1.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', COALESCE(LBBH00, ''), COALESCE(YLBH00, ''),"
                                        " COALESCE(JXBH00, ''), TJLB00) FROM YK_YPTJ00 WHERE YPTJPC = ?"),
                         {no}),
                 head);
        // no basis, department mode or schedule until the first save
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', YKBMBH, CZYBH0, SFQR00, length(TJRQ00), length(TJSJ00),"
                                        " COALESCE(BZ0000, '-'), COALESCE(ZTYFJG, '-'), COALESCE(YYTJRQ, '-'))"
                                        " FROM YK_YPTJ00 WHERE YPTJPC = ?"),
                         {no}),
                 QStringLiteral("24/1002/N/8/8/-/-/-"));
        QCOMPARE(form->EditMode, int(TfrmDocumentEntry::Editing));
        // The expected list is separated by commas, so it holds one drug more than it has commas.
        QCOMPARE(form->QueryTJMX->RecordCount(), int(drugs.count(QLatin1Char(',')) + 1));
    }

    // A generated line carries the store's stock (100 in the fixture) and the drug's prices unchanged; with
    // wholesale prices shown the wholesale price stands for the purchase price.
    void pickUpCopiesStockAndPrices_data()
    {
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("line");
        QTest::newRow("purchase price") << "N"
                                        << "阿莫西林胶囊/0.25g*24粒/盒/24/100/100/1/8.5/8.5/8.5/9.78/9.78/12";
        // Only the old and new purchase prices change to 8.925; GJPJDJ stays at 8.5 and the retail
        // prices at 9.78.
        QTest::newRow("wholesale price") << "Y"
                                         << "阿莫西林胶囊/0.25g*24粒/盒/24/100/100/1/8.925/8.925/8.5/9.78/9.78/12";
    }
    void pickUpCopiesStockAndPrices()
    {
        QFETCH(QString, wholesale);
        QFETCH(QString, line);
        // Set before the screen is created, so it applies however early the screen reads it.
        fx.setParam(QStringLiteral("YK_SFXSPFJ"), wholesale);
        openEntry();
        // This choice yields drug 1 alone, so the query below needs no drug condition.
        QCOMPARE(pickUp(QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("02"), true), 1);
        // The casts to float8 drop trailing zeros, 8.5000 becoming 8.5. The closing 12 is the
        // ceiling set in init.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', YPMC00, YPGG00, TJDW00, ZHL000::float8, ZMKC00::float8,"
                                        " SJKC00::float8, KL0000::float8, YPFDJ0::float8, XPFDJ0::float8,"
                                        " GJPJDJ::float8, YLSDJ0::float8, XLSDJ0::float8, ZFZGDJ::float8)"
                                        " FROM YK_YPTJMX WHERE YPTJPC = ?"),
                         {form->CurrentPriceChangeNo}),
                 line);
    }

    // Declining the question or cancelling the dialog leaves the screen and the
    // database as they were.
    void pickUpCancelledChangesNothing_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("shown");
        // The answer has no effect in this case, as the question is asked only while a sheet is
        // being typed.
        QTest::newRow("browsing, dialog cancelled") << false << false << 1;
        // A declined question must stop before the dialog, hence 0 times shown.
        QTest::newRow("typing, question declined") << true << false << 0;
        QTest::newRow("typing, dialog cancelled") << true << true << 1;
    }
    void pickUpCancelledChangesNothing()
    {
        QFETCH(bool, typing);
        QFETCH(bool, yes);
        QFETCH(int, shown);
        openEntry();
        if (typing) {
            form->TBtnAddClick();
            typeLine(0, 1, 9.0);
            fx.prompter->answer({yes});
        }
        // The final false presses the dialog's cancel button, where the dialog is reached at all.
        QCOMPARE(pickUp(QStringLiteral("0"), QString(), QString(), false), shown);
        QCOMPARE(fx.prompter->texts(),
                 typing ? QStringList{QStringLiteral("确定要生成一个新的调价单吗?")} : QStringList());
        QCOMPARE(heads(), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPTJMX")), 0);
        QVERIFY(form->CurrentPriceChangeNo.isEmpty());
        QVERIFY(form->UMEdtTJDH->text().isEmpty());
        // A sheet being typed must stay in adding mode; otherwise the screen is still browsing.
        QCOMPARE(form->EditMode, int(typing ? TfrmDocumentEntry::Adding : TfrmDocumentEntry::Browsing));
        if (typing) {
            // The unsaved line must still be there with its drug and typed price, since it exists
            // nowhere but on the screen.
            QCOMPARE(form->QueryTJMX->RecordCount(), 1);
            QCOMPARE(form->QueryTJMX->Value(0, QStringLiteral("YPNM00")).toInt(), 1);
            QCOMPARE(form->QueryTJMX->Value(0, QStringLiteral("XPFDJ0")).toDouble(), 9.0);
        }
    }
};

// The tests open real widgets and so need a full QApplication.
QTEST_MAIN(TestPriceChangeScreens)
#include "tst_yptj.moc"
