#include "receipt/storereturnlists.h"

#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/storereturn.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

void lineCalcFields(YkQuery &q, int row)
{
    bool okQty = false, okRetail = false, okPurchase = false;
    ReceiptLineValues line;
    line.quantity = q.Value(row, QStringLiteral("RKSL00")).toDouble(&okQty);
    line.retailPrice = q.Value(row, QStringLiteral("LSDJ00")).toDouble(&okRetail);
    line.purchaseAmount = q.Value(row, QStringLiteral("GJJE00")).toDouble(&okPurchase);
    if (!okQty || !okRetail)
        return;
    try {
        const ShownLineAmounts shown = LineShownAmounts(line);
        q.SetCalcValue(row, QStringLiteral("LSJE00"), shown.retail);
        if (okPurchase)
            q.SetCalcValue(row, QStringLiteral("JXCJ00"), shown.margin);
    } catch (const std::exception &) {
    }
}

} // namespace

void SetUpStoreReturnLines(YkGrid *g, YkQuery *query, StoreReturnLineLayout layout)
{
    const bool audit = layout == StoreReturnLineLayout::Audit;
    query->AddCalcField(QStringLiteral("LSJE00"), FieldKind::Float);
    query->AddCalcField(QStringLiteral("JXCJ00"), FieldKind::Float);
    query->OnCalcFields = lineCalcFields;
    query->SetFieldGetText(QStringLiteral("YPSXRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool auditOnly;
        bool confirmOnly;
    };
    static const Col cols[] = {
        {"YPBM00", "药品编码", 80, false, true},     {"YPMC00", "药品名称", 150, false, false},
        {"YPGG00", "规格", 110, false, false},       {"RKDW00", "单位", 40, false, false},
        {"RKSL00", "数量", 60, false, false},        {"FPGJDJ", "购进价|单价", 70, false, false},
        {"GJJE00", "购进价|金额", 80, false, false}, {"LSDJ00", "零售价|单价", 70, false, false},
        {"LSJE00", "零售价|金额", 80, false, false}, {"JXCJ00", "进销差价", 80, false, false},
        {"GHFPH0", "发票号", 90, true, false},       {"SCPH00", "批号", 80, false, false},
        {"GHDWMC", "供货单位", 120, true, false},    {"YPSXRQ", "有效期", 90, false, false},
        {"SCCJZW", "厂家", 120, false, false},       {"CFWZMC", "存放位置", 80, true, false},
        {"BZ0000", "备注", 100, false, false},       {"YPMLBZ", "药品目录备注", 120, false, false},
        {"PZWH00", "批准文号", 100, false, false},
    };
    g->setDataSet(query);
    g->setReadOnly(true);
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->AllowAppend = false;
    for (const Col &c : cols) {
        if ((c.auditOnly && !audit) || (c.confirmOnly && audit))
            continue;
        g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    }
    g->setFooterRowCount(1);
    for (int i = 0; i < g->columnCount(); ++i) {
        const QString f = g->column(i).FieldName;
        if (f == QLatin1String("YPMC00"))
            g->column(i).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
        else if (f == QLatin1String("YPGG00"))
            g->column(i).Footers[0].kind = YkGridFooter::Count;
        else if (f == QLatin1String("GJJE00") || f == QLatin1String("LSJE00") || f == QLatin1String("JXCJ00")) {
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

bool PrintConfirmedReturn(const QString &number, bool askCopies)
{
    if (UserYK_SFDYRKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    } else if (!AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问"))) {
        return true;
    }
    int copies = 1;
    if (askCopies && ParamCache &&
        ParamCache->GetCS(QStringLiteral("YK_RCKDQRSFDYDF"), QStringLiteral("N")) == QLatin1String("Y")) {
        const auto &ask = ReceiptScreenRoutes().AskPrintCopies;
        copies = ask ? ask() : 1;
        if (copies <= 0)
            return false;
    }
    for (int i = 0; i < copies; ++i)
        PrintStockReturn(number, false, 2);
    return true;
}

void TStoreReturnList::BuildReturnLists(QVBoxLayout *layout, const QString &dateField)
{
    LblTitle = new QLabel(QStringLiteral("药品退库单"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    layout->addWidget(LblTitle);
    BuildNotesOverLines(layout, QStringLiteral("QueryYPRKDSH"), QStringLiteral("QueryYPRKMX"),
                        QStringLiteral("DBGridEh1"), QStringLiteral("DBGridEh2"));
    QueryYPRKDSH = QueryNotes;
    QueryYPRKMX = QueryLines;
    DBGridEh1 = GridNotes;
    DBGridEh2 = GridLines;
    QueryYPRKDSH->SetFieldGetText(dateField, [](const QVariant &v) { return YMDFieldText(v.toString()); });
}
