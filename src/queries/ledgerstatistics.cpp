/*
 * Runs the receipt and the issue statistics as one screen whose side picks the columns, statement
 * and titles. A refresh has BuildStatement turn the conditions into SQL with bound values,
 * calcFields derive differences and totals for a row, and AfterRefresh redraw the charts from the
 * same result. Field names made of a class prefix and a figure suffix tie the statement, the grid,
 * calcFields and ScreenShow together, so renaming one means changing all four. ShowPeriod lets
 * another screen open the statistics with a given period, and a double click leads on to the
 * detail ledger. Printing and export follow the page in front.
 */
#include "queries/ledgerstatistics.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"
#include "queries/chartview.h"
#include "queries/ledgerdrill.h"
#include "queries/ledgerfigures.h"
#include "queries/yk_cktj.h"
#include "queries/yk_rktj.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QString TotalsCounterpart = QStringLiteral("9999999");
// These stand in the order of the first three ClassPrefixes and are read with the same index. The
// fourth class takes its caption from the database in ScreenShow.
const QStringList ClassCaptions = {QStringLiteral("西药"), QStringLiteral("中成药"), QStringLiteral("中草药")};

// The summary up to its first comma: "A,B" gives "A", and a text without a comma stays whole. The
// receipt statement uses this expression both in its select list and in its GROUP BY, where the
// two must be identical.
QString CutSummary()
{
    return QStringLiteral("CASE WHEN strpos(ZY0000,',')=0 THEN ZY0000 ELSE substr(ZY0000,1,strpos(ZY0000,',')-1) END");
}

// Without a parameter cache the answer is "N", the same as the default for a parameter that is not
// set.
QString CachedLedgerParam(const char *name)
{
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QStringLiteral("N")).trimmed() : QStringLiteral("N");
}

// Expects the eight digits of a "YYYYMMDD" date: "20240105" becomes "2024.01.05".
QString DottedYmd(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

QRadioButton *Radio(QWidget *owner, QButtonGroup *group, QHBoxLayout *row, const char *name, const QString &caption,
                    bool checked = false)
{
    auto *r = new QRadioButton(caption, owner);
    r->setObjectName(QLatin1String(name));
    r->setChecked(checked);
    // The button group makes the choices of one box exclude each other, so checking one in code
    // also clears the others.
    group->addButton(r);
    row->addWidget(r);
    return r;
}

} // namespace

