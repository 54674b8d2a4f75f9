#pragma once
// The lists of the printing screens of a supplier's documents over a period: its
// receipt notes and its returns (issue documents of kind "09"), each over its lines,
// with the supplier, the period and the date they are chosen by.
#include "receipt/receiptgrids.h"

#include <QString>

class QDateEdit;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TSupplierPeriodList : public TReceiptNoteList
{
    Q_OBJECT
public:
    using TReceiptNoteList::TReceiptNoteList;

    void CmbGHDWChange();
    void Refresh() override;
    void LoadLines() override;
    void LoadReturnLines();
    bool ReturnsPageShown() const;

    TExpandComboBox *CmbGHDW = nullptr;
    QDateEdit *StartDate = nullptr;
    QDateEdit *EndDate = nullptr;
    QRadioButton *RadBSRRQ = nullptr;
    QRadioButton *RadBSHRQ = nullptr;
    QTabWidget *pgc1 = nullptr;
    YkQuery *QueryDBDH = nullptr;
    YkQuery *QueryDBMX = nullptr;
    YkGrid *DBGridEhDBDH = nullptr;
    YkGrid *DBGridEhDBMX = nullptr;

protected:
    // The filter row (the first radio button titled firstDate) and the two pages.
    void BuildPeriodLists(QVBoxLayout *layout, const QString &firstDate, const QString &receiptsTab,
                          const QString &returnsTab);
    void ScreenShown() override;
    // The receipt notes' states the screen lists, as a condition on the head "A".
    virtual QString ReceiptStateCondition() const = 0;
    QString SupplierCode() const;
    // The selected rows' numbers: quoted ('a','b') or plain (a,b), without the last separator.
    static QString SelectedList(YkGrid *grid, const QString &field, bool quoted);

private:
    void buildFilterRow(QVBoxLayout *layout, const QString &firstDate);
    void buildReceiptsGrid();
    void buildReturnsPage(QWidget *page);
};
