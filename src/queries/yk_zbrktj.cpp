#include "queries/yk_zbrktj.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/ledgerfigures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>

namespace {

struct TenderColumn {
    const char *field;
    QString title;
    int width;
};

const TenderColumn MainColumns[] = {
    {"YPBM00", QStringLiteral("药品编码"), 70},  {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},      {"JZDW00", QStringLiteral("单位"), 40},
    {"SLSL00", QStringLiteral("数量"), 70},      {"GJDJ00", QStringLiteral("购进价"), 70},
    {"GJJE00", QStringLiteral("金额"), 90},      {"SLDJ00", QStringLiteral("零售价"), 70},
    {"SLJE00", QStringLiteral("零售金额"), 90},  {"GHDWMC", QStringLiteral("供货单位名称"), 150},
    {"SCCJZW", QStringLiteral("生产厂家"), 150}, {"ZBQ000", QStringLiteral("中标期"), 80},
    {"ZBXH00", QStringLiteral("中标序号"), 70},  {"PZWH00", QStringLiteral("批准文号"), 120},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
};

const TenderColumn ExportColumns[] = {
    {"ZBXH00", QStringLiteral("中标序号"), 70},  {"C_ZBQ", QStringLiteral("中标期"), 80},
    {"YPTYM0", QStringLiteral("药品名称"), 150}, {"YPMC00", QStringLiteral("商品名"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},      {"JXMC00", QStringLiteral("剂型"), 60},
    {"JZDW00", QStringLiteral("单位"), 40},      {"SLSL00", QStringLiteral("数量"), 70},
    {"GJDJ00", QStringLiteral("购进价"), 70},    {"GJJE00", QStringLiteral("购进金额"), 90},
    {"SLDJ00", QStringLiteral("零售价"), 70},    {"SLJE00", QStringLiteral("零售金额"), 90},
    {"SCCJZW", QStringLiteral("生产厂家"), 150}, {"GHDWMC", QStringLiteral("供货单位"), 150},
    {"BZ0000", QStringLiteral("备注"), 60},
};

// A unit price as the list shows it: two decimals, however large.
QString PriceText(const char *column)
{
    // a number, so that an export keeps it as one; the grid shows its two decimals
    return QStringLiteral("ROUND(%1,2)").arg(QLatin1String(column));
}

// A unit price with the decimals it has (8.5, 12.3456).
QString PlainPriceText(const char *column)
{
    return QStringLiteral("trim_scale(%1)::text").arg(QLatin1String(column));
}

QString TenderDottedDate(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

// The receipts of the types counted. None of them is a return ("06" from a department,
// "09" to a supplier), so the rows are the posted receipt rows whether or not the
// session merges the returns: the plain receipt view reads the ledger once, where the
// merged one would add a pass for returns that no type here can match.
const QString Receipts = QStringLiteral("FROM VW_YK_RKJZ00 WHERE RCLXBH IN ('01','02')");
const QString ReceiptsWithOffsets = QStringLiteral("FROM VW_YK_RKJZ00 WHERE RCLXBH IN ('01','02','10','08')");

void AddColumns(YkGrid *grid, const TenderColumn *begin, const TenderColumn *end)
{
    for (const TenderColumn *c = begin; c != end; ++c)
        grid->addColumn(QLatin1String(c->field), c->title, c->width);
}

} // namespace

TfrmYK_ZBRKTJ::TfrmYK_ZBRKTJ(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_ZBRKTJ"), QStringLiteral("中标药品入库统计"), parent)
{
    LoadsLayout = false;
    SavesLayout = false;
    Query->setObjectName(QStringLiteral("QueryZBRK"));
    // The rows are sums sorted by amount: none comes before the last is summed. Read in
    // one plain statement, the sums may spread over the server's parallel workers, which
    // a held cursor never uses.
    Query->StreamRows = true;
    Query->StreamRowByRow = false;
    // Up to four workers for this read alone (the server's default gives a statement two),
    // and room to sum and sort the groups in memory, which at the session's default spill
    // to disk over a busy month.
    Query->StreamSettings = {{QStringLiteral("max_parallel_workers_per_gather"), QStringLiteral("4")},
                             {QStringLiteral("work_mem"), QStringLiteral("64MB")}};
    TbtnOutput->setText(QStringLiteral("导出(&T)"));
    BtnFLTJ = InsertToolButton(QStringLiteral("BtnFLTJ"), QStringLiteral("分类统计(&F)"));
    ConnectHandler(BtnFLTJ, this, &TfrmYK_ZBRKTJ::BtnFLTJClick);

    AddPeriod(true);
    auto *basis = new QButtonGroup(this);
    RBtnQRRQ = new QRadioButton(QStringLiteral("已确认"), this);
    RBtnQRRQ->setObjectName(QStringLiteral("RBtnQRRQ"));
    RBtnQRRQ->setChecked(true);
    RBtnSHRQ = new QRadioButton(QStringLiteral("已审核"), this);
    RBtnSHRQ->setObjectName(QStringLiteral("RBtnSHRQ"));
    basis->addButton(RBtnQRRQ);
    basis->addButton(RBtnSHRQ);
    AddCondition(QStringLiteral("状态"), RBtnQRRQ);
    Conditions->addWidget(RBtnSHRQ);
    // Another basis closes the list until the next refresh.
    for (QRadioButton *r : {RBtnQRRQ, RBtnSHRQ})
        connect(r, &QRadioButton::clicked, this, [this] { Query->Close(); });

    ECmb_PX = new TExpandComboBox(this);
    ECmb_PX->setObjectName(QStringLiteral("ECmb_PX"));
    ECmb_PX->addItems({QStringLiteral("金额"), QStringLiteral("数量")});
    ECmb_PX->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    ECmb_PX->SetItemIndex(0);
    AddCondition(QStringLiteral("排序"), ECmb_PX);

    chk_ZBYP = new QCheckBox(QStringLiteral("招标药品"), this);
    chk_ZBYP->setObjectName(QStringLiteral("chk_ZBYP"));
    chk_ZBYP->setChecked(true);
    chk_FZBYP = new QCheckBox(QStringLiteral("非招标药品"), this);
    chk_FZBYP->setObjectName(QStringLiteral("chk_FZBYP"));
    AddCondition(QStringLiteral("分类"), chk_ZBYP);
    Conditions->addWidget(chk_FZBYP);
    Conditions->addStretch(1);

    AddColumns(DBGridEh1, std::begin(MainColumns), std::end(MainColumns));
    DBGridEh1->setFooterRowCount(1);
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计："), {}, {}, {}};
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"SLSL00", "GJJE00", "SLJE00"})
        col(f).Footers[0].kind = YkGridFooter::Sum;
    for (const char *f : {"GJJE00", "SLJE00", "GJDJ00", "SLDJ00"})
        col(f).DisplayFormat = QStringLiteral("0.00");
    for (const char *f : {"YPBM00", "PYSM00"})
        col(f).Visible = false;
    DBGridEh1->columnsChanged();

    QueryExport = new YkQuery(this);
    QueryExport->setObjectName(QStringLiteral("QueryExport"));
    // The tender period's column holds the total row's count of rows as a number, so that
    // the spreadsheet takes it as one; the statement can give that column only texts.
    QueryExport->AddCalcField(QStringLiteral("C_ZBQ"), FieldKind::String);
    QueryExport->OnCalcFields = [](YkQuery &q, int row) {
        const QVariant count = q.Value(row, QStringLiteral("PZS000"));
        q.SetCalcValue(row, QStringLiteral("C_ZBQ"), count.isNull() ? q.Value(row, QStringLiteral("ZBQ000")) : count);
    };
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryExport);
    DBGridEh2->setReadOnly(true);
    AddColumns(DBGridEh2, std::begin(ExportColumns), std::end(ExportColumns));
    DBGridEh2->columnsChanged();
    DBGridEh2->hide();

