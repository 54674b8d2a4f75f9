/*
 * Lets the user tick drugs on an open price change sheet, for store departments and for
 * pharmacies, and puts only the ticked ones into force. Refresh lists the store's open sheets and
 * fills both department combos from the current one, then LoadLines opens one grid for each kind
 * of department. Ticks sit in the grid rows until writeTicks stores them by drug, so the combo
 * handlers and the confirmation write them before the rows are read again. Both line queries leave
 * out lines marked Y, which lets a sheet be worked through in several passes.
 */
#include "pricechange/yk_yptjsh_gd.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangegrids.h"
#include "pricechange/pricechangeprint.h"
#include "pricechange/pricechangesheet.h"
#include "printing/frmtpl_preview.h"
#include "printing/templateroute.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Values of BMXZ00 for the two sides of the screen, written as ready SQL lists because
// fillDepartments splices them into its IN clause instead of binding them.
const QString StoreKinds = QStringLiteral("('6')");
const QString PharmacyKinds = QStringLiteral("('2','3')");

struct LineCol {
    const char *field;
    QString title;
    int width;
};

// Builds a framed pair of radio buttons whose group ids carry the meaning: 0 ticks everything, 1
// clears everything. The constructor's handlers pass id == 0 on to ChooseAll, so the order of the
// captions must not change without them.
QButtonGroup *chooser(QWidget *owner, QHBoxLayout *bar, const QString &name, const QString &title)
{
    auto *box = new QGroupBox(title, owner);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(name + QStringLiteral("Group"));
    const QString captions[] = {QStringLiteral("全选"), QStringLiteral("全弃")};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(captions[i], box);
        b->setObjectName(name + QString::number(i));
        group->addButton(b, i);
        row->addWidget(b);
    }
    bar->addWidget(box);
    return group;
}

} // namespace

