// The lines of the return-to-store entry: columns, Enter path, look-ups of drug,
// returned batch, manufacturer and storage place, the unit switch and the amounts.
#include "receipt/yk_yptkrk.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMap>
#include <QSqlQuery>
#include <cmath>

namespace {

// x x 100 plus 0.0000499, to the nearest integer (ties to even), over 100.
double money(double x)
{
    // The small addend tips a half that floating point holds just under its value: 1.005 * 100 is
    // stored as 100.49999999999999, becomes about 100.50005 with the addend, rounds to 101 and
    // gives 1.01. Without it the result would be 1.00.
    return std::nearbyint(x * 100 + 0.0000499) / 100;
}

struct GridLineColumn {
    const char *field;
    QString title;
    bool readOnly;
    int width;
};

// The grid's columns in their order; the Enter path counts on these indexes.
const GridLineColumn GridLineColumns[] = {
    {"YPMC00", QStringLiteral("药品名称"), false, 160},    {"YPGG00", QStringLiteral("规格"), true, 100},
    {"RKDW00", QStringLiteral("单位"), true, 44},          {"RKSL00", QStringLiteral("数量"), false, 64},
    {"FPGJDJ", QStringLiteral("购进价|单价"), true, 70},   {"GJJE00", QStringLiteral("购进价|金额"), true, 80},
    {"LSDJ00", QStringLiteral("零售价|单价"), true, 70},   {"LSJE00", QStringLiteral("零售价|金额"), true, 80},
    {"JXCJ00", QStringLiteral("进销差价"), true, 80},      {"SCPH00", QStringLiteral("批号"), false, 90},
    {"YPSXRQ", QStringLiteral("有效期"), false, 84},       {"SCCJZW", QStringLiteral("厂家"), false, 150},
    {"CFWZMC", QStringLiteral("存放位置"), false, 90},     {"BZ0000", QStringLiteral("备注"), false, 110},
    {"YPMLBZ", QStringLiteral("药品目录备注"), true, 110}, {"PZWH00", QStringLiteral("批准文号"), false, 130},
};
// Positions in GridLineColumns, counted from 0. Inserting or moving a row in that table means
// renumbering here, because the Enter path, the key handler and the read-only switching address
// columns by these numbers.
enum { ColDrug = 0, ColQuantity = 3, ColBatch = 9, ColExpiry = 10, ColMaker = 11, ColPlace = 12, ColRemark = 13 };

// The catalogue's unit of each step of the F5 cycle, with the prices per that unit.
const char *const ReturnUnitCycleSql[4] = {
    "SELECT ZYFYDW AS RKDW00,Z2J000 AS ZHL000,round(LSJ000/K2J000*Z2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000*Z2J000,4) AS GJDJ00,round(PFJ000/K2J000*Z2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT KCDW00 AS RKDW00,K2J000 AS ZHL000,LSJ000 AS LSDJ00,GJJ000 AS GJDJ00,PFJ000 AS PFDJ00"
    " FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT JLDW00 AS RKDW00,1 AS ZHL000,round(LSJ000/K2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000,4) AS GJDJ00,round(PFJ000/K2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
    "SELECT MZFYDW AS RKDW00,M2J000 AS ZHL000,round(LSJ000/K2J000*M2J000,4) AS LSDJ00,"
    "round(GJJ000/K2J000*M2J000,4) AS GJDJ00,round(PFJ000/K2J000*M2J000,4) AS PFDJ00 FROM BM_YD0000 WHERE YPNM00=?",
};

// Kept for as long as the program runs, shared by every line and every opening of the screen.
int g_unitCycle = 0;

// The Exit handlers ask this first. While the list is still open the choice is not finished, so
// taking over the value or clearing the box at that point would lose the pick.
bool choosingValue(TInputEditBDE *edit)
{
    return edit->popup() && edit->popup()->isVisible();
}

// A position past the end of the list, or text that is not a number, gives 0, so a caller that
// divides by the result has to test it first.
double valueAt(const TInputEditBDE *edit, int i)
{
    return edit->SelectedValues.value(i).trimmed().toDouble();
}

} // namespace

// This is the step the next F5 will try first, not the step of the unit the line shows now:
// switchUnit moves the position on as soon as it has queried a step.
int TfrmYK_YPTKRK::UnitCyclePosition() const
{
    return g_unitCycle;
}

