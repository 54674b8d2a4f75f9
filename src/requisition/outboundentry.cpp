/*
 * Carries the shared work of an entry form for outgoing documents: opening one by its number,
 * editing its lines in a grid, checking them, and saving or deleting them with their head in one
 * transaction. A number entered in NumberBox goes through LoadHead, and once the head is found it
 * becomes CurrentNumber and its lines are loaded. Editing and deleting compare the box with
 * CurrentNumber, so a number typed but not opened is never acted on. Drugs enter a line through
 * the look-up IEdtYPMC, whose pick is copied when the look-up loses focus. Saving expects
 * PrepareSave and ValidateDocument to have run before SaveDocument.
 */
#include "requisition/outboundentry.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/stockchecks.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/outbounddocument.h"
#include "requisition/requisitiondocument.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The catalogue's unit of each step of the F5 cycle with its factor and the prices per that unit.
const char *const UnitCycleSql[4] = {
    "SELECT ZYFYDW,Z2J000,round(LSJ000/K2J000*Z2J000,4),round(GJJ000/K2J000*Z2J000,4),"
    "round(PFJ000/K2J000*Z2J000,4) FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT KCDW00,K2J000,LSJ000,GJJ000,PFJ000 FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT JLDW00,1,round(LSJ000/K2J000,4),round(GJJ000/K2J000,4),round(PFJ000/K2J000,4)"
    " FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT MZFYDW,M2J000,round(LSJ000/K2J000*M2J000,4),round(GJJ000/K2J000*M2J000,4),"
    "round(PFJ000/K2J000*M2J000,4) FROM BM_YD0000 WHERE YPNM00=?",
};

// Shared by the warning while typing and the refusal at saving, so both name the same limit.
QString limitText(int limit)
{
    return QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!");
}

} // namespace

TfrmOutboundEntry::TfrmOutboundEntry(const OutboundEntrySetup &setup, QWidget *parent)
    : TfrmDocumentEntry(parent), m_missingText(setup.missingText), m_afterLookup(setup.afterLookup)
{
    NumberBox = new TUserMaskEdit(this);
    NumberBox->setObjectName(setup.numberBox);
    NumberBox->SetUserMaskType(uvInt | uvLetter);
    NumberBox->SetMaxLength(16);
    connect(NumberBox, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { NumberBoxKeyDown(key, shift); });
    Lines = new YkQuery(this);
    Lines->setObjectName(setup.linesQuery);
    buildLines(setup);
}

