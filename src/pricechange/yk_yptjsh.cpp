/*
 * Lets a store confirm its own price change sheets that are still unconfirmed, and offers to print
 * them afterwards. As the current sheet changes, its lines are loaded for the issuing store and
 * for a chosen department, with the differences and gains calculated from stock. Confirmation
 * accepts only a sheet that is both shown and current, then printing uses that sheet's number, and
 * the list is reloaded last. ScreenShown must fill the department box before the first Refresh,
 * because the line loading reads its selection.
 */
#include "pricechange/yk_yptjsh.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangegrids.h"
#include "pricechange/pricechangeprint.h"
#include "pricechange/pricechangesheet.h"
#include "printing/frmtpl_preview.h"
#include "printing/templateroute.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The single placeholder takes the sheet number, which printFor passes in; the rest are fixed
// captions and the database's own time.
const QString AuditTemplateMasterSql = QStringLiteral(
    "SELECT '药品调价单' AS title0,'部门：' AS dept00,'日期：' AS tbz000,'药剂科负责人：' AS tbz001,"
    "'药品会计：' AS tbz002,?::text AS TJPC00,'№' AS FH0000,'经办：' AS tbz003,"
    "to_char(LOCALTIMESTAMP,'yyyy-mm-dd') AS tbz004,to_char(LOCALTIMESTAMP,'yyyy-mm-dd hh:mi:ss') AS tbz005,"
    "'调价依据' AS tbz006,'打印日期：' AS tbz007");

using Col = PriceChangeColumn;

} // namespace

TfrmYK_YPTJSH::TfrmYK_YPTJSH(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTJSH"));
    setWindowTitle(QStringLiteral("调价单审核"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_YPTJSH::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_YPTJSH::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    // 选项 and 打印 do nothing on this screen
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    // The filter below needs the sheet grid, which does not exist until this call returns.
    buildGrids(layout);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhTJDH;
}

// Builds the sheet grid and both line grids with their calculated fields. The settings are read
// here, so titles and column visibility are fixed when the screen is constructed.
void TfrmYK_YPTJSH::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QueryYPTJD"), QStringLiteral("QueryTJMX"),
                        QStringLiteral("DBGridEhTJDH"), QStringLiteral("DBGridEhTJMX"));
    // These are the base class's own objects under local names, so whatever the base does to its
    // queries and grids applies to these as well.
    QueryYPTJD = QueryNotes;
    QueryTJMX = QueryLines;
    DBGridEhTJDH = GridNotes;
    DBGridEhTJMX = GridLines;
    ShowSheetsAndLines(DBGridEhTJDH, QueryYPTJD, DBGridEhTJMX, QueryTJMX);
    DBGridEhTJDH->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetUpPriceSheets(QueryYPTJD, DBGridEhTJDH, false);

    // The setting changes the price group from purchase to wholesale and renames the matching gain
    // column. The fields underneath stay the same, so the calculation does not depend on it.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    const QString side = wholesale ? QStringLiteral("批发价|") : QStringLiteral("购进价|");
    // Both settings must hold for the KL0000 column to be visible in the store's grid.
    const bool discount = ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2");
    const QList<Col> lines{
        {"YPBM00", QStringLiteral("药品编码"), 70},
        {"YPMC00", QStringLiteral("药品名称"), 150},
        {"YPGG00", QStringLiteral("规格"), 90},
        {"TJDW00", QStringLiteral("单位"), 40},
        {"YPFDJ0", side + QStringLiteral("原价"), 64},
        {"XPFDJ0", side + QStringLiteral("现价"), 64},
        {"KL0000", QStringLiteral("购进价|扣率"), 50},
        {"C_GJCJ", side + QStringLiteral("差价"), 64},
        {"YLSDJ0", QStringLiteral("零售价|原价"), 64},
        {"XLSDJ0", QStringLiteral("零售价|现价"), 64},
        {"C_LSCJ", QStringLiteral("零售价|差价"), 64},
        {"ZMKC00", QStringLiteral("账面库存"), 70},
        {"SJKC00", QStringLiteral("实际库存"), 70},
        {"C_GJSY", wholesale ? QStringLiteral("调价损益|批价") : QStringLiteral("调价损益|进价"), 80},
        {"C_TJSY", QStringLiteral("调价损益|零价"), 80},
        {"YPJCL0", QStringLiteral("加成率"), 50},
        {"BZ0000", QStringLiteral("备注"), 100},
        {"YPMLBZ", QStringLiteral("药品目录备注"), 120}};

    const PharmacyLines pharmacy = AddPharmacyLines(this, layout);
    ECmbYF = pharmacy.pharmacy;
    QueryTJMX_YF = pharmacy.query;
    DBGridEh2 = pharmacy.grid;

    for (YkQuery *q : {QueryTJMX, QueryTJMX_YF}) {
        for (const char *f : {"C_GJCJ", "C_LSCJ", "C_GJSY", "C_TJSY"})
            q->AddCalcField(QLatin1String(f), FieldKind::Float);
        // Captured by value below, since the callback outlives the loop variable.
        const bool store = q == QueryTJMX;
        // Gains are always worked out from the current row, with no branch for booked amounts,
        // because this screen lists only sheets not yet confirmed. For example, a purchase price
        // going from 7.5 to 8 with a stock of 200 gives a difference of 0.5 and a gain of 100.
        q->OnCalcFields = [store](YkQuery &m, int r) {
            const double purchase = PriceChangeRound(m.Value(r, QStringLiteral("XPFDJ0")).toDouble() -
                                                         m.Value(r, QStringLiteral("YPFDJ0")).toDouble(),
                                                     4, 0.0000449);
            const double diff =
                m.Value(r, QStringLiteral("XLSDJ0")).toDouble() - m.Value(r, QStringLiteral("YLSDJ0")).toDouble();
            // the pharmacy grid shows the plain difference
            const double retail = store ? PriceChangeRound(diff, 4, 0.0000449) : diff;
            const double stock = m.Value(r, QStringLiteral("SJKC00")).toDouble();
            m.SetCalcValue(r, QStringLiteral("C_GJCJ"), purchase);
            m.SetCalcValue(r, QStringLiteral("C_LSCJ"), retail);
            m.SetCalcValue(r, QStringLiteral("C_GJSY"), PriceChangeRound(stock * purchase, 2, 0.0000449));
            // The gain uses the same retail difference the grid shows: rounded to four places
            // first for the store, unrounded for the department.
            m.SetCalcValue(r, QStringLiteral("C_TJSY"), PriceChangeRound(stock * retail, 2, 0.0000449));
        };
    }
    for (YkGrid *grid : {DBGridEhTJMX, DBGridEh2}) {
        grid->setReadOnly(true);
        for (const Col &c : lines) {
            const QString f = QLatin1String(c.field);
            // The department's grid goes without these two columns; its query does not select
            // YPJCL0 from BM_YD0000 as the store's query does.
            if (grid == DBGridEh2 && (f == QLatin1String("KL0000") || f == QLatin1String("YPJCL0")))
                continue;
            const int i = grid->addColumn(f, c.title, c.width);
            if (f == QLatin1String("KL0000"))
                grid->column(i).Visible = discount;
            // Stock stays hidden in both grids, although the gains are calculated from it.
            if (f == QLatin1String("SJKC00"))
                grid->column(i).Visible = false;
        }
        FinishPriceLinesGrid(grid, QStringLiteral("YPMC00"));
    }
    ShadePriceChangeRows(DBGridEhTJDH, DBGridEhTJMX);
    connect(ECmbYF, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYFChange(); }); });
}

