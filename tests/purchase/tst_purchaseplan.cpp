// The database side of purchase plans: the generation from the store's figures, the
// split by supplier, confirmation and audit into purchase orders with a second
// workstation, the receipt quota the plans give, and the plan's print.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/transaction.h"
#include "printing/planprint.h"
#include "purchase/purchaseplan.h"

// Runs plan generation, cutting, splitting, review, receipt quota and printing against a real
// database, and checks the rows they leave behind. Before each case init() empties the plan and
// order tables and sets stock limits for four drugs, so the counts and texts compared later come
// from that case alone. Cases that need an existing plan insert it with plan(), move it through
// its states N, M and Y with review(), and read its lines back with planLines(). The expected
// quantities follow from the limits in init() and the fixture's demo stock, so changing either
// changes the results.
class TestPurchasePlan : public QObject
{
    Q_OBJECT
    ReceiptFixture f;

    // An entered plan of the store with lines (drug, quantity, supplier; 0 for none).
    QString plan(const QList<std::tuple<int, QVariant, int>> &lines)
    {
        // The number comes from the database's own sequence function, so it cannot clash with the
        // numbers that generating or splitting draws later in the same case. The header gets
        // supplier 0, and cases that need a real one update it afterwards.
        const QString no = f.text(QStringLiteral("SELECT SF_YK_GETLSH('YKYPCGJHDH')"));
        f.db->admin(QStringLiteral("INSERT INTO YK_YPCGJH (CGJHDH, YKBMBH, CZYBH0, GHDWNM, JHBZRQ)"
                                   " VALUES (?, 24, 1003, 0, '20261201')"),
                    {no});
        // The quantity is a QVariant so that an empty one reaches the database as NULL, and NULLIF
        // turns supplier 0 into NULL. Name, unit, pack size and price are copied from the drug's
        // master row. A drug number without a master row would insert no line and raise no error.
        for (const auto &[drug, quantity, supplier] : lines)
            f.db->admin(QStringLiteral("INSERT INTO YK_CGJHMX (CGJHDH, YPNM00, YPMC00, YPGG00, CGDW00, ZHL000, JHCGSL,"
                                       " GJDJ00, SCCJBH, SCCJZW, GHDWNM) SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00,"
                                       " K2J000, ?::numeric, GJJ000, SCCJBH, SCCJZW, NULLIF(?, 0) FROM BM_YD0000"
                                       " WHERE YPNM00 = ?"),
                        {no, quantity, supplier, drug});
        return no;
    }
    QString planLines(const QString &where, const QVariantList &params = {})
    {
        // The cast to float8 drops trailing zeros of the numeric column, so 300.00 reads as 300
        // and the text becomes "1:300 2:24". The condition is pasted into the statement, with its
        // values passed separately as parameters.
        return f.text(QStringLiteral("SELECT string_agg(YPNM00 || ':' || JHCGSL::float8, ' ' ORDER BY YPNM00)"
                                     " FROM YK_CGJHMX WHERE ") +
                          where,
                      params);
    }
    PlanReviewResult review(const QString &no, const QString &from, const QString &to, bool orders)
    {
        // The commit is reached when ReviewPlan returns. If it throws, the exception leaves with
        // the transaction uncommitted, which the case of the line without supplier depends on.
        // Employee 1002 signs here, while plans are entered by 1003.
        DbTransaction tx;
        const PlanReviewResult r = ReviewPlan({no, 1002, from, to, orders, false});
        tx.commit();
        return r;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The demo's plans are set aside: each case brings its own.
        f.db->admin(QStringLiteral("DELETE FROM YK_CGJHMX"));
        f.db->admin(QStringLiteral("DELETE FROM YK_YPCGJH"));
        f.db->admin(QStringLiteral("DELETE FROM YK_YPCGD0"));
        // Stock limits of four drugs of the central store (stock: drug 1 100, drug 6 50, drugs 2 and 4 none).
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = NULL, KCSX00 = NULL, MRCGSL = NULL"));
        // Drug 1 has 100 in stock, below its lower limit of 150, so it is bought up to the upper
        // limit: 400 - 100 = 300.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 150, KCSX00 = 400 WHERE YKBMBH = 24 AND YPNM00 = 1"));
        // Drug 6 has 50 in stock, above its lower limit of 10, so no expected generation by limits
        // contains it.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 10, KCSX00 = 100 WHERE YKBMBH = 24 AND YPNM00 = 6"));
        // Drug 2 has no stock and no upper limit to fill up to, so its default quantity of 24 is
        // bought.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 5, MRCGSL = 24 WHERE YKBMBH = 24 AND YPNM00 = 2"));
        // Drug 4 carries the mark '1' in CGBZ00, which the case listing the whole class also
        // leaves out of its expected count.
        f.db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 0, KCSX00 = 30, CGBZ00 = '1'"
                                   " WHERE YKBMBH = 24 AND YPNM00 = 4"));
    }
    void cleanup()
    {
        // The issue rows that generation() adds are found by their document number. They are not
        // plan data, so the deletes in init() would not remove them.
        f.db->admin(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE DJH000 = 'TESTUSE'"));
        f.tearDown();
    }

    void generation_data()
    {
        QTest::addColumn<QString>("lbbh");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("month");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<int>("plans");
        QTest::addColumn<QString>("lines"); // drug:quantity of every plan written
        // Month "999999" selects the comparison with the stock limits, and a real month such as
        // "202001" selects that month's issues instead.
        QTest::newRow("below the lower limit, up to the upper or the default quantity")
            << "0" << false << "999999" << false << "" << 0 << 1 << "1:300 2:24";
        QTest::newRow("one plan per supplier") << "" << true << "999999" << false << "" << 0 << 2 << "1:300 2:24";
        // The issues of January are 240 boxes and the stock is 100, which leaves 140. Drug 2 has
        // no issue in that month from this case, so it is missing although it lies below its lower
        // limit.
        QTest::newRow("a month's issues less the stock") << "" << false << "202001" << false << "" << 0 << 1 << "1:140";
        QTest::newRow("another class needs nothing") << "1" << false << "999999" << false << "" << 0 << 0 << "";
        QTest::newRow("one supplier's drugs") << "" << false << "999999" << false << "10102" << 0 << 0 << "";
        // Cycle 4 divides the quantities found by the limits: 300 / 4 = 75 and 24 / 4 = 6.
        QTest::newRow("a weekly cycle buys a quarter")
            << "" << false << "999999" << false << "10101" << 4 << 1 << "1:75 2:6";
    }
    void generation()
    {
        QFETCH(QString, lbbh);
        QFETCH(bool, split);
        QFETCH(QString, month);
        QFETCH(bool, all);
        QFETCH(QString, supplier);
        QFETCH(int, cycle);
        QFETCH(int, plans);
        QFETCH(QString, lines);
        // 240 boxes of drug 1 issued in January 2020 (in base units: 24 a box).
        f.db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZXZ00, DJH000, ZHL000, FCSL00)"
                                   " VALUES (24, 1, '20200115', 'C', 'TESTUSE', 1, 5760)"));
        // Drug 2's supplier is made another one, so that the split has two.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET GHDWNM = 10103 WHERE YPNM00 = 2"));
        // The cycle row asks for supplier 10101 and expects both drugs, so drug 2 has to go back
        // to that supplier. Without this its line "2:6" would be filtered out.
        if (cycle)
            f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET GHDWNM = 10101 WHERE YPNM00 = 2"));
        PlanGeneration g;
        g.store = 24;
        g.employee = 1003;
        g.drugClass = lbbh;
        g.splitBySupplier = split;
        g.referenceMonth = month;
        g.allDrugs = all;
        g.supplier = supplier;
        g.cycle = cycle;
        DbTransaction tx;
        const GeneratedPlans out = GeneratePlans(g);
        tx.commit();
        // The condition also checks the header: a generated plan must be unconfirmed, belong to
        // store 24 and name the employee who asked for it.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH WHERE SFQR00 = 'N' AND YKBMBH = 24"
                                        " AND CZYBH0 = 1003")),
                 plans);
        // When nothing needs buying, the first number is the text "0", not an empty one. There are
        // no lines to compare then, so the case ends here.
        if (plans == 0) {
            QCOMPARE(out.first, QStringLiteral("0"));
            return;
        }
        QCOMPARE(out.list.split(QLatin1Char(',')).size(), plans);
        QCOMPARE(out.list.section(QLatin1Char(','), 0, 0), out.first);
        // The lines of all plans are read together, which is why the split row expects the same
        // text as the unsplit one.
        QCOMPARE(planLines(QStringLiteral("TRUE")), lines);
        if (split)
            QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH h WHERE EXISTS (SELECT 1 FROM YK_CGJHMX m"
                                            " WHERE m.CGJHDH = h.CGJHDH AND m.GHDWNM <> h.GHDWNM)")),
                     0);
        // CGCKSL keeps the month's issues in boxes before the stock is taken off: 5760 base units
        // / 24 = 240.
        if (month != QLatin1String("999999"))
            QCOMPARE(f.number(QStringLiteral("SELECT CGCKSL FROM YK_CGJHMX WHERE YPNM00 = 1")), 240.0);
    }

    void allDrugsListsEveryDrugOfTheClass()
    {
        DbTransaction tx;
        PlanGeneration g;
        g.store = 24;
        g.employee = 1003;
        g.drugClass = QStringLiteral("0");
        g.allDrugs = true;
        GeneratePlans(g);
        tx.commit();
        // The expected number is counted from the stock and drug tables, so the case follows the
        // demo data. It looks at how many lines there are, not at their quantities.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_CGJHMX")),
                 f.count(QStringLiteral("SELECT count(*) FROM YK_YPKCXX k JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00"
                                        " WHERE k.YKBMBH = 24 AND d.LBBH00 = '0' AND k.CGBZ00 <> '1'")));
    }

    // Site "16": plans longer than the line limit are cut in turn, the rest stay.
    void cutIntoPlansOfTheLineLimit()
    {
        // Plan a has 25 lines and must become three plans of 10, 10 and 5. Plan b has exactly 10,
        // which is still within the limit, so it must come through uncut.
        QList<std::tuple<int, QVariant, int>> long25, exact10;
        for (int drug = 1; drug <= 25; ++drug)
            long25.append({drug, drug, 10101});
        for (int drug = 1; drug <= 10; ++drug)
            exact10.append({drug, 1, 10102});
        const QString a = plan(long25);
        // The header gets a supplier so that the check below can show that each piece inherits it.
        f.db->admin(QStringLiteral("UPDATE YK_YPCGJH SET GHDWNM = 10101 WHERE CGJHDH = ?"), {a});
        const QString b = plan(exact10);
        DbTransaction tx;
        const QStringList out = CutPlans({a, b}, 10, true, {24, 1002, 0});
        tx.commit();
        // Three pieces of the first plan and the uncut second one make four, in the order the
        // plans were given. The cut plan's own number disappears, while the uncut plan keeps its
        // number.
        QCOMPARE(out.size(), 4);
        QCOMPARE(out.last(), b);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGJH WHERE CGJHDH = ?"), {a}), 0);
        QStringList sizes;
        for (const QString &no : out)
            sizes << f.text(QStringLiteral("SELECT count(*) || ':' || min(YPNM00) || ':' || h.GHDWNM FROM YK_CGJHMX m"
                                           " JOIN YK_YPCGJH h ON h.CGJHDH = m.CGJHDH WHERE m.CGJHDH = ?"
                                           " GROUP BY h.GHDWNM"),
                            {no});
        // Each entry reads line count, lowest drug and header supplier. The lowest drugs 1, 11 and
        // 21 show that the lines were cut in drug order.
        QCOMPARE(sizes, (QStringList{"10:1:10101", "10:11:10101", "5:21:10101", "10:1:0"}));
    }

    void splitBySupplierMovesLinesToPlansOfTheirOwn()
    {
        // Two suppliers share four lines, and drug 9 has none. The line without supplier stays
        // under the old number, and each supplier's lines move to a new plan.
        const QString no = plan({{1, 10, 10101}, {3, 20, 10102}, {6, 30, 10101}, {9, 40, 0}});
        DbTransaction tx;
        const GeneratedPlans out = SplitPlanBySupplier(no);
        tx.commit();
        QCOMPARE(out.first, no);
        const QStringList numbers = out.list.split(QLatin1Char(','));
        QCOMPARE(numbers.size(), 3);
        QCOMPARE(numbers.first(), no);
        QCOMPARE(planLines(QStringLiteral("CGJHDH = ?"), {no}), QStringLiteral("9:40"));
        QCOMPARE(planLines(QStringLiteral("CGJHDH = ?"), {numbers.at(1)}), QStringLiteral("1:10 6:30"));
        QCOMPARE(f.count(QStringLiteral("SELECT GHDWNM FROM YK_YPCGJH WHERE CGJHDH = ?"), {numbers.at(2)}), 10102);
    }

    void auditMakesOneOrderLinePerDrugPriceAndSupplier()
    {
        // The two lines of drug 1 agree in price and supplier, so they must merge into one order
        // line of 10 + 5 = 15. Drug 6 has no quantity and must be dropped from the plan.
        const QString no = plan({{1, 10, 10101}, {1, 5, 10101}, {3, 20, 10102}, {6, QVariant(), 10101}});
        const PlanReviewResult r = review(no, QStringLiteral("N"), QStringLiteral("Y"), true);
        QVERIFY(r.order > 0);
        // Three matches the plan lines that remain after the drop, not the order, which has two
        // lines after the merge.
        QCOMPARE(r.lines, 3);
        QCOMPARE(f.text(QStringLiteral("SELECT SFQR00 || QRRBH0 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}),
                 QStringLiteral("Y1002"));
        QCOMPARE(f.value(QStringLiteral("SELECT CGDBH0 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}).toLongLong(), r.order);
        // concat_ws skips NULL values, so a column left unfilled would shorten the text and fail
        // the comparison.
        QCOMPARE(f.text(QStringLiteral("SELECT string_agg(concat_ws(':', YPNM00, JHSL00::float8, BCGRSL::float8,"
                                       " GHDWMC, JXMC00, YKBMMC, CGDZT0), ' ' ORDER BY YPNM00) FROM YK_YPCGD0"
                                       " WHERE CGDBH0 = ?"),
                        {r.order}),
                 QStringLiteral(
                     "1:15:15:澄岭康泰医药有限公司:胶囊剂:中心药库:0 3:20:20:澄岭恒安医药有限公司:片剂:中心药库:0"));
        // the line without a quantity went, and the stock was taken again
        QCOMPARE(planLines(QStringLiteral("CGJHDH = ?"), {no}), QStringLiteral("1:10 1:5 3:20"));
        // plan() leaves KCSL00 unset, so the 100 found here was written during the review.
        QCOMPARE(f.number(QStringLiteral("SELECT max(KCSL00) FROM YK_CGJHMX WHERE CGJHDH = ? AND YPNM00 = 1"), {no}),
                 100.0);
    }

    void reviewWithoutOrders_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("confirmation") << "N"
                                      << "M";
        QTest::newRow("audit") << "N"
                               << "Y";
    }
    void reviewWithoutOrders()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // The line has no supplier on purpose: when no orders are made, the review accepts it.
        // With orders the same gap is refused, as the next case shows.
        const QString no = plan({{1, 10, 0}});
        const PlanReviewResult r = review(no, from, to, false);
        QCOMPARE(r.order, 0);
        QCOMPARE(f.text(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}), to);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGD0")), 0);
    }

    void aLineWithoutSupplierUndoesTheStep()
    {
        // Drug 3 has no quantity, so a successful audit would delete its line. Finding all three
        // lines afterwards shows that this deletion, too, is undone when drug 6 is refused.
        const QString no = plan({{1, 10, 10101}, {3, QVariant(), 10102}, {6, 30, 0}});
        try {
            review(no, QStringLiteral("N"), QStringLiteral("Y"), true);
            QFAIL("audited a plan with a line without supplier");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("供货单位不能为空，请输入完整！"));
        }
        QCOMPARE(f.text(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}), QStringLiteral("N"));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_CGJHMX WHERE CGJHDH = ?"), {no}), 3);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGD0")), 0);
    }

    // Confirmation and audit both make orders: the plan keeps the one order its
    // confirmation made, so its drugs are not ordered twice.
    void auditAfterConfirmationKeepsTheOrder()
    {
        const QString no = plan({{1, 10, 10101}});
        const PlanReviewResult confirmed = review(no, QStringLiteral("N"), QStringLiteral("M"), true);
        const PlanReviewResult audited = review(no, QStringLiteral("M"), QStringLiteral("Y"), true);
        QCOMPARE(audited.order, confirmed.order);
        // The plan has a single line, so one order row means that the audit added nothing.
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM YK_YPCGD0")), 1);
        QCOMPARE(f.text(QStringLiteral("SELECT SFQR00 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}), QStringLiteral("Y"));
    }

    // Two workstations audit the same plan: the second waits for the first and is refused.
    void secondWorkstationCannotAuditTheSamePlan()
    {
        const QString no = plan({{1, 10, 10101}});
        std::atomic<int> stage{0};
        QString otherError;
        // The other session signs as 1003 and this one as 1002, so the plan's auditor tells who
        // came first. Both stage and otherError are locals handed to the thread's helper, so they
        // must outlive the thread.
        std::thread other = f.otherWorkstation(
            [no](SqlSession &s) {
                ReviewPlan({no, 1003, QStringLiteral("N"), QStringLiteral("Y"), true, false}, s);
            },
            stage, otherError);
        QString error;
        try {
            review(no, QStringLiteral("N"), QStringLiteral("Y"), true);
        } catch (const DbError &e) {
            error = e.message();
        }
        // The refusal is caught above so that this join is reached: destroying a thread that is
        // still joinable ends the process. The error text may be read only after it.
        other.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(error, QStringLiteral("计划单%1已审核,不能重复审核.").arg(no));
        QCOMPARE(f.count(QStringLiteral("SELECT count(DISTINCT CGDBH0) FROM YK_YPCGD0")), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT QRRBH0 FROM YK_YPCGJH WHERE CGJHDH = ?"), {no}), 1003);
    }

    // The receipt's plan check: what the store's audited plans still allow of a drug.
    void receiptQuota_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("drug");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<double>("result");
        // The column gives the drug the plan is made for, while the query asks about drug 3
        // throughout. A plan for drug 1 therefore counts as no plan, and the result is 0.
        QTest::newRow("no plan of the drug refuses even without a quota") << "0" << 1 << true << 0.0;
        QTest::newRow("an entered plan is no plan") << "0" << 3 << false << 0.0;
        // A negative result is what may still be received: 40 already taken less 100 planned gives
        // -60.
        QTest::newRow("audited plan less what the store took") << "0" << 3 << true << -60.0;
        QTest::newRow("the same with the days of the quota") << "30" << 3 << true << -60.0;
    }
    void receiptQuota()
    {
        QFETCH(QString, days);
        QFETCH(int, drug);
        QFETCH(bool, audited);
        QFETCH(double, result);
        f.setParam(QStringLiteral("YK_YKZJJTCGD"), days);
        const QString no = plan({{drug, 100, 10102}});
        // The audit makes no orders here, so the quota comes from the plan's state and lines
        // without a purchase order.
        if (audited)
            review(no, QStringLiteral("N"), QStringLiteral("Y"), false);
        // the demo's entered note already receives 40 boxes of drug 3
        QCOMPARE(f.number(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(3, ' ')")), result);
    }

    void printsThePlanInItsLayout()
    {
        const QString no = plan({{1, 10, 10101}, {3, 20, 10102}});
        // plan() writes supplier 0 and no confirmation date, and the print is expected to show
        // both.
        f.db->admin(QStringLiteral("UPDATE YK_YPCGJH SET GHDWNM = 10101, QRRQ00 = '20261205' WHERE CGJHDH = ?"), {no});
        HospitalShortName = QStringLiteral("澄岭医院");
        SessionDeptName = QStringLiteral("中心药库");
        PrintPurchasePlan(no, false);
        QCOMPARE(f.printed->files.size(), 1);
        // Both the printed text and the expected pieces are squeezed, so spacing in the layout
        // cannot break the comparison.
        const QString text = Squeezed(f.printed->lastText());
        for (const QString &s :
             {QStringLiteral("澄岭医院药品采购计划单"), QStringLiteral("日期:20261205"),
              QStringLiteral("供货单位:澄岭康泰医药有限公司"), QStringLiteral("№") + no, QStringLiteral("阿莫西林胶囊"),
              QStringLiteral("合计"), QStringLiteral("333.00"), QStringLiteral("院领导:")})
            QVERIFY2(text.contains(Squeezed(s)), qPrintable(s + QStringLiteral(" not in ") + text));
    }
};

// Q_OBJECT stands in a source file, so the generated moc code has to be included after the class.
QTEST_MAIN(TestPurchasePlan)
#include "tst_purchaseplan.moc"
