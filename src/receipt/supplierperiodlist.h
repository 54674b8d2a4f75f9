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
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
class QToolButton;
class YkGrid;
class YkQuery;

class TSupplierPeriodList : public TReceiptNoteList
{
    Q_OBJECT
public:
    using TReceiptNoteList::TReceiptNoteList;

    void CmbGHDWChange();
    // "打印(&P)": the current return on the returns page, the current receipt note on the other.
    void TBtnPrintPageClick();
    void Refresh() override;
    void LoadLines() override;
    void LoadReturnLines();
    bool ReturnsPageShown() const;
    // The notes ordered by the marked titles of the notes grid; the date column also
    // orders by its time and the note's number.
    void DBGridEhYRKDSortMarkingChanged();

    TExpandComboBox *CmbGHDW = nullptr;
    // The supplier look-up shown in place of the combo box where the screen says so.
    TInputEditBDE *IEdtGHDW = nullptr;
    bool SupplierLookupShown() const { return m_lookupMode; }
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

    // The lists go empty and their filters off with the screen.
    void FormClose() override;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // The filter row (the first radio button titled firstDate) and the two pages.
    void BuildPeriodLists(QVBoxLayout *layout, const QString &firstDate, const QString &receiptsTab,
                          const QString &returnsTab);
    // The notes grid's date column, sortable with its time column.
    void SetSortDate(const QString &dateField, const QString &timeField);
    void ScreenShown() override;
    // The receipt notes' states the screen lists, as a condition on the head "A".
    virtual QString ReceiptStateCondition() const = 0;
    // The returns' states the screen lists, as a condition on their heads.
    virtual QString ReturnStateCondition() const;
    // Whether the supplier is chosen by the look-up edit rather than the combo box.
    virtual bool UsesSupplierLookup() const = 0;
    // Whether the return lines are read from the document alone rather than its issued batches.
    virtual bool ReturnLinesFromDocument() const = 0;
    // The current return on paper.
    virtual void PrintReturn(const QString &number) = 0;
    // The focus left the supplier look-up; its text was changed by typing.
    virtual void IEdtGHDWExit() {}
    virtual void IEdtGHDWChange() {}
    // "打印(&P)" in place of the list's own, which knows only the receipt notes.
    QToolButton *AddPagePrintButton(QHBoxLayout *bar);
    // Alt+2 and Alt+3 reach the two dates.
    bool DateKeys = false;
    QString SupplierCode() const;
    // The supplier as the filter row shows it.
    QString SupplierText() const;
    // The period as the templates print it: "YYYY.MM.DD至YYYY.MM.DD".
    QString PeriodText() const;
    // The selected rows' numbers: quoted ('a','b') or plain (a,b), without the last separator.
    static QString SelectedList(YkGrid *grid, const QString &field, bool quoted);

private:
    QString m_sortDate = QStringLiteral("JHRQ00");
    QString m_sortTime = QStringLiteral("JHSJ00");
    QList<std::pair<int, SortMarker>> m_sortMarks; // the marks of the last sort, in marking order
    bool m_lookupMode = false;
    QLabel *m_supplierKey = nullptr;
    void buildFilterRow(QVBoxLayout *layout, const QString &firstDate);
    void buildReceiptsGrid();
    void buildReturnsPage(QWidget *page);
};