void TfrmOutboundEntry::buildLines(const OutboundEntrySetup &setup)
{
    for (const char *f : {"C_QLJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        Lines->AddCalcField(QLatin1String(f), FieldKind::Float);
    Lines->OnCalcFields = [this](YkQuery &, int row) { LinesCalcFields(row); };
    if (setup.decimalWarning) {
        // Told, and kept as typed until saved.
        connect(Lines, &YkQuery::fieldChanged, this, [this](int row, int field) {
            if (m_programWrite || field != Lines->FieldIndex(QStringLiteral("QLSL00")))
                return;
            const QVariant v = Lines->Value(row, field);
            if (!v.isNull() && !HasAtMost3Decimals(DecimalText(v.toDouble())))
                ShowWarning(QStringLiteral("小数点后只能输入两位小数！"));
        });
    }
    // The signal comes before the row exists, so WarnLineLimit counts the lines without the new
    // one. It only warns; ValidateDocument does the refusing.
    connect(Lines, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        if (!m_programWrite)
            WarnLineLimit();
    });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Lines);
    // The setup must list the name, specification, quantity and all four amount columns, because
    // their indexes are used directly below. The order of the columns is free, since they are
    // found by field name.
    for (const OutboundLineColumn &c : setup.columns) {
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        DBGridEh1->column(i).ReadOnly = !c.editable;
    }
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(Column(QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(Column(QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    // All four amounts get two decimals, but a footer total appears just for those the setup names
    // in footerSums.
    for (const char *f : {"C_GJJE", "C_PFJE", "C_QLJE", "C_JXCJ"}) {
        DBGridEh1->column(Column(QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
        if (setup.footerSums.contains(QLatin1String(f)))
            DBGridEh1->column(Column(QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
    }
    DBGridEh1->column(Column(QStringLiteral("QLSL00"))).DisplayFormat = QStringLiteral("#######.###");
    DBGridEh1->columnsChanged();
    // Enter: the name, the quantity, the next line; a kind's own columns say their own.
    LineWalk walk;
    walk.order = {QStringLiteral("YPMC00"), QStringLiteral("QLSL00")};
    walk.newLine = [this] {
        NextLine();
        return true;
    };
    walk.elsewhere = [this](const QString &) { return EnterInColumn(SelectedField()); };
    WalkLines(DBGridEh1, walk);
    // Keys such as Shift or the arrows carry no text, and taking the first character of an empty
    // string would be out of range.
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && DBGridEh1KeyPress(e->text().at(0)); };
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) { return DBGridEh1KeyUp(e->key(), e->modifiers()); };
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };

    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMC->setVisible(false);
    QStringList f = setup.lookupFields;
    // A setup that brings its own lookupFields must still include the columns read by name later:
    // SPM000 for the title set in DBGridEh1KeyPress, and the id, specification, unit, factor and
    // prices that ApplyDrugPick copies.
    if (f.isEmpty()) {
        AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
        AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
        AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
        AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
        AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
        AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
        AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
        if (setup.lookupMaker)
            AddLookupColumn(f, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
        for (const char *hidden : {"YPNM00", "KCDW00", "K2J000", "Z2J000", "M2J000", "LSJ000", "GJJ000", "PFJ000"})
            AddLookupColumn(f, hidden, QLatin1String(hidden), 40, false);
    }
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YK_YPSRTS");
    o.FieldList = f;
    // Each look-up column takes four strings in the list. The default set has 15 columns, so 60
    // strings give 15; with the maker's column it is 64 and 16.
    o.FieldNumber = int(f.size() / 4);
    o.RecordNumber = 30;
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setDispWinWidth(setup.lookupWidth);
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCKeyDown(k, s); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCExit(); });
}

int TfrmOutboundEntry::Column(const QString &field) const
{
    return FindColumnIndex(DBGridEh1, field);
}

// Upper case, because the callers compare with upper-case field names; empty when no column is
// selected.
QString TfrmOutboundEntry::SelectedField() const
{
    const int col = DBGridEh1->SelectedIndex();
    return col >= 0 && col < DBGridEh1->columnCount() ? DBGridEh1->column(col).FieldName.toUpper() : QString();
}

// A negative row keeps the current line and moves just the column, which is how the key handlers
// call it with -1.
void TfrmOutboundEntry::SelectCell(int row, const QString &field)
{
    if (row >= 0)
        Lines->SetRecNo(row);
    DBGridEh1->setSelectedIndex(Column(field));
}

// Does nothing without a current line or when the lines query lacks the field, so ApplyDrugPick
// and SwitchUnit can write one fixed set of fields whatever the query returns.
void TfrmOutboundEntry::SetLine(const QString &field, const QVariant &value)
{
    const int row = Lines->RecNo();
    if (row < 0 || Lines->FieldIndex(field) < 0)
        return;
    Lines->SetValue(row, field, value);
}

// Multiplies the quantity by the retail, purchase and wholesale price. For 10 at 2.50 retail and
// 2.00 purchase, C_QLJE is 25.00, C_GJJE 20.00 and C_JXCJ 5.00. The difference is taken from the
// two amounts and not from the prices, so it agrees with the figures beside it. A null quantity or
// price counts as zero.
void TfrmOutboundEntry::LinesCalcFields(int row)
{
    const double quantity = Lines->Value(row, QStringLiteral("QLSL00")).toDouble();
    auto amount = [&](const char *price) {
        return AmountOf(quantity, Lines->Value(row, QLatin1String(price)).toDouble());
    };
    const double retail = amount("QLDJ00");
    const double purchase = amount("GJDJ00");
    Lines->SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    Lines->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    Lines->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    Lines->SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

void TfrmOutboundEntry::WarnLineLimit()
{
    // With a limit of 5, adding a sixth line warns, as five are present before the insert. A limit
    // of zero or less means none.
    const int limit = LineLimit();
    if (limit > 0 && Lines->RecordCount() >= limit)
        ShowWarning(limitText(limit));
}

// ---------------------------------------------------------------------------
// Opening a document

void TfrmOutboundEntry::RefuseMissing()
{
    // Replaces the former document's lines, so they cannot be taken for those of the refused
    // number. CurrentNumber is left alone; editing stays barred because the box differs from it or
    // the lines are empty.
    LoadLines(QString());
    ShowInfo(m_missingText);
    NumberBox->setFocus();
    NumberBox->selectAll();
}

void TfrmOutboundEntry::NumberBoxKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    // While a document is being added or edited, Enter just moves on; loading another one here
    // would throw away what was typed.
    if (EditMode == Adding || EditMode == Editing) {
        FocusAfterNumber();
        return;
    }
    QString number;
    try {
        number = frmDB->SF_YK_GETDJH(RequisitionNumberKey, NumberBox->text().trimmed()).trimmed();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    // The database's answer, not the typed text, is the number from here on. It goes into the box
    // before the head is read, so a refusal leaves the number that was looked for on show.
    NumberBox->setText(number);
    if (!LoadHead(number)) {
        RefuseMissing();
        return;
    }
    SetEditMode(Browsing);
    // Set only after the head was found; LoadDocument and the edit and delete checks rely on that.
    CurrentNumber() = number;
    LoadLines(number);
    ShowHead();
}

void TfrmOutboundEntry::LoadLines(const QString &number)
{
    Lines->SQL = LinesSql();
    Lines->Params = {number.trimmed()};
    try {
        Lines->Open();
    } catch (const DbError &e) {
        // A lost connection ends the action (the grid has no lines to go on with); the
        // next one opens a new connection.
        if (IsConnectionLoss(e))
            throw;
        // Other errors are shown and not passed on, so the caller continues with Lines possibly
        // closed. That is why the edit, delete and load checks test Active() first.
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Opens a document as if its number had been typed, then judges success by the outcome:
// CurrentNumber must match the box and the lines must be open. The form has to be browsing, since
// in the other modes Enter loads nothing.
bool TfrmOutboundEntry::LoadDocument(const QString &number)
{
    NumberBox->setText(number);
    NumberBoxKeyDown(Qt::Key_Return);
    return !CurrentNumber().isEmpty() && CurrentNumber() == NumberBox->text().trimmed() && Lines->Active();
}

bool TfrmOutboundEntry::CanEditDocument()
{
    if (NumberBox->text() != CurrentNumber()) {
        RefuseMissing();
        return false;
    }
    if (!Lines->Active() || Lines->IsEmpty())
        return false;
    // Read again: another workstation may have confirmed it since it was loaded.
    if (!LoadHead(CurrentNumber())) {
        RefuseMissing();
        return false;
    }
    EditStarted();
    // With no current line RecNo is -1 and the grid's key handlers would ignore typing, so the
    // first line is made current.
    Lines->SetRecNo(qMax(0, Lines->RecNo()));
    return true;
}

// ---------------------------------------------------------------------------
// Add, save, cancel, delete

void TfrmOutboundEntry::EditModeChanged(int mode)
{
    // The number box and the grid are writable in turn: the number while browsing, the lines while
    // adding or editing.
    const bool browse = mode == Browsing;
    NumberBox->setReadOnly(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        NumberBox->setFocus();
        NumberBox->selectAll();
    }
}

void TfrmOutboundEntry::NewDocument()
{
    NumberBox->clear();
    CurrentNumber().clear();
    LoadLines(QString());
    ClearHead();
    // Marks the append as the form's own, so the handlers for inserted rows and changed fields do
    // not treat it as the user's typing.
    m_programWrite = true;
    Lines->AppendRow();
    m_programWrite = false;
}

// Enter on the last field appends a line while adding, which usually leaves a blank one at the
// end. After three drugs the grid may hold four lines; dropping the last keeps validation from
// refusing its empty name. A blank line further up stays and is refused.
void TfrmOutboundEntry::PrepareSave()
{
    if (!Lines->Active() || Lines->IsEmpty())
        return;
    const int last = Lines->RecordCount() - 1;
    if (IsBlankLastLine(last))
        Lines->DeleteRow(last);
}

// Returns the first fault found, in the order head, lines from the top, number of lines,
// duplicates, or nothing when the document may be saved. A row of -1 marks a fault of the whole
// document, for which ShowFault selects no cell.
std::optional<EntryFault> TfrmOutboundEntry::ValidateDocument()
{
    if (std::optional<EntryFault> fault = HeadFault())
        return fault;
    for (int row = 0; row < Lines->RecordCount(); ++row) {
        const QString name = Lines->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        if (name.isEmpty())
            return EntryFault{row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        if (std::optional<EntryFault> fault = LineFault(row))
            return fault;
        const QVariant qty = Lines->Value(row, QStringLiteral("QLSL00"));
        if (IsBlankValue(qty))
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量不能为空!")};
        // An outgoing line takes stock away: a negative one could never be issued from a batch.
        const double n = qty.toDouble();
        if (!QuantityInRange(n))
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量为无效数据!")};
        if (std::optional<EntryFault> fault = StockFault(row, name, n))
            return fault;
    }
    // A document exactly at the limit passes: with a limit of 5, five lines are saved and six
    // refused.
    if (const int limit = LineLimit(); limit > 0 && Lines->RecordCount() > limit)
        return EntryFault{-1, QString(), limitText(limit)};
    LinesChecked();
    if (!RefusesDuplicateDrugs())
        return std::nullopt;
    QStringList drugs;
    for (int row = 0; row < Lines->RecordCount(); ++row)
        drugs << Lines->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    QString dup;
    bool allDifferent = true;
    FindDuplicate(drugs, dup, allDifferent);
    if (!allDifferent) {
        // Points at the first line with the repeated drug. For drugs 101, 205, 101 the duplicate
        // is 101 and row 0 is selected.
        const int row = int(drugs.indexOf(dup));
        return EntryFault{row, QStringLiteral("YPMC00"),
                          QStringLiteral("药品\"") + Lines->Value(row, QStringLiteral("YPMC00")).toString().trimmed() +
                              QStringLiteral("\"重复输入!")};
    }
    return std::nullopt;
}

// Selects the faulty cell before the message appears, so the user is already there when the
// message is closed.
void TfrmOutboundEntry::ShowFault(const EntryFault &fault)
{
    if (fault.row >= 0) {
        DBGridEh1->setFocus();
        SelectCell(fault.row, fault.field);
    }
    ShowWarning(fault.text);
}

// Saves head and lines in one transaction and returns whether the form may leave its mode. With no
// lines left, an edited document is deleted and a new one is dropped without touching the
// database. After a failure the mode and the lines stay as they are, so the user can correct and
// save again.
bool TfrmOutboundEntry::SaveDocument()
{
    if (Lines->IsEmpty()) {
        if (EditMode == Editing) {
            // Every line gone: the whole document goes.
            try {
                DbTransaction tx;
                DeleteDocumentRows(CurrentNumber());
                CommitDocument(tx, CurrentNumber());
            } catch (const StateConflictError &e) {
                ShowWarning(e.message());
                return false;
            } catch (const DbError &e) {
                ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
                return false;
            }
        }
        Lines->CommitUpdates();
        NumberBox->clear();
        CurrentNumber().clear();
        ClearHead();
        LoadLines(QString());
        SetEditMode(Browsing);
        return true;
    }
    // Asked before the transaction opens, so a refused head draws no number.
    if (!PrepareHead())
        return false;
    // Declared outside the try because the error handler needs it; it is still empty when adding
    // failed before a number was drawn.
    QString number;
    try {
        DbTransaction tx;
        if (EditMode == Adding) {
            // Drawn inside the saving transaction: a failed save hands the number back.
            number = frmDB->SF_YK_GETLSH(RequisitionNumberKey).trimmed();
            InsertHead(number);
        } else {
            number = CurrentNumber();
            UpdateHead();
        }
        SaveLines(number);
        CommitDocument(tx, number);
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        // SaveFailed is handed the closing steps as a callback, so it can finish the save exactly
        // as the normal path does.
        SaveFailed(e, SaveErrorText(), number, [this, number] { afterSave(number); });
        return false;
    }
    // Kept outside the try: a failure while reloading must not be reported as a failed save, since
    // the document is already committed.
    afterSave(number);
    return true;
}

// Makes the saved number the current one and reads head and lines back, so the form shows what the
// database holds and not what was typed.
void TfrmOutboundEntry::afterSave(const QString &number)
{
    Lines->CommitUpdates();
    NumberBox->setText(number);
    CurrentNumber() = number;
    ShowSavedText(QStringLiteral("保存成功!"));
    SetEditMode(Browsing);
    LoadHead(number);
    LoadLines(number);
    AfterSaved(number);
}

std::optional<EntryFault> TfrmOutboundEntry::StockFault(int row, const QString &name, double quantity) const
{
    // The quantity goes in the line's own unit together with its factor ZHL000, because after F5
    // the unit need not be the stock unit.
    if (ChecksStock() &&
        !IsStoreStockEnough(Lines->Value(row, QStringLiteral("YPNM00")).toString(), DecimalText(quantity),
                            Lines->Value(row, QStringLiteral("ZHL000")).toString(), QString::number(StoreDeptId)))
        return EntryFault{row, QStringLiteral("QLSL00"), name + QStringLiteral("库存不足无法出库")};
    return std::nullopt;
}

QStringList TfrmOutboundEntry::LinesSql() const
{
    return RequisitionLinesSql();
}

void TfrmOutboundEntry::SaveLines(const QString &number)
{
    ApplyRequisitionLineUpdates(*Lines, number);
}

// The default head has store 0, no destination and no kind, and InsertHead adds nothing but the
// number. A form that saves through InsertHead must fill the other fields here.
OutboundHead TfrmOutboundEntry::NewHead()
{
    return OutboundHead{};
}

void TfrmOutboundEntry::InsertHead(const QString &number)
{
    OutboundHead h = NewHead();
    h.number = number;
    InsertOutboundHead(h);
}

// Undoes typing by reading the stored lines again. After NewDocument there is no current number,
// so cancelling leaves an empty grid.
void TfrmOutboundEntry::CancelEdits()
{
    if (!CurrentNumber().isEmpty() && NumberBox->text().trimmed() == CurrentNumber())
        LoadLines(CurrentNumber());
    else
        LoadLines(QString());
}

bool TfrmOutboundEntry::CanDeleteDocument()
{
    if (!Lines->Active() || Lines->IsEmpty())
        return false;
    if (NumberBox->text() != CurrentNumber()) {
        // The lines on show belong to another number than the box, so they are closed and the
        // document must be opened again before it can be deleted.
        Lines->Close();
        ShowInfo(m_missingText);
        NumberBox->setFocus();
        NumberBox->selectAll();
        return false;
    }
    return true;
}

DocumentRows TfrmOutboundEntry::SavedRows() const
{
    return {{QStringLiteral("YK_YPQLD0"), QStringLiteral("YK_YPQLMX")}, QStringLiteral("YPQLDH")};
}

void TfrmOutboundEntry::RemoveDocument()
{
    // The steps that empty the form, shared by the normal end and by DeleteFailed, which gets them
    // as a callback. After a state conflict they do not run and the document stays on show.
    const auto gone = [this] {
        NumberBox->clear();
        CurrentNumber().clear();
        ClearHead();
        Lines->Close();
    };
    try {
        DbTransaction tx;
        DeleteDocumentRows(CurrentNumber());
        CommitDocument(tx, CurrentNumber());
    } catch (const StateConflictError &e) {
        ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        DeleteFailed(e, CurrentNumber(), gone);
        return;
    }
    gone();
}

// ---------------------------------------------------------------------------
// Keys

void TfrmOutboundEntry::NextLine()
{
    // Adding appends a new line; editing moves to the next existing line and stops at the last
    // one, so Enter never lengthens a stored document.
    if (EditMode == Adding)
        Lines->AppendRow();
    else if (Lines->RecNo() + 1 < Lines->RecordCount())
        Lines->SetRecNo(Lines->RecNo() + 1);
}

bool TfrmOutboundEntry::DBGridEh1KeyPress(QChar key)
{
    if ((EditMode != Adding && EditMode != Editing) || !Lines->Active() || Lines->RecNo() < 0)
        return false;
    const QString field = SelectedField();
    if (field == QLatin1String("QLSL00"))
        return IgnoresQuantityKey(key);
    if (field != QLatin1String("YPMC00"))
        return false;
    // A space, a digit or a plain Latin letter starts the look-up. The limit of 128 is needed
    // because Chinese characters count as letters too.
    if (!(key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter())))
        return false;
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
    IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
    // The title is the second of a column's four strings. In the default list SPM000 is the
    // seventh column, at index 24, so its title is at 25.
    IEdtYPMC->QueryOption().FieldList[LookupFieldIndex(IEdtYPMC, QStringLiteral("SPM000")) + 1] =
        ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
    // An earlier pick must not come back when this look-up is given up.
    IEdtYPMC->SelectedValues.clear();
    StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
    return true;
}

// F5 on any column of the current line changes its unit, but only while adding or editing.
bool TfrmOutboundEntry::DBGridEh1KeyUp(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F5 || (EditMode != Adding && EditMode != Editing) || Lines->RecNo() < 0)
        return false;
    if (SelectedField() == QLatin1String("QLSL00")) {
        // Leaving the cell posts the quantity being typed before the unit changes under it.
        SelectCell(-1, QStringLiteral("YPMC00"));
        SelectCell(-1, QStringLiteral("QLSL00"));
    }
    SwitchUnit();
    return true;
}

// Puts the drug's next usable unit into the line with its factor and prices; the quantity stays as
// typed. If 100 base units cost 50.00 retail (K2J000 100, LSJ000 50) and M2J000 is 10, the last
// step gives a price of 50/100*10 = 5.0000.
void TfrmOutboundEntry::SwitchUnit()
{
    const QVariant drug = Lines->FieldValue(QStringLiteral("YPNM00"));
    if (drug.toString().trimmed().isEmpty())
        return;
    const QString unit = Lines->FieldValue(QStringLiteral("QLDW00")).toString().trimmed();
    // A reference, so the place in the cycle is kept between key presses. It indexes UnitCycleSql
    // directly and must stay within 0 to 3.
    int &index = UnitCycle();
    try {
        // The bound ends the search for a drug with no other usable unit, leaving the line
        // unchanged. Skipped steps also move the cycle on: from step 1 with the line already in
        // KCDW00, step 2 is read next in the same key press.
        for (int reads = 0; reads < 5; ++reads) {
            QSqlQuery q = His().exec(QLatin1String(UnitCycleSql[index]), {drug});
            index = (index + 1) % 4;
            // a unit the catalogue leaves blank, or one without a factor, is no unit to count in
            if (!q.next() || q.value(0).toString().trimmed() == unit || q.value(0).toString().trimmed().isEmpty() ||
                !(q.value(1).toDouble() > 0))
                continue;
            // Unit, factor and the three prices belong together, as each price is per this unit;
            // changing one alone would falsify the line's amounts.
            SetLine(QStringLiteral("QLDW00"), q.value(0).toString().trimmed());
            SetLine(QStringLiteral("ZHL000"), q.value(1).toDouble());
            SetLine(QStringLiteral("QLDJ00"), q.value(2).toDouble());
            SetLine(QStringLiteral("GJDJ00"), q.value(3).toDouble());
            SetLine(QStringLiteral("PFDJ00"), q.value(4).toDouble());
            return;
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Both keys only move the focus; losing it fires IEdtYPMCExit, which takes over the pick. Escape
// returns to the name, Enter goes on to the field named by AfterLookupField.
void TfrmOutboundEntry::IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        DBGridEh1->setFocus();
        SelectCell(-1, QStringLiteral("YPMC00"));
    } else if (IsEnterKey(key)) {
        DBGridEh1->setFocus();
        SelectCell(-1, AfterLookupField());
    }
}

void TfrmOutboundEntry::IEdtYPMCExit()
{
    // While its list is open the look-up is still in use, so losing focus to the list must not end
    // it.
    if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
        return;
    DrugLookupLeft();
    ApplyDrugPick();
    IEdtYPMC->hide();
}

void TfrmOutboundEntry::ApplyDrugPick()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    // Without a pick, a drug id or a current line, the line keeps its former drug.
    if (IEdtYPMC->SelectedValues.isEmpty() || drug("YPNM00").isEmpty() || Lines->RecNo() < 0)
        return;
    // The name comes from the look-up's SPM000 column, the one whose title DBGridEh1KeyPress sets
    // by the site parameter.
    SetLine(QStringLiteral("YPMC00"), drug("SPM000"));
    SetLine(QStringLiteral("YPGG00"), drug("YPGG00"));
    SetLine(QStringLiteral("YPNM00"), drug("YPNM00").toInt());
    // A picked drug starts in its stock unit with factor K2J000 and the catalogue's prices
    // unconverted, which equals step 1 of UnitCycleSql.
    SetLine(QStringLiteral("QLDW00"), drug("KCDW00"));
    SetLine(QStringLiteral("ZHL000"), drug("K2J000").toDouble());
    SetLine(QStringLiteral("GJDJ00"), drug("GJJ000").toDouble());
    SetLine(QStringLiteral("QLDJ00"), drug("LSJ000").toDouble());
    SetLine(QStringLiteral("PFDJ00"), drug("PFJ000").toDouble());
    // Called once the fields are set, so it finds the new drug in the line.
    PickedDrug();
    IEdtYPMC->clear();
}

QVBoxLayout *TfrmOutboundEntry::NewPage()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    return page;
}

QLabel *TfrmOutboundEntry::HeadLabel(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, this);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

TInputEditBDE *NewDepartmentLookup(QWidget *form, const QString &name, const QString &filter)
{
    auto *edit = new TInputEditBDE(form);
    edit->setObjectName(name);
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    QStringList f;
    AddLookupColumn(f, "BMMC00", QStringLiteral("单位名称"), 160, true);
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    // Hidden from the user, but ChosenDepartment reads the chosen department's id from it.
    AddLookupColumn(f, "BMBH00", QStringLiteral("部门"), 40, false);
    edit->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPCKFX"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00")));
    edit->QueryOption().FilterStr = filter;
    return edit;
}

// A fresh pick wins. Without one, an edited document keeps the destination stored in its head, so
// saving other changes does not clear it. Otherwise the result is an invalid value, meaning that
// nothing was chosen.
QVariant TfrmOutboundEntry::ChosenDepartment(TInputEditBDE *edit, YkQuery *head) const
{
    const QString picked = LookupValue(edit, QStringLiteral("BMBH00")).trimmed();
    if (!picked.isEmpty())
        return picked.toInt();
    if (EditMode == Editing && head->Active() && !head->IsEmpty())
        return head->FieldValue(QStringLiteral("CKQXBH"));
    return QVariant();
}

// A read error is shown here and then gives the same false as a head that does not exist, so the
// caller cannot tell the two apart.
bool TfrmOutboundEntry::OpenHead(YkQuery *head, const QString &sql, const QVariantList &params)
{
    head->SQL = QStringList{sql};
    head->Params = params;
    try {
        head->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return false;
    }
    return !head->IsEmpty();
}

// Shows either the wholesale price and amount or the given columns, never both, depending on the
// site parameter.
void TfrmOutboundEntry::ShowWholesaleColumns(std::initializer_list<const char *> otherwise)
{
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (const char *f : otherwise)
        DBGridEh1->setColumnVisible(Column(QLatin1String(f)), !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        DBGridEh1->setColumnVisible(Column(QLatin1String(f)), wholesale);
}

// Sets the same filter that DBGridEh1KeyPress sets before each look-up, for use before any key is
// pressed.
void TfrmOutboundEntry::LimitDrugsToStore()
{
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
    IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
}

void TfrmOutboundEntry::StartBrowsing()
{
    NumberBox->clear();
    LoadLines(QString());
    SetEditMode(Browsing);
}

void TfrmOutboundEntry::TabInLines(int key, Qt::KeyboardModifiers shift)
{
    if (!DBGridEh1->hasFocus() || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
        return;
    // Qt reports Shift+Tab as Key_Backtab, so the shift flag is added to make GridMoveCell see a
    // backward move in either case.
    const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
    GridMoveCell(this, DBGridEh1, key, back ? shift | Qt::ShiftModifier : shift);
}

void TfrmOutboundEntry::ShowModeStatus(int mode, const QString &keys)
{
    if (mode == Browsing)
        ShowStatus(QStringLiteral("浏览"));
    else
        ShowStatus((mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改")) + keys);
}

void TfrmOutboundEntry::FirstShown()
{
    FormShow();
}

// Falls back to the default while no parameter cache exists, so it may be called before the cache
// is set up.
QString CachedParam(const char *name, const char *def)
{
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QLatin1String(def)) : QLatin1String(def);
}
