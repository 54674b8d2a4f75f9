/*
 * Shows the store's open take as a head over a grid of lines, and gives the counting screens their
 * common frame. TTakeView loads the head first, takes the take number from it and feeds that
 * number to the lines query; the same number later answers whether the take is still open. Build
 * has to run before the first Refresh, because it creates the edits, the grid and the filter that
 * Refresh uses. TStockTakeEntry wraps the view for data entry and leaves the lines' statement and
 * the confirming step to the derived screen. The functions at the end supply the statement and the
 * computed amounts of a total take.
 */
#include "stocktake/stocktakescreen.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "stocktake/stocktake.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

// The queries are made here and not in Build, so an owner can keep QueryLines and add calculated
// fields to it without waiting for the layout.
TTakeView::TTakeView(QWidget *form) : QObject(form), m_form(form)
{
    QueryHead = new YkQuery(form);
    QueryHead->setObjectName(QStringLiteral("QueryHead"));
    QueryLines = new YkQuery(form);
    QueryLines->setObjectName(QStringLiteral("QueryLines"));
}

void TTakeView::Build(QVBoxLayout *layout, QHBoxLayout *toolBar, bool withTitle)
{
    QWidget *form = m_form;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(toolBar);
    if (withTitle) {
        auto *title = new QLabel(QStringLiteral("药品盘点单"), form);
        title->setObjectName(QStringLiteral("LblTitle"));
        title->setAlignment(Qt::AlignCenter);
        // the screens' font is sized in pixels, so the title is too
        QFont f = title->font();
        f.setPixelSize(20);
        f.setBold(true);
        title->setFont(f);
        layout->addWidget(title);
    }
    auto *head = new QHBoxLayout;
    const struct {
        QLineEdit **edit;
        const char *name;
        const char *label;
    } fields[] = {{&edt_PDRQ, "edt_PDRQ", "盘点日期"},
                  {&edt_BH, "edt_BH", "编号"},
                  {&edt_LB, "edt_LB", "类别"},
                  {&edt_YL, "edt_YL", "药理"},
                  {&edt_JX, "edt_JX", "剂型"}};
    // Each entry holds the address of a member pointer, so the loop both creates the read-only
    // edit and stores it in its edt_ member. A new head field needs a table row here and a value
    // in loadHead.
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(form);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        head->addWidget(new QLabel(QString::fromUtf8(f.label), form));
        head->addWidget(edit);
        *f.edit = edit;
    }
    layout->addLayout(head);
    DBGridEh1 = new YkGrid(form);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryLines);
    // Rows cannot be added or removed through the grid by default. A screen that wants deletion
    // turns it on after Build, as the input take does while editing.
    DBGridEh1->AllowInsert = false;
    DBGridEh1->AllowDelete = false;
    DBGridEh1->AllowAppend = false;
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
    layout->addWidget(DBGridEh1, 1);
    DbGridEhFilter1 = new TDbGridEhFilter(form);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    DBgridEhAgent1 = new TDBgridEhAgent(form);
    DBgridEhAgent1->Source = DBGridEh1;
}

void TTakeView::EnterMovesToNextLine()
{
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        // Enter on the numeric keypad arrives with the keypad modifier, so that one is masked out.
        // Enter with Shift, Ctrl or Alt is left to the grid.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || mods != Qt::NoModifier)
            return false;
        // On the last line the key is still consumed but the cursor stays: with 10 lines and RecNo
        // 9, 9 + 1 < 10 fails.
        if (QueryLines->Active() && QueryLines->RecNo() + 1 < QueryLines->RecordCount())
            QueryLines->SetRecNo(QueryLines->RecNo() + 1);
        return true;
    };
}

