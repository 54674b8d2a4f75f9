// The requisition query on the demo hospital: which lines it lists, the top-N mode,
// the edit button that opens an entered document in its entry screen, and the reprint.
#include "../printing/pdfcapture.h"
#include "entryfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/screenhost.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/yk_dbck.h"
#include "requisition/yk_ypqldcx.h"
#include "requisition/yk_ypsrdsr.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// A main window that knows the requisition entry screen by its form name.
class EntryHost : public MdiScreenHost
{
public:
    using MdiScreenHost::MdiScreenHost;
    // Holds the form names asked for in order, including those passed on to the base class. An
    // empty list therefore proves that no screen was requested at all.
    QStringList asked;
    // Creates the two entry screens itself and leaves other names to the base class. A screen that
    // is already open is returned again, so asking twice does not give two windows.
    QWidget *OpenScreen(const QString &formName) override
    {
        asked << formName;
        if (formName != QLatin1String("frmYK_YPSRDSR") && formName != QLatin1String("frmYK_DBCK"))
            return MdiScreenHost::OpenScreen(formName);
        if (QWidget *open = FindOpenScreen(formName))
            return open;
        // The two branches create different classes. The cast gives the conditional expression the
        // common base pointer as its type; without it the two pointer types would not match.
        TfrmRootModel *screen = formName == QLatin1String("frmYK_DBCK") ? static_cast<TfrmRootModel *>(new TfrmYK_DBCK)
                                                                        : new TfrmYK_YPSRDSR;
        AddScreen(screen);
        return screen;
    }
};

} // namespace

// Runs the query screen beside a real main window with an MDI area, so that the edit button can
// open entry screens through the installed host. init builds the window, the host and the data;
// each test then creates the query screen, by show or by hand, after any setup that must come
// first. cleanup takes it all down again.
class TestYpqldcx : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // These three are raw pointers released by cleanup. The screen stays null until a test creates
    // it, so rows and the helpers built on it may be used only after that.
    QMainWindow *main = nullptr;
    EntryHost *host = nullptr;
    TfrmYK_YPQLDCX *screen = nullptr;

    YkQuery *rows() const { return screen->QueryYPCKCX; }

    void show()
    {
        screen = new TfrmYK_YPQLDCX;
        screen->show();
        QApplication::setActiveWindow(screen);
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }

    // Every class, so the demo's western drugs are listed.
    void allClasses() { screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1); }

    // Collects one field over the whole list in display order, trimmed so that padding from the
    // database does not upset comparisons. It moves through rows by index and does not select
    // them.
    QStringList listed(const QString &field) const
    {
        QStringList out;
        for (int row = 0; row < rows()->RecordCount(); ++row)
            out << rows()->Value(row, field).toString().trimmed();
        return out;
    }

    // Gives the 0-based row that SetRecNo takes. A document with several lines yields its first
    // one, and a number that is not listed yields -1.
    int rowOf(const QString &number) const { return int(listed(QStringLiteral("YPQLDH")).indexOf(number)); }

