#pragma once
// The lists of the printing screens of a supplier's documents over a period: its
// receipt notes and its returns (issue documents of kind "09"), each over its lines,
// with the supplier, the period and the date they are chosen by.
#include "receipt/receiptgrids.h"

#include "foundation/ykgrid.h"

#include <QList>
#include <QString>
#include <utility>

class QDateEdit;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class TDbGridEhFilter;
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
    // The notes ordered by the marked titles of the notes grid; the date column also
    // orders by its time and the note's number.
    void DBGridEhYRKDSortMarkingChanged();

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
    // On the receipt lines, the return lines, the receipts and the returns.
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;
    TDbGridEhFilter *DbGridEhFilter2 = nullptr;
    TDbGridEhFilter *DbGridEhFilter3 = nullptr;
    TDbGridEhFilter *DbGridEhFilter4 = nullptr;
    // The notes are ordered by the date column since the last refresh.
    bool SortedByReceiptDate = false;

protected:
    // The filter row (the first radio button titled firstDate) and the two pages.
    void BuildPeriodLists(QVBoxLayout *layout, const QString &firstDate, const QString &receiptsTab,
                          const QString &returnsTab);
    // The notes grid's date column, sortable with its time column.
    void SetSortDate(const QString &dateField, const QString &timeField);
    void ScreenShown() override;
    // The receipt notes' states the screen lists, as a condition on the head "A".
    virtual QString ReceiptStateCondition() const = 0;
    QString SupplierCode() const;
    // The period as the templates print it: "YYYY.MM.DD至YYYY.MM.DD".
    QString PeriodText() const;
    // The selected rows' numbers: quoted ('a','b') or plain (a,b), without the last separator.
    static QString SelectedList(YkGrid *grid, const QString &field, bool quoted);

private:
    QString m_sortDate = QStringLiteral("JHRQ00");
    QString m_sortTime = QStringLiteral("JHSJ00");
    QList<std::pair<int, SortMarker>> m_sortMarks; // the marks of the last sort, in marking order
    void buildFilterRow(QVBoxLayout *layout, const QString &firstDate);
    void buildReceiptsGrid();
    void buildReturnsPage(QWidget *page);
};
