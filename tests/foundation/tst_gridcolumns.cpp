// Column tables: the builder that puts one onto a grid, the edits that derive one list
// from another, and the look-up's field list made from a table.
#include "foundation/gridcolumns.h"
#include "foundation/lookupsql.h"
#include "foundation/ykgrid.h"

#include <QTest>

namespace {

// Checks that column tables can be copied, edited and put onto a grid. The derive rows turn this
// table into a list with GridColumnList, change that list by one edit and compare it as text
// through GridColsFields. The builder tests hand a table straight to AddGridColumns and read the
// YkGrid back, where setting the footer row count before or after that call decides how many
// footers a column has at first. QtTest calls the slots itself and feeds each row of a _data slot
// to the slot of the same name.
const GridColumnDef GridColsBase[] = {
    {"A", "甲", 60},
    {"B", "乙|一", 70, "0.00", GridColumnDef::Sum},
    {"C", "乙|二", 0, nullptr, GridColumnDef::Text, "合计"},
    {"D", "丁", 40, nullptr, GridColumnDef::Count},
};

// Writes each column as field:title:width, joined by blanks, so one comparison covers membership,
// order, titles and widths. The first table row becomes "A:甲:60". Formats and footers are not in
// the string; builderFootersAndFormats looks at those.
QString GridColsFields(const QList<GridColumnDef> &columns)
{
    QStringList out;
    for (const GridColumnDef &c : columns)
        out << QString::fromUtf8(c.field) + QLatin1Char(':') + QString::fromUtf8(c.title) + QLatin1Char(':') +
                   QString::number(c.width);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestGridColumns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void derive_data()
    {
        // The number selects a case in derive's switch, so a new row here needs its case there.
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drop, a missing field ignored") << 0 << "B:乙|一:70 D:丁:40";
        QTest::newRow("insert in front") << 1 << "X:新:30 A:甲:60 B:乙|一:70 C:乙|二:0 D:丁:40";
        QTest::newRow("insert after") << 2 << "A:甲:60 B:乙|一:70 X:新:30 Y:另:20 C:乙|二:0 D:丁:40";
        // An unknown anchor puts the new column last, unlike a null anchor, which puts it first.
        QTest::newRow("insert after a missing field appends") << 3 << "A:甲:60 B:乙|一:70 C:乙|二:0 D:丁:40 X:新:30";
        // A lands directly behind C, so B and C each move up one place.
        QTest::newRow("move behind") << 4 << "B:乙|一:70 C:乙|二:0 A:甲:60 D:丁:40";
        QTest::newRow("move to the front") << 5 << "D:丁:40 A:甲:60 B:乙|一:70 C:乙|二:0";
        QTest::newRow("retitle keeps the width") << 6 << "A:甲:60 B:乙|改:70 C:乙|二:0 D:丁:40";
        QTest::newRow("retitle and widen") << 7 << "A:甲:60 B:乙|一:70 C:乙|二:0 D:戊:90";
    }

    void derive()
    {
        QFETCH(int, edit);
        QFETCH(QString, expected);
        QList<GridColumnDef> c = GridColumnList(GridColsBase);
        switch (edit) {
        case 0:
            DropGridColumns(c, {"A", "Q", "C"});
            break;
        case 1:
            InsertGridColumns(c, nullptr, {{"X", "新", 30}});
            break;
        case 2:
            InsertGridColumns(c, "B", {{"X", "新", 30}, {"Y", "另", 20}});
            break;
        case 3:
            InsertGridColumns(c, "Q", {{"X", "新", 30}});
            break;
        case 4:
            MoveGridColumn(c, "A", "C");
            break;
        case 5:
            MoveGridColumn(c, "D", nullptr);
            break;
        case 6:
            RetitleGridColumn(c, "B", "乙|改");
            break;
        case 7:
            // The optional last argument replaces the width, 40 by 90; without it, as in case 6, B
            // keeps its 70.
            RetitleGridColumn(c, "D", "戊", 90);
            break;
        }
        QCOMPARE(GridColsFields(c), expected);
        // the table itself is never changed
        QCOMPARE(GridColsFields(GridColumnList(GridColsBase)), QStringLiteral("A:甲:60 B:乙|一:70 C:乙|二:0 D:丁:40"));
    }

    void builderFootersAndFormats()
    {
        YkGrid grid;
        // Set before the columns are added, so even A, which names no footer, gets two entries of
        // kind None.
        grid.setFooterRowCount(2);
        AddGridColumns(&grid, GridColsBase);
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(grid.column(1).Title, QStringLiteral("乙|一"));
        // The bar in a title separates its heading levels.
        QCOMPARE(grid.titleParts(1), (QStringList{QStringLiteral("乙"), QStringLiteral("一")}));
        QCOMPARE(grid.column(1).DisplayFormat, QStringLiteral("0.00"));
        QVERIFY(grid.column(0).DisplayFormat.isEmpty());
        // width 0: wide enough for the title
        QVERIFY(grid.column(2).Width > 0);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(grid.column(i).Footers.size(), 2);
        // The table's footer goes into the first footer row; the second stays None.
        QCOMPARE(grid.column(0).Footers[0].kind, YkGridFooter::None);
        QCOMPARE(grid.column(1).Footers[0].kind, YkGridFooter::Sum);
        QCOMPARE(grid.column(2).Footers[0].kind, YkGridFooter::Text);
        QCOMPARE(grid.column(2).Footers[0].text, QStringLiteral("合计"));
        QCOMPARE(grid.column(3).Footers[0].kind, YkGridFooter::Count);
        QCOMPARE(grid.column(3).Footers[1].kind, YkGridFooter::None);
        // The footer row comes first and the column second, the reverse of column(2).Footers[0].
        QCOMPARE(grid.footerText(0, 2), QStringLiteral("合计"));
    }

    // A tick-box column listed without a title shows an empty title, never its field's name.
    void columnWithoutTitle()
    {
        const GridColumnDef columns[] = {{"FLAG00", "", 24}, {"YPBM00", "药品编码"}};
        YkGrid grid;
        AddGridColumns(&grid, columns);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("药品编码"));
    }

