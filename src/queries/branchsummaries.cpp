/*
 * Builds two period summaries that split purchase and retail amounts into four drug classes, one
 * by receiving department and one by supplier. The shared base form supplies the branch and store
 * boxes, the amount columns and the SQL text of the class sums; the two derived forms put these
 * into a statement of their own. AddClassColumns and ClassSums must produce the same field names,
 * since the grid finds its amounts by them. The values in params follow the order of the question
 * marks in the statement. Printing runs the supplier statement again and hands its rows to a
 * report file.
 */
#include "queries/branchsummaries.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/reportprint.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// The three class lists run in parallel: position 0 ties LBBH00 '0' to the fields XYGJJE and
// XYLSJE and to the caption 西药. An entry added or moved in one must be added or moved in the
// others, and the loops below stop at a fixed 4.
const QStringList ClassCodes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
const QStringList SummaryClassPrefixes = {QStringLiteral("XY"), QStringLiteral("CY"), QStringLiteral("ZY"),
                                          QStringLiteral("YX")};
const QStringList SummaryClassCaptions = {QStringLiteral("西药"), QStringLiteral("成药"), QStringLiteral("中药"),
                                          QStringLiteral("药械")};

// Looked up in the program folder when printing; the same name is shown in the message if the file
// is not there.
const QString PaymentReportFile = QStringLiteral("支付药品款汇总表.fr3");
// The data set the payment summary's report file reads.
const QString PaymentDataSet = QStringLiteral("frxDBDataset1");

} // namespace

TfrmBranchSummary::TfrmBranchSummary(const QString &formName, const QString &title, QWidget *parent)
    : TfrmQueryFrame(formName, title, parent)
{
    // The statements fix the row order. In the department summary a subtotal has a meaning only
    // directly below the departments it adds up.
    SortsByTitles = false;
    TbtnOutput->hide();
    AddPeriod(false);
    ECmb_TSSX = new TExpandComboBox(this);
    ECmb_TSSX->setObjectName(QStringLiteral("ECmb_TSSX"));
    ECmb_TSSX->setMinimumWidth(120);
    ECmb_CR = new TExpandComboBox(this);
    ECmb_CR->setObjectName(QStringLiteral("ECmb_CR"));
    ECmb_CR->setMinimumWidth(120);
    RunHandler([this] {
        // The added row '0' stands for all branches: the statements test '0'=? beside the real
        // comparison, so this value switches the filter off. ORDER BY 1 sorts the whole union, the
        // added row included.
        QSqlQuery branches = His().exec(QStringLiteral("SELECT YYID00,YYJC00 FROM XT_YYXX00"
                                                       " UNION ALL SELECT '0','全部' ORDER BY 1"));
        ECmb_TSSX->Refill(branches, QString());
        // Only stores with FLAG00='1' are offered, while the statements ask for BMXZ00='6' alone.
        // The choice 0 therefore also counts stores that are not in this list.
        QSqlQuery stores =
            His().exec(QStringLiteral("SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMXZ00='6' AND FLAG00='1'"
                                      " UNION ALL SELECT 0,'全部' ORDER BY 1"));
        ECmb_CR->Refill(stores, QString());
    });
    AddCondition(QStringLiteral("分院"), ECmb_TSSX);
    AddCondition(QStringLiteral("部门"), ECmb_CR);
    Conditions->addStretch(1);
}

// Lays out one text column, a purchase and retail pair per class, and the pair of totals: 1 + 8 +
// 2 = 11 columns. The field names are put together from prefix and suffix, as in XY + GJJE, and
// have to match the aliases that ClassSums writes.
void TfrmBranchSummary::AddClassColumns(const QString &firstField, const QString &firstTitle,
                                        const QString &purchaseCaption, const QString &retailCaption)
{
    DBGridEh1->addColumn(firstField, firstTitle, 200);
    for (int c = 0; c < 4; ++c) {
        DBGridEh1->addColumn(SummaryClassPrefixes.at(c) + QStringLiteral("GJJE"),
                             SummaryClassCaptions.at(c) + QLatin1Char('|') + purchaseCaption, 90);
        DBGridEh1->addColumn(SummaryClassPrefixes.at(c) + QStringLiteral("LSJE"),
                             SummaryClassCaptions.at(c) + QLatin1Char('|') + retailCaption, 90);
    }
    DBGridEh1->addColumn(QStringLiteral("HJGJJE"), QStringLiteral("合计|") + purchaseCaption, 100);
    DBGridEh1->addColumn(QStringLiteral("HJLSJE"), QStringLiteral("合计|") + retailCaption, 100);
    // Starts at 1 because column 0 holds the name; the other columns are all amounts.
    for (int i = 1; i < DBGridEh1->columnCount(); ++i)
        DBGridEh1->column(i).DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();
}

