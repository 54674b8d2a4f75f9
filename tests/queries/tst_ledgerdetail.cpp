// The ledger views and the receipt and issue detail ledgers over a month of ledger
// rows: which rows each view pair holds, the counterpart (a prefix on receipts, exact
// on issues), both date bases, the exchanged period, the totals, the print with its
// bound totals query, and typed values that stay values.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "printing/gridprint.h"
#include "queries/ledgerdrill.h"
#include "queries/yk_ckmxcx.h"
#include "queries/yk_rkmxcx.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QDialog>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>

namespace {

// "document:quantity:amount" of every row of a statement, in its order.
QStringList Rows(const QString &sql)
{
    QStringList rows;
    // Runs on the main connection that init() opens. The statement must select at least three
    // columns, and its ORDER BY fixes the order the expected lists rely on. No rows gives an empty
    // list.
    QSqlQuery q = His().exec(sql);
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString() + QLatin1Char(':') +
                    q.value(2).toString();
    return rows;
}

// One entry per row, not per document: RK01 has two lines and so appears twice. Values are trimmed
// so that padded document numbers equal the bare ones in the tests.
QStringList Documents(YkQuery *q, const QString &field)
{
    QStringList docs;
    for (int r = 0; r < q->RecordCount(); ++r)
        docs << q->Value(r, field).toString().trimmed();
    return docs;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and again for every data row, so a
// changed parameter or drug record in the database does not reach the next row.
class TestLedgerDetail : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Both pointers are made in init() and deleted in cleanup(); a test only borrows them.
    ScriptedPrompter *prompter = nullptr;

    // Sets the dates exactly as given, even with the end before the start, so that the exchange of
    // the period is left to the screen. The caller holds the only owner, a local of the test, so
    // the screen is gone before cleanup() deletes the database.
    template <class Screen> std::unique_ptr<Screen> open(const QDate &start, const QDate &end)
    {
        std::unique_ptr<Screen> screen;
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
        // The store whose ledger the tests read; the comparison SQL in siteThirteenClassLookups()
        // names the same 24. These are globals that outlive a test, hence set anew each time.
        StoreDeptId = 24;
        SessionEmployeeName = QStringLiteral("张三");
        HospitalFullName = QStringLiteral("第一医院");
        ParamYK_TKTHSFHBCRK = QStringLiteral("N");
        ParamYK_SFXSPFJ = QStringLiteral("N");
        // Comes last because it writes through the database made above.
        WriteLedgerMonth(*db);
    }
    void cleanup()
    {
        // The runners installed by the print tests capture locals of those tests by reference.
        // Left in place, one would write to dead variables at the next modal dialog.
        SetModalRunner({});
        delete prompter;
        delete db;
    }

    void viewPairsHoldTheirRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        // The cast to text keeps the decimals the view delivers, so 0.500 and 12.50 are compared
        // to the last digit. RK04 has no quantity, only an amount of -0.50.
        QTest::newRow("receipts") << "SELECT DJH000, SLSL00::text, GJJE00::text FROM VW_YK_RKJZ00 ORDER BY MXZLSH"
                                  << QStringList{"RK01:4.167:35.42", "RK01:0.500:12.50", "RK02:100.000:850.00",
                                                 "RK03:2.000:17.00", "RK04:0.000:-0.50"};
        QTest::newRow("issues") << "SELECT DJH000, FCSL00::text, CRBMMC::text FROM VW_YK_CKJZ00 ORDER BY MXZLSH"
                                << QStringList{"CK01:24.000:门诊药房", "CK02:-1.500:住院药房",
                                               "CK03:10.000:澄岭恒安医药有限公司"};
        // Returns merged: to the supplier as a negative receipt, to the store as a negative issue.
        QTest::newRow("receipts, returns merged")
            << "SELECT DJH000, SLSL00::text, SLJE00::text FROM VW_YK_RKJZCX ORDER BY MXZLSH"
            << QStringList{"RK01:4.167:40.75", "RK01:0.500:16.67", "RK02:100.000:978.00", "RK04:0.000:0.00",
                           "CK03:-10.000:-97.80"};
        // RK03 stands in the plain receipt view as 2.000 and 17.00; here it turns into -2.000 and
        // -17.00. CK03 is missing because the merged receipts hold it as -10.000.
        QTest::newRow("issues, returns merged")
            << "SELECT DJH000, FCSL00::text, GJFCJE::text FROM VW_YK_CKJZCX ORDER BY MXZLSH"
            << QStringList{"RK03:-2.000:-17.00", "CK01:24.000:204.00", "CK02:-1.500:-12.75"};
        // Joins number and name, then three flags. In PostgreSQL a null part makes the whole
        // joined value null, so the expected text also shows that none of the parts is null.
        QTest::newRow("class and attributes")
            << "SELECT DJH000, LBBH00 || LBMC00, SFZBYP || SFJCYY || SFZFDJ FROM VW_YK_RKJZ00 WHERE DJH000 = 'RK01'"
               " ORDER BY MXZLSH"
            << QStringList{"RK01:0西药:NNN", "RK01:1中成药:NNN"};
    }
    void viewPairsHoldTheirRows()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        // Comparing whole lists checks the count and the order of the rows as well as their
        // contents.
        QCOMPARE(Rows(sql), rows);
    }

    void receiptLedgerRows_data()
    {
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<bool>("byAudit");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("retailTotal");
        const QDate d1(2026, 3, 1), d31(2026, 3, 31);
        // The total is 40.75 + 16.67 for RK01, 978.00 for RK02, 19.56 for RK03 (2 at 9.78) and
        // 0.00 for RK04.
        QTest::newRow("all, posting") << "" << false << d1 << d31 << QStringList{"RK01", "RK01", "RK02", "RK03", "RK04"}
                                      << "1054.98";
        QTest::newRow("end before start")
            << "" << false << d31 << d1 << QStringList{"RK01", "RK01", "RK02", "RK03", "RK04"} << "1054.98";
        // By audit date only the two lines of RK01 fall in March: 40.75 + 16.67 = 57.42.
        QTest::newRow("audit basis") << "" << true << d1 << d31 << QStringList{"RK01", "RK01"} << "57.42";
        // The same basis cut down to 1 March loses RK01 too. An empty ledger still shows a total
        // of 0.00, not a blank footer.
        QTest::newRow("audit stamp outside") << "" << true << d1 << d1 << QStringList{} << "0.00";
        // A counterpart code takes every code it begins.
        QTest::newRow("prefix") << "1010" << false << d1 << d31 << QStringList{"RK01", "RK01", "RK02", "RK04"}
                                << "1035.42";
        QTest::newRow("one supplier") << "10102" << false << d1 << d31 << QStringList{"RK02"} << "978.00";
        // Spliced into the SQL, this text would make the condition true for other rows. No rows
        // means it was compared as one plain code.
        QTest::newRow("typed quote") << "1' OR '1'='1" << false << d1 << d31 << QStringList{} << "0.00";
    }
    void receiptLedgerRows()
    {
        QFETCH(QString, counterpart);
        QFETCH(bool, byAudit);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, documents);
        QFETCH(QString, retailTotal);
        auto screen = open<TfrmYK_RKMXCX>(start, end);
        // An empty counterpart leaves the box untouched, which means no restriction. Otherwise the
        // box is filled as if a row had been picked: the shown text first, the code second, and it
        // is the code that filters.
        if (!counterpart.isEmpty()) {
            screen->IEdtGHDW->setText(QStringLiteral("单位"));
            screen->IEdtGHDW->SelectedValues = {QStringLiteral("单位"), counterpart};
        }
        // Both buttons are set because Qt ignores unchecking the checked button of an exclusive
        // group; it is the one turned on that releases the other.
        screen->RadBSHRQ->setChecked(byAudit);
        screen->RadBQRRQ->setChecked(!byAudit);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        // Checked before the rows, so that a message from the screen is reported by its text and
        // not as a puzzling difference in documents.
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Documents(screen->Query, QStringLiteral("RKDH00")), documents);
        YkGrid *grid = screen->DBGridEh1;
        // The column is found by its field, so the test does not depend on the order of the grid's
        // columns.
        const int retail = FindColumnIndex(grid, QStringLiteral("SLJE00"));
        QCOMPARE(grid->footerText(0, retail), retailTotal);
    }

    void receiptFigures()
    {
        auto screen = open<TfrmYK_RKMXCX>(QDate(2026, 3, 1), QDate(2026, 3, 31));
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        QCOMPARE(q->RecordCount(), 5);
        // RK02: 100 at 9.78, purchase 850.00 and wholesale 8.925 a unit.
        QCOMPARE(q->Value(2, QStringLiteral("GJJE00")).toDouble(), 850.00);
        // The difference of the two amounts of RK02: 978.00 retail less 850.00 purchase.
        QCOMPARE(q->Value(2, QStringLiteral("C_SLCJ")).toDouble(), 128.00);
        // The offsetting receipt counts in the purchase figure while the parameter is "N".
        QCOMPARE(q->Value(4, QStringLiteral("GJJE00")).toDouble(), -0.50);
        QCOMPARE(q->Value(4, QStringLiteral("C_CJGJJE")).toDouble(), 0.0);
        // Written while the screen is open: the next refresh has to read the parameter again. With
        // "Y" the -0.50 of RK04 moves out of GJJE00 into C_CJGJJE.
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00)"
                                 " VALUES ('YK_CJJESFDLGL', 'Y', '0', '999')"));
        screen->BtnRefreshClick();
        QCOMPARE(q->Value(4, QStringLiteral("GJJE00")).toDouble(), 0.0);
        QCOMPARE(q->Value(4, QStringLiteral("C_CJGJJE")).toDouble(), -0.50);
    }

    void issueLedgerRows_data()
    {
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("retailTotal");
        // At 9.78 a unit: CK01 24 gives 234.72, CK02 -1.5 gives -14.67, CK03 10 gives 97.80,
        // together 317.85.
        QTest::newRow("all") << "" << QStringList{"CK01", "CK02", "CK03"} << "317.85";
        // Exact on issues: 3 is no prefix of 31 here.
        QTest::newRow("exact") << "31" << QStringList{"CK01"} << "234.72";
        QTest::newRow("no prefix") << "3" << QStringList{} << "0.00";
        // A drug without a nature is not left out while every nature is chosen.
        QTest::newRow("drug without a nature") << "natureless" << QStringList{"CK01", "CK02", "CK03"} << "317.85";
    }
    void issueLedgerRows()
    {
        QFETCH(QString, counterpart);
        QFETCH(QStringList, documents);
        QFETCH(QString, retailTotal);
        // This word is a mark for the test, not a counterpart. It is cleared before the box is
        // filled, so the ledger runs unrestricted and must match the row "all".
        if (counterpart == QLatin1String("natureless")) {
            counterpart.clear();
            // The table's user triggers are off just for this update, so that none of them can act
            // on the emptied nature.
            db->admin(QStringLiteral("ALTER TABLE BM_YD0000 DISABLE TRIGGER USER"));
            db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPXZ00 = NULL WHERE YPNM00 = 1"));
            db->admin(QStringLiteral("ALTER TABLE BM_YD0000 ENABLE TRIGGER USER"));
        }
        // The dates are entered the wrong way round, so these issue rows also pass through the
        // exchange of the period.
        auto screen = open<TfrmYK_CKMXCX>(QDate(2026, 3, 31), QDate(2026, 3, 1));
        if (!counterpart.isEmpty()) {
            screen->IEdtGHDW->setText(QStringLiteral("单位"));
            screen->IEdtGHDW->SelectedValues = {QStringLiteral("单位"), counterpart};
        }
        screen->BtnRefreshClick();
        QCOMPARE(Documents(screen->Query, QStringLiteral("CKDH00")), documents);
        const int retail = FindColumnIndex(screen->DBGridEh1, QStringLiteral("FCJE00"));
        QCOMPARE(screen->DBGridEh1->footerText(0, retail), retailTotal);
        // The line describing the current row shows only when there is one. After a refresh that
        // is the first row, CK01 in each filled case.
        QCOMPARE(screen->EdtRow->isVisible(), !documents.isEmpty());
        if (!documents.isEmpty())
            QVERIFY2(screen->EdtRow->text().startsWith(QStringLiteral("单号 CK01已确认 阿莫西林胶囊(")),
                     qPrintable(screen->EdtRow->text()));
    }

    void momentsInsideTheDays_data()
    {
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<QTime>("endTime");
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("whole days") << QTime(0, 0) << QTime(23, 59, 59) << QStringList{"CK01", "CK02", "CK03"};
        // CK03 lies at 23:59:59 on the last day, so an end one second earlier drops it. The start
        // behaves alike: 11:00:00 keeps CK01 and 11:00:01 drops it, so both ends are inclusive.
        QTest::newRow("last second left out") << QTime(0, 0) << QTime(23, 59, 58) << QStringList{"CK01", "CK02"};
        QTest::newRow("first row left out") << QTime(11, 0, 1) << QTime(23, 59, 59) << QStringList{"CK02", "CK03"};
        QTest::newRow("both") << QTime(11, 0, 0) << QTime(23, 59, 58) << QStringList{"CK01", "CK02"};
    }
    void momentsInsideTheDays()
    {
        QFETCH(QTime, startTime);
        QFETCH(QTime, endTime);
        QFETCH(QStringList, documents);
        // 4 March 11:00:00 to 6 March 23:59:59, entered the wrong way round
        auto screen = open<TfrmYK_CKMXCX>(QDate(2026, 3, 6), QDate(2026, 3, 4));
        // Only the dates are exchanged; each time stays with its own box. With 11:00:01 and
        // 23:59:59 the period is 4 March 11:00:01 to 6 March 23:59:59. Exchanging whole moments
        // would give 4 March 23:59:59 to 6 March 11:00:01 and lose CK03 as well.
        screen->StartTime->setTime(startTime);
        screen->EndTime->setTime(endTime);
        screen->BtnRefreshClick();
        QCOMPARE(Documents(screen->Query, QStringLiteral("CKDH00")), documents);
    }

    void receiptPrintCarriesTheTotals()
    {
        auto screen = open<TfrmYK_RKMXCX>(QDate(2026, 3, 1), QDate(2026, 3, 31));
        screen->IEdtGHDW->setText(QStringLiteral("澄岭"));
        screen->IEdtGHDW->SelectedValues = {QStringLiteral("澄岭"), QStringLiteral("1010")};
        screen->BtnRefreshClick();
        // Used here only to collect text: Footer1 takes the first column of the whole sheet, where
        // the title, the unit and the totals are looked for.
        GridPrintTexts seen;
        // Stands in for running the dialog, so the test does not wait for a person. The sheet is
        // read while the form still exists; a dialog of another kind is simply answered with
        // Rejected.
        SetModalRunner([&seen](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                for (int r = 0; r < sheet.RowCount(); ++r)
                    seen.Footer1 += sheet.Text(r, 0) + QLatin1Char('\n');
            }
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(seen.Footer1.contains(QStringLiteral("第一医院药品入库明细账")), qPrintable(seen.Footer1));
        QVERIFY2(seen.Footer1.contains(QStringLiteral("单位:澄岭")), qPrintable(seen.Footer1));
        // RK01 35.42 + 12.50, RK02 850.00, RK04 -0.50; retail 40.75 + 16.67 + 978.00
        QVERIFY2(seen.Footer1.contains(QStringLiteral("购进金额合计：897.42  零售金额合计：1035.42")),
                 qPrintable(seen.Footer1));
    }

    // The month's five receipt rows in pages of two: the first page shows at once, the
    // footers wait for the rest, and the print takes every row.
    void firstPageAtOnceTotalsAndPrintOverEveryRow()
    {
        auto screen = open<TfrmYK_RKMXCX>(QDate(2026, 3, 1), QDate(2026, 3, 31));
        YkQuery *q = screen->Query;
        YkGrid *grid = screen->DBGridEh1;
        const int retail = FindColumnIndex(grid, QStringLiteral("SLJE00"));
        // Set before the refresh, which starts the fetch with them: five rows then arrive as 2, 2
        // and 1.
        q->FirstPageRows = 2;
        q->FetchStepRows = 2;
        screen->BtnRefreshClick();
        QCOMPARE(q->LoadedCount(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        // Blank rather than the sum of two rows, so that a partial total is not taken for the
        // month's.
        QCOMPARE(grid->footerText(0, retail), QString());
        // Waiting here runs the event loop, which lets the remaining rows arrive.
        QTRY_VERIFY(!q->FetchPending());
        QCOMPARE(grid->model()->rowCount(), 5);
        QCOMPARE(grid->footerText(0, retail), QStringLiteral("1054.98"));

        // Puts the ledger back to its first page. The check that follows makes sure the print
        // really starts with rows still outstanding.
        screen->BtnRefreshClick();
        QVERIFY(q->FetchPending());
        QString printed;
        SetModalRunner([&printed](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                // Reads every cell, as the column of the document number is not assumed.
                for (int r = 0; r < sheet.RowCount(); ++r)
                    for (int c = 0; c < sheet.ColumnCount(); ++c)
                        printed += sheet.Text(r, c) + QLatin1Char('|');
            }
            return int(QDialog::Rejected);
        });
        ClickControl(screen.get(), QStringLiteral("BtnPrint"));
        QCOMPARE(prompter->texts(), QStringList());
        for (const char *doc : {"RK01", "RK02", "RK03", "RK04"})
            QVERIFY2(printed.contains(QLatin1String(doc)), doc);
        QVERIFY(!q->FetchPending());
        // The rows fetched for the print must join the first page in order, with none lost or
        // doubled.
        QCOMPARE(Documents(q, QStringLiteral("RKDH00")), (QStringList{"RK01", "RK01", "RK02", "RK03", "RK04"}));
    }

    // Site "13": the pharmacology class and the dosage form are look-ups of the chosen
    // category, finding nothing while no category is chosen; a chosen row narrows the rows.
    void siteThirteenClassLookups()
    {
        // Set before opening, since the screen must find it there to offer the look-ups. init()
        // does not set this global, so it goes to "0" ahead of the first check that could end the
        // test early.
        ParamYK_YYGXH = QStringLiteral("13");
        auto screen = open<TfrmYK_RKMXCX>(QDate(2026, 3, 1), QDate(2026, 3, 31));
        ParamYK_YYGXH = QStringLiteral("0");
        QVERIFY(screen->IEdtYL && screen->IEdtJX);
        QVERIFY(screen->IEdtYL->isVisible() && !screen->ECmb_YPYL->isVisible());
        QVERIFY(screen->IEdtJX->isVisible() && !screen->ECmb_YPJX->isVisible());
        QVERIFY(screen->IEdtYL->isReadOnly());
        QCOMPARE(screen->IEdtYL->QueryOption().FilterParams, QVariantList{QStringLiteral("5")});

        // The position is looked up from the category's code, so the order of the list does not
        // matter.
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->Values().indexOf(QStringLiteral("0")));
        QVERIFY(!screen->IEdtYL->isReadOnly());
        QCOMPARE(screen->IEdtJX->QueryOption().FilterParams, QVariantList{QStringLiteral("0")});
        // The expected rows come straight from the view, in the screen's order. %1 takes a further
        // condition, empty at first and the pharmacology class later.
        const QString sql = QStringLiteral("SELECT DJH000 FROM VW_YK_RKJZ00 WHERE YKBMBH = 24 AND LBBH00 = '0'"
                                           " AND JZRQ00 BETWEEN '20260301' AND '20260331' %1"
                                           " ORDER BY JZRQ00, JZSJ00, DJH000, MXZLSH");
        auto documents = [this](const QString &query) {
            QStringList docs;
            QSqlQuery q = His().exec(query);
            while (q.next())
                docs << q.value(0).toString().trimmed();
            return docs;
        };
        // No refresh was clicked since the category changed: choosing it reloads the ledger by
        // itself.
        QCOMPARE(Documents(screen->Query, QStringLiteral("RKDH00")), documents(sql.arg(QString())));
        // Taking the smallest class present in these rows ensures the narrowed ledger is not
        // empty. With none present the value would be empty, and the check below stops the test.
        const QString pharmacology =
            db->adminValue(QStringLiteral("SELECT min(YLBH00) FROM VW_YK_RKJZ00 WHERE YKBMBH = 24 AND LBBH00 = '0'"))
                .toString();
        QVERIFY(!pharmacology.isEmpty());
        screen->IEdtYL->setText(QStringLiteral("药理"));
        screen->IEdtYL->SelectedValues = {QStringLiteral("药理"), pharmacology, QString(), QString()};
        screen->BtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Documents(screen->Query, QStringLiteral("RKDH00")),
                 documents(sql.arg(QStringLiteral("AND YLBH00 = '%1'").arg(pharmacology))));
        // a new category forgets the choice
        screen->ECmb_YPLB->SetItemIndex(0);
        QVERIFY(screen->IEdtYL->SelectedValues.isEmpty() && screen->IEdtYL->isReadOnly());
    }

    void drillDownOpensTheCounterpart()
    {
        // The ledger comes back already filled, with no refresh by the test. Code 31 is matched
        // exactly, hence CK01 alone. The test deletes the returned widget itself.
        QWidget *w = OpenIssueLedger({QStringLiteral("门诊药房"), 31, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                      QTime(0, 0), QTime(23, 59, 59), false});
        auto *screen = qobject_cast<TfrmYK_CKMXCX *>(w);
        QVERIFY(screen);
        QCOMPARE(Documents(screen->Query, QStringLiteral("CKDH00")), QStringList{"CK01"});
        QCOMPARE(screen->IEdtGHDW->text(), QStringLiteral("门诊药房"));
        delete screen;
        // The statistics' totals row opens an empty ledger.
        w = OpenReceiptLedger({QStringLiteral("进合计"), 9999999, QDate(2026, 3, 1), QDate(2026, 3, 31), QTime(0, 0),
                               QTime(23, 59, 59), false});
        QCOMPARE(qobject_cast<TfrmYK_RKMXCX *>(w)->Query->RecordCount(), 0);
        delete w;
    }
};

QTEST_MAIN(TestLedgerDetail)
#include "tst_ledgerdetail.moc"
