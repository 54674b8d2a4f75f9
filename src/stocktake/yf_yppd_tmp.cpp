/*
 * Lets the user build a take by typing: pick a drug, enter its count, go on to the next line.
 * Lines live in QueryLines until SaveDocument sends the added, changed and deleted ones in one
 * transaction; ConfirmTake then has the database process what was saved. The look-up box opens
 * over the name cell on a key press and writes its pick into the current line when it is left,
 * while F5 changes a line's unit and converts its prices. The constructor builds buttons, grid and
 * look-up box in that order, and ScreenShown sets up what depends on the parameters before the
 * take is loaded. Grid editing and the special keys work only outside browsing.
 */
#include "stocktake/yf_yppd_tmp.h"

#include "foundation/db.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/identitycheck.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "stocktake/stocktake.h"
#include "stocktake/yf_yppdpczj.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <cmath>
#include <stdexcept>

namespace {

const QString Name = QStringLiteral("YPMC00");
const QString Quantity = QStringLiteral("SJSL00");
// Upper limit of a count, inclusive; the text of the range message in ValidateDocument repeats it
// and has to change with it.
const double MaxQuantity = 999999999;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Any value other than "N" turns this on. It decides whether Insert is offered, which view the
// look-up reads and which columns it shows.
bool pricesSeparately()
{
    return ParamYK_YF_LSJSFDLGL != QLatin1String("N");
}

// The unit F5 offered last, kept for the whole run: the first press offers the
// inpatient unit (0 inpatient, 1 stock, 2 base, 3 outpatient).
int LastOfferedUnit = 3;

// A null or non-numeric field reads as 0, so callers that must tell missing from zero look at the
// QVariant instead.
double num(const YkQuery &q, int row, const char *field)
{
    return q.Value(row, QString::fromLatin1(field)).toDouble();
}

} // namespace

