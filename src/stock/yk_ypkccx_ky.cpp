/*
 * Shows the research store's stock and, on a second tab, the batches behind the current row. A
 * refresh builds the statement and its parameters together in stockSql, opens QueryBHKC, then has
 * OpenDetails fill the batch list from the row now current. The two statements are tied by drug,
 * disease kind, medication number and the raw prices BATCHLSJ and BATCHGJJ, so a change to what
 * makes a stock row has to be made in both.
 */
#include "stock/yk_ypkccx_ky.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "stock/drugfilterbar.h"
#include "stock/stockcolumns.h"
#include "stock/stockgrid.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A value of a stock row that has no price (retail price 999999) is left empty.
QString Priced(const QString &expression)
{
    // With a retail price of 999999 and a quantity of 5 an amount comes out as NULL, not 4999995.
    // The test is on Z.LSJ000 even when the expression belongs to X, so the alias Z must exist in
    // the statement.
    return QStringLiteral("CASE WHEN Z.LSJ000=999999 THEN NULL ELSE %1 END").arg(expression);
}

} // namespace

TfrmYK_YPKCCX_KY::TfrmYK_YPKCCX_KY(QWidget *parent)
    : TStockQueryScreen(QStringLiteral("frmYK_YPKCCX_KY"), QStringLiteral("QueryBHKC"), ResearchDrugStockColumns(),
                        ResearchBatchStockColumns(), parent)
{
    QueryBHKC = StockQuery;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(DBGridEh1, QString());
    PageControl1->addTab(DBGridEh2, QStringLiteral("药品批次库存"));
    Page->addWidget(PageControl1, 1);
    // Both base pointers name one tab control, because stock and batches are two tabs of it here;
    // they are set before UpdateCaption is called.
    StockTabs = PageControl1;
    BatchTabs = PageControl1;
    UpdateCaption();
    connect(FilterBar, &TDrugFilterBar::pharmacologyChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
}

// The screen opens on the stock of its starting class, as every later change of a
// filter shows it.
void TfrmYK_YPKCCX_KY::FirstShown()
{
    TStockQueryScreen::FirstShown();
    TBtnRefreshClick();
}

void TfrmYK_YPKCCX_KY::FormShow()
{
    TStockQueryScreen::FormShow();
    PageControl1->setCurrentIndex(0);
}

QString TfrmYK_YPKCCX_KY::printedOn() const
{
    return ServerDate();
}

// One row per store, drug, disease kind and medication number (and batch price: the
// amounts are the batches' own). Every amount is rounded once, by the database.
QString TfrmYK_YPKCCX_KY::stockSql(QVariantList &params) const
{
    // BATCHLSJ and BATCHGJJ carry the raw prices, 999999 included. OpenDetails matches on them,
    // since the displayed LSJ000 is already NULL for such a row and would not find its batches.
    QString sql = QStringLiteral("SELECT Z.YPNM00, Z.YKBMBH, Z.GCBZID, Z.BHID00, Z.LSJ000 BATCHLSJ, Z.GJDJ00 BATCHGJJ, "
                                 "%1 YPBM00, Z.YPMC00, Z.YPGG00, %2 PYSM00,"
                                 " Z.PDXH00, X.YPMLBZ, %3 WBSM00, %4 LSJ000, Z.PCKC00 KCSL00, %5 KCJE00, Z.KCDW00,")
                      .arg(Priced(QStringLiteral("X.YPBM00")), Priced(QStringLiteral("X.PYSM00")),
                           Priced(QStringLiteral("X.WBSM00")), Priced(QStringLiteral("Z.LSJ000")),
                           Priced(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)")));
    sql += QStringLiteral(" %1 GJJ000, %2 GJJE00, %3 PFJ000, %4 PFJE00, %5 JLDW00, %6 ZYFYDW, %7 MZFYDW,")
               .arg(Priced(QStringLiteral("Z.GJDJ00")), Priced(QStringLiteral("round(Z.GJDJ00*Z.PCKC00,2)")),
                    Priced(QStringLiteral("X.PFJ000")), Priced(QStringLiteral("round(X.PFJ000*Z.PCKC00,2)")),
                    Priced(QStringLiteral("X.JLDW00")), Priced(QStringLiteral("X.ZYFYDW")),
                    Priced(QStringLiteral("X.MZFYDW")));
    // CE0000 subtracts the two rounded amounts so that it agrees with the columns shown: 1.006 and
    // 0.994 for one unit give 1.01-0.99=0.02, while rounding the difference 0.012 would give 0.01.
    sql += QStringLiteral(" %1 Z2J000, %2 M2J000, %3 K2J000, %4 KCSX00, %5 KCXX00, %6 CE0000, X.GJJ000 ZXGJDJ,")
               .arg(Priced(QStringLiteral("X.Z2J000")), Priced(QStringLiteral("X.M2J000")),
                    Priced(QStringLiteral("X.K2J000")), Priced(QStringLiteral("Z.KCSX00")),
                    Priced(QStringLiteral("Z.KCXX00")),
                    Priced(QStringLiteral("round(Z.LSJ000*Z.PCKC00,2)-round(Z.GJDJ00*Z.PCKC00,2)")));
    // Stock received without a disease kind is shown too, with an empty kind.
    sql += QStringLiteral(" G.GHDWMC, C.SCCJZW, R.BH0000, Y.JBMC00 GCBZMC"
                          " FROM VW_YK_BHPCKC_KY Z JOIN BM_YD0000 X ON X.YPNM00=Z.YPNM00"
                          " LEFT JOIN KY_YYBH00 R ON R.BHID00=Z.BHID00"
                          " LEFT JOIN VW_KY_GCBZYP Y ON Y.GCBZID=Z.GCBZID"
                          " LEFT JOIN BM_YPGHDW G ON G.GHDWNM=X.GHDWNM"
                          " LEFT JOIN BM_YPSCCJ C ON C.SCCJBH=X.SCCJBH WHERE 1=1");
    // The text before this call holds no placeholder, so params follows the order batchConditions
    // writes them in; a placeholder added further up needs its value added before this call.
    sql += batchConditions(QStringLiteral("Z.CJYLBH"), params);
    return sql;
}

void TfrmYK_YPKCCX_KY::TBtnRefreshClick()
{
    QVariantList params;
    const QString sql = stockSql(params);
    // Within one drug the rows without a price get the key 99999999 instead of the drug code,
    // which puts them after the priced rows when the code sorts lower.
    QueryBHKC->SQL = QStringList{sql, QStringLiteral(" ORDER BY Z.PDXH00, X.YPBM00,"
                                                     " CASE WHEN Z.LSJ000=999999 THEN '99999999' ELSE X.YPBM00 END,"
                                                     " Y.JBMC00, R.BH0000, Z.BHID00")};
    QueryBHKC->Params = params;
    QueryBHKC->Open();
    OpenDetails();
    DbGridEhFilter1->ClearFilter();
    UpdateCaption();
}

// The batches of the current row: its drug, disease kind, medication number and prices.
void TfrmYK_YPKCCX_KY::OpenDetails()
{
    if (!QueryBHKC->Active())
        return;
    const bool any = !QueryBHKC->IsEmpty();
    // IS NOT DISTINCT FROM treats two NULLs as equal, which a plain = does not; without it a row
    // with no disease kind would list no batches.
    QueryYPPCKC->SQL = QStringList{
        QStringLiteral("SELECT X.*, Y.BH0000 FROM VW_YK_YPPCKC_KY X LEFT JOIN KY_YYBH00 Y ON Y.BHID00=X.BHID00"
                       " WHERE X.YPNM00=? AND X.YKBMBH=? AND X.BHID00=? AND X.GCBZID IS NOT DISTINCT FROM ?"
                       " AND X.LSJ000 IS NOT DISTINCT FROM ? AND X.GJDJ00 IS NOT DISTINCT FROM ?") +
            (CheckBoxXSLKC->isChecked() ? QString() : QStringLiteral(" AND X.PCKC00>0")),
        QStringLiteral(" ORDER BY X.QRRQ00, X.YPRKPC")};
    // On an empty stock list -1 is bound as drug and medication number, so the query is still
    // reopened and does not keep the batches of an earlier row. The values follow the order of the
    // six placeholders.
    QueryYPPCKC->Params = {any ? QueryBHKC->FieldValue(QStringLiteral("YPNM00")) : QVariant(-1),
                           StoreDeptId,
                           any ? QueryBHKC->FieldValue(QStringLiteral("BHID00")) : QVariant(-1),
                           any ? QueryBHKC->FieldValue(QStringLiteral("GCBZID")) : QVariant(),
                           any ? QueryBHKC->FieldValue(QStringLiteral("BATCHLSJ")) : QVariant(),
                           any ? QueryBHKC->FieldValue(QStringLiteral("BATCHGJJ")) : QVariant()};
    QueryYPPCKC->Open();
}
