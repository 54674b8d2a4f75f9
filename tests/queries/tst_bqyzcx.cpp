// The ward order query: the order content as the wards read it (dose below 1 with its
// leading 0, none for 0, the order kind's mark), orders of state 7 never shown, stopped
// orders left out at once when unticked, typed values found as typed.
#include "../stock/stockfixture.h"
#include "foundation/inputeditbde.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_bqyzcx.h"
#include "screenfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

// Drives the ward order screen over the four orders that init() writes into March 2025 and
// compares the rows of its query as text. open() shows the screen for that month and refreshes it;
// rows() joins chosen fields into one string a row, so a test states what it expects as a plain
// list. The screen belongs to the test function and is gone before cleanup() finishes the fixture.
class TestBqyzcx : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Rows keep the query's order, so a comparison checks the order as well; a null value becomes
    // an empty part between the bars.
    static QStringList rows(YkQuery *q, const QStringList &fields)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r) {
            QStringList values;
            for (const QString &field : fields)
                values << q->Value(r, field).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<TfrmYK_BQYZCX> open()
    {
        std::unique_ptr<TfrmYK_BQYZCX> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate(2025, 3, 1));
        screen->EndDate->setDate(QDate(2025, 3, 31));
        screen->BtnRefreshClick();
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // The four decimals show when an amount is rounded: 2.5 × 9.7777 gives 24.44 and 3 ×
        // 9.7777 gives 29.33, where a price rounded to 9.78 first would give 24.45 and 29.34.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET LSJ000 = 9.7777, YPGG00 = '0.25g*24' WHERE YPNM00 = 1"));
        f.db->admin(QStringLiteral("INSERT INTO ZY_BRXXB0 (ZYID00, ZYH000, XM0000, RYCWH0) VALUES"
                                   " (1, 'Z001', '张三', '3''床'), (2, 'Z002', '李四', '12')"));
        // 1: running; 2: stopped; 3: state 7; 4: another patient's, dose 0
        f.db->admin(QStringLiteral("INSERT INTO BQ_YPYZ00 (YZID00, ZYID00, BQH000, KSH000, KZYS00, HDRXM0, LRRQ00,"
                                   " TZRQ00, YZZT00) VALUES"
                                   " (1, 1, 41, 41, 1002, '护士甲', '20250305', NULL, '1'),"
                                   " (2, 1, 41, 41, 1002, '护士甲', '20250306', '20250310', '1'),"
                                   " (3, 1, 41, 41, 1002, '护士甲', '20250307', NULL, '7'),"
                                   " (4, 2, 41, 41, 1003, '护士乙', '20250308', NULL, '1')"));
        // Order 1 has blanks around its drug name, which the listed content must drop. Order 4 has
        // no specification and dose 0; its content is expected without the dose and also without
        // the route 静滴.
        f.db->admin(QStringLiteral("INSERT INTO BQ_YPYZMX (YZID00, YZMXID, YPNM00, YPMC00, YPGG00, MCSL00, JLDW00,"
                                   " LYL000, XMYFMC, PSMC00, YZNR01, YZCLLB, BZ0000) VALUES"
                                   " (1, 1, 1, ' 阿莫西林 ', '0.25g*24', 0.5, 'g', 2.5, '口服', NULL, 'tid', '自备药',"
                                   " '饭后'),"
                                   " (2, 1, 1, '阿莫西林', '0.25g*24', 1, 'g', 1, '口服', NULL, 'qd', '正常', NULL),"
                                   " (3, 1, 1, '阿莫西林', '0.25g*24', 1, 'g', 1, '口服', NULL, 'qd', '正常', NULL),"
                                   " (4, 1, 1, '阿莫西林', NULL, 0, 'g', 3, '静滴', NULL, 'qd', '出院带药', NULL)"));
    }
    void cleanup() { f.finish(); }

    void ordersOfThePeriod()
    {
        // Order 3 was entered within the period too, so its state alone keeps it off the list.
        auto screen = open();
        QCOMPARE(rows(screen->Query, {"YZID00", "CH0000", "CFNR00", "YPZJE0"}),
                 (QStringList{QStringLiteral("1|3'床|阿莫西林0.25g*240.5g口服[备]饭后|24.44"),
                              QStringLiteral("2|3'床|阿莫西林0.25g*241g口服|9.78"),
                              QStringLiteral("4|12|阿莫西林[出]|29.33")}));
        // unticking leaves the stopped order out at once
        screen->Chk_1->click();
        QCOMPARE(rows(screen->Query, {"YZID00"}), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    }

    // Each case fills one field; the empty one sets no condition. The quoted statement would match
    // every bed if it became part of the SQL, and % would do so as a pattern, so both must list
    // nothing.
    void typedValuesAreFoundAsTyped_data()
    {
        QTest::addColumn<QString>("bed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("bed with a quote") << "3'床"
                                          << "" << QStringList{"1", "2"};
        QTest::newRow("inpatient number") << ""
                                          << " Z002 " << QStringList{"4"};
        QTest::newRow("statement in the bed") << "' OR '1'='1"
                                              << "" << QStringList{};
        QTest::newRow("percent") << "%"
                                 << "" << QStringList{};
    }
    void typedValuesAreFoundAsTyped()
    {
        QFETCH(QString, bed);
        QFETCH(QString, number);
        QFETCH(QStringList, listed);
        auto screen = open();
        screen->EdtCH->setText(bed);
        screen->EdtZYH->setText(number);
        screen->BtnRefreshClick();
        QCOMPARE(rows(screen->Query, {"YZID00"}), listed);
        // An empty list would also fit a search that ended in a message, so none may have been
        // shown.
        QVERIFY(f.prompter->texts().isEmpty());
    }
};

QTEST_MAIN(TestBqyzcx)
#include "tst_bqyzcx.moc"