    // The class report: the main list's columns, a subtotal per drug and a total.
    QueryClass = new YkQuery(this);
    QueryClass->setObjectName(QStringLiteral("QueryClass"));
    DBGridEh3 = new YkGrid(this);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setDataSet(QueryClass);
    DBGridEh3->setReadOnly(true);
    AddColumns(DBGridEh3, std::begin(MainColumns), std::end(MainColumns));
    for (const char *f : {"YPBM00", "PYSM00"})
        DBGridEh3->column(FindColumnIndex(DBGridEh3, QLatin1String(f))).Visible = false;
    DBGridEh3->columnsChanged();
    DBGridEh3->hide();
}

void TfrmYK_ZBRKTJ::ScreenShow()
{
    const bool site13 = IsSite(Site::S13);
    for (YkGrid *grid : {DBGridEh1, DBGridEh3})
        for (const char *f : {"YPBM00", "PYSM00"})
            grid->setColumnVisible(FindColumnIndex(grid, QLatin1String(f)), site13);
    BtnFLTJ->setVisible(IsSite(Site::S10));
}

QString TfrmYK_ZBRKTJ::conditions(const QueryPeriod &period, bool withSiteTypes, QVariantList &params) const
{
    QString text = withSiteTypes && IsSite(Site::S10) ? ReceiptsWithOffsets : Receipts;
    text += QStringLiteral(" AND YKBMBH=?");
    params << StoreDeptId;
    const bool tender = chk_ZBYP->isChecked();
    const bool other = chk_FZBYP->isChecked();
    // The drug's own mark: the ledger view reads an empty one as "N", but here a drug
    // without a mark is neither tender nor non-tender, and only "neither" counts it. The
    // drugs are chosen once, in one pass over the catalogue that a hash then matches
    // (OFFSET 0 keeps the choice apart): as a plain semi-join the planner, expecting a
    // sixth of the receipt rows there are (2,900 of 17,000 over a month of a year's
    // ledger), looked the drug up again for every receipt row, which over a busy day took
    // about as long as the bare sums themselves. The mark is one character compared in
    // its own type (CHAR: a blank one equals ''), so that the planner takes the share of
    // drugs from the column's statistics: for a trimmed text it guessed one drug in a
    // hundred, and then summed a month's receipts from sorted rows in one process instead
    // of hashing them.
    const QString mark = QStringLiteral(" AND VW_YK_RKJZ00.YPNM00 IN (SELECT D.YPNM00 FROM BM_YD0000 D WHERE ");
    const QString chosenApart = QStringLiteral(" OFFSET 0)");
    if (tender && other)
        text += mark + QStringLiteral("D.SFZBYP IN ('Y','N')") + chosenApart;
    else if (tender)
        text += mark + QStringLiteral("D.SFZBYP='Y'") + chosenApart;
    else if (other)
        text += mark + QStringLiteral("D.SFZBYP='N'") + chosenApart;
    else
        text += mark + QStringLiteral("(D.SFZBYP IS NULL OR D.SFZBYP NOT IN ('Y','N'))") + chosenApart;
    text += PeriodCondition(RBtnSHRQ->isChecked() ? DateBasis::Audit : DateBasis::Posting, period.StartDate,
                            period.EndDate, period.StartTime, period.EndTime, params);
    return text;
}

