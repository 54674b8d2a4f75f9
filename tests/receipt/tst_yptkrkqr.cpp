// The return-to-store confirmation and audit screens: what they list, a confirmation
// that posts or refuses as one whole, the store locks, the print hook after the step,
// and the audit of several returns (including those left waiting in "3").
#include "foundation/gridfrozen.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "receipt/storereturn.h"
#include "receipt/yk_yptkrkqr.h"
#include "receipt/yk_yptkrksh.h"
#include "tst_rkqr_fixture.h"

#include <QPointer>

// Tests the two screens that take a stored return further: confirmation and audit. Notes are
// entered through the fixture, not through the entry screen, and a form is opened afterwards so
// that its list contains them. Answers to the coming questions are queued before the button
// handler is called, in the order in which the questions appear. Results are read from the notes'
// state, the ledger and stock tables, the refreshed list and the calls collected by the print
// hook.
class TestStoreReturnScreens : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_YPTKRKQR> confirmForm;
    QPointer<TfrmYK_YPTKRKSH> auditForm;
    // Calls to the print hook as "number/reprint/slot"; "/0/2" at the end is a first print, not a
    // reprint, in slot 2.
    QStringList printed;

    // Overwrites the stock of pharmacy 31, converting the units with the drug's K2J000; a second
    // call replaces the first figure.
    void pharmacyHolds(int drug, double units)
    {
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL)"
                                    " SELECT 31, YPNM00, KCDW00, K2J000 * ? FROM BM_YD0000 WHERE YPNM00 = ?"
                                    " ON CONFLICT (YFBMBH, YPNM00) DO UPDATE SET SJKCSL = EXCLUDED.SJKCSL"),
                     {units, drug});
    }
    TfrmYK_YPTKRKQR *openConfirmation()
    {
        // FormShow() is called by hand and fills the list, so the notes a test wants to see must
        // be stored before this.
        confirmForm = new TfrmYK_YPTKRKQR;
        confirmForm->FormShow();
        return confirmForm;
    }
    TfrmYK_YPTKRKSH *openAudit()
    {
        auditForm = new TfrmYK_YPTKRKSH;
        auditForm->FormShow();
        return auditForm;
    }
    // Gives the note numbers in the order of the list. It reads by row number and leaves the
    // current record alone, so it can be called between selecting a note and acting on it.
    static QStringList listed(YkQuery *q)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, QStringLiteral("RKDH00")).toString();
        return out;
    }
    void selectNote(YkQuery *q, const QString &number)
    {
        // indexOf() gives -1 for a note that is not listed; the check stops the helper before that
        // could be used as a record position.
        const int row = int(listed(q).indexOf(number));
        QVERIFY(row >= 0);
        q->SetRecNo(row);
    }

