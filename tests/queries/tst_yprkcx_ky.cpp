// The research store's receipt query on the demo research store: notes and lines with
// their medication numbers, project and disease kind, the drug count, the reprint through
// the research receipt's report file and the notes it refuses to reprint.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"
#include "printing/printpreview.h"
#include "queries/yk_yprkcx_ky.h"
#include "querycolumn.h"
#include "scriptedprompter.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Takes the place of the preview window and keeps only the title of each document. The renderer is
// not run, so a test learns which report was sent and how often, not what it would draw.
class TitlesOnly : public IPrintPreview
{
public:
    void Preview(const QString &title, const DocumentRenderer &) override { titles << title; }
    QStringList titles;
};

} // namespace

// The tests start from the same two notes in a new database: K1, confirmed, with three lines, and
// K2, entered, with one. The screen sorts K2 first, so row 0 of the main view is K2 and row 1 is
// K1; the tests that pick a row by number depend on that.
class TestYprkcxKy : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    QTemporaryDir *folder = nullptr;
    TitlesOnly preview;
    TfrmYK_YPRKCX_KY *screen = nullptr;

    // Writes a note's head and its lines. Each pair is the drug number and then the medication
    // number; name, unit and prices come from the drug's own record.
    void note(const QString &no, int disease, const QList<QPair<int, int>> &lines)
    {
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                 " LBBH00, JHRQ00, JHSJ00, XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01', 0,"
                                 " '0', '20260302', '09:00:00', 1, ?)"),
                  {no, disease});
        // The quantity is 1, so the amount equals the unit price. The medication number is bound
        // before the drug number because it stands in the select list, ahead of the WHERE. A drug
        // number unknown to BM_YD0000 would select nothing and leave the line out without an
        // error.
        for (const auto &l : lines)
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                     " FPGJDJ, GJDJ00, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00,"
                                     " BHID00) SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 1, GJJ000, GJJ000, 1,"
                                     " GJJ000, LSJ000, PFJ000, 0, 'P1', '20271231', '20260302', ? FROM BM_YD0000"
                                     " WHERE YPNM00 = ?"),
                      {no, l.second, l.first});
    }

