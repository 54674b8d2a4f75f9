// The research store's confirmation and audit screens on the demo research store:
// a research note is confirmed and audited at once, under the store lock; a note
// holding a numbered package another note has taken into stock is refused, also
// when another workstation confirms it at the same moment.
#include "foundation/expandcombobox.h"
#include "foundation/receiptamounts.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/researchreceipt.h"
#include "receipt/yk_rkqr_ky.h"
#include "receipt/yk_rksh_ky.h"
#include "tst_rkqr_fixture.h"

#include <QPointer>

class TestResearchConfirmation : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_RKQR_KY> form;

    // An entered research note of project 1, hypertension, the numbered trial drug (boxes of
    // 24 at 37.45), from supplier 10101, saved as the entry screen saves it.
    QString enterNumbers(const QString &first, const QString &last, const QString &quantity = QStringLiteral("2"))
    {
        RangeEntry e;
        e.project = 1;
        e.disease = 11;
        e.trialDrug = 101;
        e.first = first;
        e.last = last;
        e.quantity = quantity;
        e.batch = QStringLiteral("XH250301");
        e.receiptDate = QStringLiteral("20261214");
        QString refusal;
        const MedicationRange range = ParseMedicationRange(first, last, refusal);
        YkQuery lines;
        lines.SQL = ResearchReceiptLinesSql();
        lines.Params = {QString()};
        lines.Open();
        for (const QVariantMap &line : RangeLines(e, range, ReceiptAmountRules{}))
            FillRangeLine(lines, lines.AppendRow(), line);
        ReceiptHead h;
        h.store = 61;
        h.operatorId = 1001;
        h.supplier = 10101;
        h.type = QStringLiteral("01");
        h.drugClass = QStringLiteral("0");
        h.project = 1;
        h.disease = 11;
        DbTransaction tx;
        const QString no = SaveResearchReceipt(h, lines, true);
        tx.commit();
        return no;
    }
    void openScreen()
    {
        form = new TfrmYK_RKQR_KY;
        form->FormShow();
        const int i = int(form->CmbGHDW->Values().indexOf(QStringLiteral("10101")));
        QVERIFY(i >= 0);
        form->CmbGHDW->SetItemIndex(i);
        form->LoadNotes();
    }
    void selectNote(const QString &number)
    {
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            if (form->QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString() == number)
                form->QueryYPRKD->SetRecNo(r);
        QCOMPARE(form->QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString(), number);
    }
    double researchStock()
    {
        return fx.number(
            QStringLiteral("SELECT COALESCE(sum(KCSL00), 0) FROM YK_YPKCXX WHERE YKBMBH = 61 AND YPNM00 = 31"));
    }

