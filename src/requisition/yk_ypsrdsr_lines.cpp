// The requisition entry screen's lines: the grid, the drug look-up over it, the
// keys that move, append and limit lines, the unit switch and the amounts shown.
#include "requisition/yk_ypsrdsr.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QKeyEvent>
#include <QSqlQuery>

namespace {

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; testing only one of
// them would leave the other dead in the grid and the look-up.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// One grid column. The other methods find columns by field name through column(), so entries can
// be reordered without touching the key handling, but a renamed field must be changed there too.
struct LineColumn {
    const char *field;
    QString title;
    bool readOnly;
    int width;
};

// The array's order is the order of the columns on the screen. Only the drug name, the quantity
// and the two remarks are typed in; the read-only cells are filled by ApplyDrugPick, SwitchUnit or
// the calculated fields.
const LineColumn LineColumns[] = {
    {"YPMC00", QStringLiteral("药品名称"), false, 170},  {"YPGG00", QStringLiteral("规格"), true, 100},
    {"YPTYM0", QStringLiteral("别名"), true, 120},       {"QLDW00", QStringLiteral("单位"), true, 44},
    {"QLSL00", QStringLiteral("数量"), false, 64},       {"GJDJ00", QStringLiteral("购进价|单价"), true, 70},
    {"C_GJJE", QStringLiteral("购进价|金额"), true, 80}, {"PFDJ00", QStringLiteral("批发价|单价"), true, 70},
    {"C_PFJE", QStringLiteral("批发价|金额"), true, 80}, {"QLDJ00", QStringLiteral("零售价|单价"), true, 70},
    {"C_QLJE", QStringLiteral("零售价|金额"), true, 80}, {"C_JXCJ", QStringLiteral("进销差价"), true, 80},
    {"BZ0000", QStringLiteral("备注"), false, 120},      {"YPMLBZ", QStringLiteral("药品目录备注"), false, 120},
};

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

} // namespace

// Sets up the calculated fields, the grid and the hidden drug look-up, and ties their events to
// the handlers below. The grid's columns have to be added before column() is used on them, since
// it searches the grid.
void TfrmYK_YPSRDSR::buildLines()
{
    for (const char *f : {"C_QLJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QuerySLMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QuerySLMX->OnCalcFields = [this](YkQuery &, int row) { QuerySLMXCalcFields(row); };
    // A quantity with more decimals than the line keeps is told, and kept as typed until saved.
    connect(QuerySLMX, &YkQuery::fieldChanged, this, [this](int row, int field) {
        // m_programWrite marks changes made by the screen itself; the check is meant for
        // quantities the user types, so those changes pass without a message.
        if (m_programWrite || field != QuerySLMX->FieldIndex(QStringLiteral("QLSL00")))
            return;
        const QVariant v = QuerySLMX->Value(row, field);
        if (!v.isNull() && !HasAtMost3Decimals(DecimalText(v.toDouble())))
            ShowWarning(QStringLiteral("小数点后只能输入两位小数！"));
    });
    // The signal comes before the row is in, so warnLineLimit still counts the old lines. It
    // cannot stop the insertion, only tell the user. DBGridEh1KeyDown does its own check and
    // raises m_programWrite around its append.
    connect(QuerySLMX, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        if (!m_programWrite)
            warnLineLimit();
    });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QuerySLMX);
    for (const LineColumn &c : LineColumns) {
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        DBGridEh1->column(i).ReadOnly = c.readOnly;
    }
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(column(QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(column(QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"C_GJJE", "C_PFJE", "C_QLJE", "C_JXCJ"}) {
        DBGridEh1->column(column(QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
        DBGridEh1->column(column(QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->column(column(QStringLiteral("QLSL00"))).DisplayFormat = QStringLiteral("#######.###");
    DBGridEh1->columnsChanged();
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) { return DBGridEh1KeyDown(e->key(), e->modifiers()); };
    // Arrows, function keys and the like carry no text, so the text has to be tested before its
    // first character is read.
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && DBGridEh1KeyPress(e->text().at(0)); };
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) { return DBGridEh1KeyUp(e->key(), e->modifiers()); };
    // GridRowColor changes the colour it is handed, so the cell's background goes in through a
    // copy and the result is written back.
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };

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
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 40, false);
    AddLookupColumn(f, "KCDW00", QStringLiteral("单位"), 40, true);
    AddLookupColumn(f, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(f, "GJJ000", QStringLiteral("购进价"), 60, true);
    AddLookupColumn(f, "PFJ000", QStringLiteral("批发价"), 60, false);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "YPTYM0", QStringLiteral("通用名"), 120, false);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 140, true);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("目录备注"), 40, false);
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YK_YPSRTS");
    o.FieldList = f;
    // The field list is flat, with four strings to a column: 16 columns make 64 strings, and 64 /
    // 4 gives 16. A column added above is counted without a change here.
    o.FieldNumber = int(f.size() / 4);
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setDispWinWidth(590);
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCKeyDown(k, s); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCExit(); });
}