private Q_SLOTS:
    void init()
    {
        // Database and globals are in place before the screen is built; ParamCache is handed
        // SystemCode and so has to follow its assignment.
        db = new TestDb(true);
        db->connectMain();
        ResetSystemParamsForTest();
        SystemCode = QStringLiteral("3");
        StoreDeptId = 61;
        SessionDeptName = QStringLiteral("科研药库");
        ParamCache = new Tparameter(SystemCode);
        prompter = new ScriptedPrompter;
        folder = new QTemporaryDir;
        SetProgramFolder(folder->path());
        // The report file is copied from the source tree into a temporary program folder, so a
        // reprint works on the real layout.
        const QString file = KYReceiptTitle + QStringLiteral(".fr3");
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + file, folder->filePath(file)));
        // The recorder lives as long as the test object, so titles left by the test before must be
        // dropped.
        preview.titles.clear();
        SetPrintPreview(&preview);
        // K1 confirmed: numbers 001 and 002 of drug 31 and 1001 of drug 33; K2 entered: number 003.
        note(QStringLiteral("K1"), 11, {{31, 1}, {31, 2}, {33, 1001}});
        // K1 is confirmed only after its lines are in; K2 gets no such update and stays editable.
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='3', QRRBH0=1004, QRRQ00='20260302',"
                                 " QRSJ00='10:00:00' WHERE RKDH00='K1'"));
        note(QStringLiteral("K2"), 11, {{31, 3}});
        screen = new TfrmYK_YPRKCX_KY;
        screen->show();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
    }
    // The screen goes before the parameters and the database it works with. ParamCache is a
    // global, so it is set to null rather than left pointing at a deleted object.
    void cleanup()
    {
        delete screen;
        SetPrintPreview(nullptr);
        SetProgramFolder(QString());
        delete folder;
        delete prompter;
        delete ParamCache;
        ParamCache = nullptr;
        // Read while the database still exists but checked last: QVERIFY2 returns from the
        // function when it fails, which would skip the deletion of db.
        const QString diff = db->stockLedgerDifferences();
        delete db;
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void notesNameTheirProjectAndDiseaseKind()
    {
        screen->BtnRefreshMClick();
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("RKDH00")), QStringList({"K2", "K1"}));
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("XMMC00")),
                 QStringList(2, QStringLiteral("降压片XH101随机双盲对照研究")));
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("GCBZMC")), QStringList(2, QStringLiteral("原发性高血压")));
        QVERIFY(screen->DBGridEh1->column(58).Visible && !screen->DBGridEh1->column(7).Visible);
    }

    void linesNameTheirNumbersAndCountTheDrugs()
    {
        screen->BtnRefreshClick();
        // 003 is K2's only line, the other three are K1's. Drug 31 occurs three times and drug 33
        // once, so four lines count as two drugs.
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YYBH00")), QStringList({"003", "001", "002", "XH-1001A"}));
        QCOMPARE(screen->DBGridEh1->footerText(0, 6), QStringLiteral("品种数:2"));
        // Rows count from 0: after a refresh the line view stands on the last of its four lines.
        QCOMPARE(screen->Query->RecNo(), 3);
        QVERIFY(screen->DBGridEh1->column(7).Visible && screen->DBGridEh1->column(59).Visible);
    }

    // A chosen category binds its code after the period's dates, not in their place: the
    // line view of one category shows that category's lines.
    void lineViewOfOneCategory()
    {
        screen->ECmb_YPLB->SetItemIndex(int(screen->ECmb_YPLB->Values().indexOf(QStringLiteral("0"))));
        screen->BtnRefreshClick();
        // Both drugs are of category 0, so no line may drop out compared with the test above.
        QCOMPARE(QueryColumn(screen->Query, QStringLiteral("YYBH00")), QStringList({"003", "001", "002", "XH-1001A"}));
        QCOMPARE(screen->DBGridEh1->footerText(0, 6), QStringLiteral("品种数:2"));
    }

    // Each view is drawn in its own columns from its first refresh on, also after the other view.
    void eachViewShowsItsOwnColumns()
    {
        // Asks the view itself whether a column is hidden, where the tests above read the column's
        // Visible setting.
        const auto shown = [this](int pos) { return !screen->DBGridEh1->isColumnHidden(pos); };
        screen->BtnRefreshMClick();
        QVERIFY(shown(0) && shown(58) && !shown(7) && !shown(8) && !shown(14));
        screen->BtnRefreshClick();
        QVERIFY(shown(7) && shown(8) && shown(14) && !shown(0 + 5));
        // Going back to the main view must hide the columns that the line view had shown.
        screen->BtnRefreshMClick();
        QVERIFY(!shown(7) && !shown(8) && !shown(14));
    }

    // The memo speaks of the note in the main view and of the line's drug in the line view,
    // where the drug's name stands at this screen's own position.
    void statusLineOfEachView()
    {
        screen->BtnRefreshMClick();
        // a click on the first note
        YkGrid *grid = screen->DBGridEh1;
        // visualRect gives viewport coordinates, so the click is sent to the viewport and moves
        // the record the way a user's click does.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(screen->Query->RecNo(), 0);
        QVERIFY2(screen->Memo1->text().startsWith(QStringLiteral("单号 K2 未确认 购进金额 ")),
                 qPrintable(screen->Memo1->text()));
        screen->BtnRefreshClick();
        // The refresh leaves the line view on its last row, a line of K1, so the memo must name K1
        // and the drug of that row.
        const QString drug = screen->Query->FieldValue(QStringLiteral("YPMC00")).toString().trimmed();
        QVERIFY2(screen->Memo1->text().startsWith(QStringLiteral("单号 K1已确认 ") + drug + QLatin1Char('(')),
                 qPrintable(screen->Memo1->text()));
    }

    // The receipt query's import condition, summary and price switches are not this screen's.
    void noImportConditionWhateverTheSite()
    {
        // The screen from init is replaced so that the switches are set before construction;
        // cleanup deletes the new one through the same pointer.
        delete screen;
        ParamYK_SFZJYPZCZ = QStringLiteral("Y");
        ParamYK_RKCXGNKZ = QStringLiteral("9");
        screen = new TfrmYK_YPRKCX_KY;
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QVERIFY(!screen->ECmb_YPJKFL->isVisible() && !screen->ECmb_SFZB->isVisible());
        // A child counts as visible only while its window is shown, so the check on chkSFYL also
        // proves that the other controls are hidden in their own right.
        QVERIFY(!screen->BtnPrintHZ->isVisible() && screen->chkSFYL->isVisible() && !screen->chkSFYL->isChecked());
        // The new screen has none of the choices made in init, so category and period are set
        // again.
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->StartDate->setDate(QDate(2026, 3, 1));
        screen->EndDate->setDate(QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 4);
    }

    // A return from a department reprints as a research receipt like any other note.
    void aReturnReprintsAsAResearchReceipt()
    {
        // Only the kind of note changes, from 01 to 06; K1 stays confirmed and can therefore be
        // printed.
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKLXBH='06' WHERE RKDH00='K1'"));
        screen->BtnRefreshMClick();
        screen->Query->SetRecNo(1);
        screen->BtnPrintClick();
        QCOMPARE(preview.titles, QStringList{KYReceiptTitle});
        QCOMPARE(prompter->texts(), QStringList());
    }

    void reprintOnlyConfirmedNotes()
    {
        screen->BtnRefreshMClick();
        screen->Query->SetRecNo(0);
        // The row was moved in code, so the status line is refreshed by hand before the state of
        // TBtnEdit is read.
        screen->RefreshStatusLine();
        QVERIFY(screen->TBtnEdit->isEnabled());
        screen->BtnPrintClick();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("入库单尚未确认，无法重打!")});
        QCOMPARE(preview.titles, QStringList());
        screen->Query->SetRecNo(1);
        screen->RefreshStatusLine();
        QVERIFY(!screen->TBtnEdit->isEnabled());
        screen->BtnPrintClick();
        QCOMPARE(preview.titles, QStringList{KYReceiptTitle});
        // Still the one message from K2: printing K1 added none.
        QCOMPARE(prompter->texts().size(), 1);
    }
};

// QTEST_MAIN also creates the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file itself.
QTEST_MAIN(TestYprkcxKy)
#include "tst_yprkcx_ky.moc"
