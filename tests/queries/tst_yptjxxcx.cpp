// The price change information query over three confirmed price changes of the demo
// store (24) and one of another store: the period with its times, the category, the
// gains from a retail difference of 0.1235 and stocks in part boxes, the pharmacies a
// change touched, the every-affecting-change switch, the drug look-up of site 13 and
// its bad input, the kept row, and the printed and exported list.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/yk_yptjxxcx.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <algorithm>

namespace {

// Drugs 90001 (western) and 90002 (patent medicine). Sheets, written as the
// confirmation leaves them (their posting is not run again):
//   TJ2603001 (store 24, 10 March 10:00): 90001 in the store and both pharmacies;
//   TJ2603002 (store 24, 15 March 23:59:59): 90002 in the store;
//   TJ2603003 (store 99, 12 March): 90001 in store 24, another store's change;
//   TJ2603004 (store 24): not confirmed.
void WritePriceChanges(TestDb &db)
{
    // The two drugs differ in category, 0 and 1, so that the category filter can tell them apart.
    db.admin(QStringLiteral(
        "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, PYSM00, LBBH00, KCDW00, JLDW00, K2J000)"
        " VALUES (90001, 24, 'T01', '阿莫西林胶囊', '0.25g*24', 'AMXL', '0', '盒', '片', 24),"
        "        (90002, 24, 'T02', '板蓝根颗粒', '10g*20', 'BLG', '1', '盒', '袋', 20)"));
    // The rows go in as already confirmed, so the tables' own triggers must not act on them. USER
    // leaves out the internal triggers that PostgreSQL keeps for foreign keys, which stay in
    // force.
    for (const char *table : {"YK_YPTJ00", "YK_YPTJMX"})
        db.admin(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(table)));
    // The head names the store that made the change: 24 on three sheets, 99 on one. QRRQ00 and
    // QRSJ00 together give the moment of confirmation, which the period is tested against.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00, QRRBH0, QRRQ00, QRSJ00, BZ0000) VALUES"
        " ('TJ2603001', 24, '20260309', 1002, 'Y', 1001, '20260310', '10:00:00', '物价局通知'),"
        " ('TJ2603002', 24, '20260315', 1002, 'Y', 1001, '20260315', '23:59:59', NULL),"
        " ('TJ2603003', 99, '20260312', 1002, 'Y', 1001, '20260312', '08:00:00', NULL),"
        " ('TJ2603004', 24, '20260316', 1002, 'N', NULL, NULL, NULL, NULL)"));
    // One line per department the change touched, named in YXBMBH, with old and new prices and the
    // stock. Drug 90001 rises from 9.78 to 9.9035 and from 8.5 to 8.625; drug 90002 falls by 0.50
    // in both prices.
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000, YLSDJ0, XLSDJ0, YPFDJ0,"
        " XPFDJ0, ZMKC00, SJKC00, SFQR00, QRRQ00, QRSJ00) VALUES"
        " ('TJ2603001', 90001, 24, '阿莫西林胶囊', '0.25g*24', '盒', 24, 9.78, 9.9035, 8.5, 8.625, 10, 10, 'Y',"
        "  '20260310', '10:00:00'),"
        " ('TJ2603001', 90001, 31, '阿莫西林胶囊', '0.25g*24', '盒', 24, 9.78, 9.9035, 8.5, 8.625, 4.167, 4.167,"
        "  'Y', '20260310', '10:00:00'),"
        " ('TJ2603001', 90001, 32, '阿莫西林胶囊', '0.25g*24', '盒', 24, 9.78, 9.9035, 8.5, 8.625, 0.5, 0.5, 'Y',"
        "  '20260310', '10:00:00'),"
        " ('TJ2603002', 90002, 24, '板蓝根颗粒', '10g*20', '盒', 20, 12.35, 11.85, 10.5, 10, 2.5, 2.5, 'Y',"
        "  '20260315', '23:59:59'),"
        " ('TJ2603003', 90001, 24, '阿莫西林胶囊', '0.25g*24', '盒', 24, 9.9035, 10, 8.625, 8.7, 10, 10, 'Y',"
        "  '20260312', '08:00:00'),"
        " ('TJ2603004', 90001, 24, '阿莫西林胶囊', '0.25g*24', '盒', 24, 10, 11, 8.7, 9, 10, 10, 'N', NULL, NULL)"));
    // Switched on again, so that whatever a test writes later meets the normal rules.
    for (const char *table : {"YK_YPTJ00", "YK_YPTJMX"})
        db.admin(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(table)));
}