    void builderWithoutFooterRows()
    {
        // A column's footer still has its place when the grid shows its footer rows later.
        YkGrid grid;
        // With no footer rows yet, A gets an empty list while B already holds its Sum.
        AddGridColumns(&grid, GridColsBase);
        QVERIFY(grid.column(0).Footers.isEmpty());
        QCOMPARE(grid.column(1).Footers.size(), 1);
        // Raising the count fills A up to one entry and must leave B's Sum where it is.
        grid.setFooterRowCount(1);
        QCOMPARE(grid.column(1).Footers[0].kind, YkGridFooter::Sum);
        QCOMPARE(grid.column(0).Footers.size(), 1);
    }

    void lookupColumns()
    {
        const LookupColumnDef table[] = {{"YPMC00", "药品名称", 150}, {"YPNM00", "内码", 50, false}};
        // Four strings per column: field, title, width and shown or not. The first row leaves the
        // flag out and comes back as 是.
        QCOMPARE(LookupColumns(table), (QStringList{"YPMC00", "药品名称", "150", "是", "YPNM00", "内码", "50", "否"}));
        const TQueryOption o = LookupOption(QStringLiteral("BM_YD0000"), LookupColumns(table), QStringLiteral("YPBM00"),
                                            QStringLiteral("YPMC00"));
        // LookupOption takes the strings in fours again, so the index counts columns: 1 is 内码,
        // whose 否 makes it invisible.
        QCOMPARE(o.FieldCaption(0), QStringLiteral("药品名称"));
        QVERIFY(!o.FieldVisible(1));
    }
};

QTEST_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
