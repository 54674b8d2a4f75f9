/*
 * Values the movement of all drugs that carry one special attribute. The constructor lays out the
 * period, the attribute and movement lists and the grid; BuildStatement reads those controls on
 * each call and returns one statement with its values in mark order. The field names in the column
 * table have to match the outer SELECT, since the grid finds its data by them. The export reads
 * the controls again for its heading and does nothing on an empty result.
 */
#include "queries/yk_tssxtj.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QHBoxLayout>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// Expects eight digits, YYYYMMDD: "20240315" becomes "2024.03.15". The length is not checked, so
// an empty date gives just the two dots.
QString AttributeDottedDate(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

struct AttributeColumn {
    const char *field;
    const char *title;
    int width;
};

const AttributeColumn AttributeColumns[] = {
    {"XH0000", "序号", 50},      {"YPBM00", "药品编码", 80},  {"YPMC00", "药品名称", 140}, {"YPTYM0", "通用名", 120},
    {"JXMC00", "剂型名称", 70},  {"YPGG00", "规格", 90},      {"KCDW00", "单位", 50},      {"SL0000", "数量", 80},
    {"GJJ000", "购进价", 80},    {"GJJE00", "金额", 90},      {"LSJ000", "零售价", 80},    {"LSJE00", "零售金额", 90},
    {"SCCJZW", "生产厂家", 140}, {"PZWH00", "批准文号", 110}, {"ZBQMC0", "中标期", 80},    {"ZBXH00", "中标序号", 70},
};

} // namespace

TfrmYK_TSSXTJ::TfrmYK_TSSXTJ(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_TSSXTJ"), QStringLiteral("药品特殊属性统计"), parent)
{
    Query->setObjectName(QStringLiteral("QueryTSSXTJ"));
    BookmarkFields = {QStringLiteral("YPBM00"), QStringLiteral("XH0000")};
    BtnPrint->hide();
    TbtnOutput->setText(QStringLiteral("导出(&T)"));

    AddPeriod(false);
    ECmb_TSSX = new TExpandComboBox(this);
    ECmb_TSSX->setObjectName(QStringLiteral("ECmb_TSSX"));
    ECmb_TSSX->setMinimumWidth(120);
    RunHandler([this] {
        QSqlQuery rows = His().exec(QStringLiteral("SELECT SXBH00,SXMC00 FROM BM_YPSX00 ORDER BY SXBH00"));
        ECmb_TSSX->Refill(rows, QString());
    });
    AddCondition(QStringLiteral("特殊属性"), ECmb_TSSX);
    ECmb_CR = new TExpandComboBox(this);
    ECmb_CR->setObjectName(QStringLiteral("ECmb_CR"));
    ECmb_CR->addItems({QStringLiteral("入库"), QStringLiteral("销出")});
    // The values run parallel to the entries above, so both lists have to keep the same order;
    // BuildStatement tests for "C".
    ECmb_CR->SetValues({QStringLiteral("R"), QStringLiteral("C")});
    ECmb_CR->SetItemIndex(0);
    AddCondition(QStringLiteral("记账性质"), ECmb_CR);
    Conditions->addStretch(1);

    for (const AttributeColumn &c : AttributeColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooterRowCount(1);
    // The index found is used unchecked, so this may be called only with fields that stand in
    // AttributeColumns.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计："), {}, {}, {}};
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"SL0000", "GJJE00", "LSJE00"})
        col(f).Footers[0].kind = YkGridFooter::Sum;
    for (const char *f : {"GJJE00", "LSJE00"})
        col(f).DisplayFormat = QStringLiteral("0.00");
    // Called once, after the columns, footers and formats are all set.
    DBGridEh1->columnsChanged();
}