QString TfrmYK_ZBRKTJ::ordering() const
{
    return ECmb_PX->CurrentValue() == QLatin1String("1") ? QStringLiteral("SLSL00 DESC")
                                                         : QStringLiteral("GJJE00 DESC");
}

void TfrmYK_ZBRKTJ::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    m_period = ReadPeriod();
    QVariantList params;
    const QStringList sql = {
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT YPBM00,PYSM00,YPMC00,YPGG00,") + PriceText("GJDJ00") + QStringLiteral(" AS GJDJ00,") +
            PriceText("SLDJ00") +
            QStringLiteral(" AS SLDJ00,sum(SLSL00) AS SLSL00,JZDW00,sum(GJJE00) AS GJJE00,sum(SLJE00) AS SLJE00,"
                           "ZBQ000,SCCJZW,ZBXH00,PZWH00,GHDWMC"),
        conditions(m_period, true, params),
        QStringLiteral("GROUP BY YPBM00,YPMC00,PYSM00,YPGG00,GJDJ00,JZDW00,ZBQ000,SCCJZW,ZBXH00,PZWH00,GHDWMC,SLDJ00"),
        QStringLiteral(") q"),
        QStringLiteral("ORDER BY ") + ordering(),
    };
    RunStatement(sql, params);
    if (IsSite(Site::S12))
        openExportList(m_period);
}

void TfrmYK_ZBRKTJ::openExportList(const QueryPeriod &period)
{
    // the prices as numbers, with the decimals they have, for the spreadsheet
    const QString columns = QStringLiteral("ZBXH00,ZBQ000,YPTYM0,YPMC00,YPGG00,JXMC00,JZDW00,sum(SLSL00) AS SLSL00,"
                                           "trim_scale(GJDJ00) AS GJDJ00,sum(GJJE00) AS GJJE00,"
                                           "trim_scale(SLDJ00) AS SLDJ00,sum(SLJE00) AS SLJE00,SCCJZW,GHDWMC");
    const QString grouping =
        QStringLiteral("GROUP BY ZBXH00,ZBQ000,YPTYM0,YPMC00,YPGG00,JXMC00,JZDW00,GJDJ00,SLDJ00,SCCJZW,GHDWMC");
    // The groups are read once; the total row counts and sums them.
    QVariantList params;
    QStringList sql = {QStringLiteral("WITH g AS (SELECT ") + columns +
                       QStringLiteral(",' ' AS BZ0000,NULL::bigint AS PZS000")};
    sql << conditions(period, false, params) << grouping + QStringLiteral(")");
    // The total row: the number of rows, shown in the tender period's column.
    sql << QStringLiteral("SELECT * FROM (SELECT * FROM g")
        << QStringLiteral("UNION ALL SELECT '合计',NULL,' ','','','','',sum(SLSL00),NULL,sum(GJJE00),NULL,"
                          "sum(SLJE00),'','',' ',count(1) FROM g")
        << QStringLiteral(") q") << QStringLiteral("ORDER BY ") + ordering();
    QueryExport->Close();
    QueryExport->SQL = sql;
    QueryExport->Params = params;
    QueryExport->Open();
}

