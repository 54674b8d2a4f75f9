// The receipt reversal screen: opening a confirmed note by its number, choosing
// its batches, the question for batches already partly issued, the reversal note
// the database writes and the screen prints, and a batch reversed twice.
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/yk_rkcx.h"
#include "tst_rkqr_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

// Everything is observed through fx: a test loads a note with typeNumber, marks lines with
// selectDrug, queues its answers in fx.prompter and only then starts the reversal, because the
// questions come up during that call. The results are read back from the prompter's records, from
// fx.printed and from the tables.
class TestReceiptReversal : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Goes null by itself when the form is destroyed, so cleanup can delete it whether or not a
    // test opened a screen.
    QPointer<TfrmYK_RKCX> form;

    TfrmYK_RKCX *openScreen()
    {
        form = new TfrmYK_RKCX;
        form->FormShow();
        return form;
    }
    // Setting the text does not load a note; the Return key does, and its handler is called
    // directly so that no focus is needed. The retyped case below depends on this difference.
    void typeNumber(const QString &typed)
    {
        form->UMEdtRKDH->setText(typed);
        form->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    }
    // Adds the drug's lines to the selection, so two calls choose two drugs. A drug that is not on
    // the note selects nothing and raises no failure here.
    void selectDrug(int drug)
    {
        for (int r = 0; r < form->QueryYPRKMX->RecordCount(); ++r)
            if (form->QueryYPRKMX->Value(r, QStringLiteral("YPNM00")).toInt() == drug)
                form->DBGridEh1->selectRowNumber(r);
    }
    // Reads the drug's first line in the loaded query. The -1 for a drug without a line stays
    // distinct from 0, which is what an emptied batch shows.
    double shownBatchStock(int drug)
    {
        for (int r = 0; r < form->QueryYPRKMX->RecordCount(); ++r)
            if (form->QueryYPRKMX->Value(r, QStringLiteral("YPNM00")).toInt() == drug)
                return form->QueryYPRKMX->Value(r, QStringLiteral("PCKCSL")).toDouble();
        return -1;
    }
    // Issues boxes of a drug from the store to the outpatient pharmacy, as the issue screens do.
    void issue(int drug, double boxes)
    {
        // This number ties the header, its line and both calls at the end together, so the rows
        // have to be written before those calls.
        const QString no = frmDB->SF_YK_GETLSH(QStringLiteral("YKYPQLDH"));
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00)"
                               " VALUES (?, 24, 31, 1002, '05', '20250101', '08:00:00')"),
                {no});
        // Name, unit, pack size and prices are copied from the drug's own row; a drug number
        // without such a row would add no line.
        ExecSql(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, QLDW00, ZHL000, QLSL00, QLDJ00, GJDJ00)"
                               " SELECT ?, YPNM00, YPMC00, KCDW00, K2J000, ?, LSJ000, GJJ000 FROM BM_YD0000"
                               " WHERE YPNM00 = ?"),
                {no, boxes, drug});
        ExecSql(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(77, 24, ?, '05')"), {no});
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 77, 1002)"), {no});
        // Ends the transaction, so that a later rollback cannot take the issue back with it.
        ExecSql(QStringLiteral("Commit"));
    }
    // Reversals are recognised by their remark, a fixed text followed by the number of the
    // reversed note. The count is 0 after a refusal and 1 after one reversal.
    int reversalNotes(const QString &note)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE BZ0000 = ?"),
                        {QStringLiteral("冲销入库单") + note});
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    // The form is deleted while the fixture it was opened on is still up.
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    // The first column is a word that the test turns into a note number or, as in the first row,
    // the number itself. An empty refusal means that the note must open.
    void openingANote_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unknown number") << "999999"
                                        << "该入库单不存在！";
        QTest::newRow("entered note") << "entered"
                                      << "该入库单不存在！";
        QTest::newRow("offsetting note") << "offsetting"
                                         << "冲账入库单无法冲销！";
        QTest::newRow("short number of a confirmed note") << "short" << QString();
    }
    void openingANote()
    {
        QFETCH(QString, which);
        QFETCH(QString, refusal);
        const QString confirmed = fx.demoConfirmedNote();
        QString typed = which;
        if (which == QLatin1String("entered")) {
            typed = fx.demoEnteredNote();
        } else if (which == QLatin1String("offsetting")) {
            typed = fx.enterReceipt(10101, {{2, 1}}, QStringLiteral("10"));
            // State 3 is what a confirmation leaves when the audit is separate, so the note counts
            // as confirmed and is refused for its type 10.
            ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '3' WHERE RKDH00 = ?"), {typed});
            ExecSql(QStringLiteral("Commit"));
        } else if (which == QLatin1String("short")) {
            // A number ending in 000003 is typed as 3, since toInt drops the leading zeros; the
            // screen has to put the full number back into the edit.
            typed = QString::number(confirmed.right(6).toInt()); // the serial without its period
        }
        openScreen();
        typeNumber(typed);
        if (!refusal.isEmpty()) {
            QCOMPARE(fx.prompter->texts(), QStringList{refusal});
            QVERIFY(form->LoadedNumber().isEmpty());
            return;
        }
        QVERIFY(fx.prompter->records.isEmpty());
        QCOMPARE(form->UMEdtRKDH->text(), confirmed);
        QCOMPARE(form->LoadedNumber(), confirmed);
        QCOMPARE(form->LblRKLX->text(), QStringLiteral("正式入库"));
        QCOMPARE(form->LblGHDW->text(), QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(form->LblCGY->text(), QStringLiteral("李采购"));
        QCOMPARE(form->LblJSFS->text(), QStringLiteral("转账"));
        QCOMPARE(form->LblZKJE->text(), QStringLiteral("0.00"));
        QCOMPARE(form->QueryYPRKMX->RecordCount(), 5);
        QCOMPARE(shownBatchStock(1), 100.0); // in boxes
    }

    void reversingAPartlyIssuedAndAnUntouchedBatch()
    {
        issue(1, 30);
        const QString note = fx.demoConfirmedNote();
        openScreen();
        typeNumber(note);
        selectDrug(1);
        selectDrug(6);
        // The two answers go to the two questions; the success message between them takes none.
        fx.prompter->answer({true, true});
        form->TBtnCX->click();

        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("有药品已被出库,将以剩余批次库存冲销,是否继续?"),
                                                    QStringLiteral("冲销成功."), QStringLiteral("是否打印冲销单?")}));
        const QString reversal = fx.text(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE BZ0000 = ?"),
                                         {QStringLiteral("冲销入库单") + note});
        // The reversal's lines carry the remaining boxes as negative quantities: 100 - 30 issued
        // gives -70 for drug 1, and the untouched 50 of drug 6 gives -50.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', YPNM00, RKSL00), ';' ORDER BY YPNM00)"
                                        " FROM YK_YPRKMX WHERE RKDH00 = ?"),
                         {reversal}),
                 QStringLiteral("1/-70.000;6/-50.000"));
        QCOMPARE(fx.storeStock(1), 0.0);
        QCOMPARE(fx.storeStock(6), 0.0);
        QCOMPARE(fx.storeStock(9), 80.0);
        // the reversal note went to the printer, and the lines show what the batches hold now
        QCOMPARE(fx.printed->files.size(), 1);
        QVERIFY(fx.printed->lastText().contains(reversal));
        QCOMPARE(shownBatchStock(1), 0.0);
        QCOMPARE(shownBatchStock(9), 80.0);
    }

    void untouchedBatchesAskNoQuestion()
    {
        const QString note = fx.demoConfirmedNote();
        openScreen();
        typeNumber(note);
        selectDrug(9);
        // Meant for the print question. A question about issued batches would come first, take
        // this answer and change the texts compared below.
        fx.prompter->answer({false});
        form->TBtnCXClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("冲销成功."), QStringLiteral("是否打印冲销单?")}));
        QVERIFY(fx.printed->files.isEmpty());
        QCOMPARE(reversalNotes(note), 1);
        QCOMPARE(fx.storeStock(9), 0.0);
    }

    // An empty list in the second column means that the screen does nothing and says nothing.
    void nothingIsReversed_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no batch chosen") << "none" << QStringList{"请先选择需要冲销的入库批次,再做冲销操作."};
        QTest::newRow("partly issued, declined")
            << "declined" << QStringList{"有药品已被出库,将以剩余批次库存冲销,是否继续?"};
        QTest::newRow("another number typed without Enter") << "retyped" << QStringList{};
    }
    void nothingIsReversed()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, shown);
        issue(1, 30);
        const QString note = fx.demoConfirmedNote();
        openScreen();
        typeNumber(note);
        if (why != QLatin1String("none"))
            selectDrug(1);
        // The lines still belong to the loaded note while the edit holds another number, so the
        // screen must reverse neither.
        if (why == QLatin1String("retyped"))
            form->UMEdtRKDH->setText(fx.demoEnteredNote());
        // Taken by the question in the declined case; the other two rows end before anything is
        // asked.
        fx.prompter->answer({false});
        form->TBtnCXClick();
        QCOMPARE(fx.prompter->texts(), shown);
        QCOMPARE(reversalNotes(note), 0);
        QCOMPARE(fx.storeStock(1), 70.0);
    }

    void aBatchIsNotReversedTwice()
    {
        const QString note = fx.demoConfirmedNote();
        openScreen();
        typeNumber(note);
        selectDrug(9);
        fx.prompter->answer({false});
        form->TBtnCXClick();
        QCOMPARE(reversalNotes(note), 1);

        // the batch holds nothing any more: it counts as issued, and the database refuses it
        fx.prompter->clear();
        selectDrug(9);
        fx.prompter->answer({true});
        form->TBtnCXClick();
        // The question about issued batches, answered yes, and then the refusal as an error.
        QCOMPARE(fx.prompter->records.size(), 2);
        QCOMPARE(fx.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("所选批次已没有库存,无法冲销."));
        QCOMPARE(reversalNotes(note), 1);
        QCOMPARE(fx.storeStock(9), 0.0);
    }

    // Drug 1 came in 100 boxes: 100 x 8.50 = 850.00 and 100 x 8.125 = 812.50. Price and amount
    // have to switch together.
    void linesShowTheCopyPriceWhenAsked_data()
    {
        QTest::addColumn<QString>("copyPrice");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("amount");
        QTest::newRow("invoice price") << "N" << 8.5 << 850.0;
        QTest::newRow("copy price") << "Y" << 8.125 << 812.5;
    }
    void linesShowTheCopyPriceWhenAsked()
    {
        QFETCH(QString, copyPrice);
        QFETCH(double, price);
        QFETCH(double, amount);
        fx.setParam(QStringLiteral("YK_RKCXZDTJSY"), copyPrice);
        const QString note = fx.demoConfirmedNote();
        // The copy price must differ from the invoice price before the lines are loaded, or the
        // two rows could not be told apart.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET YGJDJ0 = 8.125 WHERE RKDH00 = ? AND YPNM00 = 1"), {note});
        openScreen();
        typeNumber(note);
        // Checked first because the two comparisons below read row 0.
        QCOMPARE(form->QueryYPRKMX->Value(0, QStringLiteral("YPNM00")).toInt(), 1);
        QCOMPARE(form->QueryYPRKMX->Value(0, QStringLiteral("FPGJDJ")).toDouble(), price);
        QCOMPARE(form->QueryYPRKMX->Value(0, QStringLiteral("GJJE00")).toDouble(), amount);
    }

    // The tool row: 冲销 and 退出, in that order; help stays out of sight.
    void theToolRow()
    {
        openScreen();
        QStringList shown;
        // isHidden tells whether the button itself was hidden, which can be asked even while its
        // window is not on screen.
        for (const QToolButton *b : form->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QLatin1String("TBtn")) && !b->isHidden())
                shown << b->objectName();
        QCOMPARE(shown, (QStringList{"TBtnCX", "TBtnExit"}));
        // The button has to exist, so that its absence from the list above comes from being
        // hidden.
        QVERIFY(form->findChild<QToolButton *>(QStringLiteral("TBtnHelp")));
    }
};

QTEST_MAIN(TestReceiptReversal)
#include "tst_rkcx.moc"