void TfrmYK_YPTJSH::ScreenShown()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMMC00, BMBH00 FROM BM_BMBM00 WHERE BMXZ00 IN ('2','3')"
                                            " AND FLAG00 = '1' ORDER BY BMBH00"));
    while (q.next()) {
        ECmbYF->addItem(q.value(0).toString());
        ECmbYF->Values() << q.value(1).toString();
    }
    // Selecting in code does not emit activated, so the department's lines are first loaded
    // through Refresh below. An empty list leaves the index at -1.
    ECmbYF->SetItemIndex(ECmbYF->count() > 0 ? 0 : -1);
    Refresh();
}

// Reloads the unconfirmed sheets issued by this store, then the lines of the current one.
void TfrmYK_YPTJSH::Refresh()
{
    QueryYPTJD->Close();
    // BM_YGBM00 is joined once for each of CZYBH0, YYSHY0 and QXSHY0. The left joins keep a sheet
    // in the list when one of these is empty or has no match, which is normal for a sheet nobody
    // has audited yet.
    QueryYPTJD->SQL = {QStringLiteral(
        "SELECT T.YPTJPC, T.YKBMBH, T.TJDWH0, T.SWRQ00, T.TJRQ00, G.ZWXM00, T.BZ0000, T.YYTJRQ, T.YYTJSJ,"
        " S.ZWXM00 AS YYSHY0, T.YYSHRQ, T.YYSHSJ, Q.ZWXM00 AS QXSHY0, T.QXSHRQ, T.QXSHSJ"
        " FROM YK_YPTJ00 T LEFT JOIN BM_YGBM00 G ON G.YGBH00 = T.CZYBH0"
        " LEFT JOIN BM_YGBM00 S ON S.YGBH00 = T.YYSHY0 LEFT JOIN BM_YGBM00 Q ON Q.YGBH00 = T.QXSHY0"
        " WHERE T.YKBMBH = ? AND T.SFQR00 = 'N' ORDER BY T.YPTJPC")};
    QueryYPTJD->Params = {StoreDeptId};
    QueryYPTJD->Open();
    DbGridEhFilter1->ClearFilter();
    LoadLines();
}

