/*
 * Prints three single-page sheets for the finance office: the summary of chosen receipts, the
 * summary of chosen returns, and the payment notice that nets returns against receipts. Each takes
 * lists of quoted numbers, strips them to one comma-joined text and binds that text to aggregate
 * queries whose results become Money values. The two summaries fill a SummaryPage and share one
 * drawing routine, while the notice draws its own page or sends a row of named texts to a site
 * template. Discounts enter the purchase amount and the price difference differently, so the order
 * of the subtractions matters.
 */
#include "printing/printsummaries.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasjob.h"
#include "printing/frmtpl_preview.h"
#include "printing/printpreview.h"

#include <QPagedPaintDevice>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// Capital figures of an amount; withSign puts "-" before a negative one. An amount out
// of the routine's range shows its message and leaves the capital empty.
QString Capitals(Money amount, bool withSign)
{
    // The conversion gets the absolute value, so the minus has to be put back by hand. It is added
    // only to a non-empty text, which keeps a failed conversion from printing as a lone "-".
    const QString text = MoneyToChinese(std::abs(amount.ToDouble()));
    return !text.isEmpty() && withSign && amount.Units() < 0 ? QStringLiteral("-") + text : text;
}

QString Figure(Money amount)
{
    return MoneyText(amount.ToDouble());
}

Money MoneyOf(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    // A SUM returns one row even when nothing matches, so the default Money covers just a
    // statement that yields no row at all.
    return q.next() ? Money::FromVariant(q.value(0)) : Money();
}

