#pragma once
// Payment notice printing (付款通知打印): for one supplier and one period, the audited
// receipt notes taken in from the supplier and the returns to it, printed one by one,
// summed, merged, or together as the payment notice. Writes nothing.
#include "receipt/receiptgrids.h"

#include <QString>

class QDateEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_DYFKTZ : public TReceiptNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_DYFKTZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnHBDYClick();
    void TBtnFKTZSClick();
    void CmbGHDWChange();

    void Refresh() override;
    void LoadLines() override;
    void LoadReturnLines();
    bool ReturnsPageShown() const;

    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHBDY;
    QToolButton *TBtnFKTZS;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    TExpandComboBox *CmbGHDW;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QRadioButton *RadBSRRQ;
    QRadioButton *RadBSHRQ;
    QTabWidget *pgc1;
    YkQuery *QueryDBDH;
    YkQuery *QueryDBMX;
    YkGrid *DBGridEhDBDH;
    YkGrid *DBGridEhDBMX;

protected:
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildFilterRow(QVBoxLayout *layout);
    void buildReceiptsGrid();
    void buildReturnsPage(QWidget *page);
    QString supplierCode() const;
    void closeLists();
};
