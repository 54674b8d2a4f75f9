// The supplier-return entry screen's lines: the grid, the drug, batch and invoice-kind
// look-ups over it, the keys that move along and append lines, the unit switch and
// the amounts shown.
#include "requisition/yk_ypthck.h"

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

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool printable(QChar key)
{
    return key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter());
}

struct LineColumn {
    const char *field;
    QString title;
    bool readOnly;
    int width;
};

const LineColumn LineColumns[] = {
    {"FPH000", QStringLiteral("发票号"), false, 90},       {"FPDM00", QStringLiteral("发票代码"), false, 90},
    {"FPZLMC", QStringLiteral("发票种类"), false, 90},     {"FPRQ00", QStringLiteral("发票日期"), false, 80},
    {"YPBM00", QStringLiteral("药品编码"), true, 70},      {"YPMC00", QStringLiteral("药品名称"), false, 160},
    {"YPGG00", QStringLiteral("规格"), true, 90},          {"QLDW00", QStringLiteral("单位"), true, 40},
    {"SCPH00", QStringLiteral("生产批号"), false, 80},     {"QLSL00", QStringLiteral("数量"), false, 64},
    {"KL0000", QStringLiteral("扣率"), false, 50},         {"GJDJ00", QStringLiteral("购进价|单价"), false, 70},
    {"C_GJJE", QStringLiteral("购进价|金额"), true, 80},   {"PFDJ00", QStringLiteral("批发价|单价"), true, 70},
    {"C_PFJE", QStringLiteral("批发价|金额"), true, 80},   {"QLDJ00", QStringLiteral("零售价|单价"), false, 70},
    {"C_QLJE", QStringLiteral("零售价|金额"), true, 80},   {"C_JXCJ", QStringLiteral("进销差价"), true, 80},
    {"SCCJZW", QStringLiteral("生产厂家"), true, 120},     {"BZ0000", QStringLiteral("备注"), false, 120},
    {"YPMLBZ", QStringLiteral("药品目录备注"), true, 120},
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

TQueryOption lookupOption(const QString &table, const QStringList &fields)
{
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    return o;
}

} // namespace

