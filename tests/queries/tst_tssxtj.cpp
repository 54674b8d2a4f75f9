// The special attribute statistics over a month of ledger rows: every drug of the
// attribute listed (none left out for want of movement), receipts or issues of the
// period at the drugs' current prices rounded to the cent, the footers, the export
// read back, and an attribute code that a spliced statement would break.
#include "exportfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "ledgerfixture.h"
#include "queries/yk_tssxtj.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDateEdit>
#include <QTest>
#include <QToolButton>

namespace {

// "code|quantity|purchase amount|retail amount" per row, in the grid's order.
QStringList Rows(YkQuery *q)
{
    QStringList rows;
    for (int r = 0; r < q->RecordCount(); ++r)
        rows << q->Value(r, QStringLiteral("YPBM00")).toString() + QLatin1Char('|') +
                    QString::number(q->Value(r, QStringLiteral("SL0000")).toDouble(), 'f', 3) + QLatin1Char('|') +
                    QString::number(q->Value(r, QStringLiteral("GJJE00")).toDouble(), 'f', 2) + QLatin1Char('|') +
                    QString::number(q->Value(r, QStringLiteral("LSJE00")).toDouble(), 'f', 2);
    return rows;
}

} // namespace

class TestTSSXTJ : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    // drug 1 (western), the first patent medicine, and a third drug that never moves
    QString code1, code12, code3;

    QString codeOf(const QString &sql) { return db->adminValue(sql).toString(); }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        WriteLedgerMonth(*db);
        db->admin(
            QStringLiteral("INSERT INTO BM_YPSX00 (SXBH00, SXMC00) VALUES ('91', '测试属性 '), ('''%', '引号属性')"));
        const QString drug12 = QStringLiteral("(SELECT min(YPNM00) FROM BM_YD0000 WHERE LBBH00 = '1')");
        const QString drug3 =
            QStringLiteral("(SELECT min(YPNM00) FROM BM_YD0000 WHERE YPNM00 <> 1 AND YPNM00 <> ") + drug12 + ')';
        // sequences out of the code order; prices that leave half cents
        db->admin(QStringLiteral("INSERT INTO BM_YDTSSX (YPNM00, SXBH00, XH0000) VALUES (1, '91', '2'), (") + drug12 +
                  QStringLiteral(", '91', '1'), (") + drug3 + QStringLiteral(", '91', '3'), (") + drug3 +
                  QStringLiteral(", '''%', '1')"));
        // the patent medicine comes in boxes of 20: its ledger row is in those boxes
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET ZHL000 = 20 WHERE YPNM00 = ") + drug12);
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET GJJ000 = 8.5, LSJ000 = 9.78 WHERE YPNM00 = 1"));
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET GJJ000 = 0.25, LSJ000 = 33.33 WHERE YPNM00 = ") + drug12);
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET GJJ000 = 1.2345, LSJ000 = 2 WHERE YPNM00 = ") + drug3);
        code1 = codeOf(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = 1"));
        code12 = codeOf(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = ") + drug12);
        code3 = codeOf(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = ") + drug3);
    }
    void cleanup()
    {
        delete prompter;
        delete db;
    }

    void statistics_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("rows"); // drug 1, drug 12, drug 3; sorted by code below
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("retail");
        // 4.167 + 100 boxes of 24; 0.5 × 0.25 = 0.125 and 0.5 × 33.33 = 16.665 round up
        QTest::newRow("receipts, dates exchanged")
            << "R" << QDate(2026, 3, 31) << QDate(2026, 3, 1)
            << QStringList{"1|104.167|885.42|1018.75", "12|0.500|0.13|16.67", "3|0.000|0.00|0.00"} << "885.55"
            << "1035.42";
        // the return from the pharmacy (06) and the offset receipt (10) are not receipts here
        QTest::newRow("receipts from the 2nd")
            << "R" << QDate(2026, 3, 2) << QDate(2026, 3, 31)
            << QStringList{"1|100.000|850.00|978.00", "12|0.000|0.00|0.00", "3|0.000|0.00|0.00"} << "850.00"
            << "978.00";
        // requisitions 24 and -1.5; the return to the supplier (09) is not an issue here
        QTest::newRow("issues") << "C" << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                << QStringList{"1|22.500|191.25|220.05", "12|0.000|0.00|0.00", "3|0.000|0.00|0.00"}
                                << "191.25"
                                << "220.05";
        QTest::newRow("nothing moved") << "C" << QDate(2026, 4, 1) << QDate(2026, 4, 30)
                                       << QStringList{"1|0.000|0.00|0.00", "12|0.000|0.00|0.00", "3|0.000|0.00|0.00"}
                                       << "0.00"
                                       << "0.00";
    }
    void statistics()
    {
        QFETCH(QString, movement);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, rows);
        QFETCH(QString, purchase);
        QFETCH(QString, retail);
        std::unique_ptr<TfrmYK_TSSXTJ> screen;
        ShowActiveScreen(screen);
        QCOMPARE(screen->StartDate->date(), QDate::currentDate());
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        screen->ECmb_TSSX->SetItemIndex(int(screen->ECmb_TSSX->Values().indexOf(QStringLiteral("91"))));
        QCOMPARE(screen->ECmb_TSSX->currentText(), QStringLiteral("测试属性"));
        screen->ECmb_CR->SetItemIndex(int(screen->ECmb_CR->Values().indexOf(movement)));
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(prompter->texts(), QStringList());
        // the fixture's numbers 1, 12, 3 name the drugs; the grid lists them by code
        QStringList expected;
        for (QString row : rows) {
            const QString n = row.section(QLatin1Char('|'), 0, 0);
            row.replace(0, n.size(), n == QLatin1String("1") ? code1 : n == QLatin1String("12") ? code12 : code3);
            expected << row;
        }
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Rows(screen->Query), expected);
        // the footers: the row count under the size, the sums under the amounts
        auto footer = [&screen](const char *field) {
            return screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QLatin1String(field)));
        };
        QCOMPARE(footer("YPMC00"), QStringLiteral("合计："));
        QCOMPARE(footer("YPGG00"), QStringLiteral("3"));
        QCOMPARE(footer("GJJE00"), purchase);
        QCOMPARE(footer("LSJE00"), retail);
    }

    // Rows posted in capsules, in boxes of 24 and in strips of 12 count in boxes: 100
    // capsules and 2.5 boxes received; 36 capsules, -0.5 boxes and 3 strips issued.
    void quantitiesInTheStockUnit_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QString>("row");
        QTest::newRow("receipts") << "R"
                                  << "6.667|56.67|65.20";
        QTest::newRow("issues") << "C"
                                << "2.500|21.25|24.45";
    }
    void quantitiesInTheStockUnit()
    {
        QFETCH(QString, movement);
        QFETCH(QString, row);
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, RCLXMC, CRBMBH, JZDW00,"
            " ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, ZY0000, SFSH00)"
            " SELECT 24, 1, v.d, '10:00:00', v.kind, v.doc, v.type, v.tname, v.cp, v.unit, v.zhl, v.sl, 0, 0, 0,"
            "        v.fc, 0, 0, 0, 0, v.tname, 'N'"
            "   FROM (VALUES"
            "   ('20260430', 'R', 'RK41', '01', '正式入库', 10101, '粒', 1, 100, 0),"
            "   ('20260401', 'R', 'RK42', '01', '正式入库', 10101, '盒', 24, 2.5, 0),"
            "   ('20260401', 'C', 'CK41', '05', '申领', 31, '粒', 1, 0, 36),"
            "   ('20260415', 'C', 'CK42', '05', '申领', 32, '盒', 24, 0, -0.5),"
            "   ('20260430', 'C', 'CK43', '05', '申领', 31, '板', 12, 0, 3)"
            "  ) AS v(d, kind, doc, type, tname, cp, unit, zhl, sl, fc)"));
        std::unique_ptr<TfrmYK_TSSXTJ> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2026, 4, 1));
        screen->EndDate->setDate(QDate(2026, 4, 30));
        screen->ECmb_TSSX->SetItemIndex(int(screen->ECmb_TSSX->Values().indexOf(QStringLiteral("91"))));
        screen->ECmb_CR->SetItemIndex(int(screen->ECmb_CR->Values().indexOf(movement)));
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY(Rows(screen->Query).contains(code1 + QLatin1Char('|') + row));
    }

    // Within one code the attribute's sequence decides; the listing follows the codes.
    void orderFollowsCodeThenSequence()
    {
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPBM00 = 'ZZSAME' WHERE YPBM00 IN (?, ?)"), {code1, code12});
        std::unique_ptr<TfrmYK_TSSXTJ> screen;
        ShowActiveScreen(screen);
        screen->ECmb_TSSX->SetItemIndex(int(screen->ECmb_TSSX->Values().indexOf(QStringLiteral("91"))));
        screen->BtnRefreshClick();
        QStringList seen;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            seen << screen->Query->Value(r, QStringLiteral("YPBM00")).toString() + ':' +
                        screen->Query->Value(r, QStringLiteral("XH0000")).toString();
        QCOMPARE(seen, (QStringList{code3 + ":3", "ZZSAME:1", "ZZSAME:2"}));
    }

    // The attribute's code is a value of the statement, whatever it holds.
    void quotedAttributeCode()
    {
        std::unique_ptr<TfrmYK_TSSXTJ> screen;
        ShowActiveScreen(screen);
        const int at = int(screen->ECmb_TSSX->Values().indexOf(QStringLiteral("'%")));
        QVERIFY(at >= 0);
        screen->ECmb_TSSX->SetItemIndex(at);
        screen->BtnRefreshClick();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(Rows(screen->Query), QStringList{code3 + "|0.000|0.00|0.00"});
    }

    void exportReadBack()
    {
        std::unique_ptr<TfrmYK_TSSXTJ> screen;
        ShowActiveScreen(screen);
        QVERIFY(!screen->BtnPrint->isVisible());
        QCOMPARE(screen->TbtnOutput->text(), QStringLiteral("导出(&T)"));
        screen->StartDate->setDate(QDate(2026, 3, 31));
        screen->EndDate->setDate(QDate(2026, 3, 1));
        screen->ECmb_TSSX->SetItemIndex(int(screen->ECmb_TSSX->Values().indexOf(QStringLiteral("91"))));
        screen->BtnRefreshClick();
        ExportCapture capture;
        const QStringList texts = ExportCapture::Texts(
            capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); }));
        QVERIFY(capture.shown);
        QVERIFY2(texts.contains(QStringLiteral("测试属性入库统计报表")), qPrintable(texts.join('|')));
        QVERIFY2(texts.join('|').contains(QStringLiteral("日期:2026.03.01  至 2026.03.31")),
                 qPrintable(texts.join('|')));
        for (const char *amount : {"885.42", "1018.75", "0.13", "16.67"})
            QVERIFY2(texts.contains(QLatin1String(amount)), amount);
        QCOMPARE(prompter->texts(), QStringList());
    }
};

QTEST_MAIN(TestTSSXTJ)
#include "tst_tssxtj.moc"