// QueryYPRKMX must exist before this runs. The calculated fields are added before the grid gets
// its columns, since two of those columns show them.
void TfrmYK_YPTKRK::buildLines()
{
    QueryYPRKMX->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    QueryYPRKMX->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    // Retail amount and margin are derived, not stored: with quantity 10, retail price 2.50 and
    // GJJE00 20.00 the line shows 25.00 and 5.00. If quantity or price does not convert to a
    // number, neither value is set; a purchase amount that is empty counts as 0 in the margin.
    QueryYPRKMX->OnCalcFields = [](YkQuery &q, int row) {
        bool okQ = false, okL = false;
        const double quantity = q.Value(row, QStringLiteral("RKSL00")).toDouble(&okQ);
        const double retail = q.Value(row, QStringLiteral("LSDJ00")).toDouble(&okL);
        if (!okQ || !okL)
            return;
        const double amount = money(retail * quantity);
        q.SetCalcValue(row, QStringLiteral("LSJE00"), amount);
        q.SetCalcValue(row, QStringLiteral("JXCJ00"), amount - q.Value(row, QStringLiteral("GJJE00")).toDouble());
    };
    // The formatted date is for browsing. In the other modes the stored text is passed through
    // unchanged, so the cell being edited holds the real value and not a display form.
    QueryYPRKMX->SetFieldGetText(QStringLiteral("YPSXRQ"), [this](const QVariant &v) {
        return EditMode == Browsing ? YMDFieldText(v.toString()) : v.toString();
    });
    // Writes made by setLine pass through the same data set, so fieldTyped has to tell them from
    // typed values by m_programWrite.
    connect(QueryYPRKMX, &YkQuery::fieldChanged, this, [this](int row, int field) { fieldTyped(row, field); });
    // Qt sends this signal before the row goes in, so the record count seen by the handler does
    // not include the new line yet.
    connect(QueryYPRKMX, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { QueryYPRKMXBeforeInsert(); });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYPRKMX);
    for (const GridLineColumn &c : GridLineColumns) {
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        DBGridEh1->column(i).ReadOnly = c.readOnly;
    }
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(ColDrug).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(1).Footers[0].kind = YkGridFooter::Count;
    // The summed columns are found by field name, so this part survives a reordering of the table.
    // All three hold amounts of money and show two decimals.
    for (const char *f : {"GJJE00", "LSJE00", "JXCJ00"}) {
        DBGridEh1->column(column(QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
        DBGridEh1->column(column(QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->column(ColExpiry).EditMask = QStringLiteral("0000.00.00;_");
    DBGridEh1->columnsChanged();
    // Enter: the drug, the quantity, the batch, the expiry, the maker, the remark, then the
    // drug of the next line (a new one while adding); from any other column on in grid
    // order through the cells typed in, the drug passed over.
    LineWalk walk;
    for (int c : {ColDrug, ColQuantity, ColBatch, ColExpiry, ColMaker, ColRemark})
        walk.order << QLatin1String(GridLineColumns[c].field);
    walk.othersInGridOrder = true;
    walk.passOver = {QLatin1String(GridLineColumns[ColDrug].field)};
    // Outside adding mode no line is created here: the cursor moves to the next existing line, and
    // on the last one it stays where it is.
    walk.newLine = [this] {
        if (EditMode == Adding)
            appendLine();
        else if (QueryYPRKMX->RecNo() < QueryYPRKMX->RecordCount() - 1)
            QueryYPRKMX->SetRecNo(QueryYPRKMX->RecNo() + 1);
        return true;
    };
    WalkLines(DBGridEh1, walk);
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return DBGridEh1KeyPress(e->text().at(0)); };
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) { return DBGridEh1KeyUp(e->key(), e->modifiers()); };
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
}

// For the five look-ups, the order of the AddLookupColumn calls is a contract: the Exit and Fill
// methods read SelectedValues by position, counted from 0. Inserting a column in the middle shifts
// every later position, so new columns are best added at the end.
void TfrmYK_YPTKRK::buildLookups()
{
    auto make = [this](TInputEditBDE *&edit, const char *name) {
        edit = new TInputEditBDE(this);
        edit->setObjectName(QLatin1String(name));
        edit->setDataBaseName(QStringLiteral("HIS_DB"));
        edit->setVisible(false);
    };
    make(IEdtYPMC1, "IEdtYPMC1");
    make(IEdtSCPH, "IEdtSCPH");
    make(IEdtSCPH_DJG, "IEdtSCPH_DJG");
    make(IEdtCJ, "IEdtCJ");
    make(IEdtCFWZ, "IEdtCFWZ");

    // FillLineFromDrug reads positions 1, 5 to 8, 11, 14, 15, 17 and 18 of this list.
    // DBGridEh1KeyPress also rewrites the title of position 14, SPM000.
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    AddLookupColumn(f, "YPNM00", QString(), 40, true);
    AddLookupColumn(f, "KCDW00", QString(), 40, true);
    AddLookupColumn(f, "K2J000", QString(), 40, true);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "Z2J000", QString(), 40, true);
    AddLookupColumn(f, "M2J000", QString(), 40, true);
    AddLookupColumn(f, "GJJ000", QString(), 60, true);
    AddLookupColumn(f, "YKBMBH", QString(), 40, true);
    AddLookupColumn(f, "KCSL00", QStringLiteral("药库库存"), 60, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "PFJ000", QString(), 60, true);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(f, "YPMLBZ", QString(), 60, true);
    AddLookupColumn(f, "PZWH00", QString(), 60, true);
    IEdtYPMC1->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    IEdtYPMC1->setDispWinWidth(500);

    // FillLineFromRequisitionBatch reads positions 1 to 6, 8 and 11. The last one, ZHL000, is the
    // divisor for the batch's prices, so the columns that are not displayed are needed as much as
    // the displayed ones.
    f.clear();
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "LSDJ00", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "SCPH00", QStringLiteral("批号"), 90, true);
    AddLookupColumn(f, "YPSXRQ", QStringLiteral("失效日期"), 80, true);
    AddLookupColumn(f, "YPRKPC", QString(), 40, false);
    AddLookupColumn(f, "SCCJBH", QString(), 40, false);
    AddLookupColumn(f, "SCCJZW", QString(), 40, false);
    AddLookupColumn(f, "YPQLDH", QStringLiteral("请领单号"), 110, true);
    AddLookupColumn(f, "GJDJ00", QString(), 40, false);
    AddLookupColumn(f, "CKSL00", QStringLiteral("出库数量"), 60, true);
    AddLookupColumn(f, "PFDJ00", QString(), 40, false);
    AddLookupColumn(f, "ZHL000", QString(), 40, false);
    IEdtSCPH->setQueryOption(
        LookupOption(QStringLiteral("VW_YF_YPTKPHTS"), f, QStringLiteral("SCPH00"), QStringLiteral("YPMC00")));

    // FillLineFromPharmacyBatch reads positions 2, 3, 6 and 7 here. The batch number and price
    // stand in a different order than in the requisition list, so the two fill methods cannot
    // share their indexes.
    f.clear();
    AddLookupColumn(f, "YPNM00", QString(), 40, false);
    AddLookupColumn(f, "YPMC00", QStringLiteral("品名"), 150, true);
    AddLookupColumn(f, "SCPH00", QStringLiteral("批号"), 90, true);
    AddLookupColumn(f, "LSDJ00", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "YKSL00", QStringLiteral("预扣库存"), 60, true);
    AddLookupColumn(f, "SJSL00", QStringLiteral("实际数量"), 60, true);
    AddLookupColumn(f, "YPSXRQ", QStringLiteral("失效日期"), 80, true);
    AddLookupColumn(f, "GJDJ00", QStringLiteral("购进单价"), 60, true);
    IEdtSCPH_DJG->setQueryOption(
        LookupOption(QStringLiteral("VW_YF_PCKCMX"), f, QStringLiteral("SCPH00"), QStringLiteral("SCPH00")));

    // IEdtCJExit takes the number from position 1 and tests for more than three values, which fits
    // the four columns here; removing a column would make that test fail for each pick.
    f.clear();
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    IEdtCJ->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));

    f.clear();
    AddLookupColumn(f, "CFWZMC", QStringLiteral("存放位置"), 150, true);
    AddLookupColumn(f, "CFWZBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    IEdtCFWZ->setQueryOption(
        LookupOption(QStringLiteral("BM_YPCFWZ"), f, QStringLiteral("CFWZBH"), QStringLiteral("CFWZMC")));

    // Focus is moved before the column is chosen, so that leaving the box, and with it the Exit
    // handler, comes first.
    auto focusTo = [this](int col) {
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedIndex(col);
    };
    connect(IEdtYPMC1, &TInputEditBDE::KeyDown, this, [focusTo](int k, Qt::KeyboardModifiers) {
        if (IsEnterKey(k))
            focusTo(ColQuantity);
    });
    // Enter passes over the expiry column and goes to the maker, because picking a batch fills the
    // expiry date as well.
    connect(IEdtSCPH, &TInputEditBDE::KeyDown, this, [focusTo](int k, Qt::KeyboardModifiers) {
        if (IsEnterKey(k))
            focusTo(ColMaker);
    });
    connect(IEdtSCPH_DJG, &TInputEditBDE::KeyDown, this, [focusTo](int k, Qt::KeyboardModifiers) {
        if (IsEnterKey(k))
            focusTo(ColMaker);
    });
    // Just the focus goes back to the grid; the selected column is left as it was.
    connect(IEdtCJ, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers) {
        if (IsEnterKey(k))
            DBGridEh1->setFocus();
    });
    connect(IEdtCFWZ, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers) {
        if (!IsEnterKey(k))
            return;
        // The focus has to leave the box before a line is appended. Leaving runs IEdtCFWZExit,
        // which writes the place to the current line; after appendLine the current line would be
        // the new, empty one.
        DBGridEh1->setFocus();
        if (EditMode == Adding) {
            appendLine();
            DBGridEh1->setSelectedIndex(ColDrug);
        } else {
            DBGridEh1->setSelectedIndex(ColPlace);
        }
    });
    connect(IEdtYPMC1, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtYPMC1Exit(); }); });
    connect(IEdtSCPH, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtSCPHExit(); }); });
    connect(IEdtSCPH_DJG, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtSCPH_DJGExit(); }); });
    connect(IEdtCJ, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtCJExit(); }); });
    connect(IEdtCFWZ, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtCFWZExit(); }); });
}

