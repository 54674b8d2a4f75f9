/*
 * Sets up the lists that show return notes over their lines, one kind for confirmation and one for
 * audit, and handles printing after a confirmation. A StoreReturnListKind carries what differs
 * between the two: the note date field and the columns of both grids. BuildReturnLists creates the
 * title and grids and passes the line grid to SetUpStoreReturnLines, which can also be called
 * alone for another grid. The retail amount and margin are not read from the database but
 * calculated for each row by lineCalcFields.
 */
#include "receipt/storereturnlists.h"

#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "receipt/receiptconfirm.h"
#include "receipt/storereturn.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// A null or unreadable number counts as missing, not as zero. Without quantity or retail price
// neither amount is set; without the purchase amount only LSJE00 is set and the margin JXCJ00
// stays out.
void lineCalcFields(YkQuery &q, int row)
{
    bool okQty = false, okRetail = false, okPurchase = false;
    ReceiptLineValues line;
    line.quantity = q.Value(row, QStringLiteral("RKSL00")).toDouble(&okQty);
    line.retailPrice = q.Value(row, QStringLiteral("LSDJ00")).toDouble(&okRetail);
    line.purchaseAmount = q.Value(row, QStringLiteral("GJJE00")).toDouble(&okPurchase);
    if (!okQty || !okRetail)
        return;
    // If the amounts cannot be worked out, the exception ends here and the row is shown without
    // them, so one bad line does not stop the list.
    try {
        const ShownLineAmounts shown = LineShownAmounts(line);
        q.SetCalcValue(row, QStringLiteral("LSJE00"), shown.retail);
        if (okPurchase)
            q.SetCalcValue(row, QStringLiteral("JXCJ00"), shown.margin);
    } catch (const std::exception &) {
    }
}

} // namespace

namespace {

// The audit list uses these columns as they stand and the confirmation list is derived from a
// copy, so a change here reaches both. LSJE00 and JXCJ00 must keep the names of the calculated
// fields, or their columns and footer sums have no source.
const GridColumnDef StoreReturnAuditLines[] = {
    {"YPMC00", "药品名称", 150, {}, GridColumnDef::Text, "合  计"},
    {"YPGG00", "规格", 110, {}, GridColumnDef::Count},
    {"RKDW00", "单位", 40},
    {"RKSL00", "数量", 60},
    {"FPGJDJ", "购进价|单价", 70},
    {"GJJE00", "购进价|金额", 80, "0.00", GridColumnDef::Sum},
    {"LSDJ00", "零售价|单价", 70},
    {"LSJE00", "零售价|金额", 80, "0.00", GridColumnDef::Sum},
    {"JXCJ00", "进销差价", 80, "0.00", GridColumnDef::Sum},
    {"GHFPH0", "发票号", 90},
    {"SCPH00", "批号", 80},
    {"GHDWMC", "供货单位", 120},
    {"YPSXRQ", "有效期", 90},
    {"SCCJZW", "厂家", 120},
    {"CFWZMC", "存放位置", 80},
    {"BZ0000", "备注", 100},
    {"YPMLBZ", "药品目录备注", 120},
    {"PZWH00", "批准文号", 100},
};

// Shows the entry date JHRQ00, since an entered return has not yet been given a confirmation date.
const GridColumnDef StoreReturnConfirmationNotes[] = {
    {"RKDH00", "入库单号", 130},
    {"JHRQ00", "退库日期", 100},
    {"BMMC00", "退库部门", 160},
};

// Shows QRRQ00, the date ConfirmStoreReturn stamps. The date column here has to be the field named
// as the kind's note date, because only that field gets the date formatting.
const GridColumnDef StoreReturnAuditNotes[] = {
    {"RKDH00", "入库单号", 130},
    {"QRRQ00", "入库日期", 100},
    {"BMMC00", "退库部门", 160},
};

StoreReturnListKind StoreReturnConfirmationKind()
{
    StoreReturnListKind kind{"JHRQ00", GridColumnList(StoreReturnConfirmationNotes),
                             GridColumnList(StoreReturnAuditLines)};
    // Of the 18 audit columns three go and the drug code is added, leaving 16. StoreReturnLinesSql
    // supplies YPBM00 but neither GHFPH0 nor GHDWMC.
    DropGridColumns(kind.lineColumns, {"GHFPH0", "GHDWMC", "CFWZMC"});
    InsertGridColumns(kind.lineColumns, nullptr, {{"YPBM00", "药品编码", 80}});
    return kind;
}

} // namespace

const StoreReturnListKind &StoreReturnConfirmationList()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const StoreReturnListKind kind = StoreReturnConfirmationKind();
    return kind;
}

const StoreReturnListKind &StoreReturnAuditList()
{
    static const StoreReturnListKind kind{"QRRQ00", GridColumnList(StoreReturnAuditNotes),
                                          GridColumnList(StoreReturnAuditLines)};
    return kind;
}

void SetUpStoreReturnLines(YkGrid *g, YkQuery *query, const StoreReturnListKind &kind)
{
    // These names tie three places together: the fields added here, the values lineCalcFields sets
    // and the columns in the kind's list.
    query->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    query->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    query->OnCalcFields = lineCalcFields;
    query->SetFieldGetText(QStringLiteral("YPSXRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    g->setDataSet(query);
    g->setReadOnly(true);
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->AllowAppend = false;
    // The one footer row carries the total caption, the line count and the sums defined with the
    // columns.
    g->setFooterRowCount(1);
    AddGridColumns(g, kind.lineColumns);
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Returns false only when the user is asked for a number of copies and gives none; declining to
// print at all still returns true. A caller must not read true as "printed".
bool PrintConfirmedReturn(const QString &number, bool askCopies)
{
    // With the setting "Y" printing is not optional: the user is only told to get the printer
    // ready. Any other value asks first.
    if (UserYK_SFDYRKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    } else if (!AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问"))) {
        return true;
    }
    int copies = 1;
    // Without a parameter cache, or with the parameter not "Y", one copy is printed without a
    // question.
    if (askCopies && ParamCache &&
        ParamCache->GetCS(QStringLiteral("YK_RCKDQRSFDYDF"), QStringLiteral("N")) == QLatin1String("Y")) {
        copies = AskCopiesToPrint();
        if (copies <= 0)
            return false;
    }
    for (int i = 0; i < copies; ++i)
        PrintStockReturn(number, false, 2);
    return true;
}

void TStoreReturnList::BuildReturnLists(QVBoxLayout *layout, const StoreReturnListKind &kind)
{
    LblTitle = new QLabel(QStringLiteral("药品退库单"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    layout->addWidget(LblTitle);
    // Has to run before the assignments below, which only give the queries and grids it makes a
    // second name; both names point to the same objects.
    BuildNotesOverLines(layout, QStringLiteral("QueryYPRKDSH"), QStringLiteral("QueryYPRKMX"),
                        QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"));
    QueryYPRKDSH = QueryNotes;
    QueryYPRKMX = QueryLines;
    DBGridEh1 = GridNotes;
    DBGridEh2 = GridLines;
    // Changes only the text shown; the field keeps its stored value.
    QueryYPRKDSH->SetFieldGetText(QString::fromLatin1(kind.noteDateField),
                                  [](const QVariant &v) { return YMDFieldText(v.toString()); });
    SetUpStoreReturnLines(DBGridEh2, QueryYPRKMX, kind);
}
