// The drug usage statistics over a small set of dispensed lines: antibiotics per drug,
// ward and doctor, by range, with a refund and amounts that round at the half cent; a
// doctor in two wards; the inpatients' fully self-paid drugs of the listed insurance
// categories; the export read back; and a category list that a spliced statement
// would obey.
#include "exportfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_ypsyqktj.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QTest>
#include <QToolButton>

namespace {

// "drug|ward|doctor|quantity|amount" in the grid's order.
QStringList UsageRows(YkQuery *q)
{
    // Fixed decimals make the rows comparable as text: a quantity of 2 reads 2.000.
    QStringList rows;
    for (int r = 0; r < q->RecordCount(); ++r)
        rows << q->Value(r, QStringLiteral("YPMC00")).toString() + '|' +
                    q->Value(r, QStringLiteral("KS0000")).toString() + '|' +
                    q->Value(r, QStringLiteral("YSXM00")).toString() + '|' +
                    QString::number(q->Value(r, QStringLiteral("YPZSL0")).toDouble(), 'f', 3) + '|' +
                    QString::number(q->Value(r, QStringLiteral("JE0000")).toDouble(), 'f', 2);
    return rows;
}

} // namespace

// The tests open the screen through open() on the ten dispensed lines that init writes. Expected
// rows name the drugs by number, because the names belong to the demo data and are read only at
// run time.
class TestYPSYQKTJ : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    QString drug1, drug3, drug6;

    // Replaces the stored category list. The text is bound as a parameter, so its quotes arrive
    // unchanged, and the cache is rebuilt to take up the new row. Call it before open().
    void setCategories(const QString &setting)
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YK_YBZXLBWH'"));
        db->admin(
            QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00) VALUES ('YK_YBZXLBWH',?,'0','999')"),
            {setting});
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }
    // Returns the shown screen with period, range and type set but not yet refreshed. Entries are
    // found by their code: range 0 is all, 1 outpatients, 2 inpatients; type 0 is antibiotics, 1
    // self-paid drugs.
    std::unique_ptr<TfrmYK_YPSYQKTJ> open(const QString &type, const QString &range)
    {
        std::unique_ptr<TfrmYK_YPSYQKTJ> screen;
        ShowActiveScreen(screen);
        // the dates are exchanged
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        screen->cbbECmb_FW->SetItemIndex(int(screen->cbbECmb_FW->Values().indexOf(range)));
        screen->cbbECmb_TJLX->SetItemIndex(int(screen->cbbECmb_TJLX->Values().indexOf(type)));
        // The type is applied after the range because its handler may overrule the range: the
        // self-paid type moves it to inpatients, whatever was asked for.
        screen->cbbECmb_TJLXChange();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        SessionEmployeeName = QStringLiteral("张三");
        // The demo store's own lines would add to the sums, so only the lines written below may
        // remain.
        db->admin(QStringLiteral("DELETE FROM YF_YPFYMX"));
        // Ward 42 may already exist; its row is then left as it is.
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00) VALUES"
                                 " (42, '0042', '外科病区', '9', '1') ON CONFLICT DO NOTHING"));
        // The level is set for the whole drug table, not just for the drugs used: 1 and 3 become
        // antibiotics, and 0 keeps all others, drug 6 among them, out of that statistic.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET KSSJB0 = CASE YPNM00 WHEN 1 THEN 1 WHEN 3 THEN 2 ELSE 0 END"));
        // One stay in NB, a category the tests list, and one in ZF, which none of them lists.
        db->admin(QStringLiteral("INSERT INTO ZY_BRXXB0 (ZYID00, ZYH000, XM0000, YBZXLB) VALUES"
                                 " (800009, 'ZY0009', '农保病人', 'NB'), (800010, 'ZY0010', '自费病人', 'ZF')"));
        // drug 6 is wholly self-paid under the rural scheme, drug 1 only half
        db->admin(QStringLiteral("INSERT INTO BM_YBSFDY (SFXMID, SFYP00, YBZXLB, FBBH00, ZFBL00) VALUES"
                                 " (6, 'Y', 'NB', 1, 1), (1, 'Y', 'NB', 1, 0.5)"));
        // MZZYBZ is 1 for outpatients and 2 for inpatients. Lines with the same drug, ward and
        // doctor fall into one row, and a refund's negative quantity is taken off: 2.5 - 0.5 = 2.
        db->admin(QStringLiteral(
            "INSERT INTO YF_YPFYMX (YPNM00, DQBQ00, YSGZH0, YPZSL0, LSDJ00, MZZYBZ, FYRQ00, ZYID00) VALUES"
            " (1, 41, 1002, 2.5, 0.4075, 2, '20260302', 800002),"  // 1.01875
            " (1, 41, 1002, -0.5, 0.4075, 2, '20260303', 800002)," // refunded: 0.815 in all
            " (1, 42, 1002, 3, 0.4075, 2, '20260304', 800002),"    // the same doctor in another ward
            " (3, 42, 1003, 4, 3.565, 1, '20260305', NULL),"
            " (1, 41, 1003, 1, 0.4075, 1, '20260306', NULL),"
            " (1, 41, 1003, 1, 0.4075, 1, '20260401', NULL)," // after the period
            " (6, 41, 1002, 10, 0.5867, 2, '20260307', 800009),"
            " (6, 42, 1002, 2, 0.5867, 2, '20260308', 800002),"
            " (6, 41, 1002, 1.5, 0.5867, 2, '20260309', 800010)," // a category not listed
            " (6, 41, 1003, 3, 0.5867, 1, '20260310', 800009)")); // outpatient
        auto name = [this](int nm) {
            return db->adminValue(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {nm}).toString();
        };
        // Read from the database, so the tests hold whatever the demo drugs are called.
        drug1 = name(1);
        drug3 = name(3);
        drug6 = name(6);
    }
    void cleanup()
    {
        // A test without setCategories may leave this null, which delete accepts. Setting it to
        // null keeps the next setCategories from deleting the same object twice.
        delete ParamCache;
        ParamCache = nullptr;
        delete prompter;
        delete db;
    }

    void statistic_data()
    {
        QTest::addColumn<QString>("setting"); // YK_YBZXLBWH; empty: not set
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        // 4 x 3.565 = 14.26, 3 x 0.4075 = 1.2225, 2 x 0.4075 = 0.815 and 1 x 0.4075 show as 14.26,
        // 1.22, 0.82 and 0.41, in sum 16.71. The line of 1 April must not raise the last quantity
        // to 2.
        QTest::newRow("antibiotics, all")
            << ""
            << "0"
            << "0"
            << QStringList{"3|外科病区|李采购|4.000|14.26", "1|外科病区|王库管|3.000|1.22",
                           "1|内科病区|王库管|2.000|0.82", "1|内科病区|李采购|1.000|0.41"}
            << "16.71";
        // The lines of doctor 1002 were all for inpatients and drop out; 14.26 + 0.41 = 14.67.
        QTest::newRow("antibiotics, outpatients")
            << ""
            << "0"
            << "1" << QStringList{"3|外科病区|李采购|4.000|14.26", "1|内科病区|李采购|1.000|0.41"} << "14.67";
        // The other half of the lines: 2.04 here and 14.67 for the outpatients make up the 16.71
        // of all.
        QTest::newRow("antibiotics, inpatients")
            << ""
            << "0"
            << "2" << QStringList{"1|外科病区|王库管|3.000|1.22", "1|内科病区|王库管|2.000|0.82"} << "2.04";
        // any listed category's stay; drug 1 is only half self-paid
        QTest::newRow("self-paid") << "'SYB', 'NB'"
                                   << "1"
                                   << "0"
                                   << QStringList{"6|内科病区|王库管|10.000|5.87", "6|外科病区|王库管|2.000|1.17"}
                                   << "7.04";
        // Without SYB the stay 800002 drops out, and with it the 2 units in ward 42; 10 x 0.5867 =
        // 5.867 remains.
        QTest::newRow("self-paid, one category") << "'NB'"
                                                 << "1"
                                                 << "0" << QStringList{"6|内科病区|王库管|10.000|5.87"} << "5.87";
        // Nothing is stored here, so the default list applies, and it matches none of the stays.
        QTest::newRow("self-paid, the default list") << ""
                                                     << "1"
                                                     << "0" << QStringList{} << "0.00";
        // the setting's text is read as codes, never as part of the statement
        QTest::newRow("self-paid, a setting that is SQL") << "'NB') or 1=1 or ybzxlb in ('x'"
                                                          << "1"
                                                          << "0" << QStringList{} << "0.00";
    }
    void statistic()
    {
        QFETCH(QString, setting);
        QFETCH(QString, type);
        QFETCH(QString, range);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        // An empty setting in the data means that none is written, not that an empty one is
        // stored.
        if (!setting.isEmpty())
            setCategories(setting);
        auto screen = open(type, range);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(prompter->texts(), QStringList());
        QStringList expected;
        // Each row is taken by value because its leading number is overwritten below.
        for (QString row : rows) {
            const QString nm = row.section('|', 0, 0);
            // Replaces by position, so that only the leading number changes; the same digit may
            // occur again in the quantity or the amount.
            expected << row.replace(0, nm.size(), nm == "1" ? drug1 : nm == "3" ? drug3 : drug6);
        }
        QCOMPARE(UsageRows(screen->Query), expected);
        // Finds the column by its field, so the checks do not depend on the order of the columns.
        auto footer = [&screen](const char *field) {
            return screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QLatin1String(field)));
        };
        QCOMPARE(footer("YPMC00"), QStringLiteral("合计"));
        // Under the ward the footer counts the rows, so an empty result gives 0 here and 0.00
        // under the amount.
        QCOMPARE(footer("KS0000"), QString::number(rows.size()));
        QCOMPARE(footer("JE0000"), total);
    }

    // The self-paid statistic counts inpatients only; the antibiotics free the range again.
    void selfPaidLocksTheRange()
    {
        // Starting from outpatients makes the forced change to inpatients visible.
        auto screen = open(QStringLiteral("0"), QStringLiteral("1"));
        QVERIFY(screen->cbbECmb_FW->isEnabled());
        screen->cbbECmb_TJLX->SetItemIndex(1);
        screen->cbbECmb_TJLXChange();
        QCOMPARE(screen->cbbECmb_FW->currentText(), QStringLiteral("住院"));
        QVERIFY(!screen->cbbECmb_FW->isEnabled());
        // On the way back only the lock is checked, not which range is then selected.
        screen->cbbECmb_TJLX->SetItemIndex(0);
        screen->cbbECmb_TJLXChange();
        QVERIFY(screen->cbbECmb_FW->isEnabled());
    }

    // Tests the splitting by itself: commas separate, blanks and quotes around a code fall away, a
    // code without quotes is accepted, and an empty text gives no code at all.
    void categoryList_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("default") << "'@'" << QStringList{"@"};
        QTest::newRow("two, with blanks") << " 'SYB' , 'NB'" << QStringList{"SYB", "NB"};
        QTest::newRow("unquoted") << "NB" << QStringList{"NB"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void categoryList()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, codes);
        QCOMPARE(UsageInsuranceCategories(setting), codes);
    }

    void exportReadBack()
    {
        auto screen = open(QStringLiteral("0"), QStringLiteral("0"));
        screen->BtnRefreshClick();
        ExportCapture capture;
        // The button has to be pressed inside Export, so that the capture is in place when the
        // screen delivers its output.
        const QStringList texts = ExportCapture::Texts(
            capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); }));
        QVERIFY(capture.shown);
        const QString all = texts.join('|');
        QVERIFY2(texts.contains(QStringLiteral("抗生素药品使用情况统计")), qPrintable(all));
        // open() set the dates the wrong way round; the head must show them in order.
        QVERIFY2(all.contains(QStringLiteral("  日期:2026.03.01  至 2026.03.31 ")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制表人:张三")), qPrintable(all));
        // The amounts must arrive rounded as in the grid, each as a cell text of its own.
        for (const char *amount : {"14.26", "1.22", "0.82", "0.41"})
            QVERIFY2(texts.contains(QLatin1String(amount)), amount);
        QCOMPARE(prompter->texts(), QStringList());
    }

    void nothingToExport()
    {
        // The self-paid type with no categories stored finds no rows, and the export must then not
        // appear.
        auto screen = open(QStringLiteral("1"), QStringLiteral("0"));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 0);
        ExportCapture capture;
        capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); });
        QVERIFY(!capture.shown);
    }
};

QTEST_MAIN(TestYPSYQKTJ)
#include "tst_ypsyqktj.moc"
