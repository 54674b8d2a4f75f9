/*
 * Adds a printed purchase summary to the receipt ledger and lets other screens open that ledger on
 * a given item. The summary has its own query and hidden grid, so running it leaves the ledger's
 * rows alone. The constructor lays out the grid once; each press of the button refills the query
 * for the period then set and hands the grid to the printer.
 */
#include "queries/yk_rkmxcx.h"

#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/ledgerdrill.h"

#include <QRadioButton>
#include <QToolButton>

TfrmYK_RKMXCX::TfrmYK_RKMXCX(QWidget *parent) : TfrmLedgerDetail(Side::Receipts, parent)
{
    TBtnSum = InsertToolButton(QStringLiteral("TBtnSum"), QStringLiteral("汇总(&Z)"));
    ConnectHandler(TBtnSum, this, &TfrmYK_RKMXCX::TBtnSumClick);

    QuerySum = new YkQuery(this);
    QuerySum->setObjectName(QStringLiteral("QuerySum"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QuerySum);
    DBGridEh2->setReadOnly(true);
    const QList<QPair<const char *, QString>> columns = {
        {"ZBXH00", QStringLiteral("序号")},       {"YPTYM0", QStringLiteral("药品名称")},
        {"YPMC00", QStringLiteral("商品名")},     {"JXMC00", QStringLiteral("剂型")},
        {"YPGG00", QStringLiteral("规格")},       {"SFGMP0", QStringLiteral("质量层次（是否GMP）")},
        {"JZDW00", QStringLiteral("单位")},       {"SCCJZW", QStringLiteral("生产企业名称")},
        {"GHDW00", QStringLiteral("供货单位")},   {"SLSL00", QStringLiteral("数量")},
        {"SLJE00", QStringLiteral("金额")},       {"GJDJ00", QStringLiteral("中标价")},
        {"SLDJ00", QStringLiteral("临时零售价")}, {"DWZXJ0", QStringLiteral("单位执行价")},
        {"RLQK00", QStringLiteral("让利情况")},
    };
    for (const auto &[field, title] : columns)
        DBGridEh2->addColumn(QLatin1String(field), title, 80);
    DBGridEh2->columnsChanged();
    // The grid stays hidden because it serves only as the column layout and row source of the
    // printed sheet.
    DBGridEh2->hide();
}

void TfrmYK_RKMXCX::TBtnSumClick()
{
    const QueryPeriod p = ReadPeriod();
    // A column name cannot be bound as a parameter, so it is picked from two fixed names and
    // written into the text; the dates themselves are bound.
    const QString date = RadBSHRQ->isChecked() ? QStringLiteral("SHRQ00") : QStringLiteral("JZRQ00");
    QuerySum->Close();
    // ZFZGDJ and YPBM00 are grouped though not selected: the first keeps rows of different ZFZGDJ
    // apart, the second allows the sort. RLQK00 adds up price difference times quantity: ZFZGDJ
    // 12, SLDJ00 10 and quantity 5 give 10. DWZXJ0 is a blank, so its column prints empty.
    QuerySum->SQL = {
        QStringLiteral("SELECT ZBXH00,YPTYM0,YPMC00,JXMC00,YPGG00,SFGMP0,JZDW00,SCCJZW,GHDW00,SUM(SLSL00) AS SLSL00,"
                       "SUM(SLJE00) AS SLJE00,GJDJ00,SLDJ00,' ' AS DWZXJ0,"
                       "SUM((COALESCE(ZFZGDJ,0)-SLDJ00)*SLSL00) AS RLQK00"),
        QStringLiteral("FROM VW_YK_RKSLHZ WHERE YKBMBH=? AND ") + date + QStringLiteral(">=? AND ") + date +
            QStringLiteral("<=?"),
        QStringLiteral("GROUP BY ZBXH00,YPTYM0,YPMC00,JXMC00,YPGG00,SFGMP0,JZDW00,SCCJZW,GHDW00,GJDJ00,SLDJ00,ZFZGDJ,"
                       "YPBM00"),
        QStringLiteral("ORDER BY YPBM00")};
    QuerySum->Params = {StoreDeptId, p.StartDate, p.EndDate};
    QuerySum->Open();
    PrintGrid(DBGridEh2, HospitalFullName + QStringLiteral("跟标采购药品数量汇总"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("               日期:") + p.StartDate +
                  QStringLiteral(" 至 ") + p.EndDate,
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

// The screen is shown first and only then given the drill-down's item, counterpart and period. The
// pointer goes back to the caller.
QWidget *OpenReceiptLedger(const LedgerDrillDown &d)
{
    auto *screen = new TfrmYK_RKMXCX;
    ShowMdiChild(screen);
    screen->ShowCounterpart(d.itemText, d.counterpart, d.start, d.end, d.startTime, d.endTime, d.byAudit);
    return screen;
}
