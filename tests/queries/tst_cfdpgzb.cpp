// The prescription review worksheet: the indicators A to P of a small sample against a
// hand count for each filter, the antibiotic mode with its own grid and footers, the
// sample size, a period that ends before it starts, digits-only boxes, filters that
// close the results, typed text that finds what it should, and the export.
#include "../stock/stockfixture.h"
#include "exportfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/frm_cfdpgzb.h"
#include "queries/prescriptionreview.h"
#include "screenfixture.h"
#include "shell/mainactions.h"
#include "shell/screenregistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// The hand count of the fixture, per prescription (n = 1 each):
//   CF0001  5-01 outpatient pharmacy 31, dept 41, doctor 1002: 可乐必妥 (drug 3, an antibiotic
//           written by its trade name), 0.9%氯化钠注射液 (22, injection), 阿莫西林胶囊 (1, not an
//           essential drug): A 3, C 1, E 1, G 2, I 2, K 33.33, O 1
//   CF0002  5-02 pharmacy 31, dept 32, doctor 1003: drugs 6 and 7, unreasonable ("1-9"), a
//           refund of -12.50: A 2, C 0, E 0, G 2, I 2, K -12.50, O 0
//   CF0013  5-03 branch 770002's pharmacy 64, dept 41, doctor 1002: drugs 5 and 3 (two
//           antibiotics), 24 (injection), 27 (a Chinese patent medicine): A 4, C 1, E 1, G 4,
//           I 4, K 6.92, O 1
//   CF0099  6-01, outside the period.
const char *const Fixture[] = {
    "INSERT INTO XT_YYXX00 (YYID00, YYJC00, YYQC00, FLAG00) VALUES ('770002', '东院', '澄岭省人民医院东院', '0')",
    "INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00, YYID00)"
    " VALUES (64, '0064', '东院药房', '2', '1', '1', '0', 9, '770002')",
    "UPDATE BM_YD0000 SET YPXZ00 = 4 WHERE YPNM00 = 1",
    // the antibiotics are drugs 3 and 5 alone
    "UPDATE BM_YD0000 SET KSSJB0 = NULL WHERE YPNM00 NOT IN (3, 5)",
    "DELETE FROM YF_MZCFMX",
    "DELETE FROM YF_MZCF00",
    "INSERT INTO YF_MZCF00 (CFLSH0, GHH000, JZRQ00, SRRQ00, XB0000, NL0000, ZDMC00, YSGZH0, SSKS00, YFBMBH, CFZJE0,"
    " SHDPYS, HDFYYS, SFHL00, CZWTDM) VALUES"
    " ('CF0001', 'GH1', '20310501', '20310501', '男', '35岁', '肺炎', 1002, 41, 31, 33.33, '药师甲', '药师乙', 1, "
    "NULL),"
    " ('CF0002', 'GH2', '20310502', '20310502', '女', '61岁', '高血压', 1003, 32, 31, -12.50, '药师甲', '药师乙', 0,"
    " '1-9'),"
    " ('CF0013', 'GH3', '20310503', '20310503', '男', '8岁', '支气管炎', 1002, 41, 64, 6.92, '药师丙', '药师丁', 1, "
    "NULL),"
    " ('CF0099', 'GH4', '20310601', '20310601', '女', '40岁', '感冒', 1002, 41, 31, 5.00, '药师甲', '药师乙', 1, NULL)",
    "INSERT INTO YF_MZCFMX (CFLSH0, YPMC00, YFYL00, YPNM00) VALUES"
    " ('CF0001', '可乐必妥', '0.5g qd', 3), ('CF0001', '0.9%氯化钠注射液', '250ml qd', 22),"
    " ('CF0001', '阿莫西林胶囊', '0.5g tid', 1),"
    " ('CF0002', '硝苯地平缓释片', '20mg bid', 6), ('CF0002', '苯磺酸氨氯地平片', '5mg qd', 7),"
    " ('CF0013', '甲硝唑片', '0.2g tid', 5), ('CF0013', '左氧氟沙星片', '0.25g qd', 3),"
    " ('CF0013', '注射用青霉素钠', '40万单位 bid', 24), ('CF0013', '板蓝根颗粒', '5g tid', 27),"
    " ('CF0099', '甲硝唑片', '0.2g tid', 5)",
};

