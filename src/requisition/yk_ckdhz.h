#pragma once
// Issue document summary (出库单汇总表): for a period and a receiving department the
// store's issue documents and the departments' returns to store, each over its lines,
// printed one by one, merged into one document, or as a summary sheet. Writes nothing.
#include "foundation/basescreens.h"

#include <QString>

class QDateEdit;
class QTabWidget;
class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_CKDHZ : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_CKDHZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void FormShow();
    void FormActivate() override;
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnHZDYClick();
    void TBtnHBDYClick();
    void ToolButton1Click();
    void TBtnExitClick();

    // The period as the summary shows it: the dates as picked, "YYYY.MM.DD至YYYY.MM.DD".
    QString PeriodText() const;
    bool ReturnsPageShown() const;

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHBDY;
    QToolButton *ToolButton1;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    TExpandComboBox *CmbGHDW;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QTabWidget *PageControl1;
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;
    YkQuery *QueryYPRKDSH;
    YkQuery *QueryYPRKMX;
    YkGrid *DBGridEhYCKD;
    YkGrid *DBGridEhSLMX;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;
    TDbGridEhFilter *DbGridEhFilter1;

protected:
    void FirstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildIssuePage(QWidget *page);
    void buildReturnPage(QWidget *page);
    void loadIssueLines();
    void loadReturnLines();
    void summaryByReportFile(bool returns, const QString &numbers);
    YkGrid *currentList() const;

    QString m_issueLinesSql;
};
