// The price change entry screen's lines: both grids, the differences and gains
// they show, the drug look-up over the store grid, the new retail price that
// follows a typed purchase price, and the Enter path through a line.
#include "pricechange/pricechangeentry.h"

#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangesheet.h"

#include <QKeyEvent>

namespace {

// True only when both parameters agree; "Y" together with "1", say, is false. The answer decides
// three things together: whether the KL0000 column shows, whether Enter stops in it, and which
// formula prices the retail.
bool discountRule()
{
    return ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2");
}

// One row of the column table that both grids are built from. A storeOnly column is left out of
// the pharmacy grid altogether, not just hidden.
struct LineColumn {
    const char *field;
    QString title;
    int width;
    bool storeOnly;
};

QList<LineColumn> lineColumns()
{
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // Only the captions change with the parameter. YPFDJ0 and XPFDJ0 carry the wholesale or the
    // purchase price under the same field names, so code reading them needs no second case.
    const QString side = wholesale ? QStringLiteral("批发价|") : QStringLiteral("购进价|");
    return {{"CHECK0", QStringLiteral("选择"), 36, true},
            {"YPBM00", QStringLiteral("药品编码"), 70, true},
            {"YPMC00", QStringLiteral("药品名称"), 150, false},
            {"YPGG00", QStringLiteral("规格"), 90, false},
            {"TJDW00", QStringLiteral("单位"), 40, false},
            {"YPFDJ0", side + QStringLiteral("原价"), 64, false},
            {"XPFDJ0", side + QStringLiteral("现价"), 64, false},
            {"KL0000", QStringLiteral("购进价|扣率"), 50, true},
            {"C_GJCJ", side + QStringLiteral("差价"), 64, false},
            {"YLSDJ0", QStringLiteral("零售价|原价"), 64, false},
            {"XLSDJ0", QStringLiteral("零售价|现价"), 64, false},
            {"C_LSCJ", QStringLiteral("零售价|差价"), 64, false},
            {"ZMKC00", QStringLiteral("账面库存"), 70, false},
            {"SJKC00", QStringLiteral("实际库存"), 70, false},
            {"C_GJSY", wholesale ? QStringLiteral("调价损益|批价") : QStringLiteral("调价损益|进价"), 80, false},
            {"C_TJSY", QStringLiteral("调价损益|零价"), 80, false},
            {"BZ0000", QStringLiteral("备注"), 100, false},
            {"SCCJ00", QStringLiteral("厂家"), 120, true},
            {"GHDWMC", QStringLiteral("供货单位"), 120, true},
            {"YPJCL0", QStringLiteral("加成率"), 50, true},
            {"ZFZGDJ", QStringLiteral("最高限价"), 64, true},
            {"YPMLBZ", QStringLiteral("药品目录备注"), 120, false}};
}

} // namespace

