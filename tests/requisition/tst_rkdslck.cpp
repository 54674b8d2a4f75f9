// Receipt-to-requisition on the demo hospital: the audited receipt offered, turned
// into one requisition for a pharmacy, changed, deleted and printed, and the
// receipts that may not be issued whole.
#include "../printing/pdfcapture.h"
#include "entryfixture.h"
#include "foundation/inputeditbde.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/receiptrequisition.h"
#include "requisition/yk_rkdslck.h"

#include <QApplication>

// Drives the receipt-to-requisition screen against a demo database and checks both what the user
// is told and what the tables hold. Qt Test calls init before a test function or data row and
// cleanup after it, so receipt is read afresh and screen lives for one run. A test usually
// prepares data through f.db, opens the screen with show(), acts through the helpers, then
// compares the last prompt, the two lists and direct SQL results. Data that the lists must reflect
// on opening has to be changed before show().
class TestRkdslck : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Null until show() creates it; owned by this class and deleted in cleanup().
    TfrmYK_RKDSLCK *screen = nullptr;
    QString receipt; // the demo's audited receipt

    void show()
    {
        screen = new TfrmYK_RKDSLCK;
        screen->show();
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // Picks the department by its key, then calls the field's exit handler directly, since no real
    // focus change happens here to trigger it.
    void choosePharmacy(int dept)
    {
        EntryFixture::choose(screen->IEdtLYBM, QStringLiteral("BMBH00=?"), {dept});
        screen->IEdtLYBMExit();
    }
    void chooseReceiver(int employee)
    {
        EntryFixture::choose(screen->IEdtJLR, QStringLiteral("YGBH00=?"), {employee});
        screen->IEdtJLRExit();
    }

    // The receipt chosen in its list, the pharmacy picked, and 增.
    void addFromReceipt(int pharmacy)
    {
        screen->DBGridEhYRKD->selectRowNumber(0);
        choosePharmacy(pharmacy);
        screen->TbtnADDClick();
    }

    // Looks the requisition up through the receipt it came from, not through the screen. With no
    // matching row the result is an empty string, which the refusal tests use as proof that
    // nothing was written.
    QString made() const
    {
        return f.db->adminValue(QStringLiteral("SELECT YPQLDH FROM YK_YPQLD0 WHERE RKDH00=?"), {receipt}).toString();
    }

    // Issues a requisition as the confirmation does.
    void issue(const QString &number)
    {
        // Both procedures run in one transaction and are committed together; the second confirms
        // the requisition number that the first has just processed.
        His().StartTransaction();
        His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {778, 24, number, QStringLiteral("05")});
        His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?,?,?)"), {number, 778, 1002});
        His().Commit();
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        receipt = f.db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE SFSH00='Y'")).toString();
    }
    void cleanup()
    {
        // Deleting a null pointer does nothing, so this also works when a test ends before show().
        // The reset keeps the next cleanup from deleting the same screen twice.
        delete screen;
        screen = nullptr;
        f.finish();
    }

    void turnsAnAuditedReceiptIntoOneRequisition()
    {
        show();
        QCOMPARE(screen->QueryYRKD->RecordCount(), 1);
        QCOMPARE(screen->QueryYRKD->Value(0, QStringLiteral("RKDH00")).toString(), receipt);
        QCOMPARE(screen->QueryLines->RecordCount(), 5);
        addFromReceipt(32);
        QCOMPARE(f.prompter->last(), QStringLiteral("申领单增加成功!"));
        const QString number = made();
        QVERIFY(!number.isEmpty());
        // LYRBH0 is expected to be NULL because addFromReceipt picks a pharmacy but no receiver.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number +
                                                          QStringLiteral("' AND CKQXBH=32 AND QLZT00='0' AND "
                                                                         "CKLXBH='05' AND LYRBH0 IS NULL")),
                 1);
        // Each line bound to its batch, the quantities and retail prices of the receipt.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX X JOIN YK_YPRKMX R ON R.YPRKPC=X.RKPC00"),
                         QStringLiteral("X.YPQLDH='") + number +
                             QStringLiteral("' AND X.QLSL00=R.RKSL00 AND X.QLDJ00=R.LSDJ00 AND X.SFSL00 IS NULL")),
                 5);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKZT00 FROM YK_YPRKD0 WHERE RKDH00=?"), {receipt}).toString(),
                 QStringLiteral("1"));
        // The receipt has moved from one list to the other: its CKZT00 is now '1', so it is no
        // longer offered, and its requisition is the single row of QuerySLDH.
        QCOMPARE(screen->QueryYRKD->RecordCount(), 0);
        QCOMPARE(screen->QuerySLDH->RecordCount(), 1);

        // Deleted: the receipt is offered again.
        screen->DBGridEhSLDH->selectRowNumber(0);
        // The answer is queued before the click because the deletion asks for confirmation while
        // the click handler is still running.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("申领单删除成功!"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("RKDH00='") + receipt + QLatin1Char('\'')), 0);
        QCOMPARE(screen->QueryYRKD->RecordCount(), 1);
    }

    // Issued without a quantity typed: every received batch goes to the pharmacy whole,
    // in the receipt's units, and the batches are left empty.
    void aRequisitionFromAReceiptIssuesWhatWasReceived()
    {
        show();
        addFromReceipt(32);
        const QString number = made();
        // Quantities are multiplied by ZHL000 so that receipt and issue compare in a common unit:
        // 10 with a factor of 20 and 200 with a factor of 1 both give 200.000. Ordering by batch
        // makes the two joined strings comparable as text.
        const QString received = QStringLiteral("SELECT string_agg(concat(YPRKPC, ':', round(RKSL00 * ZHL000, 3)), ','"
                                                " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?");
        const QString expected = f.db->adminValue(received, {receipt}).toString();
        issue(number);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number}).toString(),
                 QStringLiteral("1"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat(YPRKPC, ':', round(CKSL00 * ZHL000, 3)),"
                                                 " ',' ORDER BY YPRKPC) FROM YK_YPCKMX WHERE YPQLDH=?"),
                                  {number})
                     .toString(),
                 expected);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"),
                         QStringLiteral("RKDH00='") + receipt + QStringLiteral("' AND PCKCSL<>0")),
                 0);
        // SFSL00 is NULL until the issue fills it. IS DISTINCT FROM counts such a line as a
        // mismatch, where <> would yield NULL and let it slip through.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"),
                         QStringLiteral("YPQLDH='") + number + QStringLiteral("' AND SFSL00 IS DISTINCT FROM QLSL00")),
                 0);
    }

    void changesPharmacyAndReceiver()
    {
        show();
        addFromReceipt(32);
        const QString number = made();
        screen->DBGridEhSLDH->selectRowNumber(0);
        screen->ShowRequisitionLines();
        QCOMPARE(screen->IEdtLYBM->text(), QStringLiteral("住院药房"));
        // Only a new receiver: the requisition keeps its pharmacy.
        chooseReceiver(1003);
        screen->TbtnEditClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("申领单修改成功!"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKQXBH||'/'||LYRBH0 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number})
                     .toString(),
                 QStringLiteral("32/1003"));
        // Another pharmacy (once it stocks the drugs) and no receiver: the receiver becomes 0.
        choosePharmacy(31);
        // Pharmacy 31 has no YF_YPKCXX rows for these drugs yet, so the change is refused and all
        // five names are listed, separated by backslashes.
        screen->TbtnEditClick();
        QCOMPARE(f.prompter->last(),
                 QStringLiteral("对不起,该药房不存在药品:阿莫西林胶囊\\硝苯地平缓释片\\阿司匹林肠溶片\\"
                                "奥美拉唑肠溶胶囊\\0.9%氯化钠注射液,请先隶属!"));
        // The copied rows have a quantity of 0: the screen asks whether the pharmacy has a row for
        // the drug, not whether any is in stock.
        f.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH,YPNM00,SJKCSL) SELECT 31,YPNM00,0 FROM YF_YPKCXX"
                                   " WHERE YFBMBH=32"));
        screen->IEdtJLR->clear();
        // Pharmacy 31 is still chosen from the refused attempt, so only the receiver was cleared.
        // The cleared field is stored as 0, unlike the NULL of a newly added requisition.
        screen->TbtnEditClick();
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKQXBH||'/'||LYRBH0 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number})
                     .toString(),
                 QStringLiteral("31/0"));
    }

    // A pharmacy of 0 means none is picked. unstocked is a comma-separated list of YPNM00 keys
    // placed as it stands inside an SQL IN list, so "6,22" removes two drugs. Each row lacks one
    // thing, so the expected message can have only one cause.
    void refusals_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("pharmacy");
        QTest::addColumn<QString>("unstocked"); // drugs the pharmacy does not keep
        QTest::addColumn<QString>("message");
        QTest::newRow("no receipt chosen") << false << 32 << QString() << QStringLiteral("对不起,请先选择入库单!");
        QTest::newRow("no pharmacy") << true << 0 << QString() << QStringLiteral("对不起,请先选择领用部门!");
        QTest::newRow("a drug the pharmacy does not keep")
            << true << 32 << QStringLiteral("6") << QStringLiteral("对不起,该药房不存在药品:硝苯地平缓释片,请先隶属!");
        QTest::newRow("two of them") << true << 32 << QStringLiteral("6,22")
                                     << QStringLiteral(
                                            "对不起,该药房不存在药品:硝苯地平缓释片\\0.9%氯化钠注射液,请先隶属!");
    }
    void refusals()
    {
        QFETCH(bool, select);
        QFETCH(int, pharmacy);
        QFETCH(QString, unstocked);
        QFETCH(QString, message);
        if (!unstocked.isEmpty())
            f.db->admin(QStringLiteral("DELETE FROM YF_YPKCXX WHERE YFBMBH=32 AND YPNM00 IN (") + unstocked +
                        QLatin1Char(')'));
        show();
        if (select)
            screen->DBGridEhYRKD->selectRowNumber(0);
        if (pharmacy)
            choosePharmacy(pharmacy);
        screen->TbtnADDClick();
        QCOMPARE(f.prompter->last(), message);
        QVERIFY(made().isEmpty());
        // A refusal must also leave the receipt free: CKZT00 stays '0', so it can still be turned
        // into a requisition later.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKZT00 FROM YK_YPRKD0 WHERE RKDH00=?"), {receipt}).toString(),
                 QStringLiteral("0"));
    }

    void aPartlyIssuedReceiptIsNotOffered()
    {
        // Issued before show(), so the list is first filled when the batch already holds 160 of
        // its 200.
        issue(f.demoRequisition(32)); // 40 of the 200 bottles of one batch
        show();
        QCOMPARE(screen->QueryYRKD->RecordCount(), 0);
    }

    void aBatchIssuedCompletelyIsOfferedButRefused()
    {
        const QString number = f.demoRequisition(32);
        // Cuts the demo requisition down to drug 22 and raises it to 200, the whole batch. Issuing
        // then leaves 200 - 200 = 0 in that batch while the receipt's other batches stay
        // untouched. The list still offers such a receipt, so the refusal has to come from the add
        // itself.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH=? AND YPNM00<>22"), {number});
        f.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00=200 WHERE YPQLDH=?"), {number});
        issue(number);
        show();
        QCOMPARE(screen->QueryYRKD->RecordCount(), 1);
        addFromReceipt(32);
        QCOMPARE(f.prompter->last(), PartlyIssuedText);
        QVERIFY(made().isEmpty());
    }

    // Another workstation made the receipt's requisition after this one listed it.
    void aReceiptTakenMeanwhileIsNotTakenTwice()
    {
        show();
        // Changed after show(), so the grid still holds the receipt as a free row and the add has
        // to notice the new state in the database. The update creates no requisition, hence made()
        // must stay empty.
        f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET CKZT00='1' WHERE RKDH00=?"), {receipt});
        addFromReceipt(32);
        QCOMPARE(f.prompter->last(), ReceiptTakenText);
        QVERIFY(made().isEmpty());
    }

    void printsOnlyARequisitionsLines()
    {
        // Created before the first print click so that it covers both attempts. The single file
        // expected at the end also shows that the refused print of a receipt produced none.
        PdfCapture pdf;
        show();
        screen->DBGridEhYRKD->selectRowNumber(0);
        screen->TBtnPrintClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("对不起,您选择的是入库单,请选择申领单!"));
        addFromReceipt(32);
        screen->DBGridEhSLDH->selectRowNumber(0);
        screen->ShowRequisitionLines();
        screen->TBtnPrintClick();
        QCOMPARE(pdf.files.size(), 1);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("药品申领单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("领用部门:住院药房")));
        QVERIFY(text.contains(QStringLiteral("№") + made()));
        QVERIFY(text.contains(QStringLiteral("阿莫西林胶囊")));
        QVERIFY(text.contains(QStringLiteral("打印日期：")));
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestRkdslck)
#include "tst_rkdslck.moc"
