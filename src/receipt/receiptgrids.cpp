/*
 * Builds the parts that the receipt note screens have in common: fixed caption and code lists, the
 * columns and key handling of the lines grid, the calculated line amounts and the prints.
 * TReceiptNoteList ties them together: BuildReceiptLists creates the queries and grids,
 * SetUpReceiptLines gives the lines query its calculated fields and then the grid its columns, and
 * SetUpNotesGrid finishes the notes grid. Helpers that look a column up by its field work only on
 * columns already added, so they come after the column set-up. Row handlers are lambdas stored on
 * the grid or query and run later, once rows are shown.
 */
#include "receipt/receiptgrids.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printreceipt.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptconfirm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

// The form owns the query. It is only given its SQL here, not opened, and AddBuyerNameField finds
// no names while it holds no rows.
YkQuery *AddBuyerList(QWidget *form)
{
    auto *buyers = new YkQuery(form);
    buyers->setObjectName(QStringLiteral("QueryCGY"));
    buyers->SQL << QStringLiteral("SELECT YGBH00, ZWXM00 FROM BM_YGBM00 WHERE YGXZ00='6'");
    return buyers;
}

// The handler keeps the plain pointer to buyers, so that query must live as long as notes does.
// Assigning OnCalcFields replaces a handler set earlier; a screen with further calculated fields
// on its notes has to fill them in the same handler.
void AddBuyerNameField(YkQuery *notes, YkQuery *buyers)
{
    notes->AddCalcField(QStringLiteral("L_CGYXM"), FieldKind::String);
    notes->OnCalcFields = [buyers](YkQuery &q, int row) {
        const QString buyer = q.Value(row, QStringLiteral("CGYBH0")).toString();
        QString name;
        // The codes are compared exactly as stored, without trimming. With no match, or an empty
        // buyer code, the name is written as empty text; if a code occurred twice, the later row
        // would win.
        for (int r = 0; r < buyers->RecordCount() && !buyer.isEmpty(); ++r)
            if (buyers->Value(r, QStringLiteral("YGBH00")).toString() == buyer)
                name = buyers->Value(r, QStringLiteral("ZWXM00")).toString();
        q.SetCalcValue(row, QStringLiteral("L_CGYXM"), name);
    };
}

// Paired by position with PaymentModeCodes: the third caption, "信汇", stands for code "03". A mode
// must be added or moved in both lists alike, or the grid shows the wrong caption for a stored
// code.
QStringList PaymentModeCaptions()
{
    return {QStringLiteral("转账"), QStringLiteral("现金"), QStringLiteral("信汇"),
            QStringLiteral("电汇"), QStringLiteral("托收"), QStringLiteral("其他")};
}

QStringList PaymentModeCodes()
{
    return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
            QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};
}

int AddPaymentModeColumn(YkGrid *g)
{
    const int pay = g->addColumn(QStringLiteral("FKFSBH"), QStringLiteral("付款方式"), 70);
    g->column(pay).PickList = PaymentModeCaptions();
    g->column(pay).KeyList = PaymentModeCodes();
    return pay;
}

// Appends the column at the end, so it comes first only when called before the other columns are
// added. Keep the returned index for FinishTickedNotesGrid.
int AddTickColumn(YkGrid *g, YkQuery *notes)
{
    SetUpPickList(g, notes);
    const int tick = g->addColumn(QStringLiteral("FLAG00"), QStringLiteral("选择"), 36);
    g->column(tick).Checkboxes = true;
    g->column(tick).KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    return tick;
}