// Fills the head from the open take with the lowest number and sets m_take, the names and the
// edits together. When no take is open, the number is 0, date and number are blank and the scope
// reads "全部".
void TTakeView::loadHead(bool showsEmptyScopeNames)
{
    QueryHead->SQL = {QStringLiteral("SELECT YPPDPC, PDRQ00, PDLB00, LBBH00, JXBH00, YLBH00 FROM YK_YPPD00"
                                     " WHERE YKBMBH=? AND SFQR00='N' ORDER BY YPPDPC")};
    QueryHead->Params = {StoreDeptId};
    QueryHead->Open();
    const QString all = QStringLiteral("全部");
    // The defaults are set before the result is looked at, so nothing of a previously shown take
    // survives when the store no longer has one.
    ClassName = PharmacologyName = FormName = all;
    m_take = 0;
    edt_PDRQ->clear();
    edt_BH->clear();
    if (QueryHead->IsEmpty()) {
        edt_LB->setText(all);
        edt_YL->setText(all);
        edt_JX->setText(all);
        return;
    }
    m_take = QueryHead->Value(0, QStringLiteral("YPPDPC")).toLongLong();
    edt_PDRQ->setText(YMDToDisplay(QueryHead->Value(0, QStringLiteral("PDRQ00")).toString()));
    edt_BH->setText(QString::number(m_take));
    // A PDLB00 of "0" keeps "全部" for the three names. Other values have the names looked up by
    // code, with dosage form and pharmacology searched within the class.
    if (QueryHead->Value(0, QStringLiteral("PDLB00")).toString().trimmed() != QLatin1String("0")) {
        const QString cls = QueryHead->Value(0, QStringLiteral("LBBH00")).toString();
        // A code without a matching row gives an empty string, which the tests below depend on.
        const auto name = [](const QString &sql, const QVariantList &params) {
            QSqlQuery q = His().exec(sql, params);
            return q.next() ? q.value(0).toString().trimmed() : QString();
        };
        ClassName = name(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=?"), {cls});
        const QString form = name(QStringLiteral("SELECT JXMC00 FROM BM_YPJX00 WHERE JXBH00=? AND LBBH00=?"),
                                  {QueryHead->Value(0, QStringLiteral("JXBH00")), cls});
        const QString pharmacology = name(QStringLiteral("SELECT YLMC00 FROM BM_YPYL00 WHERE YLBH00=? AND LBBH00=?"),
                                          {QueryHead->Value(0, QStringLiteral("YLBH00")), cls});
        // With the flag on, a name that was not found blanks the field; with it off, "全部" stays.
        // The class name has no such fallback and is shown as found.
        if (showsEmptyScopeNames || !form.isEmpty())
            FormName = form;
        if (showsEmptyScopeNames || !pharmacology.isEmpty())
            PharmacologyName = pharmacology;
    }
    edt_LB->setText(ClassName);
    edt_YL->setText(PharmacologyName);
    edt_JX->setText(FormName);
}

// loadHead has to come first because it sets the m_take that is bound to the lines. Without an
// open take the lines are queried for number 0.
void TTakeView::Refresh(const QStringList &linesSql, bool showsEmptyScopeNames)
{
    // The position is remembered as a row index, not as a key, so lines added or removed ahead of
    // it put the cursor on a different line.
    const int row = QueryLines->RecNo();
    loadHead(showsEmptyScopeNames);
    QueryLines->SQL = linesSql;
    QueryLines->Params = {m_take};
    QueryLines->Open();
    // The filter is cleared before the cursor is restored; if the take now has fewer lines than
    // the old index, the cursor stays where opening the query left it.
    DbGridEhFilter1->ClearFilter();
    if (row >= 0 && row < QueryLines->RecordCount())
        QueryLines->SetRecNo(row);
}

// Asks the database again instead of relying on what was loaded, since another workstation may
// have closed the take meanwhile. Number 0, with no take shown, also counts as confirmed and shows
// the same message.
bool TTakeView::IsConfirmed()
{
    if (m_take != 0 && IsTakeOpen(m_take, His()))
        return false;
    ShowError(TakeConfirmedText);
    return true;
}

void TTakeView::ShowFilter()
{
    DbGridEhFilter1->ShowFilterDialog();
}

// ---------------------------------------------------------------------------

TStockTakeEntry::TStockTakeEntry(QWidget *parent) : TfrmDocumentEntry(parent)
{
    Take = new TTakeView(this);
    // An alias of the view's query, not a second one. The grid's alias stays null until BuildFrame
    // has run, so a derived constructor must call that before touching DBGridEh1.
    QueryLines = Take->QueryLines;
    TBtnConfirm =
        AddEntryButton(QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TStockTakeEntry::TBtnConfirmClick);
    TBtnLocate =
        AddEntryButton(QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TStockTakeEntry::TBtnLocateClick);
    TBtnRefresh =
        AddEntryButton(QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), &TStockTakeEntry::TBtnRefreshClick);
}

void TStockTakeEntry::BuildFrame(const QList<QWidget *> &toolRow, bool withTitle)
{
    // the standard buttons a counting screen does not offer stay out of sight
    for (QToolButton *b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnPrint, TBtnExit, TBtnHelp})
        if (!toolRow.contains(b))
            b->setVisible(false);
    Take->Build(new QVBoxLayout(this), ToolBarRow(toolRow), withTitle);
    DBGridEh1 = Take->DBGridEh1;
}