TfrmYK_YPTJSH_GD::TfrmYK_YPTJSH_GD(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTJSH_GD"));
    setWindowTitle(QStringLiteral("调价单审核"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TfrmYK_YPTJSH_GD::TBtnConfirmClick);
    TBtnLocate = AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"),
                               &TfrmYK_YPTJSH_GD::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint =
        AddListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"), &TfrmYK_YPTJSH_GD::TBtnPrintClick);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    RadioGroupYK = chooser(this, bar, QStringLiteral("RadioGroupYK"), QStringLiteral("药库药品选择"));
    RadioGroupYF = chooser(this, bar, QStringLiteral("RadioGroupYF"), QStringLiteral("药房药品选择"));
    bar->addStretch(1);
    layout->addLayout(bar);
    buildGrids(layout);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhTJDH;
    // idClicked comes from a user's click and not from setChecked, so ScreenShown can preset the
    // buttons without ChooseAll writing to the database.
    connect(RadioGroupYK, &QButtonGroup::idClicked, this,
            [this](int id) { RunHandler([this, id] { ChooseAll(true, id == 0); }); });
    connect(RadioGroupYF, &QButtonGroup::idClicked, this,
            [this](int id) { RunHandler([this, id] { ChooseAll(false, id == 0); }); });
}

void TfrmYK_YPTJSH_GD::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QueryYPTJD"), QStringLiteral("QueryTJMX"),
                        QStringLiteral("DBGridEhTJDH"), QStringLiteral("DBGridEhTJMX"));
    // Second pointers to the base class's own queries and grids, so closing QueryTJMX closes
    // QueryLines as well.
    QueryYPTJD = QueryNotes;
    QueryTJMX = QueryLines;
    DBGridEhTJDH = GridNotes;
    DBGridEhTJMX = GridLines;
    ShowSheetsAndLines(DBGridEhTJDH, QueryYPTJD, DBGridEhTJMX, QueryTJMX);
    QueryYPTJD->SetFieldGetText(QStringLiteral("TJRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *g = DBGridEhTJDH;
    g->setReadOnly(true);
    const LineCol heads[] = {{"YPTJPC", QStringLiteral("调价单号"), 130},
                             {"TJRQ00", QStringLiteral("输入日期"), 80},
                             {"BZ0000", QStringLiteral("调价依据"), 150},
                             {"ZWXM00", QStringLiteral("操作员"), 70},
                             {"TJFS00", QStringLiteral("调价方式"), 120}};
    for (const LineCol &c : heads)
        g->addColumn(QLatin1String(c.field), c.title, c.width);
    g->columnsChanged();

    auto *row = new QHBoxLayout;
    ECmbYF = new TExpandComboBox(this);
    ECmbYF->setObjectName(QStringLiteral("ECmbYF"));
    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    auto *yf = new QLabel(QStringLiteral("影响药房(&1)"), this);
    yf->setBuddy(ECmbYF);
    auto *yk = new QLabel(QStringLiteral("影响药库(&2)"), this);
    yk->setBuddy(ECmbYK);
    row->addWidget(yk);
    row->addWidget(ECmbYK);
    row->addWidget(yf);
    row->addWidget(ECmbYF);
    row->addStretch(1);
    layout->addLayout(row);
    QueryTJMX_YF = new YkQuery(this);
    QueryTJMX_YF->setObjectName(QStringLiteral("QueryTJMX_YF"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryTJMX_YF);
    layout->addWidget(DBGridEh2, 1);

    // With ParamYK_SFXSPFJ at Y the old and new price columns are headed 批发价, otherwise 购进价; the
    // fields behind them, YPFDJ0 and XPFDJ0, are the same in both cases.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    const QString side = wholesale ? QStringLiteral("批发价|") : QStringLiteral("购进价|");
    const QList<LineCol> lines{{"SFQR00", QString(), 30},
                               {"YPBM00", QStringLiteral("药品编码"), 70},
                               {"YPMC00", QStringLiteral("药品名称"), 150},
                               {"YPGG00", QStringLiteral("规格"), 90},
                               {"TJDW00", QStringLiteral("单位"), 40},
                               {"YPFDJ0", side + QStringLiteral("原价"), 64},
                               {"XPFDJ0", side + QStringLiteral("现价"), 64},
                               {"KL0000", QStringLiteral("购进价|扣率"), 50},
                               {"YLSDJ0", QStringLiteral("零售价|原价"), 64},
                               {"XLSDJ0", QStringLiteral("零售价|现价"), 64},
                               {"ZMKC00", QStringLiteral("账面库存"), 70},
                               {"YPJCL0", QStringLiteral("加成率"), 50},
                               {"BZ0000", QStringLiteral("备注"), 100}};
    // KL0000 is shown only when the two parameters are Y and 2; otherwise the store's grid still
    // gets the column, but hidden.
    const bool discount = ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2");
    for (YkGrid *grid : {DBGridEhTJMX, DBGridEh2}) {
        for (const LineCol &c : lines) {
            const QString f = QLatin1String(c.field);
            if (grid == DBGridEh2 && (f == QLatin1String("KL0000") || f == QLatin1String("YPJCL0")))
                continue;
            const int i = grid->addColumn(f, c.title, c.width);
            // Only the tick can be edited; writeTicks carries nothing else back to the database.
            grid->column(i).ReadOnly = f != QLatin1String("SFQR00");
            if (f == QLatin1String("SFQR00")) {
                grid->column(i).Checkboxes = true;
                // A checked box holds T and an unchecked one N. writeTicks compares with T, so
                // both places have to change together.
                grid->column(i).KeyList = {QStringLiteral("T"), QStringLiteral("N")};
            }
            if (f == QLatin1String("KL0000"))
                grid->column(i).Visible = discount;
        }
        grid->AllowInsert = false;
        grid->AllowDelete = false;
        grid->AllowAppend = false;
        grid->columnsChanged();
    }
    connect(ECmbYF, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYFChange(); }); });
    connect(ECmbYK, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYKChange(); }); });
}