TfrmLedgerStatistics::TfrmLedgerStatistics(Side side, QWidget *parent)
    : TfrmQueryFrame(side == Side::Receipts ? QStringLiteral("frmYK_RKTJ") : QStringLiteral("frmYK_CKTJ"),
                     side == Side::Receipts ? QStringLiteral("药品入库统计") : QStringLiteral("药品出库统计"), parent),
      m_side(side)
{
    ActivateHint = QStringLiteral("双击项目或按Enter键可查询明细");
    LoadsLayout = receipts();
    SavesLayout = receipts();
    // Only the receipt statistics sort by their titles; the ordering replaces the last line.
    SortsByTitles = receipts();
    // It takes both fields to tell rows apart, as one counterpart number can come with several
    // item texts, each in a row of its own.
    BookmarkFields = {QStringLiteral("CRBMBH"), QStringLiteral("TJXMMC")};
    Query->setObjectName(receipts() ? QStringLiteral("QueryRKTJ") : QStringLiteral("QueryCKTJ"));

    ECmbType = new TExpandComboBox(this);
    ECmbType->setObjectName(receipts() ? QStringLiteral("ECmbRKLX") : QStringLiteral("ECmbCKLX"));
    // The first entry carries an empty code, which PrefixCondition turns into a mere test for a
    // present type. Values runs parallel to the items, so each addItem needs its Values entry,
    // here and in the loop below.
    ECmbType->addItem(AllEntry);
    ECmbType->Values() << QString();
    RunHandler([this] {
        QSqlQuery q = His().exec(receipts() ? QStringLiteral("SELECT RKLXMC,RKLXBH FROM BM_YKRKLX ORDER BY RKLXBH")
                                            : QStringLiteral("SELECT CKLXMC,CKLXBH FROM BM_YKCKLX ORDER BY CKLXBH"));
        while (q.next()) {
            ECmbType->addItem(q.value(0).toString().trimmed());
            ECmbType->Values() << q.value(1).toString().trimmed();
        }
    });
    ECmbType->SetItemIndex(0);
    AddCondition(receipts() ? QStringLiteral("入库类型") : QStringLiteral("出库类型"), ECmbType, 1);
    AddPeriod(true, {2, 3, 4, 5});

    auto *row = new QHBoxLayout;
    ConditionRows->addLayout(row);
    auto group = [this, row](const QString &title) {
        auto *box = new QGroupBox(title, this);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(4, 0, 4, 0);
        row->addWidget(box);
        // The button group belongs to its box and is deleted with it; the layout is returned so
        // that the radio buttons land inside the box.
        return std::make_pair(new QButtonGroup(box), l);
    };
    auto [basis, basisRow] = group(QStringLiteral("状态"));
    RBtnQRRQ = Radio(this, basis, basisRow, "RBtnQRRQ", QStringLiteral("已确认"), true);
    RBtnSHRQ = Radio(this, basis, basisRow, "RBtnSHRQ", QStringLiteral("已审核"));
    auto [tender, tenderRow] = group(QString());
    RBtnQB = Radio(this, tender, tenderRow, "RBtnQB", QStringLiteral("全部"), true);
    RBtnZB = Radio(this, tender, tenderRow, "RBtnZB", QStringLiteral("招标"));
    RBtnFZB = Radio(this, tender, tenderRow, "RBtnFZB", QStringLiteral("非招标"));
    auto [government, governmentRow] = group(QString());
    RBtnQBZFDJ = Radio(this, government, governmentRow, "RBtnQBZFDJ", QStringLiteral("全部"), true);
    RBtnZFDJ = Radio(this, government, governmentRow, "RBtnZFDJ", QStringLiteral("政府定价"));
    RBtnFZFDJ = Radio(this, government, governmentRow, "RBtnFZFDJ", QStringLiteral("非政府定价"));
    auto [care, careRow] = group(QString());
    RBtnQJ = Radio(this, care, careRow, "RBtnQJ", QStringLiteral("全部"), true);
    RBtnJCYY = Radio(this, care, careRow, "RBtnJCYY", QStringLiteral("基层"));
    RBtnFJCYY = Radio(this, care, careRow, "RBtnFJCYY", QStringLiteral("非基层"));
    row->addStretch(1);
    Conditions->addStretch(1);
    // A change of basis closes the result until the next refresh.
    for (QRadioButton *r : {RBtnQRRQ, RBtnSHRQ})
        connect(r, &QRadioButton::clicked, this, [this] { Query->Close(); });

    // The grid moves into the first of three pages.
    auto *page = static_cast<QVBoxLayout *>(layout());
    // The place is read while the grid is still in this layout. addTab later takes the grid over
    // into the tab widget, which stands at the same place by then.
    const int at = page->indexOf(DBGridEh1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    page->insertWidget(at, PageControl1, 1);
    // The order of the three addTab calls fixes the page numbers: BtnPrintClick and
    // TbtnOutputClick take 1 for the bar chart and 2 for the pie chart.
    PageControl1->addTab(DBGridEh1, QStringLiteral("详细资料(&6)"));
    BarChart = NewChartView(this);
    BarChart->setObjectName(QStringLiteral("BarChart"));
    PieChart = NewChartView(this);
    PieChart->setObjectName(QStringLiteral("PieChart"));
    PageControl1->addTab(BarChart, QStringLiteral("柱状图(&7)"));
    PageControl1->addTab(PieChart, QStringLiteral("扇形图(&8)"));
    PageControl1->setCurrentIndex(0);

    buildColumns();
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { DBGridEh1DblClick(); }); });
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        RunHandler([this] { DBGridEh1DblClick(); });
        return true;
    };
}