// Builds either grid over its query. The store flag chooses the columns, the rounding of the
// calculated fields and whether anything can be typed.
YkGrid *TPriceChangeEntry::makeGrid(const QString &name, YkQuery *query, bool store)
{
    for (const char *f : {"C_GJCJ", "C_LSCJ", "C_GJSY", "C_TJSY"})
        query->AddCalcField(QLatin1String(f), FieldKind::Float);
    query->OnCalcFields = [this, store](YkQuery &q, int row) { calcFields(q, row, store); };
    auto *grid = new YkGrid(this);
    grid->setObjectName(name);
    grid->setDataSet(query);
    for (const LineColumn &c : lineColumns()) {
        if (!store && c.storeOnly)
            continue;
        // The index comes from the grid, not from the table, because skipped store columns make
        // the two run apart in the pharmacy grid.
        const int i = grid->addColumn(QLatin1String(c.field), c.title, c.width);
        YkGridColumn &col = grid->column(i);
        const QString f = QLatin1String(c.field);
        // Columns are read-only unless named here, so a new column in the table cannot be typed
        // into until it is added to this list. The pharmacy grid has no writable column.
        col.ReadOnly =
            !store || !(f == QLatin1String("CHECK0") || f == QLatin1String("YPMC00") || f == QLatin1String("XPFDJ0") ||
                        f == QLatin1String("KL0000") || f == QLatin1String("XLSDJ0") || f == QLatin1String("SJKC00") ||
                        f == QLatin1String("BZ0000"));
        if (f == QLatin1String("CHECK0")) {
            col.Checkboxes = true;
            // The field holds the text 1 or 0, not a boolean. ApplyDrugPick starts a picked line
            // at 0.
            col.KeyList = {QStringLiteral("1"), QStringLiteral("0")};
        }
        if (f == QLatin1String("KL0000"))
            col.Visible = discountRule();
        // Hiding a column leaves its field in the query: calcFields still multiplies by SJKC00
        // although the column is never shown. Maker and supplier appear at site S4 only.
        if (f == QLatin1String("SJKC00") || (f == QLatin1String("GHDWMC") && !IsSite(Site::S4)) ||
            (f == QLatin1String("SCCJ00") && !IsSite(Site::S4)))
            col.Visible = false;
        // At S18 the retail price cannot be typed, yet it still follows the purchase price, since
        // newRetailFromPurchase writes to the query and not through the column.
        if (IsSite(Site::S18) && (f == QLatin1String("YPJCL0") || f == QLatin1String("XLSDJ0")))
            col.ReadOnly = true;
        // Matches the two gain fields, C_GJSY and C_TJSY, but not the differences C_GJCJ and
        // C_LSCJ, which may need four decimals.
        if (f.startsWith(QLatin1String("C_")) && f.endsWith(QLatin1String("SY")))
            col.DisplayFormat = QStringLiteral("0.00");
    }
    // The footer row has to exist before Footers[0] is filled. The columns looked up here are all
    // in both grids; a storeOnly one would not be found in the pharmacy grid.
    grid->setFooterRowCount(1);
    grid->column(FindColumnIndex(grid, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    grid->column(FindColumnIndex(grid, QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"C_GJSY", "C_TJSY"})
        grid->column(FindColumnIndex(grid, QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
    grid->columnsChanged();
    grid->setReadOnly(!store);
    // a line that loses money at retail is written in red
    grid->OnGetCellParams = [query](YkGrid &g, int row, int, YkCellParams &p) {
        // The row colour is settled first and only the text turns red, so a losing line keeps its
        // background. With a stock of 10 and retail going from 5 to 4, C_TJSY is -10 and the line
        // is red.
        QColor c = p.background;
        GridRowColor(&g, row, c);
        p.background = c;
        if (query->Value(row, QStringLiteral("C_TJSY")).toDouble() < 0)
            p.foreground = Qt::red;
    };
    return grid;
}

// Makes both grids, then ties the Enter path, the key press, the following retail price and the
// drug look-up to the store grid alone.
void TPriceChangeEntry::buildLines()
{
    DBGridEh1 = makeGrid(QStringLiteral("DBGridEh1"), QueryTJMX, true);
    DBGridEh2 = makeGrid(QStringLiteral("DBGridEh2"), QueryTJMX_YF, false);
    // Enter: the name, the wholesale price, the discount or the retail price (as the rule
    // prices), the remark; then the next line, or a new one while adding.
    LineWalk walk;
    walk.order = {QStringLiteral("YPMC00"), QStringLiteral("XPFDJ0"), QStringLiteral("KL0000"),
                  QStringLiteral("XLSDJ0"), QStringLiteral("BZ0000")};
    // Under the discount rule the walk goes from the price to the discount and then past XLSDJ0 to
    // the remark, because the retail price is worked out from those two. For other fields the
    // empty name overrides nothing.
    walk.next = [this](const QString &field) {
        if (field == QLatin1String("XPFDJ0"))
            return discountRule() ? QStringLiteral("KL0000") : QStringLiteral("XLSDJ0");
        return field == QLatin1String("KL0000") ? QStringLiteral("BZ0000") : QString();
    };
    walk.newLine = [this] {
        // RecNo counts from 0. With three lines, Enter on record 1 moves to 2; on record 2 there
        // is no next, so a line is appended while adding, and while editing the cursor stays where
        // it is.
        if (QueryTJMX->RecNo() + 1 < QueryTJMX->RecordCount())
            QueryTJMX->SetRecNo(QueryTJMX->RecNo() + 1);
        else if (EditMode == Adding)
            QueryTJMX->SetRecNo(QueryTJMX->AppendRow());
        return true;
    };
    WalkLines(DBGridEh1, walk);
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && DBGridEh1KeyPress(e->text().at(0)); };
    connect(QueryTJMX, &YkQuery::fieldChanged, this, [this](int row, int field) {
        // Writes made by code raise this signal too. Without the flag, ApplyDrugPick setting
        // XPFDJ0 would replace the catalogue's retail price it had just written with one computed
        // from the markup.
        if (m_programWrite)
            return;
        const QString name = QueryTJMX->Field(field).name;
        if (name.compare(QLatin1String("XPFDJ0"), Qt::CaseInsensitive) == 0 ||
            (discountRule() && name.compare(QLatin1String("KL0000"), Qt::CaseInsensitive) == 0))
            newRetailFromPurchase(row);
    });
    connect(QueryTJMX, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const int limit = LineLimit();
        // The count is taken before the row goes in, so with a limit of 50 the 51st line brings
        // the message. A limit of 0 or less means none. The signal cannot refuse a row; this only
        // tells the user.
        if (!m_programWrite && limit > 0 && QueryTJMX->RecordCount() >= limit)
            ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!"));
    });

    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMC->setVisible(false);
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, false);
    // Columns the user does not see but ApplyDrugPick reads by name. A field it needs must be
    // listed here, or the pick has no value for it.
    for (const char *hidden :
         {"YPNM00", "KCDW00", "K2J000", "LSJ000", "Z2J000", "M2J000", "GJJ000", "KCSL00", "YPJCL0"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "PFJ000", QStringLiteral("PFJ000"), 40, false);
    AddLookupColumn(f, "SPM000",
                    ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名"), 120,
                    true);
    AddLookupColumn(f, "SCCJ00", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位"), 140, true);
    AddLookupColumn(f, "ZFZGDJ", QStringLiteral("ZFZGDJ"), 40, false);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("药品目录备注"), 120, true);
    TQueryOption o =
        LookupOption(QStringLiteral("VW_YK_YXYPXX"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setDispWinWidth(590);
    // This only moves the cursor: Enter goes on to the new price, Escape returns to the name. The
    // drug itself is written by IEdtYPMCExit.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key) || key == Qt::Key_Escape) {
            DBGridEh1->setFocus();
            selectCell(-1, IsEnterKey(key) ? QStringLiteral("XPFDJ0") : QStringLiteral("YPMC00"));
        }
    });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCExit(); });
}