TfrmYF_YPPD_TMP::TfrmYF_YPPD_TMP(QWidget *parent) : TStockTakeEntry(parent)
{
    setObjectName(QStringLiteral("frmYF_YPPD_TMP"));
    setWindowTitle(QStringLiteral("输入式药品盘点"));
    // Created before BuildFrame, which places it in the tool row.
    TBtnInsert =
        AddEntryButton(QStringLiteral("TBtnInsert"), QStringLiteral("插入(&I)"), &TfrmYF_YPPD_TMP::TBtnInsertClick);
    BuildFrame({TBtnAdd, TBtnEdit, TBtnInsert, TBtnSave, TBtnCancel, TBtnConfirm, TBtnLocate, TBtnRefresh, TBtnPrint,
                TBtnExit},
               false);

    for (const char *f : {"C_SJJE", "C_GJJE", "C_JXCJ"})
        QueryLines->AddCalcField(QString::fromLatin1(f), FieldKind::Float);
    // Computes a line's amounts from its current count and prices. A count of 3 at price 12.5 and
    // purchase price 10 gives 37.5, 30 and a difference of 7.5. The price is chosen by the same
    // test that decides in ScreenShown which price column is visible, so amount and shown price
    // belong together.
    QueryLines->OnCalcFields = [](YkQuery &q, int row) {
        const double price = UserYK_SFPFJPD != QLatin1String("N") ? num(q, row, "PFJ000") : num(q, row, "PDDJ00");
        const double quantity = num(q, row, "SJSL00");
        const double retail = AmountOf(quantity, price);
        const double bought = AmountOf(quantity, num(q, row, "GJJ000"));
        q.SetCalcValue(row, QStringLiteral("C_SJJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), bought);
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -bought}));
    };

    YkGrid *g = DBGridEh1;
    // The order here is the order on screen, and it also steers Enter: gridKeyDown walks to the
    // right and stops at visible columns that are not read-only.
    const struct {
        const char *field;
        const char *title;
        int width;
        bool readOnly;
        bool sum;
    } columns[] = {{"YPMC00", "药品名称", 150, false, false}, {"YPGG00", "规格", 90, true, false},
                   {"PDDW00", "单位", 40, true, false},       {"SJSL00", "数量", 70, false, false},
                   {"PDDJ00", "零售价", 70, true, false},     {"PFJ000", "批发价", 70, false, false},
                   {"C_SJJE", "零售金额", 80, true, true},    {"GJJ000", "购进价", 70, false, false},
                   {"C_GJJE", "购进金额", 80, true, true},    {"C_JXCJ", "差价", 70, true, true}};
    for (const auto &c : columns) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = c.readOnly;
        if (QLatin1String(c.field) == QLatin1String("PDDJ00"))
            g->column(i).DisplayFormat = QStringLiteral("0.0000");
        if (c.sum) {
            g->column(i).Footers = {YkGridFooter{YkGridFooter::Sum, {}, {}, {}, {}}};
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    // These footers go by position: the label belongs under the name and the line count under the
    // specification, the first two entries of the table.
    g->column(0).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    g->column(1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->columnsChanged();
    // A result of true means the key is dealt with and the grid does not see it. Tab in the last
    // cell, F5 while editing and then the Enter rules are tried in that order.
    g->OnKeyDown = [this](QKeyEvent *e) {
        // the last cell of the grid keeps the focus
        if (e->key() == Qt::Key_Tab && EditMode != 0 && DBGridEh1->SelectedIndex() == DBGridEh1->columnCount() - 1 &&
            QueryLines->RecNo() == QueryLines->RecordCount() - 1)
            return true;
        if (e->key() == Qt::Key_F5 && EditMode != 0) {
            SwitchUnit();
            return true;
        }
        return gridKeyDown(e->key());
    };
    // Keys such as the arrows produce no text, so the test keeps at(0) from reading an empty
    // string.
    g->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && gridKeyPress(e->text().at(0)); };

    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMC->setVisible(false);
    IEdtYPMC->setDispWinWidth(520);
    // Enter leaves the box for the count cell. The drug itself is written by the Exit handler, not
    // here.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (isEnter(key)) {
            DBGridEh1->setFocus();
            selectCell(-1, Quantity);
        }
    });
    // Leaving the box for its own open list is not the end of the look-up, so nothing is applied
    // while the list is visible. Otherwise the pick is written before the box is hidden.
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] {
        if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
            return;
        ApplyDrugPick();
        IEdtYPMC->hide();
    });
}

// LSH000 gives the display order and is also the key by which SaveDocument names changed and
// deleted lines.
QStringList TfrmYF_YPPD_TMP::LinesSql() const
{
    return {QStringLiteral("SELECT * FROM YK_YPPDMX_TEMP WHERE YPPDPC=? ORDER BY LSH000")};
}

void TfrmYF_YPPD_TMP::ScreenShown()
{
    const bool wholesale = UserYK_SFPFJPD != QLatin1String("N");
    // Exactly one of the two price columns is visible. The hidden one still holds its value and is
    // still converted by SwitchUnit.
    DBGridEh1->setColumnVisible(GridColumnIndex(DBGridEh1, QStringLiteral("PFJ000")), wholesale);
    DBGridEh1->setColumnVisible(GridColumnIndex(DBGridEh1, QStringLiteral("PDDJ00")), !wholesale);
    DBGridEh1->columnsChanged();
    TBtnInsert->setVisible(pricesSeparately());

    // the price look-up offers the drug once per retail price it is held at
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    // Code and WBSM00 take turns: separate pricing shows the code column, otherwise WBSM00 appears
    // in its place.
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, pricesSeparately());
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, !pricesSeparately());
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 70, true);
    AddLookupColumn(f, "KCSL00", QStringLiteral("库存数量"), 70, true);
    // Not shown in the list, but ApplyDrugPick reads these values, so removing one leaves a field
    // of the line without its data.
    for (const char *hidden : {"YPNM00", "KCDW00", "K2J000", "GJJ000", "PFJ000"})
        AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    TQueryOption o = LookupOption(pricesSeparately() ? QStringLiteral("VW_YK_YPDJPD") : QStringLiteral("VW_YK_YPPD"), f,
                                  QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    // Restricts the look-up to the current store's drugs; the view and the filter have to agree on
    // the YKBMBH column.
    o.FilterStr = QStringLiteral("YKBMBH=?");
    o.FilterParams = {StoreDeptId};
    IEdtYPMC->setQueryOption(o);

    // The take is loaded first, then the browsing state sets the buttons and makes the grid
    // read-only.
    RefreshTake();
    SetEditMode(Browsing);
}