// Passes the first show on to ScreenShown, which a derived screen overrides to set up its switches
// and must then load the take itself.
void TStockTakeEntry::FirstShown()
{
    ScreenShown();
}

void TStockTakeEntry::FormShow()
{
    RunFirstShown();
}

void TStockTakeEntry::RefreshTake()
{
    Take->Refresh(LinesSql(), ShowsEmptyScopeNames());
}

// The number passed in is ignored: the document is whichever open take loadHead finds. False means
// the store has none.
bool TStockTakeEntry::LoadDocument(const QString &)
{
    RefreshTake();
    return TakeNumber() != 0;
}

void TStockTakeEntry::EditModeChanged(int mode)
{
    TBtnConfirm->setEnabled(mode == Browsing);
    TBtnRefresh->setEnabled(mode == Browsing);
}

void TStockTakeEntry::TBtnRefreshClick()
{
    RefreshTake();
}

void TStockTakeEntry::TBtnLocateClick()
{
    Take->ShowFilter();
}

// ConfirmTake is supplied by the derived screen and runs inside RunHandler, as a handler of this
// form.
void TStockTakeEntry::TBtnConfirmClick()
{
    RunHandler([this] { ConfirmTake(); });
}

QStringList TotalTakeLinesSql()
{
    // Take quantity times the line's factor gives base units, and dividing by K2J000 gives stock
    // units: 5 at factor 20 with K2J000 10 becomes 10.000. NULLIF turns a zero divisor into a null
    // result instead of a division error, and the amounts then read that null as 0. The inner join
    // drops lines whose drug is not in BM_YD0000.
    return {QStringLiteral("SELECT A.*, B.PYSM00, B.WBSM00, B.K2J000, B.MZFYDW, B.M2J000, B.YPMLBZ,"
                           " ROUND(A.ZMSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS ZMSLKC,"
                           " ROUND(A.SJSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS SJSLKC,"
                           " ROUND(A.YKSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS YKSLKC"
                           " FROM YK_YPPDMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPPDPC=?"),
            QStringLiteral(" ORDER BY A.PDXH00, A.YPBM00")};
}

// Adds the amount fields and the handler that fills them. It relies on the ZMSLKC, SJSLKC and
// YKSLKC columns of TotalTakeLinesSql, so a statement paired with it must supply them.
void AddTotalTakeAmounts(YkQuery *lines, bool withDifferences)
{
    // The three margin fields are added even without differences; they then exist but are not
    // given a value.
    for (const char *f : {"C_ZMJE", "C_SJJE", "C_YKJE", "GJ_ZMJE", "GJ_SJJE", "GJ_YKJE", "C_ZMCJ", "C_SJCJ", "C_YKCJ"})
        lines->AddCalcField(QString::fromLatin1(f), FieldKind::Float);
    lines->OnCalcFields = [withDifferences](YkQuery &q, int row) {
        const auto number = [&q, row](const char *field) {
            return q.Value(row, QString::fromLatin1(field)).toDouble();
        };
        // Only an exact "N" selects PDDJ00; any other value, an empty one included, selects the
        // wholesale price.
        const double price = UserYK_SFPFJPD != QLatin1String("N") ? number("PFJ000") : number("PDDJ00");
        const double purchase = number("GJJ000");
        // The four arrays run in parallel: index i ties a quantity to its retail, purchase and
        // margin fields, so their order must stay the same.
        const char *quantities[] = {"ZMSLKC", "SJSLKC", "YKSLKC"};
        const char *retail[] = {"C_ZMJE", "C_SJJE", "C_YKJE"};
        const char *bought[] = {"GJ_ZMJE", "GJ_SJJE", "GJ_YKJE"};
        const char *margin[] = {"C_ZMCJ", "C_SJCJ", "C_YKCJ"};
        for (int i = 0; i < 3; ++i) {
            const double quantity = number(quantities[i]);
            const double r = AmountOf(quantity, price);
            const double p = AmountOf(quantity, purchase);
            q.SetCalcValue(row, QString::fromLatin1(retail[i]), r);
            q.SetCalcValue(row, QString::fromLatin1(bought[i]), p);
            // The margin is taken from the two amounts just stored, so it agrees with the figures
            // shown beside it: 25 at retail and 20 at purchase give 5.
            if (withDifferences)
                q.SetCalcValue(row, QString::fromLatin1(margin[i]), r - p);
        }
    };
}
