#include "receipt/yk_rkqr_ky.h"

#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/researchreceipt.h"

#include <tuple>

namespace {

// The disease kind and the number of each line, after the ordinary columns.
void addResearchLineColumns(YkGrid *grid)
{
    for (const auto &[field, title, width] :
         {std::tuple{"GCBZMC", QStringLiteral("观察病种"), 90}, std::tuple{"YYBH00", QStringLiteral("用药编号"), 70}})
        grid->addColumn(QLatin1String(field), title, width);
    grid->columnsChanged();
}

} // namespace

TfrmYK_RKQR_KY::TfrmYK_RKQR_KY(QWidget *parent) : TfrmYK_RKQR(parent)
{
    setObjectName(QStringLiteral("frmYK_RKQR_KY"));
    setWindowTitle(QStringLiteral("入库单确认"));
    addResearchLineColumns(DBGridEhYRKMX);
}

void TfrmYK_RKQR_KY::LoadLines()
{
    QueryYPRKMX->SQL = ResearchReceiptLinesSql();
    QueryYPRKMX->Params = {QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString()};
    try {
        QueryYPRKMX->Open();
    } catch (...) {
        QueryYPRKMX->Close();
        throw;
    }
}

// A research note goes into stock audited, whatever the separate audit says, and makes
// no requisition and no issue of its own.
bool TfrmYK_RKQR_KY::confirmCurrent(ReceiptConfirmation &c)
{
    if (!PrepareConfirmation(c))
        return false;
    c.temporary = QueryYPRKD->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryReceiptRemark;
    c.separateAudit = false;
    c.makeRequisition = false;
    c.issueToDepartment = false;
    ConfirmResearchReceipt(c);
    return true;
}

bool TfrmYK_RKQR_KY::printConfirmed(const QString &number)
{
    if (UserYK_SFDYRKD == QLatin1String("Y"))
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    else if (!AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
        return true;
    PrintResearchReceipt(number);
    return true;
}
