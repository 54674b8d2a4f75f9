// The issue correction: chosen lines of an issued document reversed by a reversal
// document of the same kind that puts exactly the issued batches back (store, batch,
// pharmacy and ledger), a second reversal of the same lines refused, the locked store
// refusing, and the reversal printed with the note of the document's kind. After
// every test the stock per batch and per drug must equal the ledger.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/issuecorrection.h"
#include "requisition/yk_ckcx.h"
#include "requisitionfixture.h"
#include "screenfixture.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <thread>
#include <vector>

using namespace requisitionfixture;

// Each test starts from a freshly set-up fixture, enters and issues a document, reverses lines of
// it and compares text snapshots of stock and values taken before and after. The reversal runs
// either through the screen, with its grid, tool buttons and prompts, or by calling
// ReverseIssueLines directly where sessions or line lists matter more than the screen. Prompter
// answers have to be queued before the button is clicked, because the click runs through the
// questions. A snapshot is useful only if it is taken at the right moment: before the issue for
// what must return, after it for what must stay.
class TestIssueCorrection : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Stays null in tests that open no screen and turns null again when the form is deleted, so
    // cleanup can delete it unconditionally.
    QPointer<TfrmYK_CKCX> form;

    // An issued document of the kind to the destination, one line per ask, issued from
    // the batch choice as the confirmation screens issue it.
    QString issued(const QList<Ask> &asks, const QString &kind = QStringLiteral("05"), int destination = 31)
    {
        const QString no = enter(*fx.db, asks, destination);
        // enter writes every requisition with kind "05"; the kind is changed before the batch
        // choice, which receives it as a parameter and should agree with the header.
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET CKLXBH = ? WHERE YPQLDH = ?"), {kind, no});
        DbTransaction t;
        // The batch choice comes first and the issue second, both under the number 88, in one
        // transaction. The two routines take their arguments in different orders: here 88 leads
        // and the document number follows, in the next call it is the reverse.
        His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?, 24, ?, ?)"), {88, no, kind});
        His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, ?, ?)"), {no, 88, 1002});
        t.commit();
        return no;
    }
    // The key of the drug's line in the document, which ReverseIssueLines takes with a "*" behind
    // it. The tests enter a drug at most once per document, so the pair identifies one row.
    qint64 lineOf(const QString &no, int drug)
    {
        return fx.value(QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = ?"), {no, drug})
            .toLongLong();
    }
    // Every batch of the drugs with its stock and values, and the drugs' store and pharmacy stock.
    QString books(const QString &drugs)
    {
        // One sorted string, so that two snapshots can be compared whatever order the rows come
        // in: "B" entries are batches, "S" the store's totals, "P" pharmacy stock. Pharmacy rows
        // with zero stock are left out, because an issue may create a row that the reversal brings
        // back to zero, and that must read the same as no row at all. The drug list is
        // comma-separated, "1,9" becoming the array {1, 9}, and is bound once for each of the
        // three parts.
        return fx.text(
            QStringLiteral(
                "SELECT string_agg(x, ' ' ORDER BY x) FROM ("
                " SELECT concat('B', m.YPRKPC, ':', m.PCKCSL, '/', m.PCKCJE, '/', m.PCGJJE) AS x"
                "   FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00 = m.RKDH00"
                "  WHERE h.RKZT00 <> '0' AND m.CXRKPC IS NULL AND m.YPNM00 = ANY (string_to_array(?, ',')::int[])"
                " UNION ALL SELECT concat('S', YPNM00, ':', JLKCSL, '/', KCJE00, '/', KCGJJE) FROM YK_YPKCXX"
                "  WHERE YKBMBH = 24 AND YPNM00 = ANY (string_to_array(?, ',')::int[])"
                " UNION ALL SELECT concat('P', YFBMBH, '-', YPNM00, ':', SJKCSL) FROM YF_YPKCXX"
                "  WHERE SJKCSL <> 0 AND YPNM00 = ANY (string_to_array(?, ',')::int[])) b"),
            {drugs, drugs, drugs});
    }
    void openScreen()
    {
        // FormShow is called directly and the window itself is not shown, which is why theToolRow
        // asks isHidden and not isVisible.
        form = new TfrmYK_CKCX;
        form->FormShow();
    }
    void load(const QString &typed)
    {
        form->UMEdtSLDH->setText(typed);
        // Setting the text is followed by the Return key handler, called directly, so the document
        // is loaded or refused before this returns.
        form->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    }
    // The row's position in the loaded list, or -1 when the drug is not offered. The result is
    // also used as the grid's row number.
    int rowOfDrug(int drug) const
    {
        for (int r = 0; r < form->QuerySLMX->RecordCount(); ++r)
            if (form->QuerySLMX->Value(r, QStringLiteral("YPNM00")).toInt() == drug)
                return r;
        return -1;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each row of a data table too, so every case gets its
    // own setup.
    void init() { fx.setUp(); }
    void cleanup()
    {
        // The form goes before the fixture, so that it is gone when the fixture is torn down.
        delete form;
        fx.tearDown();
    }

    // Drug 1 is issued from two batches (its earliest, 100 boxes, emptied, and a later
    // one); reversing its line puts both batches, the store and the receiving pharmacy
    // back as they were before the issue, while drug 9's line stays issued.
    void reversalPutsTheIssuedBatchesBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("destination");
        QTest::newRow("requisition to a pharmacy") << QStringLiteral("05") << 31;
        QTest::newRow("loss") << QStringLiteral("06") << 88888;
        QTest::newRow("transfer") << QStringLiteral("21") << 41;
    }
    void reversalPutsTheIssuedBatchesBack()
    {
        QFETCH(QString, kind);
        QFETCH(int, destination);
        // Adds 50 boxes expiring 20291231. The 120 asked below then take the 100 of the earliest
        // batch and 20 of this one, leaving 30. The snapshot has to follow this receipt, or the
        // new batch would count as a difference.
        receiveLaterBatches(*fx.db, {{1, 50}});
        const QString before = books(QStringLiteral("1"));
        const QString no = issued({{9, 5}, {1, 120}}, kind, destination);
        // Taken after the issue, unlike the one for drug 1, since drug 9 must keep its issued
        // state through the reversal.
        const QString issuedBooks9 = books(QStringLiteral("9"));
        // Makes sure the issue really spread over two batches; with one batch the test would say
        // nothing about how a quantity is divided on its way back.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ? AND YPNM00 = 1"), {no}), 2);

        openScreen();
        load(no);
        QCOMPARE(form->LoadedNumber(), no);
        QCOMPARE(form->stCKLX->text(),
                 fx.text(QStringLiteral("SELECT CKLXMC FROM BM_YKCKLX WHERE CKLXBH = ?"), {kind}).trimmed());
        QCOMPARE(form->QuerySLMX->RecordCount(), 2);
        // Drug 9 was entered first, so the row is looked up by drug and not assumed from the order
        // of the asks.
        form->DBGridEh1->selectRowNumber(rowOfDrug(1));
        // Declines the printing question that follows a successful reversal.
        fx.prompter->answer({false});
        ClickControl(form, QStringLiteral("TBtnCX"));
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("冲销成功."), QStringLiteral("是否打印冲销单?")}));

        QCOMPARE(books(QStringLiteral("1")), before);
        QCOMPARE(books(QStringLiteral("9")), issuedBooks9);
        const QString reversal = form->LastReversal();
        // The reversal is itself an issued document (state 1) with the original's kind and
        // destination, for example "06/88888/1" for the loss.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(CKLXBH, '/', CKQXBH, '/', QLZT00) FROM YK_YPQLD0"
                                        " WHERE YPQLDH = ?"),
                         {reversal}),
                 QStringLiteral("%1/%2/1").arg(kind).arg(destination));
        // The whole line comes back as one negative quantity, although two batches supplied it.
        // "F" marks a reversal line; a line still open to reversal carries "Z", as refusals
        // checks.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(YPNM00, ':', SFSL00, ':', CXBZ00) FROM YK_YPQLMX"
                                        " WHERE YPQLDH = ?"),
                         {reversal}),
                 QStringLiteral("1:-120.000:F"));
        // Summed because one document may have several ledger rows; together they must cancel the
        // 120 issued.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(FCSL00) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {reversal}), -120.0);
        // the list offers only what is still issued
        QCOMPARE(form->QuerySLMX->RecordCount(), 1);
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("YPNM00")).toInt(), 9);
    }

    // A batch whose purchase amount is the invoice's (10.00 for 300 at 0.0333, not 9.99):
    // the issue that empties it takes 10.00, and its reversal puts back 10.00.
    void reversalPutsBackTheValueTheIssueTook()
    {
        const QString note = fx.text(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')"));
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                    " LBBH00) VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
                     {note});
        // Inserted by hand because receiveLaterBatches derives the amount as price times quantity,
        // which would give round(0.0333 * 300, 2) = 9.99 and hide the cent this test is about.
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                    " FPGJDJ, KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ)"
                                    " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 300, 0.0333, 1, 10.00, 0.0333,"
                                    " 'P300', '20281231' FROM BM_YD0000 WHERE YPNM00 = 3"),
                     {note});
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {note});
        const QString before = books(QStringLiteral("3"));
        // Confirms that 10.00 reached the books before anything is issued; otherwise the final
        // comparison could succeed on a rounded amount.
        QVERIFY2(before.contains(QStringLiteral("/10.00")), qPrintable(before));
        const QString no = issued({{3, 300}});
        {
            DbTransaction t;
            ReverseIssueLines(no, QStringLiteral("%1*").arg(lineOf(no, 3)), 1002, His());
            t.commit();
        }
        QCOMPARE(books(QStringLiteral("3")), before);
    }

    // A second reversal of the same line, here by another workstation's list still
    // showing it, is refused and changes nothing.
    void reversingTheSameLinesTwiceIsRefused()
    {
        const QString no = issued({{1, 10}, {9, 5}});
        const QString star = QStringLiteral("%1*").arg(lineOf(no, 1));
        {
            DbTransaction t;
            ReverseIssueLines(no, star, 1002, His());
            t.commit();
        }
        // The baseline is the state after the first, valid reversal, so the refused attempt has to
        // leave that one standing.
        const QString after = books(QStringLiteral("1,9"));
        const int documents = fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0"));
        try {
            DbTransaction t;
            // The list mixes the line already reversed with drug 9's, which is still open. One bad
            // line must refuse the whole list, so drug 9 stays issued as well.
            ReverseIssueLines(no, star + QStringLiteral("%1*").arg(lineOf(no, 9)), 1002, His());
            t.commit();
            // Reached only if the second reversal was committed; the expected path leaves through
            // the DbError, which names the refused line and its document.
            QFAIL("reversed twice");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("明细%1不是出库单%2未冲销的明细.").arg(lineOf(no, 1)).arg(no));
        }
        QCOMPARE(books(QStringLiteral("1,9")), after);
        // No header of a reversal may remain from the refused attempt.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0")), documents);
    }

    // Two workstations reverse the same line at once: one reversal, one refusal, the
    // batches back exactly once.
    void twoWorkstationsReverseTheSameLine()
    {
        const QString before = books(QStringLiteral("1"));
        const QString no = issued({{1, 10}});
        const QString star = QStringLiteral("%1*").arg(lineOf(no, 1));
        const QString server = fx.db->serverName();
        std::atomic<int> ready{0};
        std::vector<QString> errors(2);
        std::vector<std::thread> stations;
        // Locals are captured by reference, which holds because both threads are joined before the
        // function goes on. The index w is copied, since the loop changes it while the threads
        // run.
        for (int w = 0; w < 2; ++w)
            stations.emplace_back([&, w] {
                const QString name = QStringLiteral("ws_%1").arg(w);
                {
                    // A Qt database connection may be used only in the thread that created it, so
                    // each thread opens its own under its own name. The inner block ends the
                    // connection object's life before removeDatabase, which expects no user of
                    // that name to be left.
                    QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                    SqlSession s(name);
                    // Each thread counts itself in once connected and waits for the other, so that
                    // differing connection times do not put one reversal well ahead of the other.
                    ++ready;
                    while (ready < 2)
                        std::this_thread::yield();
                    try {
                        DbTransaction t(s);
                        ReverseIssueLines(no, star, 1002, s);
                        t.commit();
                    } catch (const DbError &e) {
                        // Each thread writes only its own element of a vector sized beforehand, so
                        // no lock is needed; the main thread reads them after the join.
                        errors[w] = e.message();
                    }
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        for (std::thread &t : stations)
            t.join();
        // An empty text means success. Which station wins is left open; exactly one must, and the
        // other's text must be the ordinary refusal.
        QCOMPARE(int(std::count(errors.begin(), errors.end(), QString())), 1);
        for (const QString &e : errors)
            if (!e.isEmpty())
                QCOMPARE(e, QStringLiteral("明细%1不是出库单%2未冲销的明细.").arg(lineOf(no, 1)).arg(no));
        QCOMPARE(books(QStringLiteral("1")), before);
        // A reversal carries the original's number in its note, so counting that note counts the
        // reversals of this document.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0 WHERE BZ0000 = ?"),
                          {QStringLiteral("冲销出库单") + no}),
                 1);
    }

    // The flag is the store's FYBZ00: "3" and "5" lock it, while "0" leaves it open so that the
    // missing selection is what gets refused.
    void refusals_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
        QTest::newRow("no selection") << QStringLiteral("0")
                                      << QStringLiteral("请先选择需要冲销的出库批次,再做冲销操作.");
    }
    void refusals()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = issued({{1, 10}});
        const QString before = books(QStringLiteral("1"));
        openScreen();
        load(no);
        // The store is locked after the document is loaded, so the refusal has to come from the
        // reversal and not from loading.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        // Under a lock a line is selected, which leaves the lock as the only reason to refuse;
        // with "0" the selection stays empty on purpose.
        if (flag != QLatin1String("0"))
            form->DBGridEh1->selectRowNumber(0);
        ClickControl(form, QStringLiteral("TBtnCX"));
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(books(QStringLiteral("1")), before);
        // The line must still be open, so the refusal has not marked it as reversed.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX WHERE YPQLDH = ? AND CXBZ00 = 'Z'"), {no}), 1);
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 24"));
    }

    // Only an issued document of the store loads; a short number is completed.
    void loading_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("loads");
        QTest::newRow("issued") << QStringLiteral("1") << true;
        QTest::newRow("received") << QStringLiteral("2") << true;
        QTest::newRow("entered") << QStringLiteral("0") << false;
        QTest::newRow("sent back") << QStringLiteral("3") << false;
    }
    void loading()
    {
        QFETCH(QString, state);
        QFETCH(bool, loads);
        // States 1 and 2 start from a real issue, so that stock and ledger have moved with the
        // document; for 0 and 3 an entered document is enough, as nothing has left the store. The
        // update below then sets the exact state.
        const QString no =
            state == QLatin1String("0") || state == QLatin1String("3") ? enter(*fx.db, {{1, 10}}) : issued({{1, 10}});
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00 = ? WHERE YPQLDH = ?"), {state, no});
        openScreen();
        // Types the last six digits without leading zeros, for example 123 for a number ending in
        // 000123, and the screen must fill in the rest.
        load(no.right(6).remove(QRegularExpression(QStringLiteral("^0+"))));
        // The number is completed even when the document is then refused.
        QCOMPARE(form->UMEdtSLDH->text(), no);
        QCOMPARE(form->LoadedNumber(), loads ? no : QString());
        // A refused number may leave the query unopened, which counts as no rows.
        QCOMPARE(form->QuerySLMX->Active() ? form->QuerySLMX->RecordCount() : 0, loads ? 1 : 0);
        if (!loads)
            QCOMPARE(fx.prompter->last(), QStringLiteral("该申领单不存在！"));
        else
            QCOMPARE(form->stLYBM->text(), QStringLiteral("门诊药房"));
    }

    // 打印 prints the list itself under the document's head, with the signature captions.
    void printsTheListOfTheLoadedDocument()
    {
        // The printed title begins with this global name, so the test sets a known one and clears
        // it at the end for the tests that follow.
        HospitalFullName = QStringLiteral("测试医院");
        const QString no = issued({{1, 10}, {9, 5}});
        openScreen();
        load(no);
        ClickControl(form, QStringLiteral("TBtnPrint"));
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        for (const QString &part :
             {QStringLiteral("测试医院药品申领单"), QStringLiteral("领用部门:门诊药房"), QStringLiteral("№") + no,
              QStringLiteral("经办人:") + form->stJLR->text(), QStringLiteral("打印日期："),
              fx.text(QStringLiteral("SELECT YPMC00 FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = 9"), {no})})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in ") + text));
        HospitalFullName.clear();
    }

    // The reversal of a requisition prints as the requisition issue note or the issue note.
    void printsTheReversalOfARequisition_data()
    {
        // The column is a heading by which the two printed forms are told apart; "YN" must select
        // the same form as "Y".
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("column");
        QTest::newRow("requisition issue note") << QStringLiteral("Y") << QStringLiteral("请领数");
        QTest::newRow("requisition issue note, YN") << QStringLiteral("YN") << QStringLiteral("请领数");
        QTest::newRow("issue note") << QStringLiteral("N") << QStringLiteral("批号");
    }
    void printsTheReversalOfARequisition()
    {
        QFETCH(QString, param);
        QFETCH(QString, column);
        // Set before the screen is opened, so the value is in place whenever the screen reads it.
        fx.setParam(QStringLiteral("YK_QLDSFDYYZ"), param);
        const QString no = issued({{1, 10}});
        openScreen();
        load(no);
        form->DBGridEh1->selectRowNumber(0);
        fx.prompter->answer({true});
        ClickControl(form, QStringLiteral("TBtnCX"));
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        QVERIFY2(text.contains(column), qPrintable(text));
        // The sheet must bear the reversal's own number, not that of the document it reverses.
        QVERIFY2(text.contains(QStringLiteral("№") + form->LastReversal()), qPrintable(text));
    }

    // The tool row: 冲销, 打印 and 退出, in that order; help stays out of sight.
    void theToolRow()
    {
        openScreen();
        QStringList shown;
        // The buttons come in the order of the form's children, and the comparison below depends
        // on that order.
        for (const QToolButton *b : form->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QLatin1String("TBtn")) && !b->isHidden())
                shown << b->objectName();
        QCOMPARE(shown, (QStringList{"TBtnCX", "TBtnPrint", "TBtnExit"}));
        // The help button must exist; being absent from the list above, it is hidden and not
        // missing.
        QVERIFY(form->findChild<QToolButton *>(QStringLiteral("TBtnHelp")));
    }
};

// Supplies the application object that the widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestIssueCorrection)
#include "tst_ckcx.moc"