private Q_SLOTS:
    void init()
    {
        // The database has to be running first, as the inserts below go through f.db.
        f.start();
        main = new QMainWindow;
        auto *area = new QMdiArea(main);
        main->setCentralWidget(area);
        host = new EntryHost(main, area);
        // Installed before any query screen exists, so that a screen request from the edit button
        // reaches this host and its record in asked.
        InstallScreenHost(host);
        main->show();
        // A loss document of the store, issued, beside the demo's two requisitions.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKLXBH,CKQXBH,CZYBH0,QLZT00,QLRQ00,QLSJ00)"
                                   " VALUES ('BS0001',24,'06',88888,1002,'1',"
                                   "to_char(LOCALTIMESTAMP,'YYYYMMDD'),'08:00:00')"));
        // One line with an issued quantity of 2, small enough to stay out of the top two in the
        // ranking test.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,QLDW00,ZHL000,QLSL00,SFSL00,QLDJ00,"
                                   "GJDJ00) VALUES ('BS0001',11,'奥美拉唑肠溶胶囊','盒',14,2,2,8.86,7.70)"));
        // Gives the lines of the demo requisitions an issued quantity equal to the requested one.
        // The top-N test ranks by that field and expects 40 and 20 from these lines.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00=QLSL00 WHERE YPQLDH IN"
                                   " (SELECT YPQLDH FROM YK_YPQLD0 WHERE CKLXBH='05')"));
    }
    void cleanup()
    {
        // The screen goes before the main window, since a test may have placed it inside the MDI
        // area, where the window would delete it as a child and this pointer would dangle.
        delete screen;
        screen = nullptr;
        // The installed pointer is withdrawn before the host is deleted, so nothing can reach a
        // dead host while the main window closes its remaining screens.
        InstallScreenHost(nullptr);
        delete host;
        delete main;
        f.finish();
    }

    void opensMaximisedInTheMainWindow()
    {
        screen = new TfrmYK_YPQLDCX;
        // Uses AddScreen in place of show, because only the host wraps the screen in the MDI
        // subwindow whose state is checked.
        host->AddScreen(screen);
        QVERIFY(qobject_cast<QMdiSubWindow *>(screen->parentWidget())->isMaximized());
    }

    // The period boxes show the system's date form, as the list's dates do.
    void periodShowsTheSystemsDateForm()
    {
        show();
        screen->StartDate->setDate(QDate(2026, 12, 14));
        QCOMPARE(screen->StartDate->text(), QStringLiteral("2026.12.14"));
        // The end date is left at its starting value, which depends on the day of the run, so only
        // its form is checked: four, two and two digits with dots between.
        QVERIFY(screen->EndDate->text().contains(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"))));
    }

    void classStartsByTheStoresName_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("cls");
        QTest::newRow("western") << QStringLiteral("西药库") << QStringLiteral("西药");
        QTest::newRow("patent") << QStringLiteral("成药库") << QStringLiteral("中成药");
        QTest::newRow("herbal") << QStringLiteral("中心药库") << QStringLiteral("中草药");
        // A plain "药库" matches none of the three special names and falls back to the western
        // class.
        QTest::newRow("other") << QStringLiteral("药库") << QStringLiteral("西药");
    }
    void classStartsByTheStoresName()
    {
        QFETCH(QString, store);
        QFETCH(QString, cls);
        // Set before show, because the screen picks its starting class from the department name
        // when it opens.
        SessionDeptName = store;
        show();
        QCOMPARE(screen->ECmb_YPLB->currentText(), cls);
        QCOMPARE(screen->ECmb_YPYL->currentText(), QStringLiteral("<全部>"));
    }

    void listsEveryKindOfIssueDocument()
    {
        show();
        allClasses();
        const QStringList kinds = listed(QStringLiteral("CKLXMC"));
        // The list has one row per document line, not per document: the two demo requisitions
        // bring four rows and the loss one.
        QCOMPARE(rows()->RecordCount(), 5);
        QCOMPARE(kinds.count(QStringLiteral("领出")), 4);
        QCOMPARE(kinds.count(QStringLiteral("报损")), 1);
        // One class only: the same lines, western drugs all.
        screen->ECmb_YPLB->SetItemIndex(0);
        QCOMPARE(rows()->RecordCount(), 5);
        // No refresh is clicked here. Changing the class reloads the list by itself, and the
        // second class has no lines in the demo data.
        screen->ECmb_YPLB->SetItemIndex(1);
        QCOMPARE(rows()->RecordCount(), 0);
    }

    void datesInEitherOrderGiveTheSameRows()
    {
        show();
        allClasses();
        const QDate today = screen->StartDate->date();
        screen->StartDate->setDate(today.addDays(-3));
        screen->BtnRefreshClick();
        const QStringList forward = listed(QStringLiteral("YPQLDH"));
        screen->StartDate->setDate(today);
        // The period now runs from today back to three days ago, the reverse of the first one. The
        // screen has to put the ends in order, or nothing would match.
        screen->EndDate->setDate(today.addDays(-3));
        screen->BtnRefreshClick();
        QCOMPARE(listed(QStringLiteral("YPQLDH")), forward);
        // Without this count, two empty lists would also pass as equal.
        QCOMPARE(forward.size(), 5);
    }

    void topLinesByIssuedQuantity()
    {
        show();
        allClasses();
        screen->CHeckB_MC->setChecked(true);
        // The box turns the mode on and the number gives N; 2 keeps the two largest of the five
        // lines, largest first.
        screen->Edit_MC->setText(QStringLiteral("2"));
        screen->BtnRefreshClick();
        QCOMPARE(listed(QStringLiteral("SFSL00")).size(), 2);
        QCOMPARE(rows()->Value(0, QStringLiteral("SFSL00")).toDouble(), 40.0);
        QCOMPARE(rows()->Value(1, QStringLiteral("SFSL00")).toDouble(), 20.0);
        // Both remaining lines are requisitions, so the loss line with its quantity of 2 has
        // dropped out.
        QCOMPARE(listed(QStringLiteral("CKLXBH")), QStringList({QStringLiteral("05"), QStringLiteral("05")}));
    }

    void editOpensAnEnteredRequisitionInItsEntryScreen()
    {
        show();
        allClasses();
        const QString number = f.demoRequisition(32);
        // The button and the memo follow the current row, so the row is selected before either is
        // checked.
        rows()->SetRecNo(rowOf(number));
        QVERIFY(screen->TBtnEdit->isEnabled());
        QVERIFY(screen->Memo1->text().startsWith(QStringLiteral("单号 ") + number));
        screen->TBtnEditClick();
        auto *entry = qobject_cast<TfrmYK_YPSRDSR *>(FindOpenScreen(QStringLiteral("frmYK_YPSRDSR")));
        QVERIFY(entry);
        QCOMPARE(entry->UMEdtSLDH->text(), number);
        // Mode 2 means the document was opened for editing, not merely shown; its two lines must
        // have been loaded along with the head.
        QCOMPARE(entry->EditMode, 2);
        QCOMPARE(entry->QuerySLMX->RecordCount(), 2);
        // Ends the edit by hand before cleanup destroys the window with the document still open in
        // it.
        entry->EditMode = 0;
    }

    void editOpensAnEnteredTransferInTheTransferEntry()
    {
        // The number is drawn from the database's own number function, so it cannot clash with the
        // demo documents. Head and line are inserted before show, and the first listing already
        // holds them.
        const QString number = f.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKLXBH,CKQXBH,CZYBH0,QLZT00,QLRQ00,QLSJ00)"
                                   " VALUES (?,24,'21',24,1002,'0',to_char(LOCALTIMESTAMP,'YYYYMMDD'),'08:00:00')"),
                    {number});
        // No issued quantity is set, as the transfer is only entered. It must be listed all the
        // same.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,QLDW00,ZHL000,QLSL00)"
                                   " VALUES (?,11,'奥美拉唑肠溶胶囊','盒',14,1)"),
                    {number});
        show();
        allClasses();
        rows()->SetRecNo(rowOf(number));
        QCOMPARE(rows()->FieldValue(QStringLiteral("CKLXMC")).toString(), QStringLiteral("调出"));
        screen->TBtnEditClick();
        auto *entry = qobject_cast<TfrmYK_DBCK *>(FindOpenScreen(QStringLiteral("frmYK_DBCK")));
        QVERIFY(entry);
        QCOMPARE(entry->UMEdtDBDH->text(), number);
        QCOMPARE(entry->EditMode, 2);
        QCOMPARE(entry->QueryDBMX->RecordCount(), 1);
        entry->EditMode = 0;
    }

    void editDoesNothingOnAnIssuedOrLossDocument()
    {
        show();
        allClasses();
        // BS0001 was inserted in state 1, and that state alone is enough to turn the button off.
        rows()->SetRecNo(rowOf(QStringLiteral("BS0001")));
        QVERIFY(!screen->TBtnEdit->isEnabled());
        // Even entered, a loss document has no entry screen here.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH,YKBMBH,CKLXBH,CKQXBH,CZYBH0,QLZT00,QLRQ00,QLSJ00)"
                                   " SELECT 'BS0002',YKBMBH,CKLXBH,CKQXBH,CZYBH0,'0',QLRQ00,QLSJ00 FROM YK_YPQLD0"
                                   " WHERE YPQLDH='BS0001'"));
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH,YPNM00,YPMC00,QLDW00,ZHL000,QLSL00)"
                                   " VALUES ('BS0002',11,'奥美拉唑肠溶胶囊','盒',14,1)"));
        // BS0002 was added behind the open screen, so the list has to be read again before rowOf
        // can find it.
        screen->BtnRefreshClick();
        rows()->SetRecNo(rowOf(QStringLiteral("BS0002")));
        // The button goes by the state and not by the kind, so it is on for this loss too; the
        // click itself has to do nothing.
        QVERIFY(screen->TBtnEdit->isEnabled());
        screen->TBtnEditClick();
        // Checks the request and not just the result: a screen asked for but not opened would also
        // fail here.
        QVERIFY(host->asked.isEmpty());
        QVERIFY(!FindOpenScreen(QStringLiteral("frmYK_YPSRDSR")));
    }

    void printsTheRequisitionAgain()
    {
        show();
        allClasses();
        // Has to exist before the print click so that the output lands in it.
        PdfCapture pdf;
        const QString number = f.demoRequisition(31);
        rows()->SetRecNo(rowOf(number));
        screen->BtnPrintClick();
        const QString text = Squeezed(pdf.lastText());
        // The words in brackets mark the copy as a reprint, and the number below shows that the
        // selected row's document was printed.
        QVERIFY2(text.contains(QStringLiteral("药品领用单(补打)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("№") + number));
    }
};

QTEST_MAIN(TestYpqldcx)
#include "tst_ypqldcx.moc"