private slots:
    void init()
    {
        fx.setUp();
        printed.clear();
        // Replaces the program-wide print route, so nothing is really printed. The lambda holds
        // this test object, which is why cleanup() puts back a default set of routes.
        DocumentScreenRoutes().PrintStockReturn = [this](const QString &number, bool reprint, int slot) {
            printed << QStringLiteral("%1/%2/%3").arg(number).arg(reprint).arg(slot);
        };
    }
    void cleanup()
    {
        // Either pointer may be null, as most tests open one screen; deleting null does nothing.
        delete confirmForm;
        delete auditForm;
        DocumentScreenRoutes() = DocumentRoutes();
        fx.tearDown();
    }

    void listsEnteredReturnsNewestFirst()
    {
        const QString older = fx.enterReceipt(31, {{1, 1}}, StoreReturnType);
        const QString newer = fx.enterReceipt(41, {{6, 1}}, StoreReturnType);
        fx.enterReceipt(10101, {{1, 1}}); // a receipt from a supplier
        openConfirmation();
        // The demo hospital's own return waits too, older than both.
        QCOMPARE(listed(confirmForm->QueryYPRKDSH).mid(0, 2), (QStringList{newer, older}));
        // Two returns entered here and the hospital's own make three, so the supplier's receipt
        // has been left out.
        QCOMPARE(listed(confirmForm->QueryYPRKDSH).size(), 3);
        QCOMPARE(confirmForm->QueryYPRKDSH->Value(0, QStringLiteral("BMMC00")).toString(), QStringLiteral("内科病区"));
        // The lines shown belong to the current note, the newest one, which has a single line.
        QCOMPARE(confirmForm->QueryYPRKMX->RecordCount(), 1);
    }

    // At site "13" the drug code, name, form and unit of the lines stay in place.
    void linesKeepTheirFirstColumnsAtSite13_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("site 13") << "13"
                                 << QStringList{QStringLiteral("YPBM00"), QStringLiteral("YPMC00"),
                                                QStringLiteral("YPGG00"), QStringLiteral("RKDW00")};
        QTest::newRow("elsewhere") << "0" << QStringList{};
    }
    void linesKeepTheirFirstColumnsAtSite13()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, fields);
        // Stored before the form opens, because the columns are already frozen when FormShow()
        // returns.
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        openConfirmation();
        QStringList frozen;
        // Names are put in upper case so that the comparison does not depend on how the grid
        // spells them. The order counts too; at other sites the list must be empty.
        for (int c : GridFrozenColumns(confirmForm->DBGridEh2))
            frozen << confirmForm->DBGridEh2->column(c).FieldName.toUpper();
        QCOMPARE(frozen, fields);
    }

    void confirmPostsAndPrintsOnYes()
    {
        pharmacyHolds(1, 10);
        const QString no = fx.enterReceipt(31, {{1, 4}}, StoreReturnType);
        openConfirmation();
        selectNote(confirmForm->QueryYPRKDSH, no);
        // The first yes is for the confirmation, the second for printing.
        fx.prompter->answer({true, true});
        confirmForm->TBtnConfirmClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("确认成功!")), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(fx.prompter->texts().first(), QStringLiteral("该退库单将确认入库,是否继续?"));
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        QCOMPARE(fx.ledgerRows(no), 1);
        QCOMPARE(printed, QStringList{no + QStringLiteral("/0/2")});
        // A confirmed note has to leave the list without the form being opened again.
        QVERIFY(!listed(confirmForm->QueryYPRKDSH).contains(no));
    }

    // The demo hospital's return from the inpatient pharmacy confirms as it stands.
    void demoReturnConfirms()
    {
        const QString no = fx.text(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH = '06' AND RKZT00 = '0'"));
        // Read before confirming, since the expected stock is worked out from it.
        const double held = fx.number(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 32 AND YPNM00 = 9"));
        const double k = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = 9"));
        openConfirmation();
        selectNote(confirmForm->QueryYPRKDSH, no);
        QCOMPARE(confirmForm->QueryYPRKDSH->FieldValue(QStringLiteral("BMMC00")).toString(),
                 QStringLiteral("住院药房"));
        // Yes to confirming, no to printing: the posting must stand and the print hook must not be
        // called.
        fx.prompter->answer({true, false});
        confirmForm->TBtnConfirmClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("确认成功!")), qPrintable(fx.prompter->texts().join('|')));
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        // Stock is kept in base units, so the 5 units returned take 5 * K2J000 off the pharmacy's
        // figure.
        QCOMPARE(fx.number(QStringLiteral("SELECT SJKCSL FROM YF_YPKCXX WHERE YFBMBH = 32 AND YPNM00 = 9")),
                 held - 5 * k);
        QVERIFY(printed.isEmpty());
    }

    // A failure inside the confirmation (the pharmacy holds too little) shows the
    // database's words and leaves the note entered, listed and unposted.
    void confirmFailureLeavesNothingPosted()
    {
        // 2 units are held against 4 returned. The fixture stores the note without the entry
        // screen's check, so the shortage first comes to light on confirming.
        pharmacyHolds(1, 2);
        const QString no = fx.enterReceipt(31, {{1, 4}}, StoreReturnType);
        const double before = fx.storeStock(1);
        openConfirmation();
        selectNote(confirmForm->QueryYPRKDSH, no);
        // One answer is enough, as the question about printing must not come after a failure.
        fx.prompter->answer({true});
        confirmForm->TBtnConfirmClick();
        const QString name = fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = 1"));
        QVERIFY2(fx.prompter->shown(name + QStringLiteral("库存不足无法出库")),
                 qPrintable(fx.prompter->texts().join('|')));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(fx.state(no), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(no), 0);
        // The store's own stock is compared as well, to show that no half of the movement between
        // pharmacy and store remained.
        QCOMPARE(fx.storeStock(1), before);
        QVERIFY(printed.isEmpty());
        QVERIFY(listed(confirmForm->QueryYPRKDSH).contains(no));
    }

    // The lock values are written to the store's FYBZ00. Both stop a confirmation, but an audit is
    // stopped by the price change and goes on during a stock-take.
    void storeLocks_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("auditGoesOn");
        QTest::newRow("stock-take") << "3"
                                    << "药库正在盘点状态,不能进行任何出入库操作." << true;
        QTest::newRow("price change") << "5"
                                      << "药库正在调价状态,不能进行任何出入库操作." << false;
    }
    void storeLocks()
    {
        QFETCH(QString, lock);
        QFETCH(QString, text);
        QFETCH(bool, auditGoesOn);
        // One note stays entered for the confirmation screen; the other is taken to the waiting
        // state for the audit screen.
        const QString entered = fx.enterReceipt(41, {{1, 1}}, StoreReturnType);
        const QString waiting = fx.enterReceipt(41, {{6, 1}}, StoreReturnType);
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("Y"));
        {
            // This confirmation is committed before the lock is set. With separateAudit the ward's
            // return stops in state "2" instead of going straight to "1".
            StoreReturnConfirmation c;
            c.number = waiting;
            c.separateAudit = true;
            c.employee = 1002;
            DbTransaction tx;
            ConfirmStoreReturn(c);
            tx.commit();
        }
        QCOMPARE(fx.state(waiting), QStringLiteral("2"));
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {lock});

        openConfirmation();
        selectNote(confirmForm->QueryYPRKDSH, entered);
        fx.prompter->answer({true});
        confirmForm->TBtnConfirmClick();
        QVERIFY(fx.prompter->shown(text));
        QCOMPARE(fx.state(entered), QStringLiteral("0"));

        // The confirmation has just shown the lock text; without clearing it, the check on the
        // audit would find that old prompt.
        fx.prompter->clear();
        openAudit();
        selectNote(auditForm->QueryYPRKDSH, waiting);
        fx.prompter->answer({true, false});
        auditForm->TBtnConfirmClick();
        // The lock text must appear exactly when the audit is held back, and the note's state must
        // agree with it.
        QCOMPARE(fx.prompter->shown(text), !auditGoesOn);
        QCOMPARE(fx.state(waiting), auditGoesOn ? QStringLiteral("1") : QStringLiteral("2"));
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
    }

    // Ticked returns are audited together, those confirmed to wait for a separate
    // audit ("3") included; only the current one is printed.
    void auditsTickedReturns()
    {
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("Y"));
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        pharmacyHolds(1, 10);
        QStringList notes;
        // The middle note comes from the pharmacy and waits in "3" after confirmation, while a
        // ward's return waits in "2" as in storeLocks(). Ticking all three mixes both states in
        // one audit.
        for (int dept : {41, 31, 41}) {
            const QString no = fx.enterReceipt(dept, {{1, 1}}, StoreReturnType);
            StoreReturnConfirmation c;
            c.number = no;
            c.separateAudit = true;
            c.employee = 1002;
            // One transaction for each note, committed inside the loop, so the next note starts
            // from a finished confirmation.
            DbTransaction tx;
            ConfirmStoreReturn(c);
            tx.commit();
            notes << no;
        }
        QCOMPARE(fx.state(notes.at(1)), QStringLiteral("3"));
        openAudit();
        // The list follows the order of entry, oldest first, unlike the confirmation screen. The
        // hospital's own return is absent because it has not been confirmed.
        QCOMPARE(listed(auditForm->QueryYPRKDSH), notes);
        for (int r = 0; r < 3; ++r)
            auditForm->QueryYPRKDSH->SetValue(r, QStringLiteral("FLAG00"), QStringLiteral("1"));
        // The current note is neither first nor last, so a print of the wrong one would show in
        // the number collected.
        auditForm->QueryYPRKDSH->SetRecNo(1);
        fx.prompter->answer({true, true});
        auditForm->TBtnConfirmClick();
        QVERIFY2(fx.prompter->shown(QStringLiteral("确认成功!")), qPrintable(fx.prompter->texts().join('|')));
        // The question names the notes in list order, quoted and separated by commas.
        QCOMPARE(
            fx.prompter->texts().first(),
            QStringLiteral("以下单据号将被审核:('%1','%2','%3'),是否继续?").arg(notes.at(0), notes.at(1), notes.at(2)));
        for (const QString &no : notes) {
            QCOMPARE(fx.state(no), QStringLiteral("1"));
            // For each note there must be exactly one ledger row that is marked as audited and
            // carries an audit date.
            QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND SFSH00 = 'Y'"
                                             " AND SHRQ00 IS NOT NULL"),
                              {no}),
                     1);
        }
        QCOMPARE(printed, QStringList{notes.at(1) + QStringLiteral("/0/2")});
        QVERIFY(auditForm->QueryYPRKDSH->IsEmpty());
    }
};

QTEST_MAIN(TestStoreReturnScreens)
#include "tst_yptkrkqr.moc"