// Differences come first and the gains are built from the rounded differences, so the shown
// columns multiply out. Purchase 2.5 to 3 and retail 3 to 3.6 on a stock of 100 give 0.5, 0.6, 50
// and 60. The pharmacy grid rounds the retail difference to two decimals, the store grid to four.
void TPriceChangeEntry::calcFields(YkQuery &q, int row, bool store)
{
    const double purchase = PriceChangeRound(q.Value(row, QStringLiteral("XPFDJ0")).toDouble() -
                                                 q.Value(row, QStringLiteral("YPFDJ0")).toDouble(),
                                             4, 0.0000449);
    const double retailDiff =
        q.Value(row, QStringLiteral("XLSDJ0")).toDouble() - q.Value(row, QStringLiteral("YLSDJ0")).toDouble();
    const double retail =
        store ? PriceChangeRound(retailDiff, 4, 0.0000449) : PriceChangeRound(retailDiff, 2, 0.0000499);
    const double stock = q.Value(row, QStringLiteral("SJKC00")).toDouble();
    q.SetCalcValue(row, QStringLiteral("C_GJCJ"), purchase);
    q.SetCalcValue(row, QStringLiteral("C_LSCJ"), retail);
    q.SetCalcValue(row, QStringLiteral("C_GJSY"), PriceChangeRound(stock * purchase, 2, 0.0000449));
    q.SetCalcValue(row, QStringLiteral("C_TJSY"), PriceChangeRound(stock * retail, 2, store ? 0.0000449 : 0.0000499));
}