// Both arguments are SQL expressions pasted in as they are, so they must come from the code and
// not from input. For class 0 and the retail figure LSJE the result is SUM(CASE WHEN LBBH00='0'
// THEN LSJE ELSE 0 END) AS XYLSJE. The ELSE 0 makes a class without lines show 0 instead of null.
QString TfrmBranchSummary::ClassSums(const QString &retail, const QString &purchase)
{
    QStringList sums;
    for (int c = 0; c < 4; ++c) {
        const QString when = QStringLiteral("SUM(CASE WHEN LBBH00='") + ClassCodes.at(c) + QStringLiteral("' THEN ");
        sums << when + retail + QStringLiteral(" ELSE 0 END) AS ") + SummaryClassPrefixes.at(c) +
                    QStringLiteral("LSJE");
        sums << when + purchase + QStringLiteral(" ELSE 0 END) AS ") + SummaryClassPrefixes.at(c) +
                    QStringLiteral("GJJE");
    }
    // The totals carry no class test. A line whose LBBH00 is none of the four codes is counted
    // here and in no class column, so the totals can exceed the sum of the classes.
    sums << QStringLiteral("SUM(") + purchase + QStringLiteral(") AS HJGJJE");
    sums << QStringLiteral("SUM(") + retail + QStringLiteral(") AS HJLSJE");
    return sums.join(QLatin1Char(','));
}

// Department issues ----------------------------------------------------------------

TfrmYK_KSLYFLCX::TfrmYK_KSLYFLCX(QWidget *parent)
    : TfrmBranchSummary(QStringLiteral("frmYK_KSLYFLCX"), QStringLiteral("科室领药分类查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryKSLYFLCX"));
    BtnPrint->hide();
    // All subtotal rows share the name ' 小计：' and the number 9999999; BH0000 is what tells them
    // apart.
    BookmarkFields = {QStringLiteral("BH0000"), QStringLiteral("CRBMBH"), QStringLiteral("TJXMMC")};
    AddClassColumns(QStringLiteral("TJXMMC"), QStringLiteral("领药部门"), QStringLiteral("购进金额"),
                    QStringLiteral("零售金额"));
}

QStringList TfrmYK_KSLYFLCX::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    // With nothing selected the box counts as "0", so an empty choice means all and the CAST to
    // INTEGER still gets a number.
    const QString branch = ECmb_TSSX->ItemIndex() >= 0 ? ECmb_TSSX->CurrentValue() : QStringLiteral("0");
    const QString store = ECmb_CR->ItemIndex() >= 0 ? ECmb_CR->CurrentValue() : QStringLiteral("0");
    // Requisition issues of the chosen stores by receiving department, each kind of
    // receiving department's subtotal and the grand total, in one pass over the ledger;
    // each line's purchase amount rounded once. A requisition issue is no return, so
    // the plain issue view holds the same rows as the merged one, without the merged
    // view's second pass for the returns from the departments.
    params = {p.StartDate, p.EndDate, branch, branch, store, store};
    // GROUPING SETS gives the detail rows, one subtotal per BMXZ00 and one grand total: three
    // departments of two kinds make 3 + 2 + 1 = 6 rows. GROUPING()=1 marks a column that was
    // summed away; 9999999 then sorts a subtotal behind its departments, and 'zz' is the sort key
    // of the grand total, so real numbers must stay below 9999999. Here b is the receiving
    // department, d the issuing store and c the branch of that store, so the branch filter follows
    // the store and not the receiver.
    return {
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT CASE WHEN GROUPING(CRBMBH)=0 THEN CRBMBH ELSE 9999999 END CRBMBH,"
                       "CASE WHEN GROUPING(BMXZ00)=0 THEN BMXZ00 ELSE 'zz' END BH0000,"
                       "CASE WHEN GROUPING(ZY0000)=0 THEN ZY0000 WHEN GROUPING(BMXZ00)=0 THEN ' 小计：'"
                       " ELSE ' 合计：' END TJXMMC,") +
            ClassSums(QStringLiteral("LSJE"), QStringLiteral("GJJE")),
        QStringLiteral("FROM (SELECT CRBMBH,b.BMXZ00,ZY0000,LBBH00,SUM(FCJE00) LSJE,SUM(ROUND(FCSL00*GJDJ00,2)) GJJE"),
        QStringLiteral("FROM VW_YK_CKJZ00 z,BM_BMBM00 b,XT_YYXX00 c,BM_BMBM00 d"),
        QStringLiteral("WHERE z.CRBMBH=b.BMBH00 AND RCLXBH='05' AND JZRQ00>=? AND JZRQ00<=?"),
        QStringLiteral("AND d.YYID00=c.YYID00 AND d.BMXZ00='6' AND (TRIM(c.YYID00)=? OR '0'=?)"),
        QStringLiteral("AND (d.BMBH00=CAST(? AS INTEGER) OR '0'=?) AND d.BMBH00=z.YKBMBH"),
        QStringLiteral("GROUP BY CRBMBH,b.BMXZ00,ZY0000,LBBH00) s"),
        QStringLiteral("GROUP BY GROUPING SETS ((CRBMBH,ZY0000,BMXZ00),(BMXZ00),())"),
        QStringLiteral(") x"),
        QStringLiteral("ORDER BY BH0000,CRBMBH"),
    };
}