int TfrmYK_YPTKRK::column(const QString &field) const
{
    return FindColumnIndex(DBGridEh1, field);
}

// A negative row means "stay on the current line": then just the column changes.
void TfrmYK_YPTKRK::selectCell(int row, const QString &field)
{
    if (row >= 0)
        QueryYPRKMX->SetRecNo(row);
    DBGridEh1->setSelectedIndex(column(field));
}

// The common way for this code to write a field of the current line. With no current line or an
// unknown field name it does nothing and reports nothing, so a misspelt field name goes unnoticed.
void TfrmYK_YPTKRK::setLine(const QString &field, const QVariant &value)
{
    const int row = QueryYPRKMX->RecNo();
    const int f = QueryYPRKMX->FieldIndex(field);
    if (row < 0 || f < 0)
        return;
    QVariant v = value;
    const FieldKind kind = QueryYPRKMX->Field(f).kind;
    const bool numeric = kind == FieldKind::Float || kind == FieldKind::Currency || kind == FieldKind::Integer ||
                         kind == FieldKind::LargeInt || kind == FieldKind::SmallInt;
    // Look-up values arrive as text and are converted to the field's kind here. Empty text becomes
    // null; text that is not a number shows an error and leaves the old value in place. For the
    // integer kinds the number is rounded, so "2.5" is stored as 3. Values that are not strings
    // skip this conversion.
    if (numeric && v.typeId() == QMetaType::QString) {
        double d = 0;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty() && !ParseDecimal(text, d)) {
            ShowError(NotAFloatMessage(v.toString()));
            return;
        }
        v = text.isEmpty() ? QVariant() : QVariant(d);
        if (v.isValid() && kind != FieldKind::Float && kind != FieldKind::Currency)
            v = qint64(std::llround(d));
    }
    // The flag keeps fieldTyped from treating this write as typing. Without it, storing RKSL00
    // would call the quantity handler, which stores RKSL00 again, and so on. The former value is
    // restored, rather than false, so that a nested call does not end the outer one's protection.
    const bool was = m_programWrite;
    m_programWrite = true;
    QueryYPRKMX->SetValue(row, f, v);
    m_programWrite = was;
}

