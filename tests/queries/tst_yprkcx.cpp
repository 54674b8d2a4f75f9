// The receipt query over a month of the demo store's receipt notes: part boxes of 24,
// half boxes, one drug in two batches at two prices, a tender drug, an imported one
// and a narcotic one; one note audited, one still entered, a return from a pharmacy.
// Which notes and lines each view lists on each date basis, the footers, the status
// line, the reprint routes, opening the entered note in the receipt entry screen, the
// printed statistics and the exported grid read back.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_yprkcx.h"
#include "receipt/yk_yprk.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A main window that knows the receipt entry screen by its form name.
class EntryHost : public MdiScreenHost
{
public:
    using MdiScreenHost::MdiScreenHost;
    // The entry form is resolved here and other form names fall through to the base class, so a
    // click on the query screen's edit button ends in a real entry screen that the test can
    // inspect.
    QWidget *OpenScreen(const QString &formName) override
    {
        if (formName != QLatin1String("frmYK_YPRK"))
            return MdiScreenHost::OpenScreen(formName);
        // Asking twice for the entry screen returns the one already open, so a lookup by form name
        // finds the same object the button opened.
        if (QWidget *open = FindOpenScreen(formName))
            return open;
        auto *screen = new TfrmYK_YPRK;
        AddScreen(screen);
        return screen;
    }
};

// Every text of a sheet, row by row, cells separated by "|".
QString SheetText(const Sheet &sheet)
{
    // A separator follows the last cell of a row too. A contains() check therefore matches text
    // within one cell; a phrase split over two cells has a "|" between its parts.
    QString text;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < sheet.ColumnCount(); ++c)
            text += sheet.Text(r, c) + QLatin1Char('|');
        text += QLatin1Char('\n');
    }
    return text;
}

// Unscoped so that the values pass through the int column of a data table and are cast back with
// Basis(basis).
enum Basis { Entry, Confirmation, Audit };

} // namespace

