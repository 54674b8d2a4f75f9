// The look-up statements: what each switch of the look-up edit makes of the
// typed text (no database; tst_lookupquery runs them in PostgreSQL).
#include "foundation/lookupsql.h"

#include <QTest>

namespace {

// The supplier edit of the receipt screen.
TQueryOption supplierOption()
{
    // Describes seven columns of four strings each: field, title, width and shown flag. Head below
    // lists the same fields in the same order, so the two must be changed together.
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YK_GHDWXZ");
    o.FieldNumber = 7;
    o.FieldList = QStringList{"GHDWMC", "供货单位名称", "200",    "是",     "GHDWNM",     "GHDWNM", "40",
                              "否",     "GHDWBH",       "编码",   "60",     "是",         "PYSM00", "拼音",
                              "60",     "是",           "WBSM00", "五笔",   "60",         "否",     "SFKLYX",
                              "SFKLYX", "20",           "否",     "SWDJH0", "税务登记号", "80",     "否"};
    o.InputFieldBM = QStringLiteral("GHDWBH");
    o.InputFieldMC = QStringLiteral("GHDWMC");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

// The start common to the expected statements of statement_data(). Columns marked as not shown are
// selected too.
const QString Head = QStringLiteral("select GHDWMC,GHDWNM,GHDWBH,PYSM00,WBSM00,SFKLYX,SWDJH0 from VW_YK_GHDWXZ");

// Turns bound values into text so that numbers and strings compare in one list: the int 24 is
// expected as "24". The type of a value is therefore not checked.
QStringList texts(const QVariantList &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << v.toString();
    return out;
}

} // namespace

// Each data row fixes the exact statement and the values bound to it, in order. A change in
// spacing or in the sequence of conditions fails here even if the database would return the same
// rows.
class TestLookupSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statement_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("ppfx");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("filterParams");
        QTest::addColumn<QString>("orderField");
        QTest::addColumn<QString>("orderField1");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params");

        const QVariantList none;
        // Fills in what most rows share: the dvOracle dialect, a pop-up search, no filter and no
        // order fields. Rows that vary one of these are written out in full further down.
        auto row = [&](const char *name, TSRMValue f, TPPFXValue p, const QString &text, const QString &tail,
                       const QStringList &params) {
            QTest::newRow(name) << int(f) << int(p) << int(dvOracle) << false << text << QString() << none << QString()
                                << QString() << Head + tail << params;
        };
        row("code: digits on the code column", svBM, pvXHPP, "12",
            " where (lower(GHDWBH) like ?) order by GHDWBH limit 30", {"12%"});
        // Text made of digits alone may be a code, so the code column joins the condition and
        // leads the order. The pattern is bound once for each column.
        row("pinyin: digits search the code too, code first", svPYM, pvXHPP, "123",
            " where (lower(PYSM00) like ? or lower(GHDWBH) like ?) order by GHDWBH,lower(PYSM00) collate \"C\" limit "
            "30",
            {"123%", "123%"});
        // Both sides are lowered: the column by the statement, the typed AmX before it is bound.
        // The C collation sorts by bytes, independent of the language settings of the database.
        row("pinyin: letters match case-blind", svPYM, pvXHPP, "AmX",
            " where (lower(PYSM00) like ?) order by lower(PYSM00) collate \"C\" limit 30", {"amx%"});
        row("wubi: digits and letters are not all digits", svWBM, pvXHPP, "1a",
            " where (lower(WBSM00) like ?) order by lower(WBSM00) collate \"C\" limit 30", {"1a%"});
        // The order needs a second value, the typed text without wildcards, for strpos. It is
        // bound after the pattern because its question mark comes later.
        row("name: contains, earlier occurrence first", svMC, pvQHPP, "阿莫",
            " where (lower(GHDWMC) like ?) order by strpos(lower(GHDWMC), ?),GHDWMC limit 30", {"%阿莫%", "阿莫"});
        // The position of an empty text is the same in every row, so that order term is left out
        // and with it the second value.
        row("contains with nothing typed: no position order", svPYM, pvQHPP, "",
            " where (lower(PYSM00) like ?) order by lower(PYSM00) collate \"C\" limit 30", {"%%"});
        // Wildcards stand around each character, so ab also matches initials that have other
        // letters between a and b.
        row("characters in order", svWBM, pvWQPP, "ab",
            " where (lower(WBSM00) like ?) order by lower(WBSM00) collate \"C\" limit 30", {"%a%b%"});
        row("characters in order: a Chinese character is one character", svMC, pvWQPP, "阿莫",
            " where (lower(GHDWMC) like ?) order by GHDWMC limit 30", {"%阿%莫%"});
        row("characters in order: nothing typed", svMC, pvWQPP, "",
            " where (lower(GHDWMC) like ?) order by GHDWMC limit 30", {"%"});
        row("all: code, pinyin and wubi", svALL, pvXHPP, "ab",
            " where (lower(GHDWBH) like ? or lower(PYSM00) like ? or lower(WBSM00) like ?) order by lower(PYSM00) "
            "collate \"C\" "
            "limit 30",
            {"ab%", "ab%", "ab%"});
        // Three columns take the pattern and strpos takes the plain text, which makes four values.
        // The position is measured in the pinyin column.
        row("all: contains", svALL, pvQHPP, "ab",
            " where (lower(GHDWBH) like ? or lower(PYSM00) like ? or lower(WBSM00) like ?) "
            "order by strpos(lower(PYSM00), ?),lower(PYSM00) collate \"C\" limit 30",
            {"%ab%", "%ab%", "%ab%", "ab"});
        row("all: digits put the code first in the order", svALL, pvWQPP, "12",
            " where (lower(GHDWBH) like ? or lower(PYSM00) like ? or lower(WBSM00) like ?) "
            "order by GHDWBH,lower(PYSM00) collate \"C\" limit 30",
            {"%1%2%", "%1%2%", "%1%2%"});
        // The typed percent gets a backslash, the escape character of LIKE in PostgreSQL. The
        // pattern is 50\%%, where just the last percent is a wildcard.
        row("escape: percent is a character", svMC, pvXHPP, "50%",
            " where (lower(GHDWMC) like ?) order by GHDWMC limit 30", {"50\\%%"});
        // The pattern is escaped but the text for strpos is not: strpos knows no wildcards and
        // would look for the backslash itself.
        row("escape: underscore is a character", svBM, pvQHPP, "a_b",
            " where (lower(GHDWBH) like ?) order by strpos(lower(GHDWBH), ?),GHDWBH limit 30", {"%a\\_b%", "a_b"});
        row("escape: backslash is a character", svBM, pvXHPP, "a\\b",
            " where (lower(GHDWBH) like ?) order by GHDWBH limit 30", {"a\\\\b%"});
        // The text is divided into characters before they are escaped. In the other order a
        // wildcard would come between the backslash and its percent and break the escape.
        row("escape: a guarded character stays one character", svMC, pvWQPP, "5%",
            " where (lower(GHDWMC) like ?) order by GHDWMC limit 30", {"%5%\\%%"});
        row("quote is only a bound character", svMC, pvQHPP, "o'b",
            " where (lower(GHDWMC) like ?) order by strpos(lower(GHDWMC), ?),GHDWMC limit 30", {"%o'b%", "o'b"});