void TfrmYK_YPTJSH_GD::ScreenShown()
{
    // ticks not confirmed when the screen was last left are dropped
    {
        DbTransaction t;
        ClearUnconfirmedPriceTicks(StoreDeptId, His());
        t.commit();
    }
    // Button 1 is 全弃, which matches the ticks just cleared.
    RadioGroupYK->button(1)->setChecked(true);
    RadioGroupYF->button(1)->setChecked(true);
    // Refresh fills the combos again, but only when it finds a sheet; these calls give them
    // content when there is none.
    fillDepartments(ECmbYF, PharmacyKinds);
    fillDepartments(ECmbYK, StoreKinds);
    Refresh();
}

// Lists the departments of one kind with FLAG00 '1': those that have lines on the current sheet,
// or all of them when no sheet is current. Names go into the combo and BMBH00 numbers into Values
// in the same order, so the two positions must stay in step.
void TfrmYK_YPTJSH_GD::fillDepartments(TExpandComboBox *combo, const QString &kinds)
{
    const QString current = CurrentNumber();
    combo->clear();
    combo->Values().clear();
    // kinds is one of the two constants above
    QSqlQuery q = current.isEmpty()
                      ? His().exec(QStringLiteral("SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE BMXZ00 IN %1"
                                                  " AND FLAG00='1' ORDER BY BMBH00")
                                       .arg(kinds))
                      : His().exec(QStringLiteral("SELECT DISTINCT B.BMBH00, B.BMMC00 FROM BM_BMBM00 B JOIN YK_YPTJMX M"
                                                  " ON M.YXBMBH=B.BMBH00 WHERE M.YPTJPC=? AND B.BMXZ00 IN %1"
                                                  " AND B.FLAG00='1' ORDER BY B.BMBH00")
                                       .arg(kinds),
                                   {current});
    while (q.next()) {
        combo->addItem(q.value(1).toString());
        combo->Values() << q.value(0).toString();
    }
    // The first department is chosen each time, or none (-1) when the list is empty, in which case
    // openLines asks for department 0.
    combo->SetItemIndex(combo->count() > 0 ? 0 : -1);
}

void TfrmYK_YPTJSH_GD::Refresh()
{
    // Read before the query is closed and opened again, so that the loop below can put the cursor
    // back on the same sheet if it is still listed.
    const QString remembered = CurrentNumber();
    QueryYPTJD->Close();
    // The left join keeps a sheet whose operator has no row in BM_YGBM00, and a ZTYFJG other than
    // Y, N or T leaves TJFS00 null.
    QueryYPTJD->SQL = {
        QStringLiteral("SELECT T.YPTJPC, T.YKBMBH, T.TJDWH0, T.SWRQ00, T.TJRQ00, G.ZWXM00, T.BZ0000, T.ZTYFJG,"
                       " CASE btrim(T.ZTYFJG) WHEN 'Y' THEN '只调药房价格' WHEN 'N' THEN '调整所有库房价格'"
                       " WHEN 'T' THEN '只调药库价格' END AS TJFS00"
                       " FROM YK_YPTJ00 T LEFT JOIN BM_YGBM00 G ON G.YGBH00 = T.CZYBH0"
                       " WHERE T.YKBMBH = ? AND T.SFQR00 = 'N' ORDER BY T.YPTJPC")};
    QueryYPTJD->Params = {StoreDeptId};
    QueryYPTJD->Open();
    for (int r = 0; r < QueryYPTJD->RecordCount(); ++r)
        if (QueryYPTJD->Value(r, QStringLiteral("YPTJPC")).toString() == remembered)
            QueryYPTJD->SetRecNo(r);
    if (!HasNotes()) {
        QueryTJMX->Close();
        QueryTJMX_YF->Close();
        return;
    }
    // The combos depend on the current sheet, so they are filled before LoadLines takes the
    // department numbers from them.
    fillDepartments(ECmbYK, StoreKinds);
    fillDepartments(ECmbYF, PharmacyKinds);
    DbGridEhFilter1->ClearFilter();
    LoadLines();
}