// Supplier payments ----------------------------------------------------------------

TfrmYK_ZFYPKHZCX::TfrmYK_ZFYPKHZCX(QWidget *parent)
    : TfrmBranchSummary(QStringLiteral("frmYK_ZFYPKHZCX"), QStringLiteral("支付药品款汇总查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryZFYPKHZCX"));
    BtnPrint->setText(QStringLiteral("打印(&D)"));
    BookmarkFields = {QStringLiteral("ZY0000")};
    AddClassColumns(QStringLiteral("ZY0000"), QStringLiteral("公司名称"), QStringLiteral("购进价"),
                    QStringLiteral("零售价"));
}

QStringList TfrmYK_ZFYPKHZCX::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    const QString branch = ECmb_TSSX->ItemIndex() >= 0 ? ECmb_TSSX->CurrentValue() : QStringLiteral("0");
    const QString store = ECmb_CR->ItemIndex() >= 0 ? ECmb_CR->CurrentValue() : QStringLiteral("0");
    // Receipts, price-difference receipts included, by the company their summary text
    // names before its first comma. None of the types is a return, so the plain receipt
    // view holds the same rows as the merged one, in one pass.
    params = {p.StartDate, p.EndDate, branch, branch, store, store};
    // For 'ABC,123' strpos gives 4 and substr keeps 'ABC'; a text without a comma stays whole, and
    // a null text forms a group of its own. GROUP BY 1 groups by this shortened name, whereas
    // GROUP BY ZY0000 would mean the full column of the view. Rounding is done per line: two lines
    // of 3 × 1.115 give 3.35 + 3.35 = 6.70, not 6.69.
    return {
        QStringLiteral("SELECT ZY0000,XYLSJE,CYLSJE,ZYLSJE,YXLSJE,XYGJJE,CYGJJE,ZYGJJE,YXGJJE,HJGJJE,HJLSJE FROM ("),
        QStringLiteral("SELECT CASE WHEN COALESCE(strpos(A.ZY0000,','),0)=0 THEN A.ZY0000"
                       " ELSE substr(A.ZY0000,1,strpos(A.ZY0000,',')-1) END ZY0000,") +
            ClassSums(QStringLiteral("SLJE00"), QStringLiteral("ROUND(SLSL00*GJDJ00,2)")),
        QStringLiteral("FROM VW_YK_RKJZ00 A,BM_BMBM00 B,XT_YYXX00 C WHERE A.RCLXBH IN ('01','02','10')"),
        QStringLiteral("AND JZRQ00>=? AND JZRQ00<=?"),
        QStringLiteral("AND (TRIM(C.YYID00)=? OR '0'=?)"),
        QStringLiteral("AND C.YYID00=B.YYID00 AND (B.BMBH00=CAST(? AS INTEGER) OR '0'=?)"),
        QStringLiteral("AND B.BMXZ00='6' AND B.BMBH00=A.YKBMBH"),
        QStringLiteral("GROUP BY 1) x"),
        QStringLiteral("ORDER BY ZY0000"),
    };
}

// Prints only when there is a result and the report file exists; otherwise it ends before anything
// is loaded.
void TfrmYK_ZFYPKHZCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    const QString path = ProgramFolder() + PaymentReportFile;
    if (!QFileInfo(path).isFile()) {
        ShowInfo(PaymentReportFile + QStringLiteral(" 打印模板不存在，请和管理员联系！"));
        return;
    }
    ReportFile report = ReportFile::Load(path);
    const QString dayFormat = QStringLiteral("yyyy-MM-dd");
    // The memo names are those inside the report file, so renaming one there needs the same change
    // here. The texts are set before the report is moved into the document below, after which this
    // variable must not be used.
    report.SetMemoText(QStringLiteral("Memo3"), QStringLiteral("  日期:") + StartDate->date().toString(dayFormat) +
                                                    QStringLiteral(" 至 ") + EndDate->date().toString(dayFormat));
    report.SetMemoText(QStringLiteral("Memo4"), QStringLiteral("分院:") + ECmb_TSSX->currentText());
    report.SetMemoText(QStringLiteral("Memo5"), QStringLiteral("部门:") + ECmb_CR->currentText());
    // The report reads the summary as the grid shows it: the same statement and values.
    QSqlQuery rows = His().exec(Query->SQL.join(QLatin1Char('\n')), Query->Params);
    TReportDocument document(std::move(report), {ReadReportDataSet(PaymentDataSet, rows)});
    PrintReportNow(document, QStringLiteral("支付药品款汇总表"));
}