// Gives one "sheet/drug" text per row, in the order of the query. Lines of one sheet for several
// departments give equal texts, so repeats in an expected list are meant.
QStringList Rows(const YkQuery *q)
{
    QStringList out;
    for (int r = 0; r < q->RecordCount(); ++r)
        out << q->Value(r, QStringLiteral("YPTJPC")).toString().trimmed() + QLatin1Char('/') +
                   q->Value(r, QStringLiteral("YPNM00")).toString();
    return out;
}

// Four decimals show whether a gain was really rounded to cents: 1.24 reads 1.2400, while an
// unrounded 1.235 would read 1.2350.
QString Money(const YkQuery *q, int row, const char *field)
{
    return QString::number(q->Value(row, QLatin1String(field)).toDouble(), 'f', 4);
}

} // namespace

// The screen holds two queries: Query lists the changes, and QueryYXYF lists the pharmacies
// touched by the current one. Tests first set the globals that choose a variant, then call open(),
// then refresh, because open() only shows the screen and sets the dates.
class TestYPTJXXCX : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // The times stay as the screen presets them, 00:00:00 and 23:59:59, so the end date counts as
    // a whole day.
    std::unique_ptr<TfrmYK_YPTJXXCX> open(const QDate &start = QDate(2026, 3, 1), const QDate &end = QDate(2026, 3, 31))
    {
        std::unique_ptr<TfrmYK_YPTJXXCX> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        SystemCode = QStringLiteral("3");
        // Must match the store number in the sheets written below; 99 is the foreign store.
        StoreDeptId = 24;
        SessionEmployeeId = 1002;
        SessionDeptName = QStringLiteral("中心药库");
        SessionEmployeeName = QStringLiteral("张三");
        HospitalFullName = QStringLiteral("第一医院");
        ParamYK_SFXSPFJ = QStringLiteral("N");
        // The ordinary variant. Tests of site 13 overwrite this before they open the screen, and
        // the next init puts it back.
        ParamYK_YYGXH = QStringLiteral("0");
        delete ParamCache;
        ParamCache = nullptr;
        WritePriceChanges(*db);
    }
    void cleanup()
    {
        delete ParamCache;
        ParamCache = nullptr;
        // Runners set by the tests capture local variables by reference and must not outlive them.
        SetModalRunner({});
        delete prompter;
        delete db;
    }

    void changesOfThePeriod_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("rows");
        const QDate d1(2026, 3, 1), d31(2026, 3, 31);
        const QTime midnight(0, 0);
        // TJ2603003 belongs to another store and TJ2603004 is not confirmed, so two of the four
        // sheets remain.
        QTest::newRow("month") << d1 << d31 << midnight << 0 << QStringList{"TJ2603001/90001", "TJ2603002/90002"};
        // Dates in the wrong order must give the same rows as in the right one.
        QTest::newRow("end before start")
            << d31 << d1 << midnight << 0 << QStringList{"TJ2603001/90001", "TJ2603002/90002"};
        QTest::newRow("western drugs") << d1 << d31 << midnight << 1 << QStringList{"TJ2603001/90001"};
        // the moment counts: 15 March from 23:59:59 on still takes the change of that second
        QTest::newRow("last second") << QDate(2026, 3, 15) << QDate(2026, 3, 15) << QTime(23, 59, 59) << 0
                                     << QStringList{"TJ2603002/90002"};
        // The period starts one second after the confirmation at 10:00:00: the day fits, the
        // moment does not.
        QTest::newRow("after the change")
            << QDate(2026, 3, 10) << QDate(2026, 3, 10) << QTime(10, 0, 1) << 0 << QStringList{};
    }
    void changesOfThePeriod()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QTime, startTime);
        QFETCH(int, category);
        QFETCH(QStringList, rows);
        auto screen = open(start, end);
        screen->StartTime->setTime(startTime);
        screen->ECmb_YPLB->SetItemIndex(category); // refreshes
        screen->BtnRefreshClick();
        QCOMPARE(Rows(screen->Query), rows);
        QCOMPARE(prompter->texts(), QStringList());
    }

    // A retail difference of 0.1235 on 10 boxes gains 1.24; on 4.167 boxes 0.51.
    void gainsAndThePharmaciesTouched()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        // 9.9035 - 9.78 = 0.1235 and 8.625 - 8.5 = 0.125 per box. The differences keep four
        // decimals, the gains only two: 10 x 0.1235 = 1.235 becomes 1.24.
        QCOMPARE(Money(q, 0, "C_LSCJ"), QStringLiteral("0.1235"));
        QCOMPARE(Money(q, 0, "C_GJCJ"), QStringLiteral("0.1250"));
        QCOMPARE(Money(q, 0, "C_TJSY"), QStringLiteral("1.2400"));
        QCOMPARE(Money(q, 0, "C_TJSYGJ"), QStringLiteral("1.2500"));
        // a price cut: 2.5 boxes x -0.50
        QCOMPARE(Money(q, 1, "C_TJSY"), QStringLiteral("-1.2500"));
        // The total adds the gains as rounded: 1.24 - 1.25 = -0.01, where 1.235 - 1.25 would be
        // -0.015.
        QCOMPARE(screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QStringLiteral("C_TJSY"))),
                 QStringLiteral("-0.01"));
        // The reason is stored in the head's BZ0000 and read here under another field name.
        QCOMPARE(q->Value(0, QStringLiteral("TJYJ00")).toString(), QStringLiteral("物价局通知"));

        // The store's own line is left out: the sheet has three lines, and the two of the
        // pharmacies appear here.
        YkQuery *lower = screen->QueryYXYF;
        QCOMPARE(lower->RecordCount(), 2);
        QStringList pharmacies;
        for (int r = 0; r < lower->RecordCount(); ++r)
            pharmacies << lower->Value(r, QStringLiteral("YXYF00")).toString() + QLatin1Char(' ') +
                              Money(lower, r, "C_TJSY") + QLatin1Char(' ') + Money(lower, r, "C_GJSY");
        // Sorted, so that the check does not rely on the order of the query.
        pharmacies.sort();
        // 4.167 x 0.1235 = 0.5146, x 0.125 = 0.5209; 0.5 x 0.1235 = 0.06175, x 0.125 = 0.0625
        QCOMPARE(pharmacies, QStringList({"住院药房 0.0600 0.0600", "门诊药房 0.5100 0.5200"}));
        // Moving the row reloads the lower list; the second sheet touched only the store.
        q->SetRecNo(1);
        QCOMPARE(lower->RecordCount(), 0);
    }

    // The confirmation booked per batch on the stock it found: 7.5 boxes in the store and
    // 4.167 in the outpatient pharmacy, not the 10 and 4.167 the sheet was saved with. A
    // line with nothing booked (the inpatient pharmacy, the second sheet) keeps the
    // estimate and says so.
    void confirmedLinesShowTheBookedGains()
    {
        // Booked gains are differences of rounded totals and can part from the estimate: 4.167
        // boxes give 41.27 - 40.75 = 0.52, against the estimated 0.51. The store's 7.5 boxes give
        // 74.28 - 73.35 = 0.93.
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPTJSY (YPTJPC, BMBH00, YPNM00, KCSL00, YLSJE0, XLSJE0, LSSYJE, YGJJE0, XGJJE0, GJSYJE,"
            " QRRQ00, QRSJ00) VALUES"
            " ('TJ2603001', 24, 90001, 7.5, 73.35, 74.28, 0.93, 63.75, 64.69, 0.94, '20260310', '10:00:00'),"
            " ('TJ2603001', 31, 90001, 4.167, 40.75, 41.27, 0.52, 35.42, 35.94, 0.52, '20260310', '10:00:00')"));
        auto screen = open();
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        QCOMPARE(Rows(q), (QStringList{"TJ2603001/90001", "TJ2603002/90002"}));
        // The booked 0.93 takes the place of the 1.24 estimated from the sheet's 10 boxes.
        QCOMPARE(Money(q, 0, "C_TJSY"), QStringLiteral("0.9300"));
        QCOMPARE(Money(q, 0, "C_TJSYGJ"), QStringLiteral("0.9400"));
        QCOMPARE(q->Value(0, QStringLiteral("C_SYLY")).toString(), QStringLiteral("记账"));
        QCOMPARE(Money(q, 1, "C_TJSY"), QStringLiteral("-1.2500"));
        QCOMPARE(q->Value(1, QStringLiteral("C_SYLY")).toString(), QStringLiteral("估算"));
        // The total mixes both sources: the booked 0.93 and the estimated -1.25 make -0.32.
        QCOMPARE(screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QStringLiteral("C_TJSY"))),
                 QStringLiteral("-0.32"));

        YkQuery *lower = screen->QueryYXYF;
        QStringList pharmacies;
        for (int r = 0; r < lower->RecordCount(); ++r)
            pharmacies << lower->Value(r, QStringLiteral("YXYF00")).toString() + QLatin1Char(' ') +
                              Money(lower, r, "C_TJSY") + QLatin1Char(' ') + Money(lower, r, "C_GJSY") +
                              QLatin1Char(' ') + lower->Value(r, QStringLiteral("C_SYLY")).toString();
        pharmacies.sort();
        // One sheet may show both sources side by side, since the choice is made for each
        // department's line.
        QCOMPARE(pharmacies, QStringList({"住院药房 0.0600 0.0600 估算", "门诊药房 0.5200 0.5200 记账"}));
    }

    void everyChangeAffectingTheStore()
    {
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00)"
                                 " VALUES ('YK_SFXSSYYXBYKMXZTJD','Y','0','999')"));
        // The cache is built after the row is written, and the setting is checked at once, so a
        // failure further down points to the screen and not to the set-up.
        ParamCache = new Tparameter(SystemCode);
        QCOMPARE(ParamCache->GetCS(QStringLiteral("YK_SFXSSYYXBYKMXZTJD"), QStringLiteral("N")), QStringLiteral("Y"));
        auto screen = open();
        screen->BtnRefreshClick();
        // The sheet of store 99 joins because its line touches store 24. The unconfirmed sheet
        // touches it too but still stays out.
        QCOMPARE(Rows(screen->Query), QStringList({"TJ2603001/90001", "TJ2603003/90001", "TJ2603002/90002"}));
    }

    void refreshKeepsTheRow()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        screen->Query->SetRecNo(1);
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecNo(), 1);
        // Ending on 14 March drops the change of the 15th that was selected, so the list falls
        // back to its first row.
        screen->EndDate->setDate(QDate(2026, 3, 14));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecNo(), 0);
    }

    // Three of the chosen drug's four rows come from one sheet, for the store and both pharmacies.
    // The unconfirmed sheet is missing here too.
    void drugAtSite13_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("rows");
        // every store and every period
        QTest::newRow("chosen drug") << "阿莫西林胶囊"
                                     << "90001"
                                     << QStringList{"TJ2603001/90001", "TJ2603001/90001", "TJ2603001/90001",
                                                    "TJ2603003/90001"};
        // Text without a key chooses no drug. The quote and the percent sign must neither raise an
        // error nor act as a pattern that finds something.
        QTest::newRow("typed, not chosen") << "阿莫' OR '1'='1 %"
                                           << "" << QStringList{};
        // A text of 300 wildcards must also end in an empty list, without a message.
        QTest::newRow("long text") << QString(300, QLatin1Char('%')) << "" << QStringList{};
    }
    void drugAtSite13()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QStringList, rows);
        ParamYK_YYGXH = QStringLiteral("13");
        // No change was confirmed on 20 March, so rows can appear only if the period is left
        // aside.
        auto screen = open(QDate(2026, 3, 20), QDate(2026, 3, 20));
        QVERIFY(screen->IEdtBdeYPBM->isVisible());
        screen->IEdtBdeYPBM->setText(text);
        // Set by hand in place of a choice in the look-up. The drug's key is the fourth value and
        // is empty when the text was merely typed.
        screen->IEdtBdeYPBM->SelectedValues = {text, QStringLiteral("T01"), QString(), key};
        screen->BtnRefreshClick();
        // The text alone switches to the drug variant, even when no drug was chosen behind it.
        QVERIFY(screen->DrugVariant());
        QCOMPARE(Rows(screen->Query), rows);
        QCOMPARE(prompter->texts(), QStringList());
    }

    void drugEditOnlyAtItsSites()
    {
        // At the ordinary site the edit is hidden, and text put into it must not switch the
        // variant.
        auto screen = open();
        QVERIFY(!screen->IEdtBdeYPBM->isVisible());
        screen->IEdtBdeYPBM->setText(QStringLiteral("阿莫西林胶囊"));
        QVERIFY(!screen->DrugVariant());
    }

    // The operator's stores at site 13: the price changes of every drug store the
    // operator may work in, each store's own lines.
    void storesOfTheOperatorAtSite13()
    {
        ParamYK_YYGXH = QStringLiteral("13");
        auto screen = open();
        screen->BtnRefreshClick();
        // With the drug edit left empty, period and store count again: the sheet of store 99 stays
        // out, and TJ2603001 appears once, without its pharmacy lines.
        QCOMPARE(Rows(screen->Query), QStringList({"TJ2603001/90001", "TJ2603002/90002"}));
    }

    void specialPrintAndExport()
    {
        auto screen = open();
        screen->BtnRefreshClick();
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("changes.xlsx"));
        // The dialogs object is a local variable, so it is unregistered right after the click,
        // before a failing check can leave the function.
        SetFileDialogs(&files);
        QString sheetText;
        // Runs in place of the modal dialog. For the print form it collects the first column,
        // where title and head stand, and saves through the stubbed file dialog; other dialogs are
        // simply rejected.
        SetModalRunner([&sheetText](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                for (int r = 0; r < sheet.RowCount(); ++r)
                    sheetText += sheet.Text(r, 0) + QLatin1Char('\n');
                form->BtnSaveClick();
            }
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnSpecialPrint"));
        SetFileDialogs(nullptr);
        QVERIFY2(sheetText.contains(QStringLiteral("第一医院药品调价信息表")), qPrintable(sheetText));
        QVERIFY2(sheetText.contains(QStringLiteral("调价部门:中心药库            日期:2026.03.01 00:00:00 至 "
                                                   "2026.03.31 23:59:59      类别:<全部>")),
                 qPrintable(sheetText));
        // The saved workbook is read back, so the checks below cover what reached the file and not
        // just the form.
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        QString names;
        QList<double> gains;
        for (const WorkbookRow &row : sheet.rows)
            for (const WorkbookCell &cell : row) {
                if (cell.kind == WorkbookCell::Text)
                    names += cell.text;
                // The comparison is exact on purpose: a cell holding an unrounded 1.235 would not
                // be collected.
                if (cell.kind == WorkbookCell::Number && (cell.number == 1.24 || cell.number == -1.25))
                    gains << cell.number;
            }
        QVERIFY2(names.contains(QStringLiteral("板蓝根颗粒")), qPrintable(names));
        // The 合计 row's count of rows is a number, not a text.
        bool countedAsNumber = false;
        for (const WorkbookRow &row : sheet.rows) {
            // Finds the total row by its label, compared with blanks removed so that a spaced
            // label matches too; rows without it are skipped.
            if (std::none_of(row.begin(), row.end(), [](const WorkbookCell &c) {
                    return c.kind == WorkbookCell::Text &&
                           QString(c.text).remove(QLatin1Char(' ')) == QStringLiteral("合计");
                }))
                continue;
            for (const WorkbookCell &cell : row) {
                // A number written as text in the total row fails here.
                QVERIFY2(cell.kind != WorkbookCell::Text || !IsNumericText(cell.text), qPrintable(cell.text));
                // The count of rows is 2 and passes the limit of 1; the gains' total of -0.01
                // could not stand in for it.
                countedAsNumber = countedAsNumber || (cell.kind == WorkbookCell::Number && cell.number >= 1);
            }
        }
        // Also fails when no total row was found, since the flag then stays false.
        QVERIFY(countedAsNumber);
        QVERIFY(gains.contains(1.24));
        QVERIFY(gains.contains(-1.25));
    }

    // The print's head gives the period's dates as the export does.
    void printCarriesThePeriod()
    {
        // Both captures must exist before the button is pressed, so they are created first.
        PdfCapture pdf;
        PreviewCapture preview;
        auto screen = open();
        screen->BtnRefreshClick();
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(pdf.files.size(), 1);
        // The expected text is written without blanks to match the squeezed text, so the spacing
        // of the printed head does not matter.
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(QStringLiteral("调价部门:中心药库日期:2026.03.0100:00:00至2026.03.3123:59:59")),
                 qPrintable(text));
    }

    void emptyListPrintsNothing()
    {
        // The sheets are all dated 2026, so this period leaves the list empty.
        auto screen = open(QDate(2025, 1, 1), QDate(2025, 1, 1));
        screen->BtnRefreshClick();
        int dialogs = 0;
        // Counts the dialogs instead of showing them: one opened by either button is noticed, and
        // the test does not wait for input.
        SetModalRunner([&dialogs](QDialog *) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        ClickControl(screen.get(), QStringLiteral("BtnSpecialPrint"));
        QCOMPARE(dialogs, 0);
    }
};

QTEST_MAIN(TestYPTJXXCX)
#include "tst_yptjxxcx.moc"