void TfrmYK_ZBRKTJ::BtnFLTJClick()
{
    const QueryPeriod period = ReadPeriod();
    QVariantList params;
    // The drugs' rows are read once; the subtotals per drug and the total sum them.
    QStringList sql = {
        QStringLiteral("WITH g AS (SELECT YPBM00,PYSM00,YPMC00,YPGG00,") + PlainPriceText("GJDJ00") +
            QStringLiteral(" AS GJDJ00,") + PlainPriceText("SLDJ00") +
            QStringLiteral(" AS SLDJ00,sum(SLSL00) AS SLSL00,JZDW00,sum(GJJE00) AS GJJE00,sum(SLJE00) AS SLJE00,"
                           "ZBQ000,SCCJZW,ZBXH00,PZWH00,GHDWMC,0 AS PLXH00"),
    };
    sql << conditions(period, false, params)
        << QStringLiteral(
               "GROUP BY YPBM00,YPMC00,PYSM00,YPGG00,GJDJ00,JZDW00,ZBQ000,SCCJZW,ZBXH00,PZWH00,GHDWMC,SLDJ00)")
        << QStringLiteral("SELECT * FROM (SELECT * FROM g")
        << QStringLiteral("UNION ALL SELECT ' ',' ',YPMC00,YPGG00,' ',' ',sum(SLSL00),'小计：',sum(GJJE00),sum(SLJE00),"
                          "' ','',' ',' ',' ',1 FROM g GROUP BY YPMC00,YPGG00")
        << QStringLiteral("UNION ALL SELECT ' ',' ',' ',' ',' ',' ',sum(SLSL00),'合计:',sum(GJJE00),sum(SLJE00),"
                          "' ',' ',' ',' ',' ',3 FROM g")
        << QStringLiteral(") q")
        // the total last, whatever the names sort like
        << QStringLiteral("ORDER BY PLXH00=3,YPMC00,YPGG00,PLXH00,") + ordering();
    QueryClass->Close();
    QueryClass->SQL = sql;
    QueryClass->Params = params;
    QueryClass->Open();
    PrintGrid(DBGridEh3, QStringLiteral("中标药品入库分类统计报表"), periodText(period), footerText(), QString(),
              QString(), QString());
}

QString TfrmYK_ZBRKTJ::periodText(const QueryPeriod &period) const
{
    return QStringLiteral("部门:") + SessionDeptName + QStringLiteral("  日期:") + TenderDottedDate(period.StartDate) +
           QLatin1Char(' ') + period.StartTime + QStringLiteral(" 至 ") + TenderDottedDate(period.EndDate) +
           QLatin1Char(' ') + period.EndTime;
}

QString TfrmYK_ZBRKTJ::footerText() const
{
    return MakerFooter();
}

void TfrmYK_ZBRKTJ::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    const QueryPeriod &p = m_period;
    PreviewGridPrint(DBGridEh1,
                     {HospitalFullName + QStringLiteral("中标药品入库统计报表") + QString(26, QLatin1Char(' ')),
                      QStringLiteral("部门:") + SessionDeptName,
                      QStringLiteral("  日期:") + TenderDottedDate(p.StartDate) + QLatin1Char(' ') + p.StartTime +
                          QStringLiteral(" 至 ") + TenderDottedDate(p.EndDate) + QLatin1Char(' ') + p.EndTime +
                          QStringLiteral("  "),
                      QStringLiteral("制表人:") + SessionEmployeeName,
                      QStringLiteral(" 打印日期:") + ServerDate() + QStringLiteral("   ")});
}

void TfrmYK_ZBRKTJ::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    PrintGrid(IsSite(Site::S12) ? DBGridEh2 : DBGridEh1, QStringLiteral("中标药品入库统计报表"), periodText(m_period),
              footerText(), QString(), QString(), QString());
}
