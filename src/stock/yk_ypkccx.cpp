/*
 * Shows a store's drug stock with the batches and the pharmacies' stock of the selected drug below
 * it. drugListSql picks one of two statements by site parameter: one row per drug from the totals
 * view, or rows from a batch view with prices. TBtnRefreshClick runs that statement twice, first
 * for a short page and then in full, and OpenDetails follows the cursor to fill both lower grids.
 * The base class supplies the filters, captions and printing.
 */
#include "stock/yk_ypkccx.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "stock/drugfilterbar.h"
#include "stock/stockcolumns.h"
#include "stock/stockgrid.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QList<StockColumn> pharmacyColumns()
{
    return {{"YFBMMC", "药房", 120},
            {"PDXH00", "盘点序号", 60},
            {"KCSX00", "库存上限", 70},
            {"KCXX00", "库存下限", 70},
            {"YKKCSL", "预扣库存", 70, {}, StockColumn::Sum},
            {"SJKCSL", "实际库存", 70, {}, StockColumn::Sum},
            {"KCDW00", "单位", 50}};
}

} // namespace

TfrmYK_YPKCCX::TfrmYK_YPKCCX(QWidget *parent)
    : TStockQueryScreen(QStringLiteral("frmYK_YPKCCX"), QStringLiteral("QueryYPKCXX"), DrugStockColumns(),
                        BatchStockColumns(), parent)
{
    // A second name for the base class's query, not a second object: opening it also drives the
    // base's cursor handling.
    QueryYPKCXX = StockQuery;
    QueryYFKCXX = new YkQuery(this);
    QueryYFKCXX->setObjectName(QStringLiteral("QueryYFKCXX"));
    DBGridEh3 = MakeStockGrid(this, QStringLiteral("DBGridEh3"), QueryYFKCXX, pharmacyColumns());

    PageUpper = new QTabWidget(this);
    // The tab starts without text because UpdateCaption sets it at the end, once StockTabs is
    // known.
    PageUpper->addTab(DBGridEh1, QString());
    PageLower = new QTabWidget(this);
    PageLower->addTab(DBGridEh2, QStringLiteral("药品批次库存"));
    PageLower->addTab(DBGridEh3, QStringLiteral("药房库存信息"));
    Page->addWidget(PageUpper, 3);
    Page->addWidget(PageLower, 2);
    StockTabs = PageUpper;
    BatchTabs = PageLower;
    UpdateCaption();
}

void TfrmYK_YPKCCX::FormShow()
{
    TStockQueryScreen::FormShow();
    // The batch page is made current before the pharmacy page may be hidden, so the hidden page is
    // not the one in front.
    PageLower->setCurrentIndex(0);
    PageLower->setTabVisible(1, ParamYK_SFZJCXYFKC == QLatin1String("Y"));
}