// Opens the lines of the current sheet for the department chosen in the combo. A null SFQR00
// counts as N, so a line that was never ticked is still shown and only Y hides it. A line whose
// drug is not in BM_YD0000 drops out through the inner join.
void TfrmYK_YPTJSH_GD::openLines(YkQuery *q, TExpandComboBox *combo, bool store)
{
    q->Close();
    q->SQL = {store ? QStringLiteral("SELECT M.*, D.YPBM00, D.YPJCL0 FROM YK_YPTJMX M JOIN BM_YD0000 D"
                                     " ON D.YPNM00 = M.YPNM00 WHERE M.YPTJPC = ? AND M.YXBMBH = ?"
                                     " AND COALESCE(M.SFQR00, 'N') <> 'Y' ORDER BY M.TJMXPC")
                    : QStringLiteral("SELECT M.*, D.YPBM00 FROM YK_YPTJMX M JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00"
                                     " WHERE M.YPTJPC = ? AND M.YXBMBH = ? AND COALESCE(M.SFQR00, 'N') <> 'Y'"
                                     " ORDER BY M.TJMXPC")};
    q->Params = {CurrentNumber(), combo->ItemIndex() >= 0 ? combo->CurrentValue().toInt() : 0};
    q->Open();
}

void TfrmYK_YPTJSH_GD::LoadLines()
{
    openLines(QueryTJMX, ECmbYK, true);
    openLines(QueryTJMX_YF, ECmbYF, false);
}

// Sorts the rows by their tick into two lists of drug numbers and passes both on, so a cleared box
// is written as well as a set one. With drugs 101 T, 102 N and 103 T, chosen holds 101 and 103,
// dropped holds 102 and the result is true. A closed query or no current sheet writes nothing and
// gives false. The caller opens and commits the transaction.
bool TfrmYK_YPTJSH_GD::writeTicks(YkQuery *q, bool stores)
{
    if (!q->Active() || CurrentNumber().isEmpty())
        return false;
    QStringList chosen, dropped;
    for (int r = 0; r < q->RecordCount(); ++r) {
        const QString drug = q->Value(r, QStringLiteral("YPNM00")).toString().trimmed();
        (q->Value(r, QStringLiteral("SFQR00")).toString() == QLatin1String("T") ? chosen : dropped) << drug;
    }
    // a tick applies to the drug in every department of the same kind on the sheet
    WritePriceTicks(CurrentNumber(), stores ? PriceTickDepartments::Stores : PriceTickDepartments::Pharmacies, chosen,
                    dropped, His());
    return !chosen.isEmpty();
}

// The combo already names the new department while the grid still holds the old one's rows, so the
// ticks are saved before openLines replaces them. They are written for every pharmacy on the
// sheet, so a drug ticked under one shows as ticked under the next.
void TfrmYK_YPTJSH_GD::ECmbYFChange()
{
    DbTransaction t;
    writeTicks(QueryTJMX_YF, false);
    t.commit();
    openLines(QueryTJMX_YF, ECmbYF, false);
}

void TfrmYK_YPTJSH_GD::ECmbYKChange()
{
    DbTransaction t;
    writeTicks(QueryTJMX, true);
    t.commit();
    openLines(QueryTJMX, ECmbYK, true);
}

// Changes the sheet's lines in the database, not the rows on screen, then reads that side's grid
// again to show the result. The other grid is not reopened, so ticks set there but not yet written
// are kept.
void TfrmYK_YPTJSH_GD::ChooseAll(bool stores, bool chosen)
{
    if (CurrentNumber().isEmpty())
        return;
    DbTransaction t;
    TickAllPriceLines(CurrentNumber(), stores ? PriceTickDepartments::Stores : PriceTickDepartments::Pharmacies, chosen,
                      His());
    t.commit();
    if (stores)
        openLines(QueryTJMX, ECmbYK, true);
    else
        openLines(QueryTJMX_YF, ECmbYF, false);
}

