// The finance office's prints of receipt notes: the summary and the payment notice
// with their amounts in figures and capital figures, the merged receipt print in
// sections and in fixed pages, and the receipt screens' buttons and questions that
// lead to them.
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "lookupfixture.h"
#include "printing/frmtpl_preview.h"
#include "printing/printcopies.h"
#include "printing/printmerged.h"
#include "printing/printsummaries.h"
#include "printing/templateroute.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptprintroutes.h"
#include "receipt/yk_dyfktz.h"
#include "receipt/yk_rkdhbdy.h"
#include "receipt/yk_rkqr.h"
#include "receipt/yk_rksh.h"
#include "receipt/yk_yrksh.h"
#include "screenfixture.h"
#include "tst_rkqr_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

// Each test follows the same path: notes and returns are written straight into the fixture's
// database, a print function is called or a screen button clicked, and the text that reached the
// captured printer or the prompter is compared. QtTest makes one object for the whole run, so the
// members outlive a single test, and init and cleanup bring the database and the global settings
// back between them. Expected amounts follow from the figures handed to note and returnToSupplier,
// so a change to either helper shifts the numbers in many tests.
class TestReceiptPrints : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    PreviewCapture previewed; // the summaries are shown in the preview first

    // A note confirmed and waiting for the audit, its purchase amounts set by line: the
    // price of a line is its amount over its quantity of one.
    QString note(int supplier, const QList<double> &purchase, double discount, const QString &type = "01")
    {
        QList<ReceiptLine> lines;
        // The drug numbers wrap after sixteen, so a longer list repeats drugs rather than asking
        // for a seventeenth.
        for (int i = 0; i < purchase.size(); ++i)
            lines << ReceiptLine{1 + i % 16, 1};
        const QString no = fx.enterReceipt(supplier, lines, type);
        int i = 0;
        for (double amount : purchase) {
            // The inner select finds the line by its place in batch order, so amount i lands on
            // the line entered i-th. The invoice number cycles through FP0, FP1 and FP2, which
            // limits a note to three different invoices and makes two notes share FP0; the invoice
            // counts expected below depend on that.
            ExecSql(QStringLiteral("UPDATE YK_YPRKMX SET YGJDJ0 = ?, FPGJDJ = ?, GJJE00 = ?, LSDJ00 = ?,"
                                   " FPH000 = ? WHERE YPRKPC = (SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ?"
                                   " ORDER BY YPRKPC OFFSET ? LIMIT 1)"),
                    {amount, amount, amount, amount + 1, QStringLiteral("FP%1").arg(i % 3), no, i});
            ++i;
        }
        // The head is put into state 3 with a fixed confirmation moment on 1 January 2025. The
        // period screens are later set to 1 and 2 January, so notes made here fall inside that
        // period unless a test moves them.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET ZKJE00 = ?, RKZT00 = '3', QRRQ00 = '20250101',"
                               " QRSJ00 = '10:00:00', QRRBH0 = 1002 WHERE RKDH00 = ?"),
                {discount, no});
        ExecSql(QStringLiteral("Commit"));
        return no;
    }
    // Builds the list that the print functions take for their statements: a and b become 'a','b'.
    // An empty list gives an empty string, which those functions treat as nothing chosen.
    static QString quoted(const QStringList &numbers)
    {
        QStringList q;
        for (const QString &n : numbers)
            q << QLatin1Char('\'') + n + QLatin1Char('\'');
        return q.join(QLatin1Char(','));
    }
    // Gives the text of the latest print, or an empty string when nothing was printed, so a
    // missing print fails the text check instead of reading from an empty list. After several
    // prints in one test it speaks for the last one.
    QString printedText() const { return fx.printed->files.isEmpty() ? QString() : Squeezed(fx.printed->lastText()); }
    // Turns a layout into one letter a row so that a whole page compares as a short string: D a
    // line of the note, S a subtotal, F a filler, T the total.
    static QString layoutCode(const QList<MergedPageRow> &rows)
    {
        QString s;
        // The row's kind is used directly as an index into the four letters, so kinds 0 to 3 must
        // keep the order line, subtotal, filler, total. Reordering the enumeration breaks the
        // expected layouts even if the pages stay right.
        for (const MergedPageRow &r : rows)
            s += QStringLiteral("DSFT").at(r.kind);
        return s;
    }

    // One of the two screens of a supplier's documents, shown and listing the period
    // of the notes and returns above by their confirmation dates.
    TSupplierPeriodList *periodScreen(const QString &screen)
    {
        TSupplierPeriodList *form = nullptr;
        if (screen == QLatin1String("DYFKTZ"))
            form = new TfrmYK_DYFKTZ;
        else
            form = new TfrmYK_RKDHBDY;
        // FormShow is called by hand before the window is shown, and the dates and the date choice
        // are set after it, so that whatever the screen sets up on opening does not replace them.
        // The refresh comes last because it reads them.
        form->FormShow();
        form->show();
        QApplication::setActiveWindow(form);
        // A window that does not become active gives a warning and the test goes on. Tests that
        // look at the focus widget would then fail later, so the warning is the first thing to
        // look for in such a failure.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the screen did not become active");
        // The period covers the notes of 1 January and the returns of 2 January. Tests take a
        // document out of the lists by dating it 2020.
        form->StartDate->setDate(QDate(2025, 1, 1));
        form->EndDate->setDate(QDate(2025, 1, 2));
        form->RadBSRRQ->setChecked(true);
        form->TBtnRefreshClick();
        return form;
    }
    // Three audited notes of one supplier, confirmed the same day at 12:00, 09:00 and 10:00.
    QStringList threeNotesOfADay()
    {
        QStringList numbers;
        for (const char *time : {"12:00:00", "09:00:00", "10:00:00"}) {
            const QString no = note(10101, {10}, 0);
            // The receipt date and time are set equal to the confirmation date and time, so the
            // screen that sorts by JHRQ00 and the one that sorts by QRRQ00 have the same expected
            // order. The notes also count as audited, which the payment notice screen requires
            // outside site 13.
            ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET SFSH00 = 'Y', JHRQ00 = '20250101', JHSJ00 = ?, QRSJ00 = ?"
                                   " WHERE RKDH00 = ?"),
                    {QString::fromLatin1(time), QString::fromLatin1(time), no});
            numbers << no;
        }
        ExecSql(QStringLiteral("Commit"));
        return numbers;
    }
    // The supplier chosen as the filter row offers it: a row of the look-up, or the combo's entry.
    static void chooseSupplier(TSupplierPeriodList *form, int supplier)
    {
        if (form->SupplierLookupShown()) {
            HandOverLookupRow(form->IEdtGHDW, QStringLiteral("GHDWNM = ?"), {supplier});
        } else {
            // The combo is set by the position of the supplier number among its values, not by the
            // name displayed.
            form->CmbGHDW->SetItemIndex(int(form->CmbGHDW->Values().indexOf(QString::number(supplier))));
        }
    }
    // Gives the return numbers in the order of the list and without leaving any out, so a
    // comparison also fails on a return that should not be there.
    static QStringList returnsOf(const TSupplierPeriodList *form)
    {
        QStringList listed;
        for (int r = 0; r < form->QueryDBDH->RecordCount(); ++r)
            listed << form->QueryDBDH->Value(r, QStringLiteral("YPQLDH")).toString();
        return listed;
    }
    // Keeps the screen's order but drops notes that the test did not make, because the fixture's
    // database may hold others in the period. A comparison with it therefore checks the order and
    // presence of the test's own notes, not the length of the whole list.
    static QStringList listedOf(const TSupplierPeriodList *form, const QStringList &ours)
    {
        QStringList listed;
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r) {
            const QString no = form->QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString();
            if (ours.contains(no))
                listed << no;
        }
        return listed;
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    // QtTest calls this after each test function and data row, also after a failed check has left
    // the test early. That is why the global options, the modal runner and the print routes are
    // restored here instead of at the end of the tests that change them.
    void cleanup()
    {
        UserYK_SYLSRKD = QStringLiteral("N");
        UserHintRows = 10;
        // The runners set by the tests are lambdas that refer to local variables of the test. They
        // must be gone before another test opens a dialog, or they would write to variables that
        // no longer exist.
        SetModalRunner({});
        ReceiptScreenRoutes() = ReceiptRoutes();
        fx.tearDown();
    }

    void summaryOfSeveralNotes()
    {
        // 100.00 and 20.00 bought, 5.00 and 2.50 taken off; retail one more a line
        const QString a = note(10101, {60, 40}, 5);
        const QString b = note(10101, {20}, 2.5);
        PrintReceiptSummary(quoted({a, b}));
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("入库单汇总表")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("财务科：以下药品已采购入库，请予以付款：")));
        QVERIFY(t.contains(QStringLiteral("药品类别：西药")));
        // The numbers as the payment notice prints them, without the quotes of the statement.
        QVERIFY2(t.contains(QStringLiteral("入库单号：") + a + QLatin1Char(',') + b), qPrintable(t));
        QVERIFY(!t.contains(QLatin1Char('\'')));
        // purchase 120.00 less 7.50 of discount
        QVERIFY2(t.contains(QStringLiteral("购进总金额：壹佰壹拾贰元伍角整小写：112.50")),
                 qPrintable(fx.printed->lastText()));
        QVERIFY(t.contains(QStringLiteral("收款单位:澄岭康泰医药有限公司")));
        QVERIFY(t.contains(QStringLiteral("结算方式：转账")));
        // Three lines carry invoice numbers here, FP0 and FP1 from the first note and FP0 again
        // from the second. The count is of different numbers, so it is 2 and not 3.
        QVERIFY(t.contains(QStringLiteral("发票张数：2")));
        // Retail is 61.00 + 41.00 + 21.00, taken without the discount.
        QVERIFY2(t.contains(QStringLiteral("零售总金额：壹佰贰拾叁元整小写：123.00")), qPrintable(t));
        // the difference before the discount
        QVERIFY2(t.contains(QStringLiteral("差价总金额：叁元整小写：3.00")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("折让总金额：柒元伍角整小写：7.50")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("打印日期:") + ServerDate()));
    }

    // Site 4 shows the receipt kind and the discounted drugs, and the lines' discounts as the
    // discount, while the purchase keeps the heads' discount.
    void summaryAtSite4ListsTheDiscountedDrugs()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("4"));
        const QString a = note(10101, {60, 40}, 5);
        // The line's discount of 1.50 is kept different from the head's 5.00, so the two sources
        // can be told apart in the print: purchase is 100.00 less 5.00, while the discount printed
        // is 1.50. The lowest batch is chosen because the drug's name is read below from the same
        // first line.
        ExecSql(QStringLiteral("UPDATE YK_YPRKMX SET ZKJE00 = 1.5 WHERE YPRKPC = (SELECT min(YPRKPC) FROM YK_YPRKMX"
                               " WHERE RKDH00 = ?)"),
                {a});
        ExecSql(QStringLiteral("Commit"));
        const QString drug =
            fx.text(QStringLiteral("SELECT TRIM(YPMC00) FROM YK_YPRKMX WHERE RKDH00 = ? ORDER BY YPRKPC LIMIT 1"), {a});
        const QString kind = fx.text(QStringLiteral("SELECT K.RKLXMC FROM YK_YPRKD0 H JOIN BM_YKRKLX K"
                                                    " ON K.RKLXBH = H.RKLXBH WHERE H.RKDH00 = ?"),
                                     {a});
        // Guards the check further down: with an empty kind, the search for the caption followed
        // by the kind would pass on the caption alone.
        QVERIFY(!kind.isEmpty());
        PrintReceiptSummary(quoted({a}));
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("购进总金额：玖拾伍元整小写：95.00")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("折让总金额：壹元伍角整小写：1.50")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("入库类型：") + kind), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("其中：") + drug + QStringLiteral(":1.50")), qPrintable(t));
    }

    void summaryShowsANegativeDifferenceWithItsSign()
    {
        const QString a = note(10101, {50}, 0);
        ExecSql(QStringLiteral("UPDATE YK_YPRKMX SET LSDJ00 = 48 WHERE RKDH00 = ?"), {a});
        ExecSql(QStringLiteral("Commit"));
        PrintReceiptSummary(quoted({a}));
        const QString t = printedText();
        // Retail 48.00 less purchase 50.00 gives -2.00. The minus sign has to stand before the
        // capital figures as well as before the plain ones.
        QVERIFY2(t.contains(QStringLiteral("差价总金额：-贰元整小写：-2.00")), qPrintable(t));
        // A discount of zero is written out in capital figures here; the return summary leaves
        // that place blank for the same amount.
        QVERIFY2(t.contains(QStringLiteral("折让总金额：零元小写：0.00")), qPrintable(t));
    }

    // An empty list must end in one prompt per call and no printed file. Both calls use the same
    // words, so the prompter has to hold the sentence twice.
    void nothingChosenPrintsNothing()
    {
        PrintReceiptSummary(QString());
        PrintReceiptsMerged(QString(), false, 0);
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("请先选择需要打印的入库单号."),
                                                    QStringLiteral("请先选择需要打印的入库单号.")}));
        QVERIFY(fx.printed->files.isEmpty());
    }

    // The first line takes ten numbers and the following ones fourteen, and a continued line
    // begins with the comma that separates it from the line before. Returns start on the line
    // after the last receipt line. With 54 receipts the lines end at 10, 24, 38, 52 and 54, which
    // leaves no free line, so the return is joined to the fifth after a semicolon.
    void numberLinesOfThePaymentNotice_data()
    {
        QTest::addColumn<int>("receipts");
        QTest::addColumn<QString>("returns");
        QTest::addColumn<QStringList>("lines");
        // Gives the numbers from R followed by the first index up to the last, both ends included,
        // joined as the notice writes them.
        const auto nos = [](int from, int to) {
            QStringList n;
            for (int i = from; i <= to; ++i)
                n << QStringLiteral("R%1").arg(i);
            return n.join(QLatin1Char(','));
        };
        QTest::newRow("twelve receipts") << 12 << QString()
                                         << QStringList{nos(1, 10), "," + nos(11, 12), QString(), QString(), QString()};
        QTest::newRow("receipts and returns")
            << 3 << QStringLiteral("T1,T2")
            << QStringList{nos(1, 3), QStringLiteral("T1,T2"), QString(), QString(), QString()};
        // Without receipts the first line stays empty and the return still goes to the second.
        QTest::newRow("returns only") << 0 << QStringLiteral("T1")
                                      << QStringList{QString(), QStringLiteral("T1"), QString(), QString(), QString()};
        QTest::newRow("receipts reach the fifth line") << 54 << QStringLiteral("T1")
                                                       << QStringList{nos(1, 10), "," + nos(11, 24), "," + nos(25, 38),
                                                                      "," + nos(39, 52), "," + nos(53, 54) + ";T1"};
    }
    void numberLinesOfThePaymentNotice()
    {
        QFETCH(int, receipts);
        QFETCH(QString, returns);
        QFETCH(QStringList, lines);
        QStringList numbers;
        for (int i = 1; i <= receipts; ++i)
            numbers << QStringLiteral("R%1").arg(i);
        QCOMPARE(PaymentNoticeNumberLines(numbers.join(QLatin1Char(',')), returns), lines);
    }

    // The sum to pay is the same in both rows: 100.00 less 5.00 plus 30.00 is 125.00. The
    // parameter decides whether the 30.00 is also shown on the offset line, so a version that took
    // it out of the payment would fail the second row.
    void paymentNoticeAmounts_data()
    {
        QTest::addColumn<QString>("apart");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("offset");
        // 100.00 bought less 5.00; a price-difference receipt of 30.00 beside it
        QTest::newRow("price differences summed in") << "N"
                                                     << "付款总金额：壹佰贰拾伍元整小写：125.00"
                                                     << "冲价总金额：零元小写：0.00";
        QTest::newRow("price differences apart") << "Y"
                                                 << "付款总金额：壹佰贰拾伍元整小写：125.00"
                                                 << "冲价总金额：叁拾元整小写：30.00";
    }
    void paymentNoticeAmounts()
    {
        QFETCH(QString, apart);
        QFETCH(QString, pay);
        QFETCH(QString, offset);
        fx.setParam(QStringLiteral("YK_CJJESFDLGL"), apart);
        const QString a = note(10102, {100}, 5);
        // Receipt type 10 is what makes this note a price difference; its amount and supplier are
        // set in the same way as the ordinary one's.
        const QString b = note(10102, {30}, 0, QStringLiteral("10"));
        // The lists are passed twice, quoted for the statements and plain for the numbers printed
        // on the notice. Both must name the same documents, or the amounts and the numbers on the
        // paper would not belong together.
        PrintPaymentNotice(quoted({a, b}), QString(), QStringLiteral("西药"), QStringLiteral("转账"),
                           QStringLiteral("10102"), a + "," + b, QString());
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("付款通知书")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("入库单号：") + a + "," + b));
        QVERIFY2(t.contains(pay), qPrintable(t));
        QVERIFY2(t.contains(offset), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("收款单位:澄岭恒安医药有限公司")));
        QVERIFY(t.contains(QStringLiteral("结算方式：转账")));
    }

    // Invoices fill their lines by another rule than the receipt numbers: ten on the first line,
    // then eleven, and the comma ends a full line instead of beginning the next. Forty-five
    // numbers break after 10, 21, 32 and 43, which leaves F44 and F45 for the fifth line.
    void paymentNoticeInvoiceLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        // Five empty strings, not an empty list: the result has five lines even when there are no
        // invoices.
        QTest::newRow("none") << 0 << QStringList(5);
        QTest::newRow("two") << 2 << QStringList{"F1,F2", "", "", "", ""};
        QTest::newRow("twelve") << 12 << QStringList{"F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,", "F11,F12", "", "", ""};
        QStringList tail;
        for (int i = 44; i <= 45; ++i)
            tail << QStringLiteral("F%1").arg(i);
        QTest::newRow("forty-five") << 45
                                    << QStringList{"F1,F2,F3,F4,F5,F6,F7,F8,F9,F10,",
                                                   "F11,F12,F13,F14,F15,F16,F17,F18,F19,F20,F21,",
                                                   "F22,F23,F24,F25,F26,F27,F28,F29,F30,F31,F32,",
                                                   "F33,F34,F35,F36,F37,F38,F39,F40,F41,F42,F43,", tail.join(',')};
    }
    void paymentNoticeInvoiceLines()
    {
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        QStringList invoices;
        for (int i = 1; i <= count; ++i)
            invoices << QStringLiteral("F%1").arg(i);
        QCOMPARE(PaymentNoticeInvoiceLines(invoices), lines);
    }

    // Sites 10 and 11 draw the notice with captions of their own.
    void paymentNoticeSiteCaptions_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("site 10") << "10" << QStringList{"退货单号：", "发票张数：", "打印日期:"}
                                 << QStringList{"冲价总金额：", "附件张数:"};
        QTest::newRow("site 11") << "11" << QStringList{"附件张数:", "财务科审核:", "财务科长:", "冲价总金额："}
                                 << QStringList{"发票张数：", "主管领导："};
        QTest::newRow("other sites") << "0" << QStringList{"发票张数：", "主管领导：", "冲价总金额："}
                                     << QStringList{"退货单号：", "财务科审核:"};
    }
    void paymentNoticeSiteCaptions()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        const QString a = note(10102, {100}, 5);
        PrintPaymentNotice(quoted({a}), QString(), QStringLiteral("西药"), QStringLiteral("转账"),
                           QStringLiteral("10102"), a, QString());
        const QString t = printedText();
        // The amount is checked at each site because the sites differ in captions and not in the
        // sum: 100.00 less 5.00.
        QVERIFY2(t.contains(QStringLiteral("付款总金额：玖拾伍元整小写：95.00")), qPrintable(t));
        for (const QString &p : present)
            QVERIFY2(t.contains(p), qPrintable(p + QStringLiteral(" missing in ") + t));
        for (const QString &p : absent)
            QVERIFY2(!t.contains(p), qPrintable(p + QStringLiteral(" found in ") + t));
        // site 10 names the note plain, without the quotes of the list it is given
        if (site == QLatin1String("10"))
            QVERIFY2(t.contains(QStringLiteral("入库单号：") + a) && !t.contains(QLatin1Char('\'')), qPrintable(t));
    }

    // With both parameters set the notice goes to the site's template as one row of texts.
    void paymentNoticeThroughTheSiteTemplate()
    {
        // The site's template is built in the database for this test: a head row with number 777
        // and one text element for each field. The number must match the parameter set further
        // down, which is how the notice finds the template.
        fx.db->admin(QStringLiteral(
            "INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_NAMECN, F_WIDTH, F_HEIGHT, F_ORIENTATION, F_ZOOM,"
            " F_DATASRC, F_MENUSHOW, F_MODEL, F_MODELCOLCOUNT, F_MODELROWCOUNT, F_SQL)"
            " VALUES ('3', 777, 1, '付款通知书', 2100, 1400, 0, 1, 1, 1, 0, 1, 1, '')"));
        // An element's field text holds a caption, two bars and the name of a field in the
        // notice's row. The page shows the caption directly followed by the value, so the short
        // captions serve as markers for the checks at the end.
        const QStringList fields{"付款:||FKZJE_XX", "大写:||FKZJE_DX", "单号:||RKDH01",     "发票:||FPH001",
                                 "收款:||GHDWMC",   "张数:||FPS000",   "冲价:||fRKCJZJE_XX"};
        // The elements are stacked 60 units apart with a height of 50, so they do not overlap on
        // the page.
        for (int i = 0; i < fields.size(); ++i)
            fx.db->admin(QStringLiteral("INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD,"
                                        " F_LEFT, F_TOP, F_WIDTH, F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE,"
                                        " F_FONTCOLOR, F_HALIGN, F_VALIGN, F_DISPERSE, F_PRINT, F_VISUAL) VALUES"
                                        " ('3', 777, ?, ?, ?, 100, ?, 1800, 50, '宋体', 10, '00', 0, '0', '2', '0',"
                                        " '1', '1')"),
                         {i + 1, QStringLiteral("E%1").arg(i), fields.at(i), 100 + 60 * i});
        fx.setParam(QStringLiteral("YK_FKTZSDYFS"), QStringLiteral("1"));
        fx.setParam(QStringLiteral("YK_FKTZSDYZDYID"), QStringLiteral("777"));
        // 1000.00 + 234.50 less 5.00 is 1229.50. An amount above a thousand is needed to see the
        // separator in the figures, and the half shows a fraction in the capital figures.
        const QString a = note(10102, {1000, 234.5}, 5);
        QStringList texts;
        // Stands in for the user at the preview. The page's texts are copied while the dialog
        // still exists, and the dialog is then refused, so nothing may reach the printer
        // afterwards. Another kind of dialog would leave the texts empty and fail the checks.
        SetModalRunner([&texts](QDialog *d) {
            if (auto *p = qobject_cast<TFrm_Tpl_Preview *>(d))
                texts = p->Pages().Texts(0);
            return int(QDialog::Rejected);
        });
        PrintPaymentNotice(quoted({a}), QString(), QStringLiteral("西药"), QStringLiteral("转账"),
                           QStringLiteral("10102"), a, QString());
        QCOMPARE(fx.printed->files.size(), 0);
        const QString flat = texts.join(u'\n');
        QVERIFY2(flat.contains(QStringLiteral("付款:1,229.50")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("大写:壹仟贰佰贰拾玖元伍角")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("单号:") + a), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("发票:FP0,FP1")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("收款:澄岭恒安医药有限公司")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("张数:2")), qPrintable(flat));
        QVERIFY2(flat.contains(QStringLiteral("冲价:0.00")), qPrintable(flat));
    }

    // A return to the supplier of one box out of the note's first batch, at 20.00
    // purchase and 21.00 retail, as the return confirmation issues it.
    QString returnToSupplier(const QString &receipt)
    {
        const QString no = QStringLiteral("T%1").arg(receipt);
        // The return is confirmed on 2 January 2025, the last day of the period that periodScreen
        // sets, and has no discount of its own.
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, QLZT00, CKLXBH, QLRQ00, QLSJ00,"
                               " QRRQ00, QRSJ00, ZKJE00) VALUES (?, 24, 10101, 1002, '1', '09', '20250102',"
                               " '09:00:00', '20250102', '09:00:00', 0)"),
                {no});
        // The line takes its drug and batch from the first line of the receipt and brings an
        // invoice number FPT that no receipt of these tests uses, so it adds one to an invoice
        // count.
        ExecSql(
            QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00, SFSL00,"
                           " GJDJ00, QLDJ00, FPH000, RKPC00) SELECT ?, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, 1, 1,"
                           " 20, 21, 'FPT', YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ? ORDER BY YPRKPC LIMIT 1"),
            {no, receipt});
        // The issued batch is copied from the return line just saved, including that line's
        // YPQLPC, so the line has to be inserted first. Quantity and prices are written again
        // here, which lets a test change the line later and keep the batch as it was.
        ExecSql(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00, ZHL000,"
                               " CKSL00, GJDJ00, PFDJ00, LSDJ00) SELECT M.YPQLDH, M.YPQLPC, M.RKPC00, M.YPNM00,"
                               " M.YPMC00, M.YPGG00, M.QLDW00, M.ZHL000, 1, 20, 20, 21 FROM YK_YPQLMX M"
                               " WHERE M.YPQLDH = ?"),
                {no});
        ExecSql(QStringLiteral("Commit"));
        return no;
    }

    // The return lowers three figures in different ways: payment 100.00 - 5.00 - 20.00, retail
    // 101.00 - 21.00, and invoices go up to two because FPT joins FP0.
    void paymentNoticeLessAReturn()
    {
        const QString a = note(10101, {100}, 5);
        const QString t = returnToSupplier(a);
        PrintPaymentNotice(quoted({a}), quoted({t}), QStringLiteral("西药"), QStringLiteral("转账"),
                           QStringLiteral("10101"), a, t);
        const QString text = printedText();
        // 100.00 less the discount of 5.00 and the return of 20.00
        QVERIFY2(text.contains(QStringLiteral("付款总金额：柒拾伍元整小写：75.00")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("零售总金额：捌拾元整小写：80.00")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("发票张数：2")), qPrintable(text));
        // the return's number on the line after the receipts
        QVERIFY2(text.contains(a + QLatin1Char('\n') + t) || text.contains(a + t), qPrintable(text));
    }

    void returnSummary()
    {
        const QString a = note(10101, {100}, 5);
        const QString t = returnToSupplier(a);
        // The empty call comes first, while the prompter is still empty, so its one message can be
        // compared exactly.
        PrintReturnSummary(QString());
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请先选择需要打印的退货单号.")});
        PrintReturnSummary(quoted({t}));
        const QString text = printedText();
        QVERIFY2(text.contains(QStringLiteral("退货单汇总表")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("财务科：以下药品已退货出库，请予以扣减：")));
        QVERIFY2(text.contains(QStringLiteral("退货单号：") + t), qPrintable(text));
        QVERIFY(!text.contains(QLatin1Char('\'')));
        QVERIFY2(text.contains(QStringLiteral("购进总金额：贰拾元整小写：20.00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("供货单位:澄岭康泰医药有限公司")));
        QVERIFY(text.contains(QStringLiteral("差价总金额：壹元整小写：1.00")));
        // For a discount of zero the capital figures are left out and the caption is followed
        // directly by the small figures.
        QVERIFY(text.contains(QStringLiteral("折让总金额：小写：0.00")));
    }

    // With 11 rows a page, ten are for lines and the eleventh closes the page. Ten lines therefore
    // end in the total alone, with no room for a subtotal, while eleven give a full page with its
    // subtotal and a second of one line, eight fillers, subtotal and total. The last flag off
    // drops the subtotal before the total but keeps the one that ends a full page.
    void mergedPageLayout_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("closingSubtotal");
        QTest::addColumn<QString>("layout");
        QTest::newRow("nothing") << 0 << 11 << true << QStringLiteral("FFFFFFFFFST");
        QTest::newRow("exactly ten: the total alone closes") << 10 << 11 << true << QStringLiteral("DDDDDDDDDDT");
        QTest::newRow("eleven: two pages")
            << 11 << 11 << true << QStringLiteral("DDDDDDDDDDS") + QStringLiteral("DFFFFFFFFST");
        // Thirty fillers and the total make up the 31 rows, so even an empty print keeps the
        // length of its page.
        QTest::newRow("site 6, nothing") << 0 << 31 << false << QString(30, QLatin1Char('F')) + QLatin1Char('T');
        QTest::newRow("site 6, thirty-one")
            << 31 << 31 << false << QString(30, QLatin1Char('D')) + "S" + "D" + QString(29, QLatin1Char('F')) + "T";
    }
    void mergedPageLayout()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(bool, closingSubtotal);
        QFETCH(QString, layout);
        QCOMPARE(layoutCode(MergedPageLayout(rows, perPage, closingSubtotal)), layout);
    }

    void mergedReceiptsInSections()
    {
        // eleven lines of 1.00 .. 11.00 in two notes, sections of ten
        const QString a = note(10101, {1, 2, 3, 4, 5, 6}, 5);
        const QString b = note(10101, {7, 8, 9, 10, 11}, 7.5);
        PrintReceiptsMerged(quoted({a, b}), false, 0);
        QCOMPARE(fx.printed->files.size(), 1);
        const QStringList lines = SqueezedLines(fx.printed->lastText());
        const QString all = lines.join(QLatin1Char('\n'));
        // The supplier's heading is repeated for each section, and eleven lines in sections of ten
        // make two.
        QCOMPARE(all.count(QStringLiteral("供货单位:澄岭康泰医药有限公司")), 2);
        // Fillers are recognised by a line that is nothing but three dashes after squeezing, and
        // subtotals by how the line begins, so the two are counted without knowing where the
        // sections break.
        QStringList subtotals, fillers;
        for (const QString &l : lines) {
            if (l.startsWith(QStringLiteral("小计")))
                subtotals << l;
            if (l == QStringLiteral("---"))
                fillers << l;
        }
        // each subtotal its own section's purchase, retail (one more a line) and difference
        QCOMPARE(subtotals, (QStringList{QStringLiteral("小计55.0065.0010.00"), QStringLiteral("小计11.0012.001.00")}));
        // The second section has one line, so nine fillers bring it to ten.
        QCOMPARE(fillers.size(), 9);
        QVERIFY2(all.contains(QStringLiteral("折扣金额12.50")), qPrintable(all));
        // 66.00 less 12.50; the difference takes the discount in (YK_ZRJRCJ "Y")
        QVERIFY2(all.contains(QStringLiteral("合计53.5077.0023.50")), qPrintable(all));
        QCOMPARE(all.count(QStringLiteral("药剂科负责人:")), 2);
        QVERIFY(all.contains(a) && all.contains(b));
    }

    void mergedReceiptsOnFixedPages()
    {
        // This parameter moves the same eleven lines from sections to fixed pages. The notes equal
        // those of the sections test, so the two results can be compared figure by figure.
        fx.setParam(QStringLiteral("YK_RKHBDYFS"), QStringLiteral("1"));
        const QString a = note(10101, {1, 2, 3, 4, 5, 6}, 5);
        const QString b = note(10101, {7, 8, 9, 10, 11}, 7.5);
        // Counted before the print so that titles captured earlier do not enter the comparison
        // below.
        const qsizetype shown = previewed.titles.size();
        PrintReceiptsMerged(quoted({a, b}), false, 0);
        // shown in the preview first, though a printer is there
        QCOMPARE(previewed.titles.mid(shown), QStringList{QStringLiteral("入库单合并打印")});
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = fx.printed->lastText();
        // Pages are separated by form feeds in the captured text. Splitting them allows checks on
        // where a figure stands, such as the total being missing from the first page.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(Pages(text), 2);
        QVERIFY2(Squeezed(pages.at(0)).contains(QStringLiteral("小计55.0065.0010.00")), qPrintable(pages.at(0)));
        QVERIFY(!Squeezed(pages.at(0)).contains(QStringLiteral("合计")));
        const QString second = Squeezed(pages.at(1));
        QVERIFY2(second.contains(QStringLiteral("小计11.0012.001.00")), qPrintable(second));
        // One filler fewer than in sections: the subtotal and the total both belong to the eleven
        // rows of the page, which leaves 11 - 1 - 2 = 8.
        QCOMPARE(second.count(QStringLiteral("---")), 8);
        // the discount is taken only off the closing purchase total
        QVERIFY2(second.contains(QStringLiteral("折扣金额12.50合计53.5077.0011.00")), qPrintable(second));
        QVERIFY(second.contains(QStringLiteral("制表日期：")));
    }

    // The merged template's lines carry their note's head, so a head column such as the
    // confirmation date prints on every line.
    void mergedTemplateLinesCarryTheirHead()
    {
        const QString a = note(10101, {1, 2}, 5);
        const QString b = note(10102, {3}, 0);
        // The second note gets a date of its own. With equal dates, lines that took their head
        // from the wrong note would go unnoticed.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = '20250131' WHERE RKDH00 = ?"), {b});
        ExecSql(QStringLiteral("Commit"));
        // The flags are set to N throughout and the one at index 13 to a template number, which
        // sends the merged print to the template engine instead of its built-in layout.
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        CustomPrintFlags[13] = QStringLiteral("13");
        TemplatePrintRequest asked;
        // The engine is replaced by one that just keeps the request. The test then runs the
        // request's statement itself, so it checks the rows a template would receive without
        // drawing one.
        SetTemplateEngine([&asked](const TemplatePrintRequest &r) { asked = r; });
        PrintReceiptsMerged(quoted({a, b}), true, 0);
        // Engine and flags are put back before the first check, because a failed check leaves the
        // function at once and cleanup does not restore these two.
        SetTemplateEngine(nullptr);
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        QCOMPARE(asked.mode, QStringLiteral("0"));
        QSqlQuery q = His().exec(asked.detailSql, asked.params);
        QStringList lines;
        while (q.next())
            lines << q.value(QStringLiteral("RKDH00")).toString() + u'/' +
                         q.value(QStringLiteral("QRRQ00")).toString() + u'/' +
                         q.value(QStringLiteral("No0000")).toString();
        // The running number goes on across the notes, 1 and 2 in the first and 3 in the second,
        // and does not start again with the new head.
        QCOMPARE(lines, (QStringList{a + QStringLiteral("/20250101/1"), a + QStringLiteral("/20250101/2"),
                                     b + QStringLiteral("/20250131/3")}));
    }

    void mergedReturnsToStore()
    {
        // two returns of the outpatient pharmacy, as the return-to-store entry saves them
        const QString a = fx.enterReceipt(31, {{1, 2}}, QStringLiteral("06"));
        const QString b = fx.enterReceipt(31, {{1, 3}}, QStringLiteral("06"));
        PrintStockReturnsMerged(quoted({a, b}), false, 24);
        QCOMPARE(fx.printed->files.size(), 1);
        const QStringList lines = SqueezedLines(fx.printed->lastText());
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("退库单合并打印")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("退库部门:门诊药房打印日期:") + ServerDate()));
        // Two lines in a section of ten leave eight fillers.
        QCOMPARE(lines.count(QStringLiteral("---")), 8);
        // 2 and 3 boxes at 8.50, retail 9.78
        QVERIFY2(all.contains(QStringLiteral("合计42.5048.906.40")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("药品会计:仓管员:经办:")));
    }

    // Follows one user through the screen: refresh, a print with nothing chosen, both notes
    // chosen, the notice, the merged print, then another supplier. The steps share one form, so
    // each relies on the list and selection left by the one before.
    void paymentNoticeScreen()
    {
        const QString a = note(10101, {60, 40}, 5);
        const QString b = note(10101, {20}, 0);
        note(10102, {10}, 0); // another supplier's
        // The period is left as the screen opens it, so the notes need the current day. It is
        // asked from the database rather than from the local clock, which could give another day.
        const QString today = fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
        // the demo hospital's audited note falls out of the period
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET SHRQ00 = '20200101' WHERE SFSH00 = 'Y'"));
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', SHRQ00 = ?, SHSJ00 = '11:00:00'"
                               " WHERE RKZT00 = '3'"),
                {today});
        ExecSql(QStringLiteral("Commit"));
        QPointer<TfrmYK_DYFKTZ> form = new TfrmYK_DYFKTZ;
        form->FormShow();
        ClickControl(form, QStringLiteral("TBtnRefresh"));
        // Two notes and not three: the one of supplier 10102 is audited as well but does not
        // belong to the supplier the screen starts with.
        QCOMPARE(form->QueryYPRKD->RecordCount(), 2);

        ClickControl(form, QStringLiteral("TBtnFKTZS"));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请先选择需要打印的入库单号或退货单号.")});
        QVERIFY(fx.printed->files.isEmpty());

        form->DBGridEhYRKD->selectRowNumber(0);
        form->DBGridEhYRKD->selectRowNumber(1);
        ClickControl(form, QStringLiteral("TBtnFKTZS"));
        QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("入库单号：") + a + "," + b), qPrintable(t));
        // 120.00 bought less 5.00
        QVERIFY2(t.contains(QStringLiteral("付款总金额：壹佰壹拾伍元整小写：115.00")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("药品类别：西药")));

        // The selection made for the notice still stands, so the merged print covers the same two
        // notes and comes to the same 115.00.
        ClickControl(form, QStringLiteral("TBtnHBDY"));
        t = printedText();
        QVERIFY2(t.contains(QStringLiteral("折扣金额5.00")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("合计115.00")), qPrintable(t));

        // a change of supplier empties the lists until the next refresh
        form->CmbGHDW->SetItemIndex(1);
        QVERIFY(!form->QueryYPRKD->Active() || form->QueryYPRKD->IsEmpty());
        delete form;
    }

    void mergedReceiptPrintingScreen()
    {
        const QString a = note(10101, {60, 40}, 5);
        const QString b = fx.enterReceipt(10101, {{1, 2}}); // entered: not listed
        Q_UNUSED(b);
        const QString today = fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));
        // Moves the remaining notes, including the one just entered, out of the period; the chosen
        // note is then dated today by the next statement.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = '20200101' WHERE RKDH00 <> ?"), {a});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = ? WHERE RKDH00 = ?"), {today, a});
        ExecSql(QStringLiteral("Commit"));
        QPointer<TfrmYK_RKDHBDY> form = new TfrmYK_RKDHBDY;
        form->FormShow();
        // The preview box is hidden on this screen yet ticked, so code that reads it gets yes
        // although the user cannot change it.
        QVERIFY(form->chkSFYL->isHidden() && form->chkSFYL->isChecked());
        form->RadBSRRQ->setChecked(true); // by confirmation date
        ClickControl(form, QStringLiteral("TBtnRefresh"));
        QCOMPARE(form->QueryYPRKD->RecordCount(), 1);
        // The state is read from the last column of the grid, so a column added after it would
        // break this check.
        QCOMPARE(form->DBGridEhYRKD->cellText(0, form->DBGridEhYRKD->columnCount() - 1), QStringLiteral("已确认"));
        form->DBGridEhYRKD->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnHZDY"));
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("入库单(补打)")), qPrintable(t));
        // The note's 100.00 less its discount of 5.00; the title above marks a print from this
        // screen as a reprint.
        QVERIFY2(t.contains(QStringLiteral("合计95.00")), qPrintable(t));
        delete form;
    }

    // The date title orders the notes by date, time and number, either way; the number
    // title by number; other titles are no sort buttons. A refresh lists by number again.
    void periodScreensSortTheirNotes_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dateField");
        QTest::newRow("payment notice, by receipt date") << "DYFKTZ"
                                                         << "JHRQ00";
        QTest::newRow("merged print, by confirmation date") << "RKDHBDY"
                                                            << "QRRQ00";
    }
    void periodScreensSortTheirNotes()
    {
        QFETCH(QString, screen);
        QFETCH(QString, dateField);
        const QStringList n = threeNotesOfADay();
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        YkGrid *g = form->DBGridEhYRKD;
        // The notes were entered in number order, so the starting list equals n itself.
        QCOMPARE(listedOf(form, n), n);
        g->clickTitle(FindColumnIndex(g, dateField));
        // The first click gives 09:00, 10:00, 12:00, and the second click on the same title the
        // reverse. All three share one date, so the time alone decides.
        QCOMPARE(listedOf(form, n), (QStringList{n[1], n[2], n[0]}));
        QVERIFY(form->SortedByReceiptDate);
        g->clickTitle(FindColumnIndex(g, dateField));
        QCOMPARE(listedOf(form, n), (QStringList{n[0], n[2], n[1]}));
        g->clickTitle(FindColumnIndex(g, QStringLiteral("RKDH00")));
        QCOMPARE(listedOf(form, n), n);
        QVERIFY(!form->SortedByReceiptDate);
        // A click on the discount column must leave the sort mark on the number column, where the
        // click before had put it.
        g->clickTitle(FindColumnIndex(g, QStringLiteral("ZKJE00")));
        QCOMPARE(g->sortMarkedColumns(), QList<int>{FindColumnIndex(g, QStringLiteral("RKDH00"))});
        // Sorts by date once more so that the refresh below has something to undo; after the
        // number title the flag was already off and the check would prove nothing.
        g->clickTitle(FindColumnIndex(g, dateField));
        QVERIFY(form->SortedByReceiptDate);
        form->TBtnRefreshClick();
        QVERIFY(!form->SortedByReceiptDate);
        QCOMPARE(listedOf(form, n), n);
        delete form;
    }

    // "查找(&L)" filters the list that has the focus (on the merged print screen always
    // the receipt lines); a refresh takes every filter off.
    void periodScreensFindInTheirLists_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("filtered"); // empty: no find dialog
        QTest::newRow("payment notice: receipts") << "DYFKTZ" << 0 << "DBGridEhYRKD"
                                                  << "DBGridEhYRKD";
        QTest::newRow("payment notice: receipt lines") << "DYFKTZ" << 0 << "DBGridEhYRKMX"
                                                       << "DBGridEhYRKMX";
        QTest::newRow("payment notice: returns") << "DYFKTZ" << 1 << "DBGridEhDBDH"
                                                 << "DBGridEhDBDH";
        QTest::newRow("payment notice: return lines") << "DYFKTZ" << 1 << "DBGridEhDBMX"
                                                      << "DBGridEhDBMX";
        QTest::newRow("payment notice: no list") << "DYFKTZ" << 0 << "StartDate"
                                                 << "";
        QTest::newRow("merged print: the receipt lines") << "RKDHBDY" << 0 << "StartDate"
                                                         << "DBGridEhYRKMX";
    }
    void periodScreensFindInTheirLists()
    {
        QFETCH(QString, screen);
        QFETCH(int, page);
        QFETCH(QString, focused);
        QFETCH(QString, filtered);
        const QStringList n = threeNotesOfADay();
        // Two returns are made so that the return lists have rows to search and the filter has
        // something it could leave out.
        returnToSupplier(n[0]);
        returnToSupplier(n[1]);
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        form->pgc1->setCurrentIndex(page);
        QVERIFY(form->QueryDBDH->RecordCount() >= 2);
        form->findChild<QWidget *>(focused)->setFocus();
        // Checked before the search, because the payment notice screen chooses its list by the
        // focus; a widget that refused it would otherwise look like a fault of the search.
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        int dialogs = 0;
        // Accepts the find dialog as it opens and counts the calls, so the test can also tell that
        // no dialog appeared when no list had the focus.
        SetModalRunner([&](QDialog *d) {
            ++dialogs;
            static_cast<TFrmLookFor_GridEh *>(d)->BtnOKClick(); // the current cell's own value
            return d->result();
        });
        // The find button's handler belongs to each screen and not to their common base, so the
        // pointer is cast to the screen that the data row named.
        if (screen == QLatin1String("DYFKTZ"))
            static_cast<TfrmYK_DYFKTZ *>(form.data())->TBtnLocateClick();
        else
            static_cast<TfrmYK_RKDHBDY *>(form.data())->TBtnLocateClick();
        if (filtered.isEmpty()) {
            QCOMPARE(dialogs, 0);
            delete form;
            return;
        }
        QCOMPARE(dialogs, 1);
        auto *grid = form->findChild<YkGrid *>(filtered);
        // Counted while the filter is on. After the refresh the list must have at least as many
        // rows; an equal number is allowed, since the filter may match each row.
        const int before = grid->dataSet()->RecordCount();
        QVERIFY2(!GridFilterText(grid).isEmpty(), qPrintable(filtered));
        // The other grids are looked at too, so a filter set on the wrong list, or on several at
        // once, fails.
        for (YkGrid *other : form->findChildren<YkGrid *>())
            if (other != grid)
                QVERIFY2(GridFilterText(other).isEmpty(), qPrintable(other->objectName()));
        form->TBtnRefreshClick();
        QVERIFY(GridFilterText(grid).isEmpty());
        QVERIFY(grid->dataSet()->RecordCount() >= before);
        delete form;
    }

    // "汇总打印(&Z)" sums the list of the page shown: the returns even when no receipt is
    // listed; an empty list prints nothing and says nothing.
    void paymentNoticeScreenSummaries_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("receipts");
        QTest::addColumn<bool>("returns");
        QTest::addColumn<QString>("title"); // empty: nothing printed
        QTest::newRow("receipts") << 0 << true << true << "入库单汇总表";
        QTest::newRow("returns") << 1 << true << true << "退货单汇总表";
        QTest::newRow("returns, no receipt listed") << 1 << false << true << "退货单汇总表";
        QTest::newRow("no receipt listed") << 0 << false << true << "";
        QTest::newRow("no return listed") << 1 << true << false << "";
    }
    void paymentNoticeScreenSummaries()
    {
        QFETCH(int, page);
        QFETCH(bool, receipts);
        QFETCH(bool, returns);
        QFETCH(QString, title);
        // Fills the routes that the screens' print buttons call; cleanup empties them again.
        InstallReceiptPrintRoutes();
        const QStringList n = threeNotesOfADay();
        if (returns)
            returnToSupplier(n[0]);
        if (!receipts) {
            // Moves the receipts out of the period and leaves the returns, which have their own
            // confirmation date on 2 January. That gives the case of returns listed without their
            // receipts.
            ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = '20200101'"));
            ExecSql(QStringLiteral("Commit"));
        }
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        QCOMPARE(form->HasNotes(), receipts);
        form->pgc1->setCurrentIndex(page);
        // A row is chosen only where one exists. The rows with an empty list thus click the button
        // with nothing to select, and expect neither a print nor a prompt.
        if (page == 0 && receipts)
            form->DBGridEhYRKD->selectRowNumber(0);
        if (page == 1 && returns)
            form->DBGridEhDBDH->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnHZDY"));
        if (title.isEmpty()) {
            QVERIFY(fx.printed->files.isEmpty());
            QVERIFY(fx.prompter->texts().isEmpty());
        } else {
            QVERIFY2(printedText().contains(title), qPrintable(printedText()));
        }
        delete form;
    }

    // At site "13" the merged print of the payment notice screen is a reprint.
    void paymentNoticeMergedPrintAtSite13_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("reprint");
        QTest::newRow("site 13") << "13" << true;
        QTest::newRow("elsewhere") << "0" << false;
    }
    void paymentNoticeMergedPrintAtSite13()
    {
        QFETCH(QString, site);
        QFETCH(bool, reprint);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        threeNotesOfADay();
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        // At site 13 the screen lists nothing until a supplier is chosen, so this and the refresh
        // must come before a row is selected.
        chooseSupplier(form, 10101); // looked up at site "13"
        form->TBtnRefreshClick();
        form->DBGridEhYRKD->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnHBDY"));
        QCOMPARE(printedText().contains(QStringLiteral("入库单(补打)")), reprint);
        delete form;
    }

    // On the returns page the merged print lays the chosen returns out on the fixed
    // pages of the merged receipt print; none chosen is said.
    void paymentNoticeMergedReturns()
    {
        const QStringList n = threeNotesOfADay();
        const QString t1 = returnToSupplier(n[0]);
        const QString t2 = returnToSupplier(n[1]);
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        form->pgc1->setCurrentIndex(1);
        // Clicked first with rows listed but none selected: on this page the merged print asks for
        // a choice and does not fall back to the current row.
        ClickControl(form, QStringLiteral("TBtnHBDY"));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请先选择需要打印的退货单号.")});
        QVERIFY(fx.printed->files.isEmpty());
        form->DBGridEhDBDH->selectRowNumber(0);
        form->DBGridEhDBDH->selectRowNumber(1);
        ClickControl(form, QStringLiteral("TBtnHBDY"));
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("退货单")) && t.contains(QStringLiteral("供货单位：澄岭康泰医药有限公司")),
                 qPrintable(t));
        QVERIFY2(t.contains(t1) && t.contains(t2), qPrintable(t));
        // a box each at 20.00 purchase and 21.00 retail
        QVERIFY2(t.contains(QStringLiteral("小计40.0042.002.00")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("合计40.0042.002.00")), qPrintable(t));
        delete form;
    }

    // The supplier is looked up at site "13" on the payment notice screen and by the third
    // supplier display flag on the merged print screen; a look-up screen lists by the
    // confirmation date and shows the invoice dates.
    void periodScreensChooseTheirSupplierField_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("thirdFlag");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<bool>("receiptInvoiceDates");
        QTest::addColumn<bool>("returnInvoiceDates");
        QTest::newRow("payment notice at site 13") << "DYFKTZ"
                                                   << "13"
                                                   << "N" << true << true << true;
        QTest::newRow("payment notice elsewhere") << "DYFKTZ"
                                                  << "0"
                                                  << "N" << false << false << false;
        QTest::newRow("merged print, flag N: look-up") << "RKDHBDY"
                                                       << "0"
                                                       << "N" << true << true << false;
        QTest::newRow("merged print, flag Y: combo box") << "RKDHBDY"
                                                         << "13"
                                                         << "Y" << false << false << true;
    }
    void periodScreensChooseTheirSupplierField()
    {
        QFETCH(QString, screen);
        QFETCH(QString, site);
        QFETCH(QString, thirdFlag);
        QFETCH(bool, lookup);
        QFETCH(bool, receiptInvoiceDates);
        QFETCH(bool, returnInvoiceDates);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        SupplierDisplayFlags = QStringList{QStringLiteral("Y"), QStringLiteral("Y"), thirdFlag};
        UserHintRows = 7;
        // One branch is cast to the base class because the two screens' pointer types have no
        // common type of their own; the other then converts by itself.
        TSupplierPeriodList *form = screen == QLatin1String("DYFKTZ")
                                        ? static_cast<TSupplierPeriodList *>(new TfrmYK_DYFKTZ)
                                        : new TfrmYK_RKDHBDY;
        QPointer<TSupplierPeriodList> guard = form;
        form->FormShow();
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->SupplierLookupShown(), lookup);
        // isHidden reports whether the field itself was hidden, so the answer does not depend on
        // its parents being on screen.
        QCOMPARE(form->IEdtGHDW->isHidden(), !lookup);
        QCOMPARE(form->CmbGHDW->isHidden(), lookup);
        QCOMPARE(form->RadBSRRQ->isChecked(), lookup);
        YkGrid *lines = form->DBGridEhYRKMX;
        QCOMPARE(lines->isColumnVisible(FindColumnIndex(lines, QStringLiteral("FPRQ00"))), receiptInvoiceDates);
        YkGrid *returnLines = form->DBGridEhDBMX;
        QCOMPARE(returnLines->isColumnVisible(FindColumnIndex(returnLines, QStringLiteral("FPRQ00"))),
                 returnInvoiceDates);
        if (lookup) {
            // the user's look-up options are taken on entering
            form->IEdtGHDW->setFocus();
            // The 7 was put into UserHintRows before the screen was made, and differs from the 10
            // that cleanup restores, so the check shows that the option really reached the field.
            QCOMPARE(form->IEdtGHDW->QueryOption().RecordNumber, 7);
        }
        delete guard;
    }

    // Leaving the payment notice's look-up with a supplier chosen lists that supplier's
    // notes and returns at once; on the merged print screen typing into the look-up
    // empties the notes until the next refresh.
    void periodScreensFollowTheSupplierLookup()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("13"));
        const QStringList n = threeNotesOfADay();
        const QString t = returnToSupplier(n[0]);
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        QVERIFY(listedOf(form, n).isEmpty());
        // The field has to have the focus before the supplier is put in, since it is the loss of
        // focus further down that starts the listing.
        form->IEdtGHDW->setFocus();
        chooseSupplier(form, 10101);
        form->StartDate->setFocus();
        QCOMPARE(listedOf(form, n), n);
        QCOMPARE(returnsOf(form), QStringList{t});
        delete form;

        SupplierDisplayFlags = QStringList{QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("N")};
        form = periodScreen(QStringLiteral("RKDHBDY"));
        chooseSupplier(form, 10101);
        form->TBtnRefreshClick();
        QCOMPARE(listedOf(form, n), n);
        form->StartDate->setFocus(); // leaving it lists nothing anew
        // Setting the text from code does not raise textEdited in Qt, so the signal is sent by
        // hand to stand for a key typed by the user.
        Q_EMIT form->IEdtGHDW->textEdited(QStringLiteral("国"));
        QVERIFY(!form->QueryYPRKD->Active() && !form->QueryYPRKMX->Active());
        // The typing closes the notes and their lines and leaves the returns as they were.
        QCOMPARE(returnsOf(form), QStringList{t});
        delete form;
    }

    // At site "13" the user option for provisional receipts chooses the notes and returns
    // held in state "4"; without it, or elsewhere, they stay out, and elsewhere only
    // audited notes are listed.
    void paymentNoticeListsByTheProvisionalOption_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("notes");   // of audited, unaudited, held
        QTest::addColumn<QStringList>("returns"); // of confirmed, held
        QTest::newRow("site 13, provisional receipts") << "13"
                                                       << "Y" << QStringList{"held"} << QStringList{"held"};
        QTest::newRow("site 13, no provisional receipts")
            << "13"
            << "N" << QStringList{"audited", "unaudited"} << QStringList{"confirmed"};
        QTest::newRow("elsewhere, provisional receipts") << "0"
                                                         << "Y" << QStringList{"audited"} << QStringList{"confirmed"};
        QTest::newRow("elsewhere") << "0"
                                   << "N" << QStringList{"audited"} << QStringList{"confirmed"};
    }
    void paymentNoticeListsByTheProvisionalOption()
    {
        QFETCH(QString, site);
        QFETCH(QString, option);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, returns);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        UserYK_SYLSRKD = option;
        const QStringList n = threeNotesOfADay();
        // Leaves n0 audited, n1 unaudited and n2 held. The held note is unaudited as well, so
        // outside site 13 it is out for two reasons, while at site 13 its state alone decides.
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET SFSH00 = 'N' WHERE RKDH00 IN (?, ?)"), {n[1], n[2]});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '4' WHERE RKDH00 = ?"), {n[2]});
        const QString confirmed = returnToSupplier(n[0]);
        const QString held = returnToSupplier(n[2]);
        ExecSql(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00 = '4' WHERE YPQLDH = ?"), {held});
        ExecSql(QStringLiteral("Commit"));
        // Turns the words of the data rows into the numbers made in this run. The word held names
        // two documents, a note and a return, so the map has the note and the loop over the
        // returns below picks the return itself.
        const QMap<QString, QString> named{{QStringLiteral("audited"), n[0]},
                                           {QStringLiteral("unaudited"), n[1]},
                                           {QStringLiteral("held"), n[2]},
                                           {QStringLiteral("confirmed"), confirmed}};
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        chooseSupplier(form, 10101);
        form->TBtnRefreshClick();
        QStringList expectedNotes, expectedReturns;
        // The expected numbers are built in the order of the data row, which has to follow the
        // number order the screen lists in.
        for (const QString &name : notes)
            expectedNotes << named.value(name);
        for (const QString &name : returns)
            expectedReturns << (name == QLatin1String("held") ? held : named.value(name));
        QCOMPARE(listedOf(form, n), expectedNotes);
        QCOMPARE(returnsOf(form), expectedReturns);
        delete form;
    }

    // "打印(&P)" on the returns page prints the current return as its own screens do:
    // the payment notice's as a reprint, the merged print's as "单据预览" says; an empty
    // list prints nothing, not even the current receipt note.
    void periodScreensPrintTheCurrentReturn_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("withReturns");
        QTest::addColumn<int>("flag"); // -1: nothing printed
        QTest::newRow("payment notice") << "DYFKTZ" << true << 1;
        QTest::newRow("merged print, preview ticked") << "RKDHBDY" << true << 1;
        QTest::newRow("payment notice, no return listed") << "DYFKTZ" << false << -1;
    }
    void periodScreensPrintTheCurrentReturn()
    {
        QFETCH(QString, screen);
        QFETCH(bool, withReturns);
        QFETCH(int, flag);
        QStringList calls;
        // Replaces the route by a recorder of number, flag and slot, so the test sees which return
        // the button asks for without printing it.
        ReceiptScreenRoutes().PrintSupplierReturn = [&](const QString &no, int f, int slot) {
            calls << QStringLiteral("%1/%2/%3").arg(no).arg(f).arg(slot);
        };
        const QStringList n = threeNotesOfADay();
        QString second;
        if (withReturns) {
            returnToSupplier(n[0]);
            second = returnToSupplier(n[1]);
        }
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        form->pgc1->setCurrentIndex(1);
        // Moves to the second row, counting from zero, so a button that took the first row instead
        // of the current one would pass the wrong number.
        if (withReturns)
            form->QueryDBDH->SetRecNo(1);
        ClickControl(form, QStringLiteral("TBtnPrint"));
        // With no return listed the route must not be called. The check after it covers the other
        // way to go wrong, a print of the receipt that is current on the hidden page.
        if (flag < 0)
            QVERIFY(calls.isEmpty());
        else
            QCOMPARE(calls, QStringList{QStringLiteral("%1/%2/6").arg(second).arg(flag)});
        QVERIFY(fx.printed->files.isEmpty());
        delete form;
    }

    // Alt+1 reaches the supplier field shown, Alt+2 and Alt+3 the dates of the payment
    // notice; in the receipt lines Enter moves to the next line and Down stops at the last.
    void periodScreensKeys_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::newRow("payment notice Alt+1, combo box") << "DYFKTZ"
                                                         << "0" << int(Qt::Key_1) << "CmbGHDW";
        QTest::newRow("payment notice Alt+1, look-up") << "DYFKTZ"
                                                       << "13" << int(Qt::Key_1) << "IEdtGHDW";
        QTest::newRow("payment notice Alt+2") << "DYFKTZ"
                                              << "0" << int(Qt::Key_2) << "StartDate";
        QTest::newRow("payment notice Alt+3") << "DYFKTZ"
                                              << "0" << int(Qt::Key_3) << "EndDate";
        QTest::newRow("merged print Alt+1") << "RKDHBDY"
                                            << "0" << int(Qt::Key_1) << "CmbGHDW";
        QTest::newRow("merged print Alt+2: no date key") << "RKDHBDY"
                                                         << "0" << int(Qt::Key_2) << "DBGridEhYRKD";
    }
    void periodScreensKeys()
    {
        QFETCH(QString, screen);
        QFETCH(QString, site);
        QFETCH(int, key);
        QFETCH(QString, focused);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        // The focus starts in the receipts grid, so in the row without a date key the expected
        // result is that it stays there.
        form->DBGridEhYRKD->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        delete form;
    }
    void periodScreensReceiptLinesKeys()
    {
        const QString a = note(10101, {10, 20, 30}, 0);
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("RKDHBDY"));
        chooseSupplier(form, 10101);
        form->TBtnRefreshClick();
        QVERIFY(form->QueryYPRKD->RecordCount() >= 1);
        // Looks the note up by number and makes it current by its row; the lines grid follows the
        // current note and then has the three lines made above.
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            if (form->QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString() == a)
                form->QueryYPRKD->SetRecNo(r);
        QCOMPARE(form->CurrentNumber(), a);
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 3);
        YkGrid *lines = form->DBGridEhYRKMX;
        lines->setFocus();
        // Return on the main keys and Enter on the keypad are different keys in Qt, so each is
        // pressed once: row 0 to 1, then 1 to 2.
        QTest::keyClick(lines, Qt::Key_Return);
        QCOMPARE(form->QueryYPRKMX->RecNo(), 1);
        QTest::keyClick(lines, Qt::Key_Enter);
        QCOMPARE(form->QueryYPRKMX->RecNo(), 2);
        QTest::keyClick(lines, Qt::Key_Down);
        QCOMPARE(form->QueryYPRKMX->RecNo(), 2);
        // The count shows that Down on the last line did not add an empty line below it.
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 3);
        delete form;
    }

    // A refresh keeps the current note and return current while they are still listed;
    // one that is gone leaves the list at its first row.
    void periodScreensKeepTheirCurrentRows_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("gone");
        QTest::newRow("payment notice") << "DYFKTZ" << false;
        QTest::newRow("merged print") << "RKDHBDY" << false;
        QTest::newRow("payment notice, rows gone") << "DYFKTZ" << true;
    }
    void periodScreensKeepTheirCurrentRows()
    {
        QFETCH(QString, screen);
        QFETCH(bool, gone);
        const QStringList n = threeNotesOfADay();
        returnToSupplier(n[0]);
        const QString t = returnToSupplier(n[1]);
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        const int last = form->QueryYPRKD->RecordCount() - 1;
        // Needs three rows at least, so the last row is clearly not the first one, to which the
        // list falls back.
        QVERIFY(last >= 2);
        form->QueryYPRKD->SetRecNo(last);
        // The number is kept rather than the row, because the refresh must find the same note
        // again wherever it then stands.
        const QString note = form->CurrentNumber();
        form->QueryDBDH->SetRecNo(1);
        QCOMPARE(form->QueryDBDH->FieldValue(QStringLiteral("YPQLDH")).toString(), t);
        if (gone) {
            // both moved out of the period
            ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET QRRQ00 = '20200101' WHERE RKDH00 = ?"), {note});
            ExecSql(QStringLiteral("UPDATE YK_YPQLD0 SET QRRQ00 = '20200101' WHERE YPQLDH = ?"), {t});
            ExecSql(QStringLiteral("Commit"));
        }
        form->TBtnRefreshClick();
        // The refresh has to go without a message even when the current rows have disappeared.
        QCOMPARE(fx.prompter->texts(), QStringList());
        if (gone) {
            QCOMPARE(form->QueryYPRKD->RecNo(), 0);
            QCOMPARE(form->QueryDBDH->RecNo(), 0);
        } else {
            QCOMPARE(form->CurrentNumber(), note);
            QCOMPARE(form->QueryDBDH->FieldValue(QStringLiteral("YPQLDH")).toString(), t);
            // The lines must belong to the kept note, so the refresh has to reload them after the
            // current row is restored.
            QCOMPARE(form->QueryYPRKMX->FieldValue(QStringLiteral("RKDH00")).toString(), note);
        }
        delete form;
    }

    // The return lines come from the issued batches on the payment notice, from the
    // return's own lines at site "13" and on the merged print; with the rate in the
    // purchase price the purchase amount is taken after the rate.
    void periodScreensReturnLines_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("rateInPrice");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amounts"); // purchase, retail, mark-up
        QTest::newRow("payment notice: issued batches") << "DYFKTZ"
                                                        << "0"
                                                        << "N"
                                                        << "1"
                                                        << "20.00 21.00 1.00";
        QTest::newRow("payment notice: after the rate") << "DYFKTZ"
                                                        << "0"
                                                        << "Y"
                                                        << "1"
                                                        << "18.00 21.00 3.00";
        QTest::newRow("payment notice at site 13: the return's lines") << "DYFKTZ"
                                                                       << "13"
                                                                       << "N"
                                                                       << "2"
                                                                       << "40.00 44.00 4.00";
        QTest::newRow("merged print: the return's lines") << "RKDHBDY"
                                                          << "0"
                                                          << "N"
                                                          << "2"
                                                          << "40.00 44.00 4.00";
    }
    void periodScreensReturnLines()
    {
        QFETCH(QString, screen);
        QFETCH(QString, site);
        QFETCH(QString, rateInPrice);
        QFETCH(QString, quantity);
        QFETCH(QString, amounts);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        fx.setParam(QStringLiteral("YK_ZRJRCJ"), rateInPrice);
        const QStringList n = threeNotesOfADay();
        const QString t = returnToSupplier(n[0]);
        // the return asked for two at 22.00 and a rate of 0.9; one left the store at 21.00
        ExecSql(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = 2, QLDJ00 = 22, KL0000 = 0.9 WHERE YPQLDH = ?"), {t});
        ExecSql(QStringLiteral("Commit"));
        QPointer<TSupplierPeriodList> form = periodScreen(screen);
        chooseSupplier(form, 10101);
        form->TBtnRefreshClick();
        QCOMPARE(returnsOf(form), QStringList{t});
        YkQuery *lines = form->QueryDBMX;
        QCOMPARE(lines->RecordCount(), 1);
        QCOMPARE(lines->Value(0, QStringLiteral("CKSL00")).toDouble(), quantity.toDouble());
        QStringList shown;
        // Purchase, retail and mark-up are joined into one string with two decimals, so a row of
        // the data table states the three amounts together.
        for (const char *f : {"C_GJJE", "C_SFJE", "C_JXCJ"})
            shown << QString::number(lines->Value(0, QLatin1String(f)).toDouble(), 'f', 2);
        QCOMPARE(shown.join(QLatin1Char(' ')), amounts);
        delete form;
    }

    // Closing the screen empties its four lists and takes the filters off.
    void periodScreensEmptyTheirListsOnClosing()
    {
        const QStringList n = threeNotesOfADay();
        returnToSupplier(n[0]);
        QPointer<TSupplierPeriodList> form = periodScreen(QStringLiteral("DYFKTZ"));
        SetModalRunner([](QDialog *d) {
            static_cast<TFrmLookFor_GridEh *>(d)->BtnOKClick();
            return d->result();
        });
        form->DBGridEhYRKD->setFocus();
        static_cast<TfrmYK_DYFKTZ *>(form.data())->TBtnLocateClick();
        QVERIFY(!GridFilterText(form->DBGridEhYRKD).isEmpty());
        // Makes sure that the four lists are open before closing; otherwise finding them closed
        // afterwards would prove nothing.
        for (YkQuery *q : {form->QueryYPRKD, form->QueryYPRKMX, form->QueryDBDH, form->QueryDBMX})
            QVERIFY2(q->Active(), qPrintable(q->objectName()));
        form->close();
        // The pointer would be null if closing had deleted the form, so this must hold before the
        // lists are read again.
        QVERIFY(form);
        QVERIFY(GridFilterText(form->DBGridEhYRKD).isEmpty());
        for (YkQuery *q : {form->QueryYPRKD, form->QueryYPRKMX, form->QueryDBDH, form->QueryDBMX})
            QVERIFY2(!q->Active(), qPrintable(q->objectName()));
        delete form;
    }

    // The merged print's receipt lines show wholesale or retail prices by YK_SFXSPFJ.
    void mergedPrintShowsWholesaleOrRetail_data()
    {
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<bool>("retailShown");
        QTest::newRow("wholesale prices") << "Y" << false;
        QTest::newRow("retail prices") << "N" << true;
    }
    void mergedPrintShowsWholesaleOrRetail()
    {
        QFETCH(QString, wholesale);
        QFETCH(bool, retailShown);
        fx.setParam(QStringLiteral("YK_SFXSPFJ"), wholesale);
        QPointer<TfrmYK_RKDHBDY> form = new TfrmYK_RKDHBDY;
        form->FormShow();
        YkGrid *g = form->DBGridEhYRKMX;
        // Two sets of columns are checked in opposite directions: where the retail price, amount
        // and mark-up are shown the wholesale price and amount are hidden, and the reverse. The
        // column's name is the failure message.
        for (const char *f : {"LSDJ00", "LSJE00", "JXCJ00"})
            QVERIFY2(g->isColumnVisible(FindColumnIndex(g, QLatin1String(f))) == retailShown, f);
        for (const char *f : {"PFDJ00", "C_PFJE"})
            QVERIFY2(g->isColumnVisible(FindColumnIndex(g, QLatin1String(f))) != retailShown, f);
        delete form;
    }

    void summaryButtonOfTheProvisionalConfirmation()
    {
        InstallReceiptPrintRoutes();
        const QString a = fx.enterReceipt(10103, {{5, 2}}, QStringLiteral("02"));
        QPointer<TfrmYK_YRKSH> form = new TfrmYK_YRKSH;
        form->FormShow();
        form->DBGridEhYRKD->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnHZDY"));
        // The line break after the number is part of the check: the summary must name this one
        // note and nothing after it.
        QVERIFY2(printedText().contains(QStringLiteral("入库单号：") + a + QLatin1Char('\n')),
                 qPrintable(printedText()));
        delete form;
    }

    void paymentNoticeAfterTheAudit()
    {
        InstallReceiptPrintRoutes();
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        const QString a = note(10101, {100}, 5);
        QPointer<TfrmYK_RKSH> form = new TfrmYK_RKSH;
        form->FormShow();
        // Marks the first row as chosen for the audit by writing its flag, in place of a tick in
        // the grid.
        form->QueryYPRKD->SetValue(0, QStringLiteral("FLAG00"), QStringLiteral("1"));
        // Two answers of yes are laid ready before the button is pressed, because the questions
        // are asked during the click. The question about the payment notice must be among those
        // shown.
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QVERIFY(fx.prompter->shown(QStringLiteral("是否打印付款通知书?")));
        const QString t = printedText();
        QVERIFY2(t.contains(QStringLiteral("付款通知书")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("付款总金额：玖拾伍元整小写：95.00")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("入库单号：") + a));
        // The note entered the screen in state 3 and must have left it in state 1, so the notice
        // is printed for an audit that did go through.
        QCOMPARE(fx.state(a), QStringLiteral("1"));
        delete form;
    }

    // The cancelled row types a 3 to show that the count is ignored once the dialog is refused. An
    // empty count still prints one copy, so leaving the field blank is not a way to skip the
    // print.
    void copiesDialogAfterTheConfirmation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("printed");
        QTest::newRow("two copies") << "2" << false << 2;
        QTest::newRow("empty count: one copy") << "" << false << 1;
        QTest::newRow("cancelled: none") << "3" << true << 0;
    }
    void copiesDialogAfterTheConfirmation()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(int, printed);
        InstallReceiptPrintRoutes();
        fx.setParam(QStringLiteral("YK_RCKDQRSFDYDF"), QStringLiteral("Y"));
        QString caption;
        // Fills in the copies dialog as a user would and presses one of its two buttons, whose
        // handlers set the result that is handed back. The title is kept because a dialog that
        // never opened would leave it empty.
        SetModalRunner([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            auto *d = static_cast<TfrmYK_DYFS00 *>(dialog);
            d->edt_DYFS->setText(typed);
            (cancel ? d->btn_QX : d->btn_QR)->click();
            return dialog->result();
        });
        const QString a = fx.enterReceipt(10101, {{1, 3}});
        QPointer<TfrmYK_RKQR> form = new TfrmYK_RKQR;
        form->FormShow();
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QCOMPARE(caption, QStringLiteral("打印份数设置"));
        QCOMPARE(fx.printed->files.size(), printed);
        // Holds for the cancelled row too: refusing the copies stops the print and leaves the
        // receipt confirmed.
        QCOMPARE(fx.state(a), QStringLiteral("1"));
        delete form;
    }
};

// Creates the application object that the widgets need and runs the tests. The class with its
// Q_OBJECT macro is declared in a source file, so the generated moc code has to be included after
// it here.
QTEST_MAIN(TestReceiptPrints)
#include "tst_receiptprints.moc"
