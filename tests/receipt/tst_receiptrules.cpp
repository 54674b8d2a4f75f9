// The receipt rules that need no screen: a line's amounts and prices with the
// database's rounding, the save checks of a note and the grids' column switches.
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "receipt/receiptchecks.h"
#include "receipt/receiptcolumns.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Builds the amount rules from a string of space-separated words. The order of the words is free
// and a word nothing asks for is ignored, so a misspelt word shows up only as a rule left off.
ReceiptAmountRules rulesOf(const QString &spec)
{
    // "rate" YK_ZRJRCJ "Y", "unit" YK_RKZKJESFXSSWR "Y", "site2", "follow" YK_YF_LSJSFDLGL "Y",
    // "rule1"/"rule2" YK_RKLSJSF.
    ReceiptAmountRules r;
    // SkipEmptyParts makes an empty spec give an empty list, which leaves the five flags false and
    // the retail rule at "1".
    const QStringList words = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    r.rateInPurchase = words.contains(QLatin1String("rate"));
    r.perUnitRounding = words.contains(QLatin1String("unit"));
    // One word sets two flags here: "site2" lets the line's supplierFlag decide the rounding and
    // also takes the retail price from the line's own markup. A row cannot switch one on without
    // the other.
    r.supplierChoosesRounding = words.contains(QLatin1String("site2"));
    r.retailFromLineMarkup = words.contains(QLatin1String("site2"));
    r.retailFollowsPurchase = words.contains(QLatin1String("follow"));
    // "rule1" is not looked up. Any spec without "rule2" gives "1", so writing "rule1" in a row
    // only makes the choice visible to the reader.
    r.retailRule = words.contains(QLatin1String("rule2")) ? QStringLiteral("2") : QStringLiteral("1");
    return r;
}

// A note the checks let through: 阿莫西林胶囊 x10 and 硝苯地平缓释片 x5 of class 1.
ReceiptNoteToCheck goodNote()
{
    // Starting point of each saveChecks row, which then damages a copy of it. With the tax rule
    // off it has to pass as it stands, because a second fault hidden in here could be reported
    // instead of the one a row puts in.
    ReceiptNoteToCheck note;
    note.supplierText = QStringLiteral("澄岭康泰医药有限公司");
    note.supplierChosen = true;
    note.taxNumber = QStringLiteral("913301000000000101");
    note.typeCaption = QStringLiteral("正式入库");
    // Builds one line as a map from field name to value, the form the fault strings address by
    // name. The rate 1.0 sits on the upper end of the allowed 0 to 1. The two invoice fields at
    // the end stay null, so under the tax rule saveChecks has to fill them before the note is
    // good.
    const auto line = [](int drug, const char *name, double qty, double price) {
        return QVariantMap{{QStringLiteral("YPNM00"), drug},
                           {QStringLiteral("YPMC00"), QString::fromUtf8(name)},
                           {QStringLiteral("LBBH00"), QStringLiteral("1")},
                           {QStringLiteral("RKSL00"), qty},
                           {QStringLiteral("KL0000"), 1.0},
                           {QStringLiteral("FPGJDJ"), price},
                           {QStringLiteral("SCPH00"), QStringLiteral("B2501")},
                           {QStringLiteral("YPSXRQ"), QStringLiteral("20281231")},
                           {QStringLiteral("JHRQ00"), QStringLiteral("20250301")},
                           {QStringLiteral("FPH000"), QStringLiteral("FP9001")},
                           {QStringLiteral("FPDM00"), QVariant()},
                           {QStringLiteral("FPZLMC"), QVariant()}};
    };
    // The order counts: the fault strings and the expected rows use 0 for the first line and 1 for
    // the second, and the expected plan texts name the two drugs in this order. The drug numbers 1
    // and 6 differ, so the repeated-drug rule finds nothing until a row makes them equal.
    note.lines = {line(1, "阿莫西林胶囊", 10, 8.5), line(6, "硝苯地平缓释片", 5, 15.3)};
    return note;
}