int TfrmYK_YPSRDSR::column(const QString &field) const
{
    return FindColumnIndex(DBGridEh1, field);
}

// A negative row keeps the current line and moves only the column, which is how the key handlers
// use it.
void TfrmYK_YPSRDSR::selectCell(int row, const QString &field)
{
    if (row >= 0)
        QuerySLMX->SetRecNo(row);
    DBGridEh1->setSelectedIndex(column(field));
}

// Writes into the current line. With no current line, or when the opened lines do not have the
// field, it does nothing, so callers need not test for either.
void TfrmYK_YPSRDSR::setLine(const QString &field, const QVariant &value)
{
    const int row = QuerySLMX->RecNo();
    if (row < 0 || QuerySLMX->FieldIndex(field) < 0)
        return;
    QuerySLMX->SetValue(row, field, value);
}

// An empty quantity or price counts as 0. For 3 units at retail 12.50 and purchase 10.00 the
// amounts are 37.50 and 30.00 and the margin is 7.50. The margin is taken from the two rounded
// amounts, so it agrees with the columns beside it.
void TfrmYK_YPSRDSR::QuerySLMXCalcFields(int row)
{
    YkQuery *q = QuerySLMX;
    const double quantity = q->Value(row, QStringLiteral("QLSL00")).toDouble();
    auto amount = [&](const char *price) {
        return RoundMoney(quantity * q->Value(row, QLatin1String(price)).toDouble());
    };
    const double retail = amount("QLDJ00");
    const double purchase = amount("GJDJ00");
    q->SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"), retail - purchase);
}

// Returns 0 for no limit, and callers test for more than 0 before comparing. The limit applies
// only when its switch is "Y"; ParamYK_YYGXH "21" then has a fixed 10 and the others take the
// configured number.
int TfrmYK_YPSRDSR::LineLimit() const
{
    if (ParamYK_RCKTJDSFKZSRHS != QLatin1String("Y"))
        return 0;
    return ParamYK_YYGXH == QLatin1String("21") ? 10 : ParamYK_RCKTJDDYHS;
}

// The comparison is "at least" because the new row is not counted yet: with a limit of 10 the
// message comes when ten lines exist and an eleventh is on its way.
void TfrmYK_YPSRDSR::warnLineLimit()
{
    const int limit = LineLimit();
    if (limit > 0 && QuerySLMX->RecordCount() >= limit)
        ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!"));
}

// ---------------------------------------------------------------------------
// Keys

bool TfrmYK_YPSRDSR::DBGridEh1KeyDown(int key, Qt::KeyboardModifiers)
{
    // A true result means the key was used here. Enter is handled in the name and quantity columns
    // only, and only while a document is being added or edited.
    if ((EditMode != Adding && EditMode != Editing) || !isEnter(key) || !QuerySLMX->Active())
        return false;
    const int col = DBGridEh1->SelectedIndex();
    if (col == column(QStringLiteral("YPMC00"))) {
        selectCell(-1, QStringLiteral("QLSL00"));
        return true;
    }
    if (col != column(QStringLiteral("QLSL00")))
        return false;
    if (EditMode == Adding) {
        // The limit is tested before the append, so here, unlike in the insertion handler, a full
        // document gets no further line.
        const int limit = LineLimit();
        if (limit > 0 && QuerySLMX->RecordCount() >= limit) {
            ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!"));
        } else {
            // Marks the append as the screen's own, so that the insertion handler leaves the limit
            // to the check just made. The flag must be lowered again at once, or later typing
            // would go unchecked.
            m_programWrite = true;
            QuerySLMX->AppendRow();
            m_programWrite = false;
        }
    } else if (QuerySLMX->RecNo() + 1 < QuerySLMX->RecordCount()) {
        // While editing, Enter walks through the existing lines and adds none; on the last line
        // the row stays where it is.
        QuerySLMX->SetRecNo(QuerySLMX->RecNo() + 1);
    }
    // Reached in every case, also after a refused append or on the last line, so Enter in the
    // quantity always ends in a drug name cell.
    selectCell(-1, QStringLiteral("YPMC00"));
    return true;
}

// A space, digit or Latin letter typed on a drug name opens the look-up with that character as its
// first input. The cell itself is not typed into by these keys.
bool TfrmYK_YPSRDSR::DBGridEh1KeyPress(QChar key)
{
    if ((EditMode != Adding && EditMode != Editing) || !QuerySLMX->Active() || QuerySLMX->RecNo() < 0)
        return false;
    if (DBGridEh1->SelectedIndex() != column(QStringLiteral("YPMC00")))
        return false;
    // isLetter() is also true for Chinese characters, so the test for codes below 128 is what
    // limits the look-up to Latin letters.
    if (!(key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter())))
        return false;
    // The filter is set anew at each opening, so the look-up follows the store that is current at
    // that moment.
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
    IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
    // In the flat field list a column's title stands right after its field name, hence the + 1.
    // Only the heading changes; the column shows SPM000 either way.
    IEdtYPMC->QueryOption().FieldList[LookupFieldIndex(IEdtYPMC, QStringLiteral("SPM000")) + 1] =
        ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
    // An earlier pick must not come back when this look-up is given up.
    IEdtYPMC->SelectedValues.clear();
    StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
    return true;
}