// Price 10 with a markup of 0.15 gives 11.5. Under the discount rule with a discount of 0.9 it is
// 10 * 0.9 * (0.15 + 2 - 0.9) = 11.25. A discount of 1 makes both formulas equal, which is why new
// lines start with KL0000 at 1.
void TPriceChangeEntry::newRetailFromPurchase(int row)
{
    const double price = QueryTJMX->Value(row, QStringLiteral("XPFDJ0")).toDouble();
    const double markup = QueryTJMX->Value(row, QStringLiteral("YPJCL0")).toDouble();
    double retail = (markup + 1) * price;
    if (discountRule()) {
        const double k = QueryTJMX->Value(row, QStringLiteral("KL0000")).toDouble();
        retail = price * k * (markup + 2 - k);
    }
    // The flag is cleared afterwards, not restored, so this must not be called while a caller
    // holds it set. The fieldChanged handler keeps to that by returning early.
    m_programWrite = true;
    QueryTJMX->SetValue(row, QStringLiteral("XLSDJ0"), PriceChangeRound(retail, 4, 0.0000449));
    m_programWrite = false;
}

// A negative row keeps the current record and moves only the column.
void TPriceChangeEntry::selectCell(int row, const QString &field)
{
    if (row >= 0)
        QueryTJMX->SetRecNo(row);
    DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, field));
}

// Opens the drug look-up when typing starts in the name column and returns true if the key was
// used for that; with false the grid deals with the key itself.
bool TPriceChangeEntry::DBGridEh1KeyPress(QChar key)
{
    if ((EditMode != Adding && EditMode != Editing) || !QueryTJMX->Active() || QueryTJMX->RecNo() < 0)
        return false;
    if (DBGridEh1->SelectedIndex() != FindColumnIndex(DBGridEh1, QStringLiteral("YPMC00")))
        return false;
    // The test below 128 is needed because isLetter is also true for Chinese characters. So "a",
    // "7" and a space open the look-up, while "-" or a Chinese character does not.
    if (!(key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter())))
        return false;
    if (Scheduled) {
        IEdtYPMC->QueryOption().FilterStr = QStringLiteral("SFKYYY='N'");
        // The option keeps its filter between look-ups, and the parameters must match the question
        // marks in it: none here, one in the other branch.
        IEdtYPMC->QueryOption().FilterParams.clear();
    } else {
        IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
        IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
    }
    // Forgets the previous pick, so that leaving the box without choosing makes ApplyDrugPick
    // return instead of writing the last drug again.
    IEdtYPMC->SelectedValues.clear();
    StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
    return true;
}

void TPriceChangeEntry::IEdtYPMCExit()
{
    // While the list is open the choice is not finished, so nothing is written and the box stays.
    if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
        return;
    ApplyDrugPick();
    IEdtYPMC->hide();
}

void TPriceChangeEntry::ApplyDrugPick()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    const int row = QueryTJMX->RecNo();
    // Everything is checked before the first write, so a line is either left as it was or filled
    // from the pick.
    if (IEdtYPMC->SelectedValues.isEmpty() || drug("YPNM00").isEmpty() || row < 0)
        return;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // Old and new prices are both set from the catalogue, so a fresh line shows no difference and
    // no gain. The flag stays up for the whole block to keep the retail price from being
    // recomputed.
    m_programWrite = true;
    auto set = [&](const char *field, const QVariant &v) { QueryTJMX->SetValue(row, QLatin1String(field), v); };
    set("YXBMBH", upperDepartment() > 0 ? upperDepartment() : StoreDeptId);
    for (const char *same : {"YPBM00", "YPGG00", "SCCJ00", "GHDWMC", "YPMLBZ"})
        set(same, drug(same));
    set("YPNM00", drug("YPNM00").toInt());
    set("YPJCL0", drug("YPJCL0").toDouble());
    set("ZFZGDJ", drug("ZFZGDJ").toDouble());
    set("YPMC00", drug("SPM000"));
    set("TJDW00", drug("KCDW00"));
    set("ZHL000", drug("K2J000").toDouble());
    set("YLSDJ0", drug("LSJ000").toDouble());
    set("XLSDJ0", drug("LSJ000").toDouble());
    set("GJPJDJ", drug("GJJ000").toDouble());
    set("YPFDJ0", drug(wholesale ? "PFJ000" : "GJJ000").toDouble());
    set("XPFDJ0", drug(wholesale ? "PFJ000" : "GJJ000").toDouble());
    set("ZMKC00", drug("KCSL00").toDouble());
    set("SJKC00", drug("KCSL00").toDouble());
    set("KL0000", 1);
    set("CHECK0", QStringLiteral("0"));
    m_programWrite = false;
    IEdtYPMC->clear();
}
