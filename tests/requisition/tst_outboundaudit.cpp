// The audit screens of transfers, losses and supplier returns: auditing selected
// documents marks their heads and issue ledger rows, prints the current one, and is
// refused by the store lock of each family; the return audit's invoice check, its
// supplier field and its payment notice; the loss audit closes when nothing is left.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "outboundfixture.h"
#include "requisition/outboundaudit.h"
#include "requisition/outboundconfirm.h"
#include "requisition/yk_dbcksh.h"
#include "requisition/yk_ypbssp.h"
#include "requisition/yk_ypthcksh.h"

#include <QPointer>

using outboundfixture::Line;

// Issues real documents through the choose and confirm procedures, opens the screen of their
// family and presses its confirm button, with queued answers standing in for the user. Results are
// read from three places: the texts the prompter showed, the audit flags in the database, and the
// printed list, which the replaced print routes fill. The fixture, the form and that list are
// shared by the helpers and tests, so init and cleanup rebuild them around each data row.
// Documents must be issued before the screen opens, because the tests work on the list it loads
// then.
class TestOutboundAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // A QPointer because the loss screen can destroy itself after its last audit; the pointer then
    // turns null, and the delete in cleanup does nothing.
    QPointer<TOutboundAudit> form;
    QStringList printed;

    // FormShow is called directly and the window itself is not shown here, which is why visibility
    // is later asked with isVisibleTo rather than isVisible.
    void openScreen(OutboundFamily family)
    {
        switch (family) {
        case OutboundFamily::Transfer:
            form = new TfrmYK_DBCKSH;
            break;
        case OutboundFamily::Loss:
            form = new TfrmYK_YPBSSP;
            break;
        case OutboundFamily::SupplierReturn:
            form = new TfrmYK_YPTHCKSH;
            break;
        }
        form->FormShow();
    }
    // An issued document of the family.
    QString issue(OutboundFamily family, const QList<Line> &lines)
    {
        const QString no = outboundfixture::enter(*fx.db, family, lines);
        DbTransaction t;
        // Batches are chosen before the confirmation, in the same transaction and with the same
        // 66, document number and family in both calls.
        ChooseOutboundBatches(outboundfixture::issueOf(family), 66, 24, no, His());
        ConfirmOutbound(outboundfixture::issueOf(family), no, 66, 1003, His());
        t.commit();
        return no;
    }
    QString audited(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT SFSH00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no});
    }
    int auditedRows(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SFSH00 = 'Y'"), {no});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Marks the documents already in the database as audited, so the screens list just those a
        // test issues; the record count of 2 and the closing of the emptied loss screen depend on
        // it.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET SFSH00 = 'Y' WHERE SFSH00 = 'N'"));
        // With Y the return screen offers its supplier combo box, with N the look-up field
        // instead; the test of the look-up switches this before opening the screen.
        fx.setParam(QStringLiteral("YK_THDWSFXSCXLK"), QStringLiteral("Y"));
        printed.clear();
        // A reference to the shared routes, so these assignments reach the screens. The lambdas
        // capture this test object and must be reset in cleanup.
        OutboundRoutes &r = OutboundScreenRoutes();
        r.PrintTransfer = [this](const QString &no, bool) { printed << QStringLiteral("transfer ") + no; };
        r.PrintLossNote = [this](const QString &no, bool) { printed << QStringLiteral("loss ") + no; };
        r.PrintSupplierReturn = [this](const QString &no, int flag, int slot) {
            printed << QStringLiteral("return %1 %2 %3").arg(no).arg(flag).arg(slot);
        };
        // The fields are joined with bars in parameter order, and an empty field still leaves its
        // place, so a value passed in the wrong position shows up in the comparison.
        r.PrintPaymentNotice = [this](const QString &receipts, const QString &returns, const QString &className,
                                      const QString &settlement, const QString &supplier, const QString &receiptNos,
                                      const QString &returnNos) {
            printed << QStringList{QStringLiteral("notice"),
                                   receipts,
                                   returns,
                                   className,
                                   settlement,
                                   supplier,
                                   receiptNos,
                                   returnNos}
                           .join(QLatin1Char('|'));
        };
    }
    void cleanup()
    {
        // The form goes first, while the routes and the fixture's database it was opened on still
        // exist.
        delete form;
        ResetOutboundScreenRoutes();
        fx.tearDown();
    }

    // Two selected documents: both heads and their issue rows audited, the current one printed.
    void auditingTwoSelectedDocuments_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("print");
        QTest::newRow("transfer") << OutboundFamily::Transfer << QStringLiteral("以下单据号将被审核:(%1),是否继续?")
                                  << QStringLiteral("transfer %1");
        QTest::newRow("loss") << OutboundFamily::Loss << QStringLiteral("以下单据号将被审核:(%1),是否继续?")
                              << QStringLiteral("loss %1");
        // This family's question has no brackets around the numbers, and its print route also
        // receives flag 0 and slot 6.
        QTest::newRow("supplier return") << OutboundFamily::SupplierReturn
                                         << QStringLiteral("以下单据号将被审核:%1,是否继续?")
                                         << QStringLiteral("return %1 0 6");
    }
    void auditingTwoSelectedDocuments()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(QString, question);
        QFETCH(QString, print);
        // The documents differ in line count, two against one, so the ledger check below expects 2
        // and 1 audited rows and would notice rows credited to the wrong document.
        const QString a = issue(family, {{1, 5}, {9, 4}});
        const QString b = issue(family, {{11, 3}});
        openScreen(family);
        QCOMPARE(form->QuerySLDH->RecordCount(), 2);
        form->DBGridEhSLDH->selectAll();
        // Read before confirming, since the audit empties the list and the loss screen may be gone
        // afterwards.
        const QString current = form->CurrentNumber();
        // Two answers for three texts: yes to the audit question and yes to printing; the
        // confirmation message between them takes none.
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{question.arg(QStringLiteral("'%1','%2'").arg(a, b)), ConfirmedText,
                                                    QStringLiteral("是否打印?")}));
        QCOMPARE(printed, QStringList{print.arg(current)});
        QCOMPARE(audited(a), QStringLiteral("Y"));
        QCOMPARE(audited(b), QStringLiteral("Y"));
        QCOMPARE(auditedRows(a), 2);
        QCOMPARE(auditedRows(b), 1);
        QCOMPARE(fx.text(QStringLiteral("SELECT SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {a}), QStringLiteral("1002"));
        // The form disappears only once the event loop runs, so the check polls for it instead of
        // testing at once.
        if (family == OutboundFamily::Loss)
            QTRY_VERIFY(form.isNull()); // nothing is left to audit
        else
            QCOMPARE(form->CmbDCBM->count(), 0);
    }

    void nothingSelected()
    {
        issue(OutboundFamily::Transfer, {{1, 5}});
        // In mode 1 a document counts by its tick, not by the grid selection, so selecting all
        // rows without ticking one still leaves nothing to audit.
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        openScreen(OutboundFamily::Transfer);
        form->DBGridEhSLDH->selectAll();
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请选择单据后再审核.")});
    }

    void theStoreLock_data()
    {
        QTest::addColumn<OutboundFamily>("family");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the audit must go through: flag 3 stops the loss screen but
        // neither transfers nor returns, whereas flag 5 stops transfers too.
        QTest::newRow("transfer during a stock-take") << OutboundFamily::Transfer << "3" << QString();
        QTest::newRow("return during a stock-take") << OutboundFamily::SupplierReturn << "3" << QString();
        QTest::newRow("loss during a stock-take")
            << OutboundFamily::Loss << "3" << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("transfer during a price change")
            << OutboundFamily::Transfer << "5" << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
        QTest::newRow("loss during a price change")
            << OutboundFamily::Loss << "5" << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    void theStoreLock()
    {
        QFETCH(OutboundFamily, family);
        QFETCH(QString, flag);
        QFETCH(QString, refusal);
        const QString no = issue(family, {{1, 5}});
        // The flag is set after issuing, so only the audit meets the lock. Store 24 is the one
        // issue() takes its batches from.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        openScreen(family);
        form->DBGridEhSLDH->selectAll();
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->shown(refusal), !refusal.isEmpty());
        QCOMPARE(audited(no), refusal.isEmpty() ? QStringLiteral("Y") : QStringLiteral("N"));
    }

    void site23WantsAnInvoiceNumberOnEveryReturnLine()
    {
        fx.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("23"));
        const QString no = issue(OutboundFamily::SupplierReturn, {{1, 5}, {9, 4}});
        // One blank line out of two is enough to hold back the whole document. No answer is
        // queued, as the refusal comes before the audit question.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET FPH000 = ' ' WHERE YPQLDH = ? AND YPNM00 = 9"), {no});
        openScreen(OutboundFamily::SupplierReturn);
        form->DBGridEhSLDH->selectAll();
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("发票号为空，不允许退货")});
        QCOMPARE(audited(no), QStringLiteral("N"));
    }

    void withTheLookupAndNoSupplierNoReturnIsListed()
    {
        fx.setParam(QStringLiteral("YK_THDWSFXSCXLK"), QStringLiteral("N"));
        issue(OutboundFamily::SupplierReturn, {{1, 5}});
        openScreen(OutboundFamily::SupplierReturn);
        QVERIFY(form->edt_DCBM->isVisibleTo(form));
        QVERIFY(!form->CmbDCBM->isVisibleTo(form));
        QVERIFY(form->QuerySLDH->IsEmpty());
    }

    // The payment notice is offered only when the documents are ticked.
    void thePaymentNoticeOfTheAuditedReturns_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("offered");
        QTest::newRow("ticked") << QStringLiteral("1") << true;
        QTest::newRow("selected") << QStringLiteral("0") << false;
    }
    void thePaymentNoticeOfTheAuditedReturns()
    {
        QFETCH(QString, mode);
        QFETCH(bool, offered);
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), mode);
        const QString no = issue(OutboundFamily::SupplierReturn, {{1, 5}});
        openScreen(OutboundFamily::SupplierReturn);
        // Ticks the only row and then selects it as well, so the document is picked in both modes
        // and the mode alone decides whether the notice is offered.
        form->QuerySLDH->SetValue(0, QStringLiteral("FLAG00"), QStringLiteral("1"));
        form->DBGridEhSLDH->selectAll();
        const QString className = fx.text(QStringLiteral("SELECT B.LBMC00 FROM BM_YPLB00 B, BM_YD0000 D"
                                                         " WHERE B.LBBH00 = D.LBBH00 AND D.YPNM00 = 1"));
        // Yes to the audit, no to printing the return, yes to the notice. Declining the print
        // leaves the notice as the only possible entry in printed; in mode 0 the third answer is
        // not used.
        fx.prompter->answer({true, false, true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->shown(QStringLiteral("是否打印付款通知书?")), offered);
        const QString quoted = QStringLiteral("'%1'").arg(no);
        // Receipts, settlement and receipt numbers stay empty, while the quoted return number
        // appears twice, as the returns and as the return numbers:
        // notice||'no'|class||10101||'no'.
        const QStringList notice{QStringLiteral("notice"), QString(), quoted, className, QString(),
                                 QStringLiteral("10101"),  QString(), quoted};
        QCOMPARE(printed, offered ? QStringList{notice.join(QLatin1Char('|'))} : QStringList());
        QCOMPARE(audited(no), QStringLiteral("Y"));
    }
};

QTEST_MAIN(TestOutboundAudit)
#include "tst_outboundaudit.moc"
