#pragma once
// Receipt and supplier-return summary table (入库单汇总表): for a supplier or all and a
// confirmation period, the store's confirmed receipt notes and its confirmed returns
// to suppliers, each over its lines; prints one document or a summary sheet of up to
// forty chosen ones. Writes nothing.
#include "foundation/basescreens.h"

#include <QString>

class QDateEdit;
class QTabWidget;
class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_RKDHZ : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_RKDHZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void FormShow();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnHZDYClick();
    void TBtnExitClick();

    // The period as the summary shows it: the dates as picked, "YYYY.MM.DD至YYYY.MM.DD".
    QString PeriodText() const;
    bool ReturnsPageShown() const;

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnExit;
    TExpandComboBox *CmbGHDW;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QTabWidget *PageControl1;
    YkQuery *QueryYPRKD; // receipt notes
    YkQuery *QueryRKMX;  // lines of the current receipt
    YkQuery *QueryYPTHD; // returns to suppliers
    YkQuery *QueryTHMX;  // lines of the current return
    YkGrid *DBGridEhRKD;
    YkGrid *DBGridEhRKMX;
    YkGrid *DBGridEhTHD;
    YkGrid *DBGridEhTHMX;
    TDbGridEhFilter *DbGridEhFilter1;

protected:
    void FirstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildReceiptPage(QWidget *page);
    void buildReturnPage(QWidget *page);
    void loadReceiptLines();
    void loadReturnLines();
    YkGrid *currentList() const;
};