// "site=13 SFXSPFJ=Y": the session copies of the parameters named.
void setParams(const QString &assignments)
{
    // Maps the short names used in the params column to the global parameter variables themselves,
    // so an assignment changes state that outlives this call. The caller resets the parameters
    // before and after. A name used in a params string needs its entry here first, since the loop
    // writes straight through the pointer it looks up.
    const QHash<QString, QString *> params{{QStringLiteral("site"), &ParamYK_YYGXH},
                                           {QStringLiteral("SFXSPFJ"), &ParamYK_SFXSPFJ},
                                           {QStringLiteral("CJWZTZ"), &ParamYK_CJWZTZ},
                                           {QStringLiteral("LSJSFDLGL"), &ParamYK_YF_LSJSFDLGL},
                                           {QStringLiteral("SFGWPFJ"), &ParamYK_SFGWPFJ},
                                           {QStringLiteral("RKDBZSFGCSHDH"), &ParamYK_RKDBZSFGCSHDH},
                                           {QStringLiteral("CRKDSHDJXZFS"), &ParamYK_CRKDSHDJXZFS}};
    // Splits each word at its first equals sign: "site=13" writes "13" to ParamYK_YYGXH. An empty
    // string writes nothing and leaves the parameters as the reset left them.
    for (const QString &a : assignments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        *params.value(a.section(QLatin1Char('='), 0, 0)) = a.section(QLatin1Char('='), 1);
}

// A column's state in words: "shown read-only title=…", empty where the table is silent.
QString describe(const ColumnState &c)
{
    // Each property is tested first for being present and then for its value, because "not set"
    // and "set to false" are different answers. The words come out in the fixed order visibility,
    // editing, title, and an expected state has to be written in that order, as in "shown
    // read-only".
    QStringList words;
    if (c.visible)
        words << (*c.visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
    // A present false gives "editable", which means the table actively releases the column. A
    // column the table does not mention for editing adds no word at all.
    if (c.readOnly)
        words << (*c.readOnly ? QStringLiteral("read-only") : QStringLiteral("editable"));
    if (c.title)
        words << QStringLiteral("title=") + *c.title;
    return words.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. The rows carry short strings that the helpers above turn into rules,
// notes and parameters, so a new case is usually one new row. All tests but agreesWithTheDatabase
// work without the connection in m_db.
class TestReceiptRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundHalfAway_data()
    {
        // Qt Test matches the streamed values to these columns by position and exact type, so a
        // double column needs 0.0 and not 0. The same holds for the other _data methods, and each
        // QFETCH has to repeat the name and type given here.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("rounded");
        // 1.005 is stored just below 1.005 as a binary fraction; the decimal it stands for rounds up.
        QTest::newRow("1.005") << 1.005 << 2 << 1.01;
        // Rounding ties upwards would give -1.00 here. The expected -1.01 makes a negative amount
        // the mirror image of the positive one, so an entry and its reversal cancel out.
        QTest::newRow("negative half goes away from zero") << -1.005 << 2 << -1.01;
        // 0.125 is exact in binary, so this is a true tie and not a matter of representation.
        // Rounding to the even digit would give 0.12.
        QTest::newRow("a tie does not go to the even digit") << 0.125 << 2 << 0.13;
        QTest::newRow("2.675 (binary below the tie)") << 2.675 << 2 << 2.68;
        // Guards the other side of the rule: whatever makes up for binary fractions must stay far
        // smaller than 0.00001, or 1.00499 would be lifted to the tie and come out as 1.01.
        QTest::newRow("below the tie") << 1.00499 << 2 << 1.0;
        QTest::newRow("four places") << 0.12345 << 4 << 0.1235;
        QTest::newRow("four places, negative") << -0.00005 << 4 << -0.0001;
        // The value is an exact binary tie with nine digits before the point. It checks that the
        // handling of ties still works where fewer binary digits are left for the decimals.
        QTest::newRow("large amount") << 123456789.125 << 2 << 123456789.13;
        QTest::newRow("already round") << 12.3 << 2 << 12.3;
        QTest::newRow("zero") << 0.0 << 2 << 0.0;
    }
    void roundHalfAway()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, rounded);
        // QCOMPARE compares doubles with a relative tolerance of about one part in 10^12. At
        // 123456789.13 that is roughly 0.0001, so a result wrong by a cent still fails.
        QCOMPARE(RoundHalfAway(value, places), rounded);
    }

    // The amount functions report a value they cannot compute by throwing std::domain_error, not
    // by returning infinity or NaN, which would spread through later sums. The two price functions
    // get a valid price and a zero as second argument, the number they divide by. Callers must
    // therefore be ready for the exception when a factor or price is zero.
    void notANumberIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(std::domain_error, RoundAmount(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, RoundAmount(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, WholesaleFromRetail(10, 0));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, MarkupRateOf(10, 0));
    }

    // A value typed into a line: the purchase amount, the discount amount and the
    // retail price that follow, by the parameters and the site.
    void typedAmounts_data()
    {
        // Each row names the rules, the field just typed and the line's values, followed by the
        // three results. Purchase and retail are QVariants because "unchanged" has to differ from
        // a computed zero; the discount is computed in every case and so is a plain double.
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("typed"); // LineEntry
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("supplierFlag");
        QTest::addColumn<QVariant>("purchase"); // invalid: left as it was
        QTest::addColumn<double>("discount");
        QTest::addColumn<QVariant>("retail");
        const QVariant kept;
        // The column holds an int, so the enum values are converted here and cast back to
        // LineEntry in typedAmounts.
        const int Q = int(LineEntry::Quantity), P = int(LineEntry::Price), K = int(LineEntry::Rate);
        // Per unit, the price is rounded before it is multiplied: 1.234 becomes 1.23, and 10 times
        // that is 12.30. The next row rounds only the product and keeps 12.34.
        QTest::newRow("rate in the purchase, per unit")
            << "rate unit" << Q << 10.0 << 1.234 << 1.0 << "" << QVariant(12.30) << 0.0 << kept;
        QTest::newRow("rate in the purchase, whole line")
            << "rate" << Q << 10.0 << 1.234 << 1.0 << "" << QVariant(12.34) << 0.0 << kept;
        // The rate goes in before the unit price is rounded: 1.234 x 0.9 = 1.1106, rounded to
        // 1.11, times 10 gives 11.10. The discount follows the same way: 0.1234 a unit becomes
        // 0.12, and 1.20 for the line.
        QTest::newRow("rate 0.9, per unit")
            << "rate unit" << Q << 10.0 << 1.234 << 0.9 << "" << QVariant(11.10) << 1.20 << kept;
        // The same line rounded once: 12.34 x 0.9 = 11.106 gives 11.11, and the discount 1.234
        // gives 1.23. Together they make up the undiscounted 12.34.
        QTest::newRow("rate 0.9, whole line")
            << "rate" << Q << 10.0 << 1.234 << 0.9 << "" << QVariant(11.11) << 1.23 << kept;
        // Without the rate in the purchase the amount stays at the full 12.34, yet the discount of
        // 1.23 is still worked out. The discount is thus not simply the full amount less the
        // purchase amount.
        QTest::newRow("rate not in the purchase")
            << "" << Q << 10.0 << 1.234 << 0.9 << "" << QVariant(12.34) << 1.23 << kept;
        // With the rate outside the purchase amount, typing a rate has no effect on that amount,
        // so it is reported as unchanged and only the discount is new.
        QTest::newRow("rate typed leaves the purchase")
            << "" << K << 10.0 << 1.234 << 0.9 << "" << kept << 1.23 << kept;
        // Rounding the unit price is not enough when the quantity has decimals: 2.5 x 1.23 = 3.075
        // needs a second rounding to reach 3.08.
        QTest::newRow("per unit times a decimal quantity is money")
            << "rate unit" << Q << 2.5 << 1.23 << 1.0 << "" << QVariant(3.08) << 0.0 << kept;
        QTest::newRow("site 2, supplier rounds per unit")
            << "rate site2" << Q << 10.0 << 1.234 << 0.9 << "1" << QVariant(11.10) << 1.23 << kept;
        // At rate 1 the supplier's flag makes no difference: the result is 12.34, where rounding
        // per unit would give 12.30.
        QTest::newRow("site 2, supplier rounds, rate 1")
            << "rate site2" << Q << 10.0 << 1.234 << 1.0 << "1" << QVariant(12.34) << 0.0 << kept;
        QTest::newRow("site 2, other supplier")
            << "rate site2" << Q << 10.0 << 1.234 << 0.9 << "0" << QVariant(11.11) << 1.23 << kept;
        // An offsetting note's negative amounts round away from zero, as the database does.
        QTest::newRow("negative half cent") << "" << Q << -1.0 << 1.005 << 1.0 << "" << QVariant(-1.01) << 0.0 << kept;
        // As decimals 3 x 0.335 is exactly 1.005 and rounds to 1.01. The product of the two
        // doubles falls just short of the tie, so the rounding has to work on the decimal meaning
        // of the product too, not just on values typed in.
        QTest::newRow("binary product below the tie")
            << "" << Q << 3.0 << 0.335 << 1.0 << "" << QVariant(1.01) << 0.0 << kept;
        // 阿莫西林胶囊: markup 0.1506, so M = 1.1506.
        QTest::newRow("retail: price times the markup factor")
            << "follow rule1" << P << 0.0 << 10.0 << 0.9 << "" << QVariant(0.0) << 0.0 << QVariant(11.506);
        // Rule 2 is more than rule 1 applied to the discounted price. That price is 10 x 0.9 = 9,
        // and 9 x 1.1506 would be 10.3554; the expected 11.2554 is 0.9 higher. The purchase amount
        // is a valid 0.0 because the quantity is zero, which is not the same as unchanged.
        QTest::newRow("retail: discounted price with the markup")
            << "follow rule2" << P << 0.0 << 10.0 << 0.9 << "" << QVariant(0.0) << 0.0 << QVariant(11.2554);
        // Typing the rate under rule 2 leads to the same retail price as typing the price, since
        // both enter the formula. The purchase amount stays unchanged because "rate" is not among
        // the rules.
        QTest::newRow("retail: the rate typed")
            << "follow rule2" << K << 0.0 << 10.0 << 0.9 << "" << kept << 0.0 << QVariant(11.2554);
        QTest::newRow("retail: site 2 uses the line's markup")
            << "follow site2" << P << 0.0 << 10.0 << 0.9 << "" << QVariant(0.0) << 0.0 << QVariant(11.506);
        // Without "follow" a typed price leaves the retail price alone, whatever the retail rule
        // says.
        QTest::newRow("retail: not while prices stay")
            << "rule1" << P << 0.0 << 10.0 << 0.9 << "" << QVariant(0.0) << 0.0 << kept;
    }
    void typedAmounts()
    {
        QFETCH(QString, rules);
        QFETCH(int, typed);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(QString, supplierFlag);
        QFETCH(QVariant, purchase);
        QFETCH(double, discount);
        QFETCH(QVariant, retail);
        ReceiptLineValues line;
        line.quantity = quantity;
        line.invoicePrice = price;
        line.rate = rate;
        // The rate and the factor are set from the same 0.1506, so a rule gets a consistent line
        // whichever of the two it reads. The expected retail prices 11.506 and 11.2554 depend on
        // this number.
        line.markupRate = 0.1506;
        line.markupFactor = MarkupFactorOf(0.1506);
        line.supplierFlag = supplierFlag;
        const TypedLineAmounts a = AmountsAfterTyping(rulesOf(rules), line, LineEntry(typed));
        // Presence is compared before the value. A failed QCOMPARE leaves the function, so the
        // dereference below is reached only when both sides agree that there is an amount.
        QCOMPARE(a.purchaseAmount.has_value(), purchase.isValid());
        if (purchase.isValid())
            QCOMPARE(*a.purchaseAmount, purchase.toDouble());
        QCOMPARE(a.discountAmount, discount);
        QCOMPARE(a.retailPrice.has_value(), retail.isValid());
        if (retail.isValid())
            QCOMPARE(*a.retailPrice, retail.toDouble());
    }

    void otherPurchaseAmounts()
    {
        ReceiptLineValues line;
        line.quantity = 10;
        line.invoicePrice = 1.234;
        line.rate = 0.9;
        // A drug just picked: the whole line, with the rate only where the purchase includes it.
        QCOMPARE(PickedPurchaseAmount(rulesOf(QString()), line), 12.34);
        // The "unit" rule is switched on and has no effect: a drug just picked is rounded over the
        // whole line, so the result is 11.11 and not 11.10.
        QCOMPARE(PickedPurchaseAmount(rulesOf(QStringLiteral("rate unit")), line), 11.11);
        // Site 2, the supplier chosen: its flag "1" rounds per unit.
        line.supplierFlag = QStringLiteral("1");
        // This function gets no rules, only the line. The flag selects the rounding, and the rate
        // is included under both flags: 1.1106 rounds to 1.11 and gives 11.10, while with "0"
        // below 11.106 rounds to 11.11.
        QCOMPARE(SupplierPurchaseAmount(line), 11.10);
        line.supplierFlag = QStringLiteral("0");
        QCOMPARE(SupplierPurchaseAmount(line), 11.11);
    }

    void shownAmounts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("retailPrice");
        QTest::addColumn<double>("wholesalePrice");
        QTest::addColumn<double>("purchase");
        QTest::addColumn<int>("retailPlaces");
        QTest::addColumn<double>("retail");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("wholesale");
        QTest::newRow("plain") << 10.0 << 9.78 << 9.0 << 85.0 << 2 << 97.8 << 12.8 << 90.0;
        // 1.5 x 0.67 = 1.005 becomes 1.01, and the margin is that less the purchase amount: 1.01 -
        // 0.9 = 0.11. The wholesale amount 1.5 x 0.335 = 0.5025 is rounded by itself to 0.50.
        QTest::newRow("half cent up") << 1.5 << 0.67 << 0.335 << 0.9 << 2 << 1.01 << 0.11 << 0.5;
        QTest::newRow("margin without binary noise") << 3.0 << 0.1 << 0.0 << 0.2 << 2 << 0.3 << 0.1 << 0.0;
        // The half-cent row with the signs turned: -1.005 becomes -1.01, and -1.01 less -0.9
        // leaves a margin of -0.11.
        QTest::newRow("negative line") << -1.5 << 0.67 << 0.0 << -0.9 << 2 << -1.01 << -0.11 << 0.0;
        // 3 x 0.33335 = 1.00005 is a tie at four places and becomes 1.0001. The margin keeps the
        // same places as the retail amount: at two places the 0.0001 would vanish.
        QTest::newRow("retail to four places") << 3.0 << 0.33335 << 0.0 << 1.0 << 4 << 1.0001 << 0.0001 << 0.0;
    }
    void shownAmounts()
    {
        QFETCH(double, quantity);
        QFETCH(double, retailPrice);
        QFETCH(double, wholesalePrice);
        QFETCH(double, purchase);
        QFETCH(int, retailPlaces);
        QFETCH(double, retail);
        QFETCH(double, margin);
        QFETCH(double, wholesale);
        ReceiptLineValues line;
        line.quantity = quantity;
        line.retailPrice = retailPrice;
        line.wholesalePrice = wholesalePrice;
        line.purchaseAmount = purchase;
        const ShownLineAmounts a = LineShownAmounts(line, retailPlaces);
        QCOMPARE(a.retail, retail);
        QCOMPARE(a.margin, margin);
        QCOMPARE(a.wholesale, wholesale);
    }

    void derivedPrices()
    {
        QCOMPARE(MarkupFactorOf(0.1506), 1.1506);
        // 8.5 x 1.1506 = 9.7801, so a derived retail price keeps four decimals and is not cut to
        // cents. The next line must reach the same price from the factor instead of the rate.
        QCOMPARE(RetailFromMarkupRate(8.5, 0.1506), 9.7801);
        QCOMPARE(RetailFromMarkupFactor(8.5, 1.1506), 9.7801);
        // The way back is coarser: 9.78 / 1.1506 is 8.4999 to four places, but the expected price
        // is 8.5.
        QCOMPARE(WholesaleFromRetail(9.78, 1.1506), 8.5);
        // 9.78 / 8.5 - 1 is about 0.1506, and the result is rounded to two places, 0.15. A rate
        // worked back from prices is thus not precise enough to rebuild the 9.7801 above.
        QCOMPARE(MarkupRateOf(9.78, 8.5), 0.15);
        // The sum is 0.305, a tie that must come out as 0.31, so a total follows the same rounding
        // as a single amount.
        QCOMPARE(SumAmounts({0.1, 0.2, 0.005}), 0.31);
    }

    // Notes with one fault each (or a few, to see which one is told): the first fault
    // in the order of the checks, with the line and column the screen selects.
    void saveChecks_data()
    {
        // Faults are separated by commas and rules by spaces. Row is the zero-based line; -1 means
        // that the fault belongs to the head or to the note as a whole, or that there is none. An
        // empty text means the note passes.
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a good note") << ""
                                     << "" << -1 << ""
                                     << "";
        QTest::newRow("no supplier") << "supplier blank"
                                     << "" << -1 << "GHDWNM"
                                     << "供货单位不能为空!";
        // Text in the supplier box is not enough: without a choice from the list the note is
        // refused with the same message as for an empty box.
        QTest::newRow("supplier typed, never chosen") << "supplier typed"
                                                      << "" << -1 << "GHDWNM"
                                                      << "供货单位不能为空!";
        QTest::newRow("supplier before the lines") << "supplier blank,1 RKSL00="
                                                   << "" << -1 << "GHDWNM"
                                                   << "供货单位不能为空!";
        QTest::newRow("tax number") << "no tax number"
                                    << "tax" << -1 << "SWDJH0"
                                    << "税务登记号不能为空!";
        QTest::newRow("invoice code") << "0 FPDM00="
                                      << "tax" << 0 << "FPDM00"
                                      << "发票代码不能为空!";
        QTest::newRow("invoice kind") << "0 FPZLMC="
                                      << "tax" << 0 << "FPZLMC"
                                      << "发票种类名称不能为空!";
        // The value after the equals sign is a single blank, not nothing. It reaches the note as
        // text, so this row checks that a name made of blanks counts as empty.
        QTest::newRow("drug name") << "1 YPMC00= "
                                   << "" << 1 << "YPMC00"
                                   << "药品名称不能为空!";
        QTest::newRow("quantity") << "1 RKSL00="
                                  << "" << 1 << "RKSL00"
                                  << "数量不能为空!";
        QTest::newRow("rate") << "1 KL0000="
                              << "" << 1 << "KL0000"
                              << "扣率不能为空!";
        QTest::newRow("price") << "1 FPGJDJ="
                               << "" << 1 << "FPGJDJ"
                               << "购进价|单价不能为空!";
        QTest::newRow("batch") << "1 SCPH00="
                               << "" << 1 << "SCPH00"
                               << "批号不能为空!";
        QTest::newRow("expiry") << "1 YPSXRQ="
                                << "" << 1 << "YPSXRQ"
                                << "失效日期不能为空!";
        QTest::newRow("herbs need neither") << "1 LBBH00=2,1 SCPH00=,1 YPSXRQ="
                                            << "" << -1 << ""
                                            << "";
        QTest::newRow("first fault of a line wins") << "1 RKSL00=,1 SCPH00="
                                                    << "" << 1 << "RKSL00"
                                                    << "数量不能为空!";
        QTest::newRow("earlier line wins") << "1 RKSL00=,0 YPSXRQ=20271340"
                                           << "" << 0 << "YPSXRQ"
                                           << "失效日期错误!";
        QTest::newRow("offsetting, negative quantity") << "offset,1 RKSL00=-1"
                                                       << "" << 1 << "RKSL00"
                                                       << "冲账入库数量应为正，购进金额应为负数!";
        QTest::newRow("rate above 1") << "1 KL0000=1.5"
                                      << "" << 1 << "KL0000"
                                      << "扣率必须在0到1之间!";
        QTest::newRow("rate below 0") << "1 KL0000=-0.1"
                                      << "" << 1 << "KL0000"
                                      << "扣率必须在0到1之间!";
        QTest::newRow("expiry not a date") << "1 YPSXRQ=20271340"
                                           << "" << 1 << "YPSXRQ"
                                           << "失效日期错误!";
        // A billion is refused. The row shows that a limit exists, not its exact value, so a
        // change of the limit needs its own row at the edge.
        QTest::newRow("quantity too large") << "1 RKSL00=1000000000"
                                            << "" << 1 << "RKSL00"
                                            << "数量超过有效范围!";
        // The good note has the type caption 正式入库, which demands an invoice number. The next row
        // changes only the caption to 一般入库, and the same gap is accepted.
        QTest::newRow("formal receipt without invoice") << "1 FPH000="
                                                        << "" << 1 << "FPH000"
                                                        << "发票号不能为空!";
        QTest::newRow("other receipt types need none") << "ordinary,1 FPH000="
                                                       << "" << -1 << ""
                                                       << "";
        QTest::newRow("four decimals") << "1 RKSL00=2.5001"
                                       << "" << 1 << "RKSL00"
                                       << "入库数量只能保留三位小数!";
        // The class differs, but the field reported is the drug name, so the screen selects
        // YPMC00. The line reported is the second one, which departs from the class of the first.
        QTest::newRow("another drug class") << "1 LBBH00=3"
                                            << "one class" << 1 << "YPMC00"
                                            << "同一张入库单只能保存相同类别的药品!";
        QTest::newRow("classes mixed where allowed") << "1 LBBH00=3"
                                                     << "" << -1 << ""
                                                     << "";
        QTest::newRow("a decimal quantity skips the class check") << "1 LBBH00=3,1 RKSL00=2.5"
                                                                  << "one class" << -1 << ""
                                                                  << "";
        QTest::newRow("purchase date") << "1 JHRQ00=20261340"
                                       << "" << 1 << "JHRQ00"
                                       << "进货日期错误!";
        // The plan result 0 applies to both lines, so the message collects both names into one
        // text. It carries no row and no field, unlike the faults of a single line.
        QTest::newRow("no purchase plan") << "plan 0"
                                          << "" << -1 << ""
                                          << "阿莫西林胶囊、硝苯地平缓释片近期没有采购计划或计划已满，不能入库！";
        QTest::newRow("more than the plan allows") << "plan -4"
                                                   << "plan room" << -1 << ""
                                                   << "硝苯地平缓释片入库数量已经超过采购计划，本次最多只能入库4盒";
        QTest::newRow("room not checked") << "plan -4"
                                          << "" << -1 << ""
                                          << "";
        QTest::newRow("a line fault before the plans") << "plan 0,1 RKSL00="
                                                       << "" << 1 << "RKSL00"
                                                       << "数量不能为空!";
        // Two lines against a limit of 1 fail, and against 2 in the next row they pass, so the
        // limit itself is still allowed. The selection goes to the first line.
        QTest::newRow("line limit") << ""
                                    << "limit 1" << 0 << "YPMC00"
                                    << "一张单据最多允许输入1条药品!";
        QTest::newRow("within the limit") << ""
                                          << "limit 2" << -1 << ""
                                          << "";
        // The line reported is 0, the first of the two equal drugs. The next row repeats the drug
        // number without the rule and passes.
        QTest::newRow("a drug twice") << "1 YPNM00=1,1 YPMC00=阿莫西林胶囊"
                                      << "site 15" << 0 << "YPMC00"
                                      << "药品\"阿莫西林胶囊\"重复输入!";
        QTest::newRow("a drug twice elsewhere") << "1 YPNM00=1"
                                                << "" << -1 << ""
                                                << "";
    }
    void saveChecks()
    {
        QFETCH(QString, faults);
        QFETCH(QString, rules);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, text);
        ReceiptCheckRules r;
        // Only the words looked up below count; "one", "plan" and "site" merely make the rows
        // readable. The check for "15" therefore does not look at the word before it.
        const QStringList words = rules.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        r.taxInvoice = words.contains(QLatin1String("tax"));
        r.oneClassOnly = words.contains(QLatin1String("class"));
        r.planRoomChecked = words.contains(QLatin1String("room"));
        r.noRepeatedDrug = words.contains(QLatin1String("15"));
        r.lineLimitOn = words.contains(QLatin1String("limit"));
        // The limit is read from the last word, so "limit N" has to stand at the end of a rules
        // string. The 10 is used while the limit is switched off.
        r.lineLimit = r.lineLimitOn ? words.last().toInt() : 10;
        ReceiptNoteToCheck note = goodNote();
        // Completes both lines for the tax rule, which the plain good note would fail. This has to
        // come before the faults are applied, or it would fill in again what a fault has emptied.
        if (r.taxInvoice) {
            for (QVariantMap &line : note.lines) {
                line[QStringLiteral("FPDM00")] = QStringLiteral("3301");
                line[QStringLiteral("FPZLMC")] = QStringLiteral("增值税发票");
            }
        }
        // Stays without lookups unless a fault starts with "plan ", so CheckReceiptNote has to
        // accept a note when none are set.
        PurchasePlanLookups plans;
        // The faults are applied from left to right on the same note, and a value must not contain
        // a comma because the comma ends the fault.
        for (const QString &f : faults.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (f == QLatin1String("supplier blank")) {
                note.supplierText.clear();
                note.supplierChosen = false;
            } else if (f == QLatin1String("supplier typed")) {
                note.supplierText = QStringLiteral("国药");
                note.supplierChosen = false;
            } else if (f == QLatin1String("no tax number")) {
                note.taxNumber.clear();
            } else if (f == QLatin1String("offset")) {
                note.typeCaption = QStringLiteral("冲账");
            } else if (f == QLatin1String("ordinary")) {
                note.typeCaption = QStringLiteral("一般入库");
            } else if (f.startsWith(QLatin1String("plan "))) {
                const double result = f.mid(5).toDouble();
                // 硝苯地平缓释片 x5 is 5 盒; 阿莫西林胶囊 has a plan with room enough.
                plans.planResult = [result](int r) { return r == 0 && result < 0 ? -100.0 : result; };
                plans.stockQuantity = [](int r) { return std::pair(r == 0 ? 10.0 : 5.0, QStringLiteral("盒")); };
            } else {
                // "<row> <FIELD>=<value>"; an empty value is no value.
                const int line = f.section(QLatin1Char(' '), 0, 0).toInt();
                // Takes everything after the first blank, so blanks inside the value survive, as
                // the drug name made of one blank needs.
                const QString assignment = f.section(QLatin1Char(' '), 1);
                const QString name = assignment.section(QLatin1Char('='), 0, 0);
                const QString value = assignment.section(QLatin1Char('='), 1);
                bool number = false;
                const double d = value.toDouble(&number);
                // Anything that reads as a number is stored as a double, where goodNote has text
                // or an int: "1 LBBH00=3" puts in 3.0 next to the text "1" of the other line. The
                // checks have to treat these types alike.
                note.lines[line][name] = value.isEmpty() ? QVariant() : number ? QVariant(d) : QVariant(value);
            }
        }
        const ReceiptFault fault = CheckReceiptNote(note, r, plans);
        QCOMPARE(fault.text, text);
        QCOMPARE(fault.row, row);
        QCOMPARE(fault.field, field);
        // isFault() must say the same as the text: true with a message, false without one.
        QCOMPARE(fault.isFault(), !text.isEmpty());
    }

    // The grids' columns at a site and under the parameters.
    void columnSwitches_data()
    {
        // Params are assignments for setParams and state is the wording of describe. An empty
        // state is an expectation of its own: the table says nothing about the column, and the
        // form's own setting stays.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("state");
        QTest::newRow("entry: no wholesale") << "entry"
                                             << ""
                                             << "PFDJ00"
                                             << "hidden";
        QTest::newRow("entry: no import registration") << "entry"
                                                       << ""
                                                       << "YPZCZ0"
                                                       << "hidden";
        QTest::newRow("entry: no tender column") << "entry"
                                                 << ""
                                                 << "SFZBYP"
                                                 << "hidden";
        QTest::newRow("entry: purchase titles") << "entry"
                                                << ""
                                                << "FPGJDJ"
                                                << "title=购进价|单价";
        QTest::newRow("entry: rate as the form has it") << "entry"
                                                        << ""
                                                        << "KL0000"
                                                        << "";
        QTest::newRow("entry: site 13 invoice date") << "entry"
                                                     << "site=13"
                                                     << "FPRQ00"
                                                     << "shown";
        QTest::newRow("entry: site 13 drug code") << "entry"
                                                  << "site=13"
                                                  << "YPBM00"
                                                  << "shown";
        QTest::newRow("entry: site 13 no rate") << "entry"
                                                << "site=13"
                                                << "KL0000"
                                                << "hidden";
        QTest::newRow("entry: site 13 no purchase date") << "entry"
                                                         << "site=13"
                                                         << "JHRQ00"
                                                         << "hidden";
        QTest::newRow("entry: wholesale hides the rate") << "entry"
                                                         << "SFXSPFJ=Y"
                                                         << "KL0000"
                                                         << "hidden";
        QTest::newRow("entry: wholesale hides retail") << "entry"
                                                       << "SFXSPFJ=Y"
                                                       << "LSJE00"
                                                       << "hidden";
        // With SFXSPFJ=Y the entry grid normally hides the retail columns. Sites 6 and 15 are
        // exempt, and the expected state is then empty, not "shown": the table holds back and does
        // not force the column on.
        QTest::newRow("entry: wholesale keeps retail at site 6") << "entry"
                                                                 << "SFXSPFJ=Y site=6"
                                                                 << "LSDJ00"
                                                                 << "";
        QTest::newRow("entry: wholesale keeps retail at site 15") << "entry"
                                                                  << "SFXSPFJ=Y site=15"
                                                                  << "LSJE00"
                                                                  << "";
        QTest::newRow("entry: site 17 wholesale") << "entry"
                                                  << "site=17"
                                                  << "PFDJ00"
                                                  << "shown";
        QTest::newRow("entry: site 17 markup") << "entry"
                                               << "site=17"
                                               << "YPJCL0"
                                               << "shown";
        // At site 15 the value of CJWZTZ decides which column is added. With N it is YPJCL0; with
        // Y it is C_PFJE, and the table is silent about YPJCL0. The three rows belong together, so
        // a change to one column has to be checked against both values.
        QTest::newRow("entry: site 15 markup, maker in place") << "entry"
                                                               << "site=15 CJWZTZ=N"
                                                               << "YPJCL0"
                                                               << "shown read-only";
        QTest::newRow("entry: site 15 wholesale, maker moved") << "entry"
                                                               << "site=15 CJWZTZ=Y"
                                                               << "C_PFJE"
                                                               << "shown read-only";
        QTest::newRow("entry: site 15 markup, maker moved") << "entry"
                                                            << "site=15 CJWZTZ=Y"
                                                            << "YPJCL0"
                                                            << "";
        QTest::newRow("entry: site 4 discount, maker moved") << "entry"
                                                             << "site=4 CJWZTZ=Y"
                                                             << "ZKJE00"
                                                             << "shown";
        QTest::newRow("entry: site 4 discount, maker in place") << "entry"
                                                                << "site=4"
                                                                << "ZKJE00"
                                                                << "";
        QTest::newRow("entry: prices released") << "entry"
                                                << "LSJSFDLGL=Y"
                                                << "LSDJ00"
                                                << "editable";
        // LSJSFDLGL=Y alone makes the price editable, as the row above shows. Site 18 turns that
        // back to read-only, and the next row shows that CJWZTZ=Y lifts the exception again.
        QTest::newRow("entry: site 18 keeps retail") << "entry"
                                                     << "LSJSFDLGL=Y site=18"
                                                     << "LSDJ00"
                                                     << "read-only";
        QTest::newRow("entry: site 18, maker moved") << "entry"
                                                     << "LSJSFDLGL=Y site=18 CJWZTZ=Y"
                                                     << "LSDJ00"
                                                     << "editable";
        QTest::newRow("entry: wholesale titles") << "entry"
                                                 << "SFGWPFJ=Y"
                                                 << "GJJE00"
                                                 << "title=批发价|金额";
        // With CJWZTZ=X even the hiding of PFDJ00, which applies without any parameter, is
        // dropped. The next row shows the one exception tested: the title of BZ0000 is still set
        // in this layout.
        QTest::newRow("entry: other layout keeps the form's columns") << "entry"
                                                                      << "CJWZTZ=X"
                                                                      << "PFDJ00"
                                                                      << "";
        QTest::newRow("entry: delivery note number in every layout") << "entry"
                                                                     << "CJWZTZ=X RKDBZSFGCSHDH=Y"
                                                                     << "BZ0000"
                                                                     << "title=随货单号";
        QTest::newRow("lists: no wholesale") << "lists"
                                             << ""
                                             << "C_PFJE"
                                             << "hidden";
        QTest::newRow("lists: no tender number") << "lists"
                                                 << ""
                                                 << "ZBXH00"
                                                 << "hidden";
        // The lists differ from the entry grid: there site 17 shows this column outright, here it
        // merely stops being hidden.
        QTest::newRow("lists: site 17 wholesale") << "lists"
                                                  << "site=17"
                                                  << "PFDJ00"
                                                  << "";
        QTest::newRow("lists: wholesale hides the rate") << "lists"
                                                         << "SFXSPFJ=Y site=6"
                                                         << "KL0000"
                                                         << "hidden";
        QTest::newRow("lists: site 6 keeps retail") << "lists"
                                                    << "SFXSPFJ=Y site=6"
                                                    << "LSDJ00"
                                                    << "";
        // Site 15 is exempt in the entry grid but not in the lists, where only the row for site 6
        // keeps the retail price. The two tables must not be merged on the assumption that their
        // exceptions agree.
        QTest::newRow("lists: site 15 does not") << "lists"
                                                 << "SFXSPFJ=Y site=15"
                                                 << "LSDJ00"
                                                 << "hidden";
        QTest::newRow("lists: site 13 invoice date") << "lists"
                                                     << "site=13"
                                                     << "FPRQ00"
                                                     << "shown";
        QTest::newRow("confirmation: no discount") << "confirmation"
                                                   << ""
                                                   << "ZKJE00"
                                                   << "hidden";
        QTest::newRow("confirmation: site 2 discount") << "confirmation"
                                                       << "site=2"
                                                       << "ZKJE00"
                                                       << "shown";
        QTest::newRow("confirmation: site 13 store") << "confirmation"
                                                     << "site=13"
                                                     << "YKBMMC"
                                                     << "shown";
        QTest::newRow("audit: no ticks") << "audit"
                                         << ""
                                         << "FLAG00"
                                         << "hidden";
        QTest::newRow("audit: ticks") << "audit"
                                      << "CRKDSHDJXZFS=1"
                                      << "FLAG00"
                                      << "shown";
        // The reversal grid states "shown" for retail without any parameter, where the rows above
        // expect silence or hiding for it. Its wholesale columns go from hidden to shown with
        // SFXSPFJ=Y, which also hides the rate.
        QTest::newRow("reversal: retail") << "reversal"
                                          << ""
                                          << "LSDJ00"
                                          << "shown";
        QTest::newRow("reversal: no wholesale") << "reversal"
                                                << ""
                                                << "PFDJ00"
                                                << "hidden";
        QTest::newRow("reversal: wholesale") << "reversal"
                                             << "SFXSPFJ=Y"
                                             << "C_PFJE"
                                             << "shown";
        QTest::newRow("reversal: wholesale hides the rate") << "reversal"
                                                            << "SFXSPFJ=Y"
                                                            << "KL0000"
                                                            << "hidden";
    }
    void columnSwitches()
    {
        QFETCH(QString, grid);
        QFETCH(QString, params);
        QFETCH(QString, field);
        QFETCH(QString, state);
        // The reset at the end is skipped when a comparison fails, because QCOMPARE returns at
        // once. Resetting here too keeps one failed row from passing its parameters on to the
        // next.
        ResetSystemParamsForTest();
        setParams(params);
        // The tables are functions without arguments that take their parameters from the global
        // variables. They must be called after setParams, which is why the map holds function
        // pointers and not finished lists.
        const QHash<QString, QList<ColumnSwitch> (*)()> tables{
            {QStringLiteral("entry"), EntryLineColumnSwitches},
            {QStringLiteral("lists"), ListLineColumnSwitches},
            {QStringLiteral("confirmation"), ConfirmationNoteColumnSwitches},
            {QStringLiteral("audit"), AuditNoteColumnSwitches},
            {QStringLiteral("reversal"), ReversalLineColumnSwitches}};
        const QMap<QString, ColumnState> states = ResolveColumnSwitches(tables.value(grid)());
        // A field the resolved map does not contain yields a default state, which describe turns
        // into the empty string the silent cases expect.
        QCOMPARE(describe(states.value(field)), state);
        ResetSystemParamsForTest();
    }

    // The database is the reference: every amount the client computes equals what its
    // ROUND gives on the same decimals.
    void agreesWithTheDatabase_data()
    {
        // Quantity and price stay text so that the database gets the exact decimals and not a
        // double's approximation. The nine quantities and eight prices make 72 rows, with ties
        // such as 3 x 0.335 and 10 x 0.1005, both 1.005, among them.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        for (const char *q : {"3", "1.5", "7", "10", "-1", "0.333", "2.5", "12.345", "999.999"})
            for (const char *p : {"0.335", "0.67", "0.145", "1.005", "0.1005", "2.675", "8.4999", "0.0001"})
                QTest::addRow("%s x %s", q, p) << QString::fromLatin1(q) << QString::fromLatin1(p);
    }
    void agreesWithTheDatabase()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        // The connection is made by the first row that needs it and kept for the rest, because Qt
        // Test runs all rows on the same object. The other tests can so be run without a database.
        if (!m_db) {
            m_db = std::make_unique<TestDb>();
            m_db->connectMain();
        }
        // The placeholders are filled by position, so quantity and price are given twice, once for
        // two places and once for four. The cast to numeric makes the database calculate in
        // decimals, and the result comes back as text so that it becomes a double only in the
        // comparison.
        QSqlQuery q = His().exec(QStringLiteral("SELECT round(?::numeric * ?::numeric, 2)::text,"
                                                " round(?::numeric * ?::numeric, 4)::text"),
                                 {quantity, price, quantity, price});
        QVERIFY(q.next());
        ReceiptLineValues line;
        line.quantity = quantity.toDouble();
        // Retail and invoice price get the same number, so one database result can serve for both
        // the retail amount and the purchase amount.
        line.retailPrice = price.toDouble();
        line.invoicePrice = price.toDouble();
        // Called without a second argument the function rounds to two places, which is why it is
        // compared with the first result. The call with 4 belongs to the second.
        QCOMPARE(LineShownAmounts(line).retail, q.value(0).toString().toDouble());
        QCOMPARE(LineShownAmounts(line, 4).retail, q.value(1).toString().toDouble());
        QCOMPARE(PickedPurchaseAmount(ReceiptAmountRules(), line), q.value(0).toString().toDouble());
    }

    // Qt Test calls this once after the last test. If no database row has run, the pointer is
    // still null and reset() does nothing.
    void cleanupTestCase() { m_db.reset(); }

private:
    // Owns the test database. It is null until agreesWithTheDatabase fills it.
    std::unique_ptr<TestDb> m_db;
};

// Generates main() and runs the slots of the class. Because a class with Q_OBJECT is defined in
// this .cpp, the moc output has to be included below, after the class definition.
QTEST_MAIN(TestReceiptRules)
#include "tst_receiptrules.moc"
