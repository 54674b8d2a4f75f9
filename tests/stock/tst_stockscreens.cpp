// The stock screens on the demo store: which drugs the alert lists, which batches the
// expiry list shows for its dates, the limits saved only when every row passes, the
// stock query's lists, and the ledger screen's pages and spreadsheet.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "screenfixture.h"
#include "stock/drugfilterbar.h"
#include "stock/yk_ypkccx.h"
#include "stock/yk_ypkcsxx.h"
#include "stock/yk_ypkqyj.h"
#include "stock/yk_ypyxqgl.h"
#include "stock/yk_ypzycx.h"
#include "stockfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

// Returns one field of all rows as text, in the order of the list. A position in the result is
// also the row number, and the tests pass it on to SetRecNo(). Trimming removes the padding of
// fixed-width fields, so plain strings can be compared.
QStringList column(const YkQuery *q, const QString &field)
{
    QStringList out;
    for (int row = 0; row < q->RecordCount(); ++row)
        out << q->Value(row, field).toString().trimmed();
    return out;
}

// The tree starts on its first pharmacology class; "全部" filters nothing.
void everyPharmacologyClass(TDrugFilterBar *bar)
{
    // ChosenText() tells the text of the chosen node, so each top node is chosen in turn to read
    // it. Returning on the match leaves that node chosen, which is the purpose of the call.
    for (int i = 0; i < bar->TCMB_YPYL->TopCount(); ++i) {
        bar->TCMB_YPYL->Choose(i);
        if (bar->TCMB_YPYL->ChosenText() == QStringLiteral("全部"))
            return;
    }
    // QFAIL marks the running test as failed and returns from this helper.
    QFAIL("no node 全部");
}

// The form in which the expiry dates are written to the database; in it the order of the texts is
// the order of the dates.
QString ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Each test prepares the store first, then opens a real screen, drives it through its controls and
// slots, and reads the result from the screen's queries or from the database. Preparing comes
// first because some screens load their data as they open.
class TestStockScreens : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Shows a screen and makes it the active window, since a widget reports the keyboard focus
    // only inside the active window. The screen has no parent, so the test that opened it deletes
    // it.
    template <class Screen> Screen *open()
    {
        auto *screen = new Screen;
        screen->show();
        QApplication::setActiveWindow(screen);
        return screen;
    }