void TfrmYF_YPPD_TMP::FormActivate()
{
    TStockTakeEntry::FormActivate();
    ShowStatus(QStringLiteral("在\"修改\"状态可输入药品实存数,备注;F5切换药品单位"));
}

// Extends the base rule for Confirm and Refresh with the opposite one for Insert, row deletion and
// typing in the grid, which are open only while adding or editing.
void TfrmYF_YPPD_TMP::EditModeChanged(int mode)
{
    TStockTakeEntry::EditModeChanged(mode);
    const bool browse = mode == Browsing;
    TBtnInsert->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    DBGridEh1->AllowDelete = !browse;
    ShowStatus(browse ? QStringLiteral("浏览")
                      : (mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改   可修改实存数量与备注")));
    if (!browse)
        DBGridEh1->setFocus();
}

// A row of -1 keeps the current line and only changes the column. Otherwise the line is set first
// and the column after it.
void TfrmYF_YPPD_TMP::selectCell(int row, const QString &field)
{
    if (row >= 0)
        QueryLines->SetRecNo(row);
    DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, field));
}

// The new line holds no drug or take number yet; ApplyDrugPick fills those in. If the user stops
// here, PrepareSave removes the blank line.
void TfrmYF_YPPD_TMP::appendLine()
{
    QueryLines->SetRecNo(QueryLines->AppendRow());
    selectCell(-1, Name);
}

// Adding here means one more line in the open take. The take itself is started from the menu.
void TfrmYF_YPPD_TMP::NewDocument()
{
    appendLine();
}

void TfrmYF_YPPD_TMP::TBtnInsertClick()
{
    if (EditMode == 0 || !QueryLines->Active())
        return;
    const int row = QueryLines->RecNo();
    const auto current = [&](const char *field) {
        // Without a current line the dialog gets drug 0 and an empty name instead of values read
        // from row -1.
        return row < 0 ? QVariant() : QueryLines->Value(row, QLatin1String(field));
    };
    TfrmYF_YPPDPCZJ dialog(current("YPNM00").toLongLong(), current("YPMC00").toString().trimmed(), this);
    ShowModal(&dialog);
    if (!dialog.Picked)
        return;
    const ReceiptPricePick &p = dialog.Pick;
    // The new line takes the current line's index, or index 0 when there is no current line. The
    // fields are then written to that returned index.
    const int at = QueryLines->InsertRow(row < 0 ? 0 : row);
    QueryLines->SetRecNo(at);
    auto set = [&](const char *field, const QVariant &v) { QueryLines->SetValue(at, QLatin1String(field), v); };
    set("YPPDPC", TakeNumber());
    set("YPMC00", p.name);
    set("YPGG00", p.spec);
    set("YPNM00", p.drug);
    set("PDDW00", p.unit);
    set("ZHL000", p.factor);
    set("PDDJ00", p.retailPrice);
    set("GJJ000", p.purchasePrice);
    set("YPBM00", p.code);
    DBGridEh1->setFocus();
    selectCell(at, Quantity);
}