void TfrmYK_YPTJSH::LoadLines()
{
    QueryTJMX->Close();
    // The store is taken from the sheet's own YKBMBH, so the number is the only parameter. Since
    // Refresh lists only this store's sheets, that is the same store as StoreDeptId.
    QueryTJMX->SQL = {QStringLiteral("SELECT M.*, D.YPBM00, D.YPJCL0, D.YPMLBZ FROM YK_YPTJMX M"
                                     " JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00 JOIN YK_YPTJ00 T ON T.YPTJPC = M.YPTJPC"
                                     " WHERE M.YPTJPC = ? AND M.YXBMBH = T.YKBMBH ORDER BY M.TJMXPC")};
    QueryTJMX->Params = {CurrentNumber()};
    QueryTJMX->Open();
    // Keeps the department's grid on the same sheet as the store's.
    ECmbYFChange();
}

void TfrmYK_YPTJSH::ECmbYFChange()
{
    QueryTJMX_YF->Close();
    QueryTJMX_YF->SQL = {QStringLiteral("SELECT M.*, D.YPBM00, D.YPMLBZ FROM YK_YPTJMX M"
                                        " JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00"
                                        " WHERE M.YPTJPC = ? AND M.YXBMBH = ? ORDER BY M.TJMXPC")};
    // Without a selected department, 0 is bound in place of a number.
    QueryTJMX_YF->Params = {CurrentNumber(), ECmbYF->ItemIndex() >= 0 ? ECmbYF->CurrentValue().toInt() : 0};
    QueryTJMX_YF->Open();
}

void TfrmYK_YPTJSH::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

// Prints one sheet for one department, by the custom template if a slot is set and by the built-in
// print if the slot is N. The number is passed in and not read from the grid, so a batch of prints
// stays on one sheet.
void TfrmYK_YPTJSH::printFor(const QString &number, int department, const QString &name)
{
    const QString slot = CustomPrintSlot(21);
    if (slot != QLatin1String("N"))
        PrintByTemplate(AuditTemplateMasterSql, {number},
                        QStringLiteral("select * from VW_YK_YPTJDZDYDY where YPTJPC=? and YXBMBH=? order by TJMXPC"),
                        {number, department}, QStringLiteral("0"), slot);
    else
        PrintPriceChange(number, QString::number(department), name, false);
}

void TfrmYK_YPTJSH::TBtnConfirmClick()
{
    // only the sheet the user sees as current, never one the grid does not show
    const QString number = ShownSheetNumber(DBGridEhTJDH);
    if (number.isEmpty() || number != CurrentNumber())
        return;
    const bool done = AskAndCommit(QStringLiteral("该调价单将被确认,是否继续?"), [&] {
        ConfirmPriceChange(number, SessionEmployeeId, StoreDeptId, His());
        return true;
    });
    // When the confirmation did not go through, nothing is announced or printed and the list stays
    // as it was.
    if (!done)
        return;
    ShowInfo(QStringLiteral("调价确认成功!"));
    // Printing is offered only after the confirmation is done, so answering no to either question
    // leaves the sheet confirmed.
    if (AskYesNo(QStringLiteral("是否打印调价单?"), AskCaption))
        printFor(number, StoreDeptId, SessionDeptName);
    if (AskYesNo(QStringLiteral("是否打印影响药房调价单?"), AskCaption)) {
        // DISTINCT gives each department one print however many lines it has: three lines for one
        // department and two for another make two prints. Only departments with BMXZ00 '2' or '3'
        // and FLAG00 '1' are included.
        QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT B.BMBH00, B.BMMC00 FROM BM_BMBM00 B"
                                                " JOIN YK_YPTJMX M ON M.YXBMBH = B.BMBH00 WHERE M.YPTJPC = ?"
                                                " AND B.BMXZ00 IN ('2','3') AND B.FLAG00 = '1' ORDER BY B.BMBH00"),
                                 {number});
        while (q.next())
            printFor(number, q.value(0).toInt(), q.value(1).toString());
    }
    // The reload waits until printing is over. The confirmed sheet no longer meets the SFQR00 =
    // 'N' condition and drops out of the list.
    Refresh();
}
