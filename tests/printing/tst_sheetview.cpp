// The sheet shown in a table view and printed through the canvas job.
#include "pdfcapture.h"
#include "printing/abortform.h"
#include "printing/sheetview.h"

#include <QTableView>
#include <QTest>

namespace {

// Checks one small sample sheet twice: through SheetTableModel in a QTableView, and printed by
// PrintSheet to a captured PDF. Sample builds the sheet for both tests, so a change to its cells,
// merge or page break affects the expectations of each. SilentAbort lets the print job run to its
// end without a window.
class SilentAbort : public IAbortDialog
{
public:
    void Show() override {}
    void ProcessMessages() override {}
    void Hide() override {}
};

// Builds four rows by three columns. Ranges read first row, first column, last row, last column,
// both ends included, so {0, 0, 0, 2} is the title across all three columns.
Sheet Sample()
{
    Sheet s;
    s.SetText(0, 0, QStringLiteral("药品入库明细"));
    s.Merge({0, 0, 0, 2});
    SheetFont bold;
    bold.bold = true;
    bold.size = 14;
    s.SetFont({0, 0, 0, 2}, bold);
    s.SetAlignment({0, 0, 0, 2}, SheetHAlign::Centre, SheetVAlign::Centre);
    s.SetText(1, 0, QStringLiteral("名称"));
    s.SetText(1, 1, QStringLiteral("数量"));
    s.SetText(1, 2, QStringLiteral("金额"));
    s.SetText(2, 0, QStringLiteral("阿莫西林"));
    s.SetValue(2, 1, 12.5);
    s.SetValue(2, 2, 40);
    s.SetText(3, 0, QStringLiteral("板蓝根"));
    s.SetBorder({1, 0, 3, 2}, true);
    s.SetColumnWidth(0, 20);
    // The break falls behind row 2: the title, headings and 阿莫西林 stay on the first page and 板蓝根
    // starts the second.
    s.AddPageBreak(2);
    return s;
}

} // namespace

class TestSheetView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewShowsCellsFontsAndMerges()
    {
        const Sheet s = Sample();
        QTableView view;
        SheetTableModel model(&s);
        ShowSheet(&view, &model);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("12.5"));
        QVERIFY(model.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.index(2, 0).data(Qt::FontRole).value<QFont>().bold());
        // The role holds horizontal and vertical flags together, so the mask picks out the
        // horizontal one.
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter, int(Qt::AlignHCenter));
        QCOMPARE(view.columnSpan(0, 0), 3);
        QVERIFY(view.columnWidth(0) > view.columnWidth(1));
    }

    void printsRowsAndPageBreaks()
    {
        PdfCapture pdf;
        SilentAbort silent;
        SetAbortDialog(&silent);
        PrintSheet(Sample(), QStringLiteral("表格打印"));
        // Unhooked before the first check, because a failing QCOMPARE returns at once and would
        // leave the pointer to a local object behind.
        SetAbortDialog(nullptr);
        QCOMPARE(pdf.files.size(), 1);
        const QString text = pdf.lastText();
        QCOMPARE(Pages(text), 2);
        const QStringList pages = text.split(u'\f');
        QVERIFY(Squeezed(pages.at(0)).contains(QStringLiteral("药品入库明细")));
        // Three cells run together: 阿莫西林, 12.5 and 40.
        QVERIFY(Squeezed(pages.at(0)).contains(QStringLiteral("阿莫西林12.540")));
        QVERIFY(Squeezed(pages.at(1)).contains(QStringLiteral("板蓝根")));
    }
};

QTEST_MAIN(TestSheetView)
#include "tst_sheetview.moc"