void TfrmLedgerStatistics::buildColumns()
{
    auto add = [this](const QString &field, const QString &title) {
        DBGridEh1->addColumn(field, title, 90);
        // The prefix "C_" decides where a value comes from: such a field is registered as
        // calculated and must be filled by calcFields, while the others have to be columns of the
        // statement.
        if (field.startsWith(QLatin1String("C_")))
            Query->AddCalcField(field, FieldKind::Float);
    };
    add(QStringLiteral("TJXMMC"), QStringLiteral("项  目"));
    const QStringList prefixes = ClassPrefixes;
    // A field name is the class prefix followed by the figure, as in "XY" and "LSJE" giving
    // XYLSJE. ClassSums forms its aliases the same way, so a suffix changed here must change in
    // BuildStatement too.
    for (int c = 0; c < 4; ++c) {
        const QString p = prefixes.at(c);
        const QString caption = c < 3 ? ClassCaptions.at(c) : QStringLiteral("药械");
        if (receipts())
            add(p + QStringLiteral("CJJE"), caption + QStringLiteral("|冲价金额"));
        add(p + QStringLiteral("GJJE"), caption + QStringLiteral("|购进金额"));
        add(p + QStringLiteral("LSJE"), caption + QStringLiteral("|零售金额"));
        add(QStringLiteral("C_") + p + QStringLiteral("CJ"), caption + QStringLiteral("|进销差价"));
        if (receipts() && c < 3)
            add(p + QStringLiteral("ZKJE"), caption + QStringLiteral("|折让金额"));
    }
    if (receipts())
        add(QStringLiteral("C_CJJEHJ"), QStringLiteral("合计|冲价金额"));
    add(QStringLiteral("C_GJHJ"), QStringLiteral("合计|购进金额"));
    add(QStringLiteral("C_LSHJ"), QStringLiteral("合计|零售金额"));
    add(QStringLiteral("C_CJHJ"), QStringLiteral("合计|进销差价"));
    if (receipts()) {
        add(QStringLiteral("C_ZKHJ"), QStringLiteral("合计|折让金额"));
        DBGridEh1->addColumn(QStringLiteral("KHYY00"), QStringLiteral("开户银行"), 120);
        DBGridEh1->addColumn(QStringLiteral("YHZH00"), QStringLiteral("银行帐号"), 120);
    }
    // Starts at 1 to pass over the item text. The two bank columns hold text as well and keep
    // their format; the remaining columns are amounts with two decimals.
    for (int i = 1; i < DBGridEh1->columnCount(); ++i)
        if (!DBGridEh1->column(i).FieldName.startsWith(QLatin1String("KHYY")) &&
            !DBGridEh1->column(i).FieldName.startsWith(QLatin1String("YHZH")))
            DBGridEh1->column(i).DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();
    Query->OnCalcFields = [this](YkQuery &, int row) { calcFields(row); };
}

void TfrmLedgerStatistics::calcFields(int row)
{
    YkQuery *q = Query;
    // Fields are read by name from the row being calculated, not from the current record.
    auto v = [q, row](const QString &f) { return q->Value(row, f).toDouble(); };
    // Site 4 takes the discount from each class's difference of the receipts.
    const bool lessDiscount = receipts() && IsSite(Site::S4);
    QList<double> purchase, retail, diff, discount, priceDiff;
    for (const QString &p : ClassPrefixes) {
        purchase << v(p + QStringLiteral("GJJE"));
        retail << v(p + QStringLiteral("LSJE"));
        // The fourth class has no discount column of its own on the grid, but its documents'
        // discounts count in the total and, at site 4, in its difference like the others'.
        const double d = receipts() ? v(p + QStringLiteral("ZKJE")) : 0.0;
        discount << d;
        priceDiff << (receipts() ? v(p + QStringLiteral("CJJE")) : 0.0);
        // With retail 120.00, purchase 95.00 and discount 5.00 as the statement returns them, the
        // difference is 25.00, and 20.00 for receipts at site 4.
        diff << SumAmounts({retail.last(), -purchase.last(), lessDiscount ? -d : 0.0});
        q->SetCalcValue(row, QStringLiteral("C_") + p + QStringLiteral("CJ"), diff.last());
    }
    // The totals add up all four classes, including those whose columns ScreenShow hides. The
    // total difference is the sum of the class differences, so a discount taken off there is
    // carried along.
    q->SetCalcValue(row, QStringLiteral("C_GJHJ"), SumAmounts(purchase));
    q->SetCalcValue(row, QStringLiteral("C_LSHJ"), SumAmounts(retail));
    q->SetCalcValue(row, QStringLiteral("C_CJHJ"), SumAmounts(diff));
    if (receipts()) {
        q->SetCalcValue(row, QStringLiteral("C_ZKHJ"), SumAmounts(discount));
        q->SetCalcValue(row, QStringLiteral("C_CJJEHJ"), SumAmounts(priceDiff));
    }
}