// The columns whose footers carry the indicator texts, in the order P, B, D, F, H, J, L of the
// expected lists below. footers() answers in the order it is asked, and the lists are compared
// position by position, so this order and the data rows have to change together.
const QStringList IndicatorFields = {"CFLSH0", "YSXM00", "SHDPYS", "HDFYYS", "GHH000", "CZWTDM", "NL0000"};
// The columns whose footers carry the plain sums, in the order A, C, E, G, I, K, O; the same
// position rule holds. K, the amount, is the one expected with two decimals.
const QStringList LetteredFields = {"YPPZS0", "KJY000", "ZSJ000", "GJYPJB", "YPTYMS", "CFZJE0", "SFHL00"};

} // namespace

// Qt Test calls init() and cleanup() around each data row as well as each plain test, so a test
// may change filters and data without touching the next one. The tests share nothing but the
// fixture f and the static helpers.
class TestCfdpgzb : public QObject
{
    Q_OBJECT
    StockFixture f;

    static QStringList column(YkQuery *q, const QString &field)
    {
        // Reads by row index instead of moving the current record. A null cell comes out as an
        // empty text, and no records give an empty list, which is what the tests for filters that
        // match nothing compare with.
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, field).toString();
        return out;
    }

    static QStringList footers(YkGrid *grid, const QStringList &fields)
    {
        QStringList out;
        for (const QString &field : fields)
            out << grid->footerText(0, FindColumnIndex(grid, field));
        return out;
    }

    std::unique_ptr<Tfrm_CFDPGZB> open()
    {
        // May 2031 leaves the June prescription CF0099 out. The screen comes back without a
        // refresh, so a test can set its filters first and then ask for the result itself;
        // changing a filter afterwards would close it again.
        std::unique_ptr<Tfrm_CFDPGZB> screen;
        ShowActiveScreen(screen);
        screen->dtp_KSRQ->setDate(QDate(2031, 5, 1));
        screen->dtp_JSRQ->setDate(QDate(2031, 5, 31));
        return screen;
    }

    static void choose(TInputEditBDE *edit, const QString &text, const QStringList &values)
    {
        // Does by hand what picking a row of the lookup list does. The text alone filters nothing,
        // as typedNamesWithoutAChoiceFilterNothing shows, so the row's values are needed too. They
        // are assigned after the text, so whatever the edit does on a text change cannot overwrite
        // them.
        edit->setText(text);
        edit->SelectedValues = values;
    }

    // Sets one filter of the data tables below.
    static void applyFilter(Tfrm_CFDPGZB *s, const QString &filter)
    {
        // Combo entries are found by their stored value, not by caption. In the department and
        // doctor rows the fifth value is the number the prescriptions hold: 32 is the SSKS00 and
        // 1003 the YSGZH0 of CF0002. A name without a branch here, such as the empty one of the
        // whole period, changes nothing.
        if (filter == QStringLiteral("branch"))
            s->cbb_YY->SetItemIndex(int(s->cbb_YY->Values().indexOf(QStringLiteral("770002"))));
        else if (filter == QStringLiteral("department"))
            choose(s->edt_KS, QStringLiteral("住院药房"), {"住院药房", "0032", "ZYYF", "WBAY", "32"});
        else if (filter == QStringLiteral("doctor"))
            choose(s->edt_YS, QStringLiteral("李采购"), {"李采购", "cg01", "LCG", "SEG", "1003", "中心药库"});
        else if (filter == QStringLiteral("tail"))
            s->edt_CFWS->setText(QStringLiteral("13"));
        else if (filter == QStringLiteral("two prescriptions"))
            s->edt_CFZS->setText(QStringLiteral("2"));
        else if (filter == QStringLiteral("category"))
            s->cbb_LB->SetItemIndex(int(s->cbb_LB->Values().indexOf(QStringLiteral("1"))));
        else if (filter == QStringLiteral("antibiotics"))
            s->chk_KJYP->setChecked(true);
    }