// An empty or unreadable value counts as 0, so an amount computed before the quantity or price is
// known comes out as 0 instead of failing. Code that divides by the result must check it first.
double TfrmYK_YPTKRK::lineNumber(const QString &field) const
{
    double v = 0;
    return ParseDecimal(QueryYPRKMX->FieldValue(field).toString().trimmed(), v) ? v : 0.0;
}

bool TfrmYK_YPTKRK::lineLimitOn() const
{
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y");
}

// The new row must become the current one, because setLine and lineNumber work on the current row.
// AppendRow also sets off the line limit warning through the signal connected in buildLines.
void TfrmYK_YPTKRK::appendLine()
{
    const int row = QueryYPRKMX->AppendRow();
    QueryYPRKMX->SetRecNo(row);
}

// Warned, not refused: the save refuses a note with too many lines.
void TfrmYK_YPTKRK::QueryYPRKMXBeforeInsert()
{
    // The count is taken before the new line is in, hence ">=": with a limit of 10, the tenth line
    // is added silently and the eleventh brings the warning.
    if (lineLimitOn() && QueryYPRKMX->RecordCount() >= ParamYK_RCKTJDDYHS)
        ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                    QStringLiteral("条药品!"));
}

// When returning by requisition, batch and expiry come from the picked record and so cannot be
// typed in the cells. The batch list itself still opens, since DBGridEh1KeyPress starts it from
// the key and does not look at ReadOnly.
void TfrmYK_YPTKRK::CheBSFQLTKClick()
{
    const bool byRequisition = CheBSFQLTK->isChecked();
    DBGridEh1->column(ColBatch).ReadOnly = byRequisition;
    DBGridEh1->column(ColExpiry).ReadOnly = byRequisition;
    DBGridEh1->columnsChanged();
}