QString TextOf(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    // Only the first row is read, so a statement that can match several rows must bring its own
    // ORDER BY to make the choice definite.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QStringList TextsOf(const QString &sql, const QVariantList &params)
{
    QStringList texts;
    QSqlQuery q = His().exec(sql, params);
    while (q.next())
        texts << q.value(0).toString().trimmed();
    return texts;
}

// "#,##0.00"
QString GroupedFigure(Money amount)
{
    QString digits = MoneyText(std::abs(amount.ToDouble()));
    // Commas go in from right to left, so an insertion never shifts a position still to come. For
    // 1234567.89 the point is at 7: a comma at 4, then at 1, gives 1,234,567.89. The test i > 0
    // stops 123456.00 from starting with a comma. The sign is added last, because a leading "-"
    // would count as a digit and turn -123456.00 into "-,123,456.00".
    for (int i = digits.indexOf(QLatin1Char('.')) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return amount.Units() < 0 ? QStringLiteral("-") + digits : digits;
}

// The numbers bound as one text that the statement splits: nothing of the list
// reaches the statement's text.
const QString InListSql = QStringLiteral(" = ANY(string_to_array(?, ','))");

// One page shown in the preview, from which the user prints it, also where a printer
// is at hand: these sheets go to the finance office and are looked at first.
void PrintPage(const QString &jobName, const std::function<void(TCanvasPrintJob &)> &draw)
{
    // Begin and End have to enclose the drawing, so a draw callback just prints rows and may
    // return early. The callback is held by reference together with the job name, and both are
    // valid only until this function returns.
    ShowPrintPreview(jobName, [&](QPagedPaintDevice &device) {
        TCanvasPrintJob job(device, jobName);
        job.Begin();
        draw(job);
        job.End();
    });
}

struct Supplier {
    QString name, bank, account;
};

Supplier SupplierOf(const QVariant &code)
{
    // The column is cast to text and the code trimmed, so the caller may pass a number or a text.
    // A code without a match gives three empty texts, and the page then shows the captions alone.
    QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWMC, KHYY00, YHZH00 FROM BM_YPGHDW WHERE GHDWNM::text = ?"),
                             {code.toString().trimmed()});
    if (!q.next())
        return {};
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

// An amount line: caption, capitals, "小写：" and the figure.
void AmountRow(TCanvasPrintJob &job, const QString &caption, const QString &capitals, const QString &figure)
{
    // 14 + 36 + 22 = 72, the full width used by the other rows of these pages.
    job.PrintRow({{caption, 14}, {capitals, 36}, {QStringLiteral("小写：") + figure, 22}}, false, job.HeadingFont);
}

// The one page of a summary: its captions and its amounts as capitals and figures.
struct SummaryPage {
    QString title, request, numbersCaption, numbers, className, payeeCaption, settlement, invoices;
    Supplier supplier;
    // In each pair the first text is the amount in capitals and the second the figure, the order
    // in which AmountRow takes them.
    QPair<QString, QString> purchase, retail, difference, discount;
    // Site 4 only: the receipt kind and the discounted drugs, one "name:sum" each.
    bool withKind = false;
    QString kind;
    QStringList discountedDrugs;
};

void PrintSummaryPage(const QString &jobName, const SummaryPage &page)
{
    // Read before the preview starts, so the date does not change if the page is drawn more than
    // once.
    const QString printDate = ServerDate();
    PrintPage(jobName, [&](TCanvasPrintJob &job) {
        job.PrintRow({{PadLeftBytes(page.title, 44), 72}}, false, job.TitleFont);
        job.PrintRow({{QString(), 50}, {QStringLiteral(" 年   月    日"), 22}}, false, job.HeadingFont);
        job.PrintRow({{page.request, 72}}, false, job.HeadingFont);
        job.PrintRow({{QStringLiteral("药品类别：") + page.className, 72}}, false, job.HeadingFont);
        job.PrintRow({{page.numbersCaption + page.numbers, 72}}, false, job.HeadingFont);
        AmountRow(job, QStringLiteral("购进总金额："), page.purchase.first, page.purchase.second);
        job.PrintRow({{page.payeeCaption + page.supplier.name, 72}}, false, job.HeadingFont);
        job.PrintRow({{QStringLiteral("开户行:") + page.supplier.bank, 36},
                      {QStringLiteral("账号:") + page.supplier.account, 36}},
                     false, job.HeadingFont);
        job.PrintRow(
            {{QStringLiteral("结算方式：") + page.settlement, 36}, {QStringLiteral("发票张数：") + page.invoices, 36}},
            false, job.HeadingFont);
        AmountRow(job, QStringLiteral("零售总金额："), page.retail.first, page.retail.second);
        AmountRow(job, QStringLiteral("差价总金额："), page.difference.first, page.difference.second);
        AmountRow(job, QStringLiteral("折让总金额："), page.discount.first, page.discount.second);
        if (page.withKind) {
            job.PrintRow({{QStringLiteral("入库类型：") + page.kind, 72}}, false, job.HeadingFont);
            // At least one row is printed, so the caption appears even when no drug has a
            // discount; value(i) then gives an empty text instead of reading past the end. With
            // three drugs there are three rows, and the caption stands on the first alone.
            for (qsizetype i = 0; i < qMax<qsizetype>(1, page.discountedDrugs.size()); ++i)
                job.PrintRow(
                    {{i == 0 ? QStringLiteral("其      中：") : QString(), 14}, {page.discountedDrugs.value(i), 58}},
                    false, job.HeadingFont);
        }
        job.PrintBlankLine(job.HeadingFont);
        job.PrintRow({{QStringLiteral("主管领导："), 14},
                      {QStringLiteral("分管领导："), 14},
                      {QStringLiteral("财务科："), 12},
                      {QStringLiteral("药剂科负责人："), 16},
                      {QStringLiteral("采购员："), 16}},
                     false, job.HeadingFont);
        job.PrintRow({{QString(), 42}, {QStringLiteral("打印日期:") + printDate, 30}}, false, job.HeadingFont);
    });
}

} // namespace

QStringList NumbersOfQuotedList(const QString &quotedList)
{
    QStringList out;
    // Accepts quoted and plain numbers and keeps their order. "'R1', R2,,''" gives R1 and R2: the
    // empty piece is skipped by the split, and '' becomes empty once its quotes are gone. The
    // numbers must be trimmed, because the statements compare them exactly, blanks included.
    for (QString n : quotedList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        // The size test keeps a single quote character from being taken for both the opening and
        // the closing one.
        if (n.startsWith(QLatin1Char('\'')) && n.endsWith(QLatin1Char('\'')) && n.size() >= 2)
            n = n.mid(1, n.size() - 2);
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    }
    return out;
}

void PrintReceiptSummary(const QString &RKDH00List)
{
    const QString numbers = NumbersOfQuotedList(RKDH00List).join(QLatin1Char(','));
    // An empty text would split into an empty array and match no row, so the user is told before
    // any query runs.
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的入库单号."));
        return;
    }
    // The whole list is one parameter however many numbers it holds. A number listed twice does
    // not double an amount, since = ANY only tests whether a row belongs to the list.
    const QVariantList p{numbers};
    const Money discount =
        MoneyOf(QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPRKD0 WHERE RKDH00") + InListSql, p); // heads' discounts
    const QString invoices =
        TextOf(QStringLiteral("SELECT COUNT(DISTINCT FPH000) FROM YK_YPRKMX WHERE RKDH00") + InListSql, p);
    // The purchase before any discount. Each line is rounded before the sum, and a line without
    // YGJDJ0 brings in its stored amount.
    const Money gross = MoneyOf(
        QStringLiteral("SELECT SUM(COALESCE(ROUND(YGJDJ0*RKSL00,2),GJJE00)) FROM YK_YPRKMX WHERE RKDH00") + InListSql,
        p);
    const Money retail =
        MoneyOf(QStringLiteral("SELECT SUM(ROUND(LSDJ00*RKSL00,2)) FROM YK_YPRKMX WHERE RKDH00") + InListSql, p);
    // The page has room for one class, so it takes that of the first line of the lowest receipt
    // number. Receipts of mixed classes still show this one.
    const QString className = TextOf(QStringLiteral("SELECT L.LBMC00 FROM YK_YPRKMX X JOIN BM_YD0000 D ON"
                                                    " D.YPNM00 = X.YPNM00 JOIN BM_YPLB00 L ON L.LBBH00 = D.LBBH00"
                                                    " WHERE X.RKDH00") +
                                         InListSql + QStringLiteral(" ORDER BY X.RKDH00, X.YPRKPC LIMIT 1"),
                                     p);
    // Settlement kind and supplier also come from the lowest receipt number and stand for the
    // whole selection, while the amounts cover all the chosen receipts.
    QSqlQuery head = His().exec(QStringLiteral("SELECT (SELECT FKFSMC FROM BM_FKFS00 F WHERE F.FKFSBH = H.FKFSBH),"
                                               " H.GHDWNM FROM YK_YPRKD0 H WHERE H.RKDH00") +
                                    InListSql + QStringLiteral(" ORDER BY H.RKDH00 LIMIT 1"),
                                p);
    const bool hasHead = head.next();
    const QString settlement = hasHead ? head.value(0).toString().trimmed() : QString();
    const Supplier supplier = hasHead ? SupplierOf(head.value(1)) : Supplier{};

    // With a gross of 100.00, a discount of 5.00 and a retail of 130.00 the page shows a purchase
    // of 95.00 and a difference of 30.00. Taking the difference from the reduced purchase would
    // give 35.00 and count the discount as margin.
    const Money purchase = gross - discount;
    const Money difference = retail - gross; // before the discount
    Money shownDiscount = discount;
    SummaryPage page;
    if (IsSite(Site::S4)) {
        // The discounts of the lines, drug by drug; the purchase keeps the heads' discount.
        page.withKind = true;
        page.kind = TextOf(QStringLiteral("SELECT K.RKLXMC FROM YK_YPRKD0 H JOIN BM_YKRKLX K ON K.RKLXBH = H.RKLXBH"
                                          " WHERE H.RKDH00") +
                               InListSql + QStringLiteral(" ORDER BY H.RKDH00 LIMIT 1"),
                           p);
        // FM removes the padding that TO_CHAR would put before the number, and the 0 ahead of the
        // point keeps half a unit as 0.50 rather than .50.
        QSqlQuery drugs = His().exec(QStringLiteral("SELECT B.YPMC00, TO_CHAR(SUM(B.ZKJE00), 'FM99990.00')"
                                                    " FROM YK_YPRKMX B WHERE B.ZKJE00 <> 0 AND B.RKDH00") +
                                         InListSql + QStringLiteral(" GROUP BY B.YPMC00 ORDER BY B.YPMC00"),
                                     p);
        while (drugs.next())
            page.discountedDrugs << drugs.value(0).toString().trimmed() + QLatin1Char(':') + drugs.value(1).toString();
        // Replaces just the printed discount, so that it agrees with the drugs listed under it.
        // The purchase was worked out above from the heads' discount and stays as it is.
        shownDiscount =
            MoneyOf(QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPRKMX WHERE ZKJE00 <> 0 AND RKDH00") + InListSql, p);
    }
    page.title = QStringLiteral("入 库 单 汇 总 表 ");
    page.request = QStringLiteral("财务科：以下药品已采购入库，请予以付款：");
    page.numbersCaption = QStringLiteral("入库单号：");
    page.numbers = numbers;
    page.className = className;
    page.payeeCaption = QStringLiteral("收款单位:");
    page.supplier = supplier;
    page.settlement = settlement;
    page.invoices = invoices;
    page.purchase = {Capitals(purchase, false), Figure(purchase)};
    page.retail = {Capitals(retail, false), Figure(retail)};
    // The difference turns negative when the goods cost more than their retail value, so its
    // capitals are the ones here that ask for a minus.
    page.difference = {Capitals(difference, true), Figure(difference)};
    page.discount = {Capitals(shownDiscount, false), Figure(shownDiscount)};
    PrintSummaryPage(QStringLiteral("入库单汇总表"), page);
}

void PrintReturnSummary(const QString &YPQLDHList)
{
    const QString numbers = NumbersOfQuotedList(YPQLDHList).join(QLatin1Char(','));
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的退货单号."));
        return;
    }
    const QVariantList p{numbers};
    // The invoice numbers are read from the request lines in YK_YPQLMX, but the amounts come from
    // the issue lines in YK_YPCKMX, with the quantity CKSL00. Both are tied to the return by
    // YPQLDH.
    const QString invoices =
        TextOf(QStringLiteral("SELECT COUNT(DISTINCT FPH000) FROM YK_YPQLMX WHERE YPQLDH") + InListSql, p);
    const Money purchase =
        MoneyOf(QStringLiteral("SELECT SUM(ROUND(GJDJ00*CKSL00,2)) FROM YK_YPCKMX WHERE YPQLDH") + InListSql, p);
    const Money retail =
        MoneyOf(QStringLiteral("SELECT SUM(ROUND(LSDJ00*CKSL00,2)) FROM YK_YPCKMX WHERE YPQLDH") + InListSql, p);
    const QString className = TextOf(QStringLiteral("SELECT L.LBMC00 FROM YK_YPCKMX X JOIN BM_YD0000 D ON"
                                                    " D.YPNM00 = X.YPNM00 JOIN BM_YPLB00 L ON L.LBBH00 = D.LBBH00"
                                                    " WHERE X.YPQLDH") +
                                         InListSql + QStringLiteral(" ORDER BY X.YPQLDH, X.YPCKPC LIMIT 1"),
                                     p);
    // The supplier is taken from the lowest return number and printed for the whole selection.
    const QString supplierCode = TextOf(QStringLiteral("SELECT CKQXBH FROM YK_YPQLD0 WHERE YPQLDH") + InListSql +
                                            QStringLiteral(" ORDER BY YPQLDH LIMIT 1"),
                                        p);
    // No discount is involved here, so the purchase can be subtracted as it stands.
    const Money difference = retail - purchase;
    SummaryPage page;
    page.title = QStringLiteral("退 货 单 汇 总 表");
    page.request = QStringLiteral("财务科：以下药品已退货出库，请予以扣减：");
    page.numbersCaption = QStringLiteral("退货单号：");
    page.numbers = numbers;
    page.className = className;
    page.payeeCaption = QStringLiteral("供货单位:");
    page.supplier = SupplierOf(supplierCode);
    page.invoices = invoices;
    page.purchase = {Capitals(purchase, false), Figure(purchase)};
    page.retail = {Capitals(retail, false), Figure(retail)};
    page.difference = {Capitals(difference, true), Figure(difference)};
    // A return carries no discount and no settlement kind.
    page.discount = {QString(), QStringLiteral("0.00")};
    PrintSummaryPage(QStringLiteral("退货单汇总表"), page);
}

QStringList PaymentNoticeInvoiceLines(const QStringList &invoices)
{
    QStringList lines(5);
    const int ends[] = {10, 21, 32, 43};
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        int line = 0;
        while (line < 4 && i >= ends[line])
            ++line;
        // The comma follows the number, so a full line ends with one and only the very last number
        // has none.
        lines[line] += invoices.at(i) + (i + 1 < invoices.size() ? QStringLiteral(",") : QString());
    }
    return lines;
}