bool TfrmYK_YPSRDSR::DBGridEh1KeyUp(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F5 || (EditMode != Adding && EditMode != Editing) || QuerySLMX->RecNo() < 0)
        return false;
    if (DBGridEh1->SelectedIndex() == column(QStringLiteral("QLSL00"))) {
        // Leaving the cell posts the quantity being typed before the unit changes under it.
        selectCell(-1, QStringLiteral("YPMC00"));
        selectCell(-1, QStringLiteral("QLSL00"));
    }
    SwitchUnit();
    return true;
}

// Gives the line the next unit of the cycle with its factor and prices. The quantity is not
// converted: a typed 2 stays 2 in the new unit, and the amounts follow from the new prices.
void TfrmYK_YPSRDSR::SwitchUnit()
{
    const QVariant drug = QuerySLMX->FieldValue(QStringLiteral("YPNM00"));
    if (drug.toString().trimmed().isEmpty())
        return;
    const QString unit = QuerySLMX->FieldValue(QStringLiteral("QLDW00")).toString().trimmed();
    try {
        // Four steps exist, so five reads go round the whole cycle. If each step has the line's
        // own unit or no catalogue row, the loop ends and the line stays as it was.
        for (int reads = 0; reads < 5; ++reads) {
            QSqlQuery q = His().exec(QLatin1String(UnitCycleSql[UnitCycleIndex]), {drug});
            // The index moves on before the result is judged, so a skipped step is not read again
            // next time. From index 3 it goes back to 0. As it is kept between calls, the first
            // step tried on a line depends on earlier switches.
            UnitCycleIndex = (UnitCycleIndex + 1) % 4;
            if (!q.next() || q.value(0).toString().trimmed() == unit)
                continue;
            // Unit, factor and the three prices come from one catalogue row and must change
            // together. With a retail price of 10, K2J000 of 20 and a step factor of 5, the new
            // price is 10 / 20 * 5 = 2.5.
            setLine(QStringLiteral("QLDW00"), q.value(0).toString().trimmed());
            setLine(QStringLiteral("ZHL000"), q.value(1).toDouble());
            setLine(QStringLiteral("QLDJ00"), q.value(2).toDouble());
            setLine(QStringLiteral("GJDJ00"), q.value(3).toDouble());
            setLine(QStringLiteral("PFDJ00"), q.value(4).toDouble());
            return;
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

// ---------------------------------------------------------------------------
// The drug look-up

void TfrmYK_YPSRDSR::IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers)
{
    // Both keys hand the focus back to the grid: Escape returns to the drug name, Enter goes on to
    // the quantity. The line is filled in ApplyDrugPick, not here.
    if (key == Qt::Key_Escape) {
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("YPMC00"));
    } else if (isEnter(key)) {
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("QLSL00"));
    }
}

void TfrmYK_YPSRDSR::IEdtYPMCExit()
{
    // While the list is open the user is still choosing, so leaving the edit box then must neither
    // apply a pick nor hide the look-up.
    if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
        return;
    ApplyDrugPick();
    IEdtYPMC->hide();
}

// Copies the picked drug into the current line. Without a pick, a drug key or a current line
// nothing is written, so a look-up that was given up leaves the line as it was.
void TfrmYK_YPSRDSR::ApplyDrugPick()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    if (IEdtYPMC->SelectedValues.isEmpty() || drug("YPNM00").isEmpty() || QuerySLMX->RecNo() < 0)
        return;
    // The line's name is filled from the look-up's SPM000 column, not from its YPMC00.
    setLine(QStringLiteral("YPMC00"), drug("SPM000"));
    setLine(QStringLiteral("YPGG00"), drug("YPGG00"));
    if (ParamYK_SFYTYMLT == QLatin1String("Y"))
        setLine(QStringLiteral("YPTYM0"), drug("YPTYM0"));
    setLine(QStringLiteral("YPNM00"), drug("YPNM00").toInt());
    // A fresh pick starts in the unit KCDW00 with the factor K2J000 and the catalogue prices
    // unconverted, the same values as the second step of the unit cycle. A quantity already typed
    // is kept.
    setLine(QStringLiteral("QLDW00"), drug("KCDW00"));
    setLine(QStringLiteral("ZHL000"), drug("K2J000").toDouble());
    setLine(QStringLiteral("QLDJ00"), drug("LSJ000").toDouble());
    setLine(QStringLiteral("GJDJ00"), drug("GJJ000").toDouble());
    setLine(QStringLiteral("PFDJ00"), drug("PFJ000").toDouble());
    setLine(QStringLiteral("YPMLBZ"), drug("YPMLBZ"));
    IEdtYPMC->clear();
}
