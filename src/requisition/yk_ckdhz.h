#pragma once
// Issue document summary (出库单汇总表): for a period and a receiving department the
// store's issue documents and the departments' returns to store, each over its lines,
// printed one by one, merged into one document, or as a summary sheet. Writes nothing.
#include "foundation/documentsummary.h"

class TfrmYK_CKDHZ : public TDocumentSummaryScreen
{
    Q_OBJECT
public:
    explicit TfrmYK_CKDHZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void FormShow() override;
    void FormActivate() override;
    void TBtnHZDYClick() override;
    void TBtnHBDYClick();
    void ToolButton1Click();

    QToolButton *TBtnHBDY;
    QToolButton *ToolButton1;
    QToolButton *TBtnHelp;
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;
    YkQuery *QueryYPRKDSH;
    YkQuery *QueryYPRKMX;
    YkGrid *DBGridEhYCKD;
    YkGrid *DBGridEhSLMX;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;

protected:
    QStringList DocumentsStatement(bool returns, const QString &from, const QString &to,
                                   QVariantList &params) const override;
    QStringList LinesStatement(bool returns) const override;
    void PrintDocument(bool returns, const QString &number) override;

private:
    void summaryByReportFile(bool returns, const QString &numbers);

    QString m_issueLinesSql;
};
