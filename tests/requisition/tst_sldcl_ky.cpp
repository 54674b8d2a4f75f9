// The research requisition confirmation as the research store's keeper uses it: only
// the research pharmacy's requisitions, each line on the batch of its medication
// number, confirming issues and audits at once, the refusals before posting, the
// zero-quantity question, sending back, and the timed refresh that loses the server.
#include "../printing/pdfcapture.h"
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/researchissue.h"
#include "requisition/yk_sldcl_ky.h"
#include "researchissuefixture.h"
#include "sourcetree.h"
#include "wiretrace.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace researchissuefixture;

// Tests the research form on real tables, where a line asks for a numbered package and must be
// issued from that package alone. init() gives the cases four packages of 24 and a store with no
// other requisitions, so stock, status and ledger can be compared with exact figures. Most cases
// enter requisitions, open the screen, queue answers and click, then read the database back.
// Others look below that, at the statements sent to the server, at single key presses in the batch
// grid, or at a connection cut off while the refresh timer runs.
class TestResearchConfirmation : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_SLDCL_KY> form;

    void openScreen()
    {
        form = new TfrmYK_SLDCL_KY;
        form->FormShow();
    }
    // An Asked is a package number with an optional quantity, as in {1} or {3, 2.5}. The default
    // department is the research pharmacy; passing 31 makes a requisition that the screen should
    // normally leave out.
    QString enterAt(const QList<Asked> &lines, int department = Pharmacy)
    {
        return enterResearch(*fx.db, lines, department);
    }
    QString state(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no});
    }
    int issuedRows(const QString &no)
    {
        return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no});
    }
    // Moves the document list to the given number. The stored number is trimmed because the column
    // may be padded with blanks, and the closing comparison fails the case if the number is not in
    // the list.
    void selectNumber(const QString &no)
    {
        for (int r = 0; r < form->QuerySLDH->RecordCount(); ++r)
            if (form->QuerySLDH->Value(r, QStringLiteral("YPQLDH")).toString().trimmed() == no)
                form->QuerySLDH->SetRecNo(r);
        QCOMPARE(form->CurrentNumber(), no);
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Leftover demo requisitions would add departments to the box and change which document
        // comes up first.
        dropDemoRequisitions(*fx.db);
        // Set after fx.setUp(), so these values hold whatever the fixture chose. Employee 1004
        // matters later: it is the auditor that the confirmation must record.
        StoreDeptId = Store;
        SessionDeptId = Store;
        SessionEmployeeId = 1004;
        // The four packages share a stock of 24 but not a date. Number 1 has the latest, 20270301,
        // so picking by date would take another package and the confirmation case would notice. No
        // package 9 is received, which the refusal case relies on.
        receivePackages(*fx.db, {{1, 1, 24, 37.45, QStringLiteral("20270301")},
                                 {2, 1, 24, 36.10, QStringLiteral("20260101")},
                                 {3, 2.5, 24, 35.20, QStringLiteral("20260601")},
                                 {999999999, 4, 24, 33.33, QStringLiteral("20250901")}});
    }
    void cleanup()
    {
        // The form is destroyed while the fixture's database still exists, since tearDown() takes
        // away what the form works on.
        delete form;
        fx.tearDown();
    }

    void confirmingIssuesAndAuditsAtOnce()
    {
        const QString no = enterAt({{1}, {3, 2.5}});
        // a pending requisition of another department is not a research one
        enterAt({{2}}, 31);
        openScreen();
        QCOMPARE(form->windowTitle(), QStringLiteral("申领单确认"));
        // Department 31 has an open requisition too, yet only the research pharmacy, 62, may be
        // offered.
        QCOMPARE(form->CmbSLDW->Values(), QStringList{QStringLiteral("62")});
        QCOMPARE(form->CurrentNumber(), no);
        QCOMPARE(form->QuerySLDH->FieldValue(QStringLiteral("GCBZMC")).toString(), QStringLiteral("原发性高血压"));
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("BH0000")).toString(), QStringLiteral("001"));
        // the line of number 1 shows that package alone, not the earlier-expiring ones
        QCOMPARE(form->QueryPCKC->RecordCount(), 1);
        QCOMPARE(form->QueryPCKC->Value(0, QStringLiteral("BHID00")).toLongLong(), 1);

        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该申领单将确认出库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        QCOMPARE(state(no), QStringLiteral("1"));
        // Joins the audit flag and the auditor into one text: "Y1004" means audited, by the
        // employee set in init().
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(SFSH00, SHRBH0) FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}),
                 QStringLiteral("Y1004"));
        QCOMPARE(fx.count(QStringLiteral(
                              "SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C' AND SFSH00 = 'Y'"),
                          {no}),
                 2);
        // Equal to the count of audited rows above, so no issue row was left unaudited.
        QCOMPARE(issuedRows(no), 2);
        // Packages 1 and 3 go from 24 to 0, while number 2, which belongs to the other
        // department's requisition, keeps its 24.
        QCOMPARE(packageStock(*fx.db, 1), 0.0);
        QCOMPARE(packageStock(*fx.db, 3), 0.0);
        QCOMPARE(packageStock(*fx.db, 2), 24.0);
        // the research pharmacy had no other requisition: it leaves the box
        QVERIFY(form->CmbSLDW->Values().isEmpty());
        form->close();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
    }

    // The batch choice of a requisition and its issue each go in their own transaction,
    // opened in the round trip of the statement that writes, with no BEGIN sent and
    // waited for before it: the statement's pipeline starts with the BEGIN.
    void choiceAndIssueOpenTheirTransactionsAsTheyWrite()
    {
        const QString no = enterAt({{1}, {3, 2.5}});
        openScreen();
        QCOMPARE(form->CurrentNumber(), no);
        QCOMPARE(form->QueryPCKC->RecordCount(), 1);
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        // The trace is attached after opening, so it holds only what this repeated load sends.
        // LoadLines() makes the batch choice again, and the single row checked below shows that
        // repeating it does not double the choice.
        form->LoadLines();
        WireCount n = trace.count();
        QVERIFY2(n.texts.filter(QStringLiteral("SP_YK_YPCKLSSJSC_KY")).size() == 1, qPrintable(n.texts.join('\n')));
        // indexOf() with a regular expression wants the whole string to match, hence the ".*" on
        // both sides of the function name.
        const qsizetype choice = n.texts.indexOf(QRegularExpression(QStringLiteral(".*SP_YK_YPCKLSSJSC_KY.*")));
        // what goes before the choice's answer is read: the BEGIN in its own pipeline
        QCOMPARE(n.texts.mid(0, choice), QStringList{QStringLiteral("BEGIN")});
        QCOMPARE(form->QueryPCKC->RecordCount(), 1);
        // Detached before the second trace is attached to the same connection, so the two
        // recordings do not mix.
        trace.detach(ConnectionOf(frmDB->dbHis()));

        WireTrace issue;
        issue.attach(ConnectionOf(frmDB->dbHis()));
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts(), (QStringList{QStringLiteral("该申领单将确认出库,是否继续?"),
                                                    QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        n = issue.count();
        const qsizetype issued = n.texts.indexOf(QRegularExpression(QStringLiteral(".*SP_YK_YPSLCKQR_KY.*")));
        // Asks for more than 0, not just found: the next check reads the entry before it, which
        // must exist.
        QVERIFY2(issued > 0, qPrintable(n.texts.join('\n')));
        // Other statements may come earlier, such as the checks before posting, but the one
        // directly before the issue has to be the BEGIN.
        QCOMPARE(n.texts.at(issued - 1), QStringLiteral("BEGIN"));
        QCOMPARE(state(no), QStringLiteral("1"));
    }

    void aLockedStoreRefuses_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("stock-take") << QStringLiteral("3")
                                    << QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
        QTest::newRow("price change") << QStringLiteral("5")
                                      << QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
    }
    // The lock must be read at the moment of confirming, because it is set after the screen has
    // loaded. Neither status, ledger nor package stock may move.
    void aLockedStoreRefuses()
    {
        QFETCH(QString, flag);
        QFETCH(QString, message);
        const QString no = enterAt({{2}});
        openScreen();
        // The flag belongs to department 61; the confirmation looks at its own store, so this has
        // to be the one set in init().
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 61"), {flag});
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), message);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedRows(no), 0);
        QCOMPARE(packageStock(*fx.db, 2), 24.0);
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = '0' WHERE BMBH00 = 61"));
    }

    // A negative quantity in the batch row is refused both when applied and when confirmed, with
    // the same text, so skipping the apply button does not get round the check.
    void aNegativeBatchQuantityStops()
    {
        const QString no = enterAt({{999999999, 2}});
        openScreen();
        form->QueryPCKC->SetValue(0, QStringLiteral("PCLYSL"), -1);
        form->SpeedButton1Click();
        QCOMPARE(fx.prompter->last(), QStringLiteral("领用数量不能为负!"));
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("领用数量不能为负!"));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedRows(no), 0);
    }

    void aZeroQuantity_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("issued");
        QTest::newRow("asked, no") << QStringLiteral("Y") << false << false;
        QTest::newRow("asked, yes") << QStringLiteral("Y") << true << true;
        // With the question switched off, the false in this row is not an answer to it but goes to
        // the print question instead.
        QTest::newRow("not asked") << QStringLiteral("N") << false << true;
    }
    void aZeroQuantity()
    {
        QFETCH(QString, ask);
        QFETCH(bool, answer);
        QFETCH(bool, issued);
        fx.setParam(QStringLiteral("YK_SFSLWLSFTS"), ask);
        const QString no = enterAt({{1}, {2}});
        openScreen();
        form->QuerySLMX->SetRecNo(1);
        // Only the second line is set to 0; the first still asks for package 1, so the case shows
        // whether the answer governs the whole requisition.
        form->QuerySLMX->SetValue(1, QStringLiteral("SFSL00"), 0);
        // The answers are used in the order asked: the issue, then the zero quantity if it is
        // asked, then printing. A "no" to the second ends the run and leaves the third unused.
        fx.prompter->answer({true, answer, false});
        form->TBtnConfirmClick();
        const QString question = QStringLiteral("药品:降压片XH101领用数量为0是否继续操作?");
        QCOMPARE(fx.prompter->shown(question), ask == QLatin1String("Y"));
        QCOMPARE(state(no), issued ? QStringLiteral("1") : QStringLiteral("0"));
        // Answering no keeps package 1 at 24 as well: one declined line holds back the whole
        // requisition. When it goes through, package 1 drops to 0.
        QCOMPARE(packageStock(*fx.db, 1), issued ? 0.0 : 24.0);
        // Holds in all three rows, as a line issued at 0 takes nothing from its package.
        QCOMPARE(packageStock(*fx.db, 2), 24.0);
    }

    // A numbered line that can issue nothing (its number never received; 1 typed into its
    // 实发数 changes nothing) is refused by name without the zero question, and nothing
    // of the requisition is written.
    void aNumberedLineThatIssuesNothingIsRefused_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("as asked") << false;
        QTest::newRow("1 typed") << true;
    }
    void aNumberedLineThatIssuesNothingIsRefused()
    {
        QFETCH(bool, typed);
        // The zero question is off, so what stops the confirmation can only be the refusal that
        // names the package.
        fx.setParam(QStringLiteral("YK_SFSLWLSFTS"), QStringLiteral("N"));
        const QString no = enterAt({{1}, {9}});
        openScreen();
        if (typed) {
            form->QuerySLMX->SetRecNo(1);
            form->QuerySLMX->SetValue(1, QStringLiteral("SFSL00"), 1);
            // No key passes through the grid here, so the handler for a typed line quantity is
            // called directly with the row number.
            form->LineQuantityTyped(1);
        }
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        // The text names the number in three digits, 009 for package 9, so the keeper can tell
        // which line to correct.
        QVERIFY2(fx.prompter->shown(QStringLiteral("用药编号009在库中没有可出库的库存,不能出库.")),
                 qPrintable(fx.prompter->texts().join(QLatin1Char('|'))));
        QVERIFY(!fx.prompter->shown(QStringLiteral("确认成功!")));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(issuedRows(no), 0);
        // The first line could have been issued, but its package stays whole because the second
        // was refused.
        QCOMPARE(packageStock(*fx.db, 1), 24.0);
    }

    // A single click on a batch's 领用数量 and a digit at once: the digit begins the quantity,
    // whether the cell was already the grid's current one (as after the line before) or not.
    void aDigitAfterOneClickOnTheQuantity_data()
    {
        QTest::addColumn<bool>("alreadyCurrent");
        QTest::addColumn<bool>("afterThePause");
        QTest::newRow("another cell current") << false << false;
        QTest::newRow("the quantity current") << true << false;
        QTest::newRow("the quantity current, typed when its editor is open") << true << true;
    }
    void aDigitAfterOneClickOnTheQuantity()
    {
        QFETCH(bool, alreadyCurrent);
        QFETCH(bool, afterThePause);
        enterAt({{999999999, 3}});
        openScreen();
        form->show();
        // Clicks and focus only work reliably once the window system has really shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        YkGrid *grid = form->DBGridEhPCKC;
        // Starts at -1 so that a missing column is caught below. The column is searched by field
        // name because its position depends on the site's layout.
        int quantity = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).FieldName == QLatin1String("PCLYSL"))
                quantity = c;
        QVERIFY(quantity >= 0);
        grid->setFocus();
        // Sets up the two starting points: the quantity cell already current, or column 1, so that
        // the click has to move there first.
        grid->setSelectedIndex(alreadyCurrent ? quantity : 1);
        QCOMPARE(grid->currentIndex().column(), alreadyCurrent ? quantity : 1);
        // The click goes to the viewport, the widget that receives an item view's mouse events, at
        // the centre of the cell in the first row.
        const QRect cell = grid->visualRect(grid->model()->index(0, quantity));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Waits until the focus has left the grid for another widget, the cell's editor, so the
        // digit is typed into an editor that is already open. The other rows type without waiting.
        if (afterThePause)
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != grid);
        // the first key opens the editor; the keys after it land in the same one
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
        // The focus widget is looked up again for each call, because the first digit may have
        // moved the focus from the grid into the new editor.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // "1" and ".5" must add up to 1.5. A lost first digit would leave 0.5, and one added to
        // the old quantity would give a larger number.
        QCOMPARE(form->QueryPCKC->Value(0, QStringLiteral("PCLYSL")).toDouble(), 1.5);
    }

    // The research issue shows the two pharmacies' stock columns by the switch, always 0.
    void pharmacyStockColumnsShowNothing()
    {
        fx.setParam(QStringLiteral("YK_SFXSYFKC"), QStringLiteral("Y"));
        // Gives both pharmacies real stock, 48 and 12, so the zeros below cannot come from empty
        // tables.
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL)"
                                    " VALUES (497, 31, '片', 48), (495, 31, '片', 12)"));
        enterAt({{1}});
        openScreen();
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("ZXYFKC")).toDouble(), 0.0);
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("XYFKC0")).toDouble(), 0.0);
    }

    // The packages of a requisition sent back are issued with the next one.
    void sendingBackFreesItsPackages()
    {
        const QString first = enterAt({{1}, {2}});
        openScreen();
        fx.prompter->answer({true});
        form->TBtnBackClick();
        QCOMPARE(fx.prompter->texts(),
                 (QStringList{QStringLiteral("该申领单将退回,是否继续?"), QStringLiteral("退回成功!")}));
        QCOMPARE(state(first), QStringLiteral("3"));
        QVERIFY(form->CmbSLDW->Values().isEmpty());
        // Asks for the same two packages in the opposite order. This works only if sending back
        // released them, and the screen has to be refreshed to see the new requisition.
        const QString again = enterAt({{2}, {1}});
        form->TBtnRefresh->click();
        QCOMPARE(form->CurrentNumber(), again);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(state(again), QStringLiteral("1"));
        // Both packages are now gone, having left the store with the second requisition.
        QCOMPARE(packageStock(*fx.db, 1), 0.0);
        QCOMPARE(packageStock(*fx.db, 2), 0.0);
    }

    // "是否打印?" answered Yes previews the research requisition through its report file.
    void printingAfterTheIssue()
    {
        QTemporaryDir folder;
        const QString file = QStringLiteral("临床试验药物申领单.fr3");
        // The report is copied into a temporary folder that then serves as the program folder, so
        // the preview has to find its layout by file name there.
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + file, folder.filePath(file)));
        const QString before = ProgramFolder();
        SetProgramFolder(folder.path() + QLatin1Char('/'));
        // Has to exist before the confirmation, since it records the previews opened while it is
        // alive.
        PreviewCapture preview;
        const QString no = enterAt({{3, 2.5}});
        openScreen();
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        // Put back before the checks, because a failing check returns at once and would leave
        // later cases with a folder that is about to be deleted.
        SetProgramFolder(before);
        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(preview.titles, QStringList{QStringLiteral("临床试验药物申领单")});
        const QString text = Squeezed(fx.printed->lastText());
        // The printed text must carry this requisition's number and its package number as 003.
        QVERIFY2(text.contains(no) && text.contains(QStringLiteral("003")), qPrintable(text));
    }

    // Requisitions pending only for departments that are not research pharmacies: the
    // box and both lists stay empty.
    void onlyTheResearchPharmaciesAreListed()
    {
        enterAt({{1}}, 31);
        openScreen();
        QCOMPARE(form->CmbSLDW->count(), 0);
        // An empty result may come from a query never opened or from one opened without rows; both
        // are accepted.
        QVERIFY(!form->QuerySLDH->Active() || form->QuerySLDH->RecordCount() == 0);
        QVERIFY(!form->QuerySLMX->Active() || form->QuerySLMX->RecordCount() == 0);
        // a list of several pharmacies, with blanks and text that is no number
        fx.db->admin(QStringLiteral("UPDATE XT_XTCS00 SET VALUE0 = ' 31, x,62' WHERE NAME00 = 'YF_KYYFBMBH'"));
        form->TBtnRefresh->click();
        // Of " 31, x,62" the blank is trimmed and the x dropped. 62 is valid but has nothing
        // pending, so only 31 appears. The change came after opening, so the refresh must read the
        // parameter again.
        QCOMPARE(form->CmbSLDW->Values(), QStringList{QStringLiteral("31")});
    }

    void siteVariants_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QStringList>("lineColumns");
        QTest::addColumn<QStringList>("batchColumns");
        // The columns shared by the sites, in display order; the rows below add to them, and the
        // comparison includes the order.
        const QStringList lines{QStringLiteral("YPMC00"), QStringLiteral("YPBM00"), QStringLiteral("YPGG00"),
                                QStringLiteral("QLDW00"), QStringLiteral("QLSL00"), QStringLiteral("SFSL00")};
        const QStringList batches{QStringLiteral("RKRQ00"), QStringLiteral("SCPH00"), QStringLiteral("GJDJ00"),
                                  QStringLiteral("PCLYSL"), QStringLiteral("QLDJ00"), QStringLiteral("YPSXRQ"),
                                  QStringLiteral("CFWZMC")};
        QTest::newRow("any site") << QStringLiteral("1") << false << false << true
                                  << (lines + QStringList{QStringLiteral("BH0000")}) << batches;
        QTest::newRow("13") << QStringLiteral("13") << true << true << true
                            << (lines + QStringList{QStringLiteral("BH0000")})
                            << (batches + QStringList{QStringLiteral("C_SYKC00")});
        QTest::newRow("6") << QStringLiteral("6") << true << false << true
                           << (lines + QStringList{QStringLiteral("PDXH00"), QStringLiteral("BH0000")}) << batches;
        // This site differs most: the title is hidden, a line column is added, and the batch grid
        // is spelled out because it lacks two of the shared columns.
        QTest::newRow("15") << QStringLiteral("15") << false << false << false
                            << (lines + QStringList{QStringLiteral("XYKC00"), QStringLiteral("BH0000")})
                            << QStringList{QStringLiteral("RKRQ00"), QStringLiteral("SCPH00"), QStringLiteral("GJDJ00"),
                                           QStringLiteral("PCLYSL"), QStringLiteral("CFWZMC")};
    }
    void siteVariants()
    {
        QFETCH(QString, site);
        QFETCH(bool, print);
        QFETCH(bool, autoRefresh);
        QFETCH(bool, title);
        QFETCH(QStringList, lineColumns);
        QFETCH(QStringList, batchColumns);
        fx.setParam(QStringLiteral("YK_YYGXH"), site);
        enterAt({{1}});
        openScreen();
        // Collects the field names of the visible columns from left to right. Hidden columns are
        // skipped, and upper case makes the comparison independent of how a name was written.
        const auto shown = [](YkGrid *g) {
            QStringList out;
            for (int i = 0; i < g->columnCount(); ++i)
                if (g->isColumnVisible(i))
                    out << g->column(i).FieldName.toUpper();
            return out;
        };
        // isVisibleTo() tells whether the control would show if the form did. The form is never
        // shown here, so isVisible() would be false for each control.
        QCOMPARE(form->TBtnPrint->isVisibleTo(form), print);
        QCOMPARE(form->CheckBox1->isVisibleTo(form), autoRefresh);
        QCOMPARE(form->LblTitle->isVisibleTo(form), title);
        QCOMPARE(shown(form->DBGridEhSLMX), lineColumns);
        QCOMPARE(shown(form->DBGridEhPCKC), batchColumns);
        QCOMPARE(shown(form->DBGridEhSLDH),
                 (QStringList{QStringLiteral("DJH000"), QStringLiteral("QLRQ00"), QStringLiteral("GCBZMC")}));
    }

    void closingDropsTheSessionsChoice()
    {
        enterAt({{1}, {2}});
        openScreen();
        // One stored row for each of the two lines, written by opening the screen alone; closing
        // without confirming must remove them.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 2);
        form->close();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 4711")), 0);
    }

    // The server ends the main connection; the timed refresh fails without a word and
    // closes it; the next refresh opens it again and the screen keeps its choice.
    void aFailingTimedRefreshReopensTheConnection()
    {
        enterAt({{1}});
        const QString second = enterAt({{2}});
        openScreen();
        // Chooses a document deliberately, so that the checks at the end show this choice
        // surviving the lost connection.
        selectNumber(second);
        // Remembers which server process serves the main connection. It is needed to end that
        // process, and later to tell a new connection from the old one.
        QSqlQuery q = His().exec(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(q.next());
        const qlonglong pid = q.value(0).toLongLong();
        // Sent over the fixture's separate admin connection, so the session that is cut off is the
        // screen's and not the one giving the command.
        fx.db->admin(QStringLiteral("SELECT pg_terminate_backend(?::int)"), {pid});
        form->Timer1->setInterval(1);
        // The box is hidden at sites other than 13, as the site variants show, so it is made
        // visible before being ticked.
        form->CheckBox1->setVisible(true);
        form->CheckBox1->setChecked(true);
        // With an interval of 1 ms, 100 ms leaves room for the timer to fire against the dead
        // connection. qWait() keeps the event loop running, without which no timer would fire.
        QTest::qWait(100);
        // Clearing the box must stop the timer, so that the refresh that follows is the button's
        // alone.
        form->CheckBox1->setChecked(false);
        QVERIFY(!form->Timer1->isActive());
        form->TBtnRefresh->click();
        // An empty list covers both the failed timed refresh and the successful one after it:
        // neither may show a message.
        QCOMPARE(fx.prompter->texts(), QStringList());
        QSqlQuery again = His().exec(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(again.next());
        // A different process number proves that the connection was opened anew.
        QVERIFY(again.value(0).toLongLong() != pid);
        QCOMPARE(form->CmbSLDW->CurrentValue(), QStringLiteral("62"));
        QCOMPARE(form->CurrentNumber(), second);
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("BH0000")).toString(), QStringLiteral("002"));
    }
};

// Makes this a test program of its own, with its own main(), separate from the ordinary
// confirmation's tests.
QTEST_MAIN(TestResearchConfirmation)
#include "tst_sldcl_ky.moc"