// ---------------------------------------------------------------------------
// Keys

bool TfrmYK_YPTKRK::DBGridEh1KeyPress(QChar key)
{
    // Returning true means the key has been dealt with here; false leaves it to the cell, which is
    // how plain typing still works in the columns without a look-up.
    if ((EditMode != Adding && EditMode != Editing) || !QueryYPRKMX->Active() || QueryYPRKMX->RecNo() < 0)
        return false;
    // The department has to be known before any line is typed, because the batch look-ups filter
    // by it and its kind decides which of them opens.
    if (IEdtGHDW->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("请先选择退库单位！"), 3);
        IEdtGHDW->setFocus();
        return true;
    }
    // Letters are limited to ASCII because isLetter also accepts Chinese characters; those do not
    // open a list and go on to the cell.
    const bool opens = key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter());
    if (!opens)
        return false;
    const QString text(key);
    const int col = DBGridEh1->SelectedIndex();
    // The user's look-up options and the place over the cell come with StartLookup.
    auto start = [this, &text](TInputEditBDE *edit) {
        // The previous pick is dropped before the list opens. The Exit handlers recognise a choice
        // by the number of selected values, so old ones would be written to this line even if the
        // user chose nothing.
        edit->SelectedValues.clear();
        StartLookup(edit, DBGridEh1, text);
    };
    if (col == ColDrug) {
        // The field list holds four strings for a column, and the second is its title: 14 * 4 + 1
        // is entry 57, the title of SPM000. It is set at each opening, so a changed parameter
        // takes effect without rebuilding the look-ups.
        IEdtYPMC1->QueryOption().FieldList[14 * 4 + 1] =
            ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
        IEdtYPMC1->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
        IEdtYPMC1->QueryOption().FilterParams = {StoreDeptId};
        setLine(QStringLiteral("YPMC00"), QStringLiteral(" "));
        start(IEdtYPMC1);
        return true;
    }
    if (col == ColBatch) {
        // Batches are looked up for one drug. Without a drug number the key is swallowed, so no
        // batch can be entered on a line that has no drug.
        const int drug = QueryYPRKMX->FieldValue(QStringLiteral("YPNM00")).toInt();
        if (drug <= 0)
            return true;
        if (CheBSFQLTK->isChecked()) {
            // The parameters are bound by position and must stay in the order of the question
            // marks.
            IEdtSCPH->QueryOption().FilterStr = QStringLiteral("YKBMBH=? and YPNM00=? and YFBMBH=?");
            IEdtSCPH->QueryOption().FilterParams = {SessionDeptId, drug, m_returningDept.toInt()};
            start(IEdtSCPH);
            return true;
        }
        // The sixth value of the chosen department is its kind. The pharmacy's own batches are
        // offered just for kinds "2" and "3", and with m_pharmacyPrices at "Y"; otherwise the
        // batch number is typed straight into the cell.
        const QString kind = IEdtGHDW->SelectedValues.value(5).trimmed();
        if (m_pharmacyPrices == QLatin1String("Y") && (kind == QLatin1String("2") || kind == QLatin1String("3"))) {
            IEdtSCPH_DJG->QueryOption().FilterStr = QStringLiteral("YPNM00=? and YFBMBH=?");
            IEdtSCPH_DJG->QueryOption().FilterParams = {drug, m_returningDept.toInt()};
            start(IEdtSCPH_DJG);
            return true;
        }
        return false;
    }
    if (col == ColMaker) {
        setLine(QStringLiteral("SCCJZW"), QStringLiteral(" "));
        start(IEdtCJ);
        return true;
    }
    if (col == ColPlace) {
        setLine(QStringLiteral("CFWZMC"), QStringLiteral(" "));
        start(IEdtCFWZ);
        return true;
    }
    return false;
}

bool TfrmYK_YPTKRK::DBGridEh1KeyUp(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F5 || (EditMode != Adding && EditMode != Editing) || QueryYPRKMX->RecNo() < 0)
        return false;
    // F5 counts as handled even when switchUnit finds no other unit and leaves the line as it was.
    switchUnit();
    return true;
}

