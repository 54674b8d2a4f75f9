// The pharmacies' stock as the store reads it: quantities in stock units from the
// pharmacies' base units (100 tablets in boxes of 24), retail amounts to the cent, the
// limits typed once for every pharmacy and refused when they are not limits, and the
// batches of the current drug.
#include "../stock/stockfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/pharmacystock.h"
#include "screenfixture.h"

#include <QApplication>
#include <QTest>

class TestPharmacyStock : public QObject
{
    Q_OBJECT
    StockFixture f;

    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }

    static QStringList rows(YkQuery *q, const QStringList &fields)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r) {
            QStringList values;
            for (const QString &field : fields)
                values << q->Value(r, field).toString();
            out << values.join(QLatin1Char(':'));
        }
        return out;
    }

    template <typename Screen> std::unique_ptr<Screen> open(const QString &pharmacy)
    {
        std::unique_ptr<Screen> screen;
        ShowActiveScreen(screen);
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->findText(QStringLiteral("<全部>")));
        screen->ECmb_YF->SetItemIndex(screen->ECmb_YF->findText(pharmacy));
        screen->BtnRefreshClick();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        f.db->admin(QStringLiteral("DELETE FROM YF_PCKCMX"));
        f.db->admin(QStringLiteral("DELETE FROM YF_TJLXB0"));
        f.db->admin(QStringLiteral("DELETE FROM YF_YPKCXX"));
        f.db->admin(
            QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 24, LSJ000 = 9.7777, GJJ000 = 8.3333 WHERE YPNM00 = 1"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET K2J000 = 10, LSJ000 = 13.815 WHERE YPNM00 = 6"));
        // drug 1: 100 tablets in the outpatient pharmacy, half a box in the inpatient one;
        // drug 6 is being counted in the inpatient pharmacy
        f.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, YKKCSL, LSDJ00, PDXH00) VALUES"
                                   " (31, 1, 100, 76, 9.7777, '1'), (32, 1, 12, 12, 9.7777, '1'),"
                                   " (32, 6, 5, 5, 13.815, '0')"));
        f.db->admin(QStringLiteral("INSERT INTO YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, GJDJ00, LSDJ00,"
                                   " SJKCSL) VALUES ('10', 31, 1, 'B2', '20271231', 8.5, 10.05, 60),"
                                   " ('9', 31, 1, 'B1', '20270531', 8.1, 9.5, 40)"));
    }
    void cleanup() { f.finish(); }

    void onePharmacyInStockUnits()
    {
        auto screen = open<TfrmYK_YFYPKCCX>(QStringLiteral("门诊药房"));
        QCOMPARE(rows(screen->Query, {"YPNM00", "YKKCSL", "SJKCSL"}), QStringList{QStringLiteral("1:3.167:4.167")});
        // a drug being counted is left out of its pharmacy's list
        screen->ECmb_YF->SetItemIndex(screen->ECmb_YF->findText(QStringLiteral("住院药房")));
        QCOMPARE(rows(screen->Query, {"YPNM00", "SJKCSL"}), QStringList{QStringLiteral("1:0.5")});
        screen->ECmb_YF->SetItemIndex(screen->ECmb_YF->findText(QStringLiteral("<全部>")));
        QCOMPARE(rows(screen->Query, {"YPNM00", "SJKCSL"}),
                 (QStringList{QStringLiteral("1:4.667"), QStringLiteral("6:0.5")}));
    }

    // With every pharmacy chosen, leaving the lower limit saves both limits of the drug for
    // every pharmacy; anything but two limits of at least 0, the lower not above the upper,
    // is refused and nothing is written.
    void limitsForEveryPharmacy_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("part boxes") << "10.5"
                                    << "2.25"
                                    << ""
                                    << "31:10.500:2.250,32:10.500:2.250";
        QTest::newRow("letters") << "abc"
                                 << "2"
                                 << "库存上下限只能是不小于0的数字!"
                                 << "31,32";
        QTest::newRow("not a number") << "nan"
                                      << "2"
                                      << "库存上下限只能是不小于0的数字!"
                                      << "31,32";
        QTest::newRow("negative") << "10"
                                  << "-1"
                                  << "库存上下限只能是不小于0的数字!"
                                  << "31,32";
        QTest::newRow("lower above upper") << "2"
                                           << "10"
                                           << "库存下限不能大于库存上限!"
                                           << "31,32";
    }
    void limitsForEveryPharmacy()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        auto screen = open<TfrmYK_YFYPKCCX>(QStringLiteral("<全部>"));
        screen->Query->SetRecNo(0);
        screen->Query->SetValue(0, QStringLiteral("KCSX00"), upper);
        screen->Query->SetValue(0, QStringLiteral("KCXX00"), lower);
        screen->LimitColumnExit(FindColumnIndex(screen->DBGridEh1, QStringLiteral("KCXX00")));
        QCOMPARE(f.prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat_ws(':', YFBMBH, YFKCSX, YFKCXX), ',' ORDER BY YFBMBH)"
                                     " FROM YF_YPKCXX WHERE YPNM00 = 1")),
                 stored);
    }

    // Typed on the grid: Enter goes from the upper limit to the lower, and from the lower
    // to the next drug's upper limit, saving the drug's limits in every pharmacy; on the
    // last drug it saves where it stands.
    void enterWalksTheLimitsAndSavesThem()
    {
        auto screen = open<TfrmYK_YFYPKCCX>(QStringLiteral("<全部>"));
        YkGrid *grid = screen->DBGridEh1;
        const int upper = FindColumnIndex(grid, QStringLiteral("KCSX00"));
        const int lower = FindColumnIndex(grid, QStringLiteral("KCXX00"));
        QCOMPARE(rows(screen->Query, {"YPNM00"}), (QStringList{"1", "6"}));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, upper));
        auto type = [](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        auto stored = [this](int drug) {
            return text(QStringLiteral("SELECT string_agg(concat_ws(':', YFBMBH, YFKCSX, YFKCXX), ','"
                                       " ORDER BY YFBMBH) FROM YF_YPKCXX WHERE YPNM00 = ?"),
                        {drug});
        };
        type(QStringLiteral("10.5"));
        QCOMPARE(grid->SelectedIndex(), lower);
        QCOMPARE(screen->Query->RecNo(), 0);
        QCOMPARE(stored(1), QStringLiteral("31,32"));
        type(QStringLiteral("2.25"));
        QCOMPARE(stored(1), QStringLiteral("31:10.500:2.250,32:10.500:2.250"));
        QCOMPARE(grid->SelectedIndex(), upper);
        QCOMPARE(screen->Query->RecNo(), 1);
        // the last drug: half a box as its lower limit
        type(QStringLiteral("3"));
        type(QStringLiteral("0.5"));
        QCOMPARE(stored(6), QStringLiteral("32:3.000:0.500"));
        QCOMPARE(screen->Query->RecNo(), 1);
        QCOMPARE(f.prompter->texts(), QStringList());
        // the limits stay after the next refresh
        screen->BtnRefreshClick();
        QCOMPARE(rows(screen->Query, {"YPNM00", "KCSX00", "KCXX00"}), (QStringList{"1:10.5:2.25", "6:3:0.5"}));
    }

    // Where the pharmacies keep prices of their own: the stock's retail amount rounded
    // once, and the current drug's batches in the order of their serial numbers; one
    // row per batch when the site lists batches.
    void byDrugOrBatch_data()
    {
        QTest::addColumn<QString>("byBatch");
        QTest::addColumn<QStringList>("upper");
        QTest::addColumn<QString>("total");
        QTest::newRow("by drug") << "N" << QStringList{"1:9.7777:4.167:40.74"} << "40.74";
        QTest::newRow("by batch") << "Y" << QStringList{"1:10.05:2.5:25.13", "1:9.5:1.667:15.84"} << "40.97";
    }
    void byDrugOrBatch()
    {
        QFETCH(QString, byBatch);
        QFETCH(QStringList, upper);
        QFETCH(QString, total);
        f.db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00) VALUES"
                                   " ('YF_YPKCZBSFXSPC', ?, '0', '999')"),
                    {byBatch});
        f.reloadParams();
        auto screen = open<TfrmYF_YPKCCXPC>(QStringLiteral("门诊药房"));
        QStringList shown = rows(screen->Query, {"YPNM00", "LSJ000", "SJKCSL", "C_KCJE"});
        shown.sort();
        QStringList expected = upper;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(screen->DBGridEh1->footerText(0, FindColumnIndex(screen->DBGridEh1, QStringLiteral("C_KCJE"))), total);
        QCOMPARE(rows(screen->QueryPCKCMX, {"SCPH00", "SJKCSL", "LSDJ00"}),
                 (QStringList{QStringLiteral("B1:1.667:9.5"), QStringLiteral("B2:2.5:10.05")}));
        QCOMPARE(screen->QueryPCKCMX->DisplayText(0, screen->QueryPCKCMX->FieldIndex(QStringLiteral("YPSXRQ"))),
                 QStringLiteral("2027.05.31"));
    }

    // Where the screens start: by the store's name, the warning and the batch list
    // taking the central store and the wards for western drugs.
    void categoryByStoreName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("byDrug");
        QTest::addColumn<int>("others");
        QTest::newRow("western store") << "西药库" << 0 << 0;
        QTest::newRow("central store") << "中心药库" << 2 << 0;
        QTest::newRow("patent medicines") << "中成药库" << 1 << 1;
        QTest::newRow("herbs") << "草药房" << 2 << 2;
        QTest::newRow("Chinese medicines") << "中药库" << 2 << 2;
        QTest::newRow("inpatient pharmacy") << "住院药房" << 0 << 0;
        QTest::newRow("anything else") << "器械库" << 0 << 0;
    }
    void categoryByStoreName()
    {
        QFETCH(QString, name);
        QFETCH(int, byDrug);
        QFETCH(int, others);
        QCOMPARE(CategoryIndexForStore(name, false), byDrug);
        QCOMPARE(CategoryIndexForStore(name, true), others);
        SessionDeptName = name;
        TfrmYK_YFYPKCCX screen;
        QCOMPARE(screen.ECmb_YPLB->ItemIndex(), byDrug);
        QVERIFY(!screen.Query->Active());
    }

    // The warning compares the stock after pending deductions with the limits, strictly:
    // a drug at its limit is not listed; with every pharmacy, the limits set for all.
    void warning_data()
    {
        QTest::addColumn<QString>("pharmacy");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("below, outpatient") << "门诊药房" << 0 << "全部" << QStringList{"1"};
        QTest::newRow("above, outpatient") << "门诊药房" << 1 << "全部" << QStringList{};
        QTest::newRow("below, inpatient at its limit") << "住院药房" << 0 << "全部" << QStringList{};
        QTest::newRow("above, all") << "<全部>" << 1 << "全部" << QStringList{"1"};
        QTest::newRow("below, all") << "<全部>" << 0 << "全部" << QStringList{"6"};
        QTest::newRow("type of another drug") << "门诊药房" << 0 << "针剂" << QStringList{};
    }
    void warning()
    {
        QFETCH(QString, pharmacy);
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(QStringList, listed);
        // outpatient: 3.167 boxes after deductions under its lower limit of 3.5; inpatient:
        // exactly at 0.5; over all pharmacies 3.667 boxes above 3.6 and drug 6 under 1
        f.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET KCXX00 = 3.5, KCSX00 = 10, LXBH00 = '01'"
                                   " WHERE YFBMBH = 31 AND YPNM00 = 1"));
        f.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET KCXX00 = 0.5, KCSX00 = 0.5 WHERE YFBMBH = 32"));
        f.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET YFKCXX = 1, YFKCSX = 3.6"));
        f.db->admin(QStringLiteral("INSERT INTO YF_TJLXB0 (LXBH00, LXMC00, YFBMBH) VALUES ('01', '片剂', 31),"
                                   " ('02', '针剂', 31)"));
        auto query = open<TfrmYK_YFYPKCCX>(pharmacy);
        std::unique_ptr<TfrmYF_YPKQYJ> screen(qobject_cast<TfrmYF_YPKQYJ *>(query->TBttnYJKCClick()));
        QVERIFY(screen);
        QCOMPARE(screen->ECmb_YF->currentText(), pharmacy);
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("<全部>"));
        screen->RGroupYJLB->setCurrentIndex(kind);
        screen->ECmb_tjlx->SetItemIndex(screen->ECmb_tjlx->findText(type));
        screen->BtnRefreshClick();
        QCOMPARE(rows(screen->Query, {"YPNM00"}), listed);
    }

    // "不显示药库无库存的药品" lists only drugs the store holds: drug 6, received into the
    // store, stays; a drug the store has never stocked (no stock row) goes, as one whose
    // store row is at 0 would.
    void warningLeavesOutWhatTheStoreDoesNotHold_data()
    {
        QTest::addColumn<bool>("storeOnly");
        QTest::addColumn<bool>("neverStockedListed");
        QTest::newRow("every drug") << false << true;
        QTest::newRow("the store's drugs") << true << false;
    }
    void warningLeavesOutWhatTheStoreDoesNotHold()
    {
        QFETCH(bool, storeOnly);
        QFETCH(bool, neverStockedListed);
        const QString never = text(QStringLiteral(
            "SELECT min(k.YPNM00) FROM YK_YPKCXX k WHERE k.YKBMBH = 24 AND COALESCE(k.KCSL00, 0) = 0"
            " AND k.YPNM00 NOT IN (1, 6) AND NOT EXISTS (SELECT 1 FROM YK_YPMXZ0 m WHERE m.YPNM00 = k.YPNM00)"));
        QVERIFY(!never.isEmpty());
        f.db->admin(QStringLiteral("DELETE FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?"), {never.toInt()});
        f.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, YKKCSL, LSDJ00, PDXH00)"
                                   " SELECT 31, YPNM00, 0.5, 0.5, LSJ000, '1' FROM BM_YD0000 WHERE YPNM00 = ?"),
                    {never.toInt()});
        f.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET YFKCXX = 1, YFKCSX = 3.6"));
        f.receive(QStringLiteral("W1"), QStringLiteral("20261130"), QStringLiteral("23:59:59"), {{6, 2.5}});
        auto query = open<TfrmYK_YFYPKCCX>(QStringLiteral("<全部>"));
        std::unique_ptr<TfrmYF_YPKQYJ> screen(qobject_cast<TfrmYF_YPKQYJ *>(query->TBttnYJKCClick()));
        QVERIFY(screen);
        screen->RGroupYJLB->setCurrentIndex(0);
        screen->CheckBox1->setChecked(storeOnly);
        screen->BtnRefreshClick();
        QStringList expected{QStringLiteral("6")};
        if (neverStockedListed)
            expected << never;
        QStringList listed = rows(screen->Query, {"YPNM00"});
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }
};

QTEST_MAIN(TestPharmacyStock)
#include "tst_pharmacystock.moc"