void TfrmLedgerStatistics::ScreenShow()
{
    auto setVisible = [this](const QString &f, bool on) {
        // A field the grid does not have is passed over, so the steps below can name receipt
        // columns on the issue side without asking first.
        const int i = FindColumnIndex(DBGridEh1, f);
        if (i >= 0)
            DBGridEh1->setColumnVisible(i, on);
    };
    auto retitle = [this](const QString &f, const QString &title) {
        const int i = FindColumnIndex(DBGridEh1, f);
        if (i >= 0)
            DBGridEh1->column(i).Title = title;
    };
    QString category3;
    // The fourth class is shown only when the database has a name for code 3, and that name
    // replaces the caption given in buildColumns. Without one its columns are hidden, though its
    // amounts still count in the totals.
    QSqlQuery q = His().exec(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00='3'"));
    if (q.next())
        category3 = q.value(0).toString().trimmed();
    const QStringList fourth =
        receipts() ? QStringList{"YXCJJE", "YXGJJE", "YXLSJE", "C_YXCJ"} : QStringList{"YXGJJE", "YXLSJE", "C_YXCJ"};
    if (category3.isEmpty()) {
        for (const QString &f : fourth)
            setVisible(f, false);
    } else {
        retitle(QStringLiteral("YXCJJE"), category3 + QStringLiteral("|冲价金额"));
        retitle(QStringLiteral("YXGJJE"), category3 + QStringLiteral("|购进金额"));
        retitle(QStringLiteral("YXLSJE"), category3 + QStringLiteral("|零售金额"));
        retitle(QStringLiteral("C_YXCJ"), category3 + QStringLiteral("|进销差价"));
    }
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (int c = 0; c < 3; ++c) {
        const QString p = ClassPrefixes.at(c), caption = ClassCaptions.at(c);
        if (wholesale && receipts()) {
            retitle(p + QStringLiteral("GJJE"), caption + QStringLiteral("|批发金额"));
            retitle(QStringLiteral("C_") + p + QStringLiteral("CJ"), caption + QStringLiteral("|折让金额"));
            setVisible(p + QStringLiteral("ZKJE"), false);
        } else if (wholesale) {
            retitle(p + QStringLiteral("LSJE"), caption + QStringLiteral("|批发金额"));
            retitle(QStringLiteral("C_") + p + QStringLiteral("CJ"), caption + QStringLiteral("|差价"));
        }
    }
    // At site 13 the receipt grid keeps the purchase figures of the western drugs and the
    // discounts; the columns are found by name, so a stored layout cannot shift them.
    if (receipts() && IsSite(Site::S13))
        for (const char *f : {"XYLSJE", "C_XYCJ", "CYGJJE", "CYLSJE", "ZYCJJE", "ZYGJJE", "ZYZKJE", "YXLSJE", "C_YXCJ",
                              "C_CJJEHJ", "C_GJHJ"})
            setVisible(QLatin1String(f), false);
    // The options stand in the order of ClassPrefixes, not of their names: the third one, ending
    // in CY, switches the columns with the prefix ZY, and the second, ending in ZCY, those with
    // the prefix CY.
    const QStringList options = receipts() ? QStringList{UserYK_RKTJ_XY, UserYK_RKTJ_ZCY, UserYK_RKTJ_CY}
                                           : QStringList{UserYK_CKTJ_XY, UserYK_CKTJ_ZCY, UserYK_CKTJ_CY};
    int off = 0;
    for (int c = 0; c < 3; ++c) {
        if (options.at(c) != QLatin1String("N"))
            continue;
        ++off;
        const QString p = ClassPrefixes.at(c);
        for (const QString &s :
             {QStringLiteral("CJJE"), QStringLiteral("GJJE"), QStringLiteral("LSJE"), QStringLiteral("ZKJE")})
            setVisible(p + s, false);
        setVisible(QStringLiteral("C_") + p + QStringLiteral("CJ"), false);
    }
    // With two or three of these classes switched off, the receipts also drop the fourth class,
    // while the issues drop the three total columns.
    if (off >= 2) {
        const QStringList hide = receipts() ? fourth : QStringList{"C_GJHJ", "C_LSHJ", "C_CJHJ"};
        for (const QString &f : hide)
            setVisible(f, false);
    }
    if (receipts()) {
        // The statement tests this parameter in the database itself. Unless it is "Y" there, the
        // price differences stay in the purchase figures and the amounts behind these columns are
        // 0.
        const bool apart = CachedLedgerParam("YK_CJJESFDLGL") == QLatin1String("Y");
        for (const QString &p : ClassPrefixes)
            setVisible(p + QStringLiteral("CJJE"), apart);
        setVisible(QStringLiteral("C_CJJEHJ"), apart);
    }
    DBGridEh1->columnsChanged();
}

QStringList TfrmLedgerStatistics::BuildStatement(QVariantList &params)
{
    ECmbType->setFocus();
    const QueryPeriod p = ReadPeriod();
    const LedgerViews views = LedgerViewsFor(ParamYK_TKTHSFHBCRK == QLatin1String("Y"));
    const bool byAudit = RBtnSHRQ->isChecked();
    // The store's number answers the first "?" of the condition text. The values are collected
    // once, so that text may stand only once in the finished statement, and the fragments placed
    // before it must bring no "?" of their own.
    params = {StoreDeptId};
    // Each condition appends its values: they are added one after the other, in text order.
    QString where = QStringLiteral("WHERE YKBMBH=?");
    where += PrefixCondition(QStringLiteral("RCLXBH"), ECmbType->CurrentValue(), params);
    where += PeriodCondition(byAudit ? DateBasis::Audit : DateBasis::Posting, p.StartDate, p.EndDate, p.StartTime,
                             p.EndTime, params);
    // By audit the receipts count only the audited rows.
    if (receipts())
        where += PrefixCondition(QStringLiteral("SFSH00"), byAudit ? QStringLiteral("Y") : QString(), params);
    // A group left on its first button gives an empty text, and AttributeConditions then adds no
    // condition for it.
    AttributeFilters attributes;
    attributes.tender = RBtnZB->isChecked()    ? QStringLiteral("Y")
                        : RBtnFZB->isChecked() ? QStringLiteral("N")
                                               : QString();
    attributes.primaryCare = RBtnJCYY->isChecked()    ? QStringLiteral("Y")
                             : RBtnFJCYY->isChecked() ? QStringLiteral("N")
                                                      : QString();
    attributes.government = RBtnZFDJ->isChecked()    ? QStringLiteral("Y")
                            : RBtnFZFDJ->isChecked() ? QStringLiteral("N")
                                                     : QString();
    where += AttributeConditions(attributes, params);

    // One pass gives the counterparts' rows and the totals row (the empty grouping set).
    const QString total = receipts() ? QStringLiteral("进合计") : QStringLiteral("出合计");
    // GROUPING tells the totals row from a counterpart whose number is null, which a plain null
    // test could not. The number 9999999 sorts the totals row behind the smaller counterpart
    // numbers in the final ORDER BY. That ORDER BY has to remain the last entry of the list, as
    // sorting by titles replaces it.
    const QString head = QStringLiteral("SELECT CASE WHEN GROUPING(CRBMBH)=1 THEN 9999999 ELSE CRBMBH END AS CRBMBH,"
                                        "CASE WHEN GROUPING(CRBMBH)=1 THEN '") +
                         total + QStringLiteral("' ELSE ZY0000 END AS TJXMMC,");
    if (!receipts()) {
        // The rows are summed per counterpart, summary and class first; the classes then
        // become columns over these few groups.
        const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
        // Issues carry no document discount, so one level of grouping is enough before the split
        // into classes. If a counterpart has 100.00 in class 0 and 50.00 in class 1, the two inner
        // rows become one row with XYLSJE 100.00 and CYLSJE 50.00. The summary is grouped whole
        // here, without the cut at the comma.
        return {QStringLiteral("SELECT * FROM ("),
                head,
                ClassSums(QStringLiteral("LSJE"), QStringLiteral("LSJE")) + QLatin1Char(','),
                ClassSums(QStringLiteral("GJJE"), QStringLiteral("GJJE")),
                QStringLiteral("FROM (SELECT CRBMBH,ZY0000,LBBH00,SUM(") + IssueRetailFigure(wholesale) +
                    QStringLiteral(") AS LSJE,SUM(") + IssuePurchaseFigure() + QStringLiteral(") AS GJJE FROM ") +
                    views.issues,
                where,
                QStringLiteral("GROUP BY CRBMBH,ZY0000,LBBH00) G"),
                QStringLiteral("GROUP BY GROUPING SETS ((CRBMBH,ZY0000),())"),
                QStringLiteral(") S"),
                QStringLiteral("ORDER BY CRBMBH")};
    }
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // For these two values the purchase figure itself is reduced by the discount: 100.00 bought
    // with 5.00 off is returned as 95.00. calcFields works on that reduced figure.
    const bool lessDiscount = ParamYK_YYGXH == QLatin1String("4") || ParamYK_YYGXH == QLatin1String("5");
    // The discount is a document amount repeated on its rows. The rows are summed per
    // document and class (G); the document's discount is then shared among its classes
    // once (S, then D), so that it counts once in every total and the class columns add up
    // to it: each class takes its own lines' discounts where those make up the document's
    // discount, otherwise a share of it by purchase amount, the cents left over going to
    // the class with the largest purchase amount (the first class where nothing was bought).
    // A document is its number and its kind: a price sheet and an issue document may
    // carry a receipt note's number.
    const QString document = QStringLiteral("DJH000,RCLXBH,CRBMBH,ZY0000,DJZK00,KHYY00,YHZH00");
    // The document's discount is a grouping column and not a sum: three rows that each repeat
    // 10.00 still give 10.00. The discounts of the single lines do differ from row to row and are
    // summed per class. The class is part of the grouping, so a document with two classes leaves
    // two rows, both carrying the full document discount until it is shared out.
    const QString groups = QStringLiteral("(SELECT DJH000,RCLXBH,CRBMBH,") + CutSummary() +
                           QStringLiteral(" AS ZY0000,LBBH00,COALESCE(ZKJE00,0.00) AS DJZK00,KHYY00,YHZH00,"
                                          "SUM(SLJE00) AS SLJE00,SUM(") +
                           ReceiptPurchaseFigure(PriceDifference::AsParameter) +
                           QStringLiteral(") AS GJJE00,SUM(ROUND(SLSL00*PFDJ00,2)) AS PFJE00,SUM(") +
                           ReceiptPriceDifferenceFigure() +
                           QStringLiteral(") AS CJGJJE,SUM(COALESCE(MXZKJE,0.00)) AS MXZKJE FROM ") + views.receipts +
                           QLatin1Char(' ') + where + QStringLiteral(" GROUP BY DJH000,RCLXBH,CRBMBH,") + CutSummary() +
                           QStringLiteral(",LBBH00,COALESCE(ZKJE00,0.00),KHYY00,YHZH00) G");
    // W spans the class rows of one document. A document whose purchase amounts add up to 0 gets
    // shares of 0.00, which avoids the division and leaves the whole discount to the row ranked
    // first. The ranking uses the absolute amount, so that returns with negative amounts are
    // ranked by size, and the class code settles ties.
    const QString shares =
        QStringLiteral("(SELECT G.*,SUM(MXZKJE) OVER W AS DJMXZK,"
                       "CASE WHEN SUM(GJJE00) OVER W<>0 THEN ROUND(DJZK00*GJJE00/SUM(GJJE00) OVER W,2)"
                       " ELSE 0.00 END AS FTZK00,"
                       "ROW_NUMBER() OVER (PARTITION BY ") +
        document + QStringLiteral(" ORDER BY ABS(GJJE00) DESC,LBBH00) AS ZKXH00 FROM ") + groups +
        QStringLiteral(" WINDOW W AS (PARTITION BY ") + document + QStringLiteral(")) S");
    // Line discounts of 6.00 and 4.00 match a document discount of 10.00 and are taken as they
    // are. Otherwise 10.00 over three classes with equal purchases gives shares of 3.33, together
    // 9.99; the first class then gets 10.00-(9.99-3.33)=3.34 and the sum is exact again.
    const QString discount = QStringLiteral("CASE WHEN DJMXZK=DJZK00 THEN MXZKJE"
                                            " WHEN ZKXH00=1 THEN DJZK00-(SUM(FTZK00) OVER (PARTITION BY ") +
                             document + QStringLiteral(")-FTZK00) ELSE FTZK00 END");
    // The discount expression is written out a second time for the reduced purchase figure,
    // because SQL cannot refer to the alias ZKJE00 within the same select list. It needs the
    // window over all classes of the document, so no class may be filtered out at this level.
    const QString documents = QStringLiteral("(SELECT CRBMBH,ZY0000,LBBH00,KHYY00,YHZH00,SLJE00,PFJE00,CJGJJE,") +
                              discount + QStringLiteral(" AS ZKJE00,GJJE00") +
                              (lessDiscount ? QStringLiteral("-(") + discount + QLatin1Char(')') : QString()) +
                              QStringLiteral(" AS GJJE00 FROM ") + shares + QStringLiteral(") D");
    // The bank and the account belong to the grouping, so a counterpart with two accounts appears
    // in two rows. The alias LSJE carries the wholesale sum when that figure is chosen, so the
    // grid and calcFields read the same names either way.
    return {QStringLiteral("SELECT * FROM ("),
            head,
            ClassSums(wholesale ? QStringLiteral("PFJE00") : QStringLiteral("SLJE00"), QStringLiteral("LSJE")) +
                QLatin1Char(','),
            ClassSums(QStringLiteral("GJJE00"), QStringLiteral("GJJE")) + QLatin1Char(','),
            ClassSums(QStringLiteral("CJGJJE"), QStringLiteral("CJJE")) + QLatin1Char(','),
            ClassSums(QStringLiteral("ZKJE00"), QStringLiteral("ZKJE")) + QLatin1Char(','),
            QStringLiteral("CASE WHEN GROUPING(CRBMBH)=1 THEN NULL ELSE KHYY00 END AS KHYY00,"
                           "CASE WHEN GROUPING(CRBMBH)=1 THEN NULL ELSE YHZH00 END AS YHZH00"),
            QStringLiteral("FROM ") + documents,
            QStringLiteral("GROUP BY GROUPING SETS ((CRBMBH,ZY0000,KHYY00,YHZH00),())"),
            QStringLiteral(") S"),
            QStringLiteral("ORDER BY CRBMBH")};
}

void TfrmLedgerStatistics::BtnRefreshClick()
{
    // A month of receipts is summed per document first: with the session's default memory
    // that grouping sorts on disk, and the plan's cost sets off a JIT compile that costs
    // more than it saves. The read gets both settings in a transaction of its own, which
    // ends with it; inside someone's open work it runs as it is.
    if (His().InTransaction()) {
        // SET LOCAL would last until the end of the transaction already open and so reach the
        // statements that follow there.
        TfrmQueryFrame::BtnRefreshClick();
        return;
    }
    His().StartTransaction();
    try {
        His().exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
        His().exec(QStringLiteral("SET LOCAL jit = off"));
        TfrmQueryFrame::BtnRefreshClick();
    } catch (...) {
        // The transaction is closed before the error goes on; left open, it would make the next
        // refresh take the branch above and run without the settings.
        His().Rollback();
        throw;
    }
    // Nothing was written, so a rollback ends the transaction as well as a commit would. It would
    // also undo any write made during the refresh, so BuildStatement, AfterRefresh and whatever
    // else runs in it must only read.
    His().Rollback();
}

void TfrmLedgerStatistics::AfterRefresh()
{
    drawCharts();
}

void TfrmLedgerStatistics::drawCharts()
{
    const QString title = receipts() ? QStringLiteral("药品入库统计") : QStringLiteral("药品出库统计");
    QStringList categories;
    QList<double> values;
    QList<double> slices;
    // The three lists get one entry for each row, the totals row included, so that an index means
    // the same row in the labels, bars and slices.
    for (int r = 0; r < Query->RecordCount(); ++r) {
        const double value = Query->Value(r, QStringLiteral("C_LSHJ")).toDouble();
        categories << Query->Value(r, QStringLiteral("TJXMMC")).toString().trimmed();
        values << value;
        // A slice cannot be drawn for a sum below zero; it keeps its label at no size.
        slices << qMax(0.0, value);
    }
    ShowBarChart(BarChart, title, categories, values, Qt::red);
    ShowPieChart(PieChart, title, categories, slices);
}

void TfrmLedgerStatistics::DBGridEh1DblClick()
{
    // Without a current record there is no counterpart to open.
    if (ResultEmpty() || Query->RecNo() < 0)
        return;
    LedgerDrillDown d;
    d.itemText = Query->FieldValue(QStringLiteral("TJXMMC")).toString().trimmed();
    // On the totals row this is 9999999 and not the number of a counterpart.
    d.counterpart = Query->FieldValue(QStringLiteral("CRBMBH"));
    // The period and the basis are taken from the controls as they stand at the click, not from
    // the moment of the last refresh.
    d.start = StartDate->date();
    d.end = EndDate->date();
    d.startTime = StartTime->time();
    d.endTime = EndTime->time();
    d.byAudit = RBtnSHRQ->isChecked();
    if (receipts())
        OpenReceiptLedger(d);
    else
        OpenIssueLedger(d);
}

void TfrmLedgerStatistics::ShowPeriod(const StatisticsDrillDown &drill)
{
    StartDate->setDate(drill.start);
    EndDate->setDate(drill.end);
    StartTime->setTime(drill.startTime);
    EndTime->setTime(drill.endTime);
    // An unknown type code gives -1, which becomes entry 0, the one for every type; an empty code
    // finds that entry by itself.
    const int i = ECmbType->Values().indexOf(drill.typeCode);
    ECmbType->SetItemIndex(qMax(0, i));
    if (!drill.keepsBasis) {
        // setChecked does not emit clicked, so the handler that closes the result on a change of
        // basis does not run here. The refresh below replaces the result anyway.
        RBtnSHRQ->setChecked(true);
        RBtnQRRQ->setChecked(false);
    }
    // The refresh comes last, because BuildStatement reads the period, type and basis back from
    // the controls set above.
    BtnRefreshClick();
}

QWidget *OpenReceiptStatistics(const StatisticsDrillDown &drill)
{
    auto *screen = new TfrmYK_RKTJ;
    // The screen is shown first and filled afterwards, so the caller gets back a screen whose
    // refresh has already run.
    ShowMdiChild(screen);
    screen->ShowPeriod(drill);
    return screen;
}

QWidget *OpenIssueStatistics(const StatisticsDrillDown &drill)
{
    auto *screen = new TfrmYK_CKTJ;
    ShowMdiChild(screen);
    screen->ShowPeriod(drill);
    return screen;
}

// The filters as they appear in the printed condition line: tenders and primary care chosen
// together give "(招标)(基层用药)", and a group left on its first button adds nothing. On the issue side
// the second part is left out for the parameter value "25".
QString TfrmLedgerStatistics::suffixes() const
{
    QString s;
    if (RBtnZB->isChecked())
        s += QStringLiteral("(招标)");
    else if (RBtnFZB->isChecked())
        s += QStringLiteral("(非招标)");
    if (receipts() || ParamYK_YYGXH != QLatin1String("25")) {
        if (RBtnJCYY->isChecked())
            s += QStringLiteral("(基层用药)");
        else if (RBtnFJCYY->isChecked())
            s += QStringLiteral("(非基层用药)");
    }
    return s;
}

void TfrmLedgerStatistics::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    QGraphicsView *chart = PageControl1->currentIndex() == 1   ? BarChart
                           : PageControl1->currentIndex() == 2 ? PieChart
                                                               : nullptr;
    if (chart) {
        // The chart page prints the chart as it is shown, scaled to the page.
        ShowPrintPreview(windowTitle(), [chart](QPagedPaintDevice &device) {
            QPainter painter(&device);
            chart->render(&painter);
        });
        return;
    }
    // The printed period is read from the controls again, so it shows what stands there at
    // printing time.
    const QueryPeriod p = ReadPeriod();
    const QString kind = receipts() ? QStringLiteral("入库类型:") : QStringLiteral("出库类型:");
    const QString title = receipts() ? QStringLiteral("药品入库统计报表") : QStringLiteral("药品出库统计报表");
    const QString period = QStringLiteral("  日期:") + DottedYmd(p.StartDate) + QLatin1Char(' ') + p.StartTime +
                           QStringLiteral(" 至 ") + DottedYmd(p.EndDate) + QLatin1Char(' ') + p.EndTime;
    // For this value the heading, condition, page, maker and date texts are passed as separate
    // entries. The other path packs them into one condition line and one footer, with runs of
    // blanks to space the parts.
    if (ParamYK_YYGXH == QLatin1String("25")) {
        PreviewGridPrint(DBGridEh1, {HospitalFullName + SessionDeptName + title + QString(26, QLatin1Char(' ')),
                                     kind + ECmbType->currentText() + suffixes() + period,
                                     QStringLiteral("第: &[Page] 页"), QStringLiteral("制表人:") + SessionEmployeeName,
                                     QStringLiteral("打印日期：") + ServerDate()});
        return;
    }
    const QString condition = QStringLiteral(" 部门:") + SessionDeptName + QString(46, QLatin1Char(' ')) + kind +
                              ECmbType->currentText() + suffixes();
    // Site 4 gets further signature places in front of the maker's name, which follows directly
    // and must therefore come last in this text.
    const QString maker = IsSite(Site::S4) ? QStringLiteral("财务科长：       审核：     会计：      制表人:")
                                           : QStringLiteral("制表人:");
    const QString footer = maker + SessionEmployeeName + QString(22, QLatin1Char(' ')) + period +
                           QString(24, QLatin1Char(' ')) + QStringLiteral(" 打印日期:") + ServerDate();
    PrintGrid(DBGridEh1, title, condition, footer, QString(), QString(), QString());
}

void TfrmLedgerStatistics::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    QGraphicsView *chart = PageControl1->currentIndex() == 1   ? BarChart
                           : PageControl1->currentIndex() == 2 ? PieChart
                                                               : nullptr;
    if (!chart) {
        TfrmQueryFrame::TbtnOutputClick();
        return;
    }
    // A chart leaves as a picture.
    QString path =
        FileDialogs().getSaveFileName(this, QStringLiteral("导出"), QString(), QStringLiteral("PNG (*.png)"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    path = SaveNameWithExtension(path, QStringLiteral(".png"));
    // The picture is the chart at its present size on the screen, unlike the print, which is
    // scaled to the page. The format is named outright and does not depend on the file name, and
    // the message comes only after a successful save.
    if (chart->grab().save(path, "PNG"))
        TellSavedAt(path);
}