private Q_SLOTS:
    // The history is not posted here; a test that needs those postings calls f.history() itself,
    // before it opens its screen.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // "全部" in the pharmacology tree: first for "Y", after the classes for "N", else none.
    void pharmacologyTreeAllNode_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("place"); // -1 none, 0 first, 1 after the classes
        QTest::newRow("Y") << "Y" << 0;
        QTest::newRow("N") << "N" << 1;
        QTest::newRow("other value") << "1" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void pharmacologyTreeAllNode()
    {
        QFETCH(QString, setting);
        QFETCH(int, place);
        TPharmacologyTree tree;
        tree.Fill(QString(), setting);
        // Collects the texts of the top nodes in their order, by choosing them one after the
        // other.
        QStringList tops;
        for (int i = 0; i < tree.TopCount(); ++i) {
            tree.Choose(i);
            tops << tree.ChosenText();
        }
        const int classes = QueryValue(QStringLiteral("SELECT count(*) FROM BM_YPYL00")).toInt();
        // With no classes the first place and the place after the classes would be the same, and
        // the rows "Y" and "N" could not be told apart.
        QVERIFY(classes > 0);
        QCOMPARE(tops.count(QStringLiteral("全部")), place < 0 ? 0 : 1);
        if (place == 0)
            QCOMPARE(tops.first(), QStringLiteral("全部"));
        // With n classes at positions 0 to n - 1, the node after them stands at position n.
        if (place == 1)
            QCOMPARE(tops.indexOf(QStringLiteral("全部")), classes);
    }

    // The lower limits lie at, just above and well above the stock. Drug 1 has 100 against 100 and
    // is not listed, drug 6 has 50 against 50.001 and is, drug 9 has 80 against 90 and is; the
    // others have a limit of 0.
    void alertListsDrugsStrictlyBelowTheirLowerLimit()
    {
        // demo stock: drug 1 100 boxes, 6 50, 9 80, 11 60, 22 200
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 0, KCSX00 = 1000 WHERE YKBMBH = 24"));
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 100 WHERE YKBMBH = 24 AND YPNM00 = 1"));
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 50.001 WHERE YKBMBH = 24 AND YPNM00 = 6"));
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 90 WHERE YKBMBH = 24 AND YPNM00 = 9"));
        auto *screen = open<TfrmYK_YPKQYJ>();
        // a western-medicine store starts on "<全部>", first in this screen's class list
        QCOMPARE(screen->FilterBar->ECmb_YPLB->currentText(), QStringLiteral("<全部>"));
        // The tree does not start on the node for everything, so without this step a listed drug
        // could be filtered out by its class.
        everyPharmacologyClass(screen->FilterBar);
        screen->TBtnRefreshClick();
        QCOMPARE(column(screen->QueryDQYPCX, QStringLiteral("YPNM00")), QStringList({"6", "9"}));
        // Rows count from 0, so this is the second of the two. Refreshing again must leave the
        // user on the same row and not jump back to the first.
        screen->QueryDQYPCX->SetRecNo(1);
        screen->TBtnRefreshClick();
        QCOMPARE(screen->QueryDQYPCX->RecNo(), 1);
        delete screen;
    }

    // Drug 11 expires today and drug 1 in ten days. The first row lists what has expired up to and
    // including today, the second looks 30 days ahead and takes in both, and the third goes by the
    // dates entered on the screen.
    void expiryListFollowsItsDates_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QStringList>("drugs");
        QTest::newRow("expired up to today") << "N" << false << QStringList{"11"};
        QTest::newRow("within 30 days") << "Y" << false << QStringList{"1", "11"};
        QTest::newRow("range from day 5 to day 10") << "Y" << true << QStringList{"1"};
    }
    void expiryListFollowsItsDates()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, range);
        QFETCH(QStringList, drugs);
        const QDate today = WorkstationNow().date();
        // Moves the other stocked drugs far beyond each of the periods tried, so that they can't
        // appear in a list.
        f.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET YPSXRQ = '20991231' WHERE YPNM00 IN (6, 9, 22)"));
        f.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET YPSXRQ = ? WHERE YPNM00 = 11"), {ymd(today)});
        f.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET YPSXRQ = ? WHERE YPNM00 = 1"), {ymd(today.addDays(10))});
        // Both parameters are written before the screen opens, so it finds them whether it reads
        // them on opening or on refreshing.
        f.setParam(QStringLiteral("YK_SFTSXQGLXX"), prompt);
        f.setParam(QStringLiteral("YK_XQGLTJTSSZ"), QStringLiteral("30"));
        auto *screen = open<TfrmYK_YPYXQGL>();
        // The class box goes to its last entry and the tree to the node for everything, so that
        // the dates decide which drugs are listed.
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        everyPharmacologyClass(screen->FilterBar);
        // The end of the range is drug 1's own expiry day, so the list has to include its last
        // day. Drug 11, expiring today, lies before the start on day 5.
        if (range) {
            screen->ChkGQSJ->setChecked(true);
            screen->edStartDate->setDate(today.addDays(5));
            screen->edEndDate->setDate(today.addDays(10));
        }
        screen->TBtnRefreshClick();
        QCOMPARE(column(screen->QueryYPPCKC, QStringLiteral("YPNM00")), drugs);
        delete screen;
    }

    // Saves a good change and a bad one together, expects that neither is written, then corrects
    // the bad one and saves again. The stored values are read from the database, because the
    // screen would show the typed ones in either case.
    void limitsAreSavedOnlyWhenEveryRowPasses()
    {
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 1, KCSX00 = 500 WHERE YKBMBH = 24"));
        auto *screen = open<TfrmYK_YPKCSXX>();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        YkQuery *q = screen->QueryYD;
        // The row is looked up by drug number, so the test does not depend on how the list is
        // sorted. A drug not found gives -1, which the check below catches.
        const int row6 = int(column(q, QStringLiteral("YPNM00")).indexOf(QStringLiteral("6")));
        const int row9 = int(column(q, QStringLiteral("YPNM00")).indexOf(QStringLiteral("9")));
        QVERIFY(row6 >= 0 && row9 >= 0);
        screen->TBtnEditClick();
        // Mode 2 means that the list is being edited; after a successful save it is back at 0.
        QCOMPARE(screen->EditMode, 2);
        // A valid change: an upper limit of 300 over a lower limit of 1. It is the one that must
        // not slip through when the other row fails.
        q->SetValue(row6, QStringLiteral("KCSX00"), 300);
        q->SetValue(row9, QStringLiteral("KCXX00"), 600); // above its upper limit
        // The current row is put on the valid drug, so that the move to the faulty one after the
        // refused save can be seen.
        q->SetRecNo(row6);
        screen->TBtnSaveClick();
        QVERIFY(f.prompter->shown(QStringLiteral("库存下限不能大于库存上限!")));
        // After a refused save the screen stays in editing and stands on the row to correct, with
        // the typed values still there.
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(q->RecNo(), row9);
        // Still the old 500: the good row was not written ahead of the bad one.
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT KCSX00 FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=6")).toDouble(),
            500.0);
        // 5 lies below the upper limit of 500, so now both rows pass.
        q->SetValue(row9, QStringLiteral("KCXX00"), 5);
        q->SetRecNo(row6);
        screen->TBtnSaveClick();
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT KCSX00 FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=6")).toDouble(),
            300.0);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT KCXX00 FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=9")).toDouble(),
            5.0);
        // Saving writes a note into the row that starts with the name of employee 1002 and three
        // blanks. What follows the name is not compared.
        const QString note =
            f.db->adminValue(QStringLiteral("SELECT BZ0000 FROM YK_YPKCXX WHERE YKBMBH=24 AND YPNM00=6")).toString();
        const QString name =
            f.db->adminValue(QStringLiteral("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00=1002")).toString();
        QVERIFY2(note.startsWith(name + QStringLiteral("   ")), qPrintable(note));
        // back on the drug that was current when saving
        QCOMPARE(q->FieldValue(QStringLiteral("YPNM00")).toInt(), 6);
        delete screen;
    }

    // "from" and "to" are the fields before and after the Enter key, and the last column says how
    // many rows the cursor moves down.
    void limitsEnterMovesToTheNextEditableColumn_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("lastRow");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("rowsOn");
        QTest::newRow("upper to lower limit") << true << false << "KCSX00"
                                              << "KCXX00" << 0;
        // The drug code can't be edited, so Enter goes on to the first column that can, the upper
        // limit.
        QTest::newRow("read-only columns skipped") << true << false << "YPBM00"
                                                   << "KCSX00" << 0;
        QTest::newRow("check boxes are editable") << true << false << "ZTBZ00"
                                                  << "CGBZ00" << 0;
        // Behind the last editable column the cursor returns to the first one, one row further
        // down.
        QTest::newRow("past the last: next row") << true << false << "MRCGSL"
                                                 << "KCSX00" << 1;
        // With no row below, the cursor returns to the first editable column of the same row.
        QTest::newRow("last row: no row added") << true << true << "MRCGSL"
                                                << "KCSX00" << 0;
        QTest::newRow("browsing: nothing moves") << false << false << "KCSX00"
                                                 << "KCSX00" << 0;
    }

    // Sends a real Enter key to the grid and reads back the column and the row it lands on.
    void limitsEnterMovesToTheNextEditableColumn()
    {
        QFETCH(bool, editing);
        QFETCH(bool, lastRow);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, rowsOn);
        auto *screen = open<TfrmYK_YPKCSXX>();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        YkQuery *q = screen->QueryYD;
        const int rows = q->RecordCount();
        // The rows that start at the top need a second row to move to.
        QVERIFY(rows >= 2);
        if (editing)
            screen->TBtnEditClick();
        const int start = lastRow ? rows - 1 : 0;
        q->SetRecNo(start);
        screen->DBGridEh1->setSelectedIndex(FindColumnIndex(screen->DBGridEh1, from));
        QTest::keyClick(screen->DBGridEh1, Qt::Key_Return);
        // The column is compared by its field name, so the expected values hold whatever the order
        // of the columns.
        QCOMPARE(screen->DBGridEh1->column(screen->DBGridEh1->SelectedIndex()).FieldName, to);
        QCOMPARE(q->RecNo(), start + rowsOn);
        // An unchanged number of records shows that Enter at the end of the list did not append an
        // empty one.
        QCOMPARE(q->RecordCount(), rows);
        delete screen;
    }

    void stockQueryListsDrugsAndTheirBatches()
    {
        f.history();
        auto *screen = open<TfrmYK_YPKCCX>();
        // The query is closed until a drug class is chosen; the choice in the next line loads the
        // list, without a click on refresh.
        QVERIFY(!screen->QueryYPKCXX->Active());
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        const QStringList drugs = column(screen->QueryYPKCXX, QStringLiteral("YPNM00"));
        QVERIFY(drugs.contains(QStringLiteral("2")) && drugs.contains(QStringLiteral("1")));
        // Moving to a drug also loads its batches into the lower list, which is why that list can
        // be read right after this.
        screen->QueryYPKCXX->SetRecNo(int(drugs.indexOf(QStringLiteral("2"))));
        // drug 2: the January batch holds 100 - 30 - 5, the February one 40 - 25
        QCOMPARE(column(screen->QueryYPPCKC, QStringLiteral("RKDH00")), QStringList({"HR2502", "HR2501"}));
        QVERIFY(screen->PageUpper->tabText(0).startsWith(QStringLiteral("药品总库存          头孢呋辛酯片(")));
        screen->CheckBoxXSLKC->click();
        QCOMPARE(column(screen->QueryYPKCXX, QStringLiteral("YPNM00")), drugs);
        // quantities and amounts are summed, unit prices are not
        YkGrid *grid = screen->DBGridEh1;
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("LSJ000"))), QString());
        // The expected footer is the query's own sum in the format of the grid, so the comparison
        // is one of texts and covers the rounding to two decimals.
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("KCJE00"))),
                 FormatFloat(QStringLiteral("0.00"), screen->QueryYPKCXX->Sum(QStringLiteral("KCJE00"))));
        delete screen;
    }

    // 导出 then 打印: the list is wider than the page, so its columns run on over further
    // pages; each of them repeats the drug's code and name, so that a row there can be told
    // by what it shows rather than by counting lines.
    void exportedListPrintsTheDrugOnEveryPage()
    {
        f.history();
        auto *screen = open<TfrmYK_YPKCCX>();
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        YkQuery *q = screen->QueryYPKCXX;
        // More than one drug is needed to show that a page repeats each row's own code and name.
        QVERIFY(q->RecordCount() >= 2);
        PdfCapture pdf;
        // A fixed paper size keeps the page breaks independent of the printer settings of the
        // machine.
        pdf.pageSize = QPageSize(QPageSize::A4);
        // Stands in for the user at the dialog: when one is to be run, this clicks its print
        // button and returns as if it had been closed. It must be installed before the export
        // button is clicked, because that click does not return until the dialog is done.
        SetModalRunner([](QDialog *d) {
            ClickControl(d, QStringLiteral("BtnPrint"));
            return int(QDialog::Rejected);
        });
        ClickControl(screen, QStringLiteral("BtnOutput"));
        SetModalRunner({});
        QCOMPARE(pdf.files.size(), 1);
        // A form feed separates the pages in the captured text; the empty piece after the last one
        // is dropped.
        const QStringList pages = pdf.lastText().split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // On a single page the loop below would pass without showing that anything is repeated.
        QVERIFY2(pages.size() >= 2, qPrintable(pdf.lastText()));
        QVERIFY(Squeezed(pdf.lastText()).contains(QStringLiteral("住院单位")));
        for (const QString &page : pages) {
            // The page and the expected text both go through Squeezed(), so they are compared in
            // the same form.
            const QString flat = Squeezed(page);
            QVERIFY2(flat.contains(QStringLiteral("药品编码药品名称")), qPrintable(page));
            for (int row = 0; row < q->RecordCount(); ++row) {
                // Code and name are joined because they stand next to each other in the printed
                // row; a name alone could match another drug's line.
                const QString drug = q->Value(row, QStringLiteral("YPBM00")).toString().trimmed() +
                                     q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
                QVERIFY2(flat.contains(Squeezed(drug)), qPrintable(drug + QStringLiteral(" not on ") + page));
            }
        }
        delete screen;
    }

    // 120 is one notch of a usual mouse wheel, and a negative value turns towards the user. The
    // last column is the change of the row number: 1 is down, -1 is up.
    void wheelStepsTheFocusedDrugList_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("step");
        QTest::newRow("wheel down") << true << -120 << 1;
        QTest::newRow("no delta counts as down") << true << 0 << 1;
        QTest::newRow("wheel up") << true << 120 << -1;
        // Without the focus the list must not move under the pointer, since its current row
        // decides what the other parts of the screen show.
        QTest::newRow("list without the focus") << false << -120 << 0;
    }

    void wheelStepsTheFocusedDrugList()
    {
        QFETCH(bool, focused);
        QFETCH(int, delta);
        QFETCH(int, step);
        f.history();
        auto *screen = open<TfrmYK_YPKCCX>();
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        YkQuery *q = screen->QueryYPKCXX;
        // Starting on row 1 needs a row above and one below, so three in all.
        QVERIFY(q->RecordCount() >= 3);
        q->SetRecNo(1);
        // The focus is put elsewhere on purpose, since the grid might have received it when the
        // screen opened.
        if (focused)
            screen->DBGridEh1->setFocus();
        else
            screen->CheckBoxXSLKC->setFocus();
        // Checks the preparation itself: if the focus did not arrive, the result below would say
        // nothing about the wheel.
        QCOMPARE(screen->DBGridEh1->hasFocus(), focused);
        const QPoint at(5, 5);
        // The notch goes into the angle delta and the pixel delta stays empty, as with an ordinary
        // mouse wheel.
        QWheelEvent wheel(at, screen->DBGridEh1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event goes to the viewport, where a scroll area receives its wheel events.
        // sendEvent() handles it before returning, so the row can be read in the next line.
        QApplication::sendEvent(screen->DBGridEh1->viewport(), &wheel);
        QCOMPARE(q->RecNo(), 1 + step);
        // the upper tab names the drug the wheel reached
        QVERIFY(screen->PageUpper->tabText(0).contains(q->FieldValue(QStringLiteral("YPMC00")).toString()));
        delete screen;
    }

    // The drug list is there when the ledger opens, before any 刷新.
    void ledgerOpensWithItsDrugList()
    {
        auto *screen = open<TfrmYK_YPZYCX>();
        // Page 0 holds the drug list, page 1 the postings of one drug.
        QCOMPARE(screen->PageControl1->currentIndex(), 0);
        QVERIFY(screen->QueryYPXX->RecordCount() > 0);
        delete screen;
    }

    // Follows the ledger screen from the drug list to one drug's postings, then to a window
    // without postings, and last to the workbook. The steps build on each other: the row chosen
    // first stays the drug of the second page.
    void ledgerPagesAndSpreadsheet()
    {
        f.history();
        auto *screen = open<TfrmYK_YPZYCX>();
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        screen->RefreshDrugList();
        const int row = int(column(screen->QueryYPXX, QStringLiteral("YPNM00")).indexOf(QStringLiteral("2")));
        QVERIFY(row >= 0);
        screen->QueryYPXX->SetRecNo(row);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 2, 28));
        // A double click on a drug opens the second page with the postings of that drug between
        // the two dates.
        screen->DBGridEh1DblClick();
        QCOMPARE(screen->PageControl1->currentIndex(), 1);
        QCOMPARE(column(screen->QueryYPZY, QStringLiteral("DJH000")),
                 QStringList({"HR2501", "HC2501", "HR2502", "HC2502", "HC2503"}));
        // the retail footers add purchase amount and difference of their side
        const double in =
            screen->QueryYPZY->Sum(QStringLiteral("C_SLJJ")) + screen->QueryYPZY->Sum(QStringLiteral("C_SLCJ"));
        // The footer of the retail column is expected to show the sum of two other columns,
        // purchase amount and difference, and not a plain sum of its own.
        QCOMPARE(screen->DBGridEh2->footerText(0, FindColumnIndex(screen->DBGridEh2, QStringLiteral("SLJE00"))),
                 FormatFloat(QStringLiteral("0.00"), in));
        // a window without movements shows the last balance before its end
        screen->StartDate->setDate(QDate(2025, 1, 21));
        // Nothing was posted for drug 2 from 21 January to 4 February; HC2501 is its last posting
        // before that, and its row is shown to give the balance.
        screen->EndDate->setDate(QDate(2025, 2, 4));
        screen->RefreshSingleDrug();
        QCOMPARE(column(screen->QueryYPZY, QStringLiteral("DJH000")), QStringList({"HC2501"}));

        // A name typed without the extension gets the workbook's; the status bar says where.
        QTemporaryDir dir;
        // Stands in for the save dialog and answers with the path below, which has no extension,
        // as if the user had typed it so.
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("ledger"));
        SetFileDialogs(&files);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 31));
        QWidget main;
        MdiScreenHost host(&main, nullptr);
        // The screen reports to the installed host, whose status text can be read here. Host and
        // dialogs are local objects, so both are uninstalled before they go out of scope.
        InstallScreenHost(&host);
        screen->TBtnOutputClick();
        InstallScreenHost(nullptr);
        SetFileDialogs(nullptr);
        const QString saved = files.path + QStringLiteral(".xlsx");
        // The workbook must stand under the completed name and not under the one typed.
        QVERIFY(!QFile::exists(files.path));
        QCOMPARE(host.StatusText(2), QStringLiteral("已保存到%1").arg(QDir::toNativeSeparators(saved)));
        const WorkbookSheet sheet = ReadFirstSheet(saved);
        QCOMPARE(sheet.rows.value(0).value(0).text, QStringLiteral(" 药品会计分类明细账"));
        QStringList numbers;
        // The first four rows hold the title and the headings, so the postings start at row 4;
        // column 2 holds the number of the note. Both January notes appear twice although the page
        // showed a single drug, so the workbook covers the other drugs too.
        for (int r = 4; r < sheet.rows.size(); ++r)
            numbers << sheet.rows[r].value(2).text;
        QCOMPARE(numbers, QStringList({"HR2501", "HC2501", "HR2501", "HC2501"}));

        // The third page has nothing to export, so the button answers with a message.
        screen->PageControl1->setCurrentIndex(2);
        screen->TBtnOutputClick();
        QVERIFY(f.prompter->shown(QStringLiteral("该页未提供输出处理")));
        delete screen;
    }

    // The ledger's workbook holds quantities and amounts as numbers a spreadsheet program
    // can sum and the posting dates as dates: a part box received, half a box issued.
    void ledgerWorkbookHoldsNumbersAndDates()
    {
        // Fractions are used because a whole number would not show whether decimals survive the
        // way into the workbook.
        f.receive(QStringLiteral("HR2601"), QStringLiteral("20250110"), QStringLiteral("10:00:00"), {{2, 4.167}});
        // The issue draws on the batch of note HR2601, so the receipt has to be posted before it.
        f.issue(QStringLiteral("HC2601"), QStringLiteral("20250120"), QStringLiteral("09:00:00"),
                QStringLiteral("HR2601"), {{2, 0.5}});
        auto *screen = open<TfrmYK_YPZYCX>();
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        screen->RefreshDrugList();
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 31));
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("ledger.xlsx"));
        SetFileDialogs(&files);
        screen->TBtnOutputClick();
        SetFileDialogs(nullptr);
        delete screen;
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        // What one posting should look like in the sheet. Receipts and issues fill different
        // columns, so each line also names its own quantity column and amount column, counted from
        // 0.
        struct Expected {
            QString note;
            QDate date;
            int quantityColumn;
            double quantity;
            int amountColumn;
            QString amountField;
        };
        // A receipt has its quantity in column 6 and its amount in column 11, an issue in columns
        // 13 and 17.
        const QList<Expected> lines = {
            {QStringLiteral("HR2601"), QDate(2025, 1, 10), 6, 4.167, 11, QStringLiteral("SLJE00")},
            {QStringLiteral("HC2601"), QDate(2025, 1, 20), 13, 0.5, 17, QStringLiteral("FCJE00")}};
        for (const Expected &e : lines) {
            // The line is found by its note number, so headings and other drugs' postings may
            // stand around it.
            const auto row = std::find_if(sheet.rows.cbegin(), sheet.rows.cend(), [&e](const WorkbookRow &r) {
                return r.value(2).kind == WorkbookCell::Text && r.value(2).text == e.note;
            });
            // Has to come before the row is used, because the end of the list is not a row.
            QVERIFY2(row != sheet.rows.cend(), qPrintable(e.note));
            // The kind is checked before the value: a date written as text would look the same on
            // the sheet but could not be sorted or calculated with as a date.
            QCOMPARE(row->value(3).kind, WorkbookCell::Date);
            QCOMPARE(row->value(3).date, e.date);
            QCOMPARE(row->value(e.quantityColumn).kind, WorkbookCell::Number);
            QCOMPARE(row->value(e.quantityColumn).number, e.quantity);
            // The column name is put into the text because a name can't be bound as a parameter;
            // the note number is bound.
            const double booked = f.db->adminValue(QStringLiteral("SELECT %1 FROM YK_YPMXZ0 WHERE DJH000 = ?"
                                                                  " AND YPNM00 = 2 AND YKBMBH = 24")
                                                       .arg(e.amountField),
                                                   {e.note})
                                      .toDouble();
            // A booked amount of 0 would let an empty cell read as 0 pass for the right figure.
            QVERIFY(booked != 0);
            QCOMPARE(row->value(e.amountColumn).kind, WorkbookCell::Number);
            QCOMPARE(row->value(e.amountColumn).number, booked);
        }
    }
};

// Real widgets are shown here, so the tests need a full application object, unlike the ledger
// tests that only run statements.
QTEST_MAIN(TestStockScreens)
#include "tst_stockscreens.moc"