// Before each test, or each row of a data table, init() builds a database, a main window and the
// notes, and cleanup() takes them down again. A test sets the parameters it needs, calls open(),
// refreshes the notes (BtnRefreshM) or the lines (BtnRefresh), then reads the query, the footers,
// the prompter's messages or the printed output.
class TestYprkcx : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages shown to the user. Comparing texts() with an empty list is how a test
    // proves that an action ran without a message.
    ScriptedPrompter *prompter = nullptr;
    QMainWindow *main = nullptr;
    EntryHost *host = nullptr;
    // The screen opened last. It goes down with the main window, so cleanup() clears the pointer
    // and does not delete it.
    TfrmYK_YPRKCX *screen = nullptr;
    // The notes: A confirmed (three lines), B audited, C entered, R a return from a pharmacy.
    QString A, B, C, R;

    // The number comes from the database's own numbering function. It is trimmed because listed()
    // trims too, and the two are compared as strings.
    QString newNumber() { return db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed(); }

    // Inserts one line of a note. Name, package, unit, maker and approval number are copied from
    // the drug's master row, so a drug number without such a row inserts nothing. The amount is
    // passed in and not computed: 4.167 x 8.50 = 35.4195 is given as 35.42.
    void line(const QString &note, int drug, const QString &qty, const QString &price, const QString &amount,
              const QString &retail, const QString &batch, const QString &tender, const QString &import = QString())
    {
        // The values are bound by position and two of them twice: retail fills both retail price
        // columns, and price returns for the 1.05 markup. The rate KL0000 is fixed at 1, and an
        // empty import number is stored as NULL. A column added here needs its value at the same
        // place in the list.
        db->admin(QStringLiteral(
                      "INSERT INTO YK_YPRKMX (RKDH00,YPNM00,YPMC00,YPGG00,RKDW00,ZHL000,RKSL00,FPGJDJ,KL0000,GJJE00,"
                      "LSDJ00,XXLSDJ,PFDJ00,ZKJE00,SCPH00,YPSXRQ,SCRQ00,JHRQ00,FPH000,SCCJBH,SCCJZW,PZWH00,SFZBYP,"
                      "YPZCZ0,SFYHGZ,WGQK00)"
                      " SELECT ?,d.YPNM00,d.YPMC00,d.YPGG00,d.KCDW00,d.K2J000,?::numeric,?::numeric,1,?::numeric,"
                      "?::numeric,?::numeric,round(?::numeric*1.05,4),0,?,'20281231','20260101','20260302','FP0301',"
                      "d.SCCJBH,d.SCCJZW,d.PZWH00,?,?,'0','0' FROM BM_YD0000 d WHERE d.YPNM00=?"),
                  {note, qty, price, amount, retail, retail, price, batch, tender,
                   import.isEmpty() ? QVariant() : QVariant(import), drug});
    }

    // Writes the head of a note for department 24, the same as StoreDeptId in init(). The state is
    // left to the table's default until confirm() is called.
    void head(const QString &note, const QString &type, int counterpart, const QString &entered)
    {
        // The counterpart is bound before the type, the reverse of the parameter order of this
        // function.
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,CGYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,"
                           "JHRQ00,JHSJ00,YSRY00) VALUES (?,24,1002,1003,?,?,'01',0,'0',?,'09:00:00',1002)"),
            {note, counterpart, type, entered});
    }

    // Sets state, person and date of the confirmation. Callers insert the head and its lines first
    // and confirm last. Nothing in this class writes stock itself, yet lineFigures() expects batch
    // A1 in stock afterwards and cleanup() compares the stock with the ledger.
    void confirm(const QString &note, const QString &date)
    {
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='3',QRRBH0=1002,QRRQ00=?,QRSJ00='10:00:00'"
                                 " WHERE RKDH00=?"),
                  {date, note});
    }

    // The booked purchase amounts are 35.42 + 4.13 + 1530.00 = 1569.55 for A, 31.00 for B and
    // 124.00 for C. The expected totals of the tests are sums of these, so a changed line here
    // changes them as well.
    void writeMonth()
    {
        // drug 6 is a narcotic here, drug 3 no essential drug; the natures by name
        db->admin(QStringLiteral("INSERT INTO BM_TYZD00 (ZDMC00,BH0000,MC0000) VALUES ('药品性质','1','基本药物'),"
                                 "('药品性质','4','非基本药物')"));
        // The user triggers of the drug table are off just for the two direct updates below and on
        // again before the first note is written, so the notes meet the table in its normal state.
        db->admin(QStringLiteral("ALTER TABLE BM_YD0000 DISABLE TRIGGER USER"));
        // Makes F1 the one narcotic line of the month, which the "ordinary" and "narcotic" rows of
        // linesOfThePeriod_data() rely on.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET MZDJ00='1' WHERE YPNM00=6"));
        // Nature 4 takes drug 3, and with it batches L1 and L2, out of the essential drugs.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPXZ00=4 WHERE YPNM00=3"));
        db->admin(QStringLiteral("ALTER TABLE BM_YD0000 ENABLE TRIGGER USER"));
        A = newNumber();
        B = newNumber();
        C = newNumber();
        head(A, QStringLiteral("01"), 10101, QStringLiteral("20260302"));
        // 100 capsules in boxes of 24, and half a box of another batch of the drug, bought cheaper
        line(A, 1, QStringLiteral("4.167"), QStringLiteral("8.50"), QStringLiteral("35.42"), QStringLiteral("9.78"),
             QStringLiteral("A1"), QStringLiteral("Y"));
        line(A, 1, QStringLiteral("0.5"), QStringLiteral("8.25"), QStringLiteral("4.13"), QStringLiteral("9.78"),
             QStringLiteral("A2"), QStringLiteral("Y"));
        line(A, 6, QStringLiteral("100"), QStringLiteral("15.30"), QStringLiteral("1530.00"), QStringLiteral("17.60"),
             QStringLiteral("F1"), QStringLiteral("N"), QStringLiteral("H20260001"));
        // Entered on the 2nd, confirmed on the 3rd: the two dates differ so that a view filtering
        // on the wrong one can be told apart.
        confirm(A, QStringLiteral("20260303"));
        head(B, QStringLiteral("02"), 10102, QStringLiteral("20260304"));
        line(B, 3, QStringLiteral("2.5"), QStringLiteral("12.40"), QStringLiteral("31.00"), QStringLiteral("14.26"),
             QStringLiteral("L1"), QStringLiteral("N"));
        confirm(B, QStringLiteral("20260305"));
        // Runs after confirm() and replaces its state '3' with '1'. B is the one note given an
        // audit date here, which is why the audit basis lists it alone for March.
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',SHRBH0=1002,SHRQ00='20260306',"
                                 "SHSJ00='11:00:00' WHERE RKDH00=?"),
                  {B});
        // C is not confirmed, so it appears on the entry date basis and is missing from the other
        // two.
        head(C, QStringLiteral("01"), 10102, QStringLiteral("20260303"));
        line(C, 3, QStringLiteral("10"), QStringLiteral("12.40"), QStringLiteral("124.00"), QStringLiteral("14.26"),
             QStringLiteral("L2"), QStringLiteral("N"));
        // the demo's return from the inpatient pharmacy, confirmed in April
        R = db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH='06'")).toString().trimmed();
        // Both the entry date and the confirmation date move to 1 April. March periods leave the
        // return out, and a test that needs it opens a period reaching into April.
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET JHRQ00='20260401' WHERE RKDH00=?"), {R});
        confirm(R, QStringLiteral("20260401"));
    }

    // Opens a new query screen and sets period, date basis and category. It runs no refresh, so
    // the caller must click one of the two refresh buttons or change a box before reading the
    // query. Parameters that shape the screen are set before this call.
    void open(const QDate &start, const QDate &end, Basis basis = Entry)
    {
        screen = new TfrmYK_YPRKCX;
        host->AddScreen(screen);
        // Lets the events queued by adding the screen run first, so that they cannot overwrite the
        // settings made below.
        QTest::qWait(0);
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        // Radio buttons exclude one another by default: the checked one ignores setChecked(false)
        // and loses its mark when another gets true. The three calls therefore end with the wanted
        // basis in whatever order they stand.
        screen->RadBSRRQ->setChecked(basis == Entry);
        screen->RadBQRRQ->setChecked(basis == Confirmation);
        screen->RadBSHRQ->setChecked(basis == Audit);
        // every category ("<全部>" is last), without the refresh a change runs
        const QSignalBlocker block(screen->ECmb_YPLB);
        // Picking the last entry relies on "<全部>" standing at the end of the list, which the first
        // test checks.
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        // The blocked signal does not reach the screen, so the class lists are filled by a direct
        // call.
        screen->FillClassLists(QString());
    }

    // The values of one field in the order of the query's rows. An index into this list is also
    // the record number, which selectNote() and lineFigures() use. In the lines view a note number
    // comes once per line.
    QStringList listed(const QString &field = QStringLiteral("RKDH00")) const
    {
        QStringList out;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            out << screen->Query->Value(r, field).toString().trimmed();
        return out;
    }
    // Sorted, so that a comparison does not depend on the order in which the screen lists the
    // notes.
    QStringList sortedNotes() const
    {
        QStringList notes = listed();
        notes.sort();
        return notes;
    }
    // Finds the column by its field name, so the check still holds when the columns have been
    // moved.
    QString footer(const QString &field) const
    {
        return screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, field));
    }
    // Goes to the first row of the note; in the lines view that is its first listed line. The note
    // must be listed, since indexOf() gives -1 otherwise. The status line is refreshed explicitly
    // so that text and buttons belong to the new row.
    void selectNote(const QString &note)
    {
        screen->Query->SetRecNo(int(listed().indexOf(note)));
        screen->RefreshStatusLine();
    }
    // The sheet of the next print-grid window, which the test closes.
    void catchSheet(QString &text, const QString &saveTo = QString())
    {
        // The runner stands in for the modal loop: it reads the sheet and returns Rejected at
        // once, so the test does not wait for a user. It holds a reference to the caller's string,
        // which must live until the runner is replaced or reset. If no print window opens, the
        // string stays as it was.
        SetModalRunner([&text, saveTo](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                text = SheetText(form->CurrentSheet());
                // saveTo merely switches saving on. The path written to comes from the file
                // dialogs the test has installed.
                if (!saveTo.isEmpty())
                    form->BtnSaveClick();
            }
            return int(QDialog::Rejected);
        });
    }