private Q_SLOTS:
    void init()
    {
        // The database must be up before the statements go in. They run in array order: the old
        // prescriptions are deleted before the new ones are inserted, so the hand count covers
        // these four prescriptions and no others.
        f.start();
        for (const char *sql : Fixture)
            f.db->admin(QString::fromUtf8(sql));
    }
    void cleanup() { f.finish(); }

    void indicatorsMatchTheHandCount_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        // the footer sums of A, C, E, G, I, K and O
        QTest::addColumn<QStringList>("sums");
        // P, B, D, F, H, J and L
        QTest::addColumn<QStringList>("indicators");
        // all three: A 9, C 2, E 2, G 8, I 8, K 27.75, O 2; L = 27.75 / 3 = 9.25 goes up
        QTest::newRow("whole period") << "" << QStringList{"CF0001", "CF0002", "CF0013"}
                                      << QStringList{"9", "2", "2", "8", "8", "27.75", "2"}
                                      << QStringList{"P(O/处方总数)=66.7%", "B(A/处方总数)=300.0%",
                                                     "D(C/处方总数)=66.7%", "F(E/处方总数)=66.7%",
                                                     "H(G/A)=88.9%",        "J(I/A)=88.9%",
                                                     "L(K/处方总数)=9.3"};
        // Three different filters single out CF0013: it alone was filled at the branch's pharmacy
        // 64, ends in 13 and holds the Chinese patent medicine. With one prescription the
        // indicators per prescription are the sums themselves: B is 4 / 1 = 400.0%, and L is 6.92
        // / 1, shown as 6.9.
        const QStringList cf0013 = {"P(O/处方总数)=100.0%", "B(A/处方总数)=400.0%", "D(C/处方总数)=100.0%",
                                    "F(E/处方总数)=100.0%", "H(G/A)=100.0%",        "J(I/A)=100.0%",
                                    "L(K/处方总数)=6.9"};
        // A is 4 in the category row as well: the filter chooses whole prescriptions, so the drugs
        // outside the category still count.
        const QStringList cf0013Sums = {"4", "1", "1", "4", "4", "6.92", "1"};
        QTest::newRow("branch") << "branch" << QStringList{"CF0013"} << cf0013Sums << cf0013;
        QTest::newRow("serial ending") << "tail" << QStringList{"CF0013"} << cf0013Sums << cf0013;
        QTest::newRow("category") << "category" << QStringList{"CF0013"} << cf0013Sums << cf0013;
        // a refund of -12.50: L = -12.5, half away from zero stays -12.5
        const QStringList cf0002 = {"P(O/处方总数)=0.0%", "B(A/处方总数)=200.0%", "D(C/处方总数)=0.0%",
                                    "F(E/处方总数)=0.0%", "H(G/A)=100.0%",        "J(I/A)=100.0%",
                                    "L(K/处方总数)=-12.5"};
        // Department 32 and doctor 1003 both occur on CF0002 alone, so the two filters must give
        // the same answer. The refund keeps its sign in the sum and in the mean.
        const QStringList cf0002Sums = {"2", "0", "0", "2", "2", "-12.50", "0"};
        QTest::newRow("department") << "department" << QStringList{"CF0002"} << cf0002Sums << cf0002;
        QTest::newRow("doctor") << "doctor" << QStringList{"CF0002"} << cf0002Sums << cf0002;
        // the first two of the period only: K 20.83 / 2 = 10.415
        QTest::newRow("two prescriptions")
            << "two prescriptions" << QStringList{"CF0001", "CF0002"}
            << QStringList{"5", "1", "1", "4", "4", "20.83", "1"}
            << QStringList{"P(O/处方总数)=50.0%", "B(A/处方总数)=250.0%", "D(C/处方总数)=50.0%", "F(E/处方总数)=50.0%",
                           "H(G/A)=80.0%",        "J(I/A)=80.0%",         "L(K/处方总数)=10.4"};
        // those with an antibiotic: A 7, G 6, I 6, K 40.25 / 2 = 20.125
        QTest::newRow("antibiotics") << "antibiotics" << QStringList{"CF0001", "CF0013"}
                                     << QStringList{"7", "2", "2", "6", "6", "40.25", "2"}
                                     << QStringList{"P(O/处方总数)=100.0%", "B(A/处方总数)=350.0%",
                                                    "D(C/处方总数)=100.0%", "F(E/处方总数)=100.0%",
                                                    "H(G/A)=85.7%",         "J(I/A)=85.7%",
                                                    "L(K/处方总数)=20.1"};
    }
    void indicatorsMatchTheHandCount()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);
        QFETCH(QStringList, indicators);
        auto screen = open();
        applyFilter(screen.get(), filter);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QCOMPARE(column(screen->Query, QStringLiteral("CFLSH0")), rows);
        // ROWNUM has to run from 1 to n without gaps over the filtered list, whatever
        // prescriptions the filter dropped.
        QStringList numbers;
        for (int i = 1; i <= rows.size(); ++i)
            numbers << QString::number(i);
        QCOMPARE(column(screen->Query, QStringLiteral("ROWNUM")), numbers);
        QCOMPARE(footers(screen->dbgrdh_CFDP, LetteredFields), sums);
        QCOMPARE(footers(screen->dbgrdh_CFDP, IndicatorFields), indicators);
        QCOMPARE(footers(screen->dbgrdh_CFDP, {QStringLiteral("ROWNUM")}), QStringList{QStringLiteral("总 计：")});
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    void antibioticLinesAndTheirIndicators()
    {
        auto screen = open();
        QVERIFY(!screen->GridKSS->isVisible());
        screen->chk_KJYP->setChecked(true);
        QVERIFY(screen->GridKSS->isVisible());
        QCOMPARE(screen->GridKSS->objectName(), QStringLiteral("DBGridEh1"));
        screen->BtnRefreshClick();
        QStringList lines;
        for (int r = 0; r < screen->QueryKSS->RecordCount(); ++r) {
            QStringList v;
            for (const char *field : {"XH0000", "CFLSH0", "YPMC00", "KFZJ00", "KJYWSL", "KJYWLY", "SFHL00"})
                v << screen->QueryKSS->Value(r, QLatin1String(field)).toString();
            lines << v.join(QLatin1Char('|'));
        }
        // One antibiotic on a prescription reads 单用, two read 二联 on both lines. 可乐必妥 keeps the
        // trade name written on the prescription. CF0013's line of drug 3 comes before that of
        // drug 5 although the fixture inserts them the other way round.
        QCOMPARE(lines,
                 (QStringList{"1|CF0001|可乐必妥|口服制剂|单用|有|合理", "2|CF0013|左氧氟沙星片|口服制剂|二联|有|合理",
                              "3|CF0013|甲硝唑片|口服制剂|二联|有|合理"}));
        // The letters have their own meaning in this mode. G is the 2 prescriptions, A the 2 that
        // hold an injection, and C the drugs of both, 3 + 4 = 7; so D is 7 / 2 = 350.0%, and B and
        // F are 2 / 2 = 100.0%.
        QCOMPARE(
            footers(screen->GridKSS, {"XH0000", "JZRQ00", "CFLSH0", "XB0000", "NL0000", "ZDMC00", "YPMC00", "YPGG00"}),
            (QStringList{"总 计：", "G(处方总数)=2", "A(使用注射剂的处方数)=2", "C(抗菌药物用药品种总数)=7",
                         "E(合理处方总数)=2", "B(A/G*100%)=100.0%", "D(C/G*100%)=350.0%", "F(E/G*100%)=100.0%"}));
        // unticked, the grid goes and the sample takes every prescription again
        screen->chk_KJYP->setChecked(false);
        QVERIFY(!screen->GridKSS->isVisible());
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 3);
        // The refresh without the mode must leave the antibiotic query closed, so no old lines
        // stay behind the hidden grid.
        QVERIFY(!screen->QueryKSS->Active());
    }

    void indicatorTexts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("g");
        QTest::addColumn<QString>("k");
        QTest::addColumn<QStringList>("hjl");
        // With A = 0 the shares H and J have nothing to divide by and must read 0.0%. The mean
        // still works: 0.5 / 4 = 0.125, shown as 0.1.
        QTest::newRow("no drug kinds") << 4 << "0"
                                       << "0"
                                       << "0.5" << QStringList{"H(G/A)=0.0%", "J(I/A)=0.0%", "L(K/处方总数)=0.1"};
        // exact halves go away from zero: 1/16 = 6.25%, -0.25 / 1 = -0.25
        QTest::newRow("halves") << 1 << "16"
                                << "1"
                                << "-0.25" << QStringList{"H(G/A)=6.3%", "J(I/A)=6.3%", "L(K/处方总数)=-0.3"};
        // 1.20 / 24 = 0.05
        QTest::newRow("mean of 24 prescriptions")
            << 24 << "100"
            << "3"
            << "1.20" << QStringList{"H(G/A)=3.0%", "J(I/A)=3.0%", "L(K/处方总数)=0.1"};
    }
    void indicatorTexts()
    {
        QFETCH(int, n);
        QFETCH(QString, a);
        QFETCH(QString, g);
        QFETCH(QString, k);
        QFETCH(QStringList, hjl);
        PrescriptionReviewSums s;
        s.Prescriptions = n;
        s.A = DecimalOf(a.toDouble());
        s.G = DecimalOf(g.toDouble());
        s.I = s.G;
        // The sums are decimals for a reason: in doubles 1.2 / 24 comes to just under 0.05 and
        // would print as 0.0, where the last row expects 0.1.
        s.K = DecimalOf(k.toDouble());
        QStringList texts;
        for (const ReviewFooter &footer : WorksheetIndicatorFooters(s))
            if (footer.first == QStringLiteral("GHH000") || footer.first == QStringLiteral("CZWTDM") ||
                footer.first == QStringLiteral("NL0000"))
                texts << footer.second;
        QCOMPARE(texts, hjl);
        // Without prescriptions there is nothing to divide by, and both functions return no
        // footers at all instead of zeros.
        s.Prescriptions = 0;
        QVERIFY(WorksheetIndicatorFooters(s).isEmpty());
        QVERIFY(AntibioticIndicatorFooters(s).isEmpty());
    }

    void endBeforeStartDoesNothing()
    {
        auto screen = open();
        // The start moves first, to the day of the old end, and the end then goes before it. The
        // mode is on so that both queries are covered: neither may open, and no message appears.
        screen->dtp_KSRQ->setDate(QDate(2031, 5, 31));
        screen->dtp_JSRQ->setDate(QDate(2031, 5, 1));
        screen->chk_KJYP->setChecked(true);
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QVERIFY(!screen->Query->Active());
        QVERIFY(!screen->QueryKSS->Active());
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    void boxesTakeDigitsOnly()
    {
        auto screen = open();
        for (QLineEdit *box : {screen->edt_CFZS, screen->edt_CFWS}) {
            box->setFocus();
            // The keys arrive one by one and those that are not digits are dropped, so 1a2%'-3.x
            // leaves 123. Backspace is no digit either but has to get through, or a typing error
            // could not be corrected.
            QTest::keyClicks(box, QStringLiteral("1a2%'-3.x"));
            QCOMPARE(box->text(), QStringLiteral("123"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->text(), QStringLiteral("12"));
        }
        // Enter moves on
        screen->edt_CFZS->setFocus();
        QTest::keyClick(screen->edt_CFZS, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), screen->edt_CFWS);
    }

    void filterChangesCloseBothResults_data()
    {
        QTest::addColumn<QString>("filter");
        for (const char *filter : {"branch", "department", "doctor", "tail", "two prescriptions", "category"})
            QTest::newRow(filter) << QString::fromLatin1(filter);
        QTest::newRow("date") << "date";
    }
    void filterChangesCloseBothResults()
    {
        QFETCH(QString, filter);
        auto screen = open();
        // Ticked before the refresh, so both queries are open and the later check on QueryKSS can
        // fail. Closing them keeps the screen from showing figures that no longer belong to the
        // filters in view.
        screen->chk_KJYP->setChecked(true);
        screen->BtnRefreshClick();
        QVERIFY(screen->Query->Active());
        QVERIFY(screen->QueryKSS->Active());
        if (filter == QStringLiteral("date"))
            screen->dtp_JSRQ->setDate(QDate(2031, 5, 30));
        else
            applyFilter(screen.get(), filter);
        QVERIFY(!screen->Query->Active());
        QVERIFY(!screen->QueryKSS->Active());
    }

    void typedTextFindsWhatItShould_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("statement in the ending") << ""
                                                 << "' OR '1'='1" << QStringList{};
        // Taken as a wildcard, the percent sign would match each serial number and list the three
        // prescriptions of May.
        QTest::newRow("percent in the ending") << ""
                                               << "%" << QStringList{};
        // As a pattern, 00_3 would match the ending 0013 of CF0013; taken literally it occurs
        // nowhere.
        QTest::newRow("underscore in the ending") << ""
                                                  << "00_3" << QStringList{};
        // Longer than the serial numbers of the fixture, so it can match none and must not raise
        // an error.
        QTest::newRow("long ending") << "" << QString(20, u'1') << QStringList{};
        QTest::newRow("large count") << "999999999"
                                     << "" << QStringList{"CF0001", "CF0002", "CF0013"};
        // A count of 0 takes no prescription, whereas an empty box sets no limit.
        QTest::newRow("count 0") << "0"
                                 << "" << QStringList{};
    }
    void typedTextFindsWhatItShould()
    {
        QFETCH(QString, count);
        QFETCH(QString, tail);
        QFETCH(QStringList, rows);
        auto screen = open();
        // setText sends no key events, so the text reaches the refresh past the digits-only check.
        // An ending stripped to nothing would list the whole period in the percent row.
        screen->edt_CFZS->setText(count);
        screen->edt_CFWS->setText(tail);
        screen->BtnRefreshClick();
        QCOMPARE(column(screen->Query, QStringLiteral("CFLSH0")), rows);
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    // The departments offered are the chosen branch's; the doctors come with their numbers.
    void lookupsOfferTheBranchesDepartments()
    {
        auto screen = open();
        screen->edt_KS->setEnterBh(true);
        screen->edt_YS->setEnterBh(true);
        // The department 0064 belongs to branch 770002. It is offered before a branch is chosen
        // and stays so afterwards, while 0031 drops out until the first entry is chosen again.
        QVERIFY(screen->edt_KS->LookupExact(QStringLiteral("0064")));
        applyFilter(screen.get(), QStringLiteral("branch"));
        QVERIFY(screen->edt_KS->LookupExact(QStringLiteral("0064")));
        QCOMPARE(screen->edt_KS->SelectedValues.value(4), QStringLiteral("64"));
        QVERIFY(!screen->edt_KS->LookupExact(QStringLiteral("0031")));
        screen->cbb_YY->SetItemIndex(0);
        QVERIFY(screen->edt_KS->LookupExact(QStringLiteral("0031")));
        QVERIFY(screen->edt_YS->LookupExact(QStringLiteral("cg01")));
        QCOMPARE(screen->edt_YS->SelectedValues.value(4), QStringLiteral("1003"));
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    void theMenuActionOpensTheWorksheet()
    {
        // The classes must be registered before FindScreenClass can answer for them. The menu
        // entry holds the form name without the leading T, which is put in front to get the class
        // name.
        RegisterMainScreenClasses();
        const MainActionDef *def = FindMainActionDef(QStringLiteral("T_CFDPB"));
        QVERIFY(def);
        QCOMPARE(QString::fromUtf8(def->caption), QStringLiteral("处方点评工作表"));
        const ScreenFactory create = FindScreenClass(QLatin1Char('T') + QString::fromUtf8(def->target));
        QVERIFY(create);
        std::unique_ptr<TfrmRootModel> screen(create());
        QCOMPARE(screen->objectName(), QStringLiteral("frm_CFDPGZB"));
        QVERIFY(qobject_cast<Tfrm_CFDPGZB *>(screen.get()));
    }

    // A name typed without choosing a row from the list filters nothing and fails nothing.
    void typedNamesWithoutAChoiceFilterNothing()
    {
        auto screen = open();
        screen->edt_KS->setText(QStringLiteral("住院"));
        // The quote would end an SQL text early if the name were pasted into one.
        screen->edt_YS->setText(QStringLiteral("李'"));
        screen->BtnRefreshClick();
        QCOMPARE(column(screen->Query, QStringLiteral("CFLSH0")), (QStringList{"CF0001", "CF0002", "CF0013"}));
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    void exportTakesTheShownGrid()
    {
        auto screen = open();
        ExportCapture capture;
        // nothing to export before a statistic
        capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); });
        QVERIFY(!capture.shown);
        // The category is chosen before the refresh, because changing it later would close the
        // result and leave nothing to export. Value 0 still lists the three prescriptions, as the
        // sum 27.75 below shows.
        screen->cbb_LB->SetItemIndex(int(screen->cbb_LB->Values().indexOf(QStringLiteral("0"))));
        screen->BtnRefreshClick();
        QStringList texts = ExportCapture::Texts(
            capture.Export([&screen] { ClickControl(screen.get(), QStringLiteral("TbtnOutput")); }));
        QVERIFY(capture.shown);
        const QString all = texts.join(QLatin1Char('|'));
        QVERIFY2(texts.contains(HospitalFullName + QStringLiteral("处方点评工作表")), qPrintable(all));
        // Searched in the joined text, as it may be part of a longer cell; the values below must
        // each fill a cell of their own. No branch, department or doctor was chosen, hence 全部 and
        // the blank at the end.
        QVERIFY2(
            all.contains(QStringLiteral("医疗机构名称:全部              处方类别:西药              科别或处方医师: ")),
            qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制表人:") + SessionEmployeeName), qPrintable(all));
        for (const char *value : {"CF0001", "CF0013", "33.33", "-12.50", "6.92", "27.75", "H(G/A)=88.9%",
                                  "L(K/处方总数)=9.3", "P(O/处方总数)=66.7%"})
            QVERIFY2(texts.contains(QString::fromUtf8(value)), value);

        // the antibiotic lines, when the mode holds some
        screen->chk_KJYP->setChecked(true);
        // The mode needs a refresh before its query holds lines; the same button then exports the
        // antibiotic grid under its own title.
        screen->BtnRefreshClick();
        texts = ExportCapture::Texts(capture.Export([&screen] { screen->TbtnOutputClick(); }));
        QVERIFY(capture.shown);
        QVERIFY2(texts.contains(HospitalFullName + QStringLiteral("抗菌药物处方点评工作表")),
                 qPrintable(texts.join('|')));
        for (const char *value : {"可乐必妥", "左氧氟沙星片", "C(抗菌药物用药品种总数)=7"})
            QVERIFY2(texts.contains(QString::fromUtf8(value)), value);
        QCOMPARE(f.prompter->texts(), QStringList());
    }
};

QTEST_MAIN(TestCfdpgzb)
#include "tst_cfdpgzb.moc"