void TfrmYK_YPTHCK::buildLines()
{
    for (const char *f : {"C_QLJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        QueryDBMX->AddCalcField(QLatin1String(f), FieldKind::Float);
    QueryDBMX->OnCalcFields = [this](YkQuery &, int row) { QueryDBMXCalcFields(row); };
    // A quantity with more decimals than the line keeps is told, and kept as typed until saved.
    connect(QueryDBMX, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_programWrite)
            return;
        if (field == QueryDBMX->FieldIndex(QStringLiteral("FPRQ00"))) {
            // The date's separators are shown, not stored.
            const QString typed = QueryDBMX->Value(row, field).toString();
            QString digits;
            for (QChar c : typed)
                if (c.isDigit())
                    digits += c;
            if (digits != typed) {
                m_programWrite = true;
                QueryDBMX->SetValue(row, field, digits.isEmpty() ? QVariant() : QVariant(digits.left(8)));
                m_programWrite = false;
            }
            return;
        }
        if (field != QueryDBMX->FieldIndex(QStringLiteral("QLSL00")))
            return;
        const QVariant v = QueryDBMX->Value(row, field);
        if (!v.isNull() && !HasAtMost3Decimals(DecimalText(v.toDouble())))
            ShowWarning(QStringLiteral("小数点后只能输入两位小数！"));
    });
    connect(QueryDBMX, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        if (!m_programWrite)
            warnLineLimit();
    });
    QueryDBMX->SetFieldGetText(QStringLiteral("FPRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });

    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryDBMX);
    for (const LineColumn &c : LineColumns) {
        const int i = DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
        DBGridEh1->column(i).ReadOnly = c.readOnly;
    }
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(column(QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(column(QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"C_GJJE", "C_PFJE", "C_QLJE"}) {
        DBGridEh1->column(column(QLatin1String(f))).Footers[0].kind = YkGridFooter::Sum;
        DBGridEh1->column(column(QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->column(column(QStringLiteral("C_JXCJ"))).DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->column(column(QStringLiteral("QLSL00"))).DisplayFormat = QStringLiteral("#######.###");
    DBGridEh1->column(column(QStringLiteral("FPRQ00"))).EditMask = QStringLiteral("9999.99.99");
    DBGridEh1->columnsChanged();
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) { return DBGridEh1KeyDown(e->key(), e->modifiers()); };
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
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    AddLookupColumn(f, "KC0000", QStringLiteral("库存"), 60, true);
    AddLookupColumn(f, "SPM000", QStringLiteral("商品名"), 120, true);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 40, false);
    AddLookupColumn(f, "KCDW00", QStringLiteral("单位"), 40, false);
    AddLookupColumn(f, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(f, "Z2J000", QStringLiteral("住院换算"), 40, false);
    AddLookupColumn(f, "M2J000", QStringLiteral("门诊换算"), 40, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 60, false);
    AddLookupColumn(f, "GJJ000", QStringLiteral("购进价"), 60, false);
    AddLookupColumn(f, "PFJ000", QStringLiteral("批发价"), 60, false);
    AddLookupColumn(f, "YPMLBZ", QStringLiteral("目录备注"), 40, false);
    TQueryOption o = lookupOption(QStringLiteral("VW_YK_YPSRTS"), f);
    o.InputFieldBM = QStringLiteral("YPBM00");
    o.InputFieldMC = QStringLiteral("YPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setDispWinWidth(500);
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCKeyDown(k, s); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCExit(); });

    IEdtYPMCPC = new TInputEditBDE(this);
    IEdtYPMCPC->setObjectName(QStringLiteral("IEdtYPMCPC"));
    IEdtYPMCPC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMCPC->setVisible(false);
    QStringList b;
    AddLookupColumn(b, "GJDJ00", QStringLiteral("购进价"), 60, true);
    AddLookupColumn(b, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(b, "KCDW00", QStringLiteral("单位"), 40, true);
    AddLookupColumn(b, "PCKC00", QStringLiteral("批次库存"), 70, true);
    AddLookupColumn(b, "SCPH00", QStringLiteral("批号"), 90, true);
    AddLookupColumn(b, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(b, "YPNM00", QStringLiteral("内码"), 40, false);
    AddLookupColumn(b, "YPRKPC", QStringLiteral("批次"), 40, false);
    AddLookupColumn(b, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(b, "YGJDJ0", QStringLiteral("原购进价"), 60, false);
    TQueryOption bo = lookupOption(QStringLiteral("VW_YK_YPPCKC"), b);
    bo.InputFieldBM = QStringLiteral("SCPH00");
    bo.InputFieldMC = QStringLiteral("SCPH00");
    bo.InputFieldPYM = QStringLiteral("SCPH00");
    bo.InputFieldWBM = QStringLiteral("SCPH00");
    IEdtYPMCPC->setQueryOption(bo);
    IEdtYPMCPC->setDispWinWidth(500);
    connect(IEdtYPMCPC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCPCKeyDown(k, s); });
    connect(IEdtYPMCPC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCPCExit(); });

    IEdtFPZLMC = new TInputEditBDE(this);
    IEdtFPZLMC->setObjectName(QStringLiteral("IEdtFPZLMC"));
    IEdtFPZLMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtFPZLMC->setVisible(false);
    QStringList k;
    AddLookupColumn(k, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(k, "MC0000", QStringLiteral("名称"), 160, true);
    AddLookupColumn(k, "PYSM00", QStringLiteral("拼音码"), 70, true);
    AddLookupColumn(k, "WBSM00", QStringLiteral("五笔码"), 70, true);
    IEdtFPZLMC->setQueryOption(
        LookupOption(QStringLiteral("VW_WZ_FPZL00"), k, QStringLiteral("BH0000"), QStringLiteral("MC0000")));
    IEdtFPZLMC->setDispWinWidth(700);
    connect(IEdtFPZLMC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { IEdtFPZLMCKeyDown(k, s); });
    connect(IEdtFPZLMC, &TInputEditBDE::Exit, this, [this] { IEdtFPZLMCExit(); });
}

int TfrmYK_YPTHCK::column(const QString &field) const
{
    return FindColumnIndex(DBGridEh1, field);
}

void TfrmYK_YPTHCK::selectCell(int row, const QString &field)
{
    if (row >= 0)
        QueryDBMX->SetRecNo(row);
    DBGridEh1->setSelectedIndex(column(field));
}

void TfrmYK_YPTHCK::setLine(const QString &field, const QVariant &value)
{
    const int row = QueryDBMX->RecNo();
    if (row < 0 || QueryDBMX->FieldIndex(field) < 0)
        return;
    QueryDBMX->SetValue(row, field, value);
}

void TfrmYK_YPTHCK::QueryDBMXCalcFields(int row)
{
    YkQuery *q = QueryDBMX;
    const double quantity = q->Value(row, QStringLiteral("QLSL00")).toDouble();
    auto amount = [&](const char *price) {
        return RoundMoney(quantity * q->Value(row, QLatin1String(price)).toDouble());
    };
    const double retail = amount("QLDJ00");
    // The discount counts in the purchase amount only where it is not in the price already.
    const double rate = ParamYK_ZRJRCJ == QLatin1String("Y") ? 1.0 : q->Value(row, QStringLiteral("KL0000")).toDouble();
    const double purchase = RoundMoney(rate * q->Value(row, QStringLiteral("GJDJ00")).toDouble() * quantity);
    q->SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"), retail - purchase);
}

int TfrmYK_YPTHCK::LineLimit() const
{
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") ? ParamYK_RCKTJDDYHS : 0;
}

void TfrmYK_YPTHCK::warnLineLimit()
{
    const int limit = LineLimit();
    if (limit > 0 && QueryDBMX->RecordCount() >= limit)
        ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!"));
}

// ---------------------------------------------------------------------------
// Keys

void TfrmYK_YPTHCK::appendLineAfter(int row)
{
    // A new line carries on the invoice of the line it follows.
    const QVariant invoice = QueryDBMX->Value(row, QStringLiteral("FPH000"));
    const QVariant date = QueryDBMX->Value(row, QStringLiteral("FPRQ00"));
    const QVariant kind = QueryDBMX->Value(row, QStringLiteral("FPZLMC"));
    warnLineLimit();
    m_programWrite = true;
    const int added = QueryDBMX->AppendRow();
    QueryDBMX->SetValue(added, QStringLiteral("FPH000"), invoice);
    QueryDBMX->SetValue(added, QStringLiteral("FPRQ00"), date);
    QueryDBMX->SetValue(added, QStringLiteral("FPZLMC"), kind);
    m_programWrite = false;
}

bool TfrmYK_YPTHCK::DBGridEh1KeyDown(int key, Qt::KeyboardModifiers)
{
    if ((EditMode != Adding && EditMode != Editing) || !isEnter(key) || !QueryDBMX->Active() || QueryDBMX->RecNo() < 0)
        return false;
    // Enter walks the line's editable cells that are shown, then goes on to a new line.
    const int from = DBGridEh1->SelectedIndex();
    for (int c = from + 1; c < DBGridEh1->columnCount(); ++c) {
        const YkGridColumn &col = DBGridEh1->column(c);
        if (col.Visible && !col.ReadOnly && col.FieldName != QLatin1String("KL0000")) {
            DBGridEh1->setSelectedIndex(c);
            return true;
        }
    }
    const int row = QueryDBMX->RecNo();
    if (EditMode == Adding)
        appendLineAfter(row);
    else if (row + 1 < QueryDBMX->RecordCount())
        QueryDBMX->SetRecNo(row + 1);
    selectCell(-1, QStringLiteral("FPH000"));
    return true;
}

bool TfrmYK_YPTHCK::DBGridEh1KeyPress(QChar key)
{
    if ((EditMode != Adding && EditMode != Editing) || !QueryDBMX->Active() || QueryDBMX->RecNo() < 0 ||
        !printable(key))
        return false;
    const int col = DBGridEh1->SelectedIndex();
    if (col == column(QStringLiteral("YPMC00"))) {
        IEdtYPMC->QueryOption().FilterParams.clear();
        setLookupStoreFilter(IEdtYPMC, QString());
        IEdtYPMC->QueryOption().FieldList[LookupFieldIndex(IEdtYPMC, QStringLiteral("SPM000")) + 1] =
            ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
        IEdtYPMC->SelectedValues.clear();
        StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
        return true;
    }
    if (col == column(QStringLiteral("SCPH00"))) {
        const QVariant drug = QueryDBMX->FieldValue(QStringLiteral("YPNM00"));
        if (!BatchFirst() || drug.toString().trimmed().isEmpty())
            return true;
        IEdtYPMCPC->QueryOption().FilterParams = {drug.toInt()};
        setLookupStoreFilter(IEdtYPMCPC, QStringLiteral("PCKC00>0 AND YPNM00=? AND "));
        IEdtYPMCPC->SelectedValues.clear();
        setLine(QStringLiteral("SCPH00"), QStringLiteral(" "));
        StartLookup(IEdtYPMCPC, DBGridEh1, QString(key));
        return true;
    }
    if (col == column(QStringLiteral("FPZLMC"))) {
        IEdtFPZLMC->SelectedValues.clear();
        setLine(QStringLiteral("FPZLMC"), QStringLiteral(" "));
        StartLookup(IEdtFPZLMC, DBGridEh1, QString(key));
        return true;
    }
    return false;
}

bool TfrmYK_YPTHCK::DBGridEh1KeyUp(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_F5 || (EditMode != Adding && EditMode != Editing) || QueryDBMX->RecNo() < 0)
        return false;
    if (DBGridEh1->SelectedIndex() == column(QStringLiteral("QLSL00"))) {
        // Leaving the cell posts the quantity being typed before the unit changes under it.
        selectCell(-1, QStringLiteral("YPMC00"));
        selectCell(-1, QStringLiteral("QLSL00"));
    }
    SwitchUnit();
    return true;
}

void TfrmYK_YPTHCK::SwitchUnit()
{
    const QVariant drug = QueryDBMX->FieldValue(QStringLiteral("YPNM00"));
    if (drug.toString().trimmed().isEmpty())
        return;
    const QString unit = QueryDBMX->FieldValue(QStringLiteral("QLDW00")).toString().trimmed();
    try {
        for (int reads = 0; reads < 5; ++reads) {
            QSqlQuery q = His().exec(QLatin1String(UnitCycleSql[UnitCycleIndex]), {drug});
            UnitCycleIndex = (UnitCycleIndex + 1) % 4;
            if (!q.next() || q.value(0).toString().trimmed() == unit)
                continue;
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
// The look-ups

void TfrmYK_YPTHCK::IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("YPMC00"));
    } else if (isEnter(key)) {
        DBGridEh1->setFocus();
        selectCell(-1, BatchFirst() ? QStringLiteral("SCPH00") : QStringLiteral("QLSL00"));
    }
}

void TfrmYK_YPTHCK::IEdtYPMCExit()
{
    if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
        return;
    clearDrugFields();
    ApplyDrugPick();
    IEdtYPMC->hide();
}

void TfrmYK_YPTHCK::clearDrugFields()
{
    if (QueryDBMX->RecNo() < 0)
        return;
    for (const char *f : {"QLDW00", "ZHL000", "QLDJ00", "PFDJ00", "GJDJ00", "RKPC00", "SCCJZW", "SCPH00"})
        setLine(QLatin1String(f), QVariant());
}

void TfrmYK_YPTHCK::ApplyDrugPick()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    if (IEdtYPMC->SelectedValues.isEmpty() || drug("YPNM00").isEmpty() || QueryDBMX->RecNo() < 0)
        return;
    setLine(QStringLiteral("YPMC00"), drug("SPM000"));
    setLine(QStringLiteral("YPBM00"), drug("YPBM00"));
    setLine(QStringLiteral("KL0000"), 1.0);
    setLine(QStringLiteral("YPGG00"), drug("YPGG00"));
    setLine(QStringLiteral("YPNM00"), drug("YPNM00").toInt());
    setLine(QStringLiteral("QLDW00"), drug("KCDW00"));
    setLine(QStringLiteral("ZHL000"), drug("K2J000").toDouble());
    setLine(QStringLiteral("GJDJ00"), drug("GJJ000").toDouble());
    setLine(QStringLiteral("QLDJ00"), drug("LSJ000").toDouble());
    setLine(QStringLiteral("PFDJ00"), drug("PFJ000").toDouble());
    setLine(QStringLiteral("YPMLBZ"), drug("YPMLBZ"));
    IEdtYPMC->clear();
}

void TfrmYK_YPTHCK::IEdtYPMCPCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape || isEnter(key)) {
        DBGridEh1->setFocus();
        selectCell(-1, QStringLiteral("SCPH00"));
    }
}

void TfrmYK_YPTHCK::IEdtYPMCPCExit()
{
    if (IEdtYPMCPC->popup() && IEdtYPMCPC->popup()->isVisible())
        return;
    ApplyBatchPick();
    IEdtYPMCPC->hide();
}

void TfrmYK_YPTHCK::ApplyBatchPick()
{
    auto batch = [this](const char *field) { return LookupValue(IEdtYPMCPC, QLatin1String(field)).trimmed(); };
    if (IEdtYPMCPC->SelectedValues.isEmpty() || batch("YPRKPC").isEmpty() || QueryDBMX->RecNo() < 0)
        return;
    setLine(QStringLiteral("QLDW00"), batch("KCDW00"));
    setLine(QStringLiteral("ZHL000"), batch("K2J000").toDouble());
    // A batch without an original purchase price returns at its purchase price.
    const QString original = batch("YGJDJ0");
    setLine(QStringLiteral("GJDJ00"), (original.isEmpty() ? batch("GJDJ00") : original).toDouble());
    setLine(QStringLiteral("QLDJ00"), batch("LSJ000").toDouble());
    setLine(QStringLiteral("PFDJ00"), batch("GJDJ00").toDouble());
    setLine(QStringLiteral("RKPC00"), batch("YPRKPC").toLongLong());
    setLine(QStringLiteral("SCCJZW"), batch("SCCJZW"));
    setLine(QStringLiteral("SCPH00"), batch("SCPH00"));
    IEdtYPMCPC->clear();
}

void TfrmYK_YPTHCK::IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape && !isEnter(key))
        return;
    DBGridEh1->setFocus();
    const bool dateShown = DBGridEh1->column(column(QStringLiteral("FPRQ00"))).Visible;
    selectCell(-1, dateShown ? QStringLiteral("FPRQ00") : QStringLiteral("YPMC00"));
}

void TfrmYK_YPTHCK::IEdtFPZLMCExit()
{
    if (IEdtFPZLMC->popup() && IEdtFPZLMC->popup()->isVisible())
        return;
    const QString kind = LookupValue(IEdtFPZLMC, QStringLiteral("MC0000")).trimmed();
    if (!IEdtFPZLMC->SelectedValues.isEmpty() && !kind.isEmpty())
        setLine(QStringLiteral("FPZLMC"), kind);
    IEdtFPZLMC->clear();
    IEdtFPZLMC->hide();
}
