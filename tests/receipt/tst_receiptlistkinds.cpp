// The receipt and return-to-store lists of each kind: the lines grid's columns in the
// order the screens and their column switches rely on, with the footers of the sums.
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptgrids.h"
#include "receipt/storereturnlists.h"

#include <QTest>

namespace {

// Joins the field names in column order, so a single comparison catches a missing, added or moved
// column.
QString ListKindsFields(const YkGrid &grid)
{
    QStringList out;
    for (int i = 0; i < grid.columnCount(); ++i)
        out << grid.column(i).FieldName;
    return out.join(QLatin1Char(' '));
}

} // namespace

// Sets up each grid with its query and checks the columns without opening the query, so no
// database is needed. A change of column order in either list must be made here as well.
class TestReceiptListKinds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receiptLines_data()
    {
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QString>("fields");
        // The run of columns both lists share. The confirmation list has YPBM00 before it, the
        // audit list has PZWH00 after it, so positions in the two lists differ by one from YPMC00
        // on.
        const QString tail = QStringLiteral("YPMC00 YPGG00 RKDW00 RKSL00 KL0000 FPGJDJ GJJE00 PFDJ00 C_PFJE LSDJ00 "
                                            "LSJE00 JXCJ00 SCPH00 YPSXRQ JHRQ00 SCCJZW CDMC00 CFWZMC BZ0000 SFZBYP "
                                            "ZBXH00 ZBQNM0");
        QTest::newRow("confirmation") << false
                                      << QStringLiteral("FPH000 FPRQ00 FPFLH0 YPBM00 ") + tail +
                                             QStringLiteral(" YPMLBZ");
        QTest::newRow("audit") << true
                               << QStringLiteral("FPH000 FPRQ00 FPFLH0 ") + tail + QStringLiteral(" PZWH00 YPMLBZ");
    }

    void receiptLines()
    {
        QFETCH(bool, audit);
        QFETCH(QString, fields);
        YkQuery query;
        YkGrid grid;
        SetUpReceiptLines(&grid, &query, audit ? ReceiptAuditList() : ReceiptConfirmationList());
        QCOMPARE(ListKindsFields(grid), fields);
        // Finds a column by its field name. An unknown name falls back to the first column, but
        // the comparison of the whole order above has already ended the test if one of the names
        // used here were missing.
        auto col = [&](const char *f) -> const YkGridColumn & {
            for (int i = 0; i < grid.columnCount(); ++i)
                if (grid.column(i).FieldName == QLatin1String(f))
                    return grid.column(i);
            return grid.column(0);
        };
        QVERIFY(!col("FPRQ00").Visible && !col("FPFLH0").Visible && col("FPH000").Visible);
        QCOMPARE(col("SFZBYP").KeyList, (QStringList{QStringLiteral("Y"), QStringLiteral("N")}));
        QCOMPARE(col("YPMC00").Footers.value(0).text, QStringLiteral("合   计"));
        // Amount columns are summed in the footer. The unit price checked after the loop has no
        // footer, since a sum of prices would mean nothing.
        for (const char *f : {"GJJE00", "C_PFJE", "LSJE00", "JXCJ00"}) {
            QCOMPARE(col(f).Footers.value(0).kind, YkGridFooter::Sum);
            QCOMPARE(col(f).DisplayFormat, QStringLiteral("0.00"));
        }
        QCOMPARE(col("FPGJDJ").Footers.value(0).kind, YkGridFooter::None);
    }

    // The audit list drops YPBM00 and adds GHFPH0, GHDWMC and CFWZMC; its notes are dated by
    // another field too.
    void storeReturnLines_data()
    {
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("dateField");
        QTest::newRow("confirmation") << false
                                      << "YPBM00 YPMC00 YPGG00 RKDW00 RKSL00 FPGJDJ GJJE00 LSDJ00 LSJE00 JXCJ00 "
                                         "SCPH00 YPSXRQ SCCJZW BZ0000 YPMLBZ PZWH00"
                                      << "JHRQ00";
        QTest::newRow("audit") << true
                               << "YPMC00 YPGG00 RKDW00 RKSL00 FPGJDJ GJJE00 LSDJ00 LSJE00 JXCJ00 GHFPH0 SCPH00 "
                                  "GHDWMC YPSXRQ SCCJZW CFWZMC BZ0000 YPMLBZ PZWH00"
                               << "QRRQ00";
    }

    void storeReturnLines()
    {
        QFETCH(bool, audit);
        QFETCH(QString, fields);
        QFETCH(QString, dateField);
        const StoreReturnListKind &kind = audit ? StoreReturnAuditList() : StoreReturnConfirmationList();
        YkQuery query;
        YkGrid grid;
        SetUpStoreReturnLines(&grid, &query, kind);
        QCOMPARE(ListKindsFields(grid), fields);
        QCOMPARE(QString::fromLatin1(kind.noteDateField), dateField);
        // The second column of the note list must show the same date field that the kind names, so
        // the two settings have to change together.
        QCOMPARE(kind.noteColumns.at(1).field, kind.noteDateField);
        // The caption stands under YPMC00, which is the second column in the confirmation list,
        // after YPBM00, and the first in the audit list. The column after it, YPGG00, counts the
        // lines.
        const int first = audit ? 0 : 1;
        QCOMPARE(grid.column(first).Footers.value(0).text, QStringLiteral("合  计"));
        QCOMPARE(grid.column(first + 1).Footers.value(0).kind, YkGridFooter::Count);
    }
};

QTEST_MAIN(TestReceiptListKinds)
#include "tst_receiptlistkinds.moc"