// Call this after the last column is added: the loop locks only the columns present, and a later
// one would stay as it was created. The grid must already hold both RKDH00 and countField, because
// the indexes found for them are used without a check.
void FinishTickedNotesGrid(YkGrid *g, int tick, const QString &countField)
{
    // Only the tick can be changed, and only on this copy of the rows.
    for (int i = 0; i < g->columnCount(); ++i)
        g->column(i).ReadOnly = i != tick;
    g->setFooterRowCount(1);
    g->column(FindColumnIndex(g, QStringLiteral("RKDH00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    g->column(FindColumnIndex(g, countField)).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Matched by position with ReceiptTypeCodes, so "退货", the sixth, goes with "06"; both lists must
// keep the same order and length.
QStringList ReceiptTypeCaptions()
{
    return {QStringLiteral("正式入库"), QStringLiteral("预入库"), QStringLiteral("自制"), QStringLiteral("调入"),
            QStringLiteral("捐赠"),     QStringLiteral("退货"),   QStringLiteral("其他"), QStringLiteral("盘盈")};
}

QStringList ReceiptTypeCodes()
{
    return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
            QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08")};
}

namespace {

// Each row gives field, title, width, number format, footer kind and footer text. LSJE00, JXCJ00
// and C_PFJE are not read from the database but calculated by ReceiptLineCalcFields, so the query
// needs those fields added first.
const GridColumnDef ReceiptConfirmationLines[] = {
    {"FPH000", "发票号", 100},
    {"FPRQ00", "发票日期", 80},
    {"FPFLH0", "附联号", 70},
    {"YPBM00", "药品编码", 80},
    {"YPMC00", "药品名称", 150, {}, GridColumnDef::Text, "合   计"},
    {"YPGG00", "规格", 110},
    {"RKDW00", "单位", 40},
    {"RKSL00", "数量", 60},
    {"KL0000", "扣率", 50},
    {"FPGJDJ", "购进价|单价", 70},
    {"GJJE00", "购进价|金额", 80, "0.00", GridColumnDef::Sum},
    {"PFDJ00", "批发价|单价", 70},
    {"C_PFJE", "批发价|金额", 80, "0.00", GridColumnDef::Sum},
    {"LSDJ00", "零售价|单价", 70},
    {"LSJE00", "零售价|金额", 80, "0.00", GridColumnDef::Sum},
    {"JXCJ00", "进销差价", 80, "0.00", GridColumnDef::Sum},
    {"SCPH00", "批号", 80},
    {"YPSXRQ", "有效期", 90},
    {"JHRQ00", "进货日期", 90},
    {"SCCJZW", "厂家", 120},
    {"CDMC00", "产地", 80},
    {"CFWZMC", "存放位置", 80},
    {"BZ0000", "备注", 100},
    {"SFZBYP", "中标药", 50},
    {"ZBXH00", "中标序号", 70},
    {"ZBQNM0", "中标期", 70},
    {"YPMLBZ", "药品目录备注", 120},
};

// Starts from a fresh list of the confirmation's columns and changes only that, so the
// confirmation's own list stays as it is. A column added to the table above therefore reaches both
// kinds.
ReceiptListKind ReceiptAuditListKind()
{
    ReceiptListKind kind{GridColumnList(ReceiptConfirmationLines)};
    DropGridColumns(kind.lineColumns, {"YPBM00"});
    InsertGridColumns(kind.lineColumns, "ZBQNM0", {{"PZWH00", "批准文号", 100}});
    return kind;
}

} // namespace

const ReceiptListKind &ReceiptConfirmationList()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ReceiptListKind kind{GridColumnList(ReceiptConfirmationLines)};
    return kind;
}

const ReceiptListKind &ReceiptAuditList()
{
    static const ReceiptListKind kind = ReceiptAuditListKind();
    return kind;
}

void AddReceiptLineColumns(YkGrid *g, YkQuery *query, const ReceiptListKind &kind)
{
    g->setDataSet(query);
    g->setReadOnly(true);
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->AllowAppend = false;
    g->setFooterRowCount(1);
    AddGridColumns(g, kind.lineColumns);
    // A kind may lack these columns; a missing one is passed over.
    for (const char *hidden : {"FPRQ00", "FPFLH0"})
        if (const int i = FindColumnIndex(g, QLatin1String(hidden)); i >= 0)
            g->column(i).Visible = false;
    if (const int i = FindColumnIndex(g, QStringLiteral("SFZBYP")); i >= 0) {
        g->column(i).PickList = QStringList{QStringLiteral("是"), QStringLiteral("否")};
        g->column(i).KeyList = QStringList{QStringLiteral("Y"), QStringLiteral("N")};
    }
    g->columnsChanged();
    // A read-only list: Enter moves on, and nothing may add or remove a line.
    g->OnKeyDown = [g](QKeyEvent *e) {
        YkQuery *q = g->dataSet();
        // Returning true keeps the key from the grid's own handling. Down is held back on the last
        // line: with five lines, from RecNo 4 on. Delete is held back only together with Ctrl.
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (q)
                q->SetRecNo(q->RecNo() + 1);
            return true;
        case Qt::Key_Down:
            return q && q->RecNo() >= q->RecordCount() - 1;
        case Qt::Key_Insert:
            return true;
        case Qt::Key_Delete:
            return bool(e->modifiers() & Qt::ControlModifier);
        default:
            return false;
        }
    };
    // Lines of a reversal (not an ordinary "Z" line) are written in red.
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
        if (grid.dataSet() &&
            grid.dataSet()->Value(row, QStringLiteral("CXBZ00")).toString().trimmed() != QLatin1String("Z"))
            p.foreground = Qt::red;
    };
}

void SetUpReceiptLines(YkGrid *grid, YkQuery *query, const ReceiptListKind &kind)
{
    // The calculated fields and their handler are in place before the grid gets columns that show
    // them. The date handlers change only the text shown; the stored values remain as they are.
    query->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    query->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    query->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    query->OnCalcFields = ReceiptLineCalcFields;
    for (const char *f : {"JHRQ00", "YPSXRQ", "FPRQ00"})
        query->SetFieldGetText(QString::fromLatin1(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    AddReceiptLineColumns(grid, query, kind);
}

// Needs the columns in place. The codes and names of ZBQNM0 are read from the database on every
// call, and only if the grid has that column; both lists grow in the same loop and so stay paired.
void ApplyReceiptLineSwitches(YkGrid *g)
{
    if (const int i = FindColumnIndex(g, QStringLiteral("ZBQNM0")); i >= 0) {
        QStringList codes, names;
        QSqlQuery q = His().exec(QStringLiteral("Select ZBQNM0,ZBQMC0 from BM_ZBQZD0"));
        while (q.next()) {
            codes << q.value(0).toString();
            names << q.value(1).toString();
        }
        g->column(i).KeyList = codes;
        g->column(i).PickList = names;
    }
    ApplyColumnSwitches(g, ListLineColumnSwitches());
}

void ApplyColumnSwitches(YkGrid *g, const QList<ColumnSwitch> &table)
{
    const QMap<QString, ColumnState> states = ResolveColumnSwitches(table);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const int i = FindColumnIndex(g, it.key());
        if (i < 0)
            continue;
        // Each setting is optional: one the switches leave unset keeps what the column already
        // has.
        if (it->visible)
            g->setColumnVisible(i, *it->visible);
        if (it->readOnly)
            g->column(i).ReadOnly = *it->readOnly;
        if (it->title)
            g->column(i).Title = *it->title;
    }
    // Announced once after the loop, not per column.
    g->columnsChanged();
}

void ReceiptLineCalcFields(YkQuery &q, int row)
{
    // A line with a missing number keeps the amounts it had.
    bool okQty = false, okRetail = false, okWholesale = false, okPurchase = false;
    ReceiptLineValues line;
    line.quantity = q.Value(row, QStringLiteral("RKSL00")).toDouble(&okQty);
    line.retailPrice = q.Value(row, QStringLiteral("LSDJ00")).toDouble(&okRetail);
    line.wholesalePrice = q.Value(row, QStringLiteral("PFDJ00")).toDouble(&okWholesale);
    line.purchaseAmount = q.Value(row, QStringLiteral("GJJE00")).toDouble(&okPurchase);
    // Without a quantity none of the three amounts is written. Otherwise each depends on its own
    // inputs: a line with a retail price but no purchase amount gets LSJE00 and leaves JXCJ00
    // alone.
    if (!okQty)
        return;
    // The amounts are worked out before the first is written, so if that throws, the line keeps
    // all its earlier amounts.
    try {
        const ShownLineAmounts shown = LineShownAmounts(line);
        if (okRetail) {
            q.SetCalcValue(row, QStringLiteral("LSJE00"), shown.retail);
            if (okPurchase)
                q.SetCalcValue(row, QStringLiteral("JXCJ00"), shown.margin);
        }
        if (okWholesale)
            q.SetCalcValue(row, QStringLiteral("C_PFJE"), shown.wholesale);
    } catch (const std::exception &) {
    }
}

// The empty choice is checked first, so the user is asked to pick notes even where no summary
// print is installed. The route is looked up at each call, which lets it be installed after the
// screen was created.
void PrintReceiptSummaryOf(const QString &quotedNumbers)
{
    if (quotedNumbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的入库单号."));
        return;
    }
    if (const auto &print = ReceiptScreenRoutes().PrintReceiptSummary)
        print(quotedNumbers);
    else
        ShowInfo(QStringLiteral("汇总打印暂未提供."));
}

// BuildNotesOverLines has to run before the assignments below, which only give its queries and
// grids second names for the same objects. SetUpNotesGrid uses these pointers and QueryCGY, so it
// must be called afterwards.
void TReceiptNoteList::BuildReceiptLists(QVBoxLayout *layout, const ReceiptListKind &kind)
{
    QueryCGY = AddBuyerList(this);
    BuildNotesOverLines(layout, QStringLiteral("QueryYPRKD"), QStringLiteral("QueryYPRKMX"),
                        QStringLiteral("DBGridEhYRKD"), QStringLiteral("DBGridEhYRKMX"));
    QueryYPRKD = QueryNotes;
    QueryYPRKMX = QueryLines;
    DBGridEhYRKD = GridNotes;
    DBGridEhYRKMX = GridLines;
    SetUpReceiptLines(DBGridEhYRKMX, QueryYPRKMX, kind);
}

void TReceiptNoteList::SetUpNotesGrid(bool multiSelect)
{
    AddBuyerNameField(QueryYPRKD, QueryCGY);
    QueryYPRKD->SetFieldGetText(QStringLiteral("JHRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *g = DBGridEhYRKD;
    g->setDataSet(QueryYPRKD);
    g->setReadOnly(true);
    // Without multiSelect the grid's selection mode is left untouched.
    if (multiSelect)
        g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TReceiptNoteList::PrintNote(const QString &number)
{
    PrintReceipt(number, true, 1);
}

void TReceiptNoteList::PrintSummary(const QString &quotedNumbers)
{
    PrintReceiptSummaryOf(quotedNumbers);
}

QToolButton *TReceiptNoteList::AddOutputButton(QHBoxLayout *bar)
{
    TBtnOutput = AddListButton(bar, QStringLiteral("TBtnOutput"), QStringLiteral("输出(&O)"),
                               &TReceiptNoteList::TBtnOutputClick);
    return TBtnOutput;
}

// Outputs the notes grid only, not the lines. The heading takes the window title as it is at the
// time of the click.
void TReceiptNoteList::TBtnOutputClick()
{
    PrintGrid(DBGridEhYRKD, HospitalFullName + windowTitle(), QStringLiteral("药库:") + SessionDeptName,
              QStringLiteral("制表人:") + SessionEmployeeName + QStringLiteral("          打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

void ConfigureIssueDepartmentLookup(TInputEditBDE *edit)
{
    QStringList fields;
    AddLookupColumn(fields, "BMMC00", QStringLiteral("单位名称"), 150, true);
    AddLookupColumn(fields, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(fields, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(fields, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(fields, "BMBH00", QStringLiteral("部门"), 40, false);
    TQueryOption o =
        LookupOption(QStringLiteral("VW_YK_YPCKFX"), fields, QStringLiteral("BH0000"), QStringLiteral("BMMC00"));
    // As an SQL comparison this also leaves out rows whose BMXZ00 is NULL, not just those with
    // '6'. The filter is set before the option is handed to the edit.
    o.FilterStr = QStringLiteral("BMXZ00<>'6'");
    edit->setQueryOption(o);
    edit->setDataBaseName(TfrmDB::HisName);
    edit->setInputFieldIndex(svPYM);
    edit->setPPFX(pvQHPP);
}
