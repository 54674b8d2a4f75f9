/*
 * Builds one-page summary sheets for a chosen set of stock documents and shows them in the print
 * preview. Both public functions follow the same path: pick captions by Kind, refuse an empty
 * list, cut the list's closing comma, have the database sum the lines, then pass the totals to the
 * shared page layout. The quoted list serves twice, as the filter of the query and as the numbers
 * printed on the sheet. Totals are fetched before the preview opens, so drawing the page runs no
 * summing query.
 */
#include "printing/printsummarysheets.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasjob.h"
#include "printing/printpreview.h"
#include "printing/printsummaries.h"

#include <QPagedPaintDevice>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// The captions that differ between the four sheets.
struct SheetCaptions {
    // All but emptyMessage are printed; that one is shown to the user when nothing was chosen.
    QString title, deptCaption, numbersCaption, thirdSignature, emptyMessage;
};

// Capital figures of an amount; a negative one gets a leading "-". An amount out of the
// routine's range shows its message and leaves the capitals empty.
QString Capitals(Money amount)
{
    // The sign is taken off before conversion and put back from the amount's units, so -30.00
    // gives "-" and the capitals of 30. An empty conversion stays empty rather than becoming a
    // lone "-".
    const QString text = MoneyToChinese(std::abs(amount.ToDouble()));
    return !text.isEmpty() && amount.Units() < 0 ? QStringLiteral("-") + text : text;
}

// retail holds the wholesale sum when the issue summary runs at wholesale prices; the caption
// printed beside it changes to match.
struct Totals {
    Money purchase, retail;
};

// The numbers reach the statement as one bound text that it splits.
Totals SumOf(const QString &purchaseSum, const QString &retailSum, const QString &table, const QString &keyColumn,
             const QString &list)
{
    // Only the numbers are bound. The sums, table and key column are pasted into the statement as
    // they are, so callers must pass fixed text, never user input. ANY tests membership, so a
    // number repeated in the list does not count its rows twice.
    QSqlQuery q = His().exec(QStringLiteral("SELECT ") + purchaseSum + QStringLiteral(", ") + retailSum +
                                 QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + keyColumn +
                                 QStringLiteral(" = ANY(string_to_array(?, ','))"),
                             {NumbersOfQuotedList(list).join(QLatin1Char(','))});
    if (!q.next())
        return {};
    // The order must match the SELECT: purchase first, then retail. Swapping them would turn the
    // sign of the difference.
    return {Money::FromVariant(q.value(0)), Money::FromVariant(q.value(1))};
}

// One page shown in the preview, from which the user prints it, also where a printer
// is at hand: these sheets go to the finance office and are looked at first.
void PrintSheetPage(const QString &jobName, const std::function<void(TCanvasPrintJob &)> &draw)
{
    // The callback captures by reference, so the preview has to finish with it before this call
    // returns. Each run makes its own job on the device it is given.
    ShowPrintPreview(jobName, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, jobName);
        job.Begin();
        draw(job);
        job.End();
    });
}

// The number lines, each as wide as 70 characters: the numbers without the quotes the
// statement needs, "," between them, a line ending only between two numbers. The first
// three boxes are always there; the fourth grows over as many lines as the rest take.
QStringList NumberLines(const QString &list)
{
    const QStringList numbers = NumbersOfQuotedList(list);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString piece = i + 1 < numbers.size() ? numbers.at(i) + QLatin1Char(',') : numbers.at(i);
        // The comma counts towards the width. With 10-character numbers a piece is 11, so six fill
        // 66 and the seventh starts a new line. The isEmpty test lets a number longer than 70
        // stand alone without an empty line before it.
        if (!line.isEmpty() && line.size() + piece.size() > 70) {
            lines << line;
            line.clear();
        }
        line += piece;
    }
    if (!line.isEmpty())
        lines << line;
    // Pads short lists only: two lines become four, while five stay five.
    while (lines.size() < 4)
        lines << QString();
    return lines;
}

