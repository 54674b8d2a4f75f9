#pragma once
// Receipt and supplier-return summary table (入库单汇总表): for a supplier or all and a
// confirmation period, the store's confirmed receipt notes and its confirmed returns
// to suppliers, each over its lines; prints one document or a summary sheet of up to
// forty chosen ones. Writes nothing.
#include "foundation/documentsummary.h"

class TfrmYK_RKDHZ : public TDocumentSummaryScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_RKDHZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void TBtnHZDYClick() override;

    YkQuery *QueryYPRKD; // receipt notes
    YkQuery *QueryRKMX;  // lines of the current receipt
    YkQuery *QueryYPTHD; // returns to suppliers
    YkQuery *QueryTHMX;  // lines of the current return
    YkGrid *DBGridEhRKD;
    YkGrid *DBGridEhRKMX;
    YkGrid *DBGridEhTHD;
    YkGrid *DBGridEhTHMX;

protected:
    QStringList DocumentsStatement(bool returns, const QString &from, const QString &to,
                                   QVariantList &params) const override;
    QStringList LinesStatement(bool returns) const override;
    void PrintDocument(bool returns, const QString &number) override;
};