QStringList PaymentNoticeNumberLines(const QString &ReceiptNos, const QString &ReturnNos)
{
    QStringList lines(5);
    const QStringList receipts = ReceiptNos.split(QLatin1Char(','), Qt::SkipEmptyParts);
    int last = -1; // the line of the last receipt number
    for (int i = 0; i < receipts.size(); ++i) {
        const int line = i < 10 ? 0 : std::min(4, 1 + (int(i) - 10) / 14);
        if (line > 0 || !lines[0].isEmpty())
            lines[line] += QLatin1Char(',');
        lines[line] += receipts.at(i).trimmed();
        last = line;
    }
    if (!ReturnNos.trimmed().isEmpty()) {
        if (last == 4)
            lines[4] += QLatin1Char(';') + ReturnNos;
        else
            lines[last < 0 ? 1 : last + 1] = ReturnNos;
    }
    return lines;
}

void PrintPaymentNotice(const QString &ReceiptList, const QString &ReturnList, const QString &ClassName,
                        const QString &SettlementKind, const QString &SupplierId, const QString &ReceiptNos,
                        const QString &ReturnNos)
{
    // The quoted lists serve the queries, while ReceiptNos and ReturnNos are the texts laid out on
    // the paper, so the caller has to pass matching pairs. Either list may be empty; its queries
    // are then skipped and its share of the amounts stays zero.
    const QVariantList receipts{NumbersOfQuotedList(ReceiptList).join(QLatin1Char(','))};
    const QVariantList returns{NumbersOfQuotedList(ReturnList).join(QLatin1Char(','))};
    const bool hasReceipts = !receipts.first().toString().isEmpty();
    const bool hasReturns = !returns.first().toString().isEmpty();
    // When this setting is "Y", receipts of kind '10' are left out of the gross, retail and
    // wholesale sums, and their purchase is gathered in offset instead. The condition starts with
    // AND and uses the alias A, so it can only follow a statement that already has a WHERE on A.
    const bool apart = ParamCache && ParamCache->GetCS(QStringLiteral("YK_CJJESFDLGL"), QStringLiteral("N")) == "Y";
    const QString kept = apart ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM YK_YPRKD0 H WHERE H.RKDH00 = A.RKDH00"
                                                " AND H.RKLXBH = '10')")
                               : QString();

    Money discount, gross, retail, wholesale, offset;
    qint64 invoices = 0;
    if (hasReceipts) {
        // The discount and the invoice count do not use the kind condition, so they cover kind
        // '10' receipts as well.
        discount += MoneyOf(QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPRKD0 WHERE RKDH00") + InListSql, receipts);
        invoices +=
            TextOf(QStringLiteral("SELECT COUNT(DISTINCT FPH000) FROM YK_YPRKMX WHERE RKDH00") + InListSql, receipts)
                .toLongLong();
        const QString from = QStringLiteral(" FROM YK_YPRKMX A WHERE A.RKDH00") + InListSql;
        gross += MoneyOf(QStringLiteral("SELECT SUM(COALESCE(ROUND(A.YGJDJ0*A.RKSL00,2),A.GJJE00))") + from + kept,
                         receipts);
        retail += MoneyOf(QStringLiteral("SELECT SUM(ROUND(A.LSDJ00*A.RKSL00,2))") + from + kept, receipts);
        wholesale += MoneyOf(QStringLiteral("SELECT SUM(ROUND(A.PFDJ00*A.RKSL00,2))") + from + kept, receipts);
        // The exact counterpart of the condition in kept: a line goes either into gross or into
        // offset, never into both.
        if (apart)
            offset = MoneyOf(QStringLiteral("SELECT SUM(COALESCE(ROUND(A.YGJDJ0*A.RKSL00,2),A.GJJE00))") + from +
                                 QStringLiteral(" AND EXISTS (SELECT 1 FROM YK_YPRKD0 H WHERE H.RKDH00 = A.RKDH00"
                                                " AND H.RKLXBH = '10')"),
                             receipts);
    }
    if (hasReturns) {
        // From here discount is the net one, receipts less returns.
        discount =
            discount - MoneyOf(QStringLiteral("SELECT SUM(ZKJE00) FROM YK_YPQLD0 WHERE YPQLDH") + InListSql, returns);
        invoices +=
            TextOf(QStringLiteral("SELECT COUNT(DISTINCT FPH000) FROM YK_YPQLMX WHERE YPQLDH") + InListSql, returns)
                .toLongLong();
    }
    // The net discount is taken off before the returns' purchase. Receipts of 100.00 with 5.00
    // discount and returns of 20.00 with 1.00 discount give 100 - 4 = 96, then 96 - 20 = 76.
    gross = gross - discount;
    if (hasReturns) {
        const QString from = QStringLiteral(" FROM YK_YPCKMX A WHERE A.YPQLDH") + InListSql;
        gross = gross - MoneyOf(QStringLiteral("SELECT SUM(ROUND(A.GJDJ00*A.CKSL00,2))") + from, returns);
        retail = retail - MoneyOf(QStringLiteral("SELECT SUM(ROUND(A.LSDJ00*A.CKSL00,2))") + from, returns);
        wholesale = wholesale - MoneyOf(QStringLiteral("SELECT SUM(ROUND(A.PFDJ00*A.CKSL00,2))") + from, returns);
    }
    // gross is already reduced by the discount, so subtracting the discount again restores the
    // full purchase. With a gross of 76, a discount of 4 and a net retail of 104 the difference is
    // 104 - 76 - 4 = 24, the same as 104 - 80.
    const Money difference = retail - gross - discount; // retail less the purchase before the discount
    // Site 6 shows wholesale less purchase as its discount. This has to come after the difference,
    // which still needs the discount from the heads.
    if (IsSite(Site::S6))
        discount = wholesale - gross;
    // The purchase set apart is still owed to the supplier, so it returns in the amount to pay,
    // while the retail sum and the difference stay without it.
    const Money pay = gross + offset;
    const Supplier supplier = SupplierOf(SupplierId);
    const QStringList numberLines = PaymentNoticeNumberLines(ReceiptNos, ReturnNos);
    const bool site6 = IsSite(Site::S6);
    const bool site10 = IsSite(Site::S10);

    // Sites 6 and 10 keep their own built-in sheets whatever the parameters say. Elsewhere both
    // parameters must differ from "0"; otherwise the standard page is drawn.
    if (!site6 && !site10 && ParamYK_FKTZSDYFS != QLatin1String("0") && ParamYK_FKTZSDYZDYID != QLatin1String("0")) {
        // One row of named texts for the site's template, every value bound.
        QStringList invoiceNumbers;
        // Numbers of receipts come first, then those of returns, each group sorted and free of
        // duplicates within itself. Blank numbers are left out here so that they take no place on
        // the five lines.
        if (hasReceipts)
            invoiceNumbers += TextsOf(QStringLiteral("SELECT DISTINCT FPH000 FROM YK_YPRKMX WHERE RKDH00") + InListSql +
                                          QStringLiteral(" AND COALESCE(TRIM(FPH000), '') <> '' ORDER BY FPH000"),
                                      receipts);
        if (hasReturns)
            invoiceNumbers += TextsOf(QStringLiteral("SELECT DISTINCT FPH000 FROM YK_YPQLMX WHERE YPQLDH") + InListSql +
                                          QStringLiteral(" AND COALESCE(TRIM(FPH000), '') <> '' ORDER BY FPH000"),
                                      returns);
        const QStringList invoiceLines = PaymentNoticeInvoiceLines(invoiceNumbers);
        // An empty text is passed on as one blank, so these columns never carry an empty string.
        const auto text = [](const QString &v) { return v.isEmpty() ? QStringLiteral(" ") : v; };
        const auto figure = [](Money m) { return GroupedFigure(m); };
        QList<QPair<QString, QString>> columns;
        // Gives RKDH01 to RKDH05; the five FPH columns further down are built the same way. Both
        // helpers return exactly five lines, so at(i) stays in range.
        for (int i = 0; i < 5; ++i)
            columns.append({QStringLiteral("RKDH0%1").arg(i + 1), text(numberLines.at(i))});
        columns += {{QStringLiteral("YPLB00"), text(ClassName)},
                    {QStringLiteral("FKFS00"), text(SettlementKind)},
                    {QStringLiteral("FPS000"), QString::number(invoices)},
                    {QStringLiteral("KHYY00"), text(supplier.bank)},
                    {QStringLiteral("YHZH00"), text(supplier.account)},
                    {QStringLiteral("GHDWMC"), text(supplier.name)},
                    {QStringLiteral("FKZJE_XX"), figure(pay)},
                    {QStringLiteral("LSZJE_XX"), figure(retail)},
                    {QStringLiteral("ZRZJE0_XX"), figure(discount)},
                    {QStringLiteral("CJZJE_XX"), figure(difference)},
                    {QStringLiteral("FKZJE_DX"), text(Capitals(pay, true))},
                    {QStringLiteral("LSZJE_DX"), text(Capitals(retail, true))},
                    {QStringLiteral("ZRZJE0_DX"), text(Capitals(discount, true))},
                    {QStringLiteral("CJZJE_DX"), text(Capitals(difference, true))}};
        for (int i = 0; i < 5; ++i)
            columns.append({QStringLiteral("FPH00%1").arg(i + 1), text(invoiceLines.at(i))});
        columns += {{QStringLiteral("fRKCJZJE_XX"), figure(offset)},
                    {QStringLiteral("sRKCJZJE_DX"), text(Capitals(offset, true))},
                    {QStringLiteral("GJZJE_XX"), figure(gross)},
                    {QStringLiteral("GJZJE_DX"), text(Capitals(gross, true))}};
        QString sql = QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY.MM.DD') AS DYRQ00");
        QVariantList params;
        // Statement and parameters grow in the same pass, so the placeholders and the values keep
        // the same order. Only the fixed column names enter the statement's text, and the cast
        // gives each bound value a definite type. The print date is computed by the server and
        // takes no parameter.
        for (const auto &[name, value] : columns) {
            sql += QStringLiteral(", ?::text AS ") + name;
            params << value;
        }
        PrintByTemplateSingle(sql, QStringLiteral("0"), ParamYK_FKTZSDYZDYID, params);
        return;
    }

    const bool site11 = IsSite(Site::S11);
    const QString printDate = ServerDate();
    // The callback uses the amounts and texts above by reference and runs no query of its own, so
    // everything it prints has to be worked out before this call.
    PrintPage(QStringLiteral("付款通知书"), [&](TCanvasPrintJob &job) {
        const QString title =
            site6 ? HospitalFullName + QStringLiteral("药品购入发票清单汇总表") : QStringLiteral("付 款 通 知 书");
        job.PrintRow({{PadLeftBytes(title, 44), 72}}, false, job.TitleFont);
        job.PrintRow({{QString(), 50}, {QStringLiteral(" 年   月    日"), 22}}, false, job.HeadingFont);
        job.PrintRow({{QStringLiteral("财务科：以下药品已采购入库，请予以付款："), 72}}, false, job.HeadingFont);
        if (site10) {
            // The class and the numbers in one free block, plain as everywhere else they print:
            // the quotes belong to the statement, not to the paper.
            job.PrintRow({{QStringLiteral("药品类别：") + ClassName + QStringLiteral("  入库单号：") +
                               receipts.first().toString(),
                           72}},
                         false, job.HeadingFont);
            job.PrintRow({{QStringLiteral("退货单号：") + returns.first().toString(), 72}}, false, job.HeadingFont);
        } else {
            job.PrintRow({{QStringLiteral("药品类别：") + ClassName, 72}}, false, job.HeadingFont);
            job.PrintRow({{QStringLiteral("入库单号：") + numberLines.at(0), 72}}, false, job.HeadingFont);
            for (int i = 1; i < 5; ++i)
                if (!numberLines.at(i).isEmpty())
                    job.PrintRow({{QStringLiteral("          ") + numberLines.at(i), 72}}, false, job.HeadingFont);
        }
        AmountRow(job, QStringLiteral("付款总金额："), Capitals(pay, true), Figure(pay));
        job.PrintRow({{QStringLiteral("收款单位:") + supplier.name, 72}}, false, job.HeadingFont);
        job.PrintRow(
            {{QStringLiteral("开户行:") + supplier.bank, 36}, {QStringLiteral("账号:") + supplier.account, 36}}, false,
            job.HeadingFont);
        job.PrintRow(
            {{QStringLiteral("结算方式：") + SettlementKind, 36},
             {(site11 ? QStringLiteral("附件张数:") : QStringLiteral("发票张数：")) + QString::number(invoices), 36}},
            false, job.HeadingFont);
        AmountRow(job, QStringLiteral("零售总金额："), Capitals(retail, true), Figure(retail));
        AmountRow(job, site6 ? QStringLiteral("进销差价总金额：") : QStringLiteral("差价总金额："),
                  Capitals(difference, true), Figure(difference));
        AmountRow(job, site6 ? QStringLiteral("折扣总金额：") : QStringLiteral("折让总金额："),
                  Capitals(discount, true), Figure(discount));
        // Sites 6 and 10 have no row for the amount set apart.
        if (!site6 && !site10)
            AmountRow(job, QStringLiteral("冲价总金额："), Capitals(offset, true), Figure(offset));
        job.PrintBlankLine(job.HeadingFont);
        // Site 6 ends with its own six signatures, 6 times 12 = 72, and has no print date row. The
        // return leaves just this callback, so PrintPage still ends the job.
        if (site6) {
            job.PrintRow({{QStringLiteral("采购员："), 12},
                          {QStringLiteral("验收："), 12},
                          {QStringLiteral("院领导："), 12},
                          {QStringLiteral("药剂科："), 12},
                          {QStringLiteral("药品会计："), 12},
                          {QStringLiteral("分管领导："), 12}},
                         false, job.HeadingFont);
            return;
        }
        // Both signature rows add up to 72, so changing one width means adjusting another in the
        // same row.
        if (site11) {
            job.PrintRow({{QStringLiteral("药剂科负责人:"), 14},
                          {QStringLiteral("采购员:"), 12},
                          {QStringLiteral("药品会计:"), 12},
                          {QStringLiteral("主管:"), 10},
                          {QStringLiteral("财务科长:"), 12},
                          {QStringLiteral("财务科审核:"), 12}},
                         false, job.HeadingFont);
        } else {
            job.PrintRow({{QStringLiteral("主管领导："), 14},
                          {QStringLiteral("分管领导："), 14},
                          {QStringLiteral("财务科："), 12},
                          {QStringLiteral("药剂科负责人："), 16},
                          {QStringLiteral("药品会计："), 16}},
                         false, job.HeadingFont);
        }
        job.PrintRow({{QString(), 42}, {QStringLiteral("打印日期:") + printDate, 30}}, false, job.HeadingFont);
    });
}