void TfrmYK_YPTJSH_GD::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPTJSH_GD::TBtnConfirmClick()
{
    // only the sheet the user sees as current, never one the grid does not show
    const QString number = ShownSheetNumber(DBGridEhTJDH);
    if (number.isEmpty() || number != CurrentNumber() ||
        !AskYesNo(QStringLiteral("该调价单将被确认,是否继续?"), AskCaption))
        return;
    // the ticks are written whatever follows
    bool ticked = false;
    {
        DbTransaction t;
        ticked = writeTicks(QueryTJMX_YF, false);
        // writeTicks stands to the left of || so that it runs even when a pharmacy line is ticked;
        // the other way round, the store's ticks would then not be written.
        ticked = writeTicks(QueryTJMX, true) || ticked;
        t.commit();
    }
    if (!ticked) {
        ShowWarning(QStringLiteral("没有选择任何药品，调价无法继续!"));
        return;
    }
    // A second transaction, apart from the one for the ticks: when the confirmation fails, the
    // ticks already committed stay and the user can try again.
    try {
        DbTransaction t;
        ConfirmChosenPriceLines(number, SessionEmployeeId, StoreDeptId, His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("调价确认成功!"));
    if (AskYesNo(QStringLiteral("是否打印调价单?"), AskCaption))
        PrintPriceChange(number, QString::number(StoreDeptId), SessionDeptName, false);
    if (AskYesNo(QStringLiteral("是否打印影响药房调价单?"), AskCaption)) {
        // Prints one sheet for each pharmacy that has lines in this change, not only for the one
        // chosen in the combo.
        QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT B.BMBH00, B.BMMC00 FROM BM_BMBM00 B"
                                                " JOIN YK_YPTJMX M ON M.YXBMBH = B.BMBH00 WHERE M.YPTJPC = ?"
                                                " AND B.BMXZ00 IN ('2','3') AND B.FLAG00 = '1' ORDER BY B.BMBH00"),
                                 {number});
        while (q.next())
            PrintPriceChange(number, q.value(0).toString(), q.value(1).toString(), false);
    }
    Refresh();
}

// Prints the sheet shown in the list through a template. The lines are those of StoreDeptId,
// whichever department ECmbYK shows, and ticks play no part: a line is printed until its SFQR00 is
// Y.
void TfrmYK_YPTJSH_GD::TBtnPrintClick()
{
    const QString slot = CustomPrintSlot(7);
    const QString number = ShownSheetNumber(DBGridEhTJDH);
    if (slot == QLatin1String("N") || number.isEmpty())
        return;
    // the sheet's head with the store's and the hospital's names, and the store's lines still open
    PrintByTemplate(
        QStringLiteral("SELECT T.TJRQ00, T.YPTJPC, B.BMMC00 AS TJBM00,"
                       " concat(btrim((SELECT YYJC00 FROM XT_YYXX00 ORDER BY YYID00 LIMIT 1)), B.BMMC00) AS YYMC00,"
                       " Q.ZWXM00 AS QRR000 FROM YK_YPTJ00 T LEFT JOIN BM_BMBM00 B ON B.BMBH00 = T.YKBMBH"
                       " LEFT JOIN BM_YGBM00 Q ON Q.YGBH00 = T.QRRBH0 WHERE T.YPTJPC = ?"),
        {number},
        QStringLiteral("SELECT M.YPTJPC, D.YPBM00, M.YPMC00, M.YPGG00, M.TJDW00, M.GJPJDJ, M.YLSDJ0, M.XLSDJ0,"
                       " T.BZ0000, D.SCCJZW AS SCCJ00, G.GHDWMC AS GHDW00 FROM YK_YPTJMX M"
                       " JOIN YK_YPTJ00 T ON T.YPTJPC = M.YPTJPC JOIN BM_YD0000 D ON D.YPNM00 = M.YPNM00"
                       " LEFT JOIN BM_YPGHDW G ON G.GHDWNM = D.GHDWNM"
                       " WHERE M.YPTJPC = ? AND M.YXBMBH = ? AND COALESCE(M.SFQR00, 'N') <> 'Y' ORDER BY M.TJMXPC"),
        {number, StoreDeptId}, QStringLiteral("1"), slot);
}