private Q_SLOTS:
    // Runs before each test and each data row. Global parameters and session values are set again
    // here, so what one test changes does not reach the next.
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        ResetSystemParamsForTest();
        SystemCode = QStringLiteral("3");
        // Must equal the department in head(), or the notes would belong to another store.
        StoreDeptId = 24;
        SessionEmployeeId = 1002;
        // The three names below reappear in the printed sheets: the employee after "制表人:", the
        // department after "部门：" and the hospital in front of the title.
        SessionEmployeeName = QStringLiteral("张三");
        SessionDeptName = QStringLiteral("中心药库");
        HospitalFullName = QStringLiteral("第一医院");
        CustomPrintFlags.clear();
        prompter = new ScriptedPrompter;
        main = new QMainWindow;
        auto *area = new QMdiArea(main);
        main->setCentralWidget(area);
        host = new EntryHost(main, area);
        // Installed before a screen is opened, because opening the entry screen from the query
        // goes through the installed host.
        InstallScreenHost(host);
        main->show();
        // Comes last and needs the database connected; it fills A, B, C and R, which the tests use
        // by name.
        writeMonth();
    }
    // Undoes init() in an order that matters: first the hooks pointing at locals of the finished
    // test, then the screens with their window, then the host and prompter, and the database at
    // the end.
    void cleanup()
    {
        // The runner may still refer to a string of the test that has just returned.
        SetModalRunner({});
        SetFileDialogs(nullptr);
        // statusLineAndEdit() leaves the entry screen in edit mode 2. The mode is set back to 0
        // while the host is still installed, so the screen does not go down in the middle of an
        // edit.
        if (auto *entry = qobject_cast<TfrmYK_YPRK *>(FindOpenScreen(QStringLiteral("frmYK_YPRK"))))
            entry->EditMode = 0;
        InstallScreenHost(nullptr);
        delete main;
        screen = nullptr;
        delete host;
        delete prompter;
        // Read while the database still exists but checked after the deletes: a failing QVERIFY2
        // returns from the function at once and would skip whatever follows it.
        const QString diff = db->stockLedgerDifferences();
        delete db;
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
    }

    void startsOnTheStoresCategoryWithNothingListed()
    {
        // Built by hand and not with open(), which would replace the very defaults checked here.
        screen = new TfrmYK_YPRKCX;
        host->AddScreen(screen);
        QTest::qWait(0);
        // "中心药库" holds "中": the third category, herbal drugs
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("中草药"));
        // open() selects the last entry to get every category, so this position is a condition for
        // the other tests.
        QCOMPARE(screen->ECmb_YPLB->itemText(screen->ECmb_YPLB->count() - 1), QStringLiteral("<全部>"));
        QCOMPARE(screen->StartDate->date(), screen->EndDate->date());
        QVERIFY(!screen->Query->Active());
        QVERIFY(screen->chkSFYL->isChecked());
        QVERIFY(!screen->chkSFYL->isVisible());
        QVERIFY(!screen->TBtnEdit->isEnabled());
        // Hidden under the reset parameters; summaryByDrugKeepsEachPrice() sets ParamYK_RKCXGNKZ
        // to "1" and expects the button visible.
        QVERIFY(!screen->BtnPrintHZ->isVisible());
        QVERIFY(!screen->ECmb_YPJKFL->isVisible());
    }

    void notesOfThePeriod_data()
    {
        // The notes are given as letters because Qt Test runs a data function before init(), when
        // the real numbers have not been drawn yet. The test translates them.
        QTest::addColumn<int>("basis");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("purchaseTotal");
        const QDate m1(2026, 3, 1), m31(2026, 3, 31);
        // 1569.55 + 31.00 + 124.00 = 1724.55. Without the unconfirmed C it is 1600.55, and the
        // audit basis leaves the 31.00 of B.
        QTest::newRow("entry date") << int(Entry) << m1 << m31 << QStringList{"A", "B", "C"} << "1724.55";
        QTest::newRow("confirmation date") << int(Confirmation) << m1 << m31 << QStringList{"A", "B"} << "1600.55";
        QTest::newRow("audit date") << int(Audit) << m1 << m31 << QStringList{"B"} << "31.00";
        // The period runs backwards from the 5th to the 3rd and still finds both notes. A was
        // confirmed on the 3rd and B on the 5th, so the row also shows that both end days count.
        QTest::newRow("end before start")
            << int(Confirmation) << QDate(2026, 3, 5) << QDate(2026, 3, 3) << QStringList{"A", "B"} << "1600.55";
        QTest::newRow("a day without confirmations")
            << int(Confirmation) << QDate(2026, 3, 4) << QDate(2026, 3, 4) << QStringList{} << "0.00";
        // An empty total tells the test to skip the footer check for this row.
        QTest::newRow("the return in April")
            << int(Entry) << QDate(2026, 4, 1) << QDate(2026, 4, 30) << QStringList{"R"} << "";
    }
    void notesOfThePeriod()
    {
        QFETCH(int, basis);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, notes);
        QFETCH(QString, purchaseTotal);
        open(start, end, Basis(basis));
        ClickControl(screen, QStringLiteral("BtnRefreshM"));
        QCOMPARE(prompter->texts(), QStringList());
        // Built inside the test, since the numbers are drawn anew for each data row.
        const QHash<QString, QString> numbers = {{"A", A}, {"B", B}, {"C", C}, {"R", R}};
        QStringList expected;
        for (const QString &n : notes)
            expected << numbers.value(n);
        // Numbers are compared in sorted order on both sides, whatever letters the row lists.
        expected.sort();
        QCOMPARE(sortedNotes(), expected);
        QCOMPARE(footer(QStringLiteral("RKDH00")), QString::number(notes.size()));
        if (!purchaseTotal.isEmpty())
            QCOMPARE(footer(QStringLiteral("GJZJE0")), purchaseTotal);
        // one row per note: the totals shown, the drug columns not
        QVERIFY(screen->DBGridEh1->isColumnVisible(7));
        // Columns 7 and 12 swap their visibility between the two views; lineFigures() checks the
        // opposite for the lines.
        QVERIFY(!screen->DBGridEh1->isColumnVisible(12));
    }

    void mainViewIgnoresTheCategoryAtSite13_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("rows");
        // Both rows search the same period with the same category, so the difference between 0 and
        // 3 comes from the site alone.
        QTest::newRow("elsewhere the note's category counts") << "0" << 0;
        QTest::newRow("site 13") << "13" << 3;
    }
    void mainViewIgnoresTheCategoryAtSite13()
    {
        QFETCH(QString, site);
        QFETCH(int, rows);
        ParamYK_YYGXH = site;
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        {
            // Blocks the refresh that a change of the category runs, so the rows counted below
            // come from the click that follows.
            const QSignalBlocker block(screen->ECmb_YPLB);
            screen->ECmb_YPLB->SetItemIndex(2); // herbal drugs; the notes are western ones
        }
        screen->BtnRefreshMClick();
        QCOMPARE(screen->Query->RecordCount(), rows);
    }

    void linesOfThePeriod_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QString>("retailTotal");
        QTest::addColumn<QString>("kinds");
        // Retail amounts rounded per line: 40.75 + 4.89 + 1760.00 + 35.65 + 142.60 = 1983.89. The
        // five batches belong to the drugs 1, 3 and 6, hence three kinds.
        QTest::newRow("all") << "" << 0 << QStringList{"A1", "A2", "F1", "L1", "L2"} << "1983.89"
                             << "品种数:3";
        // Two lines but one kind, because A1 and A2 are batches of the same drug: 40.75 + 4.89 =
        // 45.64.
        QTest::newRow("tender") << "ECmb_SFZB" << 1 << QStringList{"A1", "A2"} << "45.64"
                                << "品种数:1";
        QTest::newRow("not tender") << "ECmb_SFZB" << 2 << QStringList{"F1", "L1", "L2"} << "1938.25"
                                    << "品种数:2";
        // the drugs without a narcotic or psychotropic grade are the ordinary ones
        QTest::newRow("ordinary") << "ECmb_XZFL" << 1 << QStringList{"A1", "A2", "L1", "L2"} << "223.89"
                                  << "品种数:2";
        QTest::newRow("narcotic") << "ECmb_XZFL" << 2 << QStringList{"F1"} << "1760.00"
                                  << "品种数:1";
        QTest::newRow("essential drugs") << "ECmb_YPXZ" << 1 << QStringList{"A1", "A2", "F1"} << "1805.64"
                                         << "品种数:2";
        // F1 is the one line written with an import number. The others hold NULL there and must
        // turn up under "not imported".
        QTest::newRow("imported") << "ECmb_YPJKFL" << 1 << QStringList{"F1"} << "1760.00"
                                  << "品种数:1";
        QTest::newRow("not imported") << "ECmb_YPJKFL" << 2 << QStringList{"A1", "A2", "L1", "L2"} << "223.89"
                                      << "品种数:2";
    }
    void linesOfThePeriod()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(QStringList, batches);
        QFETCH(QString, retailTotal);
        QFETCH(QString, kinds);
        // Set before open(), as this parameter belongs to the import box, which is hidden under
        // the reset parameters.
        ParamYK_SFZJYPZCZ = QStringLiteral("Y");
        // The dates are reversed on purpose, so that the lines view also has to accept an end
        // before the start.
        open(QDate(2026, 3, 31), QDate(2026, 3, 1));
        if (box.isEmpty())
            ClickControl(screen, QStringLiteral("BtnRefresh"));
        else // a change of the box refreshes the lines
            FindControl<TExpandComboBox>(screen, box)->SetItemIndex(index);
        QCOMPARE(prompter->texts(), QStringList());
        QStringList got = listed(QStringLiteral("SCPH00"));
        // The batches in the data rows stand in alphabetical order, so the listed ones are sorted
        // to match.
        got.sort();
        QCOMPARE(got, batches);
        QCOMPARE(footer(QStringLiteral("C_LSJE")), retailTotal);
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), kinds);
    }

    void lineFigures()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        // The row is looked up by batch because the test does not rely on the order of the lines.
        // The index holds until the next refresh.
        const int a2 = int(listed(QStringLiteral("SCPH00")).indexOf(QStringLiteral("A2")));
        // half a box: 0.5 x 9.78 = 4.89 retail, 4.13 bought (4.125 rounded away from zero)
        QCOMPARE(q->Value(a2, QStringLiteral("C_LSJE")).toDouble(), 4.89);
        QCOMPARE(q->Value(a2, QStringLiteral("GJJE00")).toDouble(), 4.13);
        // Retail less purchase, both already rounded: 4.89 - 4.13 = 0.76.
        QCOMPARE(q->Value(a2, QStringLiteral("C_JXCJ")).toDouble(), 0.76);
        const int a1 = int(listed(QStringLiteral("SCPH00")).indexOf(QStringLiteral("A1")));
        QCOMPARE(q->Value(a1, QStringLiteral("C_LSJE")).toDouble(), 40.75);
        // the batch's stock in boxes, as posted
        QCOMPARE(q->Value(a1, QStringLiteral("PCKCSL")).toDouble(), 4.167);
        // These two are totals of the whole note A, repeated on its line, and not figures of batch
        // A1.
        QCOMPARE(q->Value(a1, QStringLiteral("GJZJE0")).toDouble(), 1569.55);
        QCOMPARE(q->Value(a1, QStringLiteral("LSZJE0")).toDouble(), 1805.64);
        QCOMPARE(footer(QStringLiteral("GJJE00")), QStringLiteral("1724.55"));
        // The rounded totals give the same difference as the lines: 1983.89 - 1724.55 = 259.34.
        QCOMPARE(footer(QStringLiteral("C_JXCJ")), QStringLiteral("259.34"));
        QVERIFY(screen->DBGridEh1->isColumnVisible(12));
        QVERIFY(!screen->DBGridEh1->isColumnVisible(7));
    }

    // After a find, a drug counts once however many of its batches pass the filter.
    void drugKindsAfterAFilter()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), QStringLiteral("品种数:3"));
        YkQuery *q = screen->Query;
        // The filter gets the raw values of a row, so it finds the batch by field index. A1, A2
        // and L1 pass: three lines, but two drugs.
        q->SetRecordFilter([](const YkQuery &query, const QVariantList &values) {
            const QString batch = values.at(query.FieldIndex(QStringLiteral("SCPH00"))).toString().trimmed();
            return batch == QLatin1String("A1") || batch == QLatin1String("A2") || batch == QLatin1String("L1");
        });
        q->SetFiltered(true);
        // Called directly, because the filter is set on the query here and not through the
        // screen's own find.
        screen->CountDrugKinds();
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), QStringLiteral("品种数:2"));
        // Record numbers start at 0, so this is the last row: the count leaves the cursor at the
        // end of the rows.
        QCOMPARE(q->RecNo(), q->RecordCount() - 1);
    }

    // Lines that come in several pages: the drug kinds are counted once the last is read,
    // and the user's stored order of columns holds from the first page.
    void drugKindsOfLinesReadInPages()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        YkGrid *grid = screen->DBGridEh1;
        screen->BtnRefreshClick();
        // Moves the batch column to the front and stores that layout as a user would have it. The
        // screen is then closed, and a second one has to pick the order up again.
        grid->moveColumn(FindColumnIndex(grid, QStringLiteral("SCPH00")), 0);
        SaveGridLayout(grid, QuerySystemName, screen->objectName(), QStringLiteral("0"));
        screen->close();
        // The new screen has its own grid; the local pointer belongs to the closed one, so the
        // checks below go through the screen.
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Set between open() and the refresh. With five lines and a first page of two, rows are
        // still waiting when the refresh returns.
        screen->Query->FirstPageRows = 2;
        screen->BtnRefreshClick();
        QVERIFY(screen->Query->FetchPending());
        // The label stands without a number while rows are pending, since a count of the first
        // page would be too low.
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), QStringLiteral("品种数:"));
        QCOMPARE(FindColumnIndex(screen->DBGridEh1, QStringLiteral("SCPH00")), 0);
        screen->Query->FetchAll();
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), QStringLiteral("品种数:3"));
        QCOMPARE(screen->Query->RecordCount(), 5);
        // the notes' refresh leaves the count of its own
        screen->BtnRefreshMClick();
        // The notes view shows the bare label, so a count left over from the lines would be
        // noticed.
        QCOMPARE(screen->DBGridEh1->footerText(0, 11), QStringLiteral("品种数"));
    }

    // A class code with a quote and a percent sign is a value of the statement, not its text.
    void classCodeStaysAValue()
    {
        // The doubled quote is SQL escaping: the stored code is 0'%x. Pasted into a statement, its
        // quote would end the string early and its percent sign could act as a wildcard.
        db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00,YLBH00,YLMC00) VALUES ('0','0''%x','引号')"));
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // The signals are live again, so this change runs the refresh. All five lines are in the
        // first category.
        screen->ECmb_YPLB->SetItemIndex(0);
        QCOMPARE(screen->Query->RecordCount(), 5);
        screen->ECmb_YPYL->SetItemIndex(screen->ECmb_YPYL->findText(QStringLiteral("引号")));
        QCOMPARE(prompter->texts(), QStringList());
        // No drug carries the new class, so an empty result without a message means that the code
        // was compared as a plain value.
        QCOMPARE(screen->Query->RecordCount(), 0);
        // A real class afterwards finds its one line, which shows that the empty result came from
        // the code and not from a filter that fails on everything.
        screen->ECmb_YPYL->SetItemIndex(screen->ECmb_YPYL->findText(QStringLiteral("心血管系统用药")));
        QCOMPARE(listed(QStringLiteral("SCPH00")), QStringList{"F1"});
    }

    void statusLineAndEdit()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        screen->BtnRefreshMClick();
        selectNote(A);
        // A is confirmed, so it can no longer be edited from here.
        QVERIFY(!screen->TBtnEdit->isEnabled());
        QCOMPARE(screen->Memo1->text(),
                 QStringLiteral("单号 ") + A + QStringLiteral(" 已确认 购进金额 1569.55 零售金额 1805.64"));
        // In the lines view the status line describes the selected line, with drug and line
        // amounts, where the notes view gives the totals of the note. C has one line: 10 x 12.40 =
        // 124.00 and 10 x 14.26 = 142.60.
        screen->BtnRefreshClick();
        selectNote(C);
        QVERIFY(screen->TBtnEdit->isEnabled());
        QCOMPARE(screen->Memo1->text(),
                 QStringLiteral("单号 ") + C +
                     QStringLiteral("未确认 左氧氟沙星片(0.5g*4片) 购进额 124.00 零售额 142.60"));
        // The click reaches EntryHost through the installed host, which creates the entry screen
        // looked up next.
        ClickControl(screen, QStringLiteral("TBtnEdit"));
        auto *entry = qobject_cast<TfrmYK_YPRK *>(FindOpenScreen(QStringLiteral("frmYK_YPRK")));
        QVERIFY(entry);
        QCOMPARE(entry->UMEdtRKDH->text().trimmed(), C);
        // The note must be open for editing and not just displayed; cleanup() sets this mode back.
        QCOMPARE(entry->EditMode, 2);
        QCOMPARE(entry->QueryYPRKMX->RecordCount(), 1);
    }

    void reprintRoutes_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("auditedNotReprinted");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("entered") << "C"
                                 << "N"
                                 << ""
                                 << "入库单尚未确认，无法重打!";
        QTest::newRow("confirmed") << "A"
                                   << "N"
                                   << "入库单(补打)"
                                   << "";
        QTest::newRow("audited, reprints allowed") << "B"
                                                   << "N"
                                                   << "入库单(补打)"
                                                   << "";
        // With the parameter on "Y" an audited note neither prints nor brings a message, so both
        // expectations are empty.
        QTest::newRow("audited, no reprints") << "B"
                                              << "Y"
                                              << ""
                                              << "";
        // The return follows the same route as a receipt but prints under its own title.
        QTest::newRow("return from a pharmacy") << "R"
                                                << "N"
                                                << "退库单(补打)"
                                                << "";
    }
    void reprintRoutes()
    {
        QFETCH(QString, note);
        QFETCH(QString, auditedNotReprinted);
        QFETCH(QString, printed);
        QFETCH(QString, shown);
        ParamYK_YSHDJSFYXCD = auditedNotReprinted;
        const QString number = note == "A" ? A : note == "B" ? B : note == "C" ? C : R;
        // Two months, so that the April return is listed beside the March notes.
        open(QDate(2026, 3, 1), QDate(2026, 4, 30));
        screen->BtnRefreshMClick();
        selectNote(number);
        // Created before the click so that it is in place when the printing starts.
        PdfCapture pdf;
        ClickControl(screen, QStringLiteral("BtnPrint"));
        QCOMPARE(prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (printed.isEmpty()) {
            QCOMPARE(pdf.files.size(), 0);
            return;
        }
        QCOMPARE(pdf.files.size(), 1);
        const QString text = Squeezed(pdf.lastText());
        // The number is checked along with the title, so that a print of the wrong note fails.
        QVERIFY2(text.contains(printed) && text.contains(number), qPrintable(text));
    }

    void acceptanceNoteOnlyForPurchases()
    {
        open(QDate(2026, 3, 1), QDate(2026, 4, 30));
        screen->BtnRefreshMClick();
        selectNote(C);
        PdfCapture pdf;
        ClickControl(screen, QStringLiteral("TbtnPrintYSD"));
        QCOMPARE(prompter->texts(), QStringList{"入库单尚未确认，无法重打!"});
        // Drops the message about C; the check after R then sees new messages alone.
        prompter->clear();
        selectNote(R);
        ClickControl(screen, QStringLiteral("TbtnPrintYSD"));
        // R is confirmed, so the message about unconfirmed notes does not apply, and as a return
        // it gets no acceptance note: the click does nothing visible.
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(pdf.files.size(), 0);
    }

    void tenderStatisticsNeedAPostingBasis()
    {
        ParamYK_RKCXGNKZ = QStringLiteral("2");
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Chooses the tender drugs, the case in which the print button leads to the statistics.
        screen->ECmb_SFZB->SetItemIndex(1);
        QString sheet;
        catchSheet(sheet);
        ClickControl(screen, QStringLiteral("BtnPrint1"));
        QCOMPARE(prompter->texts(), QStringList{"请按确认日期或审核日期统计."});
        // The refusal comes before a print window opens, so the runner has caught nothing.
        QVERIFY(sheet.isEmpty());
        prompter->clear();
        // On this basis C drops out of the month's total. The share is formed from unrounded
        // products, 35.4195 + 4.125 = 39.5445 of 1600.5445, which is why the total differs by a
        // cent from the booked 1600.55.
        screen->RadBQRRQ->setChecked(true);
        ClickControl(screen, QStringLiteral("BtnPrint1"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(sheet.contains(QStringLiteral("中标药品入库查询表")), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("部门：中心药库")));
        // bought at price x rate x quantity: 39.54 of the month's 1600.54 is 2.47 per cent
        QVERIFY2(
            sheet.contains(QStringLiteral("中标药品品种数目: 1       中标药品总金额占全院购药总金额的百分比: 2.47%")),
            qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("阿莫西林胶囊")), qPrintable(sheet));
    }

    void summaryByDrugKeepsEachPrice()
    {
        // Must precede open(), which brings up the summary button checked below.
        ParamYK_RKCXGNKZ = QStringLiteral("1");
        open(QDate(2026, 3, 1), QDate(2026, 3, 31), Confirmation);
        QVERIFY(screen->BtnPrintHZ->isVisible());
        QString sheet;
        catchSheet(sheet);
        ClickControl(screen, QStringLiteral("BtnPrintHZ"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(sheet.contains(QStringLiteral("药品入库查询汇总表")), qPrintable(sheet));
        // The summary has its own grid and query, filled by the click, so it is read afterwards.
        YkQuery *q = screen->DBGridEh3->dataSet();
        QStringList rows;
        for (int r = 0; r < q->RecordCount(); ++r)
            rows << q->Value(r, QStringLiteral("YPBM00")).toString() + QLatin1Char(':') +
                        q->Value(r, QStringLiteral("RKSL00")).toString() + QLatin1Char(':') +
                        q->Value(r, QStringLiteral("GJJE00")).toString() + QLatin1Char(':') +
                        q->Value(r, QStringLiteral("LSJE00")).toString();
        // Sorted as text, code first, to make the order independent of the query.
        rows.sort();
        // Drug 1 appears twice because its batches were bought at 8.50 and 8.25; merging them
        // would lose a price. C is absent, being unconfirmed.
        QCOMPARE(rows, (QStringList{"XY0001:0.5:4.13:4.89", "XY0001:4.167:35.42:40.75", "XY0003:2.5:31:35.65",
                                    "XY0006:100:1530:1760"}));
        QVERIFY2(sheet.contains(QStringLiteral("制表人:张三")), qPrintable(sheet));
    }

    // A line bought at a rate: the summary shows beside the booked amount the price after
    // the rate, 12.34 x 0.93 = 11.4762, which gives 7 x 11.4762 = 80.33.
    void summaryPriceGivesTheAmount()
    {
        ParamYK_RKCXGNKZ = QStringLiteral("1");
        const QString D = newNumber();
        head(D, QStringLiteral("01"), 10101, QStringLiteral("20260306"));
        line(D, 2, QStringLiteral("7"), QStringLiteral("12.34"), QStringLiteral("80.33"), QStringLiteral("14.20"),
             QStringLiteral("R1"), QStringLiteral("N"));
        // line() writes a rate of 1, so the rate is set here, before the confirmation. At rate 1
        // the line would cost 7 x 12.34 = 86.38; the 80.33 passed above already includes the 0.93.
        db->admin(QStringLiteral("UPDATE YK_YPRKMX SET KL0000 = 0.93 WHERE RKDH00 = ?"), {D});
        confirm(D, QStringLiteral("20260307"));
        open(QDate(2026, 3, 1), QDate(2026, 3, 31), Confirmation);
        QString sheet;
        catchSheet(sheet);
        ClickControl(screen, QStringLiteral("BtnPrintHZ"));
        QCOMPARE(prompter->texts(), QStringList());
        YkQuery *q = screen->DBGridEh3->dataSet();
        QString row;
        // The quantity 7 occurs in no other line of the month and so identifies the row. If it is
        // missing, the string stays empty and the comparison fails.
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->Value(r, QStringLiteral("RKSL00")).toDouble() == 7.0)
                row = QString::number(q->Value(r, QStringLiteral("GJDJ00")).toDouble(), 'f', 4) + QLatin1Char(':') +
                      QString::number(q->Value(r, QStringLiteral("GJJE00")).toDouble(), 'f', 2);
        QCOMPARE(row, QStringLiteral("11.4762:80.33"));
        QVERIFY(FindColumnIndex(screen->DBGridEh3, QStringLiteral("GJDJ00")) >= 0);
        // The price before the rate must not be a column of its own: multiplied by the quantity it
        // would not give the amount beside it.
        QCOMPARE(FindColumnIndex(screen->DBGridEh3, QStringLiteral("FPGJDJ")), -1);
    }

    void gridPrintsAndExports()
    {
        open(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // Index 1 is the ordinary drugs. The change refreshes the lines, and the choice appears in
        // the printed title as "普通药品".
        screen->ECmb_XZFL->SetItemIndex(1);
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("receipts.xlsx"));
        // The dialogs object is a local of this test, so cleanup() removes the pointer to it.
        SetFileDialogs(&files);
        QString sheet;
        // Passing a path makes the runner press the save button before it closes the window.
        catchSheet(sheet, files.path);
        ClickControl(screen, QStringLiteral("BtnPrint1"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(sheet.contains(QStringLiteral("第一医院普通药品入库查询表")), qPrintable(sheet));
        const WorkbookSheet saved = ReadFirstSheet(files.path);
        bool found = false;
        // Looks for a row holding the drug's name and, in some cell of the same row, the number
        // 4.167. The cell must be of the number kind, so a quantity exported as text would not
        // pass.
        for (const WorkbookRow &row : saved.rows)
            for (int c = 0; c + 1 < row.size(); ++c)
                if (row.at(c).kind == WorkbookCell::Text && row.at(c).text == QStringLiteral("阿莫西林胶囊"))
                    for (const WorkbookCell &cell : row)
                        found = found || (cell.kind == WorkbookCell::Number && qFuzzyCompare(cell.number, 4.167));
        QVERIFY2(found, "the part box 4.167 is exported as a number beside the drug's name");
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestYprkcx)
#include "tst_yprkcx.moc"
