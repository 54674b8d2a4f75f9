#pragma once
// Requisition audit (申领单审核): the store picks the requesting department (or all),
// selects issued requisitions and audits them; their heads and issue ledger rows are
// marked audited. Nothing is posted here.
#include "foundation/documentlist.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QSqlQuery;
class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_SLDSH : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_SLDSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();
    void CmbSLDWChange();
    void edt_SLDWExit();
    // A click on a documents title.
    void SortByTitle(int column);

    void RefreshDepartments();
    virtual void LoadDocuments();
    void LoadLines() override;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QLabel *LblSLDW;
    TExpandComboBox *CmbSLDW;
    TInputEditBDE *edt_SLDW;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;
    YkQuery *QuerySLDH = nullptr;
    YkQuery *QuerySLMX = nullptr;
    YkGrid *DBGridEhSLDH = nullptr;
    YkGrid *DBGridEhSLMX = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPQLDH"); }
    void Refresh() override { RefreshDepartments(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;
    // The departments with issued requisitions awaiting the audit: code, then name.
    virtual QSqlQuery DepartmentsAwaitingAudit();
    // The department is picked in a look-up edit rather than in the drop-down list.
    virtual bool ChoosesDepartmentByLookup() const;
    // The line columns of purchase prices (with the margin) and of wholesale prices:
    // which of them show follows whether the site shows wholesale prices.
    virtual QStringList PurchaseColumns() const;
    virtual QStringList WholesaleColumns() const;

    // A column of the notes or lines grid; sum: an amount summed in the footer.
    struct AuditGridColumn {
        const char *field;
        const char *title;
        int width;
        bool sum;
    };
    // The notes grid: the tick column FLAG00 first, then these.
    void SetNotesColumns(const QList<AuditGridColumn> &columns);
    void SetLinesColumns(const QList<AuditGridColumn> &columns);

private:
    void buildGrids(class QVBoxLayout *layout);
    void audit();
    QStringList chosenNumbers();
    QString departmentCode() const;
    bool m_lookupMode = true;
    bool m_loading = false;
};