// The next unit in the cycle whose name differs from the line's; the quantity keeps
// its number. The prices and the purchase amount follow the new unit at once, as after
// a batch pick: a line whose batch was picked keeps that batch's prices, rescaled to
// the new unit; any other line takes the catalogue's prices of the new unit.
bool TfrmYK_YPTKRK::switchUnit()
{
    const QVariant drug = QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"));
    if (drug.isNull() || drug.toInt() <= 0)
        return false;
    const QString unit = QueryYPRKMX->FieldValue(QStringLiteral("RKDW00")).toString().trimmed();
    // Four tries go once round the cycle from wherever it stands, so false after the loop means
    // that none of the four units could be used, and the position is back where it began.
    for (int tries = 0; tries < 4; ++tries) {
        QSqlQuery q = His().exec(QLatin1String(ReturnUnitCycleSql[g_unitCycle]), {drug});
        // The position moves on before the result is judged, so a rejected step is not tried again
        // at once. Example: the line is in its KCDW00 unit and the position is 1. Step 1 returns
        // the same name and is skipped, step 2 offers JLDW00 and is taken, and the next F5 begins
        // at step 3.
        g_unitCycle = (g_unitCycle + 1) % 4;
        if (!q.next() || q.value(0).toString().trimmed() == unit || q.value(0).toString().trimmed().isEmpty())
            continue;
        const double oldFactor = lineNumber(QStringLiteral("ZHL000"));
        const double newFactor = q.value(1).toDouble();
        if (newFactor <= 0)
            continue;
        // A batch number counts as a sign of batch prices, whether picked or typed. The old factor
        // must be above 0 because the prices are divided by it; otherwise the catalogue's prices
        // are used.
        const bool batchPrices =
            oldFactor > 0 && (!QueryYPRKMX->FieldValue(QStringLiteral("YPTHPC")).toString().trimmed().isEmpty() ||
                              !QueryYPRKMX->FieldValue(QStringLiteral("SCPH00")).toString().trimmed().isEmpty());
        // The price goes down to one base unit and up to the new unit: 24.00 for a unit of 12
        // becomes 2.00 with the new factor 1.
        auto rescaled = [oldFactor, newFactor](double price) { return RoundUnitPrice(price / oldFactor * newFactor); };
        const double purchase = batchPrices ? rescaled(lineNumber(QStringLiteral("FPGJDJ"))) : q.value(3).toDouble();
        const double retail = batchPrices ? rescaled(lineNumber(QStringLiteral("LSDJ00"))) : q.value(2).toDouble();
        // XXLSDJ can differ from LSDJ00, so it is rescaled from its own value; when it is null, or
        // when catalogue prices apply, it takes the new retail price.
        const double shownRetail = batchPrices && !QueryYPRKMX->FieldValue(QStringLiteral("XXLSDJ")).isNull()
                                       ? rescaled(lineNumber(QStringLiteral("XXLSDJ")))
                                       : retail;
        const double wholesale = batchPrices ? rescaled(lineNumber(QStringLiteral("PFDJ00"))) : q.value(4).toDouble();
        // Writing starts after all new prices have been worked out, because lineNumber reads the
        // line itself: a price rescaled after its field was overwritten would be converted twice.
        setLine(QStringLiteral("RKDW00"), q.value(0).toString());
        setLine(QStringLiteral("ZHL000"), newFactor);
        setLine(QStringLiteral("FPGJDJ"), purchase);
        setLine(QStringLiteral("LSDJ00"), retail);
        setLine(QStringLiteral("XXLSDJ"), shownRetail);
        setLine(QStringLiteral("PFDJ00"), wholesale);
        setLine(QStringLiteral("GJJE00"),
                RoundAmount(lineNumber(QStringLiteral("KL0000")) * purchase * lineNumber(QStringLiteral("RKSL00"))));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Typed values

void TfrmYK_YPTKRK::fieldTyped(int row, int field)
{
    // Lets through changes that were typed, on the current line; the handler works through setLine
    // and would otherwise write to a different line than the one changed.
    if (m_programWrite || row != QueryYPRKMX->RecNo() || field < 0)
        return;
    if (QueryYPRKMX->Field(field).name.toUpper() != QLatin1String("RKSL00"))
        return;
    const QVariant v = QueryYPRKMX->Value(row, field);
    // The number is turned back into text because the check for decimals in
    // QueryYPRKMXRKSL00SetText works on the written digits.
    QueryYPRKMXRKSL00SetText(v.isNull() ? QString() : DecimalText(v.toDouble()));
}

// A quantity with more than three decimals is refused (the column keeps three): the
// line is left without one, so that the save asks for it.
void TfrmYK_YPTKRK::QueryYPRKMXRKSL00SetText(const QString &text)
{
    double quantity = 0;
    // 1.234 passes and 1.2345 is refused. Empty text is let through, as clearing the quantity is
    // allowed.
    if (!text.trimmed().isEmpty() && !HasAtMost3Decimals(text)) {
        ShowMsg(QStringLiteral("小数点后只能输入三位小数！"), 3);
        setLine(QStringLiteral("RKSL00"), QVariant());
        return;
    }
    // Text that does not parse is left to setLine, which stores null for empty text and shows the
    // error for anything else.
    if (!ParseDecimal(text.trimmed(), quantity)) {
        setLine(QStringLiteral("RKSL00"), text);
        return;
    }
    // The amount uses the quantity just parsed rather than reading RKSL00, which is stored
    // afterwards. With KL0000 1, quantity 2.5 and price 3.33 the product 8.325 gives 8.33.
    setLine(QStringLiteral("GJJE00"),
            money(lineNumber(QStringLiteral("KL0000")) * quantity * lineNumber(QStringLiteral("FPGJDJ"))));
    setLine(QStringLiteral("RKSL00"), quantity);
}

// ---------------------------------------------------------------------------
// Look-ups left

void TfrmYK_YPTKRK::IEdtYPMC1Exit()
{
    if (choosingValue(IEdtYPMC1))
        return;
    // Clearing must come before filling: the other way round it would wipe the purchase price the
    // drug has just brought. It does not depend on a pick, so leaving the box without choosing
    // also removes the line's batch data.
    ClearLineBatch();
    FillLineFromDrug();
    IEdtYPMC1->hide();
}

void TfrmYK_YPTKRK::ClearLineBatch()
{
    // With any other setting the retail prices stay on the line until a drug or batch pick
    // replaces them.
    if (ParamYK_YF_LSJSFDLGL == QLatin1String("Y")) {
        setLine(QStringLiteral("LSDJ00"), QVariant());
        setLine(QStringLiteral("XXLSDJ"), QVariant());
    }
    // YPTHPC and SCPH00 must go together, because switchUnit takes either of them as a sign that
    // the line carries batch prices and would rescale those instead of reading the catalogue's.
    for (const char *f : {"YPTHPC", "SCPH00", "YPSXRQ", "SCCJZW", "SCCJBH", "FPGJDJ"})
        setLine(QLatin1String(f), QVariant());
    setLine(QStringLiteral("GJJE00"), 0.0);
}

void TfrmYK_YPTKRK::FillLineFromDrug()
{
    const QStringList &v = IEdtYPMC1->SelectedValues;
    // The list is empty when nothing was chosen, and then the line's drug fields stay untouched.
    // It is a reference into the box, so the box may be cleared only after the values have been
    // copied.
    if (v.size() > 6 && QueryYPRKMX->RecNo() >= 0) {
        // The name comes from SPM000 at position 14, not from the YPMC00 column at position 0.
        setLine(QStringLiteral("YPMC00"), v.value(14));
        // KL0000 multiplies the purchase amount and starts at 1. It must be set before the amount
        // below, since an empty one would count as 0.
        setLine(QStringLiteral("KL0000"), 1.0);
        setLine(QStringLiteral("FPGJDJ"), v.value(11));
        setLine(QStringLiteral("YPGG00"), v.value(1));
        setLine(QStringLiteral("YPNM00"), v.value(5));
        // Unit, factor and prices belong together: the line starts in KCDW00 with K2J000 as its
        // factor, the unit the catalogue's prices are stated for.
        setLine(QStringLiteral("RKDW00"), v.value(6));
        setLine(QStringLiteral("ZHL000"), v.value(7));
        setLine(QStringLiteral("LSDJ00"), v.value(8));
        setLine(QStringLiteral("XXLSDJ"), v.value(8));
        setLine(QStringLiteral("PFDJ00"), v.value(15));
        setLine(QStringLiteral("YPMLBZ"), v.value(17));
        setLine(QStringLiteral("PZWH00"), v.value(18));
        // Computed last, from the values now on the line, so a quantity entered before the drug
        // was changed is priced with the new drug.
        setLine(QStringLiteral("GJJE00"),
                money(lineNumber(QStringLiteral("KL0000")) * lineNumber(QStringLiteral("FPGJDJ")) *
                      lineNumber(QStringLiteral("RKSL00"))));
    }
    IEdtYPMC1->clear();
}

void TfrmYK_YPTKRK::IEdtSCPHExit()
{
    if (choosingValue(IEdtSCPH))
        return;
    IEdtSCPH->hide();
    // Both the typed text and the fact of a choice are noted before the box is cleared, because
    // the warning below needs them afterwards.
    const QString typed = IEdtSCPH->text().trimmed();
    const bool chosen = IEdtSCPH->SelectedValues.size() > 3;
    FillLineFromRequisitionBatch();
    IEdtSCPH->clear();
    // A batch typed here must be one the pharmacy received by requisition; one that is not
    // is not taken, and the user is told why rather than left with an empty cell.
    if (!chosen && !typed.isEmpty() && QueryYPRKMX->RecNo() >= 0)
        ShowWarning(QStringLiteral("批号\"") + typed +
                    QStringLiteral("\"不在该科室的请领记录中,不能按请领单退库!请从列表中选择批号,"
                                   "或取消\"按请领单退库\"后直接输入批号."));
}

// The batch's prices are per its issue unit: per base unit, then in the line's unit.
void TfrmYK_YPTKRK::FillLineFromRequisitionBatch()
{
    const TInputEditBDE *e = IEdtSCPH;
    if (e->SelectedValues.size() <= 3 || QueryYPRKMX->RecNo() < 0)
        return;
    // A batch without a positive factor cannot be converted, so nothing of it is taken, neither
    // prices nor batch number.
    const double batchFactor = valueAt(e, 11);
    if (batchFactor <= 0)
        return;
    const double factor = lineNumber(QStringLiteral("ZHL000"));
    if (ParamYK_YF_LSJSFDLGL == QLatin1String("Y") || !m_returningDept.isEmpty()) {
        // A batch price of 36.00 for a unit of 12 is 3.00 per base unit, so a line whose unit has
        // factor 6 gets 18.00.
        const double retail = money(valueAt(e, 1) / batchFactor * factor);
        setLine(QStringLiteral("LSDJ00"), retail);
        setLine(QStringLiteral("XXLSDJ"), retail);
    }
    setLine(QStringLiteral("YPTHPC"), e->SelectedValues.value(4));
    setLine(QStringLiteral("SCPH00"), e->SelectedValues.value(2));
    setLine(QStringLiteral("YPSXRQ"), e->SelectedValues.value(3));
    setLine(QStringLiteral("SCCJZW"), e->SelectedValues.value(6));
    setLine(QStringLiteral("SCCJBH"), e->SelectedValues.value(5));
    setLine(QStringLiteral("FPGJDJ"), money(valueAt(e, 8) / batchFactor * factor));
    // The amount is built on the rounded price read back from the line, so it agrees with the
    // price shown: 10.00 for a unit of 3 gives 3.33 at factor 1, and a quantity of 3 then costs
    // 9.99, not 10.00.
    setLine(QStringLiteral("GJJE00"),
            money(lineNumber(QStringLiteral("KL0000")) * lineNumber(QStringLiteral("FPGJDJ")) *
                  lineNumber(QStringLiteral("RKSL00"))));
}

void TfrmYK_YPTKRK::IEdtSCPH_DJGExit()
{
    if (choosingValue(IEdtSCPH_DJG))
        return;
    IEdtSCPH_DJG->hide();
    // The fill reads SelectedValues from the box, so it has to run before the box is cleared.
    FillLineFromPharmacyBatch();
    IEdtSCPH_DJG->clear();
}

// The purchase amount follows the new price at once, not only when the quantity is typed again.
void TfrmYK_YPTKRK::FillLineFromPharmacyBatch()
{
    const TInputEditBDE *e = IEdtSCPH_DJG;
    if (e->SelectedValues.size() <= 3 || QueryYPRKMX->RecNo() < 0)
        return;
    setLine(QStringLiteral("LSDJ00"), e->SelectedValues.value(3));
    // YPTHPC is not written here, but the batch number alone is enough for switchUnit to keep and
    // rescale this batch's prices.
    setLine(QStringLiteral("SCPH00"), e->SelectedValues.value(2));
    setLine(QStringLiteral("YPSXRQ"), e->SelectedValues.value(6));
    setLine(QStringLiteral("FPGJDJ"), e->SelectedValues.value(7));
    setLine(QStringLiteral("GJJE00"),
            money(lineNumber(QStringLiteral("KL0000")) * lineNumber(QStringLiteral("FPGJDJ")) *
                  lineNumber(QStringLiteral("RKSL00"))));
}

void TfrmYK_YPTKRK::IEdtCJExit()
{
    if (choosingValue(IEdtCJ))
        return;
    // Name and number are written together or not at all, so that they describe the same maker;
    // text typed without a pick is not taken over.
    if (IEdtCJ->SelectedValues.size() > 3) {
        setLine(QStringLiteral("SCCJZW"), IEdtCJ->text());
        setLine(QStringLiteral("SCCJBH"), IEdtCJ->SelectedValues.value(1));
    }
    IEdtCJ->hide();
    IEdtCJ->clear();
}

void TfrmYK_YPTKRK::IEdtCFWZExit()
{
    if (choosingValue(IEdtCFWZ))
        return;
    // As with the maker, a place counts just when picked from the list, since its number has to
    // come along with its name.
    if (IEdtCFWZ->SelectedValues.size() > 1) {
        setLine(QStringLiteral("CFWZMC"), IEdtCFWZ->text());
        setLine(QStringLiteral("CFWZBH"), IEdtCFWZ->SelectedValues.value(1));
    }
    IEdtCFWZ->hide();
    IEdtCFWZ->clear();
}