        // The exact look-up keeps the condition of the chosen direction but drops the position
        // order, so a single value is bound.
        QTest::newRow("exact: contains has no position order")
            << int(svPYM) << int(pvQHPP) << int(dvOracle) << true << "ab" << QString() << none << QString() << QString()
            << Head + " where (lower(PYSM00) like ?) order by lower(PYSM00) collate \"C\" limit 30"
            << QStringList{"%ab%"};
        // The filter gets its own brackets, so an or inside it could not weaken the search
        // condition.
        QTest::newRow("filter") << int(svBM) << int(pvXHPP) << int(dvOracle) << false << "1"
                                << "SFKYYY='N'" << none << QString() << QString()
                                << Head + " where (lower(GHDWBH) like ?) and (SFKYYY='N') order by GHDWBH limit 30"
                                << QStringList{"1%"};
        // Spaces count as no filter; otherwise the statement would end up with empty brackets
        // after the and.
        QTest::newRow("blank filter adds nothing")
            << int(svBM) << int(pvXHPP) << int(dvOracle) << false << "1"
            << "  " << none << QString() << QString() << Head + " where (lower(GHDWBH) like ?) order by GHDWBH limit 30"
            << QStringList{"1%"};
        // The values follow the question marks from left to right: the pattern, then the filter's
        // 24, then the text for strpos. Any other sequence would bind the store number to the
        // wrong place.
        QTest::newRow("filter values are bound in place")
            << int(svMC) << int(pvQHPP) << int(dvOracle) << false << "a"
            << "YKBMBH=?" << QVariantList{24} << QString() << QString()
            << Head + " where (lower(GHDWMC) like ?) and (YKBMBH=?) order by strpos(lower(GHDWMC), ?),GHDWMC "
                      "limit 30"
            << QStringList{"%a%", "24", "a"};
        // OrderField goes before everything else and OrderField1 after it, descending. The code
        // that digits add stays between them, just before the pinyin.
        QTest::newRow("order fields around the search column")
            << int(svPYM) << int(pvXHPP) << int(dvOracle) << false << "12" << QString() << none << "PXXH00"
            << "GHDWNM"
            << Head + " where (lower(PYSM00) like ? or lower(GHDWBH) like ?) "
                      "order by PXXH00,GHDWBH,lower(PYSM00) collate \"C\",GHDWNM desc limit 30"
            << QStringList{"12%", "12%"};
        QTest::newRow("top dialect keeps the limit")
            << int(svBM) << int(pvXHPP) << int(dvSQL) << false << "1" << QString() << none << QString() << QString()
            << Head + " where (lower(GHDWBH) like ?) order by GHDWBH limit 30" << QStringList{"1%"};
        // For this dialect the row limit is dropped; the rest of the statement stays the same.
        QTest::newRow("other dialect has no limit")
            << int(svBM) << int(pvXHPP) << int(dvOther) << false << "1" << QString() << none << QString() << QString()
            << Head + " where (lower(GHDWBH) like ?) order by GHDWBH" << QStringList{"1%"};
    }
    void statement()
    {
        QFETCH(int, field);
        QFETCH(int, ppfx);
        QFETCH(int, dialect);
        QFETCH(bool, exact);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(QVariantList, filterParams);
        QFETCH(QString, orderField);
        QFETCH(QString, orderField1);
        QFETCH(QString, sql);
        QFETCH(QStringList, params);

        TQueryOption o = supplierOption();
        o.FilterStr = filter;
        o.FilterParams = filterParams;
        LookupSettings s;
        s.InputFieldIndex = TSRMValue(field);
        s.PPFX = TPPFXValue(ppfx);
        s.DataBaseType = TDBTValue(dialect);
        s.OrderField = orderField;
        s.OrderField1 = orderField1;
        const LookupStatement st = BuildLookupStatement(o, s, text, exact ? LookupKind::Exact : LookupKind::Popup);
        QCOMPARE(st.sql, sql);
        QCOMPARE(texts(st.params), params);
    }

    void selectList_data()
    {
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<bool>("displayMemo");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("recordNumber");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("limit");
        // A memo field is named here but DisplayMemo is off, so it must not be selected. The
        // record number 50 replaces the usual 30 in the limit.
        QTest::newRow("qualified column kept whole") << "A.GHDWMC" << false << "BZ0000"
                                                     << "" << 50 << "select A.GHDWMC,GHDWNM"
                                                     << " limit 50";
        QTest::newRow("memo then colour at the end") << "GHDWMC" << true << "BZ0000"
                                                     << "YS0000" << 30 << "select GHDWMC,GHDWNM"
                                                     << " limit 30";
        // Without a name the memo is skipped and leaves no stray comma, while the colour field is
        // still added.
        QTest::newRow("memo without a name is left out") << "GHDWMC" << true << ""
                                                         << "YS0000" << 30 << "select GHDWMC,GHDWNM"
                                                         << " limit 30";
    }
    void selectList()
    {
        QFETCH(QString, firstColumn);
        QFETCH(bool, displayMemo);
        QFETCH(QString, memo);
        QFETCH(QString, color);
        QFETCH(int, recordNumber);
        QFETCH(QString, head);
        QFETCH(QString, limit);
        TQueryOption o = supplierOption();
        // Seven columns remain described, but two are selected: FieldNumber decides, not the
        // length of the list.
        o.FieldNumber = 2;
        o.FieldList[0] = firstColumn;
        o.DisplayMemo = displayMemo;
        o.MemoFieldName = memo;
        o.ColorFieldName = color;
        o.RecordNumber = recordNumber;
        QString expected = head;
        // Builds the expected tail in the order the statement must keep, memo before colour,
        // because a reader of the result finds these two by their place after the described
        // columns.
        if (displayMemo && !memo.isEmpty())
            expected += "," + memo;
        if (!color.isEmpty())
            expected += "," + color;
        expected += " from VW_YK_GHDWXZ where (lower(GHDWBH) like ?) order by GHDWBH" + limit;
        // Default settings search the code column from its start, which gives the fixed condition
        // and order above.
        QCOMPARE(BuildLookupStatement(o, LookupSettings(), "1", LookupKind::Popup).sql, expected);
        // The table prefix belongs to the statement alone. A result column comes back without it,
        // so A.GHDWMC is looked up as GHDWMC.
        QCOMPARE(o.ResultFieldName(0), QString("GHDWMC"));
    }

    void valueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A null that still has a type, as a database returns for an empty column. It must give an
        // empty text.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << "";
        QTest::newRow("price") << QVariant(12.34) << "12.34";
        // A general number format may write this value as 1e+06, which would be useless as a
        // quantity in a field.
        QTest::newRow("large quantity without exponent") << QVariant(1000000.0) << "1000000";
        QTest::newRow("integer") << QVariant(24) << "24";
        QTest::newRow("text kept untrimmed") << QVariant(" a ") << " a ";
    }
    void valueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(LookupValueText(value), text);
    }
};

// No widgets are involved, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestLookupSql)
#include "tst_lookupsql.moc"
