/*
 * Adapts the receipt audit for research notes: the constructor appends two columns to the base
 * screen's lines grid, and LoadLines fills them with the research statement, closing the lines
 * before it passes a failed open on.
 */
#include "receipt/yk_rksh_ky.h"

#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/researchreceipt.h"

TfrmYK_RKSH_KY::TfrmYK_RKSH_KY(QWidget *parent) : TfrmYK_RKSH(parent)
{
    setObjectName(QStringLiteral("frmYK_RKSH_KY"));
    setWindowTitle(QStringLiteral("入库单审核"));
    DBGridEhYRKMX->addColumn(QStringLiteral("GCBZMC"), QStringLiteral("观察病种"), 90);
    DBGridEhYRKMX->addColumn(QStringLiteral("YYBH00"), QStringLiteral("用药编号"), 70);
    DBGridEhYRKMX->columnsChanged();
}

void TfrmYK_RKSH_KY::LoadLines()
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