QStringList TfrmYK_TSSXTJ::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    // Everything other than "C" counts as receipts, so receipts are also the fallback.
    const bool receipts = ECmb_CR->CurrentValue() != QLatin1String("C");
    const QString attribute = ECmb_TSSX->ItemIndex() >= 0 ? ECmb_TSSX->CurrentValue() : QString();
    // Every drug of the attribute, its movement of the period summed over all stores in
    // one pass over the ledger; the amounts at the drug's current dictionary prices.
    // A ledger row counts in the unit it was posted in (loose units, requisition units,
    // boxes; its ZHL000 base units each): it is turned into the drug's stock unit before
    // the sum, so that the quantity is the one the prices and the unit column mean.
    const QString quantity = receipts ? QStringLiteral("X.SLSL00") : QStringLiteral("X.FCSL00");
    // Three boxes of 20 base units, for a drug with 10 base units to the stock unit, count as
    // 3*20/10 = 6. Without a ZHL000 the drug's own K2J000 stands in and cancels out, so 3 stays 3;
    // NULLIF keeps a zero K2J000 from dividing. The LEFT JOIN keeps drugs that did not move. The
    // text stops inside the subselect's WHERE: the date conditions, the grouping and the closing
    // bracket follow in the list below.
    const QString movement = QStringLiteral("LEFT JOIN (SELECT X.YPNM00,SUM(") + quantity +
                             QStringLiteral("*COALESCE(L.ZHL000,Y.K2J000,1)/COALESCE(NULLIF(Y.K2J000,0),1)) SL0000"
                                            " FROM ") +
                             (receipts ? QStringLiteral("VW_YK_RKJZCX") : QStringLiteral("VW_YK_CKJZCX")) +
                             QStringLiteral(" X JOIN YK_YPMXZ0 L ON L.MXZLSH=X.MXZLSH"
                                            " JOIN BM_YD0000 Y ON Y.YPNM00=X.YPNM00 WHERE ") +
                             (receipts ? QStringLiteral("X.RCLXBH IN ('01','02')") : QStringLiteral("X.RCLXBH='05'"));
    // The attribute is bound twice: first to limit the ledger rows that are summed, then to choose
    // the drugs listed. The order is that of the marks in the finished text.
    params = {p.StartDate, p.EndDate, attribute, attribute};
    // The amounts are worked out from the unrounded quantity: 1.23456 at a price of 100 gives
    // 123.46, where the displayed 1.235 would give 123.50. COALESCE turns a drug without movement
    // into zeros instead of blanks.
    return {
        QStringLiteral("SELECT A.XH0000,A.YPBM00,A.YPMC00,A.YPTYM0,A.JXMC00,A.YPGG00,A.KCDW00,A.GJJ000,A.LSJ000,"
                       "A.SCCJZW,"),
        QStringLiteral("A.PZWH00,A.ZBQMC0,A.ZBXH00,COALESCE(ROUND(A.SL0000,3),0) SL0000,"),
        QStringLiteral("COALESCE(ROUND(A.SL0000*A.GJJ000,2),0) GJJE00,COALESCE(ROUND(A.SL0000*A.LSJ000,2),0) LSJE00"
                       " FROM ("),
        QStringLiteral("SELECT T.XH0000,D.YPBM00,D.YPMC00,D.YPTYM0,"),
        QStringLiteral("(SELECT J.JXMC00 FROM BM_YPJX00 J WHERE J.LBBH00=D.LBBH00 AND J.JXBH00=D.JXBH00) JXMC00,"),
        QStringLiteral("D.YPGG00,D.KCDW00,D.GJJ000,D.LSJ000,"),
        QStringLiteral("(SELECT W.SCCJZW FROM BM_YPSCCJ W WHERE W.SCCJBH=D.SCCJBH) SCCJZW,D.PZWH00,D.ZBQMC0,"
                       "D.ZBXH00,M.SL0000"),
        QStringLiteral("FROM BM_YDTSSX T JOIN BM_YD0000 D ON T.YPNM00=D.YPNM00"),
        movement,
        QStringLiteral("AND X.JZRQ00>=? AND X.JZRQ00<=?"
                       " AND X.YPNM00 IN (SELECT S.YPNM00 FROM BM_YDTSSX S WHERE S.SXBH00=?)"
                       " GROUP BY X.YPNM00) M ON M.YPNM00=T.YPNM00"),
        QStringLiteral("WHERE T.SXBH00=?) A"),
        QStringLiteral("ORDER BY A.YPBM00,A.XH0000"),
    };
}

void TfrmYK_TSSXTJ::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    const QueryPeriod p = ReadPeriod();
    // The title joins the attribute, the movement and a fixed ending, so the entry texts of both
    // lists are part of the printed wording.
    PrintGrid(DBGridEh1, ECmb_TSSX->currentText() + ECmb_CR->currentText() + QStringLiteral("统计报表"),
              QStringLiteral("  日期:") + AttributeDottedDate(p.StartDate) + QStringLiteral("  至 ") +
                  AttributeDottedDate(p.EndDate) + QStringLiteral(" "),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(22, QLatin1Char(' ')) +
                  QStringLiteral(" 打印日期:") + ServerDate(),
              QString(), QString(), QString());
}