// Handles Enter while editing. From the name it goes to the count, and from the count straight to
// a new line, passing over the prices on the right so that counts can be typed in a run.
bool TfrmYF_YPPD_TMP::gridKeyDown(int key)
{
    if (EditMode == 0 || !isEnter(key) || !QueryLines->Active())
        return false;
    const int col = DBGridEh1->SelectedIndex();
    const QString field = col >= 0 ? DBGridEh1->column(col).FieldName : QString();
    if (field == Name) {
        selectCell(-1, Quantity);
        return true;
    }
    if (field == Quantity) {
        appendLine();
        return true;
    }
    // From other columns, Enter goes to the next editable visible one: from PFJ000 it skips the
    // read-only amount and lands on GJJ000. From GJJ000 nothing editable follows, so a new line is
    // added.
    for (int c = col + 1; c < DBGridEh1->columnCount(); ++c)
        if (!DBGridEh1->column(c).ReadOnly && DBGridEh1->isColumnVisible(c)) {
            DBGridEh1->setSelectedIndex(c);
            return true;
        }
    appendLine();
    return true;
}

// True swallows the key. In the count column that blocks characters; in the name column it hands
// the character to the look-up box as the first one of the search.
bool TfrmYF_YPPD_TMP::gridKeyPress(QChar key)
{
    if (EditMode == 0 || !QueryLines->Active() || QueryLines->RecNo() < 0)
        return false;
    const int col = DBGridEh1->SelectedIndex();
    const QString field = col >= 0 ? DBGridEh1->column(col).FieldName : QString();
    // no exponent and no negative count
    if (field == Quantity)
        return key == QLatin1Char('e') || key == QLatin1Char('E') || key == QLatin1Char('-');
    // Space, a digit or an ASCII letter opens the look-up. Other characters go to the grid as
    // usual.
    if (field != Name || !(key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter())))
        return false;
    // The last pick is cleared first, because leaving the box without choosing also runs
    // ApplyDrugPick, which would otherwise write the previous drug into this line.
    IEdtYPMC->SelectedValues.clear();
    StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
    return true;
}

// Copies the picked drug into the current line. It runs whenever the box is left, so a missing
// pick, an empty drug number or no current line ends it without a change.
void TfrmYF_YPPD_TMP::ApplyDrugPick()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    // The line is found when the box is left, not when it was opened, so code that moves the
    // cursor in between would redirect the pick.
    const int row = QueryLines->RecNo();
    if (IEdtYPMC->SelectedValues.isEmpty() || drug("YPNM00").isEmpty() || row < 0)
        return;
    auto set = [&](const char *field, const QVariant &v) { QueryLines->SetValue(row, QLatin1String(field), v); };
    set("YPPDPC", TakeNumber());
    set("YPMC00", drug("YPMC00"));
    set("YPGG00", drug("YPGG00"));
    set("YPNM00", drug("YPNM00").toInt());
    set("YPBM00", drug("YPBM00"));
    set("PDDW00", drug("KCDW00"));
    set("ZHL000", drug("K2J000").toDouble());
    set("PDDJ00", drug("LSJ000").toDouble());
    set("GJJ000", drug("GJJ000").toDouble());
    set("GJPJDJ", drug("GJJ000").toDouble());
    set("PFJ000", drug("PFJ000").toDouble());
    IEdtYPMC->clear();
}