private slots:
    void init()
    {
        fx.setUp();
        StoreDeptId = 61;
        SessionEmployeeId = 1004;
    }
    void cleanup()
    {
        delete form;
        SetResearchReceiptPrinter(nullptr);
        fx.tearDown();
    }

    // Confirmed straight into stock and audited, even with the separate audit on; the
    // print goes to the research receipt's print.
    void confirmedAndAudited()
    {
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("Y"));
        QStringList printed;
        SetResearchReceiptPrinter([&printed](const QString &title, const QString &number, int mode) {
            printed << title + QLatin1Char('/') + number + QLatin1Char('/') + QString::number(mode);
        });
        const QString no = enterNumbers(QStringLiteral("001"), QStringLiteral("003"));
        openScreen();
        selectNote(no);
        QCOMPARE(form->QueryYPRKMX->Value(2, QStringLiteral("YYBH00")).toString(), QStringLiteral("003"));
        QCOMPARE(form->QueryYPRKMX->Value(2, QStringLiteral("GCBZMC")).toString(), QStringLiteral("原发性高血压"));
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("确认成功!")), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', SFSH00, SHRBH0, QRRBH0) FROM YK_YPRKD0 WHERE RKDH00=?"),
                         {no}),
                 QStringLiteral("Y/1004/1004"));
        QCOMPARE(fx.ledgerRows(no), 3);
        QCOMPARE(researchStock(), 6.0); // 3 numbers x 2 boxes
        QCOMPARE(printed, QStringList{QStringLiteral("临床试验药物入库单/") + no + QStringLiteral("/1")});
        // Audited already: the research audit does not list it.
        auto *audit = new TfrmYK_RKSH_KY;
        audit->FormShow();
        QCOMPARE(audit->QueryYPRKD->RecordCount(), 0);
        delete audit;
    }

    // With the issue-on switch "Y" the research confirmation asks for no receiving
    // department (a research note is never issued on) and confirms into the store.
    void issueOnSwitchAsksForNoDepartment()
    {
        fx.setParam(QStringLiteral("YK_RKQRSFZDCDXZYF"), QStringLiteral("Y"));
        const QString no = enterNumbers(QStringLiteral("021"), QStringLiteral("022"));
        openScreen();
        selectNote(no);
        QVERIFY(!form->IEdtLYBM->isVisibleTo(form));
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QVERIFY(!fx.prompter->shown(QStringLiteral("请选择发往部门，系统将自动增加该部门药品库存！")));
        QVERIFY2(fx.prompter->shown(QStringLiteral("确认成功!")), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        QCOMPARE(researchStock(), 4.0);
    }

    // Two notes share number 012: the first posts, the second is refused naming it.
    void overlappingNoteRefused()
    {
        const QString first = enterNumbers(QStringLiteral("010"), QStringLiteral("012"));
        const QString second = enterNumbers(QStringLiteral("012"), QStringLiteral("013"));
        openScreen();
        selectNote(first);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        selectNote(second);
        fx.prompter->clear();
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("以下用药编号已在库存中:012,不能重复入库！"));
        QCOMPARE(fx.state(first), QStringLiteral("1"));
        QCOMPARE(fx.state(second), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(second), 0);
        QCOMPARE(researchStock(), 6.0);
    }

    // Another workstation confirms the first note at the same moment: this screen waits
    // for it and refuses the second.
    void secondWorkstationRefused()
    {
        const QString first = enterNumbers(QStringLiteral("020"), QStringLiteral("021"));
        const QString second = enterNumbers(QStringLiteral("021"), QStringLiteral("022"));
        openScreen();
        selectNote(second);
        std::atomic<int> stage{0};
        QString otherError;
        std::thread other = fx.otherWorkstation(
            [first](SqlSession &s) {
                ReceiptConfirmation c;
                c.RKDH00 = first;
                c.employee = 1003;
                c.store = 61;
                ConfirmResearchReceipt(c, s);
            },
            stage, otherError);
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(fx.prompter->last(), QStringLiteral("以下用药编号已在库存中:021,不能重复入库！"));
        QCOMPARE(fx.state(first), QStringLiteral("1"));
        QCOMPARE(fx.state(second), QStringLiteral("0"));
        QCOMPARE(researchStock(), 4.0);
    }

    void storeLockRefuses_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("said");
        QTest::newRow("stock-take") << "3"
                                    << "药库正在盘点状态,不能进行任何出入库操作.";
        QTest::newRow("price change") << "5"
                                      << "药库正在调价状态,不能进行任何出入库操作.";
    }
    void storeLockRefuses()
    {
        QFETCH(QString, flag);
        QFETCH(QString, said);
        const QString no = enterNumbers(QStringLiteral("030"), QStringLiteral("030"));
        openScreen();
        selectNote(no);
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00=? WHERE BMBH00=61"), {flag});
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00='0' WHERE BMBH00=61"));
        QCOMPARE(fx.prompter->last(), said);
        QCOMPARE(fx.state(no), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(no), 0);
    }

    // A research note waiting for its audit (confirmed the ordinary way) is listed with its
    // numbers and audited like an ordinary one.
    void auditListsAndAudits()
    {
        const QString no = enterNumbers(QStringLiteral("040"), QStringLiteral("041"));
        {
            ReceiptConfirmation c;
            c.RKDH00 = no;
            c.employee = 1001;
            c.store = 61;
            c.separateAudit = true;
            DbTransaction tx;
            ConfirmReceipt(c);
            tx.commit();
        }
        QCOMPARE(fx.state(no), QStringLiteral("3"));
        auto *audit = new TfrmYK_RKSH_KY;
        audit->FormShow();
        QCOMPARE(audit->QueryYPRKD->RecordCount(), 1);
        audit->QueryYPRKD->SetRecNo(0);
        audit->LoadLines();
        QCOMPARE(audit->QueryYPRKMX->Value(1, QStringLiteral("YYBH00")).toString(), QStringLiteral("041"));
        audit->DBGridEhYRKD->selectRowNumber(0);
        fx.prompter->answer({true});
        audit->TBtnConfirmClick();
        delete audit;
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', RKZT00, SFSH00) FROM YK_YPRKD0 WHERE RKDH00=?"), {no}),
                 QStringLiteral("1/Y"));
    }
};

QTEST_MAIN(TestResearchConfirmation)
#include "tst_rkqr_ky.moc"