void PrintSheet(const SheetCaptions &captions, const QString &retailCaption, const QString &list, const QString &period,
                const QString &dept, Totals totals)
{
    // Negative when the purchase total is higher: retail 120.00 less purchase 150.00 gives -30.00.
    const Money difference = totals.retail - totals.purchase;
    // Read once outside the drawing callback, so drawing the page again shows the same date.
    const QString printDate = ServerDate();
    PrintSheetPage(captions.title.simplified(), [&](TCanvasPrintJob &job) {
        // A copy, so the size and underline set here leave the job's own title font unchanged.
        QFont title = job.TitleFont;
        title.setPointSize(22);
        title.setBold(true);
        title.setUnderline(true);
        const QFont &font = job.HeadingFont;
        job.PrintRow({{PadLeftBytes(captions.title, 40), 72}}, false, title);
        job.PrintBlankLine(font);
        // The widths of each row add up to 72, here 44 + 28, which keeps the right edges in line;
        // keep that sum when changing a column.
        job.PrintRow({{QStringLiteral("部门：") + SessionDeptName, 44}, {QStringLiteral("日期:") + period, 28}}, false,
                     font);
        job.PrintRow({{captions.deptCaption + dept, 72}}, true, font);
        auto amountBox = [&](const QString &caption, Money amount) {
            job.PrintRow({{caption + Capitals(amount), 50}, {QStringLiteral("小写：") + amount.Format(0), 22}}, true,
                         font);
        };
        amountBox(retailCaption, totals.retail);
        amountBox(QStringLiteral("购进总金额："), totals.purchase);
        amountBox(QStringLiteral("差价总金额："), difference);
        job.PrintRow({{captions.numbersCaption, 72}}, true, font);
        for (const QString &line : NumberLines(list))
            job.PrintRow({{line, 72}}, true, font);
        job.PrintBlankLine(font);
        job.PrintRow({{QStringLiteral("药品会计："), 16},
                      {QStringLiteral("仓管员："), 16},
                      {captions.thirdSignature, 16},
                      {QStringLiteral("打印日期:") + printDate, 24}},
                     false, font);
    });
}

} // namespace

void PrintIssueSummary(const QString &List, const QString &Period, const QString &Dept, int Kind)
{
    const SheetCaptions captions =
        Kind == 1 ? SheetCaptions{QStringLiteral("退 货 单 汇 总 表 "), QStringLiteral("供货单位："),
                                  QStringLiteral("退货单号："), QStringLiteral("采购员："),
                                  QStringLiteral("请先选择需要打印的退货单号.")}
                  : SheetCaptions{QStringLiteral("出 库 单 汇 总 表 "), QStringLiteral("领用部门："),
                                  QStringLiteral("出库单号："), QStringLiteral("经领人："),
                                  QStringLiteral("请先选择需要打印的出库单号.")};
    if (List.isEmpty()) {
        ShowInfo(captions.emptyMessage);
        return;
    }
    // Drops the last character unchecked: "'a','b'," becomes "'a','b'". A list passed without its
    // closing comma would lose a quote instead.
    const QString list = List.left(List.size() - 1);
    // The store parameter, not Kind, decides which table and prices are summed; Kind changes just
    // the captions and the message.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // Each line is rounded before summing, so three lines of 1.004 give 3.00, not the 3.01 that
    // rounding their sum would give. Both branches match on YPQLDH, so the list means the same
    // numbers either way.
    const Totals totals =
        wholesale ? SumOf(QStringLiteral("SUM(ROUND(GJDJ00*SFSL00,2))"), QStringLiteral("SUM(ROUND(PFDJ00*SFSL00,2))"),
                          QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH"), list)
                  : SumOf(QStringLiteral("SUM(ROUND(GJDJ00*CKSL00,2))"), QStringLiteral("SUM(ROUND(LSDJ00*CKSL00,2))"),
                          QStringLiteral("YK_YPCKMX"), QStringLiteral("YPQLDH"), list);
    PrintSheet(captions, wholesale ? QStringLiteral("批发总金额：") : QStringLiteral("零售总金额："), list, Period,
               Dept, totals);
}

void PrintStockReturnSummary(const QString &List, const QString &Period, const QString &Dept, int Kind)
{
    const SheetCaptions captions =
        Kind == 1 ? SheetCaptions{QStringLiteral("入 库 单 汇 总 表 "), QStringLiteral("供货单位："),
                                  QStringLiteral("入库单号："), QStringLiteral("采购员："),
                                  QStringLiteral("请先选择需要打印的入库单号.")}
                  : SheetCaptions{QStringLiteral("退 库 单 汇 总 表 "), QStringLiteral("退库部门："),
                                  QStringLiteral("出库单号："), QStringLiteral("经领人："),
                                  QStringLiteral("请先选择需要打印的退库单号.")};
    if (List.isEmpty()) {
        ShowInfo(captions.emptyMessage);
        return;
    }
    const QString list = List.left(List.size() - 1);
    // The purchase total adds the amounts stored on the lines, while retail is worked out as price
    // times quantity and rounded line by line. Both kinds read the same table by RKDH00, and the
    // wholesale parameter has no effect here.
    const Totals totals = SumOf(QStringLiteral("SUM(GJJE00)"), QStringLiteral("SUM(ROUND(LSDJ00*RKSL00,2))"),
                                QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00"), list);
    PrintSheet(captions, QStringLiteral("零售总金额："), list, Period, Dept, totals);
}
