// The texts of print templates: macros, the two expression languages and how
// parameters reach a template's statement.
#include "foundation/clock.h"
#include "printing/printtemplate.h"

#include <QTest>

namespace {

// Checks how print templates turn expressions, macros and parameters into text, without a database
// or a window. Row and Param build the inputs, and the _data functions list the cases that the
// test of the same name runs one by one. Field expressions work on one data row, total expressions
// on the sums of grid columns, and their rounding differs. The clock is fixed at 2024-03-05
// 14:07:09 during each test, which the date and time macros depend on.
TemplateDataSet Row(const QStringList &columns, const QVariantList &values)
{
    TemplateDataSet d;
    d.OpenRows(columns, {values});
    return d;
}

// The two texts serve different ends: sqlValue goes into a statement, while displayValue is what a
// CS_ macro prints.
TSqlParam Param(const QString &name, const QString &value, int valueType = 0, const QString &display = {})
{
    TSqlParam p;
    p.name = name;
    p.sqlValue = value;
    p.valueType = valueType;
    p.displayValue = display;
    return p;
}

} // namespace

class TestTemplateExpr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // With a fixed time the expected macro texts can be written out in full.
        SetClockSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    }
    // Takes the fixed time away, so it does not reach beyond the test.
    void cleanup() { SetClockSource(nullptr); }

    void fieldExpressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");
        const QStringList ab{"A", "B"};
        // A product keeps its decimals here, 1.25 * 1.25 = 1.5625; the total expression for the
        // same numbers gives 1.56.
        QTest::newRow("product not rounded") << "A*B" << ab << QVariantList{1.25, 1.25} << "1.5625";
        QTest::newRow("quotient rounded") << "JE/SL" << QStringList{"JE", "SL"} << QVariantList{10, 3} << "3.33";
        // A zero divisor leaves the value as it was, 1.254. The empty divisor of the next case
        // counts as 1 and still rounds the quotient, giving 1.25.
        QTest::newRow("zero divisor skipped") << "A/B" << ab << QVariantList{1.254, 0} << "1.254";
        QTest::newRow("empty divisor divides by 1") << "A/B" << ab << QVariantList{1.254, QString()} << "1.25";
        // There is no column A, so the first term counts as 0 and 0 - 4 gives -4.
        QTest::newRow("missing first term") << "A-B" << QStringList{"X", "B"} << QVariantList{1, 4} << "-4";
        QTest::newRow("sum ignores unknown terms") << "A+C+B" << ab << QVariantList{1.5, 2} << "3.5";
        // The blanks belong to the tokens: "A " and " B" match no column, and the sum stays 0.
        QTest::newRow("blanks name no column") << "A + B" << ab << QVariantList{1, 2} << "0";
        // In a join GG is no column and is kept as literal text, whereas an unknown term in a sum
        // adds nothing. The blanks around the column's value are trimmed.
        QTest::newRow("join keeps unknown tokens")
            << "YPMC||GG" << QStringList{"YPMC"} << QVariantList{" 阿司匹林 "} << "阿司匹林GG";
        QTest::newRow("column ignores case") << "ypmc" << QStringList{"YPMC"} << QVariantList{"片剂  "} << "片剂";
        // A bare number picks from the list of print values, counted from 1, and the trailing
        // blanks of the chosen text are trimmed.
        QTest::newRow("number is a print value") << "2" << QStringList{"A"} << QVariantList{1} << "第二";
        QTest::newRow("unknown name") << "XYZ" << QStringList{"A"} << QVariantList{1} << "";
    }
    void fieldExpressions()
    {
        QFETCH(QString, expr);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        const TemplateDataSet d = Row(columns, values);
        QCOMPARE(EvaluateFieldExpr(d, expr, {QStringLiteral("第一"), QStringLiteral("第二  ")}), expected);
    }

    void totalExpressions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("product to even cent") << "A*B" << 1.25 << 1.25 << "1.56";
        QTest::newRow("quotient") << "A/B" << 10.0 << 3.0 << "3.33";
        QTest::newRow("sum rounded half away from zero") << "A+B" << 0.005 << 0.0 << "0.01";
        // As a double 1.005 lies slightly below its decimal value, so plain rounding of the binary
        // number would give -1.00. The expected -1.01 follows the decimal digits.
        QTest::newRow("negative half away from zero") << "A-B" << 0.0 << 1.005 << "-1.01";
        QTest::newRow("difference") << "A-B" << 10.0 << 2.5 << "7.5";
    }
    void totalExpressions()
    {
        QFETCH(QString, expr);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QString, expected);
        TxxGrid g;
        TxxGridCol ca;
        // Lower case on purpose: the expressions write A, so the column has to be found regardless
        // of case.
        ca.field = QStringLiteral("a");
        ca.valueKind = 2;
        ca.page.sum = a;
        // The copy takes over the value kind, so the two columns differ only in name and sum.
        TxxGridCol cb = ca;
        cb.field = QStringLiteral("B");
        cb.page.sum = b;
        g.cols = {ca, cb};
        // TotalSetKind::Page makes the expression read the page sums set above.
        QCOMPARE(EvaluateTotalExpr(g, expr, TotalSetKind::Page), expected);
    }

    void macros_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The offset counts days: one day before 5 March 2024 is 4 March.
        QTest::newRow("yesterday") << "XT_DATE-1"
                                   << "2024.03.04";
        QTest::newRow("lower case") << "xt_date"
                                    << "2024.03.05";
        QTest::newRow("sign without number") << "XT_DATE+"
                                             << "";
        // An offset of zero is not taken as today; the result is empty, as for a sign without a
        // number.
        QTest::newRow("zero offset matches nothing") << "XT_DATE+0"
                                                     << "";
        QTest::newRow("time ignores offset") << "XT_TIME+1"
                                             << "14:07:09";
        QTest::newRow("day") << "XT_DAY+1"
                             << "2024年03月06日";
        QTest::newRow("now") << "XT_NOW"
                             << "2024年03月05日 14:07:09";
        // The name after CS_ is matched regardless of case, and the display text is printed
        // instead of the statement value 20240301.
        QTest::newRow("chosen parameter") << "CS_ksrq"
                                          << "2024年03月01日";
        QTest::newRow("print value") << "DY_2"
                                     << "乙";
        // The template has three print values, so position 9 gives an empty text.
        QTest::newRow("print value out of range") << "DY_9"
                                                  << "";
        QTest::newRow("short name") << "XT_"
                                    << "";
    }
    void macros()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TPrintTemplate t;
        t.Params << Param(QStringLiteral("KSRQ"), QStringLiteral("20240301"), 0, QStringLiteral("2024年03月01日"));
        t.PrintValues = QStringList{QStringLiteral("甲"), QStringLiteral("乙 "), QString()};
        QCOMPARE(t.GetMacroValue(name), expected);
    }

    // Reading the macro advances the page count in the template, whatever the case of the name.
    // Asking for the value twice for one page would therefore skip a number.
    void pageMacroCountsEveryUse()
    {
        TPrintTemplate t;
        QCOMPARE(t.GetMacroValue(QStringLiteral("XT_PAGE")), QStringLiteral("第1页"));
        QCOMPARE(t.GetMacroValue(QStringLiteral("xt_page")), QStringLiteral("第2页"));
    }

    void macroNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("macro");
        QTest::newRow("XT") << "XT_DATE" << true;
        QTest::newRow("lower cs") << "cs_KSRQ" << true;
        QTest::newRow("DY") << "DY_1" << true;
        // The prefix alone is no macro; something has to follow it.
        QTest::newRow("three characters") << "XT_" << false;
        QTest::newRow("ordinary") << "KSRQ" << false;
    }
    void macroNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, macro);
        QCOMPARE(IsMacroName(name), macro);
    }

    // Values typed by the user go to the server as bound values, never into the text.
    void parametersAreBound_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QVariantList>("values");
        const QString evil = QStringLiteral("x' OR '1'='1");
        // The values are listed in the order of their placeholders, and the quotes in the second
        // one stay as typed.
        QTest::newRow("outside quotes") << "SELECT * FROM T WHERE A=:KSRQ AND B=:BMMC"
                                        << "SELECT * FROM T WHERE A=? AND B=?" << QVariantList{"20240301", evil};
        // Inside a quoted text a ? would be an ordinary character, so the value itself is written
        // there with its quotes doubled: x' becomes x''. Nothing is left to bind.
        QTest::newRow("inside a quoted text") << "SELECT 'from :KSRQ to :BMMC' T"
                                              << "SELECT 'from 20240301 to x'' OR ''1''=''1' T" << QVariantList{};
        // Each use gets a placeholder of its own, so the value appears once for each.
        QTest::newRow("repeated") << "SELECT :KSRQ, :KSRQ"
                                  << "SELECT ?, ?" << QVariantList{"20240301", "20240301"};
        // KSRQ is not replaced as the beginning of KSRQ1, and names without a parameter stay in
        // the statement as they are.
        QTest::newRow("longer name is another") << "SELECT :KSRQ1, :XYZ"
                                                << "SELECT :KSRQ1, :XYZ" << QVariantList{};
        // The second colon of a PostgreSQL cast must not be read as the start of the parameter
        // KSRQ.
        QTest::newRow("cast is no parameter") << "SELECT A::KSRQ FROM T"
                                              << "SELECT A::KSRQ FROM T" << QVariantList{};
    }
    void parametersAreBound()
    {
        QFETCH(QString, sql);
        QFETCH(QString, bound);
        QFETCH(QVariantList, values);
        const QList<TSqlParam> params{Param(QStringLiteral("KSRQ"), QStringLiteral("20240301")),
                                      Param(QStringLiteral("BMMC"), QStringLiteral("x' OR '1'='1"), 1)};
        const BoundSql b = SubstituteParams(sql, params);
        QCOMPARE(b.sql, bound);
        QCOMPARE(b.values, values);
    }
};

// Runs without a GUI application object, so the code tested here must not need fonts, windows or
// other GUI parts.
QTEST_GUILESS_MAIN(TestTemplateExpr)
#include "tst_templateexpr.moc"