// Moves the current line to the drug's next differing unit and converts its prices. The typed
// count is not converted: a count of 5 stays 5 and now means five of the new unit.
void TfrmYF_YPPD_TMP::SwitchUnit()
{
    // a count or price still in the cell editor is posted first, so the switch keeps it
    for (QWidget *editor : DBGridEh1->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            // The editor's content is committed before it is closed, since closing alone would
            // drop what was typed.
            Q_EMIT DBGridEh1->itemDelegate()->commitData(editor);
            Q_EMIT DBGridEh1->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    const int row = QueryLines->RecNo();
    if (row < 0 || QueryLines->Value(row, QStringLiteral("YPNM00")).isNull())
        return;
    // The columns come in pairs: unit n is at column 2n and its factor at 2n + 1, in the order
    // described at LastOfferedUnit. The literal 1 is the factor of the base unit.
    QSqlQuery q =
        His().exec(QStringLiteral("SELECT ZYFYDW, Z2J000, KCDW00, K2J000, JLDW00, 1, MZFYDW, M2J000 FROM BM_YD0000"
                                  " WHERE YPNM00=?"),
                   {QueryLines->Value(row, QStringLiteral("YPNM00"))});
    if (!q.next())
        return;
    const QString current = QueryLines->Value(row, QStringLiteral("PDDW00")).toString().trimmed();
    bool found = false;
    // Steps past units with the same name as the current one. Starting from 3, the first try is (3
    // + 1) % 4 = 0. If the four names all equal the current one, four steps bring the counter back
    // to where it began and nothing changes.
    for (int tries = 0; tries < 4 && !found; ++tries) {
        LastOfferedUnit = (LastOfferedUnit + 1) % 4;
        found = q.value(LastOfferedUnit * 2).toString().trimmed() != current;
    }
    // The old factor is read before the line is overwritten, because the price conversion below
    // divides by it.
    const double oldFactor = num(*QueryLines, row, "ZHL000");
    const double factor = q.value(LastOfferedUnit * 2 + 1).toDouble();
    // a unit without a factor cannot carry the prices over
    if (!found || oldFactor == 0 || factor == 0)
        return;
    QueryLines->SetValue(row, QStringLiteral("PDDW00"), q.value(LastOfferedUnit * 2).toString().trimmed());
    QueryLines->SetValue(row, QStringLiteral("ZHL000"), factor);
    for (const char *price : {"PDDJ00", "GJJ000", "PFJ000"}) {
        try {
            // Dividing by the old factor gives the price per base unit, and multiplying by the new
            // one gives the price per new unit: 12.00 at factor 10 becomes 1.2000 at factor 1.
            // Decimal arithmetic is used up to the rounding to four places.
            const Decimal p = DecimalOf(num(*QueryLines, row, price)) / DecimalOf(oldFactor) * DecimalOf(factor);
            QueryLines->SetValue(row, QLatin1String(price), DoubleOf(Rounded(p, 4)));
        } catch (const std::domain_error &) {
            // A price out of range keeps its value; the database refuses it when the take is saved.
        }
    }
}

// Enter on a count leaves an empty line at the end. It is removed here, because ValidateDocument
// refuses a blank name. Only the last line is dropped; a blank one further up is reported to the
// user.
void TfrmYF_YPPD_TMP::PrepareSave()
{
    const int last = QueryLines->RecordCount() - 1;
    if (last >= 0 && QueryLines->Value(last, Name).toString().trimmed().isEmpty())
        QueryLines->DeleteRow(last);
}

// Returns the first fault from the top, with the row and field that ShowFault moves to. A take
// without lines passes.
std::optional<EntryFault> TfrmYF_YPPD_TMP::ValidateDocument()
{
    for (int r = 0; r < QueryLines->RecordCount(); ++r) {
        if (QueryLines->Value(r, Name).toString().trimmed().isEmpty())
            return EntryFault{r, Name, QStringLiteral("药品名称不能为空!")};
        const QVariant q = QueryLines->Value(r, Quantity);
        if (q.isNull() || q.toString().trimmed().isEmpty())
            return EntryFault{r, Quantity, QStringLiteral("数量不能为空!")};
        // a negative count never arrives by the keyboard, but it may by pasting
        if (q.toDouble() < 0 || q.toDouble() > MaxQuantity)
            return EntryFault{r, Quantity, QStringLiteral("数量超过有效范围[0..999999999]!")};
    }
    return std::nullopt;
}

void TfrmYF_YPPD_TMP::ShowFault(const EntryFault &fault)
{
    ShowWarning(fault.text);
    DBGridEh1->setFocus();
    selectCell(fault.row, fault.field);
}

// Gathers the changes before the transaction opens and sends them in one go, so they are committed
// together. False is returned when the take is no longer open or the database fails.
bool TfrmYF_YPPD_TMP::SaveDocument()
{
    if (IsTakeConfirmed())
        return false;
    QList<InputTakeLine> lines;
    for (int r = 0; r < QueryLines->RecordCount(); ++r) {
        const YkQuery::RowState state = QueryLines->State(r);
        if (state == YkQuery::Unchanged)
            continue;
        InputTakeLine l;
        // Only a modified line carries its LSH000. An added line has none to give and leaves the
        // key as it was constructed.
        if (state == YkQuery::Modified)
            l.key = QueryLines->Value(r, QStringLiteral("LSH000"));
        // The values follow the order of InputLineFields, without names, so SaveInputLines has to
        // read them in that same order.
        for (const QString &f : InputLineFields)
            l.values << QueryLines->Value(r, f);
        lines << l;
    }
    QList<qint64> removed;
    // Deleted rows come as bare value lists and not by field name, hence the index looked up
    // beforehand.
    const int key = QueryLines->FieldIndex(QStringLiteral("LSH000"));
    for (const QVariantList &row : QueryLines->DeletedRows())
        removed << row.value(key).toLongLong();
    try {
        DbTransaction t;
        SaveInputLines(TakeNumber(), lines, removed, His());
        CommitDocument(t, QString::number(TakeNumber()));
    } catch (const DbError &e) {
        // showSaved is handed over so that the failure handling can run the same ending as a
        // successful save.
        SaveFailed(e, QString(), QString::number(TakeNumber()), [this] { showSaved(); });
        // Without the server the take cannot be read again: the failure was told once.
        if (!IsConnectionLoss(e))
            RefreshTake();
        return false;
    }
    showSaved();
    return true;
}

// Settles the pending row changes before leaving edit mode, then reads the lines again so that
// they carry the values stored in the database.
void TfrmYF_YPPD_TMP::showSaved()
{
    QueryLines->CommitUpdates();
    ShowSavedText(QStringLiteral("保存成功!"));
    SetEditMode(Browsing);
    RefreshTake();
}

void TfrmYF_YPPD_TMP::ConfirmTake()
{
    // Refused while editing, because ProcessInputTake receives only the take and store numbers and
    // so cannot know about lines not yet saved.
    if (EditMode != 0 || IsTakeConfirmed())
        return;
    // At site 4 a person must identify themselves and hold the stock-take right; both checks
    // finish before the transaction opens, so no transaction waits on the dialog.
    if (IsSite(Site::S4)) {
        int employee = 0;
        QString name;
        if (!CheckUserIdentity(QStringLiteral("身份验证"), QStringLiteral("确认人"), QStringLiteral("0"), employee,
                               name))
            return;
        if (!HasStockTakeRight(employee, SystemCode, His())) {
            ShowInfo(QStringLiteral("对不起，你无盘点确认权限！"));
            return;
        }
    }
    try {
        DbTransaction t;
        ProcessInputTake(TakeNumber(), StoreDeptId, His());
        t.commit();
    } catch (const DbError &e) {
        // The screen stays open after a failure, so the user can correct the take and confirm
        // again.
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    // This step does not finish the take: the message sends the user on to "药品盘点" for the final
    // confirmation, and this screen closes.
    ShowInfo(QStringLiteral("确认成功!,请进入\"药品盘点\"进行盘点确认操作."));
    close();
}

// Prints the grid with the scope names, date and number that the last loadHead left in the view,
// so the heading describes the take as loaded. Without lines nothing is printed.
void TfrmYF_YPPD_TMP::PrintDocument()
{
    if (QueryLines->IsEmpty())
        return;
    PrintGrid(DBGridEh1, QStringLiteral("药品盘点报表"),
              QStringLiteral("部门：") + SessionDeptName + QStringLiteral(" 类别:") + Take->ClassName +
                  QStringLiteral(" 药理:") + Take->PharmacologyName + QStringLiteral(" 剂型:") + Take->FormName,
              QStringLiteral("主任：          复核：          科主管：          仓管：   "),
              QStringLiteral("制表:") + SessionEmployeeName + QStringLiteral("  打印日期：") + ServerDate(),
              QStringLiteral("盘点日期:") + Take->edt_PDRQ->text() + QStringLiteral("  编号：") + Take->edt_BH->text() +
                  QStringLiteral("   第: &[Page] 页"),
              QString());
}