QString TfrmYK_YPKCCX::drugListSql(QVariantList &params, QString &order) const
{
    const DrugFilter filter = FilterBar->Filter();
    if (ParamYK_YF_LSJSFDLGL != QLatin1String("Y")) {
        QString sql = QStringLiteral(
            "SELECT CPID00, YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, PYSM00, WBSM00, LSJ000, KCSL00, KCJE00, KCDW00,"
            " JLDW00, ZYFYDW, GJJ000, GJJ000*KCSL00 GJJE00, PFJ000, PFJ000*KCSL00 PFJE00, PDXH00, MZFYDW, Z2J000,"
            " M2J000, K2J000, KCSX00, KCXX00, KCJE00-(GJJ000*KCSL00) CE0000, GJJ000 ZXGJDJ, YPMLBZ, GHDWMC, SCCJZW,"
            " ZBQMC0 FROM VW_YK_YPKCXX X WHERE 1=1");
        sql += DrugFilterConditions(filter, params);
        sql += QStringLiteral(" AND YKBMBH=?");
        params << StoreDeptId;
        // order is handed back apart from the statement so that the refresh can put a LIMIT behind
        // it.
        order = IsSite(Site::S13) ? QStringLiteral(" ORDER BY PDXH00,YPBM00") : QStringLiteral(" ORDER BY YPBM00");
        return sql;
    }
    const QString view =
        ParamYK_KCCXSFADPCXS != QLatin1String("N") ? QStringLiteral("VW_YK_DPCKCCX") : QStringLiteral("VW_YK_ZJPCKC");
    // Wraps a column so that it comes out null on rows whose Z.LSJ000 is 999999; other rows keep
    // their value. The text refers to Z, so it fits only the batch statement.
    auto price = [](const QString &e) {
        return QStringLiteral("CASE WHEN Z.LSJ000=999999 THEN NULL ELSE %1 END").arg(e);
    };
    QString sql =
        QStringLiteral("SELECT X.CPID00, X.YPMLBZ, %1 PFJ000, %2 JLDW00, %3 ZYFYDW, %4 MZFYDW, %5 K2J000, %6 Z2J000,"
                       " %7 M2J000, G.GHDWMC, X.SCCJZW, X.ZBQMC0, X.GJJ000 ZXGJDJ, Z.YPNM00, Z.YKBMBH, Z.YPMC00,"
                       " Z.YPGG00, Z.PDXH00, Z.KCDW00, Z.KCSX00, Z.KCXX00, Z.PCKC00 KCSL00, %8 LSJ000,")
            .arg(price(QStringLiteral("X.PFJ000")), price(QStringLiteral("X.JLDW00")),
                 price(QStringLiteral("X.ZYFYDW")), price(QStringLiteral("X.MZFYDW")),
                 price(QStringLiteral("X.K2J000")), price(QStringLiteral("X.Z2J000")),
                 price(QStringLiteral("X.M2J000")), price(QStringLiteral("Z.LSJ000")));
    // The place markers start again at %1 because this is a separate string with its own arg call.
    // With LSJ000 2.35, GJDJ00 2.00 and PCKC00 3, KCJE00 is 7.05, GJJE00 6.00 and CE0000 1.05.
    sql += QStringLiteral(" %1 KCJE00, %2 GJJ000, %3 GJJE00, %4 PFJE00, %5 CE0000")
               .arg(price(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)")), price(QStringLiteral("Z.GJDJ00")),
                    price(QStringLiteral("Z.GJDJ00*Z.PCKC00")), price(QStringLiteral("X.PFJ000*Z.PCKC00")),
                    price(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)-Z.GJDJ00*Z.PCKC00")));
    sql += QStringLiteral(" FROM ") + view +
           QStringLiteral(" Z JOIN BM_YD0000 X ON X.YPNM00=Z.YPNM00 LEFT JOIN BM_YPGHDW G ON G.GHDWNM=X.GHDWNM"
                          " LEFT JOIN BM_CJYLBM C ON C.LSH000=X.CYLLSH WHERE 1=1");
    // The secondary class lives in its own table here.
    sql += batchConditions(QStringLiteral("C.CJYLBH"), params);
    // Leaves out the 合计 rows and those whose prices were blanked above. It has no ? mark, so
    // params stay as they are.
    if (ParamYK_SFXSKCPCHJ == QLatin1String("N"))
        sql += QStringLiteral(" AND Z.YPMC00<>'合计' AND Z.LSJ000<>999999");
    // Within a drug code, the batch with the latest JHRQ00 comes first.
    order = QStringLiteral(" ORDER BY X.YPBM00, Z.JHRQ00 DESC");
    return sql;
}

void TfrmYK_YPKCCX::TBtnRefreshClick()
{
    QVariantList params;
    QString order;
    const QString sql = drugListSql(params, order);
    // A whole store's list takes a while to read: its first page is on screen first.
    QueryYPKCXX->SQL = QStringList{sql, order + QStringLiteral(" LIMIT ") + QString::number(FirstPageRows)};
    QueryYPKCXX->Params = params;
    QueryYPKCXX->Open();
    UpdateCaption();
    // repaint draws at once, whereas update would wait for the event loop, which is not reached
    // until the full read below is done.
    if (DBGridEh1->isVisible())
        DBGridEh1->viewport()->repaint();
    Q_EMIT firstRowsShown();
    // Only the LIMIT goes; the ? marks are the same, so Params is not set again. Both reads share
    // one order, so the full list starts with the sort keys already on screen.
    QueryYPKCXX->SQL = QStringList{sql, order};
    QueryYPKCXX->Open();
    OpenDetails();
    DbGridEhFilter1->ClearFilter();
    UpdateCaption();
}

void TfrmYK_YPKCCX::OpenDetails()
{
    if (!QueryYPKCXX->Active())
        return;
    const QVariant drug = QueryYPKCXX->FieldValue(QStringLiteral("YPNM00"));
    QueryYPPCKC->SQL = QStringList{QStringLiteral("SELECT * FROM VW_YK_YPPCKC WHERE YPNM00=? AND YKBMBH=?") +
                                       (CheckBoxXSLKC->isChecked() ? QString() : QStringLiteral(" AND PCKC00>0")),
                                   QStringLiteral(" ORDER BY JHRQ00 DESC, QRRQ00")};
    // Without a valid drug, -1 is bound so that the query still opens and replaces the batches of
    // the drug shown before. The box is read on each call, following the same rule as
    // batchConditions.
    QueryYPPCKC->Params = {drug.isValid() ? drug : QVariant(-1), StoreDeptId};
    QueryYPPCKC->Open();
    OpenPharmacyStock(QueryYFKCXX, drug, true);
}
