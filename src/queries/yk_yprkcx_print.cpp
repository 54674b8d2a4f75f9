// The receipt query's reprints and prints: the receipt or return note and the
// acceptance note of the current row, the summary by drug, the tender and non-tender
// receipt statistics, the quality acceptance report and the result grid.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printacceptance.h"
#include "printing/printreceipt.h"
#include "printing/printstockreturn.h"
#include "queries/ledgerfigures.h"
#include "queries/yk_yprkcx.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSqlQuery>

namespace {

using Layout = QList<QPair<const char *, QString>>;

// The grid stays hidden and serves as a print layout: its columns, titles and order are what reach
// the paper, while the query behind it is filled at print time. The parent owns the grid. A field
// name has to match a column of the statement later given to the query, since the name is the one
// link between the two.
YkGrid *LayoutGrid(QWidget *parent, const char *name, YkQuery *query, const Layout &columns)
{
    auto *grid = new YkGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSet(query);
    grid->setReadOnly(true);
    for (const auto &[field, title] : columns)
        grid->addColumn(QLatin1String(field), title, 80);
    grid->columnsChanged();
    grid->hide();
    return grid;
}

// The print headings take their dates from here, so both ends of a period have the same look; the
// shape itself is decided by YMDToDisplay.
QString Dotted(const QString &ymd)
{
    return YMDToDisplay(ymd);
}

// Headings and footers are single strings, so runs of blanks are what sets their parts apart;
// changing a count moves the text after it on the paper.
QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Has to run before any of the summary, statistics or acceptance prints, because those reach their
// query through the grid's dataSet(). Nothing is opened here: each query gets its statement and
// values at the moment of printing. The form owns both the queries and the grids.
void TfrmYK_YPRKCX::buildPrintGrids()
{
    auto *tender = new YkQuery(this);
    tender->setObjectName(QStringLiteral("QueryZBTJ"));
    DBGridEh2 = LayoutGrid(this, "DBGridEh2", tender,
                           {{"QRRQ00", QStringLiteral("购入日期")},
                            {"YPMC00", QStringLiteral("药品名称")},
                            {"YPGG00", QStringLiteral("规格")},
                            {"RKDW00", QStringLiteral("单位")},
                            {"RKSL00", QStringLiteral("数量")},
                            {"FPGJDJ", QStringLiteral("购进价")},
                            {"GJJE00", QStringLiteral("购进金额")},
                            {"BQLSJ0", QStringLiteral("标前零售价")},
                            {"LSDJ00", QStringLiteral("标后零售价")},
                            {"JXCJ00", QStringLiteral("标后与购进总差价")},
                            {"ZBQRCJ", QStringLiteral("标前与标后总差价")},
                            {"GHDWMC", QStringLiteral("供货单位")},
                            {"SCPH00", QStringLiteral("生产批号")},
                            {"SCCJZW", QStringLiteral("生产厂商")},
                            {"CDMC00", QStringLiteral("产地")},
                            {"YPSXRQ", QStringLiteral("有效期")},
                            {"FPH000", QStringLiteral("发票号")},
                            {"ZBXH00", QStringLiteral("中标序号")},
                            {"BZ0000", QStringLiteral("备注")},
                            {"BQLSJ0", QString()},
                            {"YPXZ01", QStringLiteral("药物性质")}});
    auto *summary = new YkQuery(this);
    summary->setObjectName(QStringLiteral("QueryHZ"));
    DBGridEh3 = LayoutGrid(this, "DBGridEh3", summary,
                           {{"RKLXMC", QStringLiteral("入库类型")},
                            {"YPBM00", QStringLiteral("药品编码")},
                            {"YPMC00", QStringLiteral("名称")},
                            {"YPGG00", QStringLiteral("规格")},
                            {"RKDW00", QStringLiteral("单位")},
                            {"RKSL00", QStringLiteral("数量")},
                            {"GJDJ00", QStringLiteral("购进价")},
                            {"GJJE00", QStringLiteral("购进金额")},
                            {"LSDJ00", QStringLiteral("零售价")},
                            {"LSJE00", QStringLiteral("零售金额")},
                            {"JXCJ00", QStringLiteral("进销差价")},
                            {"PYSM00", QStringLiteral("拼音首码")},
                            {"ZBXH00", QStringLiteral("中标序号")},
                            {"GHDWMC", QStringLiteral("供货单位")},
                            {"SCCJZW", QStringLiteral("生产厂家")},
                            {"CDMC00", QStringLiteral("产地")},
                            {"YLMC00", QStringLiteral("药理")},
                            {"JXMC00", QStringLiteral("剂型")},
                            {"YPXZ01", QStringLiteral("药物性质")}});
    auto *other = new YkQuery(this);
    other->setObjectName(QStringLiteral("QueryFZBTJ"));
    DBGridEh4 = LayoutGrid(this, "DBGridEh4", other,
                           {{"YPMC00", QStringLiteral("名称")},
                            {"YPGG00", QStringLiteral("规格")},
                            {"RKDW00", QStringLiteral("单位")},
                            {"RKSL00", QStringLiteral("数量")},
                            {"RLQLSJ", QStringLiteral("让利前零售价")},
                            {"RLHLSJ", QStringLiteral("让利后零售价")},
                            {"LQLSJE", QStringLiteral("让利前总金额")},
                            {"LHLSJE", QStringLiteral("让利后总金额")},
                            {"QHLSCJ", QStringLiteral("让利前后总差价")},
                            {"GHDWMC", QStringLiteral("供货单位")},
                            {"SCPH00", QStringLiteral("生产批号")},
                            {"SCCJZW", QStringLiteral("生产厂家")},
                            {"CDMC00", QStringLiteral("产地")},
                            {"YPSXRQ", QStringLiteral("有效期")},
                            {"FPH000", QStringLiteral("发票号")},
                            {"BZ0000", QStringLiteral("备注")},
                            {"YPXZ01", QString()}});
    auto *acceptance = new YkQuery(this);
    acceptance->setObjectName(QStringLiteral("QueryYSBB"));
    DBGridEh5 = LayoutGrid(this, "DBGridEh5", acceptance,
                           {{"QRRQ00", QStringLiteral("验收时间")},
                            {"YPTYM0", QStringLiteral("通用名")},
                            {"YPMC00", QStringLiteral("商品名")},
                            {"JXMC00", QStringLiteral("剂型")},
                            {"YPGG00", QStringLiteral("规格")},
                            {"RKDW00", QStringLiteral("单位")},
                            {"RKSL00", QStringLiteral("数量")},
                            {"SCCJZW", QStringLiteral("生产企业")},
                            {"CDMC00", QStringLiteral("产地")},
                            {"PZWH00", QStringLiteral("批准文号")},
                            {"SCPH00", QStringLiteral("批号")},
                            {"YPSXRQ", QStringLiteral("有效期至")},
                            {"FPGJDJ", QStringLiteral("批发价")},
                            {"LSDJ00", QStringLiteral("统一零售价")},
                            {"GHDWMC", QStringLiteral("供货企业")},
                            {"ZLZK00", QStringLiteral("质量状况")},
                            {"YSJL00", QStringLiteral("验收结论")},
                            {"QRRXM0", QStringLiteral("验收人")}});
    // Both fields hold dates as plain year-month-day text, so they need a display form. It is
    // registered by field name once, before any statement exists, and so does not have to be
    // repeated in the print methods.
    for (YkQuery *q : {tender, summary, other, acceptance})
        for (const char *f : {"QRRQ00", "YPSXRQ"})
            q->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    for (YkGrid *g : {DBGridEh2, DBGridEh3, DBGridEh4})
        for (const char *f : {"GJJE00", "LSJE00", "JXCJ00", "ZBQRCJ", "LQLSJE", "LHLSJE", "QHLSCJ"}) {
            // The list joins the amount fields of three grids, and no grid has them all: the
            // tender grid has GJJE00, JXCJ00 and ZBQRCJ, the non-tender one LQLSJE, LHLSJE and
            // QHLSCJ. The index test skips the names a grid lacks. The acceptance grid carries
            // none of these amounts and is left out of the loop.
            const int i = FindColumnIndex(g, QLatin1String(f));
            if (i >= 0)
                g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
}

// --- reprints ------------------------------------------------------------------------

void TfrmYK_YPRKCX::BtnPrintClick()
{
    reprint(false);
}

// Runs the same checks and picks the same kind of note as the plain reprint. The difference is the
// last number handed to the print routine: 17 instead of 1 for a receipt, 23 instead of 2 for a
// return.
void TfrmYK_YPRKCX::P_RKDGS2Click()
{
    reprint(true);
}

// Gatekeeper for both reprint commands: there must be a current row, it must be confirmed, and the
// audit rule must allow it. After that the number of the note is all that is passed on, so the
// print routines get no row data from this form.
void TfrmYK_YPRKCX::reprint(bool second)
{
    // Comes first because each later step reads fields of the current row.
    if (ResultEmpty())
        return;
    // Trimmed before comparing, so that a state padded with blanks is still recognised as "0".
    if (Query->FieldValue(QStringLiteral("RKZT00")).toString().trimmed() == QLatin1String("0")) {
        ShowWarning(QStringLiteral("入库单尚未确认，无法重打!"));
        return;
    }
    // With the parameter on "Y", a row whose SFSH00 is "Y" is refused without a message, unlike
    // the unconfirmed case above. Both values must be "Y"; with the parameter at anything else
    // SFSH00 plays no part.
    if (ParamYK_YSHDJSFYXCD == QLatin1String("Y") &&
        Query->FieldValue(QStringLiteral("SFSH00")).toString().trimmed() == QLatin1String("Y"))
        return;
    reprintNote(Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(), second);
}

// Type "06" goes to the stock return note and every other type to the receipt. So a row of type
// "01" with second set ends in PrintReceipt with 17, and one of type "06" in PrintStockReturnNote
// with 23. The caller has already made sure that there is a current row.
void TfrmYK_YPRKCX::reprintNote(const QString &number, bool second)
{
    const bool preview = chkSFYL->isChecked();
    if (Query->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed() == QLatin1String("06"))
        PrintStockReturnNote(number, preview, second ? 23 : 2);
    else
        PrintReceipt(number, preview, second ? 17 : 1);
}

// Repeats the row and confirmation checks of reprint, but not its parameter and SFSH00 test, so
// the acceptance note does not depend on those two.
void TfrmYK_YPRKCX::TbtnPrintYSDClick()
{
    if (ResultEmpty())
        return;
    if (Query->FieldValue(QStringLiteral("RKZT00")).toString().trimmed() == QLatin1String("0")) {
        ShowWarning(QStringLiteral("入库单尚未确认，无法重打!"));
        return;
    }
    const QString type = Query->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed();
    // Only types "01" and "02" have an acceptance note; for any other type the click ends here
    // without a message.
    if (type != QLatin1String("01") && type != QLatin1String("02"))
        return;
    // This routine takes the preview choice as the text "1" or "0", not as the bool the other
    // notes use.
    PrintAcceptanceFR3(Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(),
                       chkSFYL->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- the summary by drug --------------------------------------------------------------

QString TfrmYK_YPRKCX::conditionCaptions() const
{
    // Prints the captions the user sees in the three boxes, not the coded values the statements
    // filter by.
    return QStringLiteral("类别:") + ECmb_YPLB->currentText() + QStringLiteral("   药理:") + ECmb_YPYL->currentText() +
           QStringLiteral("   剂型:") + ECmb_YPJX->currentText() + Blanks(15);
}

// The period is read from the controls at the time of the call, so the text follows what they hold
// at printing.
QString TfrmYK_YPRKCX::periodText() const
{
    const QueryPeriod p = ReadPeriod();
    return QStringLiteral("日期:") + Dotted(p.StartDate) + QStringLiteral(" 至 ") + Dotted(p.EndDate);
}

// Builds one grouped statement from the form's conditions, runs it on the hidden grid's query and
// prints that grid. It does not need the result on screen to be filled. Rounding per line matters:
// two lines of 3 at 0.335 are 1.005 each, rounded to 1.01, and give 2.02, while rounding the total
// of 6 at 0.335 would give 2.01.
void TfrmYK_YPRKCX::BtnPrintHZClick()
{
    // Values are bound by position. The store is first because YKBMBH=? holds the first question
    // mark; every later value has to be added in the order in which its mark enters the text.
    QVariantList params = {StoreDeptId};
    // Amounts as the lines booked them: the stored purchase amounts and the retail
    // amounts rounded line by line, so that the summary adds up to the notes.
    QStringList sql = {
        QStringLiteral("SELECT RKLXMC,YPBM00,YPMC00,YPGG00,RKDW00,SUM(RKSL00) RKSL00,"),
        // the purchase price after the line's discount, the one its amount comes from
        QStringLiteral("GJDJ00,SUM(GJJE00) GJJE00,LSDJ00,SUM(ROUND(RKSL00*LSDJ00,2)) LSJE00,"),
        QStringLiteral("SUM(ROUND(RKSL00*LSDJ00,2))-SUM(GJJE00) JXCJ00,PYSM00,ZBXH00,SCCJZW,GHDWMC,YLMC00,ypxz01,"
                       "JXMC00,CDMC00 "),
        QStringLiteral("FROM VW_YK_YPRKCX "), QStringLiteral(" WHERE YKBMBH=? ")};
    // This call and the next return SQL text and append their values to params in the same step.
    // Moving one of them in the text therefore moves its values too, but the text must not be
    // reordered afterwards.
    sql << periodLine(QString(), params);
    sql << classLines(QString(), true, params);
    // Any value other than "Y" or "N" adds no line, so the summary then takes in tender and
    // non-tender drugs alike.
    const QString tender = ECmb_SFZB->CurrentValue();
    if (tender == QLatin1String("Y"))
        sql << QStringLiteral(" AND  SFZBYP='Y'");
    else if (tender == QLatin1String("N"))
        sql << QStringLiteral(" AND  SFZBYP<>'Y'");
    sql << gradeLine() << natureLine(params);
    // Every selected column that is not a sum has to be listed here, or the database rejects the
    // statement; a new column goes in both places. Prices are part of the group, so a drug bought
    // at two purchase prices gives two summary rows.
    sql << QStringLiteral(" GROUP BY RKLXMC,YPBM00,YPMC00,YPGG00,RKDW00,GJDJ00,LSDJ00,PYSM00,ZBXH00,SCCJZW,GHDWMC,"
                          "YLMC00,ypxz01,JXMC00,CDMC00");
    // The summary follows the sorting of the main grid: a sort marker on the column at index 45
    // orders it by ZBXH00, otherwise by YPBM00. The count is tested first because index 45 exists
    // only from 46 columns on. The direction of the marker is not looked at; the order is
    // ascending in both cases.
    const bool bySerial = DBGridEh1->columnCount() > 45 && DBGridEh1->column(45).Marker != SortMarker::None;
    sql << (bySerial ? QStringLiteral(" ORDER BY ZBXH00") : QStringLiteral(" ORDER BY YPBM00"));
    YkQuery *q = DBGridEh3->dataSet();
    // The same query object serves every summary print, so the former result is closed before its
    // statement and values are replaced.
    q->Close();
    q->SQL = sql;
    q->Params = params;
    q->Open();
    PrintGrid(DBGridEh3, QStringLiteral("药品入库查询汇总表"), conditionCaptions(),
              QStringLiteral("制表人:") + SessionEmployeeName + Blanks(18) + periodText() + Blanks(10) +
                  QStringLiteral("打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

// --- "打印(&P)" --------------------------------------------------------------------------

bool TfrmYK_YPRKCX::needsPostingBasis() const
{
    // True means that the user has been told to choose another date basis and the caller must
    // stop; false means that printing may go on. The name alone does not tell that a message
    // appears.
    if (!RadBSRRQ->isChecked())
        return false;
    ShowInfo(QStringLiteral("请按确认日期或审核日期统计."));
    return true;
}

// The feature setting and the tender box together choose the print. Settings "2" and "9" give the
// statistics, but only when the box says "Y" or "N"; with neither chosen they fall through to the
// result grid. Setting "3" gives the acceptance report whatever the box holds, and all other
// settings print the result grid.
void TfrmYK_YPRKCX::BtnPrint1Click()
{
    const QString features = ParamYK_RKCXGNKZ;
    const QString tender = ECmb_SFZB->CurrentValue();
    const bool statistics = features == QLatin1String("2") || features == QLatin1String("9");
    if (statistics && tender == QLatin1String("Y"))
        printStatistics(true);
    else if (statistics && tender == QLatin1String("N"))
        printStatistics(false);
    else if (features == QLatin1String("3"))
        printAcceptanceReport();
    else
        printResultGrid();
}

// Runs up to three statements under the same conditions: the detail rows for the grid, the number
// of drugs with their amount, and that amount's share of all purchases. The last two feed the
// footer. The flag picks the view, the grid, the filter and the wording together, so these must
// stay in step.
void TfrmYK_YPRKCX::printStatistics(bool tender)
{
    if (needsPostingBasis())
        return;
    const QueryPeriod p = ReadPeriod();
    // The conditions of the line refresh that the statistics take, after the store.
    auto conditions = [this](const QString &alias, QVariantList &params) {
        // Used by all three statements, each time with that statement's own parameter list, since
        // every call appends the values again. Only the period line takes the alias; the other
        // lines are written without one, which stays unambiguous because each statement reads a
        // single view.
        QString text = periodLine(alias, params, false);
        text += gradeLine();
        text += natureLine(params);
        text += importLine();
        return text;
    };
    QVariantList rowParams = {StoreDeptId};
    QStringList rows;
    if (tender) {
        // Both differences are worked out per receipt line. With LSDJ00 10.00, BQLSJ0 12.50,
        // RKSL00 5 and GJJE00 40.00, JXCJ00 is 50.00 less 40.00, so 10.00, and ZBQRCJ is 2.50
        // times 5, so 12.50.
        rows << QStringLiteral("SELECT A.*,")
             << QStringLiteral("ROUND(LSDJ00*RKSL00-GJJE00,2) JXCJ00,ROUND((BQLSJ0-LSDJ00)*RKSL00,2) ZBQRCJ")
             << QStringLiteral("FROM VW_YK_ZBRKTJ A WHERE A.YKBMBH=?");
    } else {
        // For RLQLSJ 8.00, RLHLSJ 7.50 and RKSL00 10 the line shows 80.00, 75.00 and a difference
        // of 5.00.
        rows << QStringLiteral("SELECT A.*,")
             << QStringLiteral("ROUND(RLQLSJ*RKSL00,2) LQLSJE,ROUND(RLHLSJ*RKSL00,2) LHLSJE,")
             << QStringLiteral("ROUND((RLQLSJ-RLHLSJ)*RKSL00,2) QHLSCJ  ")
             << QStringLiteral("FROM VW_YK_FZBRKT A WHERE A.YKBMBH=?");
    }
    rows << conditions(QStringLiteral("A."), rowParams) << QString();
    YkGrid *grid = tender ? DBGridEh2 : DBGridEh4;
    YkQuery *q = grid->dataSet();
    q->Close();
    q->SQL = rows;
    q->Params = rowParams;
    q->Open();

    // The drug kinds and the amount bought, then their share of all receipts of the period.
    const QString purchase = QStringLiteral("COALESCE(YGJDJ0,FPGJDJ*KL0000)*RKSL00");
    // The inner query yields one row per YPNM00, so the outer count is the number of different
    // drugs, not of receipt lines. The price is YGJDJ0, or FPGJDJ times KL0000 where that is null:
    // 10 times 0.9 for 5 units gives 45. Rows with a null SFZBYP are asked for by name on the
    // non-tender side, because in SQL null is never unequal to "Y".
    QVariantList countParams = {StoreDeptId};
    const QString countSql =
        QStringLiteral("SELECT count(1) COUNT0,ROUND(SUM(CGJE00),2) CGJE00 FROM(SELECT YPNM00,sum(") + purchase +
        QStringLiteral(") CGJE00 FROM VW_YK_YPRKCX WHERE ") +
        (tender ? QStringLiteral("SFZBYP='Y'") : QStringLiteral("(SFZBYP<>'Y' OR SFZBYP IS NULL)")) +
        QStringLiteral(" AND YKBMBH=? ") + conditions(QString(), countParams) + QStringLiteral(" GROUP BY YPNM00) s");
    QSqlQuery counted = His().exec(countSql, countParams);
    QString kinds = QStringLiteral("0"), share;
    if (counted.next()) {
        kinds = counted.value(0).toString();
        // Without matching receipts the count still returns a row, with 0 and a null sum. The
        // share then stays empty and the second statement is not run.
        if (!counted.value(1).isNull()) {
            // The amount comes before the store because its question mark stands in the select
            // list, ahead of the WHERE. The total it is divided by has no tender filter but keeps
            // the grade, nature and import conditions, so the share is measured within that
            // selection: 250 out of 1000 gives 25.
            QVariantList shareParams = {counted.value(1), StoreDeptId};
            // An empty period total leaves the share empty rather than dividing by nothing.
            const QString shareSql = QStringLiteral("SELECT ROUND(?::numeric/NULLIF(sum(") + purchase +
                                     QStringLiteral("),0)*100,2) BFB000 FROM VW_YK_YPRKCX WHERE YKBMBH=? ") +
                                     conditions(QString(), shareParams);
            QSqlQuery shared = His().exec(shareSql, shareParams);
            if (shared.next() && !shared.value(0).isNull())
                share = MoneyText(shared.value(0).toDouble());
        }
    }
    const QString heading = QStringLiteral("部门：") + SessionDeptName + Blanks(34) + QStringLiteral("日期:") +
                            Dotted(p.StartDate) + QStringLiteral(" 至 ") + Dotted(p.EndDate) + Blanks(32) +
                            QStringLiteral("打印日期:") + ServerDate();
    const QString word = tender ? QStringLiteral("中标药品") : QStringLiteral("非中标药品");
    const QString footer = word + QStringLiteral("品种数目: ") + kinds + QStringLiteral("       ") + word +
                           QStringLiteral("总金额占全院购药总金额的百分比: ") + share + QStringLiteral("%") +
                           QStringLiteral("           制表人:") + SessionEmployeeName;
    PrintGrid(grid, tender ? QStringLiteral("中标药品入库查询表") : QStringLiteral("非中标药品入库查询表"), heading,
              footer, QString(), QString(), QString());
}

// Fetches its own rows and so works without a result on screen. It covers receipts of type "01"
// only and, like the statistics, refuses the date basis that needsPostingBasis rejects.
void TfrmYK_YPRKCX::printAcceptanceReport()
{
    if (needsPostingBasis())
        return;
    const QueryPeriod p = ReadPeriod();
    QVariantList params = {StoreDeptId};
    // PZWH00, ZLZK00 and YSJL00 are selected as a blank, which keeps their columns on the report
    // with nothing in them. JXMC00 comes from a subquery matched on both JXBH00 and LBBH00, so a
    // receipt without a match stays in the report with an empty name, where a join would drop it.
    QStringList sql = {
        QStringLiteral("SELECT D.QRRQ00,D.YPMC00,D.YPTYM0,YPGG00,RKDW00,RKSL00,"),
        QStringLiteral("SCCJZW,SCPH00,YPSXRQ,FPGJDJ,LSDJ00,GHDWMC,QRRXM0,"),
        QStringLiteral("' ' PZWH00,' ' ZLZK00, ' ' YSJL00,"),
        QStringLiteral(
            "(SELECT J.JXMC00 FROM BM_YPJX00 J WHERE D.JXBH00=J.JXBH00 AND D.LBBH00=J.LBBH00) JXMC00,CDMC00"),
        QStringLiteral("FROM VW_YK_YPRKCX D WHERE RKLXBH='01' AND D.YKBMBH=?")};
    sql << periodLine(QStringLiteral("D."), params, false);
    const QString tender = ECmb_SFZB->CurrentValue();
    if (tender == QLatin1String("Y"))
        sql << QStringLiteral(" AND SFZBYP='Y'");
    else if (tender == QLatin1String("N"))
        sql << QStringLiteral(" AND (SFZBYP<>'Y' OR SFZBYP IS NULL)");
    sql << gradeLine() << natureLine(params) << importLine() << QString();
    YkQuery *q = DBGridEh5->dataSet();
    q->Close();
    q->SQL = sql;
    q->Params = params;
    q->Open();
    PrintGrid(DBGridEh5, QStringLiteral("购进药品质量验收报表"),
              QStringLiteral("部门：") + SessionDeptName + Blanks(34) + QStringLiteral("日期:") + Dotted(p.StartDate) +
                  QStringLiteral(" 至 ") + Dotted(p.EndDate) + Blanks(32) + QStringLiteral("打印日期:") + ServerDate(),
              QStringLiteral("制表人:") + SessionEmployeeName, QString(), QString(), QString());
}

// Prints the main grid as it stands, with its present rows, and runs no statement of its own;
// hence the check for an empty result, which the statistics and the acceptance report do not make.
void TfrmYK_YPRKCX::printResultGrid()
{
    if (ResultEmpty())
        return;
    const QString grade = ECmb_XZFL->CurrentValue();
    const QString tender = ECmb_SFZB->CurrentValue();
    // The title is put together from three parts. Grade "2" with tender "Y" gives the hospital
    // name, "麻醉、精神药品" and "中标入库查询表"; any other pair of values falls back to the general wording
    // for the part it does not match.
    const QString title = HospitalFullName +
                          (grade == QLatin1String("2")   ? QStringLiteral("麻醉、精神药品")
                           : grade == QLatin1String("1") ? QStringLiteral("普通药品")
                                                         : QStringLiteral("药品")) +
                          (tender == QLatin1String("Y")   ? QStringLiteral("中标入库查询表")
                           : tender == QLatin1String("N") ? QStringLiteral("非中标入库查询表")
                                                          : QStringLiteral("入库查询表"));
    const QString dates = periodText() + Blanks(41) + QStringLiteral("打印日期:") + ServerDate();
    // At this site the signed-on employee is printed twice, as the one who accepted the goods and
    // as the one who made the list.
    const QString footer = IsSite(Site::S15)
                               ? QStringLiteral("验收人：") + SessionEmployeeName + QStringLiteral("  制表人:") +
                                     SessionEmployeeName + Blanks(34) + dates
                               : QStringLiteral("制表人:") + SessionEmployeeName + Blanks(34) + dates;
    if (IsSite(Site::S8)) {
        // The texts are given by position: title, an empty one, the conditions, the footer, an
        // empty one. Reordering the members of that structure would silently move them to other
        // places on the page.
        PreviewGridPrint(DBGridEh1, {title, QString(), conditionCaptions(), footer, QString()});
        return;
    }
    PrintGrid(DBGridEh1, title, conditionCaptions(), footer, QString(), QString(), QString());
}
